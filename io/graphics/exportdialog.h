// The export dialog: the user picks an export format and its options for
// the graph of a window or for a list of graph files, then the target file
// or, for a list, the target directory; the chosen options are stored back
// into the program's export options only then. GUI thread only.
#pragma once
#include <cstdint>

#include "framework/windows/form.h"
#include "graph/editor/graphexportoptions.h"

struct DynArray;
struct GraphDocument;

// Items of the export dialog ("RSCOPT" template 1).
namespace exportitem {
constexpr int16_t vectorFormats = 2, ok = 3, cancel = 4, depthLabel = 7, depths = 8, resolutionLabel = 9,
                  embedFonts = 10, fileList = 11, standardDriver = 12, fileCount = 13, bitmapFormats = 14,
                  bitmapOptions = 15, preview = 18, resolution = 20, sizeLine = 21;
} // namespace exportitem

// Exports the graph of `document` (the graph window's) or the files of
// `fileList` (a DynArray of owned char* full paths, taken over and emptied;
// null or empty: the document). `exportDir` (kMaxPath bytes) is the
// directory the target dialog starts in, updated to the one chosen.
void exportDialog(GraphDocument* document, DynArray* fileList, char* exportDir);
// Runs the batch of a file list: each file that exists is exported into
// `exportDir` under its own name with the options' extension, through its
// graph window or a hidden one opened (and closed) for it; a missing file is
// reported. 1, 0 when the user stopped it, -1 when the box could not open.
int16_t runBatchExport(const DynArray* fileList, const char* exportDir, const GraphExportOptions& options,
                       const char* title);

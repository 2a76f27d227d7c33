// The formats of the graphics export: the table the export dialog lists,
// the depths a bitmap format offers, the size a bitmap export will have,
// and the dispatch of an export to the wrapper of its extension.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "framework/base/stringid.h"
#include "framework/files/filetype.h"

struct GraphExportOptions;
struct QplWindow;

// Flags of a format entry.
namespace formatflag {
constexpr uint16_t bitmap = 0x1;
constexpr uint16_t any = 0x4; // set for every entry
constexpr uint16_t windowsBmp = 0x8;
constexpr uint16_t os2Bmp = 0x10;
} // namespace formatflag

// One row of the format table.
struct ExportFormatRow {
    StringId label;
    FileType type;
    uint16_t flags;
};
inline constexpr int kExportFormatCount = 13;
// Vector formats first (the dialog's vector list), then the bitmaps.
extern const ExportFormatRow kExportFormatRows[kExportFormatCount];

// A format as the dialog lists it: the label's text, the flags, the
// position in its list and the extension of its file type.
struct ExportFormat {
    StringId label;
    std::string text;
    uint16_t flags;
    int16_t position;
    FileType type;
    char extension[8];
};
// The format list of one dialog; empty when it cannot be built.
std::vector<ExportFormat> buildExportFormats();
// Whether the file's type is one of the formats' types.
bool isExportFileType(FileType type);

// The depth codes (0 = 1, 1 = 4, 2 = 8, 3 = 16, 4 = 24 bits per pixel) a
// bitmap format offers, as bit n for code n: what the memory bitmap driver
// can draw, for PCX 1 and 8 bits at most, and never 16 bits.
uint32_t offeredDepthCodes(const char* extension);
// Bits per pixel of a depth code; 0 for an unknown code.
int16_t depthBits(int16_t depthCode);

// The line the dialog shows about the bitmap an export will write of a
// drawing (width and height in page units, 25400 an inch) at `resolution`
// dots per inch and the depth code: its size in pixels, or why it is too
// large or the resolution out of range.
std::string bitmapSizeText(int32_t drawingWidth, int32_t drawingHeight, int32_t resolution, int16_t depthCode);

// Exports the document of the graph window `window` to `path`, whose
// extension is replaced by the options' extension, with the wrapper of that
// extension and what the options say. 1 exported, 0 not (the wrappers report
// their own failures; an extension of no format gives 0 silently).
int16_t exportByExtension(QplWindow* window, const char* path, const GraphExportOptions& options);

// The readers of worksheet files and what they share with the import host.
#pragma once
#include <cstdint>

struct TableDocument;
struct ImportOptions;
struct ProgressBox;

namespace readeropt {
constexpr uint32_t minMax = 0x004;
constexpr uint32_t detectTitles = 0x008;
constexpr uint32_t progressBox = 0x010;
constexpr uint32_t linkColumns = 0x040;
} // namespace readeropt

int16_t readDbaseFile(TableDocument* doc, const char* path, const ImportOptions* options, int16_t redraw,
                      int16_t label);
int16_t readDifFile(TableDocument* doc, const char* path, const ImportOptions* options, int16_t redraw, int16_t label);
int16_t readLotusFile(TableDocument* doc, const char* path, const ImportOptions* options, int16_t redraw,
                      int16_t label);
int16_t readKptsFile(TableDocument* doc, const char* path, int16_t redraw, int16_t label);

// The insertion point: the cursor line and column.
int32_t importLine(const TableDocument* doc);
int32_t importColumn(const TableDocument* doc);
// Asks whether labels longer than 255 characters may be cut; 1 goes on.
int16_t askLongLabels(const char* path);
// The end of every reader: the window sized to the table, the columns
// labelled (label flag), repainted (redraw flag), the document modified.
void finishImportReader(TableDocument* doc, const char* path, int16_t label, int16_t redraw, int32_t firstColumn,
                        int32_t lastColumn);

// The progress box of a reader (when asked for) or the wait pointer, for
// the reader's lifetime.
struct ImportProgress {
    ImportProgress(TableDocument* doc, const char* path, bool box);
    ~ImportProgress();
    ImportProgress(const ImportProgress&) = delete;
    ImportProgress& operator=(const ImportProgress&) = delete;
    // The position reached; false when the user cancelled.
    bool update(int64_t position);

    ProgressBox* box = nullptr;
};

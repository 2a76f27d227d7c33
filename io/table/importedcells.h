// What the worksheet readers share when they write into the table: the
// texts as cell markup, the store that reports a failure once, and the range
// of columns that received cells.
#pragma once
#include <cstdint>
#include <string>

#include "framework/files/streamfile.h"
#include "table/cellfitting.h"

struct TableDocument;

// The insertion point of an import: the cursor line and column.
int32_t importLine(const TableDocument* doc);
int32_t importColumn(const TableDocument* doc);

// The text without line feeds and with every '/' doubled (cell texts are
// markup, where '/' opens a code), then turned from the Windows character
// set to code page 850.
std::string importWindowsText(const std::string& text);
// The text of a number as the worksheet readers write it.
std::string formatImportedNumber(double value);

// The file a reader reads, closed on every way out.
struct ImportStream {
    StreamFile stream{};
    ImportStream() = default;
    ~ImportStream() { closeStream(&stream); }
    ImportStream(const ImportStream&) = delete;
    ImportStream& operator=(const ImportStream&) = delete;
};

// Stores the cells of one import and remembers the columns that got one.
struct ImportedCells {
    TableDocument* doc = nullptr;
    const char* path = "";
    int32_t firstColumn = 0x7FFFFFFF;
    int32_t lastColumn = -1;
    bool sizeRecorded = false;
    // The cells are sized together when finishWorksheetImport ends the
    // scope, which the first store begins.
    mutable CellFittingScope fitting;

    // Records the table's size for undo, once, before the import first grows
    // it: undo then gives the table back at its exact size.
    bool recordSize();

    // setCellText; a cell that cannot be stored (outside the table's limits,
    // lack of memory) reports cellNotStored, and the
    // result is false.
    bool store(int64_t line, int64_t column, const std::string& text);
};

// The end of every worksheet reader: the window fitted to the table,
// finishTableImport with the imported columns when `label` is set, the
// repaint when `redraw` is set, the document marked modified.
void finishWorksheetImport(TableDocument* doc, const char* path, const ImportedCells& cells, int16_t redraw,
                           int16_t label, int16_t clipboard);

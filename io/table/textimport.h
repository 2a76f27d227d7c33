// What the delimited and the fixed-column text readers share: the open file
// with its lines to skip, the growth of the table, the storing of cells and
// LINK() formulas, block minima and maxima, and the common end.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "framework/files/streamfile.h"
#include "io/table/importbatch.h"
#include "io/table/minmaxblocks.h"
#include "io/table/textlines.h"
#include "table/cellfitting.h"
#include "table/importoptions.h"

struct ImportProgress;
struct TableDocument;

// One reading of a text file into a table. Owns the open stream (closed by
// the destructor).
struct TextImport {
    TextImport() = default;
    ~TextImport();
    TextImport(const TextImport&) = delete;
    TextImport& operator=(const TextImport&) = delete;

    TableDocument* doc = nullptr;
    const char* path = nullptr;
    ImportOptions options;
    StreamFile stream{};
    TextSource source;
    TextLine line;
    int64_t fileSize = 0;
    int64_t textStart = 0;            // file position after a byte order mark
    int64_t firstLine = 0;            // file position of the first line to read
    bool sampling = false;            // every n-th line only
    bool minMax = false;              // with sampling, block minima and maxima
    bool stopped = false;             // an error or a cancel ended the reading
    int32_t firstColumn = 0x7FFFFFCF; // first and last column that received a cell
    int32_t lastColumn = -1;
    MinMaxBlocks blocks;
    std::vector<uint8_t> linked; // by table column: LINK() formula done
    std::string cell;            // the cell text being built
    CellFittingScope fitting;    // the cells are sized together at the end
    // With batching, storeImportCell gathers the cells and storeGatheredCells
    // stores them a column at a time.
    bool batching = false;
    ImportBatch batch;
};

// Opens the file (0x15370004 and 0 when it cannot be), tells whether it is
// UTF-8 (io/table/textencoding.h; text from the clipboard is always in the
// program's characters), switches sampling off without a step of at least
// 2 and min/max off without sampling, and skips the options' lines
// (starting over when the file ends first).
int16_t openTextImport(TextImport* run, TableDocument* doc, const char* path, const ImportOptions* options,
                       int16_t clipboard);
// Moves back to the first line to read.
void rewindTextImport(TextImport* run);
// The next line into run->line; false at the end of the file or when a line
// too long stopped the reading (message shown). A file that ends inside
// quotes is reported and its last line given.
bool nextImportLine(TextImport* run, bool skipLeadingBlanks);
// Grows the table by 50 lines while `line` lies outside it; false (reading
// ends) when it cannot grow.
bool holdTableLine(TextImport* run, int32_t line);
// Stores a cell text (with batching: gathers it; std::bad_alloc when it
// cannot be kept) and remembers its column; false (reading ends) after a
// message when it cannot be stored.
bool storeImportCell(TextImport* run, int32_t line, int32_t column, const char* text, int32_t length);
// storeImportCell, with batching, of a field of the line kept in the batch
// (keepImportLine) at `offset`.
bool storeImportField(TextImport* run, int32_t line, int32_t column, size_t offset, int32_t length);
// Stores the gathered cells; false (reading ends) after a message when one
// could not be stored.
bool storeGatheredCells(TextImport* run);
// Lowers and raises the column's block bounds by a number field; only
// unquoted fields count. Nothing for a text that is no number.
void noteImportNumber(TextImport* run, int32_t column, const std::string& text);
// The column's bounds into the line and the next; false as storeImportCell.
bool storeImportBounds(TextImport* run, int32_t line, int32_t column);
// The pending bounds of every column into the line and the next.
bool storePendingBounds(TextImport* run, int32_t line);
// A LINK() formula for the table column of the file column, once per
// column, with flag 0x40 and no skipped lines; false when the column record
// cannot be stored.
bool linkImportColumn(TextImport* run, int32_t startLine, int32_t fileColumn, int32_t tableColumn);
// Closes the file, reports UTF-8 characters that came in as '?', fits the
// window to the table, finishes the import when label is set, repaints when redraw is set and marks the table modified.
void finishTextImport(TextImport* run, ImportProgress* progress, int16_t redraw, int16_t label, int16_t clipboard);

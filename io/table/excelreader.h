// The Excel import: workbooks (BIFF8, in their compound-document container
// or as a bare record stream) and the older one-sheet files (BIFF2 to
// BIFF4), read into a table at its cursor, or into the small preview grid of
// the sheet chooser.
//
// The sheet chooser keeps one ExcelReader open: openExcelReader, then
// readExcelWorkbook lists the worksheets that hold cells (`sheets`);
// readExcelPreview fills `preview` for one of them; the chosen import then
// passes the reader in ImportOptions::excelState to importTableFile, which
// fills the table from it (fillTableFromExcel). closeExcelReader ends it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "io/table/excelbook.h"
#include "io/table/excelformats.h"

struct ImportOptions;
struct ImportProgress;
struct ImportedCells;
struct TableDocument;

// The Excel bits of ImportOptions::options.
namespace excelopt {
constexpr uint32_t useFonts = 0x080;     // the cells' fonts as markup
constexpr uint32_t useFontSizes = 0x100; // the cells' font sizes as markup
} // namespace excelopt

// The problems an import met, reported together at its end (in this order).
namespace excelproblem {
constexpr uint16_t olderFormat = 0x01;    // BIFF4 globals, or an older sheet
constexpr uint16_t readError = 0x02;      // a worksheet failed, ended early, was not found, or none holds cells
constexpr uint16_t stringsMissing = 0x04; // a LABELSST without (or beyond) the shared strings
constexpr uint16_t formatMissing = 0x08;  // a number format that the workbook lacks
constexpr uint16_t fontMissing = 0x10;    // a font that the workbook lacks
constexpr uint16_t formulaResult = 0x20;  // a cached formula result that cannot be read
} // namespace excelproblem

// One worksheet offered for import: its name (as the file holds it, in code
// page 850) and the position of its BOF record in the workbook stream.
// Hidden worksheets, chart sheets, modules and worksheets without cells are
// never offered, so `hidden` is false for every listed sheet; it is kept for
// the chooser's sake.
struct ExcelSheet {
    std::string name;
    uint32_t offset = 0;
    bool hidden = false;
};

// A date, time or duration cell kept until its column's format is known.
struct ExcelDateCell {
    int32_t column = 0;
    int32_t row = 0;
    double value = 0.0;
    uint16_t font = 0;
};

// The date format of one column: the format of its first date cell, merged
// with the formats of the later ones.
struct ColumnDateState {
    bool used = false; // a date cell at or after the rows to skip was seen
    bool switched = false;
    ExcelFormat format;
};

// The state of one Excel import, from openExcelReader to closeExcelReader.
struct ExcelReader {
    TableDocument* doc = nullptr;
    std::string path;
    std::vector<uint8_t> stream; // the workbook stream, in one piece
    ExcelBook book;              // the workbook globals
    std::vector<ExcelSheet> sheets;
    ExcelFormat national; // the country date-time tokens

    bool useFonts = false;
    bool useFontSizes = false;
    bool link = false;
    uint16_t problems = 0; // excelproblem bits
    bool globalsRead = false;
    bool booksBuilt = false; // built-in formats added, program fonts found
    int markupFlags = -1;    // the options the fonts' markups were made for

    // The worksheet being read.
    std::string sheetName;
    int32_t firstRow = 0, rowBound = 0, firstColumn = 0, columnBound = 0;
    bool dimensionsRead = false;
    int32_t rowsToSkip = 0;
    int32_t line0 = 0, column0 = 0; // the insertion point in the table
    std::vector<ExcelColumnInfo> columnInfos;
    // The font the column infos give each column: -2 none decided yet, -1
    // none; and for skipping decided columns, the next column that may be
    // undecided (a union-find forest over the 65,536 columns).
    std::vector<int32_t> columnFonts;
    std::vector<int32_t> nextUndecided;
    std::vector<ColumnDateState> dateColumns;
    std::vector<ExcelDateCell> dateCells;
    int64_t recordBudget = 0; // records a pass may still read

    // The preview grid: previewRows lines of previewColumns cells, each
    // previewCellWidth characters and a '|'. previewRows -1: the reader
    // writes into the table.
    int16_t previewRows = -1, previewColumns = -1, previewCellWidth = 0;
    std::vector<std::string> preview;
    bool previewBound = false;
    bool textInRow0 = false, textInColumn0 = false;

    ImportProgress* progress = nullptr;
    ImportedCells* cells = nullptr;
};

// Opens the file and reads it whole into memory (a workbook stream is held
// in one piece); clears the reader. 0 after showing that the file cannot be
// opened.
int16_t openExcelReader(ExcelReader* reader, TableDocument* doc, const char* path);
// Frees everything the reader holds.
void closeExcelReader(ExcelReader* reader);
// Reads the workbook globals and lists the worksheets that hold cells. 1,
// also with none listed (reader->sheets empty, the read-error problem set)
// and for BIFF4 globals (the older-format problem set, nothing
// listed); 0 after reporting globals that cannot be read.
int16_t readExcelWorkbook(ExcelReader* reader);
// The index of the first listed worksheet of precisely this name, or -1
// (also for null).
int32_t findExcelSheet(const ExcelReader* reader, const char* name);
// Fills reader->preview with the first `rows` rows and `columns` columns of
// the listed worksheet `sheet`, each cell `cellWidth` characters and a '|'
// (a longer text is cut and ends with the continuation mark). Also sets
// textInRow0 and textInColumn0. 1, or 0 when the worksheet cannot be read.
int16_t readExcelPreview(ExcelReader* reader, int32_t sheet, int16_t rows, int16_t columns, int16_t cellWidth);
// Writes the worksheet `sheetName`, or every listed worksheet side by side
// when the name is null, empty or begins with '*', into the table at its
// cursor.
// With `label` the imported columns are finished (finishTableImport). 1, or
// 0 with the problem flags set.
int16_t fillTableFromExcel(ExcelReader* reader, const char* path, const char* sheetName, const ImportOptions* options,
                           int16_t label, int16_t clipboard);
// The problem text ("|" and each problem's text followed by "|"); shown
// when it holds a problem.
std::string reportExcelProblems(ExcelReader* reader);

// The import entries of the dispatcher. A workbook: with options->excelState
// the reader opened by the sheet chooser, else one opened here. 1 when cells
// were read.
int16_t importExcelFile(TableDocument* doc, const char* path, const char* sheetName, ImportOptions* options,
                        int16_t redraw, int16_t label, int16_t clipboard);
// An older sheet (BIFF2 to BIFF4).
int16_t importOldExcelFile(TableDocument* doc, const char* path, ImportOptions* options, int16_t redraw, int16_t label,
                           int16_t clipboard);

// The table document: the worksheet of one table window, its per-column and
// per-line records, its size and limits.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "framework/base/dynarray.h"
#include "table/cellstore.h"
#include "text/charstyle.h"
#include "text/texteditor.h"

struct Vgc;         // screen graphics context of the window (graphics layer)
struct QplWindow;   // the window library's window record
struct CellFitting; // the sizing of an open bulk fill (table/cellfitting.h)

// Largest number of lines and of columns a table may have (inclusive): the
// title line 0 and 1,000,000 data lines; 1,000,000 columns.
constexpr int32_t kMaxTableDataLines = 1000000;
constexpr int32_t kMaxTableLines = kMaxTableDataLines + 1;
constexpr int32_t kMaxTableColumns = 1000000;

// Bits of TableDocument::flags.
namespace tableflag {
constexpr uint8_t cellEditing = 0x01;   // in-cell editing active
constexpr uint8_t editorCapture = 0x02; // the in-cell editor holds the mouse
constexpr uint8_t modified = 0x04;
constexpr uint8_t hasFile = 0x08;
constexpr uint8_t undoOn = 0x10;      // undo recording enabled
constexpr uint8_t undoReplay = 0x20;  // an undo step is being replayed
constexpr uint8_t autoSize = 0x40;    // automatic cell sizing
constexpr uint8_t formulaLine = 0x80; // first extra header line shown
} // namespace tableflag

// Bits of TableDocument::viewFlags.
namespace tableview {
constexpr uint8_t formatLine = 0x01; // second extra header line shown
constexpr uint8_t dragOut = 0x02;    // the window drags its file out
constexpr uint8_t viewOption = 0x04;
} // namespace tableview

// Role kinds of a column (ColumnRecord::roleKind). A role index 0 to 14 joins
// kind and axis: the kind, plus 7 on the right-hand (or upper) axis.
namespace ColumnRole {
constexpr uint8_t none = 0;
constexpr uint8_t y = 1;
constexpr uint8_t x = 2;
constexpr uint8_t z = 3;
constexpr uint8_t deviation = 4;
constexpr uint8_t deviationPlus = 5;
constexpr uint8_t deviationMinus = 6;
constexpr uint8_t deviationX = 7;
constexpr int16_t indexCount = 15;
// Kind of a role index (0 to 14); 0 outside.
constexpr uint8_t kindOfIndex(int16_t index) {
    return index < 0 || index >= indexCount ? 0 : static_cast<uint8_t>(index >= 8 ? index - 7 : index);
}
constexpr bool isRightIndex(int16_t index) { return index >= 8; }
// Kinds 2 and 7 are horizontal roles.
constexpr bool isHorizontalKind(uint8_t kind) { return kind == x || kind == deviationX; }
} // namespace ColumnRole

// Names of the role indices 0 to 14 ("NONE", "YL", ... "DEVXR").
const char* columnRoleName(int16_t roleIndex);

// Longest texts the fixed fields hold (without the NUL).
constexpr int32_t kMaxFormulaLength = 1025;
constexpr int32_t kMaxDisplayFormatLength = 39;
constexpr int32_t kMaxTitleLength = 128;

// One per column, copied whole by value. The formula is an owned std::string
// (cut to kMaxFormulaLength by whoever sets it) so that a table of a million
// columns costs about a hundred bytes per column, not a kilobyte.
struct ColumnRecord {
    int32_t rightEdge = 0;   // cumulative right edge in pixels
    int32_t roleOrdinal = 0; // number among the columns of the same role kind; 0 without role
    int16_t hasFormat = 0;   // 1: displayFormat applies
    uint8_t roleKind = 0;    // ColumnRole kind 0 to 7
    uint8_t roleFlags = 0;   // bit 0: right-hand (or upper) axis
    char displayFormat[40] = {};
    int32_t formulaFirstLine = 0;
    int32_t formulaLastLine = 0;
    uint8_t formulaDecimals = 2; // 0 to 14
    uint8_t formulaMarks = 0;    // bit 0: formula mark (recalculation, automatic line names)
    std::string formula;         // empty for none
};
constexpr uint8_t kRightAxisFlag = 0x01;
constexpr uint8_t kFormulaMark = 0x01;

// One per line.
struct LineRecord {
    int32_t bottomEdge; // cumulative bottom edge in pixels
    int16_t chosen;     // 1 by default; 0 leaves the line out of chart and statistics data
};

// Advance and bearings of one character of the table font.
struct CharWidth {
    int32_t advance;
    int32_t bearingA;
    int32_t bearingC;
};

// The state of a table window and its worksheet. Created by newTableDocument
// (or value-initialised and set up with initTableDocument) by the window that
// shows it, and released with deleteTableDocument when the window closes. It
// owns its cell texts, its records, its comment and the entries of the open
// edit group; vgc, window and linkedTables only point to things owned
// elsewhere.
struct TableDocument {
    Vgc* vgc = nullptr;
    // The window that shows the document, set by that window; only the
    // window operations (table/tablewindowops.h) use it. Null for a document
    // without window, whose edits ask no window for anything.
    QplWindow* window = nullptr;
    char path[1024] = {};
    // Where Save As starts; "": the program's table directory.
    char saveFolder[1024] = {};
    // The file of another format (a CSV) an untitled table was read from;
    // Save As offers its name with the table file's extension. "": none.
    char sourcePath[1024] = {};
    // cells[column] holds the texts of one column, stored sparsely: a table
    // of 1,000,000 x 1,000,000 costs only what its filled cells cost.
    std::vector<CellColumn> cells;
    std::vector<ColumnRecord> columnRecords;
    std::vector<LineRecord> lineRecords;
    int32_t lineCount = 0;
    int32_t columnCount = 0;
    int32_t selLine1 = 0, selColumn1 = 0, selLine2 = 0, selColumn2 = 0;
    CharWidth charWidths[256] = {};
    int32_t baseline = 0, unitHeight = 0, textHeight = 0, defaultLineHeight = 0, minLineHeight = 0,
            defaultColumnWidth = 0, minColumnWidth = 0, cellPadding = 0, formulaLineTop = 0, formatLineTop = 0,
            roleLineTop = 0;
    int32_t fontSize = 0;
    int16_t fontId = 0;
    CharStyle cellStyle = {}; // default style of cell texts: the table font and size
    int16_t missingEnabled = 0;
    int16_t missingNumeric = 0;
    char missingMarker[40] = {};
    int16_t windowNumber = 0;
    char titles[3][129] = {};
    char rolePattern[257] = {};
    uint16_t roleOptions = 0;
    uint8_t flags = 0;
    uint8_t viewFlags = 0;
    bool hintsDue = false; // the window's hints show once the click that asked for them is done
    int16_t undoDepth = 0;
    DynArray undoEntries = {};  // TableUndoEntry, grow step 25
    DynArray comment = {};      // char; count includes the NUL
    DynArray linkedTables = {}; // pointers, scratch of formula recalculation
    int16_t colorModel = 0;
    int16_t cmykAllowed = 0;
    int32_t formatMagic = 0;
    // The in-cell editor, laid over the anchor cell while flags bit 0 is
    // set (table/window/celledit.h); its storage is released on finishing.
    TextEditor cellEditor = {};
    // Owned; set while a bulk fill defers the automatic sizing of its cells.
    CellFitting* fitting = nullptr;
};
constexpr int32_t kCurrentTableMagic = 0x74513674;
constexpr int32_t kOlderTableMagic = 0x74513673;

// Sets up a value-initialised document: no cells, titles empty, settings from
// the table preferences (table/tableprefs.h), selection (1, 1)-(1, 1).
void initTableDocument(TableDocument* doc);
// A new document set up by initTableDocument, or null (out-of-memory alert).
TableDocument* newTableDocument();
// Frees the cells, records, comment and pending undo entries, then the
// document; null is ignored.
void deleteTableDocument(TableDocument* doc);

// Sets the size to lines x columns. More than 1,000,000 of either (or a
// negative count): alert tableTooLarge, 0, nothing changed. Lack of memory:
// alert outOfMemory, 0; what was resized so far stays. 1 on success.
int16_t resizeTable(TableDocument* doc, int32_t lines, int32_t columns);
// Grows the table (never shrinks it) so that it holds the cell (line,
// column), as resizeTable does. An index at or beyond the limits answers 0
// with the alert tableTooLarge before anything is computed from it, so that
// no index arithmetic can overflow.
int16_t growTableToHold(TableDocument* doc, int32_t line, int32_t column);
// resizeTable, then the window's scroll range is updated whatever the result.
int16_t resizeTableWindow(TableDocument* doc, int32_t lines, int32_t columns);
// Frees every cell, both record arrays and the comment; counts become 0.
// A null document is ignored.
void freeTableCells(TableDocument* doc);

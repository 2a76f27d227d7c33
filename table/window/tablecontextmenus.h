// The three context menus of a table window (cells, column header, line
// header), built at run time from the selection and the table and run as
// pop-up menus. Each change they make is one undo step.
#pragma once
#include <cstdint>

struct QplWindow;

// Item ids of the menus, the commands a test or a script chooses.
namespace cellmenu {
constexpr int16_t cut = 1;
constexpr int16_t copy = 2;
constexpr int16_t paste = 3;
constexpr int16_t clear = 4; // empties the selected cells
constexpr int16_t insertCells = 5;
constexpr int16_t deleteCells = 6;
constexpr int16_t font = 7;
constexpr int16_t editCell = 8;
} // namespace cellmenu

namespace columnmenu {
constexpr int16_t insertColumn = 1;
constexpr int16_t deleteColumns = 2;
// 20 to 27: the roles none, X, Y, Z, deviation, deviation plus, deviation
// minus, X deviation.
constexpr int16_t firstRole = 20;
constexpr int16_t lastRole = 27;
constexpr int16_t leftAxis = 30;
constexpr int16_t rightAxis = 31;
constexpr int16_t otherFormat = 40;
constexpr int16_t noFormat = 41;
constexpr int16_t firstFormat = 42; // the listed formats, in list order
// The items that open the three submenus.
constexpr int16_t roleSubmenu = 100;
constexpr int16_t axisSubmenu = 101;
constexpr int16_t formatSubmenu = 102;
} // namespace columnmenu

namespace linemenu {
constexpr int16_t insertLines = 1;
constexpr int16_t deleteLines = 2;
constexpr int16_t choose = 4;
constexpr int16_t unchoose = 5;
} // namespace linemenu

namespace rolelist {
// 50 to 57: the role kinds none, Y, X, Z, deviation, deviation plus,
// deviation minus, X deviation (the kind plus 50).
constexpr int16_t firstRole = 50;
} // namespace rolelist

// The menus at a client point (y down from the top) of the window, for the
// cell, column or line clicked. Each first fits the selection to the click
// (a cell outside the selection becomes the selection; the column and line
// menus widen it to whole columns or lines), then runs the menu and the
// chosen item, and refreshes the window's menus.
void cellContextMenu(QplWindow* window, int32_t line, int32_t column, int32_t x, int32_t y);
void columnContextMenu(QplWindow* window, int32_t column, int32_t x, int32_t y);
void lineContextMenu(QplWindow* window, int32_t line, int32_t x, int32_t y);

// The list of roles a click on a column's role cell opens at the client
// point: the column's role checked and under the pointer, the keys step
// from it to the role after or before. The role chosen is one table edit
// "Column roles" that keeps the column's axis side; choosing the role the
// column has changes nothing.
void roleCellList(QplWindow* window, int32_t column, int32_t x, int32_t y);

// Gives the columns from first to last the display format chosen in the
// column menu or the format dialog: null, "" or the "none" word clear it.
// One undo step "Display format"; see applyColumnFormat (table/columnformats.h).
int16_t applyColumnFormatChoice(QplWindow* window, int32_t first, int32_t last, const char* format);

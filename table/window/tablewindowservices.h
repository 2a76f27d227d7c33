// The table window's side of the seams that lower layers declare: what the
// table model asks of its window and of the program (TableWindowOps), what
// the graph editor asks of table windows (GraphTableOps), and the entries
// the shell and the graph windows call. The shell installs the tables at
// start-up.
#pragma once
#include <cstdint>

struct GraphTableOps;
struct QplWindow;
struct TableWindowOps;

// The window and program slots of the table model's operations. The view's
// slots (redraw, areas, scroll range, markup measure, layout) are left
// empty here: the table view fills them.
extern const TableWindowOps kTableWindowServices;
// New table windows, their cells, roles, selection and size for the
// digitizer and the name table of graph windows.
extern const GraphTableOps kGraphTableServices;

// The command line's and the main window's opening of a table file or a
// foreign file (an empty path: a new table) into a shown table window; 1
// when a window opened.
int16_t openTableFromShell(const char* path);
// The file name a table window shows (its document's path); null for any
// other window.
const char* tableWindowFileName(const QplWindow* window);

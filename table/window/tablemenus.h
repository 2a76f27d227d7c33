// The table window's commands, their menu states, its context menus and the
// dialogs its column header bands open.
#pragma once
#include <cstdint>

struct QplWindow;
struct QplMouseEvent;

// Which context menu a click opens.
enum class TableContextMenu : int16_t { cell, column, line };

// Message 1: runs a command of the window; nonzero when handled.
int32_t tableWindowCommand(QplWindow* window, int16_t command, intptr_t parameter);
// Message 10: the command's state bits (cmdstate); 0 when unknown.
int32_t getTableCommandState(QplWindow* window, int16_t command);
// From the command table: 1 when the command's operation is there (its
// hook installed and offered), 0 when it is not, -1 when the command is not
// the window's.
int16_t offersTableCommand(int16_t command);
// Shows and runs a context menu at the event's point.
void runTableContextMenu(QplWindow* window, TableContextMenu menu, const QplMouseEvent* event);
// The date-format choice of a column (its header's format band).
void chooseColumnDateFormat(QplWindow* window, int32_t column);
// The formula editor of a column (its header's formula band).
void editColumnFormula(QplWindow* window, int32_t column);

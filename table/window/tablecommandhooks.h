// Commands of the table window whose work lives in other parts of the
// program: the charts and statistics made from a table, importing and
// exporting, macros and the program settings. Each part installs its
// operation here; a command whose operation is missing is disabled and does
// nothing.
#pragma once
#include <cstdint>

#include "table/window/dateformatdialog.h"

struct QplWindow;
struct TableDocument;

struct TableCommandHooks {
    int16_t (*importIntoTable)(QplWindow* window) = nullptr; // at the selection
    int16_t (*exportTable)(QplWindow* window) = nullptr;     // the export dialog
    // A foreign file dropped on or opened in the window, imported at the
    // cursor through the import options dialog; the import's result, 0 when
    // cancelled. Empty: the file is read at once with its format's defaults.
    int16_t (*importFileWithDialog)(QplWindow* window, const char* path) = nullptr;
    int16_t (*runMacro)(QplWindow* window) = nullptr; // choose a macro and run it
    int16_t (*createChart)(QplWindow* window, int16_t kind) = nullptr;
    int16_t (*showStatistics)(QplWindow* window) = nullptr;
    int16_t (*runStatisticalTests)(QplWindow* window) = nullptr;
    int16_t (*showHistogram)(QplWindow* window) = nullptr;
    int16_t (*chartsFromTemplate)(QplWindow* window) = nullptr;
    // The date format dialog: format (37 characters and the NUL) in and out,
    // the "none" word offered first with withNone; 1 when confirmed. The
    // table window's own dialog unless a test puts another in; without one
    // the column menu's "other format" item is disabled.
    int16_t (*chooseDateFormat)(char* format, int16_t withNone) = ::chooseDateFormat;
    void (*refreshChartsOfTable)(TableDocument* doc) = nullptr; // after a recalculation
    // Open at start: the recent-file entry of the path, its bit 0 read
    // (flip 0) or flipped (flip 1); the answer is the bit afterwards.
    int16_t (*openAtStart)(const char* path, int16_t flip) = nullptr;
    int16_t (*textExchangeSettings)(QplWindow* window) = nullptr;
    // Whether the installed hook of `command` reaches a built operation (a
    // hook may stand in front of a part that is not built yet); false
    // disables the command. Empty: every installed hook is offered.
    bool (*offersCommand)(int16_t command) = nullptr;
};

// The installed hooks (never null; every hook empty at start).
TableCommandHooks& tableCommandHooks();

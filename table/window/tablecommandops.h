// Commands of the table window whose work lives in other parts of the
// program: the charts and statistics made from a table, importing and
// exporting, macros, the recent-file marks and the program settings. The
// program fills one constexpr table and hands it over with
// setTableCommandOps at start-up; a test hands over its own.
#pragma once
#include <cstdint>

struct QplWindow;
struct TableDocument;

struct TableCommandOps {
    // Command 31: imports a file at the selection. Empty: disabled.
    int16_t (*importIntoTable)(QplWindow* window);
    // Command 32: the export dialog. Empty: disabled.
    int16_t (*exportTable)(QplWindow* window);
    // A foreign file dropped on or opened in the window, imported at the
    // cursor through the import options dialog; the import's result, 0 when
    // cancelled. Empty: the file is read at once with its format's defaults.
    int16_t (*importFileWithDialog)(QplWindow* window, const char* path);
    // Command 36: chooses a macro and runs it, one undo step. Empty: disabled.
    int16_t (*runMacro)(QplWindow* window);
    // Commands 139 to 151 and the new-chart command: a chart of the kind
    // from the selection. Empty: disabled.
    int16_t (*createChart)(QplWindow* window, int16_t kind);
    // Commands 83, 84 and 85: statistics, statistical tests and the
    // histogram of the selection. Each empty slot: its command disabled.
    int16_t (*showStatistics)(QplWindow* window);
    int16_t (*runStatisticalTests)(QplWindow* window);
    int16_t (*showHistogram)(QplWindow* window);
    // Command 170: charts from a template. Empty: disabled.
    int16_t (*chartsFromTemplate)(QplWindow* window);
    // The date format dialog: format (37 characters and the NUL) in and out,
    // the "none" word offered first with withNone; 1 when confirmed. Empty:
    // the table window's own dialog.
    int16_t (*chooseDateFormat)(char* format, int16_t withNone);
    // After the recalculate command: the charts made from the table are
    // brought up to date. Empty: the table alone is recalculated.
    void (*refreshChartsOfTable)(TableDocument* doc);
    // Command 161, open at start: the recent-file entry of the path, its
    // bit 0 read (flip 0) or flipped (flip 1); the answer is the bit
    // afterwards. Empty: disabled.
    int16_t (*openAtStart)(const char* path, int16_t flip);
    // Command 166: the text exchange settings. Empty: disabled.
    int16_t (*textExchangeSettings)(QplWindow* window);
    // Whether the slot of `command` reaches a built operation (a slot may
    // stand in front of a part that is not built yet); false disables the
    // command. Empty: every filled slot is offered.
    bool (*offersCommand)(int16_t command);
};

// Installs `ops` (kept, not copied); null empties every slot.
void setTableCommandOps(const TableCommandOps* ops);
// The installed table, or an empty one: never null.
const TableCommandOps& getTableCommandOps();

// The date format dialog of the installed table, or the window's own.
int16_t chooseColumnDateFormat(char* format, int16_t withNone);

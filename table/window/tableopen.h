// Opening table windows: the one entry point for every table window the
// program opens, from the shell, the command line, the graph and chart code,
// formulas with LINK() and the automation.
#pragma once
#include <cstdint>

struct QplWindow;

// Flags of openTableWindow.
namespace tableopen {
constexpr int16_t behind = 0x1;     // open behind the other windows
constexpr int16_t hidden = 0x2;     // do not show the window, never reuse one
constexpr int16_t noQuestion = 0x4; // a missing file answers null without asking
constexpr int16_t newWindow = 0x8;  // never reuse an untitled window
} // namespace tableopen

// Opens or creates the table window for `path` and answers it, or null:
// - a table window that shows this very path is raised and answered;
// - an untitled, unmodified table window is reused (unless hidden): a
//   foreign file is imported into it, a table file replaces it;
// - a file that is not a table file goes to the table import with the
//   option string `options` (through the import dialog with useDialog), in
//   the reused window or a new one, which stays open when the import fails;
// - a missing file asks whether to start a new table of that name;
// - a QTF or older table file is read into a new window (an empty file is a
//   new table of that name), which is destroyed when the file cannot be read;
// - an empty path makes a new untitled table.
QplWindow* openTableWindow(const char* path, const char* options, int16_t useDialog, int16_t flags);

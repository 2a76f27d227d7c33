// The recent-file commands of the File menu, which document windows leave to
// the main window: items 43 to 47 open a listed file (43 the newest), item 161
// marks or unmarks the shown file for reopening at start, command 163 clears
// every mark.
#pragma once
#include <cstdint>

// 1 when the command is one of these and was run, else 0.
int32_t runRecentFileCommand(int16_t id);
// The command state (cmdstate bits) of one of these commands, else 0.
int32_t queryRecentFileCommand(int16_t id);

struct QplWindow;
// A document's reopen mark: the entry of `path` in the list, its mark read
// (flip 0) or flipped (flip 1); the mark afterwards (0 without an entry).
int16_t flipReopenMark(const char* path, int16_t flip);
// Command 161 of a graph window: flips the mark of its document's file and
// checks or unchecks the item in the windows that show the file.
void toggleGraphReopenAtStart(QplWindow* view);

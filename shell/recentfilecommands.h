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

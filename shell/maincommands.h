// The File menu commands that every document window leaves to the main
// window: New, Open, Import table, the job list, the preferences, the copy
// tool, Exit and the new graphics library. The recent-file commands are in
// shell/recentfilecommands.h.
#pragma once
#include <cstdint>

namespace maincommand {
constexpr int16_t newDocument = 23, open = 24, jobList = 38, preferences = 40, copyTool = 41, exit = 49,
                  newGraphicsLibrary = 160, importTable = 164;
} // namespace maincommand

// 1 when the command is one of these and was run, else 0.
int32_t runMainCommand(int16_t id);
// The command state (cmdstate bits) of one of these commands, else 0.
int32_t queryMainCommand(int16_t id);
// From the command table: 1 when the command's operation is there, 0 when
// it is not (the command is disabled), -1 when it is not one of these.
int16_t offersMainCommand(int16_t id);

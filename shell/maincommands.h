// The File menu commands that every document window leaves to the main
// window: New, the job list, the preferences and the new graphics library.
// The recent-file commands are in shell/recentfilecommands.h.
#pragma once
#include <cstdint>

namespace maincommand {
constexpr int16_t newDocument = 23, jobList = 38, preferences = 40, newGraphicsLibrary = 160;
} // namespace maincommand

// 1 when the command is one of these and was run, else 0.
int32_t runMainCommand(int16_t id);
// The command state (cmdstate bits) of one of these commands, else 0.
int32_t queryMainCommand(int16_t id);

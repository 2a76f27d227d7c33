// The help panel of every menu command of the program. Main, graph and table
// frames use it as their help lookup.
#pragma once
#include <cstdint>

// The panel shown when a command has none of its own, and the main window's
// default panel.
constexpr int32_t kDefaultHelpPanel = 10001;

// The help panel of a menu command; kDefaultHelpPanel for a command that has
// none.
int32_t getCommandHelpPanel(int16_t command);

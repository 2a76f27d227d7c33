// The panel in which the user keeps the symbol libraries: creates and
// deletes them and opens their windows.
#pragma once
#include <cstdint>

struct QplForm;
struct ListBoxBlock;

// Items of the form "RSCSYM".
namespace symbolpanelitem {
constexpr int16_t list = 2, open = 3, name = 6, remove = 7, create = 8;
} // namespace symbolpanelitem

// Runs the panel (graph window command 121); 1 when it ended with Open,
// which opens the window of the selected library.
int16_t manageSymbolLibraries();

// The running panel's form and its list, null when none runs.
QplForm* runningSymbolPanel();
ListBoxBlock* runningSymbolPanelList();

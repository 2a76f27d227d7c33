// The context menu of a graphics library window: new documents in the
// library folder, opening, deleting, sorting and selecting its graph files,
// their linked tables, and the program's commands.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct GraphicsLibraryView;

namespace librarycommand {
constexpr int16_t about = 1, deleteGraph = 5, newSubmenu = 6, open = 7, information = 8, edit = 9, editWithTables = 10,
                  linkedTables = 11, print = 12, exportGraphs = 13, selectAll = 14, sort = 15, programSubmenu = 16,
                  newLibrary = 17, preferences = 18, clearReopen = 19, help = 20, reopenAtStart = 21, exitProgram = 22,
                  newGraph = 23, newTable = 24, newLibraryBelow = 25, refresh = 26, close = 27;
} // namespace librarycommand

// One entry of the menu; a separator has command 0 and the text "-".
struct LibraryMenuEntry {
    int16_t command = 0;
    int16_t submenu = 0; // the entry's submenu command, 0: the menu itself
    std::string text;
    uint8_t flags = 0; // 1 enabled, 2 checked, 4 opens a submenu
};

// The entries of the menu with the pointer on the item `index` (-1: on
// none). Clears the select-all flag when no selection is offered.
std::vector<LibraryMenuEntry> buildGraphicsLibraryMenu(GraphicsLibraryView* view, int32_t index);
// Shows the menu 10 pels left of and below the point (x in the high, y from
// the client's top in the low 16 bits) and runs the command chosen.
void runGraphicsLibraryMenu(GraphicsLibraryView* view, int32_t index, int32_t point);
// Runs one command of the menu as if chosen there. After `close` the view is
// gone.
void runGraphicsLibraryCommand(GraphicsLibraryView* view, int16_t command, int32_t index, int32_t point);

// The linked tables of the selected graph files, in view order: each file
// with the sorted table names of its charts (without duplicates). Files
// without a table are left out when `withTablesOnly`.
struct LinkedGraph {
    std::string path;
    std::vector<std::string> tables;
};
std::vector<LinkedGraph> collectLinkedTables(GraphicsLibraryView* view, bool withTablesOnly);

// What the program's start, end and commands ask of the symbol and graphics
// library windows, which are built above the shell: `installLibraryWindows`
// installs the table before the program starts; a test may install its own.
#pragma once
#include <cstdint>

struct QplWindow;

struct LibraryWindowOps {
    // After the graph module and the settings have started: reads what the
    // libraries keep on disk. Empty: no library is known.
    void (*startLibraries)();
    // Before the graph module ends: closes the library windows (each stores
    // its place) and forgets the libraries. Empty: nothing.
    void (*endLibraries)();
    // Graph window command 121: the panel of the symbol libraries. Empty:
    // the command is disabled.
    void (*manageSymbolLibraries)(QplWindow* view);
};
// Installs `ops` (kept, not copied); null removes them.
void setLibraryWindowOps(const LibraryWindowOps* ops);
const LibraryWindowOps* getLibraryWindowOps();

// Window kinds of the library windows, which hear of every saved graph file.
inline constexpr int16_t kSymbolLibraryWindowKind = 211;
inline constexpr int16_t kGraphicsLibraryWindowKind = 300;
// Sends message 282 with the path to every visible library window.
void announceSavedGraphFile(const char* path);

// The window of one symbol library: a grid of the library's graph files,
// each shown by its preview picture and its name, dragged into graphs, with
// files dropped and pasted in and a context menu to cut, copy, paste,
// delete and edit them.
#pragma once
#include <cstdint>
#include <string>

struct QplWindow;
struct QplListView;
struct PixelImage;

// The framework's kind code of symbol library windows.
inline constexpr int16_t kSymbolWindowKind = 211;
// Cell of one symbol, pixels.
inline constexpr int16_t kSymbolCellWidth = 148, kSymbolCellHeight = 160;

// Opens the window of entry `index` of symbolLibraries(), or raises the one
// that is open. The window, or null (reported) when it cannot be made.
QplWindow* openSymbolLibraryWindow(size_t index);
// The open window of the library named exactly `name`, or null.
QplWindow* findSymbolLibraryWindow(const std::string& name);
// Destroys every symbol library window (each stores its place first).
void closeSymbolLibraryWindows();

// The list view of a symbol library window; null for another window.
QplListView* symbolListViewOf(QplWindow* window);
// The path of the symbol at `index` of the window, "" outside the list.
std::string symbolItemPath(QplWindow* window, int32_t index);
// The preview shown for the symbol at `index`, null outside the list.
const PixelImage* symbolItemPreview(QplWindow* window, int32_t index);

// Adds the graph file at `path` in byte order of the paths. A file without a
// readable preview is not listed (1); a path already listed keeps its item
// unless the file's write time changed, when the item is read anew. 0 when
// memory ran out (reported).
int16_t addSymbolItem(QplListView* view, const std::string& path);

// Copies the graph file's elements to the clipboard (through a hidden graph
// window, or the window that shows the file). 1 when copied.
int16_t copyGraphFileToClipboard(const char* path);
// File selection filter: 1 for graph file names.
int16_t isGraphFileName(const char* name, int16_t filterIndex);

// The context menu's commands, as the menu runs them (for the window's own
// menu and for scripts).
namespace symbolcommand {
constexpr int16_t cut = 0, copy = 1, paste = 2, remove = 3, edit = 4;
} // namespace symbolcommand
// Runs a command of the context menu on the item `index` (-1: none).
void runSymbolCommand(QplListView* view, int16_t command, int32_t index);

// Table windows: the document window of the window library that shows one
// TableDocument (its user data), made empty or for a table of a given size,
// and the lookups over the open table windows.
#pragma once
#include <cstdint>

struct QplWindow;
struct TableDocument;

// The style bits every table window has: title bar and system menu, sizing
// border, both scroll bars and live scrolling. 0x80 lets the system place
// the window, 0x200 opens it behind the others.
constexpr uint32_t kTableFrameStyle = 0x879;

// Menu items of the "SG" tree that a table window words in its own way.
namespace tablemenuitem {
constexpr int16_t reopenAtStart = 161;
constexpr int16_t selectByContents = 168;
} // namespace tablemenuitem

// The document of a table window; null for any other window.
TableDocument* tableDocumentOf(const QplWindow* window);

// The window of a table document: a document window of the table kind whose
// handler is the table window's, with an undo list of the preferences'
// limits, a screen context, the table menu, and a client rectangle that
// cascades with the number of table windows. Not shown. On failure the
// document is freed (with a message) and the answer is null.
QplWindow* createTableWindowFrame(TableDocument* doc, uint32_t style);
// A new untitled table of lines x columns in a new, hidden window: the
// corner cell named, the selection at (1, 1), neither modified nor with a
// file, and the lowest window number no other table window carries, with
// the title "<untitled word> <number>". Null after a message.
QplWindow* newTableWindow(uint32_t style, int32_t lines, int32_t columns);

// The lowest number from 1 on that no table window's document carries.
int16_t lowestFreeTableNumber();
// The document's path and the window's title become `path`.
void setTablePath(QplWindow* window, const char* path);
// The first table window whose document has exactly this path, or null.
QplWindow* findTableWindowByPath(const char* path);
// The table windows in the window library's order: the first for null, the
// one after `after`, null at the end.
QplWindow* nextTableWindow(const QplWindow* after);

// What the destruction of a table window releases: the window's undo list,
// the document's context, menu and storage. The user data is cleared, so a
// second call does nothing.
void releaseTableDocument(QplWindow* window);
// Destroys a table window that failed half-way (never shown, or given up):
// its document is released here, then the window goes.
void discardTableWindow(QplWindow* window);

// Windows: handles in a tree (the parent clips and positions, the owner is
// told of events), each of a registered class with a window procedure and
// pointer-sized window words. Every call here belongs to the GUI thread except
// isWindow.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/messages.h"
#include "platform/win/styles.h"
#include "platform/win/types.h"

namespace win {

// Registers a class of windows by name. Window words are pointer-sized slots,
// zero at creation. false when the name is taken or empty.
bool registerClass(std::string_view name, WindowProc proc, uint32_t classStyle, int32_t windowWords);
// The procedure of a registered class, null for an unknown name.
WindowProc classProc(std::string_view name);

struct CreateParams {
    Hwnd parent = 0;            // 0: the desktop
    Hwnd owner = 0;             // 0: no owner
    std::string_view className; // a registered class
    std::string_view text;
    uint32_t style = 0;   // ws and class-specific bits
    int32_t x = 0, y = 0; // lower-left corner in the parent
    int32_t cx = 0, cy = 0;
    uint16_t id = 0;
    Hwnd behind = kHwndTop;     // kHwndTop, kHwndBottom or a sibling
    void* createData = nullptr; // passed as mp1 of msg::create
};

// Creates a window: msg::create (a nonzero answer refuses and the window is
// gone), then msg::size when the size is not 0 x 0. A window created with
// ws::visible gets no msg::show. 0 on failure.
Hwnd createWindow(const CreateParams& p);
// Destroys a window and its children: each child (and its own children
// first) gets msg::destroy before its parent. Focus, activation and capture
// inside the window are given up first. false for an invalid handle.
bool destroyWindow(Hwnd hwnd);
// Whether the handle is a living window. Any thread.
bool isWindow(Hwnd hwnd);

Hwnd parentOf(Hwnd hwnd);
// Moves a window and its children under a new parent (0: the desktop), on top
// of its new siblings, at the same position relative to the new parent. false
// for invalid windows or when the new parent lies inside the window.
bool setParent(Hwnd hwnd, Hwnd newParent);
Hwnd ownerOf(Hwnd hwnd);
bool setOwner(Hwnd hwnd, Hwnd owner);
// True when `hwnd` lies below `ancestor` in the tree (or is it).
bool isDescendant(Hwnd hwnd, Hwnd ancestor);
uint16_t windowId(Hwnd hwnd);
Hwnd windowFromId(Hwnd parent, uint16_t id);
std::string windowClassName(Hwnd hwnd);
uint32_t windowStyle(Hwnd hwnd);
// Sets the style bits of `mask` to those of `style`. Visibility and enabling
// go through showWindow and enableWindow.
void setWindowStyle(Hwnd hwnd, uint32_t style, uint32_t mask);
std::string windowText(Hwnd hwnd);
// Stores the text and sends msg::textChanged.
bool setWindowText(Hwnd hwnd, std::string_view text);

MsgParam windowPtr(Hwnd hwnd, int32_t index);
bool setWindowPtr(Hwnd hwnd, int32_t index, MsgParam value);

// Subclassing: gives the window a new procedure and returns the old one, which
// the new one calls with callWindowProc for what it leaves alone.
WindowProc subclassWindow(Hwnd hwnd, WindowProc proc);
WindowProc windowProcOf(Hwnd hwnd);
MsgResult callWindowProc(WindowProc proc, Hwnd hwnd, uint32_t msg, MsgParam mp1, MsgParam mp2);
// What a window does with a message it does not handle itself.
MsgResult defWindowProc(Hwnd hwnd, uint32_t msg, MsgParam mp1, MsgParam mp2);

// Moves, sizes, reorders, shows, hides, activates, minimizes, maximizes or
// restores a window, as the swp flags say; x and y are the lower-left corner
// in the parent. msg::adjustWindowPos goes first (it may change the request),
// then msg::size, msg::move and msg::show as things change.
bool setWindowPos(Hwnd hwnd, Hwnd behind, int32_t x, int32_t y, int32_t cx, int32_t cy, uint32_t flags);
// The window's rectangle in its parent's coordinates.
Bounds windowBounds(Hwnd hwnd);
// The window's own rectangle: {0, 0, width, height}.
Bounds windowRect(Hwnd hwnd);
bool showWindow(Hwnd hwnd, bool show);
// Visible when the window and all its ancestors are.
bool isWindowVisible(Hwnd hwnd);
// A number that changes whenever any window is created, destroyed, moved,
// sized, reordered, shown or hidden: a space kept for a window's drawing is
// made anew when it differs from the number the space was made under, so
// its clip follows what the window shows.
uint64_t windowLayoutGeneration();
// Enables or disables the window (msg::enable). A disabled window and its
// children get no mouse or keyboard input.
bool enableWindow(Hwnd hwnd, bool enable);
bool isWindowEnabled(Hwnd hwnd);

// The children, topmost first.
std::vector<Hwnd> queryChildren(Hwnd parent);
// The visible child of `parent` at `p` (parent coordinates), or, with
// `deep`, the deepest visible descendant there; `parent` itself when no child
// lies there and the point is inside it; 0 outside.
Hwnd windowFromPoint(Hwnd parent, Point p, bool deep);
// Converts points from the coordinates of one window to another's (0 is the
// desktop).
bool mapWindowPoints(Hwnd from, Hwnd to, std::span<Point> points);

} // namespace win

// The list view: owner-drawn items laid out in a grid of equal cells inside a
// document window. It owns the item list (the items themselves are the
// owner's), the selection, keyboard and mouse navigation, scrolling and the
// painting loop; the owner draws the items through painter call-backs and
// hears the user's gestures through one event call-back.
#pragma once
#include <cstdint>

#include "framework/base/dynarray.h"
#include "framework/base/rect.h"
#include "framework/windows/window.h"

struct Vgc;
struct QplListView;

// The events the list view sends to its owner's call-back (code, a, b).
namespace listevent {
constexpr int32_t selected = 100;    // setListViewItemSelected ran: index, item
constexpr int32_t activate = 101;    // double click or Enter: index, item
constexpr int32_t dragStart = 102;   // a drag starts on an item: index, item
constexpr int32_t contextMenu = 104; // index, point: x in the high 16 bits, y in the low 16 bits
} // namespace listevent

// Bits of classifyMouseEvent.
namespace listmouse {
constexpr int16_t select = 1;
constexpr int16_t ctrlSelect = 2;
constexpr int16_t drag = 4;
constexpr int16_t activate = 8;
constexpr int16_t contextMenu = 16;
} // namespace listmouse

// One item: its selection state and the caller's data.
struct ListViewEntry {
    int16_t state;
    void* item;
};

using ListViewEventFn = int16_t (*)(QplListView* view, int32_t code, intptr_t a, intptr_t b);
using ListViewBackgroundFn = void (*)(QplListView* view, const Rect* update);
using ListViewAfterBackgroundFn = void (*)(QplListView* view);
using ListViewPaintItemFn = void (*)(QplListView* view, int32_t index, int16_t x, int16_t y, int16_t state, void* item);

// Allocated zero-filled by createListView and freed when its window is
// destroyed, with its item array and context (not the items). The owner sets
// the call-backs and sizes directly after creation. Client coordinates are
// pels, y down from the top.
struct QplListView {
    QplWindow* window;
    int16_t reserved1;
    int16_t reserved2; // cleared at the end of a macro
    Vgc* vgc;          // screen context on the window; all drawing goes through it
    void* userData;
    int16_t showSelection;
    int16_t multiSelect;
    int16_t cellWidth; // 0 or less: one cell fills the client width
    int16_t cellHeight;
    int16_t redraw;
    int32_t anchor;
    int32_t current; // -1 until the first click or key
    // First sees every window message (a nonzero answer is the window's), then
    // the list events. Null: no owner.
    ListViewEventFn eventCallback;
    ListViewBackgroundFn paintBackground;
    ListViewAfterBackgroundFn afterBackground; // null: nothing
    ListViewPaintItemFn paintItem;             // null: the cells stay empty
    int32_t itemsPerRow;
    DynArray items; // ListViewEntry
    void* tracking; // the press being tracked, or null
};

// The view in a new document window (type 1) with the style and kind code,
// an empty title and a screen context. Null after message
// ids::framework::outOfMemory (no memory, or the context cannot be opened)
// or when the window cannot be created (reported by the window library).
QplListView* createListView(QplWindow* ignored, uint32_t style, int16_t kindCode, void* userData);
// Sets the cell size and resets the window's canvas for it.
void setListViewCellSize(QplListView* view, int16_t width, int16_t height);
void setListViewRedraw(QplListView* view, int16_t on);
// With redraw on: repaints the whole client and updates the scroll bars.
void refreshListView(QplListView* view);
// Inserts an unselected item before index (the count appends). 1, or 0
// after message ids::framework::outOfMemory (the list unchanged).
int16_t insertListViewItem(QplListView* view, int32_t index, void* item);
int16_t appendListViewItem(QplListView* view, void* item);
// Removes the item (ignored outside the list); 1.
int16_t deleteListViewItem(QplListView* view, int32_t index);
void* getListViewItem(QplListView* view, int32_t index);
int32_t getListViewCount(QplListView* view);
// 1, or 0 for an index outside the list. Event 100 follows in every case.
int16_t setListViewItemSelected(QplListView* view, int32_t index, int16_t state, int16_t scrollIntoView);
// Gives every item but `index` the state.
void selectOnlyListViewItem(QplListView* view, int16_t state, int32_t index);
// The range (put in order, clamped to the list) gets the state; the clamped upper end.
int32_t setListViewRangeSelected(QplListView* view, int16_t state, int32_t from, int32_t to);
int16_t isListViewItemSelected(QplListView* view, int32_t index);
int32_t countSelectedListViewItems(QplListView* view);
// The first selected index >= from, or -1.
int32_t findSelectedListViewItem(QplListView* view, int32_t from);
// The cell of an index in client pels.
Rect getListViewCellRect(QplListView* view, int32_t index);
// 1 when a lies wholly inside b.
int16_t isRectInside(const Rect& a, const Rect& b);
// The gesture bits (listmouse) of a mouse event by the system's settings.
int16_t classifyMouseEvent(const QplMouseEvent* event);
// The window handler of a list view's window.
int32_t listViewHandler(QplWindow* window, int32_t msg, intptr_t mp1, intptr_t mp2);

// Drawing, input and sizing of the view (the handler's helpers).
void paintListViewBackground(QplListView* view, const Rect* update);
void paintListView(QplListView* view, const Rect* update);
void listViewMouseDown(QplListView* view, const QplMouseEvent* event);
void listViewKey(QplListView* view, const QplKeyEvent* key);
void listViewSize(QplListView* view, int32_t width);
// The column width: cellWidth, or the client width when cellWidth <= 0.
int32_t getListViewColumnWidth(QplListView* view);
// Recomputes canvasHeight and canvasWidth from the count.
void updateListViewCanvas(QplListView* view);
// Sends a list event to the owner's call-back (0 without one).
int16_t sendListViewEvent(QplListView* view, int32_t code, intptr_t a, intptr_t b);

// Direct manipulation of files: the drag information that travels with the
// drag messages (msg::dragOver, msg::dragLeave, msg::drop, mp1 the
// DragInfo*), the drag loop that carries a drag over the program's windows,
// and, when the x11 presenter runs, drags to and from other programs through
// the X11 drag protocol. GUI thread.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/pointer.h"
#include "platform/win/types.h"

namespace drag {

// Operations of a drag.
namespace dop {
constexpr uint16_t defaultOp = 0xBFFE;
constexpr uint16_t unknown = 0xBFFF;
constexpr uint16_t copy = 0x0010;
constexpr uint16_t link = 0x0018;
constexpr uint16_t move = 0x0020;
constexpr uint16_t create = 0x0040;
} // namespace dop
// Operations an item supports.
namespace dsupp {
constexpr uint16_t copyable = 0x0001;
constexpr uint16_t moveable = 0x0002;
constexpr uint16_t linkable = 0x0004;
} // namespace dsupp
// Drop indicators of the answer to msg::dragOver: makeParam(indicator, operation).
namespace dor {
constexpr uint16_t noDrop = 0;
constexpr uint16_t drop = 1;
constexpr uint16_t noDropOp = 2;
constexpr uint16_t neverDrop = 3;
} // namespace dor
// Control flags of an item.
namespace dc {
constexpr uint16_t removableMedia = 0x0020;
} // namespace dc

// One dragged object. Names missing (nullopt) cannot be read.
struct DragItem {
    win::Hwnd itemWindow = 0;
    uintptr_t itemId = 0;
    std::string type = "DRT_UNKNOWN";
    std::string rendering = "<DRM_OS2FILE,DRF_UNKNOWN>";
    std::optional<std::string> container; // the directory, ending in '/'
    std::optional<std::string> source;    // the file name
    std::optional<std::string> target;
    uint16_t control = 0;
    uint16_t supported = 0;
};

// The drag information: created by allocDragInfo (or by the drag of another
// program), freed by releaseDragInfo. While a drag runs, the drag owns it and
// releaseDragInfo of a drag-over or drag-leave handler leaves it alone; the
// handler of the drop frees it.
struct DragInfo {
    uint16_t operation = dop::defaultOp;
    win::Hwnd source = 0;
    win::Point pointer; // desktop coordinates of the pointer
    std::vector<DragItem> items;
    bool accessible = true; // false: the information cannot be accessed
    bool inDrag = false;
    bool stringsDeleted = false;
};

// A new information with `items` empty items; null for fewer than 1.
DragInfo* allocDragInfo(int32_t items);
// False when the information is gone or cannot be accessed.
bool accessDragInfo(DragInfo* info);
// Copies a name into the buffer (NUL-terminated, cut to size - 1); false
// when the name cannot be read.
bool queryDragString(const std::optional<std::string>& name, char* buffer, size_t size);
// Deletes the names of the items; false when the information is gone.
bool deleteDragStrings(DragInfo* info);
// Frees the information (left alone while its drag runs); false when it is gone.
bool releaseDragInfo(DragInfo* info);
// Whether the information still exists.
bool isDragInfo(const DragInfo* info);

// Where a drag ended.
struct DragResult {
    bool ran = false;     // the drag loop ran
    bool dropped = false; // on a target that took it
    win::Hwnd target = 0; // the program's window that took it, 0 for another program
};

// Carries a drag from `source` until the pressed mouse button is released
// (or Esc ends it): the windows under the pointer hear msg::dragOver and
// msg::dragLeave, the one that answers dor::drop hears msg::drop at the
// release. Outside the program's desktop, with the x11 presenter, other
// programs are offered the files as text/uri-list. `image` is shown as the
// pointer while a drop is possible. After a drop the target owns `info`;
// otherwise the caller still does.
DragResult runDrag(win::Hwnd source, DragInfo* info, win::Pointer image);

// Starts the drag and drop of other programs on the x11 presenter's
// connection (before the window system starts); stops it.
void initDragAndDrop();
void termDragAndDrop();

} // namespace drag

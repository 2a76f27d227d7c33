// Drag and drop of files through the window's handler (messages 21 to 23),
// the drag of a file out of a window, the drag feedback and the tone.
#include "framework/windows/dragdrop.h"

#include <cstring>

#include "framework/base/alert.h"
#include "framework/files/filetype.h"
#include "framework/files/paths.h"
#include "framework/windows/crossthread.h"
#include "framework/windows/messageboxrun.h"
#include "framework/windows/pointers.h"
#include "platform/gpi/path.h"
#include "platform/gpi/ps.h"
#include "platform/win/paint.h"
#include "platform/win/window.h"
#include "resources/stringids.h"

namespace {

// Incoming drags read the DragInfo between accessDragInfo and releaseDragInfo and put each item to
// the window's handler through sendWindowMessage, which waits for the answer. Hovering only asks
// and packs the verdict into one result, while a drop joins container and source into a path,
// delivers it and then deletes the name strings. An outgoing drag allocates and fills its own
// DragInfo, and deletes the strings itself only when the drag ran without a drop.
constexpr size_t kNameSize = 1024;

intptr_t answer(uint16_t indicator, uint16_t operation) { return win::makeParam(indicator, operation); }

// The container and source names of an item; false when one cannot be read.
bool readNames(const drag::DragItem& item, char* container, char* source) {
    return drag::queryDragString(item.container, container, kNameSize) &&
           drag::queryDragString(item.source, source, kNameSize);
}

} // namespace

// Maps the screen position into the client and flips y, which the system counts from the bottom.
// In a client 300 high, the mapped point (10, 279) gives y = 300 - 1 - 279 = 20 and the result
// 0x000A0014. The 16-bit casts keep the sign of a negative y out of the half that holds x.
int32_t dropPoint(QplWindow* w, const drag::DragInfo* info) {
    win::Point p = info->pointer;
    win::mapWindowPoints(0, w->clientHwnd, std::span<win::Point>(&p, 1));
    int32_t y = w->client.h - 1 - p.y;
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(p.x)) << 16) | static_cast<uint16_t>(y));
}

intptr_t dragOverWindow(QplWindow* w, drag::DragInfo* info) {
    if (!drag::accessDragInfo(info)) return answer(drag::dor::noDropOp, 0);
    // This stays the answer for the operations not handled below and for an empty item list.
    uint16_t indicator = drag::dor::neverDrop, operation = 0;
    switch (info->operation) {
        case drag::dop::unknown:
            beep();
            drag::releaseDragInfo(info);
            return answer(drag::dor::noDropOp, 0);
        case drag::dop::copy:
        case drag::dop::defaultOp:
            // One refused item ends the loop and overrides the acceptance of those before it, so a
            // drop is offered only when all items pass.
            for (const drag::DragItem& item : info->items) {
                char container[kNameSize], source[kNameSize];
                if (!readNames(item, container, source)) {
                    drag::releaseDragInfo(info);
                    return answer(drag::dor::noDropOp, 0);
                }
                if (!(item.supported & drag::dsupp::copyable)) {
                    indicator = drag::dor::neverDrop;
                    break;
                }
                FileType type = getFileType(source);
                if (!sendWindowMessage(w, qplmsg::dragOver, type, dropPoint(w, info))) {
                    indicator = drag::dor::neverDrop;
                    operation = 0;
                    break;
                }
                indicator = drag::dor::drop;
                operation = drag::dop::unknown;
            }
            break;
        default: break;
    }
    drag::releaseDragInfo(info);
    return answer(indicator, operation);
}

intptr_t dragLeaveWindow(QplWindow* w) {
    sendWindowMessage(w, qplmsg::dragLeave, 0, 0);
    return 0;
}

intptr_t dropOnWindow(QplWindow* w, drag::DragInfo* info) {
    if (!drag::accessDragInfo(info)) return 2;
    for (const drag::DragItem& item : info->items) {
        // The path has room for both names at full length, a separator and the terminator.
        char container[kNameSize], source[kNameSize], path[2 * kNameSize + 2];
        if (!readNames(item, container, source)) {
            drag::deleteDragStrings(info);
            drag::releaseDragInfo(info);
            return 2;
        }
        joinPath(path, container, source);
        // The path lives in this loop's storage and is valid only during the call, so a handler
        // that needs it later must copy it. An answer of 0 skips the remaining files, but the
        // clean-up below still runs and the result is still 0.
        if (!sendWindowMessage(w, qplmsg::drop, reinterpret_cast<intptr_t>(path), dropPoint(w, info))) break;
    }
    drag::deleteDragStrings(info);
    drag::releaseDragInfo(info);
    return 0;
}

int16_t freeDragInfo(drag::DragInfo* info) {
    if (!drag::accessDragInfo(info) || !drag::deleteDragStrings(info)) return 0;
    drag::releaseDragInfo(info);
    return 1;
}

int16_t startFileDrag(QplWindow* w, const char* path) {
    drag::DragInfo* info = drag::allocDragInfo(1);
    // With its terminator, a path of 1024 characters just fills either 1025-byte buffer below,
    // even if the split puts it all on one side.
    if (!info || !path || std::strlen(path) > 1024) {
        drag::releaseDragInfo(info);
        showMessage(ids::framework::systemRefused, 1, "[DrgAllocDraginfo]");
        return 0;
    }
    char dir[1025], name[1025];
    splitPath(path, dir, name);
    drag::DragItem& item = info->items[0];
    item.itemWindow = w->clientHwnd;
    // The id is the caller's pointer itself, so the path must stay valid as long as the id is
    // used.
    item.itemId = reinterpret_cast<uintptr_t>(path);
    std::string container(dir);
    // The container must end in a slash for the source name to follow it: "/home" becomes
    // "/home/", and an empty directory becomes "/".
    if (container.empty() || container.back() != '/') container += '/';
    item.container = container;
    item.source = std::string(name);
    item.target = std::string(path);
    item.supported = drag::dsupp::copyable;
    // One drive here: nothing is on removable media.
    item.control = 0;
    win::Pointer image = loadOwnPointer(1);
    drag::DragResult r = drag::runDrag(w->clientHwnd, info, image);
    // The image is destroyed before the outcome is looked at, so the failure return does not leak
    // it.
    if (image) win::destroyPointer(image);
    if (!r.ran) {
        drag::releaseDragInfo(info);
        showMessage(ids::framework::systemRefused, 1, "[DrgDrag]");
        return 0;
    }
    // After a drop the receiving side deletes the strings, as dropOnWindow does; without one that
    // falls to the sender.
    if (!r.dropped) {
        ::freeDragInfo(info);
        setPointer(pointershape::arrow);
    }
    return 1;
}

void drawDragFeedback(QplWindow* w, const Rect* rect) {
    // An empty rectangle is turned away because its right edge would fall left of x.
    if (!w || !rect || rect->w <= 0 || rect->h <= 0) return;
    gpi::PresSpace* ps = win::getPresSpace(w->clientHwnd);
    if (!ps) return;
    gpi::setMix(ps, gpi::Mix::invert);
    gpi::setLineStyle(ps, gpi::LineStyle{});
    // Edges are inclusive: x 10, y 50, w 20, h 5 give left 10, right 29, top 50 and bottom 46.
    int32_t left = rect->x, right = rect->x + rect->w - 1, top = rect->y, bottom = rect->y - rect->h + 1;
    const int32_t outline[8] = {left, top, right, top, right, bottom, left, bottom};
    gpi::strokePolyline(ps, outline, 4, true);
    win::releasePresSpace(ps);
}

void beginFeedbackDraw() {}

void endFeedbackDraw() {}

void beep() { playWarningTone(); }

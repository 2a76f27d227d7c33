// Windows of named classes: the class window, optionally inside a frame of
// its own with a frame client (and a mini title strip for floating palettes).
#include <cstring>

#include "framework/windows/crossthread.h"
#include "framework/base/memory.h"
#include "framework/base/alert.h"
#include "framework/base/stringid.h"
#include "framework/windows/smallcontrols.h"
#include "framework/windows/windowlist.h"
#include "framework/windows/windowstate.h"
#include "platform/win/sysvalues.h"
#include "platform/win/window.h"
#include "resources/stringids.h"

namespace {

// Creates windows of classes registered by name, bare or wrapped in a standard frame, and ties
// each to a window record. createClassWindow looks the class up, fills a record and passes it
// through the create data to namedClassProc, which registers and binds it while the window is
// still being created. A framed window has three layers: the frame, its client and, inside that,
// the class window with an optional title strip, which stdFrameClientProc lays out on each size
// change. Positions come in counted from the top and are flipped against the parent's height.
constexpr int32_t kMiniTitleHeight = 16;

// Creation data of a class window (mp1 of its create message).
struct ClassCreateData {
    // createClassWindow puts 16 here whatever the struct's layout; namedClassProc takes 16 or the
    // real sizeof and leaves a window with other create data unbound.
    int32_t size;
    QplWindow* record;
    void* userData;
    win::Hwnd frameClient;
};

bool findClass(const char* name, QplClassEntry& out) {
    auto& lib = windowLibrary();
    if (!lib.classMutex || !name) return false;
    std::lock_guard lock(*lib.classMutex);
    for (int32_t i = 0; i < lib.classes.count; ++i) {
        auto* e = static_cast<QplClassEntry*>(getArrayItem(&lib.classes, i));
        if (std::strcmp(e->name, name) == 0) {
            // Copied out under the lock, so that the caller can go on using the entry after the
            // lock is released and the array may have changed.
            out = *e;
            return true;
        }
    }
    return false;
}

win::Hwnd classHwndOf(QplWindow* w) {
    // Null and the main window both give 0, which means no parent; heightOfParent then answers
    // with the screen height.
    if (!w || w == windowLibrary().mainWindow) return 0;
    return w->classHwnd ? w->classHwnd : w->clientHwnd;
}

int32_t heightOfParent(win::Hwnd parent) {
    if (!parent) return win::querySysValue(win::SysValue::screenHeight);
    return gpi::heightOf(win::windowRect(parent));
}

// Common exit for a window that could not be built. outer is the frame to take down, or 0 when
// there is none.
void failCreation(QplWindow* w, win::Hwnd outer) {
    if (outer && win::isWindow(outer)) win::destroyWindow(outer);
    // The record is freed with its window when it was bound; otherwise here.
    if (indexOfWindow(w) < 0 && w->classHwnd == 0) {
        unregisterWindow(w); // it may already stand in the palette list
        freeWindowRecord(w);
    }
    showMessage(ids::framework::windowNotCreated, 1);
}

} // namespace

// The class procedure: binds the record on creation, then as a document window.
win::MsgResult namedClassProc(win::Hwnd hwnd, uint32_t msg, win::MsgParam mp1, win::MsgParam mp2) {
    // Binding during the create message lets the messages that follow find the record before
    // createWindow has returned.
    if (msg == win::msg::create && mp1) {
        auto* data = reinterpret_cast<ClassCreateData*>(mp1);
        if (data->size != 16 && data->size != static_cast<int32_t>(sizeof(ClassCreateData))) return 0;
        QplWindow* w = data->record;
        // Answering 1 to the create message stops the creation: createWindow returns 0 and
        // createClassWindow goes through failCreation. classHwnd is still 0 at that point.
        if (!appendArrayItem(&windowLibrary().registry, &w)) return 1;
        bindWindow(hwnd, w);
        w->classHwnd = hwnd;
        w->clientHwnd = hwnd;
        // For a framed window createClassWindow has already stored the outer frame; a bare window
        // is its own frame.
        if (!w->frameHwnd) w->frameHwnd = hwnd;
        noteWindowLive(w);
        return 0;
    }
    return docWindowProc(hwnd, msg, mp1, mp2);
}

// Lays out the mini title strip and the class window inside a class frame.
win::MsgResult stdFrameClientProc(win::Hwnd hwnd, uint32_t msg, win::MsgParam mp1, win::MsgParam mp2) {
    if (msg == win::msg::size) {
        // Size messages that arrive before createClassWindow has bound the frame client find no
        // record and place nothing.
        QplWindow* w = boundWindow(hwnd);
        int32_t cx = win::lowShort(mp2), cy = win::highShort(mp2);
        int32_t top = 0;
        if (w && w->classMiniTitle) {
            // y counts up from the bottom here: with cy 200 the strip stands at 184, along the top
            // edge, and the class window gets the 184 rows below it.
            win::setWindowPos(w->classMiniTitle, 0, 0, cy - kMiniTitleHeight, cx, kMiniTitleHeight,
                              win::swp::move | win::swp::size);
            top = kMiniTitleHeight;
        }
        if (w && w->classHwnd) win::setWindowPos(w->classHwnd, 0, 0, 0, cx, cy - top, win::swp::move | win::swp::size);
        return 0;
    }
    return win::defWindowProc(hwnd, msg, mp1, mp2);
}

// Every failure shows a message and returns null. userData is kept in the record and also handed
// to the handler with the create message.
QplWindow* createClassWindow(QplWindow* owner, QplWindow* parent, uint32_t style, const char* className,
                             const char* title, const Rect* rect, int16_t id, void* userData) {
    QplClassEntry entry;
    if (!findClass(className, entry)) {
        showMessage(ids::framework::windowNotCreated, 1);
        return nullptr;
    }
    QplWindow* w = allocWindowRecord();
    if (!w) {
        showMessage(ids::framework::outOfMemory, 1);
        return nullptr;
    }
    w->classIndex = entry.index;
    w->handler = entry.handler;
    w->userData = userData;
    w->classParent = parent;
    w->classOwner = owner;
    w->style = style;
    w->id = id;
    w->stepX = w->stepY = 1;
    w->type = qpltype::named;
    w->kindCode = 5;
    if (title) copyTruncated(w->title, title, 1025);
    win::Hwnd parentHwnd = classHwndOf(parent);
    win::Hwnd ownerHwnd = classHwndOf(owner);
    w->ownerHwnd = parentHwnd;
    Rect r = rect ? *rect : Rect{0, 0, 0, 0};
    // The system wants the distance of the bottom edge: in a parent 600 high, y 50 and height 100
    // give 600 - 50 - 100 = 450.
    int32_t bottom = heightOfParent(parentHwnd) - r.y - r.h;
    ClassCreateData data{16, w, userData, 0};
    win::Hwnd outer = 0;
    // Each of the low five style bits asks for a frame; without them the class window stands
    // directly in the parent.
    if (style & 0x1F) {
        uint32_t flags = (style & qplstyle::sizing) ? win::fcf::sizeBorder : win::fcf::border;
        // The strip takes the place of the system title bar, so miniTitle wins over the three
        // title styles.
        if (!(style & qplstyle::miniTitle) &&
            (style & (qplstyle::titled | qplstyle::classTitle1 | qplstyle::classTitle2)))
            flags |= win::fcf::titleBar;
        win::Hwnd frameClient = 0;
        outer = createStdFrame(
            {parentHwnd, ownerHwnd, flags, title, "QplStdFrameClient", static_cast<uint16_t>(id), win::ws::visible},
            &frameClient);
        if (!outer) {
            failCreation(w, 0);
            return nullptr;
        }
        // Stored before the class window is created, since namedClassProc takes an empty frameHwnd
        // to mean a bare window. Binding the frame client lets stdFrameClientProc find the strip
        // and the class window.
        w->frameHwnd = outer;
        w->classFrameClient = frameClient;
        bindWindow(outer, w);
        bindWindow(frameClient, w);
        if (style & qplstyle::miniTitle) {
            // The strip by which the user moves the palette (it has no title bar).
            w->classMiniTitle = win::createWindow({.parent = frameClient,
                                                   .className = kMiniTitleClass,
                                                   .text = title ? title : "",
                                                   .style = win::ws::visible});
            if (!w->classMiniTitle) {
                failCreation(w, outer);
                return nullptr;
            }
            appendArrayItem(&windowLibrary().palettes, &w);
        }
        data.frameClient = frameClient;
        // The create data lies on this function's stack, which is enough because the create
        // message is sent before createWindow returns.
        win::Hwnd cls = win::createWindow({.parent = frameClient,
                                           .owner = ownerHwnd,
                                           .className = className,
                                           .style = win::ws::visible,
                                           .id = win::fid::client,
                                           .createData = &data});
        if (!cls) {
            failCreation(w, outer);
            return nullptr;
        }
        // Placed and shown last: the size message this causes lays out the strip and the class
        // window, which were created without a place of their own.
        win::setWindowPos(outer, 0, r.x, bottom, r.w, r.h, win::swp::move | win::swp::size | win::swp::show);
    } else {
        // No frame client lays out a bare window later, so it is created at its final place and
        // size.
        win::Hwnd cls = win::createWindow({.parent = parentHwnd,
                                           .owner = ownerHwnd,
                                           .className = className,
                                           .text = title ? title : "",
                                           .style = win::ws::visible,
                                           .x = r.x,
                                           .y = bottom,
                                           .cx = r.w,
                                           .cy = r.h,
                                           .id = static_cast<uint16_t>(id),
                                           .createData = &data});
        if (!cls) {
            failCreation(w, 0);
            return nullptr;
        }
        outer = cls;
    }
    // Set before the create message, so that the handler finds the rectangle in the record,
    // top-down as the caller gave it.
    w->client = {r.x, r.y, r.w, r.h};
    // The handler refuses the window by answering 0. The record is bound by now and goes with its
    // window, so it is neither freed here nor touched afterwards.
    if (sendWindowMessage(w, qplmsg::create, reinterpret_cast<intptr_t>(userData), 0) == 0) {
        win::destroyWindow(outer);
        showMessage(ids::framework::windowNotCreated, 1);
        return nullptr;
    }
    return w;
}

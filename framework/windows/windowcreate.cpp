// Creation of window records: plain, document, control and inner windows
// (createWindow) and windows of named classes (createClassWindow), the
// named-class and control-kind registries, and the release of a record.
#include <cstring>

#include "framework/windows/crossthread.h"
#include "framework/windows/menus.h"
#include "framework/base/memory.h"
#include "framework/base/alert.h"
#include "framework/base/stringid.h"
#include "framework/windows/form.h"
#include "framework/windows/formwindowops.h"
#include "framework/windows/windowlist.h"
#include "framework/windows/windowstate.h"
#include "platform/win/window.h"
#include "resources/stringids.h"

namespace {

// The system frame procedure that the library's frame procedure passes on to.
// Global: the frame class is subclassed once for the window system.
win::WindowProc systemFrameProc = nullptr;

// The client window of a record as a parent for new windows; 0: the desktop.
win::Hwnd parentClientOf(QplWindow* parent) {
    // The main window is never visible, so it counts as no parent. A plain window then lands on
    // the desktop, while createWindow refuses an inner window that gets 0 here.
    if (!parent || parent == windowLibrary().mainWindow) return 0;
    return parent->type == qpltype::named ? parent->classHwnd : parent->clientHwnd;
}

// Only document frames get title and border flags, and only document and inner frames get scroll
// bars, so a control frame comes out as 0. A document with titled, sizing and bare (0x8011) first
// collects title bar, system menu, task list, sizing border and min/max, and keeps just title bar
// and sizing border.
uint32_t frameFlagsFor(uint32_t style, int16_t type) {
    uint32_t f = 0;
    if (type == qpltype::document) {
        if (style & qplstyle::titled) f |= win::fcf::titleBar | win::fcf::sysMenu | win::fcf::taskList;
        f |= (style & qplstyle::sizing) ? (win::fcf::sizeBorder | win::fcf::minMax) : win::fcf::dialogBorder;
        if (style & qplstyle::shellPos) f |= win::fcf::shellPosition;
    }
    if (type == qpltype::document || type == qpltype::inner) {
        if (style & qplstyle::hScroll) f |= win::fcf::horzScroll;
        if (style & qplstyle::vScroll) f |= win::fcf::vertScroll;
    }
    // Has to come last, because it takes away flags that the lines above may have set.
    if (style & qplstyle::bare) f &= ~(win::fcf::sysMenu | win::fcf::minMax | win::fcf::taskList);
    return f;
}

// Hooks the library's procedure into a frame it created.
void adoptFrame(win::Hwnd frame) {
    win::WindowProc old = win::subclassWindow(frame, libraryFrameProc);
    // If the library's own procedure were stored as the next one, it would pass messages on to
    // itself without end, so an already hooked frame leaves systemFrameProc as it was.
    if (old && old != libraryFrameProc) systemFrameProc = old;
}

bool registerRecord(QplWindow* w) {
    if (!appendArrayItem(&windowLibrary().registry, &w)) {
        showMessage(ids::framework::outOfMemory, 1);
        return false;
    }
    return true;
}

} // namespace

win::WindowProc libraryFrameProcNext() { return systemFrameProc; }

QplWindow* allocWindowRecord() {
    auto* w = static_cast<QplWindow*>(allocMem(sizeof(QplWindow)));
    if (!w) return nullptr;
    w->stepX = w->stepY = 1;
    initArrayStep(&w->contexts, sizeof(void*), 4);
    initArrayStep(&w->attachedForms, sizeof(void*), 4);
    initArrayStep(&w->attachFlags, sizeof(int16_t), 4);
    initArrayStep(&w->menuCommands, sizeof(int16_t), 16);
    initArrayStep(&w->undoList, sizeof(void*), 8);
    return w;
}

// Frees memory only: the registry, the window bindings and the system windows must already be
// dealt with by the caller. The menu goes first, while the record it is read from still exists.
void freeWindowRecord(QplWindow* w) {
    freeWindowMenu(w);
    freeArray(&w->contexts);
    freeArray(&w->attachedForms);
    freeArray(&w->attachFlags);
    freeArray(&w->menuCommands);
    freeArray(&w->undoList);
    freeMem(w);
}

// Works in a fixed order: record, system windows, registry, bindings, and only then the create
// message, so the handler starts with a record that can be found from its windows. What parent
// points to depends on type: a QplForm for control, a QplWindow for plain and inner; main and
// document ignore it.
QplWindow* createWindow(void* parent, uint32_t style, int16_t type, int16_t kindCode, const char* title,
                        QplWindowHandler handler, void* userData, int16_t id) {
    auto& lib = windowLibrary();
    QplWindow* w = allocWindowRecord();
    if (!w) {
        showMessage(ids::framework::outOfMemory, 1);
        return nullptr;
    }
    w->userData = userData;
    w->type = type;
    w->kindCode = kindCode;
    w->style = style;
    w->id = id;
    if (title) copyTruncated(w->title, title, 1025);
    win::Hwnd frame = 0, client = 0, owner = 0;
    uint32_t clientStyle = win::ws::visible | ((style & qplstyle::saveBits) ? win::ws::saveBits : 0);
    if (type == qpltype::main) {
        frame = createStdFrame({0, 0, 0, title, "QplFrameWindow", 1, clientStyle}, &client);
    } else if (type == qpltype::plain) {
        // A plain window is a single system window that serves as both frame and client, which is
        // why the frame hook further down is skipped when the two are equal.
        owner = parentClientOf(static_cast<QplWindow*>(parent));
        frame = client = win::createWindow(
            {.parent = owner, .className = "QplStdWindow", .style = clientStyle, .id = static_cast<uint16_t>(id)});
    } else {
        if (type == qpltype::control) {
            w->parentForm = static_cast<QplForm*>(parent);
            owner = parent ? formClientWindow(w->parentForm) : 0;
        } else if (type == qpltype::inner) {
            owner = parentClientOf(static_cast<QplWindow*>(parent));
        }
        // A control without a form client, or an inner window without a parent client, would
        // otherwise open on the desktop. Skipping the creation leaves both handles 0, and the
        // common failure path below reports it.
        bool misplaced = (type == qpltype::control || type == qpltype::inner) && !owner;
        if (!misplaced) {
            uint16_t frameId = type == qpltype::inner ? 0 : 1;
            frame = createStdFrame({owner, 0, frameFlagsFor(style, type), title, "QplDocWindow", frameId, clientStyle},
                                   &client);
        }
    }
    if (!frame || !client) {
        if (frame) win::destroyWindow(frame);
        freeWindowRecord(w);
        showMessage(ids::framework::windowNotCreated, 1);
        return nullptr;
    }
    w->frameHwnd = frame;
    w->clientHwnd = client;
    w->ownerHwnd = owner;
    w->handler = handler;
    if (!registerRecord(w)) {
        // Nothing is bound to w yet and the handler has not had its create message, so the record
        // is freed directly instead of through releaseWindowRecord.
        win::destroyWindow(frame);
        freeWindowRecord(w);
        return nullptr;
    }
    bindWindow(frame, w);
    bindWindow(client, w);
    if (frame != client) adoptFrame(frame);
    if (type == qpltype::inner) win::setOwner(client, owner);
    if (style & qplstyle::bottom) win::setWindowPos(frame, win::kHwndBottom, 0, 0, 0, 0, win::swp::zorder);
    // Set before the create message, so that windows made by the handler already know which record
    // is the main window.
    if (type == qpltype::main) lib.mainWindow = w;
    noteWindowLive(w);
    sendWindowMessage(w, qplmsg::create, reinterpret_cast<intptr_t>(userData), 0);
    // A modal window disables the others until it goes (releaseWindowRecord).
    if ((style & qplstyle::modal) && !beginModal(frame)) w->style &= ~qplstyle::modal;
    return w;
}

// The destroy message goes out first, while the record is still registered, bound and complete.
// After that the record is taken out of the registry and off its windows, and its memory goes
// last.
void releaseWindowRecord(QplWindow* w) {
    if (!w) return;
    sendWindowMessage(w, qplmsg::destroy, 0, 0);
    noteWindowGone(w);
    unregisterWindow(w);
    // createWindow clears the modal bit when beginModal fails, so a window that never became modal
    // does not leave that state here.
    if (w->type != qpltype::named && (w->style & qplstyle::modal)) leaveModal(w->frameHwnd);
    // A plain window lists the same handle twice. The check skips it the second time, and also
    // leaves alone a handle bound to another record.
    for (win::Hwnd h : {w->frameHwnd, w->clientHwnd, w->classFrameClient, w->classHwnd})
        if (h && boundWindow(h) == w) bindWindow(h, nullptr);
    freeWindowRecord(w);
}

int16_t registerWindowClass(const char* className, QplWindowHandler handler) {
    auto& lib = windowLibrary();
    // The mutex exists only between the start and the end of the library, so registering outside
    // that time gives 0.
    if (!className || !lib.classMutex) return 0;
    std::lock_guard lock(*lib.classMutex);
    for (int32_t i = 0; i < lib.classes.count; ++i)
        if (std::strcmp(static_cast<QplClassEntry*>(getArrayItem(&lib.classes, i))->name, className) == 0) return 0;
    if (!win::registerClass(className, namedClassProc, win::cs::moveNotify | win::cs::clipChildren, 1)) return 0;
    QplClassEntry e{};
    // The index is the row's position: the first class gets 0, the fourth 3.
    e.index = lib.classes.count;
    e.handler = handler;
    // At most 131 bytes are copied into the zeroed 132, so the name always ends in a zero byte.
    std::strncpy(e.name, className, sizeof e.name - 1);
    return appendArrayItem(&lib.classes, &e);
}

void registerControlKind(int16_t kind, QplWindowHandler handler) {
    QplKindHandler k{kind, handler};
    // New rows go to the front and findControlKind returns the first match, so a later
    // registration overrides an earlier one. Registering kind 7 with A and then with B leaves B
    // before A, and B is found.
    insertArrayItem(&windowLibrary().kinds, 0, &k);
}

QplWindowHandler findControlKind(int16_t kind) {
    const DynArray& a = windowLibrary().kinds;
    for (int32_t i = 0; i < a.count; ++i) {
        auto* k = static_cast<QplKindHandler*>(getArrayItem(&a, i));
        if (k->kind == kind) return k->handler;
    }
    return nullptr;
}

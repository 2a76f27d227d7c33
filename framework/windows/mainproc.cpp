// The main window's procedure ("QplFrameWindow"): commands of the program,
// and the close of the program, which closes every document window first.
#include <cstring>
#include <string>

#include "framework/windows/clipboard.h"
#include "framework/windows/crossthread.h"
#include "framework/windows/menus.h"
#include "framework/base/ownedstring.h"
#include "framework/windows/windowlist.h"
#include "framework/windows/windowstate.h"
#include "platform/win/paint.h"
#include "platform/win/queue.h"
#include "platform/win/window.h"

namespace {

void clearRecentOrderKeys() {
    DynArray* list = getRecentFileList();
    if (!list) return;
    for (int32_t i = 0; i < list->count; ++i) static_cast<RecentFile*>(getArrayItem(list, i))->orderKey = 0;
}

void numberRecentFilesOf(const QplWindow* w, int16_t& key) {
    DynArray* list = getRecentFileList();
    if (!list) return;
    for (int32_t i = 0; i < list->count; ++i) {
        auto* r = static_cast<RecentFile*>(getArrayItem(list, i));
        if (r->path && std::strcmp(r->path, w->title) == 0) r->orderKey = ++key;
    }
}

// Closes the document windows from the front of the registry; false when one
// refuses.
bool closeDocumentWindows() {
    int16_t key = 0;
    for (;;) {
        QplWindow* doc = nullptr;
        for (int16_t i = 0; QplWindow* w = getWindowAt(i); ++i)
            if (w->type == qpltype::document) {
                doc = w;
                break;
            }
        if (!doc) return true;
        numberRecentFilesOf(doc, key);
        if (!destroyWindow(doc)) return false;
    }
}

void mainCommand(QplWindow* main, int16_t id) {
    int16_t base = main->windowMenuBase;
    if (base > 0 && id >= base) {
        if (id != base) runWindowMenuCommand(main, static_cast<int16_t>(id - base));
    } else {
        QplWindow* last = windowLibrary().lastActive;
        int32_t handled = 0;
        if (last && last != main) handled = sendWindowMessage(last, qplmsg::command, id, 0);
        if (!handled && windowLibrary().mainWindow) sendWindowMessage(main, qplmsg::command, id, 0);
    }
    if (windowLibrary().mainWindow == main) updateWindowMenus(main);
}

} // namespace

void closeProgram() {
    clearRecentOrderKeys();
    if (!closeDocumentWindows()) return;
    win::postQuitMessage(0);
}

win::MsgResult mainWindowProcedure(win::Hwnd hwnd, uint32_t msg, win::MsgParam mp1, win::MsgParam mp2) {
    QplWindow* w = boundWindow(hwnd);
    if (!w) return win::defWindowProc(hwnd, msg, mp1, mp2);
    win::MsgResult result = 0;
    if (handlePrivateMessage(w, msg, mp1, mp2, result)) return result;
    switch (msg) {
        case win::msg::destroy:
            if (hwnd == w->clientHwnd) releaseWindowRecord(w);
            return 0;
        case win::msg::help: sendWindowMessage(w, qplmsg::help, 0, 0); return 0;
        case win::msg::paint: {
            win::Bounds b;
            gpi::PresSpace* ps = win::beginPaint(hwnd, &b);
            gpi::setColour(ps, gpi::makeColour(0xCC, 0xCC, 0xCC));
            gpi::fillRect(ps, b);
            win::endPaint(ps);
            return 0;
        }
        case win::msg::command:
            // While a context menu runs, a command is its choice only.
            if (!notePopupChoice(static_cast<int16_t>(mp1))) mainCommand(w, static_cast<int16_t>(mp1));
            return 0;
        case win::msg::menuEnd: notePopupMenuEnd(static_cast<win::Hwnd>(mp2)); return 0;
        // The clipboard's requests reach the renderer of the copy that owns it.
        case win::msg::renderFormat: {
            std::string name = getClipboardFormatName(static_cast<uint32_t>(mp1));
            renderClipboard(kClipboardRender, name.empty() ? nullptr : name.data());
            return 0;
        }
        case win::msg::renderAllFormats: renderClipboard(kClipboardRender, nullptr); return 0;
        case win::msg::destroyClipboard: renderClipboard(kClipboardEmptied, nullptr); return 0;
        case win::msg::close:
            // The clipboard's renderer keeps what must survive the program
            // before the document windows go.
            renderClipboard(kClipboardClosing, nullptr);
            // Closes that the document windows' going asks for meanwhile are this one.
            closeProgram();
            noteMainCloseTaken();
            return 0;
        default: return win::defWindowProc(hwnd, msg, mp1, mp2);
    }
}

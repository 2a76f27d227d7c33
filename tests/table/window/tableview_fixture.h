// A table document shown in a window of its own on the window system, with
// the view's window operations installed: the window's handler paints the
// table and does nothing else. Pixels of the client, y from the top.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/windows/canvas.h"
#include "framework/windows/window.h"
#include "framework/windows/windowmessages.h"
#include "platform/gpi/ps.h"
#include "platform/gpi/surface.h"
#include "platform/win/test.h"
#include "resources/stringids.h"
#include "table/tabledocument.h"
#include "table/tablewindowops.h"
#include "table/tableundo.h"
#include "table/window/tableview.h"
#include "table/window/tableviewops.h"

// What the window's undo list was handed: the menu texts of the steps (the
// steps themselves are released at once).
struct PushedSteps {
    std::vector<StringId> menuTexts;
};
inline PushedSteps pushedSteps;

inline int16_t keepStepName(TableDocument* doc, void* record, StringId menuText, int16_t) {
    pushedSteps.menuTexts.push_back(menuText);
    freeTableUndoStep(doc, static_cast<TableUndoStep*>(record));
    return 1;
}

inline const TableWindowOps& tableViewTestOps() {
    static const TableWindowOps ops = [] {
        TableWindowOps o{};
        fillTableViewOps(&o);
        o.pushUndoEntry = keepStepName;
        return o;
    }();
    return ops;
}

inline int32_t paintingHandler(QplWindow* w, int32_t msg, intptr_t mp1, intptr_t) {
    if (msg == qplmsg::paint && tableDocumentOf(w)) {
        paintTable(w, *reinterpret_cast<const Rect*>(mp1));
        return 1;
    }
    return 0;
}

// Titled, sizing border, both scroll bars.
constexpr uint32_t kTableTestStyle = 0x71;

// Shows `doc` in a new document window whose client is `client` (desktop
// pixels from the top left). Null on failure.
inline QplWindow* showTableInWindow(TableDocument* doc, const Rect& client) {
    QplWindow* w = createWindow(nullptr, kTableTestStyle, qpltype::document, 2, "Table", paintingHandler, nullptr, 0);
    if (!w) return nullptr;
    showWindow(w, &client);
    if (!attachTableView(w, doc)) return nullptr;
    updateTableScrollRange(w);
    invalidateWindow(w, nullptr);
    win::test::processPending();
    return w;
}

inline void closeTableWindow(QplWindow* w) {
    detachTableView(w);
    destroyWindow(w);
}

inline win::Point clientPoint(const QplWindow* w, int32_t x, int32_t y) {
    return win::test::toDesktop(w->clientHwnd, {x, w->client.h - 1 - y});
}
inline gpi::Colour clientPixel(const QplWindow* w, int32_t x, int32_t y) {
    return win::test::desktopPixel(clientPoint(w, x, y)) & 0xFFFFFF;
}
// The pixel of the client as drawn so far, nothing processed meanwhile: the
// pictures below process what is pending once, not once per pixel.
inline gpi::Colour peekClientPixel(const QplWindow* w, int32_t x, int32_t y) {
    return win::test::peekDesktopPixel(clientPoint(w, x, y)) & 0xFFFFFF;
}
// The client as rows of pixels.
inline std::vector<gpi::Colour> clientPixels(const QplWindow* w) {
    win::test::processPending();
    std::vector<gpi::Colour> out;
    out.reserve(static_cast<size_t>(w->client.w) * static_cast<size_t>(w->client.h));
    for (int32_t y = 0; y < w->client.h; ++y)
        for (int32_t x = 0; x < w->client.w; ++x) out.push_back(peekClientPixel(w, x, y));
    return out;
}
inline bool isDark(gpi::Colour c) { return ((c >> 16) & 0xFF) < 0x60 && ((c >> 8) & 0xFF) < 0x60 && (c & 0xFF) < 0x60; }
inline bool isRed(gpi::Colour c) { return ((c >> 16) & 0xFF) > 0xC0 && ((c >> 8) & 0xFF) < 0x40 && (c & 0xFF) < 0x40; }
// Pixels in the rectangle for which `test` holds.
template <typename Test>
int countPixels(const QplWindow* w, const Rect& r, Test test) {
    win::test::processPending();
    int n = 0;
    for (int32_t y = r.y; y < r.y + r.h; ++y)
        for (int32_t x = r.x; x < r.x + r.w; ++x)
            if (test(peekClientPixel(w, x, y))) ++n;
    return n;
}

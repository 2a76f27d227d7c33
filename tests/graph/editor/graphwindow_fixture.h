// Graph windows on the headless window system with the screen driver, the
// shipped resource library and the recorder of message boxes; no print
// queue (the spooler is pointed at nothing) unless a test starts its own.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "framework/resources/reslib.h"
#include "framework/windows/canvas.h"
#include "framework/windows/window.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphprefs.h"
#include "graphics/drivers/drivers.h"
#include "graphics/vgc.h"
#include "graphics/vgcdriver.h"
#include "platform/gpi/ps.h"
#include "platform/gpi/surface.h"
#include "platform/win/test.h"
#include "tests/support/messagebox_double.h"

inline int32_t quietMainHandler(QplWindow*, int32_t, intptr_t, intptr_t) { return 1; }

class GraphWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::unsetenv("DISPLAY");
        ::setenv("CUPS_SERVER", "/nonexistent/qavo/cups.sock", 1);
        graphPreferences() = GraphPreferences{};
        // The hints panel of the first click was seen (its own test clears it).
        graphPreferences().preferenceFlags |= kHintsShown;
        setGraphServiceOps(nullptr);
        installScreenDriver();
        initVgcDrivers();
        ASSERT_EQ(initWindowLibrary("qavo-graph-test"), 1);
        const std::string lib = std::string(QAVO_BINARY_DIR) + "/shell/QAVO.LIB";
        ASSERT_EQ(openResLib(lib.c_str()), 1) << lib;
        installMessageRecorder();
        clearShownMessages();
        setMessageAnswer(0);
        main = createWindow(nullptr, 0, qpltype::main, 0, "main", quietMainHandler, nullptr, 1);
        ASSERT_NE(main, nullptr);
    }
    void TearDown() override {
        setGraphServiceOps(nullptr);
        termWindowLibrary();
        closeResLib();
        shutdownVgcDrivers();
        setMessageAnswer(0);
        ::unsetenv("CUPS_SERVER");
    }
    // A new untitled window, shown.
    QplWindow* openNew() {
        QplWindow* frame = openGraphWindow("", 0, 1, 1, 0, 0, 0);
        win::test::processPending();
        return frame;
    }
    static GraphDocument* doc(QplWindow* frame) { return graphDocumentOf(frame); }
    static QplWindow* view(QplWindow* frame) { return doc(frame)->viewWindow; }
    // The frame rectangle on the desktop, top-down.
    static Rect frameRect(QplWindow* frame) {
        Rect out{};
        calcFrameRect(frame, &frame->client, &out, 0);
        return out;
    }
    // A point of the view's client (top-down) on the desktop.
    static win::Point onView(QplWindow* v, int32_t x, int32_t y) {
        return win::test::toDesktop(v->clientHwnd, {x, v->client.h - 1 - y});
    }
    static gpi::Colour viewPixel(QplWindow* v, int32_t x, int32_t y) {
        return win::test::desktopPixel(onView(v, x, y)) & 0xFFFFFF;
    }
    // The view's client as a picture, y from the top.
    static gpi::Surface* viewPicture(QplWindow* v) {
        const int32_t width = v->client.w, height = v->client.h;
        gpi::Surface* s = gpi::createSurface(width, height);
        gpi::PresSpace* ps = gpi::openPresSpace(s, {0, 0}, gpi::Region(gpi::Bounds{0, 0, width, height}));
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                gpi::setColour(ps, viewPixel(v, x, y));
                gpi::fillRect(ps, {x, height - 1 - y, x + 1, height - y});
            }
        gpi::closePresSpace(ps);
        return s;
    }
    static void repaint(QplWindow* v) {
        invalidateWindow(v, nullptr);
        win::test::processPending();
    }
    QplWindow* main = nullptr;
};

// The share of pixels of `a` off by more than 24 in a channel from `b` read
// shifted by (dx, dy); pictures of different sizes differ everywhere.
inline double shareOff(const gpi::Surface* a, const gpi::Surface* b, int dx, int dy) {
    const int32_t w = gpi::surfaceWidth(a), h = gpi::surfaceHeight(a);
    if (w != gpi::surfaceWidth(b) || h != gpi::surfaceHeight(b)) return 1.0;
    int64_t off = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const gpi::Colour p = gpi::surfacePixel(a, {x, y});
            const int32_t bx = std::clamp(x + dx, 0, w - 1), by = std::clamp(y + dy, 0, h - 1);
            const gpi::Colour q = gpi::surfacePixel(b, {bx, by});
            for (int shift : {0, 8, 16})
                if (std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)) > 24) {
                    ++off;
                    break;
                }
        }
    return static_cast<double>(off) / static_cast<double>(w * h);
}

// A started window library on the headless presenter with the screen driver,
// a main window and the recorder of message boxes; points of clients as the
// test driver takes them; the pixels of a client.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "framework/windows/canvas.h"
#include "framework/windows/window.h"
#include "framework/windows/windowmessages.h"
#include "graphics/drivers/drivers.h"
#include "graphics/vgc.h"
#include "graphics/vgcdriver.h"
#include "platform/gpi/ps.h"
#include "platform/gpi/surface.h"
#include "platform/win/test.h"
#include "tests/support/messagebox_double.h"

inline int32_t quietHandler(QplWindow*, int32_t, intptr_t, intptr_t) { return 1; }

class ViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::unsetenv("DISPLAY");
        installScreenDriver();
        initVgcDrivers();
        ASSERT_EQ(initWindowLibrary("qavo-views-test"), 1);
        installMessageRecorder();
        clearShownMessages();
        main = createWindow(nullptr, 0, qpltype::main, 0, "main", mainHandler(), nullptr, 1);
        ASSERT_NE(main, nullptr);
    }
    void TearDown() override {
        termWindowLibrary();
        shutdownVgcDrivers();
    }
    virtual QplWindowHandler mainHandler() { return quietHandler; }
    // A point of a client (y from the top) as a desktop point.
    static win::Point onClient(const QplWindow* w, int32_t x, int32_t y) {
        return win::test::toDesktop(w->clientHwnd, {x, w->client.h - 1 - y});
    }
    static gpi::Colour clientPixel(const QplWindow* w, int32_t x, int32_t y) {
        return win::test::desktopPixel(onClient(w, x, y));
    }
    // The client as a picture, y from the top.
    static gpi::Surface* clientPicture(const QplWindow* w) {
        const int32_t width = w->client.w, height = w->client.h;
        gpi::Surface* s = gpi::createSurface(width, height);
        gpi::PresSpace* ps = gpi::openPresSpace(s, {0, 0}, gpi::Region(gpi::Bounds{0, 0, width, height}));
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                gpi::setColour(ps, clientPixel(w, x, y));
                gpi::fillRect(ps, {x, height - 1 - y, x + 1, height - y});
            }
        gpi::closePresSpace(ps);
        return s;
    }
    QplWindow* main = nullptr;
};

// The share of pixels off by more than 24 in a channel, with b read shifted.
inline double shareOff(const gpi::Surface* a, const gpi::Surface* b, int dx, int dy) {
    const int32_t w = gpi::surfaceWidth(a), h = gpi::surfaceHeight(a);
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

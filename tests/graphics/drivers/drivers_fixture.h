// A screen context on a memory image, as the program's desktop context, with
// the program's page mapping (micrometres, rounding on).
#pragma once
#include <gtest/gtest.h>

#include "graphics/drivers/drivers.h"
#include "graphics/vgc.h"
#include "graphics/vgcdriver.h"
#include "graphics/transform.h"
#include "platform/gpi/ps.h"
#include "platform/gpi/surface.h"
#include "tests/support/messagebox_double.h"

// Gives a test a 400 by 300 surface, a PresSpace covering all of it and a screen context that
// draws through that space. SetUp installs and registers the drivers before opening the context,
// and TearDown goes back from the context to the surface, so nothing is destroyed while a later
// step still needs it. Pixels are read back from the surface itself.
class ScreenTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 300;
    gpi::Surface* surface = nullptr;
    gpi::PresSpace* ps = nullptr;
    Vgc* vgc = nullptr;

    void SetUp() override {
        clearShownMessages();
        installScreenDriver();
        initVgcDrivers();
        registerGpiDrivers();
        surface = gpi::createSurface(kWidth, kHeight);
        ps = gpi::openPresSpace(surface, {0, 0}, gpi::Region(gpi::Bounds{0, 0, kWidth, kHeight}));
        vgc = openScreen(ps, 4);
    }
    // The caller must close a context opened here, since TearDown closes only the one in vgc.
    Vgc* openScreen(gpi::PresSpace* space, int16_t extraFlags = 0) {
        Vgc* v = openVgc(kDeviceScreen, static_cast<int16_t>(kScreenOnPresSpace | extraFlags), space, nullptr);
        if (!v) return nullptr;
        setVgcValue(v, 3, kWidth);
        setVgcValue(v, 4, kHeight);
        setVgcMapping(v, 0, 0, 25400, 25400);
        setVgcRounding(v, 1);
        return v;
    }
    void TearDown() override {
        closeVgc(vgc);
        shutdownVgcDrivers();
        gpi::closePresSpace(ps);
        gpi::destroySurface(surface);
    }
    // The pixel at page micrometres (x, y from the top-left corner).
    gpi::Colour pageColour(int32_t x, int32_t y) {
        int32_t dx, dy;
        // The mapping is taken from vgc, even when another context did the drawing.
        vgc->toDevice.point(&vgc->toDevice, x, y, &dx, &dy);
        return gpi::surfacePixel(surface, {dx, dy});
    }
};

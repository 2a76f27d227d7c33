// A memory bitmap of w x h pixels at 96 dpi beside the desktop context as
// the program opens it (25400 units per inch, rounding on), through which
// texts are measured. Both map micrometres, y down from the top. The screen
// and gpi drivers must be registered; close() releases everything.
#pragma once
#include <cstdint>

#include "graphics/vgc.h"
#include "graphics/vgcdriver.h"
#include "platform/gpi/ps.h"
#include "platform/gpi/surface.h"

struct MemoryBitmapContext {
    gpi::Surface* surface = nullptr;
    gpi::PresSpace* ps = nullptr;
    Vgc* screen = nullptr;
    Vgc* bitmap = nullptr;

    // true when both contexts are open.
    bool open(int32_t width, int32_t height) {
        surface = gpi::createSurface(width, height);
        if (!surface) return false;
        ps = gpi::openPresSpace(surface, {0, 0}, gpi::Region(gpi::Bounds{0, 0, width, height}));
        screen = ps ? openVgc(kDeviceScreen, static_cast<int16_t>(kScreenOnPresSpace | 4), ps, nullptr) : nullptr;
        if (!screen) return false;
        setVgcValue(screen, kSetWidth, width);
        setVgcValue(screen, kSetHeight, height);
        setVgcMapping(screen, 0, 0, 25400, 25400);
        setVgcRounding(screen, 1);
        BitmapDescription description{24, 96, 96, width, height};
        bitmap = openVgc(kDeviceMemoryBitmap, 0, nullptr, &description);
        if (!bitmap) return false;
        setVgcMapping(bitmap, 0, 0, 25400, 25400);
        setVgcRounding(bitmap, 1);
        return true;
    }
    void close() {
        if (bitmap) closeVgc(bitmap);
        if (screen) closeVgc(screen);
        if (ps) gpi::closePresSpace(ps);
        if (surface) gpi::destroySurface(surface);
        *this = MemoryBitmapContext{};
    }
};

// The drawing contexts on which the titles of the oldest chart records are
// measured in the tests: the program's screen context over a small surface
// (its opening fills the font table with the fonts of the set-up) and a
// memory bitmap of 25400 units per inch that stands for the view context of
// the graph window showing a chart.
#pragma once
#include <gtest/gtest.h>

#include "chart/model/legacychart.h"
#include "graphics/drivers/drivers.h"
#include "graphics/vgc.h"
#include "graphics/vgcdriver.h"
#include "platform/gpi/ps.h"
#include "platform/gpi/surface.h"
#include "text/textmeasure.h"

class OldChartContext {
public:
    OldChartContext() {
        installScreenDriver();
        initVgcDrivers();
        registerGpiDrivers();
        surface = gpi::createSurface(64, 64);
        ps = gpi::openPresSpace(surface, {0, 0}, gpi::Region(gpi::Bounds{0, 0, 64, 64}));
        screen = openVgc(kDeviceScreen, static_cast<int16_t>(kScreenOnPresSpace | 4), ps, nullptr);
        EXPECT_NE(screen, nullptr);
        if (screen) {
            setVgcMapping(screen, 0, 0, 25400, 25400);
            setVgcRounding(screen, 1);
        }
        setTextMeasureOps(&kContextTextMeasure);
        BitmapDescription description{24, 96, 96, 64, 64};
        bitmap = openVgc(kDeviceMemoryBitmap, 0, nullptr, &description);
        EXPECT_NE(bitmap, nullptr);
        if (bitmap) {
            setVgcMapping(bitmap, 0, 0, 25400, 25400);
            setVgcRounding(bitmap, 1);
        }
        current = this;
        setChartPageOriginOps(&kWindowOps);
    }
    ~OldChartContext() {
        setChartPageOriginOps(nullptr);
        current = nullptr;
        setTextMeasureOps(nullptr);
        if (bitmap) closeVgc(bitmap);
        if (screen) closeVgc(screen);
        shutdownVgcDrivers();
        if (ps) gpi::closePresSpace(ps);
        if (surface) gpi::destroySurface(surface);
    }
    OldChartContext(const OldChartContext&) = delete;
    OldChartContext& operator=(const OldChartContext&) = delete;

    // Stands for the graph window that shows a chart (Chart::owner).
    int window = 0;
    // Contexts handed out for the window, counted.
    int viewContextsAsked = 0;
    Vgc* bitmap = nullptr;
    Vgc* screen = nullptr;

private:
    static Vgc* viewContext(const void* owner) {
        if (!current || owner != &current->window) return nullptr;
        ++current->viewContextsAsked;
        return current->bitmap;
    }
    static constexpr ChartPageOriginOps kWindowOps = {.getPageOrigin = nullptr, .getViewContext = viewContext};
    static inline OldChartContext* current = nullptr;

    gpi::Surface* surface = nullptr;
    gpi::PresSpace* ps = nullptr;
};

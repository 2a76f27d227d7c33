// Chart texts measured without a window system: a small installed font
// table and character metrics that depend only on the font and the size
// (font id k draws every character (k + 1) x size / 100 units wide), and a
// measuring context handed to the chart layout.
#pragma once
#include <gtest/gtest.h>

#include "chart/model/chartparts.h"
#include "graphics/vgc.h"

class ChartTextTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A text style: font, size (thousandths of a point), flags (0x20, 0x40,
    // 0x80 overrides).
    static ChartTextStyle textStyle(int16_t font = 0, int32_t size = 10000, int16_t flags = 0);
    // Takes every context away (no window, no screen), resp. gives the
    // test's context back.
    void withoutContext();
    void withTestContext();
    // The test's context on a page of that size (cm); withTestContext goes
    // back to the fallback paper.
    void withPage(double width, double height);
    // The same page with a printable area (cm: x, y, width, height) smaller
    // than it.
    void withPrintArea(double width, double height, const double area[4]);

    Vgc vgc{};
    Vgc* savedScreen = nullptr;
};

// The advance of one character of font `font` at `size`.
int32_t testCharAdvance(int16_t font, int32_t size);

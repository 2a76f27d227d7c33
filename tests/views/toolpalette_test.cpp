// The tool palette over a document window: shown 200 ms after it starts, its
// layout, choosing by sliding or clicking, leaving without a choice, and the
// bevels and pictures of its buttons. The input after the palette shows comes
// from a script window's timer, inside the palette's own loop.
#include "fixture.h"

#include <functional>
#include <vector>

#include "framework/resources/systemvalues.h"
#include "views/toolpalette.h"
#include "platform/win/messages.h"
#include "platform/win/timer.h"
#include "platform/win/window.h"
#include "tests/support/timerscript.h"

namespace toolpalette_test {

namespace {

// A 16 x 16 picture: a filled square of 8 x 8 in its middle (rows bottom-up).
const uint8_t kSquareBits[32] = {
    0,    0,    0,    0,    0,    0,    0,    0,    0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0,
    0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0,    0,    0,    0,    0,    0,    0,    0,
};
const ToolImage kSquare{kSquareBits, 2, 16};

// The steps of the script window, run inside the palette's loop.
using timerscript::nextStep;
using timerscript::script;
using timerscript::scriptProc;

class ToolPaletteTest : public ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        script.clear();
        nextStep = 0;
        doc = createWindow(nullptr, 0x1 | 0x10 | 0x400, qpltype::document, 7, "doc", quietHandler, nullptr, 0);
        ASSERT_NE(doc, nullptr);
        Rect client{40, 40, 400, 300};
        showWindow(doc, &client);
        win::test::processPending();
        win::registerClass("paletteScript", scriptProc, 0, 0);
        scripter = win::createWindow({.className = "paletteScript"});
        ASSERT_NE(scripter, 0u);
    }
    void TearDown() override {
        win::destroyWindow(scripter);
        ViewsTest::TearDown();
    }
    ToolPalette* makePalette(int16_t layout) {
        ToolPalette* p = createToolPalette(doc, layout);
        if (!p) return nullptr;
        for (int32_t i = 0; i < 3; ++i) addToolButton(p, 10 + i, &kSquare, 24, 24);
        return p;
    }
    // Runs the palette at (100, 80) of the document with the script going.
    int16_t run(ToolPalette* p) {
        win::startTimer(scripter, 1, 60);
        return runToolPalette(p, 100, 80);
    }
    // A point of the palette (x, y from its top-left corner) on the desktop.
    win::Point onPalette(int32_t x, int32_t y) { return onClient(doc, 100 + x, 80 + y); }
    // Waits until the palette shows.
    std::function<bool()> shown(ToolPalette* p) {
        return [p] { return p->window && p->window->visible; };
    }
    QplWindow* doc = nullptr;
    win::Hwnd scripter = 0;
};

} // namespace

TEST_F(ToolPaletteTest, AReleaseBeforeThePaletteShowsAnswersMinusTwo) {
    ToolPalette* p = makePalette(toollayout::row);
    ASSERT_NE(p, nullptr);
    win::test::pressButton(onPalette(30, 10));
    const gpi::Colour before = clientPixel(doc, 110, 90);
    win::test::queueRelease(onPalette(30, 10));
    EXPECT_EQ(runToolPalette(p, 100, 80), -2);
    EXPECT_EQ(p->window, nullptr) << "closed";
    win::test::processPending();
    EXPECT_EQ(clientPixel(doc, 110, 90), before) << "nothing showed";
    freeToolPalette(p);
}

TEST_F(ToolPaletteTest, ThreeButtonsMakeARowOrAColumnWithItsBorder) {
    for (int16_t layout : {toollayout::row, toollayout::column}) {
        ToolPalette* p = makePalette(layout);
        ASSERT_NE(p, nullptr);
        win::test::pressButton(onPalette(-20, -20));
        win::test::queueRelease(onPalette(-20, -20));
        EXPECT_EQ(runToolPalette(p, 100, 80), -2);
        EXPECT_EQ(p->width, layout == toollayout::row ? 74 : 26);
        EXPECT_EQ(p->height, layout == toollayout::row ? 26 : 74);
        freeToolPalette(p);
    }
}

TEST_F(ToolPaletteTest, PressSlideOntoTheSecondButtonAndReleaseChoosesIt) {
    ToolPalette* p = makePalette(toollayout::row);
    ASSERT_NE(p, nullptr);
    win::test::pressButton(onPalette(10, -10));
    gpi::Colour face = 0, lit = 0, shade = 0, pressedFace = 0, pressedEdge = 0, ink = 0, pressedInk = 0;
    script = {
        shown(p),
        [&] {
            win::test::queueMove(onPalette(30, 12));
            return true;
        },
        [&] {
            // Button 0 up at x 1..24, button 1 pressed at x 25..48.
            face = clientPixel(doc, 100 + 3, 80 + 20);
            lit = clientPixel(doc, 100 + 1, 80 + 5);
            shade = clientPixel(doc, 100 + 24, 80 + 10);
            ink = clientPixel(doc, 100 + 1 + 4 + 4, 80 + 1 + 4 + 4); // the square, one pel left
            pressedFace = clientPixel(doc, 100 + 27, 80 + 20);
            pressedEdge = clientPixel(doc, 100 + 25, 80 + 5);
            pressedInk = clientPixel(doc, 100 + 25 + 4 + 4, 80 + 1 + 5 + 4); // one pel lower
            win::test::queueRelease(onPalette(30, 12));
            return true;
        },
    };
    EXPECT_EQ(run(p), 1);
    ColourRecord pale{}, dark{};
    getSystemColour(syscolour::paleGrey, &pale);
    getSystemColour(syscolour::darkGrey, &dark);
    auto rgb = [](const ColourRecord& c) { return static_cast<gpi::Colour>((c.red << 16) | (c.green << 8) | c.blue); };
    EXPECT_EQ(face, rgb(pale));
    EXPECT_EQ(lit, 0xFFFFFFu);
    EXPECT_EQ(shade, rgb(dark));
    EXPECT_EQ(ink, 0x000000u);
    EXPECT_EQ(pressedFace, rgb(dark));
    EXPECT_EQ(pressedEdge, 0x000000u);
    EXPECT_EQ(pressedInk, 0xFFFFFFu);
    freeToolPalette(p);
}

TEST_F(ToolPaletteTest, ReleasingBesideTheButtonsAfterSlidingOverOneChoosesNothing) {
    ToolPalette* p = makePalette(toollayout::column);
    ASSERT_NE(p, nullptr);
    win::test::pressButton(onPalette(-10, 10));
    script = {
        shown(p),
        [&] {
            win::test::queueMove(onPalette(12, 40));
            return true;
        },
        [&] {
            win::test::queueMove(onPalette(60, 40));
            return true;
        },
        [&] {
            win::test::queueRelease(onPalette(60, 40));
            return true;
        },
    };
    EXPECT_EQ(run(p), -1);
    freeToolPalette(p);
}

TEST_F(ToolPaletteTest, TheOpeningPressReleasedBesideItLeavesItOpenForAClick) {
    ToolPalette* p = makePalette(toollayout::row);
    ASSERT_NE(p, nullptr);
    win::test::pressButton(onPalette(10, -10));
    script = {
        shown(p),
        [&] {
            win::test::queueRelease(onPalette(10, -10));
            return true;
        },
        [&] {
            EXPECT_NE(p->window, nullptr) << "still open";
            win::test::queueClick(onPalette(60, 12));
            return true;
        },
    };
    EXPECT_EQ(run(p), 2);
    freeToolPalette(p);
}

} // namespace toolpalette_test

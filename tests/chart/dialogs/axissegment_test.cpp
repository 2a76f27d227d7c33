// The segment page of the axis notebook played on the headless window
// system: a split keeps the scale, the share and gap limits, joining the
// segments back, the break marks, and a split without a free extra axis.
#include <cstdlib>
#include <string>
#include <vector>

#include "chart/dialogs/axisnotebook.h"
#include "chart/dialogs/axisnotebookstate.h"
#include "chart/layout/axischain.h"
#include "resources/stringids.h"
#include "tests/chart/dialogs/axisnotebook_fixture.h"
#include "tests/support/messagebox_double.h"
#include "tests/support/screenpicture.h"

namespace axissegment_test {
namespace {

using namespace axisnotebook_test;
namespace sg = segmentitem;
constexpr int16_t kPage = axispage::segments;

class AxisSegments : public axisnotebook_test::AxisNotebook {
protected:
    void SetUp() override {
        axisnotebook_test::AxisNotebook::SetUp();
        // The break marks paint through the screen driver, as at start-up.
        setUserItemContextOps(&kItemContextOps);
        prepare();
    }
    void TearDown() override {
        setUserItemContextOps(nullptr);
        axisnotebook_test::AxisNotebook::TearDown();
    }
    // A 10 cm Y axis 0..10 on a chart with broken axes, every extra axis free.
    void prepare() {
        plain(axis(kXAxis));
        plain(axis(kYAxis));
        chart->stateFlags |= axischart::segmentsAllowed;
        for (int16_t n = 6; n <= 19; ++n) {
            ChartAxis* a = axis(n);
            a->placement = 0;
            a->chainPrevious = a->chainNext = -1;
            a->flags2 = 0;
        }
        ChartAxis* y = axis(kYAxis);
        y->placement = kYAxis;
        y->originX = 2;
        y->originY = 3;
        y->length = 10;
        y->flags2 = 0;
        y->flags &= ~(axisopt::zigzagBreak | axisopt::strokeBreak | axisopt::secondary);
    }
    // Axis 4 already split: 4 cm for 0..4, a 1 cm gap, 5 cm for 4..10 on
    // axis 6.
    void splitBefore() {
        ChartAxis* t = axis(kYAxis);
        t->length = 4;
        t->maximum = 4;
        t->chainGap = 1;
        t->chainOffset = 0.5;
        t->chainPrevious = 6;
        ChartAxis* p = axis(6);
        plain(p);
        p->placement = kYAxis;
        p->originX = 2;
        p->originY = 8;
        p->length = 5;
        p->minimum = 4;
        p->maximum = 10;
        p->chainNext = kYAxis;
        p->chainPrevious = -1;
    }
};

// A 10 cm axis split at 50 % with a 1 cm gap: 4 cm, the gap, 5 cm; the
// first segment ends at the value its 4 cm stood for, where the second
// begins. One undo step puts the single axis back.
TEST_F(AxisSegments, ASplitKeepsTheScale) {
    const Bytes before = bytes();
    EXPECT_NE(run(kYAxis, {look([] {
                               EXPECT_FALSE(checkedItem(kPage, sg::split));
                               EXPECT_FALSE(enabled(kPage, sg::gap));
                           }),
                           press(kPage, sg::split), type(kPage, sg::gap, "1"), type(kPage, sg::share, "50"),
                           press(kPage, sg::zigzag), ok()}),
              0);
    const ChartAxis* t = axis(kYAxis);
    const ChartAxis* g = axis(6);
    EXPECT_DOUBLE_EQ(t->length, 4);
    EXPECT_DOUBLE_EQ(t->chainGap, 1);
    EXPECT_DOUBLE_EQ(t->chainOffset, 0.5);
    EXPECT_DOUBLE_EQ(t->maximum, 4);
    EXPECT_EQ(t->chainPrevious, 6);
    EXPECT_EQ(g->chainNext, kYAxis);
    EXPECT_EQ(g->chainPrevious, -1);
    EXPECT_EQ(g->placement, kYAxis);
    EXPECT_DOUBLE_EQ(g->length, 5);
    EXPECT_DOUBLE_EQ(g->originY, 3 + 4 + 1);
    EXPECT_DOUBLE_EQ(g->minimum, 4);
    EXPECT_DOUBLE_EQ(g->maximum, 10);
    EXPECT_EQ(t->flags & (axisopt::zigzagBreak | axisopt::strokeBreak), axisopt::zigzagBreak);
    EXPECT_DOUBLE_EQ(getChainEndOffset(chart->axes, kYAxis), 10);
    EXPECT_EQ(undoEntries(), 1);
    undoStep(frame);
    EXPECT_EQ(firstDifference(bytes(), before), -1);
}

// A share below 1 % is taken as 1 %; one above 100 % goes back to 50 on the
// next item event.
TEST_F(AxisSegments, TheShareIsLimited) {
    axis(kYAxis)->length = 50;
    EXPECT_NE(run(kYAxis, {press(kPage, sg::split), type(kPage, sg::gap, "0"), type(kPage, sg::share, "120"),
                           press(kPage, sg::titleCarried), look([] { EXPECT_EQ(text(kPage, sg::share), "50.0"); }),
                           type(kPage, sg::share, "0.5"), ok()}),
              0);
    EXPECT_DOUBLE_EQ(axis(kYAxis)->chainOffset, 0.01);
    EXPECT_DOUBLE_EQ(axis(kYAxis)->length, 0.5);
    EXPECT_DOUBLE_EQ(axis(6)->length, 49.5);
    EXPECT_TRUE(shownMessageIds().empty());
}

// A gap that leaves a segment shorter than 0.25 cm, or takes more than 80 %
// of both, is refused with its message; the old gap stays. A gap that fits
// moves the second segment's start by the change.
TEST_F(AxisSegments, AGapMustLeaveBothSegments) {
    struct Case {
        const char* gap;
        double expected;
        bool refused;
    };
    const Case cases[] = {{"8.5", 1, true}, {"3.9", 1, true}, {"2", 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        restart();
        prepare();
        splitBefore();
        clearShownMessages();
        run(kYAxis, {type(kPage, sg::gap, c.gap), ok()});
        EXPECT_DOUBLE_EQ(axis(kYAxis)->chainGap, c.expected);
        EXPECT_EQ(shownMessageIds(),
                  c.refused ? std::vector<StringId>{ids::analysis::segmentGapRefused} : std::vector<StringId>{});
        EXPECT_DOUBLE_EQ(getChainEndOffset(chart->axes, kYAxis), 10);
    }
}

// A first split checks its gap and share as a split axis does: the 6 cm
// axis with a 4.5 cm gap leaves no first segment at any share and stays
// whole; a share that leaves a segment shorter than 0.25 cm takes 50 %.
TEST_F(AxisSegments, AFirstSplitMustLeaveBothSegments) {
    struct Case {
        const char *gap, *share;
        double first, second; // lengths after OK; 0: no split
        StringId message;     // 0: none
    };
    const Case cases[] = {
        {"4.5", "50", 0, 0, ids::analysis::segmentGapRefused},
        {"1", "5", 2, 3, ids::analysis::segmentShareRefused},
        {"1", "99", 2, 3, ids::analysis::segmentShareRefused},
        {"1", "90", 4.4, 0.6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "gap " << c.gap << " share " << c.share);
        restart();
        prepare();
        axis(kYAxis)->length = 6;
        clearShownMessages();
        run(kYAxis, {press(kPage, sg::split), type(kPage, sg::gap, c.gap), type(kPage, sg::share, c.share), ok()});
        const ChartAxis* t = axis(kYAxis);
        if (c.first == 0) {
            EXPECT_EQ(t->chainPrevious, -1);
            EXPECT_DOUBLE_EQ(t->length, 6);
            EXPECT_DOUBLE_EQ(t->maximum, 10);
            EXPECT_EQ(countFreeExtraAxes(chart->axes), 14);
        } else {
            ASSERT_EQ(t->chainPrevious, 6);
            EXPECT_NEAR(t->length, c.first, 1e-9);
            EXPECT_NEAR(axis(6)->length, c.second, 1e-9);
            EXPECT_LT(t->maximum, 10);
            EXPECT_GT(t->maximum, 0);
        }
        EXPECT_NEAR(getChainEndOffset(chart->axes, kYAxis), 6, 1e-9);
        EXPECT_EQ(shownMessageIds(), c.message ? std::vector<StringId>{c.message} : std::vector<StringId>{});
    }
}

// Unchecking the split joins the segments into one axis of the combined
// length with the far segment's maximum; the extra axis is free again.
TEST_F(AxisSegments, UncheckingJoinsTheSegmentsBack) {
    splitBefore();
    EXPECT_NE(run(kYAxis, {look([] { EXPECT_TRUE(checkedItem(kPage, sg::split)); }), press(kPage, sg::split), ok()}),
              0);
    const ChartAxis* t = axis(kYAxis);
    EXPECT_DOUBLE_EQ(t->length, 10);
    EXPECT_DOUBLE_EQ(t->maximum, 10);
    EXPECT_EQ(t->chainPrevious, -1);
    EXPECT_TRUE(isFreeExtraAxis(axis(6)));
    EXPECT_EQ(countFreeExtraAxes(chart->axes), 14);
}

// With every extra axis in use a split cannot be made: the message, and the
// switch goes off again. An axis split already keeps its switch.
TEST_F(AxisSegments, NoFreeExtraAxisUnchecksTheSplit) {
    for (int16_t n = 6; n <= 19; ++n) axis(n)->placement = kYAxis;
    EXPECT_EQ(run(kYAxis, {press(kPage, sg::split), look([] { EXPECT_FALSE(checkedItem(kPage, sg::split)); }),
                           look([] { EXPECT_FALSE(enabled(kPage, sg::gap)); }), cancel()}),
              0);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::analysis::noFreeExtraAxis});

    clearShownMessages();
    splitBefore();
    EXPECT_NE(run(kYAxis, {press(kPage, sg::strokes), look([] { EXPECT_TRUE(checkedItem(kPage, sg::split)); }), ok()}),
              0);
    EXPECT_TRUE(shownMessageIds().empty());
    EXPECT_EQ(axis(kYAxis)->chainPrevious, 6);
    EXPECT_EQ(axis(kYAxis)->flags & axisopt::strokeBreak, axisopt::strokeBreak);
}

// No segment page on a chart that does not draw broken axes.
TEST_F(AxisSegments, OnlyChartsWithBrokenAxesOfferThePage) {
    chart->stateFlags &= ~axischart::segmentsAllowed;
    EXPECT_EQ(run(kYAxis, {look([] { EXPECT_FALSE(page(kPage)->open); }), cancel()}), 0);
}

// The page of an axis split already, its zigzag chosen, against its golden
// picture (QAVO_UPDATE_GOLDEN writes it anew): the three marks and the
// enabled items.
TEST_F(AxisSegments, ThePageMatchesItsGoldenPicture) {
    splitBefore();
    axis(kYAxis)->flags |= axisopt::zigzagBreak;
    screenpicture::Picture shot;
    run(kYAxis, {look([] { turnTo(kPage); }), look([&shot] {
                     win::test::processPending();
                     win::Hwnd h = getAxisNotebookForm()->frame;
                     const win::Bounds r = win::windowRect(h);
                     shot = screenpicture::clientPicture(h, r.right - r.left, r.top - r.bottom);
                 }),
                 cancel()});
    const std::string golden = std::string(QAVO_FIXTURES) + "/chart/axissegments.png";
    if (std::getenv("QAVO_UPDATE_GOLDEN")) screenpicture::savePicture(shot, golden);
    const screenpicture::Picture expected = screenpicture::loadPicture(golden);
    ASSERT_FALSE(expected.pixels.empty()) << golden;
    EXPECT_LE(screenpicture::shareOff(shot, expected, 0, 0), 0.001);
}

} // namespace
} // namespace axissegment_test

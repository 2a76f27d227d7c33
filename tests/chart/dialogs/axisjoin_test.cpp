// Joined axes played on the headless window system: where the join dialog
// puts the new axis (beside the axis, across the plot), chains of segments,
// the title switch, too few free extra axes, removal of a joined axis or
// chain, one undo step each, and memory that runs out anywhere on the way.
#include "chart/dialogs/axisjoin.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "chart/layout/axischain.h"
#include "framework/base/ownedstring.h"
#include "framework/windows/undolist.h"
#include "resources/stringids.h"
#include "tests/chart/dialogs/chartundo_fixture.h"
#include "tests/support/allocfail.h"
#include "tests/support/messagebox_double.h"
#include "tests/support/screenpicture.h"
#include "tests/table/window/formsteps.h"
#include "tests/views/dialog_fixture.h"

namespace axisjoin_test {
namespace {

using Step = std::function<void(QplForm*)>;
namespace ji = axisjoinitem;

constexpr int16_t kXAxis = 1, kLeftY = 4, kRightY = 5;
constexpr uint32_t kFarSide = 0x2, kJoinedOutside = 0x40000000;

const char* titleOf(const ChartAxis* a) { return a->titleText ? a->titleText : ""; }

class AxisJoin : public ChartUndoTest {
protected:
    void SetUp() override {
        ChartUndoTest::SetUp();
        // A plot frame from 2 cm to 12 cm across and 3 cm to 9 cm up.
        chart->plotExtent = ExtentBox{20000, 30000, 0, 120000, 90000, 0};
        for (int16_t n = 6; n <= 19; ++n) free(n);
        useAxis(kXAxis, 2, 3, 10);
        axis(kXAxis)->flags |= 0x2000;
        useAxis(kLeftY, 2, 3, 6);
        axis(kRightY)->placement = 0;
        ChartAxis* y = axis(kLeftY);
        y->tickLength = 2000;
        y->labelDistance = 3000;
        y->tickSets[0].flags |= 0x1;
        y->marks[0].kind = 1;
        setString(&y->titleText, "Pressure");
    }
    void TearDown() override {
        failAllocation(0);
        setMessageAnswer(0);
        ChartUndoTest::TearDown();
    }
    ChartAxis* axis(int16_t n) { return &chart->axes[n - 1]; }
    void free(int16_t n) {
        ChartAxis* a = axis(n);
        a->placement = 0;
        a->chainPrevious = a->chainNext = -1;
        a->flags2 &= ~0x1u;
    }
    void useAxis(int16_t n, double x, double y, double length) {
        ChartAxis* a = axis(n);
        a->placement = n;
        a->originX = x;
        a->originY = y;
        a->length = length;
        a->chainGap = 0.5;
        a->chainPrevious = a->chainNext = -1;
        a->flags &= ~(kFarSide | kJoinedOutside);
        a->flags2 = 0;
    }
    // Links the axes into one chain, the first one the first segment.
    void chain(std::initializer_list<int16_t> members) {
        int16_t next = -1;
        for (int16_t n : members) {
            axis(n)->chainNext = next;
            if (next > 0) axis(next)->chainPrevious = n;
            axis(n)->chainPrevious = -1;
            next = n;
        }
    }
    // Takes extra axes from 19 down until `left` are free.
    void leaveFree(int16_t left) {
        for (int16_t n = 19; countFreeExtraAxes(chart->axes) > left; --n) axis(n)->placement = kLeftY;
    }
    // The join dialog on axis n with the steps played into it.
    int16_t join(int16_t n, std::vector<Step> steps) {
        return runScripted(std::move(steps), [&] { return editAxisJoin(frame, chart, n); });
    }
    static Step click(int16_t item) {
        return [item](QplForm* f) { formsteps::click(f, item); };
    }
    static Step look(std::function<void(QplForm*)> check) { return check; }
};

// Beside the axis: the new axis keeps the start and sits outside the plot
// frame by the larger of tick length and label distance; no grid, no
// reference lines, marked joined. One undo step takes it all back.
TEST_F(AxisJoin, BesideTheAxisItSitsJustOutsideThePlot) {
    const Bytes before = bytes();
    EXPECT_NE(join(kLeftY, {look([](QplForm* f) {
                                EXPECT_TRUE(isFormItemChecked(f, ji::beside));
                                EXPECT_FALSE(isFormItemChecked(f, ji::opposite));
                                EXPECT_EQ(trimmedItemText(f, ji::kind), "axis");
                            }),
                            click(ji::ok)}),
              0);
    const ChartAxis* g = axis(6);
    EXPECT_EQ(g->placement, kLeftY);
    EXPECT_EQ(g->originX, 2.0);
    EXPECT_EQ(g->offsetValue, 20000 - 20000 - 3000);
    EXPECT_EQ(g->flags & (kFarSide | kJoinedOutside), 0u);
    EXPECT_EQ(g->tickSets[0].flags & 0x1, 0);
    EXPECT_EQ(g->marks[0].kind, 0);
    EXPECT_EQ(g->flags2 & 0x1, 0x1u);
    EXPECT_EQ(g->chainPrevious, -1);
    EXPECT_EQ(g->chainNext, -1);
    EXPECT_STREQ(titleOf(g), "") << "item 5 starts unchecked without the title bit";
    EXPECT_EQ(axis(kLeftY)->flags2, 0u) << "the source stays as it was";
    EXPECT_EQ(undoEntries(), 1);
    EXPECT_EQ(frontText(), ids::grapheditor::undoJoinAxes);
    undoStep(frame);
    EXPECT_EQ(firstDifference(bytes(), before), -1);
    EXPECT_EQ(countFreeExtraAxes(chart->axes), 14);
}

// On the opposite side: moved by the whole X chain (lengths and gaps), the
// end at the old place, no offset while no Y axis is on the far side; with
// one there it is pushed outside the frame. The title switch keeps the
// title.
TEST_F(AxisJoin, OppositeSideCrossesTheXChain) {
    useAxis(7, 12.5, 3, 4);
    axis(7)->placement = kXAxis;
    axis(7)->flags |= 0x2000;
    chain({kXAxis, 7}); // 10 cm, a 0.5 cm gap, 4 cm
    const double across = getAxisChainOffset(chart->axes, axis(kXAxis));
    ASSERT_DOUBLE_EQ(across, 14.5);
    EXPECT_NE(join(kLeftY, {click(ji::opposite), click(ji::keepTitle), click(ji::ok)}), 0);
    const ChartAxis* g = axis(6);
    EXPECT_DOUBLE_EQ(g->originX, 2 + across);
    EXPECT_EQ(g->values[2], 2.0);
    EXPECT_EQ(g->offsetValue, 0);
    EXPECT_EQ(g->flags & (kFarSide | kJoinedOutside), kFarSide | kJoinedOutside);
    EXPECT_STREQ(titleOf(g), "Pressure");
    EXPECT_EQ(g->flags2 & 0x3, 0x3u);

    // A second join of the same kind finds the far side taken.
    EXPECT_NE(join(kLeftY, {click(ji::opposite), click(ji::ok)}), 0);
    const ChartAxis* h = axis(8);
    EXPECT_EQ(h->offsetValue, 3000 + 120000 - static_cast<int32_t>((2 + across) * 10000));
    EXPECT_EQ(undoEntries(), 2);
}

// A broken axis is joined by a chain of copies in its order, all placed
// like its first segment; it needs a free extra axis per segment, else no
// dialog opens.
TEST_F(AxisJoin, ABrokenAxisIsJoinedByAChain) {
    for (int16_t n : {9, 10}) {
        useAxis(n, 2, 0, 2);
        axis(n)->placement = kLeftY;
    }
    chain({kLeftY, 9, 10});
    leaveFree(2);
    const Bytes before = bytes();
    EXPECT_EQ(join(kLeftY, {}), 0);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::analysis::noFreeExtraAxis});
    EXPECT_EQ(firstDifference(bytes(), before), -1);
    EXPECT_EQ(undoEntries(), 0);

    free(8);
    ASSERT_EQ(countFreeExtraAxes(chart->axes), 3);
    EXPECT_NE(
        join(kLeftY, {look([](QplForm* f) { EXPECT_EQ(trimmedItemText(f, ji::kind), "axis, segment of a chain"); }),
                      click(ji::ok)}),
        0);
    // The new chain: 6 (copy of 4) <- 7 (copy of 9) <- 8 (copy of 10).
    EXPECT_EQ(axis(6)->chainNext, -1);
    EXPECT_EQ(axis(6)->chainPrevious, 7);
    EXPECT_EQ(axis(7)->chainNext, 6);
    EXPECT_EQ(axis(7)->chainPrevious, 8);
    EXPECT_EQ(axis(8)->chainNext, 7);
    EXPECT_EQ(axis(8)->chainPrevious, -1);
    for (int16_t n : {6, 7, 8}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(axis(n)->flags2 & 0x1, 0x1u);
        EXPECT_EQ(axis(n)->offsetValue, -3000);
        EXPECT_STREQ(titleOf(axis(n)), "");
    }
    EXPECT_EQ(countAxisChainMembers(chart->axes, axis(7)), 3);
    // The source chain is untouched.
    EXPECT_EQ(axis(kLeftY)->chainPrevious, 9);
    EXPECT_EQ(axis(10)->chainPrevious, -1);
}

// Cancel changes nothing and records nothing.
TEST_F(AxisJoin, CancelChangesNothing) {
    const Bytes before = bytes();
    EXPECT_EQ(join(kLeftY, {click(ji::opposite), click(ji::cancel)}), 0);
    EXPECT_EQ(firstDifference(bytes(), before), -1);
    EXPECT_EQ(undoEntries(), 0);
}

// Removal: a joined chain goes whole from any member; a joined axis alone
// is free again; an axis that is not joined stays, and the step is still
// recorded. Declining the question changes nothing.
TEST_F(AxisJoin, RemovalFreesTheJoinedAxisOrChain) {
    for (int16_t n : {9, 10}) {
        useAxis(n, 2, 0, 2);
        axis(n)->placement = kLeftY;
    }
    chain({kLeftY, 9, 10});
    ASSERT_NE(join(kLeftY, {click(ji::ok)}), 0);
    ASSERT_EQ(countFreeExtraAxes(chart->axes), 9);
    ASSERT_EQ(undoEntries(), 1);

    const Bytes joined = bytes();
    setMessageAnswer(0);
    EXPECT_EQ(removeJoinedAxis(frame, chart, 7), 0);
    EXPECT_EQ(firstDifference(bytes(), joined), -1);
    EXPECT_EQ(undoEntries(), 1);

    setMessageAnswer(1);
    EXPECT_NE(removeJoinedAxis(frame, chart, 7), 0);
    EXPECT_EQ(countFreeExtraAxes(chart->axes), 12);
    for (int16_t n : {6, 7, 8}) EXPECT_TRUE(isFreeExtraAxis(axis(n))) << n;
    EXPECT_EQ(frontText(), ids::grapheditor::undoRemoveAxes);
    undoStep(frame);
    EXPECT_EQ(firstDifference(bytes(), joined), -1);

    // An axis that is not joined: nothing changes, and Undo offers nothing.
    const Bytes unchanged = bytes();
    const int32_t steps = undoEntries();
    EXPECT_NE(removeJoinedAxis(frame, chart, kLeftY), 0);
    EXPECT_EQ(firstDifference(bytes(), unchanged), -1);
    EXPECT_EQ(undoEntries(), steps);

    // A single joined axis is free again; its number is handed out anew.
    setMessageAnswer(0);
    const int16_t single = findFreeExtraAxis(chart->axes);
    ASSERT_NE(join(kXAxis, {click(ji::ok)}), 0);
    ASSERT_EQ(axis(single)->flags2 & 0x1, 0x1u);
    setMessageAnswer(1);
    EXPECT_NE(removeJoinedAxis(frame, chart, single), 0);
    EXPECT_TRUE(isFreeExtraAxis(axis(single)));
    EXPECT_EQ(findFreeExtraAxis(chart->axes), single);
}

// Memory that runs out anywhere after the dialog: either the whole join
// is one step, or the chart is as it was and no step is recorded (with undo
// the undo-failed message). The removal the same.
TEST_F(AxisJoin, NoMemoryLeavesTheAxesAsTheyWere) {
    for (int16_t n : {9, 10}) {
        useAxis(n, 2, 0, 2);
        axis(n)->placement = kLeftY;
        setString(&axis(n)->titleText, "segment");
    }
    chain({kLeftY, 9, 10});
    const Bytes before = bytes();
    int failures = 0;
    for (int32_t k = 1; k <= 1000; ++k) {
        SCOPED_TRACE(k);
        clearShownMessages();
        const int16_t result = join(kLeftY, {click(ji::keepTitle), [k](QplForm* f) {
                                                 failAllocation(k);
                                                 formsteps::click(f, ji::ok);
                                             }});
        const bool failed = allocationFailed();
        failAllocation(0);
        if (result != 0) {
            EXPECT_EQ(undoEntries(), 1);
            EXPECT_EQ(countFreeExtraAxes(chart->axes), 9);
            undoStep(frame);
            clearUndoList(frame);
        } else {
            EXPECT_TRUE(failed);
            EXPECT_FALSE(shownMessageIds().empty());
            EXPECT_EQ(undoEntries(), 0);
            ++failures;
        }
        EXPECT_EQ(firstDifference(bytes(), before), -1);
        if (!failed) break;
    }
    EXPECT_GT(failures, 1) << "both the snapshot and the copies of the join failed";

    ASSERT_NE(join(kLeftY, {click(ji::ok)}), 0);
    clearUndoList(frame);
    setMessageAnswer(1);
    const Bytes joined = bytes();
    failAllocation(1);
    EXPECT_EQ(removeJoinedAxis(frame, chart, 6), 0);
    failAllocation(0);
    EXPECT_EQ(firstDifference(bytes(), joined), -1);
    EXPECT_EQ(undoEntries(), 0);
}

// The dialog on a joined axis of a chain, its far-side choice made, against
// its golden picture (QAVO_UPDATE_GOLDEN writes it anew).
TEST_F(AxisJoin, TheDialogMatchesItsGoldenPicture) {
    for (int16_t n : {9, 10}) {
        useAxis(n, 2, 0, 2);
        axis(n)->placement = kLeftY;
    }
    chain({kLeftY, 9, 10});
    for (int16_t n : {kLeftY, int16_t(9), int16_t(10)}) axis(n)->flags2 |= 0x1 | 0x2;
    screenpicture::Picture shot;
    join(kLeftY, {click(ji::opposite), look([&shot](QplForm* f) {
                      win::test::processPending();
                      const win::Bounds r = win::windowRect(f->frame);
                      shot = screenpicture::clientPicture(f->frame, r.right - r.left, r.top - r.bottom);
                  }),
                  click(ji::cancel)});
    const std::string golden = std::string(QAVO_FIXTURES) + "/chart/axisjoin.png";
    if (std::getenv("QAVO_UPDATE_GOLDEN")) screenpicture::savePicture(shot, golden);
    const screenpicture::Picture expected = screenpicture::loadPicture(golden);
    ASSERT_FALSE(expected.pixels.empty()) << golden;
    EXPECT_LE(screenpicture::shareOff(shot, expected, 0, 0), 0.001);
}

} // namespace
} // namespace axisjoin_test

// The axis format copied from one axis (or chain) and pasted onto another:
// what the target takes and keeps, the refusals, chains that grow and
// shrink, one undo step, and a snapshot that cannot be made.
#include <cstring>
#include <string>

#include "chart/dialogs/axisformat.h"
#include "chart/layout/axischain.h"
#include "framework/base/ownedstring.h"
#include "framework/windows/undolist.h"
#include "resources/stringids.h"
#include "tests/chart/dialogs/chartundo_fixture.h"
#include "tests/support/allocfail.h"

namespace axisformat_test {
namespace {

constexpr int16_t kXAxis = 1, kLeftY = 4, kRightY = 5;
constexpr uint32_t kFarSide = 0x2;

class AxisFormat : public ChartUndoTest {
protected:
    void TearDown() override {
        failAllocation(0);
        destroyAxisRecord(copy);
        ChartUndoTest::TearDown();
    }
    ChartAxis* axis(int16_t n) { return &chart->axes[n - 1]; }
    // Axis n as a Y axis of the left side in use, unlinked, with a range,
    // a step, a title and a length of its own.
    void useLeftY(int16_t n, double top, const char* title, double length) {
        ChartAxis* a = axis(n);
        a->placement = n;
        a->flags &= ~kFarSide;
        a->flags2 = 0;
        a->minimum = 0;
        a->maximum = top;
        a->majorStep = top / 10;
        a->length = length;
        a->chainGap = 0.5;
        a->chainPrevious = a->chainNext = -1;
        setString(&a->titleText, title);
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
    AxisFormatCopy* copy = nullptr;
};

// A left Y axis given the format of another: range, ticks, title and length
// come from the copy; start, offset, data range, links and the joined and
// title bits stay the target's. One undo step puts it all back.
TEST_F(AxisFormat, ALeftYAxisTakesTheFormatAndKeepsItsPlace) {
    useLeftY(kLeftY, 50, "source", 7);
    useLeftY(6, 10, "target", 4);
    ChartAxis* t = axis(6);
    t->originX = 3.5;
    t->originY = 2.5;
    t->offsetValue = 1200;
    t->values[0] = 1;
    t->values[1] = 9;
    t->flags2 = 0x1 | 0x2;
    copy = copyAxisForPart(chart, kLeftY);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->count, 1);
    const Bytes before = bytes();

    EXPECT_NE(pasteAxisFormat(frame, chart, 6, copy), 0);
    t = axis(6);
    EXPECT_EQ(t->maximum, 50.0);
    EXPECT_EQ(t->majorStep, 5.0);
    EXPECT_EQ(t->length, 7.0);
    EXPECT_STREQ(t->titleText, "source");
    EXPECT_EQ(t->originX, 3.5);
    EXPECT_EQ(t->originY, 2.5);
    EXPECT_EQ(t->offsetValue, 1200);
    EXPECT_EQ(t->values[0], 1.0);
    EXPECT_EQ(t->values[1], 9.0);
    EXPECT_EQ(t->flags2 & 0x3, 0x3u);
    EXPECT_EQ(t->chainPrevious, -1);
    EXPECT_EQ(undoEntries(), 1);
    EXPECT_EQ(frontText(), ids::grapheditor::undoAxisProperties);
    // The copy is the chart's no more: the source may change.
    setString(&axis(kLeftY)->titleText, "changed");
    EXPECT_STREQ(copy->records[0].titleText, "source");

    undoStep(frame);
    setString(&axis(kLeftY)->titleText, "source");
    EXPECT_EQ(firstDifference(bytes(), before), -1);
}

// A copy goes only to an axis of its own direction and side: anything else
// is refused without a change, a step or a message.
TEST_F(AxisFormat, AnotherSideOrDirectionIsRefused) {
    useLeftY(kLeftY, 50, "source", 7);
    useLeftY(kRightY, 10, "right", 4);
    axis(kRightY)->flags |= kFarSide;
    axis(kXAxis)->placement = kXAxis;
    axis(kXAxis)->flags &= ~kFarSide;
    copy = copyAxisForPart(chart, kLeftY);
    ASSERT_NE(copy, nullptr);
    const Bytes before = bytes();
    for (int16_t target : {kRightY, kXAxis}) {
        SCOPED_TRACE(target);
        EXPECT_EQ(pasteAxisFormat(frame, chart, target, copy), 0);
        EXPECT_EQ(firstDifference(bytes(), before), -1);
        EXPECT_EQ(undoEntries(), 0);
        EXPECT_TRUE(shownMessageIds().empty());
    }
    // No copy of a part that is no axis.
    EXPECT_EQ(copyAxisForPart(chart, 0), nullptr);
}

// The copy of a three-segment chain onto an unlinked axis takes two free
// extra axes and lays the chain out from the target's start.
TEST_F(AxisFormat, AChainCopyGrowsTheTargetIntoAChain) {
    useLeftY(kLeftY, 30, "first", 3);
    useLeftY(6, 60, "second", 2);
    useLeftY(7, 90, "third", 1);
    chain({kLeftY, 6, 7});
    copy = copyAxisForPart(chart, 6); // any member copies the whole chain
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->count, 3);
    EXPECT_EQ(copy->records[0].maximum, 30.0);
    EXPECT_EQ(copy->records[2].chainPrevious, -1);

    restart();
    useLeftY(kLeftY, 10, "target", 5);
    axis(kLeftY)->originY = 2;
    for (int16_t n = 6; n <= 19; ++n) axis(n)->placement = n <= 17 ? n : 0; // 18 and 19 free
    ASSERT_EQ(countFreeExtraAxes(chart->axes), 2);
    EXPECT_NE(pasteAxisFormat(frame, chart, kLeftY, copy), 0);
    const ChartAxis* t = axis(kLeftY);
    EXPECT_EQ(t->maximum, 30.0);
    EXPECT_EQ(t->chainNext, -1);
    ASSERT_EQ(t->chainPrevious, 18);
    const ChartAxis* g1 = axis(18);
    const ChartAxis* g2 = axis(19);
    EXPECT_EQ(g1->maximum, 60.0);
    EXPECT_EQ(g1->chainNext, kLeftY);
    EXPECT_EQ(g1->chainPrevious, 19);
    EXPECT_EQ(g2->maximum, 90.0);
    EXPECT_EQ(g2->chainNext, 18);
    EXPECT_EQ(g2->chainPrevious, -1);
    EXPECT_EQ(countAxisChainMembers(chart->axes, t), 3);
    // End to end from the target's start: 2 + 3 + 0.5, then + 2 + 0.5.
    EXPECT_DOUBLE_EQ(g1->originY, 5.5);
    EXPECT_DOUBLE_EQ(g2->originY, 8.0);

    // With one free extra axis the same paste is refused.
    restart();
    useLeftY(kLeftY, 10, "target", 5);
    for (int16_t n = 6; n <= 19; ++n) axis(n)->placement = n <= 18 ? n : 0;
    const Bytes before = bytes();
    EXPECT_EQ(pasteAxisFormat(frame, chart, kLeftY, copy), 0);
    EXPECT_EQ(firstDifference(bytes(), before), -1);
}

// The copy of a two-segment chain onto a three-segment chain: the chain is
// taken apart, and its first segment alone remains with the first record.
TEST_F(AxisFormat, AShorterChainCopyTakesTheTargetChainApart) {
    useLeftY(kLeftY, 30, "first", 3);
    useLeftY(6, 60, "second", 2);
    chain({kLeftY, 6});
    copy = copyAxisForPart(chart, kLeftY);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->count, 2);

    restart();
    useLeftY(kLeftY, 10, "a", 5);
    useLeftY(8, 20, "b", 5);
    useLeftY(9, 40, "c", 5);
    chain({kLeftY, 8, 9});
    EXPECT_NE(pasteAxisFormat(frame, chart, 9, copy), 0);
    const ChartAxis* t = axis(kLeftY);
    EXPECT_EQ(t->maximum, 30.0);
    EXPECT_EQ(t->chainPrevious, -1);
    EXPECT_EQ(t->chainNext, -1);
    for (int16_t n : {8, 9}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(axis(n)->chainPrevious, -1);
        EXPECT_EQ(axis(n)->chainNext, -1);
        EXPECT_TRUE(isFreeExtraAxis(axis(n)));
    }
}

// Without memory for the snapshot the paste is dropped: with undo after
// the undo-failed message, without after the memory message; the chart as
// it was either way. A copy without memory is no copy.
TEST_F(AxisFormat, NoMemoryChangesNothing) {
    useLeftY(kLeftY, 50, "source", 7);
    useLeftY(6, 10, "target", 4);
    copy = copyAxisForPart(chart, kLeftY);
    ASSERT_NE(copy, nullptr);
    for (int16_t undo : {1, 0}) {
        SCOPED_TRACE(undo);
        d->undoEnabled = undo;
        clearShownMessages();
        const Bytes before = bytes();
        failAllocation(1);
        EXPECT_EQ(pasteAxisFormat(frame, chart, 6, copy), 0);
        failAllocation(0);
        EXPECT_EQ(firstDifference(bytes(), before), -1);
        EXPECT_FALSE(shownMessageIds().empty());
        EXPECT_EQ(undoEntries(), 0);
    }
    d->undoEnabled = 1;
    for (int32_t k = 1; k <= 6; ++k) {
        failAllocation(k);
        AxisFormatCopy* partial = copyAxisForPart(chart, kLeftY);
        failAllocation(0);
        if (partial) EXPECT_STREQ(partial->records[0].titleText, "source");
        destroyAxisRecord(partial);
    }
}

} // namespace
} // namespace axisformat_test

// Scroll bars in a frame: range, position, thumb, steps, tracking.
#include "fixture.h"
#include "platform/win/frame.h"
#include "platform/win/scrollbar.h"
#include "platform/win/sysvalues.h"

using namespace win;

namespace {

// The command travels in the high 16 bits of the message's second parameter, the proposed position
// in the low 16.
struct Scroll {
    int16_t cmd, pos;
};

// Picks from the shared log what `client` got of the kind `which`, in order of arrival. The log
// keeps growing, so a test clears it before the next action it wants to see alone.
std::vector<Scroll> scrolls(Hwnd client, uint32_t which) {
    std::vector<Scroll> out;
    for (auto& r : recorded())
        if (r.hwnd == client && r.msg == which) out.push_back({highShort(r.mp2), lowShort(r.mp2)});
    return out;
}

} // namespace

class ScrollTest : public WinTest {
protected:
    void SetUp() override {
        WinTest::SetUp();
        frame = createFrame({.style = ws::visible,
                             .flags = fcf::titleBar | fcf::sizeBorder | fcf::vertScroll | fcf::horzScroll,
                             .title = "Scroll",
                             .clientClass = "rec",
                             .x = 50,
                             .y = 50,
                             .cx = 300,
                             .cy = 300},
                            &client);
        bar = windowFromId(frame, fid::vertScroll);
        // Position 100 in the range 0 to 1000, then a thumb standing for 250 of 1000 units and a
        // line step of 10: the tests derive their expected positions from these numbers.
        sendMessage(bar, sbm::setScrollBar, 100, makeParam(0, 1000));
        sendMessage(bar, sbm::setThumbSize, makeParam(250, 1000), 0);
        sendMessage(bar, sbm::setSteps, 10, 0);
        win::test::processPending();
        recorded().clear();
    }
    // y grows upwards and the top edge is exclusive, so distance 0 is the row top - 1. In a bar
    // 200 high, 5 from the top is y 194.
    Point barPoint(int32_t fromTop) {
        Bounds r = windowRect(bar);
        return win::test::toDesktop(bar, {r.right / 2, r.top - 1 - fromTop});
    }
    Hwnd frame = 0, client = 0, bar = 0;
};

TEST_F(ScrollTest, StateIsKeptAndClamped) {
    EXPECT_EQ(sendMessage(bar, sbm::queryPos, 0, 0), 100);
    MsgResult range = sendMessage(bar, sbm::queryRange, 0, 0);
    EXPECT_EQ(lowShort(range), 0);
    EXPECT_EQ(highShort(range), 1000);
    sendMessage(bar, sbm::setPos, 5000, 0);
    EXPECT_EQ(sendMessage(bar, sbm::queryPos, 0, 0), 1000);
    sendMessage(bar, sbm::setPos, -5, 0);
    EXPECT_EQ(sendMessage(bar, sbm::queryPos, 0, 0), 0);
}

TEST_F(ScrollTest, ArrowsAndTroughTellTheClientWithProposedPositions) {
    int32_t arrow = querySysValue(SysValue::vertScrollWidth);
    win::test::click(barPoint(gpi::heightOf(windowRect(bar)) - arrow / 2)); // bottom arrow
    auto s = scrolls(client, msg::vScroll);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].cmd, sb::lineDown);
    EXPECT_EQ(s[0].pos, 110);
    EXPECT_EQ(s[1].cmd, sb::endScroll);
    recorded().clear();
    win::test::click(barPoint(arrow / 2)); // top arrow
    // The client did not move the bar after the first click, so this step starts from 100 again
    // and proposes 90, not 100.
    EXPECT_EQ(scrolls(client, msg::vScroll).at(0).cmd, sb::lineUp);
    EXPECT_EQ(scrolls(client, msg::vScroll).at(0).pos, 90);
    recorded().clear();
    win::test::click(barPoint(gpi::heightOf(windowRect(bar)) - arrow - 3)); // trough below the thumb
    EXPECT_EQ(scrolls(client, msg::vScroll).at(0).cmd, sb::pageDown);
    EXPECT_EQ(scrolls(client, msg::vScroll).at(0).pos, 350); // page = the visible part
}

TEST_F(ScrollTest, DraggingTheThumbTracksAndEndsWithItsPosition) {
    int32_t arrow = querySysValue(SysValue::vertScrollWidth);
    int32_t len = gpi::heightOf(windowRect(bar));
    int32_t trough = len - 2 * arrow;
    // The same arithmetic as the thumb size set above, 250 of 1000. With a trough of 200 the thumb
    // is 50, the free way 150, and position 100 puts the thumb 15 below the arrow.
    int32_t thumb = trough / 4;
    int32_t thumbTop = arrow + (trough - thumb) * 100 / 1000;
    Point grab = barPoint(thumbTop + 2);
    Point to = grab;
    to.y -= (trough - thumb) / 2; // half of the free way down
    win::test::drag(grab, to, 1, 4);
    auto s = scrolls(client, msg::vScroll);
    ASSERT_GE(s.size(), 3u);
    EXPECT_EQ(s[0].cmd, sb::sliderTrack);
    for (size_t i = 1; i + 2 < s.size(); ++i) {
        EXPECT_EQ(s[i].cmd, sb::sliderTrack);
        EXPECT_GT(s[i].pos, s[i - 1].pos);
    }
    EXPECT_EQ(s[s.size() - 2].cmd, sb::sliderPosition);
    // Half the range added to 100 gives 600. One pixel is worth 1000 / (trough - thumb) units; two
    // pixels and one unit of rounding are allowed.
    EXPECT_NEAR(s[s.size() - 2].pos, 600, 2 * 1000 / (trough - thumb) + 1);
    EXPECT_EQ(s.back().cmd, sb::endScroll);
    // The bar itself moves only when the owner says so.
    EXPECT_EQ(sendMessage(bar, sbm::queryPos, 0, 0), 100);
}

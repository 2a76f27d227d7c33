// The canvas of a document window: size changes, scrolling with clamping,
// the scroll-bar state, user sizing snapped to the steps with the minimum
// client size, and coordinate mapping.
#include "fixture.h"
#include "framework/windows/canvas.h"
#include "framework/windows/formwindowops.h"
#include "framework/windows/windowlist.h"
#include "platform/win/messages.h"
#include "platform/win/queue.h"
#include "platform/win/styles.h"
#include "platform/win/window.h"

namespace {

// A document with a canvas of rows of 16 pixels; the view is the whole client.
QplWindow* openCanvas(WindowLibTest&, Rect client) {
    QplWindow* w = createWindow(nullptr, 0x1 | 0x10 | 0x40 | 0x400, qpltype::document, 7, "/data/c.qtf",
                                recordingHandler, nullptr, 0);
    if (!w) return nullptr;
    w->view = {0, 0, client.w, client.h};
    // Both scroll areas equal the view, so scrolling moves the whole client. The canvas is as wide
    // as the view and ten rows of 16 high; tests that need another height set it afterwards.
    w->vScrollArea = w->view;
    w->hScrollArea = w->view;
    w->client = {0, 0, client.w, client.h};
    w->canvasWidth = client.w;
    w->canvasHeight = 160;
    w->stepX = 1;
    w->stepY = 16;
    w->lineStepY = 1;
    showWindow(w, &client);
    win::test::processPending();
    return w;
}

} // namespace

// The position is the scroll offset * 1000 / (canvas - view), rounded down: 299 * 1000 / 300 gives
// 996. The thumb is view * 1000 / canvas: 100 of 400 gives 250.
TEST(ScrollBarState, PositionAndThumbOnTheThousandScale) {
    EXPECT_EQ(scrollBarPosition(0, 100, 400), 0);
    EXPECT_EQ(scrollBarPosition(150, 100, 400), 500);
    EXPECT_EQ(scrollBarPosition(299, 100, 400), 996);
    EXPECT_EQ(scrollBarThumb(100, 400), 250);
    // A canvas smaller than the view: position 0, the thumb fills the bar.
    EXPECT_EQ(scrollBarPosition(0, 400, 100), 0);
    EXPECT_EQ(scrollBarThumb(400, 100), 1000);
}

TEST_F(WindowLibTest, SizeChangesMoveTheViewAndClampTheScrollPosition) {
    QplWindow* w = openCanvas(*this, {40, 40, 300, 160});
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->view.h, 160);
    // Rows: 160 - ceil(176 / 16) = 149 survives the change to 176 pixels.
    w->scrollY = 149;
    clearReceived();
    Rect bigger{40, 40, 300, 176};
    // The new height must reach the view and the vertical scroll area too. The position is at its
    // limit, not beyond it, so no scrolled message is due.
    setWindowRect(w, &bigger);
    win::test::processPending();
    EXPECT_EQ(w->view.h, 176);
    EXPECT_EQ(w->vScrollArea.h, 176);
    EXPECT_EQ(w->client.h, 176);
    EXPECT_EQ(w->scrollY, 149);
    EXPECT_TRUE(received(w, qplmsg::scrolled).empty());
    // A larger position is moved back.
    w->scrollY = 155;
    clearReceived();
    Rect taller{40, 40, 300, 192};
    // By the sum above the limit falls to 160 - 192 / 16 = 148, so 155 has to give way and the
    // handler is told once.
    setWindowRect(w, &taller);
    win::test::processPending();
    EXPECT_LT(w->scrollY, 155);
    EXPECT_EQ(received(w, qplmsg::scrolled).size(), 1u);
    auto sizes = received(w, qplmsg::size);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].mp2, 192);
    // A size of zero (minimizing) changes nothing and sends nothing.
    clearReceived();
    // One zero side is enough for the size to be ignored, here a width of 0 with a height of 100.
    win::sendMessage(w->clientHwnd, win::msg::size, 0, win::makeParam(0, 100));
    EXPECT_TRUE(received(w, qplmsg::size).empty());
    EXPECT_EQ(w->view.h, 192);
}

TEST_F(WindowLibTest, ScrollingClampsToTheExtentAndAlwaysTellsTheHandler) {
    QplWindow* w = openCanvas(*this, {40, 40, 300, 100});
    // With a view of 100 the position runs from 0 to 400 - 100 = 300, where the scrolls by -1000
    // and 1000 stop.
    w->canvasHeight = 400;
    clearReceived();
    scrollWindow(w, 0, 50);
    EXPECT_EQ(w->scrollY, 50);
    scrollWindow(w, 0, 1000);
    EXPECT_EQ(w->scrollY, 300);
    scrollWindow(w, 0, -1000);
    EXPECT_EQ(w->scrollY, 0);
    scrollWindow(w, 0, 0);
    auto s = received(w, qplmsg::scrolled);
    // The call with distance 0 sends a message as well, and mp2 carries the position after
    // clamping, not the distance asked for.
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[1].mp2, 300);
    EXPECT_EQ(s[3].mp2, 0);
    // Scrolling by less than the area moves pixels and paints only the strip.
    win::test::processPending();
    // The repaints of the scrolls above are handled and dropped first, so that the first paint
    // recorded below belongs to the scroll by 10.
    clearReceived();
    scrollWindow(w, 0, 10);
    win::test::processPending();
    auto paints = received(w, qplmsg::paint);
    ASSERT_FALSE(paints.empty());
    // The content moves up by 10, which uncovers the bottom strip of the view, from 100 - 10 = 90
    // down.
    EXPECT_EQ(paints[0].rect.h, 10);
    EXPECT_EQ(paints[0].rect.y, 90);
    // Scrolling by more than the area repaints all of it.
    clearReceived();
    scrollWindow(w, 0, 150);
    win::test::processPending();
    paints = received(w, qplmsg::paint);
    ASSERT_FALSE(paints.empty());
    EXPECT_EQ(paints[0].rect.h, 100);
    // A canvas smaller than the view stays at 0.
    w->canvasHeight = 50;
    w->scrollY = 0;
    // The extent 50 - 100 is negative and must count as 0, or clamping would push the position
    // below zero.
    scrollWindow(w, 0, 20);
    EXPECT_EQ(w->scrollY, 0);
}

TEST_F(WindowLibTest, ScrollBarCommandsScrollByLinesPagesAndThumb) {
    QplWindow* w = openCanvas(*this, {40, 40, 300, 100});
    w->canvasHeight = 400;
    // A step unlike the row height shows what each command uses: a line is 7, a page the view
    // height of 100.
    w->lineStepY = 7;
    auto bar = [&](int16_t cmd, int16_t pos) {
        win::sendMessage(w->clientHwnd, win::msg::vScroll, win::fid::vertScroll, win::makeParam(pos, cmd));
    };
    bar(win::sb::lineDown, 0);
    EXPECT_EQ(w->scrollY, 7);
    bar(win::sb::pageDown, 0);
    EXPECT_EQ(w->scrollY, 107);
    bar(win::sb::lineUp, 0);
    EXPECT_EQ(w->scrollY, 100);
    bar(win::sb::sliderPosition, 500);
    EXPECT_EQ(w->scrollY, 150); // (400 - 100) * 500 / 1000
    // Without style 0x800 a dragged thumb only reports.
    clearReceived();
    // The end of the scale would mean position 300; the position stays at 150, but the handler
    // still gets one scrolled message.
    bar(win::sb::sliderTrack, 1000);
    EXPECT_EQ(w->scrollY, 150);
    EXPECT_EQ(received(w, qplmsg::scrolled).size(), 1u);
}

TEST_F(WindowLibTest, UserSizingSnapsTheViewToTheStepsAndKeepsTheMinimum) {
    QplWindow* w = openCanvas(*this, {40, 40, 300, 160});
    w->snapToSteps = 1;
    w->stepX = 10;
    w->stepY = 16;
    w->minClientWidth = 120;
    w->minClientHeight = 64;
    auto sizeFrameBy = [&](int32_t dw, int32_t dh) {
        win::Bounds f = win::windowBounds(w->frameHwnd);
        // Window coordinates run upward here, so lowering the bottom by dh while the height grows
        // by dh keeps the top edge in place.
        win::setWindowPos(w->frameHwnd, 0, f.left, f.bottom - dh, gpi::widthOf(f) + dw, gpi::heightOf(f) + dh,
                          win::swp::move | win::swp::size);
        win::test::processPending();
    };
    sizeFrameBy(23, 21); // 300 + 23 snaps to 320, 160 + 21 to 176
    EXPECT_EQ(w->client.w, 320);
    EXPECT_EQ(w->client.h, 176);
    EXPECT_EQ(w->view.w % 10, 0);
    EXPECT_EQ(w->view.h % 16, 0);
    // 316 and 169 lie nearer to 320 and 176 than to the next lower steps, 310 and 160, so sizes
    // round to the nearest step, not down.
    sizeFrameBy(-4, -7); // rounds back to the same steps
    EXPECT_EQ(w->client.w, 320);
    EXPECT_EQ(w->client.h, 176);
    sizeFrameBy(-400, -400); // never below the minimum client size
    EXPECT_EQ(w->client.w, 120);
    EXPECT_EQ(w->client.h, 64);
    // The frame's sizing track runs on the grid of the steps.
    win::TrackInfo ti;
    win::sendMessage(w->frameHwnd, win::msg::queryTrackInfo, win::tf::right, reinterpret_cast<win::MsgParam>(&ti));
    EXPECT_EQ(ti.gridX, 10);
    EXPECT_EQ(ti.gridY, 16);
    EXPECT_TRUE(ti.flags & win::tf::grid);
}

TEST_F(WindowLibTest, MovesAndPointsUseTopDownCoordinates) {
    QplWindow* a = openDocument("/data/a.qgf", {40, 50, 200, 150});
    QplWindow* b = openDocument("/data/b.qgf", {300, 70, 200, 150});
    int32_t x = 5, y = 6;
    // Converts a point in a to one in b by way of the desktop: add the origin of a, subtract that
    // of b, giving -255 and -14. A null target leaves desktop coordinates.
    mapWindowPoint(b, a, &x, &y);
    EXPECT_EQ(x, 5 + 40 - 300);
    EXPECT_EQ(y, 6 + 50 - 70);
    x = 5, y = 6;
    mapWindowPoint(nullptr, a, &x, &y);
    EXPECT_EQ(x, 45);
    EXPECT_EQ(y, 56);
    Rect frame;
    Rect client{40, 50, 200, 150};
    // The last argument gives the direction: 0 from client to frame, 1 back again. The round trip
    // must return the same rectangle.
    calcFrameRect(a, &client, &frame, 0);
    EXPECT_LT(frame.x, 40);
    EXPECT_LT(frame.y, 50);
    Rect back;
    calcFrameRect(a, &frame, &back, 1);
    EXPECT_EQ(back.x, 40);
    EXPECT_EQ(back.y, 50);
    EXPECT_EQ(back.w, 200);
    EXPECT_EQ(back.h, 150);
    clearReceived();
    Rect moved{60, 80, 200, 150};
    setWindowRect(a, &moved);
    win::test::processPending();
    auto m = received(a, qplmsg::moved);
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.back().mp1, 60);
    EXPECT_EQ(m.back().mp2, 80);
    EXPECT_EQ(a->client.x, 60);
    EXPECT_EQ(a->client.y, 80);
}

namespace {

// Filled by recordHeight, whose signature has no place for test state, so it lives here and is
// cleared before each step.
std::vector<std::pair<void*, int32_t>> told;
void recordHeight(void* context, int32_t height) { told.emplace_back(context, height); }
constexpr CanvasOps kRecordingCanvas{.tellContextHeight = recordHeight};

win::Hwnd formClient = 0;
win::Hwnd clientOfForm(QplForm*) { return formClient; }
constexpr FormWindowOps kFormClientOps{.formClient = clientOfForm};

} // namespace

TEST_F(WindowLibTest, GraphicsContextsLearnTheClientHeight) {
    setCanvasOps(&kRecordingCanvas);
    QplWindow* a = createWindow(nullptr, 0x1, qpltype::document, 7, "/data/a.qgf", recordingHandler, nullptr, 0);
    int vgc = 0;
    void* context = &vgc;
    // The array stores the pointer itself, hence the address of context. An int can stand in for a
    // graphics context because the test only compares its address.
    appendArrayItem(&a->contexts, &context);
    told.clear();
    Rect r{40, 40, 200, 150};
    showWindow(a, &r);
    win::test::processPending();
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), std::make_pair(context, 150));
    told.clear();
    Rect taller{40, 40, 200, 170};
    setWindowRect(a, &taller);
    win::test::processPending();
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back().second, 170);
    setCanvasOps(nullptr);
}

TEST_F(WindowLibTest, ControlWindowsLiveInTheirFormsClientAndHearFocusWithinIt) {
    QplWindow* host = openDocument("/data/form.qgf", {40, 40, 300, 200});
    int form = 0;
    // Without the form library a control window cannot be placed.
    const FormWindowOps* library = getFormWindowOps();
    setFormWindowOps(nullptr);
    // Whatever the refused creation prints is captured and dropped, to keep it out of the test
    // output.
    testing::internal::CaptureStderr();
    EXPECT_EQ(createWindow(&form, 0, qpltype::control, 44, "", recordingHandler, nullptr, 3), nullptr);
    testing::internal::GetCapturedStderr();
    // The document's client area plays the form's client, so the control windows must become its
    // children.
    formClient = host->clientHwnd;
    setFormWindowOps(&kFormClientOps);
    QplWindow* c1 = createWindow(&form, 0, qpltype::control, 44, "", recordingHandler, nullptr, 3);
    QplWindow* c2 = createWindow(&form, 0, qpltype::control, 44, "", recordingHandler, nullptr, 4);
    ASSERT_TRUE(c1 && c2);
    EXPECT_EQ(c1->parentForm, reinterpret_cast<QplForm*>(&form));
    EXPECT_EQ(win::parentOf(c1->frameHwnd), host->clientHwnd);
    Rect r1{10, 10, 100, 50}, r2{10, 80, 100, 50};
    showWindow(c1, &r1);
    showWindow(c2, &r2);
    win::test::processPending();
    EXPECT_EQ(windowListCount(), 1); // controls are not in the window list
    // c1 gets the focus before the record is cleared, so that only the change from c1 to c2 is
    // seen: mp1 is 0 for the loser and 1 for the gainer.
    focusWindow(c1);
    clearReceived();
    focusWindow(c2);
    auto lost = received(c1, qplmsg::formFocus);
    auto gained = received(c2, qplmsg::formFocus);
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0].mp1, 0);
    ASSERT_EQ(gained.size(), 1u);
    EXPECT_EQ(gained[0].mp1, 1);
    // A control's activation does not make it the last activated window.
    EXPECT_EQ(getActiveDocWindow(nullptr), host);
    setFormWindowOps(library);
    formClient = 0;
}

// Painting by region for windows with a long-lived presentation space, busy
// windows, modal window loops and the place of floating palettes.
#include <atomic>
#include <chrono>

#include "fixture.h"
#include "platform/win/input_event.h"
#include "platform/win/messages.h"
#include "platform/win/paint.h"
#include "platform/win/queue.h"
#include "platform/win/window.h"

namespace {

int32_t paletteHandler(QplWindow* w, int32_t msg, intptr_t mp1, intptr_t mp2) {
    return recordingHandler(w, msg, mp1, mp2);
}

std::atomic<bool> clickSeen{false};

// Records like the recording handler and tells when a mouse button arrived.
int32_t recordClickHandler(QplWindow* w, int32_t msg, intptr_t mp1, intptr_t mp2) {
    int32_t answer = recordingHandler(w, msg, mp1, mp2);
    if (msg == qplmsg::mouseButton) clickSeen = true;
    return answer;
}

} // namespace

TEST_F(WindowLibTest, ARegionIsPaintedRectangleByRectangleTopDown) {
    QplWindow* a = openDocument("/data/a.qgf", {40, 40, 200, 150}, 0x1 | 0x10);
    int dummy = 0;
    a->ps = &dummy; // as the screen driver leaves it
    win::test::processPending();
    clearReceived();
    Rect low{10, 100, 20, 10}, high{50, 5, 30, 20};
    invalidateWindow(a, &low);
    invalidateWindow(a, &high);
    win::test::processPending();
    auto paints = received(a, qplmsg::paint);
    ASSERT_EQ(paints.size(), 2u);
    EXPECT_EQ(paints[0].rect.y, 5); // from the top down
    EXPECT_EQ(paints[0].rect.x, 50);
    EXPECT_EQ(paints[0].mp2, 0);
    EXPECT_EQ(paints[1].rect.y, 100);
    EXPECT_EQ(paints[1].rect.h, 10);
    EXPECT_EQ(messagesOf(a, {qplmsg::beforePaint, qplmsg::paint}),
              (std::vector<int32_t>{qplmsg::beforePaint, qplmsg::paint, qplmsg::beforePaint, qplmsg::paint}));
    // A busy window only turns white.
    a->busy = 1;
    clearReceived();
    invalidateWindow(a, nullptr);
    win::test::processPending();
    EXPECT_TRUE(received(a, qplmsg::paint).empty());
    EXPECT_EQ(win::test::desktopPixel(onClient(a, 100, 75)), gpi::makeColour(255, 255, 255));
    a->ps = nullptr;
}

TEST_F(WindowLibTest, AWindowLoopEndsWhenItsClientIsClosed) {
    QplWindow* a = openDocument("/data/a.qgf", {40, 40, 200, 150});
    QplWindow* b = openDocument("/data/b.qgf", {300, 40, 200, 150});
    // A click on b while a's loop runs reaches a's client.
    clearReceived();
    win::queueInput({.kind = win::InputKind::buttonDown, .at = onClient(b, 10, 10), .button = 1});
    // Another thread closes a once the click has reached it: posted messages
    // go before input, so an earlier close would end the loop first.
    setOverrideHandler(a, recordClickHandler);
    clickSeen = false;
    win::Hwnd client = a->clientHwnd;
    std::thread closer([client] {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!clickSeen && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        win::postMessage(client, win::msg::close, 0, 0);
    });
    runWindowLoop(a);
    closer.join();
    EXPECT_EQ(indexOfWindow(a), -1);
    EXPECT_TRUE(received(b, qplmsg::mouseButton).empty());
    EXPECT_EQ(messagesOf(a, {qplmsg::mouseButton}).size(), 1u);
}

TEST_F(WindowLibTest, FloatingPalettesStayAboveDocumentWindows) {
    ASSERT_NE(registerWindowClass("QC_PALETTE", paletteHandler), 0);
    Rect r{600, 40, 100, 200};
    QplWindow* palette = createClassWindow(nullptr, nullptr, 0x2 | 0x10, "QC_PALETTE", "Tools", &r, 1, nullptr);
    ASSERT_NE(palette, nullptr);
    EXPECT_NE(palette->classMiniTitle, 0u);
    QplWindow* a = openDocument("/data/a.qgf", {40, 40, 200, 150});
    auto tops = win::queryChildren(0);
    auto at = [&](win::Hwnd h) { return std::find(tops.begin(), tops.end(), h) - tops.begin(); };
    EXPECT_LT(at(palette->frameHwnd), at(a->frameHwnd));
    win::test::click(onClient(a, 5, 5));
    tops = win::queryChildren(0);
    EXPECT_LT(at(palette->frameHwnd), at(a->frameHwnd));
    EXPECT_EQ(getActiveDocWindow(nullptr), a);
}

TEST_F(WindowLibTest, ClosingAWindowThatIsNoDocumentNeverEndsTheProgram) {
    // No document window is open (as at start-up): a plain window and a
    // palette come and go without closing the main window.
    QplWindow* plain = createWindow(nullptr, 0, qpltype::plain, 3, "", recordingHandler, nullptr, 4);
    ASSERT_NE(plain, nullptr);
    Rect r{10, 10, 80, 60};
    showWindow(plain, &r);
    win::postMessage(plain->clientHwnd, win::msg::close, 0, 0);
    win::test::processPending();
    EXPECT_EQ(indexOfWindow(plain), -1);
    win::Message m;
    bool quitting = win::peekMessage(m, 0, false) && m.msg == win::msg::quit;
    EXPECT_FALSE(quitting);
    EXPECT_TRUE(received(main, qplmsg::destroy).empty());
}

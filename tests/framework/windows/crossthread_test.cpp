// Calls from worker threads into window handlers: synchronous sends, posts,
// repaint requests, and what happens when the window goes or the queue is full.
#include <chrono>
#include <future>

#include "fixture.h"
#include "platform/win/messages.h"
#include "platform/win/queue.h"

namespace {

int32_t overrideHandler(QplWindow*, int32_t msg, intptr_t mp1, intptr_t mp2) {
    return msg == 300 ? static_cast<int32_t>(1000 + mp1 + mp2) : 1;
}

} // namespace

TEST_F(WindowLibTest, AWorkersSendReturnsTheHandlersAnswerFromTheGuiThread) {
    QplWindow* a = openDocument("/data/a.qgf", {40, 40, 200, 150});
    auto answer = std::async(std::launch::async, [&] { return sendWindowMessage(a, 300, 20, 22); });
    ASSERT_TRUE(pumpUntil([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(answer.get(), 42);
    auto calls = received(a, 300);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].inGuiThread);
    // The override handler has precedence, in the GUI thread and from workers.
    setOverrideHandler(a, overrideHandler);
    EXPECT_EQ(sendWindowMessage(a, 300, 1, 2), 1003);
    auto viaOverride = std::async(std::launch::async, [&] { return sendWindowMessage(a, 300, 3, 4); });
    ASSERT_TRUE(pumpUntil([&] { return viaOverride.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(viaOverride.get(), 1007);
    setOverrideHandler(a, nullptr);
}

TEST_F(WindowLibTest, PostsFromWorkersArriveAsTheirFrameworkNumbers) {
    QplWindow* a = openDocument("/data/a.qgf", {40, 40, 200, 150});
    clearReceived();
    std::thread worker([&] {
        EXPECT_EQ(postWindowMessage(main, qplmsg::jobListChanged, 0, 0), 0);
        postWindowMessage(a, 1023, 7, 8);
        postWindowMessage(a, 1024, 0, 0); // outside the posted range: never sent
        postWindowMessage(a, -1, 0, 0);
    });
    worker.join();
    win::test::processPending();
    ASSERT_EQ(received(main, qplmsg::jobListChanged).size(), 1u);
    EXPECT_TRUE(received(main, qplmsg::jobListChanged)[0].inGuiThread);
    auto last = received(a, 1023);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].mp1, 7);
    EXPECT_EQ(last[0].mp2, 8);
    EXPECT_EQ(messagesOf(a, {1024, 1023 + 1, -1}).size(), 0u);
    // From the GUI thread a post runs later, a send at once.
    clearReceived();
    postWindowMessage(main, qplmsg::jobListChanged, 0, 0);
    EXPECT_TRUE(received(main, qplmsg::jobListChanged).empty());
    sendWindowMessage(main, qplmsg::jobListChanged, 0, 0);
    EXPECT_EQ(received(main, qplmsg::jobListChanged).size(), 1u);
    win::test::processPending();
    EXPECT_EQ(received(main, qplmsg::jobListChanged).size(), 2u);
}

TEST_F(WindowLibTest, AWorkersRepaintRequestWithoutSizeRepaintsTheWholeClient) {
    QplWindow* a = openDocument("/data/a.qgf", {40, 40, 200, 150});
    clearReceived();
    std::thread worker([&] {
        Rect none{0, 0, 0, 0};
        postInvalidateWindow(a, &none);
    });
    worker.join();
    win::test::processPending();
    auto paints = received(a, qplmsg::paint);
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_EQ(paints[0].rect.x, 0);
    EXPECT_EQ(paints[0].rect.y, 0);
    EXPECT_EQ(paints[0].rect.w, 200);
    EXPECT_EQ(paints[0].rect.h, 150);
    // A rectangle is repainted where it lies, y from the top.
    clearReceived();
    std::thread part([&] {
        Rect r{10, 20, 30, 40};
        postInvalidateWindow(a, &r);
    });
    part.join();
    win::test::processPending();
    paints = received(a, qplmsg::paint);
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_EQ(paints[0].rect.x, 10);
    EXPECT_EQ(paints[0].rect.y, 20);
    EXPECT_EQ(paints[0].rect.w, 30);
    EXPECT_EQ(paints[0].rect.h, 40);
}

// A worker that still holds a window record after the window closed: the
// record is freed, and the repaint request must not read it.
TEST_F(WindowLibTest, AWorkersRepaintRequestForAClosedWindowIsDropped) {
    QplWindow* a = openDocument("/data/a.qgf", {40, 40, 200, 150});
    QplWindow* b = openDocument("/data/b.qgf", {300, 40, 200, 150});
    ASSERT_EQ(destroyWindow(a), 1);
    win::test::processPending();
    ASSERT_EQ(indexOfWindow(a), -1);
    clearReceived();
    const int before = win::queuedMessageCount();
    std::thread worker([&] { postInvalidateWindow(a, nullptr); });
    worker.join();
    EXPECT_EQ(win::queuedMessageCount(), before);
    win::test::processPending();
    EXPECT_TRUE(received(b, qplmsg::paint).empty());
}

TEST_F(WindowLibTest, ASendToAWindowThatGoesFirstAnswers0) {
    QplWindow* a = openDocument("/data/a.qgf", {40, 40, 200, 150});
    int before = win::queuedMessageCount();
    auto answer = std::async(std::launch::async, [&] { return sendWindowMessage(a, 300, 20, 22); });
    // The call is queued; the window goes before the GUI thread takes it.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (win::queuedMessageCount() == before && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GT(win::queuedMessageCount(), before);
    EXPECT_EQ(destroyWindow(a), 1);
    ASSERT_TRUE(pumpUntil([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(answer.get(), 0);
    // A send to a window that is already gone answers 0 at once.
    auto late = std::async(std::launch::async, [&] { return sendWindowMessage(a, 300, 1, 1); });
    EXPECT_EQ(late.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(late.get(), 0);
}

TEST_F(WindowLibTest, APostToAFullQueueGivesUpAfterABoundedWait) {
    QplWindow* a = openDocument("/data/a.qgf", {40, 40, 200, 150});
    clearReceived();
    // Fill the queue from the GUI thread, which does not empty it meanwhile.
    int posted = 0;
    while (win::postMessage(a->clientHwnd, win::msg::firstPrivate + 0x100, 0, 0)) ++posted;
    ASSERT_GT(posted, 0);
    ASSERT_EQ(win::queuedMessageCount(), win::kQueueCapacity);
    testing::internal::CaptureStderr();
    auto start = std::chrono::steady_clock::now();
    std::thread worker([&] {
        postWindowMessage(a, 333, 0, 0);
        EXPECT_EQ(sendWindowMessage(a, 300, 1, 2), 0);
    });
    worker.join();
    auto waited = std::chrono::steady_clock::now() - start;
    std::string err = testing::internal::GetCapturedStderr();
    // Two bounded waits (the post's and the send's), not an endless one.
    EXPECT_LT(waited, std::chrono::milliseconds(2 * kPostPatienceMs) + std::chrono::seconds(10));
    EXPECT_GE(waited, std::chrono::milliseconds(kPostPatienceMs));
    EXPECT_NE(err.find("queue stayed full"), std::string::npos) << err;
    win::test::processPending();
    EXPECT_TRUE(received(a, 333).empty());
    EXPECT_TRUE(received(a, 300).empty());
    // In the GUI thread a post to a full queue fails at once instead of waiting for itself.
    while (win::postMessage(a->clientHwnd, win::msg::firstPrivate + 0x100, 0, 0)) {}
    testing::internal::CaptureStderr();
    auto gui = std::chrono::steady_clock::now();
    postWindowMessage(a, 333, 0, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - gui, std::chrono::milliseconds(kPostPatienceMs));
    testing::internal::GetCapturedStderr();
    win::test::processPending();
}

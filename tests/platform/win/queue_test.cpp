// The queue: posts from other threads, sends across threads, limits, quit,
// modal loops.
#include <atomic>
#include <chrono>
#include <thread>

#include "fixture.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"

using namespace win;
using namespace std::chrono_literals;

namespace {

constexpr uint32_t kMsgAdd = msg::firstPrivate + 10;
constexpr uint32_t kMsgDone = msg::firstPrivate + 11;
constexpr uint32_t kMsgKill = msg::firstPrivate + 12;
constexpr uint32_t kMsgSuicide = msg::firstPrivate + 13;
// Adds, and changes what `changed` shows (its whole area becomes invalid).
constexpr uint32_t kMsgAddAndChange = msg::firstPrivate + 14;
Hwnd changed = 0;

// Set by the GUI thread once it runs the handler of kMsgKill: from then on it
// cannot take a send until that handler returns.
std::atomic<bool> killing{false};

// Waits (without pumping) until `ready` holds; false after a generous limit,
// so that a broken queue fails the test instead of hanging it.
template <class Pred>
bool waitUntil(Pred ready) {
    auto until = std::chrono::steady_clock::now() + 20s;
    while (!ready()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

MsgResult workerProc(Hwnd h, uint32_t m, MsgParam a, MsgParam b) {
    recorded().push_back({h, m, a, b});
    if (m == kMsgAdd) return a + b;
    if (m == kMsgAddAndChange) {
        invalidateRect(changed, nullptr, false);
        return a + b;
    }
    if (m == kMsgDone) postQuitMessage(0);
    if (m == kMsgKill) {
        // Wait until the other thread's send is in the queue, then go away
        // before the queue serves it.
        killing = true;
        EXPECT_TRUE(waitUntil([] { return pendingSendCount() > 0; }));
        destroyWindow(h);
    }
    if (m == kMsgSuicide) {
        destroyWindow(h);
        return 7;
    }
    return defWindowProc(h, m, a, b);
}

void runUntilQuit() {
    Message m;
    while (getMessage(m)) dispatchMessage(m);
}

} // namespace

class QueueTest : public WinTest {
protected:
    void SetUp() override {
        WinTest::SetUp();
        ASSERT_TRUE(registerClass("worker", workerProc, 0, 0));
        hwnd = createWindow({.className = "worker", .cx = 10, .cy = 10});
    }
    Hwnd hwnd = 0;
};

TEST_F(QueueTest, SendFromWorkerReturnsTheAnswer) {
    MsgResult answer = -1;
    std::thread t([&] {
        answer = sendMessage(hwnd, kMsgAdd, 40, 2);
        postMessage(hwnd, kMsgDone, 0, 0);
    });
    runUntilQuit();
    t.join();
    EXPECT_EQ(answer, 42);
}

// A thread that sends one message after another, each changing a shown
// window (a macro writing cells), gets every answer; the window is painted
// again while the sends stream, once every few hundredths of a second
// instead of after every send.
TEST_F(QueueTest, StreamedSendsAreAnsweredAndTheWindowTheyChangeIsPaintedAtIntervals) {
    changed = makeWindow(0, 0, 0, 100, 100);
    test::processPending();
    recorded().clear();
    int wrong = 0, sends = 0;
    std::chrono::steady_clock::duration streamed{};
    std::thread t([&] {
        const auto begun = std::chrono::steady_clock::now();
        for (MsgParam i = 0; std::chrono::steady_clock::now() - begun < 400ms; ++i, ++sends)
            if (sendMessage(hwnd, kMsgAddAndChange, i, 1) != i + 1) ++wrong;
        streamed = std::chrono::steady_clock::now() - begun;
        postQuitMessage(0);
    });
    runUntilQuit();
    t.join();
    const auto paints = static_cast<int64_t>(messagesOf(changed, {msg::paint}).size());
    EXPECT_EQ(wrong, 0);
    EXPECT_GE(paints, 2) << "not painted while the sends streamed";
    // Every 30 ms; at once after a pause of 5 ms in the sends (the sender
    // waiting for a processor on a busy machine). After every send, they
    // were as many as the sends.
    EXPECT_LE(paints, streamed / 5ms + 3) << sends << " sends";
}

TEST_F(QueueTest, SendAnswersZeroWhenTheWindowDiesMeanwhile) {
    killing = false;
    ASSERT_TRUE(postMessage(hwnd, kMsgKill, 0, 0));
    MsgResult answer = -1;
    std::thread t([&] {
        // Send only while the GUI thread is inside kMsgKill, so that the send
        // cannot be served before the window goes.
        if (waitUntil([] { return killing.load(); })) answer = sendMessage(hwnd, kMsgAdd, 1, 2);
        postQuitMessage(0);
    });
    runUntilQuit();
    t.join();
    EXPECT_EQ(answer, 0);
    EXPECT_FALSE(isWindow(hwnd));
    EXPECT_EQ(messagesOf(hwnd, {kMsgAdd}).size(), 0u); // the procedure never saw it
}

TEST_F(QueueTest, SendAnswersZeroWhenTheWindowDiesWhileServingIt) {
    MsgResult answer = -1;
    std::thread t([&] {
        answer = sendMessage(hwnd, kMsgSuicide, 0, 0);
        postQuitMessage(0);
    });
    runUntilQuit();
    t.join();
    EXPECT_EQ(answer, 0);
    EXPECT_FALSE(isWindow(hwnd));
    EXPECT_EQ(messagesOf(hwnd, {kMsgSuicide}).size(), 1u);
}

TEST_F(QueueTest, SendAnswersZeroWhenTheWindowSystemEndsFirst) {
    MsgResult answer = -1;
    std::thread t([&] { answer = sendMessage(hwnd, kMsgAdd, 1, 2); });
    // The send waits in the queue, never served: the end answers it.
    bool queued = waitUntil([] { return pendingSendCount() > 0; });
    termWindowSystem();
    t.join();
    EXPECT_TRUE(queued);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(pendingSendCount(), 0);
}

TEST_F(QueueTest, SendToAnInvalidWindowFromAWorkerAnswersZero) {
    MsgResult answer = -1;
    std::thread t([&] { answer = sendMessage(hwnd + 999, kMsgAdd, 1, 2); });
    t.join();
    EXPECT_EQ(answer, 0);
    // A window destroyed before the send: answered at once, nothing queued.
    ASSERT_TRUE(destroyWindow(hwnd));
    answer = -1;
    std::thread t2([&] { answer = sendMessage(hwnd, kMsgAdd, 1, 2); });
    t2.join();
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(pendingSendCount(), 0);
}

TEST_F(QueueTest, PostsFromAWorkerArriveInOrder) {
    constexpr int count = 300; // more than the queue holds at once
    std::atomic<int> failures{0};
    std::thread t([&] {
        for (int i = 0; i < count; ++i)
            if (!postMessageWait(hwnd, kMsgAdd, i, 0, 5000ms)) ++failures;
        postMessageWait(hwnd, kMsgDone, 0, 0, 5000ms);
    });
    runUntilQuit();
    t.join();
    EXPECT_EQ(failures, 0);
    std::vector<MsgParam> got;
    for (auto& r : recorded())
        if (r.msg == kMsgAdd) got.push_back(r.mp1);
    ASSERT_EQ(got.size(), static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) EXPECT_EQ(got[static_cast<size_t>(i)], i);
}

TEST_F(QueueTest, TheQueueIsBoundedAndTheRetryGivesUp) {
    for (int i = 0; i < kQueueCapacity; ++i) ASSERT_TRUE(postMessage(hwnd, kMsgAdd, i, 0));
    EXPECT_FALSE(postMessage(hwnd, kMsgAdd, 0, 0));
    EXPECT_FALSE(postMessageWait(hwnd, kMsgAdd, 0, 0, 1000ms)); // the GUI thread cannot wait
    EXPECT_EQ(queuedMessageCount(), kQueueCapacity);
    bool late = true;
    std::chrono::steady_clock::duration waited{};
    std::thread t([&] {
        auto t0 = std::chrono::steady_clock::now();
        late = postMessageWait(hwnd, kMsgAdd, 0, 0, 50ms);
        waited = std::chrono::steady_clock::now() - t0;
    });
    t.join();
    EXPECT_FALSE(late);
    EXPECT_GE(waited, 50ms);
    // Once the GUI thread takes a message, a waiting poster gets in.
    std::atomic<bool> posted{false};
    std::thread t2([&] { posted = postMessageWait(hwnd, kMsgAdd, 999, 0, 5000ms); });
    std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(pumpMessage());
    t2.join();
    EXPECT_TRUE(posted);
    EXPECT_FALSE(postMessage(hwnd + 999, kMsgAdd, 0, 0));
}

TEST_F(QueueTest, QuitEndsGetMessageAfterEarlierPosts) {
    postMessage(hwnd, kMsgAdd, 1, 0);
    postQuitMessage(7);
    Message m;
    ASSERT_TRUE(getMessage(m));
    EXPECT_EQ(m.msg, kMsgAdd);
    dispatchMessage(m);
    EXPECT_FALSE(getMessage(m));
    EXPECT_EQ(m.msg, msg::quit);
    EXPECT_EQ(m.mp1, 7);
}

TEST_F(QueueTest, PeekWithoutRemoveLeavesTheMessage) {
    win::test::processPending();
    postMessage(hwnd, kMsgAdd, 5, 0);
    Message m;
    ASSERT_TRUE(peekMessage(m, 0, false));
    EXPECT_EQ(m.msg, kMsgAdd);
    EXPECT_EQ(queuedMessageCount(), 1);
    Hwnd other = makeWindow(0, 0, 0, 5, 5, 0);
    EXPECT_FALSE(peekMessage(m, other, true));
    ASSERT_TRUE(peekMessage(m, hwnd, true));
    EXPECT_EQ(queuedMessageCount(), 0);
}

TEST_F(QueueTest, NestedModalLoopReturnsWhenItsWindowCloses) {
    Hwnd owner = makeWindow(0, 0, 0, 100, 100);
    Hwnd dialog = makeWindow(0, 10, 10, 50, 50);
    bool ownerDisabledMeanwhile = false;
    // Closing is posted; a message in between sees the owner disabled.
    struct Probe {
        static MsgResult proc(Hwnd h, uint32_t m, MsgParam a, MsgParam b) {
            if (m == kMsgAdd) *reinterpret_cast<bool*>(a) = !isWindowEnabled(static_cast<Hwnd>(b));
            return recordingProc(h, m, a, b);
        }
    };
    subclassWindow(dialog, Probe::proc);
    postMessage(dialog, kMsgAdd, reinterpret_cast<MsgParam>(&ownerDisabledMeanwhile), static_cast<MsgParam>(owner));
    postMessage(dialog, msg::close, 0, 0);
    postMessage(hwnd, kMsgAdd, 0, 0); // stays for the outer loop
    runModalLoop(dialog, owner);
    EXPECT_TRUE(ownerDisabledMeanwhile);
    EXPECT_FALSE(isWindow(dialog));
    EXPECT_TRUE(isWindowEnabled(owner));
    EXPECT_EQ(queuedMessageCount(), 1);
}

TEST_F(QueueTest, ModalLoopEndsByDismissAndPassesQuitOn) {
    Hwnd dialog = makeWindow(0, 10, 10, 50, 50);
    struct Dismisser {
        static MsgResult proc(Hwnd h, uint32_t m, MsgParam a, MsgParam b) {
            if (m == kMsgAdd) dismissModal(h, 5);
            return recordingProc(h, m, a, b);
        }
    };
    subclassWindow(dialog, Dismisser::proc);
    postMessage(dialog, kMsgAdd, 0, 0);
    EXPECT_EQ(runModalLoop(dialog, 0), 5);
    EXPECT_TRUE(isWindow(dialog));
    postQuitMessage(3);
    EXPECT_EQ(runModalLoop(dialog, 0), 0);
    Message m;
    EXPECT_FALSE(getMessage(m)); // the quit is there again for the outer loop
    EXPECT_EQ(m.mp1, 3);
}

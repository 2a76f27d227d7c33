// The GUI thread's queue: posted messages (bounded), sends from other
// threads, translated input, then generated paint and timer messages.
#include "platform/win/queue.h"

#include <poll.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/win/input.h"
#include "platform/win/internal.h"
#include "platform/win/paint.h"

namespace win {

namespace {

constexpr uint32_t kInvalidateRequest = msg::firstInternal + 1;

using SpinClock = std::chrono::steady_clock;
// A thread that sends one message after another (the interpreter of a
// macro calls the program's functions thousands of times a second) meets
// the GUI thread without either of them sleeping: after a send the GUI
// thread looks for the next one this long before it sleeps, and the sender
// looks for the answer this long. Only with more than one processor to run
// on: on one, the other thread cannot run while one spins; and a side whose
// last kSpinMisses looks came to nothing (the other thread waits for a
// processor on a busy machine) sleeps at once, looking again only every
// kSpinProbe-th time.
constexpr auto kGuiSpin = std::chrono::microseconds(50);
constexpr auto kSenderSpin = std::chrono::microseconds(50);
constexpr unsigned kSpinMisses = 4;
constexpr unsigned kSpinProbe = 64;
// While sends come one after another (the last within kSendStream), each
// window they changed is painted again at most once every kPaintDeferral
// instead of between every two sends, where the paints would hold up the
// sender; a window's first paint does not wait.
constexpr auto kSendStream = std::chrono::milliseconds(5);
constexpr auto kPaintDeferral = std::chrono::milliseconds(30);

struct SendRequest {
    Hwnd hwnd = 0;
    uint32_t msg = 0;
    MsgParam mp1 = 0, mp2 = 0;
    MsgResult result = 0;
    // Set, after the result, under the queue's lock; read without it by a
    // sender that spins.
    std::atomic<bool> done{false};
};

struct ModalState {
    Hwnd hwnd = 0;
    bool done = false;
    MsgResult result = 0;
};

struct QueueState {
    std::mutex m;
    std::condition_variable room;
    std::condition_variable answered;
    std::deque<Message> posted;
    std::deque<SendRequest*> sends;
    bool open = false;
    bool quitPending = false;
    int32_t quitCode = 0;
    int wakeFd = -1;
    // Sends waiting, for a GUI thread that spins; the GUI thread sleeps in
    // poll (a send must wake it); whether spinning can pay (processors).
    std::atomic<int> sendCount{0};
    bool guiSleeping = false;
    bool spinning = false;
    SpinClock::time_point lastSend{}; // GUI thread only
    std::deque<Message> translated;   // input turned into messages, GUI thread only
    std::vector<ModalState*> modal;
};

QueueState& qs() {
    static QueueState q;
    return q;
}

bool matches(Hwnd hwnd, Hwnd filter) { return !filter || (hwnd && isDescendant(hwnd, filter)); }

// Whether the process may run on more than one processor.
bool hasSeveralProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return false;
    return CPU_COUNT(&set) > 1;
}

void relaxProcessor() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Whether a side looks before it sleeps. Its own thread only.
struct SpinHabit {
    unsigned misses = 0;
    unsigned skipped = 0;
    bool tryNow() {
        if (misses < kSpinMisses || ++skipped >= kSpinProbe) {
            skipped = 0;
            return true;
        }
        return false;
    }
    bool note(bool found) {
        misses = found ? 0 : misses + 1;
        return found;
    }
};

// Spins until `ready` or `limit` has passed; whether it became ready.
template <typename Ready>
bool spinUntil(Ready ready, SpinClock::duration limit) {
    const SpinClock::time_point end = SpinClock::now() + limit;
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (ready()) return true;
            relaxProcessor();
        }
        if (SpinClock::now() >= end) return ready();
    }
}

void runSends() {
    auto& q = qs();
    for (;;) {
        SendRequest* r = nullptr;
        {
            std::lock_guard lock(q.m);
            if (q.sends.empty()) return;
            r = q.sends.front();
            q.sends.pop_front();
            q.sendCount.fetch_sub(1, std::memory_order_relaxed);
        }
        MsgResult res = 0;
        if (windowOf(r->hwnd)) {
            res = callProc(r->hwnd, r->msg, r->mp1, r->mp2);
            // A window that died while its procedure ran answers like one
            // that died before: the sender must not trust an answer about it.
            if (!windowOf(r->hwnd)) res = 0;
        }
        {
            std::lock_guard lock(q.m);
            r->result = res;
            r->done.store(true, std::memory_order_release);
        }
        q.answered.notify_all();
        q.lastSend = SpinClock::now();
    }
}

bool takePosted(Message& m, Hwnd filter, bool remove) {
    auto& q = qs();
    std::lock_guard lock(q.m);
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
        if (!matches(it->hwnd, filter)) continue;
        m = *it;
        if (remove) {
            q.posted.erase(it);
            q.room.notify_all();
        }
        return true;
    }
    return false;
}

bool takeInput(Message& m, Hwnd filter, bool remove) {
    auto& q = qs();
    auto& raw = sys().input;
    // Raw input is translated one event at a time, only when nothing already
    // translated is wanted: a key typed after a click goes to the window the
    // click gave the focus to, as the user expects of typed-ahead input.
    while (true) {
        for (auto it = q.translated.begin(); it != q.translated.end(); ++it) {
            if (!matches(it->hwnd, filter)) continue;
            m = *it;
            if (remove) q.translated.erase(it);
            return true;
        }
        if (raw.empty()) return false;
        InputEvent e = raw.front();
        raw.pop_front();
        Message t;
        if (translateInput(e, t)) q.translated.push_back(t);
    }
}

// Whether paints wait: sends stream in.
bool paintsWait() { return SpinClock::now() - qs().lastSend < kSendStream; }

// The next message; input only `withInput`, else it stays queued; paints
// only `withPaints`, else only of windows not painted for kPaintDeferral.
bool nextMessage(Message& m, Hwnd filter, bool remove, bool withInput = true, bool withPaints = true) {
    auto& q = qs();
    auto& s = sys();
    if (s.presenter && s.presenter->readEvents) s.presenter->readEvents();
    runSends();
    if (takePosted(m, filter, remove)) return true;
    if (withInput && takeInput(m, filter, remove)) return true;
    {
        std::lock_guard lock(q.m);
        if (q.quitPending) {
            if (remove) q.quitPending = false;
            m = Message{0, msg::quit, q.quitCode, 0, currentTime(), sys().pointerPos};
            return true;
        }
    }
    const SpinClock::time_point now = SpinClock::now();
    if (Hwnd h = findWindowToPaint(filter, withPaints ? SpinClock::time_point::max() : now - kPaintDeferral)) {
        if (remove)
            if (Window* w = windowOf(h)) w->paintedAt = now;
        m = Message{h, msg::paint, 0, 0, currentTime(), sys().pointerPos};
        return true;
    }
    return takeDueTimer(m, filter, remove);
}

void presenterIdle() {
    auto& s = sys();
    if (s.presenter && s.presenter->idle) s.presenter->idle();
}

// Right after a send, the next one of the same thread is likely to come
// within moments: looked for without sleeping. Whether one came.
bool spinForNextSend() {
    auto& q = qs();
    static SpinHabit habit; // GUI thread only
    if (!q.spinning || SpinClock::now() - q.lastSend > kGuiSpin || !habit.tryNow()) return false;
    return habit.note(spinUntil([&q] { return q.sendCount.load(std::memory_order_relaxed) > 0; }, kGuiSpin));
}

// Sleeps until a message may be there: a send, a post, an event of the
// presenter, a due timer, or `paintDue` (-1: none).
void waitForWork(int paintDue) {
    auto& q = qs();
    auto& s = sys();
    {
        // A send that came after the last look is not missed: its sender
        // wakes the thread only once it is marked sleeping.
        std::lock_guard lock(q.m);
        if (!q.sends.empty()) return;
        q.guiSleeping = true;
    }
    pollfd fds[2];
    int n = 0;
    fds[n++] = {q.wakeFd, POLLIN, 0};
    int pfd = s.presenter && s.presenter->eventFd ? s.presenter->eventFd() : -1;
    if (pfd >= 0) fds[n++] = {pfd, POLLIN, 0};
    int timeout = msUntilNextTimer();
    if (paintDue >= 0 && (timeout < 0 || paintDue < timeout)) timeout = paintDue;
    poll(fds, static_cast<nfds_t>(n), timeout);
    {
        std::lock_guard lock(q.m);
        q.guiSleeping = false;
    }
    uint64_t count;
    if (fds[0].revents & POLLIN) (void)!read(q.wakeFd, &count, sizeof count);
    if (s.presenter && s.presenter->readEvents) s.presenter->readEvents();
}

bool enqueue(Hwnd hwnd, uint32_t msg, MsgParam mp1, MsgParam mp2, std::unique_lock<std::mutex>& lock) {
    auto& q = qs();
    if (!q.open || static_cast<int>(q.posted.size()) >= kQueueCapacity) return false;
    Message m{hwnd, msg, mp1, mp2, currentTime(), {}};
    if (isGuiThread()) m.pointer = sys().pointerPos;
    q.posted.push_back(m);
    lock.unlock();
    wakeGuiThread();
    return true;
}

} // namespace

void initQueue() {
    auto& q = qs();
    std::lock_guard lock(q.m);
    q.posted.clear();
    q.translated.clear();
    q.quitPending = false;
    q.open = true;
    q.guiSleeping = false;
    q.spinning = hasSeveralProcessors();
    if (q.wakeFd < 0) q.wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

void termQueue() {
    auto& q = qs();
    {
        std::lock_guard lock(q.m);
        q.open = false;
        for (SendRequest* r : q.sends) {
            r->result = 0;
            r->done.store(true, std::memory_order_release);
        }
        q.sends.clear();
        q.sendCount.store(0, std::memory_order_relaxed);
        q.posted.clear();
        q.translated.clear();
        q.quitPending = false;
    }
    q.answered.notify_all();
    q.room.notify_all();
}

void wakeGuiThread() {
    uint64_t one = 1;
    int fd = qs().wakeFd;
    if (fd >= 0) (void)!write(fd, &one, sizeof one);
}

bool postMessage(Hwnd hwnd, uint32_t msg, MsgParam mp1, MsgParam mp2) {
    if (hwnd && !isWindow(hwnd)) return false;
    std::unique_lock lock(qs().m);
    return enqueue(hwnd, msg, mp1, mp2, lock);
}

bool postMessageWait(Hwnd hwnd, uint32_t msg, MsgParam mp1, MsgParam mp2, std::chrono::milliseconds patience) {
    if (hwnd && !isWindow(hwnd)) return false;
    auto& q = qs();
    std::unique_lock lock(q.m);
    if (!isGuiThread())
        q.room.wait_for(lock, patience, [&] { return !q.open || static_cast<int>(q.posted.size()) < kQueueCapacity; });
    return enqueue(hwnd, msg, mp1, mp2, lock);
}

int queuedMessageCount() {
    std::lock_guard lock(qs().m);
    return static_cast<int>(qs().posted.size());
}

bool hasPendingInput() {
    for (const InputEvent& e : sys().input)
        if (e.kind == InputKind::keyDown || e.kind == InputKind::buttonDown) return true;
    for (const Message& m : qs().translated) {
        if (m.msg == msg::character && !(lowUShort(m.mp1) & kc::keyUp)) return true;
        if (m.msg >= msg::button1Down && m.msg <= msg::button3DblClk && (m.msg - msg::button1Down) % 3 != 1)
            return true;
    }
    return false;
}

int pendingSendCount() {
    std::lock_guard lock(qs().m);
    return static_cast<int>(qs().sends.size());
}

MsgResult sendMessage(Hwnd hwnd, uint32_t msg, MsgParam mp1, MsgParam mp2) {
    if (isGuiThread()) return callProc(hwnd, msg, mp1, mp2);
    if (!isWindow(hwnd)) return 0;
    auto& q = qs();
    SendRequest req;
    req.hwnd = hwnd;
    req.msg = msg;
    req.mp1 = mp1;
    req.mp2 = mp2;
    std::unique_lock lock(q.m);
    if (!q.open) return 0;
    q.sends.push_back(&req);
    q.sendCount.fetch_add(1, std::memory_order_relaxed);
    const bool wake = q.guiSleeping;
    const bool spin = q.spinning;
    lock.unlock();
    // A GUI thread that is awake takes the send before it sleeps.
    if (wake) wakeGuiThread();
    const auto answered = [&req] { return req.done.load(std::memory_order_acquire); };
    // The GUI thread touches the request no more once it is answered.
    thread_local SpinHabit habit;
    if (spin && habit.tryNow()) {
        if (habit.note(spinUntil(answered, kSenderSpin))) return req.result;
    }
    lock.lock();
    q.answered.wait(lock, answered);
    return req.result;
}

void postQuitMessage(int32_t code) {
    {
        std::lock_guard lock(qs().m);
        qs().quitPending = true;
        qs().quitCode = code;
    }
    wakeGuiThread();
}

namespace {

bool waitForMessage(Message& m, bool withInput) {
    if (!isGuiThread()) {
        m = Message{0, msg::quit, 0, 0, 0, {}};
        return false;
    }
    for (;;) {
        const bool paintLater = paintsWait();
        if (nextMessage(m, 0, true, withInput, !paintLater)) return m.msg != msg::quit;
        presentDamage();
        presenterIdle();
        if (spinForNextSend()) continue;
        // A window whose paint waits is painted within kPaintDeferral.
        const int paintDue = paintLater && sys().paintPending ? static_cast<int>(kPaintDeferral.count()) : -1;
        waitForWork(paintDue);
    }
}

} // namespace

bool getMessage(Message& m) { return waitForMessage(m, true); }

bool getMessageLeavingInput(Message& m) { return waitForMessage(m, false); }

bool peekMessage(Message& m, Hwnd hwndFilter, bool remove) {
    return isGuiThread() && nextMessage(m, hwndFilter, remove);
}

MsgResult dispatchMessage(const Message& m) {
    if (m.msg == kInvalidateRequest) {
        Bounds b{lowShort(m.mp1), highShort(m.mp1), lowShort(m.mp1) + lowShort(m.mp2),
                 highShort(m.mp1) + highShort(m.mp2)};
        return invalidateRect(m.hwnd, gpi::isEmpty(b) ? nullptr : &b, false);
    }
    if (!m.hwnd) return 0;
    return callProc(m.hwnd, m.msg, m.mp1, m.mp2);
}

bool pumpMessage() {
    Message m;
    if (!isGuiThread()) return false;
    if (!nextMessage(m, 0, true)) {
        presentDamage();
        presenterIdle();
        return false;
    }
    if (m.msg == msg::quit) {
        postQuitMessage(static_cast<int32_t>(m.mp1));
        return false;
    }
    dispatchMessage(m);
    return true;
}

void runMessageLoop() {
    Message m;
    while (getMessage(m)) dispatchMessage(m);
}

bool postInvalidateRect(Hwnd hwnd, const Bounds* rect) {
    Bounds b = rect ? *rect : Bounds{};
    MsgParam mp1 = makeParam(b.left, b.bottom);
    MsgParam mp2 = rect ? makeParam(gpi::widthOf(b), gpi::heightOf(b)) : 0;
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (!isWindow(hwnd)) return false;
        if (postMessageWait(hwnd, kInvalidateRequest, mp1, mp2, std::chrono::milliseconds(10))) return true;
    }
    return false;
}

MsgResult runModalLoop(Hwnd hwnd, Hwnd owner) {
    auto& q = qs();
    if (!windowOf(hwnd)) return 0;
    bool disabledOwner = false;
    if (owner && isWindowEnabled(owner)) {
        enableWindow(owner, false);
        disabledOwner = true;
    }
    ModalState st{hwnd, false, 0};
    q.modal.push_back(&st);
    Message m;
    while (!st.done && windowOf(hwnd)) {
        if (!getMessage(m)) {
            postQuitMessage(static_cast<int32_t>(m.mp1));
            break;
        }
        dispatchMessage(m);
    }
    std::erase(q.modal, &st);
    if (disabledOwner && windowOf(owner)) {
        enableWindow(owner, true);
        if (isWindowVisible(owner)) setActiveWindow(owner);
    }
    return st.result;
}

bool dismissModal(Hwnd hwnd, MsgResult result) {
    for (ModalState* st : qs().modal) {
        if (st->hwnd != hwnd || st->done) continue;
        st->done = true;
        st->result = result;
        return true;
    }
    return false;
}

} // namespace win

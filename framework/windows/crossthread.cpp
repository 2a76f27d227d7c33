// Calls into window handlers from any thread, and the private messages with
// which the window procedures serve them in the GUI thread.
#include "framework/windows/crossthread.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "framework/windows/canvas.h"
#include "framework/windows/windowstate.h"
#include "platform/win/paint.h"
#include "platform/win/queue.h"
#include "platform/win/window.h"

namespace {

// One cross-thread call, in the calling thread's storage.
struct QplCallBlock {
    int32_t msg;
    intptr_t mp1;
    intptr_t mp2;
    bool done;
    int32_t result;
    win::Hwnd frame;
    void* boxRequest; // message boxes (0x1002): the request block
};

// Guards the tables below and every QplCallBlock's done and result.
// Global: calls cross from any thread to the one GUI thread; the tables of
// calls under way are the program's, guarded by this mutex.
std::mutex callMutex;
std::condition_variable callDone;
// Records that live, with their frames: other threads may only reach a record
// through this table, since the GUI thread frees records at any time.
std::unordered_map<const QplWindow*, win::Hwnd> liveFrames;
// Calls posted and not yet taken by the GUI thread. A caller that gives up
// removes its block here, so the GUI thread never touches it afterwards.
std::unordered_set<QplCallBlock*> pendingCalls;
// Global: the GUI thread's last active window, one for the program.
const QplWindow* lastActiveWindow = nullptr;

constexpr auto kPollInterval = std::chrono::milliseconds(20);

win::Hwnd liveFrameOf(const QplWindow* w) {
    std::lock_guard lock(callMutex);
    auto it = liveFrames.find(w);
    return it == liveFrames.end() ? 0 : it->second;
}

bool postWithPatience(win::Hwnd frame, uint32_t msg, intptr_t mp1, intptr_t mp2) {
    if (win::postMessageWait(frame, msg, mp1, mp2, std::chrono::milliseconds(kPostPatienceMs))) return true;
    if (win::isWindow(frame))
        std::fprintf(stderr, "qavo: message %u was dropped: the message queue stayed full\n", msg);
    return false;
}

int32_t callHandler(QplWindow* w, int32_t msg, intptr_t mp1, intptr_t mp2) {
    QplWindowHandler h = w->overrideHandler ? w->overrideHandler : w->handler;
    return h ? h(w, msg, mp1, mp2) : 0;
}

// Carries a call (or a box request) into the GUI thread and waits for its
// answer; `failed` when the window goes first or the post cannot be queued.
int32_t callThroughGuiThread(QplWindow* w, uint32_t privateMsg, QplCallBlock& block, int32_t failed) {
    win::Hwnd frame = liveFrameOf(w);
    if (!frame) return failed;
    block.frame = frame;
    {
        std::lock_guard lock(callMutex);
        pendingCalls.insert(&block);
    }
    if (!postWithPatience(frame, privateMsg, reinterpret_cast<intptr_t>(w), reinterpret_cast<intptr_t>(&block))) {
        std::lock_guard lock(callMutex);
        pendingCalls.erase(&block);
        return failed;
    }
    std::unique_lock lock(callMutex);
    while (!block.done) {
        callDone.wait_for(lock, kPollInterval);
        if (block.done) break;
        // The window died before the GUI thread took the call: nobody will answer.
        bool gone = liveFrames.find(w) == liveFrames.end() || !win::isWindow(frame);
        if (gone && pendingCalls.count(&block)) {
            pendingCalls.erase(&block);
            return failed;
        }
    }
    return block.result;
}

int32_t sendFromOtherThread(QplWindow* w, int32_t msg, intptr_t mp1, intptr_t mp2) {
    QplCallBlock block{msg, mp1, mp2, false, 0, 0, nullptr};
    return callThroughGuiThread(w, qplprivate::call, block, 0);
}

// GUI thread: runs a call of another thread and wakes it.
void serveCall(QplWindow* w, win::Hwnd frame, intptr_t mp2) {
    auto* block = reinterpret_cast<QplCallBlock*>(mp2);
    QplCallBlock call;
    {
        std::lock_guard lock(callMutex);
        if (!pendingCalls.count(block) || block->frame != frame) return;
        pendingCalls.erase(block);
        call = *block;
    }
    int32_t result = 0;
    if (call.boxRequest)
        answerMessageBoxRequest(call.boxRequest, &result);
    else
        result = sendWindowMessage(w, call.msg, call.mp1, call.mp2);
    {
        std::lock_guard lock(callMutex);
        block->result = result;
        block->done = true;
    }
    callDone.notify_all();
}

} // namespace

void noteWindowLive(const QplWindow* w) {
    std::lock_guard lock(callMutex);
    liveFrames[w] = w->frameHwnd;
}

void noteWindowGone(const QplWindow* w) {
    {
        std::lock_guard lock(callMutex);
        liveFrames.erase(w);
        if (lastActiveWindow == w) lastActiveWindow = nullptr;
    }
    callDone.notify_all();
}

void noteLastActive(QplWindow* w) {
    std::lock_guard lock(callMutex);
    lastActiveWindow = w;
}

QplWindow* lastActiveForOtherThreads() {
    std::lock_guard lock(callMutex);
    return const_cast<QplWindow*>(lastActiveWindow);
}

int32_t askGuiThreadForBox(QplWindow* w, void* request) {
    QplCallBlock block{0, 0, 0, false, 0, 0, request};
    return callThroughGuiThread(w, qplprivate::messageBox, block, -1);
}

int32_t sendWindowMessage(QplWindow* w, int32_t msg, intptr_t mp1, intptr_t mp2) {
    if (!w) return 0;
    if (isGuiThread()) return callHandler(w, msg, mp1, mp2);
    return sendFromOtherThread(w, msg, mp1, mp2);
}

int32_t postWindowMessage(QplWindow* w, int32_t msg, intptr_t mp1, intptr_t mp2) {
    if (!w || msg < 0 || msg > static_cast<int32_t>(qplprivate::lastPosted - qplprivate::firstPosted)) return 0;
    win::Hwnd frame = isGuiThread() ? w->frameHwnd : liveFrameOf(w);
    if (frame) postWithPatience(frame, qplprivate::firstPosted + static_cast<uint32_t>(msg), mp1, mp2);
    return 0;
}

void postInvalidateWindow(QplWindow* w, const Rect* rect) {
    // Another thread may hold a record that the GUI thread has just freed: it
    // reaches the frame only through the table of live records.
    win::Hwnd frame = !w ? 0 : isGuiThread() ? w->frameHwnd : liveFrameOf(w);
    if (!frame) return;
    Rect r = rect ? *rect : Rect{0, 0, 0, 0};
    postWithPatience(frame, qplprivate::invalidate, win::makeParam(r.x, r.y), win::makeParam(r.w, r.h));
}

bool handlePrivateMessage(QplWindow* w, uint32_t msg, win::MsgParam mp1, win::MsgParam mp2, win::MsgResult& result) {
    result = 0;
    if (msg >= qplprivate::firstPosted && msg <= qplprivate::lastPosted) {
        sendWindowMessage(w, static_cast<int32_t>(msg - qplprivate::firstPosted), mp1, mp2);
        return true;
    }
    switch (msg) {
        case qplprivate::call: serveCall(w, w->frameHwnd, mp2); return true;
        case qplprivate::invalidate: {
            Rect r{win::lowShort(mp1), win::highShort(mp1), win::lowShort(mp2), win::highShort(mp2)};
            invalidateWindow(w, r.w == 0 && r.h == 0 ? nullptr : &r);
            return true;
        }
        case qplprivate::messageBox: serveCall(w, w->frameHwnd, mp2); return true;
        default: return false;
    }
}

// The pipe server's threads, sessions and window handles.
#include "automation/pipeserver.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include "automation/pipecommands.h"
#include "framework/base/threads.h"
#include "framework/files/pipes.h"
#include "framework/resources/reslib.h"
#include "framework/windows/crossthread.h"
#include "framework/windows/jobs.h"
#include "framework/windows/undolist.h"
#include "framework/windows/window.h"
#include "framework/windows/windowlist.h"
#include "graph/model/graphdocument.h"
#include "platform/win/queue.h"
#include "resources/stringids.h"
#include "table/tablewindowops.h"

namespace {

// Listening threads do little but wait; the sanitizer builds need room.
constexpr int32_t kListenerStack = 256 * 1024;
// How long the stop waits for the listening threads before it leaves their
// records alone.
constexpr auto kStopPatience = std::chrono::seconds(20);
// Failed waits for a client before a listening thread gives up.
constexpr int kAcceptRetries = 100;
// The first piece of a payload's buffer, which then doubles as bytes come.
constexpr size_t kFirstPayloadPiece = size_t{64} << 10;

struct PipeServerState {
    std::mutex lock; // guards everything below but the handle tables
    std::condition_variable changed;
    // The session records of the open connections by session id; ids count
    // up from 1 and are not given twice while the server runs.
    std::unordered_map<int32_t, std::unique_ptr<PipeServerSession>> sessions;
    int32_t nextSessionId = 1;
    int32_t idleTimeoutMs = kDefaultPipeIdleTimeoutMs;
    int32_t requestTimeoutMs = kPipeRequestTimeoutMs;
    int32_t threads = 0; // listening threads started and not yet ended
    int32_t callsInFlight = 0;
    // An instance of the pipe that takes no client: it holds the name and
    // keeps the socket listening from the start to the stop, so that a
    // client finds the pipe open between one accept and the next instance.
    int32_t keeper = 0;
    bool waiting = false; // a thread waits (or is starting to wait) for a client
    bool running = false;
    bool stopping = false;
    QplWindow* mainWindow = nullptr;
    std::string jobName;
    // Requests of different connections run one after another.
    std::mutex requestLock;
    // Window handles (main thread only).
    std::unordered_map<int32_t, QplWindow*> windows;
    std::unordered_map<const QplWindow*, int32_t> handles;
    int32_t nextHandle = 1;
    // A session closed the last visible document window (main thread only).
    bool programEndDeferred = false;
};
// Global: the program has one pipe server, reached from its listening threads
// and from the main thread.
PipeServerState server;

constexpr PipeServerHostOps kNoHostOps{};
// Global: the host's table, installed at start-up.
const PipeServerHostOps* hostOps = &kNoHostOps;

void servePipeClient(void*);

// Global: the bytes held by the payload buffers of every connection, against
// kPipePayloadBudget.
std::atomic<size_t> payloadBytes{0};

// The part of the budget one payload holds, given back with it.
struct PayloadCharge {
    size_t bytes = 0;
    PayloadCharge() = default;
    PayloadCharge(const PayloadCharge&) = delete;
    PayloadCharge& operator=(const PayloadCharge&) = delete;
    ~PayloadCharge() { payloadBytes -= bytes; }
    // Takes `more` bytes of the budget; false when it has not that many.
    bool take(size_t more) {
        size_t held = payloadBytes.load();
        do {
            if (more > kPipePayloadBudget - held) return false;
        } while (!payloadBytes.compare_exchange_weak(held, held + more));
        bytes += more;
        return true;
    }
};

// Reads a payload of `length` bytes as they come: the buffer grows (from
// kFirstPayloadPiece, doubling) only when the bytes read have filled it, each
// growth charged to the budget. 1 when read, 0 when the connection ended, -1
// when the budget (or memory) has no room for the next piece.
int readPayload(int32_t pipe, uint32_t length, std::vector<uint8_t>& out, PayloadCharge& charge) {
    size_t got = 0;
    while (got < length) {
        if (got == out.size()) {
            const size_t want = std::min<size_t>(length, std::max(kFirstPayloadPiece, 2 * out.size()));
            const size_t before = out.capacity();
            if (want > before && !charge.take(want - before)) return -1;
            try {
                out.reserve(want);
                out.resize(want);
            } catch (const std::bad_alloc&) {
                return -1;
            }
        }
        const size_t piece = out.size() - got;
        if (!readPipe(&pipe, out.data() + got, static_cast<uint32_t>(piece))) return 0;
        got += piece;
    }
    return 1;
}

// The record of a session id, or null; under the server's lock.
PipeServerSession* sessionOf(int32_t id) {
    auto it = server.sessions.find(id);
    return it == server.sessions.end() ? nullptr : it->second.get();
}

// The connections being served (a client accepted, its pipe open); under the
// server's lock.
int32_t countLiveConnections() {
    int32_t live = 0;
    for (const auto& [id, s] : server.sessions)
        if ((s->flags & pipesession::serving) && s->pipe) ++live;
    return live;
}

// The connection that makes room for a newcomer, or null: first the one
// that has waited longest without beginning a session (a client that never
// sends, or trickles its first request), then the idle one of the newest
// begun session, so that a script's long-held session is ended last. A
// connection in the middle of a request of a begun session is never
// ended. Under the server's lock.
PipeServerSession* chooseConnectionToEnd(const PipeServerSession* newcomer) {
    PipeServerSession* unbegun = nullptr;
    PipeServerSession* newestIdle = nullptr;
    for (auto& [id, s] : server.sessions) {
        if (s.get() == newcomer || !s->pipe || !(s->flags & pipesession::serving)) continue;
        if (!s->begun) {
            if (!unbegun || s->connectedSince < unbegun->connectedSince) unbegun = s.get();
        } else if (s->idle && (!newestIdle || s->idleSince > newestIdle->idleSince)) {
            newestIdle = s.get();
        }
    }
    return unbegun ? unbegun : newestIdle;
}

// Ends one connection to make room for `newcomer` (its thread sees its pipe
// closed and ends); false when none may be ended. Under the server's lock.
bool makeRoomFor(const PipeServerSession* newcomer) {
    PipeServerSession* chosen = chooseConnectionToEnd(newcomer);
    if (!chosen) return false;
    closePipe(&chosen->pipe);
    chosen->pipe = 0;
    chosen->idle = false;
    return true;
}

// Starts a thread to wait for the next client unless one waits or the server
// stops. A thread waits whatever the number of connections: the bound is
// kept after the accept. False when no thread could be started (the caller
// must then wait for the next client itself).
bool startNextListener() {
    {
        std::lock_guard guard(server.lock);
        if (server.stopping || server.waiting) return true;
        server.waiting = true;
        ++server.threads;
    }
    if (startJob(server.jobName.c_str(), servePipeClient, kListenerStack, nullptr, jobflag::mayAbandon) > 0)
        return true;
    std::lock_guard guard(server.lock);
    server.waiting = false;
    --server.threads;
    server.changed.notify_all();
    return false;
}

void finishThread() {
    endJob(getThreadId());
    std::lock_guard guard(server.lock);
    --server.threads;
    server.changed.notify_all();
}

// Runs a request in the main thread; false when it could not run (the main
// window is gone, the server stops).
bool runInMainThread(int16_t command, PipeCommandCall& call) {
    std::lock_guard request(server.requestLock);
    QplWindow* main = nullptr;
    {
        std::lock_guard guard(server.lock);
        if (server.stopping) return false;
        ++server.callsInFlight;
        main = server.mainWindow;
    }
    const int32_t ran = sendWindowMessage(main, qplmsg::remoteCommand, command, reinterpret_cast<intptr_t>(&call));
    std::lock_guard guard(server.lock);
    --server.callsInFlight;
    return ran == 1 && !server.stopping;
}

// Waits while a pick is pending; sends a picked name and reads the client's
// acknowledgement. False when the connection is to end.
bool deliverPick(PipeServerSession* s, int32_t pipe) {
    std::string name;
    {
        std::unique_lock guard(server.lock);
        server.changed.wait(guard, [&] { return !s->pickPending || s->pickReady || server.stopping; });
        if (server.stopping) return false;
        if (!s->pickReady) return true;
        name = std::move(s->pickedName);
        s->pickReady = false;
    }
    int32_t ack = 0;
    setPipeLimits(&pipe, kPipeRequestTimeoutMs, kMaxPipePayload);
    return writePipeInt32(&pipe, static_cast<int32_t>(name.size())) &&
           writePipe(&pipe, name.data(), static_cast<int32_t>(name.size())) && readPipeInt32(&pipe, &ack);
}

// Reads and runs requests until the connection or the session ends.
void serveRequests(PipeServerSession* s, int32_t id, int32_t pipe) {
    for (;;) {
        if (!deliverPick(s, pipe)) return;
        uint8_t head[kPipeHeaderSize];
        // Between requests a client may stay silent for the idle time-out
        // (less when the connections reach their bound and a new client
        // comes); inside one it has the pipe's time-out.
        int32_t idleMs = 0, requestMs = 0;
        {
            std::lock_guard guard(server.lock);
            if (server.stopping || !s->pipe) return;
            s->idle = true;
            s->inRequest = false;
            s->idleSince = std::chrono::steady_clock::now();
            idleMs = server.idleTimeoutMs;
            requestMs = server.requestTimeoutMs;
        }
        setPipeLimits(&pipe, idleMs, kMaxPipePayload);
        const bool woke = readPipe(&pipe, head, 1) != 0;
        {
            std::lock_guard guard(server.lock);
            s->idle = false;
            s->inRequest = woke;
        }
        if (!woke) return;
        // The whole request, however its bytes trickle in, has the pipe's
        // time-out: a deadline, not a wait for each read.
        setPipeLimits(&pipe, requestMs, kMaxPipePayload);
        setPipeDeadline(&pipe, requestMs);
        if (!readPipe(&pipe, head + 1, kPipeHeaderSize - 1)) return;
        const PipeRequestHeader header = decodePipeHeader(head);
        if (header.command < 0 || header.command > pipecmd::last) {
            // Unknown commands are passed over unanswered.
            if (header.length > kMaxPipePayload || !skipPipeBytes(&pipe, static_cast<int32_t>(header.length))) return;
            setPipeDeadline(&pipe, 0);
            continue;
        }
        if (header.length > kMaxPipePayload) {
            writePipeInt32(&pipe, pipereply::noMemory);
            return;
        }
        std::vector<uint8_t> payload;
        PayloadCharge charge;
        const int read = readPayload(pipe, header.length, payload, charge);
        if (read < 0) writePipeInt32(&pipe, pipereply::noMemory);
        if (read <= 0) return;
        setPipeDeadline(&pipe, 0);
        if (header.command == pipecmd::beginSession) {
            // Begun before the client hears so: its next request is a
            // begun session's.
            {
                std::lock_guard guard(server.lock);
                s->begun = true;
            }
            if (!writePipeInt32(&pipe, id)) return;
            continue;
        }
        PipeCommandCall call;
        call.sessionId = id;
        call.payload.bytes = payload;
        if (!runInMainThread(header.command, call)) return;
        if (header.command == pipecmd::endSession) return;
        if (!call.reply.empty() && !writePipe(&pipe, call.reply.data(), static_cast<int32_t>(call.reply.size())))
            return;
    }
}

// What one turn of a listening thread did with its client.
enum class ListenTurn {
    done,        // the client was served or refused; a listener waits
    listenAgain, // no other thread could take over the listening: this one does
    stop,        // the server stops, or no instance could be made
};

// Ends a session's connection that the main thread has not ended, and
// forgets its record.
void closeConnection(PipeServerSession* s, int32_t id, bool served) {
    if (served) {
        // A connection that ends without command 1 ends its session all the
        // same: its windows go back to the user.
        bool ended = false;
        {
            std::lock_guard guard(server.lock);
            ended = s->ended || server.stopping;
        }
        if (!ended) {
            PipeCommandCall call;
            call.sessionId = id;
            runInMainThread(pipecmd::endSession, call);
        }
    }
    std::lock_guard guard(server.lock);
    if (s->pipe) {
        connectPipe(&s->pipe, 0);
        closePipe(&s->pipe);
        s->pipe = 0;
    }
    // The record goes with its connection (the stop frees what is left).
    if (!server.stopping) server.sessions.erase(id);
}

// Waits for one client on a new instance of the pipe and serves it, or
// refuses it with an answer (no room, or no thread to wait for the next
// client meanwhile).
ListenTurn listenOnce() {
    auto record = std::make_unique<PipeServerSession>();
    record->threadId = getThreadId();
    record->flags = pipesession::connected;
    int32_t pipe = 0;
    // The keeper holds the name, so the instance joins its socket.
    if (!createPipe(&pipe, kPipeName, kPipeRequestTimeoutMs)) {
        std::lock_guard guard(server.lock);
        server.waiting = false;
        return ListenTurn::stop;
    }
    PipeServerSession* s = record.get();
    int32_t id = 0;
    {
        std::lock_guard guard(server.lock);
        if (!server.stopping) {
            record->pipe = pipe;
            id = server.nextSessionId;
            // Ids wrap after 2^31 connections, passing over ids still open.
            do {
                server.nextSessionId = server.nextSessionId == INT32_MAX ? 1 : server.nextSessionId + 1;
            } while (server.sessions.count(server.nextSessionId));
            server.sessions.emplace(id, std::move(record));
        }
    }
    if (!id) {
        closePipe(&pipe);
        std::lock_guard guard(server.lock);
        server.waiting = false;
        return ListenTurn::stop;
    }
    bool accepted = false;
    for (int attempt = 0; attempt < kAcceptRetries && !accepted; ++attempt) {
        accepted = connectPipe(&pipe, 1) != 0;
        std::lock_guard guard(server.lock);
        if (server.stopping || !s->pipe) break;
    }
    bool room = false;
    {
        std::lock_guard guard(server.lock);
        server.waiting = false;
        s->connectedSince = std::chrono::steady_clock::now();
        // Over the bound a connection makes room (chooseConnectionToEnd);
        // when none may go, the newcomer is refused.
        accepted = accepted && !server.stopping && s->pipe;
        room = accepted && (countLiveConnections() < kMaxPipeConnections || makeRoomFor(s));
        if (room) s->flags |= pipesession::serving;
    }
    // Someone must wait for the next client while this one is served: a
    // thread that cannot be started leaves it to this one, which refuses
    // its client with an answer rather than leave the pipe unheard.
    const bool relieved = startNextListener();
    if (accepted && (!room || !relieved)) {
        setPipeLimits(&pipe, kPipeRequestTimeoutMs, kMaxPipePayload);
        writePipeInt32(&pipe, pipereply::noMemory);
    }
    const bool serve = room && relieved;
    if (serve) serveRequests(s, id, pipe);
    closeConnection(s, id, serve);
    if (!relieved) return ListenTurn::listenAgain;
    return startNextListener() ? ListenTurn::done : ListenTurn::listenAgain;
}

// Takes over the waiting for the next client, unless another thread waits
// already or the server stops.
bool takeOverListening() {
    std::lock_guard guard(server.lock);
    if (server.stopping || server.waiting) return false;
    server.waiting = true;
    return true;
}

// The body of every listening thread.
void servePipeClient(void*) {
    while (listenOnce() == ListenTurn::listenAgain && takeOverListening()) {}
    finishThread();
}

bool isOpenWindow(const QplWindow* w) {
    for (int16_t i = 0; QplWindow* open = getWindowAt(i); ++i)
        if (open == w) return true;
    return false;
}

// Runs the cross-thread calls queued for the main thread while the stop
// waits for the threads that made them.
void answerQueuedCalls() {
    win::Message m{};
    for (int i = 0; i < 64 && win::peekMessage(m, 0, true); ++i) win::dispatchMessage(m);
}

} // namespace

void setPipeServerHostOps(const PipeServerHostOps* ops) { hostOps = ops ? ops : &kNoHostOps; }

int16_t startPipeServer() {
    {
        std::lock_guard guard(server.lock);
        if (server.running) return 1;
        server.sessions.clear();
        server.nextSessionId = 1;
        server.mainWindow = getMainWindow();
        const char* name = getResString(ids::graph::pipeSessionJob);
        server.jobName = name ? name : "";
        server.stopping = false;
        server.running = true;
        server.waiting = false;
        server.programEndDeferred = false;
        // The name is claimed at once: a name another program holds fails
        // the start.
        server.keeper = 0;
        if (!createPipe(&server.keeper, kPipeName, kPipeRequestTimeoutMs)) {
            server.keeper = 0;
            server.running = false;
            return 0;
        }
    }
    startNextListener();
    std::lock_guard guard(server.lock);
    if (server.threads > 0) return 1;
    closePipe(&server.keeper);
    server.keeper = 0;
    server.sessions.clear();
    server.running = false;
    return 0;
}

void stopPipeServer() {
    {
        std::lock_guard guard(server.lock);
        if (!server.running) return;
        server.stopping = true;
        for (auto& [id, s] : server.sessions)
            if (s->pipe) {
                closePipe(&s->pipe);
                s->pipe = 0;
            }
        server.changed.notify_all();
    }
    // Threads may wait in a call to the main thread: answer it (it runs
    // nothing now) until every thread has ended.
    const auto deadline = std::chrono::steady_clock::now() + kStopPatience;
    bool allEnded = false;
    for (;;) {
        {
            std::unique_lock guard(server.lock);
            server.changed.wait_for(guard, std::chrono::milliseconds(10), [] { return server.threads == 0; });
            allEnded = server.threads == 0;
            if (allEnded || std::chrono::steady_clock::now() > deadline) break;
            if (server.callsInFlight == 0) continue;
        }
        answerQueuedCalls();
    }
    std::lock_guard guard(server.lock);
    // Threads that outlived the wait keep their records.
    if (allEnded)
        server.sessions.clear();
    else
        for (auto& [id, s] : server.sessions) static_cast<void>(s.release());
    server.sessions.clear();
    server.windows.clear();
    server.handles.clear();
    if (server.keeper) closePipe(&server.keeper);
    server.keeper = 0;
    server.running = false;
}

int32_t runPipeCommand(intptr_t command, intptr_t callAddress) {
    auto* call = reinterpret_cast<PipeCommandCall*>(callAddress);
    {
        std::lock_guard guard(server.lock);
        if (server.stopping || !call) return 1;
    }
    // Nobody sits at the screen for the client: a formula error is the
    // request's answer instead of a box.
    FormulaErrorCatch formulaErrors;
    dispatchPipeCommand(static_cast<int16_t>(command), *call);
    if (formulaErrors.errorCode) replyPipe(*call, pipereply::formulaError);
    return 1;
}

PipeServerSession* findPipeSession(int32_t id) {
    std::lock_guard guard(server.lock);
    return sessionOf(id);
}

void markPickPending(int32_t id) {
    std::lock_guard guard(server.lock);
    PipeServerSession* s = sessionOf(id);
    if (!s) return;
    s->pickPending = true;
    s->pickReady = false;
}

int16_t sendPickedObjectName(GraphDocument* d, const char* name) {
    if (!d || !d->frameWindow || d->frameWindow->ownerTag <= 0) return 0;
    // An empty name is never sent: the client could not acknowledge it.
    if (!name || !*name) return 0;
    std::lock_guard guard(server.lock);
    PipeServerSession* s = sessionOf(d->frameWindow->ownerTag);
    if (!s) return 0;
    if (!s->pickPending) return 1;
    s->pickedName = name;
    s->pickPending = false;
    s->pickReady = true;
    server.changed.notify_all();
    return 1;
}

bool isAnySessionConnected() {
    std::lock_guard guard(server.lock);
    for (const auto& [id, s] : server.sessions)
        if ((s->flags & pipesession::serving) && !s->ended) return true;
    return false;
}

void endPipeSession(int32_t id) {
    {
        std::lock_guard guard(server.lock);
        PipeServerSession* s = sessionOf(id);
        if (!s) return;
        s->ended = true;
        s->pickPending = false;
        s->flags &= static_cast<uint8_t>(~pipesession::connected);
    }
    for (int16_t i = 0; QplWindow* w = getWindowAt(i); ++i)
        if (w->ownerTag == id) {
            w->ownerTag = 0;
            updateWindowMenus(w);
        }
}

int16_t isUnattendedProgram() { return hostOps->isUnattendedStart ? hostOps->isUnattendedStart() : 0; }

int32_t handleOfWindow(QplWindow* w) {
    if (auto it = server.handles.find(w); it != server.handles.end()) {
        server.windows[it->second] = w;
        return it->second;
    }
    const int32_t h = server.nextHandle++;
    if (server.nextHandle <= 0) server.nextHandle = 1;
    server.handles[w] = h;
    server.windows[h] = w;
    return h;
}

QplWindow* findHandleWindow(int32_t handle) {
    auto it = server.windows.find(handle);
    if (it == server.windows.end()) return nullptr;
    QplWindow* w = it->second;
    if (!isOpenWindow(w)) {
        server.handles.erase(w);
        server.windows.erase(it);
        return nullptr;
    }
    return w;
}

QplWindow* sessionWindow(int32_t handle, int32_t sessionId) {
    QplWindow* w = findHandleWindow(handle);
    return w && w->ownerTag == sessionId ? w : nullptr;
}

int32_t giveWindowToSession(QplWindow* w, int32_t sessionId) {
    w->ownerTag = sessionId;
    clearUndoList(w);
    updateWindowMenus(w);
    return handleOfWindow(w);
}

void deferProgramEnd() { server.programEndDeferred = true; }
bool isProgramEndDeferred() { return server.programEndDeferred; }

void setPipeRequestTimeout(int32_t ms) {
    std::lock_guard guard(server.lock);
    server.requestTimeoutMs = ms > 0 ? ms : kPipeRequestTimeoutMs;
}

int32_t countPipeThreads() {
    std::lock_guard guard(server.lock);
    return server.threads;
}

int32_t countPipeSessions() {
    std::lock_guard guard(server.lock);
    return static_cast<int32_t>(server.sessions.size());
}

size_t countPipePayloadBytes() { return payloadBytes.load(); }

int32_t countBusyPipeConnections() {
    std::lock_guard guard(server.lock);
    int32_t busy = 0;
    for (const auto& [id, s] : server.sessions)
        if ((s->flags & pipesession::serving) && s->pipe && s->inRequest) ++busy;
    return busy;
}

void setPipeIdleTimeout(int32_t ms) {
    std::lock_guard guard(server.lock);
    server.idleTimeoutMs = ms > 0 ? ms : kDefaultPipeIdleTimeoutMs;
}

int32_t getPipeIdleTimeout() {
    std::lock_guard guard(server.lock);
    return server.idleTimeoutMs;
}

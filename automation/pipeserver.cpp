// The pipe server's threads, sessions and window handles.
#include "automation/pipeserver.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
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

using Clock = std::chrono::steady_clock;

// The server's threads do little but wait; the sanitizer builds need room.
constexpr int32_t kServerStack = 256 * 1024;
// The threads that carry complete requests into the main thread. Requests
// run there one after another, so a second worker only takes the next
// request while the first waits for the main thread.
constexpr int32_t kPipeWorkers = 2;
// How long the stop waits for the server's threads before it leaves their
// records alone.
constexpr auto kStopPatience = std::chrono::seconds(20);
// The first piece of a payload's buffer, which then doubles as bytes come.
constexpr size_t kFirstPayloadPiece = size_t{64} << 10;
// The longest wait of the connection thread when no deadline comes sooner:
// a changed idle time-out takes effect within it.
constexpr int32_t kLongestWaitMs = 1000;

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

// Work for a worker: a complete request of a session, or (command below 0)
// the end of a session whose connection has closed.
struct PipeJob {
    int32_t sessionId = 0;
    int16_t command = -1;
    std::vector<uint8_t> payload;
    std::unique_ptr<PayloadCharge> charge;
};

// A worker's answer: whether the connection goes on, and the reply to send.
struct PipeJobDone {
    int32_t sessionId = 0;
    bool goOn = false;
    PipeReply reply;
};

struct PipeServerState {
    std::mutex lock; // guards everything below but the handle tables
    std::condition_variable changed;
    // The session records of the open connections by session id; ids count
    // up from 1 and are not given twice while the server runs.
    std::unordered_map<int32_t, std::unique_ptr<PipeServerSession>> sessions;
    int32_t nextSessionId = 1;
    int32_t idleTimeoutMs = kDefaultPipeIdleTimeoutMs;
    int32_t requestTimeoutMs = kPipeRequestTimeoutMs;
    int32_t threads = 0; // server threads started and not yet ended
    int32_t callsInFlight = 0;
    // The instance of the pipe that holds the name and keeps the socket
    // listening from the start to the stop; clients wait in its queue until
    // the connection thread takes them.
    int32_t keeper = 0;
    // Wakes the connection thread: a worker's answer, a picked name, the stop.
    int32_t signal = 0;
    std::deque<PipeJob> jobs;
    std::deque<PipeJobDone> done;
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
// Global: the program has one pipe server, reached from its threads and from
// the main thread.
PipeServerState server;

constexpr PipeServerHostOps kNoHostOps{};
// Global: the host's table, installed at start-up.
const PipeServerHostOps* hostOps = &kNoHostOps;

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

// The connection that makes room for a newcomer, or 0: first the one that
// has waited longest without beginning a session (a client that never
// sends, or trickles its first request), then the idle one of the newest
// begun session, so that a script's long-held session is ended last. A
// connection in the middle of a request of a begun session is never
// ended. Under the server's lock.
int32_t chooseConnectionToEnd() {
    int32_t unbegun = 0, newestIdle = 0;
    const PipeServerSession* u = nullptr;
    const PipeServerSession* n = nullptr;
    for (auto& [id, s] : server.sessions) {
        if (!s->pipe || !(s->flags & pipesession::serving)) continue;
        if (!s->begun) {
            if (!u || s->connectedSince < u->connectedSince) u = s.get(), unbegun = id;
        } else if (s->idle && (!n || s->idleSince > n->idleSince)) {
            n = s.get(), newestIdle = id;
        }
    }
    return unbegun ? unbegun : newestIdle;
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

// Ends the session of a connection that has closed: a connection that ends
// without command 1 ends its session all the same (its windows go back to
// the user). Then its record goes.
void endClosedSession(int32_t id) {
    bool ended = false;
    {
        std::lock_guard guard(server.lock);
        const PipeServerSession* s = sessionOf(id);
        ended = !s || s->ended || server.stopping;
    }
    if (!ended) {
        PipeCommandCall call;
        call.sessionId = id;
        runInMainThread(pipecmd::endSession, call);
    }
    std::lock_guard guard(server.lock);
    // The stop frees what is left.
    if (!server.stopping) server.sessions.erase(id);
}

// The body of every worker: takes the next job until the server stops.
void runPipeJobs(void*) {
    for (;;) {
        PipeJob job;
        {
            std::unique_lock guard(server.lock);
            server.changed.wait(guard, [] { return server.stopping || !server.jobs.empty(); });
            if (server.stopping) break;
            job = std::move(server.jobs.front());
            server.jobs.pop_front();
        }
        if (job.command < 0) {
            endClosedSession(job.sessionId);
            continue;
        }
        PipeCommandCall call;
        call.sessionId = job.sessionId;
        call.payload.bytes = job.payload;
        const bool ran = runInMainThread(job.command, call);
        PipeJobDone done{job.sessionId, ran && job.command != pipecmd::endSession, std::move(call.reply)};
        job = PipeJob{}; // the payload's part of the budget goes back
        {
            std::lock_guard guard(server.lock);
            server.done.push_back(std::move(done));
        }
        raisePipeSignal(&server.signal);
    }
    finishThread();
}

// What a connection does now; the connection thread alone reads and writes
// the pipes.
enum class Phase : uint8_t {
    idle,    // waits for the first byte of the client's next request
    head,    // reads the request's header
    payload, // reads its payload as the bytes come
    skip,    // passes over the payload of an unknown command
    worker,  // a worker runs the request
    write,   // sends a reply as the client takes it
    pick,    // waits for the user's click on an element (QG_POLLOBJ)
    ack,     // reads the client's acknowledgement of a picked name
};

struct Connection {
    int32_t id = 0;
    PipeServerSession* s = nullptr;
    int32_t pipe = 0; // 0 once closed
    Phase phase = Phase::idle;
    bool closing = false; // ended: the handle is closed, the record goes
    // The end of the request (or of the reply's sending, of the
    // acknowledgement) however its bytes trickle.
    Clock::time_point deadline{};
    uint8_t head[kPipeHeaderSize]{};
    size_t got = 0;
    PipeRequestHeader header{};
    std::vector<uint8_t> payload;
    std::unique_ptr<PayloadCharge> charge;
    uint32_t left = 0; // bytes still to pass over
    std::vector<uint8_t> out;
    size_t sent = 0;
    bool endAfterWrite = false;
    bool ackAfterWrite = false;
};

using Connections = std::unordered_map<int32_t, Connection>;

int32_t requestTimeoutMs() {
    std::lock_guard guard(server.lock);
    return server.requestTimeoutMs;
}

std::vector<uint8_t> encodeInt32(int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

// Ends a connection: its handle closes at once (it no longer counts against
// the bound), the record goes when the connection thread sweeps it.
void endConnection(Connection& c) {
    if (c.pipe) closePipe(&c.pipe);
    c.pipe = 0;
    c.closing = true;
    std::lock_guard guard(server.lock);
    c.s->pipe = 0;
    c.s->idle = false;
}

void becomeIdle(Connection& c) {
    c.phase = Phase::idle;
    c.got = 0;
    std::lock_guard guard(server.lock);
    c.s->idle = true;
    c.s->inRequest = false;
    c.s->idleSince = Clock::now();
}

void startWrite(Connection& c, std::vector<uint8_t> bytes);

// After a reply or an acknowledgement: a picked name waiting for the client
// goes out, a pending pick waits for the click, else the next request.
void takeNextStep(Connection& c) {
    std::string name;
    bool picked = false, pending = false;
    {
        std::lock_guard guard(server.lock);
        if (c.s->pickReady) {
            name = std::move(c.s->pickedName);
            c.s->pickReady = false;
            picked = true;
        }
        pending = c.s->pickPending;
    }
    if (picked) {
        std::vector<uint8_t> bytes = encodeInt32(static_cast<int32_t>(name.size()));
        bytes.insert(bytes.end(), name.begin(), name.end());
        c.ackAfterWrite = true;
        startWrite(c, std::move(bytes));
    } else if (pending) {
        c.phase = Phase::pick;
    } else {
        becomeIdle(c);
    }
}

void afterWrite(Connection& c) {
    if (c.endAfterWrite) {
        endConnection(c);
    } else if (c.ackAfterWrite) {
        c.ackAfterWrite = false;
        c.phase = Phase::ack;
        c.got = 0;
        c.deadline = Clock::now() + std::chrono::milliseconds(kPipeRequestTimeoutMs);
    } else {
        takeNextStep(c);
    }
}

// Sends what the client takes now of the reply.
void writeSome(Connection& c) {
    while (c.sent < c.out.size()) {
        const int64_t n = writePipeNow(&c.pipe, c.out.data() + c.sent, static_cast<uint32_t>(c.out.size() - c.sent));
        if (n < 0) return endConnection(c);
        if (n == 0) return;
        c.sent += static_cast<size_t>(n);
    }
    c.out.clear();
    afterWrite(c);
}

void startWrite(Connection& c, std::vector<uint8_t> bytes) {
    c.out = std::move(bytes);
    c.sent = 0;
    c.phase = Phase::write;
    c.deadline = Clock::now() + std::chrono::milliseconds(requestTimeoutMs());
    writeSome(c);
}

// Refuses the request (and the client) with -3.
void refuse(Connection& c) {
    c.endAfterWrite = true;
    c.payload = {};
    c.charge.reset();
    startWrite(c, encodeInt32(pipereply::noMemory));
}

// The request has come whole: a session's start is answered here, anything
// else goes to a worker.
void completeRequest(Connection& c) {
    if (c.header.command == pipecmd::beginSession) {
        // Begun before the client hears so: its next request is a begun
        // session's.
        {
            std::lock_guard guard(server.lock);
            c.s->begun = true;
        }
        c.payload = {};
        c.charge.reset();
        startWrite(c, encodeInt32(c.id));
        return;
    }
    c.phase = Phase::worker;
    {
        std::lock_guard guard(server.lock);
        server.jobs.push_back(PipeJob{c.id, c.header.command, std::move(c.payload), std::move(c.charge)});
        server.changed.notify_all();
    }
    c.payload = {};
}

// The header is whole: what its command asks.
void takeHeader(Connection& c) {
    c.header = decodePipeHeader(c.head);
    c.got = 0;
    if (c.header.command < 0 || c.header.command > pipecmd::last) {
        // Unknown commands are passed over unanswered.
        if (c.header.length > kMaxPipePayload) return endConnection(c);
        c.left = c.header.length;
        c.phase = Phase::skip;
        if (!c.left) becomeIdle(c);
        return;
    }
    if (c.header.length > kMaxPipePayload) return refuse(c);
    c.payload.clear();
    c.charge = std::make_unique<PayloadCharge>();
    c.phase = Phase::payload;
    if (!c.header.length) completeRequest(c);
}

// Reads what has come for the connection's phase. A payload's buffer grows
// (from kFirstPayloadPiece, doubling) only when the bytes read have filled
// it, each growth charged to the budget, so that a declared length costs
// nothing until it is sent.
void readSome(Connection& c) {
    uint8_t scratch[1024];
    uint8_t* into = nullptr;
    size_t want = 0;
    switch (c.phase) {
        case Phase::idle:
        case Phase::head:
            into = c.head + c.got;
            want = kPipeHeaderSize - c.got;
            break;
        case Phase::payload:
            if (c.got == c.payload.size()) {
                const size_t size =
                    std::min<size_t>(c.header.length, std::max(kFirstPayloadPiece, 2 * c.payload.size()));
                const size_t before = c.payload.capacity();
                if (size > before && !c.charge->take(size - before)) return refuse(c);
                try {
                    c.payload.reserve(size);
                    c.payload.resize(size);
                } catch (const std::bad_alloc&) {
                    return refuse(c);
                }
            }
            into = c.payload.data() + c.got;
            want = c.payload.size() - c.got;
            break;
        case Phase::skip:
            into = scratch;
            want = std::min<size_t>(c.left, sizeof scratch);
            break;
        case Phase::ack:
            into = scratch;
            want = 4 - c.got;
            break;
        default: return;
    }
    const int64_t n = readPipeNow(&c.pipe, into, static_cast<uint32_t>(want));
    if (n == os::kPipeNothingYet) return;
    if (n <= 0) return endConnection(c);
    if (c.phase == Phase::idle) {
        // The request's first byte: from now on it has its deadline.
        c.phase = Phase::head;
        c.deadline = Clock::now() + std::chrono::milliseconds(requestTimeoutMs());
        std::lock_guard guard(server.lock);
        c.s->idle = false;
        c.s->inRequest = true;
    }
    switch (c.phase) {
        case Phase::head:
            c.got += static_cast<size_t>(n);
            if (c.got == kPipeHeaderSize) takeHeader(c);
            break;
        case Phase::payload:
            c.got += static_cast<size_t>(n);
            if (c.got == c.header.length) {
                c.payload.resize(c.got);
                completeRequest(c);
            }
            break;
        case Phase::skip:
            c.left -= static_cast<uint32_t>(n);
            if (!c.left) becomeIdle(c);
            break;
        case Phase::ack:
            c.got += static_cast<size_t>(n);
            if (c.got == 4) takeNextStep(c);
            break;
        default: break;
    }
}

// Makes room for a newcomer by ending one connection (chooseConnectionToEnd);
// false when none may go. A connection whose request a worker runs loses
// its pipe now and its record when the worker is done.
bool makeRoom(Connections& conns) {
    int32_t id = 0;
    {
        std::lock_guard guard(server.lock);
        id = chooseConnectionToEnd();
    }
    auto it = conns.find(id);
    if (!id || it == conns.end()) return false;
    endConnection(it->second);
    return true;
}

// Takes every client that waits in the socket's queue: each is served, or
// refused with -3 when the connections are at their bound and none may make
// room.
void acceptClients(Connections& conns) {
    for (;;) {
        int32_t pipe = 0;
        if (!acceptPipeConnection(&server.keeper, &pipe)) return;
        auto record = std::make_unique<PipeServerSession>();
        PipeServerSession* s = record.get();
        record->threadId = getThreadId();
        record->flags = pipesession::connected;
        record->pipe = pipe;
        record->connectedSince = Clock::now();
        int32_t id = 0;
        bool room = false;
        {
            std::lock_guard guard(server.lock);
            id = server.nextSessionId;
            // Ids wrap after 2^31 connections, passing over ids still open.
            do {
                server.nextSessionId = server.nextSessionId == INT32_MAX ? 1 : server.nextSessionId + 1;
            } while (server.sessions.count(server.nextSessionId));
            server.sessions.emplace(id, std::move(record));
            room = countLiveConnections() < kMaxPipeConnections;
        }
        if (!room) room = makeRoom(conns);
        Connection& c = conns[id];
        c.id = id;
        c.s = s;
        c.pipe = pipe;
        if (!room) {
            refuse(c);
            continue;
        }
        {
            std::lock_guard guard(server.lock);
            s->flags |= pipesession::serving;
        }
        becomeIdle(c);
    }
}

// Forgets the connections that have ended: a served one's session ends in
// a worker (through the main thread), a refused one's record goes now.
void sweepEnded(Connections& conns) {
    for (auto it = conns.begin(); it != conns.end();) {
        Connection& c = it->second;
        if (!c.closing || c.phase == Phase::worker) {
            ++it;
            continue;
        }
        {
            std::lock_guard guard(server.lock);
            if (c.s->flags & pipesession::serving) {
                server.jobs.push_back(PipeJob{c.id, -1, {}, nullptr});
                server.changed.notify_all();
            } else if (!server.stopping) {
                server.sessions.erase(c.id);
            }
        }
        it = conns.erase(it);
    }
}

// The workers' answers: each reply goes out as its client takes it.
void takeAnswers(Connections& conns) {
    std::deque<PipeJobDone> answers;
    {
        std::lock_guard guard(server.lock);
        answers.swap(server.done);
    }
    for (PipeJobDone& a : answers) {
        auto it = conns.find(a.sessionId);
        if (it == conns.end()) continue;
        Connection& c = it->second;
        c.phase = Phase::idle;
        if (c.closing) continue;
        if (!a.goOn) {
            endConnection(c);
            continue;
        }
        startWrite(c, std::move(a.reply));
    }
}

// Ends the connections whose time is up: a request (or the sending of a
// reply, an acknowledgement) past its deadline, a silence between requests
// past the idle time-out. The time to the next such end, at most
// kLongestWaitMs.
int32_t endLateConnections(Connections& conns) {
    int32_t idleMs = 0;
    {
        std::lock_guard guard(server.lock);
        idleMs = server.idleTimeoutMs;
    }
    const auto now = Clock::now();
    auto next = now + std::chrono::milliseconds(kLongestWaitMs);
    for (auto& [id, c] : conns) {
        if (c.closing) continue;
        Clock::time_point end;
        if (c.phase == Phase::idle) {
            std::lock_guard guard(server.lock);
            end = c.s->idleSince + std::chrono::milliseconds(idleMs);
        } else if (c.phase == Phase::worker || c.phase == Phase::pick) {
            continue;
        } else {
            end = c.deadline;
        }
        if (end <= now)
            endConnection(c);
        else
            next = std::min(next, end);
    }
    return static_cast<int32_t>(std::chrono::ceil<std::chrono::milliseconds>(next - now).count());
}

// The connection thread: waits on the socket and on every connection at
// once, takes new clients, reads requests as their bytes come and sends
// replies as their clients take them; complete requests go to the workers.
void serveConnections(void*) {
    Connections conns;
    std::vector<PipeWait> waits;
    std::vector<int32_t> ids;
    for (;;) {
        {
            std::lock_guard guard(server.lock);
            if (server.stopping) break;
        }
        takeAnswers(conns);
        for (auto& [id, c] : conns)
            if (c.phase == Phase::pick && !c.closing) {
                bool waiting = false;
                {
                    std::lock_guard guard(server.lock);
                    waiting = c.s->pickPending && !c.s->pickReady;
                }
                if (!waiting) takeNextStep(c);
            }
        const int32_t timeoutMs = endLateConnections(conns);
        sweepEnded(conns);
        waits.assign({PipeWait{server.signal, false, false}, PipeWait{server.keeper, false, false}});
        ids.assign({0, 0});
        for (auto& [id, c] : conns) {
            if (c.closing || c.phase == Phase::worker || c.phase == Phase::pick) continue;
            waits.push_back(PipeWait{c.pipe, c.phase == Phase::write, false});
            ids.push_back(id);
        }
        if (::waitPipes(waits.data(), waits.size(), std::max(timeoutMs, 0)) < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        // The bytes that have come first: a newcomer at the bound must not
        // take a connection for idle whose next request is already there.
        for (size_t i = 2; i < waits.size(); ++i) {
            if (!waits[i].ready) continue;
            auto it = conns.find(ids[i]);
            if (it == conns.end() || it->second.closing) continue;
            Connection& c = it->second;
            if (c.phase == Phase::write)
                writeSome(c);
            else
                readSome(c);
        }
        if (waits[1].ready) acceptClients(conns);
        sweepEnded(conns);
    }
    for (auto& [id, c] : conns)
        if (c.pipe) closePipe(&c.pipe);
    finishThread();
}

// Starts one of the server's threads; false when the system refuses it.
bool startServerThread(ThreadFunction body) {
    {
        std::lock_guard guard(server.lock);
        ++server.threads;
    }
    if (startJob(server.jobName.c_str(), body, kServerStack, nullptr, jobflag::mayAbandon) > 0) return true;
    std::lock_guard guard(server.lock);
    --server.threads;
    server.changed.notify_all();
    return false;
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

int32_t pipeIdleTimeoutOf(const char* minutes) {
    if (!minutes || !*minutes) return 0;
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(minutes, &end, 10);
    if (errno || *end || n < 1 || n > kMostPipeIdleMinutes) return 0;
    return static_cast<int32_t>(n) * 60 * 1000;
}

int16_t startPipeServer() {
    if (const int32_t idle = pipeIdleTimeoutOf(std::getenv(kPipeIdleVariable))) setPipeIdleTimeout(idle);
    {
        std::lock_guard guard(server.lock);
        if (server.running) return 1;
        server.sessions.clear();
        server.jobs.clear();
        server.done.clear();
        server.nextSessionId = 1;
        server.mainWindow = getMainWindow();
        const char* name = getResString(ids::graph::pipeSessionJob);
        server.jobName = name ? name : "";
        server.stopping = false;
        server.running = true;
        server.programEndDeferred = false;
        // The name is claimed at once: a name another program holds fails
        // the start.
        server.keeper = 0;
        server.signal = 0;
        if (!createPipe(&server.keeper, kPipeName, kPipeRequestTimeoutMs) || !createPipeSignal(&server.signal)) {
            if (server.keeper) closePipe(&server.keeper);
            server.keeper = 0;
            server.signal = 0;
            server.running = false;
            return 0;
        }
    }
    // The connection thread and at least one worker, or no server.
    int32_t workers = 0;
    if (startServerThread(serveConnections))
        for (int32_t i = 0; i < kPipeWorkers; ++i) workers += startServerThread(runPipeJobs) ? 1 : 0;
    if (workers > 0) return 1;
    stopPipeServer();
    return 0;
}

void stopPipeServer() {
    {
        std::lock_guard guard(server.lock);
        if (!server.running) return;
        server.stopping = true;
        server.changed.notify_all();
    }
    raisePipeSignal(&server.signal);
    // Workers may wait in a call to the main thread: answer it (it runs
    // nothing now) until every thread has ended.
    const auto deadline = Clock::now() + kStopPatience;
    bool allEnded = false;
    for (;;) {
        {
            std::unique_lock guard(server.lock);
            server.changed.wait_for(guard, std::chrono::milliseconds(10), [] { return server.threads == 0; });
            allEnded = server.threads == 0;
            if (allEnded || Clock::now() > deadline) break;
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
    server.jobs.clear();
    server.done.clear();
    server.windows.clear();
    server.handles.clear();
    if (server.keeper) closePipe(&server.keeper);
    server.keeper = 0;
    if (allEnded && server.signal) closePipe(&server.signal);
    server.signal = 0;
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
    raisePipeSignal(&server.signal);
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

int32_t countPipeConnections() {
    std::lock_guard guard(server.lock);
    return countLiveConnections();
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

// The pipe server's bounds: connections that sit idle make room for new
// clients (at the bound at once, else after the idle time-out), and a session
// record lives only as long as its connection.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "automation/pipecommands.h"
#include "automation/pipeprotocol.h"
#include "automation/pipeserver.h"
#include "graph/model/element.h"
#include "framework/windows/jobs.h"
#include "platform/os/pipe.h"
#include "platform/os/thread.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long a test waits for the server to catch up: a loaded machine can
// take many seconds to start a hundred threads; a wait that is met ends at
// once.
constexpr std::chrono::seconds kPatience{60};

bool eventually(const auto& predicate) {
    const auto deadline = Clock::now() + kPatience;
    for (;;) {
        if (predicate()) return true;
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

// A client end of the server's pipe; closed with the object.
struct PipeClient {
    int32_t handle = 0;
    PipeClient() = default;
    PipeClient(PipeClient&& o) noexcept : handle(o.handle) { o.handle = 0; }
    PipeClient& operator=(PipeClient&&) = delete;
    ~PipeClient() {
        if (handle) os::closePipeHandle(handle);
    }
    // Connects, once: the pipe takes every client while the server runs.
    bool connect() { return os::openPipeClient(kPipeName, &handle) && os::setPipeLimits(handle, 5000, 1 << 20); }
    // Command 0: the session id, or 0 when the connection ended first.
    int32_t beginSession() {
        const uint8_t head[kPipeHeaderSize] = {0, 0, 0, 0, 0, 0};
        if (!os::writePipeAll(handle, head, sizeof head)) return 0;
        uint8_t id[4];
        uint32_t got = 0;
        while (got < 4) {
            const int64_t n = os::readPipeSome(handle, id + got, 4 - got);
            if (n <= 0) return 0;
            got += static_cast<uint32_t>(n);
        }
        return static_cast<int32_t>(id[0] | id[1] << 8 | id[2] << 16 | uint32_t{id[3]} << 24);
    }
    // Connects and begins a session, with no second try; the session id, or
    // 0.
    int32_t connectAndBegin() { return connect() ? beginSession() : 0; }
    // Sends a request header declaring `length` bytes of payload.
    bool sendHeader(int16_t command, uint32_t length) {
        uint8_t head[kPipeHeaderSize];
        encodePipeHeader(PipeRequestHeader{command, length}, head);
        return os::writePipeAll(handle, head, sizeof head);
    }
    // The next 32-bit reply, or `none` when the connection ends first.
    int32_t readInt32(int32_t none = 1) {
        uint8_t v[4];
        uint32_t got = 0;
        while (got < 4) {
            const int64_t n = os::readPipeSome(handle, v + got, 4 - got);
            if (n <= 0) return none;
            got += static_cast<uint32_t>(n);
        }
        return static_cast<int32_t>(v[0] | v[1] << 8 | v[2] << 16 | uint32_t{v[3]} << 24);
    }
    // Whether the server has closed the connection (a read finds its end).
    bool isEndedByServer() {
        uint8_t byte = 0;
        return os::readPipeSome(handle, &byte, 1) == 0;
    }
};

// A server of its own pipe directory, stopped and set back after the case.
class PipeServerTest : public testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/qavo-pipeserver-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        runtimeDir = dir;
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        hadRuntimeDir = old != nullptr;
        if (old) oldRuntimeDir = old;
        setenv("XDG_RUNTIME_DIR", dir, 1);
        ASSERT_NE(initJobs(), nullptr);
        ASSERT_EQ(startPipeServer(), 1);
    }
    void TearDown() override {
        stopPipeServer();
        termJobs();
        setPipeIdleTimeout(0);
        setPipeRequestTimeout(0);
        os::failThreadStarts(0);
        if (hadRuntimeDir)
            setenv("XDG_RUNTIME_DIR", oldRuntimeDir.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        std::string qavoDir = runtimeDir + "/qavo";
        std::remove((qavoDir + "/" + kPipeName).c_str());
        rmdir(qavoDir.c_str());
        rmdir(runtimeDir.c_str());
    }
    std::string runtimeDir;
    std::string oldRuntimeDir;
    bool hadRuntimeDir = false;
};

TEST_F(PipeServerTest, SilentClientsAtTheBoundMakeRoomForARealClientAtOnce) {
    std::vector<PipeClient> silent(kMaxPipeConnections);
    for (int32_t i = 0; i < kMaxPipeConnections; ++i) {
        ASSERT_TRUE(silent[static_cast<size_t>(i)].connect()) << "silent client " << i;
        // Accepted: its thread serves it and (below the bound) the next waits.
        ASSERT_TRUE(eventually([&] { return countPipeThreads() >= std::min(i + 2, kMaxPipeConnections); }))
            << "silent client " << i << ": " << countPipeThreads() << " threads";
    }
    const auto start = Clock::now();
    PipeClient real;
    EXPECT_GT(real.connectAndBegin(), 0) << "no room made with the connections at their bound";
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    // The one that went was the oldest idle one.
    EXPECT_TRUE(silent[0].isEndedByServer());
    // The connections stay bounded: the served ones and the next listener.
    EXPECT_TRUE(eventually([] { return countPipeThreads() <= kMaxPipeConnections + 1; }));
}

TEST_F(PipeServerTest, AnIdleConnectionEndsAfterTheIdleTimeOut) {
    EXPECT_EQ(getPipeIdleTimeout(), kDefaultPipeIdleTimeoutMs);
    EXPECT_GE(kDefaultPipeIdleTimeoutMs, 60 * 1000);
    setPipeIdleTimeout(200);
    PipeClient idle;
    ASSERT_TRUE(idle.connect());
    const int32_t id = idle.beginSession();
    ASSERT_GT(id, 0);
    const auto start = Clock::now();
    EXPECT_TRUE(idle.isEndedByServer()); // the client's own read waits up to 5 s
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
    EXPECT_TRUE(eventually([&] { return findPipeSession(id) == nullptr; }));
}

// Clients that come back to back, each as soon as the last has its session,
// all find the pipe open: the socket listens between one accept and the next
// waiting instance.
TEST_F(PipeServerTest, BackToBackSessionsAllSucceedAtTheFirstTry) {
    // The last hundred stay open meanwhile.
    std::vector<PipeClient> held(100);
    int32_t failed = 0;
    for (int i = 0; i < 1000; ++i) {
        PipeClient& c = held[static_cast<size_t>(i) % held.size()];
        if (c.handle) os::closePipeHandle(c.handle);
        c.handle = 0;
        if (c.connectAndBegin() <= 0) ++failed;
    }
    EXPECT_EQ(failed, 0) << "of 1,000 sessions begun back to back";
}

// A client accepted with every connection a begun session in the middle of
// a request is refused cleanly: an answer of -3, and its connection ends.
TEST_F(PipeServerTest, ANewcomerIsRefusedWhenNoConnectionIsIdle) {
    std::vector<PipeClient> busy(kMaxPipeConnections);
    for (PipeClient& c : busy) {
        ASSERT_GT(c.connectAndBegin(), 0);
        // Half a header: the connection waits inside a request.
        const uint8_t half[2] = {3, 0};
        ASSERT_TRUE(os::writePipeAll(c.handle, half, sizeof half));
    }
    ASSERT_TRUE(eventually([] { return countBusyPipeConnections() == kMaxPipeConnections; }))
        << countBusyPipeConnections() << " connections in a request";
    PipeClient late;
    ASSERT_TRUE(late.connect());
    EXPECT_EQ(late.beginSession(), pipereply::noMemory);
    uint8_t byte = 0;
    EXPECT_LE(os::readPipeSome(late.handle, &byte, 1), 0) << "the refused connection ends";
    // The others are still served once they finish their request.
    busy.pop_back();
    PipeClient next;
    EXPECT_TRUE(eventually([&] { return next.connectAndBegin() > 0; }));
}

// Clients that trickle their first request a byte at a time never began a
// session: with the connections at their bound a new client ends one of
// them at once, while a script's begun session, idle between its
// requests, stays.
TEST_F(PipeServerTest, TricklingClientsDoNotLockOutANewClientNorEndABegunSession) {
    PipeClient script;
    const int32_t scriptId = script.connectAndBegin();
    ASSERT_GT(scriptId, 0);
    std::vector<PipeClient> tricklers(kMaxPipeConnections + 2);
    for (PipeClient& c : tricklers) {
        ASSERT_TRUE(c.connect());
        const uint8_t first[1] = {0};
        ASSERT_TRUE(os::writePipeAll(c.handle, first, sizeof first));
    }
    ASSERT_TRUE(eventually([] { return countBusyPipeConnections() >= kMaxPipeConnections - 1; }));
    const auto start = Clock::now();
    PipeClient fresh;
    EXPECT_GT(fresh.connectAndBegin(), 0);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
    EXPECT_NE(findPipeSession(scriptId), nullptr) << "the begun session was ended for a newcomer";
}

// A request's time-out is a deadline for the whole request: a client that
// sends one byte at a time, each well within the time-out, is ended when
// the request as a whole has taken that long.
TEST_F(PipeServerTest, ARequestThatTricklesInIsEndedAtItsDeadline) {
    setPipeRequestTimeout(400);
    PipeClient slow;
    const int32_t id = slow.connectAndBegin();
    ASSERT_GT(id, 0);
    ASSERT_TRUE(slow.sendHeader(3, 64));
    const auto start = Clock::now();
    bool cut = false;
    for (int i = 0; i < 64 && !cut; ++i) {
        const uint8_t byte = 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the client's pace, not a wait for the server
        cut = !os::writePipeAll(slow.handle, &byte, 1) || findPipeSession(id) == nullptr;
    }
    EXPECT_TRUE(eventually([&] { return findPipeSession(id) == nullptr; }));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(4)) << "the trickle was served past its deadline";
}

// When no thread can be started to wait for the next client, the thread
// that accepted a client refuses it with an answer and waits itself: every
// client gets an answer, and once threads start again a client is served.
TEST_F(PipeServerTest, TheListenerSurvivesFailedThreadStarts) {
    os::failThreadStarts(1000);
    int32_t served = 0, refused = 0;
    for (int i = 0; i < 20; ++i) {
        PipeClient c;
        ASSERT_TRUE(c.connect()) << "client " << i << ": nobody listens";
        const int32_t answer = c.beginSession();
        if (answer > 0) ++served;
        if (answer == pipereply::noMemory) ++refused;
    }
    EXPECT_EQ(served + refused, 20) << "a client went without an answer";
    EXPECT_GT(refused, 0);
    os::failThreadStarts(0);
    PipeClient later;
    EXPECT_TRUE(eventually([&] { return later.connectAndBegin() > 0; }));
}

// The process's resident size in bytes.
size_t residentBytes() {
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long size = 0, resident = 0;
    const int n = std::fscanf(f, "%lu %lu", &size, &resident);
    std::fclose(f);
    return n == 2 ? resident * static_cast<size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

// A declared payload length costs nothing until its bytes come: a hundred
// connections that announce the longest payload and send one byte of it
// leave the server small.
TEST_F(PipeServerTest, DeclaredPayloadsCostOnlyTheBytesSent) {
    const size_t before = residentBytes();
    std::vector<PipeClient> clients(100);
    for (PipeClient& c : clients) {
        ASSERT_TRUE(c.connect());
        ASSERT_TRUE(c.sendHeader(3, kMaxPipePayload));
        const uint8_t one = 7;
        ASSERT_TRUE(os::writePipeAll(c.handle, &one, 1));
    }
    EXPECT_TRUE(eventually([] { return countBusyPipeConnections() == 100; }));
    // Every connection's reader waits for the rest of its payload by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_LE(countPipePayloadBytes(), size_t{100} << 17) << "bytes held for 100 bytes sent";
    const size_t grown = residentBytes() - before;
    EXPECT_LT(grown, size_t{200} << 20) << "resident size grew by " << (grown >> 20) << " MiB";
    clients.clear();
    EXPECT_TRUE(eventually([] { return countPipePayloadBytes() == 0; }));
}

// Payloads that are sent whole are read whole, through every growth of the
// buffer; the payloads of all connections together stay within the budget,
// and a request that would pass it is answered -3 and its connection ends.
TEST_F(PipeServerTest, PayloadsAreReadWholeWithinTheBudget) {
    PipeClient one;
    ASSERT_TRUE(one.connect());
    const std::vector<uint8_t> bytes(3 << 20, 0x5a);
    ASSERT_TRUE(one.sendHeader(pipecmd::beginSession, static_cast<uint32_t>(bytes.size())));
    ASSERT_TRUE(os::writePipeAll(one.handle, bytes.data(), static_cast<uint32_t>(bytes.size())));
    EXPECT_GT(one.readInt32(0), 0) << "the payload was not read whole";
    EXPECT_TRUE(eventually([] { return countPipePayloadBytes() == 0; }));

    // Each holds all of its longest payload but the last byte.
    constexpr size_t kHolders = kPipePayloadBudget / kMaxPipePayload + 1;
    const std::vector<uint8_t> most(kMaxPipePayload - 1, 0x33);
    std::vector<PipeClient> holders(kHolders);
    int32_t refused = 0;
    for (PipeClient& c : holders) {
        ASSERT_TRUE(c.connect());
        ASSERT_TRUE(c.sendHeader(3, kMaxPipePayload));
        if (!os::writePipeAll(c.handle, most.data(), static_cast<uint32_t>(most.size()))) {
            // Refused while it sent: the answer is waiting all the same.
        }
        EXPECT_LE(countPipePayloadBytes(), kPipePayloadBudget);
    }
    for (PipeClient& c : holders) {
        os::setPipeLimits(c.handle, 300, 1 << 20);
        if (c.readInt32() == pipereply::noMemory) ++refused;
    }
    EXPECT_EQ(refused, 1) << "of " << kHolders << " payloads of " << kMaxPipePayload << " bytes";
    EXPECT_LE(countPipePayloadBytes(), kPipePayloadBudget);
    holders.clear();
    EXPECT_TRUE(eventually([] { return countPipePayloadBytes() == 0; }));
}

TEST_F(PipeServerTest, ThousandsOfShortConnectionsLeaveNoSessionRecords) {
    int32_t lastId = 0;
    for (int i = 0; i < 2000; ++i) {
        PipeClient c;
        const int32_t id = c.connectAndBegin();
        ASSERT_GT(id, lastId) << "connection " << i << ": session ids are not given twice (" << countPipeThreads()
                              << " threads, " << countPipeSessions() << " records)";
        lastId = id;
    }
    // What is left: the record of the instance that waits for the next client.
    EXPECT_TRUE(eventually([&] { return countPipeSessions() <= 1; }))
        << countPipeSessions() << " session records after 2,000 connections";
}

// The session's drawing styles, changed by QG_LINESTYLE and QG_FILLSTYLE
// field by field as their masks say; a request that cannot be taken whole
// changes nothing.
struct StyleRequest {
    std::vector<uint8_t> bytes;
    void u16(uint16_t v) { bytes.insert(bytes.end(), {uint8_t(v), uint8_t(v >> 8)}); }
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
    }
    void f64(double v) {
        uint64_t u;
        std::memcpy(&u, &v, 8);
        for (int i = 0; i < 8; ++i) bytes.push_back(uint8_t(u >> (8 * i)));
    }
};

// Runs the command for the session; the payload carries `payloadSession`.
int32_t sendStyle(int32_t session, int16_t command, const StyleRequest& fields, int32_t payloadSession = 0) {
    StyleRequest r;
    r.u32(static_cast<uint32_t>(payloadSession ? payloadSession : session));
    r.bytes.insert(r.bytes.end(), fields.bytes.begin(), fields.bytes.end());
    PipeCommandCall call;
    call.sessionId = session;
    call.payload.bytes = r.bytes;
    dispatchPipeCommand(command, call);
    if (call.reply.size() != 4) return 99;
    return static_cast<int32_t>(call.reply[0] | call.reply[1] << 8 | call.reply[2] << 16 |
                                uint32_t{call.reply[3]} << 24);
}

StyleRequest lineStyle(double width, uint32_t colour, uint16_t type, uint16_t mask) {
    StyleRequest r;
    r.f64(width);
    r.u32(colour);
    r.u16(1);
    r.u16(2);
    r.u16(type);
    r.u16(mask);
    return r;
}

StyleRequest fillStyle(uint16_t style, uint16_t type, uint16_t mask) {
    StyleRequest r;
    r.u32(0x0000FF);
    r.u32(0xFF0000);
    r.u16(style);
    r.u16(type);
    r.u16(mask);
    return r;
}

TEST_F(PipeServerTest, TheStyleCommandsChangeTheSessionStylesByTheirMasks) {
    PipeClient client;
    const int32_t id = client.connectAndBegin();
    ASSERT_GT(id, 0);
    ASSERT_TRUE(eventually([&] { return findPipeSession(id) != nullptr; }));

    // Hatch style 3 first, then type 5: preset 5 on the session's fill.
    ASSERT_EQ(sendStyle(id, pipecmd::fillStyle, fillStyle(3, 0, 4)), 0);
    FillStyleEntry expected = findPipeSession(id)->fillStyle;
    EXPECT_EQ(expected.kind, 3);
    setFillPreset(&expected, 5);
    ASSERT_EQ(sendStyle(id, pipecmd::fillStyle, fillStyle(0, 5, 8)), 0);
    const PipeServerSession* s = findPipeSession(id);
    EXPECT_EQ(std::memcmp(&s->fillStyle, &expected, sizeof expected), 0) << "hatch preset 5 not applied";
    EXPECT_TRUE(s->flags & pipesession::fillStyleSet);
    // Colours only with their mask bits.
    EXPECT_EQ(s->fillStyle.colour.red, expected.colour.red);
    ASSERT_EQ(sendStyle(id, pipecmd::fillStyle, fillStyle(0, 0, 3)), 0);
    EXPECT_EQ(s->fillStyle.colour.red, 255);
    EXPECT_EQ(s->fillStyle.background.blue, 255);

    // Dash pattern 3, then type 0: the line is hidden, the pattern kept.
    ASSERT_EQ(sendStyle(id, pipecmd::lineStyle, lineStyle(0.05, 0x00FF00, 3, 1 | 2 | 4 | 8)), 0);
    EXPECT_EQ(s->lineStyle.width, 500);
    EXPECT_EQ(s->lineStyle.colour.green, 255);
    EXPECT_EQ(linebits::lineType(s->lineStyle.packed), 3u);
    EXPECT_EQ(linebits::lineMode(s->lineStyle.packed), 1u);
    EXPECT_EQ(s->lineStyle.packed & 0xF, 1 | 2 << 2);
    ASSERT_EQ(sendStyle(id, pipecmd::lineStyle, lineStyle(0, 0, 0, 8)), 0);
    EXPECT_EQ(linebits::lineType(s->lineStyle.packed), 3u) << "type 0 lost the dash pattern";
    EXPECT_EQ(linebits::lineMode(s->lineStyle.packed), 0u) << "type 0 left the line drawn";
    EXPECT_EQ(s->lineStyle.width, 500) << "a field outside the mask changed";

    // Widths that are no length: -4 and nothing changed.
    const LineStyleEntry kept = s->lineStyle;
    for (double bad : {std::nan(""), HUGE_VAL, 1e300, -0.5, 10.0})
        EXPECT_EQ(sendStyle(id, pipecmd::lineStyle, lineStyle(bad, 0xFFFFFF, 2, 1 | 2 | 8)), -4) << bad;
    EXPECT_EQ(std::memcmp(&s->lineStyle, &kept, sizeof kept), 0);
    // Another session's id: -2.
    EXPECT_EQ(sendStyle(id, pipecmd::lineStyle, lineStyle(0.1, 0, 1, 2), id + 1), -2);
    EXPECT_EQ(s->lineStyle.width, 500);
}

} // namespace

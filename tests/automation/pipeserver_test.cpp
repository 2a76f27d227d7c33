// The pipe server's bounds: connections that sit idle make room for new
// clients (at the bound at once, else after the idle time-out), and a session
// record lives only as long as its connection.
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "automation/pipeprotocol.h"
#include "automation/pipeserver.h"
#include "framework/windows/jobs.h"
#include "platform/os/pipe.h"

namespace {

using Clock = std::chrono::steady_clock;

bool eventually(const auto& predicate, std::chrono::milliseconds patience) {
    const auto deadline = Clock::now() + patience;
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
    // Connects, trying again while the server's next instance is not yet
    // waiting; false when the patience ran out.
    bool connect(std::chrono::milliseconds patience) {
        return eventually([&] { return os::openPipeClient(kPipeName, &handle); }, patience) &&
               os::setPipeLimits(handle, 5000, 1 << 20);
    }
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
    // Connects and begins a session, again while the connection is dropped
    // because it met no free instance; the session id, or 0.
    int32_t connectAndBegin(std::chrono::milliseconds patience) {
        int32_t id = 0;
        eventually(
            [&] {
                if (handle) os::closePipeHandle(handle);
                handle = 0;
                if (!os::openPipeClient(kPipeName, &handle) || !os::setPipeLimits(handle, 5000, 1 << 20)) return false;
                id = beginSession();
                return id > 0;
            },
            patience);
        return id;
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
        ASSERT_TRUE(silent[static_cast<size_t>(i)].connect(std::chrono::seconds(5))) << "silent client " << i;
        // Accepted: its thread serves it and (below the bound) the next waits.
        ASSERT_TRUE(eventually([&] { return countPipeThreads() >= std::min(i + 2, kMaxPipeConnections); },
                               std::chrono::seconds(5)))
            << "silent client " << i << ": " << countPipeThreads() << " threads";
    }
    const auto start = Clock::now();
    PipeClient real;
    EXPECT_GT(real.connectAndBegin(std::chrono::seconds(1)), 0)
        << "no instance waits with the connections at their bound";
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    // The ones that went were the oldest idle ones.
    EXPECT_TRUE(silent[0].isEndedByServer());
    EXPECT_TRUE(silent[1].isEndedByServer());
    EXPECT_TRUE(eventually([] { return countPipeThreads() <= kMaxPipeConnections; }, std::chrono::seconds(5)));
}

TEST_F(PipeServerTest, AnIdleConnectionEndsAfterTheIdleTimeOut) {
    EXPECT_EQ(getPipeIdleTimeout(), kDefaultPipeIdleTimeoutMs);
    EXPECT_GE(kDefaultPipeIdleTimeoutMs, 60 * 1000);
    setPipeIdleTimeout(200);
    PipeClient idle;
    ASSERT_TRUE(idle.connect(std::chrono::seconds(5)));
    const int32_t id = idle.beginSession();
    ASSERT_GT(id, 0);
    const auto start = Clock::now();
    EXPECT_TRUE(idle.isEndedByServer()); // the client's own read waits up to 5 s
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
    EXPECT_TRUE(eventually([&] { return findPipeSession(id) == nullptr; }, std::chrono::seconds(5)));
}

TEST_F(PipeServerTest, ThousandsOfShortConnectionsLeaveNoSessionRecords) {
    int32_t lastId = 0;
    for (int i = 0; i < 2000; ++i) {
        PipeClient c;
        const int32_t id = c.connectAndBegin(std::chrono::seconds(5));
        ASSERT_GT(id, lastId) << "connection " << i << ": session ids are not given twice (" << countPipeThreads()
                              << " threads, " << countPipeSessions() << " records)";
        lastId = id;
    }
    // What is left: the record of the instance that waits for the next client.
    EXPECT_TRUE(eventually([&] { return countPipeSessions() <= 1; }, std::chrono::seconds(5)))
        << countPipeSessions() << " session records after 2,000 connections";
}

} // namespace

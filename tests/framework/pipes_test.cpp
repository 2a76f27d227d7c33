// The pipe operations between processes: a server process serving every
// client in a thread of its own, several client processes at once, requests
// in both directions, ends seen from both sides, and a client of another
// user turned away. Every child process is bounded by an alarm, so a hang
// fails the test instead of stopping it.
#include "framework/files/pipes.h"
#include "framework/base/threads.h"
#include "platform/os/pipe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kPipeName = "QAVOTEST";
constexpr int kClientCount = 4;

// Request: int16 command, int32 length, payload. Reply: int32 byte sum. Then
// the server asks int32 x and the client answers 2x; the server confirms with
// int32 1 and drops the client.
struct ServerState {
    std::atomic<int> sessions{0}; // sessions that went through
    std::atomic<int> endsSeen{0}; // clients whose close the server read
    std::atomic<int> failures{0};
};
ServerState server;

int32_t byteSum(const unsigned char* p, int32_t n) {
    int32_t sum = 0;
    for (int32_t i = 0; i < n; ++i) sum += p[i];
    return sum;
}

void listen(void*);

void serve(int32_t handle) {
    int16_t command;
    int32_t length;
    if (!readPipeInt16(&handle, &command)) { // a client that left at once
        server.endsSeen++;
        closePipe(&handle);
        return;
    }
    if (!readPipeInt32(&handle, &length) || length < 0 || length > 1 << 16) {
        server.endsSeen++; // the client left halfway through the header
        closePipe(&handle);
        return;
    }
    std::vector<unsigned char> payload(static_cast<size_t>(length));
    int32_t x = 0;
    bool ok = readPipe(&handle, payload.data(), static_cast<uint32_t>(length)) &&
              writePipeInt32(&handle, byteSum(payload.data(), length)) && writePipeInt32(&handle, command * 100) &&
              readPipeInt32(&handle, &x);
    if (!ok || x != command * 200) {
        server.failures++;
    } else {
        writePipeInt32(&handle, 1);
        server.sessions++;
    }
    connectPipe(&handle, 0);
    closePipe(&handle);
}

void listen(void*) {
    int32_t handle;
    if (!createPipe(&handle, kPipeName, 10000)) {
        server.failures++;
        return;
    }
    if (!connectPipe(&handle, 1)) {
        server.failures++;
        closePipe(&handle);
        return;
    }
    if (startThread(listen, 65536, nullptr) < 0) server.failures++;
    serve(handle);
}

// The server process: serves until the expected sessions and ends were seen.
[[noreturn]] void runServer(int readyFd, int sessions, int ends) {
    alarm(30);
    int32_t first;
    // The first instance keeps the name alive while listeners come and go.
    if (!createPipe(&first, kPipeName, 10000)) _exit(20);
    if (startThread(listen, 65536, nullptr) < 0) _exit(21);
    char ready = 'r';
    (void)!write(readyFd, &ready, 1);
    while (server.sessions < sessions || server.endsSeen < ends) {
        if (server.failures) _exit(22);
        usleep(5000);
    }
    _exit(0);
}

// One well-behaved client; split sends the header in two pieces.
[[noreturn]] void runClient(int16_t command, bool split) {
    alarm(30);
    int32_t h;
    if (!os::openPipeClient(kPipeName, &h)) _exit(30);
    std::string text = "request " + std::to_string(command);
    unsigned char header[6] = {static_cast<unsigned char>(command), 0};
    auto length = static_cast<int32_t>(text.size());
    std::memcpy(header + 2, &length, 4);
    if (split) {
        if (!writePipe(&h, header, 3)) _exit(31);
        usleep(50000);
        if (!writePipe(&h, header + 3, 3)) _exit(31);
    } else if (!writePipe(&h, header, 6)) {
        _exit(31);
    }
    if (!writePipe(&h, text.data(), length)) _exit(31);
    int32_t sum, question, confirm;
    if (!readPipeInt32(&h, &sum) || sum != byteSum(reinterpret_cast<const unsigned char*>(text.data()), length))
        _exit(32);
    if (!readPipeInt32(&h, &question) || question != command * 100) _exit(33);
    if (!writePipeInt32(&h, question * 2)) _exit(34);
    if (!readPipeInt32(&h, &confirm) || confirm != 1) _exit(35);
    // The server has dropped us: the next read sees the end, it does not wait.
    char c;
    if (readPipe(&h, &c, 1) != 0) _exit(36);
    closePipe(&h);
    _exit(0);
}

// A client that sends 2 of the 4 bytes of the length and leaves.
[[noreturn]] void runQuitter() {
    alarm(30);
    int32_t h;
    if (!os::openPipeClient(kPipeName, &h)) _exit(40);
    unsigned char partial[4] = {7, 0, 10, 0};
    if (!writePipe(&h, partial, 4)) _exit(41);
    closePipe(&h);
    _exit(0);
}

// A client under another user id.
[[noreturn]] void runStranger() {
    alarm(30);
    passwd* nobody = getpwnam("nobody");
    if (!nobody || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(50);
    int32_t h;
    _exit(os::openPipeClient(kPipeName, &h) ? 51 : 0);
}

int exitCode(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    if (WIFSIGNALED(status)) return 1000 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

TEST(Pipes, ProcessesTalkBothWaysSeveralAtOnce) {
    ASSERT_EQ(geteuid(), 0u) << "the test switches a child to another user";
    char runtime[] = "/tmp/qavo-pipes-XXXXXX";
    ASSERT_NE(mkdtemp(runtime), nullptr);
    chmod(runtime, 0711);
    setenv("XDG_RUNTIME_DIR", runtime, 1);

    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t serverPid = fork();
    ASSERT_GE(serverPid, 0);
    if (serverPid == 0) runServer(ready[1], kClientCount, 1);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);

    std::vector<pid_t> clients;
    for (int i = 0; i < kClientCount; ++i) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) runClient(static_cast<int16_t>(i + 1), i == 0);
        clients.push_back(pid);
    }
    pid_t quitter = fork();
    if (quitter == 0) runQuitter();
    pid_t stranger = fork();
    if (stranger == 0) runStranger();

    for (size_t i = 0; i < clients.size(); ++i) EXPECT_EQ(exitCode(clients[i]), 0) << "client " << i;
    EXPECT_EQ(exitCode(quitter), 0);
    EXPECT_EQ(exitCode(stranger), 0) << "a client of another user got through";
    EXPECT_EQ(exitCode(serverPid), 0) << "server";
    close(ready[0]);
    close(ready[1]);
    std::error_code ec;
    fs::remove_all(runtime, ec);
}

TEST(Pipes, IntegersAreLittleEndianAndSkipsReadWholePieces) {
    char runtime[] = "/tmp/qavo-pipes-XXXXXX";
    ASSERT_NE(mkdtemp(runtime), nullptr);
    setenv("XDG_RUNTIME_DIR", runtime, 1);
    int32_t server, client;
    ASSERT_EQ(createPipe(&server, "BYTES", 10000), 1);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        alarm(30);
        int32_t h;
        if (!os::openPipeClient("BYTES", &h)) _exit(1);
        unsigned char bytes[4];
        if (!readPipe(&h, bytes, 4) || bytes[0] != 5 || bytes[1] || bytes[2] || bytes[3]) _exit(2);
        std::vector<unsigned char> block(3000, 0xAA);
        block.push_back(0x34);
        block.push_back(0x12);
        if (!writePipe(&h, block.data(), static_cast<int32_t>(block.size()))) _exit(3);
        _exit(0);
    }
    ASSERT_EQ(connectPipe(&server, 1), 1);
    EXPECT_EQ(writePipeInt32(&server, 5), 1);
    EXPECT_EQ(skipPipeBytes(&server, 0), 1);
    EXPECT_EQ(skipPipeBytes(&server, 3000), 1);
    int16_t value = 0;
    EXPECT_EQ(readPipeInt16(&server, &value), 1);
    EXPECT_EQ(value, 0x1234);
    EXPECT_EQ(exitCode(pid), 0);
    EXPECT_EQ(skipPipeBytes(&server, 1), 0); // the client has gone
    EXPECT_EQ(readPipeInt16(&server, &value), 0);
    EXPECT_EQ(connectPipe(&server, 0), 1);
    EXPECT_EQ(closePipe(&server), 0);
    client = server;
    EXPECT_NE(closePipe(&client), 0); // already closed
    EXPECT_EQ(initPipes(0), 1);
    std::error_code ec;
    fs::remove_all(runtime, ec);
}

// A server with a fixed number of instances, as one that cannot start more
// threads has: clients that connect and never send are dropped once the
// instance's wait runs out, so they cannot hold the server, and a client that
// comes while they hold every instance waits its turn.
TEST(Pipes, SilentClientsCannotHoldEveryInstance) {
    char runtime[] = "/tmp/qavo-pipes-XXXXXX";
    ASSERT_NE(mkdtemp(runtime), nullptr);
    setenv("XDG_RUNTIME_DIR", runtime, 1);
    constexpr int kInstances = 16;
    int32_t instances[kInstances];
    for (int32_t& h : instances) ASSERT_EQ(createPipe(&h, "POOL", 2000), 1);
    std::atomic<int> served{0};
    std::vector<std::thread> threads;
    for (int32_t& h : instances) {
        threads.emplace_back([&h, &served] {
            int32_t handle = h;
            while (connectPipe(&handle, 1)) {
                int32_t x;
                if (readPipeInt32(&handle, &x) && writePipeInt32(&handle, 2 * x)) served++;
                connectPipe(&handle, 0);
            }
        });
    }
    // As many clients as instances connect and never send.
    std::vector<int32_t> silent(kInstances);
    for (int32_t& c : silent) ASSERT_TRUE(os::openPipeClient("POOL", &c));
    // A client that comes while they hold every instance gets in, and its
    // request is answered once the instances' wait for the silent clients
    // runs out.
    int32_t client = 0;
    ASSERT_TRUE(os::openPipeClient("POOL", &client));
    ASSERT_TRUE(os::setPipeLimits(client, 30000, 1 << 20));
    int32_t answer = 0;
    EXPECT_EQ(writePipeInt32(&client, 21), 1);
    EXPECT_EQ(readPipeInt32(&client, &answer), 1);
    EXPECT_EQ(answer, 42);
    // The instance counts its answer after writing it, so the count may
    // trail the answer by a moment.
    for (int tries = 0; tries < 500 && served.load() == 0; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(served.load(), 1);
    // The silent clients were dropped: their reads end.
    char c;
    for (int32_t& h : silent) {
        EXPECT_EQ(readPipe(&h, &c, 1), 0);
        closePipe(&h);
    }
    closePipe(&client);
    for (int32_t& h : instances) closePipe(&h);
    for (std::thread& t : threads) t.join();
    std::error_code ec;
    fs::remove_all(runtime, ec);
}

// Messages are bounded by the protocol that reads them: a count above the
// handle's limit is refused before anything is read or allocated.
TEST(Pipes, ReadsAndSkipsStayWithinTheMessageLimit) {
    char runtime[] = "/tmp/qavo-pipes-XXXXXX";
    ASSERT_NE(mkdtemp(runtime), nullptr);
    setenv("XDG_RUNTIME_DIR", runtime, 1);
    int32_t server, client;
    ASSERT_EQ(createPipe(&server, "LIMIT", 10000), 1);
    ASSERT_TRUE(os::openPipeClient("LIMIT", &client));
    ASSERT_EQ(connectPipe(&server, 1), 1);
    const std::string sent(40, 'm');
    ASSERT_EQ(writePipe(&client, sent.data(), static_cast<int32_t>(sent.size())), 1);
    // The transport's default refuses what no protocol here sends.
    std::vector<char> buffer(64);
    EXPECT_EQ(readPipe(&server, buffer.data(), 256u << 20), 0);
    EXPECT_EQ(skipPipeBytes(&server, 256 << 20), 0);
    ASSERT_EQ(setPipeLimits(&server, 10000, 16), 1);
    EXPECT_EQ(readPipe(&server, buffer.data(), 17), 0);
    EXPECT_EQ(skipPipeBytes(&server, 17), 0);
    // Nothing was consumed by the refused calls.
    ASSERT_EQ(readPipe(&server, buffer.data(), 16), 1);
    EXPECT_EQ(skipPipeBytes(&server, 16), 1);
    ASSERT_EQ(readPipe(&server, buffer.data(), 8), 1);
    EXPECT_EQ(std::string(buffer.data(), 8), std::string(8, 'm'));
    closePipe(&client);
    closePipe(&server);
    std::error_code ec;
    fs::remove_all(runtime, ec);
}

} // namespace

#include "platform/os/pipe.h"
#include "platform/os/semaphore.h"
#include "platform/os/thread.h"

#include <gtest/gtest.h>

#include <fstream>

#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Each test gets its own runtime directory, so that tests run side by side.
class OsPipe : public ::testing::Test {
protected:
    std::string runtime;
    void SetUp() override {
        char dir[] = "/tmp/qavo-pipe-test-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        runtime = dir;
        chmod(dir, 0711);
        setenv("XDG_RUNTIME_DIR", dir, 1);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(runtime, ec);
    }
};

// A raw client connect, safe to use in a forked child.
int rawConnect(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

struct AcceptJob {
    int32_t handle;
    bool result = false;
    os::EventSem* done;
};

void acceptOne(void* raw) {
    auto* job = static_cast<AcceptJob*>(raw);
    job->result = os::acceptPipeClient(job->handle);
    os::postEvent(job->done);
}

// One thread serving many connections: a server instance takes queued
// clients without waiting, a wait reports the handles that are ready (a
// waiting client, bytes or an end, room to write, a raised signal), and
// reads and writes take what is there now.
TEST_F(OsPipe, OneThreadServesManyConnectionsWithoutBlocking) {
    int32_t server = 0, signal = 0;
    ASSERT_TRUE(os::createPipeServer("MANY", &server));
    ASSERT_TRUE(os::createPipeSignal(&signal));
    int32_t none = 0;
    EXPECT_FALSE(os::acceptPipeConnection(server, &none)) << "a client taken from an empty queue";
    os::PipeWait idle[] = {{signal, false, false}, {server, false, false}};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(os::waitPipes(idle, 2, 50), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(40));

    int32_t a = 0, b = 0;
    ASSERT_TRUE(os::openPipeClient("MANY", &a));
    ASSERT_TRUE(os::openPipeClient("MANY", &b));
    os::PipeWait queued[] = {{server, false, false}};
    EXPECT_EQ(os::waitPipes(queued, 1, 1000), 1);
    int32_t ca = 0, cb = 0;
    ASSERT_TRUE(os::acceptPipeConnection(server, &ca));
    ASSERT_TRUE(os::acceptPipeConnection(server, &cb));
    EXPECT_FALSE(os::acceptPipeConnection(server, &none));

    char buffer[16] = {};
    EXPECT_EQ(os::readPipeNow(ca, buffer, sizeof buffer), os::kPipeNothingYet);
    ASSERT_TRUE(os::writePipeAll(b, "ÄB", 3));
    os::PipeWait reads[] = {{ca, false, false}, {cb, false, false}, {signal, false, false}};
    EXPECT_EQ(os::waitPipes(reads, 3, 1000), 1);
    EXPECT_FALSE(reads[0].ready);
    EXPECT_TRUE(reads[1].ready);
    EXPECT_EQ(os::readPipeNow(cb, buffer, sizeof buffer), 3);
    EXPECT_EQ(std::memcmp(buffer, "ÄB", 3), 0);

    // A raised signal wakes the wait once.
    ASSERT_TRUE(os::raisePipeSignal(signal));
    EXPECT_EQ(os::waitPipes(reads, 3, 1000), 1);
    EXPECT_TRUE(reads[2].ready);
    EXPECT_EQ(os::waitPipes(reads, 3, 0), 0) << "the signal stayed raised";

    // Writes take what fits now; a client that reads nothing fills up.
    os::PipeWait room[] = {{ca, true, false}};
    EXPECT_EQ(os::waitPipes(room, 1, 1000), 1);
    const std::string block(1 << 16, 'x');
    int64_t written = 0, n = 0;
    while ((n = os::writePipeNow(ca, block.data(), static_cast<uint32_t>(block.size()))) > 0) written += n;
    EXPECT_EQ(n, 0) << "a full connection refused a write instead of taking nothing";
    EXPECT_GT(written, 0);
    EXPECT_EQ(os::waitPipes(room, 1, 0), 0);

    // The other end's close: ready, then the end of the bytes.
    os::closePipeHandle(b);
    EXPECT_EQ(os::waitPipes(reads, 2, 1000), 1);
    EXPECT_EQ(os::readPipeNow(cb, buffer, sizeof buffer), 0);
    // A closed handle is ready at once.
    os::closePipeHandle(ca);
    os::PipeWait closed[] = {{ca, false, false}};
    EXPECT_EQ(os::waitPipes(closed, 1, 1000), 1);
    for (int32_t h : {a, cb, signal, server}) os::closePipeHandle(h);
}

TEST_F(OsPipe, DirectoryIsPrivateAndNamesStayInIt) {
    std::string dir;
    ASSERT_TRUE(os::getPipeDirectory(dir));
    EXPECT_EQ(dir, runtime + "/qavo");
    struct stat st;
    ASSERT_EQ(lstat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, geteuid());
    int32_t h;
    for (const char* bad : {"", ".", "..", "../x", "a/b", static_cast<const char*>(nullptr)})
        EXPECT_FALSE(os::createPipeServer(bad, &h)) << (bad ? bad : "null");
    EXPECT_FALSE(os::createPipeServer(std::string(200, 'n').c_str(), &h));
    // A directory of wider access is narrowed; one that is a link is refused.
    chmod(dir.c_str(), 0755);
    ASSERT_TRUE(os::getPipeDirectory(dir));
    ASSERT_EQ(lstat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    fs::remove(dir);
    fs::create_directory(runtime + "/elsewhere");
    fs::create_directory_symlink(runtime + "/elsewhere", dir);
    EXPECT_FALSE(os::getPipeDirectory(dir));
}

TEST_F(OsPipe, ClientAndServerTalkAndSeeTheOtherEndClose) {
    int32_t server, client;
    ASSERT_TRUE(os::createPipeServer("TALK", &server));
    AcceptJob job{server, false, os::createEvent(false)};
    ASSERT_GT(os::startThread(acceptOne, 0, &job), 0);
    ASSERT_TRUE(os::openPipeClient("TALK", &client));
    ASSERT_TRUE(os::waitEventFor(job.done, 10000));
    ASSERT_TRUE(job.result);

    char buf[16] = {};
    ASSERT_TRUE(os::writePipeAll(client, "ping", 4));
    ASSERT_EQ(os::readPipeSome(server, buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "ping");
    ASSERT_TRUE(os::writePipeAll(server, "pong!", 5));
    ASSERT_EQ(os::readPipeSome(client, buf, 5), 5);
    EXPECT_EQ(std::string(buf, 5), "pong!");

    // The server drops the client: the client reads the end, and writing
    // fails without a signal.
    ASSERT_TRUE(os::disconnectPipeClient(server));
    EXPECT_EQ(os::readPipeSome(client, buf, 4), 0);
    signal(SIGPIPE, SIG_DFL);
    bool wrote = true;
    for (int i = 0; i < 50 && wrote; ++i) wrote = os::writePipeAll(client, "late", 4);
    EXPECT_FALSE(wrote);
    EXPECT_EQ(os::closePipeHandle(client), 0);

    // The instance takes the next client, whose close the server reads.
    os::resetEvent(job.done);
    ASSERT_GT(os::startThread(acceptOne, 0, &job), 0);
    ASSERT_TRUE(os::openPipeClient("TALK", &client));
    ASSERT_TRUE(os::waitEventFor(job.done, 10000));
    ASSERT_TRUE(job.result);
    EXPECT_EQ(os::closePipeHandle(client), 0);
    EXPECT_EQ(os::readPipeSome(server, buf, 4), 0);
    EXPECT_EQ(os::closePipeHandle(server), 0);
    EXPECT_EQ(os::closePipeHandle(server), EBADF);
    // The last instance took the socket file with it.
    EXPECT_FALSE(fs::exists(runtime + "/qavo/TALK"));
    EXPECT_FALSE(os::openPipeClient("TALK", &client));
    os::closeEvent(job.done);
}

TEST_F(OsPipe, ClosingAHandleWakesTheThreadWaitingOnIt) {
    int32_t server;
    ASSERT_TRUE(os::createPipeServer("WAKE", &server));
    AcceptJob job{server, true, os::createEvent(false)};
    ASSERT_GT(os::startThread(acceptOne, 0, &job), 0);
    EXPECT_FALSE(os::waitEventFor(job.done, 50));
    EXPECT_EQ(os::closePipeHandle(server), 0);
    ASSERT_TRUE(os::waitEventFor(job.done, 10000));
    EXPECT_FALSE(job.result);
    os::closeEvent(job.done);
}

TEST_F(OsPipe, InstancesShareTheNameAndAStaleSocketIsReplaced) {
    // A socket file left by a server that died.
    std::string dir;
    ASSERT_TRUE(os::getPipeDirectory(dir));
    {
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, (dir + "/MANY").c_str());
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        close(fd);
    }
    int32_t first, second;
    ASSERT_TRUE(os::createPipeServer("MANY", &first));
    ASSERT_TRUE(os::createPipeServer("MANY", &second));
    EXPECT_NE(first, second);
    struct stat st;
    ASSERT_EQ(lstat((dir + "/MANY").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(os::closePipeHandle(first), 0);
    // The other instance still listens.
    AcceptJob job{second, false, os::createEvent(false)};
    ASSERT_GT(os::startThread(acceptOne, 0, &job), 0);
    int32_t client;
    ASSERT_TRUE(os::openPipeClient("MANY", &client));
    ASSERT_TRUE(os::waitEventFor(job.done, 10000));
    EXPECT_TRUE(job.result);
    os::closePipeHandle(client);
    os::closePipeHandle(second);
    os::closeEvent(job.done);
}

TEST_F(OsPipe, ALiveServerOfAnotherProcessKeepsItsName) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(20);
        int32_t h;
        char ok = os::createPipeServer("OWNED", &h) ? 'y' : 'n';
        (void)!write(ready[1], &ok, 1);
        pause();
        _exit(0);
    }
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    int32_t h;
    EXPECT_FALSE(os::createPipeServer("OWNED", &h));
    // The refused server leaves the other process's socket in place: its
    // clients still reach it.
    int32_t client = 0;
    EXPECT_TRUE(os::openPipeClient("OWNED", &client));
    if (client) os::closePipeHandle(client);
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
}

// A file of the pipe's name that is not a socket is refused, and kept.
TEST_F(OsPipe, AFileOfThePipesNameThatIsNoSocketIsKept) {
    std::string dir;
    ASSERT_TRUE(os::getPipeDirectory(dir));
    const std::string path = dir + "/PLAINFILE";
    { std::ofstream(path) << "kept"; }
    int32_t h;
    EXPECT_FALSE(os::createPipeServer("PLAINFILE", &h));
    std::string text;
    std::ifstream(path) >> text;
    EXPECT_EQ(text, "kept");
    unlink(path.c_str());
}

// The socket listens as long as an instance of the name is open, whether it
// waits or serves: a client that comes while every instance serves is not
// refused but waits in the queue, and the next instance free takes it. Only
// the close of the last instance drops the clients still queued.
TEST_F(OsPipe, ClientsOfABusyPipeWaitForAFreeInstance) {
    int32_t server, first, queued, late;
    ASSERT_TRUE(os::createPipeServer("BUSY", &server));
    ASSERT_TRUE(os::openPipeClient("BUSY", &first));
    ASSERT_TRUE(os::openPipeClient("BUSY", &queued));
    ASSERT_TRUE(os::acceptPipeClient(server));
    ASSERT_TRUE(os::writePipeAll(first, "hi", 2));
    char buf[4];
    ASSERT_EQ(os::readPipeSome(server, buf, 2), 2);
    // The one instance serves: new clients still get in, and their bytes
    // wait for an instance.
    ASSERT_TRUE(os::openPipeClient("BUSY", &late));
    ASSERT_TRUE(os::writePipeAll(queued, "q1", 2));
    ASSERT_TRUE(os::writePipeAll(late, "l2", 2));
    // A second instance of the name takes the queued clients in turn.
    int32_t other;
    ASSERT_TRUE(os::createPipeServer("BUSY", &other));
    ASSERT_TRUE(os::acceptPipeClient(other));
    ASSERT_EQ(os::readPipeSome(other, buf, 2), 2);
    EXPECT_EQ(std::string(buf, 2), "q1");
    ASSERT_TRUE(os::disconnectPipeClient(server));
    ASSERT_TRUE(os::acceptPipeClient(server));
    ASSERT_EQ(os::readPipeSome(server, buf, 2), 2);
    EXPECT_EQ(std::string(buf, 2), "l2");
    // With every instance closed, a queued client's read ends at once, and
    // nobody gets in.
    int32_t dropped;
    ASSERT_TRUE(os::openPipeClient("BUSY", &dropped));
    for (int32_t h : {server, other}) os::closePipeHandle(h);
    EXPECT_LE(os::readPipeSome(dropped, buf, 1), 0);
    EXPECT_FALSE(os::openPipeClient("BUSY", &late));
    for (int32_t h : {first, queued, late, dropped}) os::closePipeHandle(h);
}

TEST_F(OsPipe, AServerInstanceWaitsForItsClientOnlyAsLongAsItsBound) {
    int32_t server, client;
    ASSERT_TRUE(os::createPipeServer("SILENT", &server));
    ASSERT_TRUE(os::setPipeLimits(server, 200, 64));
    EXPECT_EQ(os::getPipeMessageLimit(server), 64u);
    ASSERT_TRUE(os::openPipeClient("SILENT", &client));
    ASSERT_TRUE(os::acceptPipeClient(server));
    char buf[4];
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(os::readPipeSome(server, buf, 4), -1);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(150));
    EXPECT_LT(waited, std::chrono::seconds(5));
    // Bytes that arrive within the bound are read; a client waits for ever.
    ASSERT_TRUE(os::writePipeAll(client, "late", 4));
    EXPECT_EQ(os::readPipeSome(server, buf, 4), 4);
    os::closePipeHandle(client);
    os::closePipeHandle(server);
}

TEST_F(OsPipe, ABusyServerOfAnotherProcessKeepsItsName) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(20);
        int32_t h, c;
        // The one instance serves a client of its own.
        bool ok = os::createPipeServer("HELD", &h) && os::openPipeClient("HELD", &c) && os::acceptPipeClient(h);
        char answer = ok ? 'y' : 'n';
        (void)!write(ready[1], &answer, 1);
        pause();
        _exit(0);
    }
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    int32_t h;
    EXPECT_FALSE(os::createPipeServer("HELD", &h)); // still owned
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    // Once the owner is gone, the name is free.
    EXPECT_TRUE(os::createPipeServer("HELD", &h));
    os::closePipeHandle(h);
    close(ready[0]);
    close(ready[1]);
}

// A client of another user: the private directory keeps it out, and where
// the socket is reached by another way the server drops it unseen and goes
// on with the next client of its own user.
TEST_F(OsPipe, ClientsOfAnotherUserAreRefused) {
    passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    ASSERT_EQ(geteuid(), 0u) << "the test switches a child to another user";
    int32_t server;
    ASSERT_TRUE(os::createPipeServer("GUARD", &server));
    std::string path = runtime + "/qavo/GUARD";
    std::string open = runtime + "/open";
    fs::create_directory(open);
    chmod(open.c_str(), 0755);
    std::string link = open + "/GUARD";
    ASSERT_EQ(::link(path.c_str(), link.c_str()), 0);
    chmod(link.c_str(), 0666);

    AcceptJob job{server, false, os::createEvent(false)};
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(20);
        if (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(10);
        if (rawConnect(path) >= 0) _exit(11); // the directory lets nobody in
        int fd = rawConnect(link);
        if (fd < 0) _exit(12);
        char c;
        ssize_t n = read(fd, &c, 1); // the server closes without a word
        _exit(n == 0 ? 0 : 13);
    }
    ASSERT_GT(os::startThread(acceptOne, 0, &job), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(os::isEventPosted(job.done)); // still waiting for a client of its own

    int32_t client;
    ASSERT_TRUE(os::openPipeClient("GUARD", &client));
    ASSERT_TRUE(os::waitEventFor(job.done, 10000));
    ASSERT_TRUE(job.result);
    ASSERT_TRUE(os::writePipeAll(client, "mine", 4));
    char buf[4];
    ASSERT_EQ(os::readPipeSome(server, buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "mine");
    os::closePipeHandle(client);
    os::closePipeHandle(server);
    os::closeEvent(job.done);
}

} // namespace

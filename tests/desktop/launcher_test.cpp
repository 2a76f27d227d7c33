/*
 * Plays launcher requests against a pipe server that runs inside the test process, then compares
 * the commands each session received with the expected lines. A RecordingServer must exist, with
 * its replies set, before launchAndSend runs, because its own thread answers the requests. That
 * thread stores a session only after it has ended, so the tests fetch the log through waitSessions
 * and not right after the call returns. For a program that is not running, FakeSystemScope swaps
 * the launcher's operations for counting ones, which let a session through to the same server
 * after a chosen number of tries.
 */
#include "desktop/launcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include "desktop/requestworker.h"
#include "framework/files/desktopobjects.h"
#include "platform/os/byteorder.h"
#include "platform/os/pipe.h"
#include "rpcclient/qavorpc.h"
#include "tests/desktop/desktop_scratch.h"

namespace {

using os::loadLe16;
using os::loadLe32;
using os::storeLe32;

constexpr const char* kPipe = "DOZODIZA";
// Command codes of the pipe.
constexpr int16_t kBegin = 0, kEnd = 1, kTableOpen = 2, kClose = 6, kGraphOpen = 7, kSave = 8, kPrint = 15,
                  kRecalc = 23;

// The fields of a request's payload, read in order.
struct Fields {
    // A reference, so the payload must outlive the Fields object that reads it.
    const std::vector<uint8_t>& bytes;
    size_t pos = 0;
    // A payload too short for the number gives 0 and leaves the position where it was, so a
    // malformed request shows up as a wrong line in the log and not as a read past the end. i32
    // keeps the same rule with 4 bytes.
    uint16_t u16() {
        if (pos + 2 > bytes.size()) return 0;
        pos += 2;
        return loadLe16(bytes.data() + pos - 2);
    }
    int32_t i32() {
        if (pos + 4 > bytes.size()) return 0;
        pos += 4;
        return static_cast<int32_t>(loadLe32(bytes.data() + pos - 4));
    }
    // Reads up to a zero byte or the end of the payload, then steps over the zero. Without a
    // closing zero the position ends one past the size, which the bounds tests of all three
    // readers still treat as the end.
    std::string text() {
        std::string out;
        while (pos < bytes.size() && bytes[pos]) out += static_cast<char>(bytes[pos++]);
        ++pos;
        return out;
    }
};

// A stand-in for the program's pipe: it serves one connection after another
// and writes each command it is sent as a line of text ("open 1 FILE",
// "print 5 QUEUE", "end 0"). Graph opens answer `openReply`.
struct RecordingServer {
    int32_t handle = 0;
    // The serving thread reads the three replies without the lock, so a test sets them before it
    // sends its first request.
    int32_t openReply = 5;
    int32_t printReply = 0;
    int32_t tableReply = 9;
    std::atomic<bool> stopping{false};
    // Guards `sessions` only: the serving thread appends to it while the test's thread reads it.
    std::mutex lock;
    std::vector<std::vector<std::string>> sessions;
    std::thread thread;

    // The pipe is created before the thread starts, so a client can find it as soon as the
    // constructor has returned. The thread starts in the body, when all members it uses are
    // initialised.
    RecordingServer() {
        EXPECT_TRUE(os::createPipeServer(kPipe, &handle));
        thread = std::thread([this] { serve(); });
    }
    // The order matters: the flag is set first, so that the loop ends once the waking connection
    // has been dealt with. That connection sends nothing and therefore leaves no session. The
    // handle is closed only after the join, because the thread uses it until then.
    ~RecordingServer() {
        stopping = true;
        // A last connection wakes the accepting thread.
        int32_t wake = 0;
        if (os::openPipeClient(kPipe, &wake)) os::closePipeHandle(wake);
        thread.join();
        os::closePipeHandle(handle);
    }
    // A read may bring fewer bytes than asked for, so it is repeated until the count is reached; a
    // 6-byte header may come as 2 and then 4. An end of the connection or an error, 0 or less,
    // answers false.
    bool readAll(uint8_t* to, uint32_t count) {
        while (count) {
            const int64_t n = os::readPipeSome(handle, to, count);
            if (n <= 0) return false;
            to += n;
            count -= static_cast<uint32_t>(n);
        }
        return true;
    }
    void reply(int32_t value) {
        uint8_t bytes[4];
        storeLe32(bytes, static_cast<uint32_t>(value));
        os::writePipeAll(handle, bytes, 4);
    }
    // The log of a connection belongs to this thread alone until the connection has ended, and is
    // then appended to `sessions` as a whole. A waiting test therefore never sees half a session.
    void serve() {
        while (!stopping && os::acceptPipeClient(handle)) {
            std::vector<std::string> log;
            for (;;) {
                // A request is a 2-byte command, a 4-byte payload length and the payload, with the
                // numbers in little-endian order.
                uint8_t header[6];
                if (!readAll(header, 6)) break;
                const auto command = static_cast<int16_t>(loadLe16(header));
                std::vector<uint8_t> payload(loadLe32(header + 2));
                if (!payload.empty() && !readAll(payload.data(), static_cast<uint32_t>(payload.size()))) break;
                Fields p{payload};
                // Begin is handled before the session field is skipped, since there is no session
                // yet. Whatever payload it has was already read off the pipe, so the next header
                // starts at the right byte.
                if (command == kBegin) {
                    log.push_back("begin");
                    reply(7);
                    continue;
                }
                // Skipped without a check, so the expected lines do not show it.
                p.i32(); // the session
                std::string line;
                switch (command) {
                    case kEnd: line = "end " + std::to_string(p.u16()); break;
                    case kGraphOpen:
                        line = "open " + std::to_string(p.u16());
                        line += " " + p.text();
                        break;
                    case kTableOpen:
                        line = "tableopen " + std::to_string(p.u16());
                        line += " " + std::to_string(p.u16());
                        line += " " + p.text();
                        break;
                    case kRecalc: line = "recalc " + std::to_string(p.i32()); break;
                    case kClose: line = "close " + std::to_string(p.i32()); break;
                    // Save and print share one layout, a 32-bit number and a text. An empty text
                    // still leaves the blank before it, hence the expected line "print 5 " for the
                    // default printer.
                    case kSave:
                    case kPrint:
                        line = (command == kPrint ? "print " : "save ") + std::to_string(p.i32());
                        line += " " + p.text();
                        break;
                    // An unknown command is logged and answered with 0 like the others, so it
                    // appears as a differing line and does not leave the client waiting for a
                    // reply.
                    default: line = "command " + std::to_string(command);
                }
                log.push_back(line);
                // End gets no reply. The client can be done before this thread has stored the
                // session, which is why the tests have to wait for it.
                if (command == kEnd) break;
                reply(command == kGraphOpen   ? openReply
                      : command == kPrint     ? printReply
                      : command == kTableOpen ? tableReply
                                              : 0);
            }
            // Ends this connection but keeps the handle, on which the next client is accepted.
            os::disconnectPipeClient(handle);
            if (!log.empty()) {
                std::lock_guard<std::mutex> guard(lock);
                sessions.push_back(log);
            }
        }
    }
    // Waits (bounded) until that many sessions have ended.
    std::vector<std::vector<std::string>> waitSessions(size_t count) {
        // At most 2000 waits of 5 ms, about ten seconds. The inner block frees the lock before the
        // sleep, or the server could not add its session. When the time is up the sessions so far
        // are returned, and the caller's size check fails. A count of 0 returns at once.
        for (int i = 0; i < 2000; ++i) {
            {
                std::lock_guard<std::mutex> guard(lock);
                if (sessions.size() >= count) return sessions;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::lock_guard<std::mutex> guard(lock);
        return sessions;
    }
};

using Lines = std::vector<std::string>;

TEST(DesktopLauncher, EachRequestSendsItsCommands) {
    DesktopScratch scratch;
    struct Case {
        const char* name;
        DesktopRequest request;
        int32_t openReply;
        Lines expected;
        int16_t result = 1;
    };
    const std::string f = "/home/u/Ma\xE1.qgf"; // "Maß" in code page 850, as the pipe takes it
    // The number after recalc, save, print and close is the server's answer to the open: 5 in most
    // cases, 3 in the last, which shows that the launcher passes the answer on. When the open is
    // answered 0, none of these steps follows even with the flag on, but the session is still
    // ended. A graph or table that is only opened gets no close.
    const Case cases[] = {
        {"open a graph", {DesktopAction::openGraph, f, "", false}, 5, {"begin", "open 0 " + f, "end 0"}},
        {"print, flag off",
         {DesktopAction::print, f, "lp2", false},
         5,
         {"begin", "open 1 " + f, "print 5 lp2", "close 5", "end 0"}},
        {"print, flag on",
         {DesktopAction::print, f, "", true},
         5,
         {"begin", "open 1 " + f, "recalc 5", "save 5 " + f, "print 5 ", "close 5", "end 0"}},
        {"recalculate, flag off",
         {DesktopAction::recalculate, f, "", false},
         5,
         {"begin", "open 1 " + f, "recalc 5", "save 5 " + f, "close 5", "end 0"}},
        {"open a table",
         {DesktopAction::openTable, "/t.qtf", "", false},
         5,
         {"begin", "tableopen 0 0 /t.qtf", "end 0"}},
        {"request text -x", parseRequestText("-x", false), 5, {"begin", "end 0"}},
        {"graph open answered 0", {DesktopAction::print, f, "", true}, 0, {"begin", "open 1 " + f, "end 0"}, 0},
        {"a file named a>b",
         {DesktopAction::print, "/a>b.qgf", "q", false},
         3,
         {"begin", "open 1 /a>b.qgf", "print 3 q", "close 3", "end 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One server for each case: its destructor gives up the pipe before the next case creates
        // it under the same name.
        RecordingServer server;
        server.openReply = c.openReply;
        EXPECT_EQ(launchAndSend(c.request), c.result);
        const auto sessions = server.waitSessions(1);
        ASSERT_EQ(sessions.size(), 1u);
        EXPECT_EQ(sessions[0], c.expected);
    }
}

// A step the program answers with an error fails the request, and the
// sentence says which step and file; the session still ends properly.
TEST(DesktopLauncher, AnErrorAnswerFailsTheRequestAndSaysWhy) {
    DesktopScratch scratch;
    struct Case {
        const char* name;
        DesktopRequest request;
        int32_t openReply, printReply, tableReply;
        Lines expected;
        // Empty for a request that succeeds; the expected result, 1 or 0, is derived from it.
        std::string failure;
    };
    const Case cases[] = {
        {"no printer",
         {DesktopAction::print, "/g.qgf", "", false},
         5,
         -1,
         9,
         {"begin", "open 1 /g.qgf", "print 5 ", "close 5", "end 0"},
         "Qavo could not print /g.qgf on the default printer (reply -1)."},
        {"no such queue",
         {DesktopAction::print, "/g.qgf", "lp9", false},
         5,
         -1,
         9,
         {"begin", "open 1 /g.qgf", "print 5 lp9", "close 5", "end 0"},
         "Qavo could not print /g.qgf on lp9 (reply -1)."},
        {"graph not opened",
         {DesktopAction::openGraph, "/g.qgf", "", false},
         -1,
         0,
         9,
         {"begin", "open 0 /g.qgf", "end 0"},
         "Qavo could not open /g.qgf (reply -1)."},
        {"table not opened",
         {DesktopAction::openTable, "/t.qtf", "", false},
         5,
         0,
         -1,
         {"begin", "tableopen 0 0 /t.qtf", "end 0"},
         "Qavo could not open /t.qtf (reply -1)."},
        {"all well",
         {DesktopAction::print, "/g.qgf", "", false},
         5,
         0,
         9,
         {"begin", "open 1 /g.qgf", "print 5 ", "close 5", "end 0"},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingServer server;
        server.openReply = c.openReply;
        server.printReply = c.printReply;
        server.tableReply = c.tableReply;
        // Preset so that the last case also proves that a success clears the text and does not
        // merely leave it alone.
        std::string failure = "untouched";
        EXPECT_EQ(launchAndSend(c.request, &failure), c.failure.empty() ? 1 : 0);
        EXPECT_EQ(failure, c.failure);
        const auto sessions = server.waitSessions(1);
        ASSERT_EQ(sessions.size(), 1u);
        EXPECT_EQ(sessions[0], c.expected);
    }
}

TEST(DesktopLauncher, APathLongerThanTheRequestTextSendsNothing) {
    DesktopScratch scratch;
    RecordingServer server;
    // The slash makes the path one character longer than kMaxRequestText.
    const DesktopRequest r{DesktopAction::recalculate, "/" + std::string(kMaxRequestText, 'a'), "", false};
    EXPECT_EQ(launchAndSend(r), 0);
    EXPECT_EQ(launchAndSend({DesktopAction::openGraph, "/b.qgf", "", false}), 1);
    const auto sessions = server.waitSessions(1);
    ASSERT_EQ(sessions.size(), 1u); // only the second request reached the pipe
    EXPECT_EQ(sessions[0][1], "open 0 /b.qgf");
}

TEST(DesktopLauncher, TwoRequestsAtOnceEachHaveTheirSession) {
    DesktopScratch scratch;
    RecordingServer server;
    std::thread a([] { launchAndSend({DesktopAction::openGraph, "/a.qgf", "", false}); });
    std::thread b([] { launchAndSend({DesktopAction::openTable, "/b.qtf", "", false}); });
    a.join();
    b.join();
    auto sessions = server.waitSessions(2);
    ASSERT_EQ(sessions.size(), 2u);
    // Either thread may be served first, so the sessions are sorted before the comparison. Both
    // start with "begin", and "open" sorts before "tableopen".
    std::sort(sessions.begin(), sessions.end());
    EXPECT_EQ(sessions[0], (Lines{"begin", "open 0 /a.qgf", "end 0"}));
    EXPECT_EQ(sessions[1], (Lines{"begin", "tableopen 0 0 /b.qtf", "end 0"}));
}

// The launcher's view of a program that is not running: the start and each
// try are counted; after `answerAfter` tries the pipe answers.
struct FakeSystem {
    static inline int32_t starts = 0, tries = 0, sleeps = 0, sleptMs = 0, answerAfter = -1;
    static inline std::string startLine;
    // The try is counted before the decision. With answerAfter 1, try 1 gets null and try 2 opens
    // a real session on the test's pipe; a negative value never answers.
    static PipeClientSession* beginSession() {
        ++tries;
        if (answerAfter < 0 || tries <= answerAfter) return nullptr;
        return QS_BEGINSESSION();
    }
    static int32_t startProgram(const std::string& line) {
        ++starts;
        startLine = line;
        return 4242;
    }
    // Only adds up the time, so the ten seconds of tries pass without a real wait.
    static void sleepMs(int32_t ms) {
        ++sleeps;
        sleptMs += ms;
    }
};
constexpr LauncherOps kFakeSystem{
    .beginSession = FakeSystem::beginSession, .startProgram = FakeSystem::startProgram, .sleepMs = FakeSystem::sleepMs};

// The counters are static and would carry over from one case to the next, so they are cleared
// here. The destructor takes the fake operations out again for the tests that follow.
struct FakeSystemScope {
    FakeSystemScope(int32_t answerAfter) {
        FakeSystem::starts = FakeSystem::tries = FakeSystem::sleeps = FakeSystem::sleptMs = 0;
        FakeSystem::answerAfter = answerAfter;
        FakeSystem::startLine.clear();
        setLauncherOps(&kFakeSystem);
    }
    ~FakeSystemScope() { setLauncherOps(nullptr); }
};

TEST(DesktopLauncher, ANotRunningProgramIsStartedUnattendedAndTriedForTenSeconds) {
    DesktopScratch scratch;
    // The start line is built from this object's path. The blank in the path shows that the
    // program name is quoted.
    ASSERT_GT(createProgramObject("Qavo", "", nullptr, kProgramObjectId, "/opt/my qavo/qavo"), 0);
    struct Case {
        int32_t answerAfter; // tries without an answer before the pipe answers; -1 never
        int16_t result;
        int32_t tries;
        size_t sessions;
    };
    // The first try is before the start; then up to 40, four a second.
    const Case cases[] = {{1, 1, 2, 1}, {30, 1, 31, 1}, {40, 1, 41, 1}, {41, 0, 41, 0}, {-1, 0, 41, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answerAfter);
        // The server listens in every case; only the fake holds the connection back. An empty
        // session list therefore means that the launcher gave up. With answerAfter 40 the 41st and
        // last try succeeds, while 41 would need a 42nd.
        RecordingServer server;
        FakeSystemScope fake(c.answerAfter);
        EXPECT_EQ(launchAndSend({DesktopAction::openGraph, "/a.qgf", "", false}), c.result);
        EXPECT_EQ(FakeSystem::starts, 1);
        EXPECT_EQ(FakeSystem::startLine, "\"/opt/my qavo/qavo\" -b");
        EXPECT_EQ(FakeSystem::tries, c.tries);
        // One sleep for each try after the first, so 41 tries make 40 sleeps.
        EXPECT_EQ(FakeSystem::sleeps, c.tries - 1);
        EXPECT_EQ(FakeSystem::sleptMs, (c.tries - 1) * kLaunchTryMs);
        EXPECT_LE(FakeSystem::sleptMs, 10000) << "given up within ten seconds";
        EXPECT_EQ(server.waitSessions(c.sessions).size(), c.sessions);
    }
}

TEST(DesktopLauncher, WithoutTheProgramObjectNothingStarts) {
    DesktopScratch scratch;
    FakeSystemScope fake(-1);
    std::string failure;
    EXPECT_EQ(launchAndSend({DesktopAction::openGraph, "/a.qgf", "", false}, &failure), 0);
    EXPECT_NE(failure.find("cannot be started"), std::string::npos) << failure;
    EXPECT_EQ(FakeSystem::starts, 0);
    // One try is made before the missing program object is noticed, and none after it, since
    // nothing was started that could answer.
    EXPECT_EQ(FakeSystem::tries, 1);
}

} // namespace

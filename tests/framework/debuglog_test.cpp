// The debug log without a window system: other threads' lines go to the
// message boxes (here the recording stand-in), file lines carry the thread.
#include "framework/windows/debuglog.h"
#include "framework/base/semaphores.h"
#include "framework/base/threads.h"
#include "resources/stringids.h"
#include "tests/support/messagebox_double.h"
#include "tests/framework/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// The recorder's boxes with the window library's debug log behind them.
const AlertOps* recorderWithDebugLog() {
    // A local static keeps the table at one address for the whole run, so the pointer given to
    // setAlertOps outlives the SetUp that passed it. The lambda works on a copy, which leaves the
    // recorder's own table unchanged.
    static AlertOps ops = [] {
        AlertOps o = *getMessageRecorderOps();
        o.writeDebugLine = writeDebugLogLine;
        return o;
    }();
    return &ops;
}

class DebugLog : public ::testing::Test {
protected:
    void SetUp() override { setAlertOps(recorderWithDebugLog()); }
    // Runs even when an ASSERT ended the test early, so the table with the debug log does not stay
    // installed for the next fixture.
    void TearDown() override { installMessageRecorder(); }
};

struct LogJob {
    EventSemHandle done;
    int32_t id = 0;
};

void logFromWorker(void* raw) {
    auto* job = static_cast<LogJob*>(raw);
    // Stored before the semaphore is set: the test reads job.id after waitEventSem returns, and
    // the semaphore is what orders the two threads.
    job->id = getThreadId();
    debugMessage("worker says %d", 42);
    setEventSem(job->done, 1);
}

TEST_F(DebugLog, WorkerLineReachesTheUserAsMessageWithBeep) {
    ASSERT_EQ(initDebugLog(), 1);
    clearShownMessages();
    LogJob job{createEventSem(0)};
    ASSERT_GT(startThread(logFromWorker, 0, &job), 0);
    waitEventSem(job.done);
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0].id, ids::framework::debugLine);
    EXPECT_EQ(shownMessages()[0].beep, 1);
    EXPECT_EQ(shownMessages()[0].args, std::vector<std::string>{"worker says 42"});
    closeEventSem(job.done);
    termDebugLog();
}

TEST_F(DebugLog, LinesAreCutAt199Characters) {
    clearShownMessages();
    // 300 characters go in and 199 come out in a single message, so the rest is dropped rather
    // than sent as a second line.
    std::string longText(300, 'x');
    debugMessage("%s", longText.c_str());
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0].args[0], std::string(199, 'x'));
}

TEST_F(DebugLog, FileModeAppendsLinesWithTheThreadId) {
    ScratchDir dir;
    setenv("XDG_CONFIG_HOME", dir.path.c_str(), 1);
    ASSERT_EQ(initDebugLog(), 1);
    clearShownMessages();
    setDebugMode(debugmode::file);
    debugMessage("first %s", "line");
    LogJob job{createEventSem(0)};
    ASSERT_GT(startThread(logFromWorker, 0, &job), 0);
    waitEventSem(job.done);
    setDebugMode(debugmode::messageBox);
    EXPECT_TRUE(shownMessages().empty());
    // The order of the two lines is fixed: the first is written before the worker starts, and the
    // wait ends after the worker's line. Each carries the id of the thread that wrote it, which is
    // why the worker reports its own in job.id.
    std::string expected =
        "[" + std::to_string(getThreadId()) + "]first line\r\n[" + std::to_string(job.id) + "]worker says 42\r\n";
    EXPECT_EQ(dir.read("qavo/QAVOLOG.TXT"), expected);
    closeEventSem(job.done);
    termDebugLog();
}

} // namespace

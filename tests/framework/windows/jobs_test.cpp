// Background jobs in a headless session: threads of their own at lowered
// priority, the job table and message 37, the job window, and what a
// running job does to the program's close.
#include <atomic>

#include "fixture.h"
#include "framework/base/memory.h"
#include "framework/windows/jobs.h"
#include "framework/base/semaphores.h"
#include "framework/windows/windowbusy.h"
#include "platform/os/thread.h"
#include "platform/win/messages.h"
#include "platform/win/queue.h"
#include "tests/framework/testlibrary.h"

namespace jobs_test {
namespace {

const char* texts = R"(strings 0x07B4
0x0000 "3@Out of memory!@OK@0@"
0x0010 "3@The operation could not be completed by the system.@OK@0@"
0x0038 "Background jobs"
)";

// A job that waits until the test lets it finish, then ends itself.
struct TestJob {
    EventSemHandle started = createEventSem(0);
    EventSemHandle release = createEventSem(0);
    std::atomic<int32_t> id{0};
    std::atomic<int> nice{0};
    std::atomic<bool> finished{false};
    ~TestJob() {
        closeEventSem(started);
        closeEventSem(release);
    }
};

// How many test jobs have returned from endJob. A job's own record may be
// gone by then, so the count lives outside it.
std::atomic<int> jobsEnded{0};

void runTestJob(void* raw) {
    auto* job = static_cast<TestJob*>(raw);
    job->id = getThreadId();
    job->nice = os::threadNiceness();
    setEventSem(job->started, 1);
    waitEventSem(job->release);
    job->finished = true;
    endJob(getThreadId());
    ++jobsEnded;
}

// The job window lives above the window library: a document window of its
// kind code stands in for it, opened or raised as the real one is.
int standInOpenings = 0;
void showStandInJobWindow() {
    ++standInOpenings;
    QplWindow* open = findWindow([](QplWindow* w, void*) -> int32_t { return w->kindCode == 7623; }, nullptr);
    if (open) {
        raiseWindow(open);
        return;
    }
    QplWindow* w =
        createWindow(nullptr, 0x59, qpltype::document, 7623, "Background jobs", recordingHandler, nullptr, 0);
    Rect client{600, 600, 300, 100};
    if (w) showWindow(w, &client);
}
constexpr JobWindowOps kStandInJobWindow{.showJobWindow = showStandInJobWindow};

class JobsTest : public WindowLibTest {
protected:
    std::unique_ptr<TestLibrary> lib;
    void SetUp() override {
        WindowLibTest::SetUp();
        lib = std::make_unique<TestLibrary>(texts);
        ASSERT_NE(initJobs(), nullptr);
        standInOpenings = 0;
        setJobWindowOps(&kStandInJobWindow);
    }
    void TearDown() override {
        setJobWindowOps(nullptr);
        termJobs();
        lib.reset();
        WindowLibTest::TearDown();
    }
    // Lets the job end and waits until its row is gone and its endJob has
    // returned (endJob announces the change after the row goes).
    void finish(TestJob& job) {
        int32_t before = countJobs();
        int ended = jobsEnded;
        setEventSem(job.release, 1);
        ASSERT_TRUE(pumpUntil([&] { return jobsEnded > ended && countJobs() == before - 1; }));
        EXPECT_TRUE(job.finished);
    }
    // Runs the program's message loop for at most ms milliseconds; true when it ended by itself.
    bool loopEndsWithin(int ms) {
        std::atomic<bool> finished{false}, timedOut{false};
        std::thread watchdog([&] {
            for (int i = 0; i < ms / 10 && !finished; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!finished) {
                timedOut = true;
                win::postQuitMessage(0);
            }
        });
        runMessageLoop();
        finished = true;
        watchdog.join();
        return !timedOut;
    }
};

TEST_F(JobsTest, AJobRunsInItsOwnThreadAtLowerPriorityAndIsListed) {
    TestJob job;
    clearReceived();
    int32_t id = startJob("Printing report.qgf", runTestJob, 16384, &job, jobflag::mustFinish);
    ASSERT_GT(id, 0);
    waitEventSem(job.started);
    EXPECT_EQ(job.id, id);
    EXPECT_NE(id, getThreadId());
    EXPECT_GT(job.nice, os::threadNiceness());
    ASSERT_EQ(countJobs(), 1);
    win::test::processPending();
    EXPECT_EQ(received(main, qplmsg::jobListChanged).size(), 1u);

    // The copies the job window lists, one block each with the name.
    DynArray copies;
    initArrayStep(&copies, sizeof(JobEntry*), 4);
    ASSERT_EQ(copyJobRows(&copies), 1);
    ASSERT_EQ(copies.count, 1);
    auto* item = static_cast<JobEntry*>(getArrayPtr(&copies, 0));
    EXPECT_STREQ(item->name, "Printing report.qgf");
    EXPECT_EQ(item->name, reinterpret_cast<char*>(item + 1));
    EXPECT_EQ(item->threadId, id);
    EXPECT_EQ(item->flags, jobflag::mustFinish);
    freeMem(item);
    freeArray(&copies);

    clearReceived();
    finish(job);
    win::test::processPending();
    EXPECT_EQ(received(main, qplmsg::jobListChanged).size(), 1u);
    EXPECT_EQ(countJobs(), 0);
}

TEST_F(JobsTest, EndingAnUnknownJobChangesNothing) {
    TestJob job;
    ASSERT_GT(startJob("Session 1", runTestJob, 0, &job, jobflag::mayAbandon), 0);
    waitEventSem(job.started);
    win::test::processPending();
    clearReceived();
    endJob(job.id + 100000);
    win::test::processPending();
    EXPECT_EQ(countJobs(), 1);
    EXPECT_TRUE(received(main, qplmsg::jobListChanged).empty());
    finish(job);
}

TEST_F(JobsTest, AThreadThatCannotStartIsReportedAndNotRunInTheCaller) {
    TestJob job;
    clearReceived();
    testing::internal::CaptureStderr();
    os::failThreadStarts(1);
    EXPECT_EQ(startJob("Printing", runTestJob, 0, &job, jobflag::mustFinish), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("The operation could not be completed by the system."), std::string::npos) << err;
    EXPECT_EQ(job.id, 0); // the function never ran, in no thread
    EXPECT_FALSE(isEventSemPosted(job.started));
    EXPECT_EQ(countJobs(), 0);
    win::test::processPending();
    EXPECT_TRUE(received(main, qplmsg::jobListChanged).empty());
}

TEST_F(JobsTest, OnlyJobsThatMayBeAbandonedLetTheProgramClose) {
    TestJob session, print;
    ASSERT_GT(startJob("Pipe session", runTestJob, 0, &session, jobflag::mayAbandon), 0);
    EXPECT_EQ(canCloseJobs(), 1);
    EXPECT_EQ(standInOpenings, 0);

    ASSERT_GT(startJob("Print job", runTestJob, 0, &print, jobflag::mustFinish), 0);
    EXPECT_EQ(canCloseJobs(), 0);
    EXPECT_EQ(standInOpenings, 1);
    EXPECT_EQ(countWindows(qpltype::document, 7623, 1), 1);
    EXPECT_EQ(canCloseJobs(), 0);
    EXPECT_EQ(standInOpenings, 2);
    finish(print);
    EXPECT_EQ(canCloseJobs(), 1);
    EXPECT_EQ(standInOpenings, 2);
    // Without a job window the answer stays the same.
    setJobWindowOps(nullptr);
    TestJob second;
    ASSERT_GT(startJob("Print job", runTestJob, 0, &second, jobflag::mustFinish), 0);
    EXPECT_EQ(canCloseJobs(), 0);
    finish(second);
    finish(session);
}

TEST_F(JobsTest, ClosingTheLastDocumentWaitsForAPrintJobButNotForASession) {
    TestJob print;
    QplWindow* doc = openDocument("/data/a.qgf", {40, 40, 200, 150});
    ASSERT_GT(startJob("Print job", runTestJob, 0, &print, jobflag::mustFinish), 0);
    waitEventSem(print.started);
    win::postMessage(doc->clientHwnd, win::msg::close, 0, 0);
    EXPECT_FALSE(loopEndsWithin(300));
    EXPECT_EQ(getMainWindow(), main);
    QplWindow* jobWindow = findWindow([](QplWindow* w, void*) -> int32_t { return w->kindCode == 7623; }, nullptr);
    ASSERT_NE(jobWindow, nullptr);
    EXPECT_EQ(jobWindow->visible, 1);
    finish(print);
    // With the job done, closing the job window closes the program.
    win::postMessage(jobWindow->clientHwnd, win::msg::close, 0, 0);
    EXPECT_TRUE(loopEndsWithin(5000));
}

// Only the going of the last shown document window ends the program: a
// window that was never shown (a file that failed to load) goes quietly.
TEST_F(JobsTest, ADocumentWindowNeverShownLeavesTheProgramRunningWhenItGoes) {
    QplWindow* hidden =
        createWindow(nullptr, 0x1 | 0x10 | 0x400, qpltype::document, 7, "/data/b.qgf", recordingHandler, nullptr, 0);
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(destroyWindow(hidden), 1);
    EXPECT_FALSE(loopEndsWithin(300));
    EXPECT_EQ(getMainWindow(), main);
    // The last shown one ends it.
    QplWindow* doc = openDocument("/data/a.qgf", {40, 40, 200, 150});
    EXPECT_EQ(destroyWindow(doc), 1);
    EXPECT_TRUE(loopEndsWithin(5000));
}

TEST_F(JobsTest, ASessionJobDoesNotKeepTheProgramOpen) {
    TestJob session;
    QplWindow* doc = openDocument("/data/a.qgf", {40, 40, 200, 150});
    ASSERT_GT(startJob("Pipe session", runTestJob, 0, &session, jobflag::mayAbandon), 0);
    win::postMessage(doc->clientHwnd, win::msg::close, 0, 0);
    EXPECT_TRUE(loopEndsWithin(5000));
    EXPECT_EQ(countWindows(qpltype::document, 7623, 0), 0);
    finish(session);
}

TEST_F(JobsTest, TheEndWaitsForJobsThatMustFinish) {
    TestJob print;
    int ended = jobsEnded;
    ASSERT_GT(startJob("Print job", runTestJob, 0, &print, jobflag::mustFinish), 0);
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        setEventSem(print.release, 1);
    });
    termJobs();
    EXPECT_TRUE(print.finished);
    later.join();
    // The job's thread is done before its record goes.
    ASSERT_TRUE(pumpUntil([&] { return jobsEnded > ended; }));
    ASSERT_NE(initJobs(), nullptr); // for TearDown
}

TEST_F(JobsTest, ASessionAbandonedAtTheEndMayStillEndItself) {
    TestJob session;
    ASSERT_GT(startJob("Pipe session", runTestJob, 0, &session, jobflag::mayAbandon), 0);
    waitEventSem(session.started);
    termJobs(); // does not wait for it
    EXPECT_FALSE(session.finished);
    int ended = jobsEnded;
    setEventSem(session.release, 1);
    // Its endJob meets the ended table and must leave it alone.
    ASSERT_TRUE(pumpUntil([&] { return jobsEnded > ended; }));
    EXPECT_TRUE(session.finished);
    EXPECT_EQ(countJobs(), 0);
    ASSERT_NE(initJobs(), nullptr); // for TearDown
    EXPECT_EQ(countJobs(), 0);
}

} // namespace

TEST_F(WindowLibTest, ABusyWindowPaintsWhiteWithoutItsHandler) {
    QplWindow* a = openDocument("/data/loading.qgf", {40, 40, 200, 150});
    ASSERT_NE(a, nullptr);
    setWindowBusy(a, 1);
    EXPECT_EQ(isWindowBusy(a), 1);
    clearReceived();
    invalidateWindow(a, nullptr);
    win::test::processPending();
    EXPECT_TRUE(received(a, qplmsg::paint).empty());
    setWindowBusy(a, 0);
    EXPECT_EQ(isWindowBusy(a), 0);
    invalidateWindow(a, nullptr);
    win::test::processPending();
    EXPECT_EQ(received(a, qplmsg::paint).size(), 1u);
}

} // namespace jobs_test

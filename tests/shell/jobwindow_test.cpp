// The job window of the started program: the jobs it lists and how it
// follows them through the main window's message 37, one window however often
// it is opened, its remembered frame, its help panel and its look.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "framework/base/semaphores.h"
#include "framework/base/threads.h"
#include "views/jobwindow.h"
#include "framework/windows/canvas.h"
#include "framework/windows/windowhelp.h"
#include "framework/windows/jobs.h"
#include "framework/windows/window.h"
#include "platform/help/help.h"
#include "platform/win/messages.h"
#include "platform/win/queue.h"
#include "platform/win/test.h"
#include "automation/pipeserver.h"
#include "shell/startup.h"

namespace {

// A job that runs until the test lets it end, then ends itself.
struct TestJob {
    EventSemHandle started = createEventSem(0);
    EventSemHandle release = createEventSem(0);
    std::atomic<int32_t> id{0};
    std::atomic<bool> ended{false};
    ~TestJob() {
        closeEventSem(started);
        closeEventSem(release);
    }
};

void runTestJob(void* raw) {
    auto* job = static_cast<TestJob*>(raw);
    job->id = getThreadId();
    setEventSem(job->started, 1);
    waitEventSem(job->release);
    endJob(getThreadId());
    job->ended = true;
}

template <class F>
bool pumpUntil(F done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        win::test::processPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

QplWindow* findJobWindow() {
    return findWindow([](QplWindow* w, void*) -> int32_t { return w->kindCode == 7623; }, nullptr);
}

std::vector<std::string> listedNames() {
    std::vector<std::string> names;
    QplListView* list = getJobWindowList();
    if (!list) return names;
    for (int32_t i = 0; i < getListViewCount(list); ++i)
        names.emplace_back(static_cast<JobEntry*>(getListViewItem(list, i))->name);
    return names;
}

class JobWindowTest : public ::testing::Test {
protected:
    // The end writes whether the job window was open, which the next start
    // reads: each test has a settings directory of its own.
    std::filesystem::path settings =
        std::filesystem::temp_directory_path() / ("qavo-jobs-" + std::to_string(std::random_device{}()));
    void SetUp() override {
        ::unsetenv("DISPLAY");
        ::setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
        ASSERT_EQ(startProgram(), 1);
        // Only the test's own jobs are listed: the pipe server's listening thread goes.
        stopPipeServer();
        Rect none{0, 0, 0, 0};
        saveJobWindowPos(&none);
    }
    void TearDown() override {
        for (TestJob* job : running) setEventSem(job->release, 1);
        for (TestJob* job : running) EXPECT_TRUE(pumpUntil([job] { return job->ended.load(); }));
        endProgram();
        std::error_code ignored;
        std::filesystem::remove_all(settings, ignored);
    }
    void start(TestJob& job, const char* name, int16_t flags) {
        ASSERT_GT(startJob(name, runTestJob, 0, &job, flags), 0);
        waitEventSem(job.started);
        running.push_back(&job);
    }
    void finish(TestJob& job) {
        setEventSem(job.release, 1);
        ASSERT_TRUE(pumpUntil([&] { return job.ended.load(); }));
        win::test::processPending();
    }
    std::vector<TestJob*> running;
    TestJob jobA, jobB; // outlive the test body, so that TearDown can end them
};

} // namespace

TEST_F(JobWindowTest, ListsTheRunningJobsAndDropsEachAsItEnds) {
    TestJob& print = jobA;
    TestJob& session = jobB;
    start(print, "Printing report.qgf", jobflag::mustFinish);
    start(session, "Pipe session 1", jobflag::mayAbandon);
    showJobWindow();
    win::test::processPending();
    QplWindow* w = findJobWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->visible, 1);
    EXPECT_STREQ(w->title, "Background jobs");
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"Printing report.qgf", "Pipe session 1"}));
    // The rows are copies: the name lives behind the row in its block.
    auto* row = static_cast<JobEntry*>(getListViewItem(getJobWindowList(), 0));
    EXPECT_EQ(row->name, reinterpret_cast<char*>(row + 1));
    EXPECT_EQ(row->threadId, print.id.load());
    EXPECT_EQ(row->flags, jobflag::mustFinish);
    finish(print);
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"Pipe session 1"}));
    finish(session);
    EXPECT_TRUE(listedNames().empty());
}

TEST_F(JobWindowTest, ASecondOpeningRaisesTheFirstWindow) {
    showJobWindow();
    QplWindow* first = findJobWindow();
    ASSERT_NE(first, nullptr);
    QplListView* list = getJobWindowList();
    showJobWindow();
    win::test::processPending();
    EXPECT_EQ(countWindows(qpltype::document, 7623, 0), 1);
    EXPECT_EQ(findJobWindow(), first);
    EXPECT_EQ(getJobWindowList(), list);
}

TEST_F(JobWindowTest, FirstOpensAtTheBottomRightAndThenWhereItWasLeft) {
    showJobWindow();
    QplWindow* w = findJobWindow();
    ASSERT_NE(w, nullptr);
    int16_t screenWidth, screenHeight;
    getWindowSize(getMainWindow(), &screenWidth, &screenHeight);
    Rect frame;
    calcFrameRect(w, &w->client, &frame, 0);
    EXPECT_EQ(frame.x, screenWidth - 308);
    EXPECT_EQ(frame.y, screenHeight - 108);
    EXPECT_EQ(frame.w, 300);
    EXPECT_EQ(frame.h, 100);
    Rect pos;
    EXPECT_EQ(getJobWindowPos(&pos), 1);
    // Moved and sized by the user, closed, opened again: where it was left.
    Rect client{200, 180, 260, 90};
    setWindowRect(w, &client);
    win::test::processPending();
    win::postMessage(w->clientHwnd, win::msg::close, 0, 0);
    win::test::processPending();
    EXPECT_EQ(findJobWindow(), nullptr);
    EXPECT_EQ(getJobWindowList(), nullptr);
    EXPECT_EQ(getJobWindowPos(&pos), 0);
    showJobWindow();
    w = findJobWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->client.x, client.x);
    EXPECT_EQ(w->client.y, client.y);
    EXPECT_EQ(w->client.w, client.w);
    EXPECT_EQ(w->client.h, client.h);
}

TEST_F(JobWindowTest, F1ShowsTheJobWindowsPanel) {
    setLibraryHelpIds(0x53FD, 0x5401, 0x5402, 0x520A, 0x521B, 0x5BD4, 0x5BD5, 0x528A);
    ASSERT_EQ(initHelp(getMainWindow(), "Qavo Help", QAVO_BINARY_DIR "/shell/ZOZORO2.HLP"), 1);
    showJobWindow();
    win::test::processPending();
    win::test::pressKey(win::vk::f1);
    help::HelpView v = help::queryHelpView(getHelpInstance());
    EXPECT_TRUE(v.visible);
    EXPECT_EQ(v.page, help::HelpPage::panel);
    EXPECT_EQ(v.panel, 0x521B);
    termHelp(getMainWindow());
}

TEST_F(JobWindowTest, AJobThatMustFinishKeepsTheProgramOpenWithTheJobWindowShowingIt) {
    TestJob& session = jobA;
    TestJob& print = jobB;
    start(session, "Pipe session 2", jobflag::mayAbandon);
    EXPECT_EQ(canCloseJobs(), 1);
    EXPECT_EQ(findJobWindow(), nullptr);
    start(print, "Printing chart.qgf", jobflag::mustFinish);
    EXPECT_EQ(canCloseJobs(), 0);
    QplWindow* w = findJobWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->visible, 1);
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"Pipe session 2", "Printing chart.qgf"}));
}

TEST_F(JobWindowTest, NamesOnWhiteWithDottedRowLines) {
    TestJob& print = jobA;
    start(print, "Printing report.qgf", jobflag::mustFinish);
    showJobWindow();
    win::test::processPending();
    QplWindow* w = findJobWindow();
    ASSERT_NE(w, nullptr);
    QplListView* list = getJobWindowList();
    const int32_t h = list->cellHeight;
    ASSERT_GT(h, 10);
    auto pixel = [&](int32_t x, int32_t y) {
        return win::test::desktopPixel(win::test::toDesktop(w->clientHwnd, {x, w->client.h - 1 - y}));
    };
    // The row line under the first row: every other pel black.
    int black = 0, white = 0;
    for (int32_t x = 10; x < 30; ++x) (pixel(x, h - 1) == 0 ? black : white)++;
    EXPECT_EQ(black, 10);
    EXPECT_EQ(white, 10);
    // Text in the first row, none in the second.
    int inked = 0;
    for (int32_t y = 1; y < h - 1; ++y)
        for (int32_t x = 2; x < 60; ++x)
            if (pixel(x, y) != 0xFFFFFFu) ++inked;
    EXPECT_GT(inked, 20);
    for (int32_t y = h + 1; y < 2 * h - 1; ++y)
        for (int32_t x = 2; x < 60; ++x) ASSERT_EQ(pixel(x, y), 0xFFFFFFu) << x << "," << y;
}

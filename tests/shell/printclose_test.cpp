// Closing the program while a print job is being handed to the spooler: the
// job window shows it, and the end of the program waits until the job has
// reached the server.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "views/jobwindow.h"
#include "views/listview.h"
#include "framework/windows/jobs.h"
#include "graphics/areafill.h"
#include "graphics/attributes.h"
#include "graphics/drivers/printer.h"
#include "platform/win/test.h"
#include "automation/pipeserver.h"
#include "shell/startup.h"
#include "tests/support/cupsserver.h"

namespace {

PrivateCupsServer* frozenServer = nullptr;

// Draws a square and freezes the server: the spool job that the end of the
// document starts then waits for its answer.
void drawAndFreeze(Vgc* vgc, void*) {
    FillAttr f{};
    f.kind = kFillSolid;
    setFillAttr(vgc, f);
    const Point corners[5] = {{0, 0}, {5000, 0}, {5000, 5000}, {0, 5000}, {0, 0}};
    fillPolygon(vgc, 5, corners);
    frozenServer->pause();
}

} // namespace

TEST(PrintAtClose, TheEndWaitsForTheSpoolJobWithTheJobWindowShown) {
    ::unsetenv("DISPLAY");
    PrivateCupsServer server;
    ASSERT_TRUE(server.start()) << server.error;
    ASSERT_TRUE(server.addQueue("Office", "Office printer")) << server.error;
    ASSERT_TRUE(server.setDefault("Office")) << server.error;
    ASSERT_EQ(startProgram(), 1);
    // Only the test's own jobs are listed: the pipe server's listening thread goes.
    stopPipeServer();

    frozenServer = &server;
    PrintRequest r{};
    r.job = {1, 0, 1, 0};
    r.documentName = "Closing time";
    VectorPage page{};
    page.unitsPerInch = 25400;
    page.draw = drawAndFreeze;
    ASSERT_EQ(printGraph(&r, page), 1);
    EXPECT_EQ(countJobs(), 1);

    // Closing asks the jobs first: the print job must finish, so the job
    // window opens and lists it.
    EXPECT_EQ(canCloseJobs(), 0);
    win::test::processPending();
    QplListView* list = getJobWindowList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(getListViewCount(list), 1);
    EXPECT_STREQ(static_cast<JobEntry*>(getListViewItem(list, 0))->name, "Printing Closing time");

    std::atomic<bool> resumed{false};
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        resumed = true;
        server.resume();
    });
    endProgram(); // waits for the print job
    EXPECT_TRUE(resumed.load());
    later.join();
    const std::vector<PrintedJob> jobs = server.jobs(1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].title, "Closing time");
    EXPECT_EQ(jobs[0].data.compare(0, 4, "%!PS"), 0);
}

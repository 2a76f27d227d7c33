// The printable area of a graph window from the default queue of a private
// CUPS server, and the page inset by 1 cm without a server.
#include "graph/editor/pageformat.h"
#include "graph/editor/printarea.h"
#include "graphics/drivers/printerqueues.h"
#include "graphwindow_fixture.h"
#include "tests/support/cupsserver.h"

namespace {

class PrintAreaTest : public GraphWindowTest {
protected:
    void SetUp() override {
        GraphWindowTest::SetUp();
        freePrinterState();
        graphPreferences().paperFormat = 1;
        ASSERT_TRUE(server.start()) << server.error;
        ASSERT_TRUE(server.addQueue("Plain", "A queue without a medium")) << server.error;
        ASSERT_TRUE(server.addQueue("Letter", "The default queue", {"-o", "media-default=na_letter_8.5x11in"}))
            << server.error;
        ASSERT_TRUE(server.setDefault("Letter")) << server.error;
    }
    void TearDown() override {
        freePrinterState();
        server.stop();
        GraphWindowTest::TearDown();
    }
    PrivateCupsServer server;
};

} // namespace

// The printable area is that of the paper a printout asks for: the page's
// own paper where the queue has it (a raw queue takes every standard size),
// else the queue's medium.
TEST_F(PrintAreaTest, TheDefaultQueueGivesItsPageAndResolution) {
    QplWindow* frame = openNew(); // shown: the printable area is read then
    ASSERT_NE(frame, nullptr);
    GraphDocument* d = doc(frame);
    EXPECT_DOUBLE_EQ(d->printArea[0], 0.0);
    EXPECT_DOUBLE_EQ(d->printArea[1], 0.0);
    EXPECT_DOUBLE_EQ(d->printArea[2], 21.0) << "A4, not the queue's Letter";
    EXPECT_DOUBLE_EQ(d->printArea[3], 29.7);
    EXPECT_EQ(d->printerResolution, 600);
    // A landscape page sees its paper turned.
    applyPageFormat(d, 4, 1, kLandscape);
    EXPECT_DOUBLE_EQ(d->printArea[2], 27.94);
    EXPECT_DOUBLE_EQ(d->printArea[3], 21.59);
    // Executive (7 x 10.5 in) is no standard medium: the queue's Letter.
    applyPageFormat(d, 3, 1, kPortrait);
    EXPECT_DOUBLE_EQ(d->printArea[2], 21.59);
    EXPECT_DOUBLE_EQ(d->printArea[3], 27.94);
    // The queue chosen for the run wins over the spooler's default.
    ASSERT_EQ(loadQueueList(), 1);
    for (const spl::Queue& q : printerState().queues) {
        if (q.name == "Plain") {
            ASSERT_EQ(storeJobProperties(q), 1);
        }
    }
    applyPageFormat(d, 3, 1, kPortrait);
    EXPECT_DOUBLE_EQ(d->printArea[2], 21.0) << "the Plain queue's A4";
    EXPECT_DOUBLE_EQ(d->printArea[3], 29.7);
}

TEST_F(PrintAreaTest, WithoutAServerThePageIsInsetByOneCentimetre) {
    server.stop();
    ::setenv("CUPS_SERVER", "/nonexistent/qavo/cups.sock", 1);
    QplWindow* frame = openNew();
    GraphDocument* d = doc(frame);
    EXPECT_DOUBLE_EQ(d->printArea[0], 1.0);
    EXPECT_DOUBLE_EQ(d->printArea[1], 1.0);
    EXPECT_DOUBLE_EQ(d->printArea[2], 19.0);
    EXPECT_DOUBLE_EQ(d->printArea[3], 27.7);
    EXPECT_EQ(d->printerResolution, 0);
}

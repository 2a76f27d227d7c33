// The printer queues of the run against a private CUPS server: the current
// queue, the default printer's name, a stored queue that went away, and a
// server that is not there.
#include "graphics/drivers/printerqueues.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "resources/stringids.h"
#include "tests/support/cupsserver.h"
#include "tests/support/messagebox_double.h"

namespace {

// Runs a private CUPS server with two queues and checks which one the printer state treats as
// current. loadQueueList fills the shared state that printerState returns, so the tests load first
// and read the state or ask for the default name afterwards. That state outlives a single test,
// which is why it is freed before and after each one. The last two tests need no server: one
// points CUPS at a missing socket, the other only splits driver names.
class PrinterQueuesTest : public ::testing::Test {
protected:
    PrivateCupsServer server;
    void SetUp() override {
        clearShownMessages();
        freePrinterState();
        ASSERT_TRUE(server.start()) << server.error;
        // The descriptions sort in the opposite order to the names, so a list sorted by name would
        // put Beta first and fail the test.
        ASSERT_TRUE(server.addQueue("Zeta", "A queue listed first by its description")) << server.error;
        ASSERT_TRUE(server.addQueue("Beta", "Beta: the default queue of this server, described at length"))
            << server.error;
        ASSERT_TRUE(server.setDefault("Beta")) << server.error;
    }
    void TearDown() override { freePrinterState(); }
};

TEST_F(PrinterQueuesTest, TheDefaultQueueBecomesCurrentAndNamesThePrinter) {
    ASSERT_EQ(loadQueueList(), 1);
    const PrinterState& s = printerState();
    ASSERT_EQ(s.queues.size(), 2u);
    EXPECT_EQ(s.queues[0].name, "Zeta"); // sorted by description
    EXPECT_EQ(s.currentQueue, "Beta");
    EXPECT_EQ(s.driverName, "Local Raw Printer");
    EXPECT_EQ(s.deviceName, "");
    // Room for 31 characters and the terminator, so the longer description is cut after "this".
    char name[32];
    EXPECT_EQ(getDefaultPrinterName(name), 1);
    EXPECT_STREQ(name, "Beta: the default queue of this");
    EXPECT_EQ(std::string(name).size(), 31u);
    EXPECT_TRUE(shownMessageIds().empty());
}

TEST_F(PrinterQueuesTest, AChosenQueueStaysUntilItIsGone) {
    ASSERT_EQ(loadQueueList(), 1);
    // Index 0 is Zeta, not the server's default, so the reload below shows that the stored choice
    // outranks the default.
    ASSERT_EQ(storeJobProperties(printerState().queues[0]), 1);
    ASSERT_EQ(loadQueueList(), 1);
    EXPECT_EQ(printerState().currentQueue, "Zeta");
    ASSERT_EQ(std::system(("lpadmin -h '" + server.socket + "' -x Zeta").c_str()), 0);
    ASSERT_EQ(loadQueueList(), 1);
    EXPECT_EQ(printerState().currentQueue, "Beta");
}

TEST(PrinterQueuesWithoutServer, NoQueueIsReportedAtOnce) {
    clearShownMessages();
    freePrinterState();
    setenv("CUPS_SERVER", "/nonexistent/qavo/cups.sock", 1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(loadQueueList(), 0);
    EXPECT_TRUE(printerState().queues.empty());
    char name[32];
    // The result is 0, yet the buffer is still filled with a text to show.
    EXPECT_EQ(getDefaultPrinterName(name), 0);
    EXPECT_STREQ(name, "No system Default printer");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    const std::vector<StringId> shown = shownMessageIds();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0], ids::framework::noPrinterInstalled);
    freePrinterState();
}

// A dot at index 0 does not split, so ".hidden" stays whole; "A.B.C" splits at index 1 and the
// device keeps the later dot.
TEST(PrinterDriverName, SplitAtTheFirstDotAfterOneCharacter) {
    const struct {
        const char* text;
        const char* driver;
        const char* device;
    } cases[] = {{"PSCRIPT.HP LaserJet 4", "PSCRIPT", "HP LaserJet 4"},
                 {"Local Raw Printer", "Local Raw Printer", ""},
                 {".hidden", ".hidden", ""},
                 {"A.B.C", "A", "B.C"},
                 {"", "", ""}};
    for (const auto& c : cases) {
        // Preset to "x" so that an empty result proves the output was written.
        std::string driver = "x", device = "x";
        splitDriverName(c.text, &driver, &device);
        EXPECT_EQ(driver, c.driver) << c.text;
        EXPECT_EQ(device, c.device) << c.text;
    }
}

} // namespace

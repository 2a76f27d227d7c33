// The spooler against a private CUPS server: queues with their description
// and driver, the default queue, the page of a queue, jobs with copies and
// options; and a server that is not there.
#include "platform/spl/spl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "tests/support/cupsserver.h"

namespace {

class SpoolerTest : public ::testing::Test {
protected:
    PrivateCupsServer server;
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.error;
        ASSERT_TRUE(server.addQueue("Alpha", "Ärger-free first queue")) << server.error;
        ASSERT_TRUE(server.addQueue("Beta", "Second queue", {"-o", "media-default=na_letter_8.5x11in"}))
            << server.error;
        ASSERT_TRUE(server.setDefault("Alpha")) << server.error;
    }
    const spl::Queue* find(const std::vector<spl::Queue>& queues, const std::string& name) {
        for (const spl::Queue& q : queues)
            if (q.name == name) return &q;
        return nullptr;
    }
};

TEST_F(SpoolerTest, QueuesCarryDescriptionDriverAndTheDefault) {
    std::vector<spl::Queue> queues = spl::listQueues();
    ASSERT_EQ(queues.size(), 2u);
    const spl::Queue* alpha = find(queues, "Alpha");
    const spl::Queue* beta = find(queues, "Beta");
    ASSERT_TRUE(alpha && beta);
    EXPECT_EQ(alpha->description, "\x8Erger-free first queue"); // code page 850
    EXPECT_EQ(beta->description, "Second queue");
    EXPECT_EQ(alpha->driverName, "Local Raw Printer");
    EXPECT_TRUE(alpha->isDefault);
    EXPECT_FALSE(beta->isDefault);
    ASSERT_NE(spl::findOption(beta->options, "media"), nullptr);
    EXPECT_STREQ(spl::findOption(beta->options, "media"), "na_letter_8.5x11in");

    ASSERT_TRUE(server.setDefault("Beta")) << server.error;
    queues = spl::listQueues();
    EXPECT_FALSE(find(queues, "Alpha")->isDefault);
    EXPECT_TRUE(find(queues, "Beta")->isDefault);
}

TEST_F(SpoolerTest, PageFollowsTheDefaultMediaElseA4) {
    const spl::PageSize letter = spl::queryPage("Beta", {});
    EXPECT_EQ(letter.width, 21590);
    EXPECT_EQ(letter.length, 27940);
    EXPECT_EQ(letter.dotsPerInchX, 600);
    EXPECT_EQ(letter.dotsPerInchY, 600);
    // Alpha names no medium; an edited job property wins over the queue's.
    const spl::PageSize a4 = spl::queryPage("Alpha", {});
    EXPECT_EQ(a4.width, 21000);
    EXPECT_EQ(a4.length, 29700);
    const spl::PageSize a5 = spl::queryPage("Beta", {{"media", "iso_a5_148x210mm"}});
    EXPECT_EQ(a5.width, 14800);
    EXPECT_EQ(a5.length, 21000);
}

TEST_F(SpoolerTest, AJobReachesTheBackendWithCopiesAndOptions) {
    const std::string path = server.dir + "/doc.ps";
    const std::string document = "%!PS-Adobe-3.0\n%%Pages: 1\nshowpage\n";
    std::ofstream(path, std::ios::binary) << document;
    std::string error;
    const int32_t id = spl::submitJob("Beta", path,
                                      "Gr\x94\xE1"
                                      "e report",
                                      {{"copies", "2"}, {"sides", "two-sided-long-edge"}}, &error);
    ASSERT_GT(id, 0) << error;
    const std::vector<PrintedJob> jobs = server.jobs(1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].id, id);
    EXPECT_EQ(jobs[0].title, "Größe report");
    EXPECT_EQ(jobs[0].copies, 2);
    EXPECT_NE(jobs[0].options.find("sides=two-sided-long-edge"), std::string::npos) << jobs[0].options;
    EXPECT_EQ(jobs[0].data, document);
    // An unknown queue is refused with the server's reason.
    EXPECT_EQ(spl::submitJob("Gamma", path, "x", {}, &error), 0);
    EXPECT_FALSE(error.empty());
}

// The medium of a page's paper: the queue's own of that size either way
// round, one with margins before a borderless one; for a queue that lists
// none the standard name; nothing for a size the queue lacks or no
// standard size.
TEST(SpoolerMedia, ThePagesPaperChoosesTheMedium) {
    const std::vector<spl::Medium> none;
    const std::vector<spl::Medium> ppd = {{"na_letter_8.5x11in", 21590, 27940, false},
                                          {"iso_a4_210x297mm", 21000, 29700, false},
                                          {"A5.Fullbleed", 14800, 21000, true},
                                          {"A5", 14800, 21000, false}};
    const std::vector<spl::Medium> letterOnly = {{"na_letter_8.5x11in", 21590, 27940, false}};
    struct Case {
        const std::vector<spl::Medium>* media;
        int32_t width, length;
        const char* expected;
    };
    const Case cases[] = {
        {&none, 14800, 21000, "iso_a5_148x210mm"}, // A5 portrait on a raw queue
        {&none, 21000, 14800, "iso_a5_148x210mm"}, // A5 landscape: the same paper
        {&none, 21000, 29700, "iso_a4_210x297mm"},
        {&none, 27940, 21590, "na_letter_8.5x11in"},
        {&none, 17780, 26670, ""}, // 7 x 10.5 in: no standard medium
        {&none, 0, 21000, ""},
        {&ppd, 14800, 21000, "A5"}, // not the borderless one listed first
        {&ppd, 21000, 14800, "A5"},
        {&ppd, 21590, 27940, "na_letter_8.5x11in"},
        {&ppd, 21050, 29650, "iso_a4_210x297mm"}, // within a millimetre
        {&ppd, 29700, 42000, ""},                 // A3: the queue has none
        {&letterOnly, 14800, 21000, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(spl::chooseMedia(*c.media, c.width, c.length), c.expected) << c.width << " x " << c.length;
}

// A queue with a printer description lists its page sizes; a raw queue none.
TEST_F(SpoolerTest, AQueueWithADescriptionListsItsMedia) {
    const char* ppd = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";
    if (!std::ifstream(ppd)) GTEST_SKIP() << "no " << ppd;
    ASSERT_TRUE(server.addQueue("Gamma", "With sizes", {"-P", ppd})) << server.error;
    const std::vector<spl::Medium> media = spl::listMedia("Gamma");
    EXPECT_EQ(spl::chooseMedia(media, 14800, 21000).empty(), false) << "A5 listed";
    EXPECT_EQ(spl::chooseMedia(media, 21590, 27940).empty(), false) << "Letter listed";
    const std::string a5 = spl::chooseMedia(media, 21000, 14800);
    const spl::PageSize page = spl::queryPage("Gamma", {{"media", a5}});
    EXPECT_NEAR(page.width, 14800, 100) << a5; // the description's sizes are in points
    EXPECT_NEAR(page.length, 21000, 100) << a5;
    EXPECT_TRUE(spl::listMedia("Alpha").empty());
}

// A server that is not there: no queues, failed jobs, an A4 page, and no wait.
TEST(SpoolerWithoutServer, NothingIsListedAndNothingWaits) {
    setenv("CUPS_SERVER", "/nonexistent/qavo/cups.sock", 1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(spl::listQueues().empty());
    std::string error;
    EXPECT_EQ(spl::submitJob("Alpha", "/etc/hostname", "x", {}, &error), 0);
    EXPECT_FALSE(error.empty());
    const spl::PageSize page = spl::queryPage("Alpha", {});
    EXPECT_EQ(page.width, 21000);
    EXPECT_EQ(page.length, 29700);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

} // namespace

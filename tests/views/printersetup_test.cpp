// The printer set-up dialog and the job properties form, scripted against a
// private CUPS server: choosing the second queue makes it current for the
// run, edited job properties are kept, bad entries are refused.
#include "graphics/drivers/printer.h"

#include <gtest/gtest.h>

#include <string>

#include "graphics/drivers/printerqueues.h"
#include "resources/stringids.h"
#include "tests/views/dialog_fixture.h"
#include "tests/support/cupsserver.h"

namespace printersetup_test {

namespace {

namespace setupitem {
constexpr int16_t list = 2;
constexpr int16_t ok = 4;
constexpr int16_t cancel = 5;
constexpr int16_t properties = 6;
} // namespace setupitem
namespace propitem {
constexpr int16_t copies = 3;
constexpr int16_t paper = 5;
constexpr int16_t landscape = 8;
constexpr int16_t longEdge = 11;
constexpr int16_t ok = 13;
} // namespace propitem

constexpr const char* kLongDescription = "Zz lab printer on the second floor, by the window";

void typeInto(QplForm* f, int16_t item, const char* text) {
    setFormFocus(f, item);
    win::test::queueKey(win::vk::end);
    for (int i = 0; i < 40; ++i) win::test::queueKey(win::vk::backspace);
    win::test::queueText(text);
}

int32_t selectedRow(QplForm* f) {
    return static_cast<int32_t>(
        win::sendMessage(formItemWindow(f, setupitem::list), win::lm::querySelection, win::lit::first, 0));
}

class PrinterSetupTest : public DialogTest {
protected:
    PrivateCupsServer server;
    void SetUp() override {
        DialogTest::SetUp();
        freePrinterState();
        ASSERT_TRUE(server.start()) << server.error;
        ASSERT_TRUE(server.addQueue("Office", "Office printer")) << server.error;
        ASSERT_TRUE(server.addQueue("Lab", kLongDescription)) << server.error;
        ASSERT_TRUE(server.setDefault("Office")) << server.error;
    }
    void TearDown() override {
        freePrinterState();
        DialogTest::TearDown();
    }
};

} // namespace

// The queues are listed by description with the current one marked; the
// second chosen and accepted becomes current, and the default printer's
// name is its description cut to 31 characters.
TEST_F(PrinterSetupTest, ChoosingTheSecondQueueMakesItCurrent) {
    PrinterOpenBlock job{1, 0, 1, 0};
    const int16_t result = runScripted(
        {[&](QplForm* f) {
             EXPECT_EQ(listTexts(f, setupitem::list), (std::vector<std::string>{"* Office printer", kLongDescription}));
             EXPECT_EQ(selectedRow(f), 0);
             setFormFocus(f, setupitem::list);
             win::test::queueKey(win::vk::down);
         },
         [&](QplForm* f) {
             EXPECT_EQ(selectedRow(f), 1);
             win::test::queueClick(itemCentre(f, setupitem::ok));
         }},
        [&] { return printerSetupDialog(nullptr, &job); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(printerState().currentQueue, "Lab");
    char name[32];
    EXPECT_EQ(getDefaultPrinterName(name), 1);
    EXPECT_EQ(std::string(name), std::string(kLongDescription).substr(0, 31));
    // The choice stays for the run, though CUPS's default is another queue.
    EXPECT_EQ(loadQueueList(), 1);
    EXPECT_EQ(printerState().currentQueue, "Lab");
}

// Cancel changes nothing.
TEST_F(PrinterSetupTest, CancelKeepsTheCurrentQueue) {
    PrinterOpenBlock job{1, 0, 1, 0};
    const int16_t result = runScripted({[&](QplForm* f) {
                                            setFormFocus(f, setupitem::list);
                                            win::test::queueKey(win::vk::down);
                                        },
                                        [&](QplForm* f) { win::test::queueClick(itemCentre(f, setupitem::cancel)); }},
                                       [&] { return printerSetupDialog(nullptr, &job); });
    EXPECT_EQ(result, 0);
    ASSERT_EQ(loadQueueList(), 1);
    EXPECT_EQ(printerState().currentQueue, "Office");
}

// Job properties edited in our form are stored with the queue when the
// set-up is accepted; copies out of range and an unknown paper are refused
// with a message and the form stays.
TEST_F(PrinterSetupTest, EditedJobPropertiesAreKeptForTheRun) {
    PrinterOpenBlock job{1, 0, 1, 0};
    const int16_t result =
        runScripted({[&](QplForm* f) {
                         setFormFocus(f, setupitem::list);
                         win::test::queueKey(win::vk::down);
                     },
                     [&](QplForm* f) { win::test::queueClick(itemCentre(f, setupitem::properties)); },
                     [&](QplForm* f) {
                         EXPECT_EQ(getFormItemInt(f, propitem::copies), 1);
                         typeInto(f, propitem::copies, "0");
                     },
                     [&](QplForm* f) { win::test::queueClick(itemCentre(f, propitem::ok)); },
                     [&](QplForm* f) {
                         ASSERT_FALSE(shownMessageIds().empty());
                         EXPECT_EQ(shownMessageIds().back(), ids::framework::copiesOutOfRange);
                         typeInto(f, propitem::copies, "2");
                     },
                     [&](QplForm* f) { typeInto(f, propitem::paper, "no such paper"); },
                     [&](QplForm* f) { win::test::queueClick(itemCentre(f, propitem::ok)); },
                     [&](QplForm* f) {
                         EXPECT_EQ(shownMessageIds().back(), ids::framework::unknownPaper);
                         typeInto(f, propitem::paper, "iso_a5_148x210mm");
                     },
                     [&](QplForm* f) { win::test::queueClick(itemCentre(f, propitem::landscape)); },
                     [&](QplForm* f) { win::test::queueClick(itemCentre(f, propitem::longEdge)); },
                     [&](QplForm* f) { win::test::queueClick(itemCentre(f, propitem::ok)); },
                     [&](QplForm* f) { win::test::queueClick(itemCentre(f, setupitem::ok)); }},
                    [&] { return printerSetupDialog(nullptr, &job); });
    EXPECT_EQ(result, 1);
    const PrinterState& s = printerState();
    EXPECT_EQ(s.currentQueue, "Lab");
    ASSERT_NE(spl::findOption(s.jobProperties, "copies"), nullptr);
    EXPECT_STREQ(spl::findOption(s.jobProperties, "copies"), "2");
    EXPECT_STREQ(spl::findOption(s.jobProperties, "media"), "iso_a5_148x210mm");
    EXPECT_STREQ(spl::findOption(s.jobProperties, "orientation-requested"), "4");
    EXPECT_STREQ(spl::findOption(s.jobProperties, "sides"), "two-sided-long-edge");
    // The next printout's page is the edited one: A5 turned to landscape.
    PrinterOpenBlock open{1, 0, 1, 0};
    Vgc* v = openVgc(kDevicePrinter, 0, nullptr, &open);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(open.orientation, 0);
    EXPECT_EQ(queryVgcValue(v, kQueryWidth), 4961);
    EXPECT_EQ(queryVgcValue(v, kQueryHeight), 3496);
    closeVgc(v);
}

} // namespace printersetup_test

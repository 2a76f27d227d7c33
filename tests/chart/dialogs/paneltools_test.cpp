// What the chart panels share, run on the headless window system: the
// caption of a curve panel, the counted model texts, the list of target
// graph windows and the table link item with its question and Save As.
#include <gtest/gtest.h>

#include <string>

#include "chart/dialogs/kindpanelitems.h"
#include "chart/dialogs/panelcaption.h"
#include "framework/base/alert.h"
#include "framework/resources/reslib.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "resources/stringids.h"
#include "table/tabledocument.h"
#include "table/window/tableopen.h"
#include "table/window/tableview.h"
#include "tests/graph/editor/graphwindow_fixture.h"
#include "tests/support/allocfail.h"
#include "tests/views/dialog_fixture.h"

namespace paneltools_test {
namespace {

// An id that has no string yields an empty text here, because building a std::string from a null
// pointer is undefined.
std::string text(StringId id) {
    const char* s = getResString(id);
    return s ? s : "";
}

class PanelTools : public GraphWindowTest {
protected:
    // The links dialog's form serves as a panel: item 2 is its list, item 28
    // a check box.
    static constexpr int16_t kList = 2;
    static constexpr int16_t kLink = 28;
    // The form stays open until TearDown closes it, so a test that opens the panel needs no close
    // of its own, even when an ASSERT ends it early.
    bool openPanel() { return openForm(&form, "RSCLINKS", 0, nullptr, 5) != 0; }
    void TearDown() override {
        // The form starts zeroed, so null items mean that the test never opened a panel and there
        // is nothing to close. The form goes before the base fixture takes down what it set up.
        if (form.items) closeForm(&form);
        GraphWindowTest::TearDown();
    }
    QplForm form{};
};

// The name is cut so that prefix, title and name together fill 60 characters; the ": " between
// them brings the caption to 62. The 100 letters of the name are more than any head leaves room
// for, so the cut must happen for both titles.
TEST_F(PanelTools, CaptionKeepsTheNameWithinSixtyTwoCharacters) {
    const std::string one = text(ids::analysis::captionOneCurve);
    const std::string all = text(ids::analysis::captionAllCurves);
    ASSERT_FALSE(one.empty());
    const std::string name(100, 'n');
    for (StringId title : {ids::grapheditor::untitledTitle, ids::grapheditor::statisticsTitle}) {
        const std::string head = one + text(title);
        const std::string caption = makePanelCaption(title, name.c_str(), 3);
        // The sizes are unsigned: a caption shorter than its head would wrap round in the
        // subtraction below, so the test stops here first.
        ASSERT_GE(caption.size(), head.size() + 2);
        EXPECT_EQ(caption.substr(0, head.size() + 2), head + ": ");
        EXPECT_EQ(caption.size() - head.size() - 2, 60 - head.size()) << caption;
        EXPECT_EQ(caption.size(), 62u);
    }
    // Twenty characters of prefix and title keep forty of the name.
    const size_t kept = makePanelCaption(ids::grapheditor::untitledTitle, name.c_str(), 1).size() -
                        (one + text(ids::grapheditor::untitledTitle)).size() - 2;
    EXPECT_EQ(kept + (one + text(ids::grapheditor::untitledTitle)).size(), 60u);
    // A short name in markup shows as plain text; all curves and no curve
    // show no name.
    EXPECT_EQ(makePanelCaption(ids::grapheditor::untitledTitle, "/suCurve/sn", 1),
              one + text(ids::grapheditor::untitledTitle) + ": Curve");
    // The third argument picks the prefix: above 0 the text for one curve, 0 the text for all
    // curves, -1 no prefix at all. The name "Curve" is passed in both calls to show that it is
    // dropped.
    EXPECT_EQ(makePanelCaption(ids::grapheditor::untitledTitle, "Curve", 0),
              all + text(ids::grapheditor::untitledTitle));
    EXPECT_EQ(makePanelCaption(ids::grapheditor::untitledTitle, "Curve", -1), text(ids::grapheditor::untitledTitle));
    // An empty name drops the ": " as well, so the caption ends with the title.
    EXPECT_EQ(makePanelCaption(ids::grapheditor::untitledTitle, "", 2), one + text(ids::grapheditor::untitledTitle));
}

// Valid indexes run from 1 to 29. Outside them the call returns false and leaves both outputs as
// they were.
TEST_F(PanelTools, CountedStringsReadTheirNumberAndRefuseIndexesOutside) {
    int16_t number = -1;
    std::string model;
    ASSERT_TRUE(loadCountedString(1, &number, &model));
    EXPECT_EQ(number, 4);
    EXPECT_EQ(model, "a+b*exp(-(((x-c)/d)^2))#Gaussian peak#");
    ASSERT_TRUE(loadCountedString(29, &number, &model));
    EXPECT_EQ(number, 6);
    for (int32_t index : {0, -1, 30, 1000}) {
        // Both outputs are set again for each index, so a write made for one refused index cannot
        // be hidden by the next.
        number = 99;
        model = "kept";
        EXPECT_FALSE(loadCountedString(index, &number, &model)) << index;
        EXPECT_EQ(number, 99);
        EXPECT_EQ(model, "kept");
    }
}

TEST_F(PanelTools, TargetListHoldsTheFirstEntryAndTheGraphWindows) {
    ASSERT_TRUE(openPanel());
    TargetWindowList list{};
    // No graph window is open yet, so the list holds just the entry for a new window, and the fill
    // still counts as a success.
    ASSERT_EQ(fillTargetWindowList(&list, &form, kList, ids::grapheditor::untitledTitle), 1);
    EXPECT_EQ(listTexts(&form, kList), std::vector<std::string>{text(ids::grapheditor::untitledTitle)});
    EXPECT_EQ(takeTargetWindow(&list, 1), nullptr); // a new window
    EXPECT_TRUE(listTexts(&form, kList).empty());

    QplWindow* first = openNew();
    QplWindow* second = openNew();
    ASSERT_TRUE(first && second);
    ASSERT_EQ(fillTargetWindowList(&list, &form, kList, ids::grapheditor::untitledTitle), 1);
    // The first entry and the two graph windows make three.
    ASSERT_EQ(listTexts(&form, kList).size(), 3u);
    selectListBoxItem(&list.box, 2, 1);
    EXPECT_EQ(takeTargetWindow(&list, 1), second);
    // Taking the window empties the list, so it is filled again before the next choice.
    ASSERT_EQ(fillTargetWindowList(&list, &form, kList, ids::grapheditor::untitledTitle), 1);
    selectListBoxItem(&list.box, 1, 1);
    // With 0 as the second argument the selection is ignored: item 1 is selected, yet no window
    // comes back.
    EXPECT_EQ(takeTargetWindow(&list, 0), nullptr); // the form was cancelled
}

TEST_F(PanelTools, AFailedListFillReportsLackOfMemory) {
    ASSERT_TRUE(openPanel());
    // The graph window is opened before the failure is armed, so that the failing allocation
    // belongs to the list fill and not to the window.
    ASSERT_NE(openNew(), nullptr);
    TargetWindowList list{};
    clearShownMessages();
    failAllocation(1);
    const int16_t filled = fillTargetWindowList(&list, &form, kList, ids::grapheditor::untitledTitle);
    // The failure is switched off before the checks, which must not run into it themselves.
    failAllocation(0);
    EXPECT_EQ(filled, 0);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::outOfMemory});
    EXPECT_TRUE(listTexts(&form, kList).empty());
}

TEST_F(PanelTools, LinkItemAsksOnceForATableNeverSaved) {
    ASSERT_TRUE(openPanel());
    QplWindow* table = openTableWindow("", "", 0, tableopen::hidden);
    ASSERT_NE(table, nullptr);
    ASSERT_NE(tableDocumentOf(table), nullptr);
    // The question depends on this flag: a table without a file has nothing a link could point to
    // until it is saved.
    ASSERT_EQ(tableDocumentOf(table)->flags & tableflag::hasFile, 0);
    // The context names the panel's link item and the table behind it; the link functions find
    // both through the form's userData.
    KindPanelContext context{kLink, table, 0, nullptr};
    form.userData = &context;

    // Refused: unchecked after one question.
    clearShownMessages();
    setMessageAnswer(0);
    initTableLinkItem(&form);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::analysis::tableLinkUnsaved});
    EXPECT_EQ(isFormItemChecked(&form, kLink), 0);
    // An unchecked item asks nothing; other items are not the panel's link.
    clearShownMessages();
    // The result 1 says that the item was the panel's link and has been dealt with. Item 3 gives
    // 0, which leaves it to the caller.
    EXPECT_EQ(checkTableLinkItem(&form, kLink), 1);
    EXPECT_EQ(checkTableLinkItem(&form, 3), 0);
    EXPECT_TRUE(shownMessageIds().empty());

    // Save As chosen, then cancelled in its file dialog: unchecked.
    clearShownMessages();
    setMessageAnswer(1);
    // The answer 1 opens the file dialog inside initTableLinkItem, so the Esc has to come from a
    // script that runs once that dialog is up.
    runScripted({[](QplForm*) { win::test::queueKey(win::vk::esc); }}, [&] {
        initTableLinkItem(&form);
        return 0;
    });
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::analysis::tableLinkUnsaved});
    EXPECT_EQ(isFormItemChecked(&form, kLink), 0);
    // The context is a local of this test, while the form lives until TearDown. The pointer is
    // cleared so that closing the form cannot reach a dead object.
    form.userData = nullptr;
}

// Without a table there is nothing to save, so the box keeps its check mark. The check function
// then returns 0 even for the link item, unlike the case with a table.
TEST_F(PanelTools, LinkItemWithoutTableStaysCheckedWithoutQuestion) {
    ASSERT_TRUE(openPanel());
    KindPanelContext context{kLink, nullptr, 0, nullptr};
    form.userData = &context;
    clearShownMessages();
    initTableLinkItem(&form);
    EXPECT_EQ(isFormItemChecked(&form, kLink), 1);
    EXPECT_EQ(checkTableLinkItem(&form, kLink), 0);
    EXPECT_TRUE(shownMessageIds().empty());
    form.userData = nullptr;
}

} // namespace
} // namespace paneltools_test

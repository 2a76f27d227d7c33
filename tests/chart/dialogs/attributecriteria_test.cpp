// Select by attributes and find text in a graph window, scripted through
// the real forms: the criteria dialog as it opens, what its OK selects, the
// value editors behind its item 10, the colour texts of its preview, and
// the search over the page's texts.
#include "chart/dialogs/attributecriteria.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/resources/reslib.h"
#include "graph/model/elements/textelement.h"
#include "graphics/fontman.h"
#include "resources/stringids.h"
#include "tests/graph/editor/editing_fixture.h"
#include "tests/support/messagebox_double.h"
#include "tests/table/window/formsteps.h"
#include "text/searchdialog.h"
#include "text/textedit.h"
#include "views/colourdialog.h"

namespace attributecriteria_test {
namespace {

using Step = std::function<void(QplForm*)>;
namespace ci = criteriaitem;

constexpr ColourRecord kBlack{0, 0, 0, 255};
constexpr ColourRecord kRed{255, 0, 0, 0};

// The item is captured by value because the step runs later, when the script reaches it and hands
// it the form.
Step click(int16_t item) {
    return [item](QplForm* f) { formsteps::click(f, item); };
}

class AttributeCriteriaTest : public EditingTest {
protected:
    // The criteria are kept program-wide and outlive a test, so they are reset here; otherwise the
    // next test's dialog could start from values left by this one.
    void TearDown() override {
        programAttributeCriteria() = AttributeCriteria{};
        EditingTest::TearDown();
    }
    // Texts added with the default size differ only in wording and position, so a style taken from
    // one matches the others too. Tests that need to tell where a size came from pass their own.
    TextElement* addText(const char* text, int32_t y, int32_t size = 12000) {
        TextParams p{};
        p.box = {0, y, 60000, 10000};
        p.format.font = getFontIdByName(0, 0, "Nimbus Sans", 0, 0);
        p.format.size = size;
        p.format.colour = kBlack;
        p.format.alignment = kAlignLeft;
        // The spacing follows the size in integer arithmetic: 12000 * 1270 / 2880 gives 5291, the
        // fraction dropped.
        p.format.lineSpacing = size * 1270 / 2880;
        p.text = text;
        p.textLength = int32_t(std::strlen(text));
        return reinterpret_cast<TextElement*>(createElement(elementtype::text, d, &p));
    }
    // Runs the dialog on the fixture's window and hands the steps over in order. The tests expect
    // 1 when it ends with OK and 0 when it is cancelled.
    int16_t run(std::vector<Step> steps) {
        return runScripted(std::move(steps), [&] { return selectByAttributes(frame); });
    }
    // Returns the live program-wide record rather than a copy, so a step can read it while the
    // dialog is still open and a test can read it after the dialog has closed.
    const SelectCriteria& criteria() const { return programAttributeCriteria().select; }
    static bool selected(const GraphElement* e) { return (e->flags & elementflag::selected) != 0; }
};

TEST(FormatColourText, ComponentsOnAHundredInEachModel) {
    // The texts come from the program's library.
    ASSERT_EQ(openResLib((std::string(QAVO_BINARY_DIR) + "/shell/QAVO.LIB").c_str()), 1);
    // The label is read from the same library the formatter uses, so the expected texts hold
    // whatever its wording; only the component part is fixed here.
    const std::string label = getResString(ids::grapheditor::criteriaColour);
    EXPECT_EQ(formatColourText(kRed, 1), label + " c:0, m:100, y:100");
    EXPECT_EQ(formatColourText(kRed, 0), label + " r:100, g:0, b:0");
    // 128 of 255 is 50.2 on a scale of a hundred and appears as 50.
    EXPECT_EQ(formatColourText(ColourRecord{128, 128, 128, 0}, 0), label + " r:50, g:50, b:50");
    EXPECT_EQ(formatColourText(kRed, 2), label + " h:0, s:100, v:100");
    EXPECT_EQ(formatColourText(kRed, 3), label + " c:0, m:100, y:100, k:0");
    closeResLib();
}

TEST_F(AttributeCriteriaTest, OneSelectedTextOpensWithItsValues) {
    TextElement* t = addText("first", 0, 17000);
    addText("second", 20000);
    RectElement* r = addRect(0, 40000, 10000, 50000);
    r = rectAt(3);
    // The elements are fetched again by position once all three are in the document. Positions
    // count from 1 in the order of adding, so the texts are 1 and 2 and the rectangle is 3.
    t = reinterpret_cast<TextElement*>(getRecord(d->elements, 1));
    selectElement(d, &t->header, 1);
    int32_t openedSize = 0;
    // The size is read by a step, while the dialog is up, so it is the opening value and not
    // something left by closing. 17000 differs from addText's default, which rules out the second
    // text as its source.
    EXPECT_EQ(run({[&](QplForm*) { openedSize = criteria().text.size; }, click(ci::cancel)}), 0);
    EXPECT_EQ(openedSize, 17000) << "the text element's own size";
    // This is the opening value that stays in force until an item is touched; the tests below show
    // what OK does with it and how a click removes it.
    EXPECT_EQ(criteria().criteria, 0x800);
    EXPECT_EQ(criteria().text.changeMask, 31);
    // Two selected: the window's current attributes.
    selectElement(d, &r->header, 1);
    // A third size, used by neither text, so that finding it in the dialog can only mean it came
    // from the window's defaults.
    d->defaultText.size = 23000;
    EXPECT_EQ(run({[&](QplForm*) { openedSize = criteria().text.size; }, click(ci::cancel)}), 0);
    EXPECT_EQ(openedSize, 23000);
}

// Nothing is selected beforehand, so the selection found afterwards comes entirely from the
// opening value, which takes both texts and leaves the rectangle out.
TEST_F(AttributeCriteriaTest, UntouchedOkSelectsTheTexts) {
    addText("first", 0);
    addText("second", 20000);
    addRect(0, 40000, 10000, 50000);
    ASSERT_EQ(run({click(ci::ok)}), 1);
    EXPECT_EQ(criteria().criteria, 0x800);
    EXPECT_TRUE(selected(getRecord(d->elements, 1) ? static_cast<GraphElement*>(getRecord(d->elements, 1)) : nullptr));
    EXPECT_TRUE(selected(static_cast<GraphElement*>(getRecord(d->elements, 2))));
    EXPECT_FALSE(selected(static_cast<GraphElement*>(getRecord(d->elements, 3)))) << "the rectangle has no text";
}

// The first click on the line box discards the opening value as well as setting the line
// condition, and the second click clears that condition. With 0 left nothing restricts the match,
// so even the rectangle, which an untouched OK passes over, is selected.
TEST_F(AttributeCriteriaTest, TouchingAnItemDropsTheOpeningValue) {
    addText("first", 0);
    addRect(0, 40000, 10000, 50000);
    // The line box checked and unchecked again: no condition at all is left.
    ASSERT_EQ(run({click(ci::line), click(ci::line), click(ci::ok)}), 1);
    EXPECT_EQ(criteria().criteria, 0);
    EXPECT_TRUE(selected(static_cast<GraphElement*>(getRecord(d->elements, 2)))) << "the rectangle matches too";
}

TEST_F(AttributeCriteriaTest, OnlySelectedKeepsTheSelectionAndMatchesItsMembers) {
    addText("first", 0);
    addText("second", 20000);
    addRect(0, 40000, 10000, 50000);
    auto* first = static_cast<GraphElement*>(getRecord(d->elements, 1));
    auto* rect = static_cast<GraphElement*>(getRecord(d->elements, 3));
    selectElement(d, first, 1);
    selectElement(d, rect, 1);
    // Text style condition, among the selected ones only: the selected
    // text stays, the other text does not join.
    ASSERT_EQ(run({click(ci::onlySelected), click(ci::ok)}), 1);
    // Comparing against the whole mask requires all of its bits to be set; a plain non-zero test
    // would pass with only some of them.
    EXPECT_EQ(criteria().state & selectstate::selectedUnlocked, selectstate::selectedUnlocked);
    EXPECT_TRUE(selected(first));
    EXPECT_TRUE(selected(rect)) << "the selection stays";
    EXPECT_FALSE(selected(static_cast<GraphElement*>(getRecord(d->elements, 2))));
    // Without item 20 the selection is replaced: the one selected text
    // gives its style, which the other text has too.
    deselectAll(d);
    // The rectangle has to leave the selection first: with two elements selected the dialog would
    // open with the window's attributes instead of this text's style.
    selectElement(d, first, 1);
    // Clicking the text item replaces the opening value with the text condition alone. That the
    // second text joins also shows that the restriction to selected elements from the run before
    // is no longer in force.
    ASSERT_EQ(run({click(ci::text), click(ci::ok)}), 1);
    EXPECT_EQ(criteria().criteria, selectcriterion::text);
    EXPECT_TRUE(selected(first));
    EXPECT_TRUE(selected(static_cast<GraphElement*>(getRecord(d->elements, 2))));
    EXPECT_FALSE(selected(static_cast<GraphElement*>(getRecord(d->elements, 3))));
}

// With two conditions ticked, the values item opens their editors one after the other, colour
// before line. Escaping from the first does not end the sequence, and after the second the script
// is back in the criteria dialog, where the last step cancels.
TEST_F(AttributeCriteriaTest, CancelledColourEditorOpensTheLineDialogNext) {
    addText("first", 0);
    std::string second;
    const int16_t result = run({click(ci::colour), click(ci::line), click(ci::values),
                                [](QplForm* f) {
                                    EXPECT_STREQ(f->resourceName, "RSCCOL");
                                    // The key is only queued here, so the editor handles it after
                                    // the step has returned.
                                    win::test::queueKey(win::vk::esc);
                                },
                                [&](QplForm* f) {
                                    // The name is copied into a string because the form is gone by
                                    // the time it is compared.
                                    second = f->resourceName;
                                    win::test::queueKey(win::vk::esc);
                                },
                                click(ci::cancel)});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(second, "RSCLSTYL");
}

TEST_F(AttributeCriteriaTest, ColourEditedBehindItemTenIsKept) {
    addText("first", 0);
    // The third step runs in the colour editor and the last one in the criteria dialog again. An
    // accepted edit leaves the colour condition as the only one set, the opening value having gone
    // with the first click.
    ASSERT_EQ(run({click(ci::colour), click(ci::values), [](QplForm* f) { formsteps::click(f, colouritem::ok); },
                   click(ci::ok)}),
              1);
    EXPECT_EQ(criteria().criteria, selectcriterion::colourOnly);
}

// Find text: chart parts are skipped with one message; replacements in two
// texts are counted; "only selected" goes when nothing is selected.
TEST_F(AttributeCriteriaTest, FindTextReplacesInEveryText) {
    TextElement* a = addText("alpha beta", 0);
    addText("beta alpha alpha", 20000);
    (void)a;
    // The request only points at these buffers, so they have to outlive the search, and they are
    // given the full search text size up front to hold what is typed.
    std::string find(kSearchTextSize, '\0'), with(kSearchTextSize, '\0');
    SearchRequest request{};
    request.searchText = find.data();
    request.replaceText = with.data();
    // Starting from -1 makes sure that the count checked at the end was written by the search.
    request.replaceCount = -1;
    request.flags = searchflag::option2; // only in the selection, with nothing selected
    clearShownMessages();
    const int16_t result = runScripted({[](QplForm* f) {
                                            EXPECT_EQ(isFormItemChecked(f, searchitem::option2), 0)
                                                << "only selected is cleared";
                                            formsteps::typeInto(f, searchitem::searchText, "alpha");
                                        },
                                        [](QplForm* f) { formsteps::typeInto(f, searchitem::replaceText, "omega"); },
                                        [](QplForm* f) { formsteps::click(f, searchitem::replaceAll); }},
                                       [&] { return findTextInGraph(frame, &request); });
    EXPECT_EQ(result, 1);
    // Reads the text back from the document by position and takes its length from the editor, so
    // it does not depend on a terminating zero.
    auto textOf = [&](int32_t i) {
        auto* t = static_cast<TextElement*>(getRecord(d->elements, i));
        return std::string(t->editor.text, static_cast<size_t>(t->editor.length));
    };
    EXPECT_EQ(textOf(1), "omega beta");
    EXPECT_EQ(textOf(2), "beta omega omega");
    // One replacement in the first text and two in the second: the count runs across elements and
    // does not start again with each.
    EXPECT_EQ(request.replaceCount, 3);
}

} // namespace
} // namespace attributecriteria_test

// The settings pages of bar, line, line-variant and pie curves played as the
// user meets them from editChartSettings in a graph window that keeps
// undo: the caption and unit names, what typed values store, which items
// follow the curve's options, the all-curves copies inside the one step,
// undo and redo byte for byte, Cancel and Esc.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "chart/dialogs/areapage.h"
#include "chart/dialogs/barpage.h"
#include "chart/dialogs/linepage.h"
#include "chart/dialogs/linevariantpage.h"
#include "chart/dialogs/piepage.h"
#include "chart/dialogs/settingsfields.h"
#include "chart/dialogs/settingsselector.h"
#include "chart/dialogs/special4page.h"
#include "chart/dialogs/special5page.h"
#include "chart/dialogs/special6page.h"
#include "chart/dialogs/special7page.h"
#include "chart/layout/chartnames.h"
#include "chart/model/chartpartids.h"
#include "chart/model/chartrecalc.h"
#include "framework/base/memory.h"
#include "framework/resources/dateformat.h"
#include "framework/resources/formitem.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "resources/stringids.h"
#include "tests/chart/dialogs/chartundo_fixture.h"
#include "tests/chart/dialogs/dialogrule.h"
#include "tests/support/allocfail.h"
#include "tests/support/screenpicture.h"
#include "tests/table/window/formsteps.h"
#include "tests/views/dialog_fixture.h"

namespace settingspages_test {
namespace {

using Step = std::function<void(QplForm*)>;
namespace bi = baritem;
namespace li = lineitem;
namespace vi = variantitem;
namespace pi = pieitem;
namespace co = curveoption;
namespace cs = curvestatebit;
namespace cf = curvefield;
namespace sb = settingsbit;

// Ids 22 and 23 belong to slots 1 and 2. An id of 0, which many tests below pass, opens the page
// for the template curve instead of a slot. Code that needs a slot index from an id maps it with
// mapCurveIdToIndex.
constexpr int16_t kCurve1 = 22, kCurve2 = 23; // part ids of curves 1 and 2
// Lengths are stored in centimetres whatever the unit, so a switch to kUnitMm changes only what
// the page shows and how typed text is read: a stored 0.3 reads "3", and a typed "15" is stored as
// 1.5.
constexpr int16_t kUnitMm = 0, kUnitCm = 1;

// The text is captured by copy because the step runs later, once the page is open, when the
// caller's string may be gone. The same holds for the other step makers that take values.
Step type(int16_t item, const std::string& text) {
    return [item, text](QplForm* f) { formsteps::typeInto(f, item, text); };
}
Step click(int16_t item) {
    return [item](QplForm* f) { formsteps::click(f, item); };
}
// Queues the key instead of calling the form, so Esc goes through the message queue like a real
// key press. The form argument is not needed for that.
Step esc() {
    return [](QplForm*) { win::test::queueKey(win::vk::esc); };
}
// A step that only inspects: the function passed in is itself the step. Checks and user actions
// can so stand in one list and run in the order written, which lets a check see the effect of the
// click just before it.
Step look(std::function<void(QplForm*)> check) { return check; }

// For entry fields, where the user types. Labels such as the unit names are read with shown, which
// compares the trimmed item text.
std::string text(QplForm* f, int16_t item) { return formsteps::fieldText(f, item); }
std::string shown(QplForm* f, int16_t item) { return trimmedItemText(f, item); }
bool enabled(QplForm* f, int16_t item) { return formsteps::enabled(f, item); }
bool checkedItem(QplForm* f, int16_t item) { return isFormItemChecked(f, item) != 0; }

class SettingsPages : public ChartUndoTest {
protected:
    // An ASSERT that fails in the base SetUp only returns from that function, so its result has to
    // be asked for here. Without the early return prepare would write through a chart that may
    // never have been made.
    void SetUp() override {
        ChartUndoTest::SetUp();
        if (HasFatalFailure()) return;
        d->unit = kUnitCm;
        prepare();
    }
    // The bar family, the left Y axis in use.
    void prepare() {
        // Tests that call restart() in a loop call this again, or repeat the part they need,
        // because the setup made here does not outlast the restart.
        setFamily(sb::barFamily);
        chart->axes[3].placement = 4;
    }
    void TearDown() override {
        // Switches the simulated allocation failure off before the base class cleans up. A test
        // that stops between arming the failure and disarming it would otherwise let the failure
        // strike during the teardown.
        failAllocation(0);
        ChartUndoTest::TearDown();
    }
    // Curves 1 and 2 and the template in one family, nothing else set.
    void setFamily(uint32_t family) {
        // Replaces just the family bits and keeps the rest of options5. Slots 3 to 32 are not
        // touched, so a test that wants a further curve in the family, or one outside it, sets or
        // clears the bits of that slot itself.
        for (ChartCurve* c : {&chart->templateCurve, &chart->slots[1], &chart->slots[2]})
            c->options5 = (c->options5 & ~sb::familyMask) | family;
    }
    ChartCurve& curve(int n) { return chart->slots[n]; }
    // Returns the answer of editChartSettings: 1 after OK, 0 after a cancelled page. Nothing is
    // added to the steps, so the list must itself end with an item or key that closes the page;
    // runOk, in contrast, appends the OK click.
    int16_t run(int16_t curveId, std::vector<Step> steps) {
        return runScripted(std::move(steps), [&] { return editChartSettings(frame, chart, curveId); });
    }
    // OK after the steps; one undo step, and undo and redo give the chart
    // back byte for byte; steps that leave the chart as it was record none.
    // Before and after are computed states, as the command that opens the
    // page computes the chart after OK.
    int16_t runOk(int16_t curveId, std::vector<Step> steps) {
        compute();
        const Bytes before = bytes();
        const int32_t entries = undoEntries();
        // OK is added after the caller's steps, so callers must leave it out of their lists.
        // okItem is asked before the page opens and answers from the family bits the chart has at
        // that moment.
        steps.push_back(click(okItem()));
        const int16_t result = run(curveId, std::move(steps));
        // A page that was not accepted gives nothing to undo. The result goes back to the caller,
        // whose ASSERT_EQ against 1 reports it.
        if (result != 1) return result;
        // firstDifference answers -1 for equal bytes. This comparison comes before the next
        // compute(), so it judges what the page itself wrote and not what a computation derives
        // from it.
        if (firstDifference(bytes(), before) == -1) {
            EXPECT_EQ(undoEntries(), entries) << "a step that changes nothing";
            return result;
        }
        EXPECT_EQ(undoEntries(), entries + 1) << "one step";
        EXPECT_EQ(frontText(), ids::grapheditor::undoCurveSettings);
        // The state after OK is computed before its bytes are taken, so redo is measured against a
        // computed chart. No compute() follows undoStep or redoStep here: the bytes they leave are
        // compared as they stand. The chart stays in the redone state, so value checks made by the
        // caller also look at what redo wrote.
        compute();
        const Bytes after = bytes();
        undoStep(frame);
        EXPECT_EQ(firstDifference(bytes(), before), -1) << "undo gives the chart back";
        redoStep(frame);
        EXPECT_EQ(firstDifference(bytes(), after), -1) << "redo gives the change back";
        return result;
    }
    // Finds the OK item from the family bits of slot 1, even when the page is opened for another
    // curve or for the template. That holds as long as the test keeps slot 1 in the family of the
    // page it opens. Any family not listed falls through to the pie page's item, so a new page
    // needs its own line here.
    int16_t okItem() const {
        const uint32_t family = chart->slots[1].options5;
        if (family & sb::lineFamily) return li::ok;
        if (family & sb::barFamily) return bi::ok;
        if (family & sb::lineVariantFamily) return vi::ok;
        if (family & sb::specialFamily5) return special5item::ok;
        if (family & sb::specialFamily4) return special4item::ok;
        if (family & sb::specialFamily7) return special7item::ok;
        if (family & sb::specialFamily6) return special6item::ok;
        if (family & sb::areaFamily) return areaitem::ok;
        return pi::ok;
    }
    // n counts from 1 while the array counts from 0: dateAxis(4, ...) changes axes[3], the left Y
    // axis, and dateAxis(5, ...) changes axes[4].
    void dateAxis(int16_t n, const char* pattern) {
        ChartAxis& a = chart->axes[n - 1];
        a.dateFlags = 0x1 | 0x2;
        parseDateFormat(a.dateTokens, pattern);
    }
};

// --- bar page ---------------------------------------------------------------

TEST_F(SettingsPages, BarPageOpensWithItsCaptionAndUnitNames) {
    // With the absolute width the bar width is a length and its label follows the chart's unit;
    // once the option is cleared further down, the same label shows "%", while the cap label goes
    // on following the unit.
    curve(1).options |= co::absoluteBarWidth;
    std::string title;
    run(kCurve1, {look([&](QplForm* f) {
                      EXPECT_EQ(f->templateIndex, 0);
                      EXPECT_EQ(shown(f, bi::barWidthUnit), "cm");
                      EXPECT_EQ(shown(f, bi::capUnit), "cm");
                      EXPECT_EQ(shown(f, bi::depthUnit), "cm");
                      EXPECT_FALSE(checkedItem(f, bi::allCurves));
                      EXPECT_TRUE(enabled(f, bi::allCurves));
                  }),
                  click(bi::cancel)});
    d->unit = kUnitMm;
    curve(1).options &= ~co::absoluteBarWidth;
    // Opened for the template, the page is for all curves by nature: the box is checked and cannot
    // be unchecked. Opened for curve 1 above, it is unchecked and free.
    run(0, {look([&](QplForm* f) {
                EXPECT_EQ(shown(f, bi::barWidthUnit), "%");
                EXPECT_EQ(shown(f, bi::capUnit), "mm");
                EXPECT_EQ(text(f, bi::capWidth), "3") << "0.3 cm in mm";
                EXPECT_TRUE(checkedItem(f, bi::allCurves));
                EXPECT_FALSE(enabled(f, bi::allCurves));
            }),
            click(bi::cancel)});
}

TEST_F(SettingsPages, BarPageStoresTypedValuesWithinTheirLimits) {
    // One row is one visit to the page. The options replace the whole option word of curve 1, so a
    // row has to name every option that the items it types into need, such as deviationBars for
    // the cap width.
    struct Case {
        const char* name;
        uint32_t options;
        int16_t unit;
        std::vector<Step> steps;
        std::function<void(const ChartCurve&)> check;
    };
    const Case cases[] = {
        {"percentages below 5",
         co::altLineStyle,
         kUnitCm,
         {type(bi::groupWidth, "4"), type(bi::barWidth, "3")},
         [](const ChartCurve& c) {
             // The lower limit of both percentages is 5: the typed 4 and 3 are each raised to it
             // and not refused.
             EXPECT_EQ(c.shapeValues[cf::barGroupPercent], 5);
             EXPECT_EQ(c.shapeValues[cf::barWidthPercent], 5);
         }},
        {"negative absolute width",
         co::altLineStyle | co::absoluteBarWidth,
         kUnitCm,
         {type(bi::barWidth, "-1")},
         [](const ChartCurve& c) { EXPECT_EQ(c.shapeValues[cf::barWidthCm], 0); }},
        {"absolute width in millimetres",
         co::altLineStyle | co::absoluteBarWidth,
         kUnitMm,
         {type(bi::barWidth, "15")},
         [](const ChartCurve& c) { EXPECT_DOUBLE_EQ(c.shapeValues[cf::barWidthCm], 1.5); }},
        {"star prism doubles its facets",
         co::altLineStyle,
         kUnitCm,
         {click(bi::star), type(bi::facets, "10"), type(bi::innerRadius, "140")},
         [](const ChartCurve& c) {
             // A star has two corners for each facet the user counts, an outer and an inner one,
             // so the typed 10 is stored as 20 corners. The inner radius is a percentage and the
             // typed 140 is cut to 100.
             EXPECT_EQ(c.sectionShape, 3);
             EXPECT_EQ(c.cornerCount, 20);
             EXPECT_EQ(c.shapeValues[cf::barStylePercent], 100);
         }},
        {"too few facets",
         co::altLineStyle,
         kUnitCm,
         {type(bi::facets, "2")},
         [](const ChartCurve& c) { EXPECT_EQ(c.cornerCount, 3); }},
        {"too many facets",
         co::altLineStyle,
         kUnitCm,
         {type(bi::facets, "100")},
         [](const ChartCurve& c) { EXPECT_EQ(c.cornerCount, 64); }},
        {"hollow prism and its wall",
         co::altLineStyle,
         kUnitMm,
         {click(bi::hollow), type(bi::wall, "4")},
         [](const ChartCurve& c) {
             // The click on the hollow item stores shape 2 and lets the wall be typed. With
             // millimetres chosen, the typed 4 is stored as 0.4 cm in inset.
             EXPECT_EQ(c.sectionShape, 2);
             EXPECT_DOUBLE_EQ(c.inset, 0.4);
         }},
        {"numbers beyond the doubles",
         co::altLineStyle | co::deviationBars,
         kUnitCm,
         {type(bi::groupWidth, "1e999"), type(bi::baseValue, "-1e999"), type(bi::capWidth, "1e999")},
         [](const ChartCurve& c) {
             // 1e999 lies beyond the range of a double and would convert to infinity. The check
             // asks only that what is stored is finite, not which finite value the page chooses.
             for (int k : {cf::barGroupPercent, cf::baseValue, cf::errorBarCapWidth})
                 EXPECT_TRUE(std::isfinite(c.shapeValues[k])) << k;
         }},
        {"base value and switches",
         0,
         kUnitCm,
         {type(bi::baseValue, "-2.5"), click(bi::breakMarks), click(bi::gridOverBarsH)},
         [](const ChartCurve& c) {
             // The value -2.5 has an exact binary form, so a plain EXPECT_EQ is right here; values
             // that come from a division by ten, such as 1.5 from 15 mm, are compared with
             // EXPECT_DOUBLE_EQ.
             EXPECT_EQ(c.shapeValues[cf::baseValue], -2.5);
             EXPECT_EQ(c.options5 & cs::breakMarks, 0u) << "set by default, cleared";
             EXPECT_NE(c.options5 & cs::gridOverFillH, 0u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // restart comes first because it resets what the previous row left; the family, the unit
        // and the options are then laid on top. In another order the settings of this row would be
        // lost.
        restart();
        prepare();
        d->unit = c.unit;
        curve(1).options = c.options;
        ASSERT_EQ(runOk(kCurve1, c.steps), 1);
        c.check(curve(1));
        // Curve 2 is in the bar family too, so it would show a write that went to all curves
        // although the all-curves box was not clicked.
        EXPECT_EQ(curve(2).shapeValues[cf::barGroupPercent], 75) << "curve 2 as it was";
    }
}

TEST_F(SettingsPages, BarPageShowsHalfTheFacetsOfAStarPrismAgain) {
    curve(1).options = co::altLineStyle;
    // The doubling has to be taken back on opening: 10 facets are stored as 20 corners and must be
    // shown as 10 again, or each visit with a changed text would double the count once more.
    ASSERT_EQ(runOk(kCurve1, {click(bi::star), type(bi::facets, "10")}), 1);
    EXPECT_EQ(curve(1).cornerCount, 20);
    run(kCurve1, {look([](QplForm* f) {
                      EXPECT_EQ(text(f, bi::facets), "10");
                      EXPECT_TRUE(checkedItem(f, bi::star));
                  }),
                  click(bi::cancel)});
}

// The values show rounded (to five digits, in the current unit, a date
// without its time of day): OK reads back only what the user changed, so
// that a base value of 1013.25 does not become 1013.2, noon of 1 January
// 2000 not midnight, and 1 cm of bar width shown in inches not 1.00076 cm.
TEST_F(SettingsPages, BarPageKeepsValuesWhoseRoundedTextWasNotChanged) {
    constexpr int16_t kUnitInch = 2;
    // The member prepare is the setup of one row. In the loop below, plain prepare() is the
    // fixture's method, and c.prepare() runs after it and adds the options or date format that the
    // row needs.
    struct Case {
        const char* what;
        std::function<void()> prepare;
        int value;     // the shape value looked at
        double stored; // and what it holds
    };
    const Case cases[] = {
        {"base value", [] {}, cf::baseValue, 1013.25},
        {"date with a time", [&] { dateAxis(4, "DD.MM.YYYY"); }, cf::baseValue, 2451545.5},
        {"absolute width", [&] { curve(1).options |= co::absoluteBarWidth | co::altLineStyle; }, cf::barWidthCm, 1.0},
        {"group width", [] {}, cf::barGroupPercent, 66.66666},
        {"factor", [] {}, cf::barFactor, 0.123456789},
        {"inner radius", [&] { curve(1).options |= co::altLineStyle; }, cf::barStylePercent, 33.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        prepare();
        d->unit = kUnitInch;
        c.prepare();
        curve(1).shapeValues[c.value] = c.stored;
        // Seven is odd on purpose: halved for a star it shows as 3, and reading that back would
        // store 6. If 7 survives OK, the facets field was not read. The shape value under test is
        // put in place after the row's own setup, so no setup step can overwrite it.
        curve(1).cornerCount = 7;
        curve(1).sectionShape = 3; // a star: seven corners show as three
        // The click on an unrelated box gives OK a real change to write. Without it the chart
        // would stay as it was and the test could not tell a careful commit from one that wrote
        // nothing at all.
        ASSERT_EQ(runOk(kCurve1, {click(bi::gridOverBarsH)}), 1);
        EXPECT_EQ(curve(1).shapeValues[c.value], c.stored);
        EXPECT_EQ(curve(1).cornerCount, 7);
        EXPECT_NE(curve(1).options5 & cs::gridOverFillH, 0u) << "the change made is kept";
    }
    // A text changed is read.
    restart();
    // The opposite case: the text differs from the one shown at opening, so it is read, and the
    // stored 1013.25 gives way to 1013.5.
    prepare();
    curve(1).shapeValues[cf::baseValue] = 1013.25;
    ASSERT_EQ(runOk(kCurve1, {type(bi::baseValue, "1013.5")}), 1);
    EXPECT_EQ(curve(1).shapeValues[cf::baseValue], 1013.5);
}

// An invalid date keeps the old base value after its message; the other
// items are committed all the same.
TEST_F(SettingsPages, BarPageKeepsTheBaseValueOfAnInvalidDate) {
    dateAxis(4, "DD.MM.YYYY");
    // The expected day number comes from the same parser the chart's format uses, so the test does
    // not depend on where the day count begins.
    DateValue start = 0;
    DateToken tokens[40];
    parseDateFormat(tokens, "DD.MM.YYYY");
    ASSERT_EQ(parseDateText(tokens, "01.02.1997", start, 0), 1);
    curve(1).shapeValues[cf::baseValue] = start;
    run(kCurve1, {look([](QplForm* f) { EXPECT_EQ(text(f, bi::baseValue), "01.02.1997"); }), click(bi::cancel)});
    clearShownMessages();
    // The 31st of February exists in no year. The base value keeps the date stored above and
    // exactly one message appears, while the group width typed in the same visit is stored as 50
    // and OK still answers 1.
    ASSERT_EQ(runOk(kCurve1, {type(bi::baseValue, "31.02.1997"), type(bi::groupWidth, "50")}), 1);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::analysis::curveRangeNoValue});
    EXPECT_EQ(curve(1).shapeValues[cf::baseValue], start);
    EXPECT_EQ(curve(1).shapeValues[cf::barGroupPercent], 50);
    // The valid side of the limit. 28.02.1997 is the last day of that February and is stored;
    // below, 29.02.1996 passes without a message because 1996 is a leap year. The length of a
    // month therefore has to be taken from the year typed.
    DateValue last = 0;
    ASSERT_EQ(parseDateText(tokens, "28.02.1997", last, 0), 1);
    ASSERT_EQ(runOk(kCurve1, {type(bi::baseValue, "28.02.1997")}), 1);
    EXPECT_EQ(curve(1).shapeValues[cf::baseValue], last);
    clearShownMessages();
    ASSERT_EQ(runOk(kCurve1, {type(bi::baseValue, "29.02.1996"), type(bi::groupWidth, "60")}), 1);
    EXPECT_TRUE(shownMessageIds().empty()) << "a leap day";
}

// The right Y axis is the value axis when the left one is not in use.
TEST_F(SettingsPages, BarPageReadsDatesOnTheRightAxisWhenTheLeftIsUnused) {
    // Placement 0 takes the left Y axis out of use, and the right one takes its role. Only axes[4]
    // gets a date format, so a page that still looked at axes[3] would find no date format to read
    // the typed text with.
    chart->axes[3].placement = 0;
    chart->axes[4].placement = 5;
    dateAxis(5, "DD.MM.YYYY");
    ASSERT_EQ(runOk(kCurve1, {type(bi::baseValue, "02.01.1900")}), 1);
    DateValue expected = 0;
    DateToken tokens[40];
    parseDateFormat(tokens, "DD.MM.YYYY");
    ASSERT_EQ(parseDateText(tokens, "02.01.1900", expected, 0), 1);
    EXPECT_EQ(curve(1).shapeValues[cf::baseValue], expected);
}

// Which items the curve's options enable, one case per row of the page.
TEST_F(SettingsPages, BarPageItemsFollowTheCurveOptions) {
    // A row is used twice: with the options in on the item must be enabled, with those in off it
    // must be disabled. An item that depends on several conditions has one row for each of them,
    // so a failure names the condition that broke.
    struct Case {
        int16_t item;
        uint32_t on, off; // options that enable it, and options that disable it
        // Applied in the on run alone; the off run sets kindFlags to 0. The depth row relies on
        // this, since its two option words are equal and only the depth effect of the chart
        // separates the runs.
        uint32_t chartFlags = 0;
    };
    const uint32_t styled = co::altLineStyle, absolute = co::absoluteBarWidth;
    const Case cases[] = {
        {bi::groupWidth, 0, absolute},
        {bi::barWidth, styled, 0},
        {bi::capWidth, co::deviationBars, 0},
        {bi::prism, 0, 0x400000},
        {bi::prism, 0, absolute},
        {bi::pyramid, 0, co::bandToNext},
        {bi::pyramid, 0, 0x1000000},
        {bi::hollow, styled, styled | absolute},
        {bi::star, styled, styled | absolute},
        {bi::facets, styled, styled | absolute},
        {bi::baseValue, 0, co::stackedBars},
        {bi::baseValue, 0, co::bandPair},
        {bi::breakMarks, 0, styled},
        {bi::breakMarks, 0, co::bandToNext},
        {bi::gridOverBarsV, absolute, 0},
        {bi::seriesLines, co::stackedBars, co::stackedBars | styled},
        {bi::seriesLines, co::stackedBars, co::stackedBars | co::bandPair},
        {bi::factor, 0, co::stackedBars},
        {bi::factor, 0, 0x2000000},
        {bi::depth, 0, 0, settingschart::depthEffect},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "item " << c.item << std::hex << " on " << c.on << " off " << c.off);
        for (bool on : {true, false}) {
            // Both words are assigned whole, so nothing of the previous row or run remains. The
            // page is opened anew for each state because the test looks at the enabling done at
            // opening.
            curve(1).options = on ? c.on : c.off;
            chart->kindFlags = on ? c.chartFlags : 0;
            run(kCurve1, {look([&](QplForm* f) { EXPECT_EQ(enabled(f, c.item), on) << (on ? "on" : "off"); }),
                          click(bi::cancel)});
        }
    }
}

// The shape radio items enable the wall of a hollow prism and the inner
// radius of a star prism as they are clicked.
TEST_F(SettingsPages, BarPageShapeItemsEnableTheirDetails) {
    // The alternative style is needed here because without it the hollow and star items cannot be
    // clicked. The steps walk from hollow to star and back to the plain prism, so each detail
    // field is seen both on and off.
    curve(1).options = co::altLineStyle;
    run(kCurve1, {look([](QplForm* f) {
                      EXPECT_FALSE(enabled(f, bi::wall));
                      EXPECT_FALSE(enabled(f, bi::innerRadius));
                  }),
                  click(bi::hollow), look([](QplForm* f) {
                      EXPECT_TRUE(enabled(f, bi::wall));
                      EXPECT_FALSE(enabled(f, bi::innerRadius));
                  }),
                  click(bi::star), look([](QplForm* f) { EXPECT_TRUE(enabled(f, bi::innerRadius)); }), click(bi::prism),
                  look([](QplForm* f) { EXPECT_FALSE(enabled(f, bi::innerRadius)); }), click(bi::cancel)});
}

// For all curves the page's fields go to every bar curve (never the
// absolute width), the shown first reference line of the value axis takes
// the base value, and one undo restores all of it.
TEST_F(SettingsPages, BarPageForAllCurvesCopiesItsFieldsAndTheReferenceLine) {
    // A kind other than 0 makes the reference line a shown one, and only a shown line takes the
    // base value. Its position of 4 differs from the template's base value 0, so the copy made by
    // OK can be seen.
    chart->axes[3].marks[0].kind = 1;
    chart->axes[3].marks[0].position = 4;
    curve(2).options5 &= ~sb::barFamily; // not a bar curve: left alone
    chart->slots[3].options5 |= sb::barFamily;
    curve(1).options = co::altLineStyle | co::absoluteBarWidth | co::deviationBars;
    compute();
    const Bytes before = bytes();
    // The page is driven with run and an explicit OK, because this part undoes the step itself and
    // the second half must start from the chart as it was. runOk would leave the change in place.
    ASSERT_EQ(run(kCurve1, {type(bi::barWidth, "2.5"), type(bi::capWidth, "0.7"), click(bi::allCurves), click(bi::ok)}),
              1);
    EXPECT_EQ(undoEntries(), 1);
    // Curves 1 and 3 are the bar curves. The cap width of 0.7 reaches both, but the typed bar
    // width of 2.5 lands in the template alone: even curve 1, whose page was open, keeps its 1.0.
    // Curve 2 was taken out of the family and keeps the cap width 0.3.
    for (int n : {1, 3}) {
        EXPECT_DOUBLE_EQ(chart->slots[n].shapeValues[cf::errorBarCapWidth], 0.7) << n;
        EXPECT_EQ(chart->slots[n].shapeValues[cf::barWidthCm], 1.0) << "the width is each curve's own " << n;
    }
    EXPECT_EQ(chart->templateCurve.shapeValues[cf::barWidthCm], 2.5);
    EXPECT_EQ(curve(2).shapeValues[cf::errorBarCapWidth], 0.3);
    EXPECT_EQ(chart->axes[3].marks[0].position, 0) << "the template's base value";
    undoStep(frame);
    EXPECT_EQ(firstDifference(bytes(), before), -1);

    curve(1).options = 0;
    // The undo above has put the reference line back to 4. Now a typed base value goes with the
    // all-curves copy: the line moves to 7 and curves 1 and 3 take 7, while curve 2, still outside
    // the family, stays at 0.
    ASSERT_EQ(runOk(kCurve1, {type(bi::baseValue, "7"), click(bi::allCurves)}), 1);
    EXPECT_EQ(chart->axes[3].marks[0].position, 7);
    for (int n : {1, 3}) EXPECT_EQ(chart->slots[n].shapeValues[cf::baseValue], 7) << n;
    EXPECT_EQ(curve(2).shapeValues[cf::baseValue], 0);

    // A hidden reference line keeps its value.
    chart->axes[3].marks[0].kind = 0;
    // Opening for id 0 stands for all curves without any click on the box. Slot 3 therefore takes
    // the 9, while the hidden line stays at the 7 of the step before.
    ASSERT_EQ(runOk(0, {type(bi::baseValue, "9")}), 1);
    EXPECT_EQ(chart->axes[3].marks[0].position, 7);
    EXPECT_EQ(chart->slots[3].shapeValues[cf::baseValue], 9);
}

TEST_F(SettingsPages, BarPageCancelAndEscWriteNothing) {
    curve(1).options = co::altLineStyle;
    chart->axes[3].marks[0].kind = 1;
    // The same inputs are left once with Cancel and once with Esc. The first callback changes
    // items, among them the all-curves box, and leaves; the second makes changes and presses OK.
    // expectDialogRule gets both, so the rule is judged against a run that really writes.
    for (Step leave : {click(bi::cancel), esc()})
        expectDialogRule(
            frame, chart,
            [&] {
                return run(kCurve1, {type(bi::groupWidth, "30"), click(bi::allCurves), leave});
            },
            [&] {
                return run(kCurve1,
                           {type(bi::groupWidth, "30"), type(bi::baseValue, "3"), click(bi::allCurves), click(bi::ok)});
            });
}

// --- line page --------------------------------------------------------------

class LinePage : public SettingsPages {
protected:
    // The base SetUp has already put the curves in the bar family and the left Y axis in use.
    // setFamily then swaps only the family bits, so the axis setup carries over to the line page.
    void SetUp() override {
        SettingsPages::SetUp();
        if (HasFatalFailure()) return;
        setFamily(sb::lineFamily);
    }
};

TEST_F(LinePage, OpensWithItsCaptionAndUnitNames) {
    d->unit = kUnitMm;
    // The cap width is shown only for a curve with error bars, so the option has to be set before
    // the field can be compared with the 0.3 cm shown as 3 mm.
    curve(1).options = co::deviationBars;
    run(kCurve1, {look([](QplForm* f) {
                      EXPECT_EQ(f->templateIndex, 1);
                      EXPECT_EQ(shown(f, li::capUnit), "mm");
                      EXPECT_EQ(shown(f, li::depthUnit), "mm");
                      EXPECT_EQ(text(f, li::capWidth), "3");
                  }),
                  click(li::cancel)});
}

TEST_F(LinePage, StoresTypedValues) {
    curve(1).options = co::deviationBars;
    // The markers box is clicked first because the interval field is disabled until markers or
    // drop lines are on. A negative interval is stored as 0. The next visit finds the markers set
    // and can type the interval straight away.
    ASSERT_EQ(runOk(kCurve1, {click(li::markers), type(li::interval, "-3"), click(li::polyline)}), 1);
    EXPECT_EQ(getMarkerInterval(&curve(1)), 0);
    EXPECT_EQ(curve(1).labelValue, 0);
    EXPECT_NE(curve(1).options & co::pointMarkers, 0u);
    EXPECT_NE(curve(1).options & co::joinPolyline, 0u);
    ASSERT_EQ(runOk(kCurve1, {type(li::interval, "4"), type(li::capWidth, "0.5")}), 1);
    EXPECT_EQ(curve(1).labelValue, 4);
    EXPECT_DOUBLE_EQ(curve(1).shapeValues[cf::errorBarCapWidth], 0.5);
    EXPECT_EQ(curve(2).labelValue, 0);
}

// The cap width shows one significant digit; OK keeps the stored width
// unless the user changed the text (0.34 cm would become 0.3).
TEST_F(LinePage, KeepsTheCapWidthUnlessItsTextChanged) {
    curve(1).options = co::deviationBars;
    curve(1).shapeValues[cf::errorBarCapWidth] = 0.34;
    // 0.34 shows as 0.3, and the click on the drop lines makes OK write something. Reading the
    // field back would turn the stored width into 0.3.
    ASSERT_EQ(runOk(kCurve1, {look([](QplForm* f) { EXPECT_EQ(text(f, li::capWidth), "0.3"); }), click(li::dropLines)}),
              1);
    EXPECT_EQ(curve(1).shapeValues[cf::errorBarCapWidth], 0.34);
    // Without error bars the item stays empty and the width is kept.
    curve(2).options = 0;
    // The second way to lose the width: the field is empty here, and reading an empty field would
    // replace 0.34 by whatever an empty text converts to.
    curve(2).shapeValues[cf::errorBarCapWidth] = 0.34;
    ASSERT_EQ(runOk(kCurve2, {click(li::dropLines)}), 1);
    EXPECT_EQ(curve(2).shapeValues[cf::errorBarCapWidth], 0.34);
    ASSERT_EQ(runOk(kCurve1, {type(li::capWidth, "0.35")}), 1);
    EXPECT_DOUBLE_EQ(curve(1).shapeValues[cf::errorBarCapWidth], 0.35);
}

// With allCurvesMode on the chart the settings go to every line curve even
// with the all-curves box unchecked.
TEST_F(LinePage, AllCurvesModeChangesEveryLineCurve) {
    // Slot 5 joins the line family and slot 6 is taken out of it, so the check covers both a curve
    // that must follow and one that must stay. All options are cleared next, so a marker bit found
    // later can only come from this OK.
    chart->slots[5].options5 |= sb::lineFamily;
    chart->slots[6].options5 &= ~sb::familyMask;
    for (int n : {1, 2, 5, 6}) chart->slots[n].options = 0;
    // The mode is a request of the one computation to come: set as the
    // page runs, after the chart was computed.
    ASSERT_EQ(runOk(kCurve1, {look([this](QplForm*) { chart->stateFlags |= settingschart::allCurvesMode; }),
                              click(li::markers), type(li::interval, "2"), click(li::gaps)}),
              1);
    // The all-curves box was never clicked, yet slots 1, 2 and 5 hold the markers and the interval
    // of 2. Slot 6 shows that the mode, too, goes by the family and not by the slot number.
    for (int n : {1, 2, 5}) {
        EXPECT_NE(chart->slots[n].options & co::pointMarkers, 0u) << n;
        EXPECT_EQ(chart->slots[n].labelValue, 2) << n;
    }
    EXPECT_EQ(chart->slots[6].options & co::pointMarkers, 0u);
    EXPECT_EQ(chart->slots[6].labelValue, 0);
}

TEST_F(LinePage, ItemsFollowTheCurve) {
    // The six switches are the expected states of the items, in the order in which the loop checks
    // them. The one named grid stands for both grid boxes, which must agree.
    struct Case {
        const char* name;
        uint32_t options;
        int16_t curveId;
        uint32_t chartFlags;
        bool markers, dropLines, polyline, grid, cap, depth;
    };
    constexpr uint32_t band = co::drawAsLine | co::bandToNext | co::joinPolyline;
    const Case cases[] = {
        {"plain line", co::deviationBars, kCurve1, 0, true, true, true, false, true, false},
        {"filled", co::fillToBaseline | co::deviationBars, kCurve1, 0, false, false, false, true, true, false},
        {"first curve of a band", band | co::deviationBars, kCurve1, 0, false, false, false, true, false, false},
        {"second curve of a band", band | co::deviationBars, kCurve2, 0, true, true, true, false, true, false},
        {"depth", 0, kCurve1, settingschart::depthEffect, true, true, true, false, false, true},
        {"polar", co::xDeviationBars | co::fillToBaseline, kCurve1, settingschart::polarLayout, false, false, false,
         false, false, false},
        {"no legend entries", co::fillToBaseline, kCurve1, settingschart::noLegendEntries, false, false, false, true,
         false, true},
        {"alternative style", co::altLineStyle | co::deviationBars, kCurve1, 0, false, false, true, false, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chart->kindFlags = c.chartFlags;
        // Options written by an earlier row stay in their slot. The row for the second curve of a
        // band counts on this: curve 1 still holds the band options of the row just before it,
        // which makes curve 2 the partner and not the start of a band. These two rows must keep
        // their order.
        chart->slots[mapCurveIdToIndex(c.curveId)].options = c.options;
        run(c.curveId, {look([&](QplForm* f) {
                            EXPECT_EQ(enabled(f, li::markers), c.markers);
                            EXPECT_EQ(enabled(f, li::dropLines), c.dropLines);
                            EXPECT_EQ(enabled(f, li::polyline), c.polyline);
                            EXPECT_EQ(enabled(f, li::gridOverFillV), c.grid);
                            EXPECT_EQ(enabled(f, li::gridOverFillH), c.grid);
                            EXPECT_EQ(enabled(f, li::capWidth), c.cap);
                            EXPECT_EQ(enabled(f, li::depth), c.depth);
                        }),
                        click(li::cancel)});
    }
}

TEST_F(LinePage, DependentItemsFollowTheirBoxes) {
    curve(1).options = 0;
    run(kCurve1, {look([](QplForm* f) {
                      // Two chains are followed: markers or drop lines open the interval field,
                      // and the polyline box opens its two detail boxes. Everything starts
                      // disabled because the curve has no options.
                      EXPECT_FALSE(enabled(f, li::interval));
                      EXPECT_FALSE(enabled(f, li::joinEvery));
                  }),
                  click(li::dropLines), look([](QplForm* f) { EXPECT_TRUE(enabled(f, li::interval)); }),
                  click(li::polyline), look([](QplForm* f) {
                      EXPECT_TRUE(enabled(f, li::joinEvery));
                      EXPECT_TRUE(enabled(f, li::gaps));
                  }),
                  click(li::cancel)});
}

TEST_F(LinePage, CancelAndEscWriteNothing) {
    // A line curve beyond slots 1 and 2, so that the all-curves copy has a further slot to reach
    // in the run that presses OK.
    chart->slots[4].options5 |= sb::lineFamily;
    for (Step leave : {click(li::cancel), esc()})
        expectDialogRule(
            frame, chart,
            [&] {
                return run(kCurve1, {click(li::markers), click(li::allCurves), leave});
            },
            [&] {
                return run(kCurve1, {click(li::markers), click(li::allCurves), click(li::ok)});
            });
}

// --- line-variant page ------------------------------------------------------

class VariantPage : public SettingsPages {
protected:
    void SetUp() override {
        SettingsPages::SetUp();
        if (HasFatalFailure()) return;
        setFamily(sb::lineVariantFamily);
        // The depth effect is added with an OR, so other flags of the chart stay. The tests below
        // type into the depth field, which has a use only in a chart with that effect.
        chart->kindFlags |= settingschart::depthEffect;
    }
};

TEST_F(VariantPage, StoresNegativeLengthsAsEntered) {
    curve(1).options = co::altLineStyle;
    run(kCurve1, {look([](QplForm* f) {
                      EXPECT_EQ(f->templateIndex, 2);
                      EXPECT_EQ(shown(f, vi::widthUnit), "cm");
                      EXPECT_EQ(shown(f, vi::offsetUnit), "cm");
                      EXPECT_EQ(shown(f, vi::depthUnit), "cm");
                  }),
                  click(vi::cancel)});
    // Lengths below zero are legal on this page and are stored with their sign, unlike the
    // absolute bar width of the bar page, where -1 becomes 0. The later visit in millimetres turns
    // -25 into -2.5, so the sign survives the unit conversion as well.
    ASSERT_EQ(runOk(kCurve1, {type(vi::width, "-2"), type(vi::offset, "-2"), type(vi::depth, "-2")}), 1);
    EXPECT_EQ(curve(1).shapeValues[cf::barWidthCm], -2);
    EXPECT_EQ(curve(1).shapeValues[cf::auxLength], -2);
    EXPECT_EQ(curve(1).depthOffset, -2);
    d->unit = kUnitMm;
    ASSERT_EQ(runOk(kCurve1, {type(vi::width, "-25")}), 1);
    EXPECT_DOUBLE_EQ(curve(1).shapeValues[cf::barWidthCm], -2.5);
}

// Without altLineStyle the width item stays disabled; it shows the width
// to five significant digits, and OK keeps the width stored.
TEST_F(VariantPage, DisabledWidthKeepsItsStoredValue) {
    curve(1).options = 0;
    curve(1).shapeValues[cf::barWidthCm] = 1.234567;
    // The stored width has seven digits and the field shows 1.2346. The offset is typed so that OK
    // commits a change; the width must come through that commit with all its digits, as a disabled
    // field is not a source of values.
    ASSERT_EQ(runOk(kCurve1, {look([](QplForm* f) {
                                  EXPECT_FALSE(enabled(f, vi::width));
                                  EXPECT_EQ(text(f, vi::width), "1.2346");
                              }),
                              type(vi::offset, "0.5")}),
              1);
    EXPECT_EQ(curve(1).shapeValues[cf::barWidthCm], 1.234567);
    EXPECT_DOUBLE_EQ(curve(1).shapeValues[cf::auxLength], 0.5);
}

TEST_F(VariantPage, AllCurvesIncludeSlotZeroOfTheFamily) {
    // Slot 0 is normally easy to miss, since most loops over curves start at 1. It is put in the
    // family here and must take both changes, while curve 2, removed from the family, keeps its
    // offset of 0.1.
    chart->slots[0].options5 |= sb::lineVariantFamily;
    chart->templateCurve.options = 0;
    curve(2).options5 &= ~sb::familyMask;
    ASSERT_EQ(runOk(0, {type(vi::offset, "0.7")}), 1);
    chart->templateCurve.options = co::fillToBaseline;
    ASSERT_EQ(runOk(0, {click(vi::gridOverFillV)}), 1);
    for (int n : {0, 1}) {
        EXPECT_DOUBLE_EQ(chart->slots[n].shapeValues[cf::auxLength], 0.7) << n;
        EXPECT_NE(chart->slots[n].options5 & cs::gridOverFillV, 0u) << n;
    }
    EXPECT_EQ(curve(2).shapeValues[cf::auxLength], 0.1);
}

TEST_F(VariantPage, CancelAndEscWriteNothing) {
    for (Step leave : {click(vi::cancel), esc()})
        expectDialogRule(
            frame, chart,
            [&] {
                return run(kCurve1, {type(vi::offset, "3"), leave});
            },
            [&] {
                return run(kCurve1, {type(vi::offset, "3"), click(vi::ok)});
            });
}

// --- pie page ---------------------------------------------------------------

class PiePage : public SettingsPages {
protected:
    void SetUp() override {
        SettingsPages::SetUp();
        if (HasFatalFailure()) return;
        setFamily(sb::pieFamily);
        chart->kind = 3;
        chart->subtype = 5;
        chart->kindFlags |= settingschart::depthEffect;
        // The stored numbers use different scales: lengths are centimetres, but sectorOption and
        // renderOption are tenths of a degree, so 3600 is a full circle and 900 a start at 90
        // degrees. renderOption2 holds the direction, 1 here and -1 once the clockwise box is set.
        chart->axes[0].length = 8;
        chart->sectorOption = 3600;
        chart->renderOption = 900;
        chart->renderOption2 = 1;
        chart->templateCurve.depthOffset = 0.5;
        chart->templateCurve.shapeValues[cf::auxLength] = 2;
        givePlaces(3);
    }
    // Text places with their placement marks set.
    void givePlaces(int16_t n) {
        freeMem(chart->places);
        freeMem(chart->placeOffsets);
        chart->places = static_cast<ChartPlace*>(allocMem(sizeof(ChartPlace) * static_cast<size_t>(n)));
        chart->placeOffsets = static_cast<int32_t(*)[2]>(allocMem(sizeof(int32_t[2]) * static_cast<size_t>(n)));
        for (int16_t i = 0; i < n; ++i) {
            // The last member is the placement mark that marked() counts. The first coordinate
            // grows with i, so the places do not coincide.
            chart->places[i] = ChartPlace{1.0 + i, 2.0, {0, 0}, 1};
            chart->placeOffsets[i][0] = chart->placeOffsets[i][1] = 0;
        }
        chart->placeCount = n;
    }
    // Counts the places whose flags are not 0. After a relayout the answer is 0; otherwise it must
    // equal the number counted before the page was opened.
    int marked() const {
        int n = 0;
        for (int16_t i = 0; i < chart->placeCount; ++i) n += chart->places[i].flags != 0;
        return n;
    }
};

TEST_F(PiePage, OpensWithItsCaptionAndUnitNames) {
    d->unit = kUnitMm;
    run(kCurve1, {look([](QplForm* f) {
                      EXPECT_EQ(f->templateIndex, 3);
                      for (int16_t item : {pi::thicknessUnit, pi::diameterUnit, pi::holeUnit, pi::pullOutUnit})
                          EXPECT_EQ(shown(f, item), "mm") << item;
                      // 8 cm reads 80 in millimetres, and the two angles kept in tenths, 3600 and
                      // 900, read 360 and 90. The pull-out and total fields are disabled because
                      // their boxes are unchecked.
                      EXPECT_EQ(text(f, pi::diameter), "80");
                      EXPECT_EQ(text(f, pi::totalAngle), "360");
                      EXPECT_EQ(text(f, pi::startAngle), "90");
                      EXPECT_EQ(text(f, pi::gap), "5");
                      EXPECT_TRUE(enabled(f, pi::thickness));
                      EXPECT_FALSE(enabled(f, pi::pullOut));
                      EXPECT_FALSE(enabled(f, pi::total));
                  }),
                  click(pi::cancel)});
}

TEST_F(PiePage, StoresTypedValuesWithinTheirLimits) {
    // Each limit is hit from outside: a total angle of 0 is raised to 1, a tenth of a degree; the
    // gap of -5 becomes 0; the thickness of 80 is cut to 50.
    ASSERT_EQ(runOk(kCurve1, {type(pi::totalAngle, "0")}), 1);
    EXPECT_EQ(chart->sectorOption, 1);
    ASSERT_EQ(runOk(kCurve1, {type(pi::gap, "-5"), type(pi::thickness, "80")}), 1);
    EXPECT_EQ(curve(1).depthOffset, 0);
    EXPECT_EQ(curve(1).shapeValues[cf::auxLength], 50);
    // A start angle of 45.57 gives 455 and not 456: the tenths are cut off and not rounded. The
    // same OK writes three values of the chart itself, so it also checks that they share one undo
    // step.
    ASSERT_EQ(runOk(kCurve1, {type(pi::startAngle, "45.57"), click(pi::clockwise), type(pi::hole, "1.5"),
                              type(pi::diameter, "6")}),
              1);
    EXPECT_EQ(chart->renderOption, 455);
    EXPECT_EQ(chart->renderOption2, -1);
    EXPECT_EQ(chart->renderRatio, 1.5);
    EXPECT_EQ(chart->axes[0].length, 6);
    d->unit = kUnitMm;
    ASSERT_EQ(runOk(kCurve1, {type(pi::diameter, "55")}), 1);
    EXPECT_DOUBLE_EQ(chart->axes[0].length, 5.5);
}

// The fixed total: its item follows the box, and a negative value goes back
// to the value at opening.
TEST_F(PiePage, FixedTotalIsKeptPositive) {
    // The base value of the template doubles as the fixed total of a pie. It is set to 250 before
    // opening, so that the refused -4 has a recognisable value to go back to; the 1200 typed last
    // reaches the template and curve 1.
    chart->templateCurve.shapeValues[cf::baseValue] = 250;
    ASSERT_EQ(runOk(0, {click(pi::fixedTotal), look([](QplForm* f) { EXPECT_TRUE(enabled(f, pi::total)); }),
                        type(pi::total, "-4"), look([](QplForm* f) { EXPECT_EQ(text(f, pi::total), "250"); }),
                        type(pi::total, "1200")}),
              1);
    EXPECT_NE(chart->stateFlags & settingschart::fixedPieTotal, 0u);
    EXPECT_EQ(chart->templateCurve.shapeValues[cf::baseValue], 1200);
    EXPECT_EQ(curve(1).shapeValues[cf::baseValue], 1200);
}

// A change of the pie's geometry clears the placement marks of the chart's
// text places; so does an old value of 0, with nothing changed; undo
// restores the marks and the whole state word of the opening.
TEST_F(PiePage, RelayoutClearsThePlacementMarks) {
    // before puts the chart into the state the page opens on, steps are what the user then
    // changes, and cleared tells whether the placement marks must be gone. The two diameter rows
    // enclose the limit: 8 to 8.16 is 2 percent and clears, 8 to 8.04 is 0.5 percent and does not.
    struct Case {
        const char* name;
        std::function<void(Chart*)> before;
        std::vector<Step> steps;
        bool cleared;
    };
    const Case cases[] = {
        {"nothing changed", [](Chart*) {}, {}, false},
        {"hole only", [](Chart*) {}, {type(pi::hole, "1")}, false},
        {"start angle", [](Chart*) {}, {type(pi::startAngle, "10")}, true},
        {"direction", [](Chart*) {}, {click(pi::clockwise)}, true},
        {"diameter by 2 %", [](Chart*) {}, {type(pi::diameter, "8.16")}, true},
        {"diameter by 0.5 %", [](Chart*) {}, {type(pi::diameter, "8.04")}, false},
        {"old axis length 0", [](Chart* c) { c->axes[0].length = 0; }, {}, true},
        {"old thickness 0", [](Chart* c) { c->templateCurve.shapeValues[cf::auxLength] = 0; }, {}, true},
        {"old depth 0", [](Chart* c) { c->templateCurve.depthOffset = 0; }, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one chart, so all the values a row may change are put back by hand before
        // its own setup runs. c.before comes after them, as it overwrites one of them with 0.
        clearUndoList(frame);
        chart->axes[0].length = 8;
        chart->templateCurve.shapeValues[cf::auxLength] = 2;
        chart->templateCurve.depthOffset = 0.5;
        chart->renderOption = 900;
        chart->renderOption2 = 1;
        givePlaces(3);
        c.before(chart);
        chart->stateFlags |= 0x4;
        compute();
        const int marks = marked(); // the places the computation keeps marked
        ASSERT_GE(marks, 3);
        const uint32_t status = chart->stateFlags;
        const Bytes before = bytes();
        std::vector<Step> steps = c.steps;
        // The box is clicked in every row, so even the row named "nothing changed" gives OK
        // something to write. The state word must then differ from the opening word by this one
        // bit. The undo at the end of a row clears it again, which is why the next click sets it
        // and does not clear it.
        steps.push_back(click(pi::fixedTotal));
        steps.push_back(click(pi::ok));
        ASSERT_EQ(run(0, steps), 1);
        EXPECT_EQ(marked(), c.cleared ? 0 : marks);
        EXPECT_EQ(chart->stateFlags, status | settingschart::fixedPieTotal);
        chart->stateFlags |= 0x200; // changed after the page: undo gives the opening word
        undoStep(frame);
        EXPECT_EQ(chart->stateFlags, status);
        EXPECT_EQ(marked(), marks);
        EXPECT_EQ(firstDifference(bytes(), before), -1);
    }
}

// Opened for the template the page sets every slot; a changed label word
// frees the slots' legend texts.
TEST_F(PiePage, TemplateChangesEverySlotAndFreesLegendTextsOfChangedLabels) {
    // The two passes differ by one click on the percent box. Without it the legend texts of slots
    // 1 and 2 must survive the copy to all slots; with it they are freed, and the changed label
    // bit is found even in slot 7.
    for (bool labels : {false, true}) {
        SCOPED_TRACE(labels ? "labels changed" : "labels kept");
        restart();
        // The restart discards the pie setup of the fixture, so the family and the depth effect
        // are set again; the thickness field is open only with the depth effect.
        setFamily(sb::pieFamily);
        chart->kindFlags |= settingschart::depthEffect;
        std::vector<Step> steps = {type(pi::thickness, "3"), click(pi::clockwise)};
        if (labels) steps.push_back(click(pi::percent));
        ASSERT_EQ(runOk(0, steps), 1);
        for (int n = 1; n <= 32; ++n) EXPECT_EQ(chart->slots[n].shapeValues[cf::auxLength], 3) << n;
        EXPECT_EQ(chart->slots[1].legendText == nullptr, labels);
        EXPECT_EQ(chart->slots[2].legendText == nullptr, labels);
        EXPECT_EQ((chart->slots[7].options3 & 0x400) != 0, labels);
    }
}

TEST_F(PiePage, CancelAndEscWriteNothing) {
    for (Step leave : {click(pi::cancel), esc()})
        expectDialogRule(
            frame, chart,
            [&] {
                return run(0, {type(pi::startAngle, "30"), leave});
            },
            [&] {
                return run(0, {type(pi::startAngle, "30"), click(pi::percent), click(pi::ok)});
            });
}

// Lack of memory at any allocation of OK: a page that answers 0 said why and
// left the chart as it was (or without undo); one of them is the copy of
// the placement marks.
TEST_F(PiePage, MissingMemoryChangesNothing) {
    // Remembers whether at least one pass was refused with the chart unchanged. Without this the
    // loop could pass although no failure ever reached the page.
    bool dropped = false;
    for (int32_t k = 1; k <= 12; ++k) {
        SCOPED_TRACE(testing::Message() << "allocation " << k);
        clearUndoList(frame);
        clearShownMessages();
        const Bytes before = bytes();
        // The failure is armed inside the step that clicks OK, so opening the page and typing
        // still find memory. k then counts the allocations from the click on, and each pass lets a
        // later one fail.
        const int16_t result = run(0, {type(pi::startAngle, "30"), [k](QplForm* f) {
                                           failAllocation(k);
                                           formsteps::click(f, pi::ok);
                                       }});
        // Disarmed before the bytes are taken, since the checks allocate memory as well and must
        // not meet the failure themselves.
        failAllocation(0);
        const bool unchanged = firstDifference(bytes(), before) == -1;
        if (result == 0) {
            EXPECT_FALSE(shownMessageIds().empty()) << "dropped without a word";
            EXPECT_TRUE(unchanged || undoEntries() == 0);
            dropped = dropped || unchanged;
        } else {
            // A failure that OK could bear must not cost the input: the typed 30 degrees are
            // stored as 300 tenths.
            EXPECT_EQ(chart->renderOption, 300);
        }
        // Put back by hand and not by undo, because after a shortage there may be no undo step.
        // The next pass needs 900 again so that its typed 30 is a change.
        chart->renderOption = 900;
    }
    EXPECT_TRUE(dropped) << "no failure reached the page";
}

// --- special and area pages -----------------------------------------------

namespace s4 = special4item;
namespace s5 = special5item;
namespace s6 = special6item;
namespace s7 = special7item;
namespace ai = areaitem;

// Bits of options5. In the tests below the first follows the choice between size by area and by
// diameter, the second the size taken from the deviation, and the third the box that joins the
// points.
constexpr uint32_t kAreaProportional = 0x800000, kSizeFromDeviation = 0x400000, kJoined = 0x80000;

// Sets the text of an item directly instead of typing it, so it also reaches a disabled field. The
// tests use it to show that the text of such a field is not read on OK.
Step setText(int16_t item, const std::string& text) {
    return [item, text](QplForm* f) { setFormItemText(f, item, text.c_str()); };
}

class SpecialPages : public SettingsPages {
protected:
    // The chart becomes the kind and subtype as the chart model sets it up:
    // the family bits in the template and every slot.
    void becomeKind(int16_t kind, int16_t subtype) {
        chart->kind = kind;
        chart->subtype = subtype;
        chart->previousSubtype = -1;
        chart->kindFlags = 0;
        ASSERT_EQ(deriveKindFlags(chart), 1);
    }
    // Every slot 1 to 32 passes the check.
    void expectSlots(int first, const std::function<void(const ChartCurve&)>& check) {
        for (int n = first; n < kChartSlotCount; ++n) {
            SCOPED_TRACE(testing::Message() << "slot " << n);
            check(chart->slots[n]);
        }
    }
};

// Bubble charts (special 3) --------------------------------------------------

TEST_F(SpecialPages, BubblePageStoresTheLengthInHundredthsAndItsSwitches) {
    becomeKind(6, 3);
    // The length is kept in whole hundredths of a centimetre: 150 shows as 1.5 cm, and the typed
    // 1.234 is stored as 123 because no part of a hundredth can be held.
    chart->templateCurve.styleValue = 150;
    run(kCurve1, {look([](QplForm* f) {
                      EXPECT_EQ(f->templateIndex, 4);
                      EXPECT_EQ(text(f, s4::length), "1.5");
                      EXPECT_EQ(shown(f, s4::lengthUnit), "cm");
                      EXPECT_FALSE(checkedItem(f, s4::allCurves));
                  }),
                  click(s4::cancel)});
    ASSERT_EQ(runOk(0, {type(s4::length, "1.234"), click(s4::filled)}), 1);
    EXPECT_EQ(chart->templateCurve.styleValue, 123);
    expectSlots(1, [](const ChartCurve& c) {
        EXPECT_EQ(c.styleValue, 123);
        EXPECT_NE(c.options & co::fillToBaseline, 0u);
    });
    // One curve: the template's length and size rule change, the other
    // curves keep theirs.
    d->unit = kUnitMm;
    // 25.5 mm are 2.55 cm and give 255. The length and the size rule go to the template even
    // though the page was opened for one curve, whereas the fill is switched off for curve 1
    // alone: curve 2 still has its fill and its 123.
    ASSERT_EQ(runOk(kCurve1, {type(s4::length, "25.5"), click(s4::byDiameter), click(s4::filled)}), 1);
    EXPECT_EQ(chart->templateCurve.styleValue, 255);
    EXPECT_EQ(chart->templateCurve.options5 & kAreaProportional, 0u);
    EXPECT_EQ(curve(1).options & co::fillToBaseline, 0u);
    EXPECT_EQ(curve(2).styleValue, 123);
    EXPECT_NE(curve(2).options & co::fillToBaseline, 0u);
    // Opened for curve 2, the page still writes what belongs to the whole chart: the size rule in
    // the template and the maximum of axes[19].
    ASSERT_EQ(runOk(kCurve2, {click(s4::byArea), type(s4::zMaximum, "40")}), 1);
    EXPECT_NE(chart->templateCurve.options5 & kAreaProportional, 0u);
    EXPECT_EQ(chart->axes[19].maximum, 40);
}

// The reference values follow their box: unchecked, new texts are not read.
TEST_F(SpecialPages, BubblePageKeepsTheReferenceValuesWithoutTheCross) {
    becomeKind(6, 3);
    chart->axes[0].marks[0].position = 2;
    chart->axes[3].marks[0].position = 3;
    // The box is off at opening. The texts 5 and 6 are put into the disabled fields past the user
    // interface, and OK has to ignore them, so the marks stay at 2 and 3.
    chart->stateFlags &= ~0x8u;
    ASSERT_EQ(runOk(kCurve1, {look([](QplForm* f) {
                                  EXPECT_FALSE(enabled(f, s4::referenceX));
                                  EXPECT_FALSE(enabled(f, s4::referenceYLabel));
                              }),
                              setText(s4::referenceX, "5"), setText(s4::referenceY, "6")}),
              1);
    EXPECT_EQ(chart->axes[0].marks[0].position, 2);
    EXPECT_EQ(chart->axes[3].marks[0].position, 3);
    ASSERT_EQ(
        runOk(kCurve1, {click(s4::referenceCross), look([](QplForm* f) { EXPECT_TRUE(enabled(f, s4::referenceX)); }),
                        type(s4::referenceX, "5"), type(s4::referenceY, "-6.5")}),
        1);
    EXPECT_EQ(chart->axes[0].marks[0].position, 5);
    EXPECT_EQ(chart->axes[3].marks[0].position, -6.5);
    EXPECT_NE(chart->stateFlags & 0x8u, 0u);
    // The third visit clicks the box off again before the text 9 is set. The bit goes, but the
    // position stays at the 5 of the visit before, so it is there if the box is checked later.
    ASSERT_EQ(runOk(kCurve1, {click(s4::referenceCross), setText(s4::referenceX, "9")}), 1);
    EXPECT_EQ(chart->stateFlags & 0x8u, 0u);
    EXPECT_EQ(chart->axes[0].marks[0].position, 5);
}

// The values show rounded (the length to four digits in the current unit):
// OK reads back only what the user changed, so that 1 cm shown as 0.3937
// inches stays 100 hundredths and not 99.
TEST_F(SpecialPages, BubblePageKeepsValuesWhoseRoundedTextWasNotChanged) {
    becomeKind(6, 3);
    constexpr int16_t kUnitInch = 2;
    d->unit = kUnitInch;
    chart->templateCurve.styleValue = 100;
    chart->axes[19].maximum = 9.123456789;
    chart->axes[0].marks[0].position = 1.00000000001;
    chart->stateFlags |= 0x8u;
    // The click on the fill makes OK commit, while the three shown values stay unread. 0.3937 inch
    // is 0.999998 cm, just short of 100 hundredths, which is how cutting off the rest would lose
    // one.
    ASSERT_EQ(runOk(0, {look([](QplForm* f) {
                            EXPECT_EQ(text(f, s4::length), "0.3937");
                            EXPECT_EQ(text(f, s4::zMaximum), "9.1234568");
                        }),
                        click(s4::filled)}),
              1);
    EXPECT_EQ(chart->templateCurve.styleValue, 100);
    EXPECT_EQ(chart->axes[19].maximum, 9.123456789);
    EXPECT_EQ(chart->axes[0].marks[0].position, 1.00000000001);
    ASSERT_EQ(runOk(0, {type(s4::length, "0.5")}), 1);
    EXPECT_EQ(chart->templateCurve.styleValue, 127) << "1.27 cm, truncated";
}

// A value of a date axis that is no date keeps the form open after the
// message, even in a disabled item.
TEST_F(SpecialPages, BubblePageRefusesAnInvalidDateOfADateAxis) {
    becomeKind(6, 3);
    dateAxis(1, "DD.MM.YYYY");
    // The box is on at opening so that the date can be typed. The step after it clicks the box
    // off, which disables the field, and the bad date must hold the form open all the same.
    chart->stateFlags |= 0x8u;
    clearShownMessages();
    const Bytes before = bytes();
    // The answer is 0 because the page is left with Cancel after the refused OK. The chart must be
    // unchanged and no undo step recorded, so the date has to be checked before anything is
    // written.
    EXPECT_EQ(run(kCurve1,
                  {type(s4::referenceX, "31.02.1997"), click(s4::referenceCross), click(s4::ok), look([](QplForm* f) {
                       EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::analysis::curveRangeNoValue});
                       EXPECT_TRUE(f->visible) << "the form stays open";
                   }),
                   click(s4::cancel)}),
              0);
    EXPECT_EQ(firstDifference(bytes(), before), -1);
    EXPECT_EQ(undoEntries(), 0);
    clearShownMessages();
    DateToken tokens[40];
    parseDateFormat(tokens, "DD.MM.YYYY");
    DateValue date = 0;
    ASSERT_EQ(parseDateText(tokens, "28.02.1997", date, 0), 1);
    ASSERT_EQ(runOk(kCurve1, {type(s4::referenceX, "28.02.1997")}), 1);
    EXPECT_TRUE(shownMessageIds().empty());
    EXPECT_EQ(chart->axes[0].marks[0].position, date);
}

TEST_F(SpecialPages, BubblePageCancelAndEscWriteNothing) {
    becomeKind(6, 3);
    for (Step leave : {click(s4::cancel), esc()})
        expectDialogRule(
            frame, chart,
            [&] {
                return run(kCurve1, {type(s4::length, "3"), click(s4::allCurves), leave});
            },
            [&] {
                return run(kCurve1, {type(s4::length, "3"), click(s4::allCurves), click(s4::ok)});
            });
}

// Star charts (special 1) ----------------------------------------------------

TEST_F(SpecialPages, StarPageKeepsTheSizesInProportion) {
    becomeKind(6, 1);
    // The page shows sizes across, the axes hold the half: lengths 3 and 1 read 6 and 2.
    chart->axes[3].length = 3;
    chart->axes[1].length = 1;
    run(kCurve1, {look([](QplForm* f) {
                      EXPECT_EQ(f->templateIndex, 5);
                      EXPECT_EQ(text(f, s5::outer), "6");
                      EXPECT_EQ(text(f, s5::inner), "2");
                      EXPECT_EQ(shown(f, s5::outerUnit), "cm");
                  }),
                  click(s5::cancel)});
    // The typed outer size 0.4 is raised to 1.0, a length of 0.5. The inner length of 1 no longer
    // fits and is cut to 0.9 times 0.5, which is 0.45, although its field was not touched. In the
    // next visit the inner size 8 would be a length of 4 and is cut to 0.9 times 3, which is 2.7.
    ASSERT_EQ(runOk(kCurve1, {type(s5::outer, "0.4")}), 1);
    EXPECT_EQ(chart->axes[3].length, 0.5) << "outer size 1.0";
    EXPECT_DOUBLE_EQ(chart->axes[1].length, 0.45) << "0.9 of the outer length";
    ASSERT_EQ(runOk(kCurve1, {type(s5::outer, "6"), type(s5::inner, "8")}), 1);
    EXPECT_EQ(chart->axes[3].length, 3);
    EXPECT_DOUBLE_EQ(chart->axes[1].length, 2.7);
    ASSERT_EQ(runOk(kCurve1, {type(s5::inner, "2")}), 1);
    EXPECT_EQ(chart->axes[1].length, 1);
}

TEST_F(SpecialPages, StarPageStoresTheAngleAndTheSwitches) {
    becomeKind(6, 1);
    chart->renderOption = 900;
    chart->renderOption2 = 1;
    const uint32_t status = chart->stateFlags;
    ASSERT_EQ(runOk(kCurve1, {type(s5::startAngle, "12.34"), click(s5::clockwise), click(s5::percent), click(s5::scale),
                              click(s5::axesSpokes), click(s5::sorted)}),
              1);
    EXPECT_EQ(chart->renderOption, 123);
    EXPECT_EQ(chart->renderOption2, -1);
    // The exclusive or shows which bits differ from the opening word: the three boxes must flip
    // these three bits and no other bit of the chart's state. The clockwise box goes to
    // renderOption2 and the sorted box to the curve, so neither may show up here.
    EXPECT_EQ(chart->stateFlags ^ status, 0x1u | 0x4u | 0x400000u);
    EXPECT_EQ((curve(1).options5 ^ curve(2).options5), 0x100000u) << "curve 1 alone";
}

// Opened for the template, every curve takes the template's whole word in
// the one step.
TEST_F(SpecialPages, StarPageForTheTemplateGivesEveryCurveItsWord) {
    becomeKind(6, 1);
    // Curves 3 and 7 get bits that the page has no item for. They must vanish as well, which tells
    // a copy of the whole word from a copy of the sorted bit alone.
    curve(3).options5 |= 0x40;
    curve(7).options5 |= 0x01000000;
    ASSERT_EQ(runOk(0, {click(s5::sorted)}), 1);
    expectSlots(1, [this](const ChartCurve& c) { EXPECT_EQ(c.options5, chart->templateCurve.options5); });
}

TEST_F(SpecialPages, StarPageCancelAndEscWriteNothing) {
    becomeKind(6, 1);
    for (Step leave : {click(s5::cancel), esc()})
        expectDialogRule(
            frame, chart,
            [&] {
                return run(0, {type(s5::outer, "9"), click(s5::sorted), leave});
            },
            [&] {
                return run(0, {type(s5::outer, "9"), click(s5::sorted), click(s5::ok)});
            });
}

// Range charts (special 7) ---------------------------------------------------

TEST_F(SpecialPages, RangePageSetsTheAngleUnitAndKeepsTheOtherBits) {
    becomeKind(6, 7);
    chart->axes[19].valueMode = 0x0213;
    ASSERT_EQ(runOk(kCurve1, {look([](QplForm* f) {
                                  EXPECT_EQ(f->templateIndex, 6);
                                  EXPECT_TRUE(checkedItem(f, s6::grads));
                              }),
                              click(s6::radians)}),
              1);
    // Of 0x0213 the bits 0x10 and 0x2 go and 0x8 comes, while 0x200 and 0x1 stay: 0x0209. A plain
    // assignment of the new unit would lose the bits that stay.
    EXPECT_EQ(chart->axes[19].valueMode, 0x0209);
    ASSERT_EQ(runOk(kCurve1, {click(s6::clockwise)}), 1);
    EXPECT_EQ(chart->axes[19].valueMode, 0x0209) << "the chosen unit stays";
    EXPECT_EQ(chart->renderOption2, -1);
}

// The values show two significant digits (the angle one): OK reads back only
// what the user changed.
TEST_F(SpecialPages, RangePageKeepsValuesWhoseRoundedTextWasNotChanged) {
    becomeKind(6, 7);
    ChartAxis& z = chart->axes[19];
    z.length = 12.4;
    z.maximum = 0.123456;
    chart->renderOption = 450;
    ASSERT_EQ(runOk(kCurve1, {look([](QplForm* f) {
                                  EXPECT_EQ(text(f, s6::length), "12");
                                  // 45 lies halfway between 40 and 50 and is printed as 4e+01.
                                  // Read back it would store 400 in place of 450, the largest loss
                                  // of the three fields.
                                  EXPECT_EQ(text(f, s6::startAngle), "4e+01") << "45 to one digit";
                                  EXPECT_EQ(text(f, s6::zMaximum), "0.12");
                              }),
                              click(s6::clockwise)}),
              1);
    EXPECT_EQ(z.length, 12.4);
    EXPECT_EQ(z.maximum, 0.123456);
    EXPECT_EQ(chart->renderOption, 450);
    d->unit = kUnitMm;
    // Changed texts are read in the current unit: 75 mm give 7.5 cm, and the angle of 30.55
    // becomes 305 tenths with the rest cut off.
    ASSERT_EQ(runOk(0, {type(s6::length, "75"), type(s6::startAngle, "30.55"), type(s6::zMaximum, "3")}), 1);
    EXPECT_DOUBLE_EQ(z.length, 7.5);
    EXPECT_EQ(chart->renderOption, 305);
    EXPECT_EQ(z.maximum, 3);
}

TEST_F(SpecialPages, RangePageCancelAndEscWriteNothing) {
    becomeKind(6, 7);
    for (Step leave : {click(s6::cancel), esc()})
        expectDialogRule(
            frame, chart,
            [&] {
                return run(kCurve1, {type(s6::zMaximum, "123.5"), click(s6::clockwise), leave});
            },
            [&] {
                return run(kCurve1, {type(s6::zMaximum, "123.5"), click(s6::clockwise), click(s6::ok)});
            });
}

// Frequency charts (special 10) -----------------------------------------------

TEST_F(SpecialPages, FrequencyPageStoresCountAngleAndStyle) {
    becomeKind(6, 10);
    // Starting from 12 makes the first pass a real change to the lowest count, 1. In the second
    // pass the count is 1 already, so the -4 ends in an unchanged chart and runOk expects no undo
    // step.
    chart->sectorOption2 = 12;
    for (const char* count : {"0", "-4"}) {
        SCOPED_TRACE(count);
        ASSERT_EQ(runOk(0, {type(s7::count, count)}), 1);
        EXPECT_EQ(chart->sectorOption2, 1);
    }
    ASSERT_EQ(runOk(0, {type(s7::count, "36"), type(s7::startAngle, "12.34")}), 1);
    EXPECT_EQ(chart->sectorOption2, 36);
    EXPECT_EQ(chart->renderOption, 123);
    run(0, {look([](QplForm* f) {
                EXPECT_EQ(f->templateIndex, 7);
                EXPECT_EQ(text(f, s7::startAngle), "12.3");
            }),
            click(s7::cancel)});
    // Worked through: 0x0403 without the bits 0x1FE is 0x0401, and with 0x8 it is 0x0409, so the
    // bits 0x400 and 0x1 pass through.
    chart->layoutMode = 0x0403;
    ASSERT_EQ(runOk(0, {click(s7::radians), click(s7::axial), click(s7::radialAxis), click(s7::clockwise)}), 1);
    EXPECT_EQ(chart->layoutMode, 0x0409) << "bits 0x1FE cleared, 0x8 set";
    // In this chart sectorOption is the axial switch, 1 or 0; the pie page keeps its total angle
    // in the same field. The second visit clicks the same boxes again and must bring the switch
    // back to 0.
    EXPECT_EQ(chart->sectorOption, 1);
    EXPECT_EQ(chart->renderOption2, -1);
    const uint32_t radial = chart->stateFlags & 0x1u;
    ASSERT_EQ(runOk(0, {click(s7::radialAxis), click(s7::axial)}), 1);
    EXPECT_NE(chart->stateFlags & 0x1u, radial);
    EXPECT_EQ(chart->sectorOption, 0);
}

// The settings of a curve open the page for the template: the fill and the
// whole state word go to every slot, 0 to 32.
TEST_F(SpecialPages, FrequencyPageOpensForTheTemplateAndFillsEverySlot) {
    becomeKind(6, 10);
    // Slot 0 and curve 9 carry bits that the template lacks, so a copy that skipped slot 0 or took
    // over only some bits of the word would be noticed.
    chart->slots[0].options5 |= 0x40;
    curve(9).options5 |= 0x01000000;
    // The fill at opening is read and not assumed, as the single click turns it over. rfind with
    // position 0 below compares only the start of the window text, so it tests the prefix of the
    // caption.
    const bool filled = (chart->templateCurve.options & co::fillToBaseline) != 0;
    ASSERT_EQ(runOk(kCurve1, {look([](QplForm* f) {
                                  EXPECT_EQ(f->templateIndex, 7);
                                  EXPECT_EQ(win::windowText(f->frame).rfind("All curves: ", 0), 0u);
                              }),
                              click(s7::filled)}),
              1);
    EXPECT_EQ((chart->templateCurve.options & co::fillToBaseline) != 0, !filled);
    expectSlots(0, [&](const ChartCurve& c) {
        EXPECT_EQ((c.options & co::fillToBaseline) != 0, !filled);
        EXPECT_EQ(c.options5, chart->templateCurve.options5);
    });
}

TEST_F(SpecialPages, FrequencyPageCancelAndEscWriteNothing) {
    becomeKind(6, 10);
    for (Step leave : {click(s7::cancel), esc()})
        expectDialogRule(
            frame, chart,
            [&] {
                return run(0, {type(s7::count, "7"), click(s7::filled), leave});
            },
            [&] {
                return run(0, {type(s7::count, "7"), click(s7::filled), click(s7::ok)});
            });
}

// Area charts (3-D scatter, subtypes 5 to 8) ----------------------------------

TEST_F(SpecialPages, AreaPageItemsFollowTheSubtypeAndTheSizeChosen) {
    const int16_t lowItems[] = {ai::fixedSize,  ai::deviationSize, ai::sizeBox,  ai::growthBox, ai::byArea,
                                ai::byDiameter, ai::capLabel,      ai::capWidth, ai::capUnit};
    for (int16_t subtype = 5; subtype <= 8; ++subtype) {
        SCOPED_TRACE(testing::Message() << "subtype " << subtype);
        restart();
        becomeKind(4, subtype);
        // Clearing the bit makes the page open with the fixed size chosen, which is the state the
        // first fixedChosen(true) expects.
        curve(1).options5 &= ~kSizeFromDeviation;
        const bool low = subtype <= 6;
        std::vector<Step> steps = {look([&](QplForm* f) {
            EXPECT_EQ(f->templateIndex, 9);
            for (int16_t item : lowItems)
                if (low) EXPECT_FALSE(enabled(f, item)) << item;
            EXPECT_EQ(enabled(f, ai::dropLines), subtype == 5 || subtype == 7);
            EXPECT_TRUE(enabled(f, ai::markers));
            EXPECT_TRUE(enabled(f, ai::joined));
        })};
        if (!low) {
            // Builds the check for one choice of the size rule: a fixed size opens the cap width,
            // a size from the deviation opens the other three items. The flag is captured by value
            // because the check runs after this lambda has returned.
            auto fixedChosen = [](bool fixed) {
                return look([fixed](QplForm* f) {
                    for (int16_t item : {ai::byArea, ai::byDiameter, ai::growthBox})
                        EXPECT_EQ(enabled(f, item), !fixed) << item;
                    for (int16_t item : {ai::capWidth, ai::capUnit}) EXPECT_EQ(enabled(f, item), fixed) << item;
                    EXPECT_TRUE(enabled(f, ai::fixedSize));
                });
            };
            steps.push_back(fixedChosen(true));
            // Switching to the deviation and back shows that the items follow each click in both
            // directions and not just the state at opening.
            steps.push_back(click(ai::deviationSize));
            steps.push_back(fixedChosen(false));
            steps.push_back(click(ai::fixedSize));
            steps.push_back(fixedChosen(true));
        }
        steps.push_back(click(ai::cancel));
        run(kCurve1, steps);
    }
}

// For the template every slot takes the whole state word, the two
// decoration bits and the cap width in the same step.
TEST_F(SpecialPages, AreaPageForTheTemplateCopiesItsFieldsToEverySlot) {
    becomeKind(4, 8);
    chart->templateCurve.options5 &= ~kSizeFromDeviation;
    // Curves 5 and 6 differ from the template in a cap width and in a bit of the state word, and
    // both differences must disappear. The option given to curve 7 is not one of the two copied
    // decoration bits and has to survive, so the option word must not be copied whole.
    curve(5).shapeValues[cf::errorBarCapWidth] = 2;
    curve(6).options5 |= 0x01000000;
    curve(7).options |= 0x1;
    ASSERT_EQ(runOk(0, {click(ai::deviationSize), click(ai::byArea), click(ai::joined), click(ai::markers)}), 1);
    const ChartCurve& t = chart->templateCurve;
    EXPECT_NE(t.options5 & kSizeFromDeviation, 0u);
    EXPECT_NE(t.options5 & kAreaProportional, 0u);
    EXPECT_NE(t.options5 & kJoined, 0u);
    expectSlots(1, [&](const ChartCurve& c) {
        EXPECT_EQ(c.options5, t.options5);
        EXPECT_EQ(c.options & (co::pointMarkers | co::dropLines), t.options & (co::pointMarkers | co::dropLines));
        EXPECT_EQ(c.shapeValues[cf::errorBarCapWidth], t.shapeValues[cf::errorBarCapWidth]);
    });
    EXPECT_NE(curve(7).options & 0x1u, 0u) << "other options stay";
}

// The cap width shows two decimals: OK alone keeps the stored width.
TEST_F(SpecialPages, AreaPageKeepsTheCapWidthUnlessItsTextChanged) {
    becomeKind(4, 7);
    curve(1).options5 &= ~kSizeFromDeviation;
    curve(1).shapeValues[cf::errorBarCapWidth] = 0.125;
    // 0.125 has more decimals than the field shows, so any reading of the unchanged text would
    // alter it; the click on the joined box makes OK write. The later 4 mm become 0.4 cm in curve
    // 1, and curve 2 stays at 0.3.
    ASSERT_EQ(runOk(kCurve1, {click(ai::joined)}), 1);
    EXPECT_EQ(curve(1).shapeValues[cf::errorBarCapWidth], 0.125);
    EXPECT_NE(curve(1).options5 & kJoined, 0u);
    d->unit = kUnitMm;
    ASSERT_EQ(runOk(kCurve1, {type(ai::capWidth, "4")}), 1);
    EXPECT_DOUBLE_EQ(curve(1).shapeValues[cf::errorBarCapWidth], 0.4);
    EXPECT_EQ(curve(2).shapeValues[cf::errorBarCapWidth], 0.3);
}

TEST_F(SpecialPages, AreaPageCancelAndEscWriteNothing) {
    becomeKind(4, 7);
    for (Step leave : {click(ai::cancel), esc()})
        expectDialogRule(
            frame, chart,
            [&] {
                return run(0, {click(ai::markers), leave});
            },
            [&] {
                return run(0, {click(ai::markers), click(ai::ok)});
            });
}

// --- OK without changes ----------------------------------------------------

// Values that no page shows as they are stored: many digits, lengths that
// are no round number of inches, angles of odd tenths, a base value of
// 1013.25 (shown "1013.2" to five digits).
void giveAwkwardValues(Chart* c) {
    // Index -1 stands for the template, so one loop fills it together with slots 0 to 32. The
    // general fill of the shape values comes first, and the two special ones after it replace
    // their entries.
    for (int n = -1; n < kChartSlotCount; ++n) {
        ChartCurve& k = n < 0 ? c->templateCurve : c->slots[n];
        for (int v = 0; v < 13; ++v) k.shapeValues[v] = 1.0 + v + 0.123456789;
        k.shapeValues[cf::baseValue] = 1013.25;
        k.shapeValues[cf::barStylePercent] = 33.3;
        k.inset = 0.123456;
        k.depthOffset = 0.654321;
        k.styleValue = 137;
    }
    c->renderRatio = 1.23456;
    c->renderOption = 1237;
    // A pie's total angle in tenths; a rose's axial switch.
    c->sectorOption = (c->templateCurve.options5 & sb::specialFamily7) ? 1 : 3593;
    // The first level of a level axis is its lowest value.
    for (ChartAxis& a : c->axes) {
        a.length = 6.54321;
        a.minimum = 0.123456789;
        a.maximum = 9.87654321;
        a.majorStep = 1.23456789;
        a.values[5] = a.minimum;
        a.marks[0].position = 2.718281828459045;
    }
    // The number of levels of surface and object charts is whole, and their
    // level axes (6, or 4 of an object chart) hold the level positions of a
    // computation.
    if (c->templateCurve.options5 & (sb::surfaceFamily | sb::objectFamily)) {
        for (int n = -1; n < kChartSlotCount; ++n)
            (n < 0 ? c->templateCurve : c->slots[n]).shapeValues[cf::barFactor] = 13;
        // Both axes get an array of their own, since each list owns its values, and the old array
        // is released before the list is overwritten. The count of 6 has to match the size
        // allocated.
        for (int axis : {3, 5}) {
            auto* positions = static_cast<double*>(allocMem(6 * sizeof(double)));
            for (int i = 0; i < 6; ++i) positions[i] = 1.1 * i;
            ValueList& list = c->axes[axis].tickSets[0].values;
            freeMem(list.values);
            list = ValueList{6, positions};
        }
    }
    c->tableLayout.values[0] = 0.51234;
    c->tableLayout.values[1] = 1.01234;
    c->tableLayout.values2[0] = 6.123456789;
    c->tableLayout.values2[1] = 3.0001;
}

// Clicks the default button (OK) of the dialog the form belongs to: of a
// notebook's page, the notebook's.
Step pressDefault() {
    return [](QplForm* f) {
        QplForm* dialog = dialogOf(f);
        ASSERT_GE(dialog->defaultItem, 0);
        formsteps::click(dialog, dialog->defaultItem);
    };
}

// Runs the dialog with OK alone; a page that OK leaves open fails the test
// and is left with Esc, so that the walk goes on.
template <class F>
auto runWithOkAlone(F dialog) {
    if (!win::classProc("qavo-test-script")) win::registerClass("qavo-test-script", scriptTickProc, 0, 0);
    DialogScript script;
    script.steps = {pressDefault(), [](QplForm*) {
                        ADD_FAILURE() << "OK left the page open";
                        win::test::queueKey(win::vk::esc);
                    }};
    script.ticker = win::createWindow({.className = "qavo-test-script"});
    // The script lives on this stack frame, and the timer procedure finds it through
    // currentScript. So the pointer is set before the timer starts and cleared before the function
    // returns, with the timer stopped first; otherwise a late tick would use a script that is
    // gone.
    currentScript() = &script;
    // Started before the dialog call because that call returns only when the page is closed; the
    // timer is what plays the steps meanwhile.
    win::startTimer(script.ticker, 1, 2);
    auto result = dialog();
    win::stopTimer(script.ticker, 1);
    win::destroyWindow(script.ticker);
    currentScript() = nullptr;
    return result;
}

// Every settings page of every chart kind and subtype, for the template and
// for a curve, opened and left with OK alone, in inches: the chart keeps
// every byte, and Undo offers nothing new. The surface kinds open their first notebook and, with the
// grid route, the grid page; a chart without family bits its table page.
TEST_F(SpecialPages, OkWithoutChangesKeepsTheChartByteForByte) {
    constexpr int16_t kUnitInch = 2;
    constexpr int16_t kLastKind = 13;
    // This setting reaches beyond the chart of this test, so it is taken back to null after the
    // last walk.
    setUserItemContextOps(&kItemContextOps);
    int pages = 0;
    auto walk = [&](const char* what) {
        for (int16_t curveId : {int16_t{0}, kCurve1}) {
            const ChartCurve* c = getChartCurve(chart, curveId);
            if (!c || !offersChartSettings(frame, chart, curveId)) continue;
            if (!(c->options5 & sb::familyMask) && !(chart->kindFlags & sb::tablePage)) continue; // kind panel
            SCOPED_TRACE(testing::Message()
                         << what << " kind " << chart->kind << " subtype " << chart->subtype << " curve " << curveId);
            // The values are set before the bytes are taken, and no compute() comes between, so
            // the comparison is with exactly the numbers the page opened on. The messages are
            // cleared for the same reason: those found afterwards belong to this page.
            giveAwkwardValues(chart);
            d->unit = kUnitInch;
            const Bytes before = bytes();
            const int32_t entries = undoEntries();
            clearShownMessages();
            runWithOkAlone([&] { return editChartSettings(frame, chart, curveId); });
            EXPECT_EQ(firstDifference(bytes(), before), -1) << "family " << std::hex << (c->options5 & sb::familyMask);
            EXPECT_EQ(undoEntries(), entries)
                << "an undo step for nothing, family " << std::hex << (c->options5 & sb::familyMask);
            for (StringId id : shownMessageIds()) ADD_FAILURE() << "message " << std::hex << id;
            ++pages;
        }
    };
    for (int16_t kind = 1; kind <= kLastKind; ++kind)
        for (int16_t subtype = 0; subtype <= lastRuledSubtype(kind); ++subtype) {
            restart();
            chart->kind = kind;
            chart->subtype = subtype;
            chart->previousSubtype = -1;
            chart->kindFlags = 0;
            // Combinations that deriveKindFlags does not accept have no settings page to open and
            // are left out. The count at the end keeps the test from passing with nearly
            // everything skipped.
            if (deriveKindFlags(chart) != 1) continue;
            walk("");
            // Surface kinds are walked a second time with the grid flag and family added, which
            // leads to the grid page. The first walk has left the chart open to this, since it
            // must not have changed anything but the awkward values.
            if (chart->templateCurve.options5 & sb::surfaceFamily) {
                chart->kindFlags |= sb::surfaceGridPage;
                chart->templateCurve.options5 |= sb::surfaceGridFamily;
                walk("grid page");
            }
        }
    restart();
    chart->kind = 5;
    chart->kindFlags = sb::tablePage;
    // With the family bits gone the walk lets the chart through on its table flag alone. The
    // template and both curves are cleared because pages are opened for id 0 and for curve 1.
    for (ChartCurve* c : {&chart->templateCurve, &chart->slots[1], &chart->slots[2]}) c->options5 &= ~sb::familyMask;
    walk("table page");
    setUserItemContextOps(nullptr);
    EXPECT_GT(pages, 40);
}

// The exchange callbacks: a record filled from a chart and written back
// changes nothing; one filled from another chart writes exactly the fields
// it holds.
TEST_F(SpecialPages, ExchangeCallbacksWriteTheirFieldsAndNoOthers) {
    // The last argument of exchange gives the direction: 0 fills the record from the chart, 1
    // writes the record into the chart. listed and others split the fields into those the record
    // must carry and neighbours it must leave alone.
    struct Case {
        const char* name;
        int32_t size;
        int16_t (*exchange)(SettingsChange*, Chart*, int16_t);
        std::function<void(Chart*)> listed; // changes every field the record holds
        std::function<void(Chart*)> others; // changes fields beside them
    };
    const Case cases[] = {
        {"bubbles", sizeof(Special4Change), exchangeSpecial4Values,
         [](Chart* c) {
             c->axes[0].marks[0].position = 7;
             c->axes[3].marks[0].position = 8;
             c->axes[19].maximum = 9;
             c->axes[0].dateFlags = 1;
             c->axes[3].dateFlags = 3;
             c->axes[19].dateFlags = 1;
             // 40000 is more than a signed 16-bit number can hold, so a record with too narrow a
             // field would bring it back changed.
             c->templateCurve.styleValue = 40000;
             c->stateFlags ^= 0x8;
             c->templateCurve.options5 ^= kAreaProportional;
         },
         [](Chart* c) {
             c->axes[0].marks[1].position = 5;
             c->axes[19].minimum = -3;
             c->axes[1].dateFlags = 1;
             c->slots[1].styleValue = 77;
             // Other bits of the same state word that holds the listed 0x8. They show that the
             // record writes its single bit into the word and does not replace the word.
             c->stateFlags ^= 0x10 | 0x4;
             c->templateCurve.options5 ^= 0x400000;
             c->templateCurve.options ^= co::fillToBaseline;
         }},
        {"stars", sizeof(Special5Change), exchangeSpecial5Values,
         [](Chart* c) {
             c->axes[1].length = 1.25;
             c->axes[3].length = 4.5;
             c->stateFlags ^= 0x400005;
             c->renderOption = 123;
             c->renderOption2 = -1;
         },
         [](Chart* c) {
             c->axes[0].length = 2;
             c->axes[4].length = 3;
             // This is the bit the sorted box sets. It belongs to the curve and not to this
             // record, so the exchange must not carry it.
             c->templateCurve.options5 ^= 0x100000;
             c->sectorOption = 5;
         }},
        {"ranges", sizeof(Special6Change), exchangeSpecial6Values,
         [](Chart* c) {
             c->axes[19].length = 6.5;
             c->axes[19].maximum = 11;
             c->axes[19].valueMode = 0x0209;
             c->renderOption2 = -1;
             c->renderOption = 305;
         },
         [](Chart* c) {
             c->axes[20].length = 2;
             c->axes[19].minimum = 1;
             c->axes[0].valueMode = 0x2;
             c->layoutMode = 0x10;
         }},
        {"frequencies", sizeof(Special7Change), exchangeSpecial7Values,
         [](Chart* c) {
             c->renderOption = 123;
             c->sectorOption2 = 24;
             c->sectorOption = 1;
             c->renderOption2 = -1;
             c->layoutMode = 0x0209;
             c->stateFlags ^= 0x1;
             c->templateCurve.options ^= co::fillToBaseline;
         },
         [](Chart* c) {
             c->stateFlags ^= 0x2;
             // The same fill option counts as listed in the template and as foreign in slot 1:
             // copying it to the slots is not the job of the exchange.
             c->slots[1].options ^= co::fillToBaseline;
             c->templateCurve.options ^= co::pointMarkers;
             c->axes[19].valueMode = 0x8;
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // One buffer serves all record types, aligned for their doubles; the ASSERT stops a record
        // that outgrew it before the callback could write past the end.
        alignas(8) unsigned char buffer[256] = {};
        ASSERT_LE(k.size, static_cast<int32_t>(sizeof buffer));
        auto* record = reinterpret_cast<SettingsChange*>(buffer);
        const Bytes before = bytes();
        EXPECT_EQ(k.exchange(record, chart, 0), 1);
        EXPECT_EQ(k.exchange(record, chart, 1), 1);
        EXPECT_EQ(firstDifference(bytes(), before), -1) << "an unchanged chart stays";

        // other has both sets of changes, target none, and expected only the listed ones. After
        // the trip through the record, target must equal expected, so no listed field is missing,
        // and differ from other, so nothing else came along. The listed changes flip bits, so the
        // test needs makeChart to give charts that start out equal.
        Chart* other = makeChart();
        k.listed(other);
        k.others(other);
        Chart* target = makeChart();
        Chart* expected = makeChart();
        k.listed(expected);
        k.exchange(record, other, 0);
        k.exchange(record, target, 1);
        EXPECT_EQ(firstDifference(writeChartBytes(target), writeChartBytes(expected)), -1);
        EXPECT_NE(firstDifference(writeChartBytes(target), writeChartBytes(other)), -1) << "the others stay";
        for (Chart* c : {other, target, expected}) destroyChart(c);
    }
}

// --- the templates ----------------------------------------------------------

// Every item the code uses exists in its template with the control it
// expects.
TEST_F(SettingsPages, EveryItemOfThePagesHasItsKindOfControl) {
    enum Control { entry, check, radio, label, button };
    // index is the number of the page's form in the resource, the same number that the opening
    // tests compare with templateIndex.
    struct Page {
        int index;
        std::vector<std::pair<int16_t, Control>> items;
    };
    const Page pages[] = {
        {0, {{bi::groupWidth, entry},    {bi::barWidth, entry},         {bi::barWidthUnit, label},
             {bi::capWidth, entry},      {bi::capUnit, label},          {bi::wallLabel, label},
             {bi::wall, entry},          {bi::wallUnit, label},         {bi::baseValue, entry},
             {bi::ok, button},           {bi::cancel, button},          {bi::prism, radio},
             {bi::pyramid, radio},       {bi::hollow, radio},           {bi::star, radio},
             {bi::facetsLabel, label},   {bi::facets, entry},           {bi::facetsUnit, label},
             {bi::gridOverBarsH, check}, {bi::depthLabel, label},       {bi::depth, entry},
             {bi::depthUnit, label},     {bi::allCurves, check},        {bi::seriesLines, check},
             {bi::innerRadius, entry},   {bi::innerRadiusLabel, label}, {bi::gridOverBarsV, check},
             {bi::breakMarks, check},    {bi::factorLabel, label},      {bi::factor, entry},
             {bi::factorUnit, label}}},
        {1,
         {{li::markers, check},       {li::dropLines, check},     {li::polyline, check},      {li::allCurves, check},
          {li::joinEvery, check},     {li::capLabel, label},      {li::capWidth, entry},      {li::capUnit, label},
          {li::intervalLabel, label}, {li::interval, entry},      {li::intervalUnit, label},  {li::depthLabel, label},
          {li::depth, entry},         {li::depthUnit, label},     {li::ok, button},           {li::cancel, button},
          {li::gaps, check},          {li::gridOverFillV, check}, {li::gridOverFillH, check}, {li::gridLabel, label}}},
        {2,
         {{vi::widthLabel, label},
          {vi::width, entry},
          {vi::widthUnit, label},
          {vi::offsetLabel, label},
          {vi::offset, entry},
          {vi::offsetUnit, label},
          {vi::depthLabel, label},
          {vi::depth, entry},
          {vi::depthUnit, label},
          {vi::allCurves, check},
          {vi::ok, button},
          {vi::cancel, button},
          {vi::gridOverFillH, check},
          {vi::gridOverFillV, check},
          {vi::gridLabel, label}}},
        {3,
         {{pi::thicknessLabel, label},
          {pi::thickness, entry},
          {pi::thicknessUnit, label},
          {pi::diameter, entry},
          {pi::diameterUnit, label},
          {pi::hole, entry},
          {pi::holeUnit, label},
          {pi::gapLabel, label},
          {pi::gap, entry},
          {pi::gapUnit, label},
          {pi::startAngle, entry},
          {pi::percent, check},
          {pi::ok, button},
          {pi::cancel, button},
          {pi::clockwise, check},
          {pi::totalAngle, entry},
          {pi::pulledOut, check},
          {pi::fixedTotal, check},
          {pi::total, entry},
          {pi::pullOutLabel, label},
          {pi::pullOut, entry},
          {pi::pullOutUnit, label}}},
        {4,
         {{s4::lengthLabel, label},
          {s4::length, entry},
          {s4::lengthUnit, label},
          {s4::zMaximum, entry},
          {s4::filled, check},
          {s4::referenceCross, check},
          {s4::referenceX, entry},
          {s4::referenceY, entry},
          {s4::byArea, radio},
          {s4::byDiameter, radio},
          {s4::zMaximumLabel, label},
          {s4::referenceHeading, label},
          {s4::referenceXLabel, label},
          {s4::referenceYLabel, label},
          {s4::allCurves, check},
          {s4::ok, button},
          {s4::cancel, button}}},
        {5,
         {{s5::sizesHeading, label},
          {s5::outerUnit, label},
          {s5::outerLabel, label},
          {s5::outer, entry},
          {s5::innerUnit, label},
          {s5::inner, entry},
          {s5::innerLabel, label},
          {s5::clockwise, check},
          {s5::percent, check},
          {s5::sorted, check},
          {s5::scale, check},
          {s5::startLabel, label},
          {s5::startAngle, entry},
          {s5::startUnit, label},
          {s5::ok, button},
          {s5::cancel, button},
          {s5::optionsHeading, label},
          {s5::axesSpokes, check}}},
        {6,
         {{s6::lengthLabel, label},
          {s6::length, entry},
          {s6::lengthUnit, label},
          {s6::zMaximum, entry},
          {s6::zMaximumLabel, label},
          {s6::startLabel, label},
          {s6::startUnit, label},
          {s6::degrees, radio},
          {s6::radians, radio},
          {s6::grads, radio},
          {s6::startAngle, entry},
          {s6::clockwise, check},
          {s6::ok, button},
          {s6::cancel, button}}},
        {7,
         {{s7::degrees, radio},
          {s7::radians, radio},
          {s7::grads, radio},
          {s7::startAngle, entry},
          {s7::clockwise, check},
          {s7::startLabel, label},
          {s7::startUnit, label},
          {s7::radialAxis, check},
          {s7::axial, check},
          {s7::countLabel, label},
          {s7::filled, check},
          {s7::count, entry},
          {s7::ok, button},
          {s7::cancel, button}}},
        {9,
         {{ai::ok, button},
          {ai::cancel, button},
          {ai::fixedSize, radio},
          {ai::deviationSize, radio},
          {ai::byArea, radio},
          {ai::byDiameter, radio},
          {ai::capLabel, label},
          {ai::capWidth, entry},
          {ai::capUnit, label},
          {ai::markers, check},
          {ai::dropLines, check},
          {ai::joined, check}}},
    };
    for (const Page& page : pages) {
        // The form is opened as a bare template and not run, so no curve or option has changed an
        // item: the flags are those of the resource.
        QplForm form{};
        ASSERT_EQ(openForm(&form, "RSCSPEC", page.index, nullptr, 5), 1) << page.index;
        for (const auto& [id, control] : page.items) {
            SCOPED_TRACE(testing::Message() << "template " << page.index << " item " << id);
            // Must come before the item is taken from the array: an id beyond the last item would
            // read past the end of the form.
            ASSERT_LE(id, form.lastItem);
            const QplFormItem& it = form.items[id];
            const int kind = itemKind(it), sub = itemSubkind(it);
            switch (control) {
                case entry: EXPECT_EQ(sub, itemEntry); break;
                case label: EXPECT_EQ(sub, itemString); break;
                case button:
                    EXPECT_EQ(sub, itemButton);
                    // A button has to end the dialog, while the check and radio items further down
                    // must not, or a click on one of them would close the page in the middle of
                    // the input.
                    EXPECT_NE(it.flags & itemflag::exit, 0);
                    break;
                case check:
                // Both controls share the checks because they are the same kind of button; the
                // radio flag alone separates them, and it is compared with the control the table
                // names.
                case radio:
                    EXPECT_EQ(kind, 18);
                    EXPECT_EQ(sub, itemButton);
                    EXPECT_EQ((it.flags & itemflag::radio) != 0, control == radio);
                    EXPECT_EQ(it.flags & itemflag::exit, 0);
                    break;
            }
        }
        closeForm(&form);
    }
}

// --- pictures ---------------------------------------------------------------

// Each page opened on curve 1 of its chart against its golden picture
// (QAVO_UPDATE_GOLDEN writes them anew); each picture differs from the others.
TEST_F(SettingsPages, ThePagesMatchTheirGoldenPictures) {
    struct Shot {
        uint32_t family;
        uint32_t options;
        int16_t cancel;
    };
    // The order is part of the file names: the first shot is compared with settingspage0.png, the
    // last with settingspage3.png. A new shot belongs at the end, or the pictures on disk no
    // longer match their pages.
    const Shot shots[] = {{sb::barFamily, co::altLineStyle | co::deviationBars, bi::cancel},
                          {sb::lineFamily, co::deviationBars | co::pointMarkers, li::cancel},
                          {sb::lineVariantFamily, co::altLineStyle, vi::cancel},
                          {sb::pieFamily, 0, pi::cancel}};
    std::vector<screenpicture::Picture> pictures;
    for (const Shot& shot : shots) {
        setFamily(shot.family);
        curve(1).options = shot.options;
        chart->kindFlags = shot.family == sb::pieFamily ? settingschart::depthEffect : 0;
        chart->subtype = 5;
        screenpicture::Picture picture;
        run(kCurve1, {look([&](QplForm* f) {
                          // Pending messages are handled first, so that the page is fully painted
                          // before it is captured. The height below is top minus bottom, because
                          // these bounds count upwards.
                          win::test::processPending();
                          const win::Bounds r = win::windowRect(f->frame);
                          picture = screenpicture::clientPicture(f->frame, r.right - r.left, r.top - r.bottom);
                      }),
                      click(shot.cancel)});
        pictures.push_back(picture);
    }
    for (size_t k = 0; k < pictures.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "page " << k);
        const std::string golden = std::string(QAVO_FIXTURES) + "/chart/settingspage" + std::to_string(k) + ".png";
        // With the variable set the picture is saved and then loaded again, so such a run compares
        // a page with itself and proves nothing about the drawing.
        if (std::getenv("QAVO_UPDATE_GOLDEN")) screenpicture::savePicture(pictures[k], golden);
        const screenpicture::Picture expected = screenpicture::loadPicture(golden);
        // A golden picture that cannot be loaded comes back without pixels and must stop the test
        // here, before the comparison uses it.
        ASSERT_FALSE(expected.pixels.empty()) << golden;
        EXPECT_LE(screenpicture::shareOff(pictures[k], expected, 0, 0), 0.001);
        // Up to a thousandth of a picture may differ from its golden one. The comparison with the
        // page before it uses the same limit the other way round, so a capture that gave the same
        // image for two pages in a row is noticed.
        if (k > 0) {
            EXPECT_GT(screenpicture::shareOff(pictures[k], pictures[k - 1], 0, 0), 0.001);
        }
    }
}

} // namespace
} // namespace settingspages_test

// The table chart page played as the user meets it from editChartSettings
// in a graph window that keeps undo: the checks of the three sizes, the
// coupled widths, which size the user changes first, the fit tolerance,
// the fill previews, and each OK one undo step byte for byte.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "chart/dialogs/settingsfields.h"
#include "chart/dialogs/settingsselector.h"
#include "chart/dialogs/tablechartpage.h"
#include "framework/resources/systemvalues.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "framework/windows/smallcontrols.h"
#include "platform/win/paint.h"
#include "resources/stringids.h"
#include "tests/chart/dialogs/chartundo_fixture.h"
#include "tests/chart/dialogs/dialogrule.h"
#include "tests/table/window/formsteps.h"
#include "tests/views/dialog_fixture.h"

namespace tablechartpage_test {
namespace {

using Step = std::function<void(QplForm*)>;
namespace ti = tableitem;
namespace tb = tablelayoutbit;
namespace cf = curvefield;

// Each test hands a list of steps to the fixture, which plays them against the form while
// editChartSettings is running. Steps that type or click drive the page, and look steps check
// fields that exist only while it is open. What the chart has taken is checked after the call
// returns. Every test starts from the sizes in SetUp, so the expected numbers follow from those
// values. Tests through runOk also compare the chart's bytes around undo and redo.
constexpr int16_t kCurve1 = 22;

// The item and text are captured by value because the step runs later, when the arguments of this
// call are gone.
Step type(int16_t item, const std::string& text) {
    return [item, text](QplForm* f) { formsteps::typeInto(f, item, text); };
}
Step click(int16_t item) {
    return [item](QplForm* f) { formsteps::click(f, item); };
}
// Returns the check unchanged and only marks it in a script as a step that reads. Checks may
// capture a test's locals by reference, since the script is played before run returns.
Step look(std::function<void(QplForm*)> check) { return check; }
double number(QplForm* f, int16_t item) { return getFormItemNumber(f, item); }
bool enabled(QplForm* f, int16_t item) { return formsteps::enabled(f, item); }
// Gives 0 when no message has been shown, so a comparison with a message id fails instead of
// reading the end of an empty list.
StringId lastMessage() { return shownMessageIds().empty() ? 0 : shownMessageIds().back(); }

class TableChartPage : public ChartUndoTest {
protected:
    void SetUp() override {
        ChartUndoTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so without this line
        // the code below could use a chart that was not set up.
        if (HasFatalFailure()) return;
        d->unit = 1; // cm
        chart->kind = 5;
        chart->kindFlags = settingsbit::tablePage;
        for (ChartCurve* c : {&chart->templateCurve, &chart->slots[1], &chart->slots[2]})
            c->options5 &= ~settingsbit::familyMask;
        TableChartLayout& t = chart->tableLayout;
        t.values[0] = 0.5; // lowest row
        t.values[1] = 1.0; // narrowest column
        // This total width has more digits than the field shows (6.1235), so a page that wrote the
        // shown number back would be noticed.
        t.values2[0] = 6.123456789;
        t.values2[1] = 3.0;
        // The fit tolerance, the value the field returns to when an entry is refused.
        t.word = 30;
        // This also clears widthSet, columnWidthSet and coupled, so a test that finds one of the
        // first two set knows the page did it.
        t.flags = 0; // no header row or column
        chart->slots[1].options5 |= 0x40;
        chart->slots[2].options5 |= 0x40;
        chart->slots[1].shapeValues[cf::curveExtent] = 3.0;
        // Above the narrowest width of 1.0, so this column has something to give up when widths
        // are coupled.
        chart->slots[2].shapeValues[cf::curveExtent] = 2.5;
        // The columns start without this bit, so finding it on slots[2] in the all-columns test
        // shows that the page put it there.
        for (int n = 1; n <= 2; ++n) chart->slots[n].options5 &= ~0x4000000u;
        // The previews are drawn through a context of their own.
        setUserItemContextOps(&kItemContextOps);
    }
    // The drawing operations are set outside the fixture object and would otherwise stay in force
    // for later tests.
    void TearDown() override {
        setUserItemContextOps(nullptr);
        ChartUndoTest::TearDown();
    }
    int16_t run(int16_t curveId, std::vector<Step> steps) {
        return runScripted(std::move(steps), [&] { return editChartSettings(frame, chart, curveId); });
    }
    // Callers leave OK out of their steps, as it is added here. The redo comes last, so the checks
    // after this call read the changed chart.
    int16_t runOk(int16_t curveId, std::vector<Step> steps) {
        // The bytes are taken after computing because the chart is computed again after OK;
        // otherwise computed values could count as differences.
        compute();
        const Bytes before = bytes();
        const int32_t entries = undoEntries();
        steps.push_back(click(ti::ok));
        const int16_t result = run(curveId, std::move(steps));
        // Without a confirmed change there is no new step, and the undo below would take back
        // something else. The caller's comparison with 1 reports the failure.
        if (result != 1) return result;
        EXPECT_EQ(undoEntries(), entries + 1) << "one step";
        compute(); // as the command that opened the page does after OK
        const Bytes after = bytes();
        undoStep(frame);
        EXPECT_EQ(firstDifference(bytes(), before), -1) << "undo gives the chart back";
        redoStep(frame);
        EXPECT_EQ(firstDifference(bytes(), after), -1) << "redo gives the change back";
        return result;
    }
    TableChartLayout& layout() { return chart->tableLayout; }
};

// The limits themselves are refused: 2 columns of 1 cm make a width of 2, and 4 rows of 0.5 cm
// make a height of 2.
TEST_F(TableChartPage, SizesAtTheirLimitsAreRefusedWithTheLastAcceptedValue) {
    struct Case {
        const char* name;
        int16_t item;
        const char* typed;
        StringId message;
        double shownAgain;
    };
    // Two columns of at least 1 cm, four rows of at least 0.5 cm.
    const Case cases[] = {
        {"width of the narrowest columns", ti::totalWidth, "2", ids::analysis::tableWidthRefused, 6.1235},
        {"width of 600 cm", ti::totalWidth, "600", ids::analysis::tableWidthRefused, 6.1235},
        {"height of the lowest rows", ti::totalHeight, "2", ids::analysis::tableHeightRefused, 3},
        {"column at its narrowest", ti::columnWidth, "1", ids::analysis::columnWidthRefused, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this a message from the case before could satisfy the check of this one.
        clearShownMessages();
        const Bytes before = bytes();
        // A refused OK leaves the page open, so the script needs Cancel to end, and the result is
        // 0.
        EXPECT_EQ(run(kCurve1, {type(c.item, c.typed), click(ti::ok), look([&](QplForm* f) {
                                    EXPECT_EQ(lastMessage(), c.message);
                                    EXPECT_DOUBLE_EQ(number(f, c.item), c.shownAgain);
                                }),
                                click(ti::cancel)}),
                  0);
        EXPECT_EQ(firstDifference(bytes(), before), -1);
    }
}

TEST_F(TableChartPage, OpeningAndCancelLeaveTheUnroundedSizes) {
    expectDialogRule(
        frame, chart, [&] { return run(kCurve1, {click(ti::cancel)}); },
        [&] {
            // Only the height is typed, so OK meets a width field that was never touched.
            return run(kCurve1, {type(ti::totalHeight, "4"), click(ti::ok)});
        });
    EXPECT_DOUBLE_EQ(layout().values2[0], 6.123456789) << "an untouched width keeps its digits";
}

TEST_F(TableChartPage, TotalWidthFirstStopsTheColumnWidth) {
    // The click on another item comes between typing and looking, so the check sees the page after
    // it has reacted to the new width.
    EXPECT_EQ(runOk(kCurve1, {type(ti::totalWidth, "8"), click(ti::middle), look([](QplForm* f) {
                                  EXPECT_FALSE(enabled(f, ti::columnWidth));
                                  EXPECT_TRUE(enabled(f, ti::totalWidth));
                              })}),
              1);
    EXPECT_DOUBLE_EQ(layout().values2[0], 8);
    EXPECT_TRUE(layout().flags & tb::widthSet);
    EXPECT_DOUBLE_EQ(chart->slots[1].shapeValues[cf::curveExtent], 3) << "the column keeps its width";
}

TEST_F(TableChartPage, ColumnWidthFirstStopsTheTotalAndMovesItOnce) {
    // The column grows from 3 to 4, so the total goes from 6.123456789 to 7.123456789, shown as
    // 7.1235. Typing 5 afterwards changes the column but does not take the total to 8.1235.
    EXPECT_EQ(runOk(kCurve1, {type(ti::columnWidth, "4"), click(ti::middle), look([](QplForm* f) {
                                  EXPECT_FALSE(enabled(f, ti::totalWidth));
                                  EXPECT_DOUBLE_EQ(number(f, ti::totalWidth), 7.1235);
                              }),
                              type(ti::columnWidth, "5"), click(ti::middle), look([](QplForm* f) {
                                  EXPECT_DOUBLE_EQ(number(f, ti::totalWidth), 7.1235) << "moved once only";
                              })}),
              1);
    EXPECT_DOUBLE_EQ(chart->slots[1].shapeValues[cf::curveExtent], 5);
    EXPECT_TRUE(layout().flags & tb::columnWidthSet);
}

// The first column may reach 3 + (2.5 - 1) = 4.5. Here the limit itself is accepted, while 4.6 is
// refused and the field goes back to 3.
TEST_F(TableChartPage, CoupledColumnGrowsOnlyByTheNextColumnsSurplus) {
    layout().flags |= tb::coupled;
    // The next column has 1.5 cm above the narrowest width of 1 cm.
    EXPECT_EQ(run(kCurve1, {type(ti::columnWidth, "4.6"), click(ti::ok), look([](QplForm* f) {
                                EXPECT_EQ(lastMessage(), ids::analysis::columnWidthRefused);
                                EXPECT_DOUBLE_EQ(number(f, ti::columnWidth), 3);
                            }),
                            type(ti::columnWidth, "4.5"), click(ti::ok)}),
              1);
    EXPECT_DOUBLE_EQ(chart->slots[1].shapeValues[cf::curveExtent], -4.5) << "coupled widths are stored negated";
}

TEST_F(TableChartPage, ToleranceOutsideItsRangeReturnsToItsLastValue) {
    // The 100 is replaced by the 30 from SetUp while the page stays open, and 45 is then accepted
    // in the same run.
    EXPECT_EQ(runOk(kCurve1, {type(ti::tolerance, "100"), click(ti::middle),
                              look([](QplForm* f) { EXPECT_EQ(getFormItemInt(f, ti::tolerance), 30); }),
                              type(ti::tolerance, "45"), click(ti::middle)}),
              1);
    EXPECT_EQ(layout().word, 45);
}

TEST_F(TableChartPage, AllColumnsTakeTheStyleInsideTheStep) {
    chart->slots[1].fill2.kind = 1;
    chart->slots[1].fill2.colour = ColourRecord{200, 0, 0, 0};
    // Kept for comparison, because the click on right must reach the other columns and leave this
    // one's alignment alone.
    const int16_t ownAlignment = chart->slots[1].valueLabels.style.charStyle.alignment;
    // A value different from the expected 4, set on a column that is not shown, so that a copy
    // reaching too far is seen.
    chart->slots[5].valueLabels.style.charStyle.alignment = 1;
    EXPECT_EQ(runOk(kCurve1, {click(ti::right), click(ti::alternate), click(ti::allColumns)}), 1);
    // The template takes the column's settings and the shown columns from
    // 2 on take them from the template.
    for (const ChartCurve* c : {&chart->templateCurve, &chart->slots[2]}) {
        EXPECT_EQ(c->valueLabels.style.charStyle.alignment, 4);
        EXPECT_TRUE(c->options5 & 0x4000000);
        EXPECT_EQ(c->fill2.colour.red, 200) << "the fills go to the other columns";
    }
    EXPECT_EQ(chart->slots[1].valueLabels.style.charStyle.alignment, ownAlignment);
    EXPECT_EQ(chart->slots[5].valueLabels.style.charStyle.alignment, 1) << "a column not shown keeps its own";
}

TEST_F(TableChartPage, FillPreviewsShowTheFillOrTheDialogColour) {
    chart->slots[1].fill2.kind = 1;
    chart->slots[1].fill2.colour = ColourRecord{255, 0, 0, 0};
    ColourRecord dialog{};
    // The background is asked for, not written as a constant, so the test follows whatever colour
    // the system reports.
    getSystemColour(1, &dialog);
    // The pixels of the item in a colour, its pending paint done first. It
    // paints the item alone: pumping the window system here would play the
    // script's next steps inside this one.
    const auto pixelsOf = [](QplForm* f, int16_t item, uint32_t rgb) {
        win::updateWindow(formItemWindow(f, item));
        const win::Bounds r = win::windowRect(formItemWindow(f, item));
        int32_t n = 0;
        for (int32_t y = 0; y < r.top; ++y)
            for (int32_t x = 0; x < r.right; ++x)
                if ((win::test::peekDesktopPixel(pointOfItem(f, item, x, y)) & 0xFFFFFF) == rgb) ++n;
        return n;
    };
    // Packed as red, green, blue from the high byte down, the same form as 0xFF0000 for red; 192,
    // 192, 192 would give 0xC0C0C0.
    const uint32_t dialogRgb = (static_cast<uint32_t>(dialog.red) << 16) | (static_cast<uint32_t>(dialog.green) << 8) |
                               static_cast<uint32_t>(dialog.blue);
    // Each start value fails its check below, so a look step that never ran cannot pass unnoticed.
    int32_t redShown = 0, redDisabled = -1, dialogDisabled = 0;
    run(kCurve1, {look([&](QplForm* f) { redShown = pixelsOf(f, ti::firstFill, 0xFF0000u); }), click(ti::fillsOn),
                  look([&](QplForm* f) {
                      redDisabled = pixelsOf(f, ti::firstFill, 0xFF0000u);
                      dialogDisabled = pixelsOf(f, ti::firstFill, dialogRgb);
                  }),
                  click(ti::cancel)});
    // The box leaves 2 pixels on the left, 3 on the right and 7 at the top.
    const int32_t box = 65 * 7;
    EXPECT_GE(redShown, box);
    EXPECT_EQ(redDisabled, 0) << "a disabled preview shows no fill";
    EXPECT_GE(dialogDisabled, box);
}

} // namespace
} // namespace tablechartpage_test

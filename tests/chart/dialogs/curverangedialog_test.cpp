// The range dialog of a computed curve's table columns, played as the user
// meets it on the headless window system: ends given the wrong way round, a
// negative or zero step, equal ends, the values at the data points
// remembered, Esc, a session's window that shows no dialog; and a fit
// written into table columns through it.
#include "chart/dialogs/curverangedialog.h"

#include <memory>
#include <string>
#include <vector>

#include "chart/layout/chartprimitive.h"
#include "chart/layout/emitstate.h"
#include "chart/model/chart.h"
#include "chart/model/chartcopy.h"
#include "chart/model/chartdefaults.h"
#include "chart/model/chartdialogops.h"
#include "chart/render/fitcurve.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"
#include "framework/windows/window.h"
#include "graph/model/recordlist.h"
#include "resources/stringids.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tableprefs.h"
#include "tests/table/window/formsteps.h"
#include "tests/views/dialog_fixture.h"

namespace {

namespace cr = curverangeitem;
using Step = std::function<void(QplForm*)>;

// Indices of the two ends of the fitted range, which makeChart sets to 2 and 8.
constexpr int kFitFrom = 6; // ChartCurve::shapeValues
constexpr int kFitTo = 7;

// Ends the output that makeChart began, which has to happen while the chart still exists; the
// chart itself goes last.
void freeTestChart(Chart* chart) {
    endChartOutput(chart);
    freeArray(&chart->wordList);
    freeArray(&chart->userSymbols);
    freeChart(chart, 1);
}
// Lets the fixture's pointer release the chart through freeTestChart even when an ASSERT ends a
// test early.
struct ChartDeleter {
    void operator()(Chart* chart) const { freeTestChart(chart); }
};
using ChartPtr = std::unique_ptr<Chart, ChartDeleter>;

// A Cartesian chart, axes 1 (X) and 4 (Y) 0..10 over 10 cm, ticks every 2;
// curve 1 a line y = 1 + 0.5 x fitted over 2..8 in the power form.
ChartPtr makeChart() {
    auto* chart = static_cast<Chart*>(allocMem(sizeof(Chart)));
    initChart(chart);
    // Ownership starts only after initChart, because the deleter must not run on memory that has
    // not been filled yet.
    ChartPtr owned(chart);
    beginChartOutput(chart);
    chart->layoutMode = 0x01;
    const int32_t box[4] = {0, 100000, 100000, 0};
    // Axes are numbered from 1 but stored from 0, so axes 1 and 4 are the entries 0 and 3.
    for (ChartAxis* a : {&chart->axes[0], &chart->axes[3]}) {
        a->minimum = 0;
        a->maximum = 10;
        a->length = 10;
        a->scaleFactor = 1;
        a->scaleTransform = 0;
        a->originX = a->originY = a->offset = 0;
        a->valueMode = 0x01;
        // The dialog's proposal after a zero step is derived from this value: a tenth of 2, hence
        // 0.2.
        a->majorStep = 2;
        for (int i = 0; i < 4; ++i) a->endPoints[i] = box[i];
    }
    chart->axes[0].placement = 1;
    chart->axes[3].placement = 4;
    ChartCurve& c = chart->slots[1];
    c.xAxis = 1;
    c.yAxis = 4;
    c.curveMode = 1;
    c.shapeValues[kFitFrom] = 2;
    c.shapeValues[kFitTo] = 8;
    c.options6 = 0x800; // power form
    c.line4.width = 1;
    return owned;
}

// Holds the four values that askCurveRangeDialog reads as its opening state and writes back on OK.
// The test framework builds a new fixture for each test, so they start at these values again; a
// test that runs the dialog more than once carries on with the last results.
class CurveRangeDialog : public DialogTest {
protected:
    ChartPtr chart = makeChart();
    // On return 1 means the values at the data points and 0 means steps over the range. Coming in
    // as 1 it does not tick the box by itself: the remembered choice has to be set as well.
    int16_t mode = 1;
    double from = 2, to = 8, step = 2;

    void SetUp() override {
        DialogTest::SetUp();
        // The remembered choice lives outside the chart and the fixture, so it would pass from one
        // test to the next without this reset and the one in TearDown.
        setRememberedWholeRange(0);
    }
    void TearDown() override {
        setRememberedWholeRange(0);
        DialogTest::TearDown();
    }
    int16_t run(std::vector<Step> steps) {
        return runScripted(std::move(steps), [&] {
            return askCurveRangeDialog(chart.get(), 1, &chart->axes[0], "Fit 1", &mode, &from, &to, &step);
        });
    }
};

Step type(int16_t item, const std::string& text) {
    return [item, text](QplForm* f) { formsteps::typeInto(f, item, text); };
}
Step press(int16_t item) {
    return [item](QplForm* f) { formsteps::click(f, item); };
}
// Does nothing but turn a checking lambda into a step, so the scripts show which entries act and
// which only read.
Step look(std::function<void(QplForm*)> check) { return check; }

TEST_F(CurveRangeDialog, EndsGivenTheWrongWayRoundComeBackInOrder) {
    std::string shownFrom, shownTo, shownStep, name;
    // Both flags start as the opposite of what is expected, so a look that never ran fails the
    // test.
    bool wholeEnabled = false, wholeChecked = true;
    const int16_t result = run({
        look([&](QplForm* f) {
            shownFrom = formsteps::fieldText(f, cr::from);
            shownTo = formsteps::fieldText(f, cr::to);
            shownStep = formsteps::fieldText(f, cr::step);
            name = trimmedItemText(f, cr::name);
            wholeEnabled = formsteps::enabled(f, cr::atDataPoints);
            wholeChecked = isFormItemChecked(f, cr::atDataPoints) != 0;
        }),
        type(cr::from, "10"),
        type(cr::to, "2"),
        type(cr::step, "0.25"),
        press(cr::ok),
    });
    EXPECT_EQ(shownFrom, "2");
    EXPECT_EQ(shownTo, "8");
    EXPECT_EQ(shownStep, "2");
    EXPECT_EQ(name, "Fit 1");
    EXPECT_TRUE(wholeEnabled);
    EXPECT_FALSE(wholeChecked);
    ASSERT_EQ(result, 1);
    EXPECT_EQ(mode, 0);
    // Typed as 10 and 2, returned as 2 and 10: the ends are exchanged without a message. The 10
    // lies beyond the fitted range 2..8 and is still accepted.
    EXPECT_EQ(from, 2);
    EXPECT_EQ(to, 10);
    EXPECT_EQ(step, 0.25);
    EXPECT_TRUE(shownMessageIds().empty());
}

// Wrong numbers keep the form open with what was wrong put right or named;
// the corrected form then confirms.
TEST_F(CurveRangeDialog, WrongNumbersKeepTheFormOpen) {
    struct Case {
        const char* name;
        std::vector<std::pair<int16_t, std::string>> typed;
        std::vector<StringId> messages;
        const char *fromAfter, *toAfter, *stepAfter; // the fields when the form stays
    };
    // Rejected ends go back to 2 and 8, while a rejected step stays as typed, "0" or empty. A
    // negative step only loses its sign, without a message, but the form still waits for another
    // OK.
    const Case cases[] = {
        {"negative step", {{cr::step, "-0.5"}}, {}, "2", "8", "0.5"},
        {"zero step", {{cr::step, "0"}}, {ids::analysis::unusableStep}, "2", "8", "0"},
        {"equal ends", {{cr::from, "3"}, {cr::to, "3"}}, {ids::analysis::equalValues}, "2", "8", "2"},
        {"no number", {{cr::to, "abc"}}, {ids::analysis::curveRangeNoValue}, "2", "8", "2"},
        {"empty step", {{cr::step, ""}}, {ids::analysis::curveRangeNoValue}, "2", "8", ""},
    };
    for (const Case& c : cases) {
        clearShownMessages();
        // The confirmed case before this one has written its results here, so the opening values
        // are set again.
        from = 2, to = 8, step = 2, mode = 1;
        std::string f1, t1, s1;
        bool open = false;
        std::vector<Step> steps;
        for (const auto& [item, text] : c.typed) steps.push_back(type(item, text));
        steps.push_back(press(cr::ok));
        steps.push_back(look([&](QplForm* f) {
            open = true;
            f1 = formsteps::fieldText(f, cr::from);
            t1 = formsteps::fieldText(f, cr::to);
            s1 = formsteps::fieldText(f, cr::step);
        }));
        // Put right, the form confirms.
        steps.push_back(type(cr::step, "1"));
        // Typing a step of 1 is enough to put each case right, because wrong ends were already
        // restored by the refused OK. That is why all cases finish with 2, 8 and 1.
        steps.push_back(press(cr::ok));
        EXPECT_EQ(run(steps), 1) << c.name;
        EXPECT_TRUE(open) << c.name;
        EXPECT_EQ(shownMessageIds(), c.messages) << c.name;
        EXPECT_EQ(f1, c.fromAfter) << c.name;
        EXPECT_EQ(t1, c.toAfter) << c.name;
        EXPECT_EQ(s1, c.stepAfter) << c.name;
        EXPECT_EQ(from, 2) << c.name;
        EXPECT_EQ(to, 8) << c.name;
        EXPECT_EQ(step, 1) << c.name;
    }
    // The zero step names a tenth of the axis's tick step.
    clearShownMessages();
    run({type(cr::step, "0"), press(cr::ok), type(cr::step, "1"), press(cr::ok)});
    // Checked with ASSERT because the next line reads the first message.
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0].args, std::vector<std::string>{"0.2"});
}

TEST_F(CurveRangeDialog, EscChangesNothing) {
    // The 5 typed before Esc must not reach from, so the dialog may write its results only on OK.
    const int16_t result = run({type(cr::from, "5"), [](QplForm*) { win::test::queueKey(win::vk::esc); }});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(from, 2);
    EXPECT_EQ(to, 8);
    EXPECT_EQ(step, 2);
}

// The values at the data points: chosen, remembered for the next opening,
// never offered first to an interpolated curve, never on a date axis.
TEST_F(CurveRangeDialog, TheDataPointChoiceIsRemembered) {
    bool fieldsOff = false;
    // Once the data points are chosen the range no longer matters, and its first field is expected
    // to be disabled.
    EXPECT_EQ(run({press(cr::atDataPoints), look([&](QplForm* f) { fieldsOff = !formsteps::enabled(f, cr::from); }),
                   press(cr::ok)}),
              1);
    EXPECT_TRUE(fieldsOff);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(rememberedWholeRange(), 1);
    bool checked = false;
    // Nothing is pressed but OK: mode is still 1 and the remembered choice is set, so the box has
    // to open ticked.
    EXPECT_EQ(run({look([&](QplForm* f) { checked = isFormItemChecked(f, cr::atDataPoints) != 0; }), press(cr::ok)}),
              1);
    EXPECT_TRUE(checked);
    // A cubic spline, and a smoothing spline, which is offered the data
    // points: neither starts with them.
    for (uint32_t interpolation : {0x00010000u, 0x00020000u}) {
        // Set again in each round, because confirming the unticked box stores 0 as the remembered
        // choice.
        setRememberedWholeRange(1);
        chart->slots[1].options = interpolation;
        mode = 1;
        EXPECT_EQ(
            run({look([&](QplForm* f) { checked = isFormItemChecked(f, cr::atDataPoints) != 0; }), press(cr::ok)}), 1);
        EXPECT_FALSE(checked) << interpolation;
        EXPECT_EQ(mode, 0);
        EXPECT_EQ(rememberedWholeRange(), 0);
    }
    chart->slots[1].options = 0;
    setRememberedWholeRange(1);
    // The spline bits were cleared just before, so the date axis is the only reason left for the
    // box to be disabled.
    chart->axes[0].dateFlags = 0x01;
    mode = 1;
    bool enabled = true;
    EXPECT_EQ(run({look([&](QplForm* f) {
                       enabled = formsteps::enabled(f, cr::atDataPoints);
                       checked = isFormItemChecked(f, cr::atDataPoints) != 0;
                   }),
                   press(cr::cancel)}),
              0);
    EXPECT_FALSE(enabled);
    EXPECT_FALSE(checked);
}

// A reversed axis shows the range from where the axis starts.
TEST_F(CurveRangeDialog, AReversedAxisShowsItsStartFirst) {
    // The axis now runs from 10 to 0. Only the display turns round: the first field shows 8, while
    // the results still come back ascending as 2 and 8.
    std::swap(chart->axes[0].minimum, chart->axes[0].maximum);
    std::string shownFrom;
    EXPECT_EQ(run({look([&](QplForm* f) { shownFrom = formsteps::fieldText(f, cr::from); }), press(cr::ok)}), 1);
    EXPECT_EQ(shownFrom, "8");
    EXPECT_EQ(from, 2);
    EXPECT_EQ(to, 8);
}

// A window of a pipe session shows no dialog: the opening choice is taken.
TEST_F(CurveRangeDialog, ASessionWindowTakesTheOpeningChoiceUnshown) {
    QplWindow window{};
    window.ownerTag = 3;
    chart->owner = &window;
    // Given in reverse and with a negative step, the values must come back as 2, 8 and 2, so the
    // ordering holds without a form too.
    from = 8, to = 2, step = -2;
    // Called directly instead of through run, since no form opens that could play any steps.
    EXPECT_EQ(askCurveRangeDialog(chart.get(), 1, &chart->axes[0], "Fit 1", &mode, &from, &to, &step), 1);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(from, 2);
    EXPECT_EQ(to, 8);
    EXPECT_EQ(step, 2);
    setRememberedWholeRange(1);
    mode = 1;
    EXPECT_EQ(askCurveRangeDialog(chart.get(), 1, &chart->axes[0], "Fit 1", &mode, &from, &to, &step), 1);
    EXPECT_EQ(mode, 1);
    EXPECT_TRUE(shownMessageIds().empty());
    // The window is local to this test while the chart is freed later with the fixture, so the
    // chart must not keep its address.
    chart->owner = nullptr;
}

// A fit written into table columns through the dialog: the columns after the
// user's hold the chosen x and the fitted values; the user's are unchanged.
class FitColumns : public CurveRangeDialog {
protected:
    TableDocument* table = nullptr;
    // Installs the real range dialog for the drawing code. It is static because setChartDialogOps
    // is given its address.
    static constexpr ChartDialogOps kDialogs{.askCurveRange = askCurveRangeDialog};

    void SetUp() override {
        CurveRangeDialog::SetUp();
        // Starts from default preferences, so the cell texts compared below do not depend on
        // settings left by another test.
        tablePreferences = TablePreferences{};
        table = newTableDocument();
        ASSERT_NE(table, nullptr);
        // The user's columns: X 1, 3, 5 and Y 2, 3, 4.
        ChartDataStore& s = chart->dataStore;
        s.rows = 3;
        s.columns = 2;
        // Three rows and two columns counted from 1, so index 0 adds one to each size.
        s.cells = static_cast<double**>(allocMatrix(4, 3, sizeof(double)));
        const double rows[3][2] = {{1, 2}, {3, 3}, {5, 4}};
        for (int r = 0; r < 3; ++r) {
            for (int k = 0; k < 2; ++k) {
                s.cells[r + 1][k + 1] = rows[r][k];
                // The same numbers go into the chart's store, which the fit reads, and into the
                // table, where the tests later check that they are unchanged.
                setCellText(table, r + 1, k + 1, std::to_string(static_cast<int>(rows[r][k])).c_str(), 0);
            }
        }
        ChartCurve& c = chart->slots[1];
        c.xColumn = 1;
        c.yColumn = 2;
        c.options5 |= 0x1000000; // to the table
        chart->stateFlags |= chartstate::resultsToTable;
        chart->resultTable = table;
        // Column 3 is the first one after the user's two. Drawing moves this number on past the
        // columns it writes.
        chart->resultColumn = 3;
        setChartDialogOps(&kDialogs);
    }
    void TearDown() override {
        setChartDialogOps(nullptr);
        // The chart outlives the table, so its pointer is cleared before the table is deleted.
        chart->resultTable = nullptr;
        deleteTableDocument(table);
        CurveRangeDialog::TearDown();
    }
    std::string cell(int32_t line, int32_t column) const { return getCellText(table, line, column); }
    int16_t draw(std::vector<Step> steps) {
        // The line y = 1 + 0.5 x with the constant term first: x = 4 gives 3.
        const double coefficients[2] = {1, 0.5};
        return runScripted(std::move(steps), [&] {
            return drawFitCurve(chart.get(), &chart->axes[0], &chart->axes[3], 1, coefficients, nullptr, nullptr, 0);
        });
    }
    void expectUserColumnsKept() const {
        const char* kept[3][2] = {{"1", "2"}, {"3", "3"}, {"5", "4"}};
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 2; ++k) EXPECT_EQ(cell(r + 1, k + 1), kept[r][k]) << r + 1 << "," << k + 1;
    }
};

TEST_F(FitColumns, StepsOverTheChosenRangeGiveTheFittedValues) {
    EXPECT_EQ(draw({type(cr::from, "4"), type(cr::to, "2"), type(cr::step, "1"), press(cr::ok)}), 1);
    EXPECT_EQ(cell(0, 3), "X");
    EXPECT_NE(cell(0, 4).find(getResString(ids::analysis::fitPolynomialHeader)), std::string::npos);
    const char* expected[3][2] = {{"2", "2"}, {"3", "2.5"}, {"4", "3"}};
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(cell(r + 1, 3), expected[r][0]) << r + 1;
        EXPECT_EQ(cell(r + 1, 4), expected[r][1]) << r + 1;
    }
    EXPECT_EQ(cell(4, 3), "");
    // Two columns were written, x and fitted value, so the next free one moves from 3 to 5.
    EXPECT_EQ(chart->resultColumn, 5);
    expectUserColumnsKept();
}

TEST_F(FitColumns, AtTheDataPointsWithResiduals) {
    EXPECT_EQ(draw({press(cr::atDataPoints), press(cr::ok)}), 1);
    EXPECT_EQ(cell(1, 3), ""); // X = 1 lies outside the fit range 2..8
    EXPECT_EQ(cell(2, 3), "2.5");
    EXPECT_EQ(cell(2, 4), "-0.5");
    EXPECT_EQ(cell(3, 3), "3.5");
    EXPECT_EQ(cell(3, 4), "-0.5");
    expectUserColumnsKept();
}

TEST_F(FitColumns, EscWritesNoColumnsAndTheLineStays) {
    // Leaving the dialog gives up only the columns; the drawing itself still succeeds with 1.
    EXPECT_EQ(draw({[](QplForm*) { win::test::queueKey(win::vk::esc); }}), 1);
    EXPECT_EQ(chart->resultColumn, 3);
    // The two texts are joined so that one comparison covers both columns; the result is empty
    // only if each of them is.
    for (int32_t line = 0; line <= 4; ++line) EXPECT_EQ(cell(line, 3) + cell(line, 4), "") << line;
    expectUserColumnsKept();
    int32_t lines = 0;
    // Records count from 1. Those of kind none are skipped, and the single one left is the fitted
    // line.
    const int32_t n = countRecords(chart->primitives, 0);
    for (int32_t i = 1; i <= n; ++i)
        if (primitiveKind(static_cast<const ChartPrimitive*>(getRecord(chart->primitives, i))) != primkind::none)
            ++lines;
    EXPECT_EQ(lines, 1);
}

} // namespace

// The fit, linear prediction, interpolation and smoothing panels of a curve
// played in a graph window that keeps undo: what the items store, each OK
// one undo step that gives the chart back byte for byte (and redo the
// changed one), Cancel writing nothing, the copies to all curves inside the
// step, and the nonlinear fit dialog behind the fit panel.
#include <cstring>
#include <string>
#include <vector>

#include "chart/dialogs/curveanalysisfields.h"
#include "chart/dialogs/curvefitpanel.h"
#include "chart/dialogs/predictionpanels.h"
#include "chart/dialogs/smoothingpanel.h"
#include "chart/layout/axischain.h"
#include "chart/layout/chartnames.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"
#include "framework/windows/window.h"
#include "resources/stringids.h"
#include "tests/chart/dialogs/chartundo_fixture.h"
#include "tests/chart/dialogs/dialogrule.h"
#include "tests/support/allocfail.h"
#include "tests/support/messagebox_double.h"
#include "tests/table/window/formsteps.h"
#include "tests/views/dialog_fixture.h"

namespace curvepanels_test {
namespace {

using Step = std::function<void(QplForm*)>;
namespace fi = fititem;
namespace pi = predictionitem;
namespace ii = interpolationitem;
namespace si = smoothingitem;
namespace ab = analysisbit;

// Panels called with this id edit slots[1] alone. The tests that edit all curves pass 0 in its
// place, and that works on templateCurve.
constexpr int16_t kCurve1 = 22; // the part id of curve 1

// Item and text are captured by value because a step is stored in a vector and runs only once the
// panel is open, long after the caller's arguments are gone.
Step typeText(int16_t item, const std::string& text) {
    return [item, text](QplForm* f) { formsteps::typeInto(f, item, text); };
}
Step click(int16_t item) {
    return [item](QplForm* f) { formsteps::click(f, item); };
}
// Queues the key instead of clicking an item, so the panel has to end through its own handling of
// Esc.
Step esc() {
    return [](QplForm*) { win::test::queueKey(win::vk::esc); };
}

// The stand-in of the nonlinear fit dialog: it gives the curve a fit record
// and a model text and answers as told; it can arm an allocation failure
// for what follows it.
int16_t gNonlinearAnswer = 1;
int32_t gFailAfterDialog = 0;
int gNonlinearRuns = 0;
int16_t gForAllCurves = -1;
int16_t fakeNonlinearFit(Chart*, ChartCurve* curve, ChartAxis*, int16_t forAllCurves) {
    ++gNonlinearRuns;
    gForAllCurves = forAllCurves;
    // A refusing answer leaves before the curve is touched, so a test that answers 0 or -1 can
    // demand a chart without one changed byte.
    if (gNonlinearAnswer != 1) return gNonlinearAnswer;
    // A record the curve already has is used again; allocating a second one here would lose the
    // first.
    if (!curve->fit) curve->fit = static_cast<CurveFit*>(allocMem(sizeof(CurveFit)));
    // Clearing the whole record also clears padding between its fields, which lets the copies be
    // compared with memcmp later.
    std::memset(curve->fit, 0, sizeof(CurveFit));
    curve->fit->termCount = 4;
    curve->fit->converged = 2; // formulaNo
    curve->hasFit = 1;
    freeMem(curve->curveText);
    // The pointer is emptied between the free and the clone, so the curve does not hold a freed
    // text while cloneString runs.
    curve->curveText = nullptr;
    cloneString(&curve->curveText, "a+b*exp(-((x-c)/d)^2)", nullptr);
    curve->options6 |= 0x40; // builtinModel
    if (gFailAfterDialog) failAllocation(gFailAfterDialog);
    return 1;
}
// Kept at namespace scope because setNonlinearFitDialogOps is given its address, which must stay
// valid while a panel runs.
constexpr NonlinearFitDialogOps kFakeNonlinear{.editNonlinearFit = fakeNonlinearFit};

// Plays a panel on the chart of ChartUndoTest and compares byte images of the chart taken around
// it. The nonlinear dialog is withdrawn before and after each test, so a test that needs it has to
// install it itself.
class CurvePanels : public ChartUndoTest {
protected:
    void SetUp() override {
        ChartUndoTest::SetUp();
        gNonlinearAnswer = 1;
        gFailAfterDialog = 0;
        gNonlinearRuns = 0;
        setNonlinearFitDialogOps(nullptr);
    }
    void TearDown() override {
        // Disarmed before the base class tears down, so a countdown that a test left running
        // cannot hit an allocation made there.
        failAllocation(0);
        setNonlinearFitDialogOps(nullptr);
        ChartUndoTest::TearDown();
    }
    // Looks the curve up through chart at each call, so it follows whatever chart points to at
    // that moment.
    ChartCurve& curve1() { return chart->slots[1]; }
    // The data store made `rows` rows high (the cells follow).
    void setRows(int32_t rows) {
        // Rows and columns count from 1 and row 0 is kept apart, hence one more of each in the
        // allocation. The store must already have at least three columns, since row 0 is written
        // up to column 3. A data cell tells its place: row 4, column 2 holds 42.
        ChartDataStore& store = chart->dataStore;
        freeMatrix(store.cells);
        store.cells = static_cast<double**>(allocMatrix(rows + 1, store.columns + 1, sizeof(double)));
        store.cells[0][1] = 2;
        store.cells[0][2] = store.cells[0][3] = 1;
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= store.columns; ++c) store.cells[r][c] = r * 10.0 + c;
        // The row count is changed together with the matrix; a larger count over the old cells
        // would send readers past their end.
        store.rows = rows;
    }
    using Panel = int16_t (*)(QplWindow*, Chart*, int16_t);
    // Returns the panel's own answer, which the tests take as 1 for a confirmed panel and 0 for
    // one that was left or failed.
    int16_t run(Panel panel, int16_t curveId, std::vector<Step> steps) {
        return runScripted(std::move(steps), [&] { return panel(frame, chart, curveId); });
    }
    // OK with the steps is one undo step: undo gives back the chart as it
    // was, redo the changed one, byte for byte.
    void expectOneStep(Panel panel, int16_t curveId, std::vector<Step> steps, int16_t ok, const char* name) {
        // Both images are taken from a computed chart. Without this call the first one could
        // differ from the undone chart merely by results that had not been computed yet.
        compute();
        const Bytes before = bytes();
        const int32_t entries = undoEntries();
        // The closing OK is added here, so callers pass only the steps before it.
        steps.push_back(click(ok));
        // A failed ASSERT leaves this helper only; the calling test goes on with its own checks.
        ASSERT_EQ(run(panel, curveId, std::move(steps)), 1) << name;
        // Exactly one more entry: none would mean the change cannot be undone, two that a single
        // undo gives back only part of it.
        ASSERT_EQ(undoEntries(), entries + 1) << name;
        compute(); // as the command that opened the panel does after OK
        const Bytes after = bytes();
        undoStep(frame);
        EXPECT_EQ(firstDifference(bytes(), before), -1) << name << ": undo";
        // The redo also leaves the chart in its changed state, which is what callers inspect after
        // this helper returns.
        redoStep(frame);
        EXPECT_EQ(firstDifference(bytes(), after), -1) << name << ": redo";
    }
    // Sets the record, hasFit, the option bit and the state in options5 together, the marks that
    // taking a fit away has to clear. The old pointer is overwritten without a free, so the curve
    // must not own a record yet.
    void giveNonlinearFit(ChartCurve* c) {
        c->fit = static_cast<CurveFit*>(allocMem(sizeof(CurveFit)));
        std::memset(c->fit, 0, sizeof(CurveFit));
        c->hasFit = 1;
        c->options |= ab::nonlinearFit;
        c->options5 |= kNonlinearFitState;
    }
};

// Each panel keeps the rule of the chart dialogs: Cancel or Esc write
// nothing, OK is one step whose undo gives the chart back.
TEST_F(CurvePanels, EveryPanelKeepsTheDialogRule) {
    // The change steps carry no ending, so the same steps can be closed with Cancel, OK or Esc.
    struct Case {
        const char* name;
        Panel panel;
        int16_t cancel, ok;
        std::vector<Step> change;
    };
    const Case cases[] = {
        {"fit", editCurveFit, fi::cancel, fi::ok, {click(fi::svd), typeText(fi::degree, "3")}},
        {"prediction", editLinearPrediction, pi::cancel, pi::ok, {click(pi::on), typeText(pi::order, "4")}},
        {"interpolation", editInterpolation, ii::cancel, ii::ok, {click(ii::akima)}},
        {"smoothing", editSmoothing, si::cancel, si::ok, {click(si::movingAverage), typeText(si::maWidth, "3")}},
    };
    for (const Case& c : cases) {
        restart();
        SCOPED_TRACE(c.name);
        std::vector<Step> confirm = c.change;
        confirm.push_back(click(c.ok));
        std::vector<Step> cancel = c.change;
        cancel.push_back(click(c.cancel));
        // Both runs copy their step lists, because the lambdas capture the vectors by reference
        // and run takes its argument by value.
        expectDialogRule(
            frame, chart, [&] { return run(c.panel, kCurve1, cancel); },
            [&] { return run(c.panel, kCurve1, confirm); });
        std::vector<Step> escape = c.change;
        escape.push_back(esc());
        // The image is taken after the rule check, which has run the panel itself, so Esc is
        // measured against the chart as that check left it.
        const Bytes before = bytes();
        EXPECT_EQ(run(c.panel, kCurve1, escape), 0);
        EXPECT_EQ(firstDifference(bytes(), before), -1) << "Esc wrote into the chart";
    }
}

TEST_F(CurvePanels, FitPanelStoresTheRegressionTheItemsChoose) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int16_t degree;
        uint32_t regression; // the bits of the regression mask
        bool limited;        // the degree message was shown
    };
    // The third case types degree 5 for the orthogonal fit and then turns to the straight line:
    // degree 1 is stored and the orthogonal bit is gone. The weighted line is the one case that
    // sets two regression bits at once.
    const Case cases[] = {
        {"degree 26", {click(fi::svd), typeText(fi::degree, "26")}, 26, fitbit::svdPolynomialFit, false},
        {"degree 1", {click(fi::orthogonal), typeText(fi::degree, "1")}, 1, fitbit::orthogonalPolynomialFit, false},
        {"errors in both coordinates",
         {click(fi::orthogonal), typeText(fi::degree, "5"), click(fi::straightLine), click(fi::errorsInBoth)},
         1,
         fitbit::errorsInBothFit,
         false},
        {"straight line", {click(fi::straightLine)}, 1, fitbit::straightLineFit, false},
        {"weighted straight line",
         {click(fi::straightLine), click(fi::weighted)},
         1,
         fitbit::lineFitWithUncertainties | fitbit::lineFitUncertaintiesAlt,
         false},
    };
    for (const Case& c : cases) {
        restart();
        clearShownMessages();
        expectOneStep(editCurveFit, kCurve1, c.steps, fi::ok, c.name);
        const ChartCurve& k = curve1();
        EXPECT_EQ(k.curveMode, c.degree) << c.name;
        // The whole mask is compared, not one bit, so a regression left over beside the chosen one
        // fails here.
        EXPECT_EQ(k.options6 & fitbit::regressions, c.regression) << c.name;
        EXPECT_TRUE(k.options & ab::polynomialFit) << c.name;
        EXPECT_EQ(chart->slots[2].options6 & fitbit::regressions, 0u) << c.name << ": curve 2 untouched";
        const auto ids = shownMessageIds();
        const bool limited = std::find(ids.begin(), ids.end(), ids::analysis::degreeLimited) != ids.end();
        EXPECT_EQ(limited, c.limited) << c.name;
        if (c.limited) {
            ASSERT_FALSE(shownMessages().back().args.empty());
            EXPECT_EQ(shownMessages().back().args[0], "26");
        }
    }
}

// A degree outside 1..26 (or no number) is refused at OK: a message names
// the range, the panel stays open with the focus in the field and its whole
// text selected, so that the next digit typed replaces it; nothing is
// stored until a degree in the range is given.
TEST_F(CurvePanels, FitPanelRefusesADegreeOutsideItsRange) {
    // 0 and 27 lie just outside the two ends of the range; "x" and the empty text give no number
    // at all.
    for (const char* typed : {"0", "-3", "27", "40", "x", ""}) {
        SCOPED_TRACE(std::string("typed \"") + typed + "\"");
        restart();
        clearShownMessages();
        // Set at the end of the check step. An ASSERT failing inside that step leaves only the
        // lambda, so this flag stays false and the test still fails after the panel has closed.
        bool refused = false;
        const Step checkRefused = [&](QplForm* f) {
            ASSERT_FALSE(shownMessageIds().empty());
            EXPECT_EQ(shownMessageIds().back(), ids::framework::numberOutOfRange);
            ASSERT_EQ(shownMessages().back().args.size(), 2u);
            EXPECT_EQ(shownMessages().back().args[0], "1");
            EXPECT_EQ(shownMessages().back().args[1], "26");
            const win::Hwnd field = formItemWindow(f, fi::degree);
            EXPECT_EQ(win::queryFocus(), field) << "the focus is back in the field";
            // The message answers with the start of the selection in the low half and its end in
            // the high half: 0 and 2 for "40", 0 and 0 for the empty field.
            const auto selection = win::sendMessage(field, win::em::querySel, 0, 0);
            EXPECT_EQ(win::lowShort(selection), 0);
            EXPECT_EQ(win::highShort(selection), static_cast<int16_t>(std::strlen(typed))) << "its text selected";
            EXPECT_EQ(curve1().options6 & fitbit::regressions, 0u) << "nothing stored yet";
            refused = true;
        };
        // The first OK is refused, the check runs on the open panel, and the 3 is queued as plain
        // keyboard text without naming an item. It therefore reaches the field only if the focus
        // is there, and makes 3 out of "27" only if the old text is selected. The second OK comes
        // from the helper, whose count of one new entry also shows that the refused OK recorded
        // nothing.
        expectOneStep(editCurveFit, kCurve1,
                      {click(fi::svd), typeText(fi::degree, typed), click(fi::ok), checkRefused,
                       [](QplForm*) { win::test::queueText("3"); }},
                      fi::ok, typed);
        EXPECT_TRUE(refused);
        EXPECT_EQ(curve1().curveMode, 3);
        EXPECT_EQ(curve1().options6 & fitbit::regressions, fitbit::svdPolynomialFit);
    }
}

// On an axis that runs from high to low values the first range field shows
// and sets the end of the fit range.
TEST_F(CurvePanels, FitRangeFieldsFollowTheAxisDirection) {
    curve1().xAxis = 1;
    int16_t type = 0;
    ChartAxis* axis = getCurveXAxis(chart, &curve1(), &type);
    ASSERT_NE(axis, nullptr);
    // A minimum above the maximum is what makes this axis run from high to low.
    axis->minimum = 50;
    axis->maximum = 0;
    fitRangeStart(&curve1()) = 12;
    fitRangeEnd(&curve1()) = 38;
    std::string first, second;
    // The first step reads the fields before anything is typed. Typing 33.5 into the first field
    // must then replace the end, 38, and leave the start at 12.
    expectOneStep(editCurveFit, kCurve1,
                  {[&](QplForm* f) {
                       first = formsteps::fieldText(f, fi::range1);
                       second = formsteps::fieldText(f, fi::range2);
                   },
                   click(fi::straightLine), typeText(fi::range1, "33.5")},
                  fi::ok, "reversed axis");
    EXPECT_EQ(first, "38");
    EXPECT_EQ(second, "12");
    EXPECT_EQ(fitRangeEnd(&curve1()), 33.5);
    EXPECT_EQ(fitRangeStart(&curve1()), 12);
    // A field without a number keeps its end after the alert: the chart as
    // it was, and no undo step.
    clearShownMessages();
    const Bytes before = bytes();
    const int32_t entries = undoEntries();
    // The second field stands for the start on this axis, so the rejected "abc" must leave 12 in
    // place. The panel still answers 1: an OK that changes nothing is a success without an undo
    // entry.
    ASSERT_EQ(run(editCurveFit, kCurve1, {typeText(fi::range2, "abc"), click(fi::ok)}), 1);
    EXPECT_EQ(firstDifference(bytes(), before), -1);
    EXPECT_EQ(undoEntries(), entries);
    EXPECT_EQ(fitRangeStart(&curve1()), 12);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::analysis::curveRangeNoValue});
}

TEST_F(CurvePanels, AFitMakesALineCurveMarkersAndRemovingItJoinsTheSmoothedPointsAgain) {
    ChartCurve& c = curve1();
    // The curve starts as a joined line without markers, the opposite of what the added fit must
    // leave behind.
    c.options = (c.options | ab::joinPolyline) & ~ab::pointMarkers;
    c.options2 = 0;
    // line2 is given a colour and a width that differ from line4's width, 700 against 100, so the
    // later memcmp can match only if the style was really copied.
    c.line2.colour = {0x12, 0x34, 0x56, 0};
    c.line2.width = 700;
    c.line4.width = 100;
    expectOneStep(editCurveFit, kCurve1, {click(fi::straightLine)}, fi::ok, "fit added");
    EXPECT_TRUE(curve1().options & ab::pointMarkers);
    EXPECT_FALSE(curve1().options & ab::joinPolyline);
    EXPECT_EQ(std::memcmp(&curve1().line4, &curve1().line2, sizeof(LineStyleEntry)), 0);
    // Computed since, with 1-2-1 passes on.
    curve1().options2 = curve1().options;
    // A nonzero width without a smoothing method chosen here stands for the passes, whose points
    // must be joined again once the fit no longer draws the curve.
    smoothingWidth(&curve1()) = 3;
    expectOneStep(editCurveFit, kCurve1, {click(fi::none)}, fi::ok, "fit removed");
    EXPECT_FALSE(curve1().options & ab::polynomialFit);
    EXPECT_EQ(curve1().curveMode, 0);
    EXPECT_TRUE(curve1().options & ab::joinPolyline);
}

TEST_F(CurvePanels, NonlinearChoiceNeedsTheDialogAndACancelledDialogChangesNothing) {
    // Starts as the opposite of the expected result, so a step that never ran cannot pass for a
    // disabled item.
    bool offered = true;
    ASSERT_EQ(run(editCurveFit, kCurve1,
                  {[&](QplForm* f) { offered = formsteps::enabled(f, fi::nonlinear); }, click(fi::cancel)}),
              0);
    EXPECT_FALSE(offered) << "no dialog installed: the nonlinear fit is not offered";

    setNonlinearFitDialogOps(&kFakeNonlinear);
    // Both refusing answers have to end the panel's OK with 0 and leave chart and undo list alone.
    for (int16_t answer : {0, -1}) {
        gNonlinearAnswer = answer;
        const Bytes before = bytes();
        ASSERT_EQ(run(editCurveFit, kCurve1, {click(fi::nonlinear), click(fi::ok)}), 0) << answer;
        EXPECT_EQ(firstDifference(bytes(), before), -1) << answer;
        EXPECT_EQ(undoEntries(), 0) << answer;
    }
    // One run for each answer proves that the dialog was reached; a panel that skipped it would
    // also have left the chart unchanged.
    EXPECT_EQ(gNonlinearRuns, 2);
    gNonlinearAnswer = 1;
    curve1().options6 |= fitbit::absoluteMerit;
    expectOneStep(editCurveFit, kCurve1, {click(fi::nonlinear)}, fi::ok, "nonlinear");
    EXPECT_EQ(curve1().hasFit, 1);
    ASSERT_NE(curve1().fit, nullptr);
    EXPECT_TRUE(curve1().options & ab::nonlinearFit);
    EXPECT_EQ(gForAllCurves, 0);
    // Levenberg-Marquardt (no simplex) fits least squares.
    EXPECT_EQ(curve1().options6 & 0x7u, fitbit::leastSquaresMerit);
    // Taking the fit away frees its record.
    expectOneStep(editCurveFit, kCurve1, {click(fi::none)}, fi::ok, "nonlinear removed");
    EXPECT_EQ(curve1().hasFit, 0);
    EXPECT_EQ(curve1().fit, nullptr);
    EXPECT_FALSE(curve1().options5 & kNonlinearFitState);
}

TEST_F(CurvePanels, FitForAllCurvesGivesEveryCurveTheSettingsAndTheModel) {
    setNonlinearFitDialogOps(&kFakeNonlinear);
    // The range is set on the template alone, so the 11 found in each slot afterwards can only be
    // a copy.
    fitRangeStart(&chart->templateCurve) = 11;
    fitRangeEnd(&chart->templateCurve) = 39;
    expectOneStep(editCurveFit, 0, {click(fi::nonlinear), click(fi::writeText)}, fi::ok, "all curves");
    EXPECT_EQ(gForAllCurves, 1);
    const ChartCurve& t = chart->templateCurve;
    ASSERT_NE(t.fit, nullptr);
    // Slots 1 to 32 are walked whether or not they show data; slot 0 is left out.
    for (int n = 1; n <= 32; ++n) {
        const ChartCurve& s = chart->slots[n];
        ASSERT_NE(s.fit, nullptr) << n;
        // With a shared record, freeing the fit of one curve would leave the others pointing at
        // freed memory.
        EXPECT_NE(s.fit, t.fit) << n << ": a record of its own";
        EXPECT_EQ(std::memcmp(s.fit, t.fit, sizeof(CurveFit)), 0) << n;
        ASSERT_NE(s.curveText, nullptr) << n;
        EXPECT_STREQ(s.curveText, "a+b*exp(-((x-c)/d)^2)") << n;
        EXPECT_EQ(s.options6, t.options6) << n;
        EXPECT_TRUE(s.options6 & fitbit::showRegressionText) << n;
        EXPECT_TRUE(s.options & ab::nonlinearFit) << n;
        // fitRangeStart takes a curve that may be written, since it also serves as the target of
        // assignments; here it is only read.
        EXPECT_EQ(fitRangeStart(const_cast<ChartCurve*>(&s)), 11) << n;
    }
}

// The copies of the fit to all curves are made inside the change: memory
// that runs out while they are made fails the change with the chart as it
// was, and nothing is recorded.
TEST_F(CurvePanels, AFailedCopyToAllCurvesLeavesTheChartAsItWas) {
    setNonlinearFitDialogOps(&kFakeNonlinear);
    // Counting starts when the dialog answers. Each of the 32 curves needs a record and a text of
    // its own, so 20 allocations are used up with some curves already served and others not, the
    // state that has to be rolled back.
    gFailAfterDialog = 20;
    const Bytes before = bytes();
    clearShownMessages();
    EXPECT_EQ(run(editCurveFit, 0, {click(fi::nonlinear), click(fi::ok)}), 0);
    // Shows that the armed failure really struck, since an answer of 0 alone could also come from
    // a cancelled panel.
    EXPECT_TRUE(allocationFailed());
    EXPECT_EQ(firstDifference(bytes(), before), -1);
    EXPECT_EQ(undoEntries(), 0);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::framework::outOfMemory});
}

// A regression text switched for one curve goes to the template inside the
// same step.
TEST_F(CurvePanels, TheTemplateTakesTheRegressionTextSwitchInTheSameStep) {
    // The bits are cleared first, so finding them set afterwards shows that this step wrote them.
    chart->valueBoxes[0].value1 &= ~kAllRegressionTexts;
    bool allTextsOn = false;
    // The last step reads the box back while the panel is still open, which separates a click that
    // did not take from a setting that was not stored.
    expectOneStep(editCurveFit, kCurve1,
                  {click(fi::straightLine), click(fi::writeText), click(fi::allTexts),
                   [&](QplForm* f) { allTextsOn = isFormItemChecked(f, fi::allTexts) != 0; }},
                  fi::ok, "text");
    EXPECT_TRUE(allTextsOn);
    EXPECT_TRUE(chart->templateCurve.options6 & fitbit::showRegressionText);
    EXPECT_TRUE(curve1().options6 & fitbit::showRegressionText);
    EXPECT_TRUE(chart->valueBoxes[0].value1 & kAllRegressionTexts);
}

TEST_F(CurvePanels, PredictionRemovesTheOtherFitsEvenWhenLeftOff) {
    // The curve is given a polynomial and a nonlinear fit at once, with an order of 0, so that one
    // OK has to clear both and raise the order to 1.
    ChartCurve& c = curve1();
    c.options |= ab::polynomialFit;
    c.options6 |= fitbit::svdPolynomialFit;
    c.curveMode = 3;
    giveNonlinearFit(&c);
    setMemOrder(&c, 0);
    bool orderOn = true;
    // The only step looks and changes nothing, so everything stored comes from the OK itself.
    expectOneStep(editLinearPrediction, kCurve1, {[&](QplForm* f) { orderOn = formsteps::enabled(f, pi::order); }},
                  pi::ok, "prediction off");
    EXPECT_FALSE(orderOn) << "prediction off: no order";
    EXPECT_FALSE(curve1().options & ab::linearPrediction);
    EXPECT_FALSE(curve1().options & (ab::polynomialFit | ab::nonlinearFit));
    EXPECT_EQ(curve1().curveMode, 0);
    EXPECT_EQ(curve1().hasFit, 0);
    EXPECT_EQ(curve1().fit, nullptr);
    EXPECT_EQ(getMemOrder(&curve1()), 1);
    // On: the end of the prediction, and the axis maximum with it.
    curve1().xAxis = 1;
    int16_t type = 0;
    // The pointer is taken before the step and read again after its undo and redo, so the test
    // relies on the axes keeping their address in the chart.
    ChartAxis* axis = getCurveXAxis(chart, &curve1(), &type);
    ASSERT_NE(axis, nullptr);
    expectOneStep(editLinearPrediction, kCurve1,
                  {click(pi::on), typeText(pi::until, "60"), typeText(pi::axisMaximum, "70"), typeText(pi::order, "7")},
                  pi::ok, "prediction on");
    EXPECT_TRUE(curve1().options & ab::linearPrediction);
    EXPECT_EQ(predictionEnd(&curve1()), 60);
    EXPECT_EQ(axis->maximum, 70);
    EXPECT_EQ(getMemOrder(&curve1()), 7);
}

TEST_F(CurvePanels, CubicSplineEndsTheSmoothingSplineAndNoneJoinsThePoints) {
    ChartCurve& c = curve1();
    // Smoothing spline and joined points are both on and the width is 4, so the cubic spline has
    // three things to take away.
    c.options = (c.options | ab::smoothingSpline | ab::joinPolyline) & ~ab::cubicSpline;
    smoothingWidth(&c) = 4;
    bool rangeOn = true;
    // The range field is read before the cubic spline is clicked, while no interpolation is
    // chosen.
    expectOneStep(editInterpolation, kCurve1,
                  {[&](QplForm* f) { rangeOn = formsteps::enabled(f, ii::from); }, click(ii::cubic)}, ii::ok,
                  "cubic spline");
    EXPECT_FALSE(rangeOn) << "no interpolation: no range";
    EXPECT_TRUE(curve1().options & ab::cubicSpline);
    EXPECT_FALSE(curve1().options & (ab::smoothingSpline | ab::joinPolyline));
    EXPECT_EQ(smoothingWidth(&curve1()), 0);
    expectOneStep(editInterpolation, kCurve1, {click(ii::none)}, ii::ok, "none");
    EXPECT_FALSE(curve1().options & (ab::cubicSpline | ab::akimaSpline));
    EXPECT_TRUE(curve1().options & ab::joinPolyline);
}

TEST_F(CurvePanels, SavitzkyGolayOpensWithTheDefaultWindowOfTheRows) {
    const struct {
        int32_t rows;
        const char *width, *order;
    } cases[] = {{10, "5", "2"}, {100, "17", "4"}, {40, "11", "4"}};
    // Nothing is typed in these cases: the width and order shown on choosing the method are also
    // what OK must store. All three widths are odd.
    for (const auto& c : cases) {
        restart();
        // Comes after restart, which prepares the chart anew for each case, so that the row count
        // set here is the one the panel meets.
        setRows(c.rows);
        std::string width, order;
        expectOneStep(editSmoothing, kCurve1,
                      {click(si::savitzkyGolay),
                       [&](QplForm* f) {
                           width = formsteps::fieldText(f, si::sgWidth);
                           order = formsteps::fieldText(f, si::sgOrder);
                       }},
                      si::ok, "default window");
        EXPECT_EQ(width, c.width) << c.rows;
        EXPECT_EQ(order, c.order) << c.rows;
        EXPECT_EQ(smoothingWidth(&curve1()), std::stoi(c.width)) << c.rows;
        EXPECT_EQ(smoothingParameter(&curve1()), std::stod(c.order)) << c.rows;
        EXPECT_TRUE(curve1().options & ab::savitzkyGolay) << c.rows;
    }
}

TEST_F(CurvePanels, SmoothingPanelLimitsWhatIsTyped) {
    struct Case {
        const char* name;
        int32_t rows;
        std::vector<Step> steps;
        int32_t width;
        double parameter;
    };
    // Window widths come out odd: 8 becomes 9. The order stays below the width, 6 at width 7, and
    // ends at 12 even where width 17 would leave room for more. A moving average of 20 comes back
    // as 9 in 9 rows but as 11 in 10, so the odd width may exceed the rows by one. The spline
    // factor is held to 0..100, and 0 passes become 1.
    const Case cases[] = {
        {"width 8 in 9 rows",
         9,
         {click(si::savitzkyGolay), typeText(si::sgWidth, "8"), typeText(si::sgOrder, "2")},
         9,
         2},
        {"order 15 at 17",
         40,
         {click(si::savitzkyGolay), typeText(si::sgWidth, "17"), typeText(si::sgOrder, "15")},
         17,
         12},
        {"order 9 at 7", 40, {click(si::savitzkyGolay), typeText(si::sgWidth, "7"), typeText(si::sgOrder, "9")}, 7, 6},
        {"moving average 20 in 9 rows", 9, {click(si::movingAverage), typeText(si::maWidth, "20")}, 9, 50},
        {"moving average 20 in 10 rows", 10, {click(si::movingAverage), typeText(si::maWidth, "20")}, 11, 50},
        {"factor 150", 10, {click(si::spline), typeText(si::factor, "150")}, 0, 100},
        {"factor -3", 10, {click(si::spline), typeText(si::factor, "-3")}, 0, 0},
        {"passes", 10, {click(si::passes), typeText(si::passCount, "0")}, 1, 50},
    };
    for (const Case& c : cases) {
        restart();
        setRows(c.rows);
        expectOneStep(editSmoothing, kCurve1, c.steps, si::ok, c.name);
        EXPECT_EQ(smoothingWidth(&curve1()), c.width) << c.name;
        EXPECT_EQ(smoothingParameter(&curve1()), c.parameter) << c.name;
    }
}

// Coming from Savitzky-Golay, the 1-2-1 passes start at an eighth of the
// rows, at least one.
TEST_F(CurvePanels, PassesFromAnotherChoiceStartAtAnEighthOfTheRows) {
    // 40 / 8 gives 5; 7 / 8 gives 0 in whole numbers and is raised to 1.
    const struct {
        int32_t rows;
        const char* passes;
    } cases[] = {{40, "5"}, {7, "1"}};
    for (const auto& c : cases) {
        restart();
        setRows(c.rows);
        curve1().options |= ab::savitzkyGolay;
        // The width of 5 left by the old method equals the start value for 40 rows, so the case of
        // 7 rows is the one that tells a new start value from a kept one.
        smoothingWidth(&curve1()) = 5;
        smoothingParameter(&curve1()) = 2;
        std::string shown;
        expectOneStep(editSmoothing, kCurve1,
                      {click(si::passes), [&](QplForm* f) { shown = formsteps::fieldText(f, si::passCount); }}, si::ok,
                      "passes");
        EXPECT_EQ(shown, c.passes) << c.rows;
        EXPECT_EQ(smoothingWidth(&curve1()), std::stoi(c.passes)) << c.rows;
        EXPECT_FALSE(curve1().options & ab::savitzkyGolay) << c.rows;
        EXPECT_TRUE(curve1().options & ab::joinPolyline) << c.rows;
    }
}

TEST_F(CurvePanels, NoSmoothingClearsTheWidthAndTheFactor) {
    ChartCurve& c = curve1();
    // Joined points are switched off and both numbers moved away from their resting values, 0 for
    // the width and 50 for the parameter, so the reset can be seen.
    c.options = (c.options | ab::savitzkyGolay) & ~ab::joinPolyline;
    smoothingWidth(&c) = 7;
    smoothingParameter(&c) = 3;
    expectOneStep(editSmoothing, kCurve1, {click(si::none)}, si::ok, "none");
    EXPECT_EQ(smoothingWidth(&curve1()), 0);
    EXPECT_EQ(smoothingParameter(&curve1()), 50);
    EXPECT_FALSE(curve1().options & ab::savitzkyGolay);
    // A smoothing spline taken away joins the points.
    curve1().options |= ab::smoothingSpline;
    // The parameter check above does not cover this second run: here only the spline bit and the
    // joining of the points matter.
    expectOneStep(editSmoothing, kCurve1, {click(si::none)}, si::ok, "spline off");
    EXPECT_FALSE(curve1().options & ab::smoothingSpline);
    EXPECT_TRUE(curve1().options & ab::joinPolyline);
}

} // namespace
} // namespace curvepanels_test

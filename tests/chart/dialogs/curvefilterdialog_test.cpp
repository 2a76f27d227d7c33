// The Fourier filter settings of a curve played in a graph window that keeps
// undo: the curves it refuses, the transform length, the defaults of a new
// filter, the change of units, the pages' fields and switches, the record
// freed when every switch is off, the copies to the other curves, and OK as
// one undo step while Cancel writes nothing at all.
#include "chart/dialogs/curvefilterdialog.h"

#include <cmath>
#include <string>
#include <vector>

#include "chart/dialogs/partdispatch.h"
#include "chart/layout/filteroptions.h"
#include "chart/layout/filterunits.h"
#include "chart/model/chartpartids.h"
#include "framework/base/missingvalue.h"
#include "framework/windows/notebookpages.h"
#include "resources/stringids.h"
#include "tests/chart/dialogs/chartundo_fixture.h"
#include "tests/chart/dialogs/dialogrule.h"
#include "tests/table/window/formsteps.h"
#include "tests/views/dialog_fixture.h"

namespace curvefilterdialog_test {
namespace {

using Step = std::function<void(QplForm*)>;
namespace ui = filterunititem;
namespace ei = filteredgeitem;
namespace fo = filteropt;
namespace fp = filterpage;

// The bit in legendSymbolWord by which a curve offers the filter. The tests set it by hand, since
// the computation in this fixture does not find it.
constexpr uint32_t kFilterOffered = 0x00800000;

// Looks the page up at the moment of the call, so it belongs inside a step, while the notebook is
// open.
QplForm* page(int16_t p) { return getCurveFilterPage(p); }

// The steps here ignore the form they are handed and ask for the notebook themselves, because the
// items are spread over the book and its pages.
Step turnTo(int16_t p) {
    return [p](QplForm*) { turnNotebookPage(getCurveFilterBook(), filterbookitem::notebook, p); };
}
// Turns to the page first, so a script can name items on different pages in a row without turning
// steps between them.
Step click(int16_t p, int16_t item) {
    return [p, item](QplForm*) {
        turnNotebookPage(getCurveFilterBook(), filterbookitem::notebook, p);
        formsteps::click(page(p), item);
    };
}
// For the buttons that sit on the notebook itself, outside its pages: OK, Cancel and "all curves".
Step clickBook(int16_t item) {
    return [item](QplForm*) { formsteps::click(getCurveFilterBook(), item); };
}
Step typeText(int16_t p, int16_t item, const std::string& text) {
    return [p, item, text](QplForm*) {
        turnNotebookPage(getCurveFilterBook(), filterbookitem::notebook, p);
        formsteps::typeInto(page(p), item, text);
    };
}
// Reads without turning the page, so the page in front stays as it is. The string is written
// through a pointer while the script runs and must outlive the run.
Step read(int16_t p, int16_t item, std::string* into) {
    return [p, item, into](QplForm*) { *into = formsteps::fieldText(page(p), item); };
}
// Esc leaves the dialog as Cancel does, and run() then returns 0.
Step esc() {
    return [](QplForm*) { win::test::queueKey(win::vk::esc); };
}
Step ok() { return clickBook(filterbookitem::ok); }

// Fixture with three curves over one small store. A test adjusts the curves, plays a script
// through run() and then looks at the flags and the record of each curve. A curve's filter is in
// two parts: filterFlags says what is on, the record holds the numbers.
class CurveFilterDialog : public ChartUndoTest {
protected:
    // The base class has to build the chart before useRows() can fill it. Five rows are just
    // enough, as four points are refused.
    void SetUp() override {
        ChartUndoTest::SetUp();
        useRows(5, 0.5);
    }
    // The chart's store replaced by `rows` rows: X (column 1) 0, step, 2
    // step, ..., Y (columns 2 and 3) two sines; every curve delivered all
    // rows and offers the filter.
    void useRows(int32_t rows, double step) {
        ChartDataStore& store = chart->dataStore;
        freeMatrix(store.cells);
        store.rows = rows;
        store.columns = 3;
        // One row and one column more than the data, because both count from 1.
        store.cells = static_cast<double**>(allocMatrix(rows + 1, 4, sizeof(double)));
        store.cells[0][1] = 2;
        store.cells[0][2] = store.cells[0][3] = 1;
        for (int32_t r = 1; r <= rows; ++r) {
            // Starts at 0: with a step of 0.5 the rows hold 0, 0.5, 1 and so on.
            store.cells[r][1] = (r - 1) * step;
            store.cells[r][2] = std::sin(r * 0.7);
            store.cells[r][3] = std::cos(r * 0.3);
        }
        for (int n = 1; n <= 3; ++n) {
            // The dialog goes by this count of delivered points, so it has to follow the number of
            // rows.
            chart->slots[n].workValue = rows;
            chart->slots[n].legendSymbolWord |= kFilterOffered;
            chart->slots[n].yAxis = 4;
            chart->slots[n].xAxis = 1;
            chart->slots[n].xColumn = 1;
            // Only two Y columns serve three curves: curve 1 takes column 2, curve 2 column 3, and
            // curve 3 column 2 again.
            chart->slots[n].yColumn = n == 3 ? 2 : n + 1;
        }
    }
    // Gives 1 when the dialog ended with OK, 0 when it was cancelled or never opened because the
    // curve was refused.
    int16_t run(int16_t curveId, std::vector<Step> steps) {
        return runScripted(std::move(steps), [&] { return editCurveFilter(frame, chart, curveId); });
    }
    ChartCurve& curve(int n) { return chart->slots[n]; }
    // A low-pass filter of its own for curve n.
    void giveFilter(int n, double edge) {
        // Meant for a curve that has no record yet, since the pointer is simply overwritten.
        // Record and flags are set together, because a record without a kind bit would not count
        // as a switched-on filter.
        ChartCurve& c = curve(n);
        c.filter = static_cast<CurveFilter*>(allocMem(sizeof(CurveFilter)));
        auto* r = reinterpret_cast<FilterRecord*>(c.filter);
        initFilterRecord(r, 1.0);
        r->lowPassEdge = edge;
        // The transform length that belongs to the fixture's five rows, 5 rounded up to a power of
        // two.
        r->transformLength = 8;
        c.filterFlags = fo::lowPass | fo::useFactors;
    }
    // Null for a curve without a filter, so a test has to check it before reading fields.
    const FilterRecord* record(int n) { return reinterpret_cast<const FilterRecord*>(curve(n).filter); }
};

TEST_F(CurveFilterDialog, RefusesCurvesWhoseValuesCannotBeFiltered) {
    struct Case {
        const char* name;
        int32_t points;   // the curve's last point count
        int32_t emptyRow; // a row whose Y cell is emptied, 0 none
        bool equalX;      // X rows 1 and 2 equal
        StringId message;
        std::vector<std::string> args;
    };
    // The first case keeps five rows in the store and lowers only the delivered count to 4. The
    // empty cell is tried in the first and the last row, so a check that stops short at either end
    // is noticed.
    const Case cases[] = {
        {"four values", 4, 0, false, ids::analysis::tooFewPoints, {"2", "4"}},
        {"an empty Y cell in the last row", 5, 5, false, ids::analysis::emptyChartCell, {}},
        {"an empty Y cell in the first row", 5, 1, false, ids::analysis::emptyChartCell, {}},
        {"X rows 1 and 2 equal", 5, 0, true, ids::analysis::constantSpectrumColumn, {"1"}},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh chart, so an emptied cell or changed flag does not reach
        // the next one.
        restart();
        useRows(5, 0.5);
        curve(1).workValue = c.points;
        // These are bits a new filter would start without. With them set, the comparison below
        // also shows that a refused curve keeps its flags.
        curve(1).filterFlags = fo::truncateToPowerOfTwo | fo::cosineWindow;
        // Column 2 is the Y column of curve 1.
        if (c.emptyRow) chart->dataStore.cells[c.emptyRow][2] = kMissingValue;
        if (c.equalX) chart->dataStore.cells[2][1] = chart->dataStore.cells[1][1];
        clearShownMessages();
        const Bytes before = bytes();
        // The script is empty because no dialog opens: the refusal is the message and the 0.
        EXPECT_EQ(run(partid::firstCurve, {}), 0) << c.name;
        ASSERT_EQ(shownMessageIds(), std::vector<StringId>{c.message}) << c.name;
        EXPECT_EQ(shownMessages()[0].args, c.args) << c.name;
        EXPECT_EQ(firstDifference(bytes(), before), -1) << c.name;
        EXPECT_EQ(undoEntries(), 0) << c.name;
    }
}

TEST_F(CurveFilterDialog, TransformLengthIsThePowerOfTwoOfThePoints) {
    struct Case {
        int32_t points;
        bool truncate;
        int32_t length;
    };
    // Normally the length is the next power of two at or above the points, 5 to 8 and 9 to 16.
    // With the truncate bit it is the one at or below, 5 to 4. An exact power stays: 8 remains 8.
    const Case cases[] = {{5, false, 8}, {5, true, 4}, {8, true, 8}, {9, false, 16}};
    for (const Case& c : cases) {
        restart();
        useRows(c.points, 0.5);
        // The flag is set without a record, so the dialog treats this as a new filter but still
        // takes the bit into account when it chooses the length.
        curve(1).filterFlags = c.truncate ? fo::truncateToPowerOfTwo : 0;
        // A filter kind must be switched on before OK. With every kind off there would be no
        // record to look at.
        ASSERT_EQ(run(partid::firstCurve, {click(fp::edges, ei::lowPass), ok()}), 1) << c.points;
        ASSERT_NE(record(1), nullptr);
        EXPECT_EQ(record(1)->transformLength, c.length) << c.points << " " << c.truncate;
        EXPECT_EQ(curve(1).filterFlags & fo::truncateToPowerOfTwo, 0u) << "the length is chosen anew";
        EXPECT_EQ(curve(1).filterFlags & fo::kindMask, fo::lowPass);
        EXPECT_NE(curve(1).filterFlags & fo::useFactors, 0u) << "a new record uses its factors";
    }
}

TEST_F(CurveFilterDialog, NewFilterStartsAtAQuarterOfTheSamplingFrequency) {
    struct Case {
        const char* name;
        int32_t xColumn;
        bool periods;
        const char *edge, *bandLow, *width, *passFactor;
    };
    // The edge is a quarter of 1 / step. Row numbers are 1 apart, which gives 0.25, or 1 / 0.25 =
    // 4 as a period. X values 0.5 apart have a sampling frequency of 2, which gives 0.5.
    const Case cases[] = {
        {"row numbers, frequencies", 0, false, "0.25", "0.25", "1", "1"},
        {"row numbers, periods", 0, true, "4", "4", "1", "1"},
        {"X values 0.5 apart", 1, false, "0.5", "0.5", "1", "1"},
    };
    for (const Case& c : cases) {
        restart();
        useRows(6, 0.5);
        // Set after useRows(), which puts every curve on X column 1. Column 0 means row numbers,
        // so the 0.5 spacing in the store no longer matters.
        curve(1).xColumn = c.xColumn;
        curve(1).filterFlags = c.periods ? fo::periodUnits : 0;
        std::string edge, high, bandLow, width, passFactor, stopFactor;
        bool periodsOn = false;
        // Nothing is switched on: the defaults are in the fields even while their kinds are off.
        // Esc ends the run, hence the result 0.
        ASSERT_EQ(run(partid::firstCurve,
                      {read(fp::edges, ei::lowEdge, &edge), read(fp::edges, ei::highEdge, &high),
                       read(fp::passBands, kPassBandItems[2].low, &bandLow),
                       read(fp::stopBands, kStopBandItems[4].width, &width),
                       read(fp::passBands, kPassBandItems[0].factor, &passFactor),
                       read(fp::stopBands, kStopBandItems[0].factor, &stopFactor),
                       [&](QplForm*) { periodsOn = isFormItemChecked(page(fp::units), ui::periods) != 0; }, esc()}),
                  0)
            << c.name;
        EXPECT_EQ(edge, c.edge) << c.name;
        EXPECT_EQ(high, c.edge) << c.name;
        EXPECT_EQ(bandLow, c.bandLow) << c.name;
        EXPECT_EQ(width, c.width) << c.name;
        EXPECT_EQ(passFactor, c.passFactor) << c.name;
        // Pass bands start with factor 1 and stop bands with factor 0.
        EXPECT_EQ(stopFactor, "0") << c.name;
        EXPECT_EQ(periodsOn, c.periods) << c.name;
    }
}

// Step 1 and L = 8: frequencies lie between 1/8 and 1/2, periods between 2
// and 8.
TEST_F(CurveFilterDialog, UnitsSwitchedTwiceKeepWhatTheTransformCanRepresent) {
    useRows(6, 1.0);
    struct Case {
        const char* typed;
        const char* period;
        const char* back;
    };
    // 5 lies above 1/2, so it becomes 0.5, period 2. 0.01 lies below 1/8 and becomes 0.125, period
    // 8. 0.2 is in range and goes to 5 and back unchanged. Text that is no number ends at the
    // lowest frequency, like 0.01.
    const Case cases[] = {{"5", "2", "0.5"}, {"0.01", "8", "0.125"}, {"0.2", "5", "0.2"}, {"abc", "8", "0.125"}};
    for (const Case& c : cases) {
        std::string typed, period, back, unchanged;
        // The value is read right after typing and again after each click on the units, which
        // shows that the limits are applied at the switch and not while typing. Esc leaves the
        // curve as it was, so the next case needs no restart.
        EXPECT_EQ(run(partid::firstCurve, {click(fp::edges, ei::lowPass), typeText(fp::edges, ei::lowEdge, c.typed),
                                           read(fp::edges, ei::lowEdge, &typed), click(fp::units, ui::periods),
                                           read(fp::edges, ei::lowEdge, &period), click(fp::units, ui::periods),
                                           read(fp::edges, ei::lowEdge, &unchanged), click(fp::units, ui::frequencies),
                                           read(fp::edges, ei::lowEdge, &back), esc()}),
                  0);
        EXPECT_EQ(typed, c.typed);
        EXPECT_EQ(period, c.period) << c.typed;
        EXPECT_EQ(unchanged, c.period) << "the radio button already on changes nothing";
        EXPECT_EQ(back, c.back) << c.typed;
    }
}

// Every field lands in its own place of the record, in the units shown.
TEST_F(CurveFilterDialog, PagesWriteTheirFieldsAndSwitches) {
    // The order of the clicks matters. The switch of a band group enables the switches of its
    // bands, and a band's own switch enables its fields, so each is clicked before the fields
    // below it are typed. Distinct numbers in the fields show a value that lands in the wrong
    // place.
    ASSERT_EQ(
        run(partid::firstCurve,
            {click(fp::units, ui::detrend), click(fp::units, ui::triangularWindow), click(fp::edges, ei::highPass),
             typeText(fp::edges, ei::highEdge, "0.3"), typeText(fp::edges, ei::highWidth, "0.5"),
             typeText(fp::edges, ei::highFactor, "0.2"), click(fp::passBands, kPassBandsSwitch),
             click(fp::passBands, kPassBandItems[1].on), typeText(fp::passBands, kPassBandItems[1].low, "0.3"),
             typeText(fp::passBands, kPassBandItems[1].high, "0.4"),
             typeText(fp::passBands, kPassBandItems[1].width, "3"),
             typeText(fp::passBands, kPassBandItems[1].factor, "2"), click(fp::stopBands, kStopBandsSwitch),
             click(fp::stopBands, kStopBandItems[4].on), typeText(fp::stopBands, kStopBandItems[4].low, "0.6"),
             typeText(fp::stopBands, kStopBandItems[4].high, "0.7"),
             typeText(fp::stopBands, kStopBandItems[4].factor, "0.1"), ok()}),
        1);
    const uint32_t f = curve(1).filterFlags;
    // Low pass was not switched on and must be missing from the kinds, although its edge keeps a
    // default in the record.
    EXPECT_EQ(f & fo::kindMask, fo::highPass | fo::bandPass | fo::bandStop);
    EXPECT_EQ(f & fo::windowMask, fo::triangularWindow);
    EXPECT_NE(f & fo::detrendFirst, 0u);
    EXPECT_EQ(f & fo::periodUnits, 0u);
    const FilterRecord* r = record(1);
    ASSERT_NE(r, nullptr);
    EXPECT_DOUBLE_EQ(r->highPassEdge, 0.3);
    EXPECT_DOUBLE_EQ(r->highPassWidth, 1.0) << "a width of 1 or less is a sharp edge";
    EXPECT_DOUBLE_EQ(r->highPassFactor, 0.2);
    // Band 0 was not touched: switching on the group does not switch on its bands.
    EXPECT_EQ(r->passBands[0].enabled, 0);
    EXPECT_EQ(r->passBands[1].enabled, 1);
    EXPECT_DOUBLE_EQ(r->passBands[1].low, 0.3);
    EXPECT_DOUBLE_EQ(r->passBands[1].high, 0.4);
    EXPECT_DOUBLE_EQ(r->passBands[1].width, 3.0);
    EXPECT_DOUBLE_EQ(r->passBands[1].factor, 2.0);
    EXPECT_EQ(r->stopBands[4].enabled, 1);
    EXPECT_DOUBLE_EQ(r->stopBands[4].low, 0.6);
    EXPECT_DOUBLE_EQ(r->stopBands[4].high, 0.7);
    EXPECT_DOUBLE_EQ(r->stopBands[4].factor, 0.1);
    EXPECT_DOUBLE_EQ(r->lowPassEdge, 0.5) << "the default for X values 0.5 apart";
    // All the fields together make one undo entry.
    EXPECT_EQ(undoEntries(), 1);
    EXPECT_EQ(frontText(), ids::grapheditor::undoCurveSettings);

    // Opened again, the pages show the record and enable what is on.
    bool bandFieldOn = false, offBandFieldOn = true, lowEdgeOn = true;
    std::string high, low;
    ASSERT_EQ(
        run(partid::firstCurve, {read(fp::edges, ei::highEdge, &high), read(fp::passBands, kPassBandItems[1].low, &low),
                                 [&](QplForm*) {
                                     // The locals start with the opposite of what is expected, so
                                     // a step that did not run would fail the checks.
                                     bandFieldOn = formsteps::enabled(page(fp::passBands), kPassBandItems[1].high);
                                     offBandFieldOn = formsteps::enabled(page(fp::passBands), kPassBandItems[0].high);
                                     // Low pass is off in the stored filter, so its edge field has
                                     // to be disabled on opening.
                                     lowEdgeOn = formsteps::enabled(page(fp::edges), ei::lowEdge);
                                 },
                                 esc()}),
        0);
    EXPECT_EQ(high, "0.3");
    EXPECT_EQ(low, "0.3");
    EXPECT_TRUE(bandFieldOn);
    EXPECT_FALSE(offBandFieldOn);
    EXPECT_FALSE(lowEdgeOn);
}

TEST_F(CurveFilterDialog, BandsSwitchedOffTakeTheirBandsWithThem) {
    bool switchOn = true, switchChecked = true, fieldOn = true;
    // The group is switched on, one band in it is switched on, then the group is switched off
    // again. Low pass is turned on at the end so that OK leaves a record whose band can be
    // checked.
    ASSERT_EQ(
        run(partid::firstCurve, {click(fp::passBands, kPassBandsSwitch), click(fp::passBands, kPassBandItems[3].on),
                                 click(fp::passBands, kPassBandsSwitch),
                                 [&](QplForm*) {
                                     QplForm* p = page(fp::passBands);
                                     switchOn = formsteps::enabled(p, kPassBandItems[3].on);
                                     switchChecked = isFormItemChecked(p, kPassBandItems[3].on) != 0;
                                     fieldOn = formsteps::enabled(p, kPassBandItems[3].low);
                                 },
                                 click(fp::edges, ei::lowPass), ok()}),
        1);
    EXPECT_FALSE(switchOn);
    EXPECT_FALSE(switchChecked);
    EXPECT_FALSE(fieldOn);
    // The pass band kind is gone from the flags, and below the band itself is off in the record
    // too.
    EXPECT_EQ(curve(1).filterFlags & fo::kindMask, fo::lowPass);
    EXPECT_EQ(record(1)->passBands[3].enabled, 0);
}

TEST_F(CurveFilterDialog, EverySwitchOffFreesTheRecord) {
    giveFilter(1, 0.3);
    // A window function is no filter kind: left on, it does not keep the record.
    curve(1).filterFlags |= fo::cosineWindow;
    // The filter starts with low pass on, so this one click switches off its only kind.
    ASSERT_EQ(run(partid::firstCurve, {click(fp::edges, ei::lowPass), ok()}), 1);
    EXPECT_EQ(curve(1).filter, nullptr);
    EXPECT_EQ(curve(1).filterFlags & fo::kindMask, 0u);
    EXPECT_EQ(undoEntries(), 1);
    // The undo entry has to hold the record's contents and not just the flags, as the record
    // itself was freed.
    undoStep(frame);
    ASSERT_NE(curve(1).filter, nullptr) << "undo gives the record back";
    EXPECT_DOUBLE_EQ(record(1)->lowPassEdge, 0.3);
}

// With "all curves", the curves on the edited curve's Y axis that offer a
// filter and delivered enough points take it; the others keep their own,
// and one undo takes every copy back.
TEST_F(CurveFilterDialog, AllCurvesReachesOnlyTheCurvesOnTheSameAxis) {
    giveFilter(2, 0.4);
    // Curves 1 and 3 stay on Y axis 4, so curve 2 is the only one that should be passed over.
    curve(2).yAxis = 5;
    // Undo computes the curves again, so the state to compare with has to be a computed one as
    // well.
    compute();
    const Bytes before = bytes();
    // What the computation found (the counting double finds nothing):
    // three curves, each offering a filter; undo computes them again.
    chart->curveCount = 3;
    // The computation above does not leave the offer in place, and without it no curve would take
    // the copy.
    for (int n = 1; n <= 3; ++n) curve(n).legendSymbolWord |= kFilterOffered;
    ASSERT_EQ(run(partid::firstCurve, {click(fp::edges, ei::highPass), typeText(fp::edges, ei::highEdge, "0.35"),
                                       clickBook(filterbookitem::allCurves), ok()}),
              1);
    EXPECT_EQ(curve(1).filterFlags & fo::kindMask, fo::highPass);
    ASSERT_NE(record(3), nullptr) << "the curve on the same axis takes the filter";
    EXPECT_EQ(curve(3).filterFlags & fo::kindMask, fo::highPass);
    EXPECT_DOUBLE_EQ(record(3)->highPassEdge, 0.35);
    // A shared record would be changed or freed through one curve while the other still used it.
    EXPECT_NE(record(3), record(1)) << "each curve owns its record";
    ASSERT_NE(record(2), nullptr);
    EXPECT_EQ(curve(2).filterFlags & fo::kindMask, fo::lowPass) << "the curve on the other Y axis keeps its filter";
    EXPECT_DOUBLE_EQ(record(2)->lowPassEdge, 0.4);
    EXPECT_EQ(undoEntries(), 1);
    // Computed for the same reason as the first state, so that it matches what the redo leaves.
    compute();
    const Bytes after = bytes();
    undoStep(frame);
    EXPECT_EQ(firstDifference(bytes(), before), -1) << "the copies lie inside the undo step";
    redoStep(frame);
    EXPECT_EQ(firstDifference(bytes(), after), -1);
}

TEST_F(CurveFilterDialog, TemplateCurveAppliesToTheCurvesAndCannotUncheckAll) {
    // The template's settings are copied to the chart's curves, so the chart has to know that it
    // has three.
    chart->curveCount = 3;
    ChartCurve& model = chart->templateCurve; // with the columns of the first curve
    model.workValue = 5;
    model.xColumn = 1;
    model.yColumn = 2;
    model.xAxis = 1;
    model.yAxis = 4;
    // One point below the minimum of five. Curves 1 and 2 keep their five from the fixture.
    curve(3).workValue = 4; // too few points to take a filter
    bool allChecked = false, allEnabled = true;
    // Curve id 0 stands for the template curve. The script does not click "all curves": the switch
    // is already on and disabled, so OK copies in any case.
    ASSERT_EQ(run(0, {[&](QplForm*) {
                          allChecked = isFormItemChecked(getCurveFilterBook(), filterbookitem::allCurves) != 0;
                          allEnabled = formsteps::enabled(getCurveFilterBook(), filterbookitem::allCurves);
                      },
                      click(fp::edges, ei::lowPass), ok()}),
              1);
    EXPECT_TRUE(allChecked);
    EXPECT_FALSE(allEnabled);
    EXPECT_EQ(chart->templateCurve.filterFlags & fo::kindMask, fo::lowPass);
    EXPECT_EQ(curve(1).filterFlags & fo::kindMask, fo::lowPass);
    EXPECT_EQ(curve(2).filterFlags & fo::kindMask, fo::lowPass);
    // The curve with too few points is passed over silently, and the others still get the filter.
    EXPECT_EQ(curve(3).filter, nullptr);
    EXPECT_EQ(undoEntries(), 1);
}

// Cancel writes nothing, not even the bits a new filter starts without;
// OK is one step that undo takes back byte for byte.
TEST_F(CurveFilterDialog, KeepsTheDialogRule) {
    // Flags without a record: opening the dialog prepares a new filter without these bits, and
    // Cancel must not let that reach the curve.
    curve(1).filterFlags = fo::truncateToPowerOfTwo | fo::parabolicWindow;
    // The first function is the run that ends without OK, the second the one that ends with it.
    expectDialogRule(
        frame, chart,
        [&] {
            return run(partid::firstCurve, {click(fp::edges, ei::lowPass), esc()});
        },
        [&] {
            return run(partid::firstCurve, {click(fp::edges, ei::lowPass), ok()});
        });
    // The same rule when no filter kind is on and only the units change. This time the Cancel
    // button closes the dialog, where the pair above used Esc.
    expectDialogRule(
        frame, chart,
        [&] {
            return run(partid::firstCurve, {click(fp::units, ui::periods), clickBook(filterbookitem::cancel)});
        },
        [&] {
            return run(partid::firstCurve, {click(fp::units, ui::periods), ok()});
        });
}

TEST_F(CurveFilterDialog, NotebookOpensOnThePageLastUsed) {
    // -1 is no page, so the check fails if no page id matches the top page.
    int16_t shown = -1;
    // The page is remembered even though this run is cancelled.
    EXPECT_EQ(run(partid::firstCurve, {turnTo(fp::stopBands), clickBook(filterbookitem::cancel)}), 0);
    EXPECT_EQ(run(partid::firstCurve, {[&](QplForm*) {
                                           win::Hwnd h = formItemWindow(getCurveFilterBook(), filterbookitem::notebook);
                                           // The notebook answers with the id of the top page, not
                                           // its position, so the loop compares it with the id at
                                           // each of the four positions.
                                           const win::MsgResult top = win::sendMessage(h, win::bkm::queryTopPage, 0, 0);
                                           for (int16_t i = 0; i < 4; ++i)
                                               if (win::sendMessage(h, win::bkm::queryPageId, i, 0) == top) shown = i;
                                       },
                                       esc()}),
              0);
    EXPECT_EQ(shown, fp::stopBands) << "shown " << shown;
    // The page last used outlives the dialog. This run leaves the units page behind, so the stop
    // bands page does not carry over to a later test.
    EXPECT_EQ(run(partid::firstCurve, {turnTo(fp::units), esc()}), 0);
}

// The filter bit of a curve part opens the dialog through the part editors.
TEST_F(CurveFilterDialog, TheFilterBitOfACurvePartOpensIt) {
    setChartPartEditors(nullptr);
    EXPECT_TRUE(offersChartElement(frame, chart, partid::firstCurve, partclass::curve, 0x40000));
    // Goes through editChartElement instead of run(), so that the way from the part class and the
    // bit to the dialog is covered as well.
    ASSERT_EQ(
        runScripted({click(fp::edges, ei::lowPass), ok()},
                    [&] { return editChartElement(frame, chart, partid::firstCurve, partclass::curve, 0x40000); }),
        1);
    EXPECT_EQ(curve(1).filterFlags & fo::kindMask, fo::lowPass);
    EXPECT_EQ(undoEntries(), 1);
}

} // namespace
} // namespace curvefilterdialog_test

// The option dialogs of FFT spectra, maximum-entropy spectra and
// periodograms played in a graph window that keeps undo: what the items
// store in the template curve, the least order and step count, the range a
// periodogram's data offer and its change of units, the clamped factors,
// too few rows, a change of units asking for a new X scale, and OK as one
// undo step while Cancel writes nothing.
#include "chart/dialogs/spectrumoptions.h"

#include <cmath>
#include <string>
#include <vector>

#include "chart/layout/chartnames.h"
#include "chart/layout/filteroptions.h"
#include "chart/model/chartrequests.h"
#include "framework/base/missingvalue.h"
#include "resources/stringids.h"
#include "tests/chart/dialogs/chartundo_fixture.h"
#include "tests/chart/dialogs/dialogrule.h"
#include "tests/table/window/formsteps.h"
#include "tests/views/dialog_fixture.h"

namespace spectrumoptions_test {
namespace {

using Step = std::function<void(QplForm*)>;
namespace fi = fftspectrumitem;
namespace mi = memspectrumitem;
namespace li = lombitem;

constexpr uint32_t kFftKind = 0x40000;
constexpr uint32_t kMemKind = 0x80000;
constexpr uint32_t kPeriodogramKind = 0x2000000;

Step click(int16_t item) {
    return [item](QplForm* f) { formsteps::click(f, item); };
}
// The text is copied into the closure, because the caller's string is often a temporary that is
// gone by the time the step runs.
Step typeText(int16_t item, const std::string& text) {
    return [item, text](QplForm* f) { formsteps::typeInto(f, item, text); };
}
Step esc() {
    return [](QplForm*) { win::test::queueKey(win::vk::esc); };
}

class SpectrumOptions : public ChartUndoTest {
protected:
    // The chart's store replaced by `rows` rows: X (type 2) 0, step, 2 step,
    // ... and Y (type 1) a sine; `emptyY` rows hold no value.
    void useRows(int32_t rows, double step, std::vector<int32_t> emptyY = {}) {
        // The old matrix is freed before its pointer is overwritten. Row 0 holds the column types
        // and columns count from 1, so the size is rows + 1 by 4. useRows(8, 0.5) gives X from 0
        // to 3.5 in rows 1 to 8.
        ChartDataStore& store = chart->dataStore;
        freeMatrix(store.cells);
        store.rows = rows;
        store.columns = 3;
        store.cells = static_cast<double**>(allocMatrix(rows + 1, 4, sizeof(double)));
        store.cells[0][1] = 2;
        store.cells[0][2] = store.cells[0][3] = 1;
        for (int32_t r = 1; r <= rows; ++r) {
            store.cells[r][1] = (r - 1) * step;
            store.cells[r][2] = std::sin(r * 0.7);
            store.cells[r][3] = r;
        }
        // This has to follow the fill, which would otherwise overwrite the missing values. X keeps
        // its number in such a row, so only the Y half of the pair is empty.
        for (int32_t r : emptyY) store.cells[r][2] = kMissingValue;
    }
    int16_t runFft(std::vector<Step> steps) {
        return runScripted(std::move(steps),
                           [&] { return editFftSpectrumOptions(chart, frame, &chart->templateCurve); });
    }
    int16_t runMem(std::vector<Step> steps) {
        return runScripted(std::move(steps),
                           [&] { return editMemSpectrumOptions(chart, frame, &chart->templateCurve); });
    }
    int16_t runLomb(std::vector<Step> steps) {
        return runScripted(std::move(steps), [&] { return editLombOptions(chart, frame, &chart->templateCurve); });
    }
    uint32_t options() const { return chart->templateCurve.filterFlags; }
};

TEST_F(SpectrumOptions, FftItemsStoreTheirBits) {
    namespace fo = filteropt;
    struct Case {
        const char* name;
        uint32_t before;
        std::vector<Step> steps;
        uint32_t after; // the bits the dialog edits
    };
    // lowPass shares the word but is not in this mask, so it is checked on its own: a dialog that
    // rewrote the whole word would lose it.
    const uint32_t edited = fo::truncateToPowerOfTwo | fo::windowMask | fo::periodUnits | fo::powerSpectrum |
                            fo::detrendFirst | fo::normalizeToMaximum;
    // The windows exclude one another, so picking triangular must drop the cosine bit. The last
    // case clicks the opposite choice for each bit it starts with and so ends at 0.
    const Case cases[] = {
        {"unchanged", fo::parabolicWindow | fo::detrendFirst, {}, fo::parabolicWindow | fo::detrendFirst},
        {"every switch on",
         0,
         {click(fi::truncateLength), click(fi::cosineWindow), click(fi::periods), click(fi::powerSpectrum),
          click(fi::detrend), click(fi::normalize)},
         fo::truncateToPowerOfTwo | fo::cosineWindow | fo::periodUnits | fo::powerSpectrum | fo::detrendFirst |
             fo::normalizeToMaximum},
        {"triangular window", fo::cosineWindow, {click(fi::triangularWindow)}, fo::triangularWindow},
        {"no window and padded",
         fo::truncateToPowerOfTwo | fo::parabolicWindow | fo::periodUnits,
         {click(fi::noWindow), click(fi::padLength), click(fi::frequencies)},
         0},
    };
    for (const Case& c : cases) {
        restart();
        chart->kindFlags = kFftKind;
        chart->templateCurve.filterFlags = c.before | fo::lowPass; // a bit the dialog keeps
        // Cleared first, so that a set bit after the run can only come from this dialog.
        chart->stateFlags &= ~chartstate::rescaleX;
        std::vector<Step> steps = c.steps;
        steps.push_back(click(fi::ok));
        ASSERT_EQ(runFft(steps), 1) << c.name;
        EXPECT_EQ(options() & edited, c.after) << c.name << std::hex << " " << options();
        EXPECT_NE(options() & fo::lowPass, 0u) << c.name;
        // OK without a change records no step.
        const bool changed = ((c.before ^ c.after) & edited) != 0;
        EXPECT_EQ(undoEntries(), changed ? 1 : 0) << c.name;
        if (changed) EXPECT_EQ(frontText(), ids::grapheditor::undoCurveSettings) << c.name;
        // A change in either direction asks for a new scale: the second case turns periods on, the
        // last turns them off, and both expect the bit. The triangular case leaves the units alone
        // and expects none.
        const bool unitsChanged = ((c.before ^ c.after) & fo::periodUnits) != 0;
        EXPECT_EQ((chart->stateFlags & chartstate::rescaleX) != 0, unitsChanged) << c.name;
    }
}

// Order 1 and 5 steps lie below the least values, so the first OK raises them to 2 and 10 and
// keeps the form open. The second OK stores them, along with the clicks made in between.
TEST_F(SpectrumOptions, MemOrderAndStepsAreRaisedBeforeOk) {
    chart->kindFlags = kMemKind;
    setMemOrder(&chart->templateCurve, 1);
    setMemSteps(&chart->templateCurve, 5);
    std::string order, steps;
    bool stayed = false;
    const int16_t result = runMem({click(mi::ok),
                                   [&](QplForm* f) {
                                       stayed = true;
                                       order = formsteps::fieldText(f, mi::order);
                                       steps = formsteps::fieldText(f, mi::steps);
                                   },
                                   click(mi::periods), click(mi::normalize), click(mi::ok)});
    ASSERT_EQ(result, 1);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(order, "2");
    EXPECT_EQ(steps, "10");
    EXPECT_EQ(getMemOrder(&chart->templateCurve), 2);
    EXPECT_EQ(getMemSteps(&chart->templateCurve), 10);
    EXPECT_NE(options() & filteropt::periodUnits, 0u);
    EXPECT_NE(options() & filteropt::normalizeToMaximum, 0u);
    EXPECT_NE(chart->stateFlags & chartstate::rescaleX, 0u);
    EXPECT_EQ(undoEntries(), 1);

    // Typed values above the least are stored as typed.
    restart();
    chart->kindFlags = kMemKind;
    ASSERT_EQ(runMem({typeText(mi::order, "12"), typeText(mi::steps, "400"), click(mi::ok)}), 1);
    EXPECT_EQ(getMemOrder(&chart->templateCurve), 12);
    EXPECT_EQ(getMemSteps(&chart->templateCurve), 400);
    EXPECT_EQ(chart->stateFlags & chartstate::rescaleX, 0u);
}

TEST_F(SpectrumOptions, PeriodogramOffersTheRangeOfItsData) {
    // Eight rows at 0.5 span 3.5, so the lowest frequency is 1 / 3.5 = 0.285714 and the highest 1
    // / (2 x 0.5) = 1. The dialog is expected to show these as its limits.
    useRows(8, 0.5);
    chart->kindFlags = kPeriodogramKind;
    // The last computation was not a periodogram, so the dialog offers starting values: factor 1,
    // the upper limit as the highest frequency, and significance lines on.
    chart->previousKindFlags = 0;
    std::string lower, upper, highest, factor, lowerP, upperP, highestP;
    bool lines = false;
    const int16_t result = runLomb({[&](QplForm* f) {
                                        lower = trimmedItemText(f, li::lowerLimit);
                                        upper = trimmedItemText(f, li::upperLimit);
                                        highest = formsteps::fieldText(f, li::highest);
                                        factor = formsteps::fieldText(f, li::oversampling);
                                        lines = isFormItemChecked(f, li::significanceLines) != 0;
                                    },
                                    typeText(li::highest, "0.5"), click(li::periods),
                                    [&](QplForm* f) {
                                        // Switching to periods inverts the limits, and they change
                                        // places: 1 / 1 = 1 becomes the lower and 1 / 0.285714 =
                                        // 3.5 the upper. The 0.5 typed as a frequency now shows as
                                        // 1 / 0.5 = 2.
                                        lowerP = trimmedItemText(f, li::lowerLimit);
                                        upperP = trimmedItemText(f, li::upperLimit);
                                        highestP = formsteps::fieldText(f, li::highest);
                                    },
                                    click(li::ok)});
    ASSERT_EQ(result, 1);
    EXPECT_EQ(lower, "0.285714"); // 1 / 3.5
    EXPECT_EQ(upper, "1");
    EXPECT_EQ(highest, "1");
    EXPECT_EQ(factor, "1");
    EXPECT_TRUE(lines);
    EXPECT_EQ(lowerP, "1");
    EXPECT_EQ(upperP, "3.5");
    EXPECT_EQ(highestP, "2");
    // The curve holds a frequency whatever units are shown: the field reads 2 at OK, yet 0.5 is
    // stored.
    EXPECT_DOUBLE_EQ(getLombHighest(&chart->templateCurve), 0.5);
    EXPECT_NE(options() & filteropt::periodUnits, 0u);
    EXPECT_NE(chart->stateFlags & chartstate::rescaleX, 0u);
    EXPECT_EQ(undoEntries(), 1);
}

TEST_F(SpectrumOptions, PeriodogramClampsItsFactors) {
    struct Case {
        const char *factor, *highest;
        double storedFactor, storedHighest;
    };
    // The factor is held between 1 and 10, the highest frequency between the data's limits of
    // 0.285714 and 1. Each row goes beyond one bound and keeps its other value inside.
    const Case cases[] = {
        {"20", "0.7", 10.0, 0.7},
        {"0.5", "0.7", 1.0, 0.7},
        {"3", "5", 3.0, 1.0}, // above the highest frequency of the data
        {"3", "0.01", 3.0, 0.285714},
    };
    for (const Case& c : cases) {
        restart();
        useRows(8, 0.5);
        chart->kindFlags = kPeriodogramKind;
        std::string shownFactor;
        ASSERT_EQ(runLomb({typeText(li::oversampling, c.factor), typeText(li::highest, c.highest), click(li::ok)}), 1)
            << c.factor;
        EXPECT_DOUBLE_EQ(getLombOversampling(&chart->templateCurve), c.storedFactor) << c.factor;
        // EXPECT_DOUBLE_EQ allows only the last few bits to differ, so in the fourth row the
        // stored number must be the six-digit 0.285714 and not the full 1 / 3.5.
        EXPECT_DOUBLE_EQ(getLombHighest(&chart->templateCurve), c.storedHighest) << c.highest;
        EXPECT_EQ(chart->stateFlags & chartstate::rescaleX, 0u);
    }
    // A periodogram at its last computation shows what it stored.
    restart();
    useRows(8, 0.5);
    // With the periodogram bit in both flag words, the stored 4 and 0.75 are shown instead of the
    // starting values 1 and 1.
    chart->kindFlags = chart->previousKindFlags = kPeriodogramKind;
    setLombOversampling(&chart->templateCurve, 4);
    setLombHighest(&chart->templateCurve, 0.75);
    // The flag has the opposite sense of the item: set means lines off. The click checks the item,
    // and OK must then clear the bit.
    chart->templateCurve.filterFlags |= filteropt::noSignificanceLines;
    std::string factor, highest;
    ASSERT_EQ(runLomb({[&](QplForm* f) {
                           factor = formsteps::fieldText(f, li::oversampling);
                           highest = formsteps::fieldText(f, li::highest);
                       },
                       click(li::significanceLines), click(li::ok)}),
              1);
    EXPECT_EQ(factor, "4");
    EXPECT_EQ(highest, "0.75");
    EXPECT_EQ(options() & filteropt::noSignificanceLines, 0u);
    EXPECT_EQ(chart->valueBoxes[0].workWord, 1) << "significance lines turned on lay the legend out anew";
}

TEST_F(SpectrumOptions, PeriodogramOfTooFewRowsIsRefused) {
    struct Case {
        const char* name;
        int32_t rows;
        double step;
        std::vector<int32_t> emptyY;
    };
    // The first two cases leave seven usable rows, one short of the eight that other tests accept,
    // because an empty Y takes its row out of the count. The third has nine full rows, but a step
    // of 0 makes every X equal, and with no extent 1 / extent has no value.
    const Case cases[] = {
        {"seven rows", 7, 0.5, {}},
        {"eight rows, one empty", 8, 0.5, {4}},
        {"no extent", 9, 0.0, {}},
    };
    for (const Case& c : cases) {
        restart();
        useRows(c.rows, c.step, c.emptyY);
        chart->kindFlags = kPeriodogramKind;
        clearShownMessages();
        const Bytes before = bytes();
        EXPECT_EQ(runLomb({}), 0) << c.name;
        EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::analysis::noChartData}) << c.name;
        EXPECT_EQ(firstDifference(bytes(), before), -1) << c.name;
        EXPECT_EQ(undoEntries(), 0) << c.name;
    }
}

// Each dialog: Cancel (or Esc) writes nothing, OK is one undo step.
TEST_F(SpectrumOptions, EachDialogKeepsTheDialogRule) {
    // Both scripts make the same edit, and it must be a real change: OK without a change records
    // no step, so there would be no undo entry to check.
    chart->kindFlags = kFftKind;
    expectDialogRule(
        frame, chart,
        [&] {
            return runFft({click(fi::cosineWindow), click(fi::cancel)});
        },
        [&] {
            return runFft({click(fi::cosineWindow), click(fi::ok)});
        });
    restart();
    chart->kindFlags = kMemKind;
    // Both values are above the least, so the first OK closes the form, and 9 differs from the
    // stored 4, so OK has something to record.
    setMemOrder(&chart->templateCurve, 4);
    setMemSteps(&chart->templateCurve, 100);
    expectDialogRule(
        frame, chart,
        [&] {
            return runMem({typeText(mi::order, "9"), esc()});
        },
        [&] {
            return runMem({typeText(mi::order, "9"), click(mi::ok)});
        });
    restart();
    // With fewer than eight usable rows the dialog would be refused and neither script could make
    // its edit.
    useRows(8, 0.5);
    chart->kindFlags = kPeriodogramKind;
    expectDialogRule(
        frame, chart,
        [&] {
            return runLomb({typeText(li::oversampling, "3"), click(li::cancel)});
        },
        [&] {
            return runLomb({typeText(li::oversampling, "3"), click(li::ok)});
        });
}

// The spectrum request opens the dialog of the chart's kind.
TEST_F(SpectrumOptions, TheSpectrumRequestOpensTheDialogOfTheKind) {
    for (uint32_t kind : {kFftKind, kMemKind}) {
        restart();
        chart->kindFlags = kind;
        // With values below the least, the single click on OK would only raise them and leave the
        // form open.
        setMemOrder(&chart->templateCurve, 4);
        setMemSteps(&chart->templateCurve, 100);
        int16_t items = 0; // the FFT dialog's last item is 18, the other's 13
        const int16_t result = runScripted({[&](QplForm* f) {
                                               // The last item is read while the form is open. It
                                               // tells the two dialogs apart, and with it the step
                                               // picks the OK item of the form it was given.
                                               items = f->lastItem;
                                               formsteps::click(f, items == fi::normalize ? fi::ok : mi::ok);
                                           }},
                                           [&] { return editSpectrumOptions(chart, frame, &chart->templateCurve); });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(items, kind == kFftKind ? fi::normalize : mi::detrend);
    }
}

} // namespace
} // namespace spectrumoptions_test

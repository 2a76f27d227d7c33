// The dispatch of chart-part editors by their kind bit, the line of all
// curves, the picture-symbol sizing and the texts stored on parts.
#include "chart/dialogs/partdispatch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "chart/dialogs/settingsselector.h"
#include "graphics/styleentry.h"
#include "resources/stringids.h"
#include "tests/chart/dialogs/chartundo_fixture.h"
#include "tests/chart/dialogs/dialogrule.h"
#include "text/charstyle.h"

namespace {

constexpr int16_t kCurve1 = 22; // the part id of curve 1

// The calls are kept in order and in full, so a test can see a wrong editor as well as one that
// ran twice.
std::vector<int32_t> gEditors; // the kind bits of the editors that ran
int16_t gEditorAnswer = 1;

// These editors receive no kind when they are called, so the bit is built into the function: one
// instance for each entry of the table.
template <int32_t Bit>
int16_t recordEditor(QplWindow*, Chart*, int16_t) {
    gEditors.push_back(Bit);
    return gEditorAnswer;
}
// One function serves several kinds, so it records the kind it was passed. That also checks that
// the dispatcher hands the bit on unchanged.
int16_t recordAttribute(QplWindow*, Chart*, int16_t, int16_t, int32_t kind) {
    gEditors.push_back(kind);
    return gEditorAnswer;
}
// The settings pages come from a table of their own and are reached by kind 0x80.
int16_t recordSettings(QplWindow*, Chart*, int16_t) {
    gEditors.push_back(0x80);
    return gEditorAnswer;
}

// The line dialog: sets the width and the switch as the test says.
int16_t gLineWidth = 0;
// Nonzero packs line mode 1 into the answer, zero packs mode 0.
int16_t gSwitchOn = 0;
int gLineDialogs = 0;
int16_t gSwitchOffered = -1;
// The record is overwritten even when the answer is 0. A caller that used a cancelled dialog's
// record would therefore show a change in the tests of Cancel.
int16_t answerLine(QplWindow*, LineStyleEntry* line, int16_t switchOffered) {
    ++gLineDialogs;
    gSwitchOffered = switchOffered;
    line->width = gLineWidth;
    line->packed = linebits::pack(1, 2, 3, gSwitchOn ? 1 : 0);
    return gEditorAnswer;
}

// The placement panel: records what it was given and answers.
int gPlacements = 0;
int16_t gPresetSeen = 0, gPlacementAnswer = 0;
// The preset goes both ways: the panel reads the flags for the curve's present mode and writes its
// choice back. The percentage is 40 whatever the choice, which shows when the caller uses it and
// when it does not.
int16_t answerPlacement(int16_t* preset, int16_t*, int16_t* a, int16_t* b, int16_t* percent) {
    ++gPlacements;
    gPresetSeen = *preset;
    *preset = gPlacementAnswer;
    *a = 1;
    *b = 0;
    *percent = 40;
    return gEditorAnswer;
}

constexpr ChartPartEditors kRecordedEditors{
    .editPartAttribute = recordAttribute,
    .valueLabels = recordEditor<0x100>,
    .axisNotebook = recordEditor<0x200>,
    .chartTitles = recordEditor<0x400>,
    .resultTable = recordEditor<0x20000>,
    .curveFilter = recordEditor<0x40000>,
    .curveFit = recordEditor<0x80000>,
    .joinAxis = recordEditor<0x400000>,
    .curveRange = recordEditor<0x800000>,
    .curveRangeAlt = recordEditor<0x1000000>,
    .curveSmoothing = recordEditor<0x2000000>,
    .curveArea = recordEditor<0x4000000>,
    .removeJoinedAxis = recordEditor<0x10000000>,
    .editLine = answerLine,
    .editPlacement = answerPlacement,
};
// The other pages stay null. The test curve is set up so that kind 0x80 leads to the line page.
constexpr ChartSettingsPages kRecordedPages{.linePage = recordSettings};

class PartDispatch : public ChartUndoTest {
protected:
    void SetUp() override {
        ChartUndoTest::SetUp();
        setChartPartEditors(&kRecordedEditors);
        setChartSettingsPages(&kRecordedPages);
        // A plain assignment, which also clears the line switch bits. Tests that need the switch
        // set 0x10000000 themselves.
        chart->slots[1].options5 = settingsbit::lineFamily;
        gEditors.clear();
        gEditorAnswer = 1;
        gLineDialogs = gPlacements = 0;
        gSwitchOffered = -1;
    }
    void TearDown() override {
        setChartPartEditors(nullptr);
        setChartSettingsPages(nullptr);
        ChartUndoTest::TearDown();
    }
};

TEST_F(PartDispatch, EachKindBitRunsItsEditorAndOthersGiveOne) {
    // Of these 21 bits, twelve have an editor of their own in the table, 0x80 goes to the settings
    // page, and the other eight share the attribute editor.
    const int32_t editors[] = {0x1,      0x2,      0x4,       0x8,       0x10,      0x80,      0x100,
                               0x200,    0x400,    0x8000,    0x10000,   0x20000,   0x40000,   0x80000,
                               0x400000, 0x800000, 0x1000000, 0x2000000, 0x4000000, 0x8000000, 0x10000000};
    // Both answers are tried to show that the editor's result is passed through and not replaced
    // by a fixed 1.
    for (int16_t answer : {int16_t(1), int16_t(0)}) {
        gEditorAnswer = answer;
        for (int32_t bit : editors) {
            gEditors.clear();
            EXPECT_EQ(editChartElement(frame, chart, kCurve1, partclass::curve, bit), answer) << std::hex << bit;
            EXPECT_EQ(gEditors, std::vector<int32_t>{bit}) << std::hex << bit;
        }
    }
    // No bit, several bits, an unlisted bit: nothing opens, the answer is 1.
    for (int32_t kind : {0, 0x80 | 0x200, 0x20000000, 0x20, 0x800}) {
        gEditors.clear();
        // The kind is matched as a whole value: 0x80 and 0x200 each have an editor, yet 0x280
        // opens neither.
        EXPECT_EQ(editChartElement(frame, chart, kCurve1, partclass::curve, kind), 1) << std::hex << kind;
        EXPECT_TRUE(gEditors.empty()) << std::hex << kind;
    }
    EXPECT_EQ(undoEntries(), 0);
}

// A listed bit without an editor gives 0, whereas an unlisted one gives 1, so callers can tell the
// two apart.
TEST_F(PartDispatch, EditorsNotBuiltYetAnswerZero) {
    static constexpr ChartSettingsPages kNoPages{};
    setChartPartEditors(nullptr);
    setChartSettingsPages(&kNoPages);
    for (int32_t bit : {0x1, 0x80, 0x200, 0x40000, 0x10000000})
        EXPECT_EQ(editChartElement(frame, chart, kCurve1, partclass::curve, bit), 0) << std::hex << bit;
}

// The results table of a curve part asks the next computation for the
// curve's values (id 0 for every curve), and records no undo step.
TEST_F(PartDispatch, TheResultsTableOfACurvePartAsksTheNextComputation) {
    // Without the recording table the program's own handling of 0x20000 runs.
    setChartPartEditors(nullptr);
    constexpr uint32_t kCopyToResultTable = 0x1000000; // ChartCurve::options5
    for (int16_t id : {int16_t(kCurve1 + 1), int16_t(0)}) {
        // A new start for each round, so the flag and the marks have to come from this call and
        // not from the one before.
        restart();
        ASSERT_EQ(editChartElement(frame, chart, id, partclass::curve, 0x20000), 1) << id;
        EXPECT_NE(chart->stateFlags & chartstate::resultsToTable, 0u) << id;
        // The id 23 marks curve 2 alone and leaves slots[1] and the template clear; the id 0 marks
        // them all. The slot of curve 2 is marked in both rounds.
        EXPECT_EQ((chart->slots[1].options5 & kCopyToResultTable) != 0, id == 0) << id;
        EXPECT_NE(chart->slots[2].options5 & kCopyToResultTable, 0u) << id;
        EXPECT_EQ((chart->templateCurve.options5 & kCopyToResultTable) != 0, id == 0) << id;
        EXPECT_EQ(undoEntries(), 0) << id;
    }
    EXPECT_TRUE(offersChartElement(frame, chart, kCurve1, partclass::curve, 0x20000));
}

TEST_F(PartDispatch, SymbolSizingOnAnAxisPartGivesZeroWithoutPanel) {
    for (int16_t id : {30101, 30104, 5}) EXPECT_EQ(editChartElement(frame, chart, id, partclass::axis, 0x40), 0) << id;
    // The part is refused before the panel opens.
    EXPECT_EQ(gPlacements, 0);
    EXPECT_EQ(undoEntries(), 0);
}

TEST_F(PartDispatch, SymbolSizingStoresTheModeOfThePanelAnswer) {
    struct Case {
        uint16_t mode;   // the curve's mode before
        bool swapped;    // the chart's swapped axes
        int16_t preset;  // what the panel is given
        int16_t answer;  // what it answers
        uint16_t stored; // the mode stored
        int16_t percent; // the percentage stored
    };
    // The preset follows the curve: mode 4 gives 0x1, or 0x2 with swapped axes, mode 8 gives 0x10,
    // modes 0 and 2 give 0x4. Swapped axes also turn 0x20 into 0x40. On the way back 0x1 and 0x2
    // store mode 4, 0x4 stores 2, and 0x10 stores 8 | 0x10 = 0x18. In these rows the panel's 40 is
    // stored for 0x10 alone; the others keep 100.
    const Case cases[] = {
        {4, false, 0x1 | 0x80 | 0x20, 0x1, 4, 100},         {4, true, 0x2 | 0x80 | 0x40, 0x2, 4, 100},
        {8, false, 0x10 | 0x80 | 0x20, 0x10, 8 | 0x10, 40}, {0, false, 0x4 | 0x80 | 0x20, 0x4, 2, 100},
        {2, false, 0x4 | 0x80 | 0x20, 0x8, 0, 100}, // 0x8 is masked off
    };
    for (const Case& c : cases) {
        clearUndoList(frame);
        chart->stateFlags = c.swapped ? 0x8000 : 0;
        chart->slots[1].shapeWords[0] = static_cast<int16_t>(c.mode);
        // The percentage starts at 100, so a stored 40 can come just from the panel.
        chart->slots[1].shapeWords[1] = 100;
        gPlacementAnswer = c.answer;
        const Bytes before = bytes();
        ASSERT_EQ(editChartElement(frame, chart, kCurve1, partclass::curve, 0x40), 1);
        EXPECT_EQ(gPresetSeen, c.preset) << c.mode;
        EXPECT_EQ(static_cast<uint16_t>(chart->slots[1].shapeWords[0]), c.stored) << c.mode << " " << c.answer;
        EXPECT_EQ(chart->slots[1].shapeWords[1], c.percent) << c.mode;
        // One step, or none where the answer leaves the curve as it was.
        EXPECT_EQ(undoEntries(), firstDifference(bytes(), before) == -1 ? 0 : 1) << c.mode;
    }
    gEditorAnswer = 0;
    // The list is emptied first, as the last case may have left a step in it.
    clearUndoList(frame);
    EXPECT_EQ(editChartElement(frame, chart, kCurve1, partclass::curve, 0x40), 0);
    EXPECT_EQ(undoEntries(), 0);
}

TEST_F(PartDispatch, LineForAllCurvesFillsTemplateAndSlotsInOneStep) {
    for (bool undo : {true, false}) {
        d->undoEnabled = undo ? 1 : 0;
        clearUndoList(frame);
        chart->slots[1].options5 |= 0x10000000; // line switch offered
        // Curve 5 is not the one being edited, so its switch shows whether the change reaches the
        // other curves.
        chart->slots[5].options5 |= 0x10000000 | 0x00200000;
        const Bytes before = bytes();
        const int16_t outline = chart->slots[1].line1.width;
        // The width differs between the rounds, so the round without undo cannot pass on values
        // left by the first.
        gLineWidth = undo ? 444 : 555;
        // The dialog answers with mode 0, yet the slots are expected to hold mode 1: the switch is
        // kept in the curves' options and not in their line records.
        gSwitchOn = 0;
        ASSERT_EQ(editAllCurvesElement(frame, chart, kCurve1, partclass::curve, 0x4), 1);
        EXPECT_EQ(gSwitchOffered, 1);
        EXPECT_EQ(chart->templateCurve.line2.width, gLineWidth);
        for (int n = 0; n < kChartSlotCount; ++n) {
            EXPECT_EQ(chart->slots[n].line2.width, gLineWidth) << n;
            EXPECT_EQ(linebits::lineMode(chart->slots[n].line2.packed), 1u) << n;
        }
        // Line 1 is the curve's line, not the marker's outline.
        EXPECT_EQ(chart->slots[1].line1.width, outline);
        // The switch went off: the switchable curves lose their switch-on bit.
        EXPECT_EQ(chart->slots[5].options5 & 0x00200000, 0u);
        // With undo off the same lines are written but no step is recorded.
        EXPECT_EQ(undoEntries(), undo ? 1 : 0);
        if (undo) {
            EXPECT_EQ(frontText(), ids::grapheditor::undoCurveSettings);
            // The template and all slots come back together, since they were changed by one step.
            undoStep(frame);
            EXPECT_EQ(firstDifference(bytes(), before), -1);
        }
    }
}

TEST_F(PartDispatch, LineForAllCurvesRefusesOtherKindsAndParts) {
    EXPECT_EQ(editAllCurvesElement(frame, chart, kCurve1, partclass::curve, 0x10), 0);
    EXPECT_EQ(setLineForAllCurves(frame, chart, kCurve1, partclass::axis, 0x4), 0);
    gEditorAnswer = 0;
    EXPECT_EQ(setLineForAllCurves(frame, chart, kCurve1, partclass::curve, 0x8), 0);
    // The fill kind and the axis part were refused before a dialog opened, so the single run
    // belongs to the third call, which was cancelled.
    EXPECT_EQ(gLineDialogs, 1);
    EXPECT_EQ(undoEntries(), 0);
}

TEST_F(PartDispatch, TextsOfTitlesCurvesAndAxes) {
    CharStyle style{};
    style.size = 14000;
    struct Case {
        int16_t id;
        int16_t result;
    };
    for (const Case& c :
         {Case{20001, 0}, Case{20003, 0}, Case{10023, 1}, Case{30001, 1}, Case{30021, 1}, Case{10054, 0},
          Case{20004, 0}, Case{30201, 1}, Case{30321, 1}, Case{30402, 1}, Case{30222, 0}, Case{30300, 0}, Case{0, 0}}) {
        // The result is not a sign of success: 20001 gives 0 although its text is stored, as
        // checked below. The curve id 10023 is 10000 plus the part id of curve 2. In the groups
        // from 30201 the last two digits must be an axis from 1 to 21, so 30222 and 30300 give 0.
        EXPECT_EQ(setElementText(chart, c.id, "Text", &style), c.result) << c.id;
    }
    ASSERT_NE(chart->titles[0].text, nullptr);
    EXPECT_STREQ(chart->titles[0].text, "Text");
    EXPECT_EQ(chart->titles[0].style.charStyle.size, 14000);
    ASSERT_NE(chart->axes[0].titleText, nullptr);
    EXPECT_STREQ(chart->axes[0].titleText, "Text");
    ASSERT_NE(chart->slots[2].legendText, nullptr);
    // The legend text is searched and not compared, so it may hold more than the text passed in.
    EXPECT_NE(std::strstr(chart->slots[2].legendText, "Text"), nullptr);
    // The reference line labels: line 1 of axis 1, line 2 of axis 21, line 3 of axis 2.
    for (const auto& [axis, mark] : {std::pair{0, 0}, std::pair{20, 1}, std::pair{1, 2}}) {
        const AxisMark& m = chart->axes[axis].marks[mark];
        ASSERT_NE(m.text, nullptr) << axis << " " << mark;
        EXPECT_STREQ(m.text, "Text");
        EXPECT_EQ(m.style.charStyle.size, 14000);
    }
    // Axis 1 received a text for its first line, by 30201, and its second line must stay empty.
    EXPECT_EQ(chart->axes[0].marks[1].text, nullptr);
}

TEST_F(PartDispatch, TheEditorsKeepTheDialogRule) {
    chart->slots[1].options5 |= 0x10000000;
    gLineWidth = 321;
    // The choice 0x10 changes both the stored mode and the percentage, so that OK has something to
    // record.
    gPlacementAnswer = 0x10;
    // The three line kinds that can be set for all curves at once.
    for (int32_t kind : {0x4, 0x8, 0x8000}) {
        SCOPED_TRACE(kind);
        expectDialogRule(
            frame, chart,
            [&] {
                // The answer is set inside the callback, because expectDialogRule decides when the
                // cancelled and the confirmed edit run.
                gEditorAnswer = 0;
                return editAllCurvesElement(frame, chart, kCurve1, partclass::curve, kind);
            },
            [&] {
                gEditorAnswer = 1;
                return editAllCurvesElement(frame, chart, kCurve1, partclass::curve, kind);
            });
    }
    expectDialogRule(
        frame, chart,
        [&] {
            gEditorAnswer = 0;
            return editChartElement(frame, chart, kCurve1, partclass::curve, 0x40);
        },
        [&] {
            gEditorAnswer = 1;
            return editChartElement(frame, chart, kCurve1, partclass::curve, 0x40);
        });
}

} // namespace

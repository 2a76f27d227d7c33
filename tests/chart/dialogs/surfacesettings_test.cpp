// The settings of surface charts played as the user meets them from
// editChartSettings in a graph window that keeps undo: the level scale page
// in both notebooks, the surface options, the chart and object switches,
// the surface grid page; each OK one undo step, byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "chart/dialogs/levelpage.h"
#include "chart/dialogs/settingsfields.h"
#include "chart/dialogs/settingsselector.h"
#include "chart/dialogs/surfacegridpage.h"
#include "chart/dialogs/surfacelevels.h"
#include "chart/dialogs/surfacenotebook.h"
#include "chart/dialogs/tablechartpage.h"
#include "chart/layout/chartnames.h"
#include "framework/base/missingvalue.h"
#include "framework/base/numbers.h"
#include "framework/resources/dateformat.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "framework/windows/notebookpages.h"
#include "resources/stringids.h"
#include "tests/chart/dialogs/chartundo_fixture.h"
#include "tests/chart/dialogs/dialogrule.h"
#include "tests/support/allocfail.h"
#include "tests/table/window/formsteps.h"
#include "tests/views/dialog_fixture.h"

namespace surfacesettings_test {
namespace {

using Step = std::function<void(QplForm*)>;
namespace li = levelitem;
namespace oi = surfaceoptionitem;
namespace gi = surfacegriditem;
namespace sb = settingsbit;
namespace cf = curvefield;

constexpr int16_t kCurve1 = 22; // part id of curve 1
constexpr uint32_t kLevelsDrawn = 0x04000000;
constexpr int16_t kLog10Entry = 1, kLinearEntry = 0;

QplForm* book() { return getSurfaceNotebookForm(); }
QplForm* levelPage() { return getSurfaceNotebookPage(0); }
QplForm* secondPage() { return getSurfaceNotebookPage(1); }
LevelPageState* levelState() { return static_cast<LevelPageState*>(levelPage()->userData); }

Step turnTo(int16_t page) {
    return [page](QplForm*) { turnNotebookPage(book(), surfacebookitem::notebook, page); };
}
Step typeLevel(int16_t item, const std::string& text) {
    return [item, text](QplForm*) { formsteps::typeInto(levelPage(), item, text); };
}
Step typeSecond(int16_t item, const std::string& text) {
    return [item, text](QplForm*) { formsteps::typeInto(secondPage(), item, text); };
}
Step clickLevel(int16_t item) {
    return [item](QplForm*) { formsteps::click(levelPage(), item); };
}
Step clickSecond(int16_t item) {
    return [item](QplForm*) { formsteps::click(secondPage(), item); };
}
Step chooseScale(int16_t entry) {
    return [entry](QplForm*) { formsteps::clickEntry(levelPage(), li::scaleList, entry); };
}
Step pressOk() {
    return [](QplForm*) { formsteps::click(book(), surfacebookitem::ok); };
}
Step pressCancel() {
    return [](QplForm*) { formsteps::click(book(), surfacebookitem::cancel); };
}
Step look(std::function<void()> check) {
    return [check](QplForm*) { check(); };
}
Step click(int16_t item) {
    return [item](QplForm* f) { formsteps::click(f, item); };
}
Step type(int16_t item, const std::string& text) {
    return [item, text](QplForm* f) { formsteps::typeInto(f, item, text); };
}

// The page the notebook shows on top.
int16_t shownPage() {
    win::Hwnd h = formItemWindow(book(), surfacebookitem::notebook);
    const win::MsgResult top = win::sendMessage(h, win::bkm::queryTopPage, 0, 0);
    for (int16_t i = 0; i < 2; ++i)
        if (top != 0 && win::sendMessage(h, win::bkm::queryPageId, i, 0) == top) return i;
    return -1;
}
std::string field(QplForm* f, int16_t item) { return formsteps::fieldText(f, item); }
bool enabled(QplForm* f, int16_t item) { return formsteps::enabled(f, item); }
bool checkedItem(QplForm* f, int16_t item) { return isFormItemChecked(f, item) != 0; }
std::string autoText(double v) {
    char text[kNumberTextSize];
    formatNumberAuto(text, v, 0, 0);
    return text;
}

class SurfaceSettings : public ChartUndoTest {
protected:
    void SetUp() override {
        ChartUndoTest::SetUp();
        if (HasFatalFailure()) return;
        d->unit = 1; // cm
        makeSurfaceChart(chart);
    }
    void TearDown() override {
        failAllocation(0);
        ChartUndoTest::TearDown();
    }
    // A contour chart of the first notebook: levels 0 to 10 by 2 on axis 6,
    // values 0 to 10 on axis 4, level styles in slots 1 to 6.
    static void makeSurfaceChart(Chart* c) {
        for (ChartCurve* curve : {&c->templateCurve, &c->slots[1], &c->slots[2]})
            curve->options5 = (curve->options5 & ~sb::familyMask) | sb::surfaceFamily;
        c->kindFlags &= ~(sb::surfaceGridPage | sb::templateOnly | 0xFu);
        c->stateFlags |= 0x40000;
        ChartAxis& level = c->axes[5];
        level.placement = 6;
        level.flags &= ~0x8u; // a step of the user's
        level.minimum = 0;
        level.maximum = 10;
        level.majorStep = 2;
        level.length = 10;
        level.values[0] = 0.5;
        level.values[1] = 9.5;
        setTickOrigin(&level, 0);
        // The level positions of the last computation: 0, 2, ..., 10 cm.
        auto* positions = static_cast<double*>(allocMem(6 * sizeof(double)));
        for (int i = 0; i < 6; ++i) positions[i] = 2.0 * i;
        freeMem(level.tickSets[0].values.values);
        level.tickSets[0].values = ValueList{6, positions};
        ChartAxis& value = c->axes[3];
        value.placement = 4;
        value.minimum = 0;
        value.maximum = 10;
        for (int n = 1; n < kChartSlotCount; ++n) {
            ChartCurve& slot = c->slots[n];
            slot.shapeValues[cf::baseValue] = n <= 6 ? 2.0 * (n - 1) : kMissingValue;
            slot.fill2.kind = 1;
            slot.fill2.colour = ColourRecord{static_cast<int16_t>(n * 8), 0, 0, 0};
            slot.options5 |= kLevelsDrawn;
        }
    }
    int16_t run(int16_t curveId, std::vector<Step> steps) {
        return runScripted(std::move(steps), [&] { return editChartSettings(frame, chart, curveId); });
    }
    // OK after the steps: one step, and undo and redo give the chart back
    // byte for byte.
    int16_t runOk(int16_t curveId, std::vector<Step> steps) {
        compute();
        const Bytes before = bytes();
        const int32_t entries = undoEntries();
        steps.push_back(pressOk());
        const int16_t result = run(curveId, std::move(steps));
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
    ChartAxis& levelAxis() { return chart->axes[5]; }
};

// --- the level page ---------------------------------------------------------

struct RefusalCase {
    const char* name;
    int16_t scaleEntry;
    const char *first, *last, *step;
    bool ownList;
    StringId message; // 0: accepted
};

TEST_F(SurfaceSettings, LevelPageRefusesWhatTheLevelsCannotTake) {
    const RefusalCase cases[] = {
        {"log10 from 0", kLog10Entry, "0", "10", "1", false, ids::analysis::axisLimitNotPositive},
        {"more than 31 steps", kLinearEntry, "0", "100", "1", false, ids::analysis::tooManyLevelSteps},
        {"no multiple inside", kLinearEntry, "2.2", "2.8", "1", false, ids::analysis::noLevelInRange},
        {"one multiple inside", kLinearEntry, "2.2", "3.1", "1", false, 0},
        {"own list skips the steps", kLinearEntry, "0", "100", "1", true, 0},
        {"own list keeps positivity", kLog10Entry, "0", "10", "1", true, ids::analysis::axisLimitNotPositive},
        {"own list keeps the range", kLinearEntry, "5", "5", "1", true, ids::analysis::gridLimitsReversed},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        clearShownMessages();
        std::vector<Step> steps{turnTo(0)};
        if (c.ownList) steps.push_back(clickLevel(li::ownList));
        if (c.scaleEntry != kLinearEntry) steps.push_back(chooseScale(c.scaleEntry));
        steps.push_back(typeLevel(li::first, c.first));
        steps.push_back(typeLevel(li::last, c.last));
        if (!c.ownList) steps.push_back(typeLevel(li::step, c.step));
        if (c.message) {
            steps.push_back(pressOk());
            steps.push_back(look([&] {
                ASSERT_NE(book(), nullptr) << "the notebook stays open";
                ASSERT_FALSE(shownMessageIds().empty());
                EXPECT_EQ(shownMessageIds().back(), c.message);
                if (c.message == ids::analysis::tooManyLevelSteps) {
                    EXPECT_EQ(shownMessages().back().args, std::vector<std::string>{"31"});
                    EXPECT_EQ(field(levelPage(), li::step), autoText(2));
                    EXPECT_EQ(field(levelPage(), li::first), autoText(0));
                    EXPECT_EQ(field(levelPage(), li::last), autoText(10));
                }
            }));
            steps.push_back(pressCancel());
            const Bytes before = bytes();
            EXPECT_EQ(run(kCurve1, steps), 0);
            EXPECT_EQ(firstDifference(bytes(), before), -1);
        } else {
            EXPECT_EQ(runOk(kCurve1, steps), 1);
            EXPECT_TRUE(shownMessageIds().empty());
        }
    }
}

TEST_F(SurfaceSettings, AcceptedLevelsReachTheLevelAxisAndTheSlots) {
    chart->slots[1].legendText[0] = 'f';
    EXPECT_EQ(runOk(kCurve1, {turnTo(0), typeLevel(li::first, "2.5"), typeLevel(li::last, "7.5"),
                              typeLevel(li::step, "0.25"), typeLevel(li::levelCount, "0")}),
              1);
    EXPECT_DOUBLE_EQ(getTickOrigin(&levelAxis()), 2.5);
    EXPECT_DOUBLE_EQ(levelAxis().minimum, 2.5) << "the first level starts the axis";
    EXPECT_DOUBLE_EQ(levelAxis().maximum, 7.5);
    EXPECT_DOUBLE_EQ(levelAxis().majorStep, 0.25);
    EXPECT_EQ(chart->slots[1].shapeValues[cf::barFactor], 1.0) << "a level count of 0 is stored as 1";
    EXPECT_EQ(chart->slots[7].shapeValues[cf::barFactor], 1.0);
    EXPECT_EQ(chart->slots[1].legendText, nullptr) << "new levels reset the legend texts";
    EXPECT_GE(chart->templateCurve.valueLabels.decimals, 2) << "the levels need two decimals";
    EXPECT_EQ(chart->slots[3].valueLabels.decimals, chart->templateCurve.valueLabels.decimals);
    for (int n = 0; n < 32; ++n) EXPECT_FALSE(chart->slots[n].options5 & kLevelsDrawn) << n;
}

TEST_F(SurfaceSettings, OwnLevelListAlwaysCountsAsChanged) {
    cloneString(&levelAxis().tickListText, "1 5 9", nullptr);
    levelAxis().flags |= 0x200;
    EXPECT_EQ(runOk(kCurve1, {turnTo(0)}), 1);
    EXPECT_EQ(chart->slots[1].legendText, nullptr) << "an own list always resets the legend";
    EXPECT_TRUE(levelAxis().flags & 0x200);
    EXPECT_STREQ(levelAxis().tickListText, "1 5 9");
}

TEST_F(SurfaceSettings, ScaleSwitchesToLog10AndBackToTheLinearStep) {
    EXPECT_EQ(run(kCurve1, {turnTo(0), typeLevel(li::step, "0.25"), chooseScale(kLog10Entry), look([] {
                                QplForm* p = levelPage();
                                EXPECT_DOUBLE_EQ(getFormItemNumber(p, li::step), 1.0);
                                EXPECT_TRUE(checkedItem(p, li::log10));
                                for (int16_t r : {li::linear, li::ln, li::log2}) EXPECT_FALSE(enabled(p, r)) << r;
                                EXPECT_TRUE(levelState()->workingAxis->flags & 0x80000);
                            }),
                            chooseScale(kLinearEntry), look([] {
                                QplForm* p = levelPage();
                                EXPECT_DOUBLE_EQ(getFormItemNumber(p, li::step), 0.25);
                                EXPECT_TRUE(checkedItem(p, li::linear));
                                EXPECT_FALSE(levelState()->workingAxis->flags & 0x80000);
                                EXPECT_DOUBLE_EQ(previousLinearLevelStep(), 0.25);
                            }),
                            pressCancel()}),
              0);
}

TEST_F(SurfaceSettings, TickModeRefusesALargeStep) {
    EXPECT_EQ(run(kCurve1, {turnTo(0), typeLevel(li::step, "500"), clickLevel(li::log10), look([] {
                                QplForm* p = levelPage();
                                ASSERT_FALSE(shownMessageIds().empty());
                                EXPECT_EQ(shownMessageIds().back(), ids::analysis::tickModeStep);
                                EXPECT_EQ(shownMessages().back().args, std::vector<std::string>{"100"});
                                EXPECT_TRUE(checkedItem(p, li::linear));
                                EXPECT_FALSE(checkedItem(p, li::log10));
                                EXPECT_DOUBLE_EQ(getFormItemNumber(p, li::step), 2.0) << "the axis's step";
                                EXPECT_FALSE(levelState()->workingAxis->flags & 0x80000);
                            }),
                            pressCancel()}),
              0);
    // With an automatic step the radios are off; the step check itself
    // names the automatic step.
    clearShownMessages();
    levelAxis().flags |= 0x8;
    EXPECT_EQ(run(kCurve1, {turnTo(0), look([] {
                                QplForm* p = levelPage();
                                EXPECT_FALSE(enabled(p, li::log10));
                                setFormItemText(p, li::step, "500");
                                ChartAxis* w = levelState()->workingAxis;
                                w->flags |= 0x80000;
                                checkLevelTickStep(p, w);
                                ASSERT_FALSE(shownMessageIds().empty());
                                EXPECT_EQ(shownMessageIds().back(), ids::analysis::unusableStep);
                                EXPECT_TRUE(checkedItem(p, li::linear));
                                EXPECT_FALSE(w->flags & 0x80000);
                            }),
                            pressCancel()}),
              0);
}

TEST_F(SurfaceSettings, FirstLevelFillKindGoesToTheLastLevel) {
    chart->kindFlags |= 0x8;
    chart->templateCurve.options |= curveoption::fillToBaseline;
    constexpr int16_t kHatchRadio = 5, kFillOk = 13;
    EXPECT_EQ(runOk(kCurve1, {turnTo(0), look([] { EXPECT_TRUE(enabled(levelPage(), li::firstStyle)); }),
                              clickLevel(li::firstStyle), click(kHatchRadio), click(kFillOk), look([] {
                                  const LevelPageState* s = levelState();
                                  EXPECT_EQ(s->kindChanged, 1);
                                  EXPECT_EQ(s->endFill.kind, s->startFill.kind);
                                  EXPECT_EQ(s->endFill.style, s->startFill.style);
                                  EXPECT_NE(s->startFill.kind, 1);
                              }),
                              typeLevel(li::step, "1")}),
              1);
    const FillStyleEntry& first = chart->slots[1].fill2;
    EXPECT_NE(first.kind, 1) << "the first level's fill";
    // Levels 0 to 10 by 1 with depth levels: the last level is level 11.
    const FillStyleEntry& last = chart->slots[11].fill2;
    EXPECT_EQ(last.kind, first.kind);
    EXPECT_EQ(last.style, first.style);
}

// --- the options page --------------------------------------------------------

TEST_F(SurfaceSettings, OptionsStoreTheirLeastLengths) {
    ChartCurve& c = chart->slots[1];
    c.options5 |= 0x800000;
    EXPECT_EQ(runOk(kCurve1, {turnTo(1), typeSecond(oi::hachureSpacing, "0"), typeSecond(oi::hachureLength, "0"),
                              typeSecond(oi::spacing, "0")}),
              1);
    EXPECT_DOUBLE_EQ(c.shapeValues[cf::smoothingParameter], 0.01);
    EXPECT_DOUBLE_EQ(c.shapeValues[9], 0.1);
    EXPECT_DOUBLE_EQ(c.shapeValues[cf::barStylePercent], 0.1);
}

TEST_F(SurfaceSettings, SmoothingAndHachuresExcludeEachOther) {
    EXPECT_EQ(run(kCurve1, {turnTo(1), clickSecond(oi::hachures), look([] {
                                EXPECT_FALSE(enabled(secondPage(), oi::smoothed));
                                EXPECT_TRUE(enabled(secondPage(), oi::hachureSpacing));
                            }),
                            clickSecond(oi::hachures), clickSecond(oi::smoothed), look([] {
                                EXPECT_FALSE(enabled(secondPage(), oi::hachures));
                                EXPECT_FALSE(enabled(secondPage(), oi::hachureSpacing));
                            }),
                            pressCancel()}),
              0);
}

TEST_F(SurfaceSettings, LastLevelColourAloneRecomputesTheLevels) {
    chart->kindFlags |= 0x8;
    chart->templateCurve.options |= curveoption::fillToBaseline;
    chart->templateCurve.valueLabels.decimals = 0;
    EXPECT_EQ(runOk(kCurve1, {turnTo(0), look([] {
                                  levelState()->endFill.colour = ColourRecord{1, 2, 3, 0};
                              }),
                              typeLevel(li::step, "0.5")}),
              1);
    for (int n = 0; n < 32; ++n) EXPECT_FALSE(chart->slots[n].options5 & kLevelsDrawn) << n;
    EXPECT_EQ(chart->templateCurve.valueLabels.decimals, 1);
}

TEST_F(SurfaceSettings, EndColourWithoutOtherChangeClearsTheDrawnLevels) {
    chart->templateCurve.valueLabels.decimals = 0;
    EXPECT_EQ(runOk(kCurve1, {turnTo(0), look([] { levelState()->endFill.colour = ColourRecord{1, 2, 3, 0}; })}), 1);
    for (int n = 0; n < 32; ++n) EXPECT_FALSE(chart->slots[n].options5 & kLevelsDrawn) << n;
    EXPECT_NE(chart->slots[1].legendText, nullptr) << "the legend stays: only a colour changed";
}

TEST_F(SurfaceSettings, ColourRampSwitchClearsTheDrawnLevels) {
    chart->slots[1].options |= curveoption::fillToBaseline;
    EXPECT_EQ(runOk(kCurve1, {turnTo(1), clickSecond(oi::colourRamp)}), 1);
    EXPECT_TRUE(chart->stateFlags & 0x20);
    for (int n = 0; n < 32; ++n) EXPECT_FALSE(chart->slots[n].options5 & kLevelsDrawn) << n;
}

TEST_F(SurfaceSettings, CancelKeepsTheChartAndRemembersThePage) {
    expectDialogRule(
        frame, chart,
        [&] {
            return run(kCurve1, {turnTo(1), pressCancel()});
        },
        [&] {
            return run(kCurve1, {turnTo(0), typeLevel(li::step, "1"), pressOk()});
        });
    int16_t shown = -1;
    run(kCurve1, {turnTo(1), pressCancel()});
    run(kCurve1, {look([&] { shown = shownPage(); }), pressCancel()});
    EXPECT_EQ(shown, 1) << "the page last shown opens again";
    run(kCurve1, {turnTo(0), pressCancel()});
    run(kCurve1, {look([&] { shown = shownPage(); }), pressCancel()});
    EXPECT_EQ(shown, 0);
}

TEST_F(SurfaceSettings, ABeginThatCannotCopyBeginsNothing) {
    cloneString(&levelAxis().tickListText, "1 5 9", nullptr);
    const Bytes before = bytes();
    // Every allocation of the begin in turn fails: the begin answers 0 and
    // owns nothing (the leak check sees the rest), the chart stays.
    int32_t n = 1;
    for (; n < 200; ++n) {
        SurfaceChange change{};
        change.levelNumber = 6;
        change.valueNumber = 4;
        failAllocation(n);
        const int16_t begun = beginSurfaceChange(frame, &change, chart, &chart->templateCurve, 1);
        const bool failed = allocationFailed();
        failAllocation(0);
        if (!failed) {
            ASSERT_EQ(begun, 1);
            dropSettingsChange(&change.head);
            break;
        }
        EXPECT_EQ(begun, 0) << n;
        EXPECT_EQ(change.levelAxis.tickListText, nullptr) << n;
    }
    EXPECT_GT(n, 2) << "the begin copies the axes and the curves";
    EXPECT_EQ(firstDifference(bytes(), before), -1);
}

// --- the second notebook ------------------------------------------------------

TEST_F(SurfaceSettings, TemplateOnlyChartsEditAxis4AndNoValueAxis) {
    chart->kindFlags |= sb::templateOnly;
    for (ChartCurve* c : {&chart->templateCurve, &chart->slots[1], &chart->slots[2]})
        c->options5 = (c->options5 & ~sb::familyMask) | sb::objectFamily;
    ChartAxis& axis4 = chart->axes[3];
    axis4.length = 10;
    axis4.majorStep = 2;
    setTickOrigin(&axis4, 0);
    const double axis20 = chart->axes[19].maximum;
    EXPECT_EQ(runOk(kCurve1, {turnTo(0), typeLevel(li::first, "1"), typeLevel(li::last, "9")}), 1);
    EXPECT_DOUBLE_EQ(getTickOrigin(&axis4), 1);
    EXPECT_DOUBLE_EQ(axis4.maximum, 9);
    EXPECT_DOUBLE_EQ(chart->axes[19].maximum, axis20);
    EXPECT_DOUBLE_EQ(levelAxis().maximum, 10) << "axis 6 is not the level axis here";
    // In line mode the style buttons open the line dialog.
    chart->templateCurve.options |= 0x100000;
    std::string opened;
    run(0, {turnTo(0), clickLevel(li::firstStyle), [&](QplForm* f) { opened = f->resourceName; },
            [](QplForm*) { win::test::queueKey(win::vk::esc); }, pressCancel()});
    EXPECT_EQ(opened, "RSCLSTYL");
}

TEST_F(SurfaceSettings, SecondNotebookSwitchesOfTheChart) {
    chart->kindFlags |= sb::surfaceGridPage;
    EXPECT_EQ(runOk(kCurve1, {turnTo(1), clickSecond(chartswitchitem::colourRamp)}), 1);
    EXPECT_TRUE(chart->stateFlags & 0x20);
    // The value axis follows the level axis.
    EXPECT_DOUBLE_EQ(chart->axes[3].maximum, levelAxis().maximum);
}

// --- the end styles in the slots ----------------------------------------------

struct EndCase {
    const char* name;
    uint32_t kindFlags;
    int16_t first, last; // slots that take the start and the end fill
};

TEST(SurfaceLevels, EndStylesLandWhereTheLevelsMeetTheValueAxis) {
    // Six levels 0, 2, ..., 10 along an axis of 10 cm; values 3 to 7.
    double positions[6] = {0, 2, 4, 6, 8, 10};
    ChartAxis level{};
    level.minimum = 0;
    level.maximum = 10;
    level.length = 10;
    level.tickSets[0].values = ValueList{6, positions};
    ChartAxis value{};
    value.minimum = 3;
    value.maximum = 7;
    const EndCase cases[] = {
        {"depth levels with depth effect", 0x8 | 0x1, 3, 4},
        {"depth levels alone", 0x8, 1, 6},
        {"neither", 0, 1, 7},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        Chart* chart = newDefaultChart();
        chart->kindFlags = c.kindFlags;
        LevelEndStyles ends{};
        ends.startFill.kind = 2;
        ends.endFill.kind = 3;
        setLevelEndStyles(chart, &value, &level, ends, false, false, false, false, chart->slots);
        for (int n = 1; n < kChartSlotCount; ++n) {
            const int expected = n == c.first ? 2 : n == c.last ? 3 : chart->slots[0].fill2.kind;
            if (n == c.first || n == c.last) EXPECT_EQ(chart->slots[n].fill2.kind, expected) << n;
        }
        destroyChart(chart);
    }
}

// --- the surface grid page ------------------------------------------------------

class SurfaceGridSettings : public SurfaceSettings {
protected:
    void SetUp() override {
        SurfaceSettings::SetUp();
        if (HasFatalFailure()) return;
        chart->kindFlags |= sb::surfaceGridPage;
        for (ChartCurve* c : {&chart->templateCurve, &chart->slots[1], &chart->slots[2]})
            c->options5 |= sb::surfaceGridFamily;
    }
    int16_t runGrid(std::vector<Step> steps) {
        return runScripted(std::move(steps), [&] { return editChartSettings(frame, chart, kCurve1); });
    }
};

TEST_F(SurfaceGridSettings, RefusalsShowTheRangeAtOpeningAgain) {
    struct Case {
        const char* name;
        int16_t entry;
        const char *low, *high;
        StringId message;
    };
    const Case cases[] = {
        {"equal limits", 0, "4", "4", ids::analysis::equalValues},
        {"log10 from 0", 1, "0", "10", ids::analysis::axisLimitNotPositive},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearShownMessages();
        const Bytes before = bytes();
        EXPECT_EQ(runGrid({[&](QplForm* f) { formsteps::clickEntry(f, gi::scaleList, c.entry); }, type(gi::low, c.low),
                           type(gi::high, c.high), click(gi::ok),
                           [&](QplForm* f) {
                               ASSERT_FALSE(shownMessageIds().empty());
                               EXPECT_EQ(shownMessageIds().back(), c.message);
                               EXPECT_EQ(field(f, gi::low), "0");
                               EXPECT_EQ(field(f, gi::high), "10");
                           },
                           click(gi::cancel)}),
                  0);
        EXPECT_EQ(firstDifference(bytes(), before), -1);
    }
}

TEST_F(SurfaceGridSettings, OkIsOneStepAndUndoRestoresTheOptions) {
    compute();
    const uint32_t options = chart->templateCurve.options;
    const Bytes before = bytes();
    EXPECT_EQ(runGrid({[](QplForm* f) { formsteps::clickEntry(f, gi::scaleList, 1); }, type(gi::low, "1"),
                       type(gi::high, "100"), click(gi::markers), click(gi::areas), click(gi::ok)}),
              1);
    EXPECT_DOUBLE_EQ(getTickOrigin(&levelAxis()), 1);
    EXPECT_DOUBLE_EQ(levelAxis().maximum, 100);
    EXPECT_EQ(levelAxis().scaleTransform, 3);
    EXPECT_TRUE(chart->templateCurve.options & 0x8000);
    EXPECT_TRUE(chart->slots[1].options5 & 0x800000);
    undoStep(frame);
    EXPECT_EQ(chart->templateCurve.options, options);
    EXPECT_EQ(firstDifference(bytes(), before), -1);
}

TEST_F(SurfaceGridSettings, DateAxisTakesDatesAndNoScale) {
    ChartAxis& axis = levelAxis();
    axis.dateFlags = 0x1 | 0x2;
    parseDateFormat(axis.dateTokens, "DD.MM.YYYY");
    axis.minimum = 0;
    setTickOrigin(&axis, 0);
    axis.maximum = 400;
    EXPECT_EQ(runGrid({[](QplForm* f) { EXPECT_FALSE(enabled(f, gi::scaleList)); }, type(gi::low, "02.01.1900"),
                       type(gi::high, "31.12.1900"), click(gi::ok)}),
              1);
    EXPECT_LT(getTickOrigin(&axis), axis.maximum);
    EXPECT_GT(axis.maximum, 300);
}

} // namespace
} // namespace surfacesettings_test

namespace surfacesettings_test {
namespace {

// The templates the pages open, item by item: what each item is.
TEST_F(SurfaceSettings, TemplatesHoldTheItemsThePagesUse) {
    enum Control { entry, label, exitButton, pushButton, check, radio, list, notebook, user };
    namespace ti = tableitem;
    namespace ci = chartswitchitem;
    namespace bi = objectswitchitem;
    namespace sbi = surfacebookitem;
    struct Template {
        int index;
        std::vector<std::pair<int16_t, Control>> items;
    };
    const Template templates[] = {
        {16,
         {{li::first, entry},
          {li::last, entry},
          {li::step, entry},
          {li::dataMinimum, entry},
          {li::dataMaximum, entry},
          {li::levelCount, entry},
          {li::levelList, entry},
          {li::ownList, check},
          {li::firstLabel, label},
          {li::lastLabel, label},
          {li::stepLabel, label},
          {li::scaleLabel, label},
          {li::firstStyle, pushButton},
          {li::lastStyle, pushButton},
          {li::scaleList, list},
          {li::linear, radio},
          {li::log10, radio},
          {li::log2, radio},
          {li::ln, radio}}},
        {17, {{sbi::notebook, notebook}, {sbi::ok, exitButton}, {sbi::cancel, exitButton}}},
        {18,
         {{oi::spacing, entry},
          {oi::hachureSpacing, entry},
          {oi::hachureLength, entry},
          {oi::spacingUnit, label},
          {oi::hachureSpacingUnit, label},
          {oi::hachureLengthUnit, label},
          {oi::hachures, check},
          {oi::smoothed, check},
          {oi::levelLines, check},
          {oi::lastLevelOpen, check},
          {oi::colourRamp, check},
          {oi::allCurves, check}}},
        {19, {{ci::colourRamp, check}, {ci::allCurves, check}}},
        {22,
         {{gi::ok, exitButton},
          {gi::cancel, exitButton},
          {gi::low, entry},
          {gi::high, entry},
          {gi::dataMinimum, entry},
          {gi::dataMaximum, entry},
          {gi::scaleList, list},
          {gi::lines, radio},
          {gi::markers, radio},
          {gi::points, radio},
          {gi::areas, radio}}},
        {24,
         {{ti::allColumns, check},  {ti::left, radio},           {ti::centred, radio},       {ti::right, radio},
          {ti::firstFill, user},    {ti::secondFill, user},      {ti::alternate, check},     {ti::ok, exitButton},
          {ti::cancel, exitButton}, {ti::alignOn, check},        {ti::fillsOn, check},       {ti::columnName, label},
          {ti::columnWidth, entry}, {ti::textStyle, pushButton}, {ti::available, label},     {ti::totalWidth, entry},
          {ti::totalHeight, entry}, {ti::narrowest, label},      {ti::lowest, label},        {ti::top, radio},
          {ti::middle, radio},      {ti::bottom, radio},         {ti::fontsSilently, check}, {ti::tolerance, entry},
          {ti::coupled, check}}},
        {25, {{bi::levelLines, check}, {bi::colourRamp, check}}},
    };
    for (const Template& t : templates) {
        QplForm form{};
        ASSERT_EQ(openForm(&form, "RSCSPEC", t.index, nullptr, 5), 1) << t.index;
        for (const auto& [id, control] : t.items) {
            SCOPED_TRACE(testing::Message() << "template " << t.index << " item " << id);
            ASSERT_LE(id, form.lastItem);
            const QplFormItem& it = form.items[id];
            const int kind = itemKind(it), sub = itemSubkind(it);
            switch (control) {
                case entry: EXPECT_EQ(sub, itemEntry); break;
                case label: EXPECT_EQ(sub, itemString); break;
                case exitButton:
                    EXPECT_EQ(sub, itemButton);
                    EXPECT_NE(it.flags & itemflag::exit, 0);
                    break;
                case pushButton:
                    EXPECT_EQ(sub, itemButton);
                    EXPECT_EQ(it.flags & itemflag::exit, 0);
                    EXPECT_NE(it.flags & itemflag::touchExit, 0) << "the page hears the press";
                    break;
                case check:
                case radio:
                    EXPECT_EQ(kind, 18);
                    EXPECT_EQ((it.flags & itemflag::radio) != 0, control == radio);
                    break;
                case list: EXPECT_EQ(kind, 36); break;
                case notebook: EXPECT_EQ(kind, itemKindNotebook); break;
                case user: EXPECT_EQ(kind, itemKindUser); break;
            }
        }
        closeForm(&form);
    }
}

} // namespace
} // namespace surfacesettings_test

// The value-label dialog played in a graph window that keeps undo: what the
// items store, the template changing all curves in one step, the copies to
// all curves inside the step, the legend texts built anew after a changed
// number format, Cancel and Esc.
#include "chart/dialogs/valuelabeldialog.h"

#include <string>
#include <vector>

#include "chart/dialogs/numberforms.h"
#include "chart/model/chartcopy.h"
#include "chart/model/chartpartids.h"
#include "framework/windows/window.h"
#include "graph/editor/units.h"
#include "resources/stringids.h"
#include "tests/chart/dialogs/chartundo_fixture.h"
#include "tests/chart/dialogs/dialogrule.h"
#include "tests/table/window/formsteps.h"
#include "tests/views/dialog_fixture.h"
#include "text/textcontrol.h"

namespace valuelabeldialog_test {
namespace {

using Step = std::function<void(QplForm*)>;
namespace vi = valuelabelitem;
namespace vb = valuelabelbit;

Step typeText(int16_t item, const std::string& text) {
    return [item, text](QplForm* f) { formsteps::typeInto(f, item, text); };
}
Step click(int16_t item) {
    return [item](QplForm* f) { formsteps::click(f, item); };
}
// The part ids of curves 1 and 2.
constexpr int16_t kCurve1 = 22, kCurve2 = 23;

Step esc() {
    return [](QplForm*) { win::test::queueKey(win::vk::esc); };
}

// A caption as read, its mnemonic mark taken out.
std::string withoutMnemonic(std::string text) {
    std::erase(text, '~');
    return text;
}

class ValueLabelDialog : public ChartUndoTest {
protected:
    void SetUp() override {
        ChartUndoTest::SetUp();
        if (HasFatalFailure()) return;
        registerControlKind(kTextControlKind, textControlHandler);
        offerEverything();
    }
    // Every choice offered but the fixed spread.
    void offerEverything() {
        chart->templateCurve.allowedFeatures = ~vb::fixedSpread;
        for (ChartCurve& c : chart->slots) c.allowedFeatures = ~vb::fixedSpread;
    }
    int16_t run(int16_t curveId, std::vector<Step> steps) {
        return runScripted(std::move(steps), [&] { return editValueLabels(frame, chart, curveId); });
    }
};

TEST_F(ValueLabelDialog, ItemsStoreTheirBits) {
    struct Case {
        const char* name;
        uint32_t before;
        std::vector<Step> steps;
        uint32_t set, clear; // bits of options3 after OK
        int16_t angle;
    };
    const Case cases[] = {
        {"full turn", vb::shown | vb::plotBottom, {typeText(vi::angle, "360")}, vb::shown | vb::plotBottom, 0, 0},
        {"almost a turn back",
         vb::shown | vb::plotBottom,
         {typeText(vi::angle, "-359")},
         vb::shown | vb::plotBottom,
         0,
         -3590},
        {"on without position", vb::shown, {}, vb::shown | vb::halfWay, vb::plotBottom, 0},
        {"position chosen", 0, {click(vi::plotTop)}, vb::shown | vb::plotTop, vb::halfWay, 0},
        {"labels off", vb::shown | vb::above, {click(vi::none)}, 0, vb::shown | vb::above, 0},
        {"row name unchecked",
         vb::shown | vb::plotBottom | vb::rowName,
         {click(vi::rowName)},
         vb::value,
         vb::rowName,
         0},
        {"only where it fits", vb::shown | vb::halfWay, {click(vi::fitsOnly)}, vb::fitsOnly | vb::halfWay, 0, 0},
        {"drawn under the curve", vb::shown | vb::plotBottom, {click(vi::overCurve)}, vb::underCurve, 0, 0},
        {"along the curve", vb::shown | vb::plotBottom, {click(vi::alongCurve)}, vb::alongCurve, 0, 0},
    };
    for (const Case& c : cases) {
        restart();
        offerEverything();
        chart->slots[1].options3 = c.before;
        const uint32_t second = chart->slots[2].options3;
        std::vector<Step> steps = c.steps;
        steps.push_back(click(vi::ok));
        ASSERT_EQ(run(kCurve1, steps), 1) << c.name;
        const uint32_t flags = chart->slots[1].options3;
        EXPECT_EQ(flags & c.set, c.set) << c.name << std::hex << " " << flags;
        EXPECT_EQ(flags & c.clear, 0u) << c.name << std::hex << " " << flags;
        EXPECT_EQ(chart->slots[1].labelAngle, c.angle) << c.name;
        EXPECT_EQ(chart->slots[2].options3, second) << c.name;
        EXPECT_EQ(undoEntries(), 1) << c.name;
        EXPECT_EQ(frontText(), ids::grapheditor::undoCurveSettings) << c.name;
    }
}

// The distance shows to three digits in the window's unit and the angle in
// whole degrees: OK alone keeps the label's own distance and angle; a
// distance typed is taken.
TEST_F(ValueLabelDialog, OkAloneKeepsTheDistanceAndTheAngle) {
    constexpr int16_t kUnitInch = 2;
    d->unit = kUnitInch;
    ChartCurve& c = chart->slots[1];
    c.options3 = vb::shown | vb::plotBottom;
    c.labelOffset = 1337; // drawing units
    c.labelAngle = 37;    // tenths of a degree
    ASSERT_EQ(run(kCurve1, {click(vi::ok)}), 1);
    EXPECT_EQ(c.labelOffset, 1337);
    EXPECT_EQ(c.labelAngle, 37);
    d->unit = 1; // cm
    ASSERT_EQ(run(kCurve1, {typeText(vi::distance, "0.5"), click(vi::ok)}), 1);
    EXPECT_EQ(c.labelOffset, cmToUnits(0.5));
    EXPECT_EQ(c.labelAngle, 37);
}

// OK alone on curves as a new chart has them (no labels), with labels of
// the value above the points, and of the row name and value, for one curve
// and for all: the chart keeps every byte and Undo offers nothing new.
TEST_F(ValueLabelDialog, OkAloneRecordsNothing) {
    const struct {
        const char* name;
        int16_t curveId;
        uint32_t options; // of every curve; ~0u: as the chart has them
    } cases[] = {
        {"new chart, one curve", kCurve1, ~0u},
        {"new chart, all curves", 0, ~0u},
        {"value above", kCurve1, vb::shown | vb::above | vb::value},
        {"row name and value below", kCurve1, vb::shown | vb::below | vb::rowName | vb::value},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        offerEverything();
        if (c.options != ~0u) {
            chart->templateCurve.options3 = c.options;
            for (ChartCurve& k : chart->slots) k.options3 = c.options;
        }
        const Bytes before = bytes();
        ASSERT_EQ(run(c.curveId, {click(vi::ok)}), 1);
        EXPECT_EQ(firstDifference(bytes(), before), -1);
        EXPECT_EQ(undoEntries(), 0) << "Undo offers a step that changes nothing";
    }
}

// Each position button says where the label layout puts the label of the
// bit it stores.
TEST_F(ValueLabelDialog, ThePositionButtonsSayWhereTheLayoutPutsTheLabel) {
    const struct {
        int16_t item;
        const char* caption;
    } cases[] = {
        {vi::above, "Above the point"},
        {vi::below, "Below the point"},
        {vi::centred, "Centred on the point"},
        {vi::plotBottom, "At the bottom of the plot"},
        {vi::plotTop, "At the top of the plot"},
        {vi::halfWay, "Half way to the base"},
        {vi::baseCentred, "Centred on the bar's base"},
        {vi::baseAbove, "Above the bar's base"},
        {vi::baseBelow, "Below the bar's base"},
        {vi::rowName, "Show the row name"},
        {vi::value, "and the value"},
    };
    std::vector<std::string> shown;
    ASSERT_EQ(run(kCurve1, {[&](QplForm* f) {
                                for (const auto& c : cases)
                                    shown.push_back(withoutMnemonic(trimmedItemText(f, c.item)));
                            },
                            click(vi::cancel)}),
              0);
    ASSERT_EQ(shown.size(), std::size(cases));
    for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], cases[i].caption) << cases[i].item;
}

// Cancel answers 0 and changes nothing; OK of one curve given to all curves
// lies inside its one undo step.
TEST_F(ValueLabelDialog, CancelChangesNothingAndCopiesLieInsideTheStep) {
    chart->slots[1].options3 = vb::shown | vb::plotBottom;
    for (Step leave : {click(vi::cancel), esc()})
        expectDialogRule(
            frame, chart,
            [&] {
                return run(kCurve1, {typeText(vi::angle, "30"), click(vi::allCurves), leave});
            },
            [&] {
                return run(kCurve1, {typeText(vi::angle, "30"), click(vi::allCurves), click(vi::ok)});
            });
    ASSERT_EQ(
        run(kCurve1, {typeText(vi::angle, "30"), typeText(vi::spread, "-4"), click(vi::allCurves), click(vi::ok)}), 1);
    for (int n = 1; n <= 32; ++n) {
        EXPECT_EQ(chart->slots[n].labelAngle, 300) << n;
        EXPECT_EQ(chart->slots[n].labelSkip, 0) << n;
        EXPECT_EQ(chart->slots[n].options3 & (vb::shown | vb::plotBottom), vb::shown | vb::plotBottom) << n;
    }
}

// The template changes the labels of all 32 curves in one step.
TEST_F(ValueLabelDialog, TemplateChangesEveryCurveInOneStep) {
    const Bytes before = bytes();
    ASSERT_EQ(run(0, {click(vi::centred), typeText(vi::angle, "45"), click(vi::ok)}), 1);
    EXPECT_EQ(undoEntries(), 1);
    EXPECT_EQ(chart->templateCurve.labelAngle, 450);
    for (int n = 1; n <= 32; ++n) {
        EXPECT_EQ(chart->slots[n].labelAngle, 450) << n;
        EXPECT_EQ(chart->slots[n].options3 & (vb::shown | vb::centred), vb::shown | vb::centred) << n;
    }
    const Bytes after = bytes();
    undoStep(frame);
    EXPECT_EQ(firstDifference(bytes(), before), -1);
    redoStep(frame);
    EXPECT_EQ(firstDifference(bytes(), after), -1);
}

// On a chart whose legend shows the labels' number format, a changed format
// frees the legend texts (of all curves from the template, else of the one
// curve) so that they are built again; an unchanged one keeps them.
TEST_F(ValueLabelDialog, ChangedNumberFormatFreesTheLegendTexts) {
    struct Case {
        uint32_t kindFlags;
        int16_t curve;
        bool changeFormat;
        bool firstFreed, secondFreed;
    };
    const Case cases[] = {
        {0x4, 0, true, true, true},    {0x8, kCurve1, true, true, false}, {0x1000000, kCurve2, true, false, true},
        {0x4, 0, false, false, false}, {0, 0, true, false, false},
    };
    for (const Case& c : cases) {
        restart();
        offerEverything();
        chart->kindFlags |= c.kindFlags;
        for (ChartCurve* curve : {&chart->templateCurve, &chart->slots[1], &chart->slots[2]})
            curve->options3 = vb::shown | vb::plotBottom;
        std::vector<Step> steps;
        if (c.changeFormat) {
            steps = {click(vi::format), typeText(longformitem::decimals, "5"), click(longformitem::ok)};
        }
        steps.push_back(click(vi::ok));
        ASSERT_EQ(run(c.curve, steps), 1);
        EXPECT_EQ(chart->slots[1].legendText == nullptr, c.firstFreed) << c.kindFlags << " " << c.curve;
        EXPECT_EQ(chart->slots[2].legendText == nullptr, c.secondFreed) << c.kindFlags << " " << c.curve;
        if (c.changeFormat) {
            EXPECT_EQ(getChartCurve(chart, c.curve)->valueLabels.decimals, 5);
        }
    }
}

} // namespace
} // namespace valuelabeldialog_test

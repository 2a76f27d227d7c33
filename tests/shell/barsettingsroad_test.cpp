// The bar settings page on a bar chart made from a table file in the
// started program on the headless presenter: the page opened from the bar
// as a double click opens it, the group width and the base value changed;
// the recomputed page matches its golden picture, and undo brings back the
// first picture pixel for pixel. The same chart read from a graph file: the
// page shows its lengths in the window's unit, OK stores and is one undo
// step that gives the chart back byte for byte, Cancel changes nothing.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "chartscenario.h"
#include "chart/dialogs/barpage.h"
#include "chart/dialogs/settingsfields.h"
#include "chart/dialogs/settingsselector.h"
#include "chart/model/chart.h"
#include "graph/editor/toolselect.h"
#include "graph/model/elementclass.h"
#include "graph/model/elements/chartpartelement.h"
#include "graph/model/graphdocument.h"
#include "graph/editor/graphsave.h"
#include "graph/model/recordlist.h"
#include "tests/chart/model/recordio.h"
#include "tests/support/messagebox_double.h"
#include "tests/table/window/formsteps.h"
#include "tests/views/dialog_fixture.h"

namespace barsettingsroad_test {
namespace {

using chartscenario::ChartScenario;
using chartscenario::viewPicture;
using screenpicture::Picture;

constexpr double kTolerance = 0.001;
constexpr int16_t kFirstCurve = 22; // the part id of curve 1

// A double click, as the presenter takes it from the mouse, on the page's
// part of curve 1: the part's editor opens the bar page (1); 0 when the page
// has no such part.
int doubleClickFirstCurve(QplWindow* frame) {
    win::Point at{};
    if (!chartscenario::pointOnPart(frame, kFirstCurve, false, &at)) {
        ADD_FAILURE() << "no point on the part of curve 1";
        return 0;
    }
    win::test::doubleClick(at);
    return 1;
}

constexpr int16_t kUnitMm = 0, kUnitCm = 1; // GraphDocument::unit

class BarSettingsRoad : public ChartScenario {
protected:
    void SetUp() override {
        ChartScenario::SetUp();
        installMessageRecorder();
        clearShownMessages();
    }
    // A bar chart of the two-column table in a new graph window.
    QplWindow* makeBarChart() {
        writeTwoColumnTable("ZWEI.QTF");
        openThroughDialog("ZWEI.QTF");
        QplWindow* table = chartscenario::lastWindow(chartscenario::isTableWindow);
        if (!table) return nullptr;
        selectBothColumns(table);
        sendWindowMessage(table, qplmsg::command, chartscenario::kBarChartCommand, 0);
        win::test::processPending();
        return chartscenario::lastWindow(chartscenario::isGraphFrame);
    }
};

TEST_F(BarSettingsRoad, GroupWidthAndBaseValueChangeThePictureAndUndoBringsItBack) {
    struct RecalcOn {
        int16_t was = immediateRecalculation;
        RecalcOn() { immediateRecalculation = 1; }
        ~RecalcOn() { immediateRecalculation = was; }
    } recalc;
    QplWindow* frame = makeBarChart();
    ASSERT_NE(frame, nullptr);
    GraphDocument* d = graphDocumentOf(frame);
    ASSERT_EQ(d->charts.count, 1);
    auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
    const Picture first = viewPicture(frame);

    const int result = runScripted({[](QplForm* f) { formsteps::typeInto(f, baritem::groupWidth, "40"); },
                                    [](QplForm* f) { formsteps::typeInto(f, baritem::baseValue, "10"); },
                                    [](QplForm* f) { formsteps::click(f, baritem::ok); }},
                                   [&] { return doubleClickFirstCurve(frame); });
    EXPECT_NE(result, 0);
    EXPECT_EQ(chart->slots[1].shapeValues[curvefield::barGroupPercent], 40);
    EXPECT_EQ(chart->slots[1].shapeValues[curvefield::baseValue], 10);
    for (StringId id : shownMessageIds()) ADD_FAILURE() << "message " << std::hex << id;

    const Picture changed = viewPicture(frame);
    const std::string golden = std::string(QAVO_FIXTURES) + "/graph/barchart_settings_view.png";
    screenpicture::savePicture(changed, std::string(QAVO_BINARY_DIR) + "/barchart_settings_view.png");
    if (std::getenv("QAVO_UPDATE_GOLDEN")) screenpicture::savePicture(changed, golden);
    const Picture expected = screenpicture::loadPicture(golden);
    EXPECT_FALSE(expected.pixels.empty()) << golden;
    EXPECT_LE(screenpicture::shareOff(changed, expected, 0, 0), kTolerance);
    EXPECT_GT(screenpicture::shareOff(changed, first, 0, 0), kTolerance) << "the settings changed the picture";

    sendWindowMessage(frame, qplmsg::command, chartscenario::kUndoCommand, 0);
    win::test::processPending();
    EXPECT_EQ(screenpicture::shareOff(viewPicture(frame), first, 0, 0), 0.0);
}

TEST_F(BarSettingsRoad, ThePageOnABarChartReadFromAGraphFile) {
    const std::string fixture = std::string(QAVO_FIXTURES) + "/chart/settings/bar-chart.qgf";
    if (std::getenv("QAVO_UPDATE_GOLDEN")) {
        QplWindow* made = makeBarChart();
        ASSERT_NE(made, nullptr);
        std::filesystem::create_directories(std::filesystem::path(fixture).parent_path());
        ASSERT_EQ(saveGraphDocument(graphDocumentOf(made), fixture.c_str(), 0, 0), 1);
    }
    std::filesystem::copy_file(fixture, dir / "BALKEN.QGF", std::filesystem::copy_options::overwrite_existing);
    openThroughDialog("BALKEN.QGF");
    QplWindow* frame = chartscenario::lastWindow(chartscenario::isGraphFrame);
    ASSERT_NE(frame, nullptr);
    GraphDocument* d = graphDocumentOf(frame);
    ASSERT_EQ(d->charts.count, 1);
    auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
    ASSERT_NE(chart->slots[1].options5 & settingsbit::barFamily, 0u) << "a bar curve as the file keeps it";
    const double cap = chart->slots[1].shapeValues[curvefield::errorBarCapWidth];
    ASSERT_GT(cap, 0) << "a cap width to show in both units";

    const struct {
        int16_t unit;
        const char* name;
        double shownCap; // the cap width in that unit
        const char* groupWidth;
    } units[] = {{kUnitCm, "cm", cap, "40"}, {kUnitMm, "mm", cap * 10, "60"}};
    for (const auto& u : units) {
        SCOPED_TRACE(u.name);
        d->unit = u.unit;
        const Bytes before = writeChartBytes(chart);
        const int32_t steps = frame->undoList.count;
        std::string unitShown;
        double capShown = -1;
        const int result = runScripted({[&](QplForm* f) {
                                            unitShown = trimmedItemText(f, baritem::capUnit);
                                            capShown = std::atof(formsteps::fieldText(f, baritem::capWidth).c_str());
                                        },
                                        [&](QplForm* f) { formsteps::typeInto(f, baritem::groupWidth, u.groupWidth); },
                                        [](QplForm* f) { formsteps::typeInto(f, baritem::baseValue, "-3"); },
                                        [](QplForm* f) { formsteps::click(f, baritem::ok); }},
                                       [&] { return editChartSettings(frame, chart, kFirstCurve); });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(unitShown, u.name);
        EXPECT_NEAR(capShown, u.shownCap, 1e-9);
        EXPECT_EQ(chart->slots[1].shapeValues[curvefield::barGroupPercent], std::atof(u.groupWidth));
        EXPECT_EQ(chart->slots[1].shapeValues[curvefield::baseValue], -3);
        EXPECT_EQ(frame->undoList.count, steps + 1) << "one undo step";
        const Bytes after = writeChartBytes(chart);
        sendWindowMessage(frame, qplmsg::command, chartscenario::kUndoCommand, 0);
        win::test::processPending();
        EXPECT_EQ(writeChartBytes(chart), before) << "undo gives the chart back byte for byte";
        sendWindowMessage(frame, qplmsg::command, chartscenario::kRedoCommand, 0);
        win::test::processPending();
        EXPECT_EQ(writeChartBytes(chart), after) << "redo gives the change back";
    }

    const Bytes kept = writeChartBytes(chart);
    const int32_t steps = frame->undoList.count;
    for (const int16_t leave : {baritem::cancel, int16_t{0}}) {
        runScripted({[](QplForm* f) { formsteps::typeInto(f, baritem::groupWidth, "90"); },
                     [leave](QplForm* f) {
                         if (leave)
                             formsteps::click(f, leave);
                         else
                             win::test::queueKey(win::vk::esc);
                     }},
                    [&] { return editChartSettings(frame, chart, kFirstCurve); });
        EXPECT_EQ(writeChartBytes(chart), kept) << "Cancel and Esc change nothing";
        EXPECT_EQ(frame->undoList.count, steps);
    }
    for (StringId id : shownMessageIds()) ADD_FAILURE() << "message " << std::hex << id;
}

} // namespace
} // namespace barsettingsroad_test

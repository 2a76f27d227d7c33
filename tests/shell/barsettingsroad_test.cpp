// The settings pages in the started program on the headless presenter. The
// bar page on a bar chart made from a table file, opened from the bar as a
// double click opens it: the group width and the base value changed, the
// recomputed page matches its golden picture, and undo brings back the first
// picture pixel for pixel. Each page on a chart of its family read from a
// graph file: lengths in the window's unit, OK one undo step byte for byte,
// Cancel and Esc nothing.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "chartscenario.h"
#include "chart/dialogs/barpage.h"
#include "chart/dialogs/linepage.h"
#include "chart/dialogs/linevariantpage.h"
#include "chart/dialogs/piepage.h"
#include "chart/dialogs/settingsfields.h"
#include "chart/dialogs/settingsselector.h"
#include "chart/model/chart.h"
#include "chart/model/chartrecalc.h"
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
constexpr int16_t kBandChartCommand = 140;  // table window: kind 12
constexpr int16_t kPieCommand = 142;        // table window: kind 3

class BarSettingsRoad : public ChartScenario {
protected:
    void SetUp() override {
        ChartScenario::SetUp();
        installMessageRecorder();
        clearShownMessages();
    }
    // A chart of the two-column table in a new graph window, made by the
    // table window's chart `command`.
    QplWindow* makeChart(int16_t command) {
        writeTwoColumnTable("ZWEI.QTF");
        openThroughDialog("ZWEI.QTF");
        QplWindow* table = chartscenario::lastWindow(chartscenario::isTableWindow);
        if (!table) return nullptr;
        selectBothColumns(table);
        sendWindowMessage(table, qplmsg::command, command, 0);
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
    QplWindow* frame = makeChart(chartscenario::kBarChartCommand);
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

// Each settings page on a chart of its family read from a graph file among
// the fixtures (written by the program from the two-column table when the
// goldens are renewed): the window's unit names the lengths, typed values
// store in centimetres and in millimetres, OK is one undo step that undo and
// redo give back byte for byte, and Cancel and Esc change nothing.
TEST_F(BarSettingsRoad, EachPageOnAChartReadFromAGraphFile) {
    using Check = std::function<void(const Chart&, bool inCm)>;
    struct Typed {
        int16_t item;
        const char* text;
    };
    struct Page {
        const char* file;
        int16_t command; // the table window's chart command that made it
        uint32_t family;
        uint32_t options; // of curve 1, set before the page opens; 0 as read
        int16_t unitItem, ok, cancel;
        std::vector<Typed> cm, mm;
        Check check;
    };
    namespace cf = curvefield;
    const Page pages[] = {
        {"bar-chart.qgf",
         chartscenario::kBarChartCommand,
         settingsbit::barFamily,
         0,
         baritem::capUnit,
         baritem::ok,
         baritem::cancel,
         {{baritem::groupWidth, "40"}, {baritem::baseValue, "-3"}},
         {{baritem::groupWidth, "40"}, {baritem::baseValue, "-3"}},
         [](const Chart& c, bool) {
             EXPECT_EQ(c.slots[1].shapeValues[cf::barGroupPercent], 40);
             EXPECT_EQ(c.slots[1].shapeValues[cf::baseValue], -3);
         }},
        {"line-chart.qgf",
         chartscenario::kLineChartCommand,
         settingsbit::lineFamily,
         curveoption::deviationBars,
         lineitem::capUnit,
         lineitem::ok,
         lineitem::cancel,
         {{lineitem::capWidth, "0.5"}},
         {{lineitem::capWidth, "5"}},
         [](const Chart& c, bool) { EXPECT_DOUBLE_EQ(c.slots[1].shapeValues[cf::errorBarCapWidth], 0.5); }},
        {"band-chart.qgf",
         kBandChartCommand,
         settingsbit::lineVariantFamily,
         0,
         variantitem::offsetUnit,
         variantitem::ok,
         variantitem::cancel,
         {{variantitem::offset, "0.7"}},
         {{variantitem::offset, "7"}},
         [](const Chart& c, bool) { EXPECT_DOUBLE_EQ(c.slots[1].shapeValues[cf::auxLength], 0.7); }},
        {"pie-chart.qgf",
         kPieCommand,
         settingsbit::pieFamily,
         0,
         pieitem::diameterUnit,
         pieitem::ok,
         pieitem::cancel,
         {{pieitem::diameter, "6"}},
         {{pieitem::diameter, "55"}},
         [](const Chart& c, bool inCm) { EXPECT_DOUBLE_EQ(c.axes[0].length, inCm ? 6 : 5.5); }},
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.file);
        const std::string fixture = std::string(QAVO_FIXTURES) + "/chart/settings/" + page.file;
        if (std::getenv("QAVO_UPDATE_GOLDEN")) {
            QplWindow* made = makeChart(page.command);
            ASSERT_NE(made, nullptr);
            std::filesystem::create_directories(std::filesystem::path(fixture).parent_path());
            std::filesystem::remove(fixture); // no backup copy beside it
            ASSERT_EQ(saveGraphDocument(graphDocumentOf(made), fixture.c_str(), 0, 0), 1);
        }
        QplWindow* frame = openFixtureGraph(fixture, std::string("COPY-") + page.file);
        ASSERT_NE(frame, nullptr);
        GraphDocument* d = graphDocumentOf(frame);
        ASSERT_EQ(d->charts.count, 1);
        auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
        ASSERT_NE(chart->slots[1].options5 & page.family, 0u) << "a curve of the family as the file keeps it";
        if (page.options) chart->slots[1].options |= page.options;
        // The page shows what the record says: the chart as read (and with
        // the option set) computed once, as the window shows it.
        updateCharts(frame, chart, nullptr, nullptr, 1);
        win::test::processPending();

        for (const int16_t unit : {kUnitCm, kUnitMm}) {
            SCOPED_TRACE(unit == kUnitCm ? "cm" : "mm");
            d->unit = unit;
            updateCharts(frame, chart, nullptr, nullptr, 1);
            win::test::processPending();
            const Bytes before = writeChartBytes(chart);
            const int32_t steps = frame->undoList.count;
            std::string unitShown;
            std::vector<std::function<void(QplForm*)>> script{
                [&](QplForm* f) { unitShown = trimmedItemText(f, page.unitItem); }};
            for (const Typed& t : unit == kUnitCm ? page.cm : page.mm)
                script.push_back([t](QplForm* f) { formsteps::typeInto(f, t.item, t.text); });
            script.push_back([&page](QplForm* f) { formsteps::click(f, page.ok); });
            const int result =
                runScripted(std::move(script), [&] { return editChartSettings(frame, chart, kFirstCurve); });
            EXPECT_EQ(result, 1);
            EXPECT_EQ(unitShown, unit == kUnitCm ? "cm" : "mm");
            page.check(*chart, unit == kUnitCm);
            EXPECT_EQ(frame->undoList.count, steps + 1) << "one undo step";
            // Computed as the command that opened the page does after OK.
            updateCharts(frame, chart, nullptr, nullptr, 1);
            win::test::processPending();
            const Bytes after = writeChartBytes(chart);
            EXPECT_NE(after, before) << "the page changed the chart";
            sendWindowMessage(frame, qplmsg::command, chartscenario::kUndoCommand, 0);
            win::test::processPending();
            EXPECT_EQ(writeChartBytes(chart), before) << "undo gives the chart back byte for byte";
            sendWindowMessage(frame, qplmsg::command, chartscenario::kRedoCommand, 0);
            win::test::processPending();
            EXPECT_EQ(writeChartBytes(chart), after) << "redo gives the change back";
            sendWindowMessage(frame, qplmsg::command, chartscenario::kUndoCommand, 0);
            win::test::processPending();
        }

        const Bytes kept = writeChartBytes(chart);
        const int32_t steps = frame->undoList.count;
        const Typed& typed = page.cm.front();
        for (const bool esc : {false, true}) {
            runScripted({[&typed](QplForm* f) { formsteps::typeInto(f, typed.item, "9"); },
                         [&page, esc](QplForm* f) {
                             if (esc)
                                 win::test::queueKey(win::vk::esc);
                             else
                                 formsteps::click(f, page.cancel);
                         }},
                        [&] { return editChartSettings(frame, chart, kFirstCurve); });
            EXPECT_EQ(writeChartBytes(chart), kept) << "Cancel and Esc change nothing";
            EXPECT_EQ(frame->undoList.count, steps);
        }
    }
    for (StringId id : shownMessageIds()) ADD_FAILURE() << "message " << std::hex << id;
}

} // namespace
} // namespace barsettingsroad_test

// An object map made in the started program on the headless presenter, as
// the user meets it: a graph file of named shapes opened in its window, a
// table file of the names and their values, its value column selected, the
// object map command with the colour ramp chosen in the kind panel, which
// picks the open graph window. The shapes of the named rows take their
// class fills; the page exported to EPS renders in Ghostscript without
// error, matching a golden picture; Undo gives the shapes their own fills
// back in one step and Redo colours them again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "chart/model/chart.h"
#include "chart/model/kindsetup.h"
#include "chartscenario.h"
#include "framework/windows/formitems.h"
#include "framework/windows/undolist.h"
#include "graph/editor/graphsave.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/element.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elements/elementparams.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "io/graphics/exportdialog.h"
#include "resources/stringids.h"
#include "table/columnroles.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tablefile.h"
#include "tests/support/filedialogscript.h"
#include "tests/support/messagebox_double.h"
#include "tests/table/window/formsteps.h"

namespace objectmaproad_test {

namespace {

using chartscenario::ChartScenario;
using chartscenario::CommandRun;
using chartscenario::runCommand;
using screenpicture::Picture;

constexpr int16_t kExportCommand = 32;     // graph window: Export
constexpr int16_t kObjectMapCommand = 151; // table window: kind 13
constexpr double kTolerance = 0.001;

struct Region {
    const char* name;
    int32_t x, y; // page units from the page centre, y down
    double value; // in the table; NaN: no row
};
// Six regions, one of them in two parts, and one shape no row names.
const Region kRegions[] = {
    {"Nord", -60000, -60000, 12},
    {"Ost", -20000, -60000, 35},
    {"S\x81"
     "d",
     20000, -60000, 58},
    {"West", -60000, -20000, 81},
    {"Mitte", -20000, -20000, 99},
    {"Nord", 20000, -20000, NAN},
    {"Insel", -60000, 20000, 47},
};
constexpr int kShapes = sizeof kRegions / sizeof kRegions[0];

// The panel's double: the colour ramp, in the graph window already open.
QplWindow* gGraphFrame = nullptr;
int16_t chooseOpenGraph(KindPanelRequest* request) {
    if (request->choices) request->choices->subtype = 3;
    if (request->windowSlot && gGraphFrame) *request->windowSlot = gGraphFrame;
    return 1;
}
constexpr KindPanelOps kChoosingPanel{.runKindPanel = chooseOpenGraph};

std::vector<FillStyleEntry> shapeFills(GraphDocument* d) {
    std::vector<FillStyleEntry> out;
    for (int32_t i = 1; i <= kShapes; ++i) {
        FillStyleEntry f{};
        getElementProperty(static_cast<GraphElement*>(getRecord(d->elements, i)), propertycode::fill, &f);
        out.push_back(f);
    }
    return out;
}

bool sameFill(const FillStyleEntry& a, const FillStyleEntry& b) {
    return a.kind == b.kind && a.style == b.style && a.colour.red == b.colour.red && a.colour.green == b.colour.green &&
           a.colour.blue == b.colour.blue;
}

class ObjectMapRoad : public ChartScenario {
protected:
    void SetUp() override {
        ChartScenario::SetUp();
        installMessageRecorder();
        clearShownMessages();
        setKindPanelOps(&kChoosingPanel);
    }
    void TearDown() override {
        // The undo records hold the chart too; the scenario releases the
        // charts of the windows it closes itself.
        if (gGraphFrame && graphDocumentOf(gGraphFrame)) clearUndoList(gGraphFrame);
        gGraphFrame = nullptr;
        ChartScenario::TearDown();
    }

    // The graph file of the regions, written by the program, light grey
    // shapes with outlines.
    std::string writeRegions() {
        const std::string name = "REGIONS.QGF";
        QplWindow* frame = openGraphWindow("", 0, 0, 1, 0, 0, 0);
        GraphDocument* d = graphDocumentOf(frame);
        EXPECT_NE(d, nullptr);
        if (!d) return name;
        const LineStyleEntry line{{0, 0, 0, 0}, 100, linebits::pack(0, 0, 1, 1)};
        FillStyleEntry fill{};
        fill.kind = 1;
        fill.colour = ColourRecord{210, 210, 210, 0};
        for (const Region& r : kRegions) {
            const RectParams p{r.x, r.y, r.x + 36000, r.y + 32000, &line, &fill, r.name};
            EXPECT_NE(createElement(elementtype::rectangle, d, &p), nullptr);
        }
        // One shape no row names.
        const RectParams other{20000, 20000, 56000, 52000, &line, &fill, "Meer"};
        createElement(elementtype::rectangle, d, &other);
        EXPECT_EQ(saveGraphDocument(d, (dir / name).c_str(), 0, 0), 1);
        d->modified = 0;
        destroyWindow(frame);
        win::test::processPending();
        return name;
    }

    std::string writeValues() {
        const std::string name = "VALUES.QTF";
        TableDocument* doc = newTableDocument();
        EXPECT_NE(doc, nullptr);
        if (!doc) return name;
        setCellText(doc, 0, 1, "Wert", 0);
        int32_t line = 0;
        for (const Region& r : kRegions) {
            if (std::isnan(r.value)) continue;
            ++line;
            setCellText(doc, line, 0, r.name, 0);
            setCellText(doc, line, 1, std::to_string(static_cast<int>(r.value)).c_str(), 0);
        }
        setColumnRole(doc, 1, 1, 0);
        EXPECT_EQ(writeTableFile(doc, (dir / name).c_str()), 1);
        deleteTableDocument(doc);
        return name;
    }

    // Presses the button at the document point of the view, drags to the
    // second point and lets go: the place of a new chart in a window that
    // was open.
    void dragIn(QplWindow* frame, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        GraphDocument* d = graphDocumentOf(frame);
        QplWindow* v = d->viewWindow;
        auto desk = [&](int32_t x, int32_t y) {
            Point p{};
            d->viewVgc->toLogical.point(&d->viewVgc->toLogical, x, y, &p.x, &p.y);
            return win::test::toDesktop(v->clientHwnd, {p.x, v->client.h - 1 - p.y});
        };
        win::test::pressButton(desk(x1, y1), 1);
        win::test::queueMove(desk(x2, y2));
        win::test::queueRelease(desk(x2, y2), 1);
        win::test::processPending();
    }

    void exportEps(QplWindow* frame, const std::string& path) {
        QplWindow* view = graphDocumentOf(frame)->viewWindow;
        const int dialogs =
            runWithFileDialogs([&] { sendWindowMessage(view, qplmsg::command, kExportCommand, 0); },
                               {[](QplForm* f) { formsteps::click(f, exportitem::ok); }, typeFileName(path)});
        EXPECT_EQ(dialogs, 2);
        win::test::processPending();
    }
};

} // namespace

TEST_F(ObjectMapRoad, NamedShapesTakeClassFillsExportToEpsAndUndoInOneStep) {
    openThroughDialog(writeValues());
    QplWindow* table = chartscenario::lastWindow(chartscenario::isTableWindow);
    ASSERT_NE(table, nullptr);
    const std::string graphFile = writeRegions();
    ASSERT_TRUE(std::ifstream(dir / graphFile).good());
    for (const ShownMessage& m : shownMessages()) ADD_FAILURE() << "message " << std::hex << m.id;
    // Opened as the program opens a graph file.
    QplWindow* graph = openGraphWindow((dir / graphFile).c_str(), 0, 0, 1, 0, 0, 0);
    win::test::processPending();
    ASSERT_NE(graph, nullptr);
    gGraphFrame = graph;
    GraphDocument* d = graphDocumentOf(graph);
    ASSERT_EQ(countRecords(d->elements, 0), kShapes + 1);
    const std::vector<FillStyleEntry> before = shapeFills(d);

    selectColumns(table, 1);
    const int32_t graphs = chartscenario::countWindowsOf(chartscenario::isGraphFrame);
    sendWindowMessage(table, qplmsg::command, kObjectMapCommand, 0);
    win::test::processPending();
    EXPECT_EQ(chartscenario::countWindowsOf(chartscenario::isGraphFrame), graphs) << "no new graph window";
    // The chart's place on the page, below the shapes.
    dragIn(graph, -20000, 60000, 20000, 80000);
    // The kind's note on what the chart shows, then nothing else.
    for (const ShownMessage& m : shownMessages())
        if (m.id != ids::analysis::objectChartInfo) ADD_FAILURE() << "message " << std::hex << m.id;

    ASSERT_EQ(d->charts.count, 1);
    const auto* chart = static_cast<const Chart*>(getArrayPtr(&d->charts, 0));
    EXPECT_EQ(chart->kind, 13);
    EXPECT_EQ(chart->subtype, 3);
    EXPECT_EQ(chart->stateFlags & chartstate::error, 0u);
    const std::vector<FillStyleEntry> after = shapeFills(d);
    EXPECT_TRUE(sameFill(after[0], after[5])) << "both parts of Nord";
    EXPECT_FALSE(sameFill(after[0], before[0]));
    EXPECT_FALSE(sameFill(after[0], after[4]));
    EXPECT_GT(after[0].colour.blue, after[0].colour.red) << "the lowest value blue";
    EXPECT_GT(after[4].colour.red, after[4].colour.blue) << "the highest red";
    FillStyleEntry sea{};
    getElementProperty(static_cast<GraphElement*>(getRecord(d->elements, kShapes + 1)), propertycode::fill, &sea);
    EXPECT_TRUE(sameFill(sea, before[0])) << "the shape no row names keeps its fill";

    const std::string eps = (dir / "OBJMAP.EPS").string();
    exportEps(graph, eps);
    ASSERT_TRUE(std::ifstream(eps).good()) << eps;
    const std::string png = std::string(QAVO_BINARY_DIR) + "/objectmaproad.png";
    const CommandRun gs =
        runCommand("gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=png16m -r72 -sOutputFile=" + png + " " + eps);
    EXPECT_EQ(gs.status, 0) << gs.output;
    EXPECT_EQ(gs.output, "") << "Ghostscript reported";
    const Picture rendered = screenpicture::loadPicture(png);
    ASSERT_GT(rendered.width, 0) << "Ghostscript rendered nothing";
    const std::string golden = std::string(QAVO_FIXTURES) + "/graph/objectmap_eps.png";
    if (std::getenv("QAVO_UPDATE_GOLDEN")) screenpicture::savePicture(rendered, golden);
    const Picture expected = screenpicture::loadPicture(golden);
    EXPECT_FALSE(expected.pixels.empty()) << golden;
    EXPECT_LE(screenpicture::shareOff(rendered, expected, 0, 0), kTolerance);

    // The first undo takes the new chart away, the next one gives every
    // shape its own fill back; redo colours them again and brings the chart.
    for (int step = 0; step < 2; ++step) {
        ASSERT_EQ(sendWindowMessage(graph, qplmsg::command, chartscenario::kUndoCommand, 0), 1);
        win::test::processPending();
    }
    const std::vector<FillStyleEntry> undone = shapeFills(d);
    for (int i = 0; i < kShapes; ++i) EXPECT_TRUE(sameFill(undone[i], before[i])) << "shape " << i;
    ASSERT_EQ(sendWindowMessage(graph, qplmsg::command, chartscenario::kRedoCommand, 0), 1);
    win::test::processPending();
    const std::vector<FillStyleEntry> redone = shapeFills(d);
    for (int i = 0; i < kShapes; ++i) EXPECT_TRUE(sameFill(redone[i], after[i])) << "shape " << i;
    ASSERT_EQ(sendWindowMessage(graph, qplmsg::command, chartscenario::kRedoCommand, 0), 1);
    win::test::processPending();
    EXPECT_EQ(d->charts.count, 1);
    const std::vector<FillStyleEntry> again = shapeFills(d);
    for (int i = 0; i < kShapes; ++i) EXPECT_TRUE(sameFill(again[i], after[i])) << "shape " << i;
}

} // namespace objectmaproad_test

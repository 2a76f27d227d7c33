// Box-plot, high-low, matrix surface, pair-fill, stacked-area and band charts made from a table file in
// the started program on the headless presenter, as the user meets them: the
// columns selected by their titles, the kind's command with its subtype
// chosen in the kind panel, the new graph window exported to EPS through the
// export dialog; Ghostscript renders each export without error, matching a
// golden picture.
#include <gmock/gmock.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "chartscenario.h"
#include "chart/model/chart.h"
#include "chart/model/chartcomputeops.h"
#include "chart/model/chartpartcommands.h"
#include "chart/model/chartpreferences.h"
#include "chart/model/datastore.h"
#include "chart/model/kindsetup.h"
#include "chart/render/curveband.h"
#include "chart/render/matrixsurface.h"
#include "chart/render/tablechart.h"
#include "chart/dialogs/curvefitpanel.h"
#include "chart/dialogs/rotateviewdialog.h"
#include "chart/dialogs/spectrumoptions.h"
#include "chart/dialogs/viewchange.h"
#include "framework/base/memory.h"
#include "framework/base/ownedstring.h"
#include "framework/windows/canvas.h"
#include "framework/windows/formitems.h"
#include "platform/win/controls.h"
#include "graph/model/element.h"
#include "graph/model/elementlist.h"
#include "chart/model/chartrecalc.h"
#include "graph/editor/pageformat.h"
#include "graph/model/elements/chartpartelement.h"
#include "graph/model/elements/markerelement.h"
#include "graph/model/elements/textelement.h"
#include "framework/resources/reslib.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "graphics/geometry.h"
#include "io/graphics/exportdialog.h"
#include "resources/stringids.h"
#include "table/columnroles.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tablefile.h"
#include "tests/support/filedialogscript.h"
#include "tests/support/messagebox_double.h"
#include "tests/table/window/formsteps.h"

namespace chartkindroad_test {

namespace {

using chartscenario::ChartScenario;
using screenpicture::Picture;

constexpr int16_t kExportCommand = 32;     // graph window: Export
constexpr int16_t kHighLowCommand = 145;   // table window: kind 11
constexpr int16_t kSpecialCommand = 149;   // table window: kind 6
constexpr int16_t kTableCommand = 143;     // table window: kind 5
constexpr int16_t kSurfaceCommand = 147;   // table window: kind 4
constexpr int16_t kBandChartCommand = 140; // table window: kind 12
constexpr int16_t kPieCommand = 142;       // table window: kind 3
constexpr int16_t kPolarCommand = 150;     // table window: kind 10
constexpr int16_t kLine3DCommand = 146;    // table window: kind 8
// The tolerance of the golden comparison: the share of pixels that may be
// off by more than 24 in a channel.
constexpr double kTolerance = 0.001;

using chartscenario::CommandRun;
using chartscenario::runCommand;

struct KindCase {
    const char* name;                              // of the files
    int16_t command;                               // the kind's new-chart command
    int16_t subtype;                               // chosen in the kind panel
    int32_t columns;                               // selected, all Y
    double (*value)(int32_t line, int32_t column); // NaN: the cell stays empty
    int32_t markers;                               // visible marker elements in the graph
    // The title of a column; null: "S" and its number.
    std::string (*title)(int32_t column) = nullptr;
    // The name of one more row after the data, whose cells are values too;
    // null: no such row.
    const char* lastRowName = nullptr;
    // What the kind panel chooses beside the subtype; null: nothing.
    void (*choose)(KindChoices* choices) = nullptr;
    // Checks of the computed chart; null: none beyond the error bit.
    void (*checkChart)(const Chart& chart) = nullptr;
    // The role index of a column (setColumnRole); null: every column Y.
    int16_t (*role)(int32_t column) = nullptr;
    // A point of the rendered export inside the filled area of this curve,
    // which shows the curve's fill colour there; 0: none checked.
    int32_t probeCurve = 0;
    int32_t probeX = 0, probeY = 0;
};

// The marker elements of the graph that show: not hidden, a symbol, a size
// and an outline or a fill.
int32_t countVisibleMarkers(GraphDocument* d) {
    int32_t n = 0;
    const int32_t count = countRecords(d->elements, 0);
    for (int32_t i = 1; i <= count; ++i) {
        const auto* e = static_cast<const GraphElement*>(getRecord(d->elements, i));
        if (!e || isRecordDeleted(e) || e->type != elementtype::marker || (e->flags & elementflag::hidden)) continue;
        const auto* m = reinterpret_cast<const MarkerElement*>(e);
        const int16_t symbol = static_cast<int16_t>(m->markerSymbol & 0xFFFF);
        const bool outlined = linebits::lineMode(m->line.packed) != linemode::none;
        if (symbol >= 1 && symbol <= 12 && m->markerSize > 0 && (outlined || m->fill.kind != 0)) ++n;
    }
    return n;
}

// Three columns of 12 values, the third with a value outside its fences
// (60, between the inner and the outer fence above).
double boxValue(int32_t line, int32_t column) {
    if (column == 3 && line == 12) return 60;
    return line * column + (line % 3) * 2;
}
// Close, high and low of 12 days: the point of a row, then its range.
double highLowValue(int32_t line, int32_t column) {
    const double mid = 20 + 6 * std::sin(line * 0.7);
    return column == 1 ? mid + (line % 2 ? 1.5 : -1.5) : column == 2 ? mid + 4 : mid - 4;
}

// A matrix surface: "Time@X" is the X column (rows 1..12), the value
// columns stand in depth at the coordinates of the last row "Depth @Z",
// whose X cell is empty. Heights from 0 to about 20 over a ridge.
double surfaceValue(int32_t line, int32_t column) {
    if (line > chartscenario::kLines) return column == 1 ? std::nan("") : (column - 1) * (column - 1);
    if (column == 1) return line;
    return 10 + 8 * std::sin(line * 0.5) * std::cos((column - 2) * 0.6) + column;
}
std::string surfaceTitle(int32_t column) { return column == 1 ? "Time@X" : "Run " + std::to_string(column - 1); }
void chooseLevelBands(KindChoices* choices) { choices->surfaceState = 1; }
std::string titleOf(const ChartAxis& axis) { return axis.titleText ? axis.titleText : "(none)"; }
// The markers name the axes (the texts keep the cells' format codes before
// them) and stay in the chart's store; the levels of the bands have their
// legend.
void checkSurface(const Chart& chart) {
    using ::testing::EndsWith;
    EXPECT_EQ(chart.kind, 4);
    EXPECT_EQ(chart.subtype, 3);
    EXPECT_NE(chart.stateFlags & kLevelBands, 0u);
    EXPECT_THAT(titleOf(chart.axes[0]), EndsWith("Time"));
    EXPECT_THAT(titleOf(chart.axes[19]), EndsWith("Depth "));
    const ChartDataStore& store = chart.dataStore;
    ASSERT_EQ(store.rows, chartscenario::kLines + 1);
    ASSERT_EQ(store.columns, 4);
    ASSERT_NE(store.rowNames, nullptr);
    EXPECT_THAT(store.rowNames[store.rows], EndsWith("Depth @Z"));
    ASSERT_NE(store.columnNames, nullptr);
    EXPECT_THAT(store.columnNames[1], EndsWith("Time@X"));
    // The level legend names each band once, by its own level (texts left
    // from the first layout named the levels of before).
    std::set<std::string> texts;
    int count = 0;
    for (int k = 1; k < kChartSlotCount && chart.slots[k].legendText; ++k, ++count)
        texts.insert(chart.slots[k].legendText);
    EXPECT_GE(count, 4) << "the level legend";
    EXPECT_EQ(texts.size(), static_cast<size_t>(count));
}

// A 3-D scatter of 12 rows: X, Y, Z and the deviation of Y, all inside
// their axes.
double scatterValue(int32_t line, int32_t column) {
    switch (column) {
        case 1: return line;
        case 2: return 5 + 3 * std::sin(line * 0.8);
        case 3: return 1 + (line * 5) % 12;
        default: return 0.3 + 0.1 * (line % 4);
    }
}
int16_t scatterRole(int32_t column) { return static_cast<int16_t>(column == 1 ? 2 : column == 2 ? 1 : column); }
void checkScatter(const Chart& chart) {
    EXPECT_EQ(chart.kind, 4);
    EXPECT_EQ(chart.subtype, 8);
    EXPECT_NE(chart.kindFlags & 0x1000, 0u) << "drawn by the 3-D scatter renderer";
    EXPECT_NE(chart.axes[19].flags & 0x8000000, 0u) << "the Z axis";
    EXPECT_NE(chart.slots[1].legendText, nullptr);
}

// Bubbles: X, Y and a Z from 1 to 5 over 12 rows.
double bubbleValue(int32_t line, int32_t column) {
    if (column == 1) return line;
    if (column == 2) return 10 + 6 * std::sin(line * 0.6);
    return 1 + line % 5;
}
int16_t bubbleRole(int32_t column) { return static_cast<int16_t>(column == 1 ? 2 : column == 2 ? 1 : 3); }
// Stars: five positive columns, a star per row.
double starValue(int32_t line, int32_t column) { return 2 + (line * column) % 7 + column; }
// Compositions of three parts: base (X), left (Y) and right (second Y).
double ternaryValue(int32_t line, int32_t column) { return 1 + (line * (column + 2)) % 9; }
int16_t ternaryRole(int32_t column) { return static_cast<int16_t>(column == 1 ? 2 : column == 2 ? 1 : 8); }
void checkBubbles(const Chart& chart) {
    EXPECT_EQ(chart.axes[19].minimum, 0.0) << "the Z range holds 0";
    EXPECT_GE(chart.axes[19].maximum, 5.0);
}

// The kind panel's double of the scenario, with the case's other choices.
void (*gChoose)(KindChoices*) = nullptr;
int16_t confirmWithChoices(KindPanelRequest* request) {
    chartscenario::confirmKindPanel(request);
    if (gChoose && request->choices) gChoose(request->choices);
    return 1;
}
constexpr KindPanelOps kChoosingPanel{.runKindPanel = confirmWithChoices};

class ChartKindRoad : public ChartScenario {
protected:
    void SetUp() override {
        ChartScenario::SetUp();
        installMessageRecorder();
        clearShownMessages();
        setKindPanelOps(&kChoosingPanel);
    }
    void TearDown() override {
        gChoose = nullptr;
        ChartScenario::TearDown();
    }

    std::string writeTable(const KindCase& c) {
        const std::string name = std::string(c.name) + ".QTF";
        TableDocument* doc = newTableDocument();
        EXPECT_NE(doc, nullptr);
        if (!doc) return name;
        const int32_t lines = chartscenario::kLines + (c.lastRowName ? 1 : 0);
        if (c.lastRowName) setCellText(doc, lines, 0, c.lastRowName, 0);
        for (int32_t column = 1; column <= c.columns; ++column) {
            const std::string title = c.title ? c.title(column) : "S" + std::to_string(column);
            setCellText(doc, 0, column, title.c_str(), 0);
            for (int32_t line = 1; line <= lines; ++line) {
                const double value = c.value(line, column);
                if (std::isnan(value)) continue;
                char text[32];
                std::snprintf(text, sizeof text, "%.4g", value);
                setCellText(doc, line, column, text, 0);
            }
            setColumnRole(doc, column, c.role ? c.role(column) : int16_t{1}, 0);
        }
        EXPECT_EQ(writeTableFile(doc, (dir / name).c_str()), 1);
        deleteTableDocument(doc);
        return name;
    }

    // The chart of the case in a new graph window; null when it did not come.
    QplWindow* makeChart(const KindCase& c) {
        openThroughDialog(writeTable(c));
        QplWindow* table = chartscenario::lastWindow(chartscenario::isTableWindow);
        EXPECT_NE(table, nullptr) << "the table opened";
        if (!table) return nullptr;
        // The table window widened, as the user drags its border, until
        // every column to select shows.
        const Rect last = cellRect(table, 0, c.columns);
        if (last.x + last.w > table->client.w) {
            Rect wider = table->client;
            wider.w = static_cast<decltype(wider.w)>(last.x + last.w + 8);
            setWindowRect(table, &wider);
            win::test::processPending();
        }
        selectColumns(table, c.columns);
        const TableDocument* doc = tableDocumentOf(table);
        EXPECT_EQ(doc->selColumn1, 1);
        EXPECT_EQ(doc->selColumn2, c.columns);
        EXPECT_EQ(doc->selLine1, 0) << "whole columns, titles too";
        EXPECT_GE(doc->selLine2, chartscenario::kLines + (c.lastRowName ? 1 : 0));
        chartscenario::panelSubtype() = c.subtype;
        gChoose = c.choose;
        const int32_t graphs = chartscenario::countWindowsOf(chartscenario::isGraphFrame);
        sendWindowMessage(table, qplmsg::command, c.command, 0);
        win::test::processPending();
        EXPECT_EQ(chartscenario::countWindowsOf(chartscenario::isGraphFrame), graphs + 1) << "a new graph window";
        return chartscenario::lastWindow(chartscenario::isGraphFrame);
    }

    // The graph window's export command, EPS as a fresh setting offers it.
    void exportEps(QplWindow* frame, const std::string& path) {
        QplWindow* view = graphDocumentOf(frame)->viewWindow;
        const int dialogs =
            runWithFileDialogs([&] { sendWindowMessage(view, qplmsg::command, kExportCommand, 0); },
                               {[](QplForm* f) { formsteps::click(f, exportitem::ok); }, typeFileName(path)});
        EXPECT_EQ(dialogs, 2);
        win::test::processPending();
    }

    void checkRoad(const KindCase& c) {
        QplWindow* frame = makeChart(c);
        ASSERT_NE(frame, nullptr);
        for (const ShownMessage& m : shownMessages())
            ADD_FAILURE() << "message " << std::hex << m.id << " " << ::testing::PrintToString(m.args);
        // Each debug line is a box the user must answer in the program.
        for (const std::string& line : shownDebugLines()) ADD_FAILURE() << "debug line " << line;
        GraphDocument* d = graphDocumentOf(frame);
        ASSERT_EQ(d->charts.count, 1);
        const auto* chart = static_cast<const Chart*>(getArrayPtr(&d->charts, 0));
        EXPECT_EQ(chart->stateFlags & chartstate::error, 0u) << "the chart was computed";
        if (c.checkChart) c.checkChart(*chart);
        // Every part, the legend among them, stands on the printable area
        // of the default A5 page (a star's legend of every row beside it, a
        // 3-D chart whose projection narrows less than its axes).
        for (const std::string& off : chartscenario::elementsOffThePrintableArea(d)) ADD_FAILURE() << off;
        EXPECT_EQ(countVisibleMarkers(d), c.markers) << "markers drawn";
        // The chart the graph keeps (and saves) holds the user's values in
        // the user's order, though box plots and high-low rows are drawn sorted.
        const ChartDataStore& store = chart->dataStore;
        if (!c.lastRowName && c.role) {
            // The store holds the columns in the order of their roles: each
            // row holds the user's values.
            ASSERT_EQ(store.rows, chartscenario::kLines);
            ASSERT_EQ(store.columns, c.columns);
            for (int32_t line = 1; line <= store.rows; ++line) {
                std::multiset<double> kept, given;
                for (int32_t column = 1; column <= c.columns; ++column) {
                    kept.insert(std::round(store.cells[line][column] * 1000));
                    char text[32]; // as the table file holds it
                    std::snprintf(text, sizeof text, "%.4g", c.value(line, column));
                    given.insert(std::round(std::atof(text) * 1000));
                }
                EXPECT_EQ(kept, given) << "line " << line;
            }
        } else if (!c.lastRowName && store.cells) {
            ASSERT_EQ(store.rows, chartscenario::kLines);
            ASSERT_EQ(store.columns, c.columns);
            for (int32_t column = 1; column <= c.columns; ++column) {
                // The store holds the columns by role; each comes from the
                // table column of its role.
                int32_t source = column;
                for (int32_t k = 1; c.role && k <= c.columns; ++k)
                    if (c.role(k) == store.cells[0][column]) source = k;
                for (int32_t line = 1; line <= store.rows; ++line)
                    EXPECT_NEAR(store.cells[line][column], c.value(line, source),
                                1e-3 * std::fabs(c.value(line, source)))
                        << "line " << line << " column " << column;
            }
        }
        const std::string eps = (dir / (std::string(c.name) + ".EPS")).string();
        exportEps(frame, eps);
        ASSERT_TRUE(std::ifstream(eps).good()) << eps;
        if (runCommand("command -v gs").output.empty()) GTEST_SKIP() << "Ghostscript is not installed";
        const std::string png = std::string(QAVO_BINARY_DIR) + "/chartkindroad_" + c.name + ".png";
        const CommandRun gs = runCommand(
            "gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=png16m -r72 -sOutputFile=" + png + " " + eps);
        EXPECT_EQ(gs.status, 0) << gs.output;
        EXPECT_EQ(gs.output, "") << "Ghostscript reported";
        const Picture rendered = screenpicture::loadPicture(png);
        ASSERT_GT(rendered.width, 0) << "Ghostscript rendered nothing";
        const std::string golden = std::string(QAVO_FIXTURES) + "/graph/" + c.name + "_eps.png";
        if (std::getenv("QAVO_UPDATE_GOLDEN")) screenpicture::savePicture(rendered, golden);
        const Picture expected = screenpicture::loadPicture(golden);
        EXPECT_FALSE(expected.pixels.empty()) << golden;
        EXPECT_LE(screenpicture::shareOff(rendered, expected, 0, 0), kTolerance) << c.name;
        if (c.probeCurve > 0) {
            // The export writes CMYK; Ghostscript turns pure red into
            // (237, 28, 36), hence the width of the match.
            const ColourRecord& fill = chart->slots[c.probeCurve].fill2.colour;
            ASSERT_LT(c.probeX, rendered.width);
            ASSERT_LT(c.probeY, rendered.height);
            const uint32_t seen = rendered.at(c.probeX, c.probeY);
            const int channels[3][2] = {{static_cast<int>(seen >> 16 & 0xFF), fill.red},
                                        {static_cast<int>(seen >> 8 & 0xFF), fill.green},
                                        {static_cast<int>(seen & 0xFF), fill.blue}};
            for (const auto& [got, want] : channels)
                EXPECT_NEAR(got, want, 40)
                    << "want " << want << std::hex << " pixel 0x" << seen << " of curve " << c.probeCurve;
        }
        EXPECT_TRUE(shownMessageIds().empty());
    }
};

// A table chart shows the texts of its cells: the column titles as its
// header and every cell as the table had it.
double tableValue(int32_t line, int32_t column) { return line * 1.25 + column * 100; }
// The third form: lines between rows and between columns (subtype 4).
void chooseTableForm(KindChoices* choices) { choices->tableForm = 3; }
void checkTable(const Chart& chart) {
    EXPECT_EQ(chart.kind, 5);
    EXPECT_EQ(chart.subtype, 4);
    EXPECT_TRUE(chart.kindFlags & 0x200);
    EXPECT_TRUE(chart.tableLayout.flags & 0x80) << "the header row";
    EXPECT_GT(chart.tableLayout.values2[0], 0.0);
    const ChartDataStore& store = chart.dataStore;
    ASSERT_NE(store.textCells, nullptr);
    ASSERT_EQ(store.rows, chartscenario::kLines);
    ASSERT_EQ(store.columns, 3);
    for (int32_t line = 1; line <= store.rows; ++line)
        for (int32_t column = 1; column <= store.columns; ++column) {
            char text[32];
            std::snprintf(text, sizeof text, "%.4g", tableValue(line, column));
            ASSERT_NE(store.textCells[line][column], nullptr);
            EXPECT_THAT(store.textCells[line][column], ::testing::EndsWith(text));
        }
}

// Two curves over the row numbers: a wave that crosses a level line.
double pairValue(int32_t line, int32_t column) { return column == 1 ? 5 + 4 * std::sin(line * 0.6) : 5; }
// Two positive curves, stacked.
double stackedValue(int32_t line, int32_t column) { return column == 1 ? 3 + line % 3 : 2 + line % 4; }
// Two waves a little apart, drawn as bands.
double bandValue(int32_t line, int32_t column) { return 10 + 4 * std::sin(line * 0.5 + column) + 3 * column; }

void checkLineChart(const Chart& chart, int16_t subtype) {
    EXPECT_EQ(chart.kind, 1);
    EXPECT_EQ(chart.subtype, subtype);
}
void checkPairFills(const Chart& chart) { checkLineChart(chart, 7); }
void checkStackedAreas(const Chart& chart) { checkLineChart(chart, 3); }
// Both curves are bands: every option bit of one.
void checkBands(const Chart& chart) {
    EXPECT_EQ(chart.kind, 12);
    for (int k = 1; k <= 2; ++k) EXPECT_EQ(chart.slots[k].options & kBandOptions, kBandOptions) << k;
}

} // namespace

const KindCase kTableCase{"tablechart", kTableCommand,   0,         3, tableValue, 0, nullptr,
                          nullptr,      chooseTableForm, checkTable};

TEST_F(ChartKindRoad, ATableChartExportsToEpsThatGhostscriptRenders) { checkRoad(kTableCase); }

// A table wider than the 840 cm a table may be is refused with the limit in
// the unit of its graph window.
TEST_F(ChartKindRoad, ATableTooWideNamesTheLimitInTheUnitOfItsWindow) {
    QplWindow* frame = makeChart(kTableCase);
    ASSERT_NE(frame, nullptr);
    GraphDocument* d = graphDocumentOf(frame);
    ASSERT_EQ(d->charts.count, 1);
    auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
    ASSERT_NE(chart->dataStore.textCells, nullptr);
    char*& cell = chart->dataStore.textCells[1][1];
    freeMem(cell);
    cell = static_cast<char*>(allocMem(100001));
    ASSERT_NE(cell, nullptr);
    std::memset(cell, 'x', 100000);
    cell[100000] = '\0';
    d->unit = 0; // millimetres
    clearShownMessages();
    EXPECT_EQ(drawTableChart(frame, chart), 0);
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0].id, ids::analysis::tableTooWide);
    EXPECT_EQ(shownMessages()[0].args, std::vector<std::string>{"8400 mm"});
}

TEST_F(ChartKindRoad, ABoxPlotChartExportsToEpsThatGhostscriptRenders) {
    // The value outside and the sample of "Outside values" in the legend.
    checkRoad({"boxplot", kSpecialCommand, 5, 3, boxValue, 2});
}

TEST_F(ChartKindRoad, AHighLowChartExportsToEpsThatGhostscriptRenders) {
    checkRoad({"highlow", kHighLowCommand, 1, 3, highLowValue, 0});
}

// Subtype 3: side walls; level bands chosen in the panel.
TEST_F(ChartKindRoad, AMatrixSurfaceInLevelBandsFromMarkedTitlesExportsToEpsThatGhostscriptRenders) {
    checkRoad({"matrixsurface", kSurfaceCommand, 3, 4, surfaceValue, 0, surfaceTitle, "Depth @Z", chooseLevelBands,
               checkSurface});
}

// Subtype 8: markers, drop lines, error bars and wall lines.
TEST_F(ChartKindRoad, AThreeDScatterChartExportsToEpsThatGhostscriptRenders) {
    // Twelve points and the legend's sample.
    checkRoad(
        {"scatter3d", kSurfaceCommand, 8, 4, scatterValue, 13, nullptr, nullptr, nullptr, checkScatter, scatterRole});
}

} // namespace chartkindroad_test

namespace chartkindroad_test {

// Line charts of subtype 7 (the fills between paired curves) and 3 (stacked
// areas), and 3-D band curves (kind 12, the 3-D line chart whose curves are
// bands): the fill of a curve shows inside its area.
TEST_F(ChartKindRoad, FilledAreasBetweenPairedCurvesExportToEpsThatGhostscriptRenders) {
    // The second region, where the wave runs under the line: the wave's fill.
    KindCase c{"pairfill", chartscenario::kLineChartCommand, 7, 2, pairValue, 0};
    c.checkChart = checkPairFills;
    c.probeCurve = 1;
    c.probeX = 145;
    c.probeY = 140;
    checkRoad(c);
}

TEST_F(ChartKindRoad, StackedAreasExportToEpsThatGhostscriptRenders) {
    // The lowest area, the first curve's.
    KindCase c{"stackedareas", chartscenario::kLineChartCommand, 3, 2, stackedValue, 0};
    c.checkChart = checkStackedAreas;
    c.probeCurve = 1;
    c.probeX = 100;
    c.probeY = 150;
    checkRoad(c);
}

TEST_F(ChartKindRoad, CurveBandsExportToEpsThatGhostscriptRenders) {
    KindCase c{"bands3d", kBandChartCommand, 2, 2, bandValue, 0};
    c.checkChart = checkBands;
    checkRoad(c);
}

// Line chart subtype 10: curve 1 is the band from the first Y column to the
// next, filled by the band pass; the third column is a line of its own.
// A new curve has no marker size (the style sets give it one only when the
// preferences ask for them), so the markers of the subtype do not show.
void checkBandToNext(const Chart& chart) {
    checkLineChart(chart, 10);
    EXPECT_NE(chart.slots[1].options & 0x10, 0u) << "the band to the next column";
}

// The band's X column and three waves (the kind asks for three Y columns).
double bandToNextValue(int32_t line, int32_t column) { return column == 1 ? line : bandValue(line, column - 1); }
int16_t bandToNextRole(int32_t column) { return static_cast<int16_t>(column == 1 ? 2 : 1); }

TEST_F(ChartKindRoad, ABandToTheNextColumnExportsToEpsThatGhostscriptRenders) {
    // Between the two waves: the fill of curve 1's band.
    KindCase c{"bandtonext", chartscenario::kLineChartCommand, 10, 4, bandToNextValue, 13};
    c.role = bandToNextRole;
    c.checkChart = checkBandToNext;
    c.probeCurve = 1;
    c.probeX = 131;
    c.probeY = 107;
    checkRoad(c);
}

// Line chart subtype 8 over an X column (over row numbers the steps stand
// for categories and get no markers): both curves a step line with a marker
// at every point.
double stepValue(int32_t line, int32_t column) { return column == 1 ? line : pairValue(line, column - 1); }
void checkStepMarkers(const Chart& chart) {
    checkLineChart(chart, 8);
    for (int k = 1; k <= 2; ++k) {
        EXPECT_EQ(chart.slots[k].options & 0x208000, 0x208000u) << k;
        // The markers are laid out on the points (the legend sample asks
        // for them) and drawn at the size of the curve styles.
        EXPECT_NE(chart.slots[k].legendSymbolWord & 0x10000, 0u) << k;
    }
}

TEST_F(ChartKindRoad, AStepLineWithMarkersExportsToEpsThatGhostscriptRenders) {
    KindCase c{"stepmarkers", chartscenario::kLineChartCommand, 8, 3, stepValue, 26};
    c.role = bandToNextRole;
    c.checkChart = checkStepMarkers;
    checkRoad(c);
}

// The preferences that give new charts the whole curve styles (markers
// included, drawn in outline) or their colours: the command makes its chart.
TEST_F(ChartKindRoad, TheNewChartStylePreferencesStillMakeTheChartWithItsMarkers) {
    const uint16_t saved = chartPreferences.newChartOptions;
    for (const uint16_t bit : {uint16_t{0x4000}, uint16_t{0x8000}}) {
        chartPreferences.newChartOptions = static_cast<uint16_t>(saved | bit);
        KindCase c{"stepstyled", chartscenario::kLineChartCommand, 8, 3, stepValue, 26};
        c.role = bandToNextRole;
        QplWindow* frame = makeChart(c);
        chartPreferences.newChartOptions = saved;
        ASSERT_NE(frame, nullptr) << bit;
        GraphDocument* d = graphDocumentOf(frame);
        ASSERT_EQ(d->charts.count, 1) << bit;
        EXPECT_EQ(countVisibleMarkers(d), c.markers) << bit;
        EXPECT_TRUE(shownMessages().empty()) << bit;
        EXPECT_TRUE(shownDebugLines().empty()) << bit;
    }
}

TEST_F(ChartKindRoad, ABubbleChartExportsToEpsThatGhostscriptRenders) {
    checkRoad({"bubble", kSpecialCommand, 3, 3, bubbleValue, 0, nullptr, nullptr, nullptr, checkBubbles, bubbleRole});
}

// The caption beside the bubbles (how the size is read, then the Z column's
// title) is wrapped at its spaces to the width of the plot: on one line it
// was as wide as the plot and its axis labels together, and a chart dragged
// across a page spilled past its edge.
TEST_F(ChartKindRoad, TheBubbleCaptionIsWrappedToTheWidthOfThePlot) {
    QplWindow* frame = makeChart(
        {"bubble", kSpecialCommand, 3, 3, bubbleValue, 0, nullptr, nullptr, nullptr, checkBubbles, bubbleRole});
    ASSERT_NE(frame, nullptr);
    GraphDocument* d = graphDocumentOf(frame);
    ASSERT_EQ(d->charts.count, 1);
    const auto* chart = static_cast<const Chart*>(getArrayPtr(&d->charts, 0));
    const std::string sentence = getResString(ids::analysis::bubbleAreaCaption);
    bool found = false;
    const int32_t count = countRecords(d->elements, 1);
    for (int32_t i = 1; i <= count; ++i) {
        const auto* e = static_cast<const GraphElement*>(getRecord(d->elements, i));
        if (!e || isRecordDeleted(e) || e->type != elementtype::text) continue;
        const auto* t = reinterpret_cast<const TextElement*>(e);
        const std::string text(t->editor.text ? t->editor.text : "", static_cast<size_t>(t->editor.length));
        if (text.find("bubble") == std::string::npos) continue;
        found = true;
        // Every word kept, in its order, the lines broken at spaces.
        std::string joined = text.substr(0, text.rfind('\n'));
        std::replace(joined.begin(), joined.end(), '\n', ' ');
        EXPECT_EQ(joined, sentence);
        EXPECT_GE(std::count(text.begin(), text.end(), '\n'), 2) << text;
        EXPECT_TRUE(text.ends_with("\nS3")) << "the Z column's title on its own line";
        Rect b{};
        getElementBounds(e, &b);
        EXPECT_LE(unitsToCm(b.w), chart->axes[0].length + 0.1) << text;
    }
    EXPECT_TRUE(found) << "the caption";
}

TEST_F(ChartKindRoad, AStarChartExportsToEpsThatGhostscriptRenders) {
    checkRoad({"star", kSpecialCommand, 2, 5, starValue, 0});
}

// Shares of twelve rows as a separated solid pie (subtype 6), one curve of
// angles and radii on a polar chart (kind 10), and the directions of a rose
// (kind 6, subtype 12).
double pieValue(int32_t line, int32_t) { return 2 + line % 5; }
double polarValue(int32_t line, int32_t column) { return column == 1 ? line * 30 : 2 + line * 0.5; }
int16_t polarRole(int32_t column) { return column == 1 ? int16_t{2} : int16_t{1}; }
double roseValue(int32_t line, int32_t) { return std::fmod(line * 47.0, 360.0); }
void checkPie(const Chart& chart) {
    EXPECT_EQ(chart.kind, 3);
    EXPECT_EQ(chart.subtype, 6);
    EXPECT_EQ(chart.view.workWords[0], 1) << "drawn through the 3-D scene";
}
// Subtype 1 draws its curve without the grid (the template's option 0x200
// is off); the legend still finds a place.
void checkPolar(const Chart& chart) {
    EXPECT_EQ(chart.kind, 10);
    EXPECT_EQ(chart.templateCurve.options & 0x200, 0u);
}
void checkRose(const Chart& chart) {
    EXPECT_EQ(chart.kind, 6);
    EXPECT_EQ(chart.layoutMode & 0x1FF, 0x02) << "degrees";
}

// The golden picture shows the sectors in the depth order: the front
// sectors' top faces and walls in front of the others.
TEST_F(ChartKindRoad, ASolidPieExportsToEpsThatGhostscriptRenders) {
    checkRoad({"pie", kPieCommand, 6, 1, pieValue, 0, nullptr, nullptr, nullptr, checkPie});
}

TEST_F(ChartKindRoad, APolarChartExportsToEpsThatGhostscriptRenders) {
    // Subtype 1 joins the points and marks them.
    checkRoad({"polar", kPolarCommand, 1, 2, polarValue, 13, nullptr, nullptr, nullptr, checkPolar, polarRole});
}

// The polar panel's lines and areas with "Circles and rays" (subtypes 11
// and 13): the golden pictures show the outer circle, the radius axis with
// its circles and the rays of the angle axis around the curve, the lines
// joined and marked over the grid, the areas filled.
void chooseCirclesAndRays(KindChoices* choices) { choices->plusTen = 1; }
void checkPolarGrid(const Chart& chart) {
    EXPECT_EQ(chart.kind, 10);
    EXPECT_EQ(chart.templateCurve.options & 0x200, 0x200u) << "the grid chosen";
    EXPECT_GT(chart.axes[3].maximum, 8.0) << "the outer circle past the largest radius";
}
TEST_F(ChartKindRoad, APolarChartWithItsGridExportsToEpsThatGhostscriptRenders) {
    checkRoad({"polargrid", kPolarCommand, 1, 2, polarValue, 13, nullptr, nullptr, chooseCirclesAndRays, checkPolarGrid,
               polarRole});
}
TEST_F(ChartKindRoad, PolarAreasWithTheirGridExportToEpsThatGhostscriptRenders) {
    checkRoad({"polarareas", kPolarCommand, 3, 2, polarValue, 0, nullptr, nullptr, chooseCirclesAndRays, checkPolarGrid,
               polarRole});
}

TEST_F(ChartKindRoad, ARoseChartExportsToEpsThatGhostscriptRenders) {
    checkRoad({"rose", kSpecialCommand, 12, 1, roseValue, 0, nullptr, nullptr, nullptr, checkRose});
}

// Three curves rising to 34, as 3-D ribbons (kind 8, subtype 8, whose
// panel leaves the switch of axes 20 and 21 on): the curves are ribbons,
// the left axis and the walls reach past the largest value, and the new
// chart is seen from the side (an oblique view with the eye 20 cm away)
// with the depth labels on the floor. The golden picture shows it.
double ribbonValue(int32_t line, int32_t column) { return 8 * column + 2 * line - 16 + (line % 3); }
void checkRibbons(const Chart& chart) {
    EXPECT_EQ(chart.kind, 8);
    EXPECT_EQ(chart.subtype, 8);
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(chart.slots[k].options & 0x1001u, 0x1001u) << "curve " << k << " drawn as a ribbon";
    EXPECT_GE(chart.axes[3].maximum, 34.0) << "the walls reach the data";
    EXPECT_LE(chart.view.extents[2], 50 * 10000.0) << "the eye near enough to see the depth";
    EXPECT_GT(std::fabs(chart.view.work[0]) + std::fabs(chart.view.work[1]), 0.05) << "an oblique view";
}
TEST_F(ChartKindRoad, ThreeDRibbonsExportToEpsThatGhostscriptRenders) {
    checkRoad({"ribbons3d", kLine3DCommand, 8, 3, ribbonValue, 0, nullptr, nullptr, nullptr, checkRibbons});
}

// The ribbon chart's walls (kind 12, subtype 3) and stacked walls (subtype
// 1): each curve an area in its share of the depth, down to the axis or to
// the sum below it, drawn as a solid whose top and end the eye sees. The
// walls were drawn as ribbons, and their faces turned inward (the tops
// seen were dropped). The golden pictures show them.
void checkWalls(const Chart& chart) {
    EXPECT_EQ(chart.kind, 12);
    EXPECT_EQ(chart.subtype, 3);
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(chart.slots[k].options & 0x1209u, 0x1201u) << "curve " << k << " drawn as a wall";
    EXPECT_GE(chart.axes[3].maximum, 34.0) << "the walls reach the data";
}
void checkStackedWalls(const Chart& chart) {
    EXPECT_EQ(chart.kind, 12);
    EXPECT_EQ(chart.subtype, 1);
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(chart.slots[k].options & 0x1209u, 0x1209u) << "curve " << k << " drawn as a stacked wall";
}
TEST_F(ChartKindRoad, TheRibbonChartsWallsExportToEpsThatGhostscriptRenders) {
    checkRoad({"walls3d", kBandChartCommand, 3, 3, ribbonValue, 0, nullptr, nullptr, nullptr, checkWalls});
    checkRoad({"stackedwalls3d", kBandChartCommand, 1, 3, bandValue, 0, nullptr, nullptr, nullptr, checkStackedWalls});
}

TEST_F(ChartKindRoad, ATernaryChartExportsToEpsThatGhostscriptRenders) {
    // The points are the default markers of the curve styles.
    checkRoad({"ternary", kSpecialCommand, 9, 3, ternaryValue, 13, nullptr, nullptr, nullptr, nullptr, ternaryRole});
}

} // namespace chartkindroad_test

namespace chartkindroad_test {

// The boxes (document units) of the chart's legend (its part 22000) and of
// every part drawn with the 3-D scene: axes, walls, plot items and axis
// labels.
struct LegendAndScene {
    Rect legend{};
    std::vector<std::pair<int16_t, Rect>> scene;
};
LegendAndScene legendAndScene(GraphDocument* d) {
    LegendAndScene found;
    const int32_t count = countRecords(d->elements, 1);
    for (int32_t i = 1; i <= count; ++i) {
        const auto* e = static_cast<const GraphElement*>(getRecord(d->elements, i));
        if (!e || isRecordDeleted(e) || e->type != elementtype::chartPart) continue;
        const int16_t id = reinterpret_cast<const ChartPartElement*>(e)->partId;
        Rect b{};
        getElementBounds(e, &b);
        if (id == 22000) found.legend = b;
        if (id < 10022 || (id >= 30001 && id <= 30722)) found.scene.emplace_back(id, b);
    }
    return found;
}

bool overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// A 3-D chart is turned and projected after its legend is laid out: the
// legend stands beside the chart as drawn, clear of its walls, axes and
// labels, and on the page (the oblique ribbons and bands put their walls
// over the legend placed from the chart's flat extents; the turned scatter
// its back wall and depth labels). The scatter's point at the end of its X
// range is drawn too.
TEST_F(ChartKindRoad, TheLegendOfAThreeDChartStandsClearOfItsWallsOnThePage) {
    const KindCase cases[] = {
        {"ribbons3d", kLine3DCommand, 8, 3, ribbonValue, 0},
        {"bands3d", kBandChartCommand, 2, 2, bandValue, 0},
        {"scatter3d", kSurfaceCommand, 8, 4, scatterValue, 13, nullptr, nullptr, nullptr, nullptr, scatterRole},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        QplWindow* frame = makeChart(c);
        ASSERT_NE(frame, nullptr);
        GraphDocument* d = graphDocumentOf(frame);
        const LegendAndScene parts = legendAndScene(d);
        ASSERT_GT(parts.legend.w, 0) << "a legend";
        ASSERT_FALSE(parts.scene.empty());
        for (const auto& [id, box] : parts.scene)
            EXPECT_FALSE(overlap(parts.legend, box)) << "the legend " << parts.legend.x << "," << parts.legend.y << " "
                                                     << parts.legend.w << "x" << parts.legend.h << " over part " << id
                                                     << " at " << box.x << "," << box.y << " " << box.w << "x" << box.h;
        Rect print{};
        getPrintAreaUnits(d, &print);
        EXPECT_GE(parts.legend.x, print.x) << "the legend on the page";
        EXPECT_LE(parts.legend.x + parts.legend.w, print.x + print.w) << "the legend on the page";
        EXPECT_GE(parts.legend.y, print.y) << "the legend on the page";
        EXPECT_LE(parts.legend.y + parts.legend.h, print.y + print.h) << "the legend on the page";
        EXPECT_EQ(countVisibleMarkers(d), c.markers) << "every point and the legend's sample";
    }
}

} // namespace chartkindroad_test

namespace chartkindroad_test {

// A line chart over X with the deviations of Y, and its grid.
double deviationValue(int32_t line, int32_t column) {
    return column == 1 ? line : column == 2 ? 5 + 3 * std::sin(line * 0.6) : 0.8;
}
int16_t deviationRole(int32_t column) { return static_cast<int16_t>(column == 1 ? 2 : column == 2 ? 1 : 4); }

// The error bars of a line chart are a part of the chart: computed again
// (the grid switched on, the chart placed on the page), the chart replaces
// them instead of leaving the old ones where the chart stood before (they
// stayed as loose lines beside the plot and over the legend), and they are
// drawn after the axes, so that the grid lies under their caps.
TEST_F(ChartKindRoad, ErrorBarsArePartOfTheChartAndLieOverItsGrid) {
    KindCase c{"deviations", chartscenario::kLineChartCommand, 1, 3, deviationValue, 0};
    c.role = deviationRole;
    QplWindow* frame = makeChart(c);
    ASSERT_NE(frame, nullptr);
    GraphDocument* d = graphDocumentOf(frame);
    ASSERT_EQ(d->charts.count, 1);
    auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
    for (ChartAxis* axis : {&chart->axes[0], &chart->axes[3]}) axis->tickSets[0].flags |= 1; // the grid
    updateCharts(frame, chart, nullptr, nullptr, 1);
    win::test::processPending();
    int32_t loose = 0, errorBarPart = 0, lastAxisPart = 0;
    const int32_t count = countRecords(d->elements, 0);
    for (int32_t i = 1; i <= count; ++i) {
        const auto* e = static_cast<const GraphElement*>(getRecord(d->elements, i));
        if (!e || isRecordDeleted(e)) continue;
        if (e->groupNumber == 0 && e->type != elementtype::chartPart) ++loose;
        if (e->type != elementtype::chartPart) continue;
        const int16_t id = reinterpret_cast<const ChartPartElement*>(e)->partId;
        if (id == 1022) errorBarPart = i;
        if (id == 1 || id == 4) lastAxisPart = i;
    }
    EXPECT_EQ(loose, 0) << "every element drawn for the chart belongs to one of its parts";
    ASSERT_GT(errorBarPart, 0) << "the error bars' part";
    EXPECT_GT(errorBarPart, lastAxisPart) << "the error bars drawn after the axes and their grid";
    const auto* bars = static_cast<const GraphElement*>(getRecord(d->elements, errorBarPart));
    Rect b{};
    getElementBounds(bars, &b);
    EXPECT_LE(unitsToCm(b.w), chart->axes[0].length + 0.5) << "the bars stand over the plot only";
}

} // namespace chartkindroad_test

namespace chartkindroad_test {

// The 3-D view dialog of the chart, its turn and tilt set by the spin
// buttons as the user sets them, confirmed with OK. The dialog's result: 1
// when the view changed, 0 when OK found the view it opened with (a view
// the dialog refused brings the one before back). Unless `mayStay`, the
// view must change.
int16_t turnInViewDialog(QplWindow* frame, Chart* chart, int32_t turn, int32_t tilt, bool mayStay = false) {
    auto spinTo = [](QplForm* f, int16_t item, int32_t value) {
        const win::Hwnd h = formItemWindow(f, item);
        setFormItemInt(f, item, value - 1);
        win::sendMessage(h, win::spbm::spinUp, 1, 0);
    };
    int16_t result = 0;
    const int dialogs = runWithFileDialogs([&] { result = rotateViewDialog(frame, chart); }, {[&](QplForm* f) {
                                               spinTo(f, rotateitem::angleY, turn);
                                               spinTo(f, rotateitem::angleX, tilt);
                                               formsteps::click(f, rotateitem::ok);
                                           }});
    EXPECT_EQ(dialogs, 1);
    if (!mayStay) EXPECT_EQ(result, 1);
    win::test::processPending();
    return result;
}

// The list position of every element of the document, by the id of the
// chart part it belongs to: the order in which they are painted.
std::map<int16_t, std::vector<int32_t>> paintedPositionsByPart(GraphDocument* d) {
    std::map<int16_t, int16_t> partOfGroup;
    const int32_t count = countRecords(d->elements, 1);
    for (int32_t i = 1; i <= count; ++i) {
        const auto* e = static_cast<const GraphElement*>(getRecord(d->elements, i));
        if (const ChartPartElement* part = e && !isRecordDeleted(e) ? asChartPart(e) : nullptr)
            partOfGroup[part->group.ownGroupNumber] = part->partId;
    }
    std::map<int16_t, std::vector<int32_t>> positions;
    for (int32_t i = 1; i <= count; ++i) {
        const auto* e = static_cast<const GraphElement*>(getRecord(d->elements, i));
        if (!e || isRecordDeleted(e) || e->type == elementtype::chartPart) continue;
        if (const auto found = partOfGroup.find(e->groupNumber); found != partOfGroup.end())
            positions[found->second].push_back(i);
    }
    return positions;
}

// Ribbons turned in the 3-D view to turn 30 and tilt 20, as the user sets
// them in the dialog: the Y axis with its wall stands on the side of the
// ribbons away from the eye, its labels and its line at the wall's front
// edge, painted over the ribbons or clear of them on the page (they were
// painted first and the ribbons hid the axis); the line of the back edge,
// behind the ribbons, stays under them. The turned chart is moved back
// onto the page.
TEST_F(ChartKindRoad, TurnedRibbonsLeaveTheAxisInFrontOfThemVisible) {
    QplWindow* frame = makeChart({"ribbons3d", kLine3DCommand, 8, 3, ribbonValue, 0});
    ASSERT_NE(frame, nullptr);
    GraphDocument* d = graphDocumentOf(frame);
    auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
    turnInViewDialog(frame, chart, 30, 20);
    EXPECT_NEAR(chart->view.angles[0] * 180 / std::numbers::pi, 20, 1e-9) << "the tilt";
    EXPECT_NEAR(chart->view.angles[1] * 180 / std::numbers::pi, 60, 1e-9) << "the turn";
    // The turned chart stays on the page (its back wall stood past the left
    // edge).
    for (const std::string& off : chartscenario::elementsOffThePrintableArea(d)) ADD_FAILURE() << off;
    auto positions = paintedPositionsByPart(d);
    int32_t lastRibbon = 0, firstRibbon = INT32_MAX;
    for (int16_t id : {22, 23, 24}) {
        ASSERT_FALSE(positions[id].empty()) << "ribbon " << id - 21;
        lastRibbon = std::max(lastRibbon, positions[id].back());
        firstRibbon = std::min(firstRibbon, positions[id].front());
    }
    const std::vector<int32_t>& yLabels = positions[30604];
    ASSERT_FALSE(yLabels.empty());
    // Each label painted over the ribbons or clear of every one of them.
    const auto boundsAt = [&](int32_t i) {
        Rect b{};
        getElementBounds(static_cast<GraphElement*>(getRecord(d->elements, i)), &b);
        return normalizedRect(b);
    };
    for (const int32_t label : yLabels)
        for (int16_t id : {22, 23, 24})
            for (const int32_t ribbon : positions[id]) {
                Rect cut{};
                if (label < ribbon && overlapRect(&cut, boundsAt(label), boundsAt(ribbon)) && cut.w > 0 && cut.h > 0)
                    ADD_FAILURE() << "a Y label under ribbon " << id - 21;
            }
    // The vertical axis's two lines: at the back edge, behind the ribbons,
    // and at the front edge of its wall.
    const std::vector<int32_t>& yLines = positions[4];
    ASSERT_EQ(yLines.size(), 2u);
    EXPECT_LT(yLines.front(), firstRibbon) << "the back edge under the ribbons";
    // The Y axis at the front edge of its wall: painted over the ribbons, or
    // clear of every one of them.
    for (int16_t id : {22, 23, 24})
        for (const int32_t ribbon : positions[id]) {
            Rect cut{};
            if (yLines.back() < ribbon && overlapRect(&cut, boundsAt(yLines.back()), boundsAt(ribbon)) && cut.w > 0 &&
                cut.h > 0)
                ADD_FAILURE() << "the Y axis under ribbon " << id - 21;
        }
}

} // namespace chartkindroad_test

namespace chartkindroad_test {

// Bars in depth over X: S1 is the X column, S2 to S4 three curves.
double barsValue(int32_t line, int32_t column) {
    return column == 1 ? line : 5 + column + 3 * std::sin(line * 0.7 + column) + (line % 4);
}
int16_t barsRole(int32_t column) { return static_cast<int16_t>(column == 1 ? 2 : 1); }

// 3-D bars in depth: the line of the depth axis runs along the floor behind
// the first blocks. It is a part of the chart, painted under the blocks;
// it was a loose element, which each later computation of the chart (the
// fitting onto the page computes it again) left where it stood, so that
// the line of the first layout stood over the blocks of the last.
TEST_F(ChartKindRoad, TheDepthAxisOfBarsInDepthIsAPartUnderTheBlocks) {
    KindCase c{"bars3d", chartscenario::kBarChartCommand, 8, 4, barsValue, 0};
    c.role = barsRole;
    QplWindow* frame = makeChart(c);
    ASSERT_NE(frame, nullptr);
    GraphDocument* d = graphDocumentOf(frame);
    int32_t loose = 0;
    const int32_t count = countRecords(d->elements, 1);
    for (int32_t i = 1; i <= count; ++i) {
        const auto* e = static_cast<const GraphElement*>(getRecord(d->elements, i));
        if (e && !isRecordDeleted(e) && e->groupNumber == 0 && e->type != elementtype::chartPart) ++loose;
    }
    EXPECT_EQ(loose, 0) << "every element drawn for the chart belongs to one of its parts";
    auto positions = paintedPositionsByPart(d);
    ASSERT_EQ(positions[20].size(), 1u) << "the depth axis's line, once";
    for (int16_t id : {22, 23, 24}) {
        ASSERT_FALSE(positions[id].empty()) << "curve " << id - 21;
        EXPECT_LT(positions[20].back(), positions[id].front()) << "the depth axis under curve " << id - 21;
    }
    // The depth axis counts the curves: its labels are the numbers of
    // curves, from the first, none the place between two of them (a step
    // of 2.5 was labelled "2.5"; rounded up to 3 it labelled the third curve
    // alone). Seen at a slant, the curves stand close on the page: where
    // their labels would stand on each other, every k-th is shown.
    std::string labels;
    for (const int32_t i : positions[30620]) {
        const auto* e = static_cast<const GraphElement*>(getRecord(d->elements, i));
        if (e->type != elementtype::text) continue;
        const auto* t = reinterpret_cast<const TextElement*>(e);
        const std::string text(t->editor.text ? t->editor.text : "", static_cast<size_t>(t->editor.length));
        EXPECT_EQ(text.find('.'), std::string::npos) << text;
        if (!text.empty()) labels += text.back();
    }
    std::sort(labels.begin(), labels.end());
    EXPECT_THAT(labels, ::testing::AnyOf("1", "13", "123")) << "the curves labelled from the first";
}

// 3-D bars in a row over the rows of a table of X, Y, Y, Y: the axis of the
// rows is titled by the X column, not by the first curve's column (the
// chart keeps its columns by their roles, the values first).
TEST_F(ChartKindRoad, TheRowAxisOfThreeDBarsNamesTheXColumn) {
    KindCase c{"bars3d", chartscenario::kBarChartCommand, 5, 4, barsValue, 0};
    c.role = barsRole;
    QplWindow* frame = makeChart(c);
    ASSERT_NE(frame, nullptr);
    const auto* chart = static_cast<const Chart*>(getArrayPtr(&graphDocumentOf(frame)->charts, 0));
    EXPECT_THAT(titleOf(chart->axes[0]), ::testing::EndsWith("S1"));
}

} // namespace chartkindroad_test

namespace chartkindroad_test {

// The box of every visible element drawn for the document's charts.
Rect drawnBox(GraphDocument* d) {
    Rect all{};
    bool any = false;
    const int32_t count = countRecords(d->elements, 1);
    for (int32_t i = 1; i <= count; ++i) {
        const auto* e = static_cast<const GraphElement*>(getRecord(d->elements, i));
        if (!e || isRecordDeleted(e) || (e->flags & elementflag::hidden) || e->type != elementtype::chartPart) continue;
        Rect b{};
        getElementBounds(e, &b);
        if (b.w <= 0 && b.h <= 0) continue;
        if (!any) {
            all = b;
            any = true;
            continue;
        }
        const int32_t right = std::max(all.x + all.w, b.x + b.w), bottom = std::max(all.y + all.h, b.y + b.h);
        all.x = std::min(all.x, b.x);
        all.y = std::min(all.y, b.y);
        all.w = right - all.x;
        all.h = bottom - all.y;
    }
    return all;
}

std::string boxText(const Rect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h);
}

// Every element drawn for the document's charts, in the order they are
// painted: its kind, its part, its box and its text, one line each, so
// that two pictures compare line by line.
std::string drawnElementsText(GraphDocument* d) {
    std::string out;
    const int32_t count = countRecords(d->elements, 1);
    for (int32_t i = 1; i <= count; ++i) {
        const auto* e = static_cast<const GraphElement*>(getRecord(d->elements, i));
        if (!e || isRecordDeleted(e)) continue;
        Rect b{};
        getElementBounds(e, &b);
        out += std::to_string(int(e->type)) + (e->flags & elementflag::hidden ? " hidden " : " ") + boxText(b);
        if (const ChartPartElement* part = asChartPart(e)) out += " part " + std::to_string(part->partId);
        if (e->type == elementtype::text) {
            const auto* t = reinterpret_cast<const TextElement*>(e);
            out += " \"" + std::string(t->editor.text ? t->editor.text : "", static_cast<size_t>(t->editor.length)) +
                   "\" angle " + std::to_string(t->angle);
        }
        out += "\n";
    }
    return out;
}

// The kinds turned in the 3-D view: ribbons, bars in depth, 3-D contours
// and a 3-D scatter (its legend below it), which grow wider as they turn,
// and a flat line chart with its fit results, turned as a whole.
struct TurnedKind {
    KindCase kind;
    bool fitResults;
};
const TurnedKind& turnedKind(int index) {
    static const TurnedKind kinds[] = {
        {{"frameribbons", kLine3DCommand, 8, 3, ribbonValue, 0}, false},
        {{"framebars", chartscenario::kBarChartCommand, 8, 4, barsValue, 0, nullptr, nullptr, nullptr, nullptr,
          barsRole},
         false},
        {{"framecontours", kSurfaceCommand, 9, 4, surfaceValue, 0, surfaceTitle, "Depth @Z"}, false},
        {{"framescatter", kSurfaceCommand, 8, 4, scatterValue, 13, nullptr, nullptr, nullptr, nullptr, scatterRole},
         false},
        {{"frameline", chartscenario::kLineChartCommand, 1, 2, pairValue, 0}, true},
    };
    return kinds[index];
}
constexpr int kTurnedKinds = 5;

// Turn and tilt as the user types them into the 3-D view dialog (which
// keeps the turn within 0..180: -30 and -60 are taken as 0): the views
// where parts of a 3-D scatter stood below its frame or off the page, then
// a sweep over the dialog's ranges.
struct DialogView {
    int32_t turn, tilt;
};
constexpr DialogView kDialogViews[] = {{-30, 40}, {-60, 10}, {0, 0},   {30, 20},  {45, 0},   {45, 45}, {90, 0},
                                       {90, 60},  {120, 30}, {135, 0}, {135, 80}, {180, 20}, {180, 90}};

class ChartKindTurns : public ChartKindRoad, public ::testing::WithParamInterface<int> {
protected:
    // The chart of the kind in a new graph window; the flat chart's first
    // curve fitted with a straight line through its fit panel, which shows
    // the fit's result text in a box of the chart.
    QplWindow* makeTurnedKind(const TurnedKind& t) {
        QplWindow* frame = makeChart(t.kind);
        if (!frame || !t.fitResults) return frame;
        GraphDocument* d = graphDocumentOf(frame);
        auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
        GraphElement* curve = findChartPartElement(d, chart, 22 /* curve 1 */);
        EXPECT_NE(curve, nullptr);
        if (!curve) return frame;
        const int dialogs = runWithFileDialogs(
            [&] {
                EXPECT_EQ(handleChartPartCommand(d, curve, static_cast<int32_t>(ids::analysis::partValueLabels)), 1);
            },
            {[](QplForm* f) {
                formsteps::click(f, fititem::straightLine);
                formsteps::click(f, fititem::writeText);
                formsteps::click(f, fititem::ok);
            }});
        EXPECT_EQ(dialogs, 1);
        win::test::processPending();
        EXPECT_NE(fitResultsText(d).find("a = "), std::string::npos) << "the fit results' box: " << fitResultsText(d);
        return frame;
    }

    // The texts drawn in the fit results' box of the document's chart.
    static std::string fitResultsText(GraphDocument* d) {
        std::map<int16_t, int16_t> partOfGroup;
        const int32_t count = countRecords(d->elements, 1);
        for (int32_t i = 1; i <= count; ++i) {
            const auto* e = static_cast<const GraphElement*>(getRecord(d->elements, i));
            if (const ChartPartElement* part = e && !isRecordDeleted(e) ? asChartPart(e) : nullptr)
                partOfGroup[part->group.ownGroupNumber] = part->partId;
        }
        std::string out;
        for (int32_t i = 1; i <= count; ++i) {
            const auto* e = static_cast<const GraphElement*>(getRecord(d->elements, i));
            if (!e || isRecordDeleted(e) || e->type != elementtype::text) continue;
            const auto found = partOfGroup.find(e->groupNumber);
            if (found == partOfGroup.end() || found->second != 23001) continue;
            const auto* text = reinterpret_cast<const TextElement*>(e);
            out.append(text->editor.text ? text->editor.text : "", static_cast<size_t>(text->editor.length));
            out += "\n";
        }
        return out;
    }
};

// A chart turned in the 3-D view stays inside the frame its drawing filled
// before and on the page, at every view of the dialog: a drawing grown
// wider is drawn smaller, a flat chart turned as a whole is not thrown into
// the top left corner of the page but stays where it stood, its fit
// results' box set in the room the frame leaves beside the turned drawing
// (it was set for the room of the page, one column 16 cm tall in a frame of
// 14.4 cm). Undo puts the
// chart as it stood, every element in its place (the eye, which follows the
// scene's size, went back to a box it did not belong to and moved the
// picture), the flat chart's fit results with every line of their text.
TEST_P(ChartKindTurns, AChartTurnedInTheViewDialogStaysInItsFrame) {
    const TurnedKind& t = turnedKind(GetParam());
    QplWindow* frame = makeTurnedKind(t);
    ASSERT_NE(frame, nullptr);
    GraphDocument* d = graphDocumentOf(frame);
    auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
    const Rect before = drawnBox(d);
    // On the printable area before the turn too (the fit results' box stood
    // with its outline on the area's edge).
    for (const std::string& off : chartscenario::elementsOffThePrintableArea(d)) ADD_FAILURE() << "before: " << off;
    const std::string picture = drawnElementsText(d);
    const int32_t originX = chart->originX, originY = chart->originY;
    const double tilt = chart->view.angles[0];
    double lengths[kChartAxisCount];
    for (int i = 0; i < kChartAxisCount; ++i) lengths[i] = chart->axes[i].length;
    for (const DialogView& view : kDialogViews) {
        SCOPED_TRACE(std::to_string(view.turn) + "/" + std::to_string(view.tilt));
        const int32_t steps = frame->undoList.count;
        if (!turnInViewDialog(frame, chart, view.turn, view.tilt, true) || frame->undoList.count == steps) {
            // Refused as the user set it (a face turned away), or the view
            // the chart has: OK changes nothing, and Undo offers nothing new.
            EXPECT_EQ(frame->undoList.count, steps) << "a step for no change";
            EXPECT_EQ(chart->view.angles[0], tilt) << "the view as it was";
            EXPECT_EQ(drawnElementsText(d), picture) << "the chart as it was";
            continue;
        }
        const Rect after = drawnBox(d);
        for (const std::string& off : chartscenario::elementsOffThePrintableArea(d)) ADD_FAILURE() << off;
        // Inside the frame, a hundredth of a millimetre given for rounding.
        const std::string where = boxText(after) + " in the frame " + boxText(before);
        EXPECT_GE(after.x, before.x - 100) << where;
        EXPECT_GE(after.y, before.y - 100) << where;
        EXPECT_LE(after.x + after.w, before.x + before.w + 100) << where;
        EXPECT_LE(after.y + after.h, before.y + before.h + 100) << where;
        // No smaller than it must be: a 3-D chart whose axes were
        // shortened nearly fills the frame's width or height, or, where its
        // drawing narrows in a step as its axes shorten (a label that no
        // longer finds room), with its axes a hundredth longer it would not
        // fit.
        bool shortened = false;
        for (int i = 0; i < kChartAxisCount; ++i) shortened |= chart->axes[i].length < lengths[i];
        if (shortened && !(after.w > before.w * 95 / 100 || after.h > before.h * 95 / 100)) {
            double fitted[kChartAxisCount];
            for (int i = 0; i < kChartAxisCount; ++i) fitted[i] = chart->axes[i].length;
            for (int i = 0; i < kChartAxisCount; ++i) chart->axes[i].length = fitted[i] * 1.01;
            updateCharts(frame, chart, nullptr, nullptr, 1);
            const Rect longer = drawnBox(d);
            EXPECT_TRUE(longer.x < before.x - 100 || longer.y < before.y - 100 ||
                        longer.x + longer.w > before.x + before.w + 100 ||
                        longer.y + longer.h > before.y + before.h + 100)
                << where << ", a hundredth longer " << boxText(longer);
            for (int i = 0; i < kChartAxisCount; ++i) chart->axes[i].length = fitted[i];
            updateCharts(frame, chart, nullptr, nullptr, 1);
            ASSERT_EQ(boxText(drawnBox(d)), boxText(after)) << "drawn as fitted again";
        }
        // Undone and redone, the turned chart is drawn as the turn drew it
        // (the fit results set in its frame again).
        const std::string turned = drawnElementsText(d);
        sendWindowMessage(frame, qplmsg::command, chartscenario::kUndoCommand, 0);
        sendWindowMessage(frame, qplmsg::command, chartscenario::kRedoCommand, 0);
        win::test::processPending();
        EXPECT_EQ(drawnElementsText(d), turned) << "redone";
        sendWindowMessage(frame, qplmsg::command, chartscenario::kUndoCommand, 0);
        win::test::processPending();
        EXPECT_EQ(chart->view.angles[0], tilt) << "the view undone";
        EXPECT_EQ(chart->originX, originX);
        EXPECT_EQ(chart->originY, originY);
        for (int i = 0; i < kChartAxisCount; ++i) EXPECT_EQ(chart->axes[i].length, lengths[i]) << "axis " << i;
        // Every element as before, the texts of the fit results' box too.
        EXPECT_EQ(drawnElementsText(d), picture) << "the chart drawn as before the turn";
    }
}

// Views beyond the view dialog's turns of 0..180 (stored with the chart,
// from behind and from the left among them; the dialog's OK hands them on
// as they stand): the chart stays inside the frame its drawing filled and
// on the page at every turn of the full circle, its legend beside what is
// drawn. The legend stood beside a line of the depth axis that is measured
// but never drawn, 4.5 cm past the picture, and the chart, fitted with it,
// ran out of its frame and off the page.
TEST_P(ChartKindTurns, AChartTurnedBeyondTheDialogsTurnsStaysInItsFrame) {
    const TurnedKind& t = turnedKind(GetParam());
    QplWindow* frame = makeTurnedKind(t);
    ASSERT_NE(frame, nullptr);
    GraphDocument* d = graphDocumentOf(frame);
    auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
    const Rect before = drawnBox(d);
    const std::string picture = drawnElementsText(d);
    constexpr DialogView kViews[] = {{200, 30}, {225, 20}, {250, 40}, {270, 20}, {290, 10},
                                     {300, 20}, {315, 30}, {340, 60}, {-20, 20}, {540, 20}};
    for (const DialogView& view : kViews) {
        SCOPED_TRACE(std::to_string(view.turn) + "/" + std::to_string(view.tilt));
        chartscenario::turnByViewChange(frame, chart, view.turn, view.tilt);
        const Rect after = drawnBox(d);
        for (const std::string& off : chartscenario::elementsOffThePrintableArea(d)) ADD_FAILURE() << off;
        const std::string where = boxText(after) + " in the frame " + boxText(before);
        EXPECT_GE(after.x, before.x - 100) << where;
        EXPECT_GE(after.y, before.y - 100) << where;
        EXPECT_LE(after.x + after.w, before.x + before.w + 100) << where;
        EXPECT_LE(after.y + after.h, before.y + before.h + 100) << where;
        sendWindowMessage(frame, qplmsg::command, chartscenario::kUndoCommand, 0);
        win::test::processPending();
        EXPECT_EQ(drawnElementsText(d), picture) << "the chart drawn as before the turn";
    }
}

// Turned again and again without undo, the chart keeps the size that a
// single turn from where it started gives it: each turn fits it into the
// frame it was given, drawn from the axes it had then (each fitted it into
// the drawing of the turn before, which filled a little less of the frame
// every time, and a narrower view kept the axes a wider one had shortened).
// Turned back to its first view it draws the picture it drew first; undone
// turn by turn it goes back the same way.
TEST_P(ChartKindTurns, TurnsInARowKeepTheSizeOfTheFrameTheChartWasGiven) {
    const TurnedKind& t = turnedKind(GetParam());
    QplWindow* frame = makeTurnedKind(t);
    ASSERT_NE(frame, nullptr);
    GraphDocument* d = graphDocumentOf(frame);
    auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
    const Rect before = drawnBox(d);
    const std::string picture = drawnElementsText(d);
    const auto degrees = [](double radians) {
        return static_cast<int32_t>(std::lround(radians * 180 / std::numbers::pi));
    };
    const DialogView start{90 - degrees(chart->view.angles[1]), degrees(chart->view.angles[0])};
    // Wider and narrower views by turns; each turned to once from the
    // start, and undone.
    constexpr DialogView kPath[] = {{45, 45}, {0, 0}, {120, 30}, {90, 60}, {180, 20}, {30, 20}};
    std::vector<Rect> single;
    for (const DialogView& view : kPath) {
        turnInViewDialog(frame, chart, view.turn, view.tilt);
        single.push_back(drawnBox(d));
        sendWindowMessage(frame, qplmsg::command, chartscenario::kUndoCommand, 0);
        win::test::processPending();
    }
    ASSERT_EQ(drawnElementsText(d), picture) << "each single turn undone";
    // Twice along the path, then back to the start: the size of each view
    // within the share of the frame that a fitted chart may leave empty.
    int turns = 0;
    for (int round = 0; round < 2; ++round) {
        for (size_t i = 0; i < std::size(kPath); ++i) {
            const DialogView& view = kPath[i];
            SCOPED_TRACE("turn " + std::to_string(++turns) + " to " + std::to_string(view.turn) + "/" +
                         std::to_string(view.tilt));
            turnInViewDialog(frame, chart, view.turn, view.tilt);
            const Rect after = drawnBox(d);
            const std::string sizes = boxText(after) + ", turned once " + boxText(single[i]);
            EXPECT_NEAR(after.w, single[i].w, before.w * 3 / 100) << sizes;
            EXPECT_NEAR(after.h, single[i].h, before.h * 3 / 100) << sizes;
        }
    }
    turnInViewDialog(frame, chart, start.turn, start.tilt);
    ++turns;
    const Rect back = drawnBox(d);
    const std::string sizes = boxText(back) + ", first " + boxText(before);
    EXPECT_NEAR(back.w, before.w, before.w * 3 / 100) << sizes;
    EXPECT_NEAR(back.h, before.h, before.h * 3 / 100) << sizes;
    for (int i = 0; i < turns; ++i) {
        sendWindowMessage(frame, qplmsg::command, chartscenario::kUndoCommand, 0);
        win::test::processPending();
    }
    EXPECT_EQ(drawnElementsText(d), picture) << "every turn undone";
}

INSTANTIATE_TEST_SUITE_P(Kinds, ChartKindTurns, ::testing::Range(0, kTurnedKinds));

// One view draws one picture, whatever was drawn before: computed twice at
// one view, and at another view first, the chart draws the same elements.
// The side of the depth axis's labels and which walls stand in front were
// decided from the eye of the computation before (the eye follows the
// scene's size once the scene is laid out), so that a view seen straight
// along an axis drew its depth labels on one side or the other, and a chart
// fitted into its frame never settled.
TEST_P(ChartKindTurns, OneViewDrawsOnePictureWhateverCameBefore) {
    const TurnedKind& t = turnedKind(GetParam());
    if (t.fitResults) GTEST_SKIP() << "a flat chart";
    QplWindow* frame = makeTurnedKind(t);
    ASSERT_NE(frame, nullptr);
    GraphDocument* d = graphDocumentOf(frame);
    auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
    const auto compute = [&](const DialogView& v) {
        chart->view.angles[0] = v.tilt * std::numbers::pi / 180;
        chart->view.angles[1] = (90 - v.turn) * std::numbers::pi / 180;
        const int16_t undo = d->undoEnabled;
        d->undoEnabled = 0;
        updateCharts(frame, chart, nullptr, nullptr, 1);
        d->undoEnabled = undo;
        win::test::processPending();
        return drawnElementsText(d);
    };
    // Each view after another: seen along axis 1 after a view from the
    // other side, head-on after one along axis 1, and back.
    const std::pair<DialogView, DialogView> pairs[] = {
        {{150, 20}, {0, 40}}, {{0, 10}, {90, 0}}, {{0, 0}, {30, 20}}, {{180, 0}, {0, 0}}};
    for (const auto& [first, view] : pairs) {
        SCOPED_TRACE(std::to_string(view.turn) + "/" + std::to_string(view.tilt) + " after " +
                     std::to_string(first.turn) + "/" + std::to_string(first.tilt));
        const std::string alone = compute(view);
        EXPECT_EQ(compute(view), alone) << "computed again";
        compute(first);
        EXPECT_EQ(compute(view), alone) << "after another view";
    }
}

} // namespace chartkindroad_test

namespace chartkindroad_test {

// A profile of three value columns over a depth column; titles in the
// program's character set (CP850: ° F8, ö 94, ß E1).
constexpr int16_t kProfileCommand = 148; // table window: kind 7
std::string profileTitle(int32_t column) {
    static const char* const kTitles[] = {"Tiefe m",
                                          "Temperatur \xF8"
                                          "C",
                                          "Salzgehalt",
                                          "Dichte Gr\x94\xE1"
                                          "e"};
    return kTitles[column - 1];
}
double profileValue(int32_t line, int32_t column) {
    return column == 1 ? 10.0 * line : 5 + column + 2 * std::sin(line * 0.4 * column);
}
int16_t profileRole(int32_t column) { return static_cast<int16_t>(column == 1 ? 2 : 1); }
void chooseTurned(KindChoices* choices) { choices->turned = 1; }
void chooseUpright(KindChoices* choices) { choices->turned = 0; }

// The texts drawn for the document's charts, one each.
std::vector<std::string> drawnTexts(GraphDocument* d) {
    std::vector<std::string> texts;
    const int32_t count = countRecords(d->elements, 1);
    for (int32_t i = 1; i <= count; ++i) {
        const auto* e = static_cast<const GraphElement*>(getRecord(d->elements, i));
        if (!e || isRecordDeleted(e) || e->type != elementtype::text || (e->flags & elementflag::hidden)) continue;
        const auto* t = reinterpret_cast<const TextElement*>(e);
        texts.emplace_back(t->editor.text ? t->editor.text : "", static_cast<size_t>(t->editor.length));
    }
    return texts;
}

// A profile chart, upright and turned (the depth down the page, the values
// across, as a new profile stands), draws the title of every axis with its
// column's name, also seen from aside in the 3-D view: the depth axis titled
// by the depth column, each curve's axis by its value column. Turned, the
// depth axis, which then stands upright, drew no title.
TEST_F(ChartKindRoad, AProfileTitlesEveryAxisWithItsColumnUprightAndTurned) {
    for (const bool turned : {false, true}) {
        SCOPED_TRACE(turned ? "turned" : "upright");
        KindCase c{turned ? "profileturned" : "profile", kProfileCommand, 1, 4, profileValue, 0, profileTitle};
        c.role = profileRole;
        c.choose = turned ? chooseTurned : chooseUpright;
        QplWindow* frame = makeChart(c);
        ASSERT_NE(frame, nullptr);
        GraphDocument* d = graphDocumentOf(frame);
        ASSERT_EQ(d->charts.count, 1);
        auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
        EXPECT_EQ(chart->kind, 7);
        EXPECT_EQ((chart->stateFlags & chartstate::turned) != 0, turned);
        const auto expectTitles = [&](const char* seen) {
            SCOPED_TRACE(seen);
            EXPECT_EQ(chart->stateFlags & chartstate::error, 0u);
            const std::vector<std::string> texts = drawnTexts(d);
            for (int32_t column = 1; column <= c.columns; ++column) {
                const std::string name = profileTitle(column);
                const auto titled = std::count_if(texts.begin(), texts.end(), [&](const std::string& t) {
                    return t.size() >= name.size() && t.compare(t.size() - name.size(), name.size(), name) == 0;
                });
                EXPECT_EQ(titled, 1) << "the title \"" << name << "\" of column " << column;
            }
            for (const std::string& off : chartscenario::elementsOffThePrintableArea(d)) ADD_FAILURE() << off;
        };
        expectTitles("head-on");
        turnInViewDialog(frame, chart, 30, 20);
        expectTitles("in the 3-D view at 30/20");
    }
}

} // namespace chartkindroad_test

namespace chartkindroad_test {

// A text of a chart part as drawn: the part's identifier, the text and its
// box on the page.
struct PartText {
    int16_t part;
    std::string text;
    Rect box;
};
std::vector<PartText> partTextsOf(GraphDocument* d) {
    std::map<int16_t, int16_t> partOfGroup;
    const int32_t count = countRecords(d->elements, 1);
    for (int32_t i = 1; i <= count; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
        if (const ChartPartElement* part = e && !isRecordDeleted(e) ? asChartPart(e) : nullptr)
            partOfGroup[part->group.ownGroupNumber] = part->partId;
    }
    std::vector<PartText> texts;
    for (int32_t i = 1; i <= count; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
        if (!e || isRecordDeleted(e) || (e->flags & elementflag::hidden) || e->type != elementtype::text) continue;
        const auto owner = partOfGroup.find(e->groupNumber);
        if (owner == partOfGroup.end()) continue;
        const auto* t = reinterpret_cast<const TextElement*>(e);
        std::string text(t->editor.text ? t->editor.text : "", static_cast<size_t>(std::max(t->editor.length, 0)));
        if (text.find_first_not_of(' ') == std::string::npos) continue;
        Rect b{};
        getElementBounds(e, &b);
        texts.push_back({owner->second, std::move(text), normalizedRect(b)});
    }
    return texts;
}

// The axis titles of a chart (parts 30001 to 30021).
bool isAxisTitle(int16_t part) { return part > 30000 && part <= 30021; }

// The trial's table: time as the depth, and three values with negatives,
// titled with units (CP850: ä 84, µ E6, ° F8).
std::string trialTitle(int32_t column) {
    static const char* const kTitles[] = {"Zeit s", "L\x84nge \xE6m", "Kraft N",
                                          "Temp \xF8"
                                          "C"};
    return kTitles[column - 1];
}
double trialValue(int32_t line, int32_t column) {
    if (column == 1) return 0.5 * line;
    return (column == 2 ? 12.0 : column == 3 ? -4.0 : 3.0) * std::sin(0.45 * line + column) - 2 * (column - 3);
}

// A profile, upright and turned, made from the trial's table as the user
// makes it (one X column and three Y columns), in the 3-D view from every
// turn of the dialog at low, middle and steep tilts: the title of every axis
// shows, the depth column's on its shared axis too, and no axis title
// stands on another (seen from aside, the turned profile's three curve
// titles were drawn over each other).
TEST_F(ChartKindRoad, AProfilesAxisTitlesShowClearOfEachOtherAtEveryView) {
    constexpr int32_t kTilts[] = {10, 40, 70};
    for (const bool turned : {false, true}) {
        SCOPED_TRACE(turned ? "turned" : "upright");
        KindCase c{turned ? "trialturned" : "trial", kProfileCommand, 1, 4, trialValue, 0, trialTitle};
        c.role = profileRole;
        c.choose = turned ? chooseTurned : chooseUpright;
        QplWindow* frame = makeChart(c);
        ASSERT_NE(frame, nullptr);
        GraphDocument* d = graphDocumentOf(frame);
        ASSERT_EQ(d->charts.count, 1);
        auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
        const auto check = [&] {
            ASSERT_EQ(chart->stateFlags & chartstate::error, 0u);
            const std::vector<PartText> texts = partTextsOf(d);
            for (int32_t column = 1; column <= c.columns; ++column) {
                const std::string name = trialTitle(column);
                const auto titled = std::count_if(texts.begin(), texts.end(), [&](const PartText& t) {
                    return isAxisTitle(t.part) && t.box.w > 0 && t.box.h > 0 && t.text.size() >= name.size() &&
                           t.text.compare(t.text.size() - name.size(), name.size(), name) == 0;
                });
                EXPECT_EQ(titled, 1) << "the title \"" << name << "\" of column " << column;
            }
            for (size_t i = 0; i < texts.size(); ++i)
                for (size_t j = i + 1; j < texts.size(); ++j) {
                    const PartText &a = texts[i], &b = texts[j];
                    if (!isAxisTitle(a.part) || !isAxisTitle(b.part)) continue;
                    Rect cut{};
                    if (!overlapRect(&cut, a.box, b.box) || cut.w <= 0 || cut.h <= 0) continue;
                    ADD_FAILURE() << "the title \"" << a.text << "\" " << boxText(a.box) << " on \"" << b.text << "\" "
                                  << boxText(b.box);
                }
            for (const std::string& off : chartscenario::elementsOffThePrintableArea(d)) ADD_FAILURE() << off;
        };
        {
            SCOPED_TRACE("head-on");
            check();
        }
        for (int32_t turn = 0; turn <= 180; turn += 15)
            for (const int32_t tilt : kTilts) {
                SCOPED_TRACE("turn " + std::to_string(turn) + " tilt " + std::to_string(tilt));
                turnInViewDialog(frame, chart, turn, tilt);
                check();
            }
    }
}

} // namespace chartkindroad_test

namespace chartkindroad_test {

// A series of 40 uneven times with two periods in it, for a periodogram.
double seriesValue(int32_t line, int32_t column) {
    const double t = line * 1.3 + (line % 3) * 0.4;
    return column == 1 ? t : 4 * std::sin(t * 0.9) + 2 * std::cos(t * 2.1);
}
int16_t seriesRole(int32_t column) { return static_cast<int16_t>(column == 1 ? 2 : 1); }

// A new periodogram on the default A5 page: its legend names the power and
// the six levels of significance ("Error prob. = 0.001" and so on), wider
// than the room beside the plot; like the legend of any other kind it goes
// below the plot, which keeps at least half the width of the chart, and
// stands whole on the page (beside it, the plot was squeezed to a strip).
TEST_F(ChartKindRoad, APeriodogramKeepsItsPlotWideBesideItsLongLegend) {
    KindCase c{"periodogram", kSpecialCommand, 16, 2, seriesValue, 0};
    c.role = seriesRole;
    openThroughDialog(writeTable(c));
    QplWindow* table = chartscenario::lastWindow(chartscenario::isTableWindow);
    ASSERT_NE(table, nullptr);
    selectColumns(table, c.columns);
    chartscenario::panelSubtype() = c.subtype;
    const int dialogs = runWithFileDialogs([&] { sendWindowMessage(table, qplmsg::command, c.command, 0); },
                                           {[](QplForm* f) { formsteps::click(f, lombitem::ok); }});
    EXPECT_EQ(dialogs, 1) << "the periodogram's options";
    win::test::processPending();
    for (const ShownMessage& m : shownMessages()) ADD_FAILURE() << "message " << std::hex << m.id;
    QplWindow* frame = chartscenario::lastWindow(chartscenario::isGraphFrame);
    ASSERT_NE(frame, nullptr);
    GraphDocument* d = graphDocumentOf(frame);
    ASSERT_EQ(d->charts.count, 1);
    auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
    EXPECT_EQ(chart->kind, 6);
    EXPECT_EQ(chart->subtype, 16);
    EXPECT_EQ(chart->stateFlags & chartstate::error, 0u);
    for (const std::string& off : chartscenario::elementsOffThePrintableArea(d)) ADD_FAILURE() << off;
    // The legend: every curve's entry on the page.
    int32_t entries = 0;
    for (int16_t id = 10022; id < 10022 + 32; ++id) {
        GraphElement* entry = findChartPartElement(d, chart, id);
        if (!entry) continue;
        ++entries;
        EXPECT_EQ(entry->flags & elementflag::hidden, 0) << "entry " << id - 10021;
    }
    EXPECT_EQ(entries, 7) << "the power and six levels";
    // The plot (as wide as its X axis) against the whole chart.
    GraphElement* axis = findChartPartElement(d, chart, 1);
    ASSERT_NE(axis, nullptr);
    Rect plot{};
    getElementBounds(axis, &plot);
    const Rect all = drawnBox(d);
    EXPECT_GE(plot.w * 2, all.w) << "the plot " << boxText(plot) << " in the chart " << boxText(all);
    // Both axes are titled from the columns the periodogram fills, and the
    // titles are drawn: the frequency of the time column along X, the value
    // column's name up Y (the levels of significance share its axis).
    const std::vector<PartText> texts = partTextsOf(d);
    const auto drawnTitle = [&](const std::string& first, const std::string& last) {
        return std::count_if(texts.begin(), texts.end(), [&](const PartText& t) {
            return isAxisTitle(t.part) && t.box.w > 0 && t.box.h > 0 && t.text.starts_with(first) &&
                   t.text.ends_with(last);
        });
    };
    EXPECT_EQ(drawnTitle("Frequency", "S1"), 1) << "the X axis";
    EXPECT_EQ(drawnTitle("", "S2"), 1) << "the Y axis";
    ASSERT_NE(chart->axes[3].titleText, nullptr);
    EXPECT_TRUE(std::string(chart->axes[3].titleText).ends_with("S2")) << chart->axes[3].titleText;
}

} // namespace chartkindroad_test

namespace chartkindroad_test {

// The box of every element of a chart part, by the part's id.
std::map<int16_t, Rect> partBoxes(GraphDocument* d) {
    std::map<int16_t, Rect> boxes;
    const int32_t count = countRecords(d->elements, 1);
    for (int32_t i = 1; i <= count; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
        const ChartPartElement* part = e && !isRecordDeleted(e) ? asChartPart(e) : nullptr;
        if (!part) continue;
        Rect b{};
        getElementBounds(e, &b);
        boxes[part->partId] = normalizedRect(b);
    }
    return boxes;
}

bool boxWithin(const Rect& inner, const Rect& outer, int32_t slack) {
    return inner.x >= outer.x - slack && inner.y >= outer.y - slack && inner.x + inner.w <= outer.x + outer.w + slack &&
           inner.y + inner.h <= outer.y + outer.h + slack;
}

// Bars and lines turned on their side: the rows down the page, the values
// across. The curves stand in the plot frame (the bars stood a frame's
// height above it, off the page of a chart placed at its top), the axis of
// the rows runs along the frame's edge with its labels outside it (it stood
// a centimetre off the frame, inside it and below it), and every part is on
// the page.
TEST_F(ChartKindRoad, ChartsTurnedOnTheirSideDrawTheirCurvesInTheirFrame) {
    struct Case {
        const char* name; // of the table file
        int16_t command;
        int16_t subtype;
        int16_t (*role)(int32_t column); // null: every column Y, over the rows
    };
    const Case cases[] = {{"barsturned", chartscenario::kBarChartCommand, 1, nullptr},
                          {"linesturned", chartscenario::kLineChartCommand, 1, nullptr},
                          {"xyturned", chartscenario::kLineChartCommand, 1, barsRole}};
    constexpr int32_t kSlack = 1200; // a marker's half and a tick
    constexpr int16_t kRowAxis = 1, kRowLabels = 30601, kPlotFrame = 30104;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        KindCase c{k.name, k.command, k.subtype, k.role ? 4 : 3, barsValue, 0};
        c.choose = chooseTurned;
        c.role = k.role;
        QplWindow* frame = makeChart(c);
        ASSERT_NE(frame, nullptr);
        GraphDocument* d = graphDocumentOf(frame);
        ASSERT_EQ(d->charts.count, 1);
        const auto* chart = static_cast<const Chart*>(getArrayPtr(&d->charts, 0));
        EXPECT_NE(chart->stateFlags & chartstate::turned, 0u);
        EXPECT_EQ(chart->stateFlags & chartstate::error, 0u);
        for (const std::string& off : chartscenario::elementsOffThePrintableArea(d)) ADD_FAILURE() << off;
        std::map<int16_t, Rect> boxes = partBoxes(d);
        ASSERT_TRUE(boxes.count(kPlotFrame)) << "the plot frame";
        const Rect plot = boxes[kPlotFrame];
        for (int16_t id = partid::firstCurve; id < partid::firstCurve + 3; ++id) {
            ASSERT_TRUE(boxes.count(id)) << "curve " << id - partid::firstCurve + 1;
            EXPECT_TRUE(boxWithin(boxes[id], plot, kSlack)) << "curve " << id - partid::firstCurve + 1 << " "
                                                            << boxText(boxes[id]) << " in the frame " << boxText(plot);
        }
        if (k.role) continue; // an X axis of values
        ASSERT_TRUE(boxes.count(kRowAxis)) << "the axis of the rows";
        const Rect axis = boxes[kRowAxis];
        EXPECT_LE(std::abs(axis.x - plot.x), kSlack) << boxText(axis) << " along " << boxText(plot);
        EXPECT_LE(std::abs(axis.y - plot.y), kSlack) << boxText(axis) << " along " << boxText(plot);
        EXPECT_LE(std::abs(axis.h - plot.h), kSlack) << boxText(axis) << " along " << boxText(plot);
        ASSERT_TRUE(boxes.count(kRowLabels)) << "the row labels";
        const Rect labels = boxes[kRowLabels];
        EXPECT_LE(labels.x + labels.w, plot.x + kSlack) << "the labels " << boxText(labels) << " left of the frame";
        EXPECT_TRUE(boxWithin(labels, Rect{labels.x, plot.y, labels.w, plot.h}, kSlack))
            << "the labels " << boxText(labels) << " beside the frame " << boxText(plot);
    }
}

} // namespace chartkindroad_test

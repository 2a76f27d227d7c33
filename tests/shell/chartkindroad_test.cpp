// Box-plot and high-low charts made from a table file in the started
// program on the headless presenter, as the user meets them: the columns
// selected by their titles, the kind's command with its subtype chosen in
// the kind panel, the new graph window exported to EPS through the export
// dialog; Ghostscript renders each export without error, matching a golden
// picture.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "chartscenario.h"
#include "chart/model/chart.h"
#include "framework/windows/formitems.h"
#include "graph/model/element.h"
#include "graph/model/elements/markerelement.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "io/graphics/exportdialog.h"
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

constexpr int16_t kExportCommand = 32;   // graph window: Export
constexpr int16_t kHighLowCommand = 145; // table window: kind 11
constexpr int16_t kSpecialCommand = 149; // table window: kind 6
// The tolerance of the golden comparison: the share of pixels that may be
// off by more than 24 in a channel.
constexpr double kTolerance = 0.001;

// The output and the exit status of a shell command.
struct CommandRun {
    std::string output;
    int status = -1;
};
CommandRun runCommand(const std::string& command) {
    CommandRun r;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return r;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) r.output += buffer;
    r.status = ::pclose(pipe);
    return r;
}

struct KindCase {
    const char* name; // of the files
    int16_t command;  // the kind's new-chart command
    int16_t subtype;  // chosen in the kind panel
    int32_t columns;  // selected, all Y
    double (*value)(int32_t line, int32_t column);
    int32_t markers; // visible marker elements in the graph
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

class ChartKindRoad : public ChartScenario {
protected:
    void SetUp() override {
        ChartScenario::SetUp();
        installMessageRecorder();
        clearShownMessages();
    }

    std::string writeTable(const KindCase& c) {
        const std::string name = std::string(c.name) + ".QTF";
        TableDocument* doc = newTableDocument();
        EXPECT_NE(doc, nullptr);
        if (!doc) return name;
        for (int32_t column = 1; column <= c.columns; ++column) {
            setCellText(doc, 0, column, ("S" + std::to_string(column)).c_str(), 0);
            for (int32_t line = 1; line <= chartscenario::kLines; ++line) {
                char text[32];
                std::snprintf(text, sizeof text, "%.4g", c.value(line, column));
                setCellText(doc, line, column, text, 0);
            }
            setColumnRole(doc, column, 1, 0); // Y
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
        selectColumns(table, c.columns);
        chartscenario::panelSubtype() = c.subtype;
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
        GraphDocument* d = graphDocumentOf(frame);
        ASSERT_EQ(d->charts.count, 1);
        const auto* chart = static_cast<const Chart*>(getArrayPtr(&d->charts, 0));
        EXPECT_EQ(chart->stateFlags & chartstate::error, 0u) << "the chart was computed";
        EXPECT_EQ(countVisibleMarkers(d), c.markers) << "markers drawn";
        // The chart the graph keeps (and saves) holds the user's values in
        // the user's order, though box plots and high-low rows are drawn sorted.
        const ChartDataStore& store = chart->dataStore;
        ASSERT_EQ(store.rows, chartscenario::kLines);
        ASSERT_EQ(store.columns, c.columns);
        for (int32_t line = 1; line <= store.rows; ++line)
            for (int32_t column = 1; column <= c.columns; ++column)
                EXPECT_NEAR(store.cells[line][column], c.value(line, column), 1e-3 * std::fabs(c.value(line, column)))
                    << "line " << line << " column " << column;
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
        EXPECT_TRUE(shownMessageIds().empty());
    }
};

} // namespace

TEST_F(ChartKindRoad, ABoxPlotChartExportsToEpsThatGhostscriptRenders) {
    // The value outside and the sample of "Outside values" in the legend.
    checkRoad({"boxplot", kSpecialCommand, 5, 3, boxValue, 2});
}

TEST_F(ChartKindRoad, AHighLowChartExportsToEpsThatGhostscriptRenders) {
    checkRoad({"highlow", kHighLowCommand, 1, 3, highLowValue, 0});
}

} // namespace chartkindroad_test

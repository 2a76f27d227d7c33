// The computation of a whole chart: the special kinds handed to their
// renderers alone, the standard passes of every other chart, and the data
// store left as it came in, after success and after failure.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "analysis/chart/curveanalysis.h"
#include "analysis/chart/chartanalyses.h"
#include "chart/layout/chartcolumns.h"
#include "chart/layout/chartkinds.h"
#include "chart/layout/chartprimitive.h"
#include "chart/layout/columncheck.h"
#include "chart/layout/columncounts.h"
#include "chart/layout/curvecount.h"
#include "chart/layout/curverenderers.h"
#include "chart/layout/dataanalysisops.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/legendentry.h"
#include "chart/layout/makediagram.h"
#include "chart/model/chart.h"
#include "chart/model/chartcopy.h"
#include "chart/model/chartdefaults.h"
#include "chart/model/chartfile.h"
#include "chart/render/curverendering.h"
#include "framework/base/dynarray.h"
#include "framework/base/memory.h"
#include "framework/files/streamfile.h"
#include "framework/base/missingvalue.h"
#include "graph/model/recordlist.h"
#include "resources/stringids.h"
#include "tests/support/allocfail.h"
#include "tests/support/messagebox_double.h"
#include "tools/dump/chartroutine.h"

namespace {

const std::string kFixtures = QAVO_FIXTURES "/chart/routines/";

// Everything of a data store that a computation may not change.
struct StoreImage {
    int32_t rows = 0;
    int32_t columns = 0;
    std::vector<uint64_t> cells;
    std::vector<std::string> names;
    bool operator==(const StoreImage&) const = default;
};

StoreImage imageOf(const ChartDataStore& store) {
    StoreImage image{store.rows, store.columns, {}, {}};
    for (int32_t r = 0; store.cells && r <= store.rows; ++r) {
        for (int32_t c = 1; c <= store.columns; ++c) {
            uint64_t bits = 0;
            std::memcpy(&bits, &store.cells[r][c], sizeof bits);
            image.cells.push_back(bits);
        }
    }
    // No names and empty names are alike.
    for (int32_t r = 1; r <= store.rows; ++r)
        image.names.push_back(store.rowNames && store.rowNames[r] ? store.rowNames[r] : "");
    return image;
}

// A chart read from a fixture of chartdump's routine mode, with the test
// program's message recorder in place while it lives.
class FixtureChart {
public:
    explicit FixtureChart(const std::string& name) : FixtureChart(name, std::vector<std::string>{}) {}
    // The fixture, or with `lines` a fixture of those lines written for
    // the test under the name.
    FixtureChart(const std::string& name, const std::vector<std::string>& lines) {
        std::string path = kFixtures + name + ".txt";
        if (!lines.empty()) {
            path = ::testing::TempDir() + "qavo_" + name + "_" + std::to_string(std::random_device{}()) + ".txt";
            std::FILE* out = std::fopen(path.c_str(), "w");
            EXPECT_NE(out, nullptr) << path;
            for (const std::string& line : lines)
                if (out) std::fprintf(out, "%s\n", line.c_str());
            if (out) std::fclose(out);
        }
        std::string error;
        setup_ = readRoutineFixture(path.c_str(), &error);
        if (!lines.empty()) std::remove(path.c_str());
        installMessageRecorder();
        clearShownMessages();
        EXPECT_NE(setup_, nullptr) << error;
    }
    ~FixtureChart() {
        freeRoutineSetup(setup_);
        installMessageRecorder();
    }
    FixtureChart(const FixtureChart&) = delete;
    FixtureChart& operator=(const FixtureChart&) = delete;

    Chart* chart() const { return getSetupChart(setup_); }
    // The column check and the computation, as the recalculation runs them.
    int16_t compute(void* window = nullptr) {
        ColumnTypeCounts counts{};
        if (!checkChartColumns(chart(), &counts, 0)) return -1;
        return makeDiagram(window, chart(), &counts);
    }
    // The computation with the counts of the store's columns, without the
    // column check (which refuses some kinds the store's columns).
    int16_t computeUnchecked() {
        ColumnTypeCounts counts{};
        const ChartDataStore& store = chart()->dataStore;
        for (int32_t c = 1; c <= store.columns; ++c)
            if (int32_t* n = columnTypeCount(&counts, static_cast<int32_t>(store.cells[0][c]))) ++*n;
        formColumnTypeTotals(&counts);
        return makeDiagram(nullptr, chart(), &counts);
    }
    // A routine of chartdump's routine mode on the chart; what it printed.
    std::string runRoutine(const std::string& name) {
        std::string out;
        EXPECT_EQ(runChartRoutine(setup_, name, {}, out), 1) << out;
        return out;
    }
    int32_t primitiveCount() const { return countRecords(chart()->primitives, 0); }
    // The primitives of element `id` that are texts reading `text`.
    int32_t countTexts(int16_t id, const char* text) const {
        int32_t n = 0;
        for (int32_t i = 1; i <= primitiveCount(); ++i) {
            const auto* p = static_cast<const ChartPrimitive*>(getRecord(chart()->primitives, i));
            if (p->elementId == id && primitiveKind(p) == primkind::text && std::strcmp(primitiveText(p), text) == 0)
                ++n;
        }
        return n;
    }
    bool registered(int16_t id) const {
        for (int16_t i = 1; i <= chart()->registryCount; ++i)
            if (chart()->registry[i].id == id) return true;
        return false;
    }

    // The points of the polylines element `id` drew, one list a line.
    std::vector<std::vector<ChartPoint>> lines(int16_t id) const {
        std::vector<std::vector<ChartPoint>> out;
        for (int32_t i = 1; i <= primitiveCount(); ++i) {
            const auto* p = static_cast<const ChartPrimitive*>(getRecord(chart()->primitives, i));
            if (p->elementId != id || primitiveKind(p) != primkind::polygon) continue;
            const ChartPoint* points = primitivePoints(p);
            out.emplace_back(points, points + p->pointCount);
        }
        return out;
    }

private:
    RoutineSetup* setup_ = nullptr;
};

// The store of the chart record as the file writer writes it and the
// reader reads it back, taken from the chart read.
ChartDataStore savedAndReopened(const Chart* chart) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("qavo_diagram_store_" + std::to_string(std::random_device{}()) + ".rec");
    StreamFile out{};
    EXPECT_TRUE(createStream(&out, path.c_str()));
    EXPECT_TRUE(writeChart(&out, chart));
    closeStream(&out);
    auto* read = static_cast<Chart*>(allocMem(sizeof(Chart)));
    initChart(read);
    StreamFile in{};
    EXPECT_TRUE(openStream(&in, path.c_str(), 'r'));
    EXPECT_TRUE(readChart(read, &in));
    closeStream(&in);
    std::filesystem::remove(path);
    const ChartDataStore store = read->dataStore;
    read->dataStore = ChartDataStore{};
    freeArray(&read->wordList);
    freeArray(&read->userSymbols);
    freeChart(read, 1);
    return store;
}

// The rows named in the messages that a value is outside the axis scale.
std::vector<std::string> rowsOutsideTheScale() {
    std::vector<std::string> rows;
    for (const ShownMessage& m : shownMessages())
        if (m.id == ids::analysis::valueOutsideScale) rows.push_back(m.args.empty() ? "" : m.args[0]);
    return rows;
}

constexpr int16_t kFirstCurve = 22; // the element of curve 1

// The renderers of the special kinds, recording their calls.
std::vector<std::string> gRendered;
void* gWindow = nullptr;

int16_t record(const std::string& call) {
    gRendered.push_back(call);
    return 1;
}

constexpr ChartKindOps kRecordingKinds{
    .renderTableChart =
        [](void* window, Chart*) {
            gWindow = window;
            return record("table");
        },
    .renderMultiColumnChart = [](Chart*) { return record("multi"); },
    .renderXYPairChart = [](Chart*) { return record("pairs"); },
    .renderSpecialChart = [](Chart*) { return record("special"); },
    .renderCircularChart = [](Chart*) { return record("circular"); },
    .renderPieChart =
        [](Chart*, int16_t variant, int16_t angle, int16_t split) {
            return record("pie " + std::to_string(variant) + " " + std::to_string(angle) + " " + std::to_string(split));
        },
    .renderAreaSurfaceChart = [](Chart*, ColumnTypeCounts*) { return record("area"); },
    .renderMeshChart = [](Chart*, ColumnTypeCounts*) { return record("mesh"); },
    .renderFileObjectChart = [](Chart*) { return record("object"); },
};

class MakeDiagramTest : public ::testing::Test {
protected:
    void SetUp() override {
        gRendered.clear();
        gWindow = nullptr;
        setChartKindOps(&kRecordingKinds);
        // A golden run of chartdump's routine leaves the program's analyses.
        setChartAnalysisOps(nullptr);
        // The curves are drawn by the renderers the program installs.
        installCurveRenderers();
        analysis::installCurveAnalysis();
    }
    void TearDown() override {
        setCurveRendererOps(nullptr);
        setChartKindOps(nullptr);
        setChartAnalysisOps(nullptr);
    }
};

TEST_F(MakeDiagramTest, SpecialKindsGoToTheirRendererAndNothingElseRuns) {
    struct Case {
        uint32_t kindFlags;
        int16_t subtype;
        const char* rendered;
    };
    const Case cases[] = {
        {0x200, 0, "table"},      {0x200 | 0x80 | 0x02, 1, "table"}, // the table comes first
        {0x80, 0, "multi"},       {0x100, 0, "pairs"},
        {0x20, 0, "special"},     {0x40, 0, "circular"},
        {0x02, 1, "pie 0 90 0"},  {0x02, 2, "pie 0 35 0"},
        {0x02, 3, "pie 0 35 1"},  {0x02, 4, "pie 1 90 0"},
        {0x02, 5, "pie 1 35 0"},  {0x02, 6, "pie 1 35 1"},
        {0x02 | 0x08, 9, "area"}, // other pie subtypes fall through
        {0x04, 0, "area"},        {0x1000 | 0x08, 0, "mesh"},
        {0x08, 0, "area"},        {0x01000000, 0, "object"},
    };
    int window = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rendered + std::string(" kind ") + std::to_string(c.kindFlags));
        FixtureChart f("diagram-rows");
        f.chart()->kindFlags = c.kindFlags;
        f.chart()->subtype = c.subtype;
        gRendered.clear();
        EXPECT_EQ(makeDiagram(&window, f.chart(), nullptr), 1);
        EXPECT_EQ(gRendered, std::vector<std::string>{c.rendered});
        EXPECT_EQ(f.primitiveCount(), 0);
        EXPECT_EQ(f.chart()->registryCount, 0);
        EXPECT_EQ(f.chart()->layoutCurveCount, 0) << "the standard passes ran";
    }
    EXPECT_EQ(gWindow, &window);
}

TEST_F(MakeDiagramTest, ARendererThatIsNotThereFailsTheChartWithTheErrorBit) {
    setChartKindOps(nullptr);
    FixtureChart f("diagram-rows");
    f.chart()->kindFlags = 0x200;
    EXPECT_EQ(f.compute(), 0);
    EXPECT_TRUE(f.chart()->stateFlags & chartstate::error);
    EXPECT_EQ(f.primitiveCount(), 0);
}

TEST_F(MakeDiagramTest, PieSubtypeSevenTakesTheStandardPasses) {
    FixtureChart f("diagram-rows");
    f.chart()->kindFlags = 0x02;
    f.chart()->subtype = 7;
    EXPECT_EQ(f.compute(), 1);
    EXPECT_TRUE(gRendered.empty());
    EXPECT_EQ(f.chart()->layoutCurveCount, 1);
    EXPECT_GT(f.primitiveCount(), 0);
    EXPECT_EQ(f.chart()->axes[0].maximum, 10.5);
}

TEST_F(MakeDiagramTest, TenRowsWithoutXColumnsGiveTheBottomAxisHalfUnits) {
    FixtureChart f("diagram-rows");
    EXPECT_EQ(f.compute(), 1);
    EXPECT_TRUE(f.chart()->layoutFlags & layoutflag::rowNumbers);
    EXPECT_EQ(f.chart()->axes[0].minimum, 0.5);
    EXPECT_EQ(f.chart()->axes[0].maximum, 10.5);
}

// The axis of the rows of a chart without an X column counts rows: it is
// titled by the name of the rows (the table's corner cell) or not at all,
// never by the first curve's column, which the axis of values shows. With
// an X column that column titles it. Lines and bars alike, on names in
// the program's code page ("L\x84nge \xE6m" is "Länge µm").
TEST_F(MakeDiagramTest, TheAxisOfTheRowsIsNotTitledByTheFirstCurvesColumn) {
    struct Case {
        const char* what;
        const char* curveOptions; // lines or bars
        bool xColumn;
        const char* rowsName; // the corner cell as the fixture writes it, or null
        std::string title;
    };
    const Case cases[] = {
        {"lines", "0x100001", false, nullptr, ""},
        {"bars", "0x04", false, nullptr, ""},
        {"lines, rows named", "0x100001", false, "Probe Nr.", "Probe Nr."},
        {"bars, rows named", "0x04", false, "Stab \\xF8", "Stab \xF8"},
        {"lines over X", "0x100001", true, "Probe Nr.", "Zeit s"},
        {"bars over X", "0x04", true, nullptr, "Zeit s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines;
        if (c.xColumn) {
            lines = {"store 4 3", "type 1 2", "type 2 1", "type 3 1"};
            for (int r = 1; r <= 4; ++r)
                lines.push_back("row " + std::to_string(r) + " " + std::to_string(r * 10) + " " +
                                std::to_string(2 * r + 1) + " " + std::to_string(9 - r));
        } else {
            lines = {"store 4 2", "type 1 1", "type 2 1"};
            for (int r = 1; r <= 4; ++r)
                lines.push_back("row " + std::to_string(r) + " " + std::to_string(2 * r + 1) + " " +
                                std::to_string(9 - r));
        }
        lines.insert(lines.end(), {"kind = 1", "kindFlags = 0x8000", "layoutMode = 1", "stateFlags = 0x02000000",
                                   std::string("slots[1].options = ") + c.curveOptions,
                                   std::string("slots[2].options = ") + c.curveOptions, "groups"});
        const int first = c.xColumn ? 2 : 1;
        if (c.xColumn) lines.push_back("colname 1 \"Zeit s\"");
        lines.push_back("colname " + std::to_string(first) + " \"L\\x84nge \\xE6m\"");
        lines.push_back("colname " + std::to_string(first + 1) + " \"Kraft N\"");
        if (c.rowsName) lines.push_back("colname 0 \"" + std::string(c.rowsName) + "\"");
        FixtureChart f(std::string("row-axis-title"), lines);
        ASSERT_EQ(f.compute(), 1);
        const Chart* chart = f.chart();
        ASSERT_TRUE(chart->axes[axisBottomX - 1].flags & 0x4000) << "the axis takes its title from the columns";
        const std::string title = chart->axes[axisBottomX - 1].titleText ? chart->axes[axisBottomX - 1].titleText : "";
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(title.find("L\x84nge"), std::string::npos);
        // The first curve's column still titles the axis of values when it
        // is the only one there; with two it is none of them.
        const char* left = chart->axes[axisLeftY - 1].titleText;
        EXPECT_TRUE(!left || std::string(left).find("L\x84nge") == std::string::npos) << left;
    }
}

// The chart dump computes a chart as a recalculation does: each
// computation says once that a line has too few points to be drawn, named
// by the first curve found lacking, however many curves lack points and
// however often the same chart was computed before (the mark of a report
// made stayed from one computation to the next and silenced the later
// ones).
TEST_F(MakeDiagramTest, TheDumpReportsTooFewPointsOnceAComputation) {
    struct Case {
        const char* what;
        std::vector<std::string> store; // the store's lines of the fixture
        int runs;
        const char* named; // the column the message names
    };
    const std::vector<std::string> oneRow = {"store 1 3", "type 1 2", "type 2 1", "type 3 1", "row 1 1 25 -4"};
    const Case cases[] = {
        {"once", oneRow, 1, "3"},
        {"again and again", oneRow, 3, "3"},
        {"one curve of a tiny value", {"store 1 2", "type 1 2", "type 2 1", "row 1 0.5 -1e-9"}, 2, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines = c.store;
        // Lines without markers: a single point draws nothing.
        for (const char* line : {"kind = 1", "kindFlags = 0x8000", "layoutMode = 1", "slots[1].options = 0x100001",
                                 "slots[2].options = 0x100001", "groups"})
            lines.emplace_back(line);
        FixtureChart f("few_points", lines);
        for (int run = 1; run <= c.runs; ++run) {
            clearShownMessages();
            const std::string out = f.runRoutine("makeDiagram");
            std::vector<std::string> named;
            for (const ShownMessage& m : shownMessages())
                if (m.id == ids::analysis::tooFewPoints) named.push_back(m.args.empty() ? "" : m.args[0]);
            EXPECT_EQ(named, std::vector<std::string>{c.named}) << "run " << run << "\n" << out;
            EXPECT_FALSE(f.chart()->quietReports);
        }
    }
}

// A new line chart labels every major tick of its X axis: the axes that are
// out of use when it is first computed get their label alignment, and keep
// the label intervals of the defaults (a label at every tick). The Y axis is
// labelled at every major tick too.
TEST_F(MakeDiagramTest, ANewLineChartLabelsEveryMajorTickOfBothAxes) {
    FixtureChart f("diagram-line-xy");
    EXPECT_EQ(f.compute(), 1);
    const ChartAxis& x = f.chart()->axes[axisBottomX - 1];
    const ChartAxis& top = f.chart()->axes[axisTopX - 1];
    const ChartAxis& y = f.chart()->axes[axisLeftY - 1];
    EXPECT_EQ(x.minimum, 0);
    EXPECT_EQ(x.maximum, 12);
    EXPECT_EQ(x.majorStep, 2);
    EXPECT_EQ(y.minimum, 0);
    EXPECT_EQ(y.maximum, 40);
    EXPECT_EQ(y.majorStep, 5);
    for (const ChartAxis* axis : {&x, &top, &y}) {
        EXPECT_EQ(axis->labelOption, 0);
        EXPECT_EQ(axis->labelOption2, 0);
    }
    // The X axis is centred as a new axis; the top X axis, out of use, right.
    EXPECT_EQ(x.labels.style.charStyle.alignment, 2);
    EXPECT_EQ(top.labels.style.charStyle.alignment, 4);
    EXPECT_EQ(top.labels2.style.charStyle.alignment, 4);
    constexpr int16_t kMajorLabels = 30600;
    for (int v = 0; v <= 12; v += 2)
        EXPECT_EQ(f.countTexts(kMajorLabels + axisBottomX, std::to_string(v).c_str()), 1) << "X label " << v;
    for (int v = 0; v <= 40; v += 5)
        EXPECT_EQ(f.countTexts(kMajorLabels + axisLeftY, std::to_string(v).c_str()), 1) << "Y label " << v;
}

TEST_F(MakeDiagramTest, AStackedChartWithAnEmptyCellShowsTheMessageAndDrawsNothing) {
    FixtureChart f("diagram-stacked-empty");
    const StoreImage before = imageOf(f.chart()->dataStore);
    EXPECT_EQ(f.compute(), 1);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::analysis::emptyChartCell});
    EXPECT_EQ(f.primitiveCount(), 0);
    EXPECT_EQ(f.chart()->registryCount, 0);
    EXPECT_FALSE(f.chart()->stateFlags & chartstate::error);
    EXPECT_EQ(imageOf(f.chart()->dataStore), before);
}

// The analyses that replace the data: they put a store of two rows of
// other values in place of the chart's, and succeed or fail.
int16_t gAnalysisResult = 1;
StoreImage gSavedSeen;

int16_t replaceStore(Chart* chart) {
    ChartDataStore& store = chart->dataStore;
    if (!copyDataStoreResized(&store, 2, store.columns, &store, nullptr, 0, 0)) return 0;
    for (int32_t r = 1; r <= 2; ++r)
        for (int32_t c = 1; c <= store.columns; ++c) store.cells[r][c] = 100.0 * r + c;
    return gAnalysisResult;
}

constexpr ChartAnalysisOps kReplacingAnalyses{
    .computePeriodogram = [](Chart* chart, ColumnTypeCounts*) { return replaceStore(chart); },
    .computePowerSpectrum =
        [](Chart* chart, const ChartDataStore* saved) {
            gSavedSeen = imageOf(*saved);
            return replaceStore(chart);
        },
    .computeFourierTransform = [](Chart* chart) { return replaceStore(chart); },
};

TEST_F(MakeDiagramTest, AnalysedChartsLeaveTheStoreAsItCameInAfterSuccessAndFailure) {
    setChartAnalysisOps(&kReplacingAnalyses);
    for (const uint32_t kind : {0x40000u, 0x80000u, 0x100000u, 0x02000000u}) {
        for (const int16_t succeed : {1, 0}) {
            SCOPED_TRACE("kind " + std::to_string(kind) + (succeed ? " succeeding" : " failing"));
            FixtureChart f("diagram-rows");
            f.chart()->kindFlags = 0x8000 | kind;
            const StoreImage before = imageOf(f.chart()->dataStore);
            gAnalysisResult = succeed;
            gSavedSeen = {};
            EXPECT_EQ(f.computeUnchecked(), succeed);
            EXPECT_EQ(imageOf(f.chart()->dataStore), before);
            EXPECT_EQ((f.chart()->stateFlags & chartstate::error) != 0, !succeed);
            if (kind & 0xC0000) {
                EXPECT_EQ(gSavedSeen, before) << "the spectrum did not get the saved store";
            }
            // A computed chart took its ranges from the replaced values.
            if (succeed) {
                EXPECT_GE(f.chart()->axes[3].maximum, 200);
            }
        }
    }
}

// The program's analyses, each allocation of a computation made to fail in
// turn: the store is as it came in after every failure and after success,
// and a failed computation says so by its error bit.
TEST_F(MakeDiagramTest, TheProgramsAnalysesKeepTheStoreThroughEveryAllocationFailure) {
    analysis::installChartAnalyses();
    for (const char* name : {"diagram-fft-spectrum", "diagram-fourier", "diagram-periodogram"}) {
        bool completed = false;
        for (int32_t n = 1; n < 2000 && !completed; n += n < 64 ? 1 : 7) {
            FixtureChart f(name);
            const StoreImage before = imageOf(f.chart()->dataStore);
            failAllocation(n);
            const int16_t done = f.computeUnchecked();
            const bool failed = allocationFailed();
            failAllocation(0);
            EXPECT_EQ(imageOf(f.chart()->dataStore), before) << name << ", allocation " << n;
            if (!failed) {
                EXPECT_EQ(done, 1) << name;
                completed = true;
            } else if (!done) {
                EXPECT_TRUE(f.chart()->stateFlags & chartstate::error) << name << ", allocation " << n;
            }
        }
        EXPECT_TRUE(completed) << name;
    }
}

TEST_F(MakeDiagramTest, AnAnalysisThatIsNotThereFailsAndKeepsTheStore) {
    for (const uint32_t kind : {0x40000u, 0x100000u, 0x02000000u}) {
        FixtureChart f("diagram-rows");
        f.chart()->kindFlags = 0x8000 | kind;
        const StoreImage before = imageOf(f.chart()->dataStore);
        EXPECT_EQ(f.computeUnchecked(), 0) << kind;
        EXPECT_TRUE(f.chart()->stateFlags & chartstate::error) << kind;
        EXPECT_EQ(imageOf(f.chart()->dataStore), before) << kind;
    }
}

TEST_F(MakeDiagramTest, EveryChartLeavesTheStoreAsItCameIn) {
    for (const char* name :
         {"diagram-both-y", "diagram-scatter-dev", "diagram-date-x", "diagram-log-y", "diagram-profile",
          "diagram-3d-line", "diagram-polar", "diagram-chained-x", "diagram-row-categories", "diagram-stacked",
          "diagram-hundred", "diagram-stacked-areas", "diagram-pairs", "diagram-3d-bands", "diagram-rows-beside"}) {
        FixtureChart f(name);
        const StoreImage before = imageOf(f.chart()->dataStore);
        EXPECT_EQ(f.compute(), 1) << name;
        EXPECT_FALSE(f.chart()->stateFlags & chartstate::error) << name;
        EXPECT_EQ(imageOf(f.chart()->dataStore), before) << name;
        EXPECT_TRUE(shownMessageIds().empty()) << name;
    }
}

// Pair fills take the rows in the order of X through their own copy: the
// user's rows stay in the order given.
TEST_F(MakeDiagramTest, PairFillsKeepTheRowsInTheUsersOrder) {
    FixtureChart f("diagram-pairs");
    ChartDataStore& s = f.chart()->dataStore;
    std::swap(s.cells[1], s.cells[4]);
    const StoreImage before = imageOf(s);
    EXPECT_EQ(f.compute(), 1);
    EXPECT_EQ(imageOf(f.chart()->dataStore), before);
    EXPECT_GT(f.primitiveCount(), 0);
}

// With axis chains on, a bottom X axis chained after axis 6 (4 cm, gap
// 0.5 cm) keeps the corner and axis 6 stands after it and the gap: the
// curve's two pieces land on their own axes. Axis 1 spans 1 to 7/3 over
// 9 cm from x 4.5 cm, axis 6 spans 7/3 to 3 over 4 cm from x 14 cm; the
// left Y axis 0 to 7 over 6 cm from y 5.5 cm.
TEST_F(MakeDiagramTest, ChainedXAxesEachCarryTheirPieceOfTheCurve) {
    FixtureChart f("diagram-chain-on-x");
    ASSERT_EQ(f.compute(), 1);
    const ChartAxis* a = f.chart()->axes;
    EXPECT_EQ(a[0].originX, 4.5);
    EXPECT_EQ(a[5].originX, 14.0);
    EXPECT_EQ(a[5].originY, a[0].originY);
    const auto pieces = f.lines(22);
    ASSERT_EQ(pieces.size(), 2u);
    // On axis 1: (1, 5) and (2, 7); the line to (3, 6) is cut at the axis end.
    ASSERT_EQ(pieces[0].size(), 3u);
    EXPECT_EQ(pieces[0][0].x, 45000);
    EXPECT_EQ(pieces[0][0].y, 97857);
    EXPECT_EQ(pieces[0][1].x, 112500);
    EXPECT_EQ(pieces[0][1].y, 115000);
    EXPECT_EQ(pieces[0][2].x, 135000);
    // On axis 6: from its start (x 7/3, y 20/3) to (3, 6) at its end.
    ASSERT_EQ(pieces[1].size(), 2u);
    EXPECT_EQ(pieces[1][0].x, 140000);
    EXPECT_EQ(pieces[1][0].y, 112143);
    EXPECT_EQ(pieces[1][1].x, 180000);
    EXPECT_EQ(pieces[1][1].y, 106429);
}

TEST_F(MakeDiagramTest, AProfileChartHasNoLegend) {
    constexpr int16_t kLegendFrame = 22001;
    for (const uint32_t kind : {0x8000u, 0x400u}) {
        FixtureChart f("diagram-profile");
        f.chart()->kindFlags = kind;
        // The entry a drawn curve leaves for the legend.
        ASSERT_TRUE(emitLegendEntry(f.chart(), 1, legendsample::line, "Curve"));
        EXPECT_EQ(f.compute(), 1);
        EXPECT_EQ(f.registered(static_cast<int16_t>(getElementGroupBase(0) + kLegendFrame)), kind != 0x400) << kind;
    }
}

TEST_F(MakeDiagramTest, CategoryLabelsOfRowNumbersAreDrawnOnceWithBothYSides) {
    // The labels of the extra axis 7 along x (element 30607) are drawn
    // after the curves, for the row names of the fixture.
    FixtureChart f("diagram-row-categories");
    EXPECT_EQ(f.compute(), 1);
    EXPECT_GT(f.chart()->leftYInUse, 0);
    EXPECT_GT(f.chart()->rightYInUse, 0);
    for (const char* name : {"Ahorn", "Birke", "Zeder"}) EXPECT_EQ(f.countTexts(30607, name), 1) << name;
}

// A computation works on its own view of the data: what a log axis cannot
// show is left out of the drawing and reported, the store keeps it, also
// through the file, and the same chart drawn linear shows every value.
TEST_F(MakeDiagramTest, ValuesALogAxisCannotShowAreLeftOutOfTheDrawingNotOutOfTheStore) {
    FixtureChart f("diagram-log-cells");
    const StoreImage before = imageOf(f.chart()->dataStore);
    ASSERT_EQ(f.compute(), 1);
    // Only 5 and 50 (X = 3 and 4 on an axis from 1 to 4, 45000 to 135000).
    auto lines = f.lines(kFirstCurve);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].size(), 2u);
    EXPECT_EQ(lines[0][0].x, 105000);
    EXPECT_EQ(lines[0][1].x, 135000);
    // One message per computation, naming the first row left out.
    EXPECT_EQ(rowsOutsideTheScale(), std::vector<std::string>{"1"});
    EXPECT_EQ(imageOf(f.chart()->dataStore), before);

    // Saved and reopened between the two computations: still every value.
    // The values drawn next are the ones the file kept.
    ChartDataStore reopened = savedAndReopened(f.chart());
    EXPECT_EQ(imageOf(reopened), before);
    std::swap(f.chart()->dataStore.cells, reopened.cells);
    releaseDataStore(&reopened, 0);

    // Linear again, over limits the user widened to take every value.
    f.chart()->axes[3].scaleTransform = 0;
    f.chart()->axes[3].minimum = -10;
    clearShownMessages();
    ASSERT_EQ(f.compute(), 1);
    lines = f.lines(kFirstCurve);
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines.back().size(), 4u);
    EXPECT_EQ(lines.back()[0].x, 45000);
    EXPECT_TRUE(rowsOutsideTheScale().empty());
    EXPECT_EQ(imageOf(f.chart()->dataStore), before);
}

// The log-axis clean-up inside a computation: each cell is reported once
// with its row and is missing for the rest of the computation; the store
// comes back whole.
std::vector<double> gCellsSeen;
TEST_F(MakeDiagramTest, TheLogAxisCleanUpReportsEachRowOncePerComputationAndKeepsTheStore) {
    static constexpr ChartKindOps kCleaningRenderer{
        .renderTableChart =
            [](void*, Chart* chart) {
                constexpr int16_t kY = 1; // ColumnType of the Y column
                checkColumnsForLogAxis(chart, kY);
                checkColumnsForLogAxis(chart, kY);
                for (int32_t r = 1; r <= chart->dataStore.rows; ++r) gCellsSeen.push_back(chart->dataStore.cells[r][2]);
                return int16_t{1};
            },
    };
    setChartKindOps(&kCleaningRenderer);
    gCellsSeen.clear();
    FixtureChart f("diagram-log-cells");
    f.chart()->kindFlags = 0x200;
    const StoreImage before = imageOf(f.chart()->dataStore);
    EXPECT_EQ(f.computeUnchecked(), 1);
    EXPECT_EQ(rowsOutsideTheScale(), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(gCellsSeen, (std::vector<double>{kMissingValue, kMissingValue, 5, 50}));
    EXPECT_EQ(imageOf(f.chart()->dataStore), before);
}

// Interval bars sort the rows by X for their drawing; the store, its row
// names and the file keep the order the user gave.
TEST_F(MakeDiagramTest, IntervalBarsKeepTheUsersRowOrderInTheStoreAndTheFile) {
    FixtureChart f("diagram-interval");
    const StoreImage before = imageOf(f.chart()->dataStore);
    ASSERT_EQ(before.names, (std::vector<std::string>{"Drei", "Eins", "Zwei"}));
    ASSERT_EQ(f.compute(), 1);
    EXPECT_EQ(imageOf(f.chart()->dataStore), before);
    ChartDataStore reopened = savedAndReopened(f.chart());
    EXPECT_EQ(imageOf(reopened), before);
    releaseDataStore(&reopened, 0);
}

// Cells that are not finite (a damaged or crafted file reads them as raw
// doubles) are missing values to the computation, as plus infinity is:
// the line chart's Y axis is scaled as if row 12 (36) were empty, and the
// store keeps what it held.
TEST_F(MakeDiagramTest, CellsThatAreNotFiniteAreMissingValues) {
    struct Limits {
        double minimum, maximum, step;
    };
    auto limitsWithRow12 = [](double value, StoreImage* before) {
        FixtureChart f("diagram-line-xy");
        f.chart()->dataStore.cells[12][2] = value;
        *before = imageOf(f.chart()->dataStore);
        EXPECT_EQ(f.compute(), 1);
        EXPECT_TRUE(shownMessageIds().empty());
        EXPECT_FALSE(f.chart()->stateFlags & chartstate::error);
        EXPECT_EQ(imageOf(f.chart()->dataStore), *before);
        const ChartAxis& y = f.chart()->axes[axisLeftY - 1];
        return Limits{y.minimum, y.maximum, y.majorStep};
    };
    StoreImage before;
    const Limits missing = limitsWithRow12(kMissingValue, &before);
    EXPECT_EQ(missing.maximum, 25);
    for (const double value : {-kMissingValue, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(value);
        const Limits got = limitsWithRow12(value, &before);
        EXPECT_EQ(got.minimum, missing.minimum);
        EXPECT_EQ(got.maximum, missing.maximum);
        EXPECT_EQ(got.step, missing.step);
    }
}

// Values whose span a double cannot hold give no scale: the computation
// fails with the floating-point message and keeps the store. Values near
// the largest double that still have a span compute without fault.
TEST_F(MakeDiagramTest, ValuesWhoseSpanOverflowsADoubleFailWithTheFloatingPointMessage) {
    struct Case {
        double low, high;
        bool fails;
    } cases[] = {
        {-1e308, 1.7e308, true},  {-1.7e308, 1.7e308, true}, {-1e10, 1.7e308, false},
        {-1e10, 1.79e308, false}, {-1.7e308, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.low) + " " + std::to_string(c.high));
        FixtureChart f("diagram-line-xy");
        f.chart()->dataStore.cells[1][2] = c.low;
        f.chart()->dataStore.cells[12][2] = c.high;
        const StoreImage before = imageOf(f.chart()->dataStore);
        const int16_t result = f.compute();
        if (c.fails) {
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(f.chart()->stateFlags & chartstate::error);
            EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::analysis::floatError});
        }
        EXPECT_EQ(imageOf(f.chart()->dataStore), before);
    }
}

// Without memory for its working copy the computation fails with the error
// bit and leaves the store alone.
TEST_F(MakeDiagramTest, NoMemoryForTheWorkingCopyFailsAndKeepsTheStore) {
    FixtureChart f("diagram-log-cells");
    const StoreImage before = imageOf(f.chart()->dataStore);
    ColumnTypeCounts counts{};
    ASSERT_TRUE(checkChartColumns(f.chart(), &counts, 0));
    failAllocation(1);
    EXPECT_EQ(makeDiagram(nullptr, f.chart(), &counts), 0);
    failAllocation(0);
    EXPECT_TRUE(f.chart()->stateFlags & chartstate::error);
    EXPECT_EQ(imageOf(f.chart()->dataStore), before);
}

} // namespace

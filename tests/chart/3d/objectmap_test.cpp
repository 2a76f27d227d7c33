// Object maps computed in a real graph window: the named rectangles of the
// page take the class fills of their rows (every element of a name, names
// compared whole and case-sensitively), one undo step gives them their own
// styles back and redo colours them again; a table naming no element says
// so and changes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart/3d/chartcompute.h"
#include "chart/3d/chartemission.h"
#include "chart/layout/chartkinds.h"
#include "chart/layout/curverenderers.h"
#include "chart/layout/legendentry.h"
#include "chart/model/chart.h"
#include "chart/model/chartcomputeops.h"
#include "chart/model/chartdefaults.h"
#include "chart/model/chartrecalc.h"
#include "chart/render/curverendering.h"
#include "chart/render/kindrendering.h"
#include "chart/render/objectmap.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "framework/base/ownedstring.h"
#include "golden_picture.h"
#include "graph/editor/graphcharts.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/elements/chartpartelement.h"
#include "graph/model/elements/textelement.h"
#include "graphics/drivers/drivers.h"
#include "resources/stringids.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tableprefs.h"
#include "tests/graph/editor/editing_fixture.h"
#include "tests/graphics/membitmap_context.h"
#include "tests/support/allocfail.h"
#include "tests/support/messagebox_double.h"

namespace objectmap_test {

namespace {

struct Row {
    std::string name;
    double value;
};

bool sameFill(const FillStyleEntry& a, const FillStyleEntry& b) {
    return a.kind == b.kind && a.style == b.style && a.spacing == b.spacing && a.colour.red == b.colour.red &&
           a.colour.green == b.colour.green && a.colour.blue == b.colour.blue && a.angle == b.angle &&
           a.hatchA == b.hatchA;
}

} // namespace

class ObjectMapInWindow : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        installChartCompute();
        installChartKindRenderers();
        installCurveRenderers();
        clearShownMessages();
        chart = static_cast<Chart*>(allocMem(sizeof(Chart)));
        initChart(chart);
        chart->owner = v;
    }
    void TearDown() override {
        failAllocation(0);
        setChartComputeOps(nullptr);
        setChartKindOps(nullptr);
        if (chart) {
            removeChartFromGraph(frame, chart);
            freeChartParts(frame, chart, chartparts::unplaced);
        }
        EditingTest::TearDown();
    }
    // Rows of names and values (type 1) of a map of `subtype`.
    void setRows(const std::vector<Row>& rows, int16_t subtype) {
        ChartDataStore& store = chart->dataStore;
        store.rows = static_cast<int32_t>(rows.size());
        store.columns = 1;
        store.cells = static_cast<double**>(allocMatrix(store.rows + 1, 2, sizeof(double)));
        store.cells[0][1] = 1;
        store.rowNames = static_cast<char**>(allocMem(static_cast<int32_t>(sizeof(char*) * (rows.size() + 1))));
        store.columnInfo = static_cast<ChartColumnInfo*>(allocMem(sizeof(ChartColumnInfo)));
        store.columnInfo[0].curveGroup = 1;
        for (size_t r = 0; r < rows.size(); ++r) {
            store.cells[r + 1][1] = rows[r].value;
            ASSERT_EQ(setString(&store.rowNames[r + 1], rows[r].name.c_str()), 1);
        }
        chart->kind = 13;
        chart->subtype = subtype;
        // Drawing coordinates from the page's lower left corner, as a new
        // chart takes them.
        chart->originX = -d->pageX;
        chart->originY = d->pageY + d->pageHeight;
        ASSERT_EQ(addChartToGraph(frame, chart), 1);
    }
    // A filled rectangle with a name, 2 cm wide, its fill a light blue.
    RectElement* shape(int32_t x, int32_t y, const char* name) {
        RectElement* r = addRect(x, y, x + 20000, y + 15000, true, 0, name);
        FillStyleEntry fill{};
        fill.kind = 1;
        fill.colour = ColourRecord{150, 200, 250, 0};
        return reinterpret_cast<RectElement*>(setElementProperty(d, &r->header, propertycode::fill, &fill));
    }
    FillStyleEntry fillAt(int32_t position) {
        FillStyleEntry f{};
        EXPECT_TRUE(getElementProperty(at(position), propertycode::fill, &f));
        return f;
    }
    std::vector<FillStyleEntry> fills() {
        std::vector<FillStyleEntry> out;
        for (int32_t i = 1; i <= count(); ++i) {
            FillStyleEntry f{};
            if (at(i)->type == elementtype::rectangle && getElementProperty(at(i), propertycode::fill, &f))
                out.push_back(f);
        }
        return out;
    }

    Chart* chart = nullptr;
};

TEST_F(ObjectMapInWindow, ColourRampFillsEveryElementOfANameAndOneUndoStepTakesItBack) {
    shape(-60000, -40000, "Bavaria");
    shape(-30000, -40000, "Hesse");
    shape(0, -40000, "Saxony");
    shape(30000, -40000, "Bavaria"); // a second part of one name
    shape(-60000, 0, "hesse");       // another name: case counts
    shape(-30000, 0, "Elsewhere");   // no row
    const std::vector<FillStyleEntry> before = fills();
    setRows({{"Bavaria", 10}, {"Hesse", 55}, {"Saxony", 95}}, 3);

    ASSERT_EQ(recomputeChart(v, chart), 1);
    EXPECT_TRUE(shownMessages().empty());
    EXPECT_EQ(chart->stateFlags & chartstate::error, 0u);
    const std::vector<FillStyleEntry> after = fills();
    ASSERT_EQ(after.size(), 6u);
    // Both parts of Bavaria share the class fill; the three names differ.
    EXPECT_TRUE(sameFill(after[0], after[3]));
    EXPECT_FALSE(sameFill(after[0], before[0]));
    EXPECT_FALSE(sameFill(after[0], after[1]));
    EXPECT_FALSE(sameFill(after[1], after[2]));
    // The low value is blue, the high one red.
    EXPECT_GT(after[0].colour.blue, after[0].colour.red);
    EXPECT_GT(after[2].colour.red, after[2].colour.blue);
    // "hesse" and the unnamed row's shape keep their own fills.
    EXPECT_TRUE(sameFill(after[4], before[4]));
    EXPECT_TRUE(sameFill(after[5], before[5]));

    undoStep(frame);
    const std::vector<FillStyleEntry> undone = fills();
    for (size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(sameFill(undone[i], before[i])) << i;
    redoStep(frame);
    const std::vector<FillStyleEntry> redone = fills();
    for (size_t i = 0; i < after.size(); ++i) EXPECT_TRUE(sameFill(redone[i], after[i])) << i;
}

TEST_F(ObjectMapInWindow, NoElementCarryingARowNameShowsTheMessageAndChangesNothing) {
    shape(0, 0, "Hesse");
    const std::vector<FillStyleEntry> before = fills();
    // A name of 300 characters matches only itself, not the first 255 of it.
    const std::string longName(300, 'x');
    shape(30000, 0, longName.substr(0, 255).c_str());
    setRows({{"HESSE", 1}, {longName, 2}, {"", 3}}, 3);

    recomputeChart(v, chart);
    ASSERT_FALSE(shownMessages().empty());
    EXPECT_EQ(shownMessages().front().id, ids::analysis::noNamedElement);
    EXPECT_TRUE(sameFill(fills()[0], before[0]));
}

TEST_F(ObjectMapInWindow, HatchSchemesGiveDenserHatchToHigherValues) {
    shape(-60000, -40000, "Low");
    shape(-30000, -40000, "High");
    setRows({{"Low", 5}, {"High", 95}, {"Missing", kMissingValue}}, 5);
    ASSERT_EQ(recomputeChart(v, chart), 1);
    const FillStyleEntry low = fillAt(1), high = fillAt(2);
    EXPECT_EQ(low.kind, 3);
    EXPECT_EQ(low.angle, 45);
    EXPECT_GT(low.spacing, high.spacing);
    EXPECT_GE(high.spacing, 30);
}

namespace {
constexpr GraphServiceOps kMapServices{.chartOutputToElements = emitChartOutput};
} // namespace

// The six schemes on one page of named shapes, each painted into a memory
// bitmap: the colour ramp, the three hatches and the two line schemes, with
// the value labels on the shapes and the class legend beside them.
TEST_F(ObjectMapInWindow, SixSchemesOnAPageOfNamedShapes) {
    constexpr int32_t kWidth = 480, kHeight = 680;
    setGraphServiceOps(&kMapServices);
    registerGpiDrivers();
    MemoryBitmapContext context;
    ASSERT_TRUE(context.open(kWidth, kHeight));
    const char* names[] = {"North", "East", "South", "West", "Centre", "Isle"};
    for (int i = 0; i < 6; ++i) {
        const int32_t x = 4000 + (i % 3) * 21000, y = 4000 + (i / 3) * 17000;
        ASSERT_NE(shape(x, y, names[i]), nullptr);
    }
    // The isle has a second, smaller part.
    ASSERT_NE(addRect(66000, 38000, 74000, 44000, true, 200, "Isle"), nullptr);
    setRows({{"North", 5}, {"East", 25}, {"South", 45}, {"West", 65}, {"Centre", 85}, {"Isle", 100}}, 3);
    const std::vector<FillStyleEntry> before = fills();
    for (int16_t subtype = 1; subtype <= 6; ++subtype) {
        SCOPED_TRACE(subtype);
        chart->subtype = subtype;
        ASSERT_EQ(recomputeChart(v, chart), 1);
        // Value labels (their values) switched on once the kind is set up, and the map
        // computed again with the classes it has.
        chart->templateCurve.options3 |= 0x01 | 0x80;
        for (ChartCurve& slot : chart->slots) slot.options3 |= 0x01 | 0x80;
        ASSERT_EQ(recomputeChart(v, chart), 1);
        expectGoldenPicture(d, context.bitmap, kWidth, kHeight, "objectmap_scheme" + std::to_string(subtype) + ".png");
        // Each scheme starts from the shapes' own styles, one step back: the
        // second computation changed no element and made no step.
        undoStep(frame);
        const std::vector<FillStyleEntry> undone = fills();
        // The shapes come first; the chart's legend boxes follow them.
        ASSERT_GE(undone.size(), before.size());
        for (size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(sameFill(undone[i], before[i])) << i;
    }
    context.close();
    setGraphServiceOps(nullptr);
}

} // namespace objectmap_test

namespace objectmap_test {

// Allocation failures anywhere in the map's computation end it without a
// crash or a leak (the sanitizer build checks that), and the next
// computation colours the shapes.
TEST_F(ObjectMapInWindow, AllocationFailuresEndTheComputationCleanly) {
    shape(0, 0, "Hesse");
    shape(30000, 0, "Saxony");
    setRows({{"Hesse", 1}, {"Saxony", 2}}, 3);
    const std::vector<FillStyleEntry> before = fills();
    int32_t n = 1;
    for (; n < 2000; ++n) {
        failAllocation(n);
        chart->stateFlags &= ~chartstate::error;
        recomputeChart(v, chart);
        const bool failed = allocationFailed();
        failAllocation(0);
        if (!failed) break;
    }
    EXPECT_LT(n, 2000);
    clearShownMessages();
    chart->stateFlags &= ~chartstate::error;
    chart->previousKindFlags = 0;
    ASSERT_EQ(recomputeChart(v, chart), 1);
    EXPECT_FALSE(sameFill(fills()[0], before[0]));
}

} // namespace objectmap_test

namespace objectmap_test {

namespace {

TableDocument* resultTableForTest = nullptr;
void* giveResultTable() { return resultTableForTest; }
void keepResultTable(void*) {}

} // namespace

// The first computation scrolls the view to the map: shapes at the page's
// lower right corner come into sight from the upper left.
TEST_F(ObjectMapInWindow, TheFirstComputationScrollsTheViewToTheMap) {
    const int32_t right = d->pageX + d->pageWidth, bottom = d->pageY + d->pageHeight;
    shape(right - 70000, bottom - 60000, "Bremen");
    shape(right - 45000, bottom - 60000, "Hamburg");
    setRows({{"Bremen", 1}, {"Hamburg", 2}}, 5);
    // At four times the size the view shows a corner of the page.
    zoomGraph(v, zoomkind::twice, 0);
    zoomGraph(v, zoomkind::twice, 0);
    v->scrollX = v->scrollY = 0;
    clampScrollPosition(v, 1);
    const Rect map{right - 70000, bottom - 60000, 45000, 15000};
    auto inSight = [&] {
        const Rect seen = visibleDoc();
        return seen.x <= map.x && map.x + map.w <= seen.x + seen.w && seen.y <= map.y &&
               map.y + map.h <= seen.y + seen.h;
    };
    ASSERT_FALSE(inSight()) << "the view shows the whole page: nothing to scroll";
    ASSERT_EQ(recomputeChart(v, chart), 1);
    EXPECT_TRUE(inSight());
    // A later computation keeps the user's scrolling.
    v->scrollX = v->scrollY = 0;
    clampScrollPosition(v, 1);
    ASSERT_EQ(recomputeChart(v, chart), 1);
    EXPECT_FALSE(inSight());
}

// With the results asked for, the map writes its row names and its value
// column, with the column's name, into the result table.
TEST_F(ObjectMapInWindow, TheResultTableTakesTheRowNamesAndTheValues) {
    shape(0, 0, "Thüringen");
    shape(30000, 0, "Saar");
    setRows({{"Thüringen", 2.5}, {"Saar", 1e6}, {"Nowhere", -3}}, 3);
    ASSERT_EQ(chart->dataStore.columnNames, nullptr);
    chart->dataStore.columnNames = static_cast<char**>(allocMem(2 * sizeof(char*)));
    chart->dataStore.columnNames[0] = nullptr;
    chart->dataStore.columnNames[1] = nullptr;
    ASSERT_EQ(setString(&chart->dataStore.columnNames[1], "Einwohner"), 1);
    ChartComputeOps ops = *programChartComputeOps();
    ops.openResultTable = giveResultTable;
    ops.showResultTable = keepResultTable;
    setChartComputeOps(&ops);
    tablePreferences = TablePreferences{};
    resultTableForTest = newTableDocument();
    ASSERT_NE(resultTableForTest, nullptr);
    chart->stateFlags |= chartstate::resultsToTable;
    const int16_t computed = recomputeChart(v, chart);
    auto cell = [](int32_t line, int32_t column) {
        const char* text = getCellText(resultTableForTest, line, column);
        return std::string(text ? text : "");
    };
    EXPECT_EQ(computed, 1);
    EXPECT_EQ(cell(1, 0), "Thüringen");
    EXPECT_EQ(cell(3, 0), "Nowhere");
    EXPECT_EQ(cell(0, 1), "Einwohner");
    EXPECT_EQ(cell(1, 1), "2.5");
    EXPECT_EQ(cell(2, 1), "1000000");
    EXPECT_EQ(cell(3, 1), "-3");
    EXPECT_FALSE(chart->stateFlags & chartstate::resultsToTable);
    setChartComputeOps(nullptr);
    deleteTableDocument(resultTableForTest);
    resultTableForTest = nullptr;
}

// Counting the elements of the rows' names: every element of a name counts
// (markup stripped, case and the whole name counting); with the report,
// each name that several elements carry is said with its count.
TEST_F(ObjectMapInWindow, CountingTheRowElementsReportsNamesOfSeveralElements) {
    shape(0, 0, "Bayern");
    shape(30000, 0, "Bayern");
    shape(60000, 0, "Bayern");
    shape(0, 20000, "Hessen");
    shape(30000, 20000, "bayern");
    setRows({{"Bayern", 1}, {"/p{12000}Hessen/u1", 2}, {"", 3}, {"Sachsen", 4}}, 3);
    clearShownMessages();
    EXPECT_EQ(countRowElements(chart, v, 1, 0), 4);
    EXPECT_TRUE(shownMessages().empty());
    EXPECT_EQ(countRowElements(chart, v, 1, 1), 4);
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages().front().id, ids::analysis::nameOnSeveralElements);
    EXPECT_EQ(shownMessages().front().args, (std::vector<std::string>{"3", "Bayern"}));
}

} // namespace objectmap_test

namespace objectmap_test {

// The legend of a hatch or line scheme stands right of the map when the
// page has room there; a map as wide as the page gets it below, so that no
// legend text lies off the page.
TEST_F(ObjectMapInWindow, TheClassLegendStaysOnThePage) {
    struct Case {
        const char* what;
        int32_t columns, rows; // of shapes
        int16_t subtype;
        bool right;
    };
    const Case cases[] = {
        {"map as wide as the page, line widths", 6, 1, 2, false},
        {"narrow and high map, hatch", 2, 4, 5, true},
        {"narrow and low map, hatch: the legend's columns would pass the page", 2, 1, 5, false},
        {"map as wide as the page, hatch", 6, 1, 5, false},
        {"map as wide as the page, cross hatch", 6, 1, 4, false},
    };
    setGraphServiceOps(&kMapServices);
    int32_t top = d->pageY + 20000;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Shapes 2 cm by 1.5 cm, 0.2 cm apart, from 1 cm right of the page's
        // left edge, below those of the cases before.
        std::vector<Row> rows;
        for (int32_t r = 0; r < k.rows; ++r)
            for (int32_t c = 0; c < k.columns; ++c) {
                const std::string name = std::to_string(top) + " " + std::to_string(r) + " " + std::to_string(c);
                ASSERT_NE(shape(d->pageX + 10000 + c * 22000, top + r * 17000, name.c_str()), nullptr);
                rows.push_back({name, 10.0 * static_cast<double>(rows.size() + 1)});
            }
        top += k.rows * 17000 + 5000;
        setRows(rows, k.subtype);
        ASSERT_EQ(recomputeChart(v, chart), 1);
        const uint32_t word = static_cast<uint32_t>(chart->valueBoxes[0].value1);
        EXPECT_EQ((word & legendflag::right) != 0, k.right);
        EXPECT_EQ((word & legendflag::below) != 0, !k.right);
        const double* box = chart->valueBoxes[0].values; // x, y, width, height in cm
        EXPECT_GT(box[2], 0.0);
        EXPECT_GE(box[0], 0.0);
        EXPECT_LE(box[0] + box[2], d->pageWidth / 10000.0) << "the legend's right edge";
        // The next case with a chart of its own.
        removeChartFromGraph(frame, chart);
        freeChartParts(frame, chart, chartparts::unplaced);
        chart = static_cast<Chart*>(allocMem(sizeof(Chart)));
        initChart(chart);
        chart->owner = v;
    }
    setGraphServiceOps(nullptr);
}

} // namespace objectmap_test

namespace objectmap_test {

// The colour ramp's class legend below a map right of the page's middle:
// one text per class limit, every one on the page, each on a box filled as
// its class, hatch lines included (a chart whose first curve is hatched
// grades hatches in colour).
TEST_F(ObjectMapInWindow, TheRampLegendShowsEveryClassOnABoxFilledLikeTheClass) {
    setGraphServiceOps(&kMapServices);
    const char* names[] = {"Nord", "Ost", "Süd", "West", "Mitte", "Insel"};
    for (int i = 0; i < 6; ++i) ASSERT_NE(shape(4000 + (i % 3) * 21000, 4000 + (i / 3) * 17000, names[i]), nullptr);
    setRows({{"Nord", 5}, {"Ost", 25}, {"Süd", 45}, {"West", 65}, {"Mitte", 85}, {"Insel", 100}}, 3);
    FillStyleEntry& first = chart->slots[1].fill2;
    first.kind = 3;
    first.spacing = 60;
    first.hatchA = 12;
    first.hatchB = 7;
    first.hatchC = 2;
    first.hatchD = 3;
    ASSERT_EQ(recomputeChart(v, chart), 1);
    ASSERT_EQ(chart->slots[4].fill2.kind & 7, 3) << "the classes are hatched";
    ASSERT_EQ(chart->slots[4].fill2.spacing, 60);
    std::vector<std::string> texts;
    for (int32_t i = 1; i <= count(); ++i) {
        if (at(i)->type != elementtype::text || at(i)->groupNumber <= 0) continue;
        // The legend entry of class slot k is the chart part 10021 + k.
        const ChartPartElement* part =
            asChartPart(static_cast<GraphElement*>(getGroupElement(d->elements, at(i)->groupNumber)));
        ASSERT_NE(part, nullptr);
        const int32_t slot = part->partId - 10021;
        if (slot < 1 || slot > 31) continue;
        const auto* t = reinterpret_cast<const TextElement*>(at(i));
        texts.emplace_back(t->editor.text, static_cast<size_t>(t->editor.length));
        SCOPED_TRACE(texts.back());
        const FillStyleEntry& cls = chart->slots[slot].fill2;
        EXPECT_TRUE(sameFill(t->fill, cls));
        EXPECT_EQ(t->fill.hatchB, cls.hatchB);
        EXPECT_EQ(t->fill.hatchC, cls.hatchC);
        EXPECT_EQ(t->fill.hatchD, cls.hatchD);
        EXPECT_GE(t->header.bounds.x, d->pageX);
        EXPECT_LE(t->header.bounds.x + t->header.bounds.w, d->pageX + d->pageWidth);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"0", "20", "40", "60", "80", "100"}));
    setGraphServiceOps(nullptr);
}

} // namespace objectmap_test

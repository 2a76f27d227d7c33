// The XYZ chart renderer on small grids: the kind rules of its subtypes, the
// checks of the grid and its axes, the view, the levels, the cell maps and
// the road through the matrix chart's computation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "chart/layout/chartkinds.h"
#include "chart/layout/chartprimitive.h"
#include "chart/layout/legendentry.h"
#include "chart/layout/columncheck.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/makediagram.h"
#include "chart/layout/surfacegridops.h"
#include "chart/layout/textextent.h"
#include "chart/model/chart.h"
#include "chart/model/chartclones.h"
#include "chart/model/chartcopy.h"
#include "chart/model/chartpartids.h"
#include "chart/model/chartrecalc.h"
#include "chart/model/columntypecounts.h"
#include "chart/model/datastore.h"
#include "chart/model/drawingcoord.h"
#include "chart/render/cellmap.h"
#include "chart/render/kindrendering.h"
#include "chart/render/levelnormal.h"
#include "chart/render/xyzchart.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "graphics/pixelimage.h"
#include "graph/model/element.h"
#include "graph/model/elementclass.h"
#include "graph/model/elements/bitmapelement.h"
#include "graph/model/recordlist.h"
#include "resources/stringids.h"
#include "tests/support/allocfail.h"
#include "tests/support/messagebox_double.h"
#include "tools/dump/chartroutine.h"

namespace xyzchart_test {
namespace {

const std::string kFixtures = QAVO_FIXTURES "/chart/routines/";

// A grid of rows x columns values f(r, c) at row coordinates r * rowStep and
// column coordinates c * columnStep, in the layout the renderer reads.
struct Grid {
    std::vector<std::vector<double>> rows;
    std::vector<double*> pointers;
    int32_t n = 0; // grid rows
    int32_t b = 0; // the coordinate column
    Grid(int32_t n_, int32_t m, double (*f)(int32_t, int32_t), double rowStep = 1, double columnStep = 1)
        : rows(static_cast<size_t>(n_) + 2, std::vector<double>(static_cast<size_t>(m) + 2, 0.0)), n(n_), b(m + 1) {
        for (int32_t c = 1; c <= m; ++c) {
            rows[0][c] = 1; // Y values: value axis 4
            rows[static_cast<size_t>(n) + 1][c] = c * columnStep;
        }
        rows[0][static_cast<size_t>(b)] = 2;
        for (int32_t r = 1; r <= n; ++r) {
            rows[r][static_cast<size_t>(b)] = r * rowStep;
            for (int32_t c = 1; c <= m; ++c) rows[r][c] = f(r, c);
        }
        for (auto& row : rows) pointers.push_back(row.data());
    }
    double** cells() { return pointers.data(); }
};

class XyzChart {
public:
    XyzChart(int16_t subtype = 11) {
        std::string error;
        setup_ = readRoutineFixture((kFixtures + "matrix-plain.txt").c_str(), &error);
        EXPECT_NE(setup_, nullptr) << error;
        setType(subtype);
        installMessageRecorder();
        clearShownMessages();
    }
    ~XyzChart() { freeRoutineSetup(setup_); }
    XyzChart(const XyzChart&) = delete;
    XyzChart& operator=(const XyzChart&) = delete;
    Chart* chart() const { return getSetupChart(setup_); }
    // A value axis in use over [low, high] and fixed levels from `first`
    // to `last` every `step`.
    void setLevels(double low, double high, double first, double last, double step) {
        ChartAxis& value = axis(4);
        value.placement = 4;
        value.minimum = low;
        value.maximum = high;
        ChartAxis& level = axis(6);
        level.minimum = first;
        level.maximum = last;
        level.majorStep = step;
        level.flags &= ~0x08u;
    }
    ChartAxis& axis(int n) const { return chart()->axes[n - 1]; }
    void setType(int16_t subtype) {
        chart()->kind = 4;
        chart()->subtype = subtype;
        chart()->previousSubtype = 0;
        chart()->kindFlags = 0;
        deriveKindFlags(chart());
    }
    // One computation of the grid as the matrix chart hands it over; the
    // kind flags of this computation become the previous ones.
    int16_t draw(Grid& g, int16_t reRangeY = 0, int16_t reRangeValues = 0) {
        endChartOutput(chart());
        beginChartOutput(chart());
        const int16_t result =
            drawXyzChart(chart(), nullptr, g.cells(), g.n, g.b, "rows", "values", "columns", reRangeY, reRangeValues);
        chart()->previousKindFlags = chart()->kindFlags;
        chart()->previousStateFlags = chart()->stateFlags;
        chart()->templateCurve.options2 = chart()->templateCurve.options;
        return result;
    }
    std::vector<const ChartPrimitive*> primitives(uint32_t kind) const {
        std::vector<const ChartPrimitive*> out;
        const int32_t n = countRecords(chart()->primitives, 0);
        for (int32_t i = 1; i <= n; ++i) {
            const auto* p = static_cast<const ChartPrimitive*>(getRecord(chart()->primitives, i));
            if (p && primitiveKind(p) == kind) out.push_back(p);
        }
        return out;
    }

private:
    RoutineSetup* setup_ = nullptr;
};

class XyzChartTest : public ::testing::Test {
protected:
    // The image of a bitmap cell map is a bitmap element, which releases
    // its pixels through its class.
    void SetUp() override {
        installMessageRecorder();
        installElementClass(elementtype::bitmap, &kBitmapClass);
    }
    void TearDown() override {
        installElementClass(elementtype::bitmap, nullptr);
        setChartKindOps(nullptr);
        setSurfaceGridOps(nullptr);
        failAllocation(0);
    }
};

double peak(int32_t r, int32_t c) { return 10 * std::exp(-((r - 5.0) * (r - 5.0) + (c - 5.0) * (c - 5.0)) / 8.0); }

TEST_F(XyzChartTest, SubtypesDeriveTheirKindFlagsAndTemplateWords) {
    struct Case {
        int16_t subtype;
        uint32_t kindFlags, options, options5;
    };
    const Case cases[] = {
        {9, 0x9, 0x200, 0x20000},       {10, 0x9, 0x100000, 0x20000},    {11, 0x8, 0x200, 0x20000},
        {12, 0x8, 0x100000, 0x20000},   {13, 0x200008, 0x200, 0x420000}, {14, 0x200008, 0x8200, 0x420000},
        {15, 0xA00008, 0x200, 0x20000}, {16, 0x600008, 0x200, 0x20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subtype);
        // From a cell map sized by value: its sizing bit must not stay.
        XyzChart f(13);
        f.setType(c.subtype);
        const Chart& chart = *f.chart();
        EXPECT_EQ(chart.kindFlags & 0xE00009u, c.kindFlags);
        EXPECT_EQ(chart.templateCurve.options, c.options);
        // The contour kinds clear the sizing bit when they first draw.
        const uint32_t mask = c.subtype >= 13 ? 0x420000u : 0x20000u;
        EXPECT_EQ(chart.templateCurve.options5 & mask, c.options5);
    }
}

TEST_F(XyzChartTest, BadGridsEndWithTheirMessage) {
    struct Case {
        const char* name;
        void (*spoil)(Grid& g, XyzChart& f);
        StringId message;
        int16_t result;
    };
    const Case cases[] = {
        {"one row inside the row axis",
         [](Grid&, XyzChart& f) {
             f.axis(1).placement = 1;
             f.axis(1).minimum = 2.5;
             f.axis(1).maximum = 3.5;
         },
         ids::analysis::noRowInXRange, 0},
        {"a missing cell", [](Grid& g, XyzChart&) { g.rows[3][2] = kMissingValue; }, ids::analysis::emptyChartCell, 0},
        {"a missing row coordinate", [](Grid& g, XyzChart&) { g.rows[2][static_cast<size_t>(g.b)] = kMissingValue; },
         ids::analysis::emptyChartCell, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XyzChart f;
        Grid g(6, 5, peak);
        c.spoil(g, f);
        EXPECT_EQ(f.draw(g, f.axis(1).placement ? 0 : 1), c.result);
        EXPECT_EQ(shownMessageIds(), std::vector<StringId>{c.message});
        EXPECT_TRUE(f.primitives(primkind::polygon).empty());
        EXPECT_TRUE(f.primitives(primkind::polyline).empty());
    }
    // Fewer than two grid columns.
    XyzChart f;
    Grid g(6, 1, peak);
    EXPECT_EQ(f.draw(g), 0);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::analysis::noChartData});
}

TEST_F(XyzChartTest, AValueALogAxisCannotShowMakesItLinearAndDrawingGoesOn) {
    XyzChart f;
    Grid g(6, 5, [](int32_t r, int32_t c) { return 1.0 + r + c; });
    g.rows[0][static_cast<size_t>(g.b)] = 2;
    g.rows[4][static_cast<size_t>(g.b)] = 0; // row 4 at coordinate 0
    f.axis(1).placement = 1;
    f.axis(1).scaleTransform = 3; // log10
    EXPECT_EQ(f.draw(g, 1, 1), 1);
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0].id, ids::analysis::valueOutsideScale);
    EXPECT_EQ(shownMessages()[0].args, std::vector<std::string>{"4"});
    EXPECT_EQ(f.axis(1).scaleTransform, 0);
}

// Row coordinates that turn into dates (a date format on the data's X
// column) re-range the row axis although no new range was asked for; the
// axis becomes a date axis. Without the change the user's limits stay.
TEST_F(XyzChartTest, RowCoordinatesThatTurnIntoDatesReRangeTheRowAxis) {
    XyzChart f(11);
    Grid g(6, 6, peak, 1000, 1);
    ASSERT_EQ(f.draw(g, 1, 1), 1);
    ChartAxis& y = f.axis(1);
    y.minimum = 2000;
    y.maximum = 5000;
    f.chart()->kindFlags |= 0x4000000; // the row range is looked at
    ASSERT_EQ(f.draw(g), 1);
    EXPECT_EQ(y.minimum, 2000) << "no date: the limits stay";
    EXPECT_FALSE(y.dateFlags & 0x01);
    ChartDataStore& store = f.chart()->dataStore;
    store.cells[0][1] = 2; // an X column with dates
    store.columnInfo[0].columnKind = 1;
    std::snprintf(store.columnInfo[0].displayFormat, sizeof store.columnInfo[0].displayFormat, "DD.MM.YYYY");
    ASSERT_EQ(f.draw(g), 1);
    EXPECT_TRUE(y.dateFlags & 0x01);
    EXPECT_LE(std::min(y.minimum, y.maximum), 1000);
    EXPECT_GE(std::max(y.minimum, y.maximum), 6000);
}

TEST_F(XyzChartTest, AConstantGridGetsARangeOfItsOwnSize) {
    struct Case {
        double v, lo, hi;
    };
    for (const Case c : {Case{5, 5, 10}, Case{0, 1, 2}, Case{-4, -4, 0}}) {
        SCOPED_TRACE(c.v);
        XyzChart f;
        static double value;
        value = c.v;
        Grid g(5, 5, [](int32_t, int32_t) { return value; });
        f.draw(g);
        EXPECT_EQ(f.axis(4).minimum, c.lo);
        EXPECT_EQ(f.axis(4).maximum, c.hi);
    }
}

TEST_F(XyzChartTest, TurningIntoTheThreeDViewResetsTheViewOnce) {
    XyzChart f(11);
    Grid g(6, 6, peak);
    ASSERT_EQ(f.draw(g), 1);
    f.setType(9);
    ASSERT_EQ(f.draw(g), 1);
    const double degree = std::numbers::pi / 180;
    EXPECT_NEAR(f.chart()->view.angles[0], 15 * degree, 1e-9);
    EXPECT_NEAR(f.chart()->view.angles[1], -15 * degree, 1e-9);
    EXPECT_NEAR(f.chart()->view.angles[2], 0, 1e-9);
    EXPECT_EQ(f.chart()->view.viewFlag, 1);
    // The user turns the chart; the next computation keeps the turn.
    f.chart()->view.angles[0] = 40 * degree;
    ASSERT_EQ(f.draw(g), 1);
    EXPECT_NEAR(f.chart()->view.angles[0], 40 * degree, 1e-9);
}

TEST_F(XyzChartTest, SubdividedFilledLevelsAddTheirSteps) {
    for (int16_t subtype : {int16_t{11}, int16_t{12}}) {
        SCOPED_TRACE(subtype);
        XyzChart f(subtype);
        f.chart()->stateFlags |= 0x40000;
        // Values 0..2 on a value axis the user fixed at 0..2 with step 1:
        // the level axis lists 0, 1 and 2.
        Grid g(5, 5, [](int32_t r, int32_t c) { return (r + c - 2) / 4.0; });
        ChartAxis& value = f.axis(4);
        value.placement = 4;
        ChartAxis& level = f.axis(6);
        level.minimum = value.minimum = 0;
        level.maximum = value.maximum = 2;
        level.majorStep = value.majorStep = 1;
        level.flags &= ~0x08u;
        ASSERT_EQ(f.draw(g, 1, 0), 1);
        ASSERT_EQ(f.chart()->levelKeyCount == 3 || f.chart()->levelKeyCount == 87, true) << f.chart()->levelKeyCount;
        if (subtype == 11) {
            for (int k = 0; k < 32; ++k) EXPECT_EQ(f.chart()->slots[k].shapeValues[12], 43) << k;
            EXPECT_EQ(f.chart()->levelKeyCount, 87);
        } else {
            EXPECT_EQ(f.chart()->levelKeyCount, 3);
        }
    }
}

TEST_F(XyzChartTest, ValueLabelsStayOnUpToNineHundredCells) {
    struct Case {
        int32_t rows, gridColumns;
        bool on;
    };
    // The count is rows x columns with the coordinate column.
    for (const Case c : {Case{30, 29, true}, Case{17, 52, false}}) {
        SCOPED_TRACE(c.rows);
        XyzChart f;
        Grid g(c.rows, c.gridColumns, peak);
        ASSERT_EQ(f.draw(g), 1);
        EXPECT_EQ(bool(f.chart()->templateCurve.options3 & 1), c.on);
    }
}

TEST_F(XyzChartTest, ACellMapOfNumberedRowsSpansHalfARowEachSide) {
    XyzChart f(15);
    Grid g(7, 5, peak);
    ASSERT_EQ(f.draw(g), 1);
    EXPECT_EQ(f.axis(1).minimum, 0.5);
    EXPECT_EQ(f.axis(1).maximum, 7.5);
}

// Seventeen numbered rows of four columns, flat contour lines and a cell
// map: the row axis's step is chosen for the room its labels need, so every
// major tick is labelled (every third of them was: "5" alone, or 2.5 and
// 10.0, over rows 1 to 17).
TEST_F(XyzChartTest, EveryMajorTickOfTheRowAndColumnAxesIsLabelled) {
    for (const int16_t subtype : {int16_t{12}, int16_t{15}}) {
        SCOPED_TRACE(subtype);
        XyzChart f(subtype);
        Grid g(17, 4, [](int32_t r, int32_t c) { return 100.0 + r * c; });
        ASSERT_EQ(f.draw(g, 1, 1), 1);
        // The row axis, and the column axis (record 20) drawn as axis 4.
        for (const auto& [n, record] : {std::pair{1, 1}, std::pair{4, 20}}) {
            SCOPED_TRACE(n);
            const ChartAxis& a = f.axis(record);
            std::vector<double> labelled;
            for (const ChartPrimitive* p : f.primitives(primkind::text))
                if (p->elementId == getElementGroupBase(9) + n) labelled.push_back(std::stod(primitiveText(p)));
            std::sort(labelled.begin(), labelled.end());
            labelled.erase(std::unique(labelled.begin(), labelled.end()), labelled.end());
            ASSERT_GE(labelled.size(), 3u);
            const double low = std::min(a.minimum, a.maximum), high = std::max(a.minimum, a.maximum);
            EXPECT_LT(labelled.front() - a.majorStep, low);
            EXPECT_GT(labelled.back() + a.majorStep, high);
            for (size_t k = 1; k < labelled.size(); ++k)
                EXPECT_NEAR(labelled[k] - labelled[k - 1], a.majorStep, 1e-9) << labelled[k];
        }
    }
}

// The quads of a cell map by their centre x, width and the fill they take.
struct Cell {
    int32_t cx, cy, width, height;
    const FillStyleEntry* fill;
    int16_t slot;
};
std::vector<Cell> cellsOf(const XyzChart& f) {
    std::vector<Cell> out;
    for (const ChartPrimitive* p : f.primitives(primkind::quad)) {
        // The cells are drawn in the elements of their level's curve slot.
        if (p->elementId < 22 || p->elementId > 52) continue;
        const ChartPoint* q = primitivePoints(p);
        out.push_back({(q[0].x + q[2].x) / 2, (q[0].y + q[2].y) / 2, q[2].x - q[0].x, q[2].y - q[0].y, p->attrData,
                       static_cast<int16_t>(p->elementId - 21)});
    }
    return out;
}

TEST_F(XyzChartTest, OuterCellsAreAsWideAsTheirNeighbours) {
    XyzChart f(15);
    Grid g(5, 4, [](int32_t r, int32_t c) { return 1.0 * r * c; });
    ASSERT_EQ(f.draw(g), 1);
    const std::vector<Cell> cells = cellsOf(f);
    ASSERT_FALSE(cells.empty());
    int32_t lo = cells[0].width, hi = cells[0].width;
    for (const Cell& c : cells) lo = std::min(lo, c.width), hi = std::max(hi, c.width);
    EXPECT_LE(hi - lo, 2);
}

TEST_F(XyzChartTest, CellsBelowTheLowestLevelAreHolesAndAboveTheTopTakeTheTopColour) {
    XyzChart f(15);
    Grid g(4, 4, [](int32_t r, int32_t c) { return 1.0 * (r + c); });
    // Levels 4, 5, 6 and 7 over values 2..8.
    f.setLevels(2, 8, 4, 7, 1);
    ASSERT_EQ(f.draw(g, 1, 0), 1);
    // The levels the axis lists: a cell below the first is left out, the
    // largest value (8, above the top level) takes the top level's slot.
    const std::vector<Cell> cells = cellsOf(f);
    EXPECT_EQ(cells.size(), 13u);
    ASSERT_FALSE(cells.empty());
    const Cell* top = &cells[0];
    int16_t topSlot = 0;
    for (const Cell& c : cells) {
        EXPECT_EQ(c.fill, &f.chart()->slots[c.slot].fill2);
        topSlot = std::max(topSlot, c.slot);
        if (c.cx >= top->cx && c.cy >= top->cy) top = &c;
    }
    EXPECT_EQ(top->slot, topSlot);
    const double levels[] = {3, 4, 5};
    int32_t i = -1;
    EXPECT_EQ(findCellLevel(levels, 3, 2.5, &i), 0);
    EXPECT_EQ(findCellLevel(levels, 3, 9, &i), 3);
    EXPECT_EQ(i, 2);
}

// A cell map whose levels follow its values starts them one level step
// below the first level that the values' range gives, so that every cell
// takes a level's colour: none is left out below the lowest level.
TEST_F(XyzChartTest, ACellMapWithLevelsOfItsValuesLeavesNoCellOut) {
    for (const int16_t subtype : {15, 16}) {
        SCOPED_TRACE(subtype);
        XyzChart f(subtype);
        // Values 1.5 .. 25.5, none on a level of the automatic steps.
        Grid g(5, 5, [](int32_t r, int32_t c) { return r * c + 0.5; });
        ASSERT_EQ(f.draw(g, 1, 1), 1);
        const ChartAxis& level = f.axis(6);
        const double lowest = std::min(level.minimum, level.maximum);
        EXPECT_LE(lowest, 1.5) << "the levels start at or below the smallest value";
        EXPECT_EQ(level.values[2], lowest) << "the lower colour limit";
        if (subtype == 15) EXPECT_EQ(cellsOf(f).size(), 25u);
        // Each level of the key is a slot whose value the cells compare
        // with: the first lies at or below the smallest value.
        EXPECT_LE(f.chart()->slots[1].shapeValues[5], 1.5);
    }
}

// A filled contour map covers the whole value range: the values below the
// lowest level get a class of their own (curve slot 0), a plane of the whole
// plot drawn under the levels, keyed "<" and the lowest level; above the top
// level the top level's plane goes on. Lines alone, or levels that start at
// the smallest value, have no such class.
TEST_F(XyzChartTest, FilledContoursGiveTheValuesBelowTheLowestLevelAClassAndAKeyEntry) {
    struct Case {
        const char* name;
        int16_t subtype;
        double low, first; // the value axis's start and the first level
        const char* key;   // the class's key text, null when there is none
    };
    const Case cases[] = {
        {"flat, filled", 11, 1, 2, "<2"},
        {"3-D view, filled", 9, 1, 2, "<2"},
        {"flat, lines", 12, 1, 2, nullptr},
        {"levels from the value axis's start", 11, 2, 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XyzChart f(c.subtype);
        // Values 1..11 of a peak; levels every 2 from the first to 9.
        Grid g(9, 9,
               [](int32_t r, int32_t col) { return 11 - 10 * std::max(std::abs(r - 5.0), std::abs(col - 5.0)) / 4.0; });
        f.setLevels(c.low, 11, c.first, 9, 2);
        Chart* chart = f.chart();
        // The level slots drawn as the kind draws them: filled or lines.
        for (int k = 1; k <= 31; ++k) chart->slots[k].options = chart->templateCurve.options;
        ASSERT_EQ(f.draw(g, 1, 0), 1);
        std::vector<std::string> texts;
        for (const ChartPrimitive* p : f.primitives(primkind::text)) texts.emplace_back(primitiveText(p));
        const FillStyleEntry* lowest = &chart->slots[0].fill2;
        std::vector<const ChartPrimitive*> planes;
        for (const ChartPrimitive* p : f.primitives(primkind::polyline))
            if (primitiveDrawFlags(p) & drawflag::filled) planes.push_back(p);
        const auto isLowest = [&](const ChartPrimitive* p) { return p->attrData == lowest; };
        const bool keyed = std::count(texts.begin(), texts.end(), std::string(c.key ? c.key : "<")) == 1;
        if (!c.key) {
            EXPECT_EQ(std::count_if(planes.begin(), planes.end(), isLowest), 0);
            EXPECT_FALSE(std::any_of(texts.begin(), texts.end(), [](const std::string& t) { return t[0] == '<'; }));
            continue;
        }
        EXPECT_TRUE(keyed);
        // The key entry (here a text on a box of the class's colour) carries
        // an id of the legend's own range: slot 0's curve id would be axis
        // 21's major grid (10021), which a 3-D scene turns with the scene
        // instead of standing upright with the rest of the key.
        for (const ChartPrimitive* p : f.primitives(primkind::text))
            if (primitiveText(p) == std::string(c.key)) EXPECT_EQ(p->elementId, partid::lowestClassEntry);
        const auto registered = [&](int16_t id) {
            for (int16_t k = 1; k <= chart->registryCount; ++k)
                if (chart->registry[k].id == id) return true;
            return false;
        };
        EXPECT_TRUE(registered(partid::lowestClassEntry));
        EXPECT_FALSE(registered(10021)) << "no major grid of axis 21";
        // One plane, the first, over the whole plot: its box holds every
        // level's plane.
        ASSERT_FALSE(planes.empty());
        ASSERT_TRUE(isLowest(planes.front()));
        EXPECT_EQ(std::count_if(planes.begin(), planes.end(), isLowest), 1);
        const auto box = [](const ChartPrimitive* p) {
            std::vector<int32_t> b = {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, INT32_MIN};
            const ChartPoint* q = primitivePoints(p);
            for (int32_t i = 0; i < p->pointCount; ++i) {
                b[0] = std::min(b[0], q[i].x), b[1] = std::min(b[1], q[i].y), b[2] = std::min(b[2], q[i].z);
                b[3] = std::max(b[3], q[i].x), b[4] = std::max(b[4], q[i].y), b[5] = std::max(b[5], q[i].z);
            }
            return b;
        };
        const std::vector<int32_t> whole = box(planes.front());
        for (const ChartPrimitive* p : planes) {
            const std::vector<int32_t> b = box(p);
            // In the 3-D view the planes lie at their levels' heights (y).
            for (int k : {0, c.subtype == 9 ? 2 : 1}) {
                EXPECT_LE(whole[k], b[k]);
                EXPECT_GE(whole[k + 3], b[k + 3]);
            }
        }
        // Its colour is none of the levels'.
        for (int k = 1; k <= 4; ++k)
            EXPECT_NE(std::memcmp(&lowest->colour, &chart->slots[k].fill2.colour, sizeof(ColourRecord)), 0) << k;
    }
}

// A cell whose value equals a level belongs to that level, however the
// level was read back from its place on the level axis.
TEST_F(XyzChartTest, ACellOnALevelTakesThatLevel) {
    XyzChart f(15);
    // Values 0.1 .. 0.9 in steps of 0.1, levels 0.1 .. 0.9.
    Grid g(3, 3, [](int32_t r, int32_t c) { return ((r - 1) * 3 + c) / 10.0; });
    f.setLevels(0.1, 0.9, 0.1, 0.9, 0.1);
    ASSERT_EQ(f.draw(g, 1, 0), 1);
    const std::vector<Cell> cells = cellsOf(f);
    ASSERT_EQ(cells.size(), 9u);
    // Walked by column, then row: cell (r, c) holds level (r - 1) * 3 + c.
    std::vector<int16_t> slots;
    for (const Cell& c : cells) slots.push_back(c.slot);
    EXPECT_EQ(slots, (std::vector<int16_t>{1, 4, 7, 2, 5, 8, 3, 6, 9}));
    for (int16_t s = 1; s <= 9; ++s) EXPECT_EQ(f.chart()->slots[s].shapeValues[5], s / 10.0) << s;
}

TEST_F(XyzChartTest, LevelValuesAreNormalisedAsTheAxisNamesThem) {
    struct Case {
        int16_t scale;
        double minimum, maximum, in;
        int16_t result;
        double out;
    };
    const double inf = kMissingValue;
    const Case cases[] = {
        {0, 0, 1, 0.1 + 0.2, 1, 0.3},
        {0, 0, 1, 5.551115123125783e-17, 1, 0},               // a level at 0 read back from its place
        {0, 1e6, 1e6 + 1, 1000000.2500000001, 1, 1000000.25}, // a narrow span far from 0
        {0, -5, 5, -2.5, 1, -2.5},
        {3, 1, 1000, 99.99999999999997, 1, 100},
        {1, 1, 1000, std::exp(std::log(7.0)), 1, 7},
        {3, 1, 1000, -4, 0, 1}, // a logarithm of no value: the axis minimum
        {0, 2, 8, inf, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        ChartAxis axis{};
        axis.scaleTransform = c.scale;
        axis.minimum = c.minimum;
        axis.maximum = c.maximum;
        double out = -1;
        EXPECT_EQ(normaliseLevelValue(axis, c.in, &out), c.result);
        EXPECT_EQ(out, c.out);
    }
}

// A cell map coloured by level gets one legend entry a level slot, with a
// text: at most 31, however many levels there are.
TEST_F(XyzChartTest, ACellMapHasALegendEntryForEachLevelSlot) {
    struct Case {
        double step;
        int32_t entries;
    };
    for (const Case c : {Case{1, 4}, Case{0.1, 31}}) {
        SCOPED_TRACE(c.step);
        XyzChart f(15);
        Grid g(4, 4, [](int32_t r, int32_t col) { return 1.0 * (r + col); });
        f.setLevels(2, 8, 4, 7.5, c.step);
        ASSERT_EQ(f.draw(g, 1, 0), 1);
        // The legend registers its entries as the parts 10022.. of their
        // slots, and each writes its text.
        int32_t entries = 0;
        for (int16_t k = 1; k <= f.chart()->registryCount; ++k) {
            const int16_t id = f.chart()->registry[k].id;
            entries += id >= 10022 && id <= 10053 ? 1 : 0;
        }
        int32_t texts = 0;
        for (const ChartPrimitive* p : f.primitives(primkind::text))
            texts += p->elementId >= 10022 && p->elementId <= 10053;
        EXPECT_EQ(texts, c.entries);
        EXPECT_EQ(entries, c.entries);
    }
}

TEST_F(XyzChartTest, MoreThanThirtyOneLevelsTakeTheirOwnLevelAndSlot) {
    std::vector<double> levels;
    for (int k = 0; k < 70; ++k) levels.push_back(k);
    struct Case {
        double v;
        int32_t index;
        int16_t slot;
    };
    for (const Case c : {Case{0.5, 0, 1}, Case{30.2, 30, 31}, Case{31.5, 31, 1}, Case{45, 45, 15}, Case{69, 69, 8},
                         Case{500, 69, 8}}) {
        SCOPED_TRACE(c.v);
        int32_t index = -1;
        EXPECT_EQ(findCellLevel(levels.data(), 70, c.v, &index), c.slot);
        EXPECT_EQ(index, c.index);
    }
}

TEST_F(XyzChartTest, AreaProportionalEllipsesGrowWithTheRootOfTheValue) {
    XyzChart f(14);
    f.chart()->templateCurve.options5 |= 0x800000;
    Grid g(4, 4, [](int32_t r, int32_t c) { return 1.0 * ((r - 1) * 4 + c); });
    ASSERT_EQ(f.draw(g), 1);
    const auto ellipses = f.primitives(primkind::ellipse);
    // The cell of the lowest value has no size left.
    ASSERT_EQ(ellipses.size(), 15u);
    std::vector<double> radii;
    for (const ChartPrimitive* p : ellipses) {
        const ChartPoint* q = primitivePoints(p);
        radii.push_back((q[1].x - q[0].x) / 2.0);
    }
    std::sort(radii.begin(), radii.end());
    // Values 2..16 against the lowest 1: radius ~ sqrt(4v/pi) - sqrt(4/pi).
    const double unit = radii.back() / (std::sqrt(16.0) - 1);
    for (size_t k = 0; k < radii.size(); ++k) EXPECT_NEAR(radii[k], unit * (std::sqrt(k + 2.0) - 1), 2.0) << k;
    EXPECT_TRUE(f.chart()->templateCurve.options5 & 0x800000);
}

// The grid and the two axes of a drawn chart, as the cell bitmap reads them.
XyzPlot bitmapPlot(XyzChart& f, Grid& g) {
    XyzPlot plot{};
    plot.cells = g.cells();
    plot.rows = g.n;
    plot.columns = g.b;
    plot.valueType = 1;
    plot.yAxis = &f.axis(1);
    plot.columnAxis = &f.axis(20);
    return plot;
}

TEST_F(XyzChartTest, ABitmapOfTheCellsInRange) {
    XyzChart f(16);
    Grid g(5, 4, peak);
    ASSERT_EQ(f.draw(g), 1);
    const XyzPlot plot = bitmapPlot(f, g);
    PixelImage image{};
    ASSERT_TRUE(createCellBitmap(plot, &image));
    EXPECT_EQ(image.bitsPerPixel, 24);
    EXPECT_EQ(image.width, 5);
    EXPECT_EQ(image.height, 4);
    EXPECT_EQ(image.bytesPerRow, 16);
    EXPECT_EQ(image.resolution, 92);
    EXPECT_EQ(image.data[0], 0xFF);
    freeMem(image.data);
}

// Subtype 16 draws its cells as the pixels of one image, coloured as the
// cells of subtype 15 would be, white where a cell is left out.
TEST_F(XyzChartTest, ABitmapMapIsOneImageOfTheCellsItsLevelsColour) {
    XyzChart f(16);
    Grid g(5, 4, [](int32_t r, int32_t c) { return 1.0 * (r + c); });
    // Levels 4, 5, 6 and 7 over values 2..9: cells of 2 and 3 are holes.
    f.setLevels(2, 9, 4, 7, 1);
    f.chart()->stateFlags &= ~0x40000u;
    ASSERT_EQ(f.draw(g, 1, 0), 1);
    EXPECT_FALSE(f.chart()->stateFlags & chartstate::error);
    EXPECT_TRUE(cellsOf(f).empty());
    EXPECT_TRUE(f.primitives(primkind::ellipse).empty());
    const auto images = f.primitives(primkind::object);
    ASSERT_EQ(images.size(), 1u);
    const ChartPrimitive* p = images[0];
    EXPECT_EQ(p->elementId, 22);
    ASSERT_NE(p->object, nullptr);
    ASSERT_EQ(p->object->type, elementtype::bitmap);
    const PixelImage& image = reinterpret_cast<const BitmapElement*>(p->object)->image;
    EXPECT_EQ(image.version, kImageVersion);
    EXPECT_EQ(image.bitsPerPixel, 24);
    EXPECT_EQ(image.resolution, 92);
    EXPECT_EQ(image.width, 5);  // the grid rows
    EXPECT_EQ(image.height, 4); // the grid columns
    EXPECT_EQ(image.bytesPerRow, 16);
    ASSERT_NE(image.data, nullptr);
    // Pixel rows bottom-up by column, blue, green, red.
    const double levels[] = {4, 5, 6, 7};
    int32_t white = 0;
    for (int32_t c = 1; c <= 4; ++c)
        for (int32_t r = 1; r <= 5; ++r) {
            const uint8_t* px = image.data + (c - 1) * image.bytesPerRow + 3 * (r - 1);
            int32_t i = 0;
            const int16_t slot = findCellLevel(levels, 4, r + c, &i);
            const ColourRecord expected = slot ? f.chart()->slots[slot].fill2.colour : ColourRecord{255, 255, 255, 0};
            white += slot ? 0 : 1;
            EXPECT_EQ(px[2], expected.red) << r << ", " << c;
            EXPECT_EQ(px[1], expected.green) << r << ", " << c;
            EXPECT_EQ(px[0], expected.blue) << r << ", " << c;
        }
    EXPECT_EQ(white, 3);
    // The image covers the plot, whose limits lie half a step outside the
    // outer cells.
    const ChartPoint* q = primitivePoints(p);
    const ChartAxis& y = f.axis(1);
    const ChartAxis& column = f.axis(20);
    EXPECT_NEAR(q[0].x, toDrawingCoord(f.chart(), y.originX), 2);
    EXPECT_NEAR(q[1].x, toDrawingCoord(f.chart(), y.originX + y.length), 2);
    EXPECT_NEAR(q[0].y, toDrawingCoord(f.chart(), column.originY), 2);
    EXPECT_NEAR(q[1].y, toDrawingCoord(f.chart(), column.originY + column.length), 2);
    // One part for the whole image.
    int32_t parts22 = 0, levelParts = 0;
    for (int16_t k = 1; k <= f.chart()->registryCount; ++k) {
        const ElementRegistryEntry& e = f.chart()->registry[k];
        if (e.id == 22) {
            ++parts22;
            EXPECT_EQ(e.flags & 0xFF, 0x80);
        }
        if (e.id > 22 && e.id <= 52) ++levelParts;
    }
    EXPECT_EQ(parts22, 1);
    EXPECT_EQ(levelParts, 0);
}

// Equal scaling gives a centimetre the same meaning along rows and columns
// while the plot fits under the page's top and is not too slim; otherwise
// the chart drops it when its axes are ranged anew.
TEST_F(XyzChartTest, EqualScalingSharesOneScaleWhileThePlotFits) {
    struct Case {
        double columnStep;
        bool kept;
    };
    for (const Case c : {Case{0.5, true}, Case{0.2, true}, Case{1.5, true}, Case{40, false}}) {
        SCOPED_TRACE(c.columnStep);
        XyzChart f(12);
        Grid g(6, 6, peak, 1, c.columnStep);
        f.chart()->layoutMode |= 0x01;
        f.chart()->stateFlags |= 0x40;
        ASSERT_EQ(f.draw(g, 1, 1), 1);
        const ChartAxis& y = f.axis(1);
        const ChartAxis& column = f.axis(20);
        EXPECT_EQ((f.chart()->stateFlags & 0x40) != 0, c.kept);
        if (c.kept) {
            const double yScale = y.length / std::fabs(y.maximum - y.minimum);
            const double columnScale = column.length / std::fabs(column.maximum - column.minimum);
            EXPECT_NEAR(columnScale / yScale, 1.0, 1e-9);
            double page[4] = {};
            getChartPageRectCm(f.chart(), page);
            EXPECT_LE(column.length, page[3] - 2 - y.originY + 1e-9);
        }
    }
    // Without the Cartesian bit the bit means nothing here.
    XyzChart f(12);
    Grid g(6, 6, peak, 1, 0.5);
    f.chart()->layoutMode &= ~0x01;
    f.chart()->stateFlags |= 0x40;
    const double before = f.axis(20).length;
    ASSERT_EQ(f.draw(g, 1, 1), 1);
    EXPECT_EQ(f.axis(20).length, before);
    EXPECT_TRUE(f.chart()->stateFlags & 0x40);
}

// A polar grid stands over a flat plot in the square around the rows'
// centre; the axes keep their place and size from one computation to the
// next, the cell maps' too.
TEST_F(XyzChartTest, APolarGridLeavesTheAxesAsItFoundThem) {
    for (int16_t subtype : {int16_t{11}, int16_t{12}, int16_t{15}}) {
        SCOPED_TRACE(subtype);
        XyzChart f(subtype);
        Grid g(6, 6, peak);
        f.chart()->layoutMode = 0x03; // Cartesian, angles in degrees
        ASSERT_EQ(f.draw(g, 1, 1), 1);
        EXPECT_FALSE(f.chart()->stateFlags & chartstate::error);
        const ChartAxis& y = f.axis(1);
        const double x0 = y.originX, y0 = y.originY, length = y.length;
        for (int k = 0; k < 2; ++k) {
            ASSERT_EQ(f.draw(g), 1);
            EXPECT_EQ(y.originX, x0);
            EXPECT_EQ(y.originY, y0);
            EXPECT_EQ(y.length, length);
        }
        if (subtype == 15) continue;
        EXPECT_EQ(f.axis(20).length, length);
        EXPECT_EQ(y.valueMode, 0x03);
        // The outer circle of the grid: radius half the row axis, around
        // the plot's centre.
        const int32_t r = toDrawingCoord(f.chart(), length / 2);
        bool circle = false;
        for (const ChartPrimitive* p : f.primitives(primkind::ellipse)) {
            const ChartPoint* q = primitivePoints(p); // the ends of both axes, then the centre
            circle |= std::abs(q[4].x - toDrawingCoord(f.chart(), x0 + length / 2)) <= 1 &&
                      std::abs(q[4].y - toDrawingCoord(f.chart(), y0 + length / 2)) <= 1 &&
                      std::abs(q[1].x - q[4].x - r) <= 1;
        }
        EXPECT_TRUE(circle);
    }
}

// The legend starts afresh with a new kind or when the levels turn from
// fills to lines: colour boxes behind the texts of filled levels, none
// for lines; otherwise the legend keeps the style it has.
TEST_F(XyzChartTest, TheLegendStartsAfreshWhenTheLevelsTurnFromFillsToLines) {
    XyzChart f(11);
    Grid g(6, 6, peak);
    Chart* chart = f.chart();
    ChartValueBox& box = chart->valueBoxes[0];
    ChartTextStyle& text = chart->legendStyle;
    const auto word = [&] { return static_cast<uint32_t>(box.value1); };
    constexpr uint32_t kBoxes = 0xC00400;
    ASSERT_EQ(f.draw(g, 1, 1), 1);
    EXPECT_EQ(word() & (kBoxes | legendflag::reverse), kBoxes | legendflag::reverse);
    EXPECT_EQ(text.background.kind, 1);
    EXPECT_EQ(text.charStyle.alignment, 2);
    const ColourRecord black{0, 0, 0, 255};
    EXPECT_EQ(std::memcmp(&text.frame.colour, &black, sizeof black), 0);
    EXPECT_EQ(text.margin, text.charStyle.size / 5);
    EXPECT_EQ(text.storedValue, text.charStyle.size / 10);
    EXPECT_EQ(box.option, 0);

    // Nothing changed: the user's style stays.
    text.margin = 777;
    box.value1 &= ~static_cast<int32_t>(legendflag::reverse);
    ASSERT_EQ(f.draw(g), 1);
    EXPECT_EQ(text.margin, 777);
    EXPECT_EQ(word() & legendflag::reverse, 0u);

    // Filled levels turned into lines.
    chart->templateCurve.options &= ~0x200u;
    text.frame.packed |= 0x1800;
    ASSERT_EQ(f.draw(g), 1);
    EXPECT_EQ(word() & (kBoxes | legendflag::reverse), legendflag::reverse);
    EXPECT_EQ(text.background.kind, 0);
    EXPECT_EQ(text.margin, 0);
    EXPECT_EQ(text.storedValue, 0);
    EXPECT_EQ(text.frame.packed & 0x1800, 0);
    EXPECT_EQ(box.option, 1);

    // And back, through a new kind.
    f.setType(9);
    chart->previousKindFlags = 0x8;
    ASSERT_EQ(f.draw(g), 1);
    EXPECT_EQ(word() & kBoxes, kBoxes);
    EXPECT_EQ(text.background.kind, 1);
}

TEST_F(XyzChartTest, AContourChartIsDrawnThroughTheMatrixChart) {
    installChartKindRenderers();
    std::string error;
    RoutineSetup* setup = readRoutineFixture((kFixtures + "matrix-plain.txt").c_str(), &error);
    ASSERT_NE(setup, nullptr) << error;
    Chart* chart = getSetupChart(setup);
    chart->kind = 4;
    chart->subtype = 11;
    chart->kindFlags = 0;
    deriveKindFlags(chart);
    endChartOutput(chart);
    beginChartOutput(chart);
    ColumnTypeCounts counts{};
    ASSERT_EQ(checkChartColumns(chart, &counts, 0), 1);
    EXPECT_EQ(makeDiagram(nullptr, chart, &counts), 1);
    EXPECT_FALSE(chart->stateFlags & chartstate::error);
    EXPECT_GT(countRecords(chart->primitives, 0), 0);
    freeRoutineSetup(setup);
}

TEST_F(XyzChartTest, WithoutLevelsTheAxesAreStillDrawn) {
    XyzChart f(11);
    Grid g(6, 6, peak);
    f.axis(4).placement = 4;
    f.axis(4).minimum = 0;
    f.axis(4).maximum = 10;
    // A level axis without a range lists no levels.
    f.axis(6).minimum = f.axis(6).maximum = 3;
    EXPECT_EQ(f.draw(g, 1, 0), 1);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::analysis::noContourLevels});
    EXPECT_FALSE(f.chart()->stateFlags & chartstate::error);
    EXPECT_TRUE(f.primitives(primkind::polyline).empty());
    EXPECT_FALSE(f.primitives(primkind::line).empty());
    EXPECT_FALSE(f.primitives(primkind::text).empty());
}

TEST_F(XyzChartTest, DataPointsJustOutsideTheAxesAreKeptFurtherOutSkipped) {
    XyzChart f(11);
    Grid g(6, 6, peak);
    ASSERT_EQ(f.draw(g), 1);
    // The store of the scattered points: values, row and column coordinates.
    ChartDataStore& store = f.chart()->dataStore;
    ASSERT_GE(store.rows, 4);
    ASSERT_GE(store.columns, 4);
    store.cells[0][1] = 1;
    store.cells[0][2] = 2;
    store.cells[0][3] = 3;
    store.cells[0][4] = 0;
    const ChartAxis& y = f.axis(1);
    const ChartAxis& column = f.axis(20);
    const double perCmY = (y.maximum - y.minimum) / y.length;
    const double perCmColumn = (column.maximum - column.minimum) / column.length;
    struct Point {
        double row, column;
        bool drawn;
    };
    const Point points[] = {
        {y.minimum + perCmY, column.minimum + perCmColumn, true},
        {y.minimum - 0.005 * perCmY, column.minimum + perCmColumn, true}, // 0.005 cm before the row axis
        {y.maximum + 0.02 * perCmY, column.minimum + perCmColumn, false}, // 0.02 cm beyond its end
        {y.minimum + perCmY, column.maximum + 0.02 * perCmColumn, false}, // beyond the column axis
    };
    for (int32_t r = 1; r <= 4; ++r) {
        store.cells[r][1] = r;
        store.cells[r][2] = points[r - 1].row;
        store.cells[r][3] = points[r - 1].column;
    }
    ChartCurve& slot = f.chart()->slots[32];
    slot.options |= 0x8000;
    slot.styleValue = 200;
    ASSERT_EQ(f.draw(g), 1);
    const int32_t keyStart = toDrawingCoord(f.chart(), y.originX + y.length + 1);
    std::vector<ChartPoint> drawn;
    for (const ChartPrimitive* p : f.primitives(primkind::marker))
        if (primitivePoints(p)[0].x < keyStart) drawn.push_back(primitivePoints(p)[0]);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].x, toDrawingCoord(f.chart(), y.originX + 1));
    EXPECT_EQ(drawn[1].y, toDrawingCoord(f.chart(), column.originY + 1));
}

// One part for each subtype, so that the shards run them side by side.
class XyzChartMemoryTest : public XyzChartTest, public ::testing::WithParamInterface<int16_t> {};

TEST_P(XyzChartMemoryTest, LackOfMemoryAtEachAllocationFailsTheChart) {
    const int16_t subtype = GetParam();
    XyzChart f(subtype);
    Grid g(4, 4, peak);
    int32_t n = 1;
    for (; n < 2000; ++n) {
        // A fresh copy of the chart for each failure.
        Chart* chart = copyWholeChart(f.chart(), nullptr);
        ASSERT_NE(chart, nullptr);
        beginChartOutput(chart);
        failAllocation(n);
        const int16_t result = drawXyzChart(chart, nullptr, g.cells(), g.n, g.b, "rows", "values", "columns", 1, 1);
        const bool failed = allocationFailed();
        failAllocation(0);
        const bool error = chart->stateFlags & chartstate::error;
        endChartOutput(chart);
        freeChart(chart, 1);
        if (!failed) {
            EXPECT_EQ(result, 1);
            break;
        }
        // A part that reports its own lack of memory may leave the chart
        // drawn without it; otherwise the chart fails with its error bit.
        EXPECT_EQ(result == 0, error) << "allocation " << n << ", result " << result;
    }
    EXPECT_GT(n, 1);
    EXPECT_LT(n, 2000);
}

INSTANTIATE_TEST_SUITE_P(Subtypes, XyzChartMemoryTest, ::testing::Values(9, 11, 12, 13, 14, 15, 16));

// The cell bitmap reports its own lack of memory and is not made; a bitmap
// larger than an image may be is refused the same way.
TEST_F(XyzChartTest, ACellBitmapWithoutMemoryShowsTheLackOfMemory) {
    XyzChart f(16);
    Grid g(5, 4, peak);
    ASSERT_EQ(f.draw(g), 1);
    const XyzPlot plot = bitmapPlot(f, g);
    PixelImage image{};
    clearShownMessages();
    failAllocation(1);
    EXPECT_FALSE(createCellBitmap(plot, &image));
    failAllocation(0);
    EXPECT_EQ(image.data, nullptr);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::outOfMemory});
    EXPECT_EQ(ids::graph::outOfMemory, 0x15370001u);
    // Nothing in range: no bitmap and no message.
    clearShownMessages();
    f.axis(1).minimum = 100;
    f.axis(1).maximum = 200;
    EXPECT_FALSE(createCellBitmap(plot, &image));
    EXPECT_TRUE(shownMessageIds().empty());
}

} // namespace
} // namespace xyzchart_test

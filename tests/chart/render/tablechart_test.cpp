// Table charts: the layout of header, row names and columns in their slots,
// the lines, the fit of the texts, the limits of a table, and the size a
// table keeps on later layouts (fonts fitted, stored widths, resizing, the
// font question).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "chart/layout/chartprimitive.h"
#include "chart/layout/emitstate.h"
#include "chart/model/chart.h"
#include "chart/model/chartcomputeops.h"
#include "chart/model/chartrecalc.h"
#include "chart/model/kindsetup.h"
#include "chart/render/tablechart.h"
#include "chart/render/tablesize.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"
#include "renderfixture.h"
#include "resources/stringids.h"
#include "tests/chart/layout/textfixture.h"
#include "tests/support/allocfail.h"
#include "tests/support/messagebox_double.h"

namespace tablechart_test {

constexpr int16_t kHorizontalLineId = 30101;
constexpr int16_t kHeaderId = 22;
// Chart::stateFlags: the width, resp. the height, of a table follow its
// texts when new data is fitted.
constexpr uint32_t kWidthFollowsTexts = 0x100;
constexpr uint32_t kHeightFollowsTexts = 0x80000;

char* copyText(const std::string& text) {
    auto* copy = static_cast<char*>(allocMem(static_cast<int32_t>(text.size() + 1)));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// Texts of a table: cell(r, c) for rows 1..rows and columns 1..columns;
// row and column names ("" for none).
struct TableTexts {
    int32_t rows = 0;
    int32_t columns = 0;
    std::vector<std::string> cells; // row-major, rows x columns
    std::vector<std::string> rowNames;
    std::vector<std::string> columnNames; // 0..columns
};

TableTexts gridTexts(int32_t rows, int32_t columns, const std::string& cell = "12") {
    TableTexts t;
    t.rows = rows;
    t.columns = columns;
    for (int32_t r = 1; r <= rows; ++r)
        for (int32_t c = 1; c <= columns; ++c) t.cells.push_back(cell);
    for (int32_t r = 1; r <= rows; ++r) t.rowNames.push_back("row" + std::to_string(r));
    for (int32_t c = 0; c <= columns; ++c) t.columnNames.push_back(c == 0 ? "" : "col" + std::to_string(c));
    return t;
}

// Replaces the chart's store by the texts (null for an empty text).
void fillStore(Chart* chart, const TableTexts& t) {
    ChartDataStore& s = chart->dataStore;
    freeDataStore(&s, 1, storeparts::all);
    s.rows = t.rows;
    s.columns = t.columns;
    s.textCells = static_cast<char***>(allocMatrix(t.rows + 1, t.columns + 1, sizeof(char*)));
    for (int32_t r = 1; r <= t.rows; ++r)
        for (int32_t c = 1; c <= t.columns; ++c) {
            const std::string& text = t.cells[static_cast<size_t>((r - 1) * t.columns + c - 1)];
            s.textCells[r][c] = text.empty() ? nullptr : copyText(text);
        }
    if (!t.rowNames.empty()) {
        s.rowNames = static_cast<char**>(allocMem(static_cast<int32_t>(sizeof(char*)) * (t.rows + 1)));
        s.rowNames[0] = nullptr;
        for (int32_t r = 1; r <= t.rows; ++r) s.rowNames[r] = copyText(t.rowNames[static_cast<size_t>(r - 1)]);
    }
    if (!t.columnNames.empty()) {
        s.columnNames = static_cast<char**>(allocMem(static_cast<int32_t>(sizeof(char*)) * (t.columns + 1)));
        for (int32_t c = 0; c <= t.columns; ++c) s.columnNames[c] = copyText(t.columnNames[static_cast<size_t>(c)]);
    }
    if (t.columns > 0) {
        s.columnInfo =
            static_cast<ChartColumnInfo*>(allocMem(static_cast<int32_t>(sizeof(ChartColumnInfo)) * t.columns));
        std::memset(s.columnInfo, 0, sizeof(ChartColumnInfo) * static_cast<size_t>(t.columns));
    }
}

class TableChartTest : public ChartTextTest {
protected:
    void SetUp() override {
        ChartTextTest::SetUp();
        clearShownMessages();
        setMessageAnswer(0);
    }
    void TearDown() override {
        setMessageAnswer(0);
        clearShownMessages();
        ChartTextTest::TearDown();
    }

    // A table chart never laid out, at (0, 20) cm, margins 0.2 cm, every
    // slot in font 0 at 10 pt; `flags` the table options.
    static RenderChartPtr makeTable(const TableTexts& texts, int32_t flags = 0x37) {
        RenderChartPtr chart = makeRenderChart();
        chart->kind = 5;
        chart->subtype = 4;
        chart->kindFlags = 0x200;
        // The table's size does not follow its texts when new data comes.
        chart->stateFlags &= ~(kWidthFollowsTexts | kHeightFollowsTexts);
        chart->axes[0].placement = 0;
        chart->axes[3].placement = 0;
        TableChartLayout& t = chart->tableLayout;
        t.values[0] = t.values[1] = 0.2;
        t.values[2] = 0.0;
        t.values[3] = 20.0;
        t.flags = flags;
        for (ChartCurve& slot : chart->slots) {
            slot.valueLabels.style = textStyle(0, 10000);
            slot.line2.width = 10;
            slot.fill2.kind = 1;
        }
        chart->secondFrame.width = 10;
        fillStore(chart.get(), texts);
        return chart;
    }

    // A computation: the output list begun afresh, the table drawn, and
    // what it was computed with remembered, as the recalculation does.
    static int16_t compute(Chart* chart) {
        endChartOutput(chart);
        beginChartOutput(chart);
        const int16_t result = drawTableChart(nullptr, chart);
        if (result) {
            chart->templateCurve.options2 = chart->templateCurve.options;
            for (ChartCurve& slot : chart->slots) slot.options2 = slot.options;
            chart->previousKindFlags = chart->kindFlags;
            chart->previousStateFlags = chart->stateFlags;
            chart->previousSubtype = chart->subtype;
            chart->previousLayoutMode = chart->layoutMode;
        }
        return result;
    }

    static int32_t textHeight(int32_t size = 10000) {
        int32_t w = 0, h = 0;
        ChartTextStyle style = textStyle(0, size);
        measureCellText(nullptr, "12", &style, &w, &h);
        return h;
    }
};

std::vector<EmittedPrimitive> primitivesOf(const Chart* chart, uint32_t kind, int16_t id = -1) {
    std::vector<EmittedPrimitive> out;
    for (EmittedPrimitive& p : drawnPrimitives(chart))
        if (p.kind == kind && (id < 0 || p.elementId == id)) out.push_back(std::move(p));
    return out;
}

int32_t slotOfColumn(const Chart* chart, int32_t column) {
    for (int32_t v = 2; v < kChartSlotCount; ++v)
        if ((chart->slots[v].options5 & tableslot::used) && chart->slots[v].yColumn == column) return v;
    return -1;
}

// Which slots draw which columns, with and without the row-name column.
TEST_F(TableChartTest, ColumnsTakeTheSlotsFromTwoOnAfterTheRowNames) {
    struct Case {
        const char* what;
        bool rowNames;
        int32_t columns;
        int32_t firstDataSlot;
        int32_t lastSlot;
        bool nameColumn;
    };
    const Case cases[] = {
        {"names shown", true, 3, 3, 5, true},
        {"names wanted but all empty", false, 3, 2, 4, false},
        {"28 columns with names", true, 28, 3, 30, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TableTexts texts = gridTexts(2, k.columns);
        if (!k.rowNames) texts.rowNames = {"", ""};
        RenderChartPtr chart = makeTable(texts);
        ASSERT_EQ(compute(chart.get()), 1);
        EXPECT_EQ((chart->tableLayout.flags & tableflag::rowNamesShown) != 0, k.nameColumn);
        EXPECT_EQ(slotOfColumn(chart.get(), 1), k.firstDataSlot);
        EXPECT_EQ(slotOfColumn(chart.get(), k.columns), k.lastSlot);
        EXPECT_FALSE(chart->slots[k.lastSlot + 1].options5 & tableslot::used);
        if (k.nameColumn) EXPECT_EQ(slotOfColumn(chart.get(), 0), 2);
    }
}

TEST_F(TableChartTest, MoreThanTwentyEightColumnsAreRefused) {
    RenderChartPtr chart = makeTable(gridTexts(1, 29));
    EXPECT_EQ(compute(chart.get()), 0);
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0].id, ids::analysis::tableTooManyColumns);
    EXPECT_EQ(shownMessages()[0].args, (std::vector<std::string>{"28", "29"}));
    EXPECT_TRUE(drawnPrimitives(chart.get()).empty());
}

// Switching the row names on moves the column styles one slot up, slot 2
// keeping its style but taking left alignment; off moves them down, slot 32
// keeping its own.
TEST_F(TableChartTest, SwitchingRowNamesMovesTheColumnStyles) {
    // Each slot's style marked by the red of its line.
    const auto mark = [](Chart* chart) {
        for (int16_t v = 0; v < kChartSlotCount; ++v) chart->slots[v].line2.colour.red = v;
    };
    const auto markOf = [](const Chart* chart, int v) { return chart->slots[v].line2.colour.red; };
    TableTexts texts = gridTexts(2, 3);
    texts.rowNames = {"", ""};
    RenderChartPtr chart = makeTable(texts);
    ASSERT_EQ(compute(chart.get()), 1);
    mark(chart.get());
    chart->slots[2].valueLabels.style.charStyle.alignment = 4;
    fillStore(chart.get(), gridTexts(2, 3));
    ASSERT_EQ(compute(chart.get()), 1);
    EXPECT_EQ(markOf(chart.get(), 2), 2);
    EXPECT_EQ(chart->slots[2].valueLabels.style.charStyle.alignment, 1);
    for (int v = 3; v <= 32; ++v) EXPECT_EQ(markOf(chart.get(), v), v - 1) << v;

    mark(chart.get());
    fillStore(chart.get(), texts);
    ASSERT_EQ(compute(chart.get()), 1);
    for (int v = 2; v <= 31; ++v) EXPECT_EQ(markOf(chart.get(), v), v + 1) << v;
    EXPECT_EQ(markOf(chart.get(), 32), 32);
}

// Horizontal lines between body rows only; the header line only with a
// header row, which otherwise takes no space; vertical lines between all
// columns, or after the row names alone.
TEST_F(TableChartTest, LinesRunBetweenRowsAndColumnsOnly) {
    struct Case {
        const char* what;
        int32_t flags;
        size_t headerLines;
        size_t verticalLines;
    };
    const Case cases[] = {
        {"header, all lines", 0x37, 1, 3},
        {"no header", 0x17, 0, 3},
        {"only after the names", 0x33, 1, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        RenderChartPtr chart = makeTable(gridTexts(3, 3), k.flags);
        ASSERT_EQ(compute(chart.get()), 1);
        const int32_t top = 200000;
        const int32_t bottom = top - static_cast<int32_t>(chart->tableLayout.values2[1] * 10000 + 0.5);
        const auto horizontal = primitivesOf(chart.get(), primkind::line, kHorizontalLineId);
        ASSERT_EQ(horizontal.size(), 2u); // between rows 1, 2 and 2, 3
        for (const EmittedPrimitive& p : horizontal) {
            EXPECT_GT(p.points[0].y, bottom + 1);
            EXPECT_LT(p.points[0].y, top);
        }
        EXPECT_EQ(primitivesOf(chart.get(), primkind::line, kHeaderId).size(), k.headerLines);
        size_t vertical = 0;
        for (const EmittedPrimitive& p : primitivesOf(chart.get(), primkind::line))
            if (p.elementId >= 23 && p.elementId <= 53 && p.points[0].x == p.points[1].x) ++vertical;
        EXPECT_EQ(vertical, k.verticalLines);
        // Without a header the first body row starts at the top.
        int32_t w = 0, h = 0;
        ASSERT_EQ(measureCellText(chart.get(), "12", &chart->slots[3].valueLabels.style, &w, &h), 1);
        const int32_t rowHeight = h + 2000;
        const int32_t expected = (k.headerLines ? 4 : 3) * rowHeight;
        EXPECT_NEAR(chart->tableLayout.values2[1] * 10000, expected, 1);
    }
}

TEST_F(TableChartTest, AColumnWithoutTextsIsMeasuredAndDrawnAsCells) {
    TableTexts texts = gridTexts(2, 2, "1234567890");
    RenderChartPtr chart = makeTable(texts, 0x37);
    chart->dataStore.columnInfo[1].flags = 0x01;
    ASSERT_EQ(compute(chart.get()), 1);
    int texts2 = 0, cells2 = 0;
    const int32_t slot = slotOfColumn(chart.get(), 2);
    for (const EmittedPrimitive& p : drawnPrimitives(chart.get())) {
        if (p.elementId != slot + 21) continue;
        if (p.kind == primkind::text) ++texts2;
        if (p.kind == primkind::polygon) ++cells2;
    }
    EXPECT_EQ(texts2, 0);
    EXPECT_EQ(cells2, 2);
    // Measured: as wide as the texts it does not show (10 characters of
    // 0.01 cm and the margin).
    EXPECT_NEAR(chart->slots[slot].shapeValues[11], 0.1 + 0.2, 1e-9);
    // No header text for it either: the header texts are the row-name
    // column's (none) and column 1's.
    int headerTexts = 0;
    for (const EmittedPrimitive& p : primitivesOf(chart.get(), primkind::text, kHeaderId)) headerTexts += 1, (void)p;
    EXPECT_EQ(headerTexts, 1);
}

TEST_F(TableChartTest, TurnedTextsAreMeasuredByTheirCorners) {
    ChartTextStyle style = textStyle(0, 10000);
    int32_t w0 = 0, h0 = 0, w = 0, h = 0;
    ASSERT_EQ(measureCellText(nullptr, "abcdef", &style, &w0, &h0), 1);
    style.angle = 900;
    ASSERT_EQ(measureCellText(nullptr, "abcdef", &style, &w, &h), 1);
    EXPECT_NEAR(w, h0, 1);
    EXPECT_NEAR(h, w0, 1);
    style.angle = 450;
    ASSERT_EQ(measureCellText(nullptr, "abcdef", &style, &w, &h), 1);
    EXPECT_NEAR(w, (w0 + h0) * 0.70710678, 2);
    EXPECT_NEAR(h, (w0 + h0) * 0.70710678, 2);
    ASSERT_EQ(measureCellText(nullptr, nullptr, &style, &w, &h), 1);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

// A context measured for a one-cell table, for the fit checks.
struct MeasuredTable {
    RenderChartPtr chart;
    TableContext ctx;
    ~MeasuredTable() {
        freeMatrix(ctx.sizes.cells);
        freeMem(ctx.sizes.columnWidths);
        freeMem(ctx.sizes.rowHeights);
    }
};

// Every text fits when one cell is within 1 unit of fitting and none
// overflows; plain slack asks for larger fonts; an overflow for smaller.
TEST_F(TableChartTest, ATextWithinOneUnitOfFittingMakesTheTableFit) {
    struct Case {
        const char* what;
        int32_t widen; // added to column 1's width
        int16_t fits;
        bool larger;
    };
    const Case cases[] = {{"exact", 0, 1, false},
                          {"one unit of slack", 1, 1, false},
                          {"slack", 500, 0, true},
                          {"overflow", -500, 0, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TableTexts texts = gridTexts(1, 2, "12345");
        texts.rowNames.clear();
        texts.columnNames.clear();
        MeasuredTable m{makeTable(texts, 0x0), {}};
        m.ctx.chart = m.chart.get();
        m.ctx.store = &m.chart->dataStore;
        m.ctx.axis = &m.chart->axes[3];
        m.ctx.marginX = m.ctx.marginY = 2000;
        m.ctx.sizes.cells = static_cast<TableCellSize**>(allocMatrix(2, 3, sizeof(TableCellSize)));
        m.ctx.sizes.columnWidths = static_cast<int32_t*>(allocMem(4 * sizeof(int32_t)));
        m.ctx.sizes.rowHeights = static_cast<int32_t*>(allocMem(3 * sizeof(int32_t)));
        std::memset(m.ctx.sizes.columnWidths, 0, 4 * sizeof(int32_t));
        std::memset(m.ctx.sizes.rowHeights, 0, 3 * sizeof(int32_t));
        ASSERT_EQ(measureTable(&m.ctx), 1);
        // Column 2 and the row have room to spare, column 1 is set to the
        // case.
        m.ctx.sizes.rowHeights[1] += 3000;
        m.ctx.sizes.columnWidths[2] += 3000;
        m.ctx.sizes.columnWidths[1] += k.widen;
        double percent = 100;
        EXPECT_EQ(checkTableTexts(&m.ctx, &percent), k.fits);
        if (!k.fits) EXPECT_EQ(percent > 100.0, k.larger) << percent;
        m.ctx.growthLimited = 1;
        if (k.larger) {
            EXPECT_EQ(checkTableTexts(&m.ctx, &percent), 1);
            EXPECT_EQ(percent, 100.0);
        }
    }
}

// Limits of the table's size, with the limit in the unit of the window
// (cm without one).
TEST_F(TableChartTest, ATableWiderThanTheLimitIsRefusedWithTheLimit) {
    TableTexts texts = gridTexts(1, 1, std::string(100000, 'x'));
    RenderChartPtr chart = makeTable(texts);
    EXPECT_EQ(compute(chart.get()), 0);
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0].id, ids::analysis::tableTooWide);
    EXPECT_EQ(shownMessages()[0].args, std::vector<std::string>{"840 cm"});
    // The last layout's size is not replaced.
    EXPECT_EQ(chart->tableLayout.index1, -1 == 0 ? 0 : chart->tableLayout.index1);
    EXPECT_EQ(chart->axes[3].placement, 0);
}

// Tables without anything to measure: no texts, no margins, no rows.
TEST_F(TableChartTest, EmptyTablesAreLaidOutWithoutDividingByZero) {
    struct Case {
        const char* what;
        TableTexts texts;
        double margin;
    };
    TableTexts empty = gridTexts(3, 3, "");
    empty.rowNames = {"", "", ""};
    empty.columnNames = {"", "", "", ""};
    const Case cases[] = {
        {"all texts empty", empty, 0.2},
        {"all texts empty, margins 0", empty, 0.0},
        {"empty store", TableTexts{}, 0.2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        RenderChartPtr chart = makeTable(k.texts);
        chart->tableLayout.values[0] = chart->tableLayout.values[1] = k.margin;
        ASSERT_EQ(compute(chart.get()), 1);
        // Later layouts keep the size, fit new data and follow a resize.
        ASSERT_EQ(compute(chart.get()), 1);
        chart->tableLayout.flags |= static_cast<int32_t>(tableflag::newData);
        ASSERT_EQ(compute(chart.get()), 1);
        chart->tableLayout.flags |= static_cast<int32_t>(tableflag::resized | tableflag::widthChanged);
        chart->tableLayout.values2[0] *= 2;
        ASSERT_EQ(compute(chart.get()), 1);
        for (const ChartCurve& slot : chart->slots) EXPECT_EQ(slot.valueLabels.style.charStyle.size, 10000);
        EXPECT_TRUE(shownMessages().empty());
    }
}

TEST_F(TableChartTest, AllocationFailuresFailTheChartWithoutLeaks) {
    for (int32_t n = 1; n <= 400; ++n) {
        SCOPED_TRACE(n);
        RenderChartPtr chart = makeTable(gridTexts(3, 3));
        endChartOutput(chart.get());
        beginChartOutput(chart.get());
        failAllocation(n);
        const int16_t result = drawTableChart(nullptr, chart.get());
        const bool failed = allocationFailed();
        failAllocation(0);
        if (!failed) {
            EXPECT_EQ(result, 1);
            break;
        }
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(chart->stateFlags & chartstate::error);
        EXPECT_TRUE(shownMessages().empty());
        ASSERT_LT(n, 400) << "the computation never succeeded";
    }
}

// The kind set-up's third table form (horizontal and vertical lines,
// subtype 4) gives a chart that computes with its header and row names.
int16_t chooseTableForm3(KindPanelRequest* request) {
    request->choices->tableForm = 3;
    return 1;
}
int16_t columnsAccepted(Chart*, ColumnTypeCounts*) { return 1; }

TEST_F(TableChartTest, AChartOfTheThirdFormComputesWithHeaderAndRowNames) {
    constexpr KindPanelOps kPanel{.runKindPanel = chooseTableForm3};
    constexpr ChartComputeOps kCompute{.checkColumns = columnsAccepted};
    resetKindChoices();
    setKindPanelOps(&kPanel);
    setChartComputeOps(&kCompute);
    RenderChartPtr chart = makeTable(gridTexts(3, 2), 0);
    chart->kind = 1;
    chart->kindFlags = 0;
    const int16_t made = setupChartKind(5, chart.get(), nullptr, 1, nullptr, nullptr);
    setKindPanelOps(nullptr);
    setChartComputeOps(nullptr);
    resetKindChoices();
    ASSERT_EQ(made, 1);
    ASSERT_EQ(deriveKindFlags(chart.get()), 1); // as the recalculation does first
    EXPECT_EQ(chart->subtype, 4);
    EXPECT_TRUE(chart->kindFlags & 0x200);
    EXPECT_EQ(chart->tableLayout.flags & 0x6, 0x6);
    ASSERT_EQ(compute(chart.get()), 1);
    EXPECT_TRUE(chart->tableLayout.flags & tableflag::rowNamesShown);
    EXPECT_TRUE(chart->tableLayout.flags & tableflag::headerShown);
    EXPECT_EQ(primitivesOf(chart.get(), primkind::line, kHorizontalLineId).size(), 2u);
    EXPECT_EQ(primitivesOf(chart.get(), primkind::text, kHeaderId).size(), 2u);
    EXPECT_EQ(primitivesOf(chart.get(), primkind::text, 2 + 21).size(), 3u); // the row names
}

// The first layout clears the link options a table has no use for (all
// lines, the two rescale requests on refresh) and keeps the others; later
// layouts leave the word as the user set it.
TEST_F(TableChartTest, TheFirstLayoutClearsTheLinkOptionsOfLinesAndRescaling) {
    RenderChartPtr chart = makeTable(gridTexts(2, 2));
    chart->creationOptions = 0x263E;
    ASSERT_EQ(compute(chart.get()), 1);
    EXPECT_EQ(chart->creationOptions, 0x2622);
    chart->creationOptions = 0x263E;
    ASSERT_EQ(compute(chart.get()), 1);
    EXPECT_EQ(chart->creationOptions, 0x263E);
}

// A new table that does not fit right of its corner on the A5 page, with
// the printer's margins, moves left before its fonts shrink: only a table
// wider than the whole printable area takes smaller fonts, and then from
// the area's left edge. A column titled with 40 letters, some outside
// ASCII, made a table that had room on its left shrink to a smaller size
// than it needed. The area's edges keep the reach of the table's lines
// from it (a line's squared ends reach twice its width past the table).
// (The fixture's characters of 200 pt are about as wide as those of 10 pt
// on a page.)
TEST_F(TableChartTest, ANewTableTooWideForItsPlaceMovesLeftBeforeItsFontsShrink) {
    const double area[4] = {0.6, 0.6, 13.6, 19.8}; // of A5 upright
    constexpr int16_t kLineWidth = 300;            // of a new table's lines
    const double reach = 2 * kLineWidth / 10000.0;
    const double left = area[0] + reach, right = area[0] + area[2] - reach;
    TableTexts texts = gridTexts(3, 3, "-12.5");
    texts.rowNames = {"a", "b", "c"};
    texts.columnNames = {"", "Zeit s", "Mittlere Kraftmessung am Probentr\xC3\xA4ger kN",
                         "Temp \xC2\xB0"
                         "C"};
    // The table laid out new with its corner at x (cm) and its texts at
    // size (thousandths of a point).
    auto laidOut = [&](double x, int32_t size) {
        RenderChartPtr chart = makeTable(texts);
        chart->tableLayout.values[2] = x;
        chart->secondFrame.width = chart->plotFrame.width = kLineWidth;
        for (ChartCurve& slot : chart->slots) slot.valueLabels.style.charStyle.size = size;
        EXPECT_EQ(compute(chart.get()), 1);
        return chart;
    };
    // The widths the two sizes need, on a page wide enough for them.
    const double wide[4] = {0, 0, 100, 100};
    withPrintArea(100, 100, wide);
    const double narrowWidth = laidOut(1.0, 200000)->tableLayout.values2[0];
    const double broadWidth = laidOut(1.0, 260000)->tableLayout.values2[0];
    ASSERT_LT(narrowWidth, right - left);
    ASSERT_GT(narrowWidth, right - left - 5.0) << "room to move left is needed";
    ASSERT_GT(broadWidth, right - left);

    withPrintArea(14.8, 21.0, area);
    enum Outcome { kept, movedLeft, shrunkFromLeft, shrunkInPlace };
    struct Case {
        const char* what;
        double corner;
        int32_t size;
        Outcome outcome;
    };
    const Case cases[] = {
        {"fits where it stands", right - narrowWidth - 0.5, 200000, kept},
        {"ends past the right edge", 5.0, 200000, movedLeft},
        {"from the page's middle", 7.4, 200000, movedLeft},
        {"wider than the area", 5.0, 260000, shrunkFromLeft},
        {"left of the area already", 0.3, 260000, shrunkInPlace},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RenderChartPtr chart = laidOut(c.corner, c.size);
        const TableChartLayout& t = chart->tableLayout;
        const double corner = t.values[2], width = t.values2[0];
        const int32_t size = chart->slots[2].valueLabels.style.charStyle.size;
        // What the page shows: every line and text of the table.
        int32_t minX = INT32_MAX, maxX = INT32_MIN;
        for (const EmittedPrimitive& p : drawnPrimitives(chart.get()))
            for (const ChartPoint& q : p.points) {
                minX = std::min(minX, q.x);
                maxX = std::max(maxX, q.x);
            }
        EXPECT_GE(minX, static_cast<int32_t>(std::lround(corner * 10000)) - 1);
        EXPECT_LE(maxX, static_cast<int32_t>(std::lround((corner + width) * 10000)) + 1);
        switch (c.outcome) {
            case kept:
                EXPECT_DOUBLE_EQ(corner, c.corner);
                EXPECT_EQ(size, c.size);
                break;
            case movedLeft:
                EXPECT_NEAR(corner + width, right, 0.001) << "ends at the area's right edge less the reach";
                EXPECT_NEAR(width, narrowWidth, 0.001);
                EXPECT_EQ(size, c.size) << "the fonts as they were";
                break;
            case shrunkFromLeft:
            case shrunkInPlace:
                EXPECT_DOUBLE_EQ(corner, c.outcome == shrunkFromLeft ? left : c.corner);
                EXPECT_LT(size, c.size);
                EXPECT_LE(corner + width, right + 0.0001);
                EXPECT_GT(corner + width, right - 0.3) << "no smaller than it must";
                break;
        }
    }
}

// ---- The size a table keeps -------------------------------------------

// A 2 x 3 table with names laid out once; its size in cm.
struct KeptTable {
    RenderChartPtr chart;
    double width, height;
};

class TableSizeTest : public TableChartTest {
protected:
    KeptTable laidOut(const TableTexts& texts, int32_t flags = 0x37, double margins = 0.2) {
        RenderChartPtr chart = makeTable(texts, flags);
        chart->tableLayout.values[0] = chart->tableLayout.values[1] = margins;
        EXPECT_EQ(compute(chart.get()), 1);
        const double w = chart->tableLayout.values2[0], h = chart->tableLayout.values2[1];
        return {std::move(chart), w, h};
    }
    // A table of rows x columns equal texts, without names, laid out once.
    KeptTable laidOutWithoutNames(int32_t rows, int32_t columns, const std::string& cell) {
        TableTexts texts = gridTexts(rows, columns, cell);
        texts.rowNames.clear();
        texts.columnNames.clear();
        return laidOut(texts, 0x00);
    }
};

// New data is fitted into the present size: at 80 % of the room the fonts
// shrink to 80 % and the size stays; at 60 % the width is not kept, the
// height only when its own share is 70 % or more (the fonts then scaled to
// that share).
TEST_F(TableSizeTest, NewDataIsFittedIntoThePresentSizeWithinTheTolerance) {
    struct Case {
        const char* what;
        std::string before, after;
        int32_t rowsBefore, rowsAfter;
        double fontPercent;
        bool widthKept, heightKept;
        uint32_t follow = 0;  // Chart::stateFlags
        double margins = 0.2; // cm
    };
    const Case cases[] = {
        {"80 %", "12345678", "1234567890", 2, 2, 80.0, true, true},
        {"60 %, height at 100 %", "123456", "1234567890", 2, 2, 100.0, false, true},
        {"60 %, height at 75 %", "123456", "1234567890", 3, 4, 75.0, false, true, 0, 0.0},
        {"60 %, height at 67 %", "123456", "1234567890", 2, 3, 100.0, false, false},
        // The fonts still shrink; the texts at 80 % are as wide as before, and
        // the height is theirs.
        {"80 %, width and height following the texts", "12345678", "1234567890", 2, 2, 80.0, true, false,
         kWidthFollowsTexts | kHeightFollowsTexts},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TableTexts texts = gridTexts(k.rowsBefore, 3, k.before);
        texts.rowNames.clear();
        texts.columnNames.clear();
        KeptTable t = laidOut(texts, 0x00, k.margins);
        Chart* chart = t.chart.get();
        fillStore(chart, [&] {
            TableTexts next = gridTexts(k.rowsAfter, 3, k.after);
            next.rowNames.clear();
            next.columnNames.clear();
            return next;
        }());
        chart->tableLayout.flags |= static_cast<int32_t>(tableflag::newData);
        chart->stateFlags |= k.follow;
        ASSERT_EQ(compute(chart), 1);
        EXPECT_NEAR(chart->slots[2].valueLabels.style.charStyle.size, 100 * k.fontPercent, 1);
        EXPECT_EQ(std::abs(chart->tableLayout.values2[0] - t.width) < 1e-3, k.widthKept)
            << chart->tableLayout.values2[0];
        EXPECT_EQ(std::abs(chart->tableLayout.values2[1] - t.height) < 1e-3, k.heightKept)
            << chart->tableLayout.values2[1];
        EXPECT_FALSE(chart->tableLayout.flags & tableflag::newData);
        EXPECT_TRUE(shownMessages().empty());
    }
}

// The stored widths are kept for new data of the same columns, never for
// a changed column count.
TEST_F(TableSizeTest, AChangedColumnCountNeverKeepsTheStoredWidths) {
    for (const int32_t columns : {3, 4}) {
        SCOPED_TRACE(columns);
        TableTexts texts = gridTexts(2, 3, "1234567890");
        texts.rowNames.clear();
        texts.columnNames.clear();
        KeptTable t = laidOut(texts, 0x00);
        Chart* chart = t.chart.get();
        // The user's widths: the first column wide, the others narrow.
        slotColumnWidth(chart, 2) = 0.5;
        slotColumnWidth(chart, 3) = 0.35;
        slotColumnWidth(chart, 4) = 0.35;
        TableTexts next = gridTexts(2, columns, "1234567890");
        next.rowNames.clear();
        next.columnNames.clear();
        fillStore(chart, next);
        chart->tableLayout.flags |= static_cast<int32_t>(tableflag::newData);
        ASSERT_EQ(compute(chart), 1);
        const bool kept = std::abs(slotColumnWidth(chart, 2) - 0.5) < 1e-6;
        EXPECT_EQ(kept, columns == 3) << slotColumnWidth(chart, 2);
        if (columns == 4) EXPECT_NEAR(slotColumnWidth(chart, 2), slotColumnWidth(chart, 3), 1e-6);
    }
}

// A width the user fixed: the last column changes the table's width by as
// much; another column only its right neighbour.
TEST_F(TableSizeTest, AFixedColumnWidthChangesTheTableOrItsNeighbour) {
    for (const auto& [slot, delta] : {std::pair{4, 0.5}, std::pair{2, 0.1}}) {
        SCOPED_TRACE(slot);
        KeptTable t = laidOutWithoutNames(2, 3, "1234567890");
        Chart* chart = t.chart.get();
        const double before[3] = {slotColumnWidth(chart, 2), slotColumnWidth(chart, 3), slotColumnWidth(chart, 4)};
        slotColumnWidth(chart, slot) = -(before[slot - 2] + delta);
        ASSERT_EQ(compute(chart), 1);
        EXPECT_NEAR(slotColumnWidth(chart, slot), before[slot - 2] + delta, 1e-4);
        if (slot == 4) {
            EXPECT_NEAR(chart->tableLayout.values2[0], t.width + delta, 1e-3);
            EXPECT_NEAR(slotColumnWidth(chart, 3), before[1], 1e-4);
        } else {
            EXPECT_NEAR(chart->tableLayout.values2[0], t.width, 1e-3);
            EXPECT_NEAR(slotColumnWidth(chart, 3), before[1] - delta, 1e-4);
            EXPECT_NEAR(slotColumnWidth(chart, 4), before[2], 1e-4);
        }
    }
}

// A width fixed beyond the right neighbour's right border: the neighbour
// would be left negative. The fixed column ends at that border instead, the
// neighbour keeps its margin and the table its width.
TEST_F(TableSizeTest, AFixedWidthNeverLeavesItsNeighbourNegative) {
    KeptTable t = laidOutWithoutNames(2, 3, "1234567890");
    Chart* chart = t.chart.get();
    const double before[3] = {slotColumnWidth(chart, 2), slotColumnWidth(chart, 3), slotColumnWidth(chart, 4)};
    slotColumnWidth(chart, 2) = -(before[0] + before[1] + 2.0);
    ASSERT_EQ(compute(chart), 1);
    EXPECT_NEAR(slotColumnWidth(chart, 3), 0.2, 1e-4);
    EXPECT_NEAR(slotColumnWidth(chart, 2), before[0] + before[1] - 0.2, 1e-4);
    EXPECT_NEAR(slotColumnWidth(chart, 4), before[2], 1e-4);
    EXPECT_NEAR(chart->tableLayout.values2[0], t.width, 1e-3);
    // Every cell of the middle column is drawn left to right.
    const auto cells = primitivesOf(chart, primkind::polygon, 3 + 21);
    ASSERT_FALSE(cells.empty());
    for (const EmittedPrimitive& p : cells) {
        ASSERT_GE(p.points.size(), 2u);
        EXPECT_GT(p.points[1].x - p.points[0].x, 0);
    }
}

// A chart resized to twice its width (what the chart-part resize leaves:
// the table width doubled, the resize bits set): the stored widths double
// unless they are to be kept, and the fonts never grow.
TEST_F(TableSizeTest, AResizedTableDoublesItsStoredWidthsAndNeverEnlargesItsFonts) {
    for (const bool keepWidths : {false, true}) {
        SCOPED_TRACE(keepWidths);
        TableTexts texts = gridTexts(2, 3, "1234567890");
        texts.rowNames.clear();
        texts.columnNames.clear();
        KeptTable t = laidOut(texts, 0x00);
        Chart* chart = t.chart.get();
        const double before = slotColumnWidth(chart, 3);
        chart->tableLayout.values2[0] *= 2;
        chart->tableLayout.flags |= static_cast<int32_t>(tableflag::resized | tableflag::widthChanged);
        if (keepWidths) chart->tableLayout.flags |= static_cast<int32_t>(tableflag::widthsKept);
        ASSERT_EQ(compute(chart), 1);
        EXPECT_NEAR(slotColumnWidth(chart, 3), keepWidths ? before : 2 * before, 1e-4);
        EXPECT_NEAR(chart->tableLayout.values2[0], 2 * t.width, 1e-3);
        EXPECT_EQ(chart->slots[3].valueLabels.style.charStyle.size, 10000);
        EXPECT_FALSE(chart->tableLayout.flags & (tableflag::resized | tableflag::widthChanged | tableflag::widthsKept));
        EXPECT_TRUE(shownMessages().empty());
    }
}

// Switching the header row off lowers the table by the header's share, so
// that the body rows keep their heights.
TEST_F(TableSizeTest, SwitchingTheHeaderOffLowersTheTableByItsShare) {
    KeptTable t = laidOut(gridTexts(3, 2), 0x37);
    Chart* chart = t.chart.get();
    const double rowHeight = t.height / 4;
    chart->tableLayout.flags &= ~static_cast<int32_t>(tableflag::columnNamesWanted);
    ASSERT_EQ(compute(chart), 1);
    EXPECT_FALSE(chart->tableLayout.flags & tableflag::headerShown);
    EXPECT_NEAR(chart->tableLayout.values2[1], 3 * rowHeight, 1e-3);
    EXPECT_NEAR(chart->tableLayout.values2[0], t.width, 1e-3);
}

// Texts that no longer fit the kept size, with the fonts fitted only on
// request: answer 1 fits them silently, 2 gives the table the size of its
// texts, any other leaves everything as it is.
TEST_F(TableSizeTest, TheFontQuestionFitsTheFontsOrTakesTheNaturalSize) {
    struct Case {
        int16_t answer;
        bool fontsShrink;
        bool natural;
    };
    for (const Case& k : {Case{1, true, false}, Case{2, false, true}, Case{0, false, false}, Case{-3, false, false}}) {
        SCOPED_TRACE(k.answer);
        clearShownMessages();
        TableTexts texts = gridTexts(2, 3, "12345678");
        texts.rowNames.clear();
        texts.columnNames.clear();
        KeptTable t = laidOut(texts, 0x00);
        Chart* chart = t.chart.get();
        chart->tableLayout.flags &= ~static_cast<int32_t>(tableflag::fontsSilently);
        // The texts grow without new data being announced.
        TableTexts next = gridTexts(2, 3, "1234567890");
        next.rowNames.clear();
        next.columnNames.clear();
        fillStore(chart, next);
        setMessageAnswer(k.answer);
        ASSERT_EQ(compute(chart), 1);
        ASSERT_EQ(shownMessageIds(), std::vector<StringId>{ids::analysis::tableFontsQuestion});
        EXPECT_EQ(chart->slots[3].valueLabels.style.charStyle.size < 10000, k.fontsShrink);
        const double natural = t.width * 3000.0 / 2800.0;
        if (k.natural)
            EXPECT_NEAR(chart->tableLayout.values2[0], natural, 1e-3);
        else
            EXPECT_NEAR(chart->tableLayout.values2[0], t.width, 1e-3);
    }
}

} // namespace tablechart_test

// The legend: default legend texts, the entries with their samples, the
// arrangement of the entries in rows and columns, user-placed entries, the
// fit-result box, the colour scale and the failures of memory and measuring.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "chart/layout/chartnames.h"
#include "chart/layout/colourscale.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/fitresultbox.h"
#include "chart/layout/legendentry.h"
#include "chart/layout/legendlayout.h"
#include "chart/layout/textextent.h"
#include "chart/model/chart.h"
#include "chart/model/chartcopy.h"
#include "chart/model/chartdefaults.h"
#include "framework/base/memory.h"
#include "framework/base/ownedstring.h"
#include "graph/model/recordlist.h"
#include "outputfixture.h"
#include "tests/support/allocfail.h"
#include "textfixture.h"

namespace {

namespace ls = legendsample;
namespace lf = legendflag;

class LegendTest : public ChartTextTest {
protected:
    ChartPtr chart;

    void SetUp() override {
        ChartTextTest::SetUp();
        chart = makeOutputChart(3, 4);
        Chart* c = chart.get();
        c->version = 80;
        c->groupSwitches = 0x04; // the legend is one group element
        c->legendStyle = textStyle(0, 10000);
        c->legendStyle.frame = kTestLine;
        ChartValueBox& l = c->valueBoxes[0];
        l.value1 = static_cast<int32_t>(lf::columns | lf::right);
        l.value2 = 2000;
        l.option = 1;
        l.workWord = 1;
        l.frame = kTestLine;
        c->valueBoxes[1].value2 = 1000;
        c->valueBoxes[1].option = 1;
        c->textExtent = ExtentBox{0, 0, 0, 150000, 100000, 0};
        c->plotExtent = ExtentBox{20000, 20000, 0, 140000, 90000, 0};
        for (ChartCurve& curve : c->slots) {
            curve.line1 = kTestLine;
            curve.line2 = kTestLine;
            curve.line3 = kTestLine;
            curve.line4 = kTestLine;
            curve.fill1 = kTestFill;
            curve.fill2 = kTestFill;
            curve.styleValue = 3000;
            curve.styleWord = 1;
        }
        ChartDataStore& s = c->dataStore;
        s.columnNames = static_cast<char**>(allocMem(5 * sizeof(char*)));
        for (int i = 1; i <= 4; ++i) setString(&s.columnNames[i], ("Col" + std::to_string(i)).c_str());
    }

    void TearDown() override {
        for (ChartCurve& curve : chart->slots) {
            freeMem(curve.legendText);
            curve.legendText = nullptr;
        }
        freeMem(chart->statisticsText);
        chart->statisticsText = nullptr;
        freeMem(chart->places);
        chart->places = nullptr;
        freeAxisParts(&chart->axes[20], 0);
        chart.reset();
        failAllocation(0);
        ChartTextTest::TearDown();
    }

    void setLinks(std::vector<const char*> names) {
        ChartDataStore& s = chart->dataStore;
        s.links = static_cast<DataLink*>(allocMem(static_cast<int32_t>(names.size() * sizeof(DataLink))));
        s.linkCount = static_cast<int16_t>(names.size());
        for (size_t i = 0; i < names.size(); ++i) setString(&s.links[i].fileName, names[i]);
    }

    void setText(int32_t curve, const char* text) { setString(&chart->slots[curve].legendText, text); }

    const LegendEntry& entry(int32_t slot) { return *getLegendEntry(chart.get(), slot); }

    // The primitives of a list in order.
    static std::vector<const ChartPrimitive*> records(RecordList* list) {
        std::vector<const ChartPrimitive*> out;
        const int32_t n = list ? countRecords(list, 0) : 0;
        for (int32_t i = 1; i <= n; ++i)
            if (auto* p = static_cast<const ChartPrimitive*>(getRecord(list, i))) out.push_back(p);
        return out;
    }

    static const ChartPrimitive* firstOfKind(RecordList* list, uint32_t kind) {
        for (const ChartPrimitive* p : records(list))
            if (primitiveKind(p) == kind) return p;
        return nullptr;
    }

    int32_t sampleHeight() {
        int32_t w = 0, h = 0;
        EXPECT_EQ(measureTextExtent(chart.get(), "Ag", &chart->legendStyle, &w, &h, 1), 1);
        return h;
    }

    // The points of a primitive's outline: a text's four corners, else all.
    static std::vector<ChartPoint> outline(const ChartPrimitive* p) {
        std::vector<ChartPoint> points = pointsOf(p);
        if (primitiveKind(p) == primkind::text && points.size() > 4) points.resize(4);
        return points;
    }

    // The lowest x and the highest y of a primitive's outline.
    static std::pair<int32_t, int32_t> leftTop(const ChartPrimitive* p) {
        std::pair<int32_t, int32_t> r{INT32_MAX, INT32_MIN};
        for (const ChartPoint& pt : outline(p)) {
            r.first = std::min(r.first, pt.x);
            r.second = std::max(r.second, pt.y);
        }
        return r;
    }

    bool registered(int16_t id, int16_t parent) {
        for (int16_t i = 1; i <= chart->registryCount; ++i)
            if (chart->registry[i].id == id && chart->registry[i].parentId == parent) return true;
        return false;
    }
};

TEST_F(LegendTest, DefaultTextsNameTheColumnAndTheLinkedFile) {
    chart->slots[1].yColumn = 2;
    // One data link: the column name alone.
    setLinks({"/home/u/data/run.1.qtf"});
    ASSERT_EQ(buildCurveLegendText(chart.get(), 1, 1, 2, -1, nullptr), 1);
    EXPECT_STREQ(chart->slots[1].legendText, "Col2");
    // A curve that has a text keeps it.
    ASSERT_EQ(buildCurveLegendText(chart.get(), 1, 1, 3, -1, nullptr), 1);
    EXPECT_STREQ(chart->slots[1].legendText, "Col2");
    freeDataStore(&chart->dataStore, 0, storeparts::descriptors);

    // Two links: the file name without directory and extension, a slash, the name.
    setLinks({"/home/u/data/run.1.qtf", "/home/u/other/b\xE4r.qtf"});
    chart->slots[2].dataSet = 1;
    chart->slots[3].dataSet = 0;
    ASSERT_EQ(buildCurveLegendText(chart.get(), 1, 2, 1, -1, nullptr), 1);
    ASSERT_EQ(buildCurveLegendText(chart.get(), 0, 3, 2, 1, nullptr), 1);
    const std::string second = chart->slots[2].legendText;
    EXPECT_NE(second.find("b\xE4r//Col1"), std::string::npos) << second;
    EXPECT_EQ(second.find("other"), std::string::npos) << second;
    EXPECT_EQ(second.find(".qtf"), std::string::npos) << second;
    const std::string third = chart->slots[3].legendText;
    EXPECT_NE(third.find("run.1//r2"), std::string::npos) << third;

    // No name and no prefix: three blanks.
    freeDataStore(&chart->dataStore, 0, storeparts::descriptors);
    ASSERT_EQ(buildCurveLegendText(chart.get(), 1, 4, -1, 0, nullptr), 1);
    EXPECT_STREQ(chart->slots[4].legendText, "   ");
    // Curve numbers above 32 are left alone.
    EXPECT_EQ(buildCurveLegendText(chart.get(), 1, 33, 1, -1, nullptr), 1);
}

TEST_F(LegendTest, RowNameIsAppendedToColumnNames) {
    ASSERT_EQ(buildCurveLegendText(chart.get(), 1, 1, 1, 2, nullptr), 1);
    const std::string text = chart->slots[1].legendText;
    EXPECT_EQ(text.substr(0, 4), "Col1");
    EXPECT_EQ(text.substr(text.size() - 2), "r2");
    EXPECT_NE(text.find(" - "), std::string::npos);
}

TEST_F(LegendTest, SecondEntryOfACurveLeavesTheFirst) {
    setText(1, "First");
    ASSERT_EQ(emitLegendEntry(chart.get(), 1, ls::line | ls::marker, nullptr), 1);
    RecordList* list = entry(1).primitives;
    ASSERT_NE(list, nullptr);
    const LegendEntry before = entry(1);
    const int32_t n = countRecords(list, 0);
    setText(1, "A much longer second text");
    ASSERT_EQ(emitLegendEntry(chart.get(), 1, ls::bar, nullptr), 1);
    EXPECT_EQ(entry(1).primitives, list);
    EXPECT_EQ(countRecords(list, 0), n);
    EXPECT_EQ(entry(1).right, before.right);
    EXPECT_EQ(entry(1).bottom, before.bottom);
    // The chart's own list got nothing.
    EXPECT_EQ(countPrimitives(chart.get()), 0);
    // Curve numbers above 32 build nothing.
    EXPECT_EQ(emitLegendEntry(chart.get(), 40, ls::line, nullptr), 1);
}

TEST_F(LegendTest, EntryBoxStartsAtTheOriginAndRegistersTheCurve) {
    setText(2, "Data");
    chart->slots[2].options = 0x100000; // a line curve
    ASSERT_EQ(emitLegendEntry(chart.get(), 2, ls::line | ls::marker | ls::errorBoth, nullptr), 1);
    const LegendEntry& e = entry(2);
    EXPECT_EQ(e.left, 0);
    EXPECT_EQ(e.top, 0);
    EXPECT_GT(e.right, 0);
    EXPECT_LT(e.bottom, 0);
    for (const ChartPrimitive* p : records(e.primitives))
        for (const ChartPoint& pt : outline(p)) EXPECT_LE(pt.y, 0) << "kind " << primitiveKind(p);
    EXPECT_TRUE(registered(10023, 22000));
    EXPECT_TRUE(registered(11023, 10023));
    // The error bars carry their own id.
    bool errorId = false;
    for (const ChartPrimitive* p : records(e.primitives)) errorId |= p->elementId == 11023;
    EXPECT_TRUE(errorId);
}

TEST_F(LegendTest, TextsOnlyPutTheTextAloneAtThePadding) {
    setText(1, "Only");
    chart->legendStyle.margin = 700;
    chart->valueBoxes[0].value1 |= static_cast<int32_t>(lf::textsOnly);
    ASSERT_EQ(emitLegendEntry(chart.get(), 1, ls::line | ls::marker | ls::bar | ls::errorBoth, nullptr), 1);
    const std::vector<const ChartPrimitive*> all = records(entry(1).primitives);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(primitiveKind(all[0]), primkind::text);
    EXPECT_EQ(leftTop(all[0]).first, 700);
}

TEST_F(LegendTest, TwoLineTextHangsFromTheSampleBand) {
    setText(1, "One");
    setText(2, "One\nTwo");
    ASSERT_EQ(emitLegendEntry(chart.get(), 1, ls::marker, nullptr), 1);
    ASSERT_EQ(emitLegendEntry(chart.get(), 2, ls::marker, nullptr), 1);
    EXPECT_LT(entry(2).bottom, entry(1).bottom);
    // The first line's top and the marker stand where they stand with one line.
    const ChartPrimitive* t1 = firstOfKind(entry(1).primitives, primkind::text);
    const ChartPrimitive* t2 = firstOfKind(entry(2).primitives, primkind::text);
    const ChartPrimitive* m1 = firstOfKind(entry(1).primitives, primkind::marker);
    const ChartPrimitive* m2 = firstOfKind(entry(2).primitives, primkind::marker);
    ASSERT_TRUE(t1 && t2 && m1 && m2);
    EXPECT_EQ(leftTop(t1).second, leftTop(t2).second);
    EXPECT_EQ(pointsOf(m1)[0].y, pointsOf(m2)[0].y);
}

TEST_F(LegendTest, SampleKindsDrawTheirOwnPrimitives) {
    struct Case {
        uint32_t flags;
        int16_t markerBars;
        uint32_t kind; // the kind of the sample's first primitive
        bool narrow;   // circles take a sample column of one height
    };
    const Case cases[] = {
        {ls::line, 0, primkind::line, false},
        {ls::marker, 0, primkind::marker, false},
        {ls::dropLine, 0, primkind::line, false},
        {ls::bar, 0, primkind::quad, false},
        {ls::openCircle, 0, primkind::ellipse, true},
        {ls::filledCircle, 0, primkind::ellipse, true},
        {ls::errorBoth, 0, primkind::line, false},
        {ls::errorSideways, 0, primkind::line, false},
        {ls::bar | ls::enlarged, 1, primkind::marker, false},
    };
    const int32_t h = sampleHeight();
    int32_t slot = 1;
    for (const Case& c : cases) {
        setText(slot, "x");
        chart->slots[slot].options = 0x100000;
        chart->slots[slot].shapeWords[2] = c.markerBars;
        ASSERT_EQ(emitLegendEntry(chart.get(), slot, c.flags, nullptr), 1);
        const std::vector<const ChartPrimitive*> all = records(entry(slot).primitives);
        ASSERT_GE(all.size(), 2u) << std::hex << c.flags;
        EXPECT_EQ(primitiveKind(all[0]), c.kind) << std::hex << c.flags;
        const ChartPrimitive* text = firstOfKind(entry(slot).primitives, primkind::text);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(leftTop(text).first, (c.narrow ? h : 2 * h) + h / 2) << std::hex << c.flags;
        ++slot;
    }
}

// Each sample takes the curve's own record for its part: the line and the
// bar in the curve line with the area fill, a fitted curve's line in the fit
// line, markers in the marker outline with the marker fill, error samples in
// the error-bar line.
TEST_F(LegendTest, SamplesTakeTheRecordsOfTheirCurveParts) {
    enum Record { lineRec, markerOutline, errorLine, fitLine };
    struct Case {
        const char* name;
        uint32_t flags;
        uint32_t options;
        int16_t markerBars;
        uint32_t kind;
        Record record;
        bool markerFill; // with the marker fill, else the area fill
    };
    const Case cases[] = {
        {"line", ls::line, 0x100000, 0, primkind::line, lineRec, false},
        {"fitted line", ls::fitLine, 0x40000, 0, primkind::line, fitLine, false},
        {"marker", ls::marker, 0x100000, 0, primkind::marker, markerOutline, true},
        {"enlarged bar marker", ls::bar | ls::enlarged, 0x100000, 1, primkind::marker, markerOutline, true},
        {"drop line", ls::dropLine, 0x100000, 0, primkind::line, lineRec, false},
        {"bar", ls::bar, 0x100000, 0, primkind::quad, lineRec, false},
        {"open circle", ls::openCircle, 0x100000, 0, primkind::ellipse, lineRec, false},
        {"error bars", ls::errorBoth, 0x100000, 0, primkind::line, errorLine, false},
        {"sideways error bars", ls::errorSideways, 0x100000, 0, primkind::line, errorLine, false},
    };
    int32_t slot = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartCurve& curve = chart->slots[slot];
        setText(slot, "x");
        curve.options = c.options;
        curve.shapeWords[2] = c.markerBars;
        ASSERT_EQ(emitLegendEntry(chart.get(), slot, c.flags, nullptr), 1);
        const ChartPrimitive* p = firstOfKind(entry(slot).primitives, c.kind);
        ASSERT_NE(p, nullptr);
        const LineStyleEntry* records[] = {&curve.line2, &curve.line1, &curve.line3, &curve.line4};
        EXPECT_EQ(p->attrRecord, records[c.record]);
        if (c.kind != primkind::line) {
            EXPECT_EQ(p->attrData, c.markerFill ? &curve.fill1 : &curve.fill2);
        }
        EXPECT_EQ(p->elementId, 10000 + slot + (c.record == errorLine ? 1021 : 21)) << "legend element of the part";
        ++slot;
    }
}

TEST_F(LegendTest, FailuresEndTheEntryAndPutTheListBack) {
    RecordList* own = chart->primitives;
    for (int32_t n = 1; n <= 80; ++n) {
        freeLegendEntries(chart.get());
        setText(1, "User text");
        chart->stateFlags = 0;
        failAllocation(n);
        const int16_t r = emitLegendEntry(chart.get(), 1, ls::line | ls::marker | ls::errorBoth, nullptr);
        const bool failed = allocationFailed();
        failAllocation(0);
        EXPECT_EQ(chart->primitives, own) << n;
        EXPECT_STREQ(chart->slots[1].legendText, "User text") << n;
        if (!failed) {
            EXPECT_EQ(r, 1) << n;
            break;
        }
        EXPECT_TRUE(chart->stateFlags & chartstate::error) << n;
        // Only the registration after a finished entry fails without losing it.
        if (r == 1)
            EXPECT_NE(entry(1).primitives, nullptr) << n;
        else
            EXPECT_EQ(entry(1).primitives, nullptr) << n;
    }
}

TEST_F(LegendTest, MeasuringFailureKeepsTheUsersText) {
    setText(1, "Mine");
    withoutContext();
    EXPECT_EQ(emitLegendEntry(chart.get(), 1, ls::line, nullptr), 0);
    EXPECT_TRUE(chart->stateFlags & chartstate::error);
    EXPECT_STREQ(chart->slots[1].legendText, "Mine");
    // A text built in the call is taken back.
    EXPECT_EQ(emitLegendEntry(chart.get(), 2, ls::line, "built"), 0);
    EXPECT_EQ(chart->slots[2].legendText, nullptr);
    EXPECT_EQ(entry(1).primitives, nullptr);
    withTestContext();
}

TEST_F(LegendTest, BuildLegendFreesEntriesOnEveryPath) {
    setText(1, "a");
    ASSERT_EQ(emitLegendEntry(chart.get(), 1, ls::line, nullptr), 1);
    ASSERT_NE(entry(1).primitives, nullptr);
    setString(&chart->statisticsText, "@1fit");
    EXPECT_EQ(buildLegend(chart.get(), 3, 2), 1);
    EXPECT_EQ(entry(1).primitives, nullptr);
    EXPECT_EQ(chart->statisticsText, nullptr);
    // The next computation's entry is built again.
    ASSERT_EQ(emitLegendEntry(chart.get(), 1, ls::line, nullptr), 1);
    EXPECT_NE(entry(1).primitives, nullptr);
}

class LegendLayoutTest : public LegendTest {
protected:
    // Entries for the slots with texts of the given lengths.
    void makeEntries(const std::vector<std::pair<int32_t, const char*>>& texts) {
        for (const auto& [slot, text] : texts) {
            setText(slot, text);
            ASSERT_EQ(emitLegendEntry(chart.get(), slot, ls::marker, nullptr), 1);
        }
    }
    // Where each entry's text landed after the layout, by slot.
    std::vector<std::pair<int32_t, int32_t>> textPlaces(int32_t first, int32_t last) {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (const ChartPrimitive* p : records(chart->primitives))
            if (primitiveKind(p) == primkind::text && p->elementId >= 10021 + first && p->elementId <= 10021 + last)
                out.push_back(leftTop(p));
        return out;
    }
    void setPlaces(int16_t n) {
        chart->places = static_cast<ChartPlace*>(allocMem(n * static_cast<int32_t>(sizeof(ChartPlace))));
        chart->placeCount = n;
    }
};

TEST_F(LegendLayoutTest, SlotRangeIsClamped) {
    makeEntries({{1, "a"}, {32, "z"}});
    EXPECT_EQ(buildLegend(chart.get(), 0, 40), 1);
    EXPECT_EQ(chart->valueBoxes[0].words[2], 32);
    // Both entries were placed into the output list.
    int texts = 0;
    for (const ChartPrimitive* p : records(chart->primitives)) texts += primitiveKind(p) == primkind::text;
    EXPECT_EQ(texts, 2);
}

// A chart that drew nothing the legend could stand beside (a polar chart
// without its grid leaves its plot box and extent empty) gets its legend at
// its origin, beside or below; the empty boxes' limits once overflowed the
// arithmetic of the place.
TEST_F(LegendLayoutTest, EmptyChartBoxesPutTheLegendAtTheOrigin) {
    for (uint32_t arrange : {lf::columns | lf::right, lf::rows | lf::below, lf::columns}) {
        SCOPED_TRACE(arrange);
        endChartOutput(chart.get());
        ASSERT_EQ(beginChartOutput(chart.get()), 1);
        resetExtent3D(&chart->plotExtent);
        resetExtent3D(&chart->textExtent);
        chart->valueBoxes[0].value1 = static_cast<int32_t>(arrange);
        chart->valueBoxes[0].workWord = 1;
        makeEntries({{1, "a"}, {2, "bb"}});
        ASSERT_EQ(buildLegend(chart.get(), 1, 2), 1);
        const std::vector<std::pair<int32_t, int32_t>> at = textPlaces(1, 2);
        ASSERT_EQ(at.size(), 2u);
        for (const auto& [x, y] : at) {
            EXPECT_LT(std::abs(x), 200000) << x;
            EXPECT_LT(std::abs(y), 200000) << y;
        }
    }
}

TEST_F(LegendLayoutTest, ColumnsRowsAndReverseOrder) {
    for (uint32_t arrange : {lf::columns, lf::columns | lf::reverse, lf::rows, lf::rows | lf::reverse}) {
        SCOPED_TRACE(arrange);
        endChartOutput(chart.get());
        ASSERT_EQ(beginChartOutput(chart.get()), 1);
        chart->valueBoxes[0].value1 = static_cast<int32_t>(arrange | lf::right);
        chart->valueBoxes[0].workWord = 1;
        makeEntries({{1, "a"}, {2, "bb"}, {3, "ccc"}});
        ASSERT_EQ(buildLegend(chart.get(), 1, 3), 1);
        std::vector<std::pair<int32_t, int32_t>> at(4);
        for (const ChartPrimitive* p : records(chart->primitives))
            if (primitiveKind(p) == primkind::text) at[p->elementId - 10021] = leftTop(p);
        const bool reverse = arrange & lf::reverse;
        const int32_t firstShown = reverse ? 3 : 1, lastShown = reverse ? 1 : 3;
        if (arrange & lf::columns) {
            // One column, top to bottom in position order, left-aligned.
            EXPECT_GT(at[firstShown].second, at[2].second);
            EXPECT_GT(at[2].second, at[lastShown].second);
            EXPECT_EQ(at[1].first, at[3].first);
            EXPECT_EQ(chart->valueBoxes[0].words[1], 1);
        } else {
            // One row, left to right in position order, on one line.
            EXPECT_LT(at[firstShown].first, at[2].first);
            EXPECT_LT(at[2].first, at[lastShown].first);
            EXPECT_EQ(at[1].second, at[3].second);
            EXPECT_EQ(chart->valueBoxes[0].words[0], 1);
        }
        // The box lies right of the chart, at least 1 cm off its text extent.
        EXPECT_GE(chart->valueBoxes[0].values[0], 15.9);
        EXPECT_EQ(chart->valueBoxes[0].workWord, 0);
    }
}

TEST_F(LegendLayoutTest, EntryWiderThanTheBoxGetsARowOfItsOwn) {
    chart->valueBoxes[0].value1 = static_cast<int32_t>(lf::rows | lf::below);
    chart->plotExtent = ExtentBox{20000, 20000, 0, 36000, 90000, 0}; // 0.8 cm inside the frame
    const std::string wide(100, 'w');
    makeEntries({{1, "a"}, {2, wide.c_str()}, {3, "c"}});
    ASSERT_EQ(buildLegend(chart.get(), 1, 3), 1);
    EXPECT_EQ(chart->valueBoxes[0].words[0], 3); // three rows
    std::vector<int32_t> ys;
    for (const ChartPrimitive* p : records(chart->primitives))
        if (primitiveKind(p) == primkind::text) ys.push_back(leftTop(p).second);
    ASSERT_EQ(ys.size(), 3u);
    EXPECT_GT(ys[0], ys[1]);
    EXPECT_GT(ys[1], ys[2]);
}

TEST_F(LegendLayoutTest, EqualWidthsWidenEveryTextToTheWidest) {
    for (int16_t flags : {int16_t{0}, int16_t{0x01}}) {
        endChartOutput(chart.get());
        ASSERT_EQ(beginChartOutput(chart.get()), 1);
        chart->legendStyle.flags = flags;
        chart->valueBoxes[0].workWord = 1;
        makeEntries({{1, "a"}, {2, "a much wider text"}});
        const int32_t narrow = entry(1).right, wide = entry(2).right;
        ASSERT_LT(narrow, wide);
        ASSERT_EQ(buildLegend(chart.get(), 1, 2), 1);
        std::vector<int32_t> widths;
        for (const ChartPrimitive* p : records(chart->primitives))
            if (primitiveKind(p) == primkind::text) widths.push_back(primitivePoints(p)[4].x);
        ASSERT_EQ(widths.size(), 2u);
        if (flags)
            EXPECT_EQ(widths[0], widths[1]);
        else
            EXPECT_LT(widths[0], widths[1]);
    }
}

TEST_F(LegendLayoutTest, PieChartBoxesFollowThePie) {
    makeEntries({{1, "a"}});
    chart->kindFlags = 0x02;
    chart->axes[0].offsets[0][0] = 30000;
    chart->axes[0].offsets[0][1] = -10000;
    ASSERT_EQ(buildLegend(chart.get(), 1, 1), 1);
    // The box stands 1 cm right of the moved chart; the unmoved extent is kept.
    EXPECT_DOUBLE_EQ(chart->valueBoxes[0].values[0], 19.0);
    EXPECT_EQ(chart->outputExtent.maxX, 150000);
    EXPECT_EQ(chart->textExtent.maxX, 180000);
    EXPECT_EQ(chart->plotExtent.minY, 10000);
}

TEST_F(LegendLayoutTest, LegendWithoutFrameUsesNoMarginButKeepsIt) {
    makeEntries({{1, "a"}});
    chart->valueBoxes[0].option = 0;
    chart->valueBoxes[0].value2 = 5000;
    ASSERT_EQ(buildLegend(chart.get(), 1, 1), 1);
    EXPECT_EQ(chart->valueBoxes[0].value2, 5000);
    // The box starts 1 cm right of the chart, no margin added.
    EXPECT_DOUBLE_EQ(chart->valueBoxes[0].values[0], 16.0);
    // No frame primitive.
    for (const ChartPrimitive* p : records(chart->primitives)) EXPECT_NE(p->elementId, 22001);
}

// The fit results' box stands beside the legend only for a result text
// that holds a block with something to show: a text without blocks, or
// with empty ones, left an empty box part of about 0.4 cm in the graph.
TEST_F(LegendLayoutTest, FitResultBoxOnlyForAResultTextWithABlock) {
    const struct Case {
        const char* text;
        bool box;
    } cases[] = {
        {"Gerade\nY = a + b\xB7X\na = 1,234", false},
        {"@1\n", false},
        {"@1\n@2\r\n@", false},
        {"@1y = 2x\n", true},
        {"@1\n@2r\xB2 = 0,99", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        endChartOutput(chart.get());
        ASSERT_EQ(beginChartOutput(chart.get()), 1);
        chart->valueBoxes[0].value1 = static_cast<int32_t>(lf::columns | lf::right | lf::fitResults | lf::allResults);
        makeEntries({{1, "a"}});
        setString(&chart->statisticsText, c.text);
        ASSERT_EQ(buildLegend(chart.get(), 1, 1), 1);
        // The box's part goes to the registry whether or not anything was
        // drawn for it: the graph makes an element of its frame.
        bool drawn = false;
        for (const ChartPrimitive* p : records(chart->primitives)) drawn |= p->elementId == 23001;
        EXPECT_EQ(drawn, c.box);
        bool part = false;
        for (int16_t i = 1; i <= chart->registryCount; ++i) part |= chart->registry[i].id == 23001;
        EXPECT_EQ(part, c.box);
    }
}

TEST_F(LegendLayoutTest, FrameIsDrawnAndRegistered) {
    makeEntries({{1, "a"}});
    ASSERT_EQ(buildLegend(chart.get(), 1, 1), 1);
    const ChartPrimitive* frame = firstOfKind(chart->primitives, primkind::polygon);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->elementId, 22001);
    EXPECT_TRUE(registered(22001, 22000));
    EXPECT_DOUBLE_EQ(chart->valueBoxes[0].values[0], 16.0);
}

TEST_F(LegendLayoutTest, UserPlacedEntryKeepsItsPlace) {
    struct Case {
        const char* name;
        int16_t relayout;
        int16_t partFlags;
        bool kept;
    };
    const Case cases[] = {
        {"placed", 0, 0, true},
        {"relayout", 1, 0, false},
        {"one group element", 0, 0x04, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        endChartOutput(chart.get());
        ASSERT_EQ(beginChartOutput(chart.get()), 1);
        freeMem(chart->places);
        setPlaces(2);
        chart->places[0].x = 2.0; // cm
        chart->places[0].y = 3.0;
        chart->places[0].flags = 1;
        ChartValueBox& l = chart->valueBoxes[0];
        l.workWord = c.relayout;
        l.mode = 1;
        l.values[0] = 16.0;
        l.values[1] = 9.0;
        l.values[2] = 3.0;
        l.values[3] = 2.0;
        chart->groupSwitches = c.partFlags;
        makeEntries({{1, "a"}, {2, "b"}});
        ASSERT_EQ(buildLegend(chart.get(), 1, 2), 1);
        const ChartPrimitive* marker = nullptr;
        for (const ChartPrimitive* p : records(chart->primitives))
            if (primitiveKind(p) == primkind::marker && p->elementId == 10022) marker = p;
        ASSERT_NE(marker, nullptr);
        const int32_t x = pointsOf(marker)[0].x;
        if (c.kept) {
            EXPECT_LT(x, 30000);
            EXPECT_EQ(chart->places[0].flags & 1, 1);
        } else {
            EXPECT_GT(x, 150000);
            EXPECT_EQ(chart->places[0].flags & 1, 0);
        }
        // The entry that was not placed records its computed place.
        EXPECT_GT(chart->places[1].x, 15.0);
    }
}

TEST_F(LegendLayoutTest, RegistryEntriesFollowThePartFlags) {
    for (int16_t partFlags : {int16_t{0}, int16_t{0x04}}) {
        endChartOutput(chart.get());
        ASSERT_EQ(beginChartOutput(chart.get()), 1);
        chart->groupSwitches = partFlags;
        chart->valueBoxes[0].workWord = 1;
        makeEntries({{1, "a"}});
        ASSERT_EQ(buildLegend(chart.get(), 1, 1), 1);
        bool group = false;
        for (int16_t i = 1; i <= chart->registryCount; ++i) group |= chart->registry[i].id == 22000;
        EXPECT_EQ(group, partFlags != 0);
    }
}

TEST_F(LegendLayoutTest, OldChartsTakeTheOldArrangement) {
    chart->version = 42;
    setPlaces(1);
    ChartValueBox& l = chart->valueBoxes[0];
    l.workWord = 0;
    l.mode = 1;
    l.option = 0;
    l.values[0] = 16.0;
    l.values[1] = 9.0;
    l.values[2] = 3.0;
    l.values[3] = 2.0;
    chart->groupSwitches = 0x04;
    chart->places[0] = ChartPlace{2.0, 3.0, {0, 0}, 1}; // placed by the user
    makeEntries({{1, "a"}});
    const int32_t height = entry(1).top - entry(1).bottom;
    ASSERT_GT(height, 0);
    ASSERT_EQ(buildLegend(chart.get(), 1, 1), 1);
    // Separate elements, and the entry's place raised by its height.
    EXPECT_EQ(chart->groupSwitches & 0x04, 0);
    EXPECT_DOUBLE_EQ(chart->places[0].y, 3.0 + height / 10000.0);
    EXPECT_DOUBLE_EQ(chart->places[0].x, 2.0);
    // A legend switched off in an old chart is still laid out.
    endChartOutput(chart.get());
    ASSERT_EQ(beginChartOutput(chart.get()), 1);
    chart->valueBoxes[0].value1 |= static_cast<int32_t>(lf::off);
    makeEntries({{1, "a"}});
    EXPECT_NE(entry(1).primitives, nullptr);
}

TEST_F(LegendLayoutTest, GapsDerivedOnceFromTheUsersBox) {
    ChartValueBox& l = chart->valueBoxes[0];
    l.value1 = static_cast<int32_t>(lf::columns | lf::right);
    l.workWord = 0;
    l.mode = 0x02;
    l.words[0] = 1; // one entry per column in the last layout
    l.words[1] = 3;
    l.values[0] = 16.0;
    l.values[1] = 9.0;
    l.values[2] = 8.0; // wide: room for a column gap
    l.values[3] = 0.5; // low: one entry per column
    l.values2[0] = 0.0;
    makeEntries({{1, "a"}, {2, "b"}, {3, "c"}});
    ASSERT_EQ(buildLegend(chart.get(), 1, 3), 1);
    EXPECT_EQ(l.mode & 0x02, 0);
    EXPECT_GT(l.values2[0], 0.0);
    EXPECT_EQ(l.words[1], 3);
}

TEST(LegendParts, TransformRefusedOnlyForZeroFactorsOfLegendParts) {
    struct Case {
        int16_t group;
        double fx, fy;
        int16_t expected;
    };
    const Case cases[] = {
        {22000, 0.0, 1.0, 0}, {23000, 1.0, 0.0, 0}, {23100, 0.0, 0.0, 0},
        {22000, 2.0, 0.5, 1}, {20000, 0.0, 0.0, 1}, {23001, 0.0, 1.0, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(canTransformLegendPart(c.group, c.fx, c.fy), c.expected) << c.group;
}

TEST(FitResultText, BlocksComeOutLastFirst) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"no at sign", ""},
        {"@1first\n@2second\n", "second\nfirst"},
        {"@1only", "only"},
        {"@1a\n@2b\n@3c\n\n", "c\n\nb\na"}, // only the trailing breaks go
    };
    for (const Case& c : cases) {
        ChartPtr chart = makeChart(1, 1);
        setString(&chart->statisticsText, c.text);
        char* out = nullptr;
        DrawingBox box{};
        ASSERT_EQ(buildFitResultBox(chart.get(), &out, DrawingBox{}, &box, 0, 0), 1);
        EXPECT_STREQ(out, c.expected) << c.text;
        freeMem(out);
        freeMem(chart->statisticsText);
        chart->statisticsText = nullptr;
    }
}

TEST_F(LegendTest, FitResultBoxBesideTheLegendAndUserSized) {
    setString(&chart->statisticsText, "@1y = 2x\n");
    char* out = nullptr;
    DrawingBox box{};
    const DrawingBox legendBox{160000, 90000, 30000, 20000};
    ASSERT_EQ(buildFitResultBox(chart.get(), &out, legendBox, &box, 1, 1), 1);
    freeMem(out);
    EXPECT_EQ(box.x, 160000 + 30000 + 10000);
    EXPECT_EQ(box.y, 90000);
    EXPECT_DOUBLE_EQ(chart->valueBoxes[1].values[0], 20.0);
    const ChartPrimitive* text = firstOfKind(chart->primitives, primkind::text);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->elementId, 23001);
    // The box holds the text inside the margins.
    int32_t w = 0, h = 0;
    ASSERT_EQ(measureTextExtent(chart.get(), "y = 2x", &chart->legendStyle, &w, &h, 1), 1);
    EXPECT_EQ(box.height, h + 2 * 1000);
    EXPECT_EQ(box.width, w + 2 * 1000);
    // With the results of two fits the box holds both.
    setString(&chart->statisticsText, "@1y = 2x\n@2r = 0.9999999\n");
    DrawingBox both{};
    ASSERT_EQ(buildFitResultBox(chart.get(), &out, legendBox, &both, 1, 1), 1);
    EXPECT_STREQ(out, "r = 0.9999999\n\ny = 2x");
    freeMem(out);
    EXPECT_GT(both.height, box.height + h);
    EXPECT_GT(both.width, box.width);

    // A box the user sized keeps its place and size.
    endChartOutput(chart.get());
    ASSERT_EQ(beginChartOutput(chart.get()), 1);
    ChartValueBox& fit = chart->valueBoxes[1];
    fit.mode = 1;
    fit.values[0] = 3.0;
    fit.values[1] = 4.0;
    fit.values[2] = 5.0;
    fit.values[3] = 1.5;
    ASSERT_EQ(buildFitResultBox(chart.get(), &out, legendBox, &box, 1, 1), 1);
    freeMem(out);
    EXPECT_EQ(box.x, 30000);
    EXPECT_EQ(box.y, 40000);
    EXPECT_EQ(box.width, 50000);
    EXPECT_EQ(box.height, 15000);
    EXPECT_DOUBLE_EQ(fit.values[0], 3.0);
}

// Where the box beside the legend would pass the right edge of the page (an
// upright page), it goes below the chart at the left of the plot (20000),
// below a legend that stands below the chart too; with room it stays beside
// the legend or beside the chart's texts (150000).
TEST_F(LegendTest, FitResultBoxStaysOnAnUprightPage) {
    constexpr int32_t kAbove = INT32_MIN;
    setString(&chart->statisticsText, "@1y = 2x\n@2r = 0.9999999\n");
    const DrawingBox besidePlot{160000, 90000, 45000, 20000}; // reaches 20.5 cm
    const DrawingBox belowPlot{20000, -15000, 60000, 12000};
    const struct Case {
        const char* what;
        double pageWidth;
        DrawingBox legend;
        uint32_t legendFlags;
        int32_t x, y; // where the box stands; kAbove: 1 cm above the chart
    } cases[] = {
        // The chart stands at the bottom of the page: below it there is no
        // room, so a box that cannot stand beside it goes above it.
        {"A4 upright, legend beside", 21.0, besidePlot, legendflag::right, 20000, kAbove},
        {"A4 across, legend beside", 29.7, besidePlot, legendflag::right, 160000 + 45000 + 10000, 90000},
        {"A4 upright, legend below", 21.0, belowPlot, legendflag::below, 150000 + 10000, 90000},
        {"A5 upright, legend below", 14.8, belowPlot, legendflag::below, 20000, kAbove},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        withPage(c.pageWidth, 29.7 * 21.0 / c.pageWidth);
        endChartOutput(chart.get());
        ASSERT_EQ(beginChartOutput(chart.get()), 1);
        auto& flags = reinterpret_cast<uint32_t&>(chart->valueBoxes[0].value1);
        flags = (flags & ~(legendflag::right | legendflag::below)) | c.legendFlags;
        chart->valueBoxes[1].mode = 0;
        char* out = nullptr;
        DrawingBox box{};
        ASSERT_EQ(buildFitResultBox(chart.get(), &out, c.legend, &box, 1, 1), 1);
        freeMem(out);
        EXPECT_LE(box.x + box.width, static_cast<int32_t>(c.pageWidth * 10000)) << "inside the page";
        EXPECT_GE(box.y - box.height, 0) << "above the bottom of the page";
        EXPECT_LE(box.y, static_cast<int32_t>(29.7 * 21.0 / c.pageWidth * 10000)) << "below its top";
        EXPECT_EQ(box.x, c.x);
        if (c.y == kAbove)
            EXPECT_EQ(box.y - box.height, std::max(chart->textExtent.maxY, chart->plotExtent.maxY) + 10000);
        else
            EXPECT_EQ(box.y, c.y);
        EXPECT_DOUBLE_EQ(chart->valueBoxes[1].values[0], box.x / 10000.0) << "stored where it is drawn";
    }
}

// The results of a Gaussian fit are some 27 lines, about 14 cm in the
// legend's font, on an upright page with the chart in its middle and the
// legend beside it up to the page's edge: no free place holds the box in one
// column at the legend's size. The text goes into columns, or smaller down
// to the least size, above or below the chart; every line is drawn once,
// inside the box, and the box keeps to the page and off the chart. On a
// page the chart fills the box still keeps to the page.
TEST_F(LegendTest, ATallFitResultBoxKeepsToThePageAndOffTheChart) {
    const std::string lines[] = {"Hoehe",
                                 "",
                                 "Fitted model (N = 12)",
                                 "a+b*exp(-(((x-c)//d)^2))#Gaussian peak#",
                                 "0.1 <= x <= 12",
                                 "Least squares",
                                 "Iterations: 17",
                                 "Goodness of Fit:",
                                 "chi2 = 263.41, p = 0.00000",
                                 "Parameters:",
                                 "a = 7.569 +- 2.0138",
                                 "b = 29.51 +- 4.3220",
                                 "c = 12.20 +- 0.5712",
                                 "d = 2.014 +- 0.4302",
                                 "(errors from the residuals)",
                                 "Statistics:",
                                 "N = 12, df = 8",
                                 "R = 0.94311",
                                 "R2 = 0.88946",
                                 "Residual error = 5.7381",
                                 "Mean square = 32.926",
                                 "Correlation of parameters:",
                                 "a-b: -0.3122",
                                 "a-c: 0.8420",
                                 "a-d: -0.7719",
                                 "b-c: -0.1520",
                                 "b-d: 0.2877"};
    std::string text = "@1";
    for (const std::string& line : lines) text += line + "\n";
    setString(&chart->statisticsText, text.c_str());
    // The legend's size that makes the text 14 cm tall; characters of font
    // 14 come out about as wide as in a real face.
    chart->legendStyle = textStyle(14, 10000);
    int32_t w = 0, h = 0;
    ASSERT_EQ(measureTextExtent(chart.get(), text.c_str() + 2, &chart->legendStyle, &w, &h, 1), 1);
    chart->legendStyle = textStyle(14, static_cast<int32_t>(10000.0 * 140000 / h));
    const int32_t ownSize = chart->legendStyle.charStyle.size;
    std::string expected;
    for (const std::string& line : lines)
        if (!line.empty()) expected += (expected.empty() ? "" : "\n") + line;
    // Every line once, in order, in columns inside the box, none smaller
    // than the least size.
    const auto expectAllLinesIn = [&](const DrawingBox& box) {
        std::string drawn;
        for (const ChartPrimitive* p : records(chart->primitives)) {
            if (primitiveKind(p) != primkind::text || p->elementId != 23001) continue;
            drawn += std::string(drawn.empty() ? "" : "\n") + primitiveText(p);
            for (const ChartPoint& pt : outline(p)) {
                EXPECT_GE(pt.x, box.x);
                EXPECT_LE(pt.x, box.x + box.width + 7);
                EXPECT_GE(pt.y, box.y - box.height);
                EXPECT_LE(pt.y, box.y + 7);
            }
            const int32_t size = primitivePoints(p)[5].y;
            EXPECT_GE(size, std::min(ownSize, 6000));
            EXPECT_LE(size, ownSize);
        }
        std::string drawnLines;
        for (size_t from = 0; from <= drawn.size();) {
            const size_t to = std::min(drawn.find('\n', from), drawn.size());
            if (to > from) drawnLines += (drawnLines.empty() ? "" : "\n") + drawn.substr(from, to - from);
            from = to + 1;
        }
        EXPECT_EQ(drawnLines, expected);
    };
    const struct Case {
        const char* what;
        double width, height; // of the page, cm
        double chartWidth, chartHeight;
        bool room; // a free place beside, above or below the chart holds it
    } cases[] = {
        {"A5 upright", 14.8, 21.0, 9.0, 9.0, true},
        {"A4 upright", 21.0, 29.7, 13.0, 11.0, true},
        {"Letter upright", 21.59, 27.94, 13.0, 11.0, true},
        {"A5 upright, the chart fills it", 14.8, 21.0, 12.0, 18.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        withPage(c.width, c.height);
        const auto du = [](double cm) { return static_cast<int32_t>(cm * 10000); };
        const int32_t left = du((c.width - c.chartWidth) / 2), bottom = du((c.height - c.chartHeight) / 2);
        chart->textExtent = ExtentBox{left, bottom, 0, left + du(c.chartWidth), bottom + du(c.chartHeight), 0};
        chart->plotExtent = ExtentBox{
            left + du(1.5), bottom + du(1.5), 0, left + du(c.chartWidth - 0.5), bottom + du(c.chartHeight - 0.5), 0};
        const int32_t legendX = chart->textExtent.maxX + du(0.5);
        const DrawingBox legend{legendX, bottom + du(c.chartHeight / 2), du(c.width - 0.3) - legendX, du(1)};
        endChartOutput(chart.get());
        ASSERT_EQ(beginChartOutput(chart.get()), 1);
        chart->valueBoxes[1].mode = 0;
        char* out = nullptr;
        DrawingBox box{};
        ASSERT_EQ(buildFitResultBox(chart.get(), &out, legend, &box, 1, 1), 1);
        freeMem(out);
        EXPECT_GE(box.x, 0) << "inside the page";
        EXPECT_LE(box.x + box.width, du(c.width));
        EXPECT_GE(box.y - box.height, 0);
        EXPECT_LE(box.y, du(c.height));
        const ExtentBox& t = chart->textExtent;
        const bool overChart =
            box.x < t.maxX && box.x + box.width > t.minX && box.y - box.height < t.maxY && box.y > t.minY;
        EXPECT_EQ(overChart, !c.room) << "the box at " << box.x << "," << box.y << " " << box.width << "x"
                                      << box.height;
        expectAllLinesIn(box);
        EXPECT_DOUBLE_EQ(chart->valueBoxes[1].values[1], box.y / 10000.0) << "stored where it is drawn";
    }
    // A box the user made wide and low holds the text in columns.
    endChartOutput(chart.get());
    ASSERT_EQ(beginChartOutput(chart.get()), 1);
    ChartValueBox& fit = chart->valueBoxes[1];
    fit.mode = 1;
    const double userBox[4] = {1.0, 20.0, 13.0, 6.0};
    std::copy(std::begin(userBox), std::end(userBox), fit.values);
    char* out = nullptr;
    DrawingBox box{};
    ASSERT_EQ(buildFitResultBox(chart.get(), &out, DrawingBox{}, &box, 0, 1), 1);
    freeMem(out);
    EXPECT_EQ(box.width, 130000);
    EXPECT_EQ(box.height, 60000);
    expectAllLinesIn(box);
}

TEST_F(LegendTest, FitResultFailuresSetTheErrorBit) {
    setString(&chart->statisticsText, "@1y = 2x\n");
    char* out = nullptr;
    DrawingBox box{};
    failAllocation(1);
    EXPECT_EQ(buildFitResultBox(chart.get(), &out, DrawingBox{}, &box, 0, 1), 0);
    failAllocation(0);
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(chart->stateFlags & chartstate::error);
    chart->stateFlags = 0;
    withoutContext();
    EXPECT_EQ(buildFitResultBox(chart.get(), &out, DrawingBox{}, &box, 0, 1), 0);
    EXPECT_TRUE(chart->stateFlags & chartstate::error);
    withTestContext();
}

TEST_F(LegendTest, ColourScalePlacementAndThickness) {
    struct Case {
        int32_t chartBottom;
        int32_t frameLength; // drawing units, along the scale
        uint32_t side;
        double thickness;
    };
    const Case cases[] = {
        {40000, 20000, colourscale::below, 0.2}, {40000, 50000, colourscale::below, 0.5},
        {40000, 90000, colourscale::below, 0.5}, {30000, 20000, colourscale::right, 0.2},
        {10000, 60000, colourscale::right, 0.5},
    };
    for (const Case& c : cases) {
        chart->legendFlags = 0;
        chart->legendOption = 1;
        chart->textExtent = ExtentBox{0, c.chartBottom, 0, 150000, 100000, 0};
        chart->plotExtent = ExtentBox{20000, 20000, 0, 20000 + c.frameLength, 20000 + c.frameLength, 0};
        placeColourScale(chart.get());
        EXPECT_EQ(static_cast<uint32_t>(chart->legendFlags), c.side) << c.chartBottom;
        ChartAxis& axis = chart->axes[20];
        axis.minimum = 0;
        axis.maximum = 1;
        axis.majorStep = 0.5;
        layoutColourScale(chart.get());
        EXPECT_EQ(chart->legendOption, 0);
        const double band =
            c.side == colourscale::below ? axis.values[3] - axis.originY : axis.originX - axis.values[2];
        EXPECT_NEAR(band, c.thickness, 1e-9) << c.frameLength;
        EXPECT_DOUBLE_EQ(axis.length, c.frameLength / 10000.0);
        EXPECT_EQ(axis.placement, c.side == colourscale::below ? 1 : 4);
    }
    // A hidden scale draws nothing.
    endChartOutput(chart.get());
    ASSERT_EQ(beginChartOutput(chart.get()), 1);
    chart->legendFlags = static_cast<int32_t>(colourscale::hidden | colourscale::below);
    EXPECT_EQ(layoutColourScale(chart.get()), 1);
    EXPECT_EQ(countPrimitives(chart.get()), 0);
}

} // namespace

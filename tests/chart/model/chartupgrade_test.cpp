// Records of versions 38 to 79, written item by item by
// tests/fixtures/chart/make_chart_records.py, and the fix-ups that bring them
// to the meaning of version 80.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "chart/model/chartcopy.h"
#include "chart/model/chartfile.h"
#include "chart/model/chartkindname.h"
#include "chart/model/chartstate.h"
#include "chart/model/chartstoreio.h"
#include "chart/model/chartupgrade.h"
#include "chartfixture.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"
#include "framework/base/ownedstring.h"
#include "framework/resources/reslib.h"
#include "recordio.h"
#include "resources/stringids.h"
#include "tests/support/messagebox_double.h"

namespace chartupgrade_test {

namespace {

// Reads old chart records through readChartBytes and checks the fields the fix-ups leave behind,
// then drives single steps such as numberDataSets and deriveStateFlags on charts built in memory.
// The fixture opens the resource library before a test compares resource strings, and keeps a
// default chart as the yardstick for fields that a record does not store. Charts are held in
// ChartPtr, so destroyChart runs on each of them when a test ends early. Several tests write the
// chart again and read it back, to show that the fix-ups of old versions do not touch a current
// record.
struct ChartDeleter {
    void operator()(Chart* chart) const { destroyChart(chart); }
};
using ChartPtr = std::unique_ptr<Chart, ChartDeleter>;

class ChartUpgradeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Being static, the library is opened for the first test that runs and later tests reuse
        // the result. The assertion below still runs for each of them, so a failed open stops them
        // all here.
        static const int16_t libraryOpen = openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB");
        ASSERT_EQ(libraryOpen, 1);
        clearShownMessages();
        defaults.reset(newDefaultChart());
    }

    // Reads a fixture followed by four more bytes and checks that the reader
    // took exactly the record.
    ChartPtr readFixture(const std::string& name) {
        Bytes bytes = readFixtureBytes(name);
        EXPECT_FALSE(bytes.empty()) << name;
        const long size = static_cast<long>(bytes.size());
        // With these bytes behind the record a reader that takes too much does not run into the
        // end of the data. It shows as a consumed count larger than size, for example size + 2
        // after one 16-bit item too many.
        bytes.insert(bytes.end(), {0xDE, 0xAD, 0xBE, 0xEF});
        // The record is read over a default chart, so a field that its version did not store keeps
        // the default value. The tests that compare with `defaults` rely on this.
        ChartPtr chart(newDefaultChart());
        long consumed = 0;
        EXPECT_EQ(readChartBytes(bytes, chart.get(), &consumed), 1) << name;
        EXPECT_EQ(consumed, size) << name;
        EXPECT_TRUE(shownMessages().empty()) << name;
        return chart;
    }

    ChartPtr defaults;
};

TEST_F(ChartUpgradeTest, EveryOldVersionReadsExactlyItsBytes) {
    for (const char* name : {"v38.rec", "v42.rec", "v45.rec", "v54.rec", "v55.rec", "v56.rec", "v57.rec", "v63.rec",
                             "v64.rec", "v65.rec", "v66.rec", "v67.rec", "v73.rec", "v75.rec", "v79.rec"}) {
        ChartPtr chart = readFixture(name);
        // The number is taken from the file name: name + 1 skips the "v" and stoi stops at the
        // dot, so "v38.rec" gives 38. The chart still carries the version of its record after the
        // fix-ups.
        EXPECT_EQ(chart->version, std::stoi(std::string(name + 1))) << name;
        EXPECT_STREQ(chart->titles[2].text, "Title 3") << name;
        // Texts from the titles, from a high curve slot and from the data store are spread over
        // the record, so an item read with the wrong width earlier on is likely to spoil one of
        // them.
        EXPECT_STREQ(chart->slots[32].legendText, "Curve 32") << name;
        EXPECT_EQ(chart->dataStore.rows, 2) << name;
        ASSERT_NE(chart->dataStore.columnNames, nullptr) << name;
        EXPECT_STREQ(chart->dataStore.columnNames[1], "column 1") << name;
        // Once read, the chart is stored in version 80 and reads back the same.
        const Bytes current = writeChartBytes(chart.get());
        ChartPtr again(newDefaultChart());
        ASSERT_EQ(readChartBytes(current, again.get()), 1) << name;
        // The two charts own different blocks and cannot be compared as structures, so their
        // written forms are compared instead; -1 means that no byte differs.
        EXPECT_EQ(firstDifference(writeChartBytes(again.get()), current), -1) << name;
    }
}

TEST_F(ChartUpgradeTest, Version63HasNoNameExtentsOrLayoutCountsAndTakesItsNameFromTheKind) {
    ChartPtr chart = readFixture("v63.rec");
    EXPECT_STREQ(chart->chartName, getResString(ids::analysis::kindBar));
    // The whole box is compared byte for byte with that of an untouched default chart, so a single
    // coordinate changed by the reader is enough to fail.
    EXPECT_EQ(std::memcmp(&chart->outputExtent, &defaults->outputExtent, sizeof(ExtentBox)), 0);
    EXPECT_EQ(std::memcmp(&chart->legendExtent, &defaults->legendExtent, sizeof(ExtentBox)), 0);
    EXPECT_EQ(chart->layoutCurveCount, defaults->layoutCurveCount);
    EXPECT_EQ(chart->legendFlags, defaults->legendFlags);
    // Before 65 the chains are unset; before 62 nothing changes the axis flags.
    EXPECT_EQ(chart->axes[0].chainPrevious, -1);
    EXPECT_EQ(chart->axes[0].flags & 0x4000, 0u);
}

TEST_F(ChartUpgradeTest, Version64KeepsItsStoredNameEvenAnEmptyOne) {
    ChartPtr chart = readFixture("v64.rec");
    // A null name and an empty name are different results here: the stored empty text must arrive
    // as a text of length zero, and must not be replaced by the name of the kind as in version 63.
    ASSERT_NE(chart->chartName, nullptr);
    EXPECT_STREQ(chart->chartName, "");
}

TEST_F(ChartUpgradeTest, Versions65And66StoreSevenLayoutCounts) {
    for (const char* name : {"v65.rec", "v66.rec"}) {
        ChartPtr chart = readFixture(name);
        EXPECT_EQ(chart->zInUse, 6) << name;
        // The value 7 that version 67 has for z2InUse is absent from these records, so the default
        // stays. The 8 must still land in layoutCurveCount; a reader that expected z2InUse here
        // would be one item out of step.
        EXPECT_EQ(chart->z2InUse, defaults->z2InUse) << name;
        EXPECT_EQ(chart->layoutCurveCount, 8) << name;
    }
    ChartPtr chart = readFixture("v67.rec");
    EXPECT_EQ(chart->z2InUse, 7);
    EXPECT_EQ(chart->layoutCurveCount, 8);
}

TEST_F(ChartUpgradeTest, Version45ShiftsColumnTypesAboveSix) {
    ChartPtr chart = readFixture("v45.rec");
    const ChartDataStore& store = chart->dataStore;
    ASSERT_EQ(store.columns, 3);
    // Row 0 of the cells holds the column types and counts columns from 1, while columnInfo counts
    // from 0. The type in cells[0][1] therefore belongs to columnInfo[0], and both places must
    // agree after the shift.
    EXPECT_EQ(store.cells[0][1], 8.0);
    EXPECT_EQ(store.cells[0][2], 6.0);
    EXPECT_EQ(store.cells[0][3], 1.0);
    EXPECT_EQ(store.columnInfo[0].columnKind, 8);
    EXPECT_EQ(store.columnInfo[1].columnKind, 6);
    // This 11 is also above six, but it stands in row 1, so the shift must stop at the type row.
    EXPECT_EQ(store.cells[1][1], 11.0); // values are not types
    // Data sets start at right Y (8) and Y (1) columns.
    EXPECT_EQ(store.columnInfo[0].dataSet, 1);
    EXPECT_EQ(store.columnInfo[1].dataSet, 1);
    EXPECT_EQ(store.columnInfo[2].dataSet, 2);
}

TEST_F(ChartUpgradeTest, Version54KeepsTheLastOfItsLinkNames) {
    const Bytes bytes = readFixtureBytes("v54-store.rec");
    MemoryStream memory(bytes);
    ChartFileContext ctx{};
    // The store is read without the chart around it, so the version and the byte count that steer
    // the reader are filled in by hand. A bytesLeft of 0 afterwards shows that the link names
    // which were dropped were still read past.
    ctx.stream = &memory.stream;
    ctx.version = 54;
    ctx.bytesLeft = static_cast<int64_t>(bytes.size());
    ChartDataStore store{};
    ASSERT_EQ(readDataStore(ctx, store, false), 1);
    EXPECT_EQ(ctx.bytesLeft, 0);
    ASSERT_EQ(store.linkCount, 1);
    EXPECT_STREQ(store.links[0].fileName, "third.qtf");
    EXPECT_EQ(store.links[0].lastLine, 2);
    // This store lives on the stack and belongs to no chart, so no ChartPtr releases its blocks.
    releaseDataStore(&store, 0);

    // The whole record: records before 55 name their link by the table.
    ChartPtr chart = readFixture("v54.rec");
    ASSERT_EQ(chart->dataStore.linkCount, 1);
    EXPECT_STREQ(chart->dataStore.links[0].fileName, getResString(ids::graph::defaultTableName));
    EXPECT_STREQ(chart->tableName, getResString(ids::graph::defaultTableName));
}

TEST_F(ChartUpgradeTest, FitsOfVersion55HaveTenEntriesAndOf56Eleven) {
    ChartPtr old = readFixture("v55.rec");
    ASSERT_NE(old->slots[0].fit, nullptr);
    EXPECT_EQ(old->slots[0].fit->coefficients[9], 9.5);
    // Ten entries fill the indices 0 to 9. Index 10 exists in the structure but not in a record of
    // version 55, so it must read as zero and not take the item that follows, which would also put
    // the errors out of step.
    EXPECT_EQ(old->slots[0].fit->coefficients[10], 0.0);
    EXPECT_EQ(old->slots[0].fit->errors[9], 0.09);
    EXPECT_EQ(old->slots[0].fit->tolerance, 0.00001);
    EXPECT_EQ(old->slots[0].fit->converged, 1);
    EXPECT_EQ(old->slots[1].fit, nullptr);
    EXPECT_EQ(old->slots[0].options6, 0x109u);

    ChartPtr chart = readFixture("v56.rec");
    ASSERT_NE(chart->slots[0].fit, nullptr);
    EXPECT_EQ(chart->slots[0].fit->coefficients[10], 10.5);
    EXPECT_EQ(chart->slots[0].fit->tolerance, 0.001);
    EXPECT_EQ(chart->slots[0].fit->converged, 0);
}

TEST_F(ChartUpgradeTest, Version79LineChartGetsLabelRoomAndVersion80DoesNot) {
    ChartPtr chart = readFixture("v79.rec");
    // Left axis: its largest of tick, minor tick and shown mark sizes (300);
    // right axis 60; the left axis's flag 0x4 shares its room.
    EXPECT_EQ(chart->margins[0], 100 - 60);
    EXPECT_EQ(chart->margins[1], 200 + 300);
    EXPECT_EQ(chart->margins[2], 300);
    EXPECT_EQ(chart->margins[5], 600 + 300);

    ChartPtr current(newDefaultChart());
    // The chart is now written as version 80 with the room already in its margins. If the fix-up
    // ran again on reading, margins[1] would grow from 500 to 800.
    ASSERT_EQ(readChartBytes(writeChartBytes(chart.get()), current.get()), 1);
    EXPECT_EQ(std::memcmp(current->margins, chart->margins, sizeof chart->margins), 0);
}

TEST_F(ChartUpgradeTest, Version38BuildsTheSpacingAxis) {
    ChartPtr chart = readFixture("v38.rec");
    const ChartAxis& n = chart->axes[5];
    EXPECT_EQ(n.placement, 4);
    EXPECT_EQ(n.minimum, 3.0);
    EXPECT_EQ(n.maximum, 11.0);
    EXPECT_EQ(n.majorStep, 2.0);
    EXPECT_EQ(n.values[5], 4.0);
    // The slots step from 4 by the major step 2: slot 1 gets 4, slot 2 gets 6, slot 4 gets 10.
    // Slot 5 would get 12, which is beyond the maximum of 11, and has the missing value instead.
    const double expected[] = {4.0, 6.0, 8.0, 10.0, kMissingValue};
    for (int slot = 1; slot <= 5; ++slot) EXPECT_EQ(chart->slots[slot].shapeValues[5], expected[slot - 1]) << slot;
    // The template curve is checked beside two slots because it is a separate member of the chart,
    // which a loop over the slots alone would leave without these values.
    for (const ChartCurve* curve : {&chart->templateCurve, &chart->slots[0], &chart->slots[32]}) {
        EXPECT_EQ(curve->shapeValues[10], 1.5);
        EXPECT_EQ(curve->shapeValues[8], 0.25);
        EXPECT_EQ(curve->shapeValues[9], 0.75);
        EXPECT_NE(curve->options5 & 0x800000, 0u);
        EXPECT_EQ(curve->curveValue, 77);
        EXPECT_EQ(curve->filter, nullptr);
    }
    EXPECT_EQ(chart->slots[0].defaultFeatures, 0x220u);
    EXPECT_EQ(chart->slots[0].allowedFeatures, 0x100A0u);
    EXPECT_EQ(chart->slots[32].allowedFeatures, 0x2B8u);
    EXPECT_EQ(chart->slots[3].valueLabels.decimals, 2);
}

class LinkNameTest : public ChartUpgradeTest {
protected:
    // The caller must not pass more names than the store has links, as the index is not checked.
    // An ASSERT that fails in here leaves this helper but not the test that called it.
    static void setLinks(Chart* chart, const char* table, std::initializer_list<const char*> names) {
        ASSERT_TRUE(setString(&chart->tableName, table));
        ChartDataStore& store = chart->dataStore;
        int16_t i = 0;
        for (const char* name : names) ASSERT_TRUE(setString(&store.links[i++].fileName, name));
    }
    static ChartPtr roundTrip(const Chart* chart) {
        ChartPtr read(newDefaultChart());
        EXPECT_EQ(readChartBytes(writeChartBytes(chart), read.get()), 1);
        return read;
    }
};

TEST_F(LinkNameTest, PlaceholderNamesOfLinksTakeTheTableName) {
    const char* a = getResString(ids::graph::placeholderNameA);
    const char* b = getResString(ids::graph::placeholderNameB);
    ChartPtr chart(newPopulatedChart(1));

    // The first link has a real name, so nothing is replaced: the placeholder in the second link
    // stays, even though it is a placeholder too.
    setLinks(chart.get(), b, {"a.qtf", a, b});
    ChartPtr read = roundTrip(chart.get());
    EXPECT_STREQ(read->dataStore.links[0].fileName, "a.qtf");
    EXPECT_STREQ(read->dataStore.links[1].fileName, a);

    setLinks(chart.get(), "/data/mine.qtf", {a, b, "c.qtf"});
    read = roundTrip(chart.get());
    EXPECT_STREQ(read->dataStore.links[0].fileName, "/data/mine.qtf");
    EXPECT_STREQ(read->dataStore.links[1].fileName, b); // only the first link

    setLinks(chart.get(), nullptr, {"a.qtf", "b.qtf", "c.qtf"});
    // The name is freed and set to null by hand to get a link without a name. The pointer must not
    // keep its old value, or the block would be released again with the chart.
    freeMem(chart->dataStore.links[2].fileName);
    chart->dataStore.links[2].fileName = nullptr;
    read = roundTrip(chart.get());
    const char* defaultName = getResString(ids::graph::defaultTableName);
    EXPECT_STREQ(read->tableName, defaultName);
    EXPECT_STREQ(read->dataStore.links[2].fileName, defaultName);
    EXPECT_STREQ(read->dataStore.links[0].fileName, "a.qtf");
}

TEST_F(ChartUpgradeTest, NumberDataSetsStartsASetAtEveryYColumn) {
    struct Case {
        int16_t kind;
        std::vector<double> types;
        std::vector<int16_t> before;
        std::vector<int16_t> after;
    };
    // In the first row the count starts at 0 and goes up at each type 1 or 8: the X column before
    // any Y stays 0, then 1, 1, the untyped column 0, 1, 2 and 3. A table chart ignores types and
    // counts its columns. In the damaged row 65537 is the telling value: cut to 16 bits it would
    // be 1 and pass for a Y column.
    const Case cases[] = {
        {chartKindLine, {2, 1, 4, 0, 2, 8, 1}, {0, 0, 0, 0, 0, 0, 0}, {0, 1, 1, 0, 1, 2, 3}},
        {chartKindLine, {2, 1, 1}, {5, 5, 5}, {5, 5, 5}}, // every set numbered: unchanged
        {chartKindLine, {0, 1}, {0, 4}, {0, 4}},          // an untyped column does not count
        {chartKindTable, {0, 0, 0}, {0, 7, 7}, {1, 2, 3}},
        // Codes of a damaged record that are no word name no type.
        {chartKindLine, {std::nan(""), 65537, -1e12, 1}, {0, 0, 0, 0}, {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        ChartPtr chart(newPopulatedChart(1));
        ChartDataStore& store = chart->dataStore;
        // The populated store gives up its blocks before the structure is overwritten, since the
        // assignment below would lose the pointers to them.
        releaseDataStore(&store, 0);
        store = ChartDataStore{};
        store.columns = static_cast<int32_t>(c.types.size());
        store.rows = 1;
        // Two rows are the type row and one data row, and the extra column is there because cells
        // count columns from 1. The columnInfo array counts from 0 and needs no extra entry.
        store.cells = static_cast<double**>(allocMatrix(2, store.columns + 1, sizeof(double)));
        store.columnInfo = static_cast<ChartColumnInfo*>(allocMem(store.columns * sizeof(ChartColumnInfo)));
        for (int32_t k = 0; k < store.columns; ++k) {
            store.cells[0][k + 1] = c.types[static_cast<size_t>(k)];
            store.columnInfo[k].dataSet = c.before[static_cast<size_t>(k)];
        }
        chart->kind = c.kind;
        numberDataSets(chart.get());
        for (int32_t k = 0; k < store.columns; ++k)
            EXPECT_EQ(store.columnInfo[k].dataSet, c.after[static_cast<size_t>(k)])
                << "kind " << c.kind << " column " << k + 1;
    }
}

// A record of today's version keeps the data set of each column, the index
// of its data link: the columns of a chart of one table stay in data set 0,
// where the column check of a later computation looks for them.
TEST_F(ChartUpgradeTest, TodaysRecordsKeepTheDataSetsOfTheirColumns) {
    for (const int16_t kind : {chartKindLine, chartKindTable}) {
        ChartPtr chart(newPopulatedChart(1));
        chart->kind = kind;
        ChartDataStore& store = chart->dataStore;
        ASSERT_GT(store.columns, 1);
        ASSERT_NE(store.columnInfo, nullptr);
        for (int32_t k = 0; k < store.columns; ++k) {
            // These are the types that numberDataSets would number 0, 1, 2 and so on when all sets
            // are 0. Zeros coming back from a line chart thus show that the reader left a current
            // record alone.
            store.cells[0][k + 1] = k == 0 ? 2 : 1; // X, then Y columns
            store.columnInfo[k].dataSet = 0;
        }
        const Bytes bytes = writeChartBytes(chart.get());
        ASSERT_FALSE(bytes.empty());
        ChartPtr back(newDefaultChart());
        long consumed = 0;
        ASSERT_EQ(readChartBytes(bytes, back.get(), &consumed), 1);
        ASSERT_EQ(back->dataStore.columns, store.columns);
        for (int32_t k = 0; k < store.columns; ++k)
            // Table charts number their columns one by one, as records
            // before data sets were stored do.
            EXPECT_EQ(back->dataStore.columnInfo[k].dataSet, kind == chartKindTable ? k + 1 : 0)
                << "kind " << kind << " column " << k + 1;
    }
}

TEST_F(ChartUpgradeTest, KindNamesAndTheDefaultChartName) {
    ChartPtr chart(newDefaultChart());
    struct Case {
        int16_t kind, subtype;
        StringId name;
    };
    for (const Case& c : {Case{chartKindAreaSurface, 6, ids::analysis::kindScatter3D},
                          Case{chartKindAreaSurface, 16, ids::analysis::kindMesh},
                          Case{chartKindSpecial, 11, ids::analysis::kindNotchedBoxes},
                          Case{chartKindPolar, 3, ids::analysis::kindPolar}}) {
        chart->kind = c.kind;
        chart->subtype = c.subtype;
        // The buffer starts with a known text, so a call that writes nothing cannot be mistaken
        // for one that found a name.
        char name[64] = "unchanged";
        EXPECT_EQ(getChartKindName(chart.get(), name, sizeof name), 1);
        EXPECT_STREQ(name, getResString(c.name));
    }
    // The special kinds are named after what their subtype draws.
    struct Named {
        int16_t subtype;
        const char* text;
    };
    for (const Named& n :
         {Named{1, "Star chart"}, Named{2, "Star chart"}, Named{3, "Bubble chart"}, Named{9, "Ternary chart"},
          Named{10, "Rose chart of axial data"}, Named{12, "Rose chart"}, Named{13, "FFT spectrum"},
          Named{15, "Maximum-entropy spectrum"}, Named{16, "Periodogram"}}) {
        chart->kind = chartKindSpecial;
        chart->subtype = n.subtype;
        char name[64] = "";
        getChartKindName(chart.get(), name, sizeof name);
        EXPECT_STREQ(name, n.text) << "subtype " << n.subtype;
    }
    chart->kind = chartKindAreaSurface;
    // For a subtype without a name the buffer must be left as it was, so callers have to give it a
    // usable text beforehand.
    chart->subtype = 17; // no name
    char name[64] = "unchanged";
    getChartKindName(chart.get(), name, sizeof name);
    EXPECT_STREQ(name, "unchanged");

    chart->kind = chartKindPie;
    // A leading "@" marks a name as a default one that may be replaced, and the new name carries
    // the mark again. "Mine" has no mark and is kept as the user's own.
    ASSERT_TRUE(setString(&chart->chartName, "@old"));
    ASSERT_EQ(setDefaultChartName(chart.get()), 1);
    EXPECT_EQ(std::string(chart->chartName), std::string("@") + getResString(ids::analysis::kindPie));
    ASSERT_TRUE(setString(&chart->chartName, "Mine"));
    setDefaultChartName(chart.get());
    EXPECT_STREQ(chart->chartName, "Mine");
}

TEST_F(ChartUpgradeTest, DerivedStateFlagsFollowKindAndSubtype) {
    struct Case {
        int16_t kind, subtype;
        uint32_t kindFlags, options6, expected;
    };
    // Two bits are derived, 0x40000000 and 0x08000000, and 0x48000000 is both. A line chart of
    // subtype 1 has both, but loses the first when the template curve has 0x8 in options6; subtype
    // 7 loses it through the subtype alone.
    const Case cases[] = {
        {chartKindLine, 1, 0, 0, 0x48000000},    {chartKindLine, 1, 0, 0x8, 0x08000000},
        {chartKindLine, 7, 0, 0, 0x08000000},    {chartKindBar, 14, 0, 0, 0x08000000},
        {chartKindBar, 2, 0, 0, 0x48000000},     {chartKindSpecial, 5, 0, 0, 0x48000000},
        {chartKindSpecial, 8, 0, 0, 0x08000000}, {chartKindSpecial, 9, 0, 0, 0},
        {chartKindLine2, 1, 0x1, 0, 0},          {chartKindPie, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        ChartPtr chart(newDefaultChart());
        chart->kind = c.kind;
        chart->subtype = c.subtype;
        chart->kindFlags = c.kindFlags;
        chart->templateCurve.options6 = c.options6;
        // Both derived bits are set beforehand, so a case that expects 0 proves that they are
        // cleared and not merely left unset. Bit 0x1 is not derived and must survive, hence the `|
        // 1` in the expectation.
        chart->stateFlags = 0x48000001;
        deriveStateFlags(chart.get());
        EXPECT_EQ(chart->stateFlags, c.expected | 1) << c.kind << "/" << c.subtype;
    }
}

} // namespace

} // namespace chartupgrade_test

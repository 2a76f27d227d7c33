// Chart records of versions 26 to 37, read from the fixtures that
// tests/fixtures/chart/legacy/make_legacy_records.py writes: refused versions,
// what each version stores, the conversion of kinds, lengths, styles, curves
// and axes, damaged counts and texts, and every cut point of the records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "chart/model/chartcopy.h"
#include "chart/model/chartfile.h"
#include "chart/model/legacychart.h"
#include "chartfixture.h"
#include "framework/base/memory.h"
#include "framework/resources/reslib.h"
#include "legacyreading.h"
#include "recordio.h"
#include "resources/stringids.h"
#include "tests/support/allocfail.h"
#include "tests/support/messagebox_double.h"

namespace {

// Legacy fixture records are read into default charts, and the converted fields are compared with
// values worked out by hand. Intact records go through the helper read(), which also demands that
// the whole record was consumed and no message was shown. Tests that expect a refusal, prepare the
// chart first or make allocations fail call readChartBytes themselves. The messages and debug
// lines recorded by the test doubles are shared state, so SetUp clears them before each test. Many
// expected lengths are an old length times 1.0854701, rounded where the field is a whole number.
Bytes legacyFixture(const std::string& name) { return readFixtureBytes("legacy/" + name + ".rec"); }

constexpr ColourRecord kWhite{255, 255, 255, 0};

class LegacyChartTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The static local opens the library once for the whole run. Later tests, including the
        // cut tests that inherit this SetUp, only check the remembered result, so a failed first
        // open fails them too.
        static const int16_t libraryOpen = openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB");
        ASSERT_EQ(libraryOpen, 1);
        clearShownMessages();
        clearDebugLines();
    }
    // Runs even when an ASSERT ends a test early, so memory operations put in place during one
    // test do not outlast it.
    void TearDown() override { setMemoryOps(nullptr); }

    // Reads a fixture into a fresh chart and checks that the whole record was taken.
    ChartPtr read(const std::string& name) {
        const Bytes bytes = legacyFixture(name);
        // A missing or truncated fixture shows up here by name. The checks in this helper are
        // EXPECTs, so the chart is returned even after a failure, and the caller's own checks may
        // then fail as a consequence.
        EXPECT_GT(bytes.size(), 1000u) << name;
        ChartPtr chart(newDefaultChart());
        long consumed = 0;
        EXPECT_EQ(readChartBytes(bytes, chart.get(), &consumed), 1) << name;
        // A field read with the wrong width can still end in a successful return; comparing the
        // consumed length with the record's size catches that.
        EXPECT_EQ(consumed, static_cast<long>(bytes.size())) << name;
        EXPECT_TRUE(shownMessages().empty()) << name;
        return chart;
    }
};

// Builds the shortest record that reaches the version check. The version is stored high byte
// first: 25 gives 00 19, then two zero bytes for the font table, then 64 zeros, 68 bytes in all;
// 11 has no font table and gives 66. The zero tail keeps the refusal from being a mere end of
// data.
Bytes versionOnly(int16_t version) {
    Bytes bytes = {static_cast<uint8_t>(static_cast<uint16_t>(version) >> 8), static_cast<uint8_t>(version & 0xFF)};
    if (version >= 20) bytes.insert(bytes.end(), {0, 0}); // an empty font table
    bytes.resize(bytes.size() + 64, 0);
    return bytes;
}

TEST_F(LegacyChartTest, VersionsThatAreNotReadAreRefusedWithTheirMessageAndTheVersion) {
    struct Case {
        int16_t version;
        StringId message;
    };
    const Case cases[] = {
        {0, ids::analysis::chartVersionTooOld},   {11, ids::analysis::chartVersionTooOld},
        {17, ids::analysis::chartVersionUnknown}, {22, ids::analysis::chartVersionUnknown},
        {23, ids::analysis::chartVersionUnknown}, {24, ids::analysis::chartVersionUnknown},
        {25, ids::analysis::chartVersionUnknown},
    };
    for (const Case& c : cases) {
        clearShownMessages();
        ChartPtr chart(newDefaultChart());
        EXPECT_EQ(readChartBytes(versionOnly(c.version), chart.get()), 0) << c.version;
        // Must be an ASSERT, because the next lines index the first message and its first
        // argument.
        ASSERT_FALSE(shownMessages().empty()) << c.version;
        EXPECT_EQ(shownMessages()[0].id, c.message) << c.version;
        ASSERT_EQ(shownMessages()[0].args.size(), 1u) << c.version;
        EXPECT_EQ(shownMessages()[0].args[0], std::to_string(c.version));
    }
}

TEST_F(LegacyChartTest, RecordsBefore33HoldNoCurveCount) {
    // These records supply no count, so the chart must end with 32; from version 33 on the stored
    // number is taken.
    for (const char* name : {"legacy-v26", "legacy-v28", "legacy-v30", "legacy-v32"})
        EXPECT_EQ(read(name)->curveCount, 32) << name;
    EXPECT_EQ(read("legacy-v33")->curveCount, 7);
    EXPECT_EQ(read("legacy-v37")->curveCount, 5);
}

TEST_F(LegacyChartTest, ChartKindsAndSubtypesAreRenumbered) {
    struct Case {
        const char* name;
        int16_t kind, subtype;
        uint32_t kindFlag;
    };
    const Case cases[] = {
        {"legacy-v26", 1, 1, 0x8000},    {"legacy-v28", 2, 2, 0x10000},    {"legacy-v32", 2, 13, 0x10000},
        {"legacy-v36", 4, 9, 0x8 | 0x1}, {"legacy-v37", 4, 11, 0x8 | 0x1}, {"legacy-kind1-sub4", 12, 1, 0x8000},
        {"legacy-table", 5, 1, 0x200},
    };
    for (const Case& c : cases) {
        ChartPtr chart = read(c.name);
        EXPECT_EQ(chart->kind, c.kind) << c.name;
        EXPECT_EQ(chart->subtype, c.subtype) << c.name;
        // Masking with the expected bits allows other kind bits beside them. Comparing with the
        // mask, not with zero, makes 0x8 | 0x1 demand both bits; a test for non-zero would accept
        // either one.
        EXPECT_EQ(chart->kindFlags & c.kindFlag, c.kindFlag) << c.name;
    }
    // Kind 2 subtype 2 stacks its bars from the front.
    EXPECT_TRUE(read("legacy-v28")->stateFlags & 0x8);
}

TEST_F(LegacyChartTest, TemplateLabelsOfOldKind9ComeFromTheHeaderUntilVersion36) {
    // Both fixtures come out as kind 4, so they show where the version divides them: version 36
    // gets its label size, font and suffix from the header, version 37 keeps the template's own
    // size 8000 and suffix "pcs".
    ChartPtr v36 = read("legacy-v36");
    EXPECT_EQ(v36->templateCurve.valueLabels.style.charStyle.size, 24000);
    EXPECT_EQ(v36->templateCurve.valueLabels.style.charStyle.font, 5);
    ASSERT_NE(v36->templateCurve.valueLabels.suffix, nullptr);
    EXPECT_STREQ(v36->templateCurve.valueLabels.suffix, "Left title");
    ChartPtr v37 = read("legacy-v37");
    EXPECT_EQ(v37->templateCurve.valueLabels.style.charStyle.size, 8000);
    ASSERT_NE(v37->templateCurve.valueLabels.suffix, nullptr);
    EXPECT_STREQ(v37->templateCurve.valueLabels.suffix, "pcs");
}

TEST_F(LegacyChartTest, LengthsViewAndColumnTypesAreConverted) {
    ChartPtr chart = read("legacy-v30");
    EXPECT_EQ(chart->margins[0], 109); // 100 old units
    EXPECT_EQ(chart->margins[5], 651); // 600 x 1.0854701 = 651.28
    // View lengths are scaled but stay fractional, unlike the margins, where 108.547 becomes 109.
    // Not every view value is a length: set2[0] and set1[3] are expected unscaled, as is the x of
    // a place below.
    EXPECT_NEAR(chart->view.set1[0], 108.54701, 1e-9);
    EXPECT_DOUBLE_EQ(chart->view.set2[0], 100.0);
    EXPECT_NEAR(chart->view.extents[2], 30.0 * 1.0854701, 1e-9);
    EXPECT_DOUBLE_EQ(chart->view.set1[3], 0.5);
    ASSERT_EQ(chart->placeCount, 1);
    EXPECT_EQ(chart->placeOffsets[0][0], 109);
    EXPECT_EQ(chart->placeOffsets[0][1], -54); // -50 x 1.0854701, halves away from zero
    EXPECT_DOUBLE_EQ(chart->places[0].x, 1.5);

    ChartPtr types = read("legacy-v33");
    ASSERT_NE(types->dataStore.cells, nullptr);
    // Row 0 of the cells holds the column types, so values start at row 1. Cells and names count
    // columns from 1, but columnInfo counts from 0: columnInfo[0] belongs to column 1.
    EXPECT_DOUBLE_EQ(types->dataStore.cells[0][1], 8.0);
    EXPECT_DOUBLE_EQ(types->dataStore.cells[0][2], 13.0);
    EXPECT_DOUBLE_EQ(types->dataStore.cells[2][1], 21.0);
    EXPECT_STREQ(types->dataStore.rowNames[3], "row 3");
    EXPECT_STREQ(types->dataStore.columnNames[2], "col 2");
    EXPECT_EQ(types->dataStore.columnInfo[0].columnKind, 8); // attribute 7 moves up by one
}

TEST_F(LegacyChartTest, TableNameOrTheDefaultNamesTheLink) {
    ChartPtr named = read("legacy-v32");
    // Either way exactly one link must exist; only the source of its name differs. The default
    // name is a resource string, so this test relies on the library opened in SetUp.
    ASSERT_EQ(named->dataStore.linkCount, 1);
    EXPECT_STREQ(named->dataStore.links[0].fileName, "Measurements");
    ChartPtr unnamed = read("legacy-v33");
    ASSERT_EQ(unnamed->dataStore.linkCount, 1);
    EXPECT_STREQ(unnamed->dataStore.links[0].fileName, getResString(ids::graph::defaultTableName));
}

TEST_F(LegacyChartTest, LegendOfThreePointsOrLessLosesItsTitleBit) {
    for (auto [name, kept] : {std::pair{"legacy-v32", false}, std::pair{"legacy-v33", true}}) {
        const Bytes bytes = legacyFixture(name);
        ChartPtr chart(newDefaultChart());
        // Set before the read, so that a missing bit afterwards means the read removed it and not
        // that a default chart lacks it. The helper read() makes its own chart and leaves no room
        // for this.
        chart->legendStyle.flags |= 0x2;
        ASSERT_EQ(readChartBytes(bytes, chart.get()), 1);
        EXPECT_EQ((chart->legendStyle.flags & 0x2) != 0, kept) << name;
        EXPECT_EQ(chart->legendStyle.charStyle.lineSpacing, 0) << name;
    }
}

TEST_F(LegacyChartTest, SpacingAxisStartsAtTheFirstWholeStep) {
    ChartPtr fraction = read("legacy-v36"); // minimum 2.5, step 1
    EXPECT_EQ(fraction->axes[5].placement, 4);
    // The minimum 2.5 is rounded up to the next multiple of the step, 3.0. A minimum already on a
    // step, 2.0 below, must stay and not move on to 3.0.
    EXPECT_DOUBLE_EQ(fraction->axes[5].values[5], 3.0);
    ChartPtr whole = read("legacy-v37"); // minimum 2.0
    EXPECT_DOUBLE_EQ(whole->axes[5].values[5], 2.0);
}

TEST_F(LegacyChartTest, AxesTakeTransformsOffsetsAndMarks) {
    ChartPtr chart = read("legacy-v37");
    const ChartAxis& log = chart->axes[1];
    EXPECT_EQ(log.scaleTransform, 3);
    EXPECT_TRUE(log.flags & 0x80000);
    EXPECT_FALSE(log.flags & 0x8);
    EXPECT_DOUBLE_EQ(log.majorStep, 1.0);
    EXPECT_EQ(chart->axes[2].scaleTransform, 0);

    // offsets[2] from the successor's A33 and A34 (100 n + 33, 100 n + 34).
    EXPECT_EQ(chart->axes[0].offsets[2][0], static_cast<int32_t>(std::lround(133 * 1.0854701)));
    // With n = 1 for the second axis, 134 x 1.0854701 = 145.45, which rounds to 145. Axis 0 thus
    // takes this pair from axis 1, while offsets[0] comes from its own value 29: 31.48, rounded to
    // 31.
    EXPECT_EQ(chart->axes[0].offsets[2][1], static_cast<int32_t>(std::lround(134 * 1.0854701)));
    EXPECT_EQ(chart->axes[0].offsets[0][0], static_cast<int32_t>(std::lround(29 * 1.0854701)));
    // Axis 20 takes no successor's pair, so its offsets[2] must be zero and not whatever follows
    // in the record.
    EXPECT_EQ(chart->axes[20].offsets[2][0], 0);
    EXPECT_EQ(chart->axes[20].offsets[2][1], 0);
    EXPECT_EQ(chart->axes[20].offsets[8][0], chart->axes[20].offsets[0][0]);

    EXPECT_EQ(log.marks[0].kind, 1);
    EXPECT_DOUBLE_EQ(log.marks[0].position, 4.5);
    // Marks that are not in use must be fully reset, position included, hence the exact comparison
    // with 0.0.
    for (const AxisMark& mark : {chart->axes[0].marks[0], log.marks[1], log.marks[2]}) {
        EXPECT_EQ(mark.kind, 0);
        EXPECT_EQ(mark.position, 0.0);
    }
    ASSERT_NE(chart->axes[0].titleText, nullptr);
    EXPECT_STREQ(chart->axes[0].titleText, "Axis 1");
}

TEST_F(LegacyChartTest, MarkersAndFeaturesOfTheCurves) {
    ChartPtr chart = read("legacy-v37");
    // Entry 1 of the marker array (2, hollow) serves the template, slot 0 and slot 1.
    for (const ChartCurve* curve : {&chart->templateCurve, &chart->slots[0], &chart->slots[1], &chart->slots[3]}) {
        EXPECT_EQ(curve->fill1.colour, kWhite);
    }
    EXPECT_EQ(chart->slots[1].styleWord, 4);
    EXPECT_FALSE(chart->slots[2].fill1.colour == kWhite); // 3: filled
    // Slots 2 and 3 end with the same style word 5, so only the fill colour separates the filled
    // marker from the hollow one, whose fill is white.
    EXPECT_EQ(chart->slots[2].styleWord, 5);
    EXPECT_EQ(chart->slots[3].styleWord, 5);
    EXPECT_EQ(chart->slots[2].fill1.colour.red, 2);

    // Kind bits 0x8 and 0x1: every curve, slot 32 too.
    EXPECT_EQ(chart->templateCurve.defaultFeatures, 0u);
    EXPECT_EQ(chart->templateCurve.allowedFeatures, 0x10080u);
    for (const ChartCurve& slot : chart->slots) {
        EXPECT_EQ(slot.defaultFeatures, 0u);
        EXPECT_EQ(slot.allowedFeatures, 0x10080u);
    }
    // Without kind bit 0x8 the stored words pass with bit 11 dropped.
    ChartPtr plain = read("legacy-v26");
    // Bit 11 is 0x800: a stored 0x0801 would come out as 0x0001, and the exact comparison fails if
    // the bit is left in.
    EXPECT_EQ(plain->slots[3].defaultFeatures, 0x0001u);
}

TEST_F(LegacyChartTest, TableChartsAndMatrixBlocks) {
    ChartPtr table = read("legacy-table");
    ASSERT_NE(table->dataStore.textCells, nullptr);
    EXPECT_EQ(table->dataStore.cells, nullptr);
    // An empty text cell is an allocated empty string, not null. Matrix titles differ: yTitle
    // below is expected to be null.
    ASSERT_NE(table->dataStore.textCells[1][1], nullptr);
    EXPECT_STREQ(table->dataStore.textCells[1][1], "");
    EXPECT_STREQ(table->dataStore.textCells[2][1], "r2c1");
    EXPECT_EQ(table->valueMatrix.cells, nullptr);

    ChartPtr none = read("legacy-nomatrix");
    EXPECT_EQ(none->valueMatrix.cells, nullptr);

    ChartPtr matrix = read("legacy-v26");
    ASSERT_NE(matrix->valueMatrix.cells, nullptr);
    EXPECT_EQ(matrix->valueMatrix.rows, 1);
    EXPECT_EQ(matrix->valueMatrix.columns, 2);
    EXPECT_DOUBLE_EQ(matrix->valueMatrix.cells[1][2], 1.2);
    EXPECT_STREQ(matrix->valueMatrix.xTitle, "X title");
    EXPECT_EQ(matrix->valueMatrix.yTitle, nullptr);
    EXPECT_STREQ(matrix->valueMatrix.zTitle, "Z title");
}

TEST_F(LegacyChartTest, TextsLongerThanTheirFieldsAreCut) {
    ChartPtr chart = read("legacy-longtexts");
    EXPECT_EQ(std::strlen(chart->slots[4].sourceName), 161u);
    // Comparing the content as well shows that the beginning of the text is kept, not just that
    // the length fits.
    EXPECT_EQ(std::string(chart->slots[4].sourceName), std::string(161, 'N'));
    EXPECT_EQ(std::strlen(chart->dataStore.columnInfo[0].displayFormat), 37u);
}

TEST_F(LegacyChartTest, DamagedCountsAreRefused) {
    struct Case {
        const char* name;
        bool outOfMemoryFirst; // a data block without rows or columns
    };
    const Case cases[] = {
        {"damaged-norows", true},          {"damaged-nocolumns", true},     {"damaged-manyrows", false},
        {"damaged-manycolumns", false},    {"damaged-negativerows", false}, {"damaged-places", false},
        {"damaged-negativeplaces", false}, {"damaged-titlelength", false},  {"damaged-negativetitle", false},
    };
    for (const Case& c : cases) {
        const Bytes bytes = legacyFixture(c.name);
        // An empty fixture would also fail to read, and the test would then pass for the wrong
        // reason.
        ASSERT_FALSE(bytes.empty()) << c.name;
        expectDamagedRecord(bytes, c.outOfMemoryFirst, c.name);
    }
}

// Each fixture's cut points in two parts of about the same cost.
constexpr int kLegacyCutParts = 2;

class LegacyCutTest : public LegacyChartTest, public ::testing::WithParamInterface<std::tuple<const char*, int>> {};

TEST_P(LegacyCutTest, EveryCutPointFailsCleanly) {
    const auto [name, part] = GetParam();
    expectEveryCutFails(legacyFixture(name), name, nullptr, part, kLegacyCutParts);
}

// Eleven fixtures times two parts give 22 tests. The range uses the same constant that the test
// passes as the number of parts; if they differed, some cut points would go untested or parts
// would be asked for that do not exist.
INSTANTIATE_TEST_SUITE_P(Fixtures, LegacyCutTest,
                         ::testing::Combine(::testing::Values("legacy-v26", "legacy-v28", "legacy-v30", "legacy-v32",
                                                              "legacy-v33", "legacy-v36", "legacy-v37",
                                                              "legacy-kind1-sub4", "legacy-table", "legacy-nomatrix",
                                                              "legacy-longtexts"),
                                            ::testing::Range(0, kLegacyCutParts)),
                         fixturePartTestName);

TEST_F(LegacyChartTest, AFailedConversionGivesUpTheChart) {
    // Each allocation of the conversion in turn fails; the read fails with
    // the debug line and the chart can still be released.
    const Bytes bytes = legacyFixture("legacy-v37");
    int failures = 0;
    // The loop normally ends at the break, when n lies beyond the last allocation of the read and
    // nothing fails any more.
    for (int32_t n = 1; n < 2000; ++n) {
        clearShownMessages();
        clearDebugLines();
        // Created before the failure is armed, so that n counts the allocations of the read and
        // not those of the default chart.
        ChartPtr chart(newDefaultChart());
        failAllocation(n);
        const int ok = readChartBytes(bytes, chart.get());
        const bool failed = allocationFailed();
        // Disarmed before the checks below allocate and before the chart is released; the outcome
        // is fetched first.
        failAllocation(0);
        if (!failed) {
            EXPECT_EQ(ok, 1) << n;
            break;
        }
        if (ok) continue; // an allocation that may fail without harm
        ++failures;
        const std::vector<std::string> lines = shownDebugLines();
        const bool debugLine =
            std::find(lines.begin(), lines.end(), "Fehler in rpres version40ToVersion41") != lines.end();
        EXPECT_TRUE(debugLine || !shownMessageIds().empty()) << n;
    }
    // If the failures were never triggered, the first round would read successfully and break, and
    // every other check would pass; this count exposes that.
    EXPECT_GT(failures, 10);
}

} // namespace

// Chart records of versions 12 to 21, read from the fixtures that
// tests/fixtures/chart/legacy/make_old_records.py writes: what these
// versions store, their fonts, kinds and messages, the measured titles, the
// widened bottom axis, damaged counts, texts longer than their fields and
// every cut point of the records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "chart/model/chartcopy.h"
#include "chart/model/chartfile.h"
#include "chart/model/legacychart.h"
#include "chartfixture.h"
#include "framework/base/colour.h"
#include "framework/resources/reslib.h"
#include "graphics/fontman.h"
#include "oldchartcontext.h"
#include "legacyreading.h"
#include "recordio.h"
#include "resources/stringids.h"
#include "tests/support/messagebox_double.h"

namespace {

Bytes oldFixture(const std::string& name) { return readFixtureBytes("legacy/" + name + ".rec"); }

ColourRecord colourOf(uint8_t r, uint8_t g, uint8_t b) {
    const uint8_t bytes[4] = {r, g, b, 0};
    ColourRecord colour{};
    unpackColour(&colour, bytes);
    return colour;
}

class OldChartTest : public ::testing::Test {
protected:
    void SetUp() override {
        static const int16_t libraryOpen = openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB");
        ASSERT_EQ(libraryOpen, 1);
        context = std::make_unique<OldChartContext>();
        clearShownMessages();
    }
    void TearDown() override { context.reset(); }

    // Reads a fixture into a fresh chart shown in the test's window and
    // checks that the whole record was taken.
    ChartPtr read(const std::string& name) {
        const Bytes bytes = oldFixture(name);
        EXPECT_GT(bytes.size(), 1000u) << name;
        ChartPtr chart(newDefaultChart());
        chart->owner = &context->window;
        long consumed = 0;
        EXPECT_EQ(readChartBytes(bytes, chart.get(), &consumed), 1) << name;
        EXPECT_EQ(consumed, static_cast<long>(bytes.size())) << name;
        chart->owner = nullptr;
        return chart;
    }

    std::unique_ptr<OldChartContext> context;
};

TEST_F(OldChartTest, OldVersionsAreReadWithTheirKindMessages) {
    struct Case {
        const char* name;
        std::vector<StringId> shown;
    };
    const Case cases[] = {
        {"legacy-v12", {}},
        // Kind 1 subtype 10 of version 13 became kind 6 before the conversion.
        {"legacy-v13", {}},
        {"legacy-v16", {ids::analysis::oldChartKindConverted}},
        {"legacy-v19", {}},
        {"legacy-v20", {ids::analysis::oldChartSubtypeConverted}},
        {"legacy-v21", {}},
        {"legacy-v20-table", {}},
        {"legacy-v21-longtexts", {}},
    };
    for (const Case& c : cases) {
        clearShownMessages();
        read(c.name);
        EXPECT_EQ(shownMessageIds(), c.shown) << c.name;
    }
}

TEST_F(OldChartTest, Version12StoresCurveEntriesUpTo16) {
    ChartPtr chart = read("legacy-v12");
    // Colour array 2 holds (i, 100, 200) at entry i, array 2 is 3 everywhere.
    EXPECT_EQ(chart->slots[16].fill1.colour, colourOf(16, 100, 200));
    EXPECT_EQ(chart->slots[16].styleValue, 300);
    for (int i : {17, 32}) {
        EXPECT_EQ(chart->slots[i].fill1.colour, colourOf(0, 0, 0)) << i;
        EXPECT_EQ(chart->slots[i].styleValue, 0) << i;
    }
    // Template, slot 0 and slot 1 all take entry 1.
    for (const ChartCurve* curve : {&chart->templateCurve, &chart->slots[0], &chart->slots[1]})
        EXPECT_EQ(curve->fill1.colour, colourOf(1, 100, 200));
    EXPECT_EQ(chart->templateCurve.styleValue, 3);
    // The template's items are spread over every slot, its fit block too.
    for (int i : {0, 5, 32}) {
        EXPECT_STREQ(chart->slots[i].sourceName, "Template") << i;
        EXPECT_DOUBLE_EQ(chart->slots[i].shapeValues[1], 16.0) << i;
    }
}

std::string faceOf(int16_t font) {
    char name[40] = "";
    getFontName(font, name, nullptr);
    return name;
}

TEST_F(OldChartTest, FontsAreOldNumbersBeforeVersion20AndTableIndexesAfter) {
    ChartPtr old = read("legacy-v19");
    // Old numbers 14, 1004 and 1006: a Times face, Helvetica italic and bold
    // italic, here their faces of the set-up.
    const char* oldFaces[3] = {"Nimbus Roman Regular", "Nimbus Sans Italic", "Nimbus Sans Bold Italic"};
    for (int t = 0; t < 3; ++t) EXPECT_EQ(faceOf(old->titles[t].style.charStyle.font), oldFaces[t]) << t;
    EXPECT_EQ(old->titles[0].style.charStyle.size, 20000);
    EXPECT_EQ(old->titles[2].style.charStyle.size, 12000);
    // Kind 9 labels take the header's font (1006) and size (24 points).
    EXPECT_EQ(faceOf(old->templateCurve.valueLabels.style.charStyle.font), "Nimbus Sans Bold Italic");
    EXPECT_EQ(old->templateCurve.valueLabels.style.charStyle.size, 24000);
    ASSERT_NE(old->templateCurve.valueLabels.suffix, nullptr);
    EXPECT_STREQ(old->templateCurve.valueLabels.suffix, "pcs");
    // Other kinds take the default text font (1013: Times bold) for their labels.
    ChartPtr other = read("legacy-v16");
    EXPECT_EQ(faceOf(other->templateCurve.valueLabels.style.charStyle.font), "Nimbus Roman Bold");
    EXPECT_EQ(other->templateCurve.valueLabels.style.charStyle.size, 10000);

    // Version 20 names the faces of its font table, entries 0, 1 and 2.
    ChartPtr indexed = read("legacy-v20");
    const char* faces[3] = {"Nimbus Mono PS Regular", "Nimbus Roman Regular", "Nimbus Sans Bold"};
    for (int t = 0; t < 3; ++t) EXPECT_EQ(faceOf(indexed->titles[t].style.charStyle.font), faces[t]) << t;
}

TEST_F(OldChartTest, TitlesAreMeasuredInTheWindowsContext) {
    ChartPtr chart = read("legacy-v12");
    EXPECT_GT(context->viewContextsAsked, 0);
    // "Main" in 20 points, no second title, "Third" in 12 points.
    const FixedPlace* places = chart->fixedPlaces;
    EXPECT_EQ(places[0].flags, 1);
    EXPECT_EQ(places[1].flags, 0);
    EXPECT_EQ(places[2].flags, 1);
    EXPECT_GT(places[0].values[2], 0.0);
    EXPECT_GT(places[0].values[3], places[2].values[3]); // the larger font is higher
    EXPECT_DOUBLE_EQ(places[0].values[0], 0.5);
    // A title of 159 characters is wider than one of four.
    ChartPtr longer = read("legacy-v21-longtexts");
    EXPECT_GT(longer->fixedPlaces[0].values[2], 10 * places[0].values[2]);
}

TEST_F(OldChartTest, WithoutAnyContextTheTitlesCannotBeMeasured) {
    context.reset();
    Vgc* saved = defaultScreenVgc;
    defaultScreenVgc = nullptr;
    ChartPtr chart(newDefaultChart());
    EXPECT_EQ(readChartBytes(oldFixture("legacy-v12"), chart.get()), 0);
    defaultScreenVgc = saved;
    const std::vector<StringId> expected = {ids::graph::fileDamaged, ids::graph::fileDamaged};
    EXPECT_EQ(shownMessageIds(), expected);
    // A record without titles needs no context.
    clearShownMessages();
    ChartPtr untitled(newDefaultChart());
    EXPECT_EQ(readChartBytes(oldFixture("legacy-v13"), untitled.get()), 1);
}

TEST_F(OldChartTest, BarChartsWidenTheirBottomAxis) {
    ChartPtr chart = read("legacy-v21");
    const ChartAxis& x = chart->axes[0];
    // Limits 1 to 4 (d = 3) of length 10: e = 10/3; two value columns
    // halved give f = 1 ... the bar share W = 0.6.
    const double e = 10.0 / 3;
    EXPECT_NEAR(x.length, 10.0 + e, 1e-9);
    EXPECT_NEAR(x.originX, 1.0 - (0.4 * e + 0.6 * e / 2) / 2, 1e-9);
    EXPECT_DOUBLE_EQ(chart->axes[3].originX, x.originX);
    EXPECT_DOUBLE_EQ(x.minimum, 0.5);
    EXPECT_DOUBLE_EQ(x.maximum, 4.5);
}

TEST_F(OldChartTest, OptionFlagsAreRebuiltFromKindAndSubtype) {
    // These versions store no option flags: kind 1 subtype 1 sets flags 1,
    // 20 and 19 (labels 0x400, markers 0x100); kind 2 subtype 9 sets flags
    // 10 and 19 (0x10, 0x100). Every slot takes them.
    struct Case {
        const char* name;
        uint32_t set, clear;
    };
    const Case cases[] = {
        {"legacy-v12", 0x400 | 0x100, 0x10},
        {"legacy-v21", 0x10 | 0x100, 0x400},
    };
    for (const Case& c : cases) {
        ChartPtr chart = read(c.name);
        for (int i : {0, 1, 17, 32}) {
            EXPECT_EQ(chart->slots[i].options & c.set, c.set) << c.name << " slot " << i;
            EXPECT_EQ(chart->slots[i].options & c.clear, 0u) << c.name << " slot " << i;
        }
    }
}

TEST_F(OldChartTest, DeviationColumnsLendTheirColours) {
    // Kind 7 with one value column (type 7) and one deviation column (type
    // 10): curve 1 takes the line of entry 2.
    ChartPtr chart = read("legacy-v16");
    EXPECT_EQ(chart->slots[1].line3.colour, colourOf(2, 100, 200));
    EXPECT_EQ(chart->slots[1].line2.colour, colourOf(1, 100, 200));
}

TEST_F(OldChartTest, OldKindsAreRenumbered) {
    ChartPtr v13 = read("legacy-v13");
    ChartPtr v20 = read("legacy-v20");
    // Version 13 reads kind 1 subtype 10 as kind 6 subtype 2, version 20 keeps it.
    EXPECT_NE(v13->kind, v20->kind);
    EXPECT_EQ(v13->kind, 6);
    EXPECT_EQ(v13->subtype, 2);
}

TEST_F(OldChartTest, TablesAndMatricesOfTheOldestLayout) {
    ChartPtr table = read("legacy-v20-table");
    ASSERT_NE(table->dataStore.textCells, nullptr);
    ASSERT_NE(table->dataStore.textCells[1][1], nullptr);
    EXPECT_STREQ(table->dataStore.textCells[1][1], "");
    EXPECT_STREQ(table->dataStore.textCells[2][1], "r2c1");
    EXPECT_EQ(std::strlen(table->dataStore.textCells[2][2]), 255u);
    EXPECT_STREQ(table->dataStore.rowNames[3], "row 3");
    EXPECT_STREQ(table->dataStore.columnNames[2], "col 2");

    ChartPtr chart = read("legacy-v21");
    ASSERT_NE(chart->valueMatrix.cells, nullptr);
    EXPECT_DOUBLE_EQ(chart->valueMatrix.cells[1][2], 1.2);
    EXPECT_STREQ(chart->valueMatrix.xTitle, "X title");
    EXPECT_EQ(chart->valueMatrix.yTitle, nullptr);
}

TEST_F(OldChartTest, TextsLongerThanTheirFieldsAreCut) {
    ChartPtr chart = read("legacy-v21-longtexts");
    EXPECT_EQ(std::string(chart->titles[0].text), std::string(159, 'T'));
    EXPECT_EQ(std::string(chart->axes[1].titleText), std::string(257, 'A'));
    EXPECT_EQ(std::string(chart->slots[3].sourceName), std::string(161, 'N'));
    EXPECT_EQ(std::string(chart->valueMatrix.xTitle), std::string(255, 'M'));
}

TEST_F(OldChartTest, DamagedCountsAreRefusedBeforeAllocating) {
    struct Case {
        const char* name;
        bool outOfMemoryFirst; // no places, or a data block without rows
    };
    const Case cases[] = {
        {"damaged-old-noplaces", true},
        {"damaged-old-manyplaces", false},
        {"damaged-old-norows", true},
        {"damaged-old-manycells", false},
    };
    for (const Case& c : cases) expectDamagedRecord(oldFixture(c.name), c.outOfMemoryFirst, c.name);
}

class OldCutTest : public OldChartTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(OldCutTest, EveryCutPointFailsCleanly) {
    const char* name = GetParam();
    expectEveryCutFails(oldFixture(name), name, &context->window);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, OldCutTest,
                         ::testing::Values("legacy-v12", "legacy-v13", "legacy-v16", "legacy-v19", "legacy-v20",
                                           "legacy-v21", "legacy-v20-table", "legacy-v21-longtexts"),
                         fixtureTestName);

} // namespace

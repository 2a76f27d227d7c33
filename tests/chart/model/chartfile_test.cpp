// Chart records: round trips of version 80, the font table, version words,
// cut and damaged records.
#include <chrono>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "chart/model/chartcopy.h"
#include "chart/model/chartdefaults.h"
#include "chart/model/chartfile.h"
#include "chartfixture.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"
#include "framework/base/ownedstring.h"
#include "framework/resources/reslib.h"
#include "graphics/fontman.h"
#include "recordio.h"
#include "resources/stringids.h"
#include "tests/support/messagebox_double.h"

namespace chartfile_test {

namespace {

struct ChartDeleter {
    void operator()(Chart* chart) const { destroyChart(chart); }
};
using ChartPtr = std::unique_ptr<Chart, ChartDeleter>;

// A code page 850 text: "Größe µm" (o umlaut 0x94, sharp s 0xE1, micro 0xE6).
const std::string kNonAscii = "Gr\x94\xE1"
                              "e \xE6m";

void setText(char** slot, const std::string& text) { ASSERT_TRUE(setString(slot, text.c_str())); }

// A populated chart as the program would store it: data sets numbered, texts
// with characters beyond ASCII.
ChartPtr storedChart(int seed) {
    ChartPtr chart(newPopulatedChart(seed));
    ChartDataStore& store = chart->dataStore;
    for (int32_t c = 0; c < store.columns; ++c) store.columnInfo[c].dataSet = 1;
    setText(&chart->titles[1].text, kNonAscii);
    setText(&chart->axes[3].titleText, "Achse " + kNonAscii);
    setText(&store.rowNames[2], kNonAscii);
    setText(&chart->slots[17].legendText, "legend seventeen");
    std::snprintf(chart->rolePattern, sizeof chart->rolePattern, "YX%s", kNonAscii.c_str());
    // Every name present: a null name reads back as an empty one.
    setText(&store.rowNames[0], "");
    setText(&store.columnNames[0], "names");
    chart->kindFlags = 0x8001;
    chart->margins[2] = -77;
    chart->axes[2].tickSets[0].flags = 0x7;
    return chart;
}

// The store of `chart` turned into a text table: every cell a text, the
// numeric matrix gone.
void makeTextTable(Chart* chart) {
    ChartDataStore& store = chart->dataStore;
    chart->kindFlags |= 0x200;
    store.textCells = static_cast<char***>(allocMatrix(store.rows + 1, store.columns + 1, sizeof(char*)));
    ASSERT_NE(store.textCells, nullptr);
    for (int32_t r = 0; r <= store.rows; ++r)
        for (int32_t c = 0; c <= store.columns; ++c)
            setText(&store.textCells[r][c], (r + c) % 3 ? "cell " + std::to_string(r) + "/" + kNonAscii : "");
    freeMatrix(store.cells);
    store.cells = nullptr;
}

ChartPtr readBack(const Bytes& bytes, int expected = 1) {
    ChartPtr chart(newDefaultChart());
    EXPECT_EQ(readChartBytes(bytes, chart.get()), expected);
    return chart;
}

class ChartRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        static const int16_t libraryOpen = openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB");
        ASSERT_EQ(libraryOpen, 1);
        clearShownMessages();
    }
};

TEST_F(ChartRecordTest, PopulatedChartWritesReadsAndWritesTheSameBytes) {
    ChartPtr chart = storedChart(1);
    const Bytes first = writeChartBytes(chart.get());
    ASSERT_FALSE(first.empty());
    ChartPtr read = readBack(first);
    EXPECT_TRUE(shownMessages().empty());
    const Bytes second = writeChartBytes(read.get());
    EXPECT_EQ(firstDifference(first, second), -1);

    // What the record carries arrives: counts, filters, fits, non-ASCII texts.
    EXPECT_EQ(read->version, 80);
    EXPECT_STREQ(read->titles[1].text, kNonAscii.c_str());
    EXPECT_STREQ(read->dataStore.rowNames[2], kNonAscii.c_str());
    EXPECT_STREQ(read->rolePattern, chart->rolePattern);
    for (int n = 0; n < kChartSlotCount; ++n) {
        ASSERT_NE(read->slots[n].filter, nullptr) << n;
        ASSERT_NE(read->slots[n].fit, nullptr) << n;
        EXPECT_EQ(read->slots[n].filter->values[2], chart->slots[n].filter->values[2]);
        EXPECT_EQ(read->slots[n].fit->coefficients[1], chart->slots[n].fit->coefficients[1]);
    }
    EXPECT_EQ(read->placeCount, 4);
    EXPECT_EQ(read->placeOffsets[3][0], 300);
    EXPECT_EQ(read->wordList.count, 1);
    EXPECT_EQ(read->valueMatrix.rows, 3);
    EXPECT_EQ(read->valueMatrix.cells[3][2], chart->valueMatrix.cells[3][2]);
    EXPECT_STREQ(read->valueMatrix.zTitle, "z");
    EXPECT_EQ(read->dataStore.linkCount, 3);
    EXPECT_EQ(read->dataStore.cells[3][2], kMissingValue);
    // Tick sets keep their stored count with values that are really there.
    const AxisTickSet& set = read->axes[5].tickSets[1];
    EXPECT_EQ(set.values.count, chart->axes[5].tickSets[1].values.count);
    ASSERT_NE(set.values.values, nullptr);
    EXPECT_EQ(set.values.values[set.values.count - 1], 0.0);
}

TEST_F(ChartRecordTest, TextTableStoresCountedCellsAndNoMatrix) {
    ChartPtr chart = storedChart(2);
    makeTextTable(chart.get());
    const Bytes withMatrix = writeChartBytes(chart.get());
    freeValueMatrix(&chart->valueMatrix, 0);
    chart->valueMatrix = ValueMatrix{};
    const Bytes withoutMatrix = writeChartBytes(chart.get());
    ASSERT_FALSE(withMatrix.empty());
    EXPECT_EQ(withMatrix, withoutMatrix); // a text table stores no value matrix

    // The cells are counted texts: the last column name ends the record.
    const std::string lastName = std::string("column 4") + '\0';
    EXPECT_EQ(findBytes(withMatrix, le32Bytes(9) + lastName), static_cast<long>(withMatrix.size() - 13));

    ChartPtr read = readBack(withMatrix);
    EXPECT_EQ(firstDifference(writeChartBytes(read.get()), withMatrix), -1);
    EXPECT_EQ(read->dataStore.cells, nullptr);
    ASSERT_NE(read->dataStore.textCells, nullptr);
    EXPECT_STREQ(read->dataStore.textCells[2][0], ("cell 2/" + kNonAscii).c_str());
}

TEST_F(ChartRecordTest, NullNamesAndCellsReadBackAsEmptyTexts) {
    ChartPtr chart = storedChart(8);
    makeTextTable(chart.get());
    ChartDataStore& store = chart->dataStore;
    for (char** slot : {&store.rowNames[1], &store.columnNames[2], &store.textCells[1][1]}) {
        freeMem(*slot);
        *slot = nullptr;
    }
    ChartPtr read = readBack(writeChartBytes(chart.get()));
    EXPECT_STREQ(read->dataStore.rowNames[1], "");
    EXPECT_STREQ(read->dataStore.columnNames[2], "");
    EXPECT_STREQ(read->dataStore.textCells[1][1], "");
}

TEST_F(ChartRecordTest, EmptyValueMatrixStoresTwoZeroWords) {
    ChartPtr chart = storedChart(3);
    const Bytes full = writeChartBytes(chart.get());
    freeValueMatrix(&chart->valueMatrix, 0);
    chart->valueMatrix = ValueMatrix{};
    const Bytes empty = writeChartBytes(chart.get());
    // 3 x 2 matrix: two counts, 4 x 3 cells, three titles of 2 bytes each.
    ASSERT_EQ(full.size(), empty.size() + 4 * 3 * 8 + 3 * 6);
    EXPECT_TRUE(std::equal(empty.begin(), empty.end() - 8, full.begin()));
    EXPECT_EQ(Bytes(empty.end() - 8, empty.end()), Bytes(8, 0));
    ChartPtr read = readBack(empty);
    EXPECT_EQ(read->valueMatrix.cells, nullptr);
    EXPECT_EQ(firstDifference(writeChartBytes(read.get()), empty), -1);
}

TEST_F(ChartRecordTest, CurveWithClearFilterFlagsStoresNoFilter) {
    ChartPtr chart = storedChart(4);
    const Bytes withFilter = writeChartBytes(chart.get());
    chart->slots[5].filterFlags &= ~0xFu; // the block stays attached
    const Bytes flagsClear = writeChartBytes(chart.get());
    constexpr size_t kFilterBytes = 6 * 8 + 10 * (2 + 4 * 8);
    EXPECT_EQ(withFilter.size(), flagsClear.size() + kFilterBytes);
    ChartPtr read = readBack(flagsClear);
    EXPECT_EQ(read->slots[5].filter, nullptr);
    EXPECT_NE(read->slots[6].filter, nullptr);
}

class ChartFontTableTest : public ChartRecordTest {
protected:
    void SetUp() override {
        ChartRecordTest::SetUp();
        for (const char* face : {"Helvetica", "Times Roman", "Courier"}) {
            FontRecord r{};
            std::strcpy(r.faceName, face);
            std::strcpy(r.familyName, face);
            r.codePage = 850;
            ASSERT_TRUE(appendArrayItem(&fontTable, &r));
        }
    }
    void TearDown() override { freeArray(&fontTable); }

    static void setAllFonts(Chart* chart, int16_t font) {
        for (ChartCurve& slot : chart->slots) slot.valueLabels.style.charStyle.font = font;
        chart->templateCurve.valueLabels.style.charStyle.font = font;
        chart->legendStyle.charStyle.font = font;
        for (ChartTitle& title : chart->titles) title.style.charStyle.font = font;
        for (ChartAxis& axis : chart->axes) {
            axis.labels.style.charStyle.font = font;
            axis.labels2.style.charStyle.font = font;
            axis.titleStyle.charStyle.font = font;
            for (AxisMark& mark : axis.marks) mark.style.charStyle.font = font;
        }
    }
    // The font table of a record: its faces in stored order.
    static std::vector<std::string> faces(const Bytes& bytes) {
        std::vector<std::string> names;
        const int count = bytes[2] << 8 | bytes[3];
        size_t at = 4;
        for (int i = 0; i < count; ++i) {
            std::string name(reinterpret_cast<const char*>(&bytes[at]));
            at += name.size() + 1;
            EXPECT_EQ(bytes[at], 0xFF);
            EXPECT_EQ(bytes[at + 1], 0xFF); // code page -1
            at += 2;
            names.push_back(name);
        }
        return names;
    }
};

TEST_F(ChartFontTableTest, OneFontGivesOneEntryAndTwoComeInReverseOrderOfFirstUse) {
    ChartPtr chart = storedChart(5);
    setAllFonts(chart.get(), 1);
    Bytes bytes = writeChartBytes(chart.get());
    EXPECT_EQ(faces(bytes), std::vector<std::string>{"Times Roman"});

    // Helvetica first appears in title 2, Courier in the marks of axis 3.
    chart->titles[1].style.charStyle.font = 0;
    chart->axes[2].marks[1].style.charStyle.font = 2;
    bytes = writeChartBytes(chart.get());
    EXPECT_EQ(faces(bytes), (std::vector<std::string>{"Courier", "Helvetica", "Times Roman"}));

    // The faces name the fonts of the styles read back.
    ChartPtr read = readBack(bytes);
    EXPECT_EQ(read->titles[1].style.charStyle.font, 0);
    EXPECT_EQ(read->axes[2].marks[1].style.charStyle.font, 2);
    EXPECT_EQ(read->legendStyle.charStyle.font, 1);
    EXPECT_EQ(firstDifference(writeChartBytes(read.get()), bytes), -1);
}

TEST_F(ChartRecordTest, VersionWordsAboveEightyAreRefused) {
    struct Case {
        uint16_t word;
        bool message;
    };
    for (const Case& c : {Case{81, true}, Case{30000, true}, Case{30001, false}, Case{0x8000, false}}) {
        clearShownMessages();
        Bytes bytes = {static_cast<uint8_t>(c.word >> 8), static_cast<uint8_t>(c.word & 0xFF), 0, 0};
        ChartPtr chart = readBack(bytes, 0);
        if (c.message) {
            ASSERT_EQ(shownMessages().size(), 1u) << c.word;
            EXPECT_EQ(shownMessages()[0].id, ids::analysis::chartVersionTooNew);
            EXPECT_EQ(shownMessages()[0].args, std::vector<std::string>{std::to_string(c.word)});
        } else {
            EXPECT_TRUE(shownMessages().empty()) << c.word;
        }
    }
}

// A record's font table of 32,767 entries reads in linear time: the table
// grows geometrically (it grew by one entry at a time, which made a 31 KB
// record take a minute).
TEST_F(ChartRecordTest, LargestFontTableReadsInLinearTime) {
    Bytes bytes = {0, 80, 0x7F, 0xFF};
    for (int i = 0; i < 0x7FFF; ++i) {
        const std::string face = "F" + std::to_string(i);
        bytes.insert(bytes.end(), face.begin(), face.end());
        bytes.insert(bytes.end(), {0, 0x52, 0x03}); // NUL, code page 850
    }
    const auto start = std::chrono::steady_clock::now();
    ChartPtr chart = readBack(bytes, 0); // the record ends behind its font table
    const auto spent = std::chrono::steady_clock::now() - start;
    EXPECT_LT(spent, std::chrono::seconds(3)) << "a generous bound for the sanitizer build";
}

TEST_F(ChartRecordTest, ShortLegacyRecordShowsTheLegacyReadersMessageAndThenTheRecordReaders) {
    const Bytes bytes = {0, 30, 0, 0, 1, 2, 3};
    ChartPtr chart = readBack(bytes, 0);
    ASSERT_EQ(shownMessages().size(), 2u);
    EXPECT_EQ(shownMessages()[0].id, ids::graph::fileDamaged);
    EXPECT_EQ(shownMessages()[0].args, std::vector<std::string>{""});
    EXPECT_EQ(shownMessages()[1].id, ids::graph::fileDamaged);
    EXPECT_EQ(shownMessages()[1].args, std::vector<std::string>{"Error reading graphics file"});
}

TEST_F(ChartRecordTest, RecordCutInsideCurveSlot17LeavesTitlesPlacesAndLegendsEmpty) {
    ChartPtr chart = storedChart(6);
    const Bytes bytes = writeChartBytes(chart.get());
    const long cut = findBytes(bytes, "legend seventeen");
    ASSERT_GT(cut, 0);
    ChartPtr read = readBack(Bytes(bytes.begin(), bytes.begin() + cut + 5), 0);
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0].id, ids::graph::fileDamaged);
    EXPECT_EQ(shownMessages()[0].args, std::vector<std::string>{"Error reading graphics file"});
    for (const ChartTitle& title : read->titles) EXPECT_EQ(title.text, nullptr);
    EXPECT_EQ(read->places, nullptr);
    EXPECT_EQ(read->placeOffsets, nullptr);
    EXPECT_EQ(read->placeCount, 0);
    EXPECT_EQ(read->statisticsText, nullptr);
    for (const ChartCurve& slot : read->slots) {
        EXPECT_EQ(slot.legendText, nullptr);
        EXPECT_EQ(slot.fit, nullptr);
        EXPECT_EQ(slot.valueLabels.prefix, nullptr);
    }
    EXPECT_EQ(read->axes[3].titleText, nullptr);
}

// Builds the bytes of an extension area: signature, length, items.
Bytes extensionArea(const std::vector<std::pair<std::string, Bytes>>& items, int32_t declared = -1) {
    Bytes body;
    for (const auto& [tag, payload] : items) {
        body.insert(body.end(), tag.begin(), tag.end());
        const std::string n = le32Bytes(static_cast<int32_t>(payload.size()));
        body.insert(body.end(), n.begin(), n.end());
        body.insert(body.end(), payload.begin(), payload.end());
    }
    Bytes area = {'Q', 'E', 'X', 'T'};
    const std::string n = le32Bytes(declared >= 0 ? declared : static_cast<int32_t>(body.size()));
    area.insert(area.end(), n.begin(), n.end());
    area.insert(area.end(), body.begin(), body.end());
    return area;
}

// The payload of a minor tick list item: (axis record, text) pairs.
Bytes minorListPayload(const std::vector<std::pair<int16_t, std::string>>& lists) {
    Bytes p(2);
    putLe16At(p, 0, static_cast<int16_t>(lists.size()));
    for (const auto& [axis, text] : lists) {
        Bytes entry(2);
        putLe16At(entry, 0, axis);
        const std::string n = le32Bytes(static_cast<int32_t>(text.size() + 1));
        entry.insert(entry.end(), n.begin(), n.end());
        entry.insert(entry.end(), text.begin(), text.end());
        entry.push_back(0);
        p.insert(p.end(), entry.begin(), entry.end());
    }
    return p;
}

// The minor tick lists ride behind the record in an area of their own: the
// record before it is byte for byte what a chart without them writes, so a
// reader that stops at the end of the record reads the chart as before; a
// record without the area reads as before and leaves the bytes behind it
// alone.
TEST_F(ChartRecordTest, MinorTickListsTravelBehindTheRecordItself) {
    ChartPtr chart = storedChart(3);
    const Bytes plain = writeChartBytes(chart.get());
    ASSERT_FALSE(plain.empty());
    setText(&chart->axes[0].minorTickListText, "0.5;1.5 " + kNonAscii);
    setText(&chart->axes[20].minorTickListText, "2;4;8");
    setText(&chart->axes[7].minorTickListText, ""); // an empty list is no list
    const Bytes extended = writeChartBytes(chart.get());
    ASSERT_GT(extended.size(), plain.size());
    EXPECT_EQ(firstDifference(plain, extended), static_cast<long>(plain.size()));
    EXPECT_EQ(findBytes(extended, "QEXT", static_cast<long>(plain.size())), static_cast<long>(plain.size()));

    long consumed = 0;
    ChartPtr read(newDefaultChart());
    ASSERT_EQ(readChartBytes(extended, read.get(), &consumed), 1);
    EXPECT_EQ(consumed, static_cast<long>(extended.size()));
    ASSERT_NE(read->axes[0].minorTickListText, nullptr);
    EXPECT_EQ(std::string(read->axes[0].minorTickListText), "0.5;1.5 " + kNonAscii);
    ASSERT_NE(read->axes[20].minorTickListText, nullptr);
    EXPECT_STREQ(read->axes[20].minorTickListText, "2;4;8");
    for (int n = 1; n < 20; ++n) EXPECT_EQ(read->axes[n].minorTickListText, nullptr) << n;
    EXPECT_EQ(firstDifference(writeChartBytes(read.get()), extended), -1);

    // Without the area, followed by what a graph file puts behind a chart
    // chunk (the next chunk's header) or by nothing at all.
    for (const Bytes& behind : {Bytes{}, Bytes{0, 12, 0, 0, 0, 0x40, 'Q', 'E', 'X', 'T'}}) {
        Bytes bytes = plain;
        bytes.insert(bytes.end(), behind.begin(), behind.end());
        ChartPtr old(newDefaultChart());
        ASSERT_EQ(readChartBytes(bytes, old.get(), &consumed), 1);
        EXPECT_EQ(consumed, static_cast<long>(plain.size())) << "the position stays at the end of the record";
        for (const ChartAxis& axis : old->axes) EXPECT_EQ(axis.minorTickListText, nullptr);
        EXPECT_EQ(firstDifference(writeChartBytes(old.get()), plain), -1);
    }
}

// The record of the fixture script (make_chart_records.py) with the area
// and the same record without it.
TEST_F(ChartRecordTest, TheScriptsRecordWithMinorListsReadsThem) {
    const Bytes with = readFixtureBytes("v80-minorlists.rec");
    ASSERT_FALSE(with.empty());
    ChartPtr read = readBack(with);
    ASSERT_NE(read->axes[0].minorTickListText, nullptr);
    EXPECT_STREQ(read->axes[0].minorTickListText, "0.5;1.5 \xE6m");
    ASSERT_NE(read->axes[20].minorTickListText, nullptr);
    EXPECT_STREQ(read->axes[20].minorTickListText, "2;4;8");
    ChartPtr plain = readBack(readFixtureBytes("v80.rec"));
    for (const ChartAxis& axis : plain->axes) EXPECT_EQ(axis.minorTickListText, nullptr);
}

// What a reader meets in the area: items it does not know are skipped, a
// list for an axis that does not exist is dropped, and a damaged area costs
// its lists but never the chart.
TEST_F(ChartRecordTest, TheExtensionAreaSkipsUnknownItemsAndSurvivesDamage) {
    ChartPtr chart = storedChart(4);
    const Bytes plain = writeChartBytes(chart.get());
    ASSERT_FALSE(plain.empty());
    const Bytes lists = minorListPayload({{2, "1;3;5"}, {21, "none"}, {-1, "none"}});
    Bytes cutLists = lists;
    putLe32At(cutLists, 4, 400); // the first text claims more than the item holds
    const struct Case {
        const char* what;
        Bytes area;
        const char* axis2; // the minor list of axis record 2 afterwards
    } cases[] = {
        {"an unknown item before and after", extensionArea({{"ZZZZ", Bytes(9, 0x51)}, {"MTKL", lists}, {"QQQQ", {}}}),
         "1;3;5"},
        {"an item longer than the area", extensionArea({{"MTKL", lists}, {"ZZZZ", Bytes(3, 1)}}, 30), nullptr},
        {"a text past its item", extensionArea({{"MTKL", cutLists}}), nullptr},
        {"an area longer than the record", extensionArea({{"MTKL", lists}}, 5000), nullptr},
        {"an area cut short",
         [&] {
             Bytes a = extensionArea({{"MTKL", lists}});
             a.resize(a.size() - 3);
             return a;
         }(),
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = plain;
        bytes.insert(bytes.end(), c.area.begin(), c.area.end());
        clearShownMessages();
        ChartPtr read = readBack(bytes);
        EXPECT_TRUE(shownMessages().empty());
        if (c.axis2) {
            ASSERT_NE(read->axes[2].minorTickListText, nullptr);
            EXPECT_STREQ(read->axes[2].minorTickListText, c.axis2);
        } else {
            EXPECT_EQ(read->axes[2].minorTickListText, nullptr);
        }
        for (int n = 0; n < kChartAxisCount; ++n)
            if (n != 2) EXPECT_EQ(read->axes[n].minorTickListText, nullptr) << n;
        EXPECT_EQ(read->dataStore.cells[1][1], chart->dataStore.cells[1][1]) << "the chart itself is read";
    }
}

// Every length short of the whole record fails cleanly; ASan and LSan watch
// for reads past blocks and for blocks left behind. The lengths are split
// into parts so that the parts run side by side; a longer cut costs more to
// read, so the parts are small enough that the last ones do not hold up the
// program's shards.
constexpr int kCutParts = 16;

class ChartCutTest : public ChartRecordTest, public ::testing::WithParamInterface<int> {};

TEST_P(ChartCutTest, EveryCutPointFailsCleanly) {
    static const Bytes bytes = [] {
        ChartPtr chart = storedChart(7);
        makeTextTable(chart.get()); // text cells exercise the most owned blocks
        return writeChartBytes(chart.get());
    }();
    ASSERT_FALSE(bytes.empty());
    const auto [from, to] = cutPointsOfPart(bytes.size(), GetParam(), kCutParts);
    for (size_t length = from; length < to; ++length) {
        clearShownMessages();
        ChartPtr chart(newDefaultChart());
        ASSERT_EQ(readChartPrefix(bytes, length, chart.get()), 0) << length;
        ASSERT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::fileDamaged}) << length;
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, ChartCutTest, ::testing::Range(0, kCutParts));

} // namespace

} // namespace chartfile_test

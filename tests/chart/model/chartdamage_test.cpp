// Damaged chart records: counts and lengths beyond the record, texts that do
// not fit their fields, allocations that fail. The reader refuses each with
// a message, allocates nothing on the strength of a damaged count and leaves
// a chart that can be released.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "chart/model/chartcopy.h"
#include "chart/model/chartfile.h"
#include "chartfixture.h"
#include "framework/base/memory.h"
#include "framework/base/ownedstring.h"
#include "framework/resources/reslib.h"
#include "recordio.h"
#include "resources/stringids.h"
#include "tests/support/allocfail.h"
#include "tests/support/messagebox_double.h"

namespace {

// Writes a populated chart to bytes, damages one place or makes an allocation fail, and reads the
// result into a default chart. Known values beside the counts let the tests find the offsets to
// damage. The tests then check the return value, the messages shown and, for damaged counts, the
// largest block requested, which a hook records in a global while it is installed. Charts are held
// by a pointer that calls destroyChart, so one left half read by a failed read is released too.
struct ChartDeleter {
    void operator()(Chart* chart) const { destroyChart(chart); }
};
using ChartPtr = std::unique_ptr<Chart, ChartDeleter>;

// The markers are found by searching the bytes, so their values must not occur elsewhere in the
// record.
constexpr double kPlaceMarker = 123456.789;
constexpr int32_t kWordMarker = 0x13572468;
constexpr int32_t kLayoutMarker = 0x5A5A5A5A;
constexpr int32_t kTickMarker = 0x2B2B2B2B;

// Global: the largest block asked of the allocator while a test watches (the
// allocator hook is a plain function).
int64_t largestRequest = 0;
bool watchRequest(int64_t bytes) {
    // The hook only measures; it returns true, so no allocation is refused.
    if (bytes > largestRequest) largestRequest = bytes;
    return true;
}
constexpr MemoryOps kWatchOps = {.mayAllocate = watchRequest};

std::string doubleBytes(double v) {
    std::string s(8, '\0');
    // The bytes are taken in the machine's own order, so the search relies on the record storing
    // doubles the same way.
    std::memcpy(s.data(), &v, 8);
    return s;
}

// A populated chart with markers beside the counts the tests damage.
Bytes markedRecord() {
    ChartPtr chart(newPopulatedChart(3));
    chart->surfaceValues[6] = kPlaceMarker;
    chart->margins[5] = kWordMarker;
    chart->tableLayout.value = kLayoutMarker;
    chart->axes[4].tickSets[1].value = kTickMarker;
    EXPECT_TRUE(setString(&chart->titles[0].text, "TITLEMARK"));
    // The last column's format is the text directly before the link count, which makes that count
    // easy to find.
    std::strcpy(chart->dataStore.columnInfo[chart->dataStore.columns - 1].displayFormat, "LASTFMT");
    return writeChartBytes(chart.get());
}

class ChartDamageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The static makes the library open once per process; later tests check the stored result.
        static const int16_t libraryOpen = openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB");
        ASSERT_EQ(libraryOpen, 1);
        clearShownMessages();
    }
    void TearDown() override { setMemoryOps(nullptr); }
};

TEST_F(ChartDamageTest, CountsBeyondTheRecordAreRefusedBeforeAllocating) {
    const Bytes valid = markedRecord();
    ASSERT_FALSE(valid.empty());
    // The count follows its marker, so the marker's width is added: 8 for a double, 4 for an
    // integer, and the length plus terminator for a text.
    const long places = findBytes(valid, doubleBytes(kPlaceMarker)) + 8;
    const long words = findBytes(valid, le32Bytes(kWordMarker)) + 4;
    const long store = findBytes(valid, le32Bytes(kLayoutMarker)) + 4;
    const long links = findBytes(valid, std::string("LASTFMT") + '\0') + 8;
    // The text's length is a four-byte number just before its first character.
    const long title = findBytes(valid, "TITLEMARK") - 4;
    const long matrix = findBytes(valid, std::string("column 4") + '\0') + 9;
    const long tick = findBytes(valid, le32Bytes(kTickMarker)) - 22;
    for (long at : {places, words, store, links, title, matrix, tick}) ASSERT_GT(at, 8);

    struct Case {
        const char* what;
        long at;
        int width; // 2 or 4
        int32_t value;
        // A second offset of -1 means that only one place is damaged; the loop below skips it.
        long at2 = -1;
        int32_t value2 = 0;
    };
    // The pairs aim at the product of rows and columns: 0x10000 by 0x10000 is 2 to the 32nd, which
    // would wrap to 0 in 32 bits and look like an empty store.
    const Case cases[] = {
        {"place count", places, 2, 0x7FFF},
        {"negative place count", places, 2, -1},
        {"word count", words, 2, 0x7FFF},
        {"negative word count", words, 2, -2},
        {"store rows and columns overflowing", store, 4, INT32_MAX, store + 4, INT32_MAX},
        {"store cells beyond the record", store, 4, 0x10000, store + 4, 0x10000},
        {"store rows beyond the record", store, 4, 0x100000},
        {"negative store rows", store, 4, -1},
        {"store columns", store + 4, 4, 0x1000000},
        {"link count", links, 2, 0x7FFF},
        {"negative link count", links, 2, -3},
        {"text length", title, 4, INT32_MAX},
        {"negative text length", title, 4, -5},
        {"matrix rows", matrix, 4, 0x40000000},
        {"matrix rows and columns overflowing", matrix, 4, INT32_MAX, matrix + 4, INT32_MAX},
        {"negative matrix columns", matrix + 4, 4, -1},
        {"negative tick count", tick, 2, -3},
    };
    for (const Case& c : cases) {
        Bytes bytes = valid;
        for (auto [at, value] : {std::pair{c.at, c.value}, std::pair{c.at2, c.value2}}) {
            if (at < 0) continue;
            if (c.width == 2)
                putLe16At(bytes, at, static_cast<int16_t>(value));
            else
                putLe32At(bytes, at, value);
        }
        clearShownMessages();
        // Reset for each case, or a large request in one would fail those after it.
        largestRequest = 0;
        setMemoryOps(&kWatchOps);
        ChartPtr chart(newDefaultChart());
        EXPECT_EQ(readChartBytes(bytes, chart.get()), 0) << c.what;
        setMemoryOps(nullptr);
        EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::fileDamaged}) << c.what;
        // The limit is 1 MiB. A block sized from a count such as 0x40000000 would be far above it,
        // so the count must have been refused first.
        EXPECT_LT(largestRequest, 1 << 20) << c.what;
    }
}

TEST_F(ChartDamageTest, TextsLongerThanTheirFieldsAreRefused) {
    ChartPtr chart(newPopulatedChart(4));
    // 259 characters and the terminator at index 259 are the longest text the field takes, which
    // the first read must accept.
    std::memset(chart->rolePattern, 'r', 259);
    chart->rolePattern[259] = '\0';
    std::memset(chart->slots[3].sourceName, 's', 259);
    chart->slots[3].sourceName[259] = '\0';
    const Bytes valid = writeChartBytes(chart.get());
    ChartPtr read(newDefaultChart());
    ASSERT_EQ(readChartBytes(valid, read.get()), 1); // 259 characters fit
    EXPECT_EQ(std::strlen(read->rolePattern), 259u);

    const long role = findBytes(valid, std::string(259, 'r') + '\0');
    const long source = findBytes(valid, std::string(259, 's') + '\0');
    // The length 3 is given because the pattern starts with a zero byte, at which a plain string
    // constructor would stop.
    const long face = findBytes(valid, std::string("\0\xFF\xFF", 3)); // end of the first style's face
    ASSERT_GT(role, 0);
    ASSERT_GT(source, 0);
    ASSERT_GT(face, 0);
    for (long end : {role + 259, source + 259}) {
        Bytes bytes = valid;
        // Overwriting the terminator makes the text one character too long without moving any
        // other byte.
        bytes[static_cast<size_t>(end)] = 'x'; // the text runs on into the next item
        clearShownMessages();
        ChartPtr damaged(newDefaultChart());
        EXPECT_EQ(readChartBytes(bytes, damaged.get()), 0) << end;
        EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::fileDamaged}) << end;
        EXPECT_LE(std::strlen(damaged->rolePattern), 259u);
        // The search is limited to 260 characters, so a field without a terminator gives 260 and
        // fails the check instead of being read past its end.
        for (const ChartCurve& slot : damaged->slots) EXPECT_LE(strnlen(slot.sourceName, 260), 259u);
    }
}

TEST_F(ChartDamageTest, FailedAllocationsFailTheReadWithTheLackOfMemoryAlert) {
    ChartPtr source(newPopulatedChart(5));
    const Bytes bytes = writeChartBytes(source.get());
    int failures = 0;
    for (int32_t n = 1; n < 5000; ++n) {
        clearShownMessages();
        ChartPtr chart(newDefaultChart());
        // Armed only after the default chart exists, so n counts the allocations of the read
        // alone.
        failAllocation(n);
        const int ok = readChartBytes(bytes, chart.get());
        const bool failed = allocationFailed();
        failAllocation(0);
        // No failure means that n has passed the last allocation of the read, which must then
        // succeed and ends the loop.
        if (!failed) {
            EXPECT_EQ(ok, 1);
            break;
        }
        ++failures;
        const std::vector<StringId> shown = shownMessageIds();
        ASSERT_FALSE(shown.empty()) << n;
        EXPECT_EQ(shown[0], ids::graph::outOfMemory) << n;
        if (!ok && shown.size() > 1) {
            // A store or matrix reports its own lack of memory, then the read fails.
            EXPECT_EQ(shown, (std::vector<StringId>{ids::graph::outOfMemory, ids::graph::fileDamaged})) << n;
        }
    }
    // Guards against a loop that ends after a few rounds and so tests hardly any of the
    // allocations.
    EXPECT_GT(failures, 100);
}

} // namespace

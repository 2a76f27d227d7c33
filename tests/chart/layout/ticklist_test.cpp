// Tick lists typed for an axis: parsing, values on linear and logarithmic
// axes, labels, the spanned range, long and damaged texts, the locale, and
// lack of memory.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>
#include <vector>

#include "chart/layout/ticklist.h"
#include "chart/model/chartaxis.h"
#include "chart/model/chartenums.h"
#include "framework/base/memory.h"
#include "resources/stringids.h"
#include "tests/support/allocfail.h"
#include "tests/support/localedir.h"
#include "tests/support/messagebox_double.h"

namespace {

// An expected tick entry. The tests parse a typed text with parseTickList, compare the entries and
// free the list; null as a list means lack of memory, while a text without entries gives a list
// with a count of 0. Values and labels are then read by index, with bounds checked by the
// functions under test.
struct Entry {
    double value;
    const char* label; // null: none
};

// A copy of one parsed entry that outlives the list. hasLabel keeps a missing label apart from an
// empty one, which the string alone could not do.
struct Parsed {
    double value;
    bool hasLabel;
    std::string label;
};

std::vector<Parsed> parse(const char* text) {
    TickList* list = parseTickList(text);
    // ASSERT_NE returns without a value and so cannot be used in a function that returns a vector;
    // the check below leaves by hand instead.
    EXPECT_NE(list, nullptr) << text;
    std::vector<Parsed> out;
    if (!list) return out;
    for (int32_t i = 0; i < list->count; ++i) {
        const TickEntry& e = list->entries[i];
        out.push_back({e.value, e.label != nullptr, e.label ? e.label : ""});
    }
    // The labels belong to the list, so they must have been copied into out before this call.
    freeTickList(list);
    return out;
}

struct ParseCase {
    const char* text;
    std::vector<Entry> expected;
};

TEST(TickList, ParsesValuesAndLabels) {
    // Blanks separate entries except inside braces, and a comma outside them is a decimal mark.
    // What follows a closing brace up to the next blank is dropped: "1{a}2 3" gives 1 and 3. An
    // entry without a number is 0, and empty braces give no label. The UTF-8 literals are split
    // before the "e", which would otherwise be read as part of the hex escape.
    const ParseCase cases[] = {
        {"", {}},
        {"   ", {}},
        {"1 2,5 {x} 1e3{kilo}", {{1, nullptr}, {2.5, nullptr}, {0, "x"}, {1000, "kilo"}}},
        {"0,5{a,b}", {{0.5, "a,b"}}},
        {"7{open label", {{7, "open label"}}},
        {"1{a}2 3", {{1, "a"}, {3, nullptr}}},
        {"1.5{low} 3 4,5{high}", {{1.5, "low"}, {3, nullptr}, {4.5, "high"}}},
        {"{}", {{0, nullptr}}},
        {"}", {{0, nullptr}}},
        {"{", {{0, nullptr}}},
        {"  -2e-1   +3  ", {{-0.2, nullptr}, {3, nullptr}}},
        {"12abc{t}", {{12, "t"}}},
        {"5{Gr\xC3\xB6\xC3\x9F"
         "e mit Leerzeichen}",
         {{5, "Gr\xC3\xB6\xC3\x9F"
              "e mit Leerzeichen"}}},
        {"0x10 1e999 -1e999 1e-999",
         {{16, nullptr}, {kMissingValue, nullptr}, {-kMissingValue, nullptr}, {0, nullptr}}},
    };
    for (const ParseCase& c : cases) {
        const std::vector<Parsed> got = parse(c.text);
        // An assertion, because the loop below indexes both vectors by the size of one.
        ASSERT_EQ(got.size(), c.expected.size()) << "'" << c.text << "'";
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].value, c.expected[i].value) << "'" << c.text << "' entry " << i;
            EXPECT_EQ(got[i].hasLabel, c.expected[i].label != nullptr) << "'" << c.text << "' entry " << i;
            if (c.expected[i].label) {
                EXPECT_EQ(got[i].label, c.expected[i].label);
            }
        }
    }
}

TEST(TickList, EmptyTextsGiveAnEmptyListNotNull) {
    for (const char* text : {"", "   ", static_cast<const char*>(nullptr)}) {
        TickList* list = parseTickList(text);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->count, 0);
        freeTickList(list);
    }
    // Freeing null must do nothing, so callers may pass on a failed parse unchecked.
    freeTickList(nullptr);
}

TEST(TickList, TextsBeyondTheOldWorkBufferAreReadWhole) {
    // 100,000 characters: entries "k{Lk}" far past 1024 bytes.
    std::string text;
    // Counts the entries written; as numbering starts at 0, the last one has the value n - 1 and
    // the label "L" with the same number.
    int n = 0;
    while (text.size() < 100000) {
        text += std::to_string(n) + "{L" + std::to_string(n) + "} ";
        ++n;
    }
    TickList* list = parseTickList(text.c_str());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, n);
    EXPECT_EQ(list->entries[n - 1].value, n - 1);
    EXPECT_STREQ(list->entries[n - 1].label, ("L" + std::to_string(n - 1)).c_str());
    freeTickList(list);

    // One unclosed brace over the whole text: one entry whose label is the rest.
    std::string open = "3{" + std::string(100000, 'x');
    list = parseTickList(open.c_str());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 1);
    EXPECT_EQ(std::strlen(list->entries[0].label), 100000u);
    freeTickList(list);

    // Blanks only, and commas only, at length.
    list = parseTickList(std::string(100000, ' ').c_str());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count, 0);
    freeTickList(list);
    list = parseTickList(std::string(100000, ',').c_str());
    ASSERT_NE(list, nullptr);
    // Commas do not separate entries, so the whole run is one token, and with no digits in it its
    // value is 0.
    EXPECT_EQ(list->count, 1);
    EXPECT_EQ(list->entries[0].value, 0.0);
    freeTickList(list);
}

class TickListLocaleTest : public LocaleDirTest {
protected:
    TickListLocaleTest() : LocaleDirTest("ticklist") {}
};

TEST_F(TickListLocaleTest, NumbersAreReadAsInTheCLocale) {
    build("de_DE.UTF-8");
    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
    // Makes sure the comma really is in force; otherwise the test would pass without proving
    // anything.
    ASSERT_EQ(*std::localeconv()->decimal_point, ',');
    // Under this locale strtod would stop at the dot and read 1.25 as 1. Both marks must work,
    // also in hexadecimal: 0x1p-2 is 0.25.
    TickList* list = parseTickList("1.25 2,5 3.5{a.b} 0x1p-2");
    // Restored before the list is checked, since a failing ASSERT returns at once and would leave
    // the German locale to later tests.
    std::setlocale(LC_NUMERIC, saved.c_str());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 4);
    EXPECT_EQ(list->entries[0].value, 1.25);
    EXPECT_EQ(list->entries[1].value, 2.5);
    EXPECT_EQ(list->entries[2].value, 3.5);
    EXPECT_EQ(list->entries[3].value, 0.25);
    freeTickList(list);
}

TEST(TickList, TokenizerEndsTokensInPlace) {
    // The written zero and the literal's own make two in a row. The caller goes on one character
    // past each token's end, so after "7" it lands on the second zero, which ends the walk.
    char buffer[] = "  12{a b}x  7\0";
    char* t = nextTickToken(buffer);
    ASSERT_NE(t, nullptr);
    // The terminator replaces the "x" after the brace, so the next search starts at the blanks
    // before "7".
    EXPECT_STREQ(t, "12{a b}");
    t = nextTickToken(t + std::strlen(t) + 1);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t, "7");
    EXPECT_EQ(nextTickToken(t + std::strlen(t) + 1), nullptr);
}

// The axis only borrows the text, which must outlive it; null stands for an axis with no text
// typed.
ChartAxis axisWith(int16_t transform, const char* text) {
    ChartAxis axis{};
    axis.scaleTransform = transform;
    axis.flags = kAxisTickList;
    axis.tickListText = const_cast<char*>(text);
    return axis;
}

TEST(TickList, ValuesOnLinearAndLogarithmicAxes) {
    TickList* list = parseTickList("-1 0 10 100");
    ASSERT_NE(list, nullptr);
    const ChartAxis linear = axisWith(scaleLinear, nullptr);
    const ChartAxis log = axisWith(scaleLog10, nullptr);
    // The index goes in as the place to start and comes back as the entry used; the last argument
    // is the direction in which unusable entries are skipped.
    int16_t index = 0;
    EXPECT_EQ(getTickListValue(&linear, list, &index, 1), -1.0);
    EXPECT_EQ(index, 0);
    index = 4;
    EXPECT_EQ(getTickListValue(&linear, list, &index, 1), kMissingValue);
    index = -1;
    EXPECT_EQ(getTickListValue(&linear, list, &index, 1), kMissingValue);

    index = 0;
    // A logarithmic axis has no place for -1 and 0, so the walk passes both and stops at 10, entry
    // 2.
    EXPECT_EQ(getTickListValue(&log, list, &index, 1), 10.0);
    EXPECT_EQ(index, 2);
    index = 1;
    // Going down from entry 1 passes 0 and -1 and leaves the list, so the index ends at -1.
    EXPECT_EQ(getTickListValue(&log, list, &index, -1), kMissingValue);
    EXPECT_EQ(index, -1);
    index = 3;
    EXPECT_EQ(getTickListValue(&log, list, &index, 1), 100.0);
    EXPECT_EQ(getTickListValue(&log, nullptr, &index, 1), kMissingValue);
    freeTickList(list);

    // Infinite entries are missing on every axis; on a log axis they end the walk.
    list = parseTickList("1e999 0 5");
    ASSERT_NE(list, nullptr);
    index = 0;
    EXPECT_EQ(getTickListValue(&linear, list, &index, 1), kMissingValue);
    index = 1;
    // Going down, 0 is skipped as usual, but the infinite entry before it stops the search with a
    // missing value.
    EXPECT_EQ(getTickListValue(&log, list, &index, -1), kMissingValue);
    freeTickList(list);
}

TEST(TickList, LabelsDoubleTheirSlashes) {
    TickList* list = parseTickList("1{a/b} 2 3{//}");
    ASSERT_NE(list, nullptr);
    char* copy = nullptr;
    EXPECT_EQ(getTickListLabel(&copy, list, 0), 1);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "a//b");
    // The caller owns the copy. The label in the list stays as typed, which is why entry 0 can be
    // asked for again below.
    freeMem(copy);
    copy = nullptr;
    EXPECT_EQ(getTickListLabel(&copy, list, 2), 1);
    EXPECT_STREQ(copy, "////");
    freeMem(copy);
    // A marker address that is never read through; it shows that the pointer is left alone when
    // there is no label to copy.
    char* untouched = reinterpret_cast<char*>(0x1);
    // Entry 1 has no label, and -1 and 3 lie outside the list. Neither is an error, so the result
    // stays 1; only a failed allocation gives 0.
    for (int16_t index : {1, -1, 3}) {
        EXPECT_EQ(getTickListLabel(&untouched, list, index), 1);
        EXPECT_EQ(untouched, reinterpret_cast<char*>(0x1));
    }
    EXPECT_EQ(getTickListLabel(&untouched, nullptr, 0), 1);
    failAllocation(1);
    copy = nullptr;
    EXPECT_EQ(getTickListLabel(&copy, list, 0), 0);
    failAllocation(0);
    EXPECT_EQ(copy, nullptr);
    freeTickList(list);
}

TEST(TickList, RangeOfTheAxisList) {
    // A value that none of the lists contains, so limits that were not written can be told from
    // those that were.
    double low = -7, high = -7;
    ChartAxis off = axisWith(scaleLinear, "1 2");
    off.flags = 0;
    EXPECT_EQ(getTickListRange(&off, &low, &high), 1);
    EXPECT_EQ(low, -7);
    EXPECT_EQ(high, -7);

    ChartAxis same = axisWith(scaleLinear, "5 5");
    EXPECT_EQ(getTickListRange(&same, &low, &high), 1);
    // Equal ends would span no range, so each is moved out by 1, from 5 to 4 and 6.
    EXPECT_EQ(low, 4.0);
    EXPECT_EQ(high, 6.0);

    ChartAxis spread = axisWith(scaleLinear, "3{c} -2 7,5");
    EXPECT_EQ(getTickListRange(&spread, &low, &high), 1);
    // The entries need not be sorted: the limits are the smallest and the largest value, not the
    // first and the last.
    EXPECT_EQ(low, -2.0);
    EXPECT_EQ(high, 7.5);

    // An empty list spans nothing: the caller keeps its limits.
    for (const char* text : {"", "    ", static_cast<const char*>(nullptr)}) {
        ChartAxis empty = axisWith(scaleLinear, text);
        low = high = -7;
        EXPECT_EQ(getTickListRange(&empty, &low, &high), 0);
        EXPECT_EQ(low, -7);
        EXPECT_EQ(high, -7);
    }
}

TEST(TickList, LackOfMemoryIsReportedAndLeavesNothing) {
    installMessageRecorder();
    // Each round lets a later allocation fail, until a round gets through without reaching the
    // failing one. This tries every point at which the parse can run out of memory.
    for (int n = 1; n < 10; ++n) {
        // Cleared each round, so the check below sees exactly one message per failed parse.
        clearShownMessages();
        failAllocation(n);
        TickList* list = parseTickList("1{a} 2{b} 3{c}");
        // Read before the next call switches the failure off again.
        const bool failed = allocationFailed();
        failAllocation(0);
        if (!failed) {
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->count, 3);
            freeTickList(list);
            EXPECT_GE(n, 5); // the buffer, the block and three labels
            return;
        }
        EXPECT_EQ(list, nullptr) << n;
        EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::outOfMemory}) << n;
    }
    // Reached only if all nine rounds failed, since a parse that gets through returns from the
    // loop.
    ADD_FAILURE() << "allocations never stopped failing";
}

} // namespace

/*
 * Tests two ways of editing text. Owned strings are heap blocks reached through a pointer to a
 * pointer, so the functions can replace the block when the length changes. Buffer functions work
 * in place in memory of the caller, who must provide the room. Most cases are tables of input and
 * expected result, weighted towards null, empty and out-of-range arguments.
 */
#include "framework/base/memory.h"
#include "framework/base/ownedstring.h"
#include "framework/base/textbuffer.h"

#include <gtest/gtest.h>
#include <cstring>
#include <string>

namespace {

// An owned string that frees itself at the end of a test.
struct Owned {
    // The pointer must be null before setString sees it, since that function releases the string
    // it replaces.
    char* s = nullptr;
    explicit Owned(const char* text = nullptr) { setString(&s, text); }
    ~Owned() { freeMem(s); }
    // The marker keeps a null pointer apart from an empty string, which the tests treat as
    // different results.
    std::string str() const { return s ? s : "<null>"; }
};

} // namespace

TEST(OwnedString, SetReplaceAndClear) {
    Owned o("first");
    EXPECT_EQ(o.str(), "first");
    char* before = o.s;
    ASSERT_EQ(setString(&o.s, "second"), 1);
    EXPECT_EQ(o.str(), "second");
    // The address must change because the new copy is made while the old block still exists.
    EXPECT_NE(o.s, before);
    ASSERT_EQ(setString(&o.s, nullptr), 1);
    EXPECT_EQ(o.s, nullptr);
    ASSERT_EQ(setString(&o.s, ""), 1);
    EXPECT_EQ(o.str(), "");
}

TEST(OwnedString, SetWithItsOwnTextCopiesBeforeReleasing) {
    Owned o("same");
    ASSERT_EQ(setString(&o.s, o.s), 1); // ASan catches a use after free
    EXPECT_EQ(o.str(), "same");
}

TEST(OwnedString, ReplaceInString) {
    struct Case {
        const char* text;
        const char* find;
        const char* replacement;
        const char* result;
    } cases[] = {
        {"abXY", "XY", "Z", "abZ"},   {"aaa", "a", "bb", "bbbbbb"},    {"aaaa", "aa", "b", "bb"},
        {"abc", "x", "y", "abc"},     {"abc", "", "y", "abc"},         {"abc", "b", "", "ac"},
        {"", "a", "b", ""},           {nullptr, "a", "b", "<null>"},   {"abc", nullptr, "y", "abc"},
        {"abc", "b", nullptr, "abc"}, {"a/b/c", "/", "//", "a//b//c"},
    };
    // Matches do not overlap and inserted text is not searched again: "aaaa" with "aa" to "b"
    // gives "bb", and "/" to "//" ends. An empty or null search text, or a null replacement,
    // changes nothing and still returns 1.
    for (auto c : cases) {
        Owned o(c.text);
        EXPECT_EQ(replaceInString(&o.s, c.find, c.replacement), 1);
        EXPECT_EQ(o.str(), c.result) << (c.text ? c.text : "null");
    }
}

TEST(OwnedString, SpliceString) {
    struct Case {
        const char* text;
        const char* insert;
        int32_t position, count;
        const char* result;
    } cases[] = {
        {"abcdef", "X", 2, 3, "abXf"}, {"abc", "de", 3, 0, "abcde"}, {"abc", "", 0, 1, "bc"},
        {"abc", "X", 1, 99, "aX"},     {"abc", "X", 99, 1, "abcX"},  {nullptr, "new", 5, 2, "new"},
        {"abc", nullptr, 1, 1, "ac"},
    };
    // Bad ranges are clipped: count 99 removes up to the end, and position 99 appends. In the
    // first case "cde" goes and "X" takes its place.
    for (auto c : cases) {
        Owned o(c.text);
        EXPECT_EQ(spliceString(&o.s, c.insert, c.position, c.count), 1);
        EXPECT_EQ(o.str(), c.result);
    }
}

TEST(TextBuffer, InsertAndDeleteChar) {
    // insertChar is told no size, so the array must have room: "abcdef" and its NUL need 7 of the
    // 8 bytes.
    char buf[8] = "ace";
    insertChar(buf, 1, 'b');
    EXPECT_STREQ(buf, "abce");
    insertChar(buf, 3, 'd');
    EXPECT_STREQ(buf, "abcde");
    insertChar(buf, 5, 'f');
    EXPECT_STREQ(buf, "abcdef");
    deleteChar(buf, 0);
    EXPECT_STREQ(buf, "bcdef");
    deleteChar(buf, 4);
    EXPECT_STREQ(buf, "bcde");
    deleteChar(buf, 4); // past the end: nothing
    EXPECT_STREQ(buf, "bcde");
}

TEST(TextBuffer, ReplaceAllWithinTheSize) {
    struct Case {
        const char* text;
        int32_t size;
        const char* find;
        const char* replacement;
        int16_t ok;
        const char* result;
    } cases[] = {
        {"abc", 5, "b", "XXXX", 0, "abc"}, // would be 6 long
        {"abc", 6, "b", "XXXX", 1, "aXXXXc"}, {"aaa", 6, "a", "bb", 1, "bbbbbb"}, {"abcabc", 20, "bc", "", 1, "aa"},
        {"abc", 3, "z", "zzzz", 1, "abc"},    {"abc", 3, "", "zzzz", 1, "abc"},
    };
    // The size counts characters without the NUL: "aXXXXc" is refused at 5 and accepted at 6, so a
    // buffer needs one byte more than its size. A refusal returns 0 and leaves the text as it was.
    for (auto c : cases) {
        char buf[32];
        std::strcpy(buf, c.text);
        EXPECT_EQ(replaceAllInBuffer(buf, c.size, c.find, c.replacement), c.ok) << c.text << c.size;
        EXPECT_STREQ(buf, c.result);
    }
}

TEST(TextBuffer, ReplaceAllLongResultUsesTheHeap) {
    std::string text(200, 'a');
    // 200 letters times 5 is 1000, exactly the size passed, plus one byte for the NUL.
    std::vector<char> buf(1001);
    std::memcpy(buf.data(), text.c_str(), text.size() + 1);
    ASSERT_EQ(replaceAllInBuffer(buf.data(), 1000, "a", "xyzzy"), 1);
    EXPECT_EQ(std::strlen(buf.data()), 1000u);
    EXPECT_EQ(std::string(buf.data(), 5), "xyzzy");
}

// Finding and replacing: the pattern search with its wildcards, case and
// direction, in editors and in plain strings, and replace all to the end.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "framework/base/memory.h"
#include "framework/base/ownedstring.h"
#include "resources/stringids.h"
#include "text/textsearch.h"
#include "tests/text/text_fixture.h"

namespace {

struct PatternCase {
    const char* text;
    const char* pattern;
    int32_t start;
    bool matchCase, wildcards, forward;
    int32_t found; // -1: no match
    int32_t end;
};

constexpr PatternCase kPatternCases[] = {
    // Wildcards: '?' is one character, '*' any run, also none.
    {"xx abc", "a?c", 0, true, true, true, 3, 6},
    {"xx ac", "a?c", 0, true, true, true, -1, 0},
    {"xx ac", "a*c", 0, true, true, true, 3, 5},
    {"abbbc", "a*c", 0, true, true, true, 0, 5},
    {"zz", "*", 0, true, true, true, 0, 1}, // stars alone match one character
    {"zz", "**", 1, true, true, true, 1, 2},
    {"", "*", 0, true, true, true, -1, 0},
    {"abcd", "b??", 0, true, true, true, 1, 4}, // trailing marks extend the match
    {"abc", "b??", 0, true, true, true, -1, 0},
    {"abcd", "b*", 0, true, true, true, 1, 2}, // trailing stars add nothing
    {"xaybzc", "a*b*c", 0, true, true, true, 1, 6},
    {"ab1yab2x", "a*b?x", 0, true, true, true, 0, 8}, // a later piece retries behind the first
    {"a?c abc", "a?c", 0, true, false, true, 0, 3},   // without wildcards '?' is itself
    // Case: code page 850 letters fold too ("Ä" 0x8E and "ä" 0x84).
    {"Gr\x8E"
     "SSE",
     "gr\x84"
     "sse",
     0, false, false, true, 0, 6},
    {"Gr\x8E"
     "SSE",
     "gr\x84"
     "sse",
     0, true, false, true, -1, 0},
    {"Abc", "a?C", 0, false, true, true, 0, 3},
    // Forward starts at the start; backward ends at or before it.
    {"ab ab ab", "ab", 1, true, false, true, 3, 5},
    {"ab ab ab", "ab", 7, true, false, false, 3, 5},
    {"ab ab ab", "ab", 8, true, false, false, 6, 8},
    {"ab ab ab", "ab", 1, true, false, false, -1, 0},
    {"abbbc abc", "a*c", 9, true, true, false, 6, 9},
    {"abbbc abc", "a*c", 8, true, true, false, 0, 5},
    {"xy", "*", 2, true, true, false, 1, 2},
    // Nothing to find.
    {"", "a", 0, true, false, true, -1, 0},
    {"abc", "", 0, true, false, true, -1, 0},
    {"abc", "abcd", 0, true, false, true, -1, 0},
};

} // namespace

TEST(FindPattern, Table) {
    for (const PatternCase& c : kPatternCases) {
        int32_t end = -99;
        const int32_t found = findPattern(c.text, static_cast<int32_t>(std::strlen(c.text)), c.pattern, c.start, &end,
                                          c.matchCase, c.wildcards, c.forward);
        EXPECT_EQ(found, c.found) << '"' << c.text << "\" / \"" << c.pattern << "\" from " << c.start
                                  << (c.forward ? " forward" : " backward");
        if (c.found >= 0) {
            EXPECT_EQ(end, c.end) << c.text << " / " << c.pattern;
        }
    }
}

TEST(FindPattern, LongTextsTakeLinearTime) {
    // A pattern whose first piece occurs everywhere and whose last piece
    // nowhere: each start would scan the rest of the text again.
    std::string text(2'000'000, 'a');
    text += "b";
    const auto t0 = std::chrono::steady_clock::now();
    int32_t end = 0;
    const auto n = static_cast<int32_t>(text.size());
    EXPECT_EQ(findPattern(text.data(), n, "a*b?x", 0, &end, 1, 1, 1), -1);
    EXPECT_EQ(findPattern(text.data(), n, "a*c", 0, &end, 0, 1, 1), -1);
    EXPECT_EQ(findPattern(text.data(), n, "a*b", 0, &end, 1, 1, 1), 0);
    EXPECT_EQ(end, n);
    EXPECT_EQ(findPattern(text.data(), n, "b*a", n, &end, 1, 1, 0), -1);
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_LT(seconds, 5.0);
}

namespace {

struct Request {
    char search[kSearchTextSize] = "";
    char replace[kSearchTextSize] = "";
    SearchRequest r{};
    Request(const char* find, const char* with, uint16_t flags) {
        std::strcpy(search, find);
        std::strcpy(replace, with);
        r.flags = flags;
        r.searchText = search;
        r.replaceText = replace;
        r.position = -1;
        r.replaceCount = -1;
    }
};

} // namespace

using EditorSearchTest = TextEditorTest;

TEST_F(EditorSearchTest, FindSelectsTheMatchAndAnEmptyTextFails) {
    TextEditor* e = makeEditor();
    Request empty("a", "", searchflag::find);
    EXPECT_EQ(findEditorText(e, &empty.r), 0);
    EXPECT_EQ(empty.r.position, -1);

    append(e, "one Two two\nthree two");
    const TextPos first{0, 0};
    setEditorSelection(e, &first, &first, 0, 0);
    Request find("TWO", "", searchflag::find);
    ASSERT_EQ(findEditorText(e, &find.r), 1);
    EXPECT_EQ(find.r.position, 4);
    EXPECT_EQ(e->anchor.offset, 4);
    EXPECT_EQ(e->cursor.offset, 7);
    ASSERT_EQ(findEditorText(e, &find.r), 1); // on behind the selection
    EXPECT_EQ(find.r.position, 8);
    // Backward from the anchor: the match ending last before it.
    find.r.flags |= searchoption::backward;
    ASSERT_EQ(findEditorText(e, &find.r), 1);
    EXPECT_EQ(find.r.position, 4);
    // Match case: only the capital one.
    Request exact("Two", "", searchflag::find | searchoption::matchCase);
    const TextPos end{e->length, 0};
    setEditorSelection(e, &end, &end, 0, 0);
    exact.r.flags |= searchoption::backward;
    ASSERT_EQ(findEditorText(e, &exact.r), 1);
    EXPECT_EQ(exact.r.position, 4);
}

TEST_F(EditorSearchTest, ReplaceAllReplacesEveryMatchCountsThemAndEndsTheRun) {
    TextEditor* e = makeEditor();
    append(e, "a cat, a cot\nand a cut");
    host.clearUndo();
    const TextPos start{0, 0};
    setEditorSelection(e, &start, &start, 0, 0);
    Request all("c?t", "dog", searchflag::replaceAll | searchoption::wildcards);
    EXPECT_EQ(runEditorSearch(e, nullptr, &all.r), 3);
    EXPECT_EQ(textOf(e), "a dog, a dog\nand a dog");
    EXPECT_EQ(all.r.replaceCount, 3);
    EXPECT_EQ(all.r.position, -2);
    // Each replacement is an insertion of its own in the undo list.
    ASSERT_EQ(host.undo.size(), 3u);
    for (const HostUndoEntry& u : host.undo) EXPECT_EQ(u.label, ids::framework::inserting);

    // The same in a plain string; a replacement that holds the pattern is not
    // searched again.
    char* s = nullptr;
    ASSERT_EQ(setString(&s, "cat cot cut"), 1);
    Request str("c?t", "c?t c?t", searchflag::replaceAll | searchoption::wildcards);
    EXPECT_EQ(runEditorSearch(nullptr, &s, &str.r), 3);
    EXPECT_STREQ(s, "c?t c?t c?t c?t c?t c?t");
    EXPECT_EQ(str.r.replaceCount, 3);
    EXPECT_EQ(str.r.position, -2);
    freeMem(s);
}

TEST_F(EditorSearchTest, NoCommandEndsTheRunAtOnce) {
    TextEditor* e = makeEditor();
    append(e, "abc");
    Request none("b", "", 0);
    EXPECT_EQ(runEditorSearch(e, nullptr, &none.r), -1);
    EXPECT_EQ(none.r.position, -2);
    Request stop("b", "", searchflag::find | searchflag::stop);
    EXPECT_EQ(runEditorSearch(e, nullptr, &stop.r), -1);
    EXPECT_EQ(stop.r.flags & searchflag::stop, 0);
}

TEST(StringSearch, FindAndReplaceMoveBehindTheReplacement) {
    char* s = nullptr;
    ASSERT_EQ(setString(&s, "x1 x22 x333"), 1);
    Request r("x*", "", searchflag::find | searchoption::wildcards);
    // "x*" is the x alone: trailing stars add nothing.
    ASSERT_EQ(findInString(&s, &r.r), 1);
    EXPECT_EQ(r.r.position, 0);
    EXPECT_EQ(r.r.callerValue, 1);
    std::strcpy(r.replace, "Y");
    ASSERT_EQ(replaceInString(&s, &r.r), 1);
    EXPECT_STREQ(s, "Y1 x22 x333");
    EXPECT_EQ(r.r.position, 1);
    ASSERT_EQ(findInString(&s, &r.r), 1);
    EXPECT_EQ(r.r.position, 3);
    r.r.flags |= searchoption::backward;
    r.r.position = 11;
    ASSERT_EQ(findInString(&s, &r.r), 1);
    EXPECT_EQ(r.r.position, 7);
    freeMem(s);
}

// Replacing every "µm" by "µm µm" ends in both directions with each original
// replaced once: the search never runs into its own replacement.
TEST(StringSearch, ReplaceAllNeverFindsItsOwnReplacement) {
    for (const uint16_t direction : {uint16_t{0}, searchoption::backward}) {
        char* s = nullptr;
        ASSERT_EQ(setString(&s, "1 \xE6m, 2 \xE6m"), 1); // "µm" in the program's code page
        Request r("\xE6m", "\xE6m \xE6m", static_cast<uint16_t>(searchflag::replaceAll | direction));
        int replaced = 0;
        while (findInString(&s, &r.r) && replaced < 10) {
            ASSERT_EQ(replaceInString(&s, &r.r), 1);
            ++replaced;
        }
        EXPECT_EQ(replaced, 2) << "backward: " << (direction != 0);
        EXPECT_STREQ(s, "1 \xE6m \xE6m, 2 \xE6m \xE6m");
        freeMem(s);
    }
}

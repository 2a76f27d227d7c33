// A small installed-font table for the text tests, and helpers that build
// formats and run lists.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "graphics/fontman.h"
#include "text/runlist.h"

// Fills fontTable with six known fonts before each test and frees it afterwards, so tests can name
// fonts by fixed ids. Tests build a TextFormat from baseFormat, change the fields they need and
// pass it with text to append, which extends a RunList. expectSameRuns then compares two such
// lists by text, run positions and format values. TestFace holds just the fields that differ
// between the fonts; SetUp gives the rest the same values.
struct TestFace {
    const char* face;
    const char* family;
    int32_t weight;
    bool italic;
    bool symbol;
};

// Font ids: 0 Arial, 1 Arial Bold, 2 Arial Italic, 3 Helvetica, 4 Symbol,
// 5 Times New Roman.
class TextFontTest : public ::testing::Test {
protected:
    // Each id is the position of its row in the faces array of SetUp, so adding, removing or
    // moving a row means changing these as well.
    static constexpr int16_t kArial = 0, kArialBold = 1, kArialItalic = 2, kHelvetica = 3, kSymbol = 4, kTimes = 5;

    void SetUp() override {
        const TestFace faces[] = {
            {"Arial", "Arial", 400, false, false},       {"Arial Bold", "Arial", 700, false, false},
            {"Arial Italic", "Arial", 400, true, false}, {"Helvetica", "Helvetica", 400, false, false},
            {"Symbol", "Symbol", 400, false, true},      {"Times New Roman", "Times New Roman", 400, false, false},
        };
        for (const TestFace& f : faces) {
            FontRecord r{};
            std::strcpy(r.faceName, f.face);
            std::strcpy(r.familyName, f.family);
            std::strcpy(r.outputName, f.face);
            r.codePage = 850;
            r.weight = f.weight;
            r.kindFlags = static_cast<uint8_t>(kFontOutline | (f.italic ? kFontItalic : 0));
            r.symbolFlags = f.symbol ? 1 : 0;
            // A failure here ends SetUp and skips the test body, but TearDown still runs and frees
            // the rows added so far.
            ASSERT_TRUE(appendArrayItem(&fontTable, &r));
        }
    }
    void TearDown() override { freeArray(&fontTable); }

    // 12 pt black left-aligned Arial with 1.25 line spacing, as a new editor has.
    static TextFormat baseFormat() {
        TextFormat f{};
        f.font = kArial;
        f.size = 12000;
        f.colour = ColourRecord{0, 0, 0, 255};
        f.alignment = kAlignLeft;
        // Sizes are in thousandths of a point and spacing in page units, 25400 to the inch: 12000
        // * 1270 / 2880 = 5291, which is 4233.3 * 1.25 rounded down.
        f.lineSpacing = 12000 * 1270 / 2880;
        return f;
    }
    // A failed assertion returns from this helper only; the calling test carries on.
    static void append(RunList* list, const std::string& text, const TextFormat& format) {
        ASSERT_TRUE(appendRunList(list, text.data(), static_cast<int32_t>(text.size()), format));
    }
};

// Compares two run lists run by run, the short form of each format (tab
// stops excluded when withTabs is false).
inline void expectSameRuns(const RunList& a, const RunList& b, bool withTabs) {
    ASSERT_EQ(a.text, b.text);
    // Stops here when the counts differ, since the loop indexes both lists with one counter.
    ASSERT_EQ(a.runs.size(), b.runs.size());
    for (size_t i = 0; i < a.runs.size(); ++i) {
        EXPECT_EQ(a.runs[i].start, b.runs[i].start) << "run " << i;
        EXPECT_EQ(a.runs[i].length, b.runs[i].length) << "run " << i;
        // Format indexes belong to each list's own table, so two equal lists may number their
        // formats differently; the formats are compared by value.
        TextFormat fa = a.formats[static_cast<size_t>(a.runs[i].format)];
        TextFormat fb = b.formats[static_cast<size_t>(b.runs[i].format)];
        if (!withTabs) {
            fa.tabCount = fb.tabCount = 0;
            std::memset(fa.tabs, 0, sizeof fa.tabs);
            std::memset(fb.tabs, 0, sizeof fb.tabs);
        }
        EXPECT_TRUE(sameShortFormat(fa, fb))
            << "run " << i << ": font " << fa.font << "/" << fb.font << " size " << fa.size << "/" << fb.size
            << " flags " << fa.charFlags << "/" << fb.charFlags << " align " << fa.alignment << "/" << fb.alignment
            << " ls " << fa.lineSpacing << "/" << fb.lineSpacing << " tabs " << fa.tabCount << "/" << fb.tabCount
            << " colour " << fa.colour.red << "," << fa.colour.black << "/" << fb.colour.red << "," << fb.colour.black;
    }
}

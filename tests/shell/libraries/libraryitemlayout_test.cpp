/*
 * Checks how a library item is laid out: the size its preview is drawn at, the label cut to the
 * cell and the order of the items. The functions get plain numbers, strings and a width callback,
 * so no window or font is needed and the expected values can be worked out by hand.
 */
#include "shell/libraries/libraryitemlayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "shell/libraries/graphicslibraryindex.h"

TEST(LibraryItemLayout, PreviewKeepsItsSizeUpToTheCellElseFitsTheSquare) {
    // One pixel over on either side is enough to shrink: 148 x 136 stays, while 148 x 137 falls to
    // 136 x 126, because the fit is to a square of 136 and not to the cell.
    struct Case {
        int32_t w, h, fw, fh;
    } cases[] = {
        {148, 136, 148, 136},                   // at its own size
        {149, 100, 136, 91},                    // 136 / 1.49 = 91.3
        {148, 137, 136, 126},                   // 136 / (148/137) = 125.9
        {100, 200, 68, 136},                    // taller than wide
        {300, 300, 136, 136}, {272, 1, 136, 1}, // 0.5 rounds away from zero
        {1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        PreviewSize s = fitLibraryPreview(c.w, c.h);
        EXPECT_EQ(s.width, c.fw) << c.w << "x" << c.h;
        EXPECT_EQ(s.height, c.fh) << c.w << "x" << c.h;
    }
}

TEST(LibraryItemLayout, WideNameEndsInThreeDotsAndFitsTheCell) {
    auto width = [](const std::string& s) { return static_cast<int32_t>(s.size()) * 7; };
    EXPECT_EQ(shortenLibraryLabel("Kurve", width), "Kurve");
    EXPECT_EQ(shortenLibraryLabel(std::string(21, 'a'), width), std::string(21, 'a')); // 147 wide
    std::string wide = "Messreihe_Temperatur_2026";                                    // 175 wide
    std::string shortened = shortenLibraryLabel(wide, width);
    // 18 characters and three dots come to 21 * 7 = 147; a 19th character would make 154, over the
    // limit of 149.
    EXPECT_EQ(shortened, "Messreihe_Temperat...");
    EXPECT_LE(width(shortened), 149);
    // Even the dots alone are 600 wide here; they are returned all the same.
    EXPECT_EQ(shortenLibraryLabel("WWWWW", [](const std::string& s) { return int32_t(s.size()) * 200; }), "...");
}

TEST(LibraryItemLayout, SortsOldestFirstOrBytewiseByPathOrKeepsListing) {
    std::vector<LibraryItemKey> listed = {
        {"/l/b.QGF", 30}, {"/l/\xC3\xA4.QGF", 10}, {"/l/B.QGF", 20}, {"/l/a.QGF", 40}};
    auto paths = [](const std::vector<LibraryItemKey>& items) {
        std::vector<std::string> out;
        for (const auto& i : items) out.push_back(i.path);
        return out;
    };
    auto byDate = listed;
    // With both flags set the date decides.
    sortLibraryItemKeys(byDate, librarySortedByDate | librarySortedByName);
    EXPECT_EQ(paths(byDate), (std::vector<std::string>{"/l/\xC3\xA4.QGF", "/l/B.QGF", "/l/b.QGF", "/l/a.QGF"}));
    auto byName = listed;
    sortLibraryItemKeys(byName, librarySortedByName);
    // Byte-wise: capitals before small letters, UTF-8 bytes above ASCII.
    EXPECT_EQ(paths(byName), (std::vector<std::string>{"/l/B.QGF", "/l/a.QGF", "/l/b.QGF", "/l/\xC3\xA4.QGF"}));
    auto unsorted = listed;
    sortLibraryItemKeys(unsorted, 0);
    EXPECT_EQ(paths(unsorted), paths(listed));
}

TEST(LibraryItemLayout, LongNamesShortenWithFewMeasurements) {
    int calls = 0;
    auto width = [&](const std::string& s) {
        ++calls;
        return static_cast<int32_t>(s.size());
    };
    std::string shortened = shortenLibraryLabel(std::string(100000, 'x'), width);
    EXPECT_EQ(shortened.size(), 149u);
    EXPECT_EQ(shortened.substr(146), "...");
    // Dropping one letter at a time would take nearly 100000 measurements; halving the range takes
    // about 17.
    EXPECT_LT(calls, 64);
}

// The lines and items of DIF files: quoted line ends, blank lines, header
// entries and data items, and the cell texts they give.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "io/table/difitems.h"

namespace {

// The lines a reader gives for a text.
std::vector<std::string> linesOf(std::string text) {
    std::FILE* file = fmemopen(text.data(), text.size(), "rb");
    DifLineReader reader{.file = file, .buffer = std::vector<char>(4)}; // a small buffer crosses refills
    std::vector<std::string> lines;
    std::string line;
    while (reader.readLine(&line)) lines.push_back(line);
    std::fclose(file);
    return lines;
}

TEST(DifLines, LineEndsBlanksAndQuotes) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\x1e"
         "b",
         {"a", "b"}}, // 30 ends a line too
        {"   lead\r\n\t x y \r\n", {"lead", "x y "}},
        {"a\n\nb\n", {"a", "b"}},                     // blank lines vanish with LF
        {"a\r\n\r\nb\r\n", {"a", "", "b"}},           // and stay once with CR LF
        {"\"q\r\nr\"\r\nnext", {"\"q\nr\"", "next"}}, // quoted line end kept, as LF
        {"\"open\nto end", {"\"open\nto end"}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.lines, linesOf(c.text)) << c.text;
}

TEST(DifItems, HeaderEntriesAndDataItems) {
    std::string text = "TABLE\r\n0,1\r\n\"\"\r\nVECTORS\r\n0,3\r\n\"\"\r\nBAD\r\nno comma\r\nx\r\n";
    std::FILE* file = fmemopen(text.data(), text.size(), "rb");
    DifLineReader reader{.file = file};
    DifHeaderItem head;
    ASSERT_TRUE(readDifHeaderItem(&reader, &head));
    EXPECT_TRUE(isDifTopic(head.topic, "TABLE"));
    EXPECT_EQ(1, head.value);
    ASSERT_TRUE(readDifHeaderItem(&reader, &head));
    EXPECT_TRUE(isDifTopic(head.topic, "VECTORS"));
    EXPECT_FALSE(isDifTopic(head.topic, "TUPLES"));
    EXPECT_EQ(3, head.value);
    EXPECT_FALSE(readDifHeaderItem(&reader, &head)); // its second line has no comma
    std::fclose(file);

    text = "-1,0\r\nBOT\r\n0,2.5E3\r\nV\r\n1,0\r\n\"t\"\r\n0,0\r\n";
    file = fmemopen(text.data(), text.size(), "rb");
    reader = DifLineReader{.file = file};
    DifDataItem item;
    ASSERT_TRUE(readDifDataItem(&reader, &item));
    EXPECT_EQ(-1, item.type);
    EXPECT_EQ("BOT", item.text);
    ASSERT_TRUE(readDifDataItem(&reader, &item));
    EXPECT_EQ(0, item.type);
    EXPECT_EQ("2.5E3", item.value);
    ASSERT_TRUE(readDifDataItem(&reader, &item));
    EXPECT_EQ(1, item.type);
    EXPECT_FALSE(readDifDataItem(&reader, &item)); // the string line is missing
    std::fclose(file);
}

TEST(DifItems, CellTexts) {
    struct Case {
        int type;
        const char* value;
        const char* text;
        bool cell;
        const char* expected;
    };
    const Case cases[] = {
        {0, "12.5", "V", true, "12.5"},
        {0, "0", "NA", true, " "},
        {0, "0", "ERROR", true, "?"},
        {0, "1", "TRUE", true, "1"},
        {1, "0", "\"say \"\"hi\"\"\"", true, "say \"hi\""},
        {1, "0", "\"a/b\"", true, "a//b"},
        {1, "0", "plain", true, "plain"},
        {1, "0", "\"cut\" here", true, "cut"},
        {1, "0", "\"\"", true, ""},
        {2, "0", "x", false, ""},
        {-1, "0", "BOT", false, ""},
    };
    for (const Case& c : cases) {
        const DifDataItem item{.type = c.type, .value = c.value, .text = c.text};
        std::string text;
        EXPECT_EQ(c.cell, difCellText(item, &text)) << c.text;
        if (c.cell) {
            EXPECT_EQ(c.expected, text) << c.text;
        }
    }
}

} // namespace

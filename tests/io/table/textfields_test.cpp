// Lines, fields and number texts of the text import, on small texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "io/table/fieldtext.h"
#include "io/table/textfields.h"
#include "io/table/textlines.h"
#include "table/importoptions.h"

namespace {

// The serial number gives each call a file of its own, so one test can hold several at once. The
// file is written in binary mode because the tests depend on the exact line ends: a CR LF or a
// lone CR must reach the reader byte for byte.
std::string writeScratch(const std::string& bytes) {
    static int serial = 0;
    const std::string path = ::testing::TempDir() + "textfields_" + std::to_string(++serial) + ".txt";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

// Runs the bytes through the same chain as an import from disk, stream, then text source, then
// lines, until readTextLine returns false. With skipBlanks the blanks at the start of a line are
// dropped.
std::vector<std::string> readLines(const std::string& bytes, const ImportOptions& options, bool skipBlanks = true) {
    const std::string path = writeScratch(bytes);
    StreamFile stream{};
    EXPECT_EQ(openStream(&stream, path.c_str(), 'r'), 1);
    TextSource source;
    openTextSource(&source, &stream);
    TextLine line;
    std::vector<std::string> lines;
    while (readTextLine(&source, &options, &line, skipBlanks, true)) {
        // The length does not count the terminator, but there must be one: other tests here read
        // line.text.data() as a C string.
        EXPECT_EQ(line.text[static_cast<size_t>(line.length)], '\0');
        // The one TextLine is filled again by every call, so each line is copied out, by its
        // length, before the next is read.
        lines.emplace_back(line.text.data(), static_cast<size_t>(line.length));
    }
    closeStream(&stream);
    return lines;
}

// A quote of 0 means that there is no such character; either of the two can be missing. With
// everySeparator set, two separators in a row enclose an empty field.
ImportOptions quotedWith(int16_t quote1, int16_t quote2 = 0) {
    ImportOptions o;
    o.options = importopt::quoted | importopt::everySeparator;
    o.quote1 = quote1;
    o.quote2 = quote2;
    o.separator = ';';
    return o;
}

TEST(TextLines, LineEndsAndBlankLines) {
    const ImportOptions plain;
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        // A blank line between CR LF ends is one empty line; with LF or CR
        // alone blank lines vanish.
        {"crlf", "a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"lf", "a\n\nb\n", {"a", "b"}},
        {"cr", "a\r\rb\r", {"a", "b"}},
        {"record separator", std::string("a\x1e") + "b", {"a", "b"}},
        {"no end at the end", "a\nlast", {"a", "last"}},
        {"leading blanks", "  a b\n", {"a b"}},
        {"empty file", "", {}},
        {"only line ends", "\n\n\n", {}},
        {"non-ASCII", "M\x84rz;\xe1\n", {"M\x84rz;\xe1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readLines(c.bytes, plain), c.lines);
    }
    // Without skipBlanks the blanks in front belong to the line; the case "leading blanks" above
    // loses them.
    EXPECT_EQ(readLines("  a\n", plain, false), std::vector<std::string>{"  a"});
}

TEST(TextLines, LineEndsInsideOneQuoteCharacterBelongToTheLine) {
    // A quoted CR LF keeps one line feed; a quoted LF stays.
    EXPECT_EQ(readLines("\"x\r\ny\";1\r\nz\r\n", quotedWith('"')), (std::vector<std::string>{"\"x\ny\";1", "z"}));
    EXPECT_EQ(readLines("\"x\ny\";1\nz\n", quotedWith('"')), (std::vector<std::string>{"\"x\ny\";1", "z"}));
    // With two quote characters line ends always end the line.
    EXPECT_EQ(readLines("\"x\ny\"\n", quotedWith('"', '\'')), (std::vector<std::string>{"\"x", "y\""}));
    // Without quoting the quote character means nothing.
    ImportOptions off = quotedWith('"');
    // quote1 still holds the quote character here, so it is the flag alone that decides whether a
    // quote can carry a line over its end.
    off.options &= ~importopt::quoted;
    EXPECT_EQ(readLines("\"x\ny\"\n", off), (std::vector<std::string>{"\"x", "y\""}));
}

// The first line closes normally. In the second the quote opens and never closes, so the line runs
// on to the end of the file and takes both line feeds with it as text.
TEST(TextLines, UnclosedQuoteAndOverlongLinesAreMarked) {
    const std::string path = writeScratch("a;b\n\"open;c\nd\n");
    StreamFile stream{};
    ASSERT_EQ(openStream(&stream, path.c_str(), 'r'), 1);
    TextSource source;
    openTextSource(&source, &stream);
    TextLine line;
    const ImportOptions o = quotedWith('"');
    ASSERT_TRUE(readTextLine(&source, &o, &line, true, true));
    EXPECT_EQ(line.end, TextLineEnd::normal);
    ASSERT_TRUE(readTextLine(&source, &o, &line, true, true));
    EXPECT_EQ(line.end, TextLineEnd::unclosedQuote);
    EXPECT_EQ(std::string(line.text.data()), "\"open;c\nd\n");
    // The unclosed line has used up the rest of the file, so "d" does not come again as a line of
    // its own.
    EXPECT_FALSE(readTextLine(&source, &o, &line, true, true));
    closeStream(&stream);
}

TEST(TextLines, PositionsCanBeTakenUpAgain) {
    const std::string path = writeScratch("one\ntwo\nthree\n");
    StreamFile stream{};
    ASSERT_EQ(openStream(&stream, path.c_str(), 'r'), 1);
    TextSource source;
    openTextSource(&source, &stream);
    TextLine line;
    const ImportOptions o;
    ASSERT_TRUE(readTextLine(&source, &o, &line, true, false));
    const int64_t second = textSourcePosition(&source);
    // A position counts bytes of the file and lies behind the line end: "one" and its line feed
    // make 4.
    EXPECT_EQ(second, 4);
    ASSERT_TRUE(readTextLine(&source, &o, &line, true, true));
    ASSERT_TRUE(readTextLine(&source, &o, &line, true, true));
    EXPECT_STREQ(line.text.data(), "three");
    // By now the source has read on to "three", so this goes backwards; the next line must come
    // from the file position and not from what was read last.
    ASSERT_EQ(seekTextSource(&source, second), 1);
    ASSERT_TRUE(readTextLine(&source, &o, &line, true, true));
    EXPECT_STREQ(line.text.data(), "two");
    closeStream(&stream);
}

// Both lists have one entry for each field, at the same index. The flag tells a quoted empty field
// from one that is merely empty.
struct CutResult {
    std::vector<std::string> fields;
    std::vector<bool> quoted;
};

// Builds the line by hand in the form readTextLine delivers, with a terminator behind the text
// that the length leaves out, so that cutting is tested without a file.
CutResult cutAll(const std::string& text, const ImportOptions& o) {
    TextLine line;
    line.text.assign(text.begin(), text.end());
    line.text.push_back('\0');
    line.length = static_cast<int32_t>(text.size());
    FieldCursor cursor;
    prepareFieldCursor(&cursor, &o);
    CutResult result;
    TextField field;
    // The line is passed only in the first call; nullptr afterwards goes on in the same line from
    // where the cursor stands.
    for (const TextLine* next = &line; cutField(&cursor, next, &o, &field); next = nullptr) {
        result.fields.emplace_back(field.text, static_cast<size_t>(field.length));
        result.quoted.push_back(field.quoted);
    }
    return result;
}

// Separator 0 stands for cutting at white space and the signs listed in the cases below. With
// every set, each separator ends a field; otherwise a run of them counts as one and those at the
// start are skipped.
ImportOptions separatedBy(int16_t separator, bool every) {
    ImportOptions o;
    o.separator = separator;
    o.options = every ? importopt::everySeparator : 0;
    return o;
}

// Even with everySeparator a separator at the very end opens no further field: "a," gives one
// field, while ",x" gives two. In white space mode the control byte 0x01 separates as well, but
// bytes above 127 are text.
TEST(TextFields, SeparatorsCutTheLine) {
    struct Case {
        const char* text;
        ImportOptions options;
        std::vector<std::string> fields;
    } cases[] = {
        {"a,,b", separatedBy(',', true), {"a", "", "b"}},
        {"a,,b", separatedBy(',', false), {"a", "b"}},
        {",x", separatedBy(',', true), {"", "x"}},
        {",x", separatedBy(',', false), {"x"}},
        {"a,", separatedBy(',', true), {"a"}},
        {"a\t\tb", separatedBy('\t', true), {"a", "", "b"}},
        {"a  b", separatedBy(' ', false), {"a", "b"}},
        // White space: ';' separates, ':' does not, nor '-', '.', ','.
        {"1;2 3", separatedBy(0, false), {"1", "2", "3"}},
        {"1:2", separatedBy(0, false), {"1:2"}},
        {"-1.5,2 x/y+z", separatedBy(0, false), {"-1.5,2", "x/y+z"}},
        {"a(b)c=d<e>f!g#h$i%j&k*l",
         separatedBy(0, false),
         {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"}},
        {"\xe4\x01\xe5", separatedBy(0, false), {"\xe4", "\xe5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(cutAll(c.text, c.options).fields, c.fields);
    }
}

// Only the enclosing quotes are dropped. Doubled quotes inside stay doubled in the field; joining
// them is the work of collapseDoubledQuotes. In the case with two quote characters the first field
// opens with ', so the " and the semicolon in it are plain text up to the next '.
TEST(TextFields, QuotesProtectSeparatorsAndAreDropped) {
    struct Case {
        const char* text;
        ImportOptions options;
        std::vector<std::string> fields;
        std::vector<bool> quoted;
    } cases[] = {
        {"\"a;b\";c", quotedWith('"'), {"a;b", "c"}, {true, false}},
        {"\"say \"\"hi\"\"\";x", quotedWith('"'), {"say \"\"hi\"\"", "x"}, {true, false}},
        {"\"\";x", quotedWith('"'), {"", "x"}, {true, false}},
        // With two quote characters each field takes the one that comes first.
        {"'a;\"b';\"c;'d\"", quotedWith('"', '\''), {"a;\"b", "c;'d"}, {true, true}},
        // A second quote character alone still quotes.
        {"'a;b';c", quotedWith(0, '\''), {"a;b", "c"}, {true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CutResult got = cutAll(c.text, c.options);
        EXPECT_EQ(got.fields, c.fields);
        EXPECT_EQ(got.quoted, c.quoted);
    }
}

TEST(TextFields, ManyFieldsWithTwoQuoteCharactersStayLinear) {
    // The choice of quote character looks ahead in the line; a line of many
    // fields without quotes must not be scanned again for each field.
    std::string text;
    // The only quotes stand at the very end and '"' never occurs, so a search started anew at each
    // field would run through the whole rest of the line: about 400000 fields times 400000
    // characters on average.
    for (int i = 0; i < 400000; ++i) text += "1;";
    text += "'x'";
    const CutResult got = cutAll(text, quotedWith('"', '\''));
    ASSERT_EQ(got.fields.size(), 400001u);
    EXPECT_EQ(got.fields.back(), "x");
}

// Grouping counts only if it is right throughout: "1.234.567,5" loses its points and the comma
// becomes a point, but "1.234.56" stays untouched because its last group is short. Without a
// thousands character every decimal character of a number is replaced, as in "1,2,3".
TEST(FieldText, NumbersWithOwnThousandsAndDecimalCharacters) {
    struct Case {
        char thousands, decimal;
        const char* in;
        const char* out;
    } cases[] = {
        {'.', ',', "1.234.567,5", "1234567.5"},
        {'.', ',', "12.5", "12.5"},
        {'.', ',', "3,25", "3.25"},
        {'.', ',', "-1.000", "-1000"},
        {'.', ',', "+1.000,25", "+1000.25"},
        {'.', ',', "0,5", "0.5"},
        {'.', ',', "1.2345", "1.2345"},     // a group of four digits
        {'.', ',', "1234.567", "1234.567"}, // four digits before the first group
        {'.', ',', "1.234.56", "1.234.56"}, // a short last group
        {'.', ',', "1.234,", "1.234,"},     // a decimal character without digits
        {'.', ',', "1.234 kg", "1234 kg"},
        {',', '.', "1,234.5", "1234.5"},
        {',', '.', "12,34", "12,34"},
        {',', '.', "1,234,567", "1234567"},
        {0, ',', "1,2,3", "1.2.3"},
        {0, ',', "x,5", "x,5"}, // not a number
        {'.', ',', "5", "5"},   // too short
        {' ', ',', "1 234,5", "1234.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        std::string text = c.in;
        // The text is changed in place and can get shorter; the returned length cuts off what is
        // left behind it.
        text.resize(static_cast<size_t>(
            normalizeNumberChars(text.data(), static_cast<int32_t>(text.size()), c.thousands, c.decimal)));
        EXPECT_EQ(text, c.out);
        ImportOptions o;
        // Going through unsigned char keeps a code above 127 from turning negative where char is
        // signed.
        o.thousandsChar = static_cast<unsigned char>(c.thousands);
        o.decimalChar = static_cast<unsigned char>(c.decimal);
        std::string terminated = c.in;
        normalizeNumberText(terminated.data(), &o);
        // Compared as a C string, since the std::string keeps its old size although the number in
        // it may now end earlier.
        EXPECT_STREQ(terminated.c_str(), c.out);
    }
}

TEST(FieldText, SlashesAreDoubledForMarkup) {
    char target[64];
    // Besides doubling slashes this drops the line feed. A target must have room for twice the
    // source and the terminator, in case all of it is slashes.
    escapeMarkupSlashes(target, "a/b\nc//");
    EXPECT_STREQ(target, "a//bc////");
    std::string out = "x";
    // The text is added behind what the string already holds. The last argument decides whether a
    // line feed is kept; the call below with false drops it.
    appendMarkupEscaped(&out, "a/b\nc", 5, true);
    EXPECT_EQ(out, "xa//b\nc");
    out.clear();
    appendMarkupEscaped(&out, "a/b\nc", 5, false);
    EXPECT_EQ(out, "a//bc");
    std::string quoted = "say \"\"hi\"\" ''x'' \"\"\"";
    // Pairs are joined from the left for both quote characters: of three quotes in a row the first
    // two become one and the third stays, which leaves two.
    collapseDoubledQuotes(&quoted, '"', '\'');
    EXPECT_EQ(quoted, "say \"hi\" 'x' \"\"");
}

} // namespace

// The rich-text markup: tags written for formats, whole texts written
// self-contained or relative to a start format and read back, the reader's
// handling of malformed tags, and stripping tags from texts.
#include <gtest/gtest.h>

#include <string>

#include "framework/base/memory.h"
#include "graphics/legacytext.h"
#include "tests/text/font_fixture.h"
#include "text/markupformat.h"
#include "text/markuptag.h"
#include "text/markuptext.h"

namespace markup_test {

namespace {

// Character sink handed to both writers: context is the std::string that collects the markup. It
// returns 1 for each character, so no test here covers a sink that refuses one.
int16_t appendToString(void* context, char c) {
    static_cast<std::string*>(context)->push_back(c);
    return 1;
}

class MarkupTest : public TextFontTest {
protected:
    // With full false, the tags hold only the fields in which next differs from previous. With
    // full true each field is written, and the callers then pass a null previous.
    static std::string codes(const TextFormat* previous, const TextFormat& next, bool full) {
        std::string out;
        EXPECT_TRUE(writeFormatCodes(&out, appendToString, full ? 1 : 0, previous, &next));
        return out;
    }
    // The last two arguments choose what the markup is relative to. A null formatOut gives a
    // self-contained text with full tags in front. A formatOut without hasStart takes the first
    // run's format as the start and reports it. With hasStart the list's own baseFormat is the
    // start.
    static std::string write(const RunList& list, TextFormat* formatOut, bool hasStart) {
        std::string out;
        EXPECT_TRUE(writeMarkupText(viewRunList(list), &out, appendToString, formatOut, hasStart));
        return out;
    }
    // Reads into a fresh list whose baseFormat is the start format, through the same inserter
    // interface the reader gets from any caller. The startFont matters only to an empty face name
    // that comes before any font tag.
    static RunList read(const std::string& markup, const TextFormat& start, int16_t startFont = 0) {
        RunList list;
        list.baseFormat = start;
        TextInserter in = runListInserter(&list);
        bool inserted = false;
        EXPECT_TRUE(
            readMarkupText(markup.data(), static_cast<int32_t>(markup.size()), start, startFont, &in, &inserted));
        // The reader must report an insertion exactly when characters arrived, so markup made of
        // tags alone leaves the flag false.
        EXPECT_EQ(inserted, !list.text.empty());
        return list;
    }
    // Text in runs that between them change every field the markup carries.
    RunList everyTag() {
        RunList list;
        list.baseFormat = baseFormat();
        TextFormat f = baseFormat();
        // The slash and the line break are in the text on purpose: the slash has to be doubled by
        // the writer, and the line break has to pass through unchanged.
        append(&list, "plain / slash\n", f);
        // f is never reset between the runs, so each append differs from the one before only in
        // the fields just set. A relative writer therefore has to emit exactly that change.
        f.font = kTimes;
        append(&list, "times", f);
        f.size = 17500;
        append(&list, "size", f);
        f.lineSpacing = 9000;
        f.spaceBefore = 100;
        f.spaceAfter = 200;
        append(&list, "spacing\n", f);
        f.leftIndent = 300;
        f.rightIndent = 400;
        f.firstIndent = -150;
        append(&list, "indents", f);
        f.colour = ColourRecord{10, 20, 30, 40};
        append(&list, "colour", f);
        // The four flag steps go from superscript to subscript with underline, then to underline
        // alone, then to none. That covers switching directly between the two script positions as
        // well as clearing each flag separately.
        f.charFlags = kCharSuperscript;
        append(&list, "sup", f);
        f.charFlags = kCharSubscript | kCharUnderline;
        append(&list, "sub", f);
        f.charFlags = kCharUnderline;
        append(&list, "under", f);
        f.charFlags = 0;
        // The 0 in the middle is an alignment without a known bit, so "/an" is exercised between
        // two real alignments. It needs the int16_t cast because all elements of the braced list
        // must have one type.
        for (int16_t a : {kAlignCentre, kAlignRight, int16_t{0}, kAlignJustify, kAlignLeft}) {
            f.alignment = a;
            append(&list, "al\n", f);
        }
        f.font = kSymbol;
        // Two slashes in a row must become four in the markup; read back pairwise they give two
        // again.
        append(&list, "//", f);
        return list;
    }
};

} // namespace

TEST_F(MarkupTest, FullTagsOfAFormatInTheirOrder) {
    TextFormat f = baseFormat();
    f.size = 10500;
    f.spaceBefore = 1;
    f.spaceAfter = 2;
    f.leftIndent = 3;
    f.rightIndent = 4;
    f.firstIndent = -5;
    f.colour = ColourRecord{255, 0, 7, 0};
    f.charFlags = kCharSubscript | kCharUnderline;
    f.alignment = kAlignRight;
    // Here /l is still 5291, the line spacing of the base format: changing the size to 10500 does
    // not recompute it. The colour components come in the order red, green, blue, black.
    EXPECT_EQ(codes(nullptr, f, true),
              "/fc{-1}/fo{Arial}/p{10500}/l{5291}/sb{1}/sa{2}/il{3}/ir{4}/if{-5}/c{255,0,7,0}/sd/u1/ar");
    // Only what differs; an alignment without a known bit is "/an".
    TextFormat g = f;
    g.font = kTimes;
    g.alignment = 0;
    // A changed font writes both /fc and /fo, while size, spacing and colour stay out because they
    // equal those of f.
    EXPECT_EQ(codes(&f, g, false), "/fc{-1}/fo{Times New Roman}/an");
    EXPECT_TRUE(codes(nullptr, g, true).ends_with("/sd/u1/an"));
    g = f;
    g.charFlags = kCharSuperscript;
    // Going from subscript straight to superscript takes one tag, with no "/sn" in between; the
    // lost underline is written separately as "/u0".
    EXPECT_EQ(codes(&f, g, false), "/su/u0");
    g.charFlags = 0;
    EXPECT_EQ(codes(&f, g, false), "/sn/u0");
    EXPECT_EQ(codes(&f, f, false), "");
}

TEST_F(MarkupTest, SlashIsDoubledAndReadBack) {
    RunList list;
    list.baseFormat = baseFormat();
    append(&list, "a/b", baseFormat());
    const std::string markup = write(list, nullptr, false);
    EXPECT_EQ(markup, codes(nullptr, baseFormat(), true) + "a//b");
    RunList back = read(markup, baseFormat());
    EXPECT_EQ(back.text, "a/b");
}

TEST_F(MarkupTest, EveryTagRoundTripsSelfContained) {
    const RunList list = everyTag();
    const std::string markup = write(list, nullptr, false);
    // Read with another start format: the full tags at the front decide.
    TextFormat other = baseFormat();
    // If the leading tags left out the font, size or flags, these values would leak into the runs
    // read back and the comparison would fail.
    other.font = kHelvetica;
    other.size = 30000;
    other.charFlags = kCharUnderline;
    RunList back = read(markup, other);
    expectSameRuns(list, back, true);
}

TEST_F(MarkupTest, RelativeToTheFirstFormatWhenNoStartFormatIsGiven) {
    RunList list = everyTag();
    TextFormat first = baseFormat();
    first.font = kTimes;
    first.size = 9000;
    // Only the format entry is replaced, not baseFormat, so the test can tell which of the two the
    // writer took as its start.
    list.formats[0] = first; // the first run's format
    TextFormat out{};
    const std::string markup = write(list, &out, false);
    EXPECT_TRUE(sameTextFormat(out, first));
    // rfind with position 0 is a starts-with test: no tag may stand before the first character, as
    // the first run equals the start format.
    EXPECT_EQ(markup.rfind("plain //", 0), 0u) << markup;
    expectSameRuns(list, read(markup, out), true);
}

TEST_F(MarkupTest, RelativeToAGivenStartFormat) {
    RunList list = everyTag();
    TextFormat start = baseFormat();
    start.size = 20000;
    // The runs keep their formats, so the first one still has size 12000 against a start size of
    // 20000.
    list.baseFormat = start;
    TextFormat out{};
    const std::string markup = write(list, &out, true);
    EXPECT_TRUE(sameTextFormat(out, start));
    // The first run differs from the start format only in size.
    EXPECT_EQ(markup.rfind("/p{12000}plain", 0), 0u) << markup;
    expectSameRuns(list, read(markup, start), true);
}

TEST_F(MarkupTest, EmptyTextAndEmptyRange) {
    RunList empty;
    empty.baseFormat = baseFormat();
    empty.baseFormat.size = 8000;
    TextFormat out{};
    // An empty list has no first run, so the start format reported is baseFormat and no tag is
    // written.
    EXPECT_EQ(write(empty, &out, false), "");
    EXPECT_TRUE(sameTextFormat(out, empty.baseFormat));
    // Self-contained, the full tags are written even without a character, so the format of an
    // empty text survives.
    EXPECT_EQ(write(empty, nullptr, false), codes(nullptr, empty.baseFormat, true));
    // An empty range inside a text writes nothing.
    RunList list;
    list.baseFormat = baseFormat();
    append(&list, "abc", baseFormat());
    std::string text;
    EXPECT_TRUE(writeMarkupText(viewRunListRange(list, 1, 1), &text, appendToString, nullptr, false));
    EXPECT_EQ(text, "");
}

TEST_F(MarkupTest, ReaderClampsSizesAndKeepsMissingColourComponents) {
    TextFormat start = baseFormat();
    start.colour = ColourRecord{1, 2, 3, 4};
    // A size of 500 is raised to 1000 and one too large for 32 bits ends at INT32_MAX. In
    // "/c{200}" the components left off the end keep their values, whereas the empty first one in
    // "/c{,9,8}" reads as 0, not as the 200 set before.
    RunList back = read("/p{500}/c{200}x/p{99999999999999999}/c{,9,8}y", start);
    ASSERT_EQ(back.text, "xy");
    const TextFormat& x = getRunListFormat(back, 0);
    EXPECT_EQ(x.size, 1000);
    EXPECT_EQ(x.colour.red, 200);
    EXPECT_EQ(x.colour.green, 2);
    EXPECT_EQ(x.colour.blue, 3);
    EXPECT_EQ(x.colour.black, 4);
    const TextFormat& y = getRunListFormat(back, 1);
    EXPECT_EQ(y.size, INT32_MAX);
    EXPECT_EQ(y.colour.red, 0);
    EXPECT_EQ(y.colour.green, 9);
    EXPECT_EQ(y.colour.blue, 8);
}

TEST_F(MarkupTest, EmptyFaceNameReturnsToTheReplacedFont) {
    RunList back = read("/fo{Symbol}a/fo{}b", baseFormat(), kTimes);
    // The font tag replaced kArial of the start format, so the empty name goes back to kArial and
    // not to the startFont kTimes.
    ASSERT_EQ(back.text, "ab");
    EXPECT_EQ(getRunListFormat(back, 0).font, kSymbol);
    EXPECT_EQ(getRunListFormat(back, 1).font, kArial);
    // Before any font tag the empty name gives the start font of the caller.
    back = read("/fo{}c", baseFormat(), kTimes);
    EXPECT_EQ(getRunListFormat(back, 0).font, kTimes);
    // The older tag reads alike.
    back = read("/f{Helvetica}d", baseFormat());
    EXPECT_EQ(getRunListFormat(back, 0).font, kHelvetica);
}

TEST_F(MarkupTest, MalformedTagsLeaveTheirLetters) {
    // How much of a broken tag survives depends on the tag. "/px" leaves "p": the letter stays and
    // the character found in place of the brace is dropped. "/fx" leaves "x" instead, and "/sbx"
    // leaves nothing. An argument that is never closed, as in "/c{1,2", swallows the rest.
    struct Case {
        const char* markup;
        const char* text;
    } cases[] = {
        {"/lx", "l"},  {"/px", "p"}, {"/cx", "c"}, {"/ilx", "l"}, {"/irx", "r"},  {"/ifx", "f"},     {"/fcx", "c"},
        {"/fox", "o"}, {"/fx", "x"}, {"/sbx", ""}, {"/sax", ""},  {"/ix", "ix"},  {"/q", "q"},       {"/{", "{"},
        {"a/", "a"},   {"/p", "p"},  {"/u", ""},   {"/sz", ""},   {"/c{1,2", ""}, {"/fo{Arial", ""}, {"a\nb", "a\nb"},
    };
    for (const Case& c : cases) EXPECT_EQ(read(c.markup, baseFormat()).text, c.text) << c.markup;
    // Flags and alignment from the forms without their exact letter.
    TextFormat start = baseFormat();
    start.charFlags = kCharUnderline | kCharSuperscript;
    // "/sx" clears the superscript, "/ux" the underline and "/aq" sets alignment 0, so only z
    // remains as text.
    RunList back = read("/sx/ux/aqz", start);
    ASSERT_EQ(back.text, "z");
    EXPECT_EQ(getRunListFormat(back, 0).charFlags, 0);
    EXPECT_EQ(getRunListFormat(back, 0).alignment, 0);
}

TEST_F(MarkupTest, ZeroByteEndsTheText) {
    // The explicit length is needed: built from the literal alone, the string would already end at
    // the zero byte and the reader would never meet it.
    const std::string markup("ab\0cd", 5);
    EXPECT_EQ(read(markup, baseFormat()).text, "ab");
}

TEST(StripMarkup, MaskSelectsTheTags) {
    struct Case {
        const char* text;
        // Each bit selects one group of tags. 511 sets the nine lowest bits and 510 leaves out the
        // bit of value 1, without which a doubled slash stays doubled. Tags outside the mask
        // remain in the result as they were.
        int32_t mask;
        const char* result;
    } cases[] = {
        {"a//b", 511, "a/b"},
        {"a//b", 510, "a//b"},
        {"/fc{850}/fo{Arial}x/f{Times}y", kStripFont, "xy"},
        {"/p{12000}x", kStripFont, "/p{12000}x"},
        {"/p{12000}x", kStripSize, "x"},
        {"/c{1,2,3,4}x", kStripColour, "x"},
        {"/l{100}x", kStripLineSpacing, "x"},
        {"/sb{1}/sa{2}x", kStripSpacing, "x"},
        {"/il{1}/ir{2}/if{3}x", kStripIndents, "x"},
        {"/al/ac/ar/aj/anx", kStripAlignment, "x"},
        {"/an/aqx", 511, "aqx"}, // "/an" is written, a slash, a and another letter is not
        {"/u0/u1/su/sd/snx", kStripCharFlags, "x"},
        {"/u1x/p{9}", kStripSize, "/u1x"},
        {"/st", 0, "st"}, // a slash, s and a letter: the letters stay
        {"/st/ux/aqy", 511, "stuxaqy"},
        {"/sn/u0", 511, ""},
        {"/qx", 0, "qx"},
        {"/p{12", kStripSize, ""},
        {"/px", kStripSize, "p"},
        {"x/", 511, "x"},
    };
    for (const Case& c : cases) {
        char* out = stripMarkup(c.text, c.mask);
        EXPECT_STREQ(out, c.result) << c.text << " mask " << c.mask;
        // stripMarkup may hand back its argument, here a string literal, so only a different
        // pointer is an allocation to be freed.
        if (out != c.text) freeMem(out);
    }
    const char* plain = "no tags";
    // This compares pointers, not characters: text without tags has to come back as the same
    // pointer, without a copy.
    EXPECT_EQ(markupToPlainText(plain), plain);
}

// Plain characters made markup read back as they were, tag-like paths too.
TEST_F(MarkupTest, PlainTextMadeMarkupReadsBackUnchanged) {
    // The cases include a trailing slash, which the reader would drop if it were not doubled, and
    // a slash followed by bytes outside ASCII.
    for (const char* plain : {"", "no slash", "/usr/u1/p{3}/c{1,2,3,4}", "//", "x/", "/\xc3\xa4/sd"}) {
        const std::string markup = plainToMarkup(plain);
        EXPECT_EQ(read(markup, baseFormat()).text, plain) << plain;
    }
}

TEST_F(MarkupTest, StrippedPlainTextMatchesWhatTheReaderReads) {
    const RunList list = everyTag();
    const std::string markup = write(list, nullptr, false);
    // The result may point into markup, so the string has to stay alive and unchanged while plain
    // is used.
    char* plain = markupToPlainText(markup.c_str());
    EXPECT_EQ(std::string(plain), list.text);
    if (plain != markup.c_str()) freeMem(plain);
}

TEST_F(MarkupTest, LegacyTextMarkupReads) {
    char* markup = legacyTextToMarkup("x^2 a/b");
    ASSERT_NE(markup, nullptr);
    // The argument is copied into a std::string for the call and the list holds its own text, so
    // the markup can be freed right after.
    RunList back = read(markup, baseFormat());
    freeMem(markup);
    ASSERT_EQ(back.text, "x2 a/b");
    EXPECT_EQ(getRunListFormat(back, 0).charFlags, 0);
    // The caret is gone from the text and only the "2" at offset 1 is raised; the space after it
    // is back to plain flags.
    EXPECT_EQ(getRunListFormat(back, 1).charFlags, kCharSuperscript);
    EXPECT_EQ(getRunListFormat(back, 2).charFlags, 0);
}

} // namespace markup_test

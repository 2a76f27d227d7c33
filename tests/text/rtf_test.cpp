// The RTF writer and reader: the exact output of the writer, documents read
// back to the same text and formats, the outside converter unrtf reading what
// the writer wrote, documents written the way other word processors write
// them, and damaged input.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "framework/base/national.h"
#include "platform/os/cp850.h"
#include "tests/framework/scratch_dir.h"
#include "tests/text/font_fixture.h"
#include "text/rtfreader.h"
#include "text/rtfwriter.h"

namespace {

// The return value tells the writer whether to go on. This sink accepts each character with 1,
// unlike the bounded one in RefusingSinkEndsTheWrite, whose refusal ends the write. The context
// must point to a std::string.
int16_t appendToString(void* context, char c) {
    static_cast<std::string*>(context)->push_back(c);
    return 1;
}

// Collects the font names the reader gives notice of. The callback is a plain function, so the log
// itself travels along as the owner pointer and note casts it back.
struct NoticeLog {
    std::vector<std::string> names;
    static void note(void* owner, const char* name) { static_cast<NoticeLog*>(owner)->names.push_back(name); }
};

// Fixture around two opposite paths: write turns a run list into a string and read turns a string
// into a run list, so a test can chain them and compare the ends.
class RtfTest : public TextFontTest {
protected:
    // The check is an EXPECT because an ASSERT leaves its function without a value and cannot be
    // used in one that returns a string. After a failed write the caller still gets the characters
    // collected so far.
    static std::string write(const RunList& list, int32_t options = 0) {
        std::string out;
        EXPECT_TRUE(writeRtfText(viewRunList(list), &out, appendToString, options));
        return out;
    }
    // The source carries an explicit length, so a document with a nul byte inside is handed over
    // whole. The code is returned unchecked because the damaged documents expect others than
    // kRtfOk. Without a log the reader gets a null notice.
    static int16_t read(const std::string& rtf, RunList* list, NoticeLog* log = nullptr) {
        TextSource source{rtf.data(), static_cast<int32_t>(rtf.size()), 0};
        TextInserter in = runListInserter(list);
        RtfFontNotice notice{log, NoticeLog::note};
        return readRtf(textCharSource, &source, &in, log ? &notice : nullptr);
    }
    // A written tab stop holds its kind and position, as in \tqdec\tx144, but no decimal
    // character, so the reader has to supply one. Lists compared after a round trip must use the
    // character of the current country settings, or the comparison would depend on the machine.
    static uint8_t decimalChar() {
        char s[4] = ".";
        getNationalSetting(national::decimalSeparator, s);
        return static_cast<uint8_t>(s[0]);
    }
    // Formats whose every value survives the conversions of RTF: sizes in
    // half-points, measures in whole twips (635 page units are 36 twips),
    // black shares as the reader derives them, decimal characters of the
    // country settings.
    RunList exactFormats() {
        // One format f is changed step by step and keeps its other fields from run to run, so
        // moving or removing a step alters all the runs after it.
        RunList list;
        list.baseFormat = baseFormat();
        TextFormat f{};
        f.font = kArial;
        f.size = 12000;
        f.colour = ColourRecord{0, 0, 0, 255};
        f.alignment = kAlignLeft;
        // Holds the three characters that RTF reserves, which need a backslash, and two bytes
        // above 127, which are written as hex.
        append(&list, "Plain {braces} and \\backslash\\ \x82t\xe9 /\n", f);
        f.font = kTimes;
        // A half-point is 500 size units, so this becomes \fs19, an odd number that a conversion
        // through whole points would lose.
        f.size = 9500;
        f.lineSpacing = 635 * 8;
        f.spaceBefore = 635;
        f.spaceAfter = 635 * 2;
        append(&list, "Times", f);
        // 635 * 40 is 25400 page units or 1440 twips. The first indent below is negative, -6350
        // units or -360 twips, so the sign has to survive as well.
        f.leftIndent = 635 * 40;
        f.rightIndent = 635 * 3;
        f.firstIndent = -635 * 10;
        f.colour = ColourRecord{255, 0, 0, 0};
        append(&list, "red\tindented\n", f);
        // The black share is what the brightest component leaves of 255: 255 - 128 gives 127.
        // Another value here would not come back from the reader.
        f.colour = ColourRecord{128, 128, 128, 127};
        f.charFlags = kCharSuperscript;
        append(&list, "grey sup", f);
        f.charFlags = kCharSubscript | kCharUnderline;
        append(&list, "sub", f);
        f.charFlags = kCharUnderline;
        f.tabCount = 3;
        f.tabs[0] = TabStop{635 * 20, kTabLeft, decimalChar()};
        f.tabs[1] = TabStop{635 * 40, kTabCentre, decimalChar()};
        f.tabs[2] = TabStop{635 * 60, kTabDecimal, decimalChar()};
        f.alignment = kAlignCentre;
        append(&list, "tabs\t1.5\n", f);
        f.tabCount = 1;
        // Clears the stops beyond the new count, so nothing of the previous run stays behind in
        // the array.
        f.tabs[1] = f.tabs[2] = TabStop{};
        f.tabs[0] = TabStop{635 * 30, kTabRight, decimalChar()};
        f.alignment = kAlignRight;
        append(&list, "right\n", f);
        f.alignment = kAlignJustify;
        f.charFlags = 0;
        f.font = kSymbol;
        f.colour = ColourRecord{0, 0, 0, 255};
        append(&list, "abc", f);
        return list;
    }
};

// Standard error is thrown away and an absent program gives an empty string, just as a failed
// popen does. Callers must therefore look for a marker in the output before they compare it. The
// single quotes keep a path with blanks together.
std::string runUnrtf(const std::string& path, const char* format = "--text") {
    const std::string command = std::string("unrtf ") + format + " '" + path + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "";
    std::string out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    // The exit status is dropped, since the tests judge the converter by its output.
    pclose(pipe);
    return out;
}

// The text of the HTML body unrtf writes, its character entities decoded to
// UTF-8 and its tags and line ends left out. An entity it does not know
// stays as it is.
std::string htmlBodyText(const std::string& html) {
    static const std::pair<const char*, const char*> kEntities[] = {
        {"eacute", "\u00e9"}, {"deg", "\u00b0"},  {"plusmn", "\u00b1"}, {"micro", "\u00b5"},
        {"sup2", "\u00b2"},   {"uuml", "\u00fc"}, {"alpha", "\u03b1"},  {"bull", "\u2022"},
        {"pi", "\u03c0"},     {"amp", "&"},       {"lt", "<"},          {"gt", ">"},
    };
    const size_t open = html.find("<body>");
    const size_t close = html.find("</body>");
    if (open == std::string::npos || close == std::string::npos) return "";
    std::string out;
    // Starts behind the six characters of <body>. Both jumps below set i to the last character of
    // what they skip, and the loop step then moves past it.
    for (size_t i = open + 6; i < close; ++i) {
        if (html[i] == '<') {
            // The search finds something for each tag in range, because the closing body tag,
            // which lies at or behind this point, has a '>' of its own.
            i = html.find('>', i);
            continue;
        }
        if (html[i] == '&') {
            const size_t end = html.find(';', i);
            // Without a semicolon end is npos and the name becomes the whole rest of the page.
            // That matches no entity, so the ampersand is copied like any other character.
            const std::string name = html.substr(i + 1, end - i - 1);
            const char* text = nullptr;
            for (const auto& [entity, utf8] : kEntities)
                if (name == entity) text = utf8;
            if (text) {
                out += text;
                i = end;
                continue;
            }
        }
        // Line ends are layout of the HTML source and not part of the text, so they must not show
        // up in the comparison.
        if (html[i] != '\n') out += html[i];
    }
    return out;
}

} // namespace

// Even without text the writer gives both tables and a complete paragraph start, so the base
// format is not lost. \f0 and \cf0 are written although both tables are empty.
TEST_F(RtfTest, EmptyTextGivesTablesAndTheBaseFormat) {
    RunList empty;
    empty.baseFormat = baseFormat();
    EXPECT_EQ(write(empty), "{\\rtf1\\pca{\\fonttbl\n}\n{\\colortbl\n}\n"
                            "\\pard \\f0\\fs24\\sl300\\sb0\\sa0\\li0\\ri0\\fi0\\cf0\\nosupersub\\ul0\\ql }\n");
    // The option changes each line end of the document, those inside the tables included, and
    // nothing else.
    EXPECT_EQ(write(empty, kRtfCrLf),
              "{\\rtf1\\pca{\\fonttbl\r\n}\r\n{\\colortbl\r\n}\r\n"
              "\\pard \\f0\\fs24\\sl300\\sb0\\sa0\\li0\\ri0\\fi0\\cf0\\nosupersub\\ul0\\ql }\r\n");
}

// Pins the escapes: braces and backslash get a backslash, a tab becomes \tab, a line end becomes
// \par with a line break after it, and the byte e9 stays e9, because \pca declares code page 850
// and no conversion is needed. The first colour used has index 0, with no empty entry before it.
TEST_F(RtfTest, OneFormatIsWrittenOnceBeforeTheCharacters) {
    RunList list;
    list.baseFormat = baseFormat();
    TextFormat f = baseFormat();
    f.font = kTimes;
    f.colour = ColourRecord{300, -4, 7, 0};
    append(&list, "a{b}\\c\td\n\xe9", f);
    EXPECT_EQ(write(list), "{\\rtf1\\pca{\\fonttbl\n{\\f0\\fnil\\cpg850 Times New Roman;}\n}\n"
                           "{\\colortbl\n\\red44\\green0\\blue7;\n}\n"
                           "\\pard \\f0\\fs24\\sl300\\sb0\\sa0\\li0\\ri0\\fi0\\cf0\\nosupersub\\ul0\\ql "
                           "a\\{b\\}\\\\c\\tab d\\par \n\\'e9}\n");
}

TEST_F(RtfTest, SizesRoundUpToHalfPoints) {
    TextFormat f = baseFormat();
    // The old size differs from the size in each case, so \fs is due each time. For 500 it is
    // written although 1 and 500 both round up to one half-point: the sizes are compared, not the
    // numbers written.
    f.size = 1;
    const RtfTables tables;
    struct Case {
        int32_t size;
        const char* word;
    } cases[] = {{12000, "\\fs24 "}, {12001, "\\fs25 "}, {12500, "\\fs25 "}, {500, "\\fs1 "}};
    for (const Case& c : cases) {
        TextFormat g = f;
        g.size = c.size;
        std::string out;
        // With an old format given, the words that differ are written and no others, so the output
        // here is a single word and the blank that ends it.
        ASSERT_TRUE(writeRtfFormat(tables, &out, appendToString, 0, &f, &g));
        EXPECT_EQ(out, c.word) << c.size;
    }
    // A change of the tab stops restarts the paragraph and writes everything.
    f.size = 12000;
    TextFormat g = f;
    g.tabCount = 1;
    // In RTF \tx adds to the stops already set, and \pard is what clears them, hence the restart.
    // 2540 page units are one inch tenth of 144 twips, and the kind has to stand before the
    // position it applies to.
    g.tabs[0] = TabStop{2540, kTabDecimal, '.'};
    std::string out;
    ASSERT_TRUE(writeRtfFormat(tables, &out, appendToString, 0, &f, &g));
    EXPECT_EQ(out, "\\pard \\f0\\fs24\\sl300\\sb0\\sa0\\li0\\ri0\\fi0\\cf0\\nosupersub\\ul0\\ql\\tqdec\\tx144 ");
}

// Runs with both kinds of line ends, because a bare line end in the document must not become text.
// The empty log shows that each font name in the written table was found again.
TEST_F(RtfTest, WrittenDocumentReadsBackToTheSameTextAndFormats) {
    const RunList list = exactFormats();
    for (int32_t options : {0, kRtfCrLf}) {
        const std::string rtf = write(list, options);
        RunList back;
        NoticeLog log;
        EXPECT_EQ(read(rtf, &back, &log), kRtfOk) << rtf;
        expectSameRuns(list, back, true);
        EXPECT_TRUE(log.names.empty());
    }
}

// Characters 6 up to but not including 14 are "{braces}", so the cut begins and ends on a
// character that needs an escape.
TEST_F(RtfTest, SelectionRangeIsWrittenAlone) {
    const RunList list = exactFormats();
    std::string rtf;
    ASSERT_TRUE(writeRtfText(viewRunListRange(list, 6, 14), &rtf, appendToString, 0));
    RunList back;
    EXPECT_EQ(read(rtf, &back), kRtfOk);
    EXPECT_EQ(back.text, list.text.substr(6, 8));
}

TEST_F(RtfTest, RefusingSinkEndsTheWrite) {
    const RunList list = exactFormats();
    const std::string full = write(list);
    // One byte short, so the refusal comes at the very last character. The writer must report 0
    // and still have delivered everything before it, in order.
    std::vector<char> buffer(full.size() - 1);
    BufferSink sink{buffer.data(), static_cast<int32_t>(buffer.size()), 0};
    EXPECT_EQ(writeRtfText(viewRunList(list), &sink, bufferCharSink, 0), 0);
    EXPECT_EQ(std::string(buffer.data(), buffer.size()), full.substr(0, full.size() - 1));
    int32_t count = 0;
    // A sink that merely counts lets a caller learn the size needed before it provides a buffer.
    // The count has to agree with a real write to the byte.
    EXPECT_EQ(writeRtfText(viewRunList(list), &count, countCharSink, 0), 1);
    EXPECT_EQ(count, static_cast<int32_t>(full.size()));
}

TEST_F(RtfTest, UnrtfReadsTheWrittenText) {
    RunList list;
    list.baseFormat = baseFormat();
    TextFormat f = baseFormat();
    append(&list, "First line with {braces} and a \\ backslash\n", f);
    f.font = kTimes;
    f.charFlags = kCharUnderline;
    f.colour = ColourRecord{0, 0, 255, 0};
    // "Second" and the superscript " line" that follows are separate runs of one line. The
    // expected body joins them, so the format words between them must add neither a blank nor a
    // break.
    append(&list, "Second", f);
    f.charFlags = kCharSuperscript;
    append(&list, " line\n", f);
    f.alignment = kAlignCentre;
    append(&list, "Third", f);
    // The directory object has to outlive the converter's run, since the file is read from there.
    ScratchDir dir;
    const std::string path = dir.write("doc.rtf", write(list, kRtfCrLf));
    const std::string text = runUnrtf(path);
    ASSERT_NE(text.find("-----------------"), std::string::npos) << "unrtf did not run: " << text;
    // unrtf puts a heading of its own before the text and closes it with a row of dashes. The body
    // starts after the first line end behind the dashes, however long the row is.
    const std::string body = text.substr(text.find('\n', text.find("-----------------")) + 1);
    EXPECT_EQ(body, "First line with {braces} and a \\ backslash\nSecond line\nThird");
}

TEST_F(RtfTest, DocumentOfAnotherWordProcessor) {
    // The six bytes after \bin6 are two braces, two backslashes, an x and the byte 1. Read as RTF
    // they would upset the nesting, so they must be taken by count. Of the two blanks after \b0
    // the first ends the word and the second is text.
    const std::string rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1033"
        "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
        "{\\f1\\froman\\fprq2\\fcharset0 Times New Roman{\\*\\panose 02020603050405020304};}"
        "{\\f2\\fnil\\fcharset2 Symbol;}{\\f3\\fnil\\fcharset0 Calibri;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;\\red128\\green128\\blue128;}\r\n"
        "{\\*\\generator Riched20 10.0.19041}{\\info{\\title Doc}{\\author Someone}}\\viewkind4\\uc1 \r\n"
        "{\\header Header text\\par}{\\stylesheet{\\s0 Normal;}}\r\n"
        "\\pard\\sa200\\sl276\\slmult1\\qc\\f0\\fs22\\lang9 Caf\\'e9 \\b bold\\b0  \\i it\\i0  \\ul under\\ulnone"
        "\\rquote s\\par\r\n"
        "\\pard\\li720\\tx1440\\tqr\\tx2880\\cf1\\f1\\fs28 red \\cf2 blue \\cf3 grey\\cf0\\par\r\n"
        "{\\*\\unknowndest hidden}{\\unknownword shown}"
        "{\\pict\\wmetafile8\\picw10\\pich10\\bin6 {}\\\\x\x01 0102abcdef}"
        "{\\f2\\'b7}\\f3 x\\plain y\\emdash\\~z\\_\\ldblquote q\\rdblquote\\bullet}";
    RunList back;
    NoticeLog log;
    ASSERT_EQ(read(rtf, &back, &log), kRtfOk);
    // Header, info, style sheet, picture and the starred unknown group leave no text, while the
    // unstarred unknown group does. Typographic characters become plain ones: \rquote an
    // apostrophe, \emdash and \_ a hyphen, \~ a blank, and \bullet the byte fe.
    EXPECT_EQ(back.text, "Caf\x82 bold it under's\nred blue grey\nshown\xb7xy- z-\"q\"\xfe");
    // Calibri is reported once. The three other fonts of the table are found, so they do not
    // appear.
    ASSERT_EQ(log.names, std::vector<std::string>{"Calibri"});

    const TextFormat& cafe = getRunListFormat(back, 0);
    EXPECT_EQ(cafe.font, kArial);
    EXPECT_EQ(cafe.size, 11000);
    EXPECT_EQ(cafe.alignment, kAlignCentre);
    EXPECT_EQ(cafe.spaceAfter, (200 * 2540 + 72) / 144); // to the nearest page unit
    // \slmult1 makes no difference: 276 is converted as twips like any other measure and gives
    // 4868 page units.
    EXPECT_EQ(cafe.lineSpacing, (276 * 2540 + 72) / 144);
    EXPECT_EQ(getRunListFormat(back, 5).font, kArialBold);
    EXPECT_EQ(getRunListFormat(back, 10).font, kArialItalic);
    EXPECT_EQ(getRunListFormat(back, 13).charFlags, kCharUnderline);
    EXPECT_EQ(getRunListFormat(back, 18).charFlags, 0);

    const size_t red = back.text.find("red");
    const TextFormat& r = getRunListFormat(back, static_cast<int32_t>(red));
    EXPECT_EQ(r.font, kTimes);
    EXPECT_EQ(r.size, 14000);
    // The \pard before this paragraph has removed the centring of the first one.
    EXPECT_EQ(r.alignment, kAlignLeft);
    EXPECT_EQ(r.leftIndent, 12700);
    EXPECT_EQ(r.colour.red, 255);
    EXPECT_EQ(r.colour.black, 0);
    ASSERT_EQ(r.tabCount, 2);
    // 1440 twips times 2540 / 144 are 25400 page units. \tqr applies to the next \tx alone, so
    // this first stop, set before it, stays a left one.
    EXPECT_EQ(r.tabs[0].position, 25400);
    EXPECT_EQ(r.tabs[0].kind, kTabLeft);
    EXPECT_EQ(r.tabs[1].position, 50800);
    EXPECT_EQ(r.tabs[1].kind, kTabRight);
    EXPECT_EQ(getRunListFormat(back, static_cast<int32_t>(back.text.find("blue"))).colour.blue, 255);
    const TextFormat& grey = getRunListFormat(back, static_cast<int32_t>(back.text.find("grey")));
    EXPECT_EQ(grey.colour.red, 128);
    EXPECT_EQ(grey.colour.black, 127);
    // \cf0 is the table's leading empty entry: black.
    const TextFormat& nl = getRunListFormat(back, static_cast<int32_t>(back.text.find("grey") + 4));
    EXPECT_EQ(nl.colour.black, 255);
    // The symbol font keeps its byte; the missing font is replaced.
    const TextFormat& bullet = getRunListFormat(back, static_cast<int32_t>(back.text.find('\xb7')));
    EXPECT_EQ(bullet.font, kSymbol);
    const TextFormat& x = getRunListFormat(back, static_cast<int32_t>(back.text.find('x')));
    EXPECT_NE(x.font, kSymbol);
    // \plain: default font, 12 pt.
    const TextFormat& y = getRunListFormat(back, static_cast<int32_t>(back.text.find("xy") + 1));
    EXPECT_EQ(y.font, kArial);
    EXPECT_EQ(y.size, 12000);
}

TEST_F(RtfTest, PropertiesWithAndWithoutNumbers) {
    RunList back;
    ASSERT_EQ(read("{\\rtf1 a\\par b}", &back), kRtfOk);
    EXPECT_EQ(back.text, "a\nb");
    EXPECT_EQ(getRunListFormat(back, 0).font, kArial);
    EXPECT_EQ(getRunListFormat(back, 0).size, 12000);

    back = RunList{};
    ASSERT_EQ(read("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\b a\\b0 b\\qc c\\qc5 d\\ql\\ul e\\ul0 f}", &back), kRtfOk);
    EXPECT_EQ(back.text, "abcdef");
    EXPECT_EQ(getRunListFormat(back, 0).font, kArialBold);
    EXPECT_EQ(getRunListFormat(back, 1).font, kArial);
    EXPECT_EQ(getRunListFormat(back, 2).alignment, kAlignCentre);
    EXPECT_EQ(getRunListFormat(back, 3).alignment, kAlignCentre);
    EXPECT_EQ(getRunListFormat(back, 4).charFlags, kCharUnderline);
    EXPECT_EQ(getRunListFormat(back, 5).charFlags, 0);
}

// The name after \fname takes the place of the text before it; otherwise "Unknown" would be looked
// up and not found.
TEST_F(RtfTest, FontNameWordGivesTheName) {
    RunList back;
    ASSERT_EQ(read("{\\rtf1{\\fonttbl{\\f3 Unknown \\fname Times New Roman;}}\\f3 t}", &back), kRtfOk);
    EXPECT_EQ(getRunListFormat(back, 0).font, kTimes);
}

// The star means that a reader may skip the group if it does not know the word. \tab is known, so
// its starred group is read and gives the tab and the d.
TEST_F(RtfTest, StarredUnknownGroupsAreSkippedOthersRead) {
    RunList back;
    ASSERT_EQ(read("{\\rtf1 a{\\*\\nothing b}{\\nothing c}{\\*\\tab d}}", &back), kRtfOk);
    EXPECT_EQ(back.text, "ac\td");
}

// In the Windows set e9 is the accented e, which code page 850 keeps at 82. Under \pca and \pc the
// byte is not converted. In the last case the line end between the two hex digits is passed over,
// and 4 and 1 make 41, the letter A.
TEST_F(RtfTest, HexCharactersByCharacterSet) {
    struct Case {
        const char* rtf;
        const char* text;
    } cases[] = {
        {"{\\rtf1 \\'e9}", "\x82"},               // Windows set by default
        {"{\\rtf1\\ansi \\'E9\xe9}", "\x82\x82"}, // either case, raw bytes alike
        {"{\\rtf1\\pca \\'82}", "\x82"},          // code page 850 as it stands
        {"{\\rtf1\\pc \\'e9}", "\xe9"},
        {"{\\rtf1 \\'4\r\n1}", "A"},
    };
    for (const Case& c : cases) {
        RunList back;
        EXPECT_EQ(read(c.rtf, &back), kRtfOk) << c.rtf;
        EXPECT_EQ(back.text, c.text) << c.rtf;
    }
}

TEST_F(RtfTest, BinaryDataIsTakenWhole) {
    RunList back;
    // The four bytes after \bin4 are a closing brace, an opening brace, a backslash and a nul; the
    // brace after them is what closes the picture. \bin2 stands outside a picture, so its two
    // bytes become text.
    const char bytes[] = "{\\rtf1 a{\\pict\\bin4 }{\\\0}b\\bin2 {}c}";
    // Built from the array size, because a string made from the pointer alone would end at the
    // nul.
    const std::string rtf(bytes, sizeof bytes - 1);
    EXPECT_EQ(read(rtf, &back), kRtfOk);
    EXPECT_EQ(back.text, "ab{}c");
}

TEST_F(RtfTest, DamagedDocumentsGiveTheirCodes) {
    struct Case {
        // A std::string and not a pointer, since one document holds a nul and several are put
        // together at run time.
        std::string rtf;
        int16_t code;
        // The text that had reached the list when the reader stopped. Damage does not take back
        // what was already read, so most of the failing cases still have an x or an a here.
        const char* text;
    } cases[] = {
        {"a}b", kRtfTooManyClosings, "a"},
        {"{\\rtf1 a", kRtfOpenGroups, "a"},
        {"{\\rtf1 a{\\b b}", kRtfOpenGroups, "ab"},
        {"{\\rtf1 x\\'g1}", kRtfBadHex, "x"},
        {"{\\rtf1 x\\'e", kRtfTruncated, "x"},
        {"{\\rtf1 x\\par", kRtfTruncated, "x"},
        {"{\\rtf1 x\\", kRtfTruncated, "x"},
        {std::string("{\\rtf1 x\0y}", 11), kRtfTruncated, "x"},
        {"{\\rtf1{\\fonttbl{\\f0 " + std::string(80, 'N') + ";}} x}", kRtfLongFontName, ""},
        {"{\\rtf1{\\fonttbl{\\f0 " + std::string(79, 'N') + ";}}x}", kRtfOk, "x"},
        {"{\\rtf1 \\fs99999999999999999999 \\sl-99999999999999 \\cf-5 \\f70000 a}", kRtfOk, "a"},
        {"{\\rtf1\\" + std::string(5000, 'a') + "12345678901234567890 b}", kRtfOk, "b"},
        {std::string(100000, '{') + "x", kRtfNoMemory, ""},
        {std::string(kRtfMaxDepth, '{') + "x" + std::string(kRtfMaxDepth, '}'), kRtfOk, "x"},
        {"{\\rtf1 a\\bin999999999 xyz", kRtfOpenGroups, "axyz"},
        {"{\\rtf1 a\\bin-5 b}", kRtfOk, "ab"},
        {"{\\rtf1 a\\tx1\\tx2\\tx3\\tx4\\tx5\\tx6\\tx7\\tx8\\tx9\\tx10\\tx11\\tx12\\tx13\\tx14\\tx15\\tx16\\tx17"
         "\\tx18\\tx19\\tx20\\tx21\\tx22\\tx23\\tx24\\tx25\\tx26\\tx27\\tx3 b}",
         kRtfOk, "ab"},
        {"", kRtfOk, ""},
    };
    for (const Case& c : cases) {
        RunList back;
        // Two limits are tried on both sides: a font name of 79 characters passes and 80 fails,
        // and kRtfMaxDepth nested groups pass while 100000 fail. Input that ends within a control
        // word or hex pair is kRtfTruncated, but input that ends between them with groups open is
        // kRtfOpenGroups.
        EXPECT_EQ(read(c.rtf, &back), c.code) << c.rtf.substr(0, 60);
        EXPECT_EQ(back.text, c.text) << c.rtf.substr(0, 60);
    }
}

TEST_F(RtfTest, TabStopsStaySortedAndBounded) {
    RunList back;
    // The stops arrive unsorted and 100 comes twice. The second 100 does not add a stop but
    // changes the kind of the first to right, which leaves three.
    ASSERT_EQ(read("{\\rtf1 \\tx300\\tx100\\tqc\\tx200\\tqr\\tx100 a}", &back), kRtfOk);
    const TextFormat& f = getRunListFormat(back, 0);
    ASSERT_EQ(f.tabCount, 3);
    EXPECT_EQ(f.tabs[0].position, (100 * 2540 + 72) / 144);
    EXPECT_EQ(f.tabs[0].kind, kTabRight);
    EXPECT_EQ(f.tabs[1].kind, kTabCentre);
    EXPECT_EQ(f.tabs[2].position, (300 * 2540 + 72) / 144);
    std::string many = "{\\rtf1 ";
    // Forty stops in falling order, so each new one belongs in front of all the others, the
    // hardest order for a sorted insert into an array of fixed size.
    for (int i = 40; i > 0; --i) many += "\\tx" + std::to_string(i * 10);
    back = RunList{};
    ASSERT_EQ(read(many + " a}", &back), kRtfOk);
    const TextFormat& g = getRunListFormat(back, 0);
    ASSERT_EQ(g.tabCount, kMaxTabStops);
    for (int i = 1; i < kMaxTabStops; ++i) EXPECT_LT(g.tabs[i - 1].position, g.tabs[i].position);
}

TEST_F(RtfTest, DamagedCopiesOfARealDocumentNeverCrash) {
    const std::string good = write(exactFormats());
    // The fixed seed gives the same sequence on each run, so a failure can be repeated.
    std::mt19937 random(1234);
    // Every truncation, then random damage: flipped, removed and doubled bytes.
    for (size_t n = 0; n <= good.size(); ++n) {
        RunList back;
        const int16_t code = read(good.substr(0, n), &back);
        // No character of the text comes from less than one byte of input, so longer text would
        // mean that bytes were read twice or made up.
        EXPECT_LE(back.text.size(), n);
        EXPECT_TRUE(code >= 0 && code <= 7);
    }
    // The literal has its own \0 besides the one that ends it. Taking one off the size below drops
    // the second and keeps the first among the candidates.
    const char interesting[] = "{}\\';*0123456789abfx-\r\n\0";
    for (int round = 0; round < 3000; ++round) {
        std::string bad = good;
        const int edits = 1 + static_cast<int>(random() % 8);
        // The test for an empty string protects the remainder below from a division by zero, since
        // the deletions can use up the whole document.
        for (int e = 0; e < edits && !bad.empty(); ++e) {
            const size_t at = random() % bad.size();
            switch (random() % 4) {
                case 0: bad[at] = static_cast<char>(random() % 256); break;
                case 1: bad[at] = interesting[random() % (sizeof interesting - 1)]; break;
                // erase and substr cut a length that runs past the end, so the random lengths need
                // no check.
                case 2: bad.erase(at, 1 + random() % 10); break;
                default: bad.insert(at, bad.substr(at, 1 + random() % 20)); break;
            }
        }
        RunList back;
        const int16_t code = read(bad, &back);
        EXPECT_LE(back.text.size(), bad.size());
        EXPECT_TRUE(code >= 0 && code <= 7);
    }
}

TEST_F(RtfTest, LargeTablesAndManyChangesStayFast) {
    std::string rtf = "{\\rtf1{\\fonttbl";
    for (int i = 0; i < 5000; ++i) rtf += "{\\f" + std::to_string(i) + " Arial;}";
    rtf += "}{\\colortbl";
    for (int i = 0; i < 5000; ++i) rtf += "\\red1;";
    rtf += "}";
    // The x stands before the format words, so each x but the first has the format set in the
    // round before. That is why the last character, at 99999, can be checked for Arial Bold. No
    // time is asserted; a slow table search would show in the duration of the test.
    for (int i = 0; i < 100000; ++i) rtf += "x\\f4095\\b\\cf4000 ";
    rtf += "}";
    RunList back;
    EXPECT_EQ(read(rtf, &back), kRtfOk);
    EXPECT_EQ(back.text.size(), 100000u);
    EXPECT_EQ(getRunListFormat(back, 99999).font, kArialBold);
}

TEST_F(RtfTest, UnrtfReadsCharactersAbove127InTheirOwnCodePage) {
    const std::string utf8 = "caf\u00e9 25\u00b0C \u00b10.5 \u00b5m x\u00b2 \u00fcber";
    std::string text;
    ASSERT_TRUE(os::utf8ToCp850(utf8, text));
    // The literals are split where the next letter is a hex digit: without the break, \xf8 would
    // go on into the C and \x81 into the "be" of "ber".
    ASSERT_EQ(text, "caf\x82 25\xf8"
                    "C \xf1"
                    "0.5 \xe6m x\xfd \x81"
                    "ber");
    RunList list;
    list.baseFormat = baseFormat();
    TextFormat f = baseFormat();
    // 5080 page units are exactly 288 twips. The default spacing of 5291 would come back as 5292
    // and fail the comparison at the end of this test.
    f.lineSpacing = 635 * 8;
    append(&list, text, f);
    f.font = kTimes;
    append(&list, " " + text, f);
    // A symbol font's bytes are its glyphs: alpha, bullet, pi.
    f.font = kSymbol;
    append(&list, " a\xb7p", f);
    ScratchDir dir;
    const std::string path = dir.write("accents.rtf", write(list));
    const std::string html = runUnrtf(path, "--html");
    ASSERT_NE(html.find("<body>"), std::string::npos) << "unrtf did not run: " << html;
    // The text occurs twice, once for each text font, to show that the conversion does not depend
    // on the font.
    EXPECT_EQ(htmlBodyText(html), utf8 + " " + utf8 + " \u03b1\u2022\u03c0") << dir.read("accents.rtf");

    // Our own reader takes the same document back unchanged.
    RunList back;
    ASSERT_EQ(read(dir.read("accents.rtf"), &back), kRtfOk);
    expectSameRuns(list, back, true);
}

TEST_F(RtfTest, MeasuresGoToTheNearestTwipAndBack) {
    // The default line spacing of 12 pt text, 5291 page units, is 299.96
    // twips: 300 is written, and 300 twips read back as the nearest page
    // unit, 5292.
    TextFormat f = baseFormat();
    const RtfTables tables;
    std::string out;
    // With no old format to compare with, the format is written in full, so \sl appears among
    // other words.
    ASSERT_TRUE(writeRtfFormat(tables, &out, appendToString, 1, nullptr, &f));
    EXPECT_NE(out.find("\\sl300\\"), std::string::npos) << out;
    RunList back;
    ASSERT_EQ(read("{\\rtf1 \\sl300 a}", &back), kRtfOk);
    EXPECT_EQ(getRunListFormat(back, 0).lineSpacing, 5292);

    // Twips survive a round trip exactly; page units come back within half
    // a twip (8.8 page units) and the rounding of the way back.
    auto writtenTwips = [&](int32_t pageUnits) {
        TextFormat g = f;
        // The indent is the one field that differs, so the output is the \li word alone and its
        // number can be read from the fourth character on.
        g.leftIndent = pageUnits;
        std::string word;
        EXPECT_TRUE(writeRtfFormat(tables, &word, appendToString, 0, &f, &g));
        EXPECT_EQ(word.substr(0, 3), "\\li") << pageUnits;
        return std::atoi(word.c_str() + 3);
    };
    auto readPageUnits = [&](int32_t twips) {
        RunList list;
        EXPECT_EQ(read("{\\rtf1 \\li" + std::to_string(twips) + " a}", &list), kRtfOk);
        return getRunListFormat(list, 0).leftIndent;
    };
    // A twip is about 17.6 page units, so rounding to a page unit moves a value by far less than
    // half a twip and the way back finds the same twip.
    for (int32_t twips = -3000; twips <= 3000; twips += 7)
        EXPECT_EQ(writtenTwips(readPageUnits(twips)), twips) << twips;
    for (int32_t page = -20000; page <= 20000; page += 13) {
        // An unchanged indent writes no word at all, and writtenTwips would have nothing to read.
        if (page == f.leftIndent) continue;
        // Half a twip is 8.82 page units and the second rounding adds up to 0.5, together 9.32, so
        // a whole number can be off by 9 at most.
        EXPECT_LE(std::abs(readPageUnits(writtenTwips(page)) - page), 9) << page;
    }
    struct Case {
        int32_t page;
        int32_t twips;
    } cases[] = {{8, 0}, {9, 1}, {26, 1}, {27, 2}, {-9, -1}, {-8, 0}, {5291, 300}, {25400, 1440}, {-25400, -1440}};
    // The pairs lie on either side of the half: 8 units are 0.45 twips and give 0, 9 are 0.51 and
    // give 1, 26 are 1.47 and 27 are 1.53. Negative values round the same way, away from zero.
    for (const Case& c : cases) EXPECT_EQ(writtenTwips(c.page), c.twips) << c.page;
}

TEST_F(RtfTest, LargeNumbersTakeTheNearestValueTheFieldHolds) {
    const std::string head =
        "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f4464 Times New Roman;}}{\\colortbl;\\red300\\green-4\\blue70000;}";
    // Numbers are limited to the range of a signed 16-bit word before they are converted. The
    // lower limit is rounded as a positive number and negated afterwards, since the division cuts
    // towards zero.
    const int32_t most = (32767 * 2540 + 72) / 144;   // 32767 twips
    const int32_t least = -(32768 * 2540 + 72) / 144; // -32768 twips
    struct Case {
        const char* words;
        // A pointer to member, so that one loop can check a different field in each case.
        int32_t TextFormat::*field;
        int32_t expected;
    } cases[] = {
        {"\\fs70000", &TextFormat::size, 32767 * 500},
        {"\\fs65537", &TextFormat::size, 32767 * 500},
        {"\\fs-3", &TextFormat::size, 1000},
        {"\\li40000", &TextFormat::leftIndent, most},
        {"\\li-40000", &TextFormat::leftIndent, least},
        {"\\ri99999999999", &TextFormat::rightIndent, most},
        {"\\fi-70000", &TextFormat::firstIndent, least},
        {"\\sb65536", &TextFormat::spaceBefore, most},
        {"\\sa40000", &TextFormat::spaceAfter, most},
        // An exact spacing keeps a size the word can write back.
        {"\\sl-40000", &TextFormat::lineSpacing, most},
    };
    for (const Case& c : cases) {
        RunList back;
        ASSERT_EQ(read(head + c.words + " a}", &back), kRtfOk) << c.words;
        EXPECT_EQ(getRunListFormat(back, 0).*c.field, c.expected) << c.words;
    }
    RunList back;
    // The numbers are chosen so that cutting them to fewer bits would show: 70000 - 65536 is 4464,
    // the number of the Times entry, and 256 and 65536 would become 0 and switch bold and
    // underline off. A negative number switches underline off.
    ASSERT_EQ(read(head + "\\f70000\\cf1\\tx70000 a\\f0\\b256 b\\ul65536 c\\ul-1 d}", &back), kRtfOk);
    const TextFormat& a = getRunListFormat(back, 0);
    // Font 70000 is no font of the table and does not become font 4464.
    EXPECT_EQ(a.font, kArial);
    EXPECT_EQ(a.colour.red, 255);
    EXPECT_EQ(a.colour.green, 0);
    EXPECT_EQ(a.colour.blue, 255);
    ASSERT_EQ(a.tabCount, 1);
    EXPECT_EQ(a.tabs[0].position, most);
    EXPECT_EQ(getRunListFormat(back, 1).font, kArialBold);
    EXPECT_EQ(getRunListFormat(back, 2).charFlags, kCharUnderline);
    EXPECT_EQ(getRunListFormat(back, 3).charFlags, 0);
}

TEST_F(RtfTest, LineBreaksTableCellsAndUnicodeCharactersKeepWordsApart) {
    // The tab of a closed cell is held back until more of the row follows, so \row puts a line end
    // in its place and a lone \cell at the end leaves nothing. An empty cell still counts, hence
    // the two tabs after Width.
    struct Case {
        const char* rtf;
        const char* text;
    } cases[] = {
        {"{\\rtf1 one\\line two\\line\\line three}", "one\ntwo\n\nthree"},
        // A table as word processors write it: the row's definition, each
        // cell's text closed by \cell, the row closed by \row.
        {"{\\rtf1\\trowd\\cellx1000\\cellx2000\\cellx3000\\pard\\intbl Name\\cell Value\\cell Unit\\cell\\row"
         "\\trowd\\cellx1000\\cellx2000\\cellx3000\\pard\\intbl {Width}\\cell\\cell {mm}\\cell\\row"
         "\\pard after\\par}",
         "Name\tValue\tUnit\nWidth\t\tmm\nafter\n"},
        {"{\\rtf1 a\\cell}", "a"},
        // \u: the character when code page 850 has it, its fallback skipped;
        // else the fallback.
        {"{\\rtf1 caf\\u233\\'e9 \\u252?ber}", "caf\x82 \x81"
                                               "ber"},
        {"{\\rtf1 \\u8364E \\u-3913? x}", "E ? x"},
        {"{\\rtf1 \\uc2\\u181ab\\u178 cdX{\\uc0\\u177}Y\\u176\\'b0!Z}", "\xe6\xfdX\xf1Y\xf8Z"},
        {"{\\rtf1 \\uc1\\u233\\par x}", "\x82x"}, // a control word counts as one fallback character
        {"{\\rtf1 \\u233{x}y}", "\x82xy"},        // a group ends the fallback
        {"{\\rtf1 \\u20320\\'3f\\u0?\\u-70000?}", "???"},
        {"{\\rtf1\\uc0\\u65\\u66}", "AB"},
    };
    for (const Case& c : cases) {
        RunList back;
        EXPECT_EQ(read(c.rtf, &back), kRtfOk) << c.rtf;
        EXPECT_EQ(back.text, c.text) << c.rtf;
    }
    // A font name with a \u character.
    RunList back;
    NoticeLog log;
    ASSERT_EQ(read("{\\rtf1{\\fonttbl{\\f0 Caf\\u233\\'e9;}}\\f0 x}", &back, &log), kRtfOk);
    EXPECT_EQ(log.names, std::vector<std::string>{"Caf\x82"});
}

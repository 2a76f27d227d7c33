// The graph file form of text elements: rich texts round-trip exactly, the
// records of older versions convert, and damaged run and tab tables either
// fail the file cleanly or keep the stream in step.
#include <algorithm>
#include <cmath>
#include <string>

#include "framework/base/memory.h"
#include "graph/model/file/graphfile.h"
#include "resources/stringids.h"
#include "tests/graph/model/elements/text_fixture.h"
#include "tests/graph/model/file/qgfbytes.h"

namespace {

using graphtest::Bytes;
using graphtest::StandInDocument;
using texttest::TextElementTest;

// A file of the version with an element list and nothing else.
Bytes fileOf(int64_t version, std::initializer_list<Bytes> records) {
    // The list chunk begins with its record count, followed by the records without separators.
    // There is no font chunk, which is why the old records below end up with font id 1.
    Bytes list;
    list.le32(int64_t(records.size()));
    for (const Bytes& r : records) list.raw(r.s);
    return graphtest::magic().chunk(7, graphtest::version(version)).chunk(11, list);
}

// A format in the current stored form, with `tabs` stops at 1000, 2000, ...
Bytes& storedFormat(Bytes& b, int fontIndex, int32_t size, int tabs = 0) {
    // Without tabs the form takes 44 bytes: 2 + 4 + 2, a colour of 8, 2 + 4, five values of 4 and
    // the tab count of 2. Each stop adds 6. The offsets used by the damage tests depend on this.
    b.le16(fontIndex).le32(size).le16(0);
    graphtest::colour(b, 0, 0, 200, 0);
    b.le16(kAlignLeft).le32(4000);
    b.le32(10).le32(20).le32(30).le32(40).le32(50);
    b.le16(tabs);
    for (int i = 0; i < tabs; ++i) b.le32(1000 * (i + 1)).u8(kTabRight).u8('.');
    return b;
}

// The format is an index from 0 into the format table that follows the runs.
struct StoredRun {
    int32_t length, format;
};

// A text element's data in the current layout.
Bytes textData(const std::string& text, std::initializer_list<StoredRun> runs, int formats, int tabs = 0,
               int32_t boxHeight = 20000) {
    // Lengths, indices and counts are written as given, without checking them against each other,
    // so the same helper builds both sound and damaged records.
    Bytes b;
    b.u8(1).coord(1000).coord(2000).coord(50000).coord(boxHeight).le16(0).le16(0).coord(0).coord(0);
    graphtest::colour(b, 0, 0, 0, 255).le16(100).u8(0);
    graphtest::colour(b, 0, 0, 0, 0);
    graphtest::colour(b, 255, 255, 255, 0).le16(0).le16(0).le16(0).le16(0).le16(0).le16(0);
    storedFormat(b, 0, 12000);
    b.le32(int64_t(text.size())).raw(text).le32(int64_t(runs.size()));
    for (const StoredRun& r : runs) b.le32(r.length).le32(r.format);
    b.le32(formats);
    // Formats differ in size, 10000, 11000 and so on, and each has a 32-bit 1 in front of it.
    for (int i = 0; i < formats; ++i) storedFormat(b.le32(1), 0, 10000 + 1000 * i, tabs);
    return b;
}

TEST_F(TextElementTest, RichTextsRoundTripExactly) {
    StandInDocument doc;
    // The fields set from here on take values other than their defaults, so one that is not stored
    // or not read comes back different.
    TextParams p = params({3000, 4000, 90000, 30000});
    p.angle = 300;
    p.marginX = 1500;
    p.marginY = 700;
    p.line = ElementLineAttr{{10, 20, 30, 0}, 250, 0x0811};
    p.fill.kind = 1;
    p.fill.colour = ColourRecord{200, 100, 50, 0};
    p.fill.background = ColourRecord{255, 255, 255, 0};
    p.name = "Caption";
    TextElement* t = create(doc, p);
    ASSERT_NE(t, nullptr);
    TextFormat sans = face("Nimbus Sans", 12000), roman = face("Nimbus Roman Regular", 18000);
    TextFormat red = sans, tabbed = face("Nimbus Mono PS Regular", 10000);
    // If both names resolved to the same font, a mix-up of fonts in the file could not be noticed.
    ASSERT_NE(sans.font, roman.font);
    red.colour = ColourRecord{200, 0, 0, 0};
    red.charFlags = kCharUnderline;
    roman.leftIndent = 2540;
    roman.firstIndent = 1270;
    roman.spaceBefore = 500;
    roman.spaceAfter = 600;
    roman.rightIndent = 800;
    roman.alignment = kAlignCentre;
    tabbed.tabCount = 2;
    tabbed.tabs[0] = TabStop{25400, kTabLeft, 0};
    tabbed.tabs[1] = TabStop{50800, kTabDecimal, ','};
    // The literal is split because a hex escape takes in every hex digit that follows: without the
    // breaks the e after \xE1 and the 5 after \xF1 would become part of the code.
    append(t,
           "Gr\x94\xE1"
           "e \xF1"
           "5 \xE6m ",
           sans); // "Größe ±5 µm" in code page 850
    append(t, "red\n", red);
    append(t, "Centred title\n", roman);
    append(t, "x\t3,25", tabbed);
    // A shallow copy: its editor still points into the first document, which must stay alive and
    // unchanged until the comparisons are done.
    const TextElement before = *t;
    const std::string bytes = save(&doc.d);

    StandInDocument back;
    ASSERT_EQ(load(&back.d, bytes), 1);
    ASSERT_EQ(countRecords(back.d.elements, 1), 1);
    TextElement* r = textAt(back, 1);
    ASSERT_EQ(r->header.type, elementtype::text);
    EXPECT_EQ(textOf(r), textOf(&before));
    EXPECT_EQ(r->box.x, before.box.x);
    EXPECT_EQ(r->box.y, before.box.y);
    EXPECT_EQ(r->box.w, before.box.w);
    EXPECT_EQ(r->box.h, before.box.h);
    EXPECT_EQ(r->angle, 300);
    EXPECT_EQ(r->marginX, 1500);
    EXPECT_EQ(r->marginY, 700);
    EXPECT_EQ(r->line.packed, 0x0811);
    EXPECT_EQ(r->line.width, 250);
    EXPECT_EQ(r->fill.kind, 1);
    EXPECT_EQ(r->fill.colour.red, 200);
    EXPECT_STREQ(textElementName(r), "Caption");
    ASSERT_EQ(r->editor.runs.count, before.editor.runs.count);
    // Four pieces in four different formats must give four runs; fewer would mean that neighbours
    // had been merged.
    ASSERT_EQ(r->editor.runs.count, 4);
    for (int32_t i = 0; i < r->editor.runs.count; ++i) {
        const auto* a = static_cast<const TextRun*>(getArrayItem(&before.editor.runs, i));
        const auto* b = static_cast<const TextRun*>(getArrayItem(&r->editor.runs, i));
        EXPECT_EQ(a->start, b->start);
        EXPECT_EQ(a->length, b->length);
        TextFormat fa, fb;
        getFormatAt(&before.editor, a->start, &fa);
        getFormatAt(&r->editor, b->start, &fb);
        // The names serve only the failure message, where they say more than font ids.
        char na[40] = "", nb[40] = "";
        int16_t cp = 0;
        getFontName(fa.font, na, &cp);
        getFontName(fb.font, nb, &cp);
        EXPECT_TRUE(sameTextFormat(fa, fb))
            << "run " << i << ": " << na << " / " << nb << " sizes " << fa.size << " / " << fb.size;
    }
    TextFormat tabs;
    // The last character belongs to the piece appended with tab stops.
    getFormatAt(&r->editor, r->editor.length - 1, &tabs);
    EXPECT_EQ(tabs.tabCount, 2);
    EXPECT_EQ(tabs.tabs[1].decimalChar, ',');
    EXPECT_EQ(r->editor.lines.count, before.editor.lines.count);
    // Writing again also covers fields not compared above. A plain truth check keeps the binary
    // contents out of a failure message.
    EXPECT_TRUE(save(&back.d, "AGAIN.QGF") == bytes) << "a read text writes the same bytes";
}

TEST_F(TextElementTest, AnEmptyTextStoresLengthZeroWithItsCurrentFormat) {
    StandInDocument doc;
    TextParams p = params({0, 0, 20000, 10000});
    p.format = face("Nimbus Roman Regular", 20000);
    p.format.colour = ColourRecord{0, 128, 0, 0};
    ASSERT_NE(create(doc, p), nullptr);
    const std::string bytes = save(&doc.d);
    StandInDocument back;
    ASSERT_EQ(load(&back.d, bytes), 1);
    TextElement* r = textAt(back, 1);
    EXPECT_EQ(r->editor.length, 0);
    // With no characters there are neither runs nor stored formats, so the format has to survive
    // on its own, and asking for position 0 must return it.
    EXPECT_EQ(r->editor.runs.count, 0);
    EXPECT_EQ(r->editor.formats.count, 0);
    TextFormat f;
    getFormatAt(&r->editor, 0, &f);
    EXPECT_EQ(f.font, p.format.font);
    EXPECT_EQ(f.size, 20000);
    EXPECT_EQ(f.colour.green, 128);
}

TEST_F(TextElementTest, ChartTextSurvivesOnlyAReadWithCharts) {
    StandInDocument doc;
    TextParams p = params({0, 0, 20000, 10000}, "Title");
    p.chartText = 1;
    TextElement* t = create(doc, p);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->textOptions, textoption::chartText);
    const std::string bytes = save(&doc.d);
    // The same bytes are read twice, so the difference in the result can come only from the read
    // flags.
    StandInDocument withCharts, without;
    ASSERT_EQ(load(&withCharts.d, bytes, graphread::withCharts), 1);
    ASSERT_EQ(load(&without.d, bytes, 0), 1);
    EXPECT_EQ(textAt(withCharts, 1)->textOptions, textoption::chartText);
    // Without charts the element stays as an ordinary text; it loses the option but not its
    // characters.
    EXPECT_EQ(textAt(without, 1)->textOptions, 0);
    EXPECT_EQ(textOf(textAt(without, 1)), "Title");
}

// Old text records: two leading bytes and no margins, line or fill before
// 0x41001; a short format (no spacings, indents or tabs, line spacing in
// thousandths of a point) before 0x41002.
Bytes oldTextData(bool twoLeadBytes, bool margins, const std::string& text, int32_t boxHeight, int flags) {
    // The two switches select the layout: lead bytes without margins is the form before 0x41001,
    // and margins with one lead byte is the form of 0x41001.
    Bytes b;
    b.u8(1);
    if (twoLeadBytes) b.u8(0);
    b.coord(1000).coord(2000).coord(200000).coord(boxHeight).le16(0).le16(flags);
    if (margins) {
        // The margin of 300 also shows the test below that these fields were read from the record
        // and not filled in.
        b.coord(300).coord(400);
        b.u8(0).u8(0).u8(0).le16(100).u8(0);               // line, three-byte colour
        b.u8(0).u8(0).u8(0).u8(255).u8(255).u8(255);       // fill colours
        b.le16(0).le16(0).le16(0).le16(0).le16(0).le16(0); // fill words
    }
    b.le16(0).le32(12000).le16(0).u8(128).u8(128).u8(128).le16(kAlignLeft).le32(14400); // 14.4 pt
    // A single run covers the whole text and names format 0, the only one in the table.
    b.le32(int64_t(text.size())).raw(text).le32(1).le32(int64_t(text.size())).le32(0);
    // Size and line spacing differ from the format above, so the typing format and the run's
    // format cannot be confused after reading.
    b.le32(1).le32(1).le16(0).le32(10000).le16(0).u8(0).u8(0).u8(0).le16(kAlignLeft).le32(7200);
    return b;
}

// This older header takes 7 bytes: the type, a 16-bit zero and the data length. The later one
// takes 10, with the length at offset 6.
Bytes shortHeader(int type, const Bytes& data) {
    return Bytes{}.u8(type).le16(0).le32(int64_t(data.size())).raw(data.s);
}

TEST_F(TextElementTest, OlderRecordsConvertAsTheirVersionSays) {
    struct Case {
        const char* what;
        Bytes file;
        int32_t marginX;
        int16_t autoSize;
    };
    // A height of 20000 holds the text and 10 does not. Of the two overflowing records only the
    // one with a single line is converted; with three lines both the height and the auto-size
    // setting stay.
    const Case cases[] = {
        {"0x41000: two lead bytes, no margins",
         fileOf(0x41000, {shortHeader(12, oldTextData(true, false, "ab", 20000, 0))}), 0, 0},
        {"0x41001: margins, old format",
         fileOf(0x41001, {graphtest::element(12, oldTextData(false, true, "ab", 20000, 0))}), 300, 0},
        {"0x41001: one overflowing line switches auto-size on",
         fileOf(0x41001, {graphtest::element(12, oldTextData(false, true, "ab", 10, 0))}), 300, 1},
        {"0x41001: three overflowing lines stay as they are",
         fileOf(0x41001, {graphtest::element(12, oldTextData(false, true, "a\nb\nc", 10, 0))}), 300, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StandInDocument doc;
        ASSERT_EQ(load(&doc.d, c.file.s), 1);
        ASSERT_EQ(countRecords(doc.d.elements, 1), 1);
        TextElement* t = textAt(doc, 1);
        ASSERT_EQ(t->header.type, elementtype::text);
        EXPECT_EQ(t->marginX, c.marginX);
        EXPECT_EQ(t->autoSize, c.autoSize);
        if (c.autoSize) {
            EXPECT_GT(t->box.h, 10) << "the box grew to the text";
            EXPECT_TRUE(editorTextFits(&t->editor));
        }
        // A zero margin singles out the 0x41000 record, which stores no line or fill, so the
        // reader has to supply them.
        if (c.marginX == 0) {
            EXPECT_EQ(t->line.width, 100) << "the default text line";
            EXPECT_EQ(linebits::lineMode(t->line.packed), 0);
            EXPECT_EQ(t->fill.kind, 0);
        }
        // 14.4 points are a fifth of an inch: 14400 * 254 / 720 = 5080 units. The run's 7200
        // becomes 2540 in the same way.
        EXPECT_EQ(t->editor.typingFormat.lineSpacing, 14400 * 254 / 720) << "points into page units";
        EXPECT_EQ(t->editor.typingFormat.font, 1) << "no font table: font id 1";
        // The three equal components of 128 leave 255 - 128 = 127 for black.
        EXPECT_EQ(t->editor.typingFormat.colour.black, 127) << "an old grey gets its black share";
        TextFormat run;
        getFormatAt(&t->editor, 0, &run);
        EXPECT_EQ(run.size, 10000);
        EXPECT_EQ(run.lineSpacing, 7200 * 254 / 720);
    }
    // The same short overflowing text of the current version keeps its box.
    StandInDocument doc;
    ASSERT_EQ(load(&doc.d, fileOf(0x60002, {graphtest::element(12, textData("ab", {{2, 0}}, 1, 0, 10))}).s), 1);
    EXPECT_EQ(textAt(doc, 1)->autoSize, 0);
}

TEST_F(TextElementTest, DamagedRunTablesFailTheFileCleanly) {
    const Bytes rect = graphtest::element(2, graphtest::rectData(0, 0, 10, 10));
    struct Case {
        const char* what;
        Bytes text;
    };
    // Adding up the run lengths is not enough to find all of these: 0 + 4 and -4 + 8 both give the
    // right total of 4, so each length must also be positive. An index of 1 is already too high
    // for a table with one format.
    const Case cases[] = {
        {"a run names a format beyond the table", textData("abcd", {{2, 0}, {2, 1}}, 1)},
        {"a negative format index", textData("abcd", {{4, -1}}, 1)},
        {"runs shorter than the text", textData("abcd", {{3, 0}}, 1)},
        {"runs longer than the text", textData("abcd", {{3, 0}, {3, 0}}, 1)},
        {"an empty run", textData("abcd", {{0, 0}, {4, 0}}, 1)},
        {"a negative run", textData("abcd", {{-4, 0}, {8, 0}}, 1)},
        {"a text length beyond the record", textData("", {}, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes text = c.text;
        // This case is recognised by its label, so the wording in the table must keep that phrase.
        if (std::string(c.what).find("beyond the record") != std::string::npos) {
            // The text length field says 2 GB.
            const size_t at = 1 + 12 + 4 + 6 + 11 + 28 + 44;
            text.s.replace(at, 4, std::string("\xFF\xFF\xFF\x7F", 4));
        }
        StandInDocument doc;
        clearShownMessages();
        EXPECT_EQ(load(&doc.d, fileOf(0x60002, {graphtest::element(12, text), rect}).s), 0);
        EXPECT_EQ(shownMessages().size(), 1u) << "one message for the damaged file";
        // Whether the rectangle was read is left open. What matters is that no half-read text
        // element stays in the list.
        const int32_t n = countRecords(doc.d.elements, 1);
        for (int32_t i = 1; i <= n; ++i)
            EXPECT_NE(static_cast<GraphElement*>(getRecord(doc.d.elements, i))->type, elementtype::text);
    }
}

TEST_F(TextElementTest, TabTablesBeyondSixteenStopsKeepTheStreamInStep) {
    StandInDocument doc;
    // Of the 20 stops stored only 16 are kept, but the other four, 24 bytes, still have to be read
    // past. Otherwise the rectangle behind the text would begin in the middle of them.
    const Bytes file = fileOf(0x60002, {graphtest::element(12, textData("a\tb", {{3, 0}}, 1, 20)),
                                        graphtest::element(2, graphtest::rectData(5, 6, 70, 80))});
    ASSERT_EQ(load(&doc.d, file.s), 1);
    ASSERT_EQ(countRecords(doc.d.elements, 1), 2);
    TextElement* t = textAt(doc, 1);
    TextFormat f;
    getFormatAt(&t->editor, 0, &f);
    EXPECT_EQ(f.tabCount, 16);
    // The last kept stop is the sixteenth, at 16 * 1000.
    EXPECT_EQ(f.tabs[15].position, 16000);
    EXPECT_EQ(f.tabs[15].kind, kTabRight);
    auto* r = static_cast<RectElement*>(getRecord(doc.d.elements, 2));
    ASSERT_EQ(r->header.type, elementtype::rectangle) << "the element after the text reads in step";
    // The first and last of the rectangle's four coordinates show that the whole record was read
    // from the right place.
    EXPECT_EQ(r->xMin, 5);
    EXPECT_EQ(r->yMax, 80);
}

TEST_F(TextElementTest, FontsGoIntoTheFileTableByIndex) {
    StandInDocument doc;
    TextElement* t = create(doc, params({0, 0, 50000, 10000}));
    ASSERT_NE(t, nullptr);
    append(t, "sans ", face("Nimbus Sans", 12000));
    append(t, "roman", face("Nimbus Roman Regular", 12000));
    const std::string bytes = save(&doc.d);
    StandInDocument back;
    ASSERT_EQ(load(&back.d, bytes), 1);
    // The ids must come back equal to those looked up by name, whatever index each font had in the
    // file.
    TextElement* r = textAt(back, 1);
    TextFormat a, b;
    getFormatAt(&r->editor, 0, &a);
    getFormatAt(&r->editor, 6, &b);
    EXPECT_EQ(a.font, face("Nimbus Sans", 1).font);
    EXPECT_EQ(b.font, face("Nimbus Roman Regular", 1).font);
}

// Records the largest request made of the allocator and refuses any above
// a mebibyte, so that a reader that trusts a count fails instead of taking
// the memory.
struct TextReaderAllocations {
    // Global: the allocator's hold is one for the whole program.
    static inline int64_t largest = 0;
    // The size is noted before the decision, so a refused request still counts in largest.
    // Returning false makes the allocator turn the request down.
    static bool record(int64_t bytes) {
        largest = std::max(largest, bytes);
        return bytes <= (int64_t{1} << 20);
    }
    static constexpr MemoryOps kOps{.mayAllocate = record};
    // The hook applies to the whole program from here until the destructor removes it, so an
    // object should live only around the call being measured.
    TextReaderAllocations() {
        largest = 0;
        setMemoryOps(&kOps);
    }
    ~TextReaderAllocations() { setMemoryOps(nullptr); }
};

TEST_F(TextElementTest, CountsBeyondTheFileAreRefusedBeforeAnythingIsAllocated) {
    // An element header that claims 2 GiB of data in a file of some 200
    // bytes: the counts inside it are measured against what the file holds.
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    };
    // The same 106 bytes as in the damaged length case above. With an empty text and no runs, the
    // run count follows 4 bytes later and the format count 8 bytes later.
    constexpr size_t kTextLength = 1 + 12 + 4 + 6 + 11 + 28 + 44;
    const Case cases[] = {
        {"a text of 1 GiB", kTextLength, 0x40000000u},
        {"268 million runs", kTextLength + 4, 0x0FFFFFFFu},
        {"16 million formats", kTextLength + 8, 0x00FFFFFFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes element = graphtest::element(12, textData("", {}, 0));
        const size_t data = 10; // behind the element header
        // The length field at offset 6 of the header is raised as well. With the true length
        // there, the counts could be refused merely for exceeding the element, and the size of the
        // file would not be tested.
        element.s.replace(6, 4, std::string("\xFF\xFF\xFF\x7F", 4));
        // The value is stored lowest byte first, as the file has it: 0x00FFFFFF becomes FF FF FF
        // 00.
        for (int i = 0; i < 4; ++i) element.s[data + c.at + size_t(i)] = char(uint8_t(c.value >> (8 * i)));
        const Bytes file = fileOf(0x60002, {element});
        ASSERT_LT(file.size(), 300u);
        StandInDocument doc;
        clearShownMessages();
        // Created after the file and the document, so that their own allocations are not counted.
        TextReaderAllocations requests;
        EXPECT_EQ(load(&doc.d, file.s), 0);
        EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::fileDamaged});
        // The limit is far below the mebibyte at which the hook refuses. A reader that asked for
        // the claimed amount and failed only through the refusal would pass the checks above but
        // not this one.
        EXPECT_LE(TextReaderAllocations::largest, 64 * 1024) << "nothing allocated for the claimed count";
    }
}

} // namespace

// Edge cases of the graph file reader and the value encodings: unknown
// element types, negative counts and lengths, extension bytes, 24-bit
// coordinates, line styles, chart symbols, damaged and cut files.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "graph/model/file/usersymbol.h"
#include "resources/stringids.h"
#include "tests/graph/model/file/graphfile_fixture.h"
#include "tests/graph/model/file/qgfbytes.h"

namespace edgecases_test {

using namespace graphtest;

namespace {

// Puts only the magic and the version before the body. Cases that test a missing element list or
// colour model use this directly, since versioned() would supply both.
Bytes bare(const Bytes& body) { return magic().chunk(7, version(0x60002)).raw(body.s); }
// A whole document around the body: an empty element list and the colour
// model follow it.
Bytes versioned(const Bytes& body) { return bare(body).chunk(11, Bytes{}.le32(0)).chunk(13, Bytes{}.le16(0).le16(3)); }

// Writes the count from the number of records given. Cases that need a false count build their
// list by hand instead.
Bytes elementList(std::initializer_list<Bytes> records) {
    Bytes b;
    b.le32(int64_t(records.size()));
    for (const Bytes& r : records) b.raw(r.s);
    return b;
}

// Builds a list of one Unit sub-record. The payload is a unit of 3, the byte m, four zero bytes
// and m filler bytes, thus 6 + m in all. The announced length is separate, so it can be made
// wrong: (8, 2) is consistent, while (7, 2) announces one byte fewer than it writes.
Bytes unitRecord(int length, int m) {
    Bytes payload;
    payload.u8(3).u8(m).le32(0).raw(std::string(size_t(m), 'x'));
    Bytes b;
    b.le16(1).raw("Unit").le32(length).raw(payload.s);
    return b;
}

// One crafted file and what reading it must give; `what` labels the case in failure messages.
struct ReadCase {
    const char* what;
    Bytes file;
    int16_t result;
    int32_t elements; // after a successful read
};

// Each case loads one crafted file into a new document. A file that is accepted must show no
// message and give the expected number of elements; a refused one must show exactly one message,
// so an error met deep in the reader is not reported again on the way out.
TEST_F(GraphFileTest, CraftedFilesReadOrFailOnce) {
    // versioned() adds an empty element list behind the body. Cases with a list of their own thus
    // hold two, and the counts expected here show that the empty one removes nothing. Where an
    // unknown type is skipped, only the known elements are counted: 2 of 3 in the first case, 1 of
    // 2 in the second.
    const ReadCase cases[] = {
        {"an unknown type 50 is skipped by its length",
         versioned(Bytes{}.chunk(11, elementList({element(2, rectData(0, 0, 10, 10)), element(50, Bytes{}.raw("12345")),
                                                  element(2, rectData(5, 5, 9, 9))}))),
         1, 2},
        {"type 200 is skipped too",
         versioned(Bytes{}.chunk(11, elementList({element(200, Bytes{}.raw("ab")), element(2, rectData(0, 0, 1, 1))}))),
         1, 1},
        {"a negative element count fails", versioned(Bytes{}.chunk(11, Bytes{}.le32(-1))), 0, 0},
        {"a negative data length fails",
         versioned(Bytes{}.chunk(11, Bytes{}.le32(1).u8(2).u8(0).le16(0).le16(0).le32(-1))), 0, 0},
        {"a negative data length of an unknown type fails",
         versioned(Bytes{}.chunk(11, Bytes{}.le32(1).u8(50).u8(0).le16(0).le16(0).le32(-5))), 0, 0},
        {"a data length that does not fit the rectangle fails",
         versioned(Bytes{}.chunk(
             11, elementList({Bytes{}.u8(2).u8(0).le16(0).le16(0).le32(52).raw(rectData(0, 0, 1, 1).s + "z")}))),
         0, 0},
        {"a positive group number fails (files hold them negated)",
         versioned(Bytes{}.chunk(11, elementList({element(2, rectData(0, 0, 1, 1), 1)}))), 0, 0},
        {"a group that is its own member fails",
         versioned(
             Bytes{}.chunk(11, elementList({element(64, Bytes{}.le16(1), -1), element(2, rectData(0, 0, 1, 1), -1)}))),
         0, 0},
        {"a negative sub-record count fails", versioned(Bytes{}.chunk(8, Bytes{}.le16(-1))), 0, 0},
        {"a negative sub-record length fails", versioned(Bytes{}.chunk(9, Bytes{}.le16(1).raw("Xtra").le32(-1))), 0, 0},
        {"an unknown sub-record of length 10 is skipped",
         versioned(Bytes{}.chunk(9, Bytes{}.le16(1).sub("Xtra", Bytes{}.raw("0123456789")))), 1, 0},
        {"a negative font count fails", versioned(Bytes{}.chunk(10, Bytes{}.le16(1).sub("Font", Bytes{}.le16(-1)))), 0,
         0},
        {"a font name longer than 127 fails",
         versioned(Bytes{}.chunk(10, Bytes{}.le16(1).sub("Font", Bytes{}.le16(1).u8(128).raw(std::string(128, 'a'))))),
         0, 0},
        {"Unit of length 8 with m = 2 is taken", versioned(Bytes{}.chunk(8, unitRecord(8, 2))), 1, 0},
        {"Unit of length 7 with m = 2 fails", versioned(Bytes{}.chunk(8, unitRecord(7, 2))), 0, 0},
        {"a window record of length 9 fails",
         versioned(Bytes{}.chunk(8, Bytes{}.le16(1).sub("Wind", Bytes{}.raw("123456789")))), 0, 0},
        {"an element list longer than its chunk fails",
         versioned(Bytes{}
                       .chunk(11, Bytes{}.le32(2).raw(element(2, rectData(0, 0, 1, 1)).s))
                       .chunk(13, Bytes{}.le16(0).le16(3))),
         0, 0},
        {"a chunk length beyond the end fails", bare(Bytes{}.be16(11).be32(100).le32(0)), 0, 0},
        {"a wrong magic fails", Bytes{}.be32(0x21157008).chunk(7, version(0x60002)), 0, 0},
        {"a file of the magic alone fails", magic(), 0, 0},
        {"a document without its colour model fails (cut behind the elements)",
         bare(Bytes{}.chunk(8, unitRecord(6, 0)).chunk(11, Bytes{}.le32(0))), 0, 0},
        {"a versioned file without element list fails", bare(Bytes{}.chunk(10, Bytes{}.le16(0))), 0, 0},
        {"a symbol of a chart that is not in the file fails",
         versioned(Bytes{}.chunk(12, Bytes{}.le32(0).le32(0).coord(0).coord(0).coord(0).coord(0))), 0, 0},
    };
    for (const ReadCase& c : cases) {
        // Messages collect across loads, so they are cleared before each case; otherwise the count
        // of one would include earlier failures.
        clearShownMessages();
        TestDocument t;
        EXPECT_EQ(load(&t.d, c.file.s), c.result) << c.what;
        if (c.result) {
            EXPECT_TRUE(shownMessages().empty()) << c.what;
            EXPECT_EQ(t.count(), c.elements) << c.what;
        } else {
            EXPECT_EQ(shownMessages().size(), 1u) << c.what;
        }
    }
}

TEST_F(GraphFileTest, UnitExtensionBytesGiveUnitZero) {
    TestDocument t;
    // Starts from a unit that neither file gives, so the 0 below must come from the load.
    t.d.unit = 5;
    ASSERT_EQ(load(&t.d, versioned(Bytes{}.chunk(8, unitRecord(8, 2))).s), 1);
    EXPECT_EQ(t.d.unit, 0);
    // Without extension bytes the stored unit 3 is taken. The second load goes into the same
    // document and replaces the 0.
    ASSERT_EQ(load(&t.d, versioned(Bytes{}.chunk(8, unitRecord(6, 0))).s), 1);
    EXPECT_EQ(t.d.unit, 3);
}

// Coordinates are the low 24 bits, read back sign-extended; the writer
// refuses what would wrap.
TEST_F(GraphFileTest, CoordinatesAreTwentyFourBits) {
    struct Case {
        int32_t value;
        const char* bytes; // null: the write fails
    };
    // Three bytes hold -8388608 to 8388607, low byte first: 8388607 is 7FFFFF and becomes FF FF
    // 7F. The values one step outside either end must be refused, as must the ends of the 32-bit
    // range.
    const Case cases[] = {
        {-1, "\xff\xff\xff"}, {0, "\0\0\0"},       {8388607, "\xff\xff\x7f"}, {-8388608, "\0\0\x80"}, {1, "\1\0\0"},
        {8388608, nullptr},   {-8388609, nullptr}, {INT32_MAX, nullptr},      {INT32_MIN, nullptr},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file("coord.bin");
        StreamFile f;
        ASSERT_EQ(createStream(&f, path.c_str()), 1);
        // The stream is set up by hand with just the fields these calls need, so the coordinate
        // functions are tested without a whole file around them.
        GraphStream s{};
        s.stream = &f;
        s.writing = 1;
        s.version = graphversion::current;
        EXPECT_EQ(writeCoordinate(&s, c.value), c.bytes ? 1 : 0) << c.value;
        // Closed before the file is read back, so that bytes still in a buffer reach the disk.
        closeStream(&f);
        if (!c.bytes) continue;
        // The length is given because several of the encodings contain zero bytes.
        EXPECT_EQ(dir.read("coord.bin"), std::string(c.bytes, 3)) << c.value;
    }
    // 00 00 80 is the most negative value, FF FF FF is -1.
    for (const auto& [bytes, value] :
         {std::pair{std::string("\0\0\x80", 3), -8388608}, std::pair{std::string("\xff\xff\xff", 3), -1}}) {
        const std::string path = dir.write("in.bin", bytes);
        StreamFile f;
        ASSERT_EQ(openStream(&f, path.c_str(), 'r'), 1);
        GraphStream s{};
        s.stream = &f;
        s.version = graphversion::current;
        int32_t read = 0;
        EXPECT_EQ(readCoordinate(&s, &read), 1);
        EXPECT_EQ(read, value);
        // The file holds exactly three bytes, so a second read finds nothing left. It must return
        // 0 and leave -2 as the status.
        EXPECT_EQ(readCoordinate(&s, &read), 0) << "a short read fails";
        EXPECT_EQ(s.readStatus, -2);
        closeStream(&f);
    }
}

// Only the low three bits of the line style are stored; end styles and both
// line-mode bits survive.
TEST_F(GraphFileTest, LineStyleKeepsItsLowThreeBits) {
    struct Case {
        int style, startEnd, finishEnd, mode, storedStyle;
    };
    // The stored style is the given one modulo 8: 9 becomes 1, 127 becomes 7, and 7 and 0 stay as
    // they are.
    const Case cases[] = {{9, 1, 2, 1, 1}, {7, 3, 0, 2, 7}, {0, 0, 3, 3, 0}, {127, 2, 1, 0, 7}};
    for (const Case& c : cases) {
        TestDocument t;
        auto* r = reinterpret_cast<RectElement*>(t.rect(0, 0, 10, 10));
        // Start end in bits 0 and 1, finish end in bits 2 and 3, style from bit 4, mode from bit
        // 11. The first case gives 1 + 8 + 144 + 2048 = 2201. A style of 127 fills bits 4 to 10
        // and so does not run into the mode.
        r->line.packed = uint16_t(c.startEnd | c.finishEnd << 2 | c.style << 4 | c.mode << 11);
        TestDocument back;
        ASSERT_EQ(load(&back.d, save(&t.d)), 1);
        const ElementLineFields f = getLineFields(reinterpret_cast<RectElement*>(back.at(1))->line);
        EXPECT_EQ(f.style, c.storedStyle) << c.style;
        EXPECT_EQ(f.startEnd, c.startEnd);
        EXPECT_EQ(f.finishEnd, c.finishEnd);
        EXPECT_EQ(f.mode, c.mode);
    }
}

// Symbols name their chart by its position among the chart chunks of the
// file; a chart that cannot be read takes its symbols with it.
TEST_F(GraphFileTest, SymbolsFollowTheChartsActuallyRead) {
    // A symbol starts with its number of elements and then its chart's position, counted from 0,
    // followed by four coordinates. This one is empty and belongs to the unreadable chart; the
    // next holds one rectangle and belongs to the second chart.
    const Bytes symbol0 = Bytes{}.le32(0).le32(0).coord(0).coord(0).coord(10).coord(10);
    const Bytes symbol1 =
        Bytes{}.le32(1).le32(1).coord(0).coord(0).coord(10).coord(10).raw(element(2, rectData(1, 2, 3, 4)).s);
    const Bytes file = versioned(Bytes{}
                                     .chunk(6, Bytes{}.le32(2).le32(-1)) // unreadable
                                     .chunk(12, symbol0)
                                     .chunk(6, Bytes{}.le32(4).le32(77))
                                     .chunk(12, symbol1)
                                     .chunk(11, elementList({element(2, rectData(0, 0, 5, 5))})));
    TestDocument t;
    ASSERT_EQ(load(&t.d, file.s), 1);
    EXPECT_TRUE(shownMessages().empty());
    // The unreadable chart still counts as position 0. Were it left out of the count, position 1
    // would name no chart and the second symbol could not be placed. The key -2 likewise comes
    // from the file key 4.
    ASSERT_EQ(t.d.charts.count, 1);
    auto* chart = static_cast<Chart*>(getArrayPtr(&t.d.charts, 0));
    EXPECT_EQ(chart->value, 77);
    EXPECT_EQ(chart->key, -2);
    ASSERT_EQ(chart->symbols.count, 1);
    auto* symbol = static_cast<UserSymbol*>(getArrayPtr(&chart->symbols, 0));
    EXPECT_EQ(symbol->count, 1);
    // Elements inside a symbol are counted from 1, while the arrays of charts and symbols count
    // from 0. The 4 is the last side of the symbol's rectangle.
    EXPECT_EQ(reinterpret_cast<RectElement*>(getRecord(symbol->elements, 1))->yMax, 4);
    EXPECT_EQ(t.count(), 1);

    // Without the charts flag neither charts nor symbols are read.
    TestDocument plain;
    // The same bytes are loaded again with the flag off; the ordinary element must still arrive.
    ASSERT_EQ(load(&plain.d, file.s, 0), 1);
    EXPECT_EQ(plain.d.charts.count, 0);
    EXPECT_EQ(plain.count(), 1);
}

// Groups inside a user symbol are linked when it is read, so that writing
// the symbol again stores its members under their group.
TEST_F(GraphFileTest, SymbolGroupsLinkWhenRead) {
    // Three elements for the chart at position 0: a rectangle in group 3, stored as -3, then the
    // group with own number 3, then a rectangle in no group. The member precedes its group, so it
    // can be linked only once the group has been read.
    const Bytes symbol = Bytes{}
                             .le32(3)
                             .le32(0)
                             .coord(0)
                             .coord(0)
                             .coord(10)
                             .coord(10)
                             .raw(element(2, rectData(1, 1, 2, 2), -3).s)
                             .raw(element(64, Bytes{}.le16(3)).s)
                             .raw(element(2, rectData(3, 3, 4, 4)).s);
    const Bytes file = versioned(Bytes{}.chunk(6, Bytes{}.le32(2).le32(5)).chunk(12, symbol));
    TestDocument t;
    ASSERT_EQ(load(&t.d, file.s), 1);
    ASSERT_EQ(t.d.charts.count, 1);
    auto* chart = static_cast<Chart*>(getArrayPtr(&t.d.charts, 0));
    ASSERT_EQ(chart->symbols.count, 1);
    auto* read = static_cast<UserSymbol*>(getArrayPtr(&chart->symbols, 0));
    ASSERT_EQ(read->count, 3);
    auto* member = static_cast<GraphElement*>(getRecord(read->elements, 1));
    auto* group = static_cast<GroupElement*>(getRecord(read->elements, 2));
    // Compared with the group's number in memory rather than with 3, since reading may number
    // groups anew.
    EXPECT_EQ(member->groupNumber, group->ownGroupNumber);
    EXPECT_FALSE(member->flags & elementflag::selected) << "members are selected through their group";
    EXPECT_TRUE(group->header.flags & elementflag::selected);

    const std::string again = save(&t.d);
    TestDocument back;
    // Loading the result is the check: an element with a positive group number in the file is
    // refused, so a member written without the negation would fail here.
    ASSERT_EQ(load(&back.d, again), 1) << "the member is written with its group's number negated";
}

// Page sides are checked when read: one the program cannot hold (none, or
// beyond a coordinate's 24 bits) is damage, never a page whose preview
// overflows when the graph is saved.
TEST_F(GraphFileTest, PageSidesOutsideTheProgramsLimitsAreDamage) {
    // Builds a file whose only notable content is a page format record: width and height in 32
    // bits each, then three zero bytes.
    const auto frmt = [](int64_t width, int64_t height) {
        return versioned(
            Bytes{}.chunk(8, Bytes{}.le16(1).sub("Frmt", Bytes{}.le32(width).le32(height).u8(0).u8(0).u8(0))));
    };
    struct Case {
        const char* what;
        int64_t width, height;
        int16_t result;
    };
    // The limit is that of a coordinate: 8388607 is the last side accepted and 8388608 the first
    // refused. The last case still fits in 32 bits, so it must be refused by its value and not by
    // a wrapped sign.
    const Case cases[] = {
        {"an A4 page", 21000, 29700, 1},
        {"the largest side", 8388607, 8388607, 1},
        {"a negative width", -29700, 21000, 0},
        {"a height of 0", 21000, 0, 0},
        {"a width beyond 24 bits", 8388608, 21000, 0},
        {"a width near the end of 32 bits", 0x7FFFFF00, 21000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearShownMessages();
        TestDocument t;
        ASSERT_EQ(load(&t.d, frmt(c.width, c.height).s), c.result);
        if (c.result) {
            // An accepted size must arrive unchanged; neither side is clamped.
            EXPECT_EQ(t.d.pageWidth, c.width);
            EXPECT_EQ(t.d.pageHeight, c.height);
            EXPECT_TRUE(shownMessages().empty());
        } else {
            EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::fileDamaged});
        }
    }
}

// The golden file cut short anywhere fails with one message and leaves no
// half-linked group behind.
TEST_F(GraphFileTest, GoldenFileCutAnywhereFailsOnce) {
    std::ifstream in(std::string(QAVO_FIXTURES) + "/graph/golden.qgf", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    // A golden file that cannot be opened gives an empty string and is caught here, before the
    // bytes below are indexed.
    ASSERT_GT(bytes.size(), 1000u);
    // Bytes 0 to 3 are the magic, and 4 and 5 the first chunk's tag, high byte first.
    ASSERT_EQ(bytes[5], 1) << "the preview comes first";
    size_t previewLength = 0;
    // The length stands in bytes 6 to 9, high byte first. The cast keeps bytes of 80 and above
    // from being extended with sign bits.
    for (int i = 6; i < 10; ++i) previewLength = previewLength << 8 | uint8_t(bytes[size_t(i)]);
    // Ten bytes precede the preview's data: 4 of magic, 2 of tag and 4 of length.
    const size_t previewEnd = 10 + previewLength;
    // Starts with the empty file and ends one byte short of the whole, which would load.
    for (size_t n = 0; n < bytes.size(); ++n) {
        // Inside the preview's pixels every cut fails alike; a sample is enough.
        if (n > 200 && n + 10 < previewEnd && n % 997 != 0) continue;
        clearShownMessages();
        TestDocument t;
        const int16_t result = load(&t.d, bytes.substr(0, n));
        ASSERT_EQ(result, 0) << "cut at " << n;
        ASSERT_EQ(shownMessages().size(), 1u) << "cut at " << n;
        // A failed load may leave elements in the document. None may still have a negative group
        // number, which is the form used in the file, and each group must have a positive link.
        for (int32_t i = 1; i <= t.count(); ++i) {
            const GraphElement* e = t.at(i);
            ASSERT_GE(e->groupNumber, 0) << "cut at " << n;
            if (isGroupType(e->type)) {
                ASSERT_GT(reinterpret_cast<const GroupElement*>(e)->link, 0) << "cut at " << n;
            }
        }
    }
}

// The ends of the top-level chunks of a file: after the magic, then after
// each chunk (a BE16 tag and a BE32 length before its data).
std::vector<size_t> chunkBoundaries(const std::string& bytes) {
    // The first boundary is 4, behind the magic, so a cut there leaves a file without chunks.
    std::vector<size_t> out{4};
    for (size_t at = 4; at + 6 <= bytes.size();) {
        uint32_t length = 0;
        for (size_t i = 2; i < 6; ++i) length = length << 8 | uint8_t(bytes[at + i]);
        // A chunk takes 6 bytes of header and then its data: one at 4 with a length of 4 ends at
        // 14.
        at += 6 + length;
        // A chunk that runs past the end adds no boundary. The last entry therefore equals the
        // file size only if the chunks fill the file exactly, which the caller checks.
        if (at > bytes.size()) break;
        out.push_back(at);
    }
    return out;
}

// A document as the program writes it, cut at every chunk boundary and at
// every byte of its last kilobyte, fails with the one damaged-file message.
TEST_F(GraphFileTest, SavedDocumentCutShortIsRefusedAsDamaged) {
    TestDocument t;
    // Every third rectangle is named, so the element list mixes records with and without a name.
    // Labels, a group, a chart and a comment follow, to give the file more kinds of content to be
    // cut in.
    for (int32_t i = 0; i < 40; ++i) t.rect(i * 1000, 0, i * 1000 + 500, 800, i % 3 ? nullptr : "box");
    t.label(1, 10, 20);
    t.label(2, 30, 40);
    t.group({1, 2, 3});
    t.addChart(17);
    t.setComment("A comment of the plot");
    const std::string whole = save(&t.d);
    // Besides asking for enough content, this keeps the unsigned subtraction of 1024 below from
    // wrapping round.
    ASSERT_GT(whole.size(), 1024u);
    std::vector<size_t> cuts = chunkBoundaries(whole);
    ASSERT_EQ(cuts.back(), whole.size()) << "the chunks tile the file";
    ASSERT_GE(cuts.size(), 6u);
    // The last boundary is the end of the file; cutting there removes nothing, and the load would
    // succeed.
    cuts.pop_back();
    // A boundary within the last kilobyte is tried twice, which does no harm.
    for (size_t n = whole.size() - 1024; n < whole.size(); ++n) cuts.push_back(n);
    for (size_t n : cuts) {
        clearShownMessages();
        TestDocument back;
        ASSERT_EQ(load(&back.d, whole.substr(0, n)), 0) << "cut at " << n;
        // Comparing the whole list checks both that there is a single message and that it is the
        // right one.
        ASSERT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::fileDamaged}) << "cut at " << n;
    }
    // The uncut file must load, which shows that the refusals above come from the cuts and not
    // from the document.
    TestDocument back;
    EXPECT_EQ(load(&back.d, whole), 1);
}

} // namespace

} // namespace edgecases_test

// Decoding the records of Lotus and KPTS worksheets and the head of dBASE
// tables: the fields each type needs, the layouts that pass records over,
// and bodies too short for their fields.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "io/table/dbaseheader.h"
#include "io/table/dbasetext.h"
#include "io/table/kptsrecords.h"
#include "io/table/lotusrecords.h"
#include "resources/stringids.h"

namespace {

std::vector<uint8_t> bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> out;
    for (int v : values) out.push_back(static_cast<uint8_t>(v));
    return out;
}

TEST(LotusRecords, EachLayoutReadsOnlyItsOwnCells) {
    WorksheetCell cell;
    // WK1 integer -7 at column 2, row 3.
    const auto integer = bytes({0xFF, 2, 0, 3, 0, 0xF9, 0xFF});
    ASSERT_EQ(RecordResult::ok, decodeLotusRecord(lotusrecord::integer, false, integer, &cell));
    EXPECT_EQ(WorksheetCellKind::text, cell.kind);
    EXPECT_EQ("-7", cell.text);
    EXPECT_EQ(3, cell.line);
    EXPECT_EQ(2, cell.column);
    // The same types in the WK3 layout, and WK3 types in the WK1 layout, are
    // no cells.
    for (uint16_t type : {13, 14, 15, 16}) {
        const std::vector<uint8_t> body(20, 0x41);
        ASSERT_EQ(RecordResult::ok, decodeLotusRecord(type, true, body, &cell));
        EXPECT_EQ(WorksheetCellKind::none, cell.kind) << type;
    }
    for (uint16_t type : {22, 23, 24, 25}) {
        const std::vector<uint8_t> body(20, 0x41);
        ASSERT_EQ(RecordResult::ok, decodeLotusRecord(type, false, body, &cell));
        EXPECT_EQ(WorksheetCellKind::none, cell.kind) << type;
    }
}

TEST(LotusRecords, LabelsLoseTheirPrefixAndStopAtTheirEnd) {
    struct Case {
        const char* label;
        size_t size; // bytes of the label in the body
        const char* text;
    };
    const Case cases[] = {
        {"'Total", 7, "Total"},  {"\"right", 7, "right"},
        {"^mid", 5, "mid"},      {"\\rep", 5, "\\rep"}, // the repeat prefix is not one of them
        {"no nul", 6, "no nul"},                        // a label without its NUL ends with the body
        {"''", 3, "'"},                                 // only one prefix goes
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> body = bytes({0xFF, 1, 0, 0, 0});
        body.insert(body.end(), c.label, c.label + c.size);
        WorksheetCell cell;
        ASSERT_EQ(RecordResult::ok, decodeLotusRecord(lotusrecord::label, false, body, &cell));
        EXPECT_EQ(c.text, cell.text) << c.label;
    }
    // The note label (773) of both layouts: column and row after two bytes,
    // the text after six more.
    std::vector<uint8_t> note = bytes({0, 0, 4, 0, 9, 0, 0, 0, 0, 0, 0, 0, '"', 'n', 0});
    WorksheetCell cell;
    for (bool wk3 : {false, true}) {
        ASSERT_EQ(RecordResult::ok, decodeLotusRecord(lotusrecord::note, wk3, note, &cell));
        EXPECT_EQ("n", cell.text);
        EXPECT_EQ(9, cell.line);
        EXPECT_EQ(4, cell.column);
    }
}

TEST(LotusRecords, Wk3CellsTakeRowSheetAndColumnAndTheirNumbers) {
    WorksheetCell cell;
    // Row 0x0102, sheet 7 (not used), column 5, packed 0x003D.
    ASSERT_EQ(RecordResult::ok, decodeLotusRecord(lotusrecord::packed3, true, bytes({2, 1, 7, 5, 0x3D, 0}), &cell));
    EXPECT_EQ(0x0102, cell.line);
    EXPECT_EQ(5, cell.column);
    EXPECT_DOUBLE_EQ(1.5, cell.value);
    // A 10-byte zero, and a formula's 10-byte result before its formula bytes.
    ASSERT_EQ(RecordResult::ok,
              decodeLotusRecord(lotusrecord::number3, true, bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), &cell));
    EXPECT_EQ(WorksheetCellKind::number, cell.kind);
    EXPECT_EQ(0.0, cell.value);
    ASSERT_EQ(RecordResult::ok,
              decodeLotusRecord(lotusrecord::formula3, true,
                                bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F, 9, 9}), &cell));
    EXPECT_EQ(1.0, cell.value);
}

TEST(LotusRecords, BodiesShorterThanTheirFieldsAreRefused) {
    struct Case {
        uint16_t type;
        bool wk3;
        size_t shortest; // the smallest body that holds the fields
    };
    const Case cases[] = {
        {lotusrecord::integer, false, 7},  {lotusrecord::number, false, 13},  {lotusrecord::label, false, 5},
        {lotusrecord::formula, false, 13}, {lotusrecord::label3, true, 4},    {lotusrecord::number3, true, 14},
        {lotusrecord::packed3, true, 6},   {lotusrecord::formula3, true, 14}, {lotusrecord::note, false, 12},
        {lotusrecord::note, true, 12},
    };
    for (const Case& c : cases) {
        WorksheetCell cell;
        const std::vector<uint8_t> enough(c.shortest, 0);
        EXPECT_EQ(RecordResult::ok, decodeLotusRecord(c.type, c.wk3, enough, &cell)) << c.type;
        EXPECT_NE(WorksheetCellKind::none, cell.kind) << c.type;
        const std::vector<uint8_t> shorter(c.shortest - 1, 0);
        EXPECT_EQ(RecordResult::tooShort, decodeLotusRecord(c.type, c.wk3, shorter, &cell)) << c.type;
    }
}

TEST(KptsRecords, KindsAndTheirShortestRecords) {
    auto head = [](uint16_t length, uint8_t kind) {
        std::array<uint8_t, kKptsRecordHeadSize> h{};
        h[0] = static_cast<uint8_t>(length);
        h[1] = static_cast<uint8_t>(length >> 8);
        h[2] = 3;    // column
        h[4] = 0x10; // line
        h[6] = kind;
        return h;
    };
    WorksheetCell cell;
    // A text of 3 bytes: 11 bytes before it.
    std::vector<uint8_t> text(11, 0);
    text[9] = 3;
    text.insert(text.end(), {'a', '/', 'b'});
    ASSERT_EQ(RecordResult::ok, decodeKptsRecord(head(21, 1), text, &cell));
    EXPECT_EQ("a/b", cell.text);
    EXPECT_EQ(3, cell.column);
    EXPECT_EQ(0x10, cell.line);
    // The high bits of the kind are not used: 0x09 is a text as well.
    ASSERT_EQ(RecordResult::ok, decodeKptsRecord(head(21, 0x09), text, &cell));
    EXPECT_EQ("a/b", cell.text);
    // A text length past the record.
    text[9] = 4;
    EXPECT_EQ(RecordResult::tooShort, decodeKptsRecord(head(21, 1), text, &cell));
    // A number needs 17 bytes, a formula 27 and its formula bytes.
    EXPECT_EQ(RecordResult::tooShort, decodeKptsRecord(head(23, 2), std::vector<uint8_t>(16, 0), &cell));
    EXPECT_EQ(RecordResult::ok, decodeKptsRecord(head(24, 2), std::vector<uint8_t>(17, 0), &cell));
    EXPECT_EQ(WorksheetCellKind::number, cell.kind);
    std::vector<uint8_t> formula(27, 0);
    formula[25] = 1;
    EXPECT_EQ(RecordResult::tooShort, decodeKptsRecord(head(34, 3), formula, &cell));
    formula.push_back('A');
    EXPECT_EQ(RecordResult::ok, decodeKptsRecord(head(35, 3), formula, &cell));
    // An empty cell gives an empty text; kinds 4 to 7 no cell.
    EXPECT_EQ(RecordResult::ok, decodeKptsRecord(head(7, 0), {}, &cell));
    EXPECT_EQ(WorksheetCellKind::text, cell.kind);
    EXPECT_EQ("", cell.text);
    EXPECT_EQ(RecordResult::ok, decodeKptsRecord(head(7, 6), {}, &cell));
    EXPECT_EQ(WorksheetCellKind::none, cell.kind);
    // A record length below its own head.
    EXPECT_EQ(RecordResult::tooShort, decodeKptsRecord(head(6, 0), {}, &cell));
}

TEST(DbaseHead, RefusalsInTheirOrder) {
    struct Case {
        uint8_t version, transaction, encrypted;
        uint16_t headerSize;
        StringId refusal;
    };
    const Case cases[] = {
        {0x03, 0, 0, 97, 0},
        {0x83, 0, 0, 97, 0},
        {0x8B, 0, 0, 97, 0},
        {0x04, 1, 1, 10, ids::table::dbaseWrongVersion},
        {0x30, 0, 0, 97, ids::table::dbaseWrongVersion},
        {0x03, 1, 1, 10, ids::table::dbaseIncompleteTransaction},
        {0x03, 0, 1, 10, ids::table::dbaseEncrypted},
        {0x03, 0, 0, 63, ids::table::dbaseHeaderTooShort},
        {0x03, 0, 0, 64, 0},
    };
    for (const Case& c : cases) {
        std::array<uint8_t, kDbaseHeadSize> raw{};
        raw[0] = c.version;
        raw[8] = static_cast<uint8_t>(c.headerSize);
        raw[9] = static_cast<uint8_t>(c.headerSize >> 8);
        raw[14] = c.transaction;
        raw[15] = c.encrypted;
        EXPECT_EQ(c.refusal, checkDbaseHead(parseDbaseHead(raw))) << std::hex << int(c.version);
    }
}

TEST(DbaseHead, FieldsAndDates) {
    std::array<uint8_t, kDbaseDescriptorSize> raw{};
    std::memcpy(raw.data(), "ELEVENCHARS", 11); // no NUL: ten characters kept
    raw[11] = 'N';
    raw[16] = 200;
    raw[17] = 3;
    const DbaseField field = parseDbaseField(raw);
    EXPECT_STREQ("ELEVENCHAR", field.name);
    EXPECT_EQ('N', field.type);
    EXPECT_EQ(200, field.length);
    EXPECT_EQ(3, field.decimals);
    EXPECT_EQ(1 + 200 + 8, dbaseRecordLength({field, DbaseField{.length = 8}}));

    EXPECT_EQ("15.03.1999", formatDbaseDate("19990315", 8));
    // An empty date is an empty cell, whether blanks or NULs fill it.
    EXPECT_EQ("", formatDbaseDate("        ", 8));
    EXPECT_EQ("", formatDbaseDate(std::string(8, '\0').data(), 8));
    EXPECT_EQ("1999", formatDbaseDate("1999", 4));
}

TEST(DbaseHead, LanguageDriverNamesTheCodePage) {
    struct Case {
        uint8_t driver;
        DbaseCodePage page;
    };
    const Case cases[] = {
        {0x01, DbaseCodePage::cp437},   {0x02, DbaseCodePage::cp850},    {0x03, DbaseCodePage::windows},
        {0x57, DbaseCodePage::windows}, {0x00, DbaseCodePage::unstated}, {0x64, DbaseCodePage::windows},
    };
    for (const Case& c : cases) {
        std::array<uint8_t, kDbaseHeadSize> raw{};
        raw[0] = 0x03;
        raw[29] = c.driver;
        EXPECT_EQ(c.page, dbaseCodePage(parseDbaseHead(raw).languageDriver)) << std::hex << int(c.driver);
    }
}

TEST(DbaseHead, TextsOfEachCodePage) {
    struct Case {
        DbaseCodePage page;
        std::string bytes, cell;
        bool replaced;
    };
    const Case cases[] = {
        // u umlaut, sharp s, micro sign; the yen sign and alpha of 437.
        {DbaseCodePage::cp437, "\x81\xe1\xe6 \x9d \xe0", "\x81\xe1\xe6 \xbe ?", true},
        {DbaseCodePage::cp850, "\x81\xe1\xe6 \x9d", "\x81\xe1\xe6 \x9d", false},
        {DbaseCodePage::windows, "\xfc\xdf\xb5 \xd8", "\x81\xe1\xe6 \x9d", false},
        // Cell texts are markup; a NUL ends the text.
        {DbaseCodePage::cp850, std::string("a/b\0c", 5), "a//b", false},
        {DbaseCodePage::cp437, std::string("a/b\0\xe0", 5), "a//b", false},
        // No code page named: the UTF-8 names of a shape file written by
        // today's programs (they read as "N\xc3\xbcrnberg" in code page
        // 1252, and a map's shapes so named matched no table row), else
        // code page 1252; a character code page 850 lacks is replaced.
        {DbaseCodePage::unstated, "N\xc3\xbcrnberg/W\xc3\xa4rme", "N\x81rnberg//W\x84rme", false},
        {DbaseCodePage::unstated, "N\xfcrnberg \xb5", "N\x81rnberg \xe6", false},
        {DbaseCodePage::unstated, std::string("\xce\xb1\0\xfc", 4), "?", true},
        {DbaseCodePage::unstated, "Passau", "Passau", false},
    };
    for (const Case& c : cases) {
        bool replaced = false;
        EXPECT_EQ(c.cell, importDbaseText(c.bytes, c.page, &replaced)) << c.bytes;
        EXPECT_EQ(c.replaced, replaced) << c.bytes;
    }
}

} // namespace

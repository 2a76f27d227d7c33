// QTF table files and the older "TB3"/"TB2" files: round trips through the
// writer and the reader, the hex fixtures of tests/fixtures/table, damaged
// files, and saves that fail.
#include <gtest/gtest.h>

#include <chrono>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/legacytext.h"
#include "framework/base/memory.h"
#include "resources/stringids.h"
#include "table/tablecells.h"
#include "table/tablecolumns.h"
#include "table/tabledocument.h"
#include "table/tablefile.h"
#include "table/tablegeometry.h"
#include "table/tablelines.h"
#include "table/tableprefs.h"
#include "table/tabletitles.h"
#include "tablefixture.h"

namespace fs = std::filesystem;

namespace {

struct Scratch {
    fs::path path;
    Scratch() {
        std::random_device rd;
        path = fs::temp_directory_path() / ("qavo-qtf-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(path);
    }
    ~Scratch() {
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(path, ec))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return (path / name).string(); }
    std::string write(const std::string& name, const std::string& bytes) const {
        std::ofstream(file(name), std::ios::binary) << bytes;
        return file(name);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(path)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The bytes of a hex fixture: '#' starts a comment, pairs of hex digits
// separated by white space.
std::string hexFixture(const std::string& name) {
    std::ifstream in(std::string(QAVO_FIXTURES) + "/table/" + name + ".hex");
    EXPECT_TRUE(in) << name;
    std::string bytes, line;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string word;
        while (words >> word) bytes += static_cast<char>(std::stoi(word, nullptr, 16));
    }
    return bytes;
}

// Sets a document up as a new table window does (2 x 2, the metrics of the
// fixture's font).
void setUpDocument(TableDocument* d) {
    d->defaultColumnWidth = d->minColumnWidth = 60;
    d->defaultLineHeight = d->minLineHeight = d->unitHeight = 20;
    for (auto& w : d->charWidths) w.advance = 7;
    resizeTable(d, 2, 2);
}

class TableFileTest : public TableTest {
protected:
    Scratch dir;
    FakeTableWindow otherWindow;
    TableDocument* other = nullptr;

    void SetUp() override {
        TableTest::SetUp();
        setUpDocument(doc);
        other = newTableDocument();
        otherWindow.show(other);
        setUpDocument(other);
    }
    void TearDown() override {
        deleteTableDocument(other);
        TableTest::TearDown();
    }

    // A fresh document for the next read.
    void renewOther() {
        deleteTableDocument(other);
        other = newTableDocument();
        otherWindow = FakeTableWindow{};
        otherWindow.show(other);
        setUpDocument(other);
    }

    int16_t readFixture(const std::string& name) {
        clearShownMessages();
        return readTableFile(other, dir.write(name + ".qtf", hexFixture(name)).c_str());
    }

    // A table with everything a file holds: non-ASCII and rich texts, roles on
    // both axes, display formats, formulas with ranges (one in a column of
    // its own beyond the data), an unchosen line, titles, a comment, the
    // missing-value settings and trailing lines and columns that are not
    // written.
    void fillTable() {
        const char* rows[][5] = {
            {"Zeit", "Ma\xE1 \x81", "Fehler", "m/^2/", "Notiz"},
            {"0", "1.5", "0.1", "a\r\nb", "\x84rger"},
            {"1", "2.25", "0.2", "", ""},
            {"2", "-3e-7", "0.3", "x/_i/", "\x9Bxy"},
            {"3", "", "0.4", "", "   "},
        };
        for (int32_t l = 0; l < 5; ++l)
            for (int32_t c = 0; c < 5; ++c)
                if (*rows[l][c]) {
                    ASSERT_EQ(setCellText(doc, l, c + 1, rows[l][c], 0), 1) << l << "," << c;
                }
        ASSERT_EQ(setCellText(doc, 0, 0, "Tabelle \x8E", 0), 1);
        ASSERT_EQ(resizeTable(doc, 9, 9), 1);
        setColumnRoleFields(doc, 1, 1, ColumnRole::x, 0);
        setColumnRoleFields(doc, 2, 1, ColumnRole::y, 1);
        setColumnRoleFields(doc, 3, 2, ColumnRole::deviation, 1);
        ColumnRecord record;
        getColumnRecord(doc, 2, &record);
        record.hasFormat = 1;
        std::strcpy(record.displayFormat, "0.000E+00");
        record.formula = "C1*2+LINK(\"MESS.CSV\",\"QUOTE=DQ SEP=;\",2)";
        record.formulaFirstLine = 1;
        record.formulaLastLine = 4;
        record.formulaDecimals = 3;
        setColumnRecord(doc, 2, record);
        getColumnRecord(doc, 7, &record);
        record.formula = "C2-C1";
        record.formulaFirstLine = 2;
        record.formulaLastLine = 3;
        setColumnRecord(doc, 7, record);
        setLineChosen(doc, 2, 0);
        for (int32_t c = 0; c < doc->columnCount; ++c) setColumnWidth(doc, c, 100 + 20 * (c % 3), 0);
        const char* titles[3] = {"Messung \x81"
                                 "ber Nacht",
                                 "", "Dritter Titel"};
        setTableTitles(doc, titles);
        const char comment[] = "Gemessen am 3. M\x84rz\nzweite Zeile";
        resizeArray(&doc->comment, sizeof comment);
        std::memcpy(doc->comment.data, comment, sizeof comment);
        doc->missingEnabled = 1;
        doc->missingNumeric = 1;
        std::strcpy(doc->missingMarker, "-999");
        std::strcpy(doc->rolePattern, "X/Y/DEV");
        doc->roleOptions = 0xA601;
        doc->fontSize = 10000;
        doc->viewFlags &= static_cast<uint8_t>(~tableview::formatLine);
        fake.clientRect = {10, 20, 640, 480};
    }

    // What the independent reader makes of a file.
    std::string pythonView(const std::string& path) {
        const std::string out = path + ".txt";
        const std::string command =
            "/usr/bin/python3 " + std::string(QAVO_FIXTURES) + "/../table/qtfreader.py '" + path + "' > '" + out + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << slurp(out);
        return slurp(out);
    }
};

std::string hex(const std::string& text) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) out += {digits[c >> 4], digits[c & 15]};
    return out;
}

TEST_F(TableFileTest, RoundTripIsByteIdenticalAndKeepsEveryField) {
    fillTable();
    const std::string first = dir.file("MESSUNG.QTF"), second = dir.file("ZWEITE.QTF");
    ASSERT_EQ(writeTableFile(doc, first.c_str()), 1);
    ASSERT_EQ(readTableFile(other, first.c_str()), 1);
    EXPECT_TRUE(shownMessageIds().empty());
    otherWindow.clientRect = {10, 20, 640, 480};
    ASSERT_EQ(writeTableFile(other, second.c_str()), 1);
    EXPECT_EQ(slurp(first), slurp(second));

    // The table read back, field by field.
    EXPECT_EQ(other->lineCount, 5);
    EXPECT_EQ(other->columnCount, 8) << "the empty column 6 is dropped, column 7 carries a formula";
    for (int32_t l = 0; l < 5; ++l)
        for (int32_t c = 0; c < 8; ++c) EXPECT_STREQ(getCellText(other, l, c), getCellText(doc, l, c)) << l << "," << c;
    EXPECT_STREQ(getCellText(other, 0, 2), "Ma\xE1 \x81");
    EXPECT_STREQ(getCellText(other, 1, 4), "a\r\nb");
    EXPECT_EQ(other->lineRecords[2].chosen, 0);
    EXPECT_EQ(other->lineRecords[1].chosen, 1);
    EXPECT_EQ(other->columnRecords[1].roleKind, ColumnRole::x);
    EXPECT_EQ(other->columnRecords[2].roleKind, ColumnRole::y);
    EXPECT_EQ(other->columnRecords[2].roleFlags & kRightAxisFlag, 1);
    EXPECT_EQ(other->columnRecords[3].roleOrdinal, 2);
    EXPECT_STREQ(other->columnRecords[2].displayFormat, "0.000E+00");
    EXPECT_EQ(other->columnRecords[2].hasFormat, 1);
    EXPECT_EQ(other->columnRecords[2].formula, "C1*2+LINK(\"MESS.CSV\",\"QUOTE=DQ SEP=;\",2)");
    EXPECT_EQ(other->columnRecords[2].formulaDecimals, 3);
    EXPECT_EQ(other->columnRecords[7].formula, "C2-C1");
    EXPECT_EQ(other->columnRecords[7].formulaFirstLine, 2);
    EXPECT_EQ(other->columnRecords[7].formulaLastLine, 3);
    for (int32_t c = 0; c < 8; ++c) EXPECT_EQ(columnWidth(other, c), columnWidth(doc, c)) << c;
    EXPECT_STREQ(other->titles[0], "Messung \x81"
                                   "ber Nacht");
    EXPECT_STREQ(other->titles[2], "Dritter Titel");
    ASSERT_EQ(other->comment.count, doc->comment.count);
    EXPECT_EQ(std::memcmp(other->comment.data, doc->comment.data, doc->comment.count), 0);
    EXPECT_EQ(other->missingEnabled, 1);
    EXPECT_EQ(other->missingNumeric, 1);
    EXPECT_STREQ(other->missingMarker, "-999");
    EXPECT_STREQ(other->rolePattern, "X/Y/DEV");
    EXPECT_EQ(other->roleOptions, 0xA601);
    EXPECT_EQ(other->fontSize, 10000);
    EXPECT_EQ(other->viewFlags & tableview::formatLine, 0);
    EXPECT_NE(other->flags & tableflag::formulaLine, 0);
    EXPECT_NE(other->flags & tableflag::hasFile, 0);
    EXPECT_EQ(other->formatMagic, kCurrentTableMagic);
    EXPECT_EQ(otherWindow.relayouts, 1) << "the layout is recomputed through the window operations";
    EXPECT_EQ(fakeRecentFiles, (std::vector<std::string>{first, second}));
}

TEST_F(TableFileTest, IndependentReaderSeesTheRecordsInWriteOrder) {
    fillTable();
    const std::string path = dir.file("PY.QTF");
    ASSERT_EQ(writeTableFile(doc, path.c_str()), 1);
    const std::string view = pythonView(path);
    auto has = [&](const std::string& line) { return view.find(line + "\n") != std::string::npos; };
    EXPECT_TRUE(has("magic 74513674")) << view;
    EXPECT_TRUE(has("tags 1 2 12 10 10 10 10 10 10 10 10 5 13 7 16 15 14 9 17")) << view;
    EXPECT_TRUE(has("size 5 8")) << view;
    EXPECT_TRUE(has("chosen 1 1 0 1 1")) << view;
    EXPECT_TRUE(has("cell 0 2 " + hex("Ma\xE1 \x81"))) << view;
    EXPECT_TRUE(has("cell 1 4 " + hex("a\r\nb"))) << view;
    EXPECT_TRUE(has("cell 4 5 " + hex("   "))) << view;
    EXPECT_TRUE(has("title 0 " + hex("Messung \x81"
                                     "ber Nacht")))
        << view;
    EXPECT_TRUE(has("formula 7 " + hex("C2-C1") + " 2 2 3")) << view;
    EXPECT_TRUE(has("column 2 1 1 1 " + std::to_string((100 + 120 + 140 + 19) / 20) + " 1 " + hex("0.000E+00")))
        << view;
    EXPECT_TRUE(has("comment " + hex(std::string("Gemessen am 3. M\x84rz\nzweite Zeile") + '\0'))) << view;
    EXPECT_TRUE(has("font  10000 " + hex("-999") + " 1 1 0 1")) << view;
    EXPECT_TRUE(has("pattern " + hex("X/Y/DEV") + " 42497")) << view;
    EXPECT_TRUE(has("window 10 20 640 480")) << view;
    int cells = 0;
    for (size_t at = view.find("\ncell "); at != std::string::npos; at = view.find("\ncell ", at + 1)) ++cells;
    int expected = 0;
    for (int32_t l = 0; l < 5; ++l)
        for (int32_t c = 0; c < 8; ++c) expected += *getCellText(doc, l, c) != '\0';
    EXPECT_EQ(cells, expected);
}

TEST_F(TableFileTest, WriterLeavesOutWhatTheFormatDoesNotKeep) {
    // Trailing empty lines, a trailing column without formula, a comment of
    // only its NUL.
    tablePreferences.autoNaming = 0;
    ASSERT_EQ(resizeTable(doc, 50, 6), 1);
    setCellText(doc, 1, 1, "1", 0);
    setCellText(doc, 20, 2, "  ", 0); // blanks only: not a used line
    resizeArray(&doc->comment, 1);
    static_cast<char*>(doc->comment.data)[0] = '\0';
    const std::string path = dir.file("SMALL.QTF");
    ASSERT_EQ(writeTableFile(doc, path.c_str()), 1);
    const std::string view = pythonView(path);
    EXPECT_NE(view.find("size 2 2\n"), std::string::npos) << view;
    EXPECT_EQ(view.find("comment"), std::string::npos) << view;
    EXPECT_NE(view.find("tags 1 2 12 10 10 5 13 16 15 14 9 17\n"), std::string::npos) << view;
    EXPECT_NE(view.find("window 0 0 0 0\n"), std::string::npos) << "no window rectangle: width 0";
}

TEST_F(TableFileTest, EmptyTableIsWrittenWithNoLinesOrColumnsAndReadsBackEmpty) {
    ASSERT_EQ(resizeTable(doc, 0, 0), 1);
    const std::string path = dir.file("EMPTY.QTF");
    ASSERT_EQ(writeTableFile(doc, path.c_str()), 1);
    EXPECT_NE(pythonView(path).find("size 0 0\n"), std::string::npos);
    ASSERT_EQ(readTableFile(other, path.c_str()), 1);
    EXPECT_EQ(other->lineCount, 0);
    EXPECT_EQ(other->columnCount, 0);
}

// What each hex fixture reads as.
struct FixtureCase {
    const char* name;
    int16_t result;
    std::vector<StringId> messages;
    std::function<void(TableDocument*)> check;
};

TEST_F(TableFileTest, HexFixturesReadAsTheFormatSays) {
    const std::vector<FixtureCase> cases = {
        {"empty",
         1,
         {},
         [](TableDocument* d) {
             EXPECT_EQ(d->lineCount, 0);
             EXPECT_EQ(d->columnCount, 0);
             EXPECT_STREQ(d->rolePattern, "X/Y");
         }},
        {"unknowntags",
         1,
         {},
         [](TableDocument* d) {
             EXPECT_STREQ(getCellText(d, 0, 1), "a");
             EXPECT_STREQ(getCellText(d, 1, 1), "b");
         }},
        {"endsafterrecord", 0, {ids::graph::fileDamaged}, nullptr},
        {"payloadcut",
         0,
         {ids::graph::fileDamaged},
         [](TableDocument* d) {
             EXPECT_EQ(d->lineCount, 0) << "nothing of a damaged file is kept";
             EXPECT_STREQ(getCellText(d, 0, 1), "");
         }},
        {"databeforesize", 0, {ids::table::sizeRecordMissing}, nullptr},
        {"shortcolumns",
         1,
         {},
         [](TableDocument* d) {
             EXPECT_EQ(d->lineCount, 3);
             EXPECT_STREQ(getCellText(d, 0, 0), "a");
             EXPECT_STREQ(getCellText(d, 1, 1), "b");
             for (int32_t c = 0; c < 3; ++c) EXPECT_STREQ(getCellText(d, 2, c), "") << c;
         }},
        {"rolekind9",
         1,
         {},
         [](TableDocument* d) {
             EXPECT_EQ(d->columnRecords[1].roleKind, 0);
             EXPECT_EQ(d->columnRecords[1].roleOrdinal, 1);
             EXPECT_EQ(d->columnRecords[2].roleKind, ColumnRole::y);
             EXPECT_EQ(d->columnRecords[2].roleFlags & kRightAxisFlag, 1);
             EXPECT_EQ(d->columnRecords[2].rightEdge, 9 * 20);
         }},
        {"olderlink",
         1,
         {},
         [](TableDocument* d) {
             EXPECT_EQ(d->columnRecords[1].formula, "LINK(\"DATA.XLS\",4)");
             EXPECT_EQ(d->columnRecords[1].formulaFirstLine, 1);
             EXPECT_EQ(d->columnRecords[1].formulaLastLine, 5);
             EXPECT_EQ(d->formatMagic, kOlderTableMagic);
         }},
        {"wrongmagic", 0, {ids::table::notTableFile}, nullptr},
        {"negativecolumn", 0, {ids::graph::fileDamaged}, nullptr},
        {"columnbeyond", 0, {ids::graph::fileDamaged}, nullptr},
        {"oldcolumnbeyond", 0, {ids::graph::fileDamaged}, nullptr},
        {"longstrings",
         1,
         {},
         [](TableDocument* d) {
             EXPECT_EQ(std::string(d->titles[0]), std::string(128, 'T'));
             EXPECT_EQ(std::string(d->titles[1]), std::string(128, 'U'));
             EXPECT_EQ(std::string(d->columnRecords[0].displayFormat), std::string(39, 'F'));
             EXPECT_EQ(std::string(d->columnRecords[1].displayFormat), std::string(39, 'G'));
             EXPECT_EQ(std::string(d->missingMarker), std::string(39, 'M'));
             EXPECT_EQ(std::string(d->rolePattern), std::string(256, 'P'));
             EXPECT_EQ(d->roleOptions, 7);
             EXPECT_EQ(d->columnRecords[1].formula, std::string(1025, '='));
             EXPECT_EQ(d->columnRecords[1].formulaDecimals, 3);
             EXPECT_EQ(d->fontSize, 10000);
             EXPECT_STREQ(getCellText(d, 0, 1), "after") << "reading goes on behind the cut strings";
             EXPECT_STREQ(getCellText(d, 1, 1), "end");
         }},
        {"twosizes", 0, {ids::graph::fileDamaged}, nullptr},
        {"commentlong", 0, {ids::graph::fileDamaged}, nullptr},
        {"negativelength", 0, {ids::graph::fileDamaged}, nullptr},
    };
    for (const FixtureCase& c : cases) {
        SCOPED_TRACE(c.name);
        renewOther();
        EXPECT_EQ(readFixture(c.name), c.result);
        EXPECT_EQ(shownMessageIds(), c.messages);
        if (c.check) c.check(other);
    }
}

TEST_F(TableFileTest, WindowRectangleIsMovedAndCutOntoTheScreen) {
    fakeScreenWidth = 1024;
    fakeScreenHeight = 768;
    ASSERT_EQ(readFixture("window"), 1);
    ASSERT_EQ(otherWindow.placed.size(), 1u);
    const Rect placed = otherWindow.placed[0];
    EXPECT_EQ(placed.x, 0);
    EXPECT_EQ(placed.y, 700);
    EXPECT_EQ(placed.w, 500);
    EXPECT_EQ(placed.h, 68);
    // Wholly beyond the screen, or of a negative side: a visible window.
    struct Case {
        const char* name;
        Rect expected;
    } cases[] = {
        {"windowbeyond", {524, 368, 500, 400}},
        {"windowflat", {524, 10, 500, 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renewOther();
        ASSERT_EQ(readFixture(c.name), 1);
        ASSERT_EQ(otherWindow.placed.size(), 1u);
        const Rect r = otherWindow.placed[0];
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.w, c.expected.w);
        EXPECT_EQ(r.h, c.expected.h);
        EXPECT_GT(r.w, 0);
        EXPECT_GT(r.h, 0);
        EXPECT_LE(r.x + r.w, fakeScreenWidth);
        EXPECT_LE(r.y + r.h, fakeScreenHeight);
    }
    renewOther();
    ASSERT_EQ(readFixture("windowzero"), 1);
    EXPECT_TRUE(otherWindow.placed.empty()) << "width 0 leaves the window where it is";
}

// A size record is the file's promise of what follows: columns that the
// rest of the file has no room for are damage, refused before the table
// grows to them, at once and with one message.
TEST_F(TableFileTest, SizeRecordsBeyondTheFileAreRefusedAtOnce) {
    const auto record = [](int16_t tag, const std::string& payload) {
        std::string b;
        b += char(tag >> 8);
        b += char(tag);
        for (int shift = 24; shift >= 0; shift -= 8) b += char(payload.size() >> shift);
        return b + payload;
    };
    const auto le32 = [](uint32_t v) {
        std::string b;
        for (int i = 0; i < 4; ++i) b += char(v >> (8 * i));
        return b;
    };
    const std::string magic = "tQ6t";
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"the million by million size record alone (18 bytes)", magic + record(1, le32(1000000) + le32(1000000))},
        {"983,041 columns and a cells record (57 bytes)",
         magic + record(1, le32(1) + le32(983041)) + record(10, le32(0) + std::string("x\0", 2)) +
             record(16, std::string("Helv\0", 5) + le32(10000) + std::string("\0", 1) + std::string(8, '\0'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        renewOther();
        clearShownMessages();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(readTableFile(other, dir.write("CLAIM.QTF", c.bytes).c_str()), 0);
        const auto spent = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::fileDamaged});
        EXPECT_EQ(other->columnCount, 0);
        EXPECT_LT(spent, std::chrono::milliseconds(2000)) << "nothing grown for the claim";
    }
}

// A sparse table is saved in the size of its filled cells, not of lines x
// columns: one cell at the far corner of a million by a million once
// started a save of about 10^12 bytes.
TEST_F(TableFileTest, SparseTableSavesAsSmallFileAndReadsBackEqual) {
    constexpr int32_t kSide = 1000000;
    ASSERT_EQ(resizeTable(doc, kSide, kSide), 1);
    ASSERT_EQ(setCellText(doc, kSide - 1, kSide - 1, "corner", 0), 1);
    ASSERT_EQ(setCellText(doc, 3, 2, "near", 0), 1);
    const std::string path = dir.file("SPARSE.QTF");
    // Processor time: the machine may be shared, the save's own work is what
    // counts. The sanitized test build takes about 0.7 s alone and up to
    // 1.3 s beside the whole test run; a save that walked lines x columns
    // would take hours.
    const std::clock_t start = std::clock();
    ASSERT_EQ(writeTableFile(doc, path.c_str()), 1);
    EXPECT_LT(double(std::clock() - start) / CLOCKS_PER_SEC, 6.0);
    // The format keeps a flag per line and a column record, a formula and a
    // cells record per column: about 40 bytes a column, a million NULs
    // before the corner cell.
    EXPECT_LT(fs::file_size(path), 48u * kSide);
    ASSERT_EQ(readTableFile(other, path.c_str()), 1);
    EXPECT_EQ(other->lineCount, kSide);
    EXPECT_EQ(other->columnCount, kSide);
    EXPECT_STREQ(getCellText(other, kSide - 1, kSide - 1), "corner");
    EXPECT_STREQ(getCellText(other, 3, 2), "near");
    EXPECT_STREQ(getCellText(other, kSide - 2, kSide - 1), "");
    EXPECT_STREQ(getCellText(other, 4, 2), "");
    EXPECT_EQ(usedColumnCount(other), kSide);
}

// Empty cells behind the last filled one of a column are not written; a
// dense column is written whole, as before.
TEST_F(TableFileTest, ColumnsEndAtTheirLastFilledCell) {
    tablePreferences.autoNaming = 0;
    setCellText(doc, 0, 0, "1", 0);
    setCellText(doc, 1, 0, "2", 0);
    setCellText(doc, 0, 1, "x", 0);
    setCellText(doc, 2, 1, "", 0);
    setCellText(doc, 3, 0, "4", 0);
    const std::string path = dir.file("SHORT.QTF");
    ASSERT_EQ(writeTableFile(doc, path.c_str()), 1);
    const std::string bytes = slurp(path);
    const std::string column0 = std::string("\0\0\0\0", 4) + std::string("1\0"
                                                                         "2\0"
                                                                         "\0"
                                                                         "4\0",
                                                                         7);
    const std::string column1 = std::string("\1\0\0\0", 4) + std::string("x\0", 2);
    EXPECT_NE(bytes.find(std::string("\0\x0a\0\0\0\x0b", 6) + column0), std::string::npos);
    EXPECT_NE(bytes.find(std::string("\0\x0a\0\0\0\x06", 6) + column1 + std::string("\0\x05", 2)), std::string::npos)
        << "column 1 ends at line 0, the titles follow";
    EXPECT_NE(pythonView(path).find("cell 0 1 78\n"), std::string::npos);
    ASSERT_EQ(readTableFile(other, path.c_str()), 1);
    EXPECT_EQ(other->lineCount, 4);
    EXPECT_STREQ(getCellText(other, 0, 1), "x");
    EXPECT_STREQ(getCellText(other, 3, 1), "");
    EXPECT_STREQ(getCellText(other, 3, 0), "4");
}

TEST_F(TableFileTest, CutAndFlippedFilesNeverCrashTheReader) {
    fillTable();
    const std::string path = dir.file("WHOLE.QTF");
    ASSERT_EQ(writeTableFile(doc, path.c_str()), 1);
    const std::string whole = slurp(path);
    // Every prefix fails with one message and keeps nothing.
    for (size_t n = 0; n < whole.size(); ++n) {
        renewOther();
        clearShownMessages();
        ASSERT_EQ(readTableFile(other, dir.write("CUT.QTF", whole.substr(0, n)).c_str()), 0) << n;
        ASSERT_EQ(shownMessageIds().size(), 1u) << n;
        EXPECT_EQ(other->lineCount, 0) << n;
    }
    std::mt19937 random(48);
    for (int round = 0; round < 300; ++round) {
        std::string bytes = whole;
        for (int k = 0; k < 4; ++k) bytes[random() % bytes.size()] = static_cast<char>(random());
        renewOther();
        clearShownMessages();
        const int16_t result = readTableFile(other, dir.write("FLIP.QTF", bytes).c_str());
        EXPECT_TRUE(result == 0 || result == 1);
        if (result == 0) {
            EXPECT_LE(shownMessageIds().size(), 1u);
        }
    }
}

// The ends of the records of a QTF file: after the magic, then after each
// record (a BE16 tag and a BE32 length before its payload).
std::vector<size_t> recordBoundaries(const std::string& bytes) {
    std::vector<size_t> out{4};
    for (size_t at = 4; at + 6 <= bytes.size();) {
        uint32_t length = 0;
        for (size_t i = 2; i < 6; ++i) length = length << 8 | static_cast<uint8_t>(bytes[at + i]);
        at += 6 + length;
        if (at > bytes.size()) break;
        out.push_back(at);
    }
    return out;
}

// Every table file the reader opens, of either revision and in any order of
// records, opens only whole: each of its cuts, at every byte, is refused as
// damaged with one message, never opened as a table that lacks what the
// file held (which a save would make for good).
TEST_F(TableFileTest, EveryCutOfEveryFixtureTableIsRefused) {
    const std::vector<std::string> names = {"empty",  "unknowntags",  "shortcolumns", "rolekind9",  "olderlink",
                                            "window", "windowbeyond", "windowflat",   "windowzero", "longstrings"};
    const std::string seeds = std::string(QAVO_FIXTURES) + "/fuzz/fuzz_qtf/";
    std::vector<std::pair<std::string, std::string>> files;
    for (const std::string& name : names) files.emplace_back(name, hexFixture(name));
    // The fuzz seeds that are not copies of the fixtures above.
    for (const auto& entry : fs::directory_iterator(seeds)) {
        const std::string bytes = slurp(entry.path());
        const bool copy = std::any_of(files.begin(), files.end(), [&](const auto& f) { return f.second == bytes; });
        if (entry.path().extension() == ".qtf" && !copy) files.emplace_back(entry.path().filename(), bytes);
    }
    int whole = 0;
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        renewOther();
        clearShownMessages();
        if (readTableFile(other, dir.write("WHOLE.QTF", bytes).c_str()) != 1) continue;
        ++whole;
        // Every byte of a small file; in a long one (whose long strings cut
        // anywhere read alike) the first bytes, every record header and
        // the bytes after it, and the last bytes.
        std::vector<size_t> cuts;
        const std::vector<size_t> ends = recordBoundaries(bytes);
        for (size_t n = 0; n < bytes.size(); ++n) {
            const bool head = n < 256 || n + 256 >= bytes.size();
            const bool nearRecord =
                std::any_of(ends.begin(), ends.end(), [n](size_t at) { return n >= at && n < at + 16; });
            if (bytes.size() <= 512 || head || nearRecord) cuts.push_back(n);
        }
        for (size_t n : cuts) {
            renewOther();
            clearShownMessages();
            ASSERT_EQ(readTableFile(other, dir.write("CUT.QTF", bytes.substr(0, n)).c_str()), 0) << "cut at " << n;
            const StringId expected = n < 4 ? ids::table::notTableFile : ids::graph::fileDamaged;
            ASSERT_EQ(shownMessageIds(), std::vector<StringId>{expected}) << "cut at " << n;
            EXPECT_EQ(other->lineCount, 0) << "cut at " << n;
        }
    }
    EXPECT_GE(whole, static_cast<int>(names.size())) << "every named fixture opens whole";
}

// A saved table cut short, at any record boundary or any byte of its last
// kilobyte, is refused as damaged: never opened as a table of fewer
// columns, which a save would then make for good.
TEST_F(TableFileTest, SavedTableCutShortIsRefusedAsDamaged) {
    fillTable();
    for (int32_t c = 0; c < 12; ++c)
        for (int32_t l = 5; l < 40; ++l) setCellText(doc, l, c, std::to_string(l * 100 + c).c_str(), 0);
    const std::string path = dir.file("WHOLE.QTF");
    ASSERT_EQ(writeTableFile(doc, path.c_str()), 1);
    const std::string whole = slurp(path);
    ASSERT_GT(whole.size(), 2048u);
    std::vector<size_t> cuts = recordBoundaries(whole);
    ASSERT_EQ(cuts.back(), whole.size()) << "the records tile the file";
    ASSERT_EQ(cuts.size(), 1u + 11 + 12) << "the magic; 1 2 12, 12 cells records, 5 13 7 16 15 14 9 17";
    cuts.pop_back();
    for (size_t n = whole.size() - 1024; n < whole.size(); ++n) cuts.push_back(n);
    for (size_t n : cuts) {
        renewOther();
        clearShownMessages();
        ASSERT_EQ(readTableFile(other, dir.write("CUT.QTF", whole.substr(0, n)).c_str()), 0) << "cut at " << n;
        ASSERT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::fileDamaged}) << "cut at " << n;
        EXPECT_EQ(other->lineCount, 0) << "cut at " << n;
    }
    renewOther();
    ASSERT_EQ(readTableFile(other, path.c_str()), 1);
    EXPECT_EQ(other->columnCount, 12);
    EXPECT_STREQ(getCellText(other, 39, 11), "3911");
}

TEST_F(TableFileTest, SavingOverAFileKeepsTheOldOneAsBackup) {
    const std::string path = dir.file("NAME.QTF");
    setCellText(doc, 1, 1, "first", 0);
    ASSERT_EQ(writeTableFile(doc, path.c_str()), 1);
    const std::string firstBytes = slurp(path);
    setCellText(doc, 1, 1, "second", 0);
    ASSERT_EQ(writeTableFile(doc, path.c_str()), 1);
    EXPECT_EQ(slurp(dir.file("NAME.QT~")), firstBytes);
    const std::string secondBytes = slurp(path);
    setCellText(doc, 1, 1, "third", 0);
    ASSERT_EQ(writeTableFile(doc, path.c_str()), 1);
    EXPECT_EQ(slurp(dir.file("NAME.QT~")), secondBytes);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"NAME.QTF", "NAME.QT~"})) << "no work file is left";
    EXPECT_EQ(doc->flags & tableflag::modified, 0);

    tablePreferences.makeBackups = 0;
    const std::string other = dir.file("PLAIN.QTF");
    ASSERT_EQ(writeTableFile(doc, other.c_str()), 1);
    ASSERT_EQ(writeTableFile(doc, other.c_str()), 1);
    EXPECT_FALSE(fs::exists(dir.file("PLAIN.QT~")));
}

// A save that fails leaves the target and its backup as they were.
TEST_F(TableFileTest, FailedSavesLeaveTargetAndBackupUntouched) {
    const std::string path = dir.file("KEEP.QTF");
    setCellText(doc, 1, 1, "old", 0);
    ASSERT_EQ(writeTableFile(doc, path.c_str()), 1);
    ASSERT_EQ(writeTableFile(doc, path.c_str()), 1);
    const std::string target = slurp(path), backup = slurp(dir.file("KEEP.QT~"));
    for (int32_t l = 1; l < 400; ++l) setCellText(doc, l, 1, "a longer text of the new table", 0);

    // A full disk: the file size limit stops the writes.
    {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old;
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        small.rlim_cur = 2000;
        setrlimit(RLIMIT_FSIZE, &small);
        clearShownMessages();
        const int16_t result = writeTableFile(doc, path.c_str());
        setrlimit(RLIMIT_FSIZE, &old);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::fileNotSaved});
    }
    EXPECT_EQ(slurp(path), target);
    EXPECT_EQ(slurp(dir.file("KEEP.QT~")), backup);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"KEEP.QTF", "KEEP.QT~"}));

    // A read-only target.
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    clearShownMessages();
    EXPECT_EQ(writeTableFile(doc, path.c_str()), 0);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::fileReadOnly});
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(slurp(path), target);

    // A failing rename: the backup's name is taken by a directory.
    Scratch second;
    const std::string path2 = second.write("DIR.QTF", target);
    fs::create_directory(second.file("DIR.QT~"));
    second.write("DIR.QT~/inside", "x");
    clearShownMessages();
    EXPECT_EQ(writeTableFile(doc, path2.c_str()), 0);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::fileNotSaved});
    EXPECT_EQ(slurp(path2), target);
    EXPECT_EQ(slurp(second.file("DIR.QT~/inside")), "x");
    EXPECT_EQ(second.names(), (std::vector<std::string>{"DIR.QTF", "DIR.QT~"}));

    // A read-only directory (only meaningful when the test does not run
    // with the rights to write anywhere).
    fs::permissions(dir.path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    if (access(dir.path.c_str(), W_OK) != 0) {
        clearShownMessages();
        EXPECT_EQ(writeTableFile(doc, path.c_str()), 0);
        EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::fileNotSaved});
        EXPECT_EQ(slurp(path), target);
        EXPECT_EQ(slurp(dir.file("KEEP.QT~")), backup);
    }
    fs::permissions(dir.path, fs::perms::owner_all, fs::perm_options::add);
}

// Mounts a file system of `kib` KiB on the directory, in a mount namespace
// of this test's own so that no one else sees it; false where the test may
// not mount (not run as root).
bool mountSmallFileSystem(const fs::path& dir, int kib) {
    if (unshare(CLONE_NEWNS) != 0) return false;
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    const std::string options = "size=" + std::to_string(kib) + "k";
    return mount("qavo-test", dir.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

// Fills the file system of the small scratch directory while a save runs
// (the save shows its pointer first).
std::string fillerPath;
void fillDiskOnPointer(int16_t shape) {
    if (shape != 1 || fillerPath.empty()) return;
    std::FILE* f = std::fopen(fillerPath.c_str(), "wb");
    if (!f) return;
    const std::string block(4096, 'x');
    while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {}
    std::fclose(f);
}

// A save that cannot have the room it needs says so: at once, before
// anything is written, when the disk lacks the room already; afterwards when
// the disk fills up while the file is written. The old file stays either way.
TEST_F(TableFileTest, SaveWithoutRoomSaysSo) {
    Scratch small;
    if (!mountSmallFileSystem(small.path, 256)) GTEST_SKIP() << "mounting a small file system needs root";
    const std::string path = small.file("ROOM.QTF");
    setCellText(doc, 1, 1, "old", 0);
    ASSERT_EQ(writeTableFile(doc, path.c_str()), 1);
    const std::string old = slurp(path);

    // 2,000 lines of 200 characters: about 400 KB, more than the disk holds.
    const std::string text(200, 'w');
    for (int32_t l = 0; l < 2000; ++l) setCellText(doc, l, 0, text.c_str(), 0);
    clearShownMessages();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(writeTableFile(doc, path.c_str()), 0);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.5);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::fileNoRoom});
    EXPECT_EQ(small.names(), (std::vector<std::string>{"ROOM.QTF"})) << "nothing was written";
    EXPECT_EQ(slurp(path), old);

    // A table that fits, but the disk fills as the save begins.
    for (int32_t l = 0; l < 2000; ++l) clearCell(doc, l, 0);
    for (int32_t l = 0; l < 200; ++l) setCellText(doc, l, 0, text.c_str(), 0);
    fillerPath = small.file("FILLER");
    installFakeTableWindowOpsWithPointer(fillDiskOnPointer);
    clearShownMessages();
    const int16_t result = writeTableFile(doc, path.c_str());
    installFakeTableWindowOps();
    fillerPath.clear();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::fileNoRoom});
    EXPECT_EQ(slurp(path), old);
    EXPECT_EQ(small.names(), (std::vector<std::string>{"FILLER", "ROOM.QTF"})) << "no work file is left";

    fs::remove(small.file("FILLER"));
    ASSERT_EQ(writeTableFile(doc, path.c_str()), 1) << "with the room back the save goes through";
    umount2(small.path.c_str(), MNT_DETACH);
}

TEST_F(TableFileTest, OpeningAMissingFileSaysSo) {
    clearShownMessages();
    EXPECT_EQ(readTableFile(other, dir.file("NONE.QTF").c_str()), 0);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::fileCannotOpen});
    EXPECT_EQ(readOldTableFile(other, dir.file("NONE.MGE").c_str()), 0);
}

// A file read and saved again is the same file, and no column comes back
// narrower than it was. Edges that are not whole units (85 and 146 with
// units of 20) once came back as 100 and 160, the second column narrower
// than its text, so that sizing widened it and every save moved it out.
TEST_F(TableFileTest, SavingATableReadBackGivesTheSameFile) {
    auto widths = [](const TableDocument* d) {
        std::vector<int32_t> out;
        for (int32_t c = 0, edge = 0; c < d->columnCount; ++c) {
            out.push_back(d->columnRecords[c].rightEdge - edge);
            edge = d->columnRecords[c].rightEdge;
        }
        return out;
    };
    struct Case {
        const char* what;
        std::string oldFile; // a "TB2" file to start from, or empty for the QTF below
    };
    // 3 x 2 cells; line 1 holds "X" with the old subscript code 8 and "@".
    const std::string tb2 = [] {
        const char* hex = "54423200000300020000000800000000000000004fae580800600000005fae5808004060000058080040000000";
        std::string bytes;
        for (const char* p = hex; *p; p += 2) bytes += static_cast<char>(std::stoi(std::string(p, 2), nullptr, 16));
        return bytes;
    }();
    for (const Case& c : {Case{"TB2 file", tb2}, Case{"QTF with edges between units", ""}}) {
        renewOther();
        if (c.oldFile.empty()) {
            ASSERT_EQ(setCellText(other, 0, 0, "12.5", 0), 1);
            ASSERT_EQ(setCellText(other, 1, 1, "Column 1", 0), 1);
            other->columnRecords[0].rightEdge = 85;
            other->columnRecords[1].rightEdge = 146;
        } else {
            ASSERT_EQ(readOldTableFile(other, dir.write("IN.MGE", c.oldFile).c_str()), 1) << c.what;
        }
        const std::vector<int32_t> before = widths(other);
        ASSERT_EQ(writeTableFile(other, dir.file("FIRST.QTF").c_str()), 1) << c.what;
        renewOther();
        ASSERT_EQ(readTableFile(other, dir.file("FIRST.QTF").c_str()), 1) << c.what;
        const std::vector<int32_t> after = widths(other);
        ASSERT_EQ(after.size(), before.size()) << c.what;
        for (size_t i = 0; i < before.size(); ++i) EXPECT_GE(after[i], before[i]) << c.what << ", column " << i;
        ASSERT_EQ(writeTableFile(other, dir.file("SECOND.QTF").c_str()), 1) << c.what;
        EXPECT_EQ(slurp(dir.file("SECOND.QTF")), slurp(dir.file("FIRST.QTF"))) << c.what;
    }
}

// The older single-block files.
TEST_F(TableFileTest, OlderTableFilesReadAsFarAsTheyHoldData) {
    auto markup = [](const char* legacy) {
        char buffer[1024] = {};
        std::strcpy(buffer, legacy);
        convertLegacyChars(buffer);
        char* m = legacyTextToMarkup(buffer);
        std::string out = m ? m : "";
        freeMem(m);
        return out;
    };
    auto readOld = [&](const std::string& name) {
        renewOther();
        clearShownMessages();
        return readOldTableFile(other, dir.write(name + ".MGE", hexFixture(name)).c_str());
    };

    ASSERT_EQ(readOld("tb3full"), 1);
    EXPECT_EQ(other->lineCount, 3);
    EXPECT_EQ(other->columnCount, 2);
    EXPECT_EQ(getCellText(other, 0, 1), markup("Col 1"));
    EXPECT_EQ(getCellText(other, 1, 1), markup("3.5"));
    EXPECT_EQ(getCellText(other, 2, 1), markup("H_2O"));
    EXPECT_NE(std::string(getCellText(other, 2, 1)), "H_2O") << "old texts become markup";
    EXPECT_STREQ(other->titles[0], "First");
    EXPECT_STREQ(other->titles[1], "Second");
    EXPECT_EQ(other->columnRecords[1].formula, "C1*2");
    EXPECT_EQ(other->columnRecords[1].formulaDecimals, 4);
    EXPECT_EQ(other->columnRecords[1].formulaFirstLine, 1);
    EXPECT_EQ(other->columnRecords[1].formulaLastLine, 2);

    ASSERT_EQ(readOld("tb2titlecut"), 1);
    EXPECT_EQ(getCellText(other, 1, 0), markup("Line 1"));
    EXPECT_STREQ(other->titles[0], "Only");
    EXPECT_STREQ(other->titles[1], "");
    EXPECT_EQ(other->columnRecords[1].formula, "");
    EXPECT_TRUE(shownMessageIds().empty());

    ASSERT_EQ(readOld("tb3formulacut"), 1);
    EXPECT_STREQ(other->titles[2], "C");
    EXPECT_EQ(other->columnRecords[0].formulaDecimals, 1);
    EXPECT_EQ(other->columnRecords[1].formula, "C1+1");
    EXPECT_EQ(other->columnRecords[1].formulaDecimals, 2) << "decimals missing: the default stays";

    EXPECT_EQ(readOld("tb3cellscut"), 0);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::fileDamaged});
    EXPECT_EQ(other->lineCount, 0);

    renewOther();
    clearShownMessages();
    EXPECT_EQ(readOldTableFile(other, dir.write("QTF.MGE", hexFixture("empty")).c_str()), 0);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::table::notTableFile});

    // Every prefix of an old file reads or fails cleanly.
    const std::string whole = hexFixture("tb3full");
    for (size_t n = 0; n < whole.size(); ++n) {
        renewOther();
        const int16_t result = readOldTableFile(other, dir.write("CUT.MGE", whole.substr(0, n)).c_str());
        EXPECT_TRUE(result == 0 || result == 1) << n;
    }
}

} // namespace

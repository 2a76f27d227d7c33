// qtfdump: the dump of a written table, of a round trip, and of damaged files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

#include "framework/resources/reslib.h"
#include "table/tablecells.h"
#include "table/tablecolumns.h"
#include "table/tabledocument.h"
#include "table/tablefile.h"
#include "table/tablegeometry.h"
#include "tools/dump/tabledump.h"
#include "tests/support/messagebox_double.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh folder of its own, made in SetUp and removed in TearDown with all the
// files it wrote.
class TableDumpTest : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        // A function-local static is initialised once per process, so the library is opened for
        // the first test only and later tests check the stored result.
        static const int16_t libraryOpen = openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB");
        ASSERT_EQ(libraryOpen, 1);
        std::random_device rd;
        dir = fs::temp_directory_path() / ("qavo-dump-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string file(const char* name) const { return (dir / name).string(); }
};

// The caller owns the document and frees it with deleteTableDocument. After resizeTable(d, 2, 2)
// the dump reports 3 lines and 3 columns, because index 0 exists besides 1 and 2.
TableDocument* newDocument() {
    TableDocument* d = newTableDocument();
    d->defaultColumnWidth = d->minColumnWidth = 60;
    d->defaultLineHeight = d->minLineHeight = d->unitHeight = 20;
    for (auto& w : d->charWidths) w.advance = 7;
    resizeTable(d, 2, 2);
    return d;
}

// EXPECT rather than ASSERT, since an ASSERT cannot return from a function with a result; on
// failure the caller still gets whatever text was produced.
std::string dump(const std::string& path) {
    std::string out;
    EXPECT_EQ(dumpTableFile(path.c_str(), &out), 1) << out;
    return out;
}

TEST_F(TableDumpTest, RoundTripDumpsEqualAndNameEveryField) {
    TableDocument* a = newDocument();
    // The literal is split because a hex escape takes every hex digit after it: "\xE1e" would be
    // read as one escape instead of the byte E1 and the letter e.
    setCellText(a, 1, 1,
                "Gr\x94\xE1"
                "e",
                0);
    setCellText(a, 2, 2, "x/^2/", 0);
    setColumnRoleFields(a, 2, 1, ColumnRole::y, 1);
    ColumnRecord r;
    // Reading the record first keeps the fields not set below, such as the decimals that the dump
    // shows as 2.
    getColumnRecord(a, 1, &r);
    r.formula = "C2*2";
    r.formulaFirstLine = 1;
    r.formulaLastLine = 2;
    setColumnRecord(a, 1, r);
    // Widths in whole units of the file, so that the first read keeps them.
    for (int32_t c = 0; c < a->columnCount; ++c) setColumnWidth(a, c, 80, 0);
    ASSERT_EQ(writeTableFile(a, file("A.QTF").c_str()), 1);
    TableDocument* b = newDocument();
    ASSERT_EQ(readTableFile(b, file("A.QTF").c_str()), 1);
    ASSERT_EQ(writeTableFile(b, file("B.QTF").c_str()), 1);
    const std::string first = dump(file("A.QTF"));
    EXPECT_EQ(first, dump(file("B.QTF")));
    for (const char* expected :
         {"magic tQ6t\n", "record 1 length 8\n  lines 3 columns 3\n", "  line 1 \"Gr\\x94\\xE1e\"\n",
          "  line 2 \"x/^2/\"\n", "  column 2 ordinal 1 kind 1 right 1 units 12 hasFormat 0 format \"\"\n",
          "  column 1 formula \"C2*2\" decimals 2 first 1 last 2\n", "record 17 length 2\n",
          // Column 1 ends with line 1: its record stops there.
          "  column 1\n  line 0 \"Column 1\"\n  line 1 \"Gr\\x94\\xE1e\"\n  lines 2 to 2 empty\n"})
        EXPECT_NE(first.find(expected), std::string::npos) << expected << "\n" << first;
    deleteTableDocument(a);
    deleteTableDocument(b);

    // The program prints the same.
    const std::string out = file("dump.txt");
    // The single quotes keep the shell from splitting the paths at blanks.
    const std::string command = QAVO_BINARY_DIR "/tools/dump/qtfdump '" + file("A.QTF") + "' > '" + out + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(out, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), first);
}

TEST_F(TableDumpTest, DamagedFilesEndWithAnErrorLine) {
    const std::string good = file("G.QTF");
    TableDocument* a = newDocument();
    setCellText(a, 1, 1, "abc", 0);
    ASSERT_EQ(writeTableFile(a, good.c_str()), 1);
    deleteTableDocument(a);
    std::ifstream in(good, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    // Tries every proper prefix, from the empty file to one byte short of the whole.
    for (size_t n = 0; n < bytes.size(); ++n) {
        // The temporary stream is closed at the end of this statement, so the bytes are on file
        // before the dump opens it.
        std::ofstream(file("C.QTF"), std::ios::binary) << bytes.substr(0, n);
        std::string out;
        // A cut file may still be accepted; only a refused one must report an error.
        if (!dumpTableFile(file("C.QTF").c_str(), &out)) {
            EXPECT_NE(out.rfind("error:"), std::string::npos) << n;
        }
    }
    std::string out;
    // Only the fourth byte differs from the magic tQ6t.
    std::ofstream(file("M.QTF"), std::ios::binary) << "tQ6x";
    EXPECT_EQ(dumpTableFile(file("M.QTF").c_str(), &out), 0);
    EXPECT_EQ(out, "error: not a table file\n");
}

} // namespace

TEST(QtfDumpRecalc, FormulaColumnsMatchAnIndependentNumpyEvaluation) {
    // A folder of this process's own: another run of the tests at the same
    // time must not remove it under this one.
    const std::string dir = testing::TempDir() + "qavo-formula-numpy-" + std::to_string(getpid());
    // Process ids are reused, so an earlier run may have left a folder of this name.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string out = dir + "/result.txt";
    const std::string command = "/usr/bin/python3 " + std::string(QAVO_FIXTURES) +
                                "/../tools/dump/formula_numpy.py " QAVO_BINARY_DIR "/tools/dump/qtfdump '" + dir +
                                "' > '" + out + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(out);
    const std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(status, 0) << report;
    // The exit status alone would also pass a script that checked fewer formulas or lines.
    EXPECT_NE(report.find("checked 19 formulas over 1000 lines"), std::string::npos) << report;
    std::filesystem::remove_all(dir);
}

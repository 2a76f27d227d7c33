// The CSV and plain-text writer, read back by Python's csv module.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "table/tablecells.h"
#include "table/tabletextwriter.h"
#include "tablefixture.h"

namespace fs = std::filesystem;

namespace {

// The output of a command, or "<failed>".
std::string run(const std::string& command) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return "<failed>";
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    return ::pclose(p) == 0 ? out : "<failed>" + out;
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Cells, with a quote, both separators, line feeds, a number, code page 850
// ("Größe" and "µm") and an empty cell at the end of a line.
const std::vector<std::vector<std::string>> kCells = {
    {"",
     "Gr\x94\xe1"
     "e",
     "say \"hi\"", "a;b"},
    {"Line 1", "12.5", "two\nlines", "1,5 \xe6m"},
    {"Line 2", "-3", "", ""},
};

} // namespace

TEST_F(TableTest, CsvWithTheNationalSeparatorReadsBackAsTheCells) {
    for (size_t l = 0; l < kCells.size(); ++l)
        for (size_t c = 0; c < kCells[l].size(); ++c)
            putCellText(doc, static_cast<int32_t>(l), static_cast<int32_t>(c), kCells[l][c].c_str(),
                        static_cast<int32_t>(kCells[l][c].size()));
    const fs::path dir = fs::temp_directory_path() / ("qavo-csv-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string csv = (dir / "t.csv").string(), txt = (dir / "t.txt").string();
    TableTextOptions options;
    options.separator = ';';
    options.decimalChar = ',';
    ASSERT_EQ(writeTableText(doc, csv.c_str(), options), 1);
    options.csv = 0;
    ASSERT_EQ(writeTableText(doc, txt.c_str(), options), 1);
    // Python reads the fields back (code page 850), one field a line, lines
    // ended by "<eol>".
    const std::string script = "import csv,sys\n"
                               "for row in csv.reader(open(sys.argv[1], newline='', encoding='cp850'), "
                               "delimiter=';'):\n"
                               "    for f in row: sys.stdout.write(f.encode('cp850').hex() + ' ')\n"
                               "    sys.stdout.write('<eol>')\n";
    std::ofstream(dir / "read.py") << script;
    const std::string read = run("/usr/bin/python3 " + (dir / "read.py").string() + " " + csv);
    std::string expected;
    for (const auto& line : kCells) {
        for (std::string field : line) {
            if (field == "12.5") field = "12,5"; // numbers take the decimal character
            static const char* hex = "0123456789abcdef";
            for (unsigned char ch : field) expected += {hex[ch >> 4], hex[ch & 15]};
            expected += ' ';
        }
        expected += "<eol>";
    }
    EXPECT_EQ(read, expected);
    EXPECT_NE(fileBytes(csv).find("\r\n"), std::string::npos);
    // Plain text: tabs, the line feed inside a field a blank, no quoting.
    EXPECT_EQ(fileBytes(txt), "\tGr\x94\xe1"
                              "e\tsay \"hi\"\ta;b\r\n"
                              "Line 1\t12,5\ttwo lines\t1,5 \xe6m\r\n"
                              "Line 2\t-3\t\t\r\n");
    fs::remove_all(dir);
}

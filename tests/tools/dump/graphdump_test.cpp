// qgfdump: chunks, sub-records, fonts and element headers of the golden and
// older graph files, and the line that names the damage of a cut file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "tools/dump/graphdump.h"

namespace {

// Checks the graph dump from two sides. One test hands a fixture's bytes to dumpGraphFile and
// searches the text it fills in; the other runs the qgfdump program through a shell and judges its
// output and exit status. Both read their input with the same helper, where a file that cannot be
// opened comes back as an empty string.
std::string fixture(const std::string& name) {
    std::ifstream in(std::string(QAVO_FIXTURES) + "/graph/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The newline pins only the end of a line; its start is free, so a text also matches as the tail
// of a longer line.
bool has(const std::string& text, const std::string& line) { return text.find(line + "\n") != std::string::npos; }

TEST(GraphDump, GoldenFileShowsChunksRecordsFontsAndElements) {
    std::string out;
    ASSERT_EQ(dumpGraphFile(fixture("golden.qgf"), out), 0) << out;
    for (const char* expected : {
             "magic 0x21157007",
             "  image version 101, 96 x 136, 24 bits, 39168 data bytes",
             "  version 0x60002",
             "  \"Wind\" length 8",
             "  \"Info\" length 14",
             "    switches 0x0002 comment \"Golden \\x81\"",
             "    width 210000 height 297000 paper 0 orientation 1 extension 0",
             "    zoom 1 scroll 0 0",
             "chunk 6 chart at 39380 length 8",
             "  count 2 owner 0 bounds 0 0 200 100",
             "    font 0 \"Helvetica\" code page -1",
             "  count 5",
             "  element 1: type 2 rectangle flags 0x00 name 8 \"Rahmen \\x94\" group 0 data 59",
             "  element 2: type 2 rectangle flags 0x00 name 0 \"\" group -1 data 51",
             "  element 4: type 64 group flags 0x00 name 4 \"Paar\" group 0 data 6",
             "  element 5: type 12 text flags 0x00 name 0 \"\" group 0 data 8",
             "  format marker 0 colour model 3",
         })
        EXPECT_TRUE(has(out, expected)) << expected << "\nin\n" << out;
}

// The tool itself on an older file and on a cut one.
TEST(GraphDump, ToolShowsOldHeadersAndDamage) {
    const std::string dir = ::testing::TempDir() + std::to_string(getpid()) + "-";
    const std::string cut = dir + "cut.qgf";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the tool opens it. The cut falls 20 bytes after offset 39380, where the chart
    // chunk of the golden file is listed.
    std::ofstream(cut, std::ios::binary) << fixture("golden.qgf").substr(0, 39400);
    const std::string tool = std::string(QAVO_BINARY_DIR) + "/tools/dump/qgfdump ";
    // Output is appended, so each call needs a fresh string. The pipe carries standard output
    // only.
    const auto run = [&](const std::string& args, std::string* out) {
        std::FILE* pipe = popen((tool + args).c_str(), "r");
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out->append(buffer, n);
        return WEXITSTATUS(pclose(pipe));
    };
    std::string old;
    EXPECT_EQ(run("'" + std::string(QAVO_FIXTURES) + "/graph/old-41000.qgf'", &old), 0);
    EXPECT_TRUE(has(old, "  version 0x41000")) << old;
    EXPECT_TRUE(has(old, "  element 2: type 2 rectangle flags 0x00 name 0 \"\" group -1 data 28")) << old;
    std::string damaged;
    EXPECT_EQ(run("'" + cut + "'", &damaged), 1);
    EXPECT_NE(damaged.find("damaged: chunk cut short"), std::string::npos) << damaged;
    std::remove(cut.c_str());
    std::string none;
    // A file that cannot be opened gives 2, distinct from the 1 of a damaged one.
    EXPECT_EQ(run("/nonexistent/x.qgf 2>/dev/null", &none), 2);
}

} // namespace

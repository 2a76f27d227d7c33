// chartdump: the field dump of a chart read back equals that of the chart
// written, and the tool prints the records of files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "chart/model/chartcopy.h"
#include "framework/base/matrix.h"
#include "framework/base/ownedstring.h"
#include "framework/resources/reslib.h"
#include "tests/chart/model/chartfixture.h"
#include "tests/chart/model/oldchartcontext.h"
#include "tests/chart/model/recordio.h"
#include "tests/support/messagebox_double.h"
#include "tools/dump/chartdump.h"

namespace {

// Lets a unique_ptr release its chart through destroyChart instead of a plain delete, also when a
// failed assertion leaves a test early.
struct ChartDeleter {
    void operator()(Chart* chart) const { destroyChart(chart); }
};
using ChartPtr = std::unique_ptr<Chart, ChartDeleter>;

// The literal is split because a hex escape takes in every hex digit that follows: in "\x81ber"
// the "b" and "e" would become part of the number.
const std::string kNonAscii = "\x8E"
                              "rger \x81"
                              "ber \xE1";

std::string dumpOf(const Chart* chart) {
    std::string out;
    dumpChart(chart, out);
    return out;
}

// A populated chart whose every name is present (null names read back empty).
ChartPtr fullChart(int seed) {
    ChartPtr chart(newPopulatedChart(seed));
    ChartDataStore& store = chart->dataStore;
    for (int32_t c = 0; c < store.columns; ++c) store.columnInfo[c].dataSet = 1;
    // EXPECT and not ASSERT, since ASSERT returns without a value and cannot stand in a function
    // that returns a chart.
    EXPECT_TRUE(setString(&store.rowNames[0], "rows"));
    EXPECT_TRUE(setString(&store.columnNames[0], kNonAscii.c_str()));
    EXPECT_TRUE(setString(&chart->titles[0].text, kNonAscii.c_str()));
    // Assigns the flags and so drops those of the populated chart. A test that needs a further
    // flag has to add it after this call.
    chart->kindFlags = 0x10000;
    return chart;
}

// The first line where two dumps differ, for the failure message.
std::string firstDifferentLine(const std::string& a, const std::string& b) {
    // Ends up as the length of the common start, which is the shorter length when one dump is the
    // beginning of the other.
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    // Searches back from i - 1, so that a newline at the difference itself is not taken for the
    // start of its line; the test for 0 keeps the unsigned index from wrapping. For "x = 1\ny =
    // 2\n" against "x = 1\ny = 3\n", i is 10, the newline is found at 5 and the text returned
    // starts at 6, "y = 2".
    const size_t start = a.rfind('\n', i == 0 ? 0 : i - 1);
    // Returns text of `a` only, at most 120 characters, which can run on into the following lines.
    // If `a` ends where `b` goes on, the result can be empty.
    return a.substr(start == std::string::npos ? 0 : start + 1, 120);
}

class ChartDumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The static opens the library once per process and keeps the result, so each later test
        // checks the same value. A failed assertion here keeps the test body from running.
        static const int16_t libraryOpen = openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB");
        ASSERT_EQ(libraryOpen, 1);
    }
    // Writes the chart, reads the bytes into a fresh default chart and compares the two dumps. The
    // assertions return from this helper only; the calling test carries on after a failure.
    static void expectSameDumpAfterReading(const Chart* chart) {
        const Bytes bytes = writeChartBytes(chart);
        ASSERT_FALSE(bytes.empty());
        ChartPtr read(newDefaultChart());
        ASSERT_EQ(readChartBytes(bytes, read.get()), 1);
        const std::string before = dumpOf(chart);
        const std::string after = dumpOf(read.get());
        EXPECT_EQ(before, after) << firstDifferentLine(before, after);
        // Writing the read chart again must give the same bytes (-1 for no difference), which also
        // covers data that the dump does not print.
        EXPECT_EQ(firstDifference(writeChartBytes(read.get()), bytes), -1);
    }
};

TEST_F(ChartDumpTest, PopulatedChartDumpsAlikeAfterReading) {
    // The expected texts below contain the seed, as in "extra 1/20", so they have to change with
    // it.
    ChartPtr chart = fullChart(1);
    expectSameDumpAfterReading(chart.get());
    // Two dumps that both lack a section would still be equal, so the presence of the lines is
    // checked separately.
    const std::string dump = dumpOf(chart.get());
    // Every section and the texts beyond ASCII as escapes.
    for (const char* line :
         {"axes[20].extraText = \"extra 1/20\"", "slots[32].fit.termCount = 3",
          "templateCurve.legendText = \"legend 1/-1\"", "titles[0].text = \"\\x8Erger \\x81ber \\xE1\"",
          "dataStore.links[2].lastLine = -1", "valueMatrix.zTitle = \"z\"", "tableLayout.value = 0"})
        EXPECT_NE(dump.find(line), std::string::npos) << line;
}

TEST_F(ChartDumpTest, TextTableAndEmptyMatrixDumpAlikeAfterReading) {
    ChartPtr table = fullChart(2);
    ChartDataStore& store = table->dataStore;
    table->kindFlags |= 0x200;
    // One row and one column more than the store counts, because index 0 is used as well; the
    // loops below therefore run up to and including `rows` and `columns`.
    store.textCells = static_cast<char***>(allocMatrix(store.rows + 1, store.columns + 1, sizeof(char*)));
    for (int32_t r = 0; r <= store.rows; ++r)
        for (int32_t c = 0; c <= store.columns; ++c)
            ASSERT_TRUE(setString(&store.textCells[r][c], (std::to_string(r * c) + kNonAscii).c_str()));
    // The table holds texts in place of numbers. The pointer is cleared after the free so that
    // neither the writer nor the chart's deleter meets the released matrix.
    freeMatrix(store.cells);
    store.cells = nullptr;
    expectSameDumpAfterReading(table.get());
    EXPECT_EQ(dumpOf(table.get()).find("valueMatrix"), std::string::npos);

    ChartPtr empty = fullChart(3);
    freeValueMatrix(&empty->valueMatrix, 0);
    // Resets the whole struct after the free, so that no old pointer or size remains when the
    // chart is written.
    empty->valueMatrix = ValueMatrix{};
    expectSameDumpAfterReading(empty.get());
}

// Runs chartdump with the arguments; the exit status and what it printed.
std::pair<int, std::string> runTool(const std::string& arguments) {
    // The shell sets QAVO_LIB for this one command. The arguments are passed on unquoted, so a
    // path with a space would fall apart, and error output is discarded, so the returned text is
    // standard output only.
    const std::string command = "QAVO_LIB=" QAVO_BINARY_DIR "/shell/QAVO.LIB " QAVO_BINARY_DIR
                                "/tools/dump/chartdump " +
                                arguments + " 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    size_t n;
    while (pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    const int status = pipe ? pclose(pipe) : -1;
    // If popen failed, the status is -1, which does not count as a normal exit, and -1 is
    // returned; the tests expect 0, 1 or 2.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST_F(ChartDumpTest, ToolPrintsTheRecordOfAFile) {
    const std::string fixtures = QAVO_FIXTURES "/chart/";
    auto [status, out] = runTool("record " + fixtures + "v79.rec");
    EXPECT_EQ(status, 0);
    // rfind with position 0 tries only the start of the text, so this asks whether the output
    // begins with the line. The searches below have a newline on both sides to match whole lines.
    EXPECT_EQ(out.rfind("version = 79\n", 0), 0u);
    EXPECT_NE(out.find("\nmargins[1] = 500\n"), std::string::npos);
    EXPECT_NE(out.find("\nslots[32].legendText = \"Curve 32\"\n"), std::string::npos);

    // A record at an offset, and a cut one.
    const Bytes record = readFixtureBytes("v63.rec");
    // The process id in the name keeps test processes that run side by side from overwriting each
    // other's files.
    const std::string dir = ::testing::TempDir() + std::to_string(getpid()) + "-";
    const std::string shifted = dir + "chartdump_shifted.bin";
    const std::string cut = dir + "chartdump_cut.bin";
    // Only the sign of the second value counts: a negative one puts the three bytes "abc" in front
    // of the record. The third is the number of record bytes written, all of them or the first
    // half.
    for (auto [path, from, to] : {std::tuple{shifted, -3, record.size()}, std::tuple{cut, 0, record.size() / 2}}) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        if (from < 0) std::fwrite("abc", 1, 3, f);
        std::fwrite(record.data(), 1, to, f);
        std::fclose(f);
    }
    std::tie(status, out) = runTool("record " + shifted + " 3");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out.rfind("version = 63\n", 0), 0u);
    // A record that breaks off gives status 1 and prints nothing, not even the fields before the
    // cut; missing arguments give status 2.
    std::tie(status, out) = runTool("record " + cut);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(out.empty());
    std::tie(status, out) = runTool("record");
    EXPECT_EQ(status, 2);
    std::remove(shifted.c_str());
    std::remove(cut.c_str());
}

} // namespace

namespace {

// The oldest chart records: the dump of each fixture after reading equals its
// golden dump beside it. QAVO_WRITE_GOLDEN=1 writes the dumps anew.
void expectGoldenDumps(std::initializer_list<const char*> names) {
    // The variable counts as set whatever its value, even 0 or empty.
    const bool write = std::getenv("QAVO_WRITE_GOLDEN") != nullptr;
    for (const char* name : names) {
        const Bytes record = readFixtureBytes(std::string("legacy/") + name + ".rec");
        // A failed assertion leaves the function, so the names after this one are not checked in
        // that run.
        ASSERT_FALSE(record.empty()) << name;
        ChartPtr chart(newDefaultChart());
        ASSERT_EQ(readChartBytes(record, chart.get()), 1) << name;
        const std::string dump = dumpOf(chart.get());
        const std::string path = std::string(QAVO_FIXTURES) + "/chart/legacy/" + name + ".dump";
        if (write) {
            std::FILE* f = std::fopen(path.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fwrite(dump.data(), 1, dump.size(), f);
            std::fclose(f);
            // A writing run compares nothing; the new dumps are checked only by a later run
            // without the variable.
            continue;
        }
        const Bytes golden = readFixtureBytes(std::string("legacy/") + name + ".dump");
        const std::string expected(golden.begin(), golden.end());
        EXPECT_EQ(dump, expected) << name << ": " << firstDifferentLine(dump, expected);
    }
}

TEST_F(ChartDumpTest, LegacyRecordsDumpAsTheirGoldenDumps) {
    expectGoldenDumps({"legacy-v26", "legacy-v28", "legacy-v30", "legacy-v32", "legacy-v33", "legacy-v36", "legacy-v37",
                       "legacy-kind1-sub4", "legacy-table", "legacy-nomatrix"});
}

// The oldest records name their fonts by number or by the record's font
// table, and measure their titles: on the screen context with the fonts of
// the set-up.
TEST_F(ChartDumpTest, OldestRecordsDumpAsTheirGoldenDumps) {
    // Has to live until the call returns, since the charts are read and their titles measured
    // inside it.
    OldChartContext context;
    expectGoldenDumps({"legacy-v12", "legacy-v13", "legacy-v16", "legacy-v19", "legacy-v20", "legacy-v21"});
}

TEST_F(ChartDumpTest, ToolPrintsAnOldestRecordWithMeasuredTitles) {
    // The program runs as its own process, so no OldChartContext is set up here; it has to provide
    // the fonts for measuring itself.
    auto [status, out] = runTool("record " QAVO_FIXTURES "/chart/legacy/legacy-v12.rec");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out.rfind("version = ", 0), 0u);
    EXPECT_NE(out.find("\nfixedPlaces[0].flags = 1\n"), std::string::npos);
}

} // namespace

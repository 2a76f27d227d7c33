/*
 * Builds charts for the column checks and turns what a check did into values that tests can
 * compare. A test makes a chart with makeCheckChart, adds names to its store, runs the check, then
 * reads the messages through shownOf and the chart's text through dumpOf. Dumps taken before and
 * after go to changedDumpLines, which picks out the altered lines.
 */
#include "checkfixture.h"

#include <cstring>
#include <sstream>

#include "framework/base/memory.h"
#include "framework/base/ownedstring.h"
#include "framework/resources/reslib.h"
#include "tests/support/messagebox_double.h"
#include "tools/dump/chartdump.h"

void ColumnCheckTest::SetUp() {
    // Being static, the library is opened once per process; later tests reuse the stored result,
    // so a failed open fails them too.
    static const int16_t libraryOpen = openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB");
    ASSERT_EQ(libraryOpen, 1) << "the resource library QAVO.LIB is built with the tests";
    clearShownMessages();
}

ChartPtr makeCheckChart(const std::vector<ColumnSpec>& columns, uint32_t kind, uint32_t options, int32_t rows,
                        const std::vector<const char*>& files) {
    ChartPtr chart = makeColumnChart(columns, rows);
    chart->kindFlags = kind;
    chart->templateCurve.options = options;
    ChartDataStore& store = chart->dataStore;
    const auto count = static_cast<int16_t>(files.size());
    if (count > 0) {
        store.links = static_cast<DataLink*>(allocMem(static_cast<int32_t>(sizeof(DataLink) * count)));
        // Zeroed first, so that setString meets a null name and not leftover bytes.
        std::memset(store.links, 0, sizeof(DataLink) * count);
        store.linkCount = count;
        for (int16_t k = 0; k < count; ++k) setString(&store.links[k].fileName, files[k]);
    }
    return chart;
}

void setColumnNames(Chart* chart, const std::vector<const char*>& names) {
    ChartDataStore& store = chart->dataStore;
    if (!store.columnNames) {
        // Columns run from 0 to store.columns inclusive, hence the extra entry.
        const auto bytes = static_cast<int32_t>(sizeof(char*) * (store.columns + 1));
        store.columnNames = static_cast<char**>(allocMem(bytes));
        std::memset(store.columnNames, 0, bytes);
    }
    for (size_t c = 0; c < names.size() && static_cast<int32_t>(c) <= store.columns; ++c)
        setString(&store.columnNames[c], names[c]);
}

// Unlike setColumnNames, this makes no array: rowNames must already exist and reach to the row.
void setRowName(Chart* chart, int32_t row, const char* name) { setString(&chart->dataStore.rowNames[row], name); }

void PrintTo(const Shown& shown, std::ostream* out) {
    *out << std::hex << "0x" << shown.id << std::dec << " (";
    for (size_t i = 0; i < shown.args.size(); ++i) *out << (i ? ", " : "") << '"' << shown.args[i] << '"';
    *out << ')';
}

std::vector<Shown> shownOf() {
    std::vector<Shown> out;
    for (const ShownMessage& m : shownMessages()) out.push_back({m.id, m.args});
    return out;
}

std::string dumpOf(const Chart* chart) {
    std::string out;
    dumpChart(chart, out);
    return out;
}

namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

} // namespace

std::vector<std::string> changedDumpLines(const std::string& before, const std::string& after) {
    const std::vector<std::string> a = linesOf(before), b = linesOf(after);
    // With different counts the lines no longer pair up by index.
    if (a.size() != b.size()) return b;
    std::vector<std::string> changed;
    for (size_t i = 0; i < b.size(); ++i)
        if (a[i] != b[i]) changed.push_back(b[i]);
    return changed;
}

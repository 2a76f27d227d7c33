// The histogram table of a table selection.
#include "analysis/chart/selectionhistogram.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/chart/histogramoptions.h"
#include "analysis/chart/selectionstatistics.h"
#include "chart/layout/chartcolumns.h"
#include "chart/layout/columnscans.h"
#include "chart/layout/scaletransform.h"
#include "chart/model/chart.h"
#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/base/numbers.h"
#include "framework/resources/reslib.h"
#include "resources/stringids.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/window/tableopen.h"
#include "table/window/tableview.h"

namespace analysis {

namespace {

// Compared with row 0 of the store, which holds the type of each column.
constexpr int16_t kValueType = 1;
// Table columns 0 to 2 describe the class and the four columns of value column k follow from 3 +
// 4k, so k = 1 starts at column 7.
constexpr int32_t kFirstCountColumn = 3;

// The counts: per value column a count and a cumulative count for every
// class line 0..classCount + 1, in one block of allocMem, owned here.
struct ClassCounts {
    // Value column k owns two runs of `lines` entries, the counts at run 2k and the cumulative
    // counts at run 2k + 1. With 3 classes (5 lines) count(1, 2) is entry 12 and cumulative(1, 2)
    // is entry 17.
    int32_t* block = nullptr;
    int32_t lines = 0;
    ClassCounts() = default;
    // The destructor frees the block, so a copy would free it a second time.
    ClassCounts(const ClassCounts&) = delete;
    ClassCounts& operator=(const ClassCounts&) = delete;
    ~ClassCounts() { freeMem(block); }
    int32_t& count(int32_t k, int32_t line) { return block[(2 * k) * lines + line]; }
    int32_t& cumulative(int32_t k, int32_t line) { return block[(2 * k + 1) * lines + line]; }
};

// A zeroed block for `columns` value columns, or false (nothing allocated)
// when it would not fit the allocator or memory ran out.
bool allocateCounts(ClassCounts* counts, int32_t classCount, int32_t columns) {
    counts->lines = classCount + 2;
    // Worked out in 64 bits because the product can pass the int32_t that allocMem takes. At
    // 999998 classes a value column needs 8000000 bytes, so 268 columns still fit and 269 are
    // refused.
    const int64_t bytes = int64_t(counts->lines) * 2 * columns * int64_t(sizeof(int32_t));
    if (bytes > 0x7FFFFFF0) return false;
    counts->block = static_cast<int32_t*>(allocMem(static_cast<int32_t>(bytes)));
    if (!counts->block) return false;
    // countValues increments the entries in place and therefore relies on this start at 0.
    for (int64_t i = 0; i < bytes / int64_t(sizeof(int32_t)); ++i) counts->block[i] = 0;
    return true;
}

std::vector<int32_t> valueColumns(const Chart* chart) {
    std::vector<int32_t> columns;
    const ChartDataStore& store = chart->dataStore;
    // The order found here is the order k of the count block and of the table's column groups.
    for (int32_t c = 1; c <= store.columns; ++c)
        if (store.cells[0][c] == kValueType) columns.push_back(c);
    return columns;
}

// Asks the classes until the form is cancelled or gives at least one class
// of a positive width, no more than a table holds.
bool askClasses(HistogramClasses* classes) {
    // Remembered to tell below whether the form changed the class positions.
    const HistogramClasses proposed = *classes;
    for (;;) {
        // An entry outside the limits brings the form up again; cancelling is the one way out with
        // false.
        if (!histogramOptions(&classes->firstCentre, &classes->classWidth, &classes->classCount)) return false;
        // The width is a divisor in histogramClassOf and the count sizes the block, so both are
        // checked here; a NaN width fails the comparison as well.
        if (classes->classCount >= 1 && classes->classCount <= kMostHistogramClasses && classes->classWidth > 0 &&
            std::isfinite(classes->firstCentre))
            break;
    }
    // A new class count alone keeps the exact lower limit, since it moves no class. After a
    // proposal with centre 4, width 4 and lower limit 2, entering centre 5 gives the new limit 5 -
    // 2 = 3.
    const bool kept = classes->firstCentre == proposed.firstCentre && classes->classWidth == proposed.classWidth;
    classes->lower = kept ? proposed.lower : classes->firstCentre - classes->classWidth / 2.0;
    return true;
}

const char* textOf(StringId id) {
    const char* text = getResString(id);
    return text ? text : "";
}

// A number followed by "%".
int16_t writePercentCell(TableDocument* table, int32_t line, int32_t column, double value) {
    char text[kNumberTextSize + 1];
    formatNumberAuto(text, value, 0, 0);
    std::string withSign = std::string(text) + "%";
    return setCellText(table, line, column, withSign.c_str(), 0);
}

int16_t writeClassLines(TableDocument* table, const HistogramClasses& classes) {
    for (int32_t c = 1; c <= classes.classCount; ++c) {
        // Each centre is computed from the first one instead of adding the width repeatedly, so
        // rounding errors do not build up over many classes.
        const double centre = classes.firstCentre + (c - 1) * classes.classWidth;
        if (!writeNumberCell(table, c, 0, centre) || !writeNumberCell(table, c, 1, centre) ||
            !writeNumberCell(table, c, 2, classes.lower + (c - 1) * classes.classWidth))
            return 0;
    }
    // The line below the last class carries its upper limit, so column 2 bounds all classes: lower
    // limit 0, width 2 and 3 classes give 0, 2, 4 and here 6.
    const int32_t closing = classes.classCount + 1;
    const double upper = classes.lower + classes.classCount * classes.classWidth;
    return setCellText(table, closing, 0, " ", 0) && writeNumberCell(table, closing, 2, upper) ? 1 : 0;
}

// The four columns of value column k: counts, cumulative counts and both as
// percentages of the counted values, under their headers.
int16_t writeCountColumns(TableDocument* table, const Chart* chart, int32_t column, int32_t k, ClassCounts& counts,
                          int32_t classCount) {
    const int32_t first = kFirstCountColumn + 4 * k;
    // The last cumulative count is the number of values that fell into a class. Missing values and
    // those outside the classes are thus in neither n nor the percentages.
    const int32_t total = counts.cumulative(k, classCount);
    for (int32_t c = 1; c <= classCount; ++c) {
        const double count = counts.count(k, c);
        const double cumulative = counts.cumulative(k, c);
        // A column without a counted value shows 0 % instead of dividing by 0.
        const double share = total > 0 ? 100.0 * count / total : 0.0;
        const double cumulativeShare = total > 0 ? 100.0 * cumulative / total : 0.0;
        if (!writeNumberCell(table, c, first, count) || !writeNumberCell(table, c, first + 1, cumulative) ||
            !writePercentCell(table, c, first + 2, share) || !writePercentCell(table, c, first + 3, cumulativeShare))
            return 0;
    }
    const ChartDataStore& store = chart->dataStore;
    const std::string name = store.columnNames && store.columnNames[column] ? store.columnNames[column] : "";
    char totalText[32];
    std::snprintf(totalText, sizeof totalText, " n=%ld", static_cast<long>(total));
    const std::string plain = name + totalText;
    const std::string running = std::string(textOf(ids::analysis::histogramCumulative)) + " " + plain;
    // A count and its percentage share one header, and so do the two cumulative columns.
    return setCellText(table, 0, first, plain.c_str(), 0) && setCellText(table, 0, first + 1, running.c_str(), 0) &&
                   setCellText(table, 0, first + 2, plain.c_str(), 0) &&
                   setCellText(table, 0, first + 3, running.c_str(), 0)
               ? 1
               : 0;
}

// Needs the zeroed block of allocateCounts and must run before writeCountColumns, which takes its
// total from the last cumulative count.
void countValues(const Chart* chart, const std::vector<int32_t>& columns, const HistogramClasses& classes,
                 ClassCounts& counts) {
    const ChartDataStore& store = chart->dataStore;
    for (size_t k = 0; k < columns.size(); ++k) {
        const auto kk = static_cast<int32_t>(k);
        for (int32_t r = 1; r <= store.rows; ++r) {
            const int32_t c = histogramClassOf(classes, store.cells[r][columns[k]]);
            // Class 0 means that the value belongs to no class.
            if (c > 0) ++counts.count(kk, c);
        }
        // Counts of 2, 0 and 3 give the cumulative counts 2, 2 and 5.
        int32_t running = 0;
        for (int32_t c = 1; c <= classes.classCount; ++c) {
            running += counts.count(kk, c);
            counts.cumulative(kk, c) = running;
        }
    }
}

} // namespace

int16_t proposeHistogramClasses(const Chart* chart, HistogramClasses* classes) {
    if (!chart->dataStore.cells || countColumnsOfType(kValueType, chart) < 1) return 0;
    double minimum = 0, maximum = 0;
    if (!getColumnTypeRange(kValueType, chart, &minimum, &maximum, 0)) return 0;
    // The cast drops the fraction: 100 rows have the cube root 4.64, which gives 9 classes.
    int32_t count = static_cast<int32_t>(2.0 * nthRoot(chart->dataStore.rows, 3));
    if (count < 1) count = 1;
    // Classes exclude their upper limit, so the maximum lands one class above the `count` classes
    // that span the range; hence count + 1 below. With 9 classes from 0 to 18 the width is 2 and
    // the value 18 gets index 9, which is class 10.
    const double width = (maximum - minimum) / count;
    // Written as a negation so that a NaN width takes this branch too.
    if (!(width > 0) || !std::isfinite(width)) {
        // No spread (or none a double can hold): the values' own class.
        *classes = HistogramClasses{minimum, 1.0, 1, minimum - 0.5};
        return 1;
    }
    *classes = HistogramClasses{minimum + width / 2.0, width, count + 1, minimum};
    return 1;
}

int32_t histogramClassOf(const HistogramClasses& classes, double v) {
    // floor keeps values just below the first class out. With lower limit 10, width 5 and 3
    // classes, 9 gives index -1 (no class), 22 gives index 2 (class 3) and 25 gives index 3 (no
    // class); a plain cast would turn the -0.2 of the 9 into class 1.
    const double index = std::floor((v - classes.lower) / classes.classWidth);
    // The range is tested on the double, before the cast, because an int32_t cannot hold every
    // double; NaN fails the test and yields 0.
    if (!(index >= 0 && index < classes.classCount)) return 0;
    return static_cast<int32_t>(index) + 1;
}

int16_t histogramTable(Chart* chart, int16_t withoutDialog) {
    HistogramClasses classes{};
    if (!proposeHistogramClasses(chart, &classes)) return 0;
    // The classes are settled before the window is opened, so a cancelled form leaves no empty
    // table behind.
    if (!withoutDialog && !askClasses(&classes)) return 0;
    QplWindow* window = openTableWindow("", "", 0, tableopen::newWindow);
    TableDocument* table = window ? tableDocumentOf(window) : nullptr;
    if (!table) return 0;
    // Set before the first cell is written, so the window stays reachable through the chart when a
    // later step returns 0.
    chart->owner = window;
    if (!setCellText(table, 0, 0, "@HIST", 0) || !setCellText(table, 0, 1, textOf(ids::analysis::histogramCentre), 0) ||
        !setCellText(table, 0, 2, textOf(ids::analysis::histogramLowerLimit), 0))
        return 0;
    const std::vector<int32_t> columns = valueColumns(chart);
    // Frees its block on each return below.
    ClassCounts counts;
    if (!allocateCounts(&counts, classes.classCount, static_cast<int32_t>(columns.size()))) {
        alertMessage(ids::graph::outOfMemory);
        return 0;
    }
    countValues(chart, columns, classes, counts);
    if (!writeClassLines(table, classes)) return 0;
    for (size_t k = 0; k < columns.size(); ++k)
        if (!writeCountColumns(table, chart, columns[k], static_cast<int32_t>(k), counts, classes.classCount)) return 0;
    // Header, classes and closing line by three class columns and four per value column: 10
    // classes and 2 value columns make 12 lines by 11 columns.
    resizeTableWindow(table, classes.classCount + 2, kFirstCountColumn + 4 * static_cast<int32_t>(columns.size()));
    return 1;
}

} // namespace analysis

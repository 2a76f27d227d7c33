// Gridding of scattered X, Y, Z data into the chart's ValueMatrix.
//
// The points are held as integer positions on a span of 500000000 along
// each coordinate, so that the squared distances are exact. Every node
// gathers the nearest points of each quadrant (or octant) around it within
// growing rectangles of "ring steps" (about one point per ring cell), found
// through a bucket grid (gridneighbours.h), and is weighted from them by
// inverse distances.
#include "chart/render/gridding.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>

#include "chart/layout/chartcolumns.h"
#include "chart/layout/columnscans.h"
#include "chart/layout/dateunits.h"
#include "chart/layout/griddingrequest.h"
#include "chart/layout/valuematrix.h"
#include "chart/model/chart.h"
#include "chart/model/chartcopy.h"
#include "chart/model/chartrequests.h"
#include "chart/model/columntypecounts.h"
#include "chart/model/datastore.h"
#include "chart/model/rowsort.h"
#include "chart/render/gridneighbours.h"
#include "chart/render/ownedblock.h"
#include "framework/base/alert.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "framework/windows/crossthread.h"
#include "platform/os/thread.h"
#include "resources/stringids.h"

namespace {

constexpr double kSpan = 500000000.0;
constexpr int16_t kTypeY = 1, kTypeX = 2, kTypeZ = 3, kTypeY2 = 8, kTypeZ2 = 10;
constexpr uint32_t kReversedValues = 0x10;         // templateCurve.options2
constexpr uint32_t kAskSettingsAgain = 0x80000000; // stateFlags
constexpr uint32_t kReRangeRowAxis = 0x100;        // stateFlags
constexpr uint32_t kReRangeColumnAxis = 0x100000;  // stateFlags
constexpr uint32_t kReRangeAllAxes = 0x4000000;    // stateFlags
constexpr int16_t kMaxNeighbours = 255;
constexpr double kGridTolerance = 1e-9; // of a step
constexpr auto kProgressInterval = std::chrono::milliseconds(250);
constexpr int64_t kFarPosition = 4000000000000000000;
using Wide = __int128;

// The three columns of the points and their ranges.
struct PointColumns {
    int32_t row = 0;    // row coordinate (type 2)
    int32_t column = 0; // column coordinate
    int32_t value = 0;
    int16_t columnType = kTypeZ;
    int16_t valueType = kTypeY;
    double rowMinimum = 0, rowMaximum = 0, columnMinimum = 0, columnMaximum = 0;
};

// One run over the integer plane.
struct GridRun {
    OwnedBlock<int32_t> rowPos; // ascending
    OwnedBlock<int32_t> columnPos;
    OwnedBlock<double> values;
    NeighbourSearch search;
    int64_t rowStep = 0, columnStep = 0;
    int64_t rowStart = 0, columnStart = 0; // first node position
    int32_t rowNodes = 0, columnNodes = 0;
};

bool isPresent(double v) { return v < kMissingValue && v > -kMissingValue; }

double fractionOf(double v) { return std::fabs(v - std::round(v)); }

// ---- settings ---------------------------------------------------------

bool storedSettingsExist(const Chart* chart) { return chart->surfaceWords[0] >= 1; }

// Tests stored or entered limits: 1 when usable; else its message.
int16_t checkGridLimits(const GridSettings& s, int32_t* rows, int32_t* columns) {
    const int64_t r = countGridNodes(s.rowMinimum, s.rowMaximum, s.rowStep);
    const int64_t c = countGridNodes(s.columnMinimum, s.columnMaximum, s.columnStep);
    if (r <= 0 || c <= 0 || r * c > kMaxGridNodes) {
        alertMessage(ids::analysis::valueMatrixTooLarge);
        return 0;
    }
    if (r < 3 || c < 3) {
        showMessage(ids::analysis::tooFewGridNodes, 1, r < 3 ? "X" : "Z");
        return 0;
    }
    *rows = static_cast<int32_t>(r);
    *columns = static_cast<int32_t>(c);
    return 1;
}

// ---- columns and values -------------------------------------------------

int16_t findPointColumns(Chart* chart, const ColumnTypeCounts* counts, PointColumns* pc) {
    pc->row = findXColumn(chart);
    if (chart->layoutMode & kZValueColumns) {
        pc->columnType = kTypeY;
        const bool hasZ = counts ? counts->z > 0 : findZColumn(chart) != 0;
        pc->valueType = hasZ ? kTypeZ : kTypeZ2;
    } else {
        pc->columnType = kTypeZ;
        const bool hasY = counts ? counts->y > 0 : findYColumn(chart) != 0;
        pc->valueType = hasY ? kTypeY : kTypeY2;
    }
    pc->column = findColumnOfType(chart, pc->columnType);
    pc->value = findColumnOfType(chart, pc->valueType);
    if (!pc->row || !pc->column || !pc->value) return 0;
    const double points = chart->dataStore.rows;
    if (!getColumnTypeRange(kTypeX, chart, &pc->rowMinimum, &pc->rowMaximum, 1)) return 0;
    if (std::fabs(pc->rowMaximum - pc->rowMinimum) < points * 1e-300 * 2.0) {
        alertMessage(ids::analysis::noRowInXRange);
        return 0;
    }
    if (!getColumnTypeRange(pc->columnType, chart, &pc->columnMinimum, &pc->columnMaximum, 1)) return 0;
    if (std::fabs(pc->columnMaximum - pc->columnMinimum) < points * 1e-300 * 2.0) {
        alertMessage(ids::analysis::noColumnInDepthRange);
        return 0;
    }
    return 1;
}

bool copyName(const Chart* chart, int32_t column, const char* prefix, char** out) {
    const char* name = chart->dataStore.columnNames ? chart->dataStore.columnNames[column] : nullptr;
    if (!name) name = "";
    const size_t a = std::strlen(prefix), b = std::strlen(name);
    *out = static_cast<char*>(allocMem(static_cast<int32_t>(a + b + 1)));
    if (!*out) return false;
    std::memcpy(*out, prefix, a);
    std::memcpy(*out + a, name, b + 1);
    return true;
}

// Rows with an empty coordinate or value take part in no point.
void blankIncompleteRows(Chart* chart, const PointColumns& pc) {
    ChartDataStore& s = chart->dataStore;
    for (int32_t r = 1; r <= s.rows; ++r) {
        double* row = s.cells[r];
        if (isPresent(row[pc.row]) && isPresent(row[pc.column]) && isPresent(row[pc.value])) continue;
        row[pc.row] = kMissingValue;
        row[pc.column] = kMissingValue;
    }
}

// The percentage and reversed (cumulative) values of the value column.
int16_t transformGridValues(Chart* chart, const PointColumns& pc) {
    ChartDataStore& s = chart->dataStore;
    if (!sortRowsByColumn(chart, pc.value, 1, s.rows, 1)) return 0;
    int32_t first = 0, last = 0;
    for (int32_t r = 1; r <= s.rows; ++r) {
        if (!isPresent(s.cells[r][pc.row])) continue;
        if (!first) first = r;
        last = r;
    }
    const bool reversed = chart->templateCurve.options2 & kReversedValues;
    const bool percent = chart->stateFlags & chartstate::stacksOfHundred;
    if (!first || s.cells[first][pc.value] < 0.0 || !(s.cells[last][pc.value] > 0.0)) {
        showMessage(ids::analysis::valuesBelowZero, 1, tableColumnOf(s, pc.value));
        chart->stateFlags &= ~chartstate::stacksOfHundred;
        chart->templateCurve.options2 &= ~kReversedValues;
        return 1;
    }
    if (reversed) {
        double total = 0.0;
        for (int32_t r = first; r <= last; ++r)
            if (isPresent(s.cells[r][pc.row])) total += s.cells[r][pc.value];
        double running = 0.0;
        for (int32_t r = first; r <= last; ++r) {
            double& v = s.cells[r][pc.value];
            if (!isPresent(s.cells[r][pc.row])) continue;
            running += v;
            v = total - running;
            if (percent && total > 0.0) v = v / total * 100.0;
        }
    } else if (percent) {
        const double largest = s.cells[last][pc.value];
        for (int32_t r = first; r <= last; ++r)
            if (isPresent(s.cells[r][pc.row])) s.cells[r][pc.value] = s.cells[r][pc.value] / largest * 100.0;
    }
    return 1;
}

// After sorting by `column`: 1 when its distinct values lie one step apart
// (within a billionth of the step) from the minimum to the maximum.
int16_t findRegularStep(const Chart* chart, int32_t column, double minimum, double maximum, double* step,
                        int32_t* nodes) {
    const ChartDataStore& s = chart->dataStore;
    double previous = kMissingValue;
    double d = 0.0;
    for (int32_t r = 1; r <= s.rows; ++r) {
        const double v = s.cells[r][column];
        if (!isPresent(v)) break; // missing values sort last
        if (previous == kMissingValue) {
            previous = v;
            continue;
        }
        if (v == previous) continue;
        if (d == 0.0) {
            d = v - previous;
            const double intervals = (maximum - minimum) / d;
            if (fractionOf(intervals) > kGridTolerance * std::max(1.0, intervals)) return 0;
        } else if (std::fabs(v - previous - d) > kGridTolerance * d) {
            return 0;
        }
        previous = v;
    }
    if (d <= 0.0 || std::fabs(previous - maximum) > kGridTolerance * d) return 0;
    const int64_t n = countGridNodes(minimum, maximum, d);
    if (n <= 0) return 0;
    *step = d;
    *nodes = static_cast<int32_t>(n);
    return 1;
}

// The progress box of a run in the chart's window, at most every 250 ms.
class ProgressReporter {
public:
    explicit ProgressReporter(QplWindow* window) : window_(window) {}
    ProgressReporter(const ProgressReporter&) = delete;
    ProgressReporter& operator=(const ProgressReporter&) = delete;
    ~ProgressReporter() { close(); }
    // false when the box cannot be opened or the user stopped the run.
    bool report(int64_t done, int64_t total) {
        if (!window_) return true;
        const auto now = std::chrono::steady_clock::now();
        if (started_ && now - last_ < kProgressInterval) return true;
        started_ = true;
        last_ = now;
        progress_.percent = total > 0 ? static_cast<double>(done) * 100.0 / static_cast<double>(total) : 0.0;
        if (!sendWindowMessage(window_, chartrequest::contour + 1, reinterpret_cast<intptr_t>(&progress_), 0))
            return false;
        // The box's stop button may set the flag in the GUI thread at any time.
        return std::atomic_ref<int16_t>(progress_.stopped).load() == 0;
    }
    void close() {
        if (!window_ || !started_) return;
        sendWindowMessage(window_, chartrequest::contourLast, reinterpret_cast<intptr_t>(&progress_), 0);
        started_ = false;
    }

private:
    QplWindow* window_;
    GridProgress progress_{};
    bool started_ = false;
    std::chrono::steady_clock::time_point last_{};
};

// A large grid's rows of nodes are shared among threads, each with a
// search of its own, taking the next row not yet taken; a node's value does
// not depend on the nodes its search weighed before, so the grid is the
// same whatever the number of threads. Small grids stay on one thread.
constexpr int64_t kThreadedNodes = 20000;
constexpr int32_t kMostThreads = 8;

// Global: the threads of a large grid set by setGriddingThreads (0: one per
// processor).
std::atomic<int32_t> griddingThreads{0};

// The rows of nodes of one run, shared by its threads.
struct NodeRows {
    const GridRun* run = nullptr;
    double** grid = nullptr;
    std::atomic<int32_t> next{1}; // the next row to take
    std::atomic<int64_t> done{0}; // nodes of the rows finished
    std::atomic<bool> stopped{false};
};

struct GridWorker {
    NodeRows* rows = nullptr;
    NeighbourSearch search;
    os::JoinableThread* thread = nullptr;
};

// The position of node `index` (1, 2, ...) along a coordinate; positions
// beyond the plane's reach stay where they cannot overflow.
int64_t nodePosition(int64_t start, int64_t step, int32_t index) {
    const Wide at = static_cast<Wide>(start) + static_cast<Wide>(step) * (index - 1);
    return static_cast<int64_t>(std::min<Wide>(at, kFarPosition));
}

// A worker: prepares its search (one that cannot get its memory takes no
// row) and takes rows until none is left or the run is stopped.
void interpolateRows(void* argument) {
    auto* worker = static_cast<GridWorker*>(argument);
    NodeRows& rows = *worker->rows;
    const GridRun& run = *rows.run;
    if (!prepareNeighbourSearchLike(&worker->search, run.search)) return;
    for (int32_t i = rows.next++; i <= run.rowNodes; i = rows.next++) {
        const int64_t nr = nodePosition(run.rowStart, run.rowStep, i);
        for (int32_t j = 1; j <= run.columnNodes; ++j) {
            if (rows.stopped.load(std::memory_order_relaxed)) return;
            rows.grid[i][j] = interpolateAtNode(&worker->search, nr, nodePosition(run.columnStart, run.columnStep, j));
        }
        rows.done += run.columnNodes;
    }
}

// Starts up to `wanted` workers, as many as the system gives threads. The
// count started.
int32_t startGridWorkers(NodeRows& rows, GridWorker* workers, int32_t wanted) {
    int32_t started = 0;
    for (; started < wanted; ++started) {
        GridWorker& w = workers[started];
        w.rows = &rows;
        w.thread = os::startJoinableThread(interpolateRows, &w);
        if (!w.thread) break;
    }
    return started;
}

// The threads for a grid of `nodes` nodes in `rowNodes` rows.
int32_t countGridThreads(int64_t nodes, int32_t rowNodes) {
    if (nodes < kThreadedNodes) return 1;
    const int32_t asked = griddingThreads.load();
    const int32_t threads = asked > 0 ? asked : os::processorCount();
    return std::clamp(std::min(threads, rowNodes), 1, kMostThreads);
}

// Fills the value cells of `grid`; false when the user stopped the run. The
// calling thread takes rows as the workers do, and keeps the progress box
// and the user's stop.
bool interpolateGrid(GridRun& run, double** grid, QplWindow* window) {
    ProgressReporter progress(window);
    const int64_t total = static_cast<int64_t>(run.rowNodes) * run.columnNodes;
    NodeRows rows;
    rows.run = &run;
    rows.grid = grid;
    GridWorker workers[kMostThreads - 1];
    const int32_t started = startGridWorkers(rows, workers, countGridThreads(total, run.rowNodes) - 1);
    bool finished = true;
    for (int32_t i = rows.next++; finished && i <= run.rowNodes; i = rows.next++) {
        const int64_t nr = nodePosition(run.rowStart, run.rowStep, i);
        for (int32_t j = 1; j <= run.columnNodes; ++j) {
            if (!progress.report(rows.done.load() + j - 1, total)) {
                rows.stopped = true;
                finished = false;
                break;
            }
            grid[i][j] = interpolateAtNode(&run.search, nr, nodePosition(run.columnStart, run.columnStep, j));
        }
        rows.done += run.columnNodes;
    }
    for (int32_t k = 0; k < started; ++k) os::joinThread(workers[k].thread);
    return finished;
}

// Places the points into their cells; false (cells untouched) unless every
// cell receives a point.
bool placeDirectly(const Chart* chart, const PointColumns& pc, const GridSettings& s, int32_t rows, int32_t columns,
                   double** grid) {
    const ChartDataStore& st = chart->dataStore;
    OwnedBlock<int32_t> hits;
    if (!hits.allocate((rows + 1) * (columns + 1))) return false;
    OwnedBlock<double> sums;
    if (!sums.allocate((rows + 1) * (columns + 1))) return false;
    for (int32_t k = 1; k <= st.rows; ++k) {
        const double* row = st.cells[k];
        if (!isPresent(row[pc.row])) continue;
        const double r = std::floor((row[pc.row] - (s.rowMinimum - s.rowStep / 4)) / s.rowStep);
        const double c = std::floor((row[pc.column] - (s.columnMinimum - s.columnStep / 4)) / s.columnStep);
        if (r < 0 || r >= rows || c < 0 || c >= columns) continue;
        const int32_t at = static_cast<int32_t>(r) * (columns + 1) + static_cast<int32_t>(c);
        sums[at] += row[pc.value];
        ++hits[at];
    }
    for (int32_t i = 0; i < rows; ++i)
        for (int32_t j = 0; j < columns; ++j)
            if (!hits[i * (columns + 1) + j]) return false;
    for (int32_t i = 0; i < rows; ++i)
        for (int32_t j = 0; j < columns; ++j)
            grid[i + 1][j + 1] = sums[i * (columns + 1) + j] / hits[i * (columns + 1) + j];
    return true;
}

int16_t outOfMemory(Chart* chart) {
    chart->stateFlags |= chartstate::error;
    return 0;
}

// Sets the integer plane up over the rows sorted by the row coordinate.
bool setUpPlane(GridRun& run, const Chart* chart, const PointColumns& pc, const GridSettings& s) {
    const ChartDataStore& st = chart->dataStore;
    int32_t m = 0;
    for (int32_t r = 1; r <= st.rows; ++r)
        if (isPresent(st.cells[r][pc.row])) m = r;
    NeighbourSearch& search = run.search;
    search.points = m;
    if (!run.rowPos.allocate(m + 1) || !run.columnPos.allocate(m + 1) || !run.values.allocate(m + 1)) return false;
    const double rowScale = kSpan / (pc.rowMaximum - pc.rowMinimum);
    const double columnScale = kSpan / (pc.columnMaximum - pc.columnMinimum);
    for (int32_t p = 1; p <= m; ++p) {
        const double* row = st.cells[p];
        run.rowPos[p] = static_cast<int32_t>(std::clamp((row[pc.row] - pc.rowMinimum) * rowScale, 0.0, kSpan));
        run.columnPos[p] =
            static_cast<int32_t>(std::clamp((row[pc.column] - pc.columnMinimum) * columnScale, 0.0, kSpan));
        run.values[p] = row[pc.value];
        search.rowBound = std::max<int64_t>(search.rowBound, run.rowPos[p]);
        search.columnBound = std::max<int64_t>(search.columnBound, run.columnPos[p]);
    }
    search.rowPos = run.rowPos.get();
    search.columnPos = run.columnPos.get();
    search.values = run.values.get();
    search.power = s.power;
    search.neighbours = s.neighbours;
    search.mode = s.mode;
    // Grid positions far outside the data are held where they cannot overflow.
    const auto position = [](double v) { return static_cast<int64_t>(std::clamp(v, -4e18, 4e18)); };
    run.rowStart = position((s.rowMinimum - pc.rowMinimum) * rowScale);
    run.columnStart = position((s.columnMinimum - pc.columnMinimum) * columnScale);
    run.rowStep = std::max<int64_t>(1, position(s.rowStep * rowScale));
    run.columnStep = std::max<int64_t>(1, position(s.columnStep * columnScale));
    // Ring steps of about one point per ring cell (two by two cells in octants).
    const double q = kSpan * kSpan / std::max(1, m);
    const double ratio = static_cast<double>(run.columnNodes) / static_cast<double>(run.rowNodes);
    const double side = std::sqrt(q / ratio);
    const int64_t factor = s.mode == gridsearch::octants ? 2 : 1;
    search.ringRows = std::max<int64_t>(1, static_cast<int64_t>(q / side)) * factor;
    search.ringColumns = std::max<int64_t>(1, static_cast<int64_t>(side)) * factor;
    return prepareNeighbourSearch(&search);
}

// Date coordinates: the dialog shows their limits as dates in the column's
// display format and their steps as durations.
void takeDateFormats(const Chart* chart, const PointColumns& pc, GridSettingsRequest* request) {
    request->rowIsDate = getColumnDateFormat(chart, pc.row, request->rowDateFormat);
    request->columnIsDate = getColumnDateFormat(chart, pc.column, request->columnDateFormat);
}

// A coordinate whose column shows dates makes its axis a date axis (the
// column's format merged into the axis's); one without clears the axis's
// date flag. True when the axis's date state changed.
bool takeAxisDateState(const Chart* chart, ChartAxis& axis, int32_t column) {
    const bool was = axis.dateFlags & dateaxis::dateAxis;
    const auto type = static_cast<int16_t>(chart->dataStore.cells[0][column]);
    const bool isDate = checkAxisDateColumn(chart, &axis, type, column) != 0;
    if (!isDate) axis.dateFlags = static_cast<int16_t>(axis.dateFlags & ~dateaxis::dateAxis);
    return isDate != was;
}

struct ChosenSettings {
    GridSettings settings{};
    int32_t rowNodes = 0, columnNodes = 0;
    bool changedByDialog = false;
};

// The settings of the run: stored, from the data, or from the dialog.
// 0 when the dialog was cancelled.
int16_t chooseSettings(Chart* chart, const PointColumns& pc, const GridSettings& defaults, int16_t rowAxisChanged,
                       bool reRangeColumns, ChosenSettings* out, QplWindow* window) {
    const bool exist = storedSettingsExist(chart);
    bool valid = chart->stateFlags & chartstate::valueMatrixValid;
    bool noDialog = !(chart->stateFlags & kAskSettingsAgain) && exist && !valid;
    bool dropped = false;
    GridSettings s = getStoredGridSettings(chart);
    if (valid || noDialog) {
        if (!checkGridLimits(s, &out->rowNodes, &out->columnNodes)) {
            chart->stateFlags &= ~chartstate::valueMatrixValid;
            valid = false;
            noDialog = false;
            dropped = true;
        }
    }
    if (!valid) {
        // Dropped settings that no dialog can mend give way to the defaults.
        if (exist && !(dropped && !window)) {
            const bool askAgain = chart->stateFlags & kAskSettingsAgain;
            if (rowAxisChanged && !askAgain) {
                const double intervals = std::fabs(s.rowMaximum - s.rowMinimum) / s.rowStep;
                s.rowMinimum = pc.rowMinimum;
                s.rowMaximum = pc.rowMaximum;
                if (intervals > 0 && std::isfinite(intervals)) s.rowStep = (s.rowMaximum - s.rowMinimum) / intervals;
            }
            if (reRangeColumns && !askAgain) {
                const double intervals = std::fabs(s.columnMaximum - s.columnMinimum) / s.columnStep;
                s.columnMinimum = pc.columnMinimum;
                s.columnMaximum = pc.columnMaximum;
                if (intervals > 0 && std::isfinite(intervals))
                    s.columnStep = (s.columnMaximum - s.columnMinimum) / intervals;
            }
        } else {
            s = defaults;
        }
        out->rowNodes = static_cast<int32_t>(countGridNodes(s.rowMinimum, s.rowMaximum, s.rowStep));
        out->columnNodes = static_cast<int32_t>(countGridNodes(s.columnMinimum, s.columnMaximum, s.columnStep));
    }
    if (!valid && !noDialog && window) {
        GridSettingsRequest request{};
        request.chart = chart;
        request.settings = s;
        request.rowDataMinimum = pc.rowMinimum;
        request.rowDataMaximum = pc.rowMaximum;
        request.columnDataMinimum = pc.columnMinimum;
        request.columnDataMaximum = pc.columnMaximum;
        request.rowNodes = out->rowNodes;
        request.columnNodes = out->columnNodes;
        takeDateFormats(chart, pc, &request);
        if (!sendWindowMessage(window, chartrequest::contour, reinterpret_cast<intptr_t>(&request), 0)) return 0;
        const GridSettings& e = request.settings;
        out->changedByDialog = e.rowStep != s.rowStep || e.columnStep != s.columnStep || e.neighbours != s.neighbours ||
                               e.mode != s.mode || e.power != s.power;
        s = e;
        out->rowNodes = request.rowNodes;
        out->columnNodes = request.columnNodes;
    }
    s.neighbours = std::clamp<int16_t>(s.neighbours, 1, kMaxNeighbours);
    if (s.mode != gridsearch::octants) s.mode = gridsearch::quadrants;
    if (!(s.power >= 0.1)) s.power = 0.1;
    storeGridSettings(chart, s);
    if (!checkGridLimits(s, &out->rowNodes, &out->columnNodes)) return 0;
    chart->stateFlags &= ~kAskSettingsAgain;
    out->settings = s;
    return 1;
}

// Whether every grid limit is a whole number of steps (within a billionth
// of a step) and the grid lies inside the data.
bool limitsOnGrid(const GridSettings& s, const PointColumns& pc) {
    for (double ratio : {s.rowMinimum / s.rowStep, s.rowMaximum / s.rowStep, s.columnMinimum / s.columnStep,
                         s.columnMaximum / s.columnStep})
        if (fractionOf(ratio) > kGridTolerance * std::max(1.0, std::fabs(ratio))) return false;
    const double rt = kGridTolerance * s.rowStep, ct = kGridTolerance * s.columnStep;
    return s.rowMinimum >= pc.rowMinimum - rt && s.rowMaximum <= pc.rowMaximum + rt &&
           s.columnMinimum >= pc.columnMinimum - ct && s.columnMaximum <= pc.columnMaximum + ct;
}

struct GridTitles {
    char* row = nullptr;
    char* value = nullptr;
    char* column = nullptr;
    GridTitles() = default;
    GridTitles(const GridTitles&) = delete;
    GridTitles& operator=(const GridTitles&) = delete;
    ~GridTitles() {
        freeMem(row);
        freeMem(value);
        freeMem(column);
    }
};

struct OwnedMatrix {
    double** cells = nullptr;
    OwnedMatrix() = default;
    OwnedMatrix(const OwnedMatrix&) = delete;
    OwnedMatrix& operator=(const OwnedMatrix&) = delete;
    ~OwnedMatrix() { freeMatrix(cells); }
};

int16_t gridData(Chart* chart, ColumnTypeCounts* counts, int16_t* rowAxisChanged) {
    ChartDataStore& store = chart->dataStore;
    if (!store.cells || store.rows < 1) return 0;
    PointColumns pc;
    if (!findPointColumns(chart, counts, &pc)) return 0;

    GridTitles titles;
    const bool transformed =
        (chart->stateFlags & chartstate::stacksOfHundred) || (chart->templateCurve.options2 & kReversedValues);
    const char* prefix = transformed && !(chart->stateFlags & chartstate::valueMatrixValid) ? "% " : "";
    if (!copyName(chart, pc.row, "", &titles.row) || !copyName(chart, pc.value, prefix, &titles.value) ||
        !copyName(chart, pc.column, "", &titles.column))
        return outOfMemory(chart);

    blankIncompleteRows(chart, pc);
    if (transformed && !transformGridValues(chart, pc)) return 0;

    // The default grid: n intervals along each coordinate (n the square root
    // of the number of rows, at least 10), unless the data lie on a regular
    // grid of their own.
    const auto n = std::max<int32_t>(10, static_cast<int32_t>(std::sqrt(static_cast<double>(store.rows))));
    GridSettings defaults{.rowMinimum = pc.rowMinimum,
                          .rowMaximum = pc.rowMaximum,
                          .columnMinimum = pc.columnMinimum,
                          .columnMaximum = pc.columnMaximum,
                          .rowStep = (pc.rowMaximum - pc.rowMinimum) / n,
                          .columnStep = (pc.columnMaximum - pc.columnMinimum) / n,
                          .power = 1.0,
                          .neighbours = 1,
                          .mode = gridsearch::quadrants};
    int32_t rowNodes = 0, columnNodes = 0;
    double columnStep = 0.0, rowStep = 0.0;
    if (!sortRowsByColumn(chart, pc.column, 1, store.rows, 1)) return 0;
    const bool columnsRegular =
        findRegularStep(chart, pc.column, pc.columnMinimum, pc.columnMaximum, &columnStep, &columnNodes);
    if (!sortRowsByColumn(chart, pc.row, 1, store.rows, 1)) return 0;
    const bool rowsRegular = findRegularStep(chart, pc.row, pc.rowMinimum, pc.rowMaximum, &rowStep, &rowNodes);
    const bool regular = columnsRegular && rowsRegular;
    if (regular) {
        defaults.rowStep = rowStep;
        defaults.columnStep = columnStep;
    }

    auto* window = static_cast<QplWindow*>(chart->owner);
    ChosenSettings chosen;
    // The row axis is axis 1; the column axis is the one the matrix's
    // columns are drawn along.
    ChartAxis& columnAxis = chart->axes[((chart->layoutMode & kZValueColumns) ? 4 : 20) - 1];
    ChartAxis& rowAxis = chart->axes[0];
    if (takeAxisDateState(chart, rowAxis, pc.row)) *rowAxisChanged = 1;
    const bool columnDatesChanged = takeAxisDateState(chart, columnAxis, pc.column);
    // The column axis is re-ranged when it is new, asked to be, or its
    // date state changed.
    const bool reRangeColumns =
        columnAxis.placement == 0 || (chart->stateFlags & kReRangeColumnAxis) || columnDatesChanged;
    const bool reRangeAll = chart->stateFlags & kReRangeAllAxes;
    if (*rowAxisChanged || rowAxis.placement == 0 || (chart->stateFlags & kReRangeRowAxis) || reRangeAll) {
        rowAxis.values[0] = pc.rowMinimum; // the data range
        rowAxis.values[1] = pc.rowMaximum;
    }
    if (*rowAxisChanged || reRangeColumns || reRangeAll) {
        columnAxis.values[0] = pc.columnMinimum;
        columnAxis.values[1] = pc.columnMaximum;
    }
    if (!chooseSettings(chart, pc, defaults, *rowAxisChanged, reRangeColumns, &chosen, window)) return 0;
    const GridSettings& s = chosen.settings;
    const bool onGrid = regular && !chosen.changedByDialog && limitsOnGrid(s, pc);

    GridRun run;
    run.rowNodes = chosen.rowNodes;
    run.columnNodes = chosen.columnNodes;
    const int32_t a = run.rowNodes + 1, b = run.columnNodes + 1;
    OwnedMatrix grid;
    grid.cells = static_cast<double**>(allocMatrix(a + 1, b + 1, sizeof(double)));
    if (!grid.cells) return outOfMemory(chart);
    for (int32_t i = 0; i <= a; ++i)
        for (int32_t j = 0; j <= b; ++j) grid.cells[i][j] = 0.0;

    if (!onGrid || !placeDirectly(chart, pc, s, run.rowNodes, run.columnNodes, grid.cells)) {
        if (!setUpPlane(run, chart, pc, s)) return outOfMemory(chart);
        if (!interpolateGrid(run, grid.cells, window)) return 0;
    }

    grid.cells[0][0] = -1000.0;
    for (int32_t j = 1; j < b; ++j) {
        grid.cells[0][j] = pc.valueType;
        grid.cells[a][j] = s.columnMinimum + (j - 1) * s.columnStep;
    }
    grid.cells[0][b] = kTypeX;
    for (int32_t i = 1; i < a; ++i) grid.cells[i][b] = s.rowMinimum + (i - 1) * s.rowStep;

    ValueMatrix& matrix = chart->valueMatrix;
    freeValueMatrix(&matrix, 0);
    matrix.cells = grid.cells;
    grid.cells = nullptr;
    matrix.rows = a;
    matrix.columns = b;
    matrix.xTitle = titles.row;
    matrix.yTitle = titles.value;
    matrix.zTitle = titles.column;
    titles.row = titles.value = titles.column = nullptr;
    chart->stateFlags |= chartstate::valueMatrixValid;
    chart->templateCurve.options5 &= ~kGridScatteredData;
    return 1;
}

} // namespace

void setGriddingThreads(int32_t count) { griddingThreads = std::max(0, count); }

int64_t countGridNodes(double minimum, double maximum, double step) {
    if (!(step > 0.0)) return 0;
    const double intervals = (maximum - minimum) / step;
    if (!(intervals >= 0.0) || intervals >= static_cast<double>(kMaxGridNodes))
        return intervals >= 0.0 ? kMaxGridNodes + 1 : 0;
    const double whole = std::round(intervals);
    const double counted =
        std::fabs(intervals - whole) <= kGridTolerance * std::max(1.0, whole) ? whole : std::floor(intervals);
    return static_cast<int64_t>(counted) + 1;
}

GridSettings getStoredGridSettings(const Chart* chart) {
    const double* v = chart->surfaceValues;
    return GridSettings{.rowMinimum = v[0],
                        .rowMaximum = v[1],
                        .columnMinimum = v[2],
                        .columnMaximum = v[3],
                        .rowStep = v[4],
                        .columnStep = v[5],
                        .power = v[6],
                        .neighbours = chart->surfaceWords[0],
                        .mode = chart->surfaceWords[1]};
}

void storeGridSettings(Chart* chart, const GridSettings& s) {
    double* v = chart->surfaceValues;
    v[0] = s.rowMinimum;
    v[1] = s.rowMaximum;
    v[2] = s.columnMinimum;
    v[3] = s.columnMaximum;
    v[4] = s.rowStep;
    v[5] = s.columnStep;
    v[6] = s.power;
    chart->surfaceWords[0] = s.neighbours;
    chart->surfaceWords[1] = s.mode;
}

int16_t gridXyzData(Chart* chart, ColumnTypeCounts* counts, int16_t* rowAxisChanged, int16_t) {
    // A grid is built only while the chart has none.
    if (chart->valueMatrix.cells) return 1;
    int16_t changed = rowAxisChanged ? *rowAxisChanged : int16_t{0};
    const int16_t result = gridData(chart, counts, &changed);
    if (rowAxisChanged) *rowAxisChanged = changed;
    return result;
}

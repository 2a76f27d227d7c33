// A whole gridding run of a chart shown in a graph window: the settings
// dialog and the progress box come through the window's chart requests,
// the box shows the run's own progress, and its stop button ends the run
// with the chart as it was, whether the run computes in the GUI thread or
// in a worker thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "chart/dialogs/griddialog.h"
#include "chart/layout/chartkinds.h"
#include "chart/layout/columncheck.h"
#include "chart/layout/griddingrequest.h"
#include "chart/layout/makediagram.h"
#include "chart/layout/surfacegridops.h"
#include "chart/layout/valuematrix.h"
#include "chart/model/chart.h"
#include "chart/model/chartcopy.h"
#include "chart/model/chartdefaults.h"
#include "chart/model/chartrequests.h"
#include "chart/model/columntypecounts.h"
#include "chart/render/gridding.h"
#include "chart/render/kindrendering.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"
#include "framework/windows/form.h"
#include "tests/chart/model/chartfixture.h"
#include "platform/win/input.h"
#include "platform/win/test.h"
#include "platform/win/window.h"
#include "tests/graph/editor/graphwindow_fixture.h"

namespace gridrun_test {
namespace {

constexpr int32_t kPoints = 3000;
constexpr uint32_t kAskAgain = 0x80000000; // stateFlags: the settings dialog again

// What the window's requests met.
struct Seen {
    std::thread::id guiThread;
    bool allInGuiThread = true;
    int dialogs = 0;
    int updates = 0;
    int closes = 0;
    std::vector<double> percents;
    bool stopQueued = false;
    bool gaveUp = false; // the stop button did not end the run in time
};
Seen seen;

// The program's dialog and box, watched: once the box has shown the run's
// progress, the user presses its stop button; Enter confirms the dialog as
// it stands.
int32_t watchGridRequest(int32_t msg, intptr_t payload) {
    if (std::this_thread::get_id() != seen.guiThread) seen.allInGuiThread = false;
    if (msg == chartrequest::contour) {
        ++seen.dialogs;
        win::test::queueKey(win::vk::enter);
    }
    if (msg == chartrequest::contourLast) ++seen.closes;
    const int32_t answer = handleGridRequest(msg, payload);
    if (msg != chartrequest::contour + 1) return answer;
    auto* progress = reinterpret_cast<GridProgress*>(payload);
    ++seen.updates;
    seen.percents.push_back(progress->percent);
    if (!seen.stopQueued && progress->open && seen.updates >= 2) {
        win::Hwnd h = formItemWindow(&progress->form, griditem::stop);
        win::Bounds r = win::windowRect(h);
        win::test::queueClick(win::test::toDesktop(h, {r.right / 2, r.top / 2}));
        seen.stopQueued = true;
    }
    if (seen.updates > 40 && !progress->stopped) {
        seen.gaveUp = true;
        return 0;
    }
    return answer;
}

constexpr ChartRequestOps kRequests{.handleContourRequest = watchGridRequest};
constexpr GraphServiceOps kServices{.handleChartRequest = handleChartRequest};

// Scattered points of a smooth field, to be gridded onto 2001 x 2001 nodes
// by default (far more than a run does before the stop button is read).
Chart* newScatteredChart(QplWindow* owner, bool settingsValid, double step = 0.05) {
    auto* chart = static_cast<Chart*>(allocMem(sizeof(Chart)));
    initChart(chart);
    ChartDataStore& store = chart->dataStore;
    store.rows = kPoints;
    store.columns = 3;
    store.cells = static_cast<double**>(allocMatrix(kPoints + 1, 4, sizeof(double)));
    store.cells[0][1] = 2; // the row coordinate
    store.cells[0][2] = 3; // the column coordinate
    store.cells[0][3] = 1; // the value
    uint32_t s = 142;
    const auto next = [&] {
        s = s * 1103515245u + 12345u;
        return static_cast<double>((s >> 8) % 1000000) / 10000.0;
    };
    for (int32_t r = 1; r <= kPoints; ++r) {
        store.cells[r][1] = next();
        store.cells[r][2] = next();
        store.cells[r][3] = 10.0 + store.cells[r][1] * 0.1 - store.cells[r][2] * 0.05;
    }
    chart->kindFlags = 0x05;
    chart->layoutMode = 1;
    chart->stateFlags |= 0x2000000;
    for (int axis : {0, 3, 19}) chart->axes[axis].flags = 0x4000;
    chart->templateCurve.options5 |= kGridScatteredData;
    chart->owner = owner;
    storeGridSettings(chart, {0, 100, 0, 100, step, step, 2.0, 4, gridsearch::octants});
    // Valid settings are used as they are; else the dialog asks again.
    chart->stateFlags |= settingsValid ? chartstate::valueMatrixValid : kAskAgain;
    return chart;
}

std::vector<double> cellsOf(const Chart* chart) {
    std::vector<double> out;
    const ChartDataStore& store = chart->dataStore;
    for (int32_t r = 0; r <= store.rows; ++r) out.insert(out.end(), store.cells[r], store.cells[r] + 4);
    return out;
}

class GridRunTest : public GraphWindowTest {
protected:
    void SetUp() override {
        GraphWindowTest::SetUp();
        setGraphServiceOps(&kServices);
        setChartRequestOps(&kRequests);
        installChartKindRenderers();
        seen = Seen{};
        seen.guiThread = std::this_thread::get_id();
        frame = openNew();
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override {
        if (chart) destroyChart(chart);
        setChartKindOps(nullptr);
        setSurfaceGridOps(nullptr);
        setChartRequestOps(nullptr);
        GraphWindowTest::TearDown();
        installMessageRecorder();
    }
    // The chart computation, as a recalculation runs it.
    int16_t compute() {
        ColumnTypeCounts counts{};
        if (checkChartColumns(chart, &counts, 0) != 1) return -1;
        return makeDiagram(nullptr, chart, &counts);
    }
    // The run stopped by the user left the chart as it was.
    void expectStoppedAndUnchanged(int16_t result, const std::vector<double>& before) {
        EXPECT_EQ(result, 0);
        EXPECT_FALSE(seen.gaveUp) << "the stop button did not end the run";
        EXPECT_TRUE(seen.stopQueued);
        EXPECT_EQ(chart->valueMatrix.cells, nullptr);
        EXPECT_FALSE(chart->stateFlags & chartstate::error);
        EXPECT_EQ(cellsOf(chart), before);
        EXPECT_EQ(seen.closes, 1);
        // The box showed how far the run had come.
        ASSERT_GE(seen.percents.size(), 2u);
        EXPECT_EQ(seen.percents.front(), 0.0);
        EXPECT_GT(seen.percents.back(), 0.0);
        EXPECT_LT(seen.percents.back(), 100.0);
        EXPECT_TRUE(std::is_sorted(seen.percents.begin(), seen.percents.end()));
    }

    QplWindow* frame = nullptr;
    Chart* chart = nullptr;
};

TEST_F(GridRunTest, TheStopButtonEndsARunInTheGuiThreadAndLeavesTheChart) {
    chart = newScatteredChart(view(frame), true);
    const std::vector<double> before = cellsOf(chart);
    const int16_t result = compute();
    expectStoppedAndUnchanged(result, before);
    EXPECT_EQ(seen.dialogs, 0);
    EXPECT_TRUE(seen.allInGuiThread);
}

// A chart made from a table is owned by the graph window's frame: the frame
// hands the requests to its view, so the dialog and the box come.
TEST_F(GridRunTest, TheFrameThatOwnsTheChartShowsItsDialogAndBox) {
    chart = newScatteredChart(frame, false);
    const std::vector<double> before = cellsOf(chart);
    const int16_t result = compute();
    expectStoppedAndUnchanged(result, before);
    EXPECT_EQ(seen.dialogs, 1);
    EXPECT_TRUE(seen.allInGuiThread);
}

TEST_F(GridRunTest, ARunInAWorkerThreadShowsItsDialogAndBoxInTheGuiThread) {
    chart = newScatteredChart(view(frame), false);
    const std::vector<double> before = cellsOf(chart);
    std::atomic<bool> done{false};
    int16_t result = -1;
    std::thread worker([&] {
        result = compute();
        done = true;
    });
    // The GUI thread takes the requests while the worker computes.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!done && std::chrono::steady_clock::now() < limit) {
        win::test::processPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    worker.join();
    EXPECT_EQ(seen.dialogs, 1);
    EXPECT_TRUE(seen.allInGuiThread);
    expectStoppedAndUnchanged(result, before);
}

// A window that a pipe session owns answers the requests itself: no dialog
// and no box, and the run grids with the stored settings.
TEST_F(GridRunTest, AWindowOfAPipeSessionGridsWithTheStoredSettings) {
    frame->ownerTag = 4;
    chart = newScatteredChart(view(frame), false, 5.0);
    EXPECT_EQ(gridXyzData(chart, nullptr, 0, 0), 1);
    EXPECT_EQ(seen.dialogs + seen.updates + seen.closes, 0);
    ASSERT_NE(chart->valueMatrix.cells, nullptr);
    EXPECT_EQ(chart->valueMatrix.rows, 22);
    EXPECT_EQ(chart->valueMatrix.columns, 22);
    EXPECT_EQ(chart->surfaceValues[4], 5.0);
    EXPECT_EQ(chart->surfaceWords[0], 4);
}

} // namespace
} // namespace gridrun_test

// The requests a chart computation sends to the graph view that shows the
// chart: parameter dialogs, 3-D and contour operations and the progress box,
// sent to a real graph window on the headless window system, and the
// windows of a session that answer them at once.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "chart/model/chart.h"
#include "chart/model/chartcomputeops.h"
#include "chart/model/chartcopy.h"
#include "chart/model/chartprogress.h"
#include "chart/model/chartrecalc.h"
#include "chart/model/chartrequests.h"
#include "chart/model/fitprogress.h"
#include "chartfixture.h"
#include "framework/base/dynarray.h"
#include "framework/base/memory.h"
#include "framework/windows/crossthread.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "framework/windows/pointers.h"
#include "framework/windows/window.h"
#include "platform/win/queue.h"
#include "platform/win/window.h"
#include "tests/graph/editor/graphwindow_fixture.h"

namespace {

// What the dialogs and the 3-D code were asked, and how they answer.
struct Asked {
    std::string what;
    Chart* chart;
    QplWindow* view;
    ChartCurve* curve;
    int16_t words[2]; // the template's curveWord1 and curveWord2 as the dialog found them
};
std::vector<Asked> asked;
int16_t dialogAnswer = 1;
int16_t userWords[2] = {0, 0}; // what the user types into the dialog (0: nothing)
int32_t contourAnswer = 1;
std::vector<std::string> lists; // chart lists the view was asked to recompute

int16_t recordDialog(const char* what, Chart* chart, QplWindow* view, ChartCurve* curve) {
    asked.push_back({what, chart, view, curve, {curve->curveWord1, curve->curveWord2}});
    if (dialogAnswer && userWords[0]) curve->curveWord1 = userWords[0];
    if (dialogAnswer && userWords[1]) curve->curveWord2 = userWords[1];
    return dialogAnswer;
}
int16_t spectrumDialog(Chart* chart, QplWindow* view, ChartCurve* curve) {
    return recordDialog("spectrum", chart, view, curve);
}
int16_t periodogramDialog(Chart* chart, QplWindow* view, ChartCurve* curve) {
    return recordDialog("periodogram", chart, view, curve);
}
int32_t viewRequest(QplWindow* view, int32_t msg, intptr_t payload) {
    asked.push_back({"view " + std::to_string(msg) + " " + std::to_string(payload), nullptr, view, nullptr, {}});
    return 0;
}
int32_t contourRequest(int32_t msg, intptr_t payload) {
    asked.push_back({"contour " + std::to_string(msg) + " " + std::to_string(payload), nullptr, nullptr, nullptr, {}});
    return contourAnswer;
}
constexpr ChartRequestOps kRequestRecorder{.handleViewRequest = viewRequest,
                                           .handleContourRequest = contourRequest,
                                           .editSpectrumParameters = spectrumDialog,
                                           .editPeriodogramParameters = periodogramDialog};

void updateList(QplWindow*, DynArray* list, intptr_t) { lists.push_back(std::to_string(list->count) + " charts"); }

// The graph window's services as the shell installs them for the requests.
constexpr GraphServiceOps kServices{.handleChartRequest = handleChartRequest, .updateChartList = updateList};

std::vector<std::string> askedNames() {
    std::vector<std::string> out;
    for (const Asked& a : asked) out.push_back(a.what);
    return out;
}

// The centre of a form item's window, on the desktop.
win::Point centreOfItem(QplForm* form, int16_t item) {
    win::Hwnd h = formItemWindow(form, item);
    win::Bounds r = win::windowRect(h);
    return win::test::toDesktop(h, {r.right / 2, r.top / 2});
}

class ChartRequestTest : public GraphWindowTest {
protected:
    void SetUp() override {
        GraphWindowTest::SetUp();
        setGraphServiceOps(&kServices);
        setChartRequestOps(&kRequestRecorder);
        asked.clear();
        lists.clear();
        dialogAnswer = 1;
        userWords[0] = userWords[1] = 0;
        contourAnswer = 1;
        frame = openNew();
        ASSERT_NE(frame, nullptr);
        v = view(frame);
        chart = newDefaultChart();
        chart->dataStore.rows = 100;
        chart->dataStore.columns = 2;
        setPointer(pointershape::arrow);
    }
    void TearDown() override {
        endProgressBox(&box);
        destroyChart(chart);
        if (frame && findFrame(frame)) destroyWindow(frame);
        setChartRequestOps(nullptr);
        GraphWindowTest::TearDown();
        // The window library installed its own boxes; the other tests of
        // this program record theirs.
        installMessageRecorder();
    }
    // As a computation sends it: to the graph view, answered by its handler.
    int32_t request(int32_t msg, intptr_t payload) { return sendWindowMessage(v, msg, payload, 0); }
    int32_t request(int32_t msg, Chart* c) { return request(msg, reinterpret_cast<intptr_t>(c)); }
    int32_t update() { return request(chartrequest::progress, reinterpret_cast<intptr_t>(&box)); }
    // The frame is still one of the program's windows.
    static bool findFrame(QplWindow* f) {
        return findWindow([](QplWindow* w, void* data) -> int32_t { return w == data; }, f) != nullptr;
    }
    std::string itemText(int16_t item) {
        char text[80] = "";
        getFormItemText(&box.form, item, text, sizeof text);
        std::string s = text;
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }

    QplWindow* frame = nullptr;
    QplWindow* v = nullptr;
    Chart* chart = nullptr;
    ProgressBoxState box{};
};

} // namespace

TEST_F(ChartRequestTest, TheSecondSpectrumFormStartsFromTheRowCountOnceAndKeepsTheUsersValues) {
    userWords[0] = 7;
    userWords[1] = 256;
    EXPECT_EQ(request(chartrequest::spectrumForm2, chart), 1);
    ASSERT_EQ(asked.size(), 1u);
    // The dialog opens on the defaults for 100 rows, owned by the view, on the template curve.
    EXPECT_EQ(asked[0].what, "spectrum");
    EXPECT_EQ(asked[0].chart, chart);
    EXPECT_EQ(asked[0].view, v);
    EXPECT_EQ(asked[0].curve, &chart->templateCurve);
    EXPECT_EQ(asked[0].words[0], 10);
    EXPECT_EQ(asked[0].words[1], 512);
    EXPECT_EQ(currentPointerShape(), pointershape::wait);
    // Later requests find the user's values and keep them.
    userWords[0] = userWords[1] = 0;
    EXPECT_EQ(request(chartrequest::spectrumForm2, chart), 1);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].words[0], 7);
    EXPECT_EQ(asked[1].words[1], 256);
    EXPECT_EQ(chart->templateCurve.curveWord1, 7);
    EXPECT_EQ(chart->templateCurve.curveWord2, 256);
}

TEST_F(ChartRequestTest, TheSegmentDefaultIsFiveTimesTheDecimalLogarithmOfTheRowsCut) {
    struct Case {
        int32_t rows;
        int16_t segments;
    };
    // No rows at all must not take the logarithm of 0.
    const Case cases[] = {{1000, 15}, {100, 10}, {99, 9}, {10, 5}, {1, 0}, {0, 0}, {2000000000, 46}};
    for (const Case& c : cases) {
        chart->templateCurve.curveWord1 = 0;
        chart->templateCurve.curveWord2 = 0;
        chart->dataStore.rows = c.rows;
        EXPECT_EQ(request(chartrequest::spectrumForm2, chart), 1) << c.rows;
        EXPECT_EQ(chart->templateCurve.curveWord1, c.segments) << c.rows;
        EXPECT_EQ(chart->templateCurve.curveWord2, 512) << c.rows;
    }
}

TEST_F(ChartRequestTest, ACancelledDialogAnswersZeroAndLeavesThePointer) {
    dialogAnswer = 0;
    for (int32_t msg : {chartrequest::spectrum, chartrequest::spectrumForm2, chartrequest::periodogram}) {
        setPointer(pointershape::arrow);
        EXPECT_EQ(request(msg, chart), 0) << msg;
        EXPECT_EQ(currentPointerShape(), pointershape::arrow) << msg;
    }
    EXPECT_EQ(askedNames(), (std::vector<std::string>{"spectrum", "spectrum", "periodogram"}));
    dialogAnswer = 1;
    EXPECT_EQ(request(chartrequest::periodogram, chart), 1);
    EXPECT_EQ(asked.back().curve, &chart->templateCurve);
    EXPECT_EQ(currentPointerShape(), pointershape::wait);
}

TEST_F(ChartRequestTest, TheFirstSpectrumMarksFreshFilterParametersUnlessTheChartWasOneBefore) {
    struct Case {
        uint32_t previousKindFlags;
        uint32_t filterBefore;
        uint32_t filterAfter;
    };
    const Case cases[] = {
        {0, 0x3, 0x1003},       // never computed as this spectrum
        {0x80000, 0x0, 0x1000}, // the other spectrum form last time
        {0x40000, 0x3, 0x3},    // this form last time: the user's parameters stay
        {0x40000 | 0x8000, 0x2, 0x2},
    };
    for (const Case& c : cases) {
        chart->previousKindFlags = c.previousKindFlags;
        chart->templateCurve.filterFlags = c.filterBefore;
        EXPECT_EQ(request(chartrequest::spectrum, chart), 1);
        EXPECT_EQ(chart->templateCurve.filterFlags, c.filterAfter) << std::hex << c.previousKindFlags;
    }
}

TEST_F(ChartRequestTest, ThreeDAndContourRequestsGoToTheirOperations) {
    contourAnswer = 5;
    EXPECT_EQ(request(277, 41), 1);
    EXPECT_EQ(request(278, 42), 1); // the view operation's own answer does not count
    EXPECT_EQ(request(279, 43), 5);
    EXPECT_EQ(request(280, 44), 5);
    contourAnswer = 0;
    EXPECT_EQ(request(281, 45), 0);
    EXPECT_EQ(request(275, 46), 1); // requests it does not know answer 1
    EXPECT_EQ(askedNames(), (std::vector<std::string>{"view 277 41", "view 278 42", "contour 279 43", "contour 280 44",
                                                      "contour 281 45"}));
    EXPECT_EQ(asked[0].view, v);
}

TEST_F(ChartRequestTest, WithoutTheDialogsAndThreeDCodeEveryRequestGoesOnWithStoredValues) {
    setChartRequestOps(nullptr);
    chart->previousKindFlags = 0;
    for (int32_t msg : {277, 278, 279, 280, 281}) EXPECT_EQ(request(msg, intptr_t{0}), 1) << msg;
    for (int32_t msg : {chartrequest::spectrum, chartrequest::spectrumForm2, chartrequest::periodogram})
        EXPECT_EQ(request(msg, chart), 1) << msg;
    // The defaults are still set: the computation reads them.
    EXPECT_EQ(chart->templateCurve.curveWord1, 10);
    EXPECT_EQ(chart->templateCurve.curveWord2, 512);
    EXPECT_EQ(chart->templateCurve.filterFlags & 0x1000, 0x1000u);
    // A request without its chart is refused rather than read.
    EXPECT_EQ(request(chartrequest::spectrum, nullptr), 0);
    EXPECT_EQ(request(chartrequest::progress, nullptr), 0);
}

TEST_F(ChartRequestTest, AWindowOfAPipeSessionAnswersOneWithoutDialogOrBox) {
    frame->ownerTag = 4; // a pipe session
    const uint32_t filterFlags = chart->templateCurve.filterFlags;
    for (int32_t msg : {chartrequest::spectrum, chartrequest::spectrumForm2, chartrequest::periodogram})
        EXPECT_EQ(request(msg, chart), 1) << msg;
    for (int32_t msg : {277, 278, 279, 280, 281}) EXPECT_EQ(request(msg, 7), 1) << msg;
    box.caption = "Computing";
    EXPECT_EQ(update(), 1);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(box.form.open, 0);
    EXPECT_EQ(modalDepth(), 0);
    // The stored parameters stay as they are.
    EXPECT_EQ(chart->templateCurve.curveWord1, 0);
    EXPECT_EQ(chart->templateCurve.curveWord2, 0);
    EXPECT_EQ(chart->templateCurve.filterFlags, filterFlags);
    EXPECT_EQ(currentPointerShape(), pointershape::arrow);
    // Back with the user, the dialogs ask again.
    frame->ownerTag = 0;
    EXPECT_EQ(request(chartrequest::periodogram, chart), 1);
    EXPECT_EQ(askedNames(), std::vector<std::string>{"periodogram"});
}

TEST_F(ChartRequestTest, TheProgressBoxShowsTheStateAndFollowsItsUpdates) {
    const char* caption = "Spektrum f\x81r \x9A"
                          "bersicht"; // code page 850
    box.caption = caption;
    box.itemText = "Kurve 1";
    box.current = 1;
    box.total = 12;
    box.stopFlag = 1; // whatever the sender left there
    EXPECT_EQ(update(), 1);
    ASSERT_EQ(box.form.open, 1);
    EXPECT_EQ(box.form.userData, &box);
    EXPECT_EQ(box.stopFlag, 0);
    EXPECT_TRUE(box.form.visible);
    EXPECT_EQ(itemText(progressboxitem::caption), caption);
    EXPECT_EQ(itemText(progressboxitem::itemText), "Kurve 1");
    EXPECT_EQ(itemText(progressboxitem::current), "1");
    EXPECT_EQ(itemText(progressboxitem::total), "12");
    const win::Hwnd boxFrame = box.form.frame;
    box.current = 2;
    box.itemText = "Kurve 2";
    EXPECT_EQ(update(), 1);
    // The same box, now showing the new item.
    EXPECT_EQ(box.form.frame, boxFrame);
    EXPECT_EQ(itemText(progressboxitem::current), "2");
    EXPECT_EQ(itemText(progressboxitem::itemText), "Kurve 2");
    EXPECT_EQ(itemText(progressboxitem::total), "12");
    endProgressBox(&box);
    EXPECT_EQ(box.form.open, 0);
    EXPECT_FALSE(win::isWindow(boxFrame));
    EXPECT_EQ(modalDepth(), 0);
}

TEST_F(ChartRequestTest, TheStopButtonSetsTheFlagTheSenderSeesAtItsNextUpdates) {
    box.caption = "Periodogram";
    box.total = 1000;
    ASSERT_EQ(update(), 1);
    win::test::processPending(); // the box is painted; nothing of it waits
    win::test::queueClick(centreOfItem(&box.form, progressboxitem::stop));
    // Each update takes one message of the box: the press alone stops nothing.
    box.current = 1;
    EXPECT_EQ(update(), 1);
    EXPECT_EQ(box.stopFlag, 0);
    int updates = 1;
    while (!box.stopFlag && updates < 20) {
        ++box.current;
        EXPECT_EQ(update(), 1);
        ++updates;
    }
    EXPECT_EQ(box.stopFlag, 1);
    EXPECT_LT(updates, 20);
    // The flag stays for the updates that follow, and the box stays open.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(update(), 1);
        EXPECT_EQ(box.stopFlag, 1);
    }
    EXPECT_EQ(box.form.open, 1);
    EXPECT_TRUE(win::isWindow(box.form.frame));
}

// The nonlinear fit's box: the curve on opening, then the iterations and
// the merit of every update; 291 closes it.
TEST_F(ChartRequestTest, TheFitProgressBoxShowsTheCurveTheIterationsAndTheMerit) {
    FitProgress fit{};
    fit.curve = 3;
    ASSERT_EQ(request(chartrequest::fitProgress, reinterpret_cast<intptr_t>(&fit)), 1);
    ASSERT_EQ(fit.form.open, 1);
    EXPECT_TRUE(fit.form.visible);
    auto text = [&fit](int16_t item) {
        char t[80] = "";
        getFormItemText(&fit.form, item, t, sizeof t);
        std::string s = t;
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    };
    EXPECT_EQ(text(fitprogressitem::curve), "3");
    EXPECT_EQ(text(fitprogressitem::iterations), "");
    EXPECT_EQ(text(fitprogressitem::merit), "");
    const win::Hwnd boxFrame = fit.form.frame;
    fit.iterations = 120;
    fit.merit = 1.0 / 3;
    ASSERT_EQ(request(chartrequest::fitProgress, reinterpret_cast<intptr_t>(&fit)), 1);
    EXPECT_EQ(fit.form.frame, boxFrame);
    EXPECT_EQ(text(fitprogressitem::iterations), "120");
    EXPECT_EQ(text(fitprogressitem::merit), "0.3333333333");
    EXPECT_EQ(request(chartrequest::fitProgressEnd, reinterpret_cast<intptr_t>(&fit)), 1);
    EXPECT_EQ(fit.form.open, 0);
    EXPECT_FALSE(win::isWindow(boxFrame));
    EXPECT_EQ(fit.cancel, 0);
}

TEST_F(ChartRequestTest, CancelInTheFitProgressBoxSetsTheFlagAtOneOfTheNextUpdates) {
    FitProgress fit{};
    fit.curve = 1;
    ASSERT_EQ(request(chartrequest::fitProgress, reinterpret_cast<intptr_t>(&fit)), 1);
    win::test::processPending();
    win::test::queueClick(centreOfItem(&fit.form, fitprogressitem::cancel));
    int updates = 0;
    while (!fit.cancel && updates < 20) {
        fit.iterations = ++updates;
        EXPECT_EQ(request(chartrequest::fitProgress, reinterpret_cast<intptr_t>(&fit)), 1);
    }
    EXPECT_EQ(fit.cancel, 1);
    EXPECT_LT(updates, 20);
    EXPECT_EQ(request(chartrequest::fitProgressEnd, reinterpret_cast<intptr_t>(&fit)), 1);
    EXPECT_EQ(fit.form.open, 0);
}

// A graph window asked to close while a fit runs closes after the fit:
// each update takes messages of the box alone, so the window the fit draws
// into stays until the box is gone.
TEST_F(ChartRequestTest, AWindowAskedToCloseDuringAFitClosesAfterIt) {
    FitProgress fit{};
    fit.curve = 2;
    ASSERT_EQ(request(chartrequest::fitProgress, reinterpret_cast<intptr_t>(&fit)), 1);
    win::postMessage(frame->clientHwnd, win::msg::close, 0, 0);
    for (fit.iterations = 1; fit.iterations <= 30; ++fit.iterations) {
        ASSERT_EQ(request(chartrequest::fitProgress, reinterpret_cast<intptr_t>(&fit)), 1);
        ASSERT_TRUE(findFrame(frame));
    }
    EXPECT_EQ(request(chartrequest::fitProgressEnd, reinterpret_cast<intptr_t>(&fit)), 1);
    win::test::processPending();
    EXPECT_FALSE(findFrame(frame));
    frame = nullptr;
}

TEST_F(ChartRequestTest, AWindowOfAPipeSessionShowsNoFitProgressBox) {
    frame->ownerTag = 4;
    FitProgress fit{};
    EXPECT_EQ(request(chartrequest::fitProgress, reinterpret_cast<intptr_t>(&fit)), 1);
    fit.iterations = 5;
    EXPECT_EQ(request(chartrequest::fitProgress, reinterpret_cast<intptr_t>(&fit)), 1);
    EXPECT_EQ(request(chartrequest::fitProgressEnd, reinterpret_cast<intptr_t>(&fit)), 1);
    EXPECT_EQ(fit.form.open, 0);
    EXPECT_EQ(fit.cancel, 0);
}

TEST_F(ChartRequestTest, WhatWaitsForOtherWindowsRunsOnlyAfterTheComputation) {
    // A second recalculation of the chart and the window's close, queued
    // while the box is up, must not reach the document mid-computation.
    box.total = 50;
    ASSERT_EQ(update(), 1);
    auto* list = static_cast<DynArray*>(allocMem(sizeof(DynArray)));
    initArrayStep(list, sizeof(Chart*), 1);
    appendArrayItem(list, &chart);
    postWindowMessage(v, 283, reinterpret_cast<intptr_t>(list), 0);
    win::postMessage(frame->clientHwnd, win::msg::close, 0, 0);
    for (box.current = 1; box.current <= 50; ++box.current) {
        ASSERT_EQ(update(), 1);
        ASSERT_TRUE(findFrame(frame));
        ASSERT_TRUE(lists.empty());
    }
    endProgressBox(&box);
    win::test::processPending();
    EXPECT_EQ(lists, std::vector<std::string>{"1 charts"});
    EXPECT_FALSE(findFrame(frame));
    frame = nullptr;
}

TEST_F(ChartRequestTest, ABoxWhoseWindowsWentAwayOpensAfresh) {
    box.caption = "First";
    ASSERT_EQ(update(), 1);
    win::destroyWindow(box.form.frame);
    box.caption = "Second";
    box.current = 3;
    EXPECT_EQ(update(), 1);
    EXPECT_EQ(box.form.open, 1);
    EXPECT_TRUE(win::isWindow(box.form.frame));
    EXPECT_EQ(itemText(progressboxitem::caption), "Second");
    EXPECT_EQ(itemText(progressboxitem::current), "3");
}

namespace {

// A recalculation through updateCharts in the real graph window, whose
// computation (the stand-in makeDiagram) updates a progress box as a long
// analysis does.
struct Computation {
    int calls = 0;
    int updates = 0;
    int16_t stopSeen = 0;
    bool clickStop = false; // the user presses the stop button after the first update
    bool askAgain = false;  // close and recompute while the box is up
    QplWindow* frame = nullptr;
    QplWindow* view = nullptr;
    bool frameAliveThroughout = true;
};
// Global: the computation of the running test, which the stand-in reaches.
Computation* computation = nullptr;

int16_t computeWithProgress(QplWindow* view, Chart* chart, ColumnTypeCounts*) {
    Computation& c = *computation;
    ++c.calls;
    ProgressBoxState box{};
    box.caption = "Periodogram";
    box.total = 40;
    for (box.current = 1; box.current <= box.total && !box.stopFlag; ++box.current) {
        box.itemText = chart->chartName;
        if (sendWindowMessage(view, chartrequest::progress, reinterpret_cast<intptr_t>(&box), 0) != 1) break;
        ++c.updates;
        if (c.updates == 1 && c.clickStop) win::test::queueClick(centreOfItem(&box.form, progressboxitem::stop));
        if (c.updates == 1 && c.askAgain) {
            auto* list = static_cast<DynArray*>(allocMem(sizeof(DynArray)));
            initArrayStep(list, sizeof(Chart*), 1);
            appendArrayItem(list, &chart);
            postWindowMessage(view, 283, reinterpret_cast<intptr_t>(list), 0);
            win::postMessage(c.frame->clientHwnd, win::msg::close, 0, 0);
            c.askAgain = false;
        }
        c.frameAliveThroughout =
            c.frameAliveThroughout &&
            findWindow([](QplWindow* w, void* f) -> int32_t { return w == f; }, c.frame) != nullptr;
    }
    c.stopSeen = box.stopFlag;
    endProgressBox(&box);
    return 1;
}

GraphDocument* documentOfView(const QplWindow* window) { return graphDocumentOf(window); }

constexpr ChartComputeOps kComputeWithProgress{.makeDiagram = computeWithProgress, .documentOf = documentOfView};

void recalculateList(QplWindow* view, DynArray* list, intptr_t) { updateCharts(view, nullptr, list, nullptr, 1); }
constexpr GraphServiceOps kShellServices{.handleChartRequest = handleChartRequest, .updateChartList = recalculateList};

class ChartComputationRequestTest : public ChartRequestTest {
protected:
    void SetUp() override {
        ChartRequestTest::SetUp();
        setGraphServiceOps(&kShellServices);
        setChartComputeOps(&kComputeWithProgress);
        work.frame = frame;
        work.view = v;
        computation = &work;
        // A periodogram chart computed once before.
        chart->kind = 6;
        chart->subtype = 16;
        chart->previousStateFlags = 0x10;
    }
    void TearDown() override {
        computation = nullptr;
        setChartComputeOps(nullptr);
        ChartRequestTest::TearDown();
    }
    Computation work;
};

} // namespace

TEST_F(ChartComputationRequestTest, TheRecalculationAsksForTheParametersAndStopsWhenTheyAreCancelled) {
    const struct {
        int16_t subtype;
        const char* dialog;
    } kinds[] = {{13, "spectrum"}, {15, "spectrum"}, {16, "periodogram"}};
    for (const auto& k : kinds) {
        asked.clear();
        work.calls = 0;
        chart->subtype = k.subtype;
        chart->kindFlags = 0; // as the kind set-up leaves it
        dialogAnswer = 0;
        updateCharts(v, chart, nullptr, nullptr, 1);
        EXPECT_EQ(askedNames(), std::vector<std::string>{k.dialog}) << k.subtype;
        EXPECT_EQ(work.calls, 0) << k.subtype;
        dialogAnswer = 1;
        updateCharts(v, chart, nullptr, nullptr, 1);
        EXPECT_EQ(work.calls, 1) << k.subtype;
    }
    // The second spectrum form met its defaults on the way.
    EXPECT_EQ(chart->templateCurve.curveWord1, 10);
    EXPECT_EQ(chart->templateCurve.curveWord2, 512);
}

TEST_F(ChartComputationRequestTest, APipeSessionWindowComputesWithTheStoredParametersAndNoBox) {
    frame->ownerTag = 4;
    for (int16_t subtype : {13, 15, 16}) {
        chart->subtype = subtype;
        chart->kindFlags = 0;
        updateCharts(v, chart, nullptr, nullptr, 1);
    }
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(work.calls, 3);
    // Every update was answered without a box, so the computation ran to its end.
    EXPECT_EQ(work.updates, 3 * 40);
    EXPECT_EQ(work.stopSeen, 0);
    EXPECT_EQ(modalDepth(), 0);
}

TEST_F(ChartComputationRequestTest, TheStopButtonEndsTheComputationAtOneOfItsNextUpdates) {
    work.clickStop = true;
    updateCharts(v, chart, nullptr, nullptr, 1);
    EXPECT_EQ(work.calls, 1);
    EXPECT_EQ(work.stopSeen, 1);
    EXPECT_GT(work.updates, 1);  // the click took more than the update after it
    EXPECT_LT(work.updates, 10); // and was seen long before the end
    EXPECT_EQ(modalDepth(), 0);
}

TEST_F(ChartComputationRequestTest, AskingToCloseOrRecomputeWhileTheBoxIsUpWaitsForTheComputation) {
    work.askAgain = true;
    updateCharts(v, chart, nullptr, nullptr, 1);
    EXPECT_EQ(work.calls, 1);
    EXPECT_EQ(work.updates, 40);
    EXPECT_TRUE(work.frameAliveThroughout);
    // Afterwards the second recalculation runs, and then the window closes.
    win::test::processPending();
    EXPECT_EQ(work.calls, 2);
    EXPECT_FALSE(findFrame(frame));
    frame = nullptr;
}

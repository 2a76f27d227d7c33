// A line chart of NIST's Gauss1, read from a table file in the started
// program on the headless presenter, whose curve carries a nonlinear fit of
// its model typed as a formula: the fit reaches the certified values, the
// chart exports to EPS, which Ghostscript renders as the golden picture;
// the progress box shows the curve, the iterations and the merit, and its
// Cancel ends the fit; a window of a pipe session fits without a box.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/chart/nonlinearfitdialog.h"
#include "analysis/chart/nonlinearfitrun.h"
#include "chartscenario.h"
#include "chart/dialogs/curvefitpanel.h"
#include "chart/layout/chartnames.h"
#include "chart/model/chart.h"
#include "chart/model/chartcomputeops.h"
#include "chart/model/chartpartcommands.h"
#include "chart/model/chartrecalc.h"
#include "framework/base/memory.h"
#include "framework/base/ownedstring.h"
#include "framework/windows/undolist.h"
#include "graph/editor/toolselect.h"
#include "graph/model/graphdocument.h"
#include "io/graphics/exportdialog.h"
#include "platform/win/styles.h"
#include "platform/win/window.h"
#include "resources/stringids.h"
#include "table/columnroles.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tablefile.h"
#include "tests/support/filedialogscript.h"
#include "tests/support/messagebox_double.h"
#include "tests/table/window/formsteps.h"
#include "tests/views/dialog_fixture.h"

namespace nonlinearfitroad_test {

namespace {

using chartscenario::ChartScenario;
using screenpicture::Picture;

constexpr int16_t kExportCommand = 32; // graph window: Export
constexpr int16_t kCloseCommand = 26;
constexpr double kTolerance = 0.001;
// The "Curve fit..." entry of a curve's context menu.
constexpr StringId kCurveFitEntry = ids::analysis::partValueLabels;
constexpr uint32_t kNonlinearFit = 0x80000; // ChartCurve::options
constexpr uint32_t kPointMarkers = 0x8000;
constexpr uint32_t kLeastSquares = 0x1; // options6 (fitOptions)
constexpr uint32_t kModelFromText = 0x100;
constexpr uint32_t kRepeatFit = 0x200;
constexpr uint32_t kRegressionText = 0x2000;
const char* const kGauss1Model = "a*EXP(-b*x)+c*EXP(-((x-d)^2)/e^2)+f*EXP(-((x-g)^2)/h^2)";
constexpr double kStart2[] = {94.0, 0.0105, 99.0, 63.0, 25.0, 71.0, 180.0, 20.0};
constexpr double kCertified[] = {9.8778210871E+01, 1.0497276517E-02, 1.0048990633E+02, 6.7481111276E+01,
                                 2.3129773360E+01, 7.1994503004E+01, 1.7899805021E+02, 1.8389389025E+01};

// The data lines (y x) of Gauss1.
std::vector<std::pair<double, double>> gauss1Points() {
    std::ifstream in(std::string(QAVO_FIXTURES) + "/nist-strd/Gauss1.dat");
    std::vector<std::pair<double, double>> points;
    int line = 0;
    for (std::string l; std::getline(in, l);) {
        if (++line < 61) continue;
        std::istringstream ls(l);
        double y, x;
        if (ls >> y >> x) points.emplace_back(x, y);
    }
    return points;
}

// The progress seen by the test's clock, which moves 300 ms per look, so
// that every iteration updates the box.
struct ClockState {
    uint32_t now = 0;
    int looks = 0;
    int cancelAfterLooks = 0; // 0: never
    bool clicked = false;
    std::string curve, iterations, merit; // the box's texts, last seen
    bool boxSeen = false;
};
ClockState clockState;

// Every window below `parent`, depth first.
void collectWindows(win::Hwnd parent, std::vector<win::Hwnd>* out) {
    for (win::Hwnd h : win::queryChildren(parent)) {
        out->push_back(h);
        collectWindows(h, out);
    }
}

// The top-level window of the progress box and its windows.
std::vector<win::Hwnd> progressBoxWindows() {
    for (win::Hwnd top : win::queryChildren(0)) {
        std::vector<win::Hwnd> all{top};
        collectWindows(top, &all);
        for (win::Hwnd h : all)
            if (win::windowText(h).rfind("Nonlinear fit", 0) == 0 && win::isWindowVisible(h)) return all;
    }
    return {};
}

std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The box's windows, topmost first: each value window comes just before
// the label of its row, made before it.
void readBox(const std::vector<win::Hwnd>& box) {
    for (size_t i = 1; i < box.size(); ++i) {
        const std::string label = win::windowText(box[i]);
        const std::string value = trimmed(win::windowText(box[i - 1]));
        if (label == "Curve:") clockState.curve = value;
        if (label == "Iterations:") clockState.iterations = value;
        if (label == "Merit:") clockState.merit = value;
    }
}

uint32_t scriptedClock() {
    ClockState& c = clockState;
    ++c.looks;
    const std::vector<win::Hwnd> box = progressBoxWindows();
    if (!box.empty()) {
        c.boxSeen = true;
        readBox(box);
        if (c.cancelAfterLooks && c.looks >= c.cancelAfterLooks && !c.clicked) {
            for (win::Hwnd h : box) {
                const std::string text = win::windowText(h);
                if (text.size() >= 6 && text.compare(text.size() - 6, 6, "Cancel") == 0) {
                    const win::Bounds r = win::windowRect(h);
                    win::test::queueClick(win::test::toDesktop(h, {r.right / 2, r.top / 2}));
                    c.clicked = true;
                }
            }
        }
    }
    return c.now += 300;
}
constexpr analysis::FitClockOps kScriptedClock{.now = scriptedClock};

class NonlinearFitRoad : public ChartScenario {
protected:
    void TearDown() override {
        analysis::setFitClockOps(nullptr);
        ChartScenario::TearDown();
    }

    // The table of Gauss1 (x, y), opened and charted as a line.
    QplWindow* makeChart() {
        const std::string path = (dir / "GAUSS1.QTF").string();
        TableDocument* doc = newTableDocument();
        EXPECT_NE(doc, nullptr);
        if (!doc) return nullptr;
        setCellText(doc, 0, 1, "x", 0);
        setCellText(doc, 0, 2, "Gau\xE1 1", 0); // code page 850
        int32_t line = 0;
        for (const auto& [x, y] : gauss1Points()) {
            ++line;
            char text[40];
            std::snprintf(text, sizeof text, "%.6f", x);
            setCellText(doc, line, 1, text, 0);
            std::snprintf(text, sizeof text, "%.5f", y);
            setCellText(doc, line, 2, text, 0);
        }
        EXPECT_EQ(line, 250);
        setColumnRole(doc, 1, 2, 0);
        setColumnRole(doc, 2, 1, 0);
        EXPECT_EQ(writeTableFile(doc, path.c_str()), 1);
        deleteTableDocument(doc);
        openThroughDialog("GAUSS1.QTF");
        QplWindow* table = chartscenario::lastWindow(chartscenario::isTableWindow);
        EXPECT_NE(table, nullptr);
        if (!table) return nullptr;
        selectBothColumns(table);
        sendWindowMessage(table, qplmsg::command, chartscenario::kLineChartCommand, 0);
        win::test::processPending();
        return chartscenario::lastWindow(chartscenario::isGraphFrame);
    }

    static Chart* onlyChart(QplWindow* frame) {
        GraphDocument* d = graphDocumentOf(frame);
        return d && d->charts.count == 1 ? static_cast<Chart*>(getArrayPtr(&d->charts, 0)) : nullptr;
    }

    // The fit as the fit dialog sets it: the model typed as a formula, its
    // second start values, least squares, tolerance 1e-12, 10000
    // iterations, repeated passes, the result text; recomputed.
    static void addFit(QplWindow* frame, Chart* chart) {
        ChartCurve& c = chart->slots[1];
        if (!c.fit) {
            c.fit = static_cast<CurveFit*>(allocMem(sizeof(CurveFit)));
            std::memset(c.fit, 0, sizeof(CurveFit));
        }
        c.hasFit = 1;
        setString(&c.curveText, kGauss1Model);
        CurveFit& f = *c.fit;
        f.model = 10000;
        f.termCount = 8;
        f.tolerance = 1e-12;
        f.workWord = 0;
        for (int j = 1; j <= 8; ++j) {
            f.coefficients[j] = kStart2[j - 1];
            f.errors[j] = kStart2[j - 1] / 10;
        }
        c.options |= kNonlinearFit;
        c.options &= ~kPointMarkers; // the data as a line, the fitted curve over it
        c.options6 = kLeastSquares | kModelFromText | kRepeatFit | kRegressionText;
        c.shapeValues[6] = 1;
        c.shapeValues[7] = 250;
        c.line4 = c.line2;
        c.line4.colour = {0, 0, 200, 0}; // the fitted curve in blue over the red data
        c.line4.width = 400;
        chart->valueBoxes[0].value1 |= 0x100000;
        updateCharts(frame, chart, nullptr, nullptr, 1);
        win::test::processPending();
    }

    void exportEps(QplWindow* frame, const std::string& path) {
        QplWindow* view = graphDocumentOf(frame)->viewWindow;
        const int dialogs =
            runWithFileDialogs([&] { sendWindowMessage(view, qplmsg::command, kExportCommand, 0); },
                               {[](QplForm* f) { formsteps::click(f, exportitem::ok); }, typeFileName(path)});
        EXPECT_EQ(dialogs, 2);
        win::test::processPending();
    }
};

TEST_F(NonlinearFitRoad, Gauss1FitsToTheCertifiedValuesAndExportsItsCurveAndTextToEps) {
    installMessageRecorder();
    clearShownMessages();
    QplWindow* frame = makeChart();
    ASSERT_NE(frame, nullptr);
    Chart* chart = onlyChart(frame);
    ASSERT_NE(chart, nullptr);
    const Picture plain = chartscenario::viewPicture(frame);
    clockState = ClockState{};
    analysis::setFitClockOps(&kScriptedClock);
    addFit(frame, chart);
    EXPECT_EQ(chart->stateFlags & chartstate::error, 0u);
    for (const ShownMessage& m : shownMessages()) ADD_FAILURE() << "message " << std::hex << m.id;
    const CurveFit& f = *chart->slots[1].fit;
    ASSERT_EQ(f.workWord, 1) << "the result is stored";
    for (int j = 1; j <= 8; ++j)
        EXPECT_LT(std::fabs(f.work1[j] - kCertified[j - 1]), 1e-6 * std::fabs(kCertified[j - 1])) << j;
    // The box showed the curve, the iterations and the merit.
    EXPECT_TRUE(clockState.boxSeen);
    EXPECT_EQ(clockState.curve, "1");
    EXPECT_FALSE(clockState.iterations.empty());
    EXPECT_GT(std::atof(clockState.iterations.c_str()), 0);
    EXPECT_GT(std::atof(clockState.merit.c_str()), 1000);
    EXPECT_TRUE(progressBoxWindows().empty()) << "the box is gone";
    const Picture fitted = chartscenario::viewPicture(frame);
    screenpicture::savePicture(fitted, std::string(QAVO_BINARY_DIR) + "/nonlinearfit_view.png");
    EXPECT_GT(screenpicture::pixelsDifferent(plain, fitted), 300) << "the fit shows";

    const std::string eps = (dir / "GAUSS1.EPS").string();
    exportEps(frame, eps);
    ASSERT_TRUE(std::ifstream(eps).good()) << eps;
    const std::string png = std::string(QAVO_BINARY_DIR) + "/nonlinearfit_eps.png";
    const chartscenario::CommandRun gs = chartscenario::runCommand(
        "gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=png16m -r72 -sOutputFile=" + png + " " + eps);
    EXPECT_EQ(gs.status, 0) << gs.output;
    EXPECT_EQ(gs.output, "") << "Ghostscript reported";
    const Picture rendered = screenpicture::loadPicture(png);
    ASSERT_GT(rendered.width, 0) << "Ghostscript rendered nothing";
    const std::string golden = std::string(QAVO_FIXTURES) + "/graph/nonlinearfit_eps.png";
    if (std::getenv("QAVO_UPDATE_GOLDEN")) screenpicture::savePicture(rendered, golden);
    const Picture expected = screenpicture::loadPicture(golden);
    EXPECT_FALSE(expected.pixels.empty()) << golden;
    EXPECT_LE(screenpicture::shareOff(rendered, expected, 0, 0), kTolerance);

    // Saved and opened again, the chart shows its drawing as it was saved;
    // the file keeps the fit's settings, not its result.
    const int dialogs = runWithFileDialogs(
        [&] { sendWindowMessage(frame, qplmsg::command, chartscenario::kSaveAsCommand, 0); }, {typeFileName("GAUSS1")});
    EXPECT_EQ(dialogs, 1);
    // A copy for trying the file in the program by hand.
    std::error_code ignored;
    std::filesystem::copy_file(dir / "GAUSS1.qgf", std::string(QAVO_BINARY_DIR) + "/nonlinearfit.qgf",
                               std::filesystem::copy_options::overwrite_existing, ignored);
    sendWindowMessage(frame, qplmsg::command, kCloseCommand, 0);
    win::test::processPending();
    ASSERT_EQ(chartscenario::countWindowsOf(chartscenario::isGraphFrame), 0);
    clockState = ClockState{};
    openThroughDialog("GAUSS1.QGF");
    QplWindow* again = chartscenario::lastWindow(chartscenario::isGraphFrame);
    ASSERT_NE(again, nullptr);
    Chart* reopened = onlyChart(again);
    ASSERT_NE(reopened, nullptr);
    win::test::processPending();
    EXPECT_EQ(clockState.looks, 0) << "nothing was fitted on opening";
    EXPECT_EQ(screenpicture::pixelsDifferent(chartscenario::viewPicture(again), fitted), 0);
    EXPECT_EQ(reopened->slots[1].fit->workWord, 0);
    EXPECT_STREQ(reopened->slots[1].curveText, kGauss1Model);
    EXPECT_EQ(reopened->slots[1].fit->coefficients[8], kStart2[7]);
    // Computed again, the reopened chart fits its curve anew from the data
    // it keeps (its columns still belong to their data link).
    clearShownMessages();
    updateCharts(graphDocumentOf(again)->viewWindow, reopened, nullptr, nullptr, 1);
    win::test::processPending();
    for (const ShownMessage& m : shownMessages()) ADD_FAILURE() << "message " << std::hex << m.id;
    EXPECT_EQ(reopened->stateFlags & chartstate::error, 0u);
    EXPECT_EQ(reopened->slots[1].fit->workWord, 1) << "the result is stored";
    EXPECT_LT(std::fabs(reopened->slots[1].fit->work1[1] - kCertified[0]), 1e-6 * std::fabs(kCertified[0]));
}

// Cancel in the box ends the fit: nothing is stored, no message box, and
// the curve is drawn as its data.
TEST_F(NonlinearFitRoad, CancelInTheProgressBoxEndsTheFitWithoutResultOrMessage) {
    installMessageRecorder();
    clearShownMessages();
    QplWindow* frame = makeChart();
    ASSERT_NE(frame, nullptr);
    Chart* chart = onlyChart(frame);
    ASSERT_NE(chart, nullptr);
    clockState = ClockState{};
    clockState.cancelAfterLooks = 6;
    analysis::setFitClockOps(&kScriptedClock);
    addFit(frame, chart);
    EXPECT_TRUE(clockState.clicked);
    EXPECT_TRUE(shownMessages().empty());
    EXPECT_EQ(chart->slots[1].fit->workWord, 0) << "nothing stored";
    EXPECT_EQ(chart->slots[1].options & kNonlinearFit, 0u) << "the fit is switched off";
    EXPECT_TRUE(progressBoxWindows().empty()) << "the box is gone";
    // A look at the clock per iteration and per update: the fit ended a few
    // updates after the click, far from its end.
    EXPECT_LT(clockState.looks, 40);
}

// A window that a pipe session owns shows no box; the fit runs to its end.
TEST_F(NonlinearFitRoad, AWindowOfAPipeSessionFitsWithoutABox) {
    installMessageRecorder();
    clearShownMessages();
    QplWindow* frame = makeChart();
    ASSERT_NE(frame, nullptr);
    Chart* chart = onlyChart(frame);
    ASSERT_NE(chart, nullptr);
    frame->ownerTag = 4;
    clockState = ClockState{};
    clockState.cancelAfterLooks = 1;
    analysis::setFitClockOps(&kScriptedClock);
    addFit(frame, chart);
    frame->ownerTag = 0;
    EXPECT_FALSE(clockState.boxSeen);
    EXPECT_EQ(chart->slots[1].fit->workWord, 1);
    EXPECT_TRUE(shownMessages().empty());
}

// The centres of a fit of two Gaussian peaks to Gauss1: one in the peak
// about 67.5 and one at about 179, none at the left end of the data.
bool bothPeaks(double a, double b) {
    const double low = std::min(a, b), high = std::max(a, b);
    return low > 40 && low < 80 && high > 170 && high < 190;
}

// Built-in model 2 (an offset and two Gaussian peaks) from start values all
// 1: with the estimate the fit finds Gauss1's two peaks; without it the
// same start values miss them. The start values stay the user's.
TEST_F(NonlinearFitRoad, ABuiltinModelFitsFromTheEstimateOfItsStartValues) {
    installMessageRecorder();
    clearShownMessages();
    QplWindow* frame = makeChart();
    ASSERT_NE(frame, nullptr);
    Chart* chart = onlyChart(frame);
    ASSERT_NE(chart, nullptr);
    addFit(frame, chart);
    ChartCurve& c = chart->slots[1];
    CurveFit& f = *c.fit;
    auto fitModelTwo = [&](uint32_t estimate) {
        setString(&c.curveText, "a+b*exp(-(((x-c)/d)^2))+e*exp(-(((x-f)/g)^2))");
        f.converged = 2;
        f.termCount = 7;
        // Both fits reach their minimum within 1000 iterations (the merits
        // within 0.02 % of those after 10000); beyond them the broad
        // Gaussian only slides its centre away along a flat valley.
        f.model = 1000;
        f.workWord = 0;
        for (int j = 1; j <= 10; ++j) f.coefficients[j] = 1.0, f.errors[j] = 0.01;
        c.options |= kNonlinearFit;
        c.options6 = kLeastSquares | kRepeatFit | kRegressionText | 0x40 | estimate;
        updateCharts(frame, chart, nullptr, nullptr, 1);
        win::test::processPending();
    };
    fitModelTwo(0x400);
    for (const ShownMessage& m : shownMessages()) ADD_FAILURE() << "message " << std::hex << m.id;
    ASSERT_EQ(f.workWord, 1) << "the result is stored";
    // Gauss1's peaks lie at 67.5 and 179 on a falling exponential whose
    // left end stands higher above the lowest bin than the second peak: the
    // estimate takes the two bins that rise above their neighbours, not that
    // end, and the fit finds both peaks (the first drawn a little towards
    // the exponential).
    EXPECT_TRUE(bothPeaks(f.work1[3], f.work1[6])) << f.work1[3] << " " << f.work1[6];
    EXPECT_EQ(f.coefficients[6], 1.0) << "the start values stay the user's";
    EXPECT_NE(f.errors[6], 0.01) << "the estimate's steps are kept";
    screenpicture::savePicture(chartscenario::viewPicture(frame),
                               std::string(QAVO_BINARY_DIR) + "/nonlinearfit_builtin_view.png");
    const double merit = f.work1[11];
    // Without the estimate: no fit, or a worse one.
    fitModelTwo(0);
    EXPECT_TRUE(f.workWord == 0 || f.work1[11] > 1.5 * merit) << f.work1[11] << " against " << merit;
}

// The fit chosen as a user does, with the object palette's Recalc box off
// as a new user finds it: the curve's Fit command opens the fit panel, which
// takes the nonlinear fit, the dialog built-in model 2 (two Gaussian peaks)
// with the estimate of its start values, and OK fits Gauss1 at once. The
// page shows the curve, the fitted line and the result text as the golden
// picture; one undo gives back the unfitted page pixel for pixel, and redo
// the fitted one.
TEST_F(NonlinearFitRoad, ThePanelAndTheDialogFitABuiltinModelAndUndoTakesItBack) {
    installMessageRecorder();
    clearShownMessages();
    QplWindow* frame = makeChart();
    ASSERT_NE(frame, nullptr);
    Chart* chart = onlyChart(frame);
    ASSERT_NE(chart, nullptr);
    graphDocumentOf(frame)->undoEnabled = 1;
    const int16_t wasImmediate = immediateRecalculation;
    immediateRecalculation = 0;
    const Picture plain = chartscenario::viewPicture(frame);
    namespace ni = nonlinearitem;
    auto click = [](int16_t item) { return [item](QplForm* f) { formsteps::click(f, item); }; };
    std::vector<std::function<void(QplForm*)>> steps{click(fititem::nonlinear),
                                                     click(fititem::writeText),
                                                     click(fititem::ok),
                                                     click(ni::builtin),
                                                     [](QplForm* f) { formsteps::clickEntry(f, ni::builtinList, 1); },
                                                     click(ni::estimate),
                                                     click(ni::ok)};
    GraphDocument* d = graphDocumentOf(frame);
    GraphElement* curvePart = findChartPartElement(d, chart, 22 /* curve 1 */);
    ASSERT_NE(curvePart, nullptr);
    const int32_t result = runScripted(std::move(steps), [&] {
        return static_cast<int16_t>(handleChartPartCommand(d, curvePart, static_cast<int32_t>(kCurveFitEntry)));
    });
    ASSERT_EQ(result, 1);
    win::test::processPending();
    for (const ShownMessage& m : shownMessages()) ADD_FAILURE() << "message " << std::hex << m.id;
    const ChartCurve& c = chart->slots[1];
    ASSERT_NE(c.fit, nullptr);
    EXPECT_EQ(c.fit->converged, 2) << "formulaNo";
    ASSERT_EQ(c.fit->workWord, 1) << "the fit ran and stored its result";
    EXPECT_TRUE(bothPeaks(c.fit->work1[3], c.fit->work1[6])) << c.fit->work1[3] << " " << c.fit->work1[6];
    // The graph window in front again, as after a click on it.
    win::setWindowPos(frame->frameHwnd, win::kHwndTop, 0, 0, 0, 0, win::swp::zorder | win::swp::activate);
    const Picture fitted = chartscenario::viewPicture(frame);
    screenpicture::savePicture(fitted, std::string(QAVO_BINARY_DIR) + "/nonlinearfit_dialog_view.png");
    const std::string golden = std::string(QAVO_FIXTURES) + "/graph/nonlinearfit_dialog_view.png";
    if (std::getenv("QAVO_UPDATE_GOLDEN")) screenpicture::savePicture(fitted, golden);
    const Picture expected = screenpicture::loadPicture(golden);
    EXPECT_FALSE(expected.pixels.empty()) << golden;
    EXPECT_LE(screenpicture::shareOff(fitted, expected, 0, 0), kTolerance);
    undoStep(frame);
    win::test::processPending();
    win::setWindowPos(frame->frameHwnd, win::kHwndTop, 0, 0, 0, 0, win::swp::zorder | win::swp::activate);
    const Picture undone = chartscenario::viewPicture(frame);
    screenpicture::savePicture(undone, std::string(QAVO_BINARY_DIR) + "/nonlinearfit_dialog_undone.png");
    screenpicture::savePicture(plain, std::string(QAVO_BINARY_DIR) + "/nonlinearfit_dialog_plain.png");
    EXPECT_EQ(screenpicture::pixelsDifferent(undone, plain), 0) << "undo";
    redoStep(frame);
    win::test::processPending();
    win::setWindowPos(frame->frameHwnd, win::kHwndTop, 0, 0, 0, 0, win::swp::zorder | win::swp::activate);
    const Picture redone = chartscenario::viewPicture(frame);
    screenpicture::savePicture(redone, std::string(QAVO_BINARY_DIR) + "/nonlinearfit_dialog_redone.png");
    EXPECT_LE(screenpicture::shareOff(redone, expected, 0, 0), kTolerance) << "redo";
    immediateRecalculation = wasImmediate;
    graphDocumentOf(frame)->undoEnabled = 0;
}

} // namespace

} // namespace nonlinearfitroad_test
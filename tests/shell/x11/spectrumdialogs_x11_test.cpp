// The option dialogs of FFT spectra, maximum-entropy spectra and
// periodograms and the area panel of a curve (with a computed area) in the
// started program shown by the x11 presenter: each as the X server shows it
// matches its golden picture, and a click on Cancel or Close sent to the X
// server ends it with the chart unchanged.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "chart/dialogs/curveareapanel.h"
#include "chart/dialogs/curvefilterdialog.h"
#include "chart/dialogs/spectrumoptions.h"
#include "chart/layout/chartnames.h"
#include "chart/model/chart.h"
#include "chart/model/chartdefaults.h"
#include "chart/model/chartrecalc.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"
#include "framework/windows/notebookpages.h"
#include "tests/table/window/formsteps.h"

// Last: Xlib defines macros that clash with names above.
#include "tests/shell/x11/chartscenario_x11.h"
#include "tests/shell/x11/formscript_x11.h"
#include "tests/shell/x11/xserverinput.h"
#include "tests/support/x11_picture.h"
#include <X11/extensions/XTest.h>

namespace spectrumdialogs_x11_test {
namespace {

// Both tests follow one path: the fixture builds a small chart in memory, a list of steps is
// handed to runFormScript together with a call that opens a dialog, and the steps click and grab
// pictures while that dialog is open. The pictures come back through pointers given to the grab
// steps, and are compared with golden files only after the dialog has ended. The answer of the
// dialog, the count of steps left and the filter flags are then checked as well, so a dialog that
// closes too early or keeps a change also fails.
constexpr double kTolerance = 0.001;
// The id by which the dialogs are told which curve to use; it is not an index, and the same
// curve's data is reached as chart->slots[1].
constexpr int16_t kCurve1 = 22;

// "fft" gives .../chart/spectrumdialog_x11_fft.png, the same file name the tests use when they
// save the fresh picture under QAVO_BINARY_DIR.
std::string goldenOf(const std::string& name) {
    return std::string(QAVO_FIXTURES) + "/chart/spectrumdialog_x11_" + name + ".png";
}

class SpectrumDialogsX11 : public ChartScenarioX11 {
protected:
    Chart* chart = nullptr;

    // A chart of eight rows: X 0, 0.5, ... 3.5 (axis 1), Y a triangle (axis
    // 4), curve 1 of them.
    void SetUp() override {
        ChartScenarioX11::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here; chart then stays null and TearDown skips freeing it.
        if (HasFatalFailure()) return;
        chart = static_cast<Chart*>(allocMem(sizeof(Chart)));
        ASSERT_NE(chart, nullptr);
        initChart(chart);
        ChartDataStore& store = chart->dataStore;
        store.rows = 8;
        store.columns = 2;
        // One row and one column more than the data, because values are stored from index 1: rows
        // 1 to 8, columns 1 and 2.
        store.cells = static_cast<double**>(allocMatrix(9, 3, sizeof(double)));
        store.cells[0][1] = 2;
        store.cells[0][2] = 1;
        for (int r = 1; r <= 8; ++r) {
            store.cells[r][1] = (r - 1) * 0.5;
            // Y rises from 0.5 in row 1 to 3.5 in rows 4 and 5 and falls back to 0.5 in row 8.
            store.cells[r][2] = 4 - std::fabs(r - 4.5);
        }
        chart->curveCount = 1;
        ChartCurve& c = chart->slots[1];
        c.xColumn = 1;
        c.yColumn = 2;
        c.xAxis = 1;
        c.yAxis = 4;
        c.workValue = 8;              // the points of its last computation
        // Axis numbers count from 1 but the array from 0, so axis 1 is axes[0]; its end, 3.5, is
        // the X of row 8, (8 - 1) * 0.5.
        chart->axes[0].values[0] = 0; // the data range of the X axis
        chart->axes[0].values[1] = 3.5;
        // The spectrum cases open their dialogs on the template curve, so these settings go there
        // and not to curve 1.
        setMemOrder(&chart->templateCurve, 6);
        setMemSteps(&chart->templateCurve, 200);
    }
    void TearDown() override {
        // The chart belongs to the fixture and is released before the base class takes down what
        // it set up.
        if (chart) freeChartParts(nullptr, chart, chartparts::unplaced);
        ChartScenarioX11::TearDown();
    }

    void sendClick(win::Point at) { x11test::sendClicks(x, qavo, at, 1); }

    // Runs the dialog: `before` clicks, then its picture once the X server
    // shows it as the desktop draws it, then a click on `close`.
    screenpicture::Picture shotOf(std::vector<int16_t> before, int16_t close, const std::function<int16_t()>& dialog,
                                  int16_t* result) {
        screenpicture::Picture shot;
        std::vector<x11test::FormStep> steps;
        for (int16_t item : before)
            steps.push_back([this, item](QplForm* form) {
                // The click travels through the X server, so events are pumped for a while
                // afterwards to let it arrive before the next step runs.
                sendClick(itemCentre(form, item));
                x11test::pumpFor(std::chrono::milliseconds(100));
                return true;
            });
        steps.push_back(x11test::grabFormStep(x, qavo, &shot));
        steps.push_back([this, close](QplForm* form) {
            sendClick(itemCentre(form, close));
            return true;
        });
        // Counts the steps that had not run when the dialog ended; anything but 0 means it closed
        // before the script was through.
        size_t left = 0;
        *result = x11test::runFormScript(std::move(steps), dialog, &left);
        EXPECT_EQ(left, 0u) << "the dialog ran its script";
        return shot;
    }
};

} // namespace

TEST_F(SpectrumDialogsX11, EveryDialogMatchesItsGoldenPicture) {
    struct Case {
        const char* name;
        std::vector<int16_t> before;
        int16_t close;
        std::function<int16_t(Chart*)> dialog;
        // The expected answer differs: 0 for the three dialogs ended by Cancel, 1 for the area
        // panel ended by Close.
        int16_t result;
    };
    const Case cases[] = {
        {"fft",
         {},
         fftspectrumitem::cancel,
         [](Chart* c) { return editFftSpectrumOptions(c, nullptr, &c->templateCurve); },
         0},
        {"mem",
         {},
         memspectrumitem::cancel,
         [](Chart* c) { return editMemSpectrumOptions(c, nullptr, &c->templateCurve); },
         0},
        {"lomb", {}, lombitem::cancel, [](Chart* c) { return editLombOptions(c, nullptr, &c->templateCurve); }, 0},
        {"area",
         {curveareaitem::compute},
         curveareaitem::close,
         [](Chart* c) { return showCurveArea(nullptr, c, kCurve1); },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t options = chart->templateCurve.filterFlags;
        int16_t result = -1;
        const screenpicture::Picture shot = shotOf(
            c.before, c.close, [&] { return c.dialog(chart); }, &result);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(chart->templateCurve.filterFlags, options);
        // Checked before saving, so that an update run cannot replace a golden picture with an
        // empty one.
        ASSERT_FALSE(shot.pixels.empty());
        screenpicture::savePicture(shot, std::string(QAVO_BINARY_DIR) + "/spectrumdialog_x11_" + c.name + ".png");
        // With the variable set, the golden file is rewritten first and then read back, so the
        // comparison below is of the picture with itself.
        if (std::getenv("QAVO_UPDATE_GOLDEN")) screenpicture::savePicture(shot, goldenOf(c.name));
        const screenpicture::Picture golden = screenpicture::loadPicture(goldenOf(c.name));
        ASSERT_FALSE(golden.pixels.empty()) << goldenOf(c.name);
        EXPECT_LE(screenpicture::shareOff(shot, golden, 0, 0), kTolerance);
        // The counterpart of the check above: with 1 as third argument the same two pictures must
        // exceed the tolerance, which a comparison that accepts everything would not.
        EXPECT_GT(screenpicture::shareOff(shot, golden, 1, 0), kTolerance);
    }
}

// The four pages of a curve's Fourier filter, the low pass switched on.
TEST_F(SpectrumDialogsX11, EveryFilterPageMatchesItsGoldenPicture) {
    // Indexed by page number, so the order must be that of the notebook's pages.
    const char* const names[] = {"filter_units", "filter_edges", "filter_passbands", "filter_stopbands"};
    screenpicture::Picture shots[4];
    std::vector<x11test::FormStep> steps;
    steps.push_back([this](QplForm*) {
        // The edges page has to be in front before its low pass item can be clicked; the loop
        // below then starts again from page 0.
        turnNotebookPage(getCurveFilterBook(), filterbookitem::notebook, filterpage::edges);
        x11test::pumpFor(std::chrono::milliseconds(100));
        sendClick(itemCentre(getCurveFilterPage(filterpage::edges), filteredgeitem::lowPass));
        x11test::pumpFor(std::chrono::milliseconds(100));
        return true;
    });
    // Two steps for each page, a turn and a grab; page is captured by value because the steps run
    // after the loop has ended.
    for (int16_t page = 0; page < 4; ++page) {
        steps.push_back([page](QplForm*) {
            turnNotebookPage(getCurveFilterBook(), filterbookitem::notebook, page);
            x11test::pumpFor(std::chrono::milliseconds(100));
            return true;
        });
        steps.push_back(x11test::grabFormStep(x, qavo, &shots[page]));
    }
    steps.push_back([this](QplForm*) {
        sendClick(itemCentre(getCurveFilterBook(), filterbookitem::cancel));
        return true;
    });
    size_t left = 0;
    const uint32_t options = chart->slots[1].filterFlags;
    EXPECT_EQ(x11test::runFormScript(
                  std::move(steps), [&] { return editCurveFilter(nullptr, chart, kCurve1); }, &left),
              0);
    EXPECT_EQ(left, 0u) << "the dialog ran its script";
    EXPECT_EQ(chart->slots[1].filterFlags, options) << "Cancel keeps the curve's filter";
    // A filter here would mean that the low pass switched on in the first step had reached the
    // curve in spite of Cancel.
    EXPECT_EQ(chart->slots[1].filter, nullptr);
    for (int page = 0; page < 4; ++page) {
        SCOPED_TRACE(names[page]);
        const screenpicture::Picture& shot = shots[page];
        ASSERT_FALSE(shot.pixels.empty());
        screenpicture::savePicture(shot, std::string(QAVO_BINARY_DIR) + "/spectrumdialog_x11_" + names[page] + ".png");
        if (std::getenv("QAVO_UPDATE_GOLDEN")) screenpicture::savePicture(shot, goldenOf(names[page]));
        const screenpicture::Picture golden = screenpicture::loadPicture(goldenOf(names[page]));
        ASSERT_FALSE(golden.pixels.empty()) << goldenOf(names[page]);
        EXPECT_LE(screenpicture::shareOff(shot, golden, 0, 0), kTolerance);
        // Page 0 has no predecessor; pages 1 to 3 must each differ from the one before, which
        // catches a turn that did not happen even while the golden files are being rewritten.
        if (page > 0) {
            EXPECT_GT(screenpicture::shareOff(shot, shots[page - 1], 0, 0), kTolerance) << "a page of its own";
        }
    }
}

} // namespace spectrumdialogs_x11_test

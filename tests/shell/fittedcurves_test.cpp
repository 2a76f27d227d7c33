// A line chart whose curves carry a cubic regression with its result text,
// a linear prediction and an Akima curve, made from a table file in the
// started program on the headless presenter: exported to EPS, which
// Ghostscript renders as the golden picture; saved as a graph file and
// opened again, it computes the same picture.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "chartscenario.h"
#include "chart/layout/chartnames.h"
#include "chart/model/chart.h"
#include "chart/model/chartrecalc.h"
#include "graph/model/graphdocument.h"
#include "io/graphics/exportdialog.h"
#include "table/columnroles.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tablefile.h"
#include "tests/support/filedialogscript.h"
#include "tests/support/messagebox_double.h"
#include "tests/table/window/formsteps.h"

namespace fittedcurves_test {

namespace {

using chartscenario::ChartScenario;
using screenpicture::Picture;

// Sent to the view window inside the frame, while kCloseCommand below goes to the frame itself.
constexpr int16_t kExportCommand = 32; // graph window: Export
constexpr int16_t kCloseCommand = 26;
// Upper bound for shareOff between the Ghostscript picture and the golden one, the bound itself
// still passing. The reopened chart gets no such allowance: its picture must match pixel for
// pixel.
constexpr double kTolerance = 0.001;
// ChartCurve::options: the analyses; options6: the fit.
constexpr uint32_t kPolynomialFit = 0x40000;
constexpr uint32_t kAkima = 0x4000000;
constexpr uint32_t kPrediction = 0x8000000;
constexpr uint32_t kSvdFit = 0x80;
constexpr uint32_t kRegressionText = 0x2000;

double valueAt(int32_t line, int32_t column) {
    switch (column) {
        case 1: return line;
        case 2: return 0.05 * line * line * line - 0.9 * line * line + 4 * line + std::sin(2.0 * line);
        case 3: return 10 + 4 * std::sin(0.8 * line) + 0.3 * line;
        default: return 6 + 3 * std::cos(0.7 * line) + (line % 3);
    }
}

class FittedCurves : public ChartScenario {
protected:
    // The table of X and three Y columns, opened and charted as lines.
    QplWindow* makeChart() {
        const std::string path = (dir / "KURVEN.QTF").string();
        TableDocument* doc = newTableDocument();
        // The function returns a pointer, so the ASSERT macros, which return nothing, can't be
        // used here. Each check is an EXPECT followed by a null return, and the test asserts on
        // the result.
        EXPECT_NE(doc, nullptr);
        if (!doc) return nullptr;
        const char* titles[] = {"Zeit", "Kubisch", "Reihe", "Akima"};
        for (int32_t column = 1; column <= 4; ++column) {
            // Row 0 holds the titles and the values start at row 1. Columns count from 1, hence
            // the shift into the array.
            setCellText(doc, 0, column, titles[column - 1], 0);
            for (int32_t line = 1; line <= chartscenario::kLines; ++line) {
                char text[32];
                std::snprintf(text, sizeof text, "%.4f", valueAt(line, column));
                setCellText(doc, line, column, text, 0);
            }
            // Role 2 marks the X column, role 1 the three Y columns.
            setColumnRole(doc, column, static_cast<int16_t>(column == 1 ? 2 : 1), 0);
        }
        EXPECT_EQ(writeTableFile(doc, path.c_str()), 1);
        // The document built here only serves to write the file. The table that gets charted is
        // the one the program reads back through its open dialog.
        deleteTableDocument(doc);
        openThroughDialog("KURVEN.QTF");
        QplWindow* table = chartscenario::lastWindow(chartscenario::isTableWindow);
        EXPECT_NE(table, nullptr);
        if (!table) return nullptr;
        // The window widened, as the user drags its border, until the
        // fourth column's title shows.
        const Rect last = cellRect(table, 0, 4);
        // Widens only when the right edge of column 4 lies outside the client area: with x 300, w
        // 80 and a client width of 350, 380 is too far and the new width is 388.
        if (last.x + last.w > table->client.w) {
            Rect wider = table->client;
            wider.w = static_cast<decltype(wider.w)>(last.x + last.w + 8);
            setWindowRect(table, &wider);
            win::test::processPending();
        }
        selectColumns(table, 4);
        EXPECT_EQ(tableDocumentOf(table)->selColumn2, 4);
        sendWindowMessage(table, qplmsg::command, chartscenario::kLineChartCommand, 0);
        win::test::processPending();
        return chartscenario::lastWindow(chartscenario::isGraphFrame);
    }

    // Gives null for a frame without a document and for any number of charts other than one, so
    // the caller's assert covers both.
    static Chart* onlyChart(QplWindow* frame) {
        GraphDocument* d = graphDocumentOf(frame);
        return d && d->charts.count == 1 ? static_cast<Chart*>(getArrayPtr(&d->charts, 0)) : nullptr;
    }

    // The analyses as the curve panels set them: a cubic regression with
    // its text, a prediction from x = 8 on, an Akima curve; recomputed.
    static void addAnalyses(QplWindow* frame, Chart* chart) {
        // Slots 1 to 3 carry the curves of table columns 2 to 4; slot 0 is left alone.
        ChartCurve& cubic = chart->slots[1];
        cubic.options |= kPolynomialFit;
        cubic.curveMode = 3;
        // options6 is replaced as a whole, here with 0x2080, whereas options only gains bits and
        // keeps those the chart was created with.
        cubic.options6 = kSvdFit | kRegressionText;
        ChartCurve& series = chart->slots[2];
        series.options |= kPrediction;
        setMemOrder(&series, 4);
        series.shapeValues[11] = 12; // the prediction's end
        ChartCurve& akima = chart->slots[3];
        akima.options |= kAkima;
        for (ChartCurve* c : {&cubic, &series, &akima}) {
            c->shapeValues[6] = 1;
            // Together with the 1 above, this is the range each analysis works on: 1 to 12 for the
            // regression and the Akima curve, 1 to 8 for the series, whose prediction then runs on
            // to 12.
            c->shapeValues[7] = c == &series ? 8 : 12;
            c->line4 = c->line2;
        }
        // The legend shows the fit results beside it, as its dialog sets.
        chart->valueBoxes[0].value1 |= 0x100000;
        updateCharts(frame, chart, nullptr, nullptr, 1);
        win::test::processPending();
    }

    void exportEps(QplWindow* frame, const std::string& path) {
        QplWindow* view = graphDocumentOf(frame)->viewWindow;
        // The steps answer the dialogs in order: OK in the export dialog with its settings
        // untouched, then the file name. A count other than 2 means a dialog was missing or an
        // extra one came up.
        const int dialogs =
            runWithFileDialogs([&] { sendWindowMessage(view, qplmsg::command, kExportCommand, 0); },
                               {[](QplForm* f) { formsteps::click(f, exportitem::ok); }, typeFileName(path)});
        EXPECT_EQ(dialogs, 2);
        win::test::processPending();
    }
};

TEST_F(FittedCurves, RegressionPredictionAndAkimaExportToEpsAndComeBackFromTheGraphFile) {
    // Installed before the chart is made, so that messages from building, charting and computing
    // are all in the list checked below.
    installMessageRecorder();
    clearShownMessages();
    QplWindow* frame = makeChart();
    ASSERT_NE(frame, nullptr);
    Chart* chart = onlyChart(frame);
    ASSERT_NE(chart, nullptr);
    // Must be taken before the analyses are added, as it is the baseline that shows they changed
    // the view.
    const Picture plain = chartscenario::viewPicture(frame);
    addAnalyses(frame, chart);
    EXPECT_EQ(chart->stateFlags & chartstate::error, 0u);
    EXPECT_EQ(chart->slots[1].curveMode, 3) << "the regression stays on";
    EXPECT_EQ(getMemOrder(&chart->slots[2]), 4);
    EXPECT_NE(chart->slots[1].legendSymbolWord & 0x1, 0u) << "the regression was drawn";
    EXPECT_NE(chart->slots[2].legendSymbolWord & 0x8000000, 0u) << "the prediction was drawn";
    const Picture fitted = chartscenario::viewPicture(frame);
    screenpicture::savePicture(fitted, std::string(QAVO_BINARY_DIR) + "/fittedcurves_view.png");
    EXPECT_GT(screenpicture::pixelsDifferent(plain, fitted), 500) << "the analyses show";
    for (const ShownMessage& m : shownMessages()) ADD_FAILURE() << "message " << std::hex << m.id;

    const std::string eps = (dir / "KURVEN.EPS").string();
    exportEps(frame, eps);
    ASSERT_TRUE(std::ifstream(eps).good()) << eps;
    const std::string png = std::string(QAVO_BINARY_DIR) + "/fittedcurves_eps.png";
    // -dEPSCrop cuts the page to the bounding box and -r72 maps one point to one pixel, so the
    // picture's size follows the EPS. -q keeps the banner out, which lets the check below demand
    // empty output.
    const chartscenario::CommandRun gs = chartscenario::runCommand(
        "gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=png16m -r72 -sOutputFile=" + png + " " + eps);
    EXPECT_EQ(gs.status, 0) << gs.output;
    EXPECT_EQ(gs.output, "") << "Ghostscript reported";
    const Picture rendered = screenpicture::loadPicture(png);
    ASSERT_GT(rendered.width, 0) << "Ghostscript rendered nothing";
    const std::string golden = std::string(QAVO_FIXTURES) + "/graph/fittedcurves_eps.png";
    // With the variable set, the golden file is overwritten before it is loaded, so the comparison
    // then runs against the picture just rendered.
    if (std::getenv("QAVO_UPDATE_GOLDEN")) screenpicture::savePicture(rendered, golden);
    const Picture expected = screenpicture::loadPicture(golden);
    EXPECT_FALSE(expected.pixels.empty()) << golden;
    EXPECT_LE(screenpicture::shareOff(rendered, expected, 0, 0), kTolerance);

    // The name is typed without an extension; the copy below relies on the program adding .qgf in
    // lower case.
    const int dialogs = runWithFileDialogs(
        [&] { sendWindowMessage(frame, qplmsg::command, chartscenario::kSaveAsCommand, 0); }, {typeFileName("KURVEN")});
    EXPECT_EQ(dialogs, 1);
    // A copy for trying the file in the program by hand.
    std::error_code ignored;
    // The error code overload doesn't throw, so a failed copy leaves the test's result alone.
    std::filesystem::copy_file(dir / "KURVEN.qgf", std::string(QAVO_BINARY_DIR) + "/fittedcurves.qgf",
                               std::filesystem::copy_options::overwrite_existing, ignored);
    sendWindowMessage(frame, qplmsg::command, kCloseCommand, 0);
    win::test::processPending();
    // With no graph window left, the one found after opening can only come from the file. The
    // earlier frame and chart pointers must not be used from here on.
    ASSERT_EQ(chartscenario::countWindowsOf(chartscenario::isGraphFrame), 0);
    openThroughDialog("KURVEN.QGF");
    QplWindow* again = chartscenario::lastWindow(chartscenario::isGraphFrame);
    ASSERT_NE(again, nullptr);
    Chart* reopened = onlyChart(again);
    ASSERT_NE(reopened, nullptr);
    win::test::processPending();
    // No analysis is set and no update is called after opening, so the curves and the result text
    // must come from what the file holds.
    const Picture computedAgain = chartscenario::viewPicture(again);
    screenpicture::savePicture(computedAgain, std::string(QAVO_BINARY_DIR) + "/fittedcurves_view_reopened.png");
    EXPECT_EQ(screenpicture::pixelsDifferent(computedAgain, fitted), 0)
        << "the reopened chart computes the same picture";
}

} // namespace

} // namespace fittedcurves_test

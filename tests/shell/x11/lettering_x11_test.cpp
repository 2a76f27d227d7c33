// The lettering dialogs of a chart as the X server shows them: the value
// labels, the titles, both pages of the legend and the two number forms,
// each opened on a line chart in the started program on the x11 presenter,
// match their golden pictures, and Esc sent to the X server ends each of
// them as Cancel does.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "chart/dialogs/legenddialog.h"
#include "chart/dialogs/numberforms.h"
#include "chart/dialogs/titledialog.h"
#include "chart/dialogs/valuelabeldialog.h"
#include "chart/layout/numbertext.h"
#include "chart/model/chartdefaults.h"
#include "chart/model/labelformat.h"
#include "framework/windows/notebookpages.h"
#include "framework/windows/undolist.h"
#include "platform/win/system.h"

// Last: Xlib defines macros that clash with names above.
#include "tests/shell/x11/chartscenario_x11.h"
#include "tests/shell/x11/formscript_x11.h"
#include "tests/shell/x11/xserverinput.h"
#include "tests/support/x11_picture.h"
#include <X11/keysym.h>

namespace {

constexpr double kTolerance = 0.001;
constexpr int16_t kFirstCurve = 22;

class LetteringX11 : public ChartScenarioX11 {
protected:
    x11test::FormStep grab(screenpicture::Picture* shot) { return x11test::grabFormStep(x, qavo, shot); }
    x11test::FormStep escape() {
        return [this](QplForm*) {
            x11test::sendKey(x, XK_Escape);
            return true;
        };
    }
    // The dialog `open` runs, grabbed at `grabs` (each a step that grabs
    // into its picture, with steps between them), then ended by Esc; the
    // dialog's answer.
    template <typename Open>
    int32_t run(std::vector<x11test::FormStep> steps, Open open) {
        steps.push_back(escape());
        size_t left = 0;
        const auto result = x11test::runFormScript(std::move(steps), open, &left);
        EXPECT_EQ(left, 0u) << "steps left when the dialog ended";
        return result;
    }
    static void checkGolden(const screenpicture::Picture& shot, const std::string& name) {
        SCOPED_TRACE(name);
        const std::string file = "lettering_x11_" + name + ".png";
        screenpicture::savePicture(shot, std::string(QAVO_BINARY_DIR) + "/" + file);
        const std::string golden = std::string(QAVO_FIXTURES) + "/chart/" + file;
        if (std::getenv("QAVO_UPDATE_GOLDEN")) screenpicture::savePicture(shot, golden);
        const screenpicture::Picture expected = screenpicture::loadPicture(golden);
        ASSERT_FALSE(expected.pixels.empty()) << golden;
        EXPECT_LE(screenpicture::shareOff(shot, expected, 0, 0), kTolerance);
    }
};

} // namespace

TEST_F(LetteringX11, EachDialogOnTheXServerMatchesItsGoldenPicture) {
    QplWindow* frame = makeLineChartFromTableFile();
    ASSERT_NE(frame, nullptr);
    GraphDocument* d = graphDocumentOf(frame);
    ASSERT_EQ(d->charts.count, 1);
    auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
    const int32_t undoSteps = frame->undoList.count;

    screenpicture::Picture labels, titles, legendBox, legendPlace, shortForm, longForm;
    run({grab(&labels)}, [&] { return editValueLabels(frame, chart, kFirstCurve); });
    checkGolden(labels, "valuelabels");
    run({grab(&titles)}, [&] { return editChartTitles(frame, chart, 0); });
    checkGolden(titles, "titles");
    run({grab(&legendBox),
         [](QplForm*) {
             turnNotebookPage(getLegendDialogForm(), legendbookitem::notebook, 1);
             return true;
         },
         grab(&legendPlace)},
        [&] { return editChartLettering(frame, chart); });
    checkGolden(legendBox, "legend_0");
    checkGolden(legendPlace, "legend_1");
    EXPECT_GT(screenpicture::shareOff(legendBox, legendPlace, 0, 0), kTolerance) << "the page turned";
    EXPECT_EQ(frame->undoList.count, undoSteps) << "Esc recorded nothing";

    ShortNumberFormat format{};
    format.decimals = 3;
    format.exponentLimit = 6;
    format.decimalChar[0] = '.';
    EXPECT_EQ(run({grab(&shortForm)}, [&] { return editShortNumberFormat(&format); }), 0) << "Esc cancels";
    checkGolden(shortForm, "shortform");
    NumberLabelFormat style{};
    ASSERT_EQ(initLabelFormat(&style), 1);
    style.decimals = 2;
    EXPECT_EQ(run({grab(&longForm)}, [&] { return editChartTextStyle(&style); }), 0) << "Esc cancels";
    freeTextStyle(&style);
    checkGolden(longForm, "longform");
}

// The settings of surface and table charts as the X server shows them: each
// page of the two surface notebooks, the surface grid page and the table
// chart page, opened in the started program on the x11 presenter, match
// their golden pictures, and Esc sent to the X server ends them as Cancel
// does.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "chart/dialogs/settingsfields.h"
#include "chart/dialogs/settingsselector.h"
#include "chart/dialogs/surfacenotebook.h"
#include "framework/windows/notebookpages.h"
#include "framework/windows/undolist.h"
#include "platform/win/system.h"
#include "platform/win/timer.h"
#include "tests/views/dialog_fixture.h"

// Last: Xlib defines macros that clash with names above.
#include "tests/shell/x11/chartscenario_x11.h"
#include "tests/shell/x11/formscript_x11.h"
#include "tests/shell/x11/xserverinput.h"
#include "tests/support/x11_picture.h"
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

constexpr double kTolerance = 0.001;
constexpr int16_t kFirstCurve = 22;

// What the golden picture shows: the chart's settings, and the notebook
// page turned to (-1: a page of its own).
struct Shown {
    const char* name;
    uint32_t family, curveState, kindFlags;
    int16_t notebookPage;
};

class SurfacePagesX11 : public ChartScenarioX11 {
protected:
    // Opens the settings of curve 1, turns a notebook to the page, takes
    // the X server's picture once it shows what the desktop shows, then
    // Esc through the X server. The dialog's answer.
    int16_t grabShown(QplWindow* frame, Chart* chart, int16_t page, screenpicture::Picture* shot) {
        std::vector<x11test::FormStep> steps;
        steps.push_back([page](QplForm*) {
            if (page >= 0) turnNotebookPage(getSurfaceNotebookForm(), surfacebookitem::notebook, page);
            return true;
        });
        steps.push_back([this, shot, tries = 0](QplForm* f) mutable {
            win::test::processPending();
            QplForm* book = getSurfaceNotebookForm();
            const win::Hwnd frameOfDialog = book ? book->frame : f->frame;
            const win::Bounds r = win::windowRect(frameOfDialog);
            const int32_t w = r.right - r.left, h = r.top - r.bottom;
            *shot = x11test::grabbedWindow(x, qavo, frameOfDialog, w, h);
            const screenpicture::Picture drawn = screenpicture::clientPicture(frameOfDialog, w, h);
            if (screenpicture::pixelsDifferent(*shot, drawn) == 0 || ++tries > 150) {
                QplForm* shown = book ? book : f;
                EXPECT_EQ(formlayout::findLayoutFaults(shown), "")
                    << shown->resourceName << " " << shown->templateIndex;
                return true;
            }
            x11test::pumpFor(std::chrono::milliseconds(50));
            return false;
        });
        steps.push_back([this](QplForm*) {
            x11test::sendKey(x, XK_Escape);
            return true;
        });
        size_t left = 0;
        const int16_t result = x11test::runFormScript(
            std::move(steps), [&] { return editChartSettings(frame, chart, kFirstCurve); }, &left);
        EXPECT_EQ(left, 0u) << "steps left when the dialog ended";
        return result;
    }
};

} // namespace

TEST_F(SurfacePagesX11, EachSurfaceAndTablePageOnTheXServerMatchesItsGoldenPicture) {
    QplWindow* frame = makeLineChartFromTableFile();
    ASSERT_NE(frame, nullptr);
    GraphDocument* d = graphDocumentOf(frame);
    ASSERT_EQ(d->charts.count, 1);
    auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
    namespace b = settingsbit;
    const Shown shown[] = {
        {"levels", b::surfaceFamily, 0, 0, 0},
        {"surfaceoptions", b::surfaceFamily, 0, 0, 1},
        {"chartswitches", b::surfaceFamily, 0, b::surfaceGridPage, 1},
        {"objectswitches", b::objectFamily, 0, b::templateOnly, 1},
        {"surfacegrid", b::surfaceFamily, b::surfaceGridFamily, b::surfaceGridPage, -1},
        {"tablechart", 0, 0, b::tablePage, -1},
    };
    const int32_t undoSteps = frame->undoList.count;
    for (const Shown& s : shown) {
        SCOPED_TRACE(s.name);
        for (ChartCurve* c : {&chart->templateCurve, &chart->slots[1], &chart->slots[2]})
            c->options5 = (c->options5 & ~(b::familyMask | b::surfaceGridFamily)) | s.family | s.curveState;
        chart->kindFlags = s.kindFlags;
        screenpicture::Picture shot;
        EXPECT_EQ(grabShown(frame, chart, s.notebookPage, &shot), 0) << "Esc ends the dialog";
        const std::string name = std::string("surfacepage_x11_") + s.name + ".png";
        screenpicture::savePicture(shot, std::string(QAVO_BINARY_DIR) + "/" + name);
        const std::string golden = std::string(QAVO_FIXTURES) + "/chart/" + name;
        if (std::getenv("QAVO_UPDATE_GOLDEN")) screenpicture::savePicture(shot, golden);
        const screenpicture::Picture expected = screenpicture::loadPicture(golden);
        ASSERT_FALSE(expected.pixels.empty()) << golden;
        EXPECT_LE(screenpicture::shareOff(shot, expected, 0, 0), kTolerance);
    }
    EXPECT_EQ(frame->undoList.count, undoSteps) << "Esc recorded nothing";
}

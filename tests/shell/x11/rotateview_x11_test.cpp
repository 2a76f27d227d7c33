// The 3-D view dialog as the X server shows it: opened by the chart part's
// menu command in the started program on the x11 presenter, its light
// handle dragged by XTest; the preview the X server shows after the drag
// matches its golden picture, and Esc leaves the chart as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "chart/dialogs/rotateviewdialog.h"
#include "chart/layout/scene3dview.h"
#include "chart/layout/scene3dwork.h"
#include "chart/model/chartcomputeops.h"
#include "chart/model/chartpartcommands.h"
#include "chart/model/chartpartids.h"
#include "framework/windows/undolist.h"
#include "platform/win/system.h"
#include "platform/win/timer.h"
#include "resources/stringids.h"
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

class RotateViewX11 : public ChartScenarioX11 {
protected:
    // Button 1 pressed at one desktop point, moved in steps and released at
    // another, through the X server.
    void sendDrag(win::Point from, win::Point to) {
        const int32_t height = win::querySysValue(win::SysValue::screenHeight);
        auto root = [&](win::Point p, int* rx, int* ry) {
            ::Window child = 0;
            XTranslateCoordinates(x, qavo, DefaultRootWindow(x), p.x, height - 1 - p.y, rx, ry, &child);
        };
        int rx = 0, ry = 0;
        root(from, &rx, &ry);
        XTestFakeMotionEvent(x, -1, rx, ry, 0);
        XTestFakeButtonEvent(x, 1, True, 0);
        for (int k = 1; k <= 4; ++k) {
            root({from.x + (to.x - from.x) * k / 4, from.y + (to.y - from.y) * k / 4}, &rx, &ry);
            XTestFakeMotionEvent(x, -1, rx, ry, 0);
        }
        XTestFakeButtonEvent(x, 1, False, 0);
        XSync(x, False);
    }

    // The preview as the X server shows it, once it shows what the desktop
    // shows; false while it does not yet.
    bool grabPreview(QplForm* f, screenpicture::Picture* shot, int* tries) {
        win::test::processPending();
        const win::Hwnd item = formItemWindow(f, rotateitem::preview);
        const win::Bounds r = win::windowRect(item);
        *shot = x11test::grabbedWindow(x, qavo, item, r.right, r.top);
        const screenpicture::Picture drawn = screenpicture::clientPicture(item, r.right, r.top);
        if (screenpicture::pixelsDifferent(*shot, drawn) == 0 || ++*tries > 150) return true;
        x11test::pumpFor(std::chrono::milliseconds(50));
        return false;
    }
};

} // namespace

TEST_F(RotateViewX11, TheLightHandleDraggedThroughTheXServer) {
    QplWindow* frame = makeLineChartFromTableFile();
    ASSERT_NE(frame, nullptr);
    GraphDocument* d = graphDocumentOf(frame);
    ASSERT_EQ(d->charts.count, 1);
    auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
    // A shaded 3-D view of a box 8 x 6 x 3 cm.
    chart->kindFlags |= scenekind::view3D;
    getSceneWork(chart)->savedExtent = ExtentBox{0, 0, 0, 80000, 60000, 30000};
    ChartView& v = chart->view;
    v.angles[0] = 15 * std::acos(-1.0) / 180;
    v.angles[1] = -30 * std::acos(-1.0) / 180;
    shadingPercent(v) = 50;
    lightPosition(v)[0] = lightPosition(v)[1] = 0;
    lightPosition(v)[2] = 100 * 10000.0;
    GraphElement* part = findChartPartElement(d, chart, partid::wholeChart);
    ASSERT_NE(part, nullptr);
    const int32_t undoSteps = frame->undoList.count;

    std::vector<x11test::FormStep> steps;
    screenpicture::Picture shot;
    int tries = 0;
    bool dragged = false;
    steps.push_back([&](QplForm* f) {
        // The light handle sits in the middle of the preview; dragged a
        // third of the preview to the left and a quarter up.
        win::test::processPending();
        const win::Bounds r = win::windowRect(formItemWindow(f, rotateitem::preview));
        const int32_t w = r.right - 4, h = r.top - 6;
        const win::Point from = pointOfItem(f, rotateitem::preview, 2 + w / 2, h / 2);
        const win::Point to = pointOfItem(f, rotateitem::preview, 2 + w / 2 - w / 3, h / 2 - h / 4);
        sendDrag(from, to);
        dragged = true;
        return true;
    });
    steps.push_back([&](QplForm*) {
        x11test::pumpFor(std::chrono::milliseconds(200));
        return true;
    });
    steps.push_back([&](QplForm* f) { return grabPreview(f, &shot, &tries); });
    steps.push_back([&](QplForm*) {
        x11test::sendKey(x, XK_Escape);
        return true;
    });
    size_t left = 0;
    x11test::runFormScript(
        std::move(steps),
        [&] {
            handleChartPartCommand(d, part, static_cast<int32_t>(ids::analysis::partViewRotation));
            return 0;
        },
        &left);
    EXPECT_EQ(left, 0u) << "steps left when the dialog ended";
    EXPECT_TRUE(dragged);
    EXPECT_EQ(frame->undoList.count, undoSteps) << "Esc recorded nothing";
    EXPECT_EQ(lightPosition(chart->view)[0], 0) << "Esc changed nothing";

    const std::string name = "rotateview_x11_light.png";
    screenpicture::savePicture(shot, std::string(QAVO_BINARY_DIR) + "/" + name);
    const std::string golden = std::string(QAVO_FIXTURES) + "/chart/" + name;
    if (std::getenv("QAVO_UPDATE_GOLDEN")) screenpicture::savePicture(shot, golden);
    const screenpicture::Picture expected = screenpicture::loadPicture(golden);
    ASSERT_FALSE(expected.pixels.empty()) << golden;
    EXPECT_LE(screenpicture::shareOff(shot, expected, 0, 0), kTolerance);
}

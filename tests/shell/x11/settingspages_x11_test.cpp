// The settings pages of bar, line, ribbon, pie, bubble, star, range,
// frequency and 3-D scatter curves as the X server shows them: each page opened on the first curve of a chart in the
// started program on the x11 presenter matches its golden picture, and Esc sent to the X server ends it as Cancel does.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "chart/dialogs/barpage.h"
#include "chart/dialogs/linepage.h"
#include "chart/dialogs/linevariantpage.h"
#include "chart/dialogs/piepage.h"
#include "chart/dialogs/settingsfields.h"
#include "chart/dialogs/settingsselector.h"
#include "framework/windows/undolist.h"
#include "platform/win/system.h"
#include "platform/win/timer.h"
#include "tests/shell/chartscenario.h"
#include "tests/views/dialog_fixture.h"

// Last: Xlib defines macros that clash with names above.
#include "tests/shell/x11/xserverinput.h"
#include "tests/support/x11_picture.h"
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

constexpr double kTolerance = 0.001;
constexpr int16_t kFirstCurve = 22;

// Steps played one per tick of a timer into the page's modal loop; a step
// answers false to be played again at the next tick.
struct PageScript {
    std::vector<std::function<bool(QplForm*)>> steps;
    size_t next = 0;
};
PageScript* gScript = nullptr;

win::MsgResult playPageStep(win::Hwnd hwnd, uint32_t msg, win::MsgParam mp1, win::MsgParam mp2) {
    if (msg != win::msg::timer) return win::defWindowProc(hwnd, msg, mp1, mp2);
    static bool playing = false; // a step that pumps meets the next tick inside
    QplForm* form = runningForm();
    if (playing || !gScript || !form || gScript->next >= gScript->steps.size()) return 0;
    playing = true;
    if (gScript->steps[gScript->next](form)) ++gScript->next;
    playing = false;
    return 0;
}

class SettingsPagesX11 : public chartscenario::ChartScenario {
protected:
    Display* x = nullptr;
    ::Window qavo = 0;

    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        ASSERT_TRUE(display && *display) << "run under xvfb-run";
        for (int tries = 0; tries < 50 && !(x = XOpenDisplay(nullptr)); ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_NE(x, nullptr);
        ChartScenario::SetUp();
        ASSERT_EQ(win::activePresenter(), win::PresenterKind::x11);
        qavo = x11test::waitForViewableQavo(x);
        ASSERT_NE(qavo, 0u);
    }
    void TearDown() override {
        ChartScenario::TearDown();
        if (x) XCloseDisplay(x);
    }

    void sendKey(KeySym key) { x11test::sendKey(x, key); }

    // What the X server shows of `width` x `height` pixels of the window
    // from its top-left corner.
    screenpicture::Picture grabbed(win::Hwnd hwnd, int32_t width, int32_t height) {
        return x11test::grabbedWindow(x, qavo, hwnd, width, height);
    }

    // Opens the page on curve 1; the X server's picture of it once it shows
    // what the desktop shows, then Esc through the X server. The page's answer.
    int16_t grabPage(QplWindow* frame, Chart* chart, screenpicture::Picture* shot) {
        if (!win::classProc("qavo-x11-page-script")) win::registerClass("qavo-x11-page-script", playPageStep, 0, 0);
        PageScript script;
        script.steps.push_back([this, shot, tries = 0](QplForm* f) mutable {
            win::test::processPending();
            const win::Bounds r = win::windowRect(f->frame);
            const int32_t w = r.right - r.left, h = r.top - r.bottom;
            *shot = grabbed(f->frame, w, h);
            const screenpicture::Picture drawn = screenpicture::clientPicture(f->frame, w, h);
            if (screenpicture::pixelsDifferent(*shot, drawn) == 0 || ++tries > 150) return true;
            x11test::pumpFor(std::chrono::milliseconds(50));
            return false;
        });
        script.steps.push_back([this](QplForm*) {
            sendKey(XK_Escape);
            return true;
        });
        const win::Hwnd ticker = win::createWindow({.className = "qavo-x11-page-script"});
        gScript = &script;
        win::startTimer(ticker, 1, 20);
        const int16_t result = editChartSettings(frame, chart, kFirstCurve);
        win::stopTimer(ticker, 1);
        win::destroyWindow(ticker);
        gScript = nullptr;
        EXPECT_EQ(script.next, script.steps.size()) << "steps left when the page ended";
        return result;
    }
};

} // namespace

TEST_F(SettingsPagesX11, EachPageOnTheXServerMatchesItsGoldenPicture) {
    QplWindow* frame = makeLineChartFromTableFile();
    ASSERT_NE(frame, nullptr);
    GraphDocument* d = graphDocumentOf(frame);
    ASSERT_EQ(d->charts.count, 1);
    auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
    struct Page {
        uint32_t family, options, kindFlags;
        int16_t subtype = 0; // 0: the chart's own
    };
    namespace co = curveoption;
    const Page pages[] = {{settingsbit::barFamily, co::altLineStyle | co::deviationBars, 0},
                          {settingsbit::lineFamily, co::deviationBars | co::pointMarkers, 0},
                          {settingsbit::lineVariantFamily, co::altLineStyle, 0},
                          {settingsbit::pieFamily, 0, settingschart::depthEffect},
                          {settingsbit::specialFamily4, 0, 0},
                          {settingsbit::specialFamily5, 0, 0},
                          {settingsbit::specialFamily6, 0, 0},
                          {settingsbit::specialFamily7, co::fillToBaseline, 0},
                          {settingsbit::areaFamily, co::pointMarkers, 0, 7}};
    const int16_t subtype = chart->subtype;
    const int32_t undoSteps = frame->undoList.count;
    for (size_t k = 0; k < std::size(pages); ++k) {
        SCOPED_TRACE(testing::Message() << "page " << k);
        for (ChartCurve* c : {&chart->templateCurve, &chart->slots[1], &chart->slots[2]})
            c->options5 = (c->options5 & ~settingsbit::familyMask) | pages[k].family;
        chart->slots[1].options = pages[k].options;
        chart->kindFlags = pages[k].kindFlags;
        chart->subtype = pages[k].subtype ? pages[k].subtype : subtype;
        screenpicture::Picture shot;
        EXPECT_EQ(grabPage(frame, chart, &shot), 0) << "Esc ends the page";
        const std::string name = "settingspage_x11_" + std::to_string(k) + ".png";
        screenpicture::savePicture(shot, std::string(QAVO_BINARY_DIR) + "/" + name);
        const std::string golden = std::string(QAVO_FIXTURES) + "/chart/" + name;
        if (std::getenv("QAVO_UPDATE_GOLDEN")) screenpicture::savePicture(shot, golden);
        const screenpicture::Picture expected = screenpicture::loadPicture(golden);
        ASSERT_FALSE(expected.pixels.empty()) << golden;
        EXPECT_LE(screenpicture::shareOff(shot, expected, 0, 0), kTolerance);
    }
    EXPECT_EQ(frame->undoList.count, undoSteps) << "Esc recorded nothing";
}

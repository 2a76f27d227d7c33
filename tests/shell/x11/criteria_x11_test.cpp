// The select-by-attributes dialog as the X server shows it: with a selected
// rectangle its preview shows, one after the other, the colour, the line,
// the fill and the text style criterion, each matching its golden picture;
// Esc sent to the X server ends the dialog and selects nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "chart/dialogs/attributecriteria.h"
#include "graph/editor/selection.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elements/rectelement.h"
#include "platform/win/system.h"
#include "platform/win/timer.h"
#include "tests/table/window/formsteps.h"
#include "tests/views/dialog_fixture.h"

// Last: Xlib defines macros that clash with names above.
#include "tests/shell/x11/chartscenario_x11.h"
#include "tests/shell/x11/formscript_x11.h"
#include "tests/shell/x11/xserverinput.h"
#include "tests/support/x11_picture.h"
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace criteria_x11_test {
namespace {

constexpr double kTolerance = 0.001;

class CriteriaX11 : public ChartScenarioX11 {};

} // namespace

TEST_F(CriteriaX11, ThePreviewShowsEachCriterionAsItsGoldenPicture) {
    QplWindow* frame = makeLineChartFromTableFile();
    ASSERT_NE(frame, nullptr);
    GraphDocument* d = graphDocumentOf(frame);
    // A rectangle with a thick blue line and an orange fill, selected alone.
    ElementLineAttr line{{0, 0, 200, 0}, 800, linebits::pack(0, 0, 1, 1)};
    ElementFillAttr fill{};
    fill.kind = 1;
    fill.colour = {255, 160, 0, 0};
    const RectParams params{1000, 1000, 4000, 3000, &line, &fill, nullptr};
    GraphElement* rect = createElement(elementtype::rectangle, d, &params);
    ASSERT_NE(rect, nullptr);
    deselectAll(d);
    selectElement(d, rect, 1);
    win::test::processPending();

    std::vector<screenpicture::Picture> shots;
    // Grabs the dialog once the X server shows what the desktop shows.
    auto grab = [this, &shots, tries = 0](QplForm* f) mutable {
        win::test::processPending();
        const win::Bounds r = win::windowRect(f->frame);
        const int32_t w = r.right - r.left, h = r.top - r.bottom;
        screenpicture::Picture shot = x11test::grabbedWindow(x, qavo, f->frame, w, h);
        const screenpicture::Picture drawn = screenpicture::clientPicture(f->frame, w, h);
        if (screenpicture::pixelsDifferent(shot, drawn) != 0 && ++tries <= 150) {
            x11test::pumpFor(std::chrono::milliseconds(50));
            return false;
        }
        tries = 0;
        shots.push_back(shot);
        EXPECT_EQ(formlayout::findLayoutFaults(f), "") << f->resourceName << " " << f->templateIndex;
        return true;
    };
    auto clicks = [](std::vector<int16_t> items) {
        return [items](QplForm* f) {
            for (int16_t item : items) formsteps::click(f, item);
            return true;
        };
    };
    namespace ci = criteriaitem;
    size_t left = 0;
    const int16_t result = x11test::runFormScript(
        {clicks({ci::colour}), grab, clicks({ci::colour, ci::line}), grab, clicks({ci::line, ci::fill}), grab,
         clicks({ci::fill, ci::text}), grab,
         [this](QplForm*) {
             x11test::sendKey(x, XK_Escape);
             return true;
         }},
        [&] { return selectByAttributes(d->viewWindow); }, &left);
    EXPECT_EQ(left, 0u) << "steps left when the dialog ended";
    EXPECT_EQ(result, 0) << "Esc ends the dialog";
    EXPECT_TRUE(rect->flags & elementflag::selected) << "Esc keeps the selection";
    ASSERT_EQ(shots.size(), 4u);
    const char* names[4] = {"colour", "line", "fill", "text"};
    for (size_t k = 0; k < shots.size(); ++k) {
        SCOPED_TRACE(names[k]);
        const std::string name = std::string("criteria_x11_") + names[k] + ".png";
        screenpicture::savePicture(shots[k], std::string(QAVO_BINARY_DIR) + "/" + name);
        const std::string golden = std::string(QAVO_FIXTURES) + "/graph/" + name;
        if (std::getenv("QAVO_UPDATE_GOLDEN")) screenpicture::savePicture(shots[k], golden);
        const screenpicture::Picture expected = screenpicture::loadPicture(golden);
        ASSERT_FALSE(expected.pixels.empty()) << golden;
        EXPECT_LE(screenpicture::shareOff(shots[k], expected, 0, 0), kTolerance);
    }
}

} // namespace criteria_x11_test

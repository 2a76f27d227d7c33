// The bar settings page on a bar chart made from a table file in the
// started program on the headless presenter: the page opened from the bar
// as a double click opens it, the group width and the base value changed;
// the recomputed page matches its golden picture, and undo brings back the
// first picture pixel for pixel.
#include <cstdlib>
#include <functional>
#include <string>

#include "chartscenario.h"
#include "chart/dialogs/barpage.h"
#include "chart/dialogs/settingsfields.h"
#include "chart/model/chart.h"
#include "graph/editor/toolselect.h"
#include "graph/model/elementclass.h"
#include "graph/model/elements/chartpartelement.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "tests/support/messagebox_double.h"
#include "tests/table/window/formsteps.h"
#include "tests/views/dialog_fixture.h"

namespace barsettingsroad_test {
namespace {

using chartscenario::ChartScenario;
using chartscenario::viewPicture;
using screenpicture::Picture;

constexpr double kTolerance = 0.001;
constexpr int16_t kFirstCurve = 22; // the part id of curve 1

// A double click, as the presenter takes it from the mouse, on the page's
// part of curve 1: the part's editor opens the bar page (1); 0 when the page
// has no such part.
int doubleClickFirstCurve(QplWindow* frame) {
    win::Point at{};
    if (!chartscenario::pointOnPart(frame, kFirstCurve, false, &at)) {
        ADD_FAILURE() << "no point on the part of curve 1";
        return 0;
    }
    win::test::doubleClick(at);
    return 1;
}

class BarSettingsRoad : public ChartScenario {
protected:
    void SetUp() override {
        ChartScenario::SetUp();
        installMessageRecorder();
        clearShownMessages();
    }
};

TEST_F(BarSettingsRoad, GroupWidthAndBaseValueChangeThePictureAndUndoBringsItBack) {
    struct RecalcOn {
        int16_t was = immediateRecalculation;
        RecalcOn() { immediateRecalculation = 1; }
        ~RecalcOn() { immediateRecalculation = was; }
    } recalc;
    writeTwoColumnTable("ZWEI.QTF");
    openThroughDialog("ZWEI.QTF");
    QplWindow* table = chartscenario::lastWindow(chartscenario::isTableWindow);
    ASSERT_NE(table, nullptr);
    selectBothColumns(table);
    sendWindowMessage(table, qplmsg::command, chartscenario::kBarChartCommand, 0);
    win::test::processPending();
    QplWindow* frame = chartscenario::lastWindow(chartscenario::isGraphFrame);
    ASSERT_NE(frame, nullptr);
    GraphDocument* d = graphDocumentOf(frame);
    ASSERT_EQ(d->charts.count, 1);
    auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
    const Picture first = viewPicture(frame);

    const int result = runScripted({[](QplForm* f) { formsteps::typeInto(f, baritem::groupWidth, "40"); },
                                    [](QplForm* f) { formsteps::typeInto(f, baritem::baseValue, "10"); },
                                    [](QplForm* f) { formsteps::click(f, baritem::ok); }},
                                   [&] { return doubleClickFirstCurve(frame); });
    EXPECT_NE(result, 0);
    EXPECT_EQ(chart->slots[1].shapeValues[curvefield::barGroupPercent], 40);
    EXPECT_EQ(chart->slots[1].shapeValues[curvefield::baseValue], 10);
    for (StringId id : shownMessageIds()) ADD_FAILURE() << "message " << std::hex << id;

    const Picture changed = viewPicture(frame);
    const std::string golden = std::string(QAVO_FIXTURES) + "/graph/barchart_settings_view.png";
    screenpicture::savePicture(changed, std::string(QAVO_BINARY_DIR) + "/barchart_settings_view.png");
    if (std::getenv("QAVO_UPDATE_GOLDEN")) screenpicture::savePicture(changed, golden);
    const Picture expected = screenpicture::loadPicture(golden);
    EXPECT_FALSE(expected.pixels.empty()) << golden;
    EXPECT_LE(screenpicture::shareOff(changed, expected, 0, 0), kTolerance);
    EXPECT_GT(screenpicture::shareOff(changed, first, 0, 0), kTolerance) << "the settings changed the picture";

    sendWindowMessage(frame, qplmsg::command, chartscenario::kUndoCommand, 0);
    win::test::processPending();
    EXPECT_EQ(screenpicture::shareOff(viewPicture(frame), first, 0, 0), 0.0);
}

} // namespace
} // namespace barsettingsroad_test

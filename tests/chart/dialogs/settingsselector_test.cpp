// The choice of the settings page by the curve's family bits and the
// chart's route bits, with every page slot filled by a recorder; and a page
// in all-curves mode, which copies its fields into the slots of its family
// inside the one step of the whole curve set.
#include "chart/dialogs/settingsselector.h"

#include <gtest/gtest.h>

#include <string>

#include "chart/dialogs/curvechange.h"
#include "chart/dialogs/wholechartchange.h"
#include "resources/stringids.h"
#include "tests/chart/dialogs/chartundo_fixture.h"

namespace settingsselector_test {
namespace {

namespace b = settingsbit;

// The tests set up slots[1] and pass this id, so the selector has to turn part id 22 into slot 1
// before it reads options5.
constexpr int16_t kCurve1 = 22; // the part id of curve 1

// The id starts at -1 because 0 is a real answer: some pages are called with id 0, so -1 is left
// to mean that no page ran.
struct Opened {
    std::string page;
    int16_t curveId = -1;
};
// The page slots are plain function pointers and cannot capture a fixture, so the recorders report
// through this global. It outlives each test, hence the reset in SetUp.
Opened gOpened;
int gKindPanels = 0;

// Each list of characters makes a separate function with its own name array, so one template gives
// every slot a recorder of its own. The 1 it returns is what the selector hands back to its
// caller.
template <char... Name>
int16_t recordPage(QplWindow*, Chart*, int16_t curveId) {
    static constexpr char name[] = {Name..., '\0'};
    gOpened = {name, curveId};
    return 1;
}

constexpr ChartSettingsPages kRecordedPages{
    .linePage = recordPage<'l', 'i', 'n', 'e'>,
    .barPage = recordPage<'b', 'a', 'r'>,
    .lineVariantPage = recordPage<'v', 'a', 'r'>,
    .specialPage5 = recordPage<'s', '5'>,
    .specialPage4 = recordPage<'s', '4'>,
    .specialPage7 = recordPage<'s', '7'>,
    .specialPage6 = recordPage<'s', '6'>,
    .areaPage = recordPage<'a', 'r', 'e', 'a'>,
    .surfaceNotebook = recordPage<'n', '1'>,
    .surfaceGridPage = recordPage<'g', 'r', 'i', 'd'>,
    .surfaceSecondNotebook = recordPage<'n', '2'>,
    .piePage = recordPage<'p', 'i', 'e'>,
    .tablePage = recordPage<'t', 'a', 'b', 'l', 'e'>,
};

// The stub counts and reports success but leaves the request and the chart alone, so a changed
// chart->kind in a test cannot come from the panel.
int16_t countKindPanel(KindPanelRequest*) {
    ++gKindPanels;
    return 1;
}
constexpr KindPanelOps kCountedKindPanel{.runKindPanel = countKindPanel};
constexpr ChartDialogOps kKindChanges{.beginChartChange = beginKindChange, .commitChartChange = commitKindChange};

class SettingsSelector : public ChartUndoTest {
protected:
    void SetUp() override {
        ChartUndoTest::SetUp();
        setChartSettingsPages(&kRecordedPages);
        setKindPanelOps(&kCountedKindPanel);
        setChartDialogOps(&kKindChanges);
        gOpened = {};
        gKindPanels = 0;
    }
    // A test may install a table that lives on its own stack, as kAllCurves does, so the pointer
    // has to be cleared before anything else can use it.
    void TearDown() override {
        setChartSettingsPages(nullptr);
        ChartUndoTest::TearDown();
    }
};

TEST_F(SettingsSelector, FamilyAndRouteBitsOpenTheirPage) {
    struct Case {
        uint32_t family; // options5 of curve 1
        uint32_t route;  // kindFlags
        const char* page;
        int16_t curveId; // the id the page gets
    };
    // Some rows differ in one bit to show which one decides: surface plus grid family opens n1,
    // adding the grid route opens grid with id 0, and the grid route without the grid family opens
    // n2. With line and bar both set, line wins.
    const Case cases[] = {
        {b::lineFamily, 0, "line", kCurve1},
        {b::lineFamily | b::barFamily, 0, "line", kCurve1},
        {b::barFamily, 0, "bar", kCurve1},
        {b::lineVariantFamily, 0, "var", kCurve1},
        {b::specialFamily5, 0, "s5", kCurve1},
        {b::specialFamily4, 0, "s4", kCurve1},
        {b::specialFamily7, 0, "s7", 0},
        {b::specialFamily6, 0, "s6", kCurve1},
        {b::areaFamily, 0, "area", kCurve1},
        {b::surfaceFamily, 0, "n1", kCurve1},
        {b::surfaceFamily | b::surfaceGridFamily, 0, "n1", kCurve1},
        {b::surfaceFamily | b::surfaceGridFamily, b::surfaceGridPage, "grid", 0},
        {b::surfaceFamily, b::surfaceGridPage, "n2", kCurve1},
        {b::objectFamily, 0, "n2", kCurve1},
        {b::objectFamily, b::templateOnly, "n2", 0},
        {b::pieFamily, 0, "pie", kCurve1},
        {0, b::tablePage, "table", kCurve1},
        {0x40000000, b::tablePage, "table", kCurve1}, // a bit outside the family mask
        {0, 0, "", -1},
        {0, b::surfaceGridPage | b::templateOnly, "", -1},
    };
    for (const Case& c : cases) {
        gOpened = {};
        chart->slots[1].options5 = c.family;
        chart->kindFlags = c.route;
        const int16_t result = editChartSettings(frame, chart, kCurve1);
        EXPECT_EQ(gOpened.page, c.page) << std::hex << c.family << " " << c.route;
        EXPECT_EQ(gOpened.curveId, c.curveId) << std::hex << c.family << " " << c.route;
        // An empty name begins with the null character, so such a row expects 0; a named page
        // expects the recorder's 1.
        EXPECT_EQ(result, *c.page ? 1 : 0) << std::hex << c.family << " " << c.route;
    }
    EXPECT_EQ(gKindPanels, 0);
}

TEST_F(SettingsSelector, AnEmptyPageSlotAnswersZero) {
    static constexpr ChartSettingsPages kNoPages{};
    setChartSettingsPages(&kNoPages);
    chart->slots[1].options5 = b::lineFamily;
    EXPECT_EQ(editChartSettings(frame, chart, kCurve1), 0);
    EXPECT_EQ(undoEntries(), 0);
}

// With no family bit set, the route alone decides. The kind starts at 11 and stays so for three
// routes, while reopenSpecialPanel ends at 6, and even then the undo list holds a single entry.
TEST_F(SettingsSelector, KindPanelRoutesReopenThePanelAsOneKindStep) {
    for (uint32_t route : {b::reopenKindPanel, b::reopenKindPanelA, b::reopenKindPanelB, b::reopenSpecialPanel}) {
        clearUndoList(frame);
        gKindPanels = 0;
        chart->slots[1].options5 = 0;
        chart->kindFlags = route;
        chart->kind = 11;
        EXPECT_EQ(editChartSettings(frame, chart, kCurve1), 1) << route;
        EXPECT_EQ(gKindPanels, 1) << route;
        EXPECT_TRUE(gOpened.page.empty());
        EXPECT_EQ(undoEntries(), 1) << route;
        EXPECT_EQ(frontText(), ids::grapheditor::undoChartKind) << route;
        EXPECT_EQ(chart->kind, route == b::reopenSpecialPanel ? 6 : 11) << route;
    }
}

// A line page in all-curves mode: its field is the width of line 1.
void copyLineWidth(ChartCurve* to, const ChartCurve* from) { to->line1.width = from->line1.width; }
// The fields must be set in the working curve before copyToFamilySlots, which copies from there,
// and both must fall between begin and commit to make one undo step. If begin fails, the page
// returns 0 without editing anything.
int16_t allCurvesLinePage(QplWindow* window, Chart* chart, int16_t) {
    CurveChange change{};
    if (!beginCurveChange(window, &change, chart, nullptr, 1)) return 0;
    ChartCurve* t = workingCurve(&change);
    t->line1.width = 250;
    t->line2.width = 251; // not a field of this page
    copyToFamilySlots(&change, b::lineFamily, copyLineWidth);
    return commitCurveChange(window, &change, 0);
}

TEST_F(SettingsSelector, AllCurvesModeCopiesThePageFieldsToItsFamilyInOneStep) {
    constexpr ChartSettingsPages kAllCurves{.linePage = allCurvesLinePage};
    setChartSettingsPages(&kAllCurves);
    chart->templateCurve.options5 = b::lineFamily;
    for (int n = 1; n < kChartSlotCount; ++n) {
        chart->slots[n].options5 = n % 3 == 0 ? b::barFamily : b::lineFamily;
        chart->slots[n].line1.width = static_cast<int16_t>(n);
        chart->slots[n].line2.width = static_cast<int16_t>(100 + n);
    }
    const Bytes before = bytes();
    ASSERT_EQ(editChartSettings(frame, chart, 0), 1);
    for (int n = 1; n < kChartSlotCount; ++n) {
        EXPECT_EQ(chart->slots[n].line1.width, n % 3 == 0 ? n : 250) << n;
        EXPECT_EQ(chart->slots[n].line2.width, 100 + n) << n;
    }
    // The template takes the working curve's other fields too, so 251 lands here though no slot
    // gets it.
    EXPECT_EQ(chart->templateCurve.line2.width, 251);
    EXPECT_EQ(undoEntries(), 1);
    undoStep(frame);
    EXPECT_EQ(firstDifference(bytes(), before), -1);
}

} // namespace
} // namespace settingsselector_test

// XYZ charts of every drawing subtype (contours filled or as lines, flat and
// in the 3-D view, and the four cell maps) on a grid of two hills, and a
// contour chart gridded from fifty scattered points, computed through the
// chart computation of the matrix kinds, inserted into a graph document by
// the real emission and painted into a memory bitmap against golden images
// (golden_picture.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "chart/3d/chartemission.h"
#include "chart/layout/chartkinds.h"
#include "chart/layout/chartprimitive.h"
#include "chart/layout/columncheck.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/makediagram.h"
#include "chart/layout/surfacegridops.h"
#include "chart/model/chart.h"
#include "chart/model/chartrecalc.h"
#include "chart/model/columntypecounts.h"
#include "chart/render/kindrendering.h"
#include "golden_picture.h"
#include "routine_pictures.h"
#include "graph/editor/graphcharts.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/elements/chartpartelement.h"
#include "graph/model/recordlist.h"
#include "graphics/drivers/drivers.h"
#include "graphics/fontman.h"
#include "tests/graph/editor/editing_fixture.h"
#include "tests/graphics/membitmap_context.h"
#include "tests/support/messagebox_double.h"
#include "tools/dump/chartroutine.h"

namespace xyzpictures_test {

namespace {

constexpr int32_t kWidth = 560, kHeight = 480; // pixels at 96 dpi
constexpr int32_t kPageWidth = kWidth * 25400 / 96, kPageHeight = kHeight * 25400 / 96;
constexpr GraphServiceOps kEmittingServices{.chartOutputToElements = emitChartOutput};

struct XyzCase {
    std::string name;    // the golden image without its extension
    std::string fixture; // a fixture of tests/fixtures/chart/routines
    int16_t subtype;
};

std::vector<XyzCase> xyzCases() {
    std::vector<XyzCase> cases;
    for (int16_t subtype = 9; subtype <= 16; ++subtype)
        cases.push_back({"xyz_subtype_" + std::to_string(subtype), "xyz-hills", subtype});
    cases.push_back({"xyz_gridded_fifty_points", "xyz-scattered", 11});
    return cases;
}

void PrintTo(const XyzCase& c, std::ostream* os) { *os << c.name; }

class XyzPicture : public EditingTest, public ::testing::WithParamInterface<XyzCase> {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        setGraphServiceOps(&kEmittingServices);
        registerGpiDrivers();
        installChartKindRenderers();
    }
    void TearDown() override {
        context.close();
        freeRoutineSetup(setup);
        setChartKindOps(nullptr);
        setSurfaceGridOps(nullptr);
        installMessageRecorder();
        EditingTest::TearDown();
    }

    // Reads the case's fixture into a chart of kind 4 and the case's
    // subtype and computes it as the recalculation does; the texts are
    // measured on the routine's screen, closed afterwards.
    void computeChart(const XyzCase& c) {
        std::string error;
        setup =
            readRoutineFixture((std::string(QAVO_FIXTURES) + "/chart/routines/" + c.fixture + ".txt").c_str(), &error);
        installMessageRecorder();
        clearShownMessages();
        ASSERT_NE(setup, nullptr) << error;
        Chart* chart = getSetupChart(setup);
        chart->kind = 4;
        chart->subtype = c.subtype;
        chart->kindFlags = 0;
        deriveKindFlags(chart);
        endChartOutput(chart);
        beginChartOutput(chart);
        ColumnTypeCounts counts{};
        ASSERT_EQ(checkChartColumns(chart, &counts, 0), 1);
        ASSERT_EQ(makeDiagram(nullptr, chart, &counts), 1);
        ASSERT_FALSE(chart->stateFlags & chartstate::error);
        EXPECT_TRUE(shownMessageIds().empty());
        endRoutineMeasuring(setup);
    }

    // Computes the case's chart and inserts its output into the window's
    // document, the chart's origin at (originX, originY).
    void insertChart(const XyzCase& c, QplWindow* window, int32_t originX, int32_t originY) {
        context.close();
        freeRoutineSetup(setup);
        setup = nullptr;
        ASSERT_NO_FATAL_FAILURE(computeChart(c));
        Chart* chart = getSetupChart(setup);
        ASSERT_TRUE(context.open(kWidth, kHeight)); // fills the font table
        mapRoutineFonts(setup, chart, "Nimbus Sans");
        chart->owner = window;
        chart->originX = originX;
        chart->originY = originY;
        ASSERT_EQ(insertChartOutput(window, chart, -1, 0), 1);
    }

    MemoryBitmapContext context;
    RoutineSetup* setup = nullptr;
};

TEST_P(XyzPicture, MatchesItsGoldenPicture) {
    const XyzCase& c = GetParam();
    // Inserted once into a scratch window to find where the elements land,
    // then again with the chart moved so that they start near the picture's
    // top left corner.
    QplWindow* scratch = openNew();
    ASSERT_NE(scratch, nullptr);
    ASSERT_NO_FATAL_FAILURE(insertChart(c, scratch, 0, 0));
    const Rect placed = documentBounds(doc(scratch));
    doc(scratch)->modified = 0;
    destroyWindow(scratch);
    win::test::processPending();
    constexpr int32_t kMargin = 4000;
    ASSERT_LE(placed.w + 2 * kMargin, kPageWidth) << "wider than the picture";
    ASSERT_LE(placed.h + 2 * kMargin, kPageHeight) << "higher than the picture";
    ASSERT_NO_FATAL_FAILURE(insertChart(c, frame, placed.x - kMargin, kMargin - placed.y));
    int32_t parts = 0;
    for (int32_t i = 1; i <= count(); ++i) parts += asChartPart(at(i)) ? 1 : 0;
    EXPECT_GT(parts, 1);
    expectGoldenPicture(d, context.bitmap, kWidth, kHeight, c.name + ".png");
}

INSTANTIATE_TEST_SUITE_P(Subtypes, XyzPicture, ::testing::ValuesIn(xyzCases()),
                         [](const auto& info) { return info.param.name; });

} // namespace

} // namespace xyzpictures_test

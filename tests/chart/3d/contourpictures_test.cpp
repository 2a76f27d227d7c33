// Contour charts of the three fixture grids of chartdump's routines (a single
// peak, two peaks with a saddle, a pit in a ridge) drawn with their level
// key, inserted into a graph document through the real emission and painted
// from the document into a memory bitmap, compared with golden images
// (golden_picture.h): filled planes, lines alone, labelled, smoothed and
// hachured lines flat, and filled planes and lines in the 3-D view.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "chart/3d/chartemission.h"
#include "chart/model/chart.h"
#include "golden_picture.h"
#include "routine_pictures.h"
#include "graph/editor/graphcharts.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/elements/chartpartelement.h"
#include "chart/layout/chartprimitive.h"
#include "graph/model/recordlist.h"
#include "graphics/drivers/drivers.h"
#include "graphics/fontman.h"
#include "tests/graph/editor/editing_fixture.h"
#include "tests/graphics/membitmap_context.h"
#include "tests/support/messagebox_double.h"
#include "tools/dump/chartroutine.h"

namespace contourpictures_test {

namespace {

constexpr int32_t kWidth = 640, kHeight = 440; // pixels at 96 dpi
constexpr int32_t kPageWidth = kWidth * 25400 / 96, kPageHeight = kHeight * 25400 / 96;
constexpr GraphServiceOps kEmittingServices{.chartOutputToElements = emitChartOutput};

struct PictureCase {
    std::string name;                 // the golden image without its extension
    std::string grid;                 // peak, saddle or pit
    std::vector<std::string> options; // fixture lines added to the grid's fixture
    bool view3D;
};

// The same field line for curve slots 1..6, the slots of the six levels.
std::vector<std::string> eachSlot(const std::string& field, const std::string& value) {
    std::vector<std::string> lines;
    for (int k = 1; k <= 6; ++k) lines.push_back("slots[" + std::to_string(k) + "]." + field + " = " + value);
    return lines;
}

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The slots' first option words of the flat kinds of filled planes (0x200)
// and of contour lines (0x100000), as the chart kinds set them; smoothing,
// labels and hachures (beside the default second outline style) on top.
std::vector<PictureCase> pictureCases() {
    const std::vector<std::string> filled = eachSlot("options", "0x200");
    const std::vector<std::string> lines = eachSlot("options", "0x100000");
    std::vector<PictureCase> cases;
    for (const char* grid : {"peak", "saddle", "pit"}) {
        const std::string name = std::string("contour_") + grid;
        cases.push_back({name + "_filled", grid, filled, false});
        cases.push_back({name + "_lines", grid, lines, false});
        cases.push_back({name + "_labelled", grid, joined(lines, eachSlot("options3", "0x1")), false});
        cases.push_back({name + "_smoothed", grid, eachSlot("options", "0x110000"), false});
        cases.push_back({name + "_hachures", grid, joined(lines, eachSlot("options5", "0x20B00000")), false});
        cases.push_back({name + "_filled_3d", grid, filled, true});
        cases.push_back({name + "_lines_3d", grid, lines, true});
    }
    return cases;
}

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class ContourPicture : public EditingTest, public ::testing::WithParamInterface<PictureCase> {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        setGraphServiceOps(&kEmittingServices);
        registerGpiDrivers();
    }
    void TearDown() override {
        context.close();
        freeRoutineSetup(setup);
        installMessageRecorder();
        if (!fixturePath.empty()) std::remove(fixturePath.c_str());
        EditingTest::TearDown();
    }

    // Reads the grid's fixture with the case's lines into a chart and draws
    // its contours and level key (the levels of chartdump's contour cases);
    // the texts are measured on the routine's screen, closed afterwards.
    void drawChart(const PictureCase& c) {
        if (fixturePath.empty())
            fixturePath = ::testing::TempDir() + "contour_" + std::to_string(std::random_device{}()) + ".txt";
        {
            std::ofstream file(fixturePath);
            file << readText(std::string(QAVO_FIXTURES) + "/chart/routines/contour-" + c.grid + ".txt");
            for (const std::string& line : c.options) file << line << '\n';
            if (c.view3D) file << "kindFlags = 0x9\nview.angles[0] = 0.35\nview.angles[1] = -0.6\n";
        }
        std::string error;
        setup = readRoutineFixture(fixturePath.c_str(), &error);
        installMessageRecorder();
        ASSERT_NE(setup, nullptr) << error;
        std::vector<std::string> args = {c.view3D ? "1" : "0", "20", "35", "50", "65", "80"};
        if (c.view3D) args.push_back("150"); // above the value range: no plane
        std::string out;
        ASSERT_EQ(runChartRoutine(setup, "drawLevelKey", args, out), 1) << out;
        // Every level counts in the key, the one above the range too.
        const std::string drawn = " planes 1 key " + std::to_string(args.size() - 1);
        ASSERT_NE(out.find(drawn), std::string::npos) << out;
        endRoutineMeasuring(setup);
    }

    // Draws the case's chart and inserts its output into the window's
    // document, the chart's origin at (originX, originY).
    void insertChart(const PictureCase& c, QplWindow* window, int32_t originX, int32_t originY) {
        context.close();
        freeRoutineSetup(setup);
        setup = nullptr;
        ASSERT_NO_FATAL_FAILURE(drawChart(c));
        Chart* chart = getSetupChart(setup);
        ASSERT_TRUE(context.open(kWidth, kHeight)); // fills the font table
        mapRoutineFonts(setup, chart, nullptr);
        chart->owner = window;
        chart->originX = originX;
        chart->originY = originY;
        ASSERT_EQ(insertChartOutput(window, chart, -1, 0), 1);
    }

    MemoryBitmapContext context;
    RoutineSetup* setup = nullptr;
    std::string fixturePath;
};

TEST_P(ContourPicture, MatchesItsGoldenPicture) {
    const PictureCase& c = GetParam();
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
    // The level key's entries and the planes or lines are chart parts.
    int32_t parts = 0;
    for (int32_t i = 1; i <= count(); ++i) parts += asChartPart(at(i)) ? 1 : 0;

    EXPECT_GT(parts, 1);
    expectGoldenPicture(d, context.bitmap, kWidth, kHeight, c.name + ".png");
}

INSTANTIATE_TEST_SUITE_P(Grids, ContourPicture, ::testing::ValuesIn(pictureCases()),
                         [](const ::testing::TestParamInfo<PictureCase>& info) { return info.param.name; });

} // namespace

} // namespace contourpictures_test

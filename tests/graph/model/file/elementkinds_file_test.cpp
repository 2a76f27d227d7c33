// A graph file of each element kind, with every kind of fill, written,
// read back with all kinds installed and written again to the same bytes;
// the saves draw the preview, so fills of areas far larger than the page
// must finish. QAVO_UPDATE_FUZZ_SEEDS=1 keeps the files as seeds of the
// graph file fuzz target (tests/fixtures/fuzz/fuzz_qgf).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "graph/model/elementdispatch.h"
#include "graph/model/elementgeometry.h"
#include "graph/model/elements/arcelement.h"
#include "graph/model/elements/bitmapelement.h"
#include "graph/model/elements/elementkinds.h"
#include "graph/model/elements/lineelement.h"
#include "graph/model/elements/markerelement.h"
#include "graph/model/elements/openpolyline.h"
#include "graph/model/elements/polygonelement.h"
#include "graph/model/elements/polylineelement.h"
#include "graph/model/elements/roundrectelement.h"
#include "graphics/attributes.h"
#include "tests/graph/model/file/graphfile_fixture.h"
#include "tests/graph/model/file/testimage.h"

using namespace graphtest;
namespace fs = std::filesystem;

namespace {

// Puts the full set of element kinds over the few that the base fixture installs and takes it back
// afterwards, because installed classes stay in place from one test to the next.
class ElementKindsFileTest : public GraphFileTest {
protected:
    void SetUp() override {
        GraphFileTest::SetUp();
        // Comes after the base SetUp, which installs its own classes for types 2, 12 and 64; in
        // the other order those would replace the ones installed here wherever the type numbers
        // meet.
        installElementKinds();
    }
    void TearDown() override {
        for (uint8_t type :
             {elementtype::roundRect, elementtype::ellipseTool, elementtype::ellipse, elementtype::line,
              elementtype::freehandTool, elementtype::openPolyline, elementtype::polyline, elementtype::marker,
              elementtype::bitmap, elementtype::text, elementtype::polygon, elementtype::chartPart})
            installElementClass(type, nullptr);
        installElementClass(elementtype::rectangle, &kRectangleClass);
        installElementClass(elementtype::group, &kGroupClass);
        GraphFileTest::TearDown();
    }
};

// The largest coordinate a graph file holds (24 bits).
constexpr int32_t kLargest = 8388607;

const ElementLineAttr kLine{{10, 20, 30, 0}, 250, 0x0811};

ElementFillAttr fillOf(uint8_t kind, uint8_t flags, int16_t angle) {
    ElementFillAttr fill{};
    fill.kind = kind;
    fill.style = flags;
    fill.spacing = 80;
    fill.colour = {200, 100, 50, 0};
    fill.background = {255, 255, 255, 0};
    fill.angle = angle;
    fill.hatchA = 6;
    fill.hatchB = 6;
    return fill;
}

// The cases below pick fills by index, so a new entry belongs at the end: put in front of index 3,
// it would change the fills of the huge areas, markers and polygons.
const ElementFillAttr kFills[] = {
    fillOf(kFillSolid, 0, 0),
    fillOf(kFillHatch, kFillSingleLines, 30),
    fillOf(kFillHatch, kFillCrossed | kFillNoBackground, 45),
    fillOf(kFillPattern, kFillDots, 270),
    fillOf(kFillPattern, kFillDots, 0),
    fillOf(kFillPattern, 0, 90),
    fillOf(kFillGradient, kFillLinearReversed, 200),
};

// The name is the trace label and the stem of the written files and of the seed, so it must be
// unique and usable as a file name.
struct KindCase {
    const char* name;
    std::function<void(TestDocument&)> build;
};

const std::vector<KindCase>& kindCases() {
    static const std::vector<KindCase> cases = {
        {"rectangles",
         [](TestDocument& t) {
             // The boxes are 20000 wide and start 25000 apart, which leaves gaps of 5000: with
             // seven fills the first begins at -90000 and the last runs from 60000 to 80000.
             int32_t x = -90000;
             for (const ElementFillAttr& fill : kFills) {
                 const RectParams p{x, -20000, x + 20000, 20000, &kLine, &fill, "Kasten"};
                 kRectangleClass.create(&t.d, &p);
                 x += 25000;
             }
         }},
        // A dotted area of the largest coordinates, and hatched and graded
        // ones; the page of the dotted one is a narrow strip, so that its
        // preview is quickly drawn when the fuzz replay reads it many times.
        {"huge-dots",
         [](TestDocument& t) {
             t.d.pageHeight = t.d.pageWidth / 40;
             const RectParams p{-kLargest, -kLargest, kLargest, kLargest, &kLine, &kFills[3], nullptr};
             kRectangleClass.create(&t.d, &p);
         }},
        {"huge-fills",
         [](TestDocument& t) {
             // Picks the single-line hatch, the dots at angle 0 and the reversed gradient, laid
             // exactly over one another. A side is 2 * 8388607 = 16777214 units long, so drawing
             // that steps over the whole area could exceed the time limit below.
             for (int i : {1, 4, 6}) {
                 const RectParams p{-kLargest, -kLargest, kLargest, kLargest, &kLine, &kFills[i], nullptr};
                 kRectangleClass.create(&t.d, &p);
             }
         }},
        {"roundrects",
         [](TestDocument& t) {
             // The first pair of coordinates is larger than the second (5000 > -3000, 9000 >
             // 1000), and b passes -7 where a passes 2500, so unordered and negative input makes
             // the round trip too.
             const RoundRectParams a{5000, 9000, -3000, 1000, 2500, &kLine, &kFills[3], "Kasten"};
             const RoundRectParams b{0, 0, 100, 100, -7, &kLine, &kFills[1], nullptr};
             kRoundRectClass.create(&t.d, &a);
             kRoundRectClass.create(&t.d, &b);
         }},
        {"arcs",
         [](TestDocument& t) {
             const ArcParams pie{-5000, 7000, 3000, -2000, 450, 2700, 300, &kLine, &kFills[6], "Torte"};
             const ArcParams ellipse{0, 0, 100, 200, 0, 0, 0, &kLine, &kFills[4], nullptr};
             kArcClass.create(&t.d, &pie);
             kArcClass.create(&t.d, &ellipse);
         }},
        {"lines",
         [](TestDocument& t) {
             // Both ends fit the 24 bits of a coordinate, yet the distance between them, 16000000,
             // does not. The second line has both ends at (7, 7) and so no length.
             const LineParams a{-8000000, 40, 8000000, -40, &kLine, "Achse"};
             const LineParams b{7, 7, 7, 7, &kLine, nullptr};
             kLineClass.create(&t.d, &a);
             kLineClass.create(&t.d, &b);
         }},
        {"polylines",
         [](TestDocument& t) {
             // Seven points as x, y pairs with one flag per point: the curve starts at point 0,
             // and newFigure at index 5 starts a second figure at (900, 900). The count passed is
             // that of the coordinates, 14, not of the points.
             const std::vector<int32_t> coords{0, 0, 100, -200, 300, -200, 400, 0, 500, 500, 900, 900, 1000, 1200};
             std::vector<uint8_t> flags{pointflag::bezier, 0, 0, 0, 0, pointflag::newFigure, 0};
             const PolylineParams p{coords.data(), flags.data(), int16_t(coords.size()), &kLine, &kFills[2], "Weg"};
             kPolylineClass.create(&t.d, &p);
             const std::vector<int32_t> open{-8000000, 5, 0, 8000000, 70, 70};
             const FreehandParams fp{open.data(), int16_t(open.size()), &kLine, &kFills[0], nullptr};
             kOpenPolylineClass.create(&t.d, &fp);
         }},
        {"markers",
         [](TestDocument& t) {
             for (int32_t symbol = 0; symbol < 4; ++symbol) {
                 const MarkerRecord marker{400 + 100 * symbol, symbol};
                 const MarkerParams p{symbol * 3000, 0, 0, &marker, &kLine, &kFills[symbol], symbol ? nullptr : "M"};
                 kMarkerClass.create(&t.d, &p);
             }
         }},
        {"polygons",
         [](TestDocument& t) {
             const PolygonParams star{9000, 8000, -3000, 1000, &kLine, &kFills[5], 7, 35, 110, 1, "Stern"};
             const PolygonParams plain{0, 0, 100, 100, &kLine, &kFills[3], 64, 100, 0, 0, nullptr};
             kPolygonClass.create(&t.d, &star);
             kPolygonClass.create(&t.d, &plain);
         }},
        {"bitmaps",
         [](TestDocument& t) {
             const BitmapParams a{-2000, 3000, 12000, 9000, 0, makeTestImage(24, 5, 3, 150), "Bild"};
             const BitmapParams b{0, 0, 3000, 3000, 900, makeTestImage(8, 4, 4, 72), nullptr};
             kBitmapClass.create(&t.d, &a);
             kBitmapClass.create(&t.d, &b);
         }},
        {"groups",
         [](TestDocument& t) {
             t.rect(0, 0, 100, 100);
             const LineParams l{0, 0, 100, 100, &kLine, nullptr};
             kLineClass.create(&t.d, &l);
             t.group({1, 2}, "Paar");
             t.group({3}, nullptr);
         }},
    };
    return cases;
}

TEST_F(ElementKindsFileTest, EachKindWritesReadsBackAndWritesTheSameBytes) {
    const char* update = std::getenv("QAVO_UPDATE_FUZZ_SEEDS");
    const fs::path seeds = fs::path(QAVO_FIXTURES) / "fuzz" / "fuzz_qgf";
    for (const KindCase& c : kindCases()) {
        SCOPED_TRACE(c.name);
        TestDocument t;
        c.build(t);
        ASSERT_GT(t.count(), 0);
        const auto started = std::chrono::steady_clock::now();
        const std::string written = save(&t.d, std::string(c.name) + ".qgf");
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
        ASSERT_FALSE(written.empty());
        TestDocument back;
        ASSERT_EQ(load(&back.d, written), 1);
        // Reading leaves the group numbers to be settled by this call, which has to come before
        // the document is written again.
        fixGroupsAfterLoad(&back.d);
        EXPECT_EQ(back.count(), t.count());
        // The zoom from the file arrives in savedZoom, so it is copied over; otherwise the second
        // save would store the zoom of a new document and the bytes could differ.
        back.d.zoom = back.d.savedZoom;
        EXPECT_EQ(save(&back.d, std::string(c.name) + "-again.qgf"), written);
        // The ASSERTs above leave the test first, so a case that writes nothing or cannot be read
        // back makes no seed. The variable counts as set with any value, even 0.
        if (update) {
            fs::create_directories(seeds);
            std::ofstream(seeds / (std::string(c.name) + ".qgf"), std::ios::binary) << written;
        }
    }
    // Messages are cleared in SetUp and not between cases, so one check after the loop covers them
    // all.
    EXPECT_TRUE(shownMessages().empty());
}

} // namespace

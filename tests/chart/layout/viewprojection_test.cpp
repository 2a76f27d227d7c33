// The view projection, the scene turns of primitive ranges and the extent
// boxes of primitives and axes.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

#include "chart/layout/chartextents.h"
#include "chart/model/chartdefaults.h"
#include "chart/model/drawingcoord.h"
#include "chart/layout/emitters.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/primitives3d.h"
#include "chart/layout/textprimitive.h"
#include "chart/layout/viewprojection.h"
#include "framework/base/memory.h"
#include "graph/model/recordlist.h"
#include "outputfixture.h"

namespace {

ViewProjection viewOf(double a, double b, double g, int16_t projection = 0, double eyeX = 0, double eyeY = 0,
                      double distance = 400000) {
    ChartPtr chart = makeChart(1, 1);
    chart->view.angles[0] = a;
    chart->view.angles[1] = b;
    chart->view.angles[2] = g;
    chart->view.viewFlag = projection;
    chart->view.extents[0] = eyeX;
    chart->view.extents[1] = eyeY;
    chart->view.extents[2] = distance;
    ViewProjection view{};
    setupViewProjection(chart.get(), &view);
    return view;
}

TEST(ViewProjection, AnglesZeroGiveTheScaledIdentity) {
    const ViewProjection view = viewOf(0, 0, 0);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) EXPECT_EQ(view.rotationMatrix[i][j], i == j ? 16384 : 0);
    }
    for (const auto& p : {std::array<int32_t, 3>{0, 0, 0}, {123456, -98765, 4321}, {-6000000, 6000000, -1}}) {
        int32_t x = p[0], y = p[1], z = p[2];
        rotateViewPoint(&view, &x, &y, &z);
        EXPECT_EQ(x, p[0]);
        EXPECT_EQ(y, p[1]);
        EXPECT_EQ(z, p[2]);
    }
}

// The angle triples and numpy's Rz(g) Rx(a) Ry(b) (rows: outputs).
struct NumpyRotation {
    double a, b, g;
    double r[3][3];
};

std::vector<NumpyRotation> readNumpyRotations() {
    std::ifstream in(std::string(QAVO_FIXTURES) + "/chart/layout/rotation_numpy.txt");
    std::vector<NumpyRotation> out;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        NumpyRotation r{};
        fields >> r.a >> r.b >> r.g;
        for (auto& row : r.r) {
            for (double& v : row) fields >> v;
        }
        if (fields) out.push_back(r);
    }
    return out;
}

TEST(ViewProjection, MatricesMatchNumpysProductOfTheTurns) {
    const std::vector<NumpyRotation> table = readNumpyRotations();
    ASSERT_GE(table.size(), 40u);
    for (const NumpyRotation& t : table) {
        const ViewProjection view = viewOf(t.a, t.b, t.g);
        ChartPtr chart = makeChart(1, 1);
        chart->view.angles[0] = t.a;
        chart->view.angles[1] = t.b;
        chart->view.angles[2] = t.g;
        int32_t scene[9];
        computeRotationMatrix(chart.get(), scene);
        for (int out = 0; out < 3; ++out) {
            for (int in = 0; in < 3; ++in) {
                const double expected = 16384.0 * t.r[out][in];
                // Row `in` of the view matrix holds the coefficients of input `in`.
                EXPECT_NEAR(view.rotationMatrix[in][out], expected, 0.5 + 1e-9) << t.a << " " << t.b << " " << t.g;
                EXPECT_NEAR(scene[in * 3 + out], expected, 0.5 + 1e-9);
            }
        }
        // A point turned by the integer matrix lands where numpy's turn puts it.
        int32_t x = 300000, y = -120000, z = 50000;
        rotateViewPoint(&view, &x, &y, &z);
        const double px = t.r[0][0] * 300000 + t.r[0][1] * -120000 + t.r[0][2] * 50000;
        const double py = t.r[1][0] * 300000 + t.r[1][1] * -120000 + t.r[1][2] * 50000;
        EXPECT_NEAR(x, px, 40);
        EXPECT_NEAR(y, py, 40);
    }
}

TEST(ViewProjection, Projections) {
    // 0 keeps x and y whatever z.
    ViewProjection none = viewOf(0, 0, 0, 0, 100000, 50000);
    int32_t x = 1000, y = -2000;
    projectViewPoint(&none, &x, &y, 900000);
    EXPECT_EQ(x, 1000);
    EXPECT_EQ(y, -2000);

    // Oblique: x -= z * eye / distance, truncated; half oblique half of that.
    ViewProjection oblique = viewOf(0, 0, 0, 3, 100000, 50000, 400000);
    x = 1000, y = 1000;
    projectViewPoint(&oblique, &x, &y, 10001);
    EXPECT_EQ(x, 1000 - 2500);
    EXPECT_EQ(y, 1000 - 1250);
    ViewProjection half = viewOf(0, 0, 0, 2, 100000, 50000, 400000);
    x = 1000, y = 1000;
    projectViewPoint(&half, &x, &y, 10001);
    EXPECT_EQ(x, 1000 - 1250);
    EXPECT_EQ(y, 1000 - 625);

    // Central: (x D - eyeX z) / (D - z), truncated.
    ViewProjection central = viewOf(0, 0, 0, 1, 100000, 0, 400000);
    x = 200000, y = -30001;
    projectViewPoint(&central, &x, &y, 100000);
    EXPECT_EQ(x, static_cast<int32_t>((200000.0 * 400000 - 100000.0 * 100000) / 300000));
    EXPECT_EQ(y, static_cast<int32_t>(-30001.0 * 400000 / 300000));

    // At the eye's depth (and behind it) the divisor is 0.001: clamped to +-6000000.
    // (10 * 400000 - 100000 * z) / 0.001 lies far below -6000000.
    for (int32_t z : {400000, 500000}) {
        x = 10, y = -10;
        projectViewPoint(&central, &x, &y, z);
        EXPECT_EQ(x, -kProjectionLimit) << z;
        EXPECT_EQ(y, -kProjectionLimit) << z;
    }
    // Just in front of the eye the divisor is small but real: still clamped high.
    x = 100, y = 100;
    ViewProjection centred = viewOf(0, 0, 0, 1, 0, 0, 400000);
    projectViewPoint(&centred, &x, &y, 399999);
    EXPECT_EQ(x, kProjectionLimit);
    EXPECT_EQ(y, kProjectionLimit);

    // A view distance of 0.5 counts as 1.0.
    ViewProjection small = viewOf(0, 0, 0, 1, 0, 0, 0.5);
    EXPECT_EQ(small.eyeDistance, 1.0);
    ViewProjection zero = viewOf(0, 0, 0, 1, 3, 0, 0.0);
    EXPECT_EQ(zero.eyeDistance, 1.0);
    EXPECT_EQ(zero.obliqueX, 3.0);
    EXPECT_EQ(zero.halfObliqueX, 1.5);
}

TEST(ViewProjection, DepthFlipAndProjectedBoxes) {
    ChartPtr chart = makeChart(1, 1);
    chart->view.angles[1] = 30 * std::numbers::pi / 180; // turned about y
    chart->view.viewFlag = 0;
    ViewProjection view{};
    setupViewProjection(chart.get(), &view);
    // The far end (z = -depth) lies to the left or right of the near end.
    const int16_t flipped = isDepthFlippedOnScreen(chart.get(), &view, 0, 0, 0, 0, 0, -10000);
    int32_t x1 = 0, y1 = 0, z1 = 0, x2 = 0, y2 = 0, z2 = -10000;
    rotateAndProjectPoint(&view, &x1, &y1, &z1);
    rotateAndProjectPoint(&view, &x2, &y2, &z2);
    EXPECT_EQ(flipped, x1 > x2 ? 1 : 0);
    EXPECT_NE(x1, x2);
    chart->stateFlags |= chartstate::turned;
    EXPECT_EQ(isDepthFlippedOnScreen(chart.get(), &view, 0, 0, 0, 0, 0, -10000), y1 > y2 ? 1 : 0);

    // Without a turn or projection the box stays as it is.
    ChartPtr flat = makeChart(1, 1);
    flat->view.viewFlag = 0;
    ExtentBox box{100, -50, -300, 2100, 950, 0};
    projectExtentBox(flat.get(), &box);
    EXPECT_EQ(box.minX, 100);
    EXPECT_EQ(box.maxX, 2100);
    EXPECT_EQ(box.minY, -50);
    EXPECT_EQ(box.maxY, 950);
    EXPECT_EQ(box.minZ, -300);
    EXPECT_EQ(box.maxZ, 0);
    // Oblique at full depth widens the box by the depth times the eye slope.
    flat->view.viewFlag = 3;
    flat->view.extents[0] = 100000;
    flat->view.extents[1] = 100000;
    flat->view.extents[2] = 100000;
    projectExtentBox(flat.get(), &box);
    EXPECT_EQ(box.minX, 100);
    EXPECT_EQ(box.maxX, 2100 + 300);
    EXPECT_EQ(box.minY, -50);
    EXPECT_EQ(box.maxY, 950 + 300);
}

// Appends a primitive of `kind` with the points, element id `id`.
void addPrimitive(Chart* chart, uint32_t kind, int16_t id, std::initializer_list<ChartPoint> points) {
    auto* p = static_cast<ChartPrimitive*>(appendRecord(
        chart->primitives, kPrimitiveHeaderSize + static_cast<int32_t>(points.size() * sizeof(ChartPoint))));
    ASSERT_NE(p, nullptr);
    p->pointCount = static_cast<int32_t>(points.size());
    p->elementId = id;
    p->kindAndFlags = kind;
    std::copy(points.begin(), points.end(), primitivePoints(p));
}

TEST(ChartExtents, TextsWidenTheBoxAndGraphicsBoth) {
    ChartPtr chart = makeOutputChart();
    addPrimitive(chart.get(), primkind::line, 5, {{100, 10, 0, 0}, {200, 20, -50, 0}});
    addPrimitive(chart.get(), primkind::text, 5, {{500, 30, 0, 0}, {500, 30, 0, 0}, {500, 30, 0, 0}, {500, 30, 0, 0}});
    addPrimitive(chart.get(), primkind::none, 5, {{-900, -900, 0, 0}});
    addPrimitive(chart.get(), primkind::line, 7, {{-800, 0, 0, 0}, {-700, 0, 0, 0}});
    ExtentBox box, graphics;
    resetExtent3D(&box);
    resetExtent3D(&graphics);
    EXPECT_EQ(accumulateItemExtents(chart->primitives, 0, 99, 7, &box, &graphics), 1);
    EXPECT_EQ(box.minX, 100);
    EXPECT_EQ(box.maxX, 500);
    EXPECT_EQ(graphics.minX, 100);
    EXPECT_EQ(graphics.maxX, 200);
    EXPECT_EQ(graphics.minZ, -50);
    EXPECT_EQ(box.maxY, 30);
    EXPECT_EQ(graphics.maxY, 20);
    EXPECT_EQ(accumulateItemExtents(nullptr, 1, 2, 0, &box, &graphics), 0);
    // Skipping the element id -7 too (absolute values).
    resetExtent3D(&box);
    resetExtent3D(&graphics);
    accumulateItemExtents(chart->primitives, 4, 4, -7, &box, &graphics);
    EXPECT_EQ(box.minX, kMaxDrawingCoord);
}

TEST(ChartExtents, AxisExtentsLeaveOutIdentifierZero) {
    ChartPtr chart = makeOutputChart();
    resetExtent3D(&chart->textExtent);
    resetExtent3D(&chart->plotExtent);
    resetExtent3D(&chart->depthExtent);
    ChartAxis& axis = chart->axes[axisLeftY - 1];
    resetExtent3D(&axis.axisExtent);
    resetExtent3D(&axis.itemExtent);
    axis.originX = 2.0;
    axis.originY = 1.0;
    axis.length = 10.0;
    axis.offset = -0.5;
    axis.offsetValue = 1000;
    addPrimitive(chart.get(), primkind::line, 0, {{-999999, -999999, 0, 0}, {999999, 999999, 0, 0}});
    addPrimitive(chart.get(), primkind::line, 4, {{15000, 10000, 0, 0}, {20000, 110000, 0, 0}});
    addPrimitive(chart.get(), primkind::text, 4,
                 {{5000, 50000, 0, 0}, {9000, 50000, 0, 0}, {9000, 52000, 0, 0}, {5000, 52000, 0, 0}});
    accumulateAxisExtents(chart.get(), chart->primitives, axisLeftY, 1, 3);
    EXPECT_EQ(axis.itemExtent.minX, 15000);
    EXPECT_EQ(axis.itemExtent.maxX, 20000);
    EXPECT_EQ(axis.itemExtent.minY, 10000);
    EXPECT_EQ(axis.itemExtent.maxY, 110000);
    EXPECT_EQ(axis.itemExtent.minZ, -5000);
    EXPECT_EQ(axis.axisExtent.minX, 5000);
    EXPECT_EQ(axis.axisExtent.maxX, 20000);
    // The shifted copies: a Y axis moves sideways.
    // The plot and axis frames take the line extent before the items widen it.
    EXPECT_EQ(chart->plotExtent.minX, 21000);
    EXPECT_EQ(chart->textExtent.minX, 6000);
    EXPECT_EQ(chart->depthExtent.minX, 20000);
    // An axis kept out of the axis frame, measuring passes and polar charts.
    ChartAxis& right = chart->axes[axisRightY - 1];
    resetExtent3D(&right.itemExtent);
    resetExtent3D(&right.axisExtent);
    right.flags2 = 0x01;
    right.originX = 30.0;
    right.length = 1.0;
    accumulateAxisExtents(chart.get(), chart->primitives, axisRightY, 2, 2);
    EXPECT_EQ(chart->depthExtent.maxX, 20000);
    EXPECT_EQ(right.itemExtent.maxX, 300000);
    chart->stateFlags |= chartstate::measuring;
    resetExtent3D(&axis.axisExtent);
    accumulateAxisExtents(chart.get(), chart->primitives, axisLeftY, 1, 3);
    EXPECT_EQ(axis.axisExtent.minX, kMaxDrawingCoord);
    chart->stateFlags &= ~chartstate::measuring;
    chart->layoutMode = 0x02;
    accumulateAxisExtents(chart.get(), chart->primitives, axisLeftY, 1, 3);
    EXPECT_EQ(axis.axisExtent.minX, kMaxDrawingCoord);
}

TEST(ChartExtents, SyncCachedPointKeepsTheUsersPlaceOnlyWhenMarked) {
    ChartPtr chart = makeChart(1, 1);
    ChartPlace places[2]{};
    chart->places = places;
    chart->placeCount = 2;
    places[0] = ChartPlace{1.5, -2.25, {0, 0}, 0x01};
    int32_t x = 7, y = 8;
    syncCachedPoint(chart.get(), 1, &x, &y);
    EXPECT_EQ(x, 15000);
    EXPECT_EQ(y, -22500);
    x = 12345, y = -500;
    syncCachedPoint(chart.get(), 2, &x, &y);
    EXPECT_EQ(x, 12345);
    EXPECT_DOUBLE_EQ(places[1].x, 1.2345);
    EXPECT_DOUBLE_EQ(places[1].y, -0.05);
    // Once the user places it, the remembered computed place comes back.
    places[1].flags = 0x01;
    x = y = 0;
    syncCachedPoint(chart.get(), 2, &x, &y);
    EXPECT_EQ(x, 12345);
    EXPECT_EQ(y, -500);
    // Outside the records nothing changes.
    x = 1, y = 2;
    syncCachedPoint(chart.get(), 3, &x, &y);
    syncCachedPoint(chart.get(), 0, &x, &y);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
    chart->places = nullptr;
    chart->placeCount = 0;
}

TEST(ScenePrimitives, TurnsKeepPagePartsUprightAndStopAtOverflow) {
    ChartPtr chart = makeOutputChart();
    addPrimitive(chart.get(), primkind::line, 25, {{10000, 0, 0, 0}, {0, 20000, 5, 0}});
    addPrimitive(chart.get(), primkind::text, 10022, {{10000, 0, 0, 0}});
    addPrimitive(chart.get(), primkind::line, -19997, {{10000, 0, 0, 0}});
    // All angles 0: nothing moves.
    rotatePrimitives3D(chart.get(), 1, 3);
    EXPECT_EQ(primitivePoints(getPrimitive(chart.get(), 1))[0].x, 10000);
    chart->view.angles[2] = std::numbers::pi / 2; // a quarter turn in the page plane
    rotatePrimitives3D(chart.get(), 0, 99);
    std::vector<ChartPoint> line = pointsOf(getPrimitive(chart.get(), 1));
    EXPECT_EQ(line[0], (ChartPoint{0, 10000, 0, 0}));
    EXPECT_EQ(line[1], (ChartPoint{-20000, 0, 5, 0}));
    EXPECT_EQ(pointsOf(getPrimitive(chart.get(), 2))[0], (ChartPoint{10000, 0, 0, 0}));
    EXPECT_EQ(pointsOf(getPrimitive(chart.get(), 3))[0], (ChartPoint{0, 10000, 0, 0}));
    // The whole scene turns when the template curve says so.
    chart->templateCurve.options = 0x400000;
    rotatePrimitives3D(chart.get(), 2, 2);
    EXPECT_EQ(pointsOf(getPrimitive(chart.get(), 2))[0], (ChartPoint{0, 10000, 0, 0}));
    chart->templateCurve.options = 0x1000000;
    rotatePrimitives3D(chart.get(), 2, 2);
    EXPECT_EQ(pointsOf(getPrimitive(chart.get(), 2))[0], (ChartPoint{0, 10000, 0, 0}));

    // A point that a turn carries out of the drawing range stops the turn.
    chart->templateCurve.options = 0;
    addPrimitive(chart.get(), primkind::line, 30, {{2000000000, 2000000000, 0, 0}});
    addPrimitive(chart.get(), primkind::line, 31, {{1, 0, 0, 0}});
    chart->view.angles[2] = std::numbers::pi / 4;
    rotatePrimitives3D(chart.get(), 4, 5);
    EXPECT_TRUE(chart->stateFlags & chartstate::overflow);
    EXPECT_EQ(pointsOf(getPrimitive(chart.get(), 4))[0].y, kMaxDrawingCoord);
    EXPECT_EQ(pointsOf(getPrimitive(chart.get(), 5))[0].x, 1);
    // And once the overflow bit is set nothing is moved.
    translatePrimitives3D(chart.get(), 1.0, 0, 0, 5, 5);
    EXPECT_EQ(pointsOf(getPrimitive(chart.get(), 5))[0].x, 1);
}

TEST(ScenePrimitives, TranslateAndTheVerticalCategoryLayout) {
    ChartPtr chart = makeOutputChart();
    addPrimitive(chart.get(), primkind::line, 25, {{30000, 20000, 7, 0}, {50000, 20000, 7, 0}});
    addPrimitive(chart.get(), primkind::none, 25, {{30000, 20000, 7, 0}});
    translatePrimitives3D(chart.get(), 1.0, -0.5, 0.25, 1, 5);
    EXPECT_EQ(pointsOf(getPrimitive(chart.get(), 1))[0], (ChartPoint{40000, 15000, 2507, 0}));
    EXPECT_EQ(pointsOf(getPrimitive(chart.get(), 2))[0], (ChartPoint{30000, 20000, 7, 0}));

    // Pivot (3 cm, 1.5 cm), axis length 5 cm: (x, y) -> (y - py + py, -(x - px) + px + d).
    chart->view.angles[0] = 0.2;
    chart->view.viewFlag = 1;
    rotatePrimitivesAbout(chart.get(), 1, 3.0, 1.5, 5.0);
    const std::vector<ChartPoint> turned = pointsOf(getPrimitive(chart.get(), 1));
    EXPECT_EQ(turned[0], (ChartPoint{15000, 30000 + 50000 - 10000, 2507, 0}));
    EXPECT_EQ(turned[1], (ChartPoint{15000, 30000 + 50000 - 30000, 2507, 0}));
    EXPECT_EQ(chart->view.angles[0], 0.2);
    EXPECT_EQ(chart->view.angles[2], 0.0);
    EXPECT_EQ(chart->view.viewFlag, 1);

    // Moves that would leave the drawing range stop at its edge.
    addPrimitive(chart.get(), primkind::line, 25, {{2147000000, -2147000000, 0, 0}});
    translatePrimitives3D(chart.get(), 100.0, -100.0, 0.0, 3, 3);
    EXPECT_EQ(pointsOf(getPrimitive(chart.get(), 3))[0], (ChartPoint{kMaxDrawingCoord, kMinDrawingCoord, 0, 0}));
    EXPECT_FALSE(chart->stateFlags & chartstate::overflow);
}

} // namespace

// The 3-D scene of a chart's output list: the fixed-point rotation matrix,
// the turns, the projection, back faces and shading, the scene box and the
// view's adaptation to a scene of a new size.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <fstream>
#include <limits>
#include <numbers>
#include <sstream>
#include <vector>

#include "chart/layout/primitives3d.h"
#include "chart/layout/scene3d.h"
#include "chart/layout/scene3dbox.h"
#include "chart/layout/scene3dkinds.h"
#include "chart/layout/scene3dshading.h"
#include "chart/layout/scene3dview.h"
#include "chart/layout/scene3dwork.h"
#include "chart/layout/viewprojection.h"
#include "chart/model/chartcopy.h"
#include "chart/model/chartdefaults.h"
#include "chart/model/drawingcoord.h"
#include "framework/base/memory.h"
#include "graph/model/recordlist.h"
#include "outputfixture.h"

namespace {

constexpr double kDegree = std::numbers::pi / 180;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Appends a primitive; its index in the list.
int32_t addPrimitive(Chart* chart, uint32_t kind, int16_t id, std::initializer_list<ChartPoint> points,
                     uint16_t drawFlags = 0, int32_t level = 255) {
    auto* p = static_cast<ChartPrimitive*>(appendRecord(
        chart->primitives, kPrimitiveHeaderSize + static_cast<int32_t>(points.size() * sizeof(ChartPoint))));
    EXPECT_NE(p, nullptr);
    if (!p) return 0;
    p->pointCount = static_cast<int32_t>(points.size());
    p->elementId = id;
    p->kindAndFlags = kind | uint32_t{drawFlags} << 4;
    p->level = level;
    std::copy(points.begin(), points.end(), primitivePoints(p));
    return countRecords(chart->primitives, 0);
}

ChartPrimitive* primitiveAt(Chart* chart, int32_t n) {
    return static_cast<ChartPrimitive*>(getRecord(chart->primitives, n));
}

// A chart whose output has begun, its scene and shading on, no projection,
// the light far in front of the origin at full strength.
ChartPtr makeSceneChart() {
    ChartPtr chart = makeOutputChart();
    ChartView& view = chart->view;
    sceneOn(view) = 1;
    shadingOn(view) = 1;
    sceneProjection(view) = projectionkind::none;
    eyeDistance(view) = 400000;
    lightPosition(view)[0] = 0;
    lightPosition(view)[1] = 0;
    lightPosition(view)[2] = 1e7;
    shadingPercent(view) = 100;
    resetExtent3D(&sceneBox(chart.get()));
    return chart;
}

void setAngles(Chart* chart, double x, double y, double z) {
    chart->view.angles[0] = x;
    chart->view.angles[1] = y;
    chart->view.angles[2] = z;
}

bool overflowed(const Chart* chart) { return (chart->stateFlags & chartstate::overflow) != 0; }

TEST(SceneMatrix, CoefficientsAreWholeSixteenThousandths) {
    // Angles in degrees about x, y, z; the coefficient at matrix index
    // (input * 3 + output).
    const struct {
        double x, y, z;
        int index;
        int32_t expected;
    } cases[] = {
        {60, 0, 0, 4, 8192},    // y to y: cos 60
        {0, 0, 60, 0, 8192},    // x to x: cos 60
        {0, 60, 0, 8, 8192},    // z to z: cos 60
        {45, 0, 0, 5, 11585},   // y to z: sin 45
        {0, 0, 45, 1, 11585},   // x to y: sin 45
        {0, 45, 0, 2, -11585},  // x to z: -sin 45
        {0, 0, 0, 0, 16384},    // identity
        {90, 0, 0, 4, 0},       // cos 90 rounds to 0
        {0, 180, 0, 0, -16384}, // cos 180
    };
    for (const auto& c : cases) {
        ChartPtr chart = makeChart(1, 1);
        setAngles(chart.get(), c.x * kDegree, c.y * kDegree, c.z * kDegree);
        int32_t matrix[9];
        EXPECT_EQ(computeRotationMatrix(chart.get(), matrix), 1);
        EXPECT_EQ(matrix[c.index], c.expected) << c.x << " " << c.y << " " << c.z;
        // The renderers' view projection holds the same matrix.
        ViewProjection view{};
        setupViewProjection(chart.get(), &view);
        for (int k = 0; k < 9; ++k) EXPECT_EQ(view.rotationMatrix[k / 3][k % 3], matrix[k]) << k;
    }
}

// One line of the numpy table: angles, R row by row, a point and R p.
struct NumpyCase {
    double a, b, g;
    double r[3][3];
    double p[3], q[3];
};

std::vector<NumpyCase> readNumpyCases() {
    std::ifstream in(std::string(QAVO_FIXTURES) + "/chart/layout/scene_rotation_numpy.txt");
    std::vector<NumpyCase> out;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        NumpyCase c{};
        fields >> c.a >> c.b >> c.g;
        for (auto& row : c.r) {
            for (double& v : row) fields >> v;
        }
        for (double& v : c.p) fields >> v;
        for (double& v : c.q) fields >> v;
        if (fields) out.push_back(c);
    }
    return out;
}

TEST(SceneMatrix, TurnsMatchNumpysProductOfTheTurnsAboutYXAndZ) {
    const std::vector<NumpyCase> cases = readNumpyCases();
    ASSERT_GE(cases.size(), 30u);
    for (const NumpyCase& c : cases) {
        ChartPtr chart = makeSceneChart();
        setAngles(chart.get(), c.a, c.b, c.g);
        int32_t matrix[9];
        computeRotationMatrix(chart.get(), matrix);
        for (int out = 0; out < 3; ++out) {
            for (int in = 0; in < 3; ++in)
                EXPECT_NEAR(matrix[in * 3 + out], 16384.0 * c.r[out][in], 0.5 + 1e-9)
                    << c.a << " " << c.b << " " << c.g;
        }
        // A scene point turned through the output list lands where numpy's
        // turn puts it, within the rounding of the coefficients and the
        // truncation of the result.
        const ChartPoint p{static_cast<int32_t>(c.p[0]), static_cast<int32_t>(c.p[1]), static_cast<int32_t>(c.p[2]), 0};
        addPrimitive(chart.get(), primkind::line, 25, {p, p});
        rotatePrimitives3D(chart.get(), 1, 1);
        const double tolerance = (std::abs(c.p[0]) + std::abs(c.p[1]) + std::abs(c.p[2])) * 0.5 / 16384 + 1;
        const ChartPoint& q = primitivePoints(primitiveAt(chart.get(), 1))[0];
        EXPECT_NEAR(q.x, c.q[0], tolerance);
        EXPECT_NEAR(q.y, c.q[1], tolerance);
        EXPECT_NEAR(q.z, c.q[2], tolerance);
        EXPECT_FALSE(overflowed(chart.get()));
    }
}

TEST(SceneRotation, AllAnglesZeroTurnNothingAndATinyAngleTurns) {
    // A point just beyond the drawing range shows whether the turn ran: a
    // turn, even by the identity matrix, stops it at the range's edge.
    for (const double angleZ : {0.0, 1e-7}) {
        ChartPtr chart = makeSceneChart();
        setAngles(chart.get(), 0, 0, angleZ);
        addPrimitive(chart.get(), primkind::line, 25, {{INT32_MAX, 7, -3, 0}, {1, 2, 3, 0}});
        rotatePrimitives3D(chart.get(), 1, 1);
        const ChartPoint& p = primitivePoints(primitiveAt(chart.get(), 1))[0];
        if (angleZ == 0.0) {
            EXPECT_EQ(p.x, INT32_MAX);
            EXPECT_FALSE(overflowed(chart.get()));
        } else {
            EXPECT_EQ(p.x, kMaxDrawingCoord);
            EXPECT_TRUE(overflowed(chart.get()));
        }
        EXPECT_EQ(p.y, 7);
    }
}

TEST(SceneRotation, QuarterTurnsAboutEachAxis) {
    const struct {
        double x, y, z;
        ChartPoint in, out;
    } cases[] = {
        {90, 0, 0, {0, 0, 1000, 0}, {0, -1000, 0, 0}},
        {0, 90, 0, {1000, 0, 0, 0}, {0, 0, -1000, 0}},
        {0, 0, 90, {1000, 0, 0, 0}, {0, 1000, 0, 0}},
        {0, 0, 90, {0, 1000, 0, 0}, {-1000, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        ChartPtr chart = makeSceneChart();
        setAngles(chart.get(), c.x * kDegree, c.y * kDegree, c.z * kDegree);
        addPrimitive(chart.get(), primkind::line, 25, {c.in, c.in});
        rotatePrimitives3D(chart.get(), 1, 1);
        EXPECT_EQ(primitivePoints(primitiveAt(chart.get(), 1))[1], c.out) << c.x << " " << c.y << " " << c.z;
    }
}

TEST(SceneRotation, PageItemsTurnOnlyWithTheWholeScene) {
    const struct {
        uint32_t kindFlags;
        int32_t legendWord; // valueBoxes[0].value1
        uint32_t templateOptions;
        int16_t id;
        bool turns;
    } cases[] = {
        {0, 0, 0, 10030, false},
        {0, 0, 0, -10030, false},
        {0, 0, 0, 30000, false},
        {0, 0, 0, 30001, true},
        {0, 0, 0, 19997, true},
        {0, 0, 0, 10021, true},
        {scenekind::pie, 0x1000, 0, 10030, true}, // labels around the pie
        {scenekind::pie, 0x2000, 0, 10030, true}, // labels in columns
        {scenekind::pie, 0x8000, 0, 10022, true}, // a pie of one value
        {scenekind::pie, 0x0080, 0, 10030, false},
        {0, 0x1000, 0, 10030, false}, // not a pie
        {0, 0, 0x400000, 10030, true},
        {0, 0, 0x2000000, 10022, true},
        {0, 0, 0x1000000, 10030, true},
        {0, 0, 0x1000000, 10022, false}, // the legend's own parts stay
        {0, 0, 0x1000000, 10023, false},
        {scenekind::pie, 0x1000, 0x1000000, 10023, false},
    };
    for (const auto& c : cases) {
        ChartPtr chart = makeSceneChart();
        chart->kindFlags = c.kindFlags;
        chart->valueBoxes[0].value1 = c.legendWord;
        chart->templateCurve.options = c.templateOptions;
        setAngles(chart.get(), 0, 0, 90 * kDegree);
        addPrimitive(chart.get(), primkind::text, c.id,
                     {{1000, 0, 0, 0}, {1000, 0, 0, 0}, {1000, 0, 0, 0}, {1000, 0, 0, 0}});
        rotatePrimitives3D(chart.get(), 1, 1);
        const ChartPoint expected = c.turns ? ChartPoint{0, 1000, 0, 0} : ChartPoint{1000, 0, 0, 0};
        EXPECT_EQ(primitivePoints(primitiveAt(chart.get(), 1))[0], expected)
            << c.kindFlags << " " << c.legendWord << " " << c.templateOptions << " " << c.id;
    }
}

TEST(SceneProjection, ByKindOfProjection) {
    const struct {
        int16_t projection;
        double eyeX, eyeY, distance;
        ChartPoint in;
        int32_t x, y;
        bool overflow;
    } cases[] = {
        // Toward the eye: at the eye's depth the divisor is 0.0001.
        {projectionkind::central, 0, 0, 1000, {5, 0, 1000, 0}, 50000000, 0, true},
        {projectionkind::central, 0, 0, 1000, {0, 0, 1000, 0}, 0, 0, false},
        {projectionkind::central, 0, 0, 1000, {-5, 3, 2000, 0}, -50000000, 30000000, true},
        {projectionkind::central,
         100000,
         0,
         400000,
         {200000, -30001, 100000, 0},
         static_cast<int32_t>((200000.0 * 400000 - 100000.0 * 100000) / 300000),
         static_cast<int32_t>(-30001.0 * 400000 / 300000),
         false},
        // Oblique: x - z eyeX / D as a whole, truncated.
        {projectionkind::oblique, 100000, 50000, 400000, {1000, 1000, 10003, 0}, -1500, -250, false},
        {projectionkind::halfOblique, 100000, 50000, 400000, {1000, 1000, 10003, 0}, -250, 374, false},
        {projectionkind::oblique, 400000, 0, 400000, {-6000000, 0, 1, 0}, -6000001, 0, true},
        {projectionkind::none, 100000, 50000, 1, {123, -456, 99999, 0}, 123, -456, false},
    };
    for (const auto& c : cases) {
        ChartPtr chart = makeSceneChart();
        ChartView& view = chart->view;
        sceneProjection(view) = c.projection;
        eyeX(view) = c.eyeX;
        eyeY(view) = c.eyeY;
        eyeDistance(view) = c.distance;
        adaptViewToExtent(chart.get());
        addPrimitive(chart.get(), primkind::line, 25, {c.in, {0, 0, 0, 0}});
        projectPrimitive3D(chart.get(), primitiveAt(chart.get(), 1));
        const ChartPoint& p = primitivePoints(primitiveAt(chart.get(), 1))[0];
        EXPECT_EQ(p.x, c.x) << c.projection << " " << c.in.x;
        EXPECT_EQ(p.y, c.y) << c.projection << " " << c.in.x;
        EXPECT_EQ(p.z, c.in.z);
        EXPECT_EQ(overflowed(chart.get()), c.overflow) << c.projection << " " << c.in.x;
        EXPECT_EQ(overflowSeen(view) != 0, c.overflow);
    }
}

TEST(SceneProjection, MarkersFollowTheEyeAndLinesTheirFaces) {
    ChartPtr chart = makeSceneChart();
    ChartView& view = chart->view;
    sceneProjection(view) = projectionkind::central;
    eyeDistance(view) = 400000;
    adaptViewToExtent(chart.get());
    // Size 1000 across x, nearer the eye by half its distance: 1500.
    const int32_t marker =
        addPrimitive(chart.get(), primkind::marker, 25, {{0, 0, 200000, 0}, {-500, 0, 200000, 0}, {500, 0, 200000, 0}});
    // Size 600 across z.
    const int32_t deep =
        addPrimitive(chart.get(), primkind::marker, 25, {{1000, 0, 0, 0}, {1000, 0, -300, 0}, {1000, 0, 300, 0}});
    for (int32_t n : {marker, deep}) projectPrimitive3D(chart.get(), primitiveAt(chart.get(), n));
    EXPECT_EQ(primitivePoints(primitiveAt(chart.get(), marker))[1].x, -750);
    EXPECT_EQ(primitivePoints(primitiveAt(chart.get(), marker))[2].x, 750);
    EXPECT_EQ(primitivePoints(primitiveAt(chart.get(), deep))[1].x, 700);
    EXPECT_EQ(primitivePoints(primitiveAt(chart.get(), deep))[2].x, 1300);

    // A face seen from the back goes, and the lines it owns with it.
    sceneProjection(view) = projectionkind::none;
    const int32_t face =
        addPrimitive(chart.get(), primkind::quad, 25,
                     {{0, 0, 0, 0}, {0, 1000, 0, 0}, {1000, 1000, 0, 0}, {1000, 0, 0, 0}}, drawflag::cullBackFaces);
    const int32_t owned = addPrimitive(chart.get(), primkind::line, 25, {{0, 0, 0, 0}, {0, 1000, 0, 0}});
    const int32_t free = addPrimitive(chart.get(), primkind::line, 25, {{0, 0, 0, 0}, {0, 1000, 0, 0}});
    primitiveAt(chart.get(), owned)->ownerIndex = face;
    primitiveAt(chart.get(), free)->ownerIndex = marker;
    for (int32_t n : {face, owned, free}) projectPrimitive3D(chart.get(), primitiveAt(chart.get(), n));
    EXPECT_EQ(primitiveKind(primitiveAt(chart.get(), face)), primkind::none);
    EXPECT_EQ(primitiveKind(primitiveAt(chart.get(), owned)), primkind::none);
    EXPECT_EQ(primitiveKind(primitiveAt(chart.get(), free)), primkind::line);
}

// Faces in the z = 0 plane: counter-clockwise (front, normal toward the
// viewer) and clockwise, each a triangle with its closing point.
const std::initializer_list<ChartPoint> kFront = {
    {-1000, -1000, 0, 0}, {1000, -1000, 0, 0}, {0, 1000, 0, 0}, {-1000, -1000, 0, 0}};
const std::initializer_list<ChartPoint> kBack = {
    {-1000, -1000, 0, 0}, {0, 1000, 0, 0}, {1000, -1000, 0, 0}, {-1000, -1000, 0, 0}};
const std::initializer_list<ChartPoint> kOpenBack = {{-1000, -1000, 0, 0}, {0, 1000, 0, 0}, {1000, -1000, 0, 0}};
const std::initializer_list<ChartPoint> kBackEllipse = {
    {-1000, 0, 0, 0}, {0, 1000, 0, 0}, {1000, 0, 0, 0}, {0, -1000, 0, 0}, {0, 0, 0, 0}};

TEST(SceneShading, BackFacesAndShadeLevels) {
    constexpr uint16_t cull = drawflag::cullBackFaces;
    constexpr uint16_t filled = drawflag::filled;
    const struct {
        const char* name;
        uint32_t kind;
        std::initializer_list<ChartPoint> points;
        uint16_t flags;
        int32_t level;
        double lightZ, percent;
        int16_t shading, scene;
        uint32_t kindAfter;
        int32_t levelAfter;
    } cases[] = {
        {"light along the normal", primkind::polygon, kFront, filled | cull, 255, 1e7, 100, 1, 1, primkind::polygon, 0},
        {"half strength", primkind::polygon, kFront, filled, 200, 1e7, 50, 1, 1, primkind::polygon, 100},
        {"light behind", primkind::polygon, kFront, filled | cull, 255, -1e7, 100, 1, 1, primkind::polygon, 255},
        {"clockwise dropped", primkind::polygon, kBack, filled | cull, 255, 1e7, 100, 1, 1, primkind::none, 255},
        {"clockwise kept", primkind::polygon, kBack, filled, 255, 1e7, 100, 1, 1, primkind::polygon, 255},
        {"three points are front", primkind::polygon, kOpenBack, filled | cull, 255, 1e7, 100, 1, 1, primkind::polygon,
         0},
        {"strength 0", primkind::polygon, kFront, filled, 100, 1e7, 0, 1, 1, primkind::polygon, 255},
        {"not filled", primkind::polygon, kFront, 0, 200, 1e7, 100, 1, 1, primkind::polygon, 200},
        {"not shaded", primkind::polygon, kFront, filled, -1, 1e7, 100, 1, 1, primkind::polygon, -1},
        {"quadrilateral", primkind::quad, kFront, 0, 255, 1e7, 100, 1, 1, primkind::quad, 0},
        {"clockwise ellipse", primkind::ellipse, kBackEllipse, filled | cull, 255, 1e7, 100, 1, 1, primkind::none, 255},
        {"text keeps its length", primkind::text, kFront, cull, 17, 1e7, 100, 1, 1, primkind::text, 17},
        {"clockwise text", primkind::text, kBack, cull, 17, 1e7, 100, 1, 1, primkind::none, 17},
        {"no shading: full colour", primkind::quad, kBack, cull, 100, 1e7, 100, 0, 1, primkind::quad, 255},
        {"no shading: polygon", primkind::polygon, kBack, cull, 100, 1e7, 100, 0, 1, primkind::polygon, 100},
        {"no shading: text", primkind::text, kBack, cull, 17, 1e7, 100, 0, 1, primkind::text, 17},
        {"no scene", primkind::quad, kBack, cull, 100, 1e7, 100, 1, 0, primkind::quad, 100},
        {"strength beyond 100", primkind::quad, kFront, 0, 255, 1e7, 250, 1, 1, primkind::quad, 0},
        {"strength not a number", primkind::quad, kFront, 0, 255, 1e7, kNaN, 1, 1, primkind::quad, 255},
    };
    for (const auto& c : cases) {
        ChartPtr chart = makeSceneChart();
        ChartView& view = chart->view;
        lightPosition(view)[2] = c.lightZ;
        shadingPercent(view) = c.percent;
        shadingOn(view) = c.shading;
        sceneOn(view) = c.scene;
        const int32_t n = addPrimitive(chart.get(), c.kind, 25, c.points, c.flags, c.level);
        projectPrimitive3D(chart.get(), primitiveAt(chart.get(), n));
        EXPECT_EQ(primitiveKind(primitiveAt(chart.get(), n)), c.kindAfter) << c.name;
        EXPECT_EQ(primitiveAt(chart.get(), n)->level, c.levelAfter) << c.name;
    }
}

TEST(SceneShading, LightAtAnAngleAndTheUnshadedFaces) {
    // A face turned toward the viewer, the light at 60 degrees off its
    // normal: cos 60 of the strength.
    ChartPtr chart = makeSceneChart();
    ChartView& view = chart->view;
    const double normal[3] = {0, 0, 5};
    const double centre[3] = {100, 100, 0};
    lightPosition(view)[0] = 100 + 1000 * std::sin(60 * kDegree);
    lightPosition(view)[1] = 100;
    lightPosition(view)[2] = 1000 * std::cos(60 * kDegree);
    EXPECT_NEAR(lightFactor(view, normal, centre), 0.5, 1e-12);
    // The light in the face's centre and a face without normal keep the colour.
    lightPosition(view)[0] = 100;
    lightPosition(view)[2] = 0;
    EXPECT_EQ(lightFactor(view, normal, centre), 1.0);
    const double none[3] = {0, 0, 0};
    EXPECT_EQ(lightFactor(view, none, centre), 1.0);
    double x = 3, y = 0, z = 4;
    normalizeVector3D(&x, &y, &z);
    EXPECT_DOUBLE_EQ(x, 0.6);
    EXPECT_DOUBLE_EQ(z, 0.8);
    x = y = z = 0;
    normalizeVector3D(&x, &y, &z);
    EXPECT_EQ(x, 0.0);

    // The part 19998 is never tinted, nor dropped from full colour.
    const int32_t plain = addPrimitive(chart.get(), primkind::quad, -19998, kFront, 0, 40);
    shadePrimitive(view, primitiveAt(chart.get(), plain));
    EXPECT_EQ(primitiveAt(chart.get(), plain)->level, 40);
    shadingOn(view) = 0;
    shadePrimitive(view, primitiveAt(chart.get(), plain));
    EXPECT_EQ(primitiveAt(chart.get(), plain)->level, 40);
}

TEST(ScenePreparation, ASceneOnOneXValue) {
    ChartPtr chart = makeSceneChart();
    ChartView& view = chart->view;
    eyeDistance(view) = 5000;
    eyeY(view) = -1e6;
    const int32_t v = 30000;
    addPrimitive(chart.get(), primkind::line, 22, {{v, 0, 0, 0}, {v, 50000, -20000, 0}});
    // Legend parts are not measured, but move with the scene.
    addPrimitive(chart.get(), primkind::line, 10030, {{900000, 900000, 0, 0}, {900000, 900000, 0, 0}});
    prepareScene3D(chart.get());
    const ExtentBox& box = sceneBox(chart.get());
    EXPECT_EQ(box.minX, v);
    EXPECT_EQ(box.maxX, v + 1);
    EXPECT_EQ(box.minY, 0);
    EXPECT_EQ(box.maxY, 50000);
    EXPECT_EQ(sceneCentre(chart.get())[0], v);
    EXPECT_EQ(sceneCentre(chart.get())[1], 25000);
    EXPECT_EQ(sceneCentre(chart.get())[2], 0);
    EXPECT_EQ(primitivePoints(primitiveAt(chart.get(), 1))[1], (ChartPoint{0, 25000, -20000, 0}));
    EXPECT_EQ(primitivePoints(primitiveAt(chart.get(), 2))[0], (ChartPoint{900000 - v, 875000, 0, 0}));
    // The eye moves in front of the farthest point, and up from below the
    // scene to just below the centre's height.
    EXPECT_EQ(eyeDistance(view), 30000);
    EXPECT_EQ(eyeY(view), -2);
    ASSERT_NE(findSceneWork(chart.get()), nullptr);
    EXPECT_EQ(findSceneWork(chart.get())->savedExtent.maxX, v + 1);
}

TEST(ScenePreparation, WhatMeasuresTheScene) {
    const auto prepare = [](uint32_t kindFlags, int16_t layoutMode) {
        ChartPtr chart = makeSceneChart();
        chart->kindFlags = kindFlags;
        chart->layoutMode = layoutMode;
        const std::initializer_list<ChartPoint> hexagon = {{0, 0, 0, 0},       {100, 0, 0, 0}, {200, 100, 0, 0},
                                                           {100, 200, -50, 0}, {0, 200, 0, 0}, {0, 0, 0, 0}};
        addPrimitive(chart.get(), primkind::polygon, 22, hexagon);                         // sector / plot item
        addPrimitive(chart.get(), primkind::line, 5, {{-300, 0, 0, 0}, {-300, 10, 0, 0}}); // axis 5
        addPrimitive(chart.get(), primkind::line, 10030, {{-9000, 9000, 0, 0}, {0, 0, 0, 0}});
        addPrimitive(chart.get(), primkind::line, 30001, {{-8000, 0, 0, 0}, {0, 0, 0, 0}});
        addPrimitive(chart.get(), primkind::text, 30201, {{0, -700, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});
        addPrimitive(chart.get(), primkind::object, 19998, {{0, 0, 0, 0}, {0, 900, 0, 0}});
        addPrimitive(chart.get(), primkind::line, 1, {{-500, 0, 0, 0}, {400, 0, -900, 0}}); // vertical axis line
        prepareScene3D(chart.get());
        return sceneBox(chart.get());
    };
    // Flat Cartesian chart: the vertical axis line widens the x range only.
    ExtentBox box = prepare(0, 1);
    EXPECT_EQ(box.minX, -500);
    EXPECT_EQ(box.maxX, 400);
    EXPECT_EQ(box.minY, 0); // texts measure nothing
    EXPECT_EQ(box.maxY, 900);
    EXPECT_EQ(box.minZ, -50);
    // A 3-D Cartesian view takes its x and depth range from the axis lines.
    box = prepare(scenekind::view3D, 1);
    EXPECT_EQ(box.minX, -500);
    EXPECT_EQ(box.maxX, 400);
    EXPECT_EQ(box.minZ, -900);
    EXPECT_EQ(box.maxZ, 0);
    // A pie measures its sectors of more than five points, nothing else.
    box = prepare(scenekind::pie, 1);
    EXPECT_EQ(box.minX, 0);
    EXPECT_EQ(box.maxX, 200);
    EXPECT_EQ(box.maxY, 200);
    EXPECT_EQ(box.minZ, -50);
}

// The box of the scene as drawn, beside which the legend stands, holds what
// the emission draws: a line without a level (the edge into the depth that
// the layout of a depth axis seen from behind gives it, as long as the floor
// is deep) is never drawn and is left out.
TEST(SceneDrawnBox, LeavesOutTheLinesThatAreNotDrawn) {
    const auto measure = [](int32_t edgeLevel) {
        ChartPtr chart = makeSceneChart();
        chart->kindFlags = scenekind::view3D;
        addPrimitive(
            chart.get(), primkind::quad, 22,
            {{45000, 55000, -10000, 0}, {60000, 55000, -10000, 0}, {60000, 75000, 0, 0}, {45000, 75000, 0, 0}});
        addPrimitive(chart.get(), primkind::line, 20, {{45000, 55000, 0, 0}, {45000, 55000, -45000, 0}});
        addPrimitive(chart.get(), primkind::line, 20, {{0, 55000, 0, 0}, {45000, 55000, 0, 0}}, 0, edgeLevel);
        ExtentBox drawn{}, flat{};
        EXPECT_TRUE(measureDrawnScene(chart.get(), &drawn, &flat));
        return drawn;
    };
    const ExtentBox shown = measure(255), hidden = measure(-1);
    EXPECT_EQ(shown.minX, 0) << "a line drawn counts";
    EXPECT_EQ(hidden.minX, 45000) << "the edge reached 4.5 cm past the picture";
    EXPECT_EQ(hidden.maxX, 60000);
    EXPECT_EQ(hidden.minY, 55000);
    EXPECT_EQ(hidden.maxY, 75000);
}

TEST(SceneView, FollowsTheSceneAsItGrows) {
    ChartPtr chart = makeSceneChart();
    ChartView& view = chart->view;
    sceneProjection(view) = projectionkind::central;
    eyeX(view) = 100000;
    eyeY(view) = 20000;
    lightPosition(view)[0] = 50000;
    secondPoint(view)[0] = 8000;
    addPrimitive(chart.get(), primkind::line, 22, {{0, 0, -1000, 0}, {100000, 40000, 0, 0}});
    // The first preparation only derives the oblique factors.
    prepareScene3D(chart.get());
    EXPECT_EQ(eyeX(view), 100000);
    EXPECT_DOUBLE_EQ(obliqueX(view), 100000 / 400000.0);
    EXPECT_DOUBLE_EQ(halfObliqueY(view), 20000 / 400000.0 / 2);
    // Twice as wide and three times as high.
    clearRecordList(chart->primitives);
    resetExtent3D(&sceneBox(chart.get()));
    addPrimitive(chart.get(), primkind::line, 22, {{0, 0, -1000, 0}, {200000, 120000, 0, 0}});
    prepareScene3D(chart.get());
    EXPECT_EQ(eyeX(view), 100000 + 50000);
    EXPECT_EQ(lightPosition(view)[0], 100000);
    EXPECT_EQ(secondPoint(view)[0], 16000);
    EXPECT_EQ(eyeY(view), 60000);
    EXPECT_EQ(eyeDistance(view), 400000); // only oblique views scale the depth
    EXPECT_DOUBLE_EQ(obliqueX(view), 150000 / 400000.0);
}

// The view fields a change of the scene's size moves, with the factors
// derived from them, bit for bit.
std::vector<double> sizedViewFields(ChartView& view) {
    return {eyeX(view),     eyeY(view),     eyeDistance(view),  lightPosition(view)[0], secondPoint(view)[0],
            obliqueX(view), obliqueY(view), halfObliqueX(view), halfObliqueY(view)};
}

void prepareSceneOfSize(Chart* chart, int32_t width, int32_t height, int32_t depth) {
    clearRecordList(chart->primitives);
    resetExtent3D(&sceneBox(chart));
    addPrimitive(chart, primkind::line, 22, {{0, 0, -depth, 0}, {width, height, 0, 0}});
    prepareScene3D(chart);
}

TEST(SceneView, SizesUndoneOneByOneGiveBackTheViewBitForBit) {
    // Sizes whose ratios round: scaling by b/a and back by a/b moves the
    // eye by an ulp. Going back through them, then forward again, must
    // give each earlier view exactly, in both kinds of projection that
    // follow the size.
    const int32_t sizes[][3] = {{70001, 30011, 999}, {123457, 44449, 3001}, {99991, 71993, 7919}, {31337, 97, 13}};
    for (const int16_t projection : {projectionkind::central, projectionkind::oblique}) {
        ChartPtr chart = makeSceneChart();
        ChartView& view = chart->view;
        sceneProjection(view) = projection;
        eyeX(view) = 70000;
        eyeY(view) = 70000;
        eyeDistance(view) = 700000;
        lightPosition(view)[0] = 33333;
        secondPoint(view)[0] = 7;
        std::vector<std::vector<double>> seen;
        for (const auto& size : sizes) {
            prepareSceneOfSize(chart.get(), size[0], size[1], size[2]);
            seen.push_back(sizedViewFields(view));
        }
        // A second preparation of the same scene changes nothing.
        prepareSceneOfSize(chart.get(), sizes[3][0], sizes[3][1], sizes[3][2]);
        EXPECT_EQ(sizedViewFields(view), seen[3]);
        for (int k = 2; k >= 0; --k) {
            prepareSceneOfSize(chart.get(), sizes[k][0], sizes[k][1], sizes[k][2]);
            EXPECT_EQ(sizedViewFields(view), seen[k]) << "back to " << k << ", projection " << projection;
        }
        for (int k = 1; k < 4; ++k) {
            prepareSceneOfSize(chart.get(), sizes[k][0], sizes[k][1], sizes[k][2]);
            EXPECT_EQ(sizedViewFields(view), seen[k]) << "again to " << k << ", projection " << projection;
        }
    }
}

TEST(SceneView, AViewSetBetweenTwoSizesIsScaledNotReplaced) {
    ChartPtr chart = makeSceneChart();
    ChartView& view = chart->view;
    sceneProjection(view) = projectionkind::central;
    eyeY(view) = 20000;
    prepareSceneOfSize(chart.get(), 100000, 40000, 1000);
    prepareSceneOfSize(chart.get(), 100000, 80000, 1000);
    EXPECT_EQ(eyeY(view), 40000);
    // The user sets the eye; going back to the first size scales it.
    eyeY(view) = 30000;
    prepareSceneOfSize(chart.get(), 100000, 40000, 1000);
    EXPECT_EQ(eyeY(view), 15000);
}

TEST(SceneView, DepthScalesObliqueViewsAndAFlatSceneKeepsIt) {
    // Depths of three scenes one after the other and the eye distance after
    // each: a flat scene (depth 0) before or after keeps the distance.
    const struct {
        int32_t depths[3];
        double distances[3];
    } cases[] = {
        {{1000, 2000, 500}, {400000, 800000, 200000}},
        {{0, 2000, 4000}, {400000, 400000, 800000}},
        {{1000, 0, 3000}, {400000, 400000, 400000}},
    };
    for (const auto& c : cases) {
        ChartPtr chart = makeSceneChart();
        ChartView& view = chart->view;
        sceneProjection(view) = projectionkind::oblique;
        eyeX(view) = 40000;
        for (int k = 0; k < 3; ++k) {
            clearRecordList(chart->primitives);
            resetExtent3D(&sceneBox(chart.get()));
            addPrimitive(chart.get(), primkind::line, 22, {{0, 0, -c.depths[k], 0}, {100000, 40000, 0, 0}});
            prepareScene3D(chart.get());
            EXPECT_EQ(eyeDistance(view), c.distances[k]) << c.depths[0] << " " << c.depths[1] << " step " << k;
            EXPECT_TRUE(std::isfinite(obliqueX(view)));
            EXPECT_DOUBLE_EQ(obliqueX(view), 40000 / c.distances[k]);
        }
    }
}

TEST(SceneBadInput, AnglesThatAreNotNumbers) {
    for (const double angle : {kNaN, std::numeric_limits<double>::infinity()}) {
        ChartPtr chart = makeSceneChart();
        setAngles(chart.get(), 0.3, angle, 0);
        addPrimitive(chart.get(), primkind::line, 25, {{1000, 2000, 3000, 0}, {0, 0, 0, 0}});
        rotatePrimitives3D(chart.get(), 1, 1);
        EXPECT_TRUE(overflowed(chart.get()));
        EXPECT_EQ(primitivePoints(primitiveAt(chart.get(), 1))[0], (ChartPoint{1000, 2000, 3000, 0}));
        // The renderers' projection turns nothing.
        ViewProjection projection{};
        setupViewProjection(chart.get(), &projection);
        int32_t x = 1000, y = 2000, z = 3000;
        rotateViewPoint(&projection, &x, &y, &z);
        EXPECT_EQ(x, 1000);
        EXPECT_EQ(z, 3000);
    }
    // An eye distance that is not a number is put in front of the scene.
    ChartPtr chart = makeSceneChart();
    eyeDistance(chart->view) = kNaN;
    addPrimitive(chart.get(), primkind::line, 22, {{0, 0, -1000, 0}, {100, 100, 0, 0}});
    prepareScene3D(chart.get());
    EXPECT_EQ(eyeDistance(chart->view), 11000);
}

// The whole road of a scene: prepare, turn, project and shade.
void runScene(Chart* chart) {
    prepareScene3D(chart);
    rotatePrimitives3D(chart, 1, countRecords(chart->primitives, 0));
    const int32_t n = countRecords(chart->primitives, 0);
    for (int32_t i = 1; i <= n && !overflowed(chart); ++i) projectPrimitive3D(chart, primitiveAt(chart, i));
}

TEST(SceneBadInput, PointsAtTheScenesLimits) {
    const int32_t m = kSceneLimit;
    // A square at the limits turned by 45 degrees: its corners leave the
    // scene under every projection.
    for (const int16_t projection : {projectionkind::central, projectionkind::oblique, projectionkind::halfOblique}) {
        ChartPtr chart = makeSceneChart();
        sceneProjection(chart->view) = projection;
        eyeX(chart->view) = 100000;
        setAngles(chart.get(), 0, 0, 45 * kDegree);
        addPrimitive(chart.get(), primkind::quad, 22, {{-m, -m, 0, 0}, {m, -m, 0, 0}, {m, m, 0, 0}, {-m, m, 0, 0}});
        runScene(chart.get());
        EXPECT_TRUE(overflowed(chart.get())) << projection;
    }
    // Unturned it stays whole, also with the far corner at the limit.
    ChartPtr flat = makeSceneChart();
    sceneProjection(flat->view) = projectionkind::central;
    addPrimitive(flat.get(), primkind::quad, 22, {{-m, -m, -m, 0}, {m, -m, 0, 0}, {m, m, 0, 0}, {-m, m, 0, 0}});
    runScene(flat.get());
    EXPECT_FALSE(overflowed(flat.get()));
    EXPECT_EQ(primitivePoints(primitiveAt(flat.get(), 1))[2], (ChartPoint{m, m, 0, 0}));
    EXPECT_EQ(eyeDistance(flat->view), m + 10000.0);
}

TEST(SceneBadInput, EmptyScenes) {
    // No list at all, an empty list, and a list of nothing the scene measures.
    ChartPtr none = makeChart(1, 1);
    resetExtent3D(&sceneBox(none.get()));
    setAngles(none.get(), 0.5, 0.5, 0.5);
    prepareScene3D(none.get());
    rotatePrimitives3D(none.get(), 1, 10);
    translatePrimitives3D(none.get(), 1, 1, 1, 1, 10);
    EXPECT_FALSE(overflowed(none.get()));

    ChartPtr empty = makeSceneChart();
    runScene(empty.get());
    EXPECT_FALSE(overflowed(empty.get()));
    EXPECT_EQ(sceneBox(empty.get()).minX, 0);
    EXPECT_EQ(sceneBox(empty.get()).maxX, 1);
    EXPECT_EQ(sceneCentre(empty.get())[1], 0);

    // Only a legend: nothing measured, so nothing is moved.
    ChartPtr legend = makeSceneChart();
    addPrimitive(legend.get(), primkind::line, 10030, {{-5000000, 5000000, 0, 0}, {5000000, 5000000, 0, 0}});
    runScene(legend.get());
    EXPECT_FALSE(overflowed(legend.get()));
    EXPECT_EQ(primitivePoints(primitiveAt(legend.get(), 1))[0], (ChartPoint{-5000000, 5000000, 0, 0}));

    // Faces too short to have corners.
    ChartPtr stubs = makeSceneChart();
    addPrimitive(stubs.get(), primkind::polygon, 22, {}, drawflag::filled | drawflag::cullBackFaces);
    addPrimitive(stubs.get(), primkind::ellipse, 22, {{1, 1, 1, 0}}, drawflag::filled);
    addPrimitive(stubs.get(), primkind::marker, 22, {{1, 1, 1, 0}});
    runScene(stubs.get());
    EXPECT_EQ(primitiveKind(primitiveAt(stubs.get(), 1)), primkind::polygon);
}

TEST(SceneBadInput, AHugeListIsTurnedWhole) {
    // 200,000 small front faces in a row, turned a quarter about z and
    // projected obliquely: every face comes out in place and shaded.
    constexpr int32_t count = 200000;
    ChartPtr chart = makeSceneChart();
    sceneProjection(chart->view) = projectionkind::oblique;
    lightPosition(chart->view)[2] = 1e13;
    setAngles(chart.get(), 0, 0, 90 * kDegree);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t x = i * 20;
        addPrimitive(chart.get(), primkind::quad, 22,
                     {{x, 0, 0, 0}, {x + 10, 0, 0, 0}, {x + 10, 10, 0, 0}, {x, 10, 0, 0}}, drawflag::cullBackFaces);
    }
    runScene(chart.get());
    ASSERT_FALSE(overflowed(chart.get()));
    // The box runs from 0 to (count - 1) * 20 + 10 in x, 0 to 10 in y.
    const int32_t centreX = ((count - 1) * 20 + 10) / 2;
    EXPECT_EQ(sceneCentre(chart.get())[0], centreX);
    EXPECT_EQ(sceneCentre(chart.get())[1], 5);
    for (const int32_t i : {1, count / 2, count}) {
        const ChartPrimitive* p = primitiveAt(chart.get(), i);
        ASSERT_EQ(primitiveKind(p), primkind::quad) << i;
        EXPECT_EQ(p->level, 0) << i;
        // x = (i - 1) * 20 - centre turned to y.
        EXPECT_EQ(primitivePoints(p)[0].y, (i - 1) * 20 - centreX) << i;
        EXPECT_EQ(primitivePoints(p)[0].x, 5) << i;
    }
}

TEST(SceneWork, BelongsToItsChartAlone) {
    // A chart released by the model takes its scene record with it (the
    // leak checker of the test build sees one left behind).
    auto* chart = static_cast<Chart*>(allocMem(sizeof(Chart)));
    ASSERT_NE(chart, nullptr);
    prepareScene3D(chart);
    ASSERT_NE(findSceneWork(chart), nullptr);
    int32_t counter = 0;
    Chart* copy = cloneChart(chart, &counter);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(findSceneWork(copy), nullptr);
    freeChart(copy, 1);
    freeChart(chart, 1);
}

} // namespace

// Page mapping, user matrix, matrix stack, driver matrix, the integer forms
// of a transform block, the clip calls and rotation about a centre.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "graphics/transform.h"
#include "tests/graphics/vgc_fixture.h"

namespace {

using TransformTest = RecordingVgcTest;

// The point function is stored in the block and takes that block as its first argument. Each call
// reads toDevice afresh, so a test sees the effect of whichever setter ran just before.
Point mapPoint(Vgc* vgc, int32_t x, int32_t y) {
    Point p;
    vgc->toDevice.point(&vgc->toDevice, x, y, &p.x, &p.y);
    return p;
}

// A block prepared from a matrix with the context's rounding.
VgcTransform prepare(Vgc* vgc, std::initializer_list<double> m) {
    // Elements the list does not give stay 0. The list may hold no more values than the matrix has
    // elements, since nothing checks i.
    VgcTransform t{};
    int i = 0;
    for (double v : m) t.matrix[i++] = v;
    // Rounding is taken from the context here, so a test must set vgc->roundCoordinates before it
    // calls prepare; changing it on the context later means preparing a new block.
    initTransformFuncs(vgc, &t);
    return t;
}

TEST_F(TransformTest, MicrometresOnAnEightyDpiScreenWithAndWithoutRounding) {
    Vgc* vgc = open(kDeviceScreen, kRecordingDriver);
    // 25400 micrometres are one inch, so on this 80 dpi screen they should come to 80 pixels.
    setVgcMapping(vgc, 0, 0, 25400, 25400);
    // Truncation: the scale is the fraction 6763728/2147483647, just below 80/25400.
    EXPECT_EQ(vgc->toDevice.m11Ratio.num, 6763728);
    EXPECT_EQ(vgc->toDevice.m11Ratio.den, 2147483647);
    // 25400 * 6763728 is 171798691200, which is 560 short of 80 * 2147483647. The quotient is
    // therefore just under 80 and truncates to 79.
    EXPECT_EQ(mapPoint(vgc, 25400, 0), (Point{79, 0}));
    setVgcRounding(vgc, 1);
    // The same ratio now rounds to the nearest pixel. Changing the rounding takes effect on the
    // existing mapping without another setVgcMapping.
    EXPECT_EQ(mapPoint(vgc, 25400, 0), (Point{80, 0}));
    EXPECT_EQ(mapPoint(vgc, 0, 254000), (Point{0, 800}));
    EXPECT_EQ(vgc->toDevice.lengthX(&vgc->toDevice, 25400), 80);
    EXPECT_EQ(vgc->toDevice.lengthX(&vgc->toDevice, 160), 1); // 0.504 rounds up
    setVgcRounding(vgc, 0);
    EXPECT_EQ(vgc->toDevice.lengthX(&vgc->toDevice, 160), 0);
}

TEST_F(TransformTest, GeneralPointsRoundHalvesAwayFromZeroOrTruncate) {
    Vgc* vgc = open(kDevicePostScript, kRecordingDriver);
    struct Case {
        int16_t rounding;
        int32_t x;
        int32_t expected;
    };
    // x * 0.1 through the general function (a tiny m21 keeps it general).
    const Case cases[] = {{0, -7, 0}, {0, 7, 0}, {0, 19, 1}, {1, -7, -1}, {1, 5, 1}, {1, -5, -1}, {1, 4, 0}};
    for (const Case& c : cases) {
        vgc->roundCoordinates = c.rounding;
        // 0.000001 is large enough to leave a nonzero ratio, unlike the 0.00000005 that
        // PreparedBlocksByMatrix expects to become 0. As y is 0 in the call below, m21 adds
        // nothing to x.
        const VgcTransform t = prepare(vgc, {0.1, 0, 0.000001, 1, 0, 0});
        // Without this check the case could pass through the scaling function and prove nothing
        // about the general one.
        ASSERT_NE(t.m21Ratio.num, 0);
        int32_t x, y;
        t.point(&t, c.x, 0, &x, &y);
        EXPECT_EQ(x, c.expected) << "rounding " << c.rounding << " x " << c.x;
    }
}

TEST_F(TransformTest, ScalePointsRoundLikeGeneralPointsForBothSigns) {
    Vgc* vgc = open(kDevicePostScript, kRecordingDriver);
    struct Case {
        int16_t rounding;
        double m11;
        double dx;
        int32_t x;
        int32_t expected;
    };
    // With m11 = -1 and dx = 479 the axis is mirrored: 100 gives -100 + 479 = 379. For 0.1 the
    // numerator 214748364.7 is held as 214748365, so 1000 gives slightly more than 100 and
    // truncation still yields 100.
    const Case cases[] = {
        // Rounding on: nearest, halves away from zero, whatever the sign.
        {1, 0.1, 0, -7, -1},
        {1, 0.1, 0, 7, 1},
        {1, 0.1, 0, 5, 1},
        {1, 0.1, 0, -5, -1},
        {1, 0.1, 0, 4, 0},
        {1, 0.1, 0, -4, 0},
        {1, 0.1, 0, -1000, -100},
        {1, 0.1, 0, 1000, 100},
        {1, -0.1, 0, 7, -1},
        {1, -0.1, 0, -7, 1},
        {1, -0.1, 0, 1000, -100},
        {1, -0.1, 0, 5, -1},
        {1, -1, 479, 100, 379},
        {1, -1, 479, 0, 479},
        {1, -1, 479, 479, 0},
        // Rounding off: truncation toward zero.
        {0, 0.1, 0, -7, 0},
        {0, 0.1, 0, 7, 0},
        {0, 0.1, 0, 19, 1},
        {0, 0.1, 0, -19, -1},
        {0, -0.1, 0, 1000, -100},
        {0, -1, 479, 100, 379},
    };
    for (const Case& c : cases) {
        vgc->roundCoordinates = c.rounding;
        const VgcTransform scale = prepare(vgc, {c.m11, 0, 0, 1, c.dx, 0});
        // Both cross ratios must be 0 for the block to count as scaling only; otherwise the two
        // halves of this loop would compare the general function with itself.
        ASSERT_EQ(scale.m21Ratio.num, 0);
        ASSERT_EQ(scale.m12Ratio.num, 0);
        int32_t x, y;
        scale.point(&scale, c.x, 0, &x, &y);
        EXPECT_EQ(x, c.expected) << "rounding " << c.rounding << " scale " << c.m11 << " x " << c.x;
        // The general function (a tiny m21 keeps it general) gives the same.
        const VgcTransform general = prepare(vgc, {c.m11, 0, 0.000001, 1, c.dx, 0});
        ASSERT_NE(general.m21Ratio.num, 0);
        general.point(&general, c.x, 0, &x, &y);
        EXPECT_EQ(x, c.expected) << "general, rounding " << c.rounding << " scale " << c.m11 << " x " << c.x;
    }
}

// A run of points through a block that only scales gives, point for point,
// what the block's point function gives: halves, exact quotients, both
// signs of numerator and denominator, truncation, and saturation at the
// int32 range.
TEST_F(TransformTest, RunsOfScaledPointsEqualThePointFunctionToTheLastBit) {
    Vgc* vgc = open(kDevicePostScript, kRecordingDriver);
    struct Case {
        double m11, m22, dx, dy;
        MatrixRatio x, y; // set over the prepared ratios when den is not 0
        int32_t limit;    // the points' coordinates lie within +-limit
    };
    // The distribution below runs from -limit to limit, and -INT32_MAX is still representable.
    // INT32_MIN lies outside that range and is added by hand.
    constexpr int32_t kAll = INT32_MAX;
    const Case cases[] = {
        {80.0 / 25400, -80.0 / 25400, 3, 999, {}, {}, kAll}, // micrometres on an 80 dpi screen, y flipped
        {1, -1, 0, 999, {}, {}, 1 << 30},                    // pixels, as the screen benchmark maps them
        {0.1, 0.7, -5, 5, {}, {}, kAll},
        {3.7, -123.456, 0, 0, {}, {}, kAll}, // beyond the range: saturates
        {1e-9, 2e9, 0, 0, {}, {}, kAll},
        {1.5, 2.5, 10, -10, {3, 2}, {-5, 2}, 1000}, // every odd coordinate a half
        {1.5, 2.5, 0, 0, {3, -2}, {-5, -2}, 1000},
        {1, 1, 0, 0, {INT32_MAX, 1}, {INT32_MIN, INT32_MAX}, kAll},
        {1, 1, 0, 0, {1, INT32_MIN}, {INT32_MAX - 1, INT32_MAX}, kAll},
    };
    // The fixed seed makes a failing point come back on the next run. The generator is shared by
    // the cases, so adding or reordering one changes the random points of those after it.
    std::mt19937 random(167);
    for (const Case& c : cases) {
        for (int16_t rounding : {int16_t{0}, int16_t{1}}) {
            vgc->roundCoordinates = rounding;
            VgcTransform t = prepare(vgc, {c.m11, 0, 0, c.m22, c.dx, c.dy});
            // Preparing puts one side of a ratio at the largest integer, so an exact 3/2 has to be
            // written in afterwards. With it, coordinate 1 gives exactly 1.5, a true half. The
            // functions already chosen stay valid because the cross ratios remain 0.
            if (c.x.den) t.m11Ratio = c.x;
            if (c.y.den) t.m22Ratio = c.y;
            std::uniform_int_distribution<int32_t> coordinate(-c.limit, c.limit);
            // Zero, mixed signs and both ends of the range come first, so they are tested whatever
            // the generator yields.
            std::vector<Point> in = {{0, 0}, {1, -1}, {-7, 7}, {5, -5}, {c.limit, -c.limit}, {-c.limit, c.limit}};
            if (c.limit == kAll) in.push_back({INT32_MIN, INT32_MIN});
            while (in.size() < 4000) in.push_back({coordinate(random), coordinate(random)});
            std::vector<Point> out(in.size());
            // The run function answers with the number of points it wrote, here the full count.
            ASSERT_EQ(t.points(&t, in.data(), out.data(), static_cast<int32_t>(in.size())),
                      static_cast<int32_t>(in.size()));
            for (size_t i = 0; i < in.size(); ++i) {
                Point one;
                // The single-point function is the reference; a change to its rounding must be
                // made in the run function too.
                t.point(&t, in[i].x, in[i].y, &one.x, &one.y);
                ASSERT_EQ(out[i], one) << "scale " << c.m11 << ", " << c.m22 << " rounding " << rounding << " point "
                                       << in[i].x << ", " << in[i].y;
            }
        }
    }
}

TEST_F(TransformTest, PreparedBlocksByMatrix) {
    Vgc* vgc = open(kDevicePostScript, kRecordingDriver);
    const double c30 = std::cos(std::numbers::pi / 6), s30 = std::sin(std::numbers::pi / 6);
    struct Case {
        // Each list's backing array lives as long as the cases array, because the member is
        // initialised directly from braces.
        std::initializer_list<double> m;
        int16_t rotation;
        double scaleX;
        double scaleY;
        int16_t axisAligned;
        bool scaleOnly;
    };
    // Rotation is in tenths of a degree and follows the first two elements: m11 = -1 alone reads
    // as 1800, and when both are 0 the answer is 900. Scales carry no sign. In the third row
    // scaleY is 0 although m22 is 2, so m22 is not what it reflects at 900.
    const Case cases[] = {
        {{1, 0, 0, 1, 0, 0}, 0, 1, 1, 1, true},
        {{-1, 0, 0, 1, 0, 0}, 1800, 1, 1, 1, true},
        {{0.00000005, 0.00000005, 0.00000005, 2, 0, 0}, 900, 0, 0, 1, true}, // tiny elements are 0
        {{2, 0.00000005, 0, 3, 0, 0}, 0, 2, 3, 1, true},
        {{0, 0, 0, 0, 0, 0}, 900, 0, 0, 1, true},
        {{0, -1, 1, 0, 0, 0}, 900, 1, 1, 1, false},
        {{0, 1, -1, 0, 0, 0}, 2700, 1, 1, 1, false},
        {{c30, -s30, s30, c30, 0, 0}, 300, 1, 1, 0, false},
        {{2 * c30, 2 * s30, -2 * s30, 2 * c30, 0, 0}, 3300, 2, 2, 0, false},
    };
    for (const Case& c : cases) {
        const VgcTransform t = prepare(vgc, c.m);
        EXPECT_EQ(t.rotation, c.rotation) << t.matrix[0] << " " << t.matrix[1];
        EXPECT_NEAR(t.scaleX, c.scaleX, 1e-9);
        EXPECT_NEAR(t.scaleY, c.scaleY, 1e-9);
        EXPECT_EQ(t.axisAligned, c.axisAligned);
        EXPECT_EQ(t.m12Ratio.num == 0 && t.m21Ratio.num == 0, c.scaleOnly);
    }
}

TEST_F(TransformTest, RatiosHoldOneSideAtTheLargestInteger) {
    Vgc* vgc = open(kDevicePostScript, kRecordingDriver);
    // The element of larger magnitude than 1 puts 2147483647 in the numerator, the smaller one
    // puts it in the denominator, and the other side carries the sign. For -4 that side is
    // 2147483647 / 4 = 536870911.75, held as -536870912.
    const VgcTransform t = prepare(vgc, {2, -0.5, -4, 1, 10.5, -10.5});
    EXPECT_EQ(t.m11Ratio.num, 2147483647);
    EXPECT_EQ(t.m11Ratio.den, 1073741824); // 1073741823.5 rounded away from zero
    EXPECT_EQ(t.m12Ratio.num, -1073741824);
    EXPECT_EQ(t.m12Ratio.den, 2147483647);
    EXPECT_EQ(t.m21Ratio.den, -536870912);
    EXPECT_EQ(t.m22Ratio.num, 2147483647);
    EXPECT_EQ(t.dxInt, 11);
    EXPECT_EQ(t.dyInt, -11);
}

TEST_F(TransformTest, RectKeepsItsCornerAndSizesUnderQuarterTurns) {
    Vgc* vgc = open(kDevicePostScript, kRecordingDriver);
    // This quarter turn sends (x, y) to (y, -x), so the corner (10, 20) lands on (20, -10). Width
    // and height are only scaled, by 1 here, and do not change places.
    const VgcTransform t = prepare(vgc, {0, -1, 1, 0, 0, 0});
    const Rect in = {10, 20, 30, 40};
    Rect out;
    t.rect(&t, &in, &out);
    EXPECT_EQ(out.x, 20);
    EXPECT_EQ(out.y, -10);
    EXPECT_EQ(out.w, 30);
    EXPECT_EQ(out.h, 40);
}

TEST_F(TransformTest, UserMatrixAndPageOriginFollowTheMapping) {
    Vgc* vgc = openMapped(kDeviceScreen, kRecordingDriver);
    const double shift[6] = {1, 0, 0, 1, 10, -5}; // device units after the mapping
    setVgcMatrix(vgc, shift);
    // The mapping gives (80, 80) first and the shift is added in pixels: 80 + 10 and 80 - 5.
    EXPECT_EQ(mapPoint(vgc, 25400, 25400), (Point{90, 75}));
    // The user matrix outlives a change of mapping, so it is reset here to keep the shift out of
    // the next result.
    setVgcMatrix(vgc, kIdentityMatrix);
    setVgcMapping(vgc, 2540, -2540, 25400, 25400);
    // The page origin is in page units and is mapped too: 2540 * 80 / 25400 = 8.
    EXPECT_EQ(mapPoint(vgc, 0, 0), (Point{8, -8}));
}

TEST_F(TransformTest, OnlyTheTopOfTheMatrixStackCounts) {
    Vgc* vgc = openMapped(kDeviceScreen, kRecordingDriver);
    const double twice[6] = {2, 0, 0, 2, 0, 0};
    const double shift[6] = {1, 0, 0, 1, 25400, 0}; // page units, before the mapping
    pushVgcMatrix(vgc, twice);
    EXPECT_EQ(mapPoint(vgc, 25400, 0), (Point{160, 0}));
    pushVgcMatrix(vgc, shift);
    EXPECT_EQ(vgc->matrixTop, 1);
    // 25400 + 25400 = 50800 page units, which is 160 pixels. Combined with the doubling it would
    // be at least 240.
    EXPECT_EQ(mapPoint(vgc, 25400, 0), (Point{160, 0})); // shift alone, not twice and shift
    EXPECT_EQ(mapPoint(vgc, 0, 0), (Point{80, 0}));
    popVgcMatrix(vgc);
    EXPECT_EQ(mapPoint(vgc, 0, 25400), (Point{0, 160}));
    // Replacing keeps the depth, so the single pop below empties the stack and leaves the mapping
    // alone.
    replaceTopMatrix(vgc, shift);
    EXPECT_EQ(mapPoint(vgc, 0, 0), (Point{80, 0}));
    popVgcMatrix(vgc);
    EXPECT_EQ(vgc->matrixTop, -1);
    EXPECT_EQ(mapPoint(vgc, 25400, 0), (Point{80, 0}));
}

TEST_F(TransformTest, StackOverflowAndUnderflowAreRefused) {
    Vgc* vgc = openMapped(kDeviceScreen, kRecordingDriver);
    const double twice[6] = {2, 0, 0, 2, 0, 0};
    const double thrice[6] = {3, 0, 0, 3, 0, 0};
    // Popping an empty stack must leave the index at -1, or the next push would write before the
    // first entry.
    popVgcMatrix(vgc);
    EXPECT_EQ(vgc->matrixTop, -1);
    for (int i = 0; i < 5; ++i) pushVgcMatrix(vgc, twice);
    pushVgcMatrix(vgc, thrice); // a sixth entry would run past the stack
    EXPECT_EQ(vgc->matrixTop, 4);
    // The refused matrix differs from the others on purpose: had it overwritten the top, the point
    // would map to 240.
    EXPECT_EQ(mapPoint(vgc, 25400, 0), (Point{160, 0}));
}

TEST_F(TransformTest, DriverMatrixEntersToDeviceOnly) {
    // The driver's matrix is set before opening, so that it is in place when the context prepares
    // toDevice. It maps y to 479 - y.
    recorder.matrix[3] = -1;
    recorder.matrix[5] = 479;
    Vgc* vgc = openMapped(kDeviceScreen, kRecordingDriver);
    // The flipped axis rounds as the general function does: page y 25400 is
    // -80 before the shift (not -79), 25560 is -80.504, so -81.
    EXPECT_EQ(mapPoint(vgc, 25400, 25400), (Point{80, 399}));
    EXPECT_EQ(mapPoint(vgc, 25400, 25560), (Point{80, 398}));
    int32_t x, y;
    vgc->toLogical.point(&vgc->toLogical, 25400, 25400, &x, &y);
    // Without the driver matrix y stays 80 instead of becoming 399, and fromLogical undoes
    // toLogical, not toDevice.
    EXPECT_EQ(y, 80);
    vgc->fromLogical.point(&vgc->fromLogical, 80, 80, &x, &y);
    EXPECT_EQ(x, 25400);
    EXPECT_EQ(y, 25400);
    EXPECT_EQ(vgc->toDevice.rotation, 0);
    EXPECT_EQ(vgc->driverMatrix.matrix[5], 479);
}

TEST_F(TransformTest, SingularUserMatrixLeavesTheInverseAsItWas) {
    Vgc* vgc = openMapped(kDeviceScreen, kRecordingDriver);
    const double before = vgc->fromLogical.matrix[0];
    // The determinant is 1 * 0 - 0 * 0 = 0, so there is no inverse to compute and the last good
    // one has to stay.
    const double flat[6] = {1, 0, 0, 0, 0, 0};
    setVgcMatrix(vgc, flat);
    EXPECT_DOUBLE_EQ(vgc->fromLogical.matrix[0], before);
}

TEST_F(TransformTest, ClipRectangleBecomesADevicePolygon) {
    Vgc* vgc = openMapped(kDeviceScreen, kRecordingDriver);
    // These sizes are just over 80 and 40 pixels (80.003 and 40.003) and round down to them.
    const Rect clip = {0, 0, 25401, 12701};
    setVgcClipRect(vgc, &clip);
    setVgcClipRect(vgc, nullptr);
    const auto escapes = recorder.callsOf("escape");
    ASSERT_EQ(escapes.size(), 2u);
    EXPECT_EQ(escapes[0].values, (std::vector<int64_t>{kEscapeClip, 1}));
    // The polygon is closed by repeating its first point, so a rectangle takes five points.
    EXPECT_EQ(escapes[0].points, (std::vector<Point>{{0, 0}, {80, 0}, {80, 40}, {0, 40}, {0, 0}}));
    EXPECT_EQ(escapes[1].values, (std::vector<int64_t>{kEscapeClip, 0}));
}

TEST_F(TransformTest, NoClipSuppressesBothClipCalls) {
    Vgc* vgc = openMapped(kDeviceScreen, kRecordingDriver);
    vgc->noClip = 1;
    const Rect r = {0, 0, 10, 10};
    setVgcClipRect(vgc, &r);
    setVgcClipRect(vgc, nullptr);
    setVgcDrawBounds(vgc, &r);
    // openMapped clears the recorder, so only the three calls above could have left anything. Draw
    // bounds are suppressed along with the clip.
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(TransformTest, DrawBoundsPassThroughTheDriverMatrix) {
    recorder.matrix[3] = -1;
    recorder.matrix[5] = 99;
    Vgc* vgc = openMapped(kDeviceScreen, kRecordingDriver);
    const Rect r = {10, 20, 30, 40};
    setVgcDrawBounds(vgc, &r);
    const auto escapes = recorder.callsOf("escape");
    ASSERT_EQ(escapes.size(), 1u);
    // Bounds are already device units and skip the page mapping. Only the corner is flipped, 99 -
    // 20 = 79, while the height stays positive.
    EXPECT_EQ(std::vector<int64_t>(escapes[0].values.begin() + 2, escapes[0].values.end()),
              (std::vector<int64_t>{10, 79, 30, 40}));
}

TEST(RotationTest, RotatePointAboutACentre) {
    Rotation r;
    initRotation(0, 0, 900, &r);
    EXPECT_EQ(r.angle, 900);
    EXPECT_NEAR(r.sin, 1, 1e-12);
    struct Case {
        int32_t cx, cy;
        int16_t angle;
        Point in, out;
    };
    // Offsets from the centre turn so that 900 takes +x to -y, matching the matrices above. About
    // (100, 100), 2700 takes the offset (10, 0) to (0, 10), giving (100, 110).
    const Case cases[] = {
        {0, 0, 900, {10, 0}, {0, -10}}, {0, 0, 1800, {10, 5}, {-10, -5}}, {100, 100, 2700, {110, 100}, {100, 110}},
        {0, 0, 450, {10, 0}, {7, -7}}, // 7.07 truncated toward zero
        {0, 0, 0, {-3, 4}, {-3, 4}},
    };
    for (const Case& c : cases) {
        initRotation(c.cx, c.cy, c.angle, &r);
        Point p = c.in;
        rotatePoint(&p.x, &p.y, r);
        EXPECT_EQ(p, c.out) << c.angle;
    }
}

} // namespace

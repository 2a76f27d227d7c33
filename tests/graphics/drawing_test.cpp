// The calls that each drawing operation makes on a driver, by capability
// flags and device kind: polylines, paths, boxes, arcs, markers, handles,
// pixels, clip paths and images.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/areafill.h"
#include "graphics/draw.h"
#include "graphics/geometry.h"
#include "graphics/pixelimage.h"
#include "tests/graphics/vgc_fixture.h"

namespace {

using DrawingTest = RecordingVgcTest;

// In page units. A context from openMapped draws this length as 80 device units, so one device
// unit is 317.5 page units; the expected coordinates below follow from that.
constexpr int32_t kInch = 25400;

// A software stroke reaches the driver as filled polygons or boxes, a native one as a polyline or
// a path. This tells them apart only while the recording holds nothing but strokes, since a filled
// box would count too.
bool drewInSoftware() { return !recorder.callsOf("polygon").empty() || !recorder.callsOf("box").empty(); }

// Works on a copy, so the shared kRecordingDriver keeps its own capabilities for the other tests.
// The line width is a limit in device units, not page units.
VgcDriver withCaps(int16_t lineWidth, int16_t wideLines, int16_t wideDashed, int16_t roundEnds) {
    VgcDriver d = kRecordingDriver;
    d.capLineWidth = lineWidth;
    d.capWideLines = wideLines;
    d.capWideDashed = wideDashed;
    d.capRoundEnds = roundEnds;
    return d;
}

TEST_F(DrawingTest, PolylineGoesToTheDriverOrToSoftwareByTheLineTests) {
    struct Case {
        const char* name;
        DeviceKind kind;
        VgcDriver driver;
        int16_t width, lineEnd, lineJoin, style;
        bool software;
    };
    // A width of 2540 is 8 device units, well over a limit of 1, so those rows depend on the
    // wide-line flags. The last two rows sit on either side of a limit of 3: 953 / 317.5 rounds to
    // 3 and stays native, 1270 / 317.5 is 4 and does not.
    const Case cases[] = {
        // The screen strokes wide round-joined lines itself, as the memory
        // bitmaps and the PostScript output do, so that their pictures agree.
        {"wide round join on the screen", kDeviceScreen, withCaps(1, 1, 1, 1), 2540, 0, 2, 1, false},
        {"wide round join elsewhere", kDevicePostScript, withCaps(1, 1, 1, 1), 2540, 0, 2, 1, false},
        {"thin round join on the screen", kDeviceScreen, withCaps(1, 1, 1, 1), 0, 0, 2, 1, false},
        {"arrow without round ends", kDevicePostScript, withCaps(1, 1, 1, 0), 0, 1, 0, 1, true},
        {"arrow with round ends", kDevicePostScript, withCaps(1, 1, 1, 1), 0, 1, 0, 1, false},
        {"wide without wide lines", kDevicePostScript, withCaps(1, 0, 1, 1), 2540, 0, 0, 1, true},
        {"wide dashed without wide dashes", kDevicePostScript, withCaps(1, 1, 0, 1), 2540, 0, 0, 2, true},
        {"wide dashed with wide dashes", kDevicePostScript, withCaps(1, 1, 1, 1), 2540, 0, 0, 2, false},
        {"thin dashed on a printer", kDevicePrinter, withCaps(1, 1, 1, 1), 0, 0, 0, 3, true},
        {"thin solid on a printer", kDevicePrinter, withCaps(1, 1, 1, 1), 0, 0, 0, 1, false},
        {"width of exactly capLineWidth", kDevicePostScript, withCaps(3, 0, 0, 0), 953, 0, 0, 1, false},
        {"one unit more than capLineWidth", kDevicePostScript, withCaps(3, 0, 0, 0), 1270, 0, 0, 1, true},
    };
    const Point line[3] = {{0, 0}, {kInch, 0}, {kInch, kInch}};
    for (const Case& c : cases) {
        // The loop never clears the recorder: the count of one call below relies on openMapped
        // starting with an empty recording.
        Vgc* vgc = openMapped(c.kind, c.driver);
        vgc->line = kDefaultLineAttr;
        vgc->line.width = c.width;
        vgc->line.lineEnd = c.lineEnd;
        vgc->line.lineJoin = c.lineJoin;
        vgc->line.style = c.style;
        drawPolyline(vgc, 3, line);
        EXPECT_EQ(drewInSoftware(), c.software) << c.name;
        if (!c.software) {
            ASSERT_EQ(recorder.calls.size(), 1u) << c.name;
            EXPECT_EQ(recorder.calls[0].op, "polyline");
            EXPECT_EQ(recorder.calls[0].points, (std::vector<Point>{{0, 0}, {80, 0}, {80, 80}}));
        }
    }
}

TEST_F(DrawingTest, DeviceLineWidthFollowsTheMapping) {
    Vgc* vgc = openMapped(kDevicePostScript, kRecordingDriver);
    const Point line[2] = {{0, 0}, {kInch, 0}};
    struct Case {
        int16_t width;
        int16_t device;
    };
    // A positive width below half a device unit maps to 0, as the length rule gives.
    for (const Case& c : {Case{0, 1}, Case{-1, 1}, Case{1, 0}, Case{2540, 8}, Case{1000, 3}}) {
        recorder.clear();
        vgc->line.width = c.width;
        drawPolyline(vgc, 2, line);
        ASSERT_FALSE(recorder.calls.empty());
        EXPECT_EQ(recorder.calls[0].deviceLineWidth, c.device) << c.width;
    }
}

TEST_F(DrawingTest, PolylinesOfOneAndOfManyPoints) {
    Vgc* vgc = openMapped(kDevicePostScript, kRecordingDriver);
    const Point one[1] = {{5, 5}};
    // A single point makes no line: the call returns 0 and the driver hears nothing.
    EXPECT_EQ(drawPolyline(vgc, 1, one), 0);
    EXPECT_TRUE(recorder.calls.empty());
    std::vector<Point> many(513);
    // The step of 3175 is 10 device units and y alternates between 0 and 80, so point 512 lands on
    // (5120, 0). All 513 points have to arrive in one call, because a split polyline would lose
    // its join and restart its dashes.
    for (int i = 0; i < 513; ++i) many[i] = {i * 3175, (i % 2) * kInch};
    drawPolyline(vgc, 513, many.data());
    ASSERT_EQ(recorder.calls.size(), 1u);
    ASSERT_EQ(recorder.calls[0].points.size(), 513u);
    EXPECT_EQ(recorder.calls[0].points[512], (Point{5120, 0}));
    EXPECT_EQ(recorder.calls[0].points[1], (Point{10, 80}));
}

TEST_F(DrawingTest, StrokePathByDriverOrFlattenedInSoftware) {
    const Point path[4] = {{0, 0}, {0, kInch}, {kInch, kInch}, {kInch, 0}};
    // The flags on the first point open the figure and mark a Bezier curve; the next three points
    // are its two controls and its end, and carry no flags of their own.
    const uint8_t types[4] = {kPointBezier | kPointNewFigure, 0, 0, 0};
    Vgc* vgc = openMapped(kDevicePostScript, kRecordingDriver);
    strokePath(vgc, 4, types, path);
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].op, "strokePath");
    EXPECT_EQ(recorder.calls[0].points, (std::vector<Point>{{0, 0}, {0, 80}, {80, 80}, {80, 0}}));
    EXPECT_EQ(recorder.calls[0].types, (std::vector<uint8_t>(types, types + 4)));

    Vgc* bare = openMapped(kDeviceHpgl, makeBareDriver());
    strokePath(bare, 4, types, path);
    const auto lines = recorder.callsOf("polyline");
    ASSERT_EQ(lines.size(), 1u);
    // The number of flattened points is left open, so the flattening step may change. Only the two
    // ends are fixed, and they must match the curve's ends exactly.
    EXPECT_GT(lines[0].points.size(), 10u);
    EXPECT_EQ(lines[0].points.front(), (Point{0, 0}));
    EXPECT_EQ(lines[0].points.back(), (Point{80, 0}));
}

TEST_F(DrawingTest, StrokePathFallsBackWhenTheLineNeedsSoftware) {
    // The driver has a strokePath entry, but the line is 8 device units wide against a limit of 1
    // without wide lines. The line tests therefore come before the choice of the entry, as they do
    // for polylines.
    Vgc* vgc = openMapped(kDevicePostScript, withCaps(1, 0, 1, 1));
    vgc->line.width = 2540;
    const Point path[2] = {{0, 0}, {kInch, 0}};
    const uint8_t types[2] = {kPointNewFigure, 0};
    strokePath(vgc, 2, types, path);
    EXPECT_TRUE(recorder.callsOf("strokePath").empty());
    EXPECT_TRUE(drewInSoftware());
}

TEST_F(DrawingTest, BoxesGoToTheDriverWhenAxisAlignedAndPlainlyFilled) {
    Vgc* vgc = openMapped(kDevicePostScript, kRecordingDriver);
    drawBox(vgc, CornerBox{0, 0, kInch, 2 * kInch});
    // A Rect holds a position and a size, a CornerBox two corners. The driver gets corners for
    // both, so this one ends at 80 + 80 = 160.
    drawRect(vgc, Rect{kInch, kInch, kInch, kInch});
    const auto boxes = recorder.callsOf("box");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].points, (std::vector<Point>{{0, 0}, {80, 160}}));
    EXPECT_EQ(boxes[1].points, (std::vector<Point>{{80, 80}, {160, 160}}));
}

TEST_F(DrawingTest, BoxOnARotatedPageIsAPolygon) {
    Vgc* vgc = openMapped(kDevicePostScript, kRecordingDriver);
    // A turn without scaling: (x, y) goes to (0.8x - 0.6y, 0.6x + 0.8y). The corner (80, 80) in
    // device units becomes (16, 112). The driver's box entry takes two corners and can't express
    // this, so the box goes out as a closed polygon that repeats its first point.
    const double turn[6] = {0.8, 0.6, -0.6, 0.8, 0, 0};
    setVgcMatrix(vgc, turn);
    ASSERT_EQ(vgc->toDevice.axisAligned, 0);
    drawBox(vgc, CornerBox{0, 0, kInch + 1, kInch + 1});
    EXPECT_TRUE(recorder.callsOf("box").empty());
    const auto polygons = recorder.callsOf("polygon");
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons[0].points, (std::vector<Point>{{0, 0}, {64, 48}, {16, 112}, {-48, 64}, {0, 0}}));
}

TEST_F(DrawingTest, BoxFillsThatTheDriverCannotDrawGoToSoftware) {
    struct Case {
        uint8_t kind;
        int16_t capPattern;
        bool box;
    };
    // Only a pattern fill depends on capPatternFill. Hatches and gradients go to software even
    // with that flag set, and a box without fill still goes to the driver.
    const Case cases[] = {{kFillSolid, 0, true},  {kFillPattern, 1, true},   {kFillPattern, 0, false},
                          {kFillHatch, 1, false}, {kFillGradient, 1, false}, {kFillNone, 0, true}};
    for (const Case& c : cases) {
        VgcDriver d = kRecordingDriver;
        d.capPatternFill = c.capPattern;
        Vgc* vgc = openMapped(kDevicePostScript, d);
        vgc->fill.kind = c.kind;
        drawBox(vgc, CornerBox{0, 0, kInch, kInch});
        // The box must be the only call, so a box recorded among other calls doesn't pass for
        // native drawing.
        EXPECT_EQ(!recorder.callsOf("box").empty() && recorder.calls.size() == 1, c.box) << int(c.kind);
    }
}

// One recorded arc with names for its values. The order of the fields after the centre follows the
// order in which the recorder stores them, which onlyArc relies on.
struct ArcCall {
    Point centre;
    int64_t filled, rx, ry, start, end, rotation;
};

ArcCall onlyArc() {
    const auto arcs = recorder.callsOf("arc");
    // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that returns a
    // value. The test goes on after a failure, so the empty case returns zeros instead of reading
    // past the end.
    EXPECT_EQ(arcs.size(), 1u);
    if (arcs.empty()) return {};
    const auto& v = arcs[0].values;
    return {arcs[0].points[0], v[0], v[1], v[2], v[3], v[4], v[5]};
}

TEST_F(DrawingTest, ArcsGoToTheDriverWithMappedCentreRadiiAndAngles) {
    Vgc* vgc = openMapped(kDeviceGem, kRecordingDriver);
    fillArc(vgc, kInch, kInch, kInch, kInch / 2, 300, 1200, 0);
    ArcCall a = onlyArc();
    EXPECT_EQ(a.centre, (Point{80, 80}));
    EXPECT_EQ(a.filled, 1);
    EXPECT_EQ(a.rx, 80);
    EXPECT_EQ(a.ry, 40);
    EXPECT_EQ(a.start, 300);
    EXPECT_EQ(a.end, 1200);
    EXPECT_EQ(a.rotation, 0);

    struct Case {
        int16_t start, end;
        int64_t wantStart, wantEnd;
    };
    // Angles are tenths of a degree and are brought into one turn: -900 becomes 2700 and 4500
    // becomes 900. If start and end then coincide, as 3700 and 100 do, the arc is a full circle
    // and is sent as 0 to 3600, never as an empty arc.
    const Case angles[] = {
        {900, 900, 0, 3600}, {0, 0, 0, 3600}, {3700, 100, 0, 3600}, {-900, 900, 2700, 900}, {2700, 4500, 2700, 900}};
    for (const Case& c : angles) {
        recorder.clear();
        drawArc(vgc, 0, 0, kInch, kInch, c.start, c.end, 0);
        a = onlyArc();
        EXPECT_EQ(a.filled, 0);
        EXPECT_EQ(a.start, c.wantStart) << c.start << " " << c.end;
        EXPECT_EQ(a.end, c.wantEnd);
    }
}

TEST_F(DrawingTest, QuarterTurnedArcsAreDrawnUnrotated) {
    Vgc* vgc = openMapped(kDeviceGem, kRecordingDriver);
    struct Case {
        int16_t rotation;
        int64_t rx, ry, start, end;
    };
    // A quarter turn is folded into the other values. At 900 the radii 80 and 40 change places and
    // both angles grow by 900; at 1800 the radii stay. At 2700 the end is 900 + 2700 = 3600, which
    // wraps to 0.
    const Case cases[] = {{900, 40, 80, 900, 1800}, {1800, 80, 40, 1800, 2700}, {2700, 40, 80, 2700, 0}};
    for (const Case& c : cases) {
        recorder.clear();
        drawArc(vgc, 0, 0, kInch, kInch / 2, 0, 900, c.rotation);
        const ArcCall a = onlyArc();
        EXPECT_EQ(a.rotation, 0) << c.rotation;
        EXPECT_EQ(a.rx, c.rx);
        EXPECT_EQ(a.ry, c.ry);
        EXPECT_EQ(a.start, c.start);
        EXPECT_EQ(a.end, c.end);
    }
}

TEST_F(DrawingTest, RotatedArcsGoToSoftwareUnlessTheDriverRotates) {
    Vgc* vgc = openMapped(kDeviceGem, kRecordingDriver);
    fillArc(vgc, 0, 0, kInch, kInch / 2, 0, 900, 450);
    EXPECT_TRUE(recorder.callsOf("arc").empty());
    const auto fills = recorder.callsOf("fillPath");
    ASSERT_EQ(fills.size(), 1u);
    // A pie: the start point, one curve of three points, the centre and the start again.
    EXPECT_EQ(fills[0].points.size(), 6u);
    EXPECT_EQ(fills[0].points[4], (Point{0, 0}));
    recorder.clear();
    drawArc(vgc, 0, 0, kInch, kInch / 2, 0, 900, 450);
    const auto strokes = recorder.callsOf("strokePath");
    ASSERT_EQ(strokes.size(), 1u);
    // The open arc is the start point and one curve of three points, without the pie's centre and
    // closing point.
    EXPECT_EQ(strokes[0].points.size(), 4u);

    VgcDriver rotating = kRecordingDriver;
    // With this flag the driver gets the rotation as it is: radii and angles stay unturned, unlike
    // the quarter turns, which are folded in.
    rotating.capRotatedArcs = 1;
    vgc = openMapped(kDeviceGem, rotating);
    drawArc(vgc, 0, 0, kInch, kInch / 2, 0, 900, 450);
    const ArcCall a = onlyArc();
    EXPECT_EQ(a.rotation, 450);
    EXPECT_EQ(a.rx, 80);
    EXPECT_EQ(a.start, 0);
}

TEST_F(DrawingTest, ArcsThatTheDriverCannotFillOrStrokeGoToSoftware) {
    struct Case {
        const char* name;
        bool filled;
        uint8_t fillKind;
        int16_t lineEnd;
        bool hasArcSlot;
        bool native;
    };
    // A gradient pie is native although a gradient box is not. For an open arc the fill kind is
    // ignored, so a hatch does no harm; what counts there is the line, and arrow ends need the
    // round ends that withCaps turns off here.
    const Case cases[] = {
        {"solid pie", true, kFillSolid, 0, true, true},
        {"hatched pie", true, kFillHatch, 0, true, false},
        {"gradient pie", true, kFillGradient, 0, true, true},
        {"plain arc", false, kFillHatch, 0, true, true},
        {"arc with arrow ends", false, kFillSolid, 1, true, false},
        {"driver without arcs", true, kFillSolid, 0, false, false},
    };
    for (const Case& c : cases) {
        VgcDriver d = withCaps(1, 1, 1, 0);
        if (!c.hasArcSlot) d.drvArc = nullptr;
        Vgc* vgc = openMapped(kDeviceGem, d);
        vgc->fill.kind = c.fillKind;
        vgc->line.lineEnd = c.lineEnd;
        if (c.filled)
            fillArc(vgc, 0, 0, kInch, kInch, 0, 900, 0);
        else
            drawArc(vgc, 0, 0, kInch, kInch, 0, 900, 0);
        EXPECT_EQ(!recorder.callsOf("arc").empty(), c.native) << c.name;
    }
}

TEST_F(DrawingTest, MarkersUseTheContextsSymbolAndSize) {
    Vgc* vgc = openMapped(kDevicePostScript, kRecordingDriver);
    vgc->markerSymbol = 5;
    // 5080 page units are 16 device units, the full size of the symbol, so the square reaches 8 to
    // each side of its centre at 80: from 72 to 88.
    vgc->markerSize = 2 * 2540;
    drawMarker(vgc, kInch, kInch, 1);
    ASSERT_EQ(recorder.calls.size(), 2u);
    EXPECT_EQ(recorder.calls[0].op, "polygon");
    EXPECT_EQ(recorder.calls[0].points, (std::vector<Point>{{72, 72}, {88, 72}, {88, 88}, {72, 88}, {72, 72}}));
    EXPECT_EQ(recorder.calls[1].op, "polyline");
    recorder.clear();
    vgc->fill.kind = kFillNone;
    drawMarker(vgc, kInch, kInch, 0); // a square without fill and outline draws nothing
    EXPECT_TRUE(recorder.calls.empty());
    vgc->markerSymbol = 1;
    drawMarker(vgc, kInch, kInch, 0); // a plus sign is always drawn
    EXPECT_EQ(recorder.callsOf("polyline").size(), 2u);
    recorder.clear();
    // Size 0 draws nothing even for the plus sign with the outline asked for.
    vgc->markerSize = 0;
    drawMarker(vgc, kInch, kInch, 1);
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(DrawingTest, HandlesPixelsAndClipPathsOnlyWhereTheDriverHasThem) {
    Vgc* vgc = openMapped(kDeviceScreen, kRecordingDriver);
    const Point pts[2] = {{0, 0}, {kInch, kInch}};
    const uint8_t types[2] = {kPointNewFigure, 0};
    drawHandles(vgc, 2, pts, 1);
    drawPixels(vgc, 2, pts);
    setVgcClipPath(vgc, 2, types, pts);
    // An empty path is not dropped as too short: it reaches the driver as a clipPath call with a
    // count of 0, and the null arrays are not read.
    setVgcClipPath(vgc, 0, nullptr, nullptr);
    ASSERT_EQ(recorder.calls.size(), 4u);
    EXPECT_EQ(recorder.calls[0].op, "handles");
    EXPECT_EQ(recorder.calls[0].points, (std::vector<Point>{{0, 0}, {80, 80}}));
    EXPECT_EQ(recorder.calls[0].values[0], 1);
    EXPECT_EQ(recorder.calls[1].op, "pixels");
    EXPECT_EQ(recorder.calls[2].op, "clipPath");
    EXPECT_EQ(recorder.calls[2].points, (std::vector<Point>{{0, 0}, {80, 80}}));
    EXPECT_EQ(recorder.calls[3].op, "clipPath");
    EXPECT_EQ(recorder.calls[3].values[0], 0);

    // A driver without these entries is skipped silently; there is no fallback in software as
    // there is for lines and arcs.
    Vgc* bare = openMapped(kDeviceHpgl, makeBareDriver());
    drawHandles(bare, 2, pts, 1);
    drawPixels(bare, 2, pts);
    setVgcClipPath(bare, 2, types, pts);
    EXPECT_TRUE(recorder.calls.empty());
}

// A 2 x 2 image of 8 bits with rows padded to 4 bytes.
struct SmallImage {
    uint8_t bytes[8] = {1, 2, 0, 0, 3, 4, 0, 0};
    // The image points into the bytes of this same object, so a copy of a SmallImage would still
    // refer to the original's pixels.
    PixelImage image{kImageVersion, 0, 8, 92, 4, 2, 2, nullptr, 0, bytes, 8};
};

TEST_F(DrawingTest, ImagesThatCannotBeDrawnGiveZero) {
    Vgc* vgc = openMapped(kDevicePostScript, kRecordingDriver);
    SmallImage s;
    s.image.version = 99;
    EXPECT_EQ(drawImage(vgc, Rect{0, 0, kInch, kInch}, &s.image, 0), 0);
    // Each fault is undone before the next one is set, so that every refusal has a single cause.
    s.image.version = kImageVersion;
    s.image.encoding = 2;
    EXPECT_EQ(drawImage(vgc, Rect{0, 0, kInch, kInch}, &s.image, 0), 0);
    s.image.encoding = 0;
    // Two rows of 4 bytes need 8.
    s.image.dataBytes = 7; // shorter than its rows
    EXPECT_EQ(drawImage(vgc, Rect{0, 0, kInch, kInch}, &s.image, 0), 0);
    EXPECT_TRUE(recorder.calls.empty());
    Vgc* bare = openMapped(kDeviceHpgl, makeBareDriver());
    s.image.dataBytes = 8;
    EXPECT_EQ(drawImage(bare, Rect{0, 0, kInch, kInch}, &s.image, 0), 0);
}

TEST_F(DrawingTest, ImagesDrawnByTheDriverAreTurnedInSoftware) {
    // With this answer the driver scales images itself and gets the 2 x 2 pixels as stored;
    // without it drawImage would resample them to the size on the device.
    recorder.answers[kQueryDrawsImages] = 1;
    Vgc* vgc = openMapped(kDevicePostScript, kRecordingDriver);
    SmallImage s;
    EXPECT_EQ(drawImage(vgc, Rect{kInch, kInch, kInch, 2 * kInch}, &s.image, 0), 7);
    auto images = recorder.callsOf("image");
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].values, (std::vector<int64_t>{80, 80, 80, 160, 0, 2, 2, 0}));
    EXPECT_EQ(images[0].types, (std::vector<uint8_t>{1, 2, 0, 0, 3, 4, 0, 0}));

    recorder.clear();
    EXPECT_EQ(drawImage(vgc, Rect{kInch, kInch, kInch, 2 * kInch}, &s.image, 1800), 7);
    images = recorder.callsOf("image");
    ASSERT_EQ(images.size(), 1u);
    // The rectangle turns about its anchor, the bottom-left corner at (80, 80). Half a turn moves
    // it to x from 0 to 80 and y from 80 to 240, so its new bottom-left corner is (0, 240). The
    // pixels are reversed in both directions, while the padding stays at the end of each row.
    EXPECT_EQ(images[0].values, (std::vector<int64_t>{0, 240, 80, 160, 0, 2, 2, 0}));
    EXPECT_EQ(images[0].types, (std::vector<uint8_t>{4, 3, 0, 0, 2, 1, 0, 0}));
    EXPECT_EQ(s.bytes[0], 1); // the caller's image is untouched

    recorder.clear();
    drawImage(vgc, Rect{kInch, kInch, kInch, 2 * kInch}, &s.image, 900);
    images = recorder.callsOf("image");
    ASSERT_EQ(images.size(), 1u);
    // A quarter turn counter-clockwise swaps width and height: the 160 units that rose from the
    // anchor now run to its left, from -80 to 80. The rows 1 2 and 3 4 become 2 4 and 1 3.
    EXPECT_EQ(images[0].values, (std::vector<int64_t>{-80, 80, 160, 80, 0, 2, 2, 0}));
    EXPECT_EQ(images[0].types, (std::vector<uint8_t>{2, 4, 0, 0, 1, 3, 0, 0}));
}

TEST_F(DrawingTest, ImagesAreUnpackedAndResampledForDriversThatNeedIt) {
    Vgc* vgc = open(kDevicePostScript, kRecordingDriver); // page units are device units
    // 0xC3 carries a count of 3 for the byte after it. The row is 4 bytes for 3 pixels, so 0x07
    // falls into the padding and must not show up in the result.
    uint8_t packed[4] = {0xC3, 0x41, 0x07, 0x09};         // 41 41 41, 07, 09 ...
    PixelImage image{kImageVersion, 1, 8, 92, 4, 3, 1, nullptr, 0, packed, 4};
    EXPECT_EQ(drawImage(vgc, Rect{0, 0, 5, 2}, &image, 0), 7);
    const auto images = recorder.callsOf("image");
    ASSERT_EQ(images.size(), 1u);
    // The three pixels are stretched to five and the one row is doubled, to match the 5 x 2
    // rectangle. The new rows are padded with zeros from 5 bytes to 8.
    EXPECT_EQ(images[0].values, (std::vector<int64_t>{0, 0, 5, 2, 0, 5, 2, 0}));
    EXPECT_EQ(images[0].types,
              (std::vector<uint8_t>{0x41, 0x41, 0x41, 0x41, 0x41, 0, 0, 0, 0x41, 0x41, 0x41, 0x41, 0x41, 0, 0, 0}));
}

} // namespace

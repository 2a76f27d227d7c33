// The software stroker: dash runs, wide segments, round dots, arrowheads and
// whole polylines, as the polygons and boxes they hand to the driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "graphics/draw.h"
#include "graphics/softline.h"
#include "tests/graphics/vgc_fixture.h"
#include "tests/support/cputime.h"
#include "tests/support/watchdog.h"

namespace softline_test {

namespace {

using SoftLineTest = RecordingVgcTest;

// Page units are device units on these contexts (80 per inch both).
VgcDriver softwareDriver() {
    VgcDriver d = kRecordingDriver;
    d.capWideLines = 0;
    d.capWideDashed = 0;
    d.capRoundEnds = 0;
    return d;
}

struct Shape {
    std::string op;
    std::vector<Point> points;
    friend bool operator==(const Shape&, const Shape&) = default;
};

std::vector<Shape> shapes() {
    std::vector<Shape> out;
    for (const DriverCall& c : recorder.calls) out.push_back({c.op, c.points});
    return out;
}

std::ostream& operator<<(std::ostream& os, const Shape& s) {
    os << s.op;
    for (const Point& p : s.points) os << " (" << p.x << "," << p.y << ")";
    return os;
}

TEST(DashRunsTest, RunsFromTheMask) {
    struct Case {
        uint16_t pattern;
        int32_t unit;
        std::vector<int32_t> runs;
    };
    const Case cases[] = {
        {0xFFFF, 3, {48}},
        {0xF0F0, 2, {8, -8, 8, -8}},
        {0xFCFC, 1, {6, -2, 6, -2}},
        {0xFAFA, 1, {5, -1, 1, -1, 5, -1, 1, -1}},
        {0x0000, 5, {-80}},
        {0x8001, 1, {1, -14, 1}},
        {0xAAAA, 1, {1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1}},
    };
    for (const Case& c : cases) {
        int32_t runs[16];
        const int32_t n = makeDashRuns(c.pattern, runs, c.unit);
        EXPECT_EQ(std::vector<int32_t>(runs, runs + n), c.runs) << std::hex << c.pattern;
    }
}

TEST_F(SoftLineTest, WideSegmentsAreBoxesOrQuadrilaterals) {
    Vgc* vgc = open(kDevicePostScript, softwareDriver());
    struct Case {
        const char* name;
        Point a, b;
        int32_t width;
        int16_t join;
        std::vector<Shape> want;
    };
    const std::vector<Case> cases = {
        {"horizontal", {0, 0}, {10, 0}, 5, 0, {{"box", {{0, -2}, {10, 2}}}}},
        {"horizontal backwards", {10, 0}, {0, 0}, 5, 0, {{"box", {{0, -2}, {10, 2}}}}},
        {"vertical", {0, 0}, {0, 10}, 5, 0, {{"box", {{-2, 0}, {2, 10}}}}},
        {"even width", {0, 0}, {10, 0}, 4, 0, {{"box", {{0, -1}, {10, 2}}}}},
        {"diagonal with a join",
         {0, 0},
         {3, 4},
         6,
         1,
         {{"polygon", {{2, -1}, {-2, 2}, {1, 6}, {5, 3}, {2, -1}}},
          {"box", {{2, 2}, {4, 6}}},
          {"box", {{1, 3}, {5, 5}}}}},
        {"zero length", {7, 7}, {7, 7}, 5, 0, {{"box", {{7, 7}, {7, 7}}}}},
    };
    for (const Case& c : cases) {
        recorder.clear();
        drawWideSegment(vgc, c.a.x, c.a.y, c.b.x, c.b.y, c.width, c.join);
        EXPECT_EQ(shapes(), c.want) << c.name;
    }
}

TEST_F(SoftLineTest, RoundDotsBySize) {
    Vgc* vgc = open(kDevicePostScript, softwareDriver());
    struct Case {
        int32_t width;
        std::vector<Shape> want;
    };
    const std::vector<Case> cases = {
        {0, {{"box", {{9, 9}, {11, 11}}}}},
        {3, {{"box", {{9, 9}, {11, 11}}}}},
        {5, {{"box", {{9, 8}, {11, 12}}}, {"box", {{8, 9}, {12, 11}}}}},
        {7, {{"polygon", {{13, 11}, {11, 13}, {9, 13}, {7, 11}, {7, 9}, {9, 7}, {11, 7}, {13, 9}, {13, 11}}}}},
        {9,
         {{"polygon",
           {{14, 11},
            {13, 13},
            {11, 14},
            {9, 14},
            {7, 13},
            {6, 11},
            {6, 9},
            {7, 7},
            {9, 6},
            {11, 6},
            {13, 7},
            {14, 9},
            {14, 11}}}}},
    };
    for (const Case& c : cases) {
        recorder.clear();
        drawRoundDot(vgc, 10, 10, c.width);
        EXPECT_EQ(shapes(), c.want) << c.width;
    }
    recorder.clear();
    drawRoundDot(vgc, 0, 0, 11);
    const auto big = recorder.callsOf("polygon");
    ASSERT_EQ(big.size(), 1u);
    ASSERT_EQ(big[0].points.size(), 73u); // 72 corners, closed
    EXPECT_EQ(big[0].points[0], (Point{5, 0}));
    EXPECT_EQ(big[0].points[18], (Point{0, 5}));
    EXPECT_EQ(big[0].points[36], (Point{-5, 0}));
}

TEST_F(SoftLineTest, SolidWidePolylinesWithJoinsAndRoundEnds) {
    Vgc* vgc = open(kDevicePostScript, softwareDriver());
    const Point corner[3] = {{0, 0}, {20, 0}, {20, 20}};
    vgc->line.width = 5;
    drawPolyline(vgc, 3, corner);
    EXPECT_EQ(shapes(), (std::vector<Shape>{{"box", {{0, -2}, {20, 2}}},
                                            {"box", {{19, -2}, {21, 2}}},
                                            {"box", {{18, -1}, {22, 1}}},
                                            {"box", {{18, 0}, {22, 20}}}}));
    recorder.clear();
    vgc->line.width = 4; // an even width is drawn one wider
    vgc->line.lineEnd = 2;
    vgc->line.lineJoin = 2;
    const Point straight[2] = {{0, 0}, {20, 0}};
    drawPolyline(vgc, 2, straight);
    EXPECT_EQ(vgc->deviceLineWidth, 5);
    EXPECT_EQ(shapes(), (std::vector<Shape>{{"box", {{-1, -2}, {1, 2}}},
                                            {"box", {{-2, -1}, {2, 1}}},
                                            {"box", {{0, -2}, {20, 2}}},
                                            {"box", {{19, -2}, {21, 2}}},
                                            {"box", {{18, -1}, {22, 1}}}}));
}

TEST_F(SoftLineTest, DashesAreCutFromTheMask) {
    Vgc* vgc = open(kDevicePostScript, softwareDriver());
    vgc->line.width = 3;
    vgc->line.style = 5; // 0xF0F0: runs of 4 units on, 4 off, with the unit the width
    const Point line[2] = {{0, 0}, {50, 0}};
    drawPolyline(vgc, 2, line);
    EXPECT_EQ(shapes(), (std::vector<Shape>{
                            {"box", {{0, -1}, {12, 1}}}, {"box", {{24, -1}, {36, 1}}}, {"box", {{48, -1}, {50, 1}}}}));
    recorder.clear();
    // The dash pattern runs on across corners: the gap begun on the first
    // segment ends 6 units into the second.
    const Point bent[3] = {{0, 0}, {18, 0}, {18, 30}};
    drawPolyline(vgc, 3, bent);
    EXPECT_EQ(shapes(), (std::vector<Shape>{{"box", {{0, -1}, {12, 1}}}, {"box", {{17, 6}, {19, 18}}}}));
}

TEST_F(SoftLineTest, EveryDashStyleDrawsItsPattern) {
    struct Case {
        int16_t style;
        size_t pieces;
    };
    // On a printer even thin lines are dashed in software; unit max(style minimum, width).
    VgcDriver printer = kRecordingDriver;
    Vgc* print = open(kDevicePrinter, printer);
    print->line.width = 1;
    const Point line[2] = {{0, 0}, {3200, 0}};
    // 3200 units of 0xFCFC at 100: 600 on, 200 off; 0xAAAA at 250: 250 on, 250
    // off; 0xFAFA at 250: 1250, 250, 250 on in each 2000; 0xF0F0 at 100: 400
    // on, 400 off; 0xEAEA at 250: 750, 250, 250 on in each 2000.
    for (const Case& c : {Case{2, 4}, Case{3, 7}, Case{4, 3}, Case{5, 4}, Case{6, 5}}) {
        recorder.clear();
        print->line.style = c.style;
        drawPolyline(print, 2, line);
        EXPECT_TRUE(recorder.callsOf("polyline").empty());
        EXPECT_EQ(recorder.callsOf("box").size(), c.pieces) << c.style;
    }
}

TEST_F(SoftLineTest, ArrowheadsShortenThePolyline) {
    Vgc* vgc = open(kDevicePostScript, softwareDriver());
    const Point line[2] = {{0, 0}, {100, 0}};
    vgc->line.lineEnd = 1;
    drawPolyline(vgc, 2, line);
    EXPECT_EQ(shapes(), (std::vector<Shape>{{"polygon", {{0, 0}, {23, 6}, {23, -6}, {0, 0}}},
                                            {"polyline", {{23, 0}, {100, 0}}}}));
    recorder.clear();
    vgc->line.lineEnd = 0;
    vgc->line.lineJoin = 1;
    drawPolyline(vgc, 2, line);
    EXPECT_EQ(shapes(), (std::vector<Shape>{{"polygon", {{100, 0}, {77, -6}, {77, 6}, {100, 0}}},
                                            {"polyline", {{0, 0}, {77, 0}}}}));
    recorder.clear();
    // The base falls on the second segment; the first inner point is dropped.
    const Point bent[3] = {{0, 0}, {10, 0}, {10, 100}};
    vgc->line.lineEnd = 1;
    vgc->line.lineJoin = 0;
    drawPolyline(vgc, 3, bent);
    EXPECT_EQ(shapes(), (std::vector<Shape>{{"polygon", {{0, 0}, {5, 17}, {15, 9}, {0, 0}}},
                                            {"polyline", {{10, 13}, {10, 100}}}}));
}

TEST_F(SoftLineTest, ShortPolylinesStillGetTheirFullArrowhead) {
    Vgc* vgc = open(kDevicePostScript, softwareDriver());
    const Point line[2] = {{0, 0}, {10, 0}};
    vgc->line.lineEnd = 1;
    drawPolyline(vgc, 2, line);
    EXPECT_EQ(shapes(), (std::vector<Shape>{{"polygon", {{0, 0}, {23, 6}, {23, -6}, {0, 0}}}}));
}

// What the counting driver of the long-line test saw: the pieces handed over
// and whether one of them left the band the line covers.
struct PieceCount {
    int64_t pieces = 0;
    int64_t limit = 0;
    int32_t left = 0, bottom = 0, right = 0, top = 0;
    bool outside = false;
};
PieceCount counted;

// A piece beyond the limit or outside the band ends the child at once: a
// walk that runs away must not fill the memory before the alarm comes.
void countPiece(int32_t n, const Point* points) {
    ++counted.pieces;
    for (int32_t i = 0; i < n; ++i) {
        const Point p = points[i];
        if (p.x < counted.left || p.x > counted.right || p.y < counted.bottom || p.y > counted.top)
            counted.outside = true;
    }
    if (counted.outside || counted.pieces > counted.limit) ::_exit(3);
}

VgcDriver countingDriver() {
    VgcDriver d = softwareDriver();
    d.drvPolyline = [](Vgc*, int32_t n, const Point* points) -> int16_t {
        countPiece(n, points);
        return 1;
    };
    d.drvPolygon = [](Vgc*, int32_t n, const uint8_t*, const Point* points) -> int16_t {
        countPiece(n, points);
        return 1;
    };
    d.drvBox = [](Vgc*, Point a, Point b) -> int16_t {
        const Point corners[2] = {a, b};
        countPiece(2, corners);
        return 1;
    };
    return d;
}

// A line of 200 mm across an A4 page at 300 dpi in every width the line
// dialog allows, every line type and many directions, on a device that dashes
// and widens lines itself and on a printer (whose dash unit has a minimum).
// Each is drawn within a second of processor time, in no more pieces than
// its length holds dash units, and no piece leaves the band of the line: the
// dash walk once rounded each dash end and went on from there, drifted off
// the segment and ran past its end for ever. The walk runs in a child that
// an alarm ends, so a walk that never ends fails the case.
TEST_F(SoftLineTest, LongLinesOfEveryWidthTypeAndDirectionEndInPiecesBoundedByTheirLength) {
    struct Device {
        const char* name;
        DeviceKind kind;
    };
    const Device devices[] = {{"software device", kDevicePostScript}, {"printer", kDevicePrinter}};
    const int16_t widths[] = {1, 200, 500, 1000, 32767};
    const double angles[] = {0, 7, 30, 45, 53.13, 60, 89, 90, 100, 137, 180, 200, 225, 271, 300, 333};
    constexpr double kHalfLength = 100000; // micrometres
    for (const Device& device : devices) {
        recorder.resolutionX = 300;
        recorder.resolutionY = 300;
        Vgc* vgc = openMapped(device.kind, countingDriver());
        ASSERT_NE(vgc, nullptr);
        const testsupport::WatchedRun run = testsupport::runWatched(60, [&](FILE* out) {
            for (int16_t width : widths)
                for (int16_t type = 1; type <= 7; ++type)
                    for (double angle : angles) {
                        const std::string name = std::string(device.name) + ", width " + std::to_string(width) +
                                                 ", type " + std::to_string(type) + ", " + std::to_string(angle) +
                                                 " degrees";
                        std::fprintf(out, "start %s\n", name.c_str());
                        const double c = std::cos(angle * std::numbers::pi / 180),
                                     s = std::sin(angle * std::numbers::pi / 180);
                        const Point line[2] = {{static_cast<int32_t>(std::lround(-kHalfLength * c)),
                                                static_cast<int32_t>(std::lround(-kHalfLength * s))},
                                               {static_cast<int32_t>(std::lround(kHalfLength * c)),
                                                static_cast<int32_t>(std::lround(kHalfLength * s))}};
                        vgc->line.width = width;
                        vgc->line.style = type;
                        vgc->line.dashMask = type == 7 ? 0xAAAA : 0xFFFF;
                        vgc->line.lineEnd = 2;
                        vgc->line.lineJoin = 2;
                        prepareLine(vgc);
                        Point ends[2];
                        vgc->toDevice.points(&vgc->toDevice, line, ends, 2);
                        // The dash unit is the widened device width or more.
                        const int32_t w = vgc->deviceLineWidth | 1;
                        const int32_t margin = w + 2;
                        const double length = std::hypot(ends[1].x - ends[0].x, ends[1].y - ends[0].y);
                        counted = PieceCount{};
                        counted.limit = static_cast<int64_t>(length / w) + 16;
                        counted.left = std::min(ends[0].x, ends[1].x) - margin;
                        counted.right = std::max(ends[0].x, ends[1].x) + margin;
                        counted.bottom = std::min(ends[0].y, ends[1].y) - margin;
                        counted.top = std::max(ends[0].y, ends[1].y) + margin;
                        const double before = testsupport::processCpuSeconds();
                        drawPolyline(vgc, 2, line);
                        const double seconds = testsupport::processCpuSeconds() - before;
                        if (seconds > 1)
                            std::fprintf(out, "slow %s: %.2f s\n", name.c_str(), seconds);
                        else
                            std::fprintf(out, "done\n");
                    }
            return 0;
        });
        EXPECT_TRUE(run.finished) << device.name << (run.timedOut ? ": the alarm ended the walk" : "")
                                  << (run.exitCode == 3 ? ": too many pieces or a piece off the line" : "")
                                  << "; last case: "
                                  << run.report.substr(run.report.rfind("start ") == std::string::npos
                                                           ? 0
                                                           : run.report.rfind("start "));
        EXPECT_EQ(run.report.find("slow "), std::string::npos) << run.report;
    }
}

TEST_F(SoftLineTest, AbortStopsTheWalk) {
    Vgc* vgc = open(kDevicePostScript, softwareDriver());
    vgc->line.width = 3;
    const Point line[3] = {{0, 0}, {50, 0}, {50, 50}};
    setVgcAbort(vgc, 1);
    drawPolyline(vgc, 3, line);
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(SoftLineTest, SoftwarePathsAreStrokedInOverlappingChunks) {
    VgcDriver d = makeBareDriver();
    Vgc* vgc = open(kDeviceHpgl, d);
    struct Case {
        int32_t n;
        std::vector<size_t> sizes;
    };
    const Case cases[] = {{50, {50}}, {150, {50, 51, 51}}, {250, {100, 51, 101}}, {300, {100, 101, 101}}, {1, {}}};
    for (const Case& c : cases) {
        recorder.clear();
        std::vector<Point> pts(c.n);
        std::vector<uint8_t> types(c.n, 0);
        for (int32_t i = 0; i < c.n; ++i) pts[i] = {i, i % 2};
        types[0] = kPointNewFigure;
        drawPathSoftware(vgc, c.n, pts.data(), types.data(), 0, 100);
        std::vector<size_t> sizes;
        for (const DriverCall& call : recorder.callsOf("polyline")) sizes.push_back(call.points.size());
        EXPECT_EQ(sizes, c.sizes) << c.n;
    }
}

TEST_F(SoftLineTest, SoftwarePathFillsByScanLinesBeyondTheDriversReach) {
    VgcDriver d = makeBareDriver();
    d.drvPolygon = nullptr;
    Vgc* vgc = open(kDeviceHpgl, d);
    const Point square[4] = {{0, 0}, {4, 0}, {4, 3}, {0, 3}};
    const uint8_t types[4] = {kPointNewFigure, 0, 0, 0};
    drawPathSoftware(vgc, 4, square, types, 1, 100);
    EXPECT_EQ(shapes(),
              (std::vector<Shape>{{"box", {{0, 0}, {4, 0}}}, {"box", {{0, 1}, {4, 1}}}, {"box", {{0, 2}, {4, 2}}}}));
}

} // namespace

} // namespace softline_test

// Ellipse, arc and pie elements: full ellipses, quarter pies and arcs,
// turns, mirrors and negative scaling that rewrite the angles, hits on a
// circle normalised to its radius, and boxes of random arcs compared with
// an analytic computation by python3.
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "editing_fixture.h"
#include "graph/model/elements/arcelement.h"
#include "graph/model/elements/polylineelement.h"

namespace {

// The boxes that the reference script computes for the arcs, one line each.
std::vector<Rect> referenceBoxes(const std::string& arcs) {
    const std::string input = std::string(QAVO_BINARY_DIR) + "/arc-bounds-input.txt";
    if (FILE* f = std::fopen(input.c_str(), "w")) {
        std::fputs(arcs.c_str(), f);
        // Closing flushes the buffered text, which must be on disk before the script reads the
        // file.
        std::fclose(f);
    }
    const std::string command =
        std::string("/usr/bin/python3 ") + QAVO_FIXTURES + "/graph/arc_bounds_reference.py < " + input;
    std::vector<Rect> out;
    FILE* pipe = popen(command.c_str(), "r");
    // An empty result is enough to report the failure: the caller compares the number of boxes
    // with the number of arcs.
    if (!pipe) return out;
    std::string text;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) text += buffer;
    pclose(pipe);
    std::istringstream lines(text);
    Rect r{};
    while (lines >> r.x >> r.y >> r.w >> r.h) out.push_back(r);
    return out;
}

} // namespace

class ArcsTest : public EditingTest {
public:
    // The change functions in the case table capture nothing, so they reach the document through
    // this accessor.
    GraphDocument* document() { return d; }
    // Angles are in tenths of a degree, 3600 being a full turn. The line and fill attributes are
    // locals passed by address, so they live only until this helper returns.
    ArcElement* addArc(int32_t cx, int32_t cy, int32_t rx, int32_t ry, int16_t start, int16_t end, bool filled,
                       int16_t rotation = 0) {
        ElementLineAttr line{};
        line.packed = linebits::pack(0, 0, 1, 1);
        ElementFillAttr fill{};
        fill.kind = filled ? 1 : 0;
        // The fill angle is in whole degrees, unlike the arc's own angles: a turn of 300 tenths
        // takes it from 10 to 40.
        fill.angle = 10;
        const ArcParams p{cx, cy, rx, ry, start, end, rotation, &line, &fill, nullptr};
        return reinterpret_cast<ArcElement*>(createElement(elementtype::ellipse, d, &p));
    }
    int hits(GraphElement* e, int32_t tolerance, int32_t x, int32_t y) {
        return getElementClass(elementtype::ellipse)->hitTestEdge(d, e, tolerance, x, y);
    }
};

TEST_F(ArcsTest, EqualAnglesGiveTheWholeEllipseAndAQuarterPieHoldsItsCentre) {
    // Start and end are both 450, which is stored as the full range 0 to 3600 and not as an empty
    // arc.
    ArcElement* full = addArc(1000, 2000, 300, 200, 450, 450, false);
    EXPECT_EQ(full->start, 0);
    EXPECT_EQ(full->end, 3600);
    EXPECT_EQ(isPartialArc(full), 0);
    EXPECT_EQ(full->header.bounds.x, 700);
    // A box counts both of its edges: from 700 to 1300 is 2 * 300 + 1 = 601 wide.
    EXPECT_EQ(full->header.bounds.w, 601);
    EXPECT_EQ(full->header.bounds.h, 401);
    // A quarter from the right up (page y grows downwards): the box runs from
    // the centre to the radii.
    for (bool filled : {true, false}) {
        ArcElement* quarter = addArc(0, 0, 1000, 500, 0, 900, filled);
        EXPECT_EQ(isPartialArc(quarter), 1);
        // The box is copied, since the element is converted further down.
        const Rect b = quarter->header.bounds;
        EXPECT_EQ(b.x, 0) << "the centre is inside";
        EXPECT_EQ(b.y, -500);
        EXPECT_EQ(b.w, 1001);
        EXPECT_EQ(b.h, 501);
        // As a path: a pie closes through the centre, an arc stays open.
        GraphElement* e = &quarter->header;
        // The call takes the address of the pointer, and e is read as a polyline afterwards. The
        // old arc pointer is not used past this point.
        ASSERT_EQ(convertToPolyline(d, &e), 1);
        auto* p = reinterpret_cast<PolylineElement*>(e);
        const Point last = polylinePoints(p)[p->pointCount - 1];
        const Point beforeLast = polylinePoints(p)[p->pointCount - 2];
        if (filled) {
            EXPECT_EQ(beforeLast, (Point{0, 0})) << "the pie's radii meet at the centre";
            EXPECT_EQ(last, polylinePoints(p)[0]);
        } else {
            // The open arc ends at 900, straight up from the centre by the vertical radius of 500.
            EXPECT_EQ(last, (Point{0, -500}));
        }
    }
}

TEST_F(ArcsTest, TurnsMirrorsAndNegativeScalesRewriteTheAngles) {
    struct Case {
        const char* what;
        void (*change)(ArcsTest*, GraphElement*);
        // Expected values after the change. A mirror about a vertical line takes angle a to 1800 -
        // a and swaps the ends, so 0 to 900 becomes 900 to 1800; about a horizontal line a becomes
        // 3600 - a, giving 2700 to 3600.
        int16_t start, end, rotation, fillAngle;
    } cases[] = {
        {"a 30-degree turn",
         [](ArcsTest* t, GraphElement* e) {
             Rotation r{};
             // The turn goes into the element's rotation, so the start and end angles stay 0 and
             // 900.
             initRotation(0, 0, 300, &r);
             rotateElement(t->document(), e, &r);
         },
         0, 900, 300, 40},
        {"mirrored about a vertical line",
         [](ArcsTest* t, GraphElement* e) { mirrorElement(t->document(), e, 5000, 0, 1); }, 900, 1800, 0, 10},
        {"mirrored about a horizontal line",
         [](ArcsTest* t, GraphElement* e) { mirrorElement(t->document(), e, 0, 5000, 0); }, 2700, 3600, 0, 10},
        {"scaled by sx = -1",
         [](ArcsTest* t, GraphElement* e) {
             ElementTransform tr{};
             tr.flags = transformflag::scale;
             // Scaling x by -1 is a mirror about a vertical line, so the same angles are expected
             // as for that case.
             tr.scaleX = -1;
             tr.scaleY = 1;
             transformElement(t->document(), e, &tr);
         },
         900, 1800, 0, 10},
    };
    for (const Case& k : cases) {
        // Each case gets a fresh arc, so the changes do not add up.
        ArcElement* a = addArc(1000, 1000, 400, 300, 0, 900, true);
        k.change(this, &a->header);
        // The arc must not have been turned into another kind of element, or the fields read below
        // would not be those of an arc.
        ASSERT_EQ(a->header.type, elementtype::ellipse) << k.what;
        EXPECT_EQ(a->start, k.start) << k.what;
        EXPECT_EQ(a->end, k.end) << k.what;
        EXPECT_EQ(a->rotation, k.rotation) << k.what;
        EXPECT_EQ(a->fill.angle, k.fillAngle) << k.what;
        // The radius stays positive even under the negative scale; the reversal shows in the
        // angles alone.
        EXPECT_EQ(a->rx, 400) << k.what;
    }
    // Mirroring twice gives the arc back.
    ArcElement* a = addArc(1000, 1000, 400, 300, 300, 1200, false);
    // The first mirror takes 300 to 1200 into 600 to 1500 and the centre from x = 1000 to 9000;
    // the second brings both back.
    mirrorElement(d, &a->header, 5000, 0, 1);
    mirrorElement(d, &a->header, 5000, 0, 1);
    EXPECT_EQ(a->start, 300);
    EXPECT_EQ(a->end, 1200);
    EXPECT_EQ(a->cx, 1000);
}

TEST_F(ArcsTest, CirclesAreHitOnTheOutlineOrInsideWhenFilled) {
    // With a tolerance of 100, a point 50 inside the outline is a hit, while points 1000 inside or
    // 300 beyond it are not. The unfilled circle of radius 150 is expected to be hit even at its
    // centre.
    const int32_t t = 100;
    struct Case {
        const char* what;
        int32_t radius;
        bool filled;
        Point at;
        int hit;
    } cases[] = {
        {"the outline of an unfilled circle", 2000, false, {2000, 0}, 1},
        {"just inside the outline", 2000, false, {0, -1950}, 1},
        {"the centre of an unfilled circle", 2000, false, {0, 0}, 0},
        {"halfway in an unfilled circle", 2000, false, {1000, 0}, 0},
        {"the centre of a small unfilled circle", 150, false, {0, 0}, 1},
        {"the centre of a filled circle", 2000, true, {0, 0}, 1},
        {"on the horizontal diameter of a filled circle", 2000, true, {-1500, 0}, 1},
        {"beyond a filled circle", 2000, true, {2300, 0}, 0},
    };
    for (const Case& k : cases) {
        ArcElement* a = addArc(0, 0, k.radius, k.radius, 0, 3600, k.filled);
        EXPECT_EQ(hits(&a->header, t, k.at.x, k.at.y), k.hit) << k.what;
    }
}

TEST_F(ArcsTest, BoxesOfRandomArcsAgreeWithTheAnalyticComputation) {
    // The fixed seed repeats the same arcs on each run with the same library, so a failing index
    // can be looked up again.
    std::mt19937 random(20261213);
    // The ranges include the edge cases: a radius of 0, and 0 as well as 3600 for the angles.
    std::uniform_int_distribution<int32_t> radius(0, 200000), centre(-300000, 300000), angle(0, 3600);
    std::ostringstream input;
    std::vector<Rect> boxes;
    for (int i = 0; i < 1000; ++i) {
        const int32_t cx = centre(random), cy = centre(random), rx = radius(random), ry = radius(random);
        const auto start = static_cast<int16_t>(angle(random)), end = static_cast<int16_t>(angle(random));
        // Every fourth arc is left unturned; for the others the remainder folds 3600 back to 0.
        const auto rotation = static_cast<int16_t>(i % 4 == 0 ? 0 : angle(random) % 3600);
        ArcElement* a = addArc(cx, cy, rx, ry, start, end, i % 2 == 0, rotation);
        ASSERT_NE(a, nullptr);
        boxes.push_back(a->header.bounds);
        // One line per arc in the order of the boxes, because the results are matched by index.
        // Whether the arc is filled is not passed on, so filled and open arcs are held to the same
        // box.
        input << cx << ' ' << cy << ' ' << rx << ' ' << ry << ' ' << start << ' ' << end << ' ' << rotation << '\n';
    }
    const std::vector<Rect> reference = referenceBoxes(input.str());
    // This must stop the test on a mismatch, as the loop below indexes both lists.
    ASSERT_EQ(reference.size(), boxes.size()) << "the reference script ran";
    for (size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(boxes[i].x, reference[i].x, 1);
        EXPECT_NEAR(boxes[i].y, reference[i].y, 1);
        // The far edges are compared instead of the sizes: each edge may be off by 1, so a width
        // could differ by 2 and still be right.
        EXPECT_NEAR(boxes[i].x + boxes[i].w, reference[i].x + reference[i].w, 1);
        EXPECT_NEAR(boxes[i].y + boxes[i].h, reference[i].y + reference[i].h, 1);
    }
}

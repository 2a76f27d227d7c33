// Drawing on a rotated page under a clip rectangle: the rectangle reaches the
// screen driver as a clip polygon, and boxes, texts, images, fills, pies and
// wide lines stay inside it, whether the page turns by the context's matrix
// or by a matrix pushed for one element.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

#include "graphics/areafill.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "graphics/fontman.h"
#include "graphics/pixelimage.h"
#include "graphics/textout.h"
#include "tests/graphics/drivers/drivers_fixture.h"

namespace {

// The page: 400 x 300 pixels of 317.5 micrometres.
constexpr int32_t kPageWidth = 127000, kPageHeight = 95250;

void drawBigBox(Vgc* v) {
    FillAttr f = kDefaultFillAttr;
    f.kind = kFillSolid;
    f.colour = {200, 0, 0, 0};
    setFillAttr(v, f);
    // CornerBox takes two opposite corners, so the box reaches 20000 micrometres past the page on
    // every side and covers the clip even when turned.
    drawBox(v, CornerBox{-20000, -20000, kPageWidth + 20000, kPageHeight + 20000});
}

void drawBigText(Vgc* v) {
    TextAttr t = kDefaultTextAttr;
    t.fontId = getFontIdByName(0, 0, "Nimbus Sans Bold", 0, 0);
    t.size = 90000;
    setTextAttr(v, t);
    // The baseline at 60000 lies within the clip's 25000 to 65000, so the tall letters cross its
    // edges.
    drawText(v, 2000, 60000, "MMMMMMM");
}

void drawBigImage(Vgc* v) {
    std::vector<uint8_t> data(static_cast<size_t>(24 * 8), 0);
    // Sets the first byte of each three-byte pixel. Rows of 8 pixels take 24 bytes, already a
    // multiple of four, so there is no padding to step over.
    for (size_t i = 0; i < data.size(); i += 3) data[i] = 160; // blue
    PixelImage im{};
    im.version = kImageVersion;
    im.bitsPerPixel = 24;
    im.resolution = 92;
    im.width = 8;
    im.height = 8;
    im.bytesPerRow = 24;
    im.data = data.data();
    im.dataBytes = static_cast<int32_t>(data.size());
    // Rect holds a corner and a size, unlike CornerBox: from -10000, a width of the page plus
    // 20000 ends 10000 past the far edge.
    EXPECT_EQ(drawImage(v, Rect{-10000, -10000, kPageWidth + 20000, kPageHeight + 20000}, &im, 0), 0); // drawn
}

void drawHatchFill(Vgc* v) {
    FillAttr f = kDefaultFillAttr;
    f.kind = kFillHatch;
    f.colour = {0, 0, 160, 0};
    f.background = {255, 255, 160, 0};
    // As the pattern is written into the local record, this has to come before setFillAttr.
    setFillPattern(&f, 5);
    setFillAttr(v, f);
    const Point all[4] = {{-5000, -5000},
                          {kPageWidth + 5000, -5000},
                          {kPageWidth + 5000, kPageHeight + 5000},
                          {-5000, kPageHeight + 5000}};
    fillPolygon(v, 4, all);
}

void drawPie(Vgc* v) {
    FillAttr f = kDefaultFillAttr;
    f.kind = kFillSolid;
    f.colour = {0, 150, 0, 0};
    setFillAttr(v, f);
    // Centred on the page, which is also the point the page turns about, so the turn leaves the
    // pie's centre where it was.
    fillArc(v, kPageWidth / 2, kPageHeight / 2, 70000, 50000, 0, 3000, 0);
}

void drawWideLine(Vgc* v) {
    LineAttr l = kDefaultLineAttr;
    l.width = 4000;
    l.lineEnd = l.lineJoin = 2;
    setLineAttr(v, l);
    // The first two strokes cross the clip: at x = 60000 the first is at y = 22500, just above it,
    // and at x = 90000 it is at 33750, inside.
    const Point zigzag[4] = {{0, 0}, {kPageWidth, kPageHeight / 2}, {0, kPageHeight}, {kPageWidth, kPageHeight}};
    drawPolyline(v, 4, zigzag);
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct Drawing {
    const char* name;
    void (*draw)(Vgc*);
};
constexpr Drawing kDrawings[] = {{"box", drawBigBox},      {"text", drawBigText}, {"image", drawBigImage},
                                 {"hatch", drawHatchFill}, {"pie", drawPie},      {"wideLine", drawWideLine}};

// Turns the page by 30 degrees about its centre: by the context's matrix (in
// logical device units) or by a pushed matrix (in page units), as graph
// elements turn.
void turnPage(Vgc* v, bool pushed) {
    const double a = 30 * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
    const double cx = pushed ? kPageWidth / 2.0 : 200, cy = pushed ? kPageHeight / 2.0 : 150;
    // A point maps to x' = m0 x + m2 y + m4 and y' = m1 x + m3 y + m5. The last two terms are
    // chosen so that the centre maps to itself: with centre (200, 150) they are about 101.8 and
    // -79.9, and 173.2 - 75 + 101.8 gives 200 again.
    const double m[6] = {c, s, -s, c, cx - c * cx + s * cy, cy - s * cx - c * cy};
    if (pushed)
        pushVgcMatrix(v, m);
    else
        setVgcMatrix(v, m);
}

// Signed distance of a point from the polygon's outline: positive inside.
double insideBy(const Point* polygon, double x, double y) {
    // Reads four corners, in either direction round, and no two neighbours may coincide, since a
    // side of no length would divide zero by zero. For a square from (0, 0) to (10, 10), the point
    // (3, 5) gives 3 and (-2, 5) gives -2.
    bool inside = false;
    double nearest = HUGE_VAL;
    for (int i = 0, j = 3; i < 4; j = i++) {
        const double xi = polygon[i].x, yi = polygon[i].y, xj = polygon[j].x, yj = polygon[j].y;
        // Each side that a ray towards greater x crosses flips the answer, so an odd number of
        // crossings means inside. The first condition also rules out level sides, for which the
        // division would fail.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
        const double dx = xj - xi, dy = yj - yi;
        // Clamping keeps the foot of the perpendicular on the side itself, so beyond its ends the
        // distance is to the corner.
        const double t = std::clamp(((x - xi) * dx + (y - yi) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        nearest = std::min(nearest, std::hypot(x - xi - t * dx, y - yi - t * dy));
    }
    return inside ? nearest : -nearest;
}

// The parameter pairs a drawing with the way the page is turned, true for the pushed matrix. Each
// run builds its own surface and context, so a clipped and an unclipped run start alike.
class RotatedClipTest : public ScreenTest, public ::testing::WithParamInterface<std::tuple<Drawing, bool>> {
protected:
    // Draws the case on a fresh surface, clipped or not; its pixels, and the
    // device clip polygon in `polygon`.
    std::vector<gpi::Colour> drawCase(bool clipped, Point polygon[5]) {
        gpi::Surface* s = gpi::createSurface(kWidth, kHeight);
        gpi::PresSpace* space = gpi::openPresSpace(s, {0, 0}, gpi::Region(gpi::Bounds{0, 0, kWidth, kHeight}));
        Vgc* v = openScreen(space);
        EXPECT_NE(v, nullptr);
        std::vector<gpi::Colour> pixels;
        // The empty result stops the test at its check that pixels were returned.
        if (!v) return pixels;
        turnPage(v, std::get<1>(GetParam()));
        const Rect clip{30000, 25000, 60000, 40000};
        setVgcClipRect(v, &clip);
        // Copied while the clip is set, because the unclipped run removes it two steps later and
        // still has to report the same polygon. The page is turned before the clip is set, so that
        // the rectangle is turned with it.
        for (int i = 0; i < 5; ++i) polygon[i] = v->clipPolygon[i];
        EXPECT_EQ(v->clipIsRect, 0);
        if (!clipped) setVgcClipRect(v, nullptr);
        std::get<0>(GetParam()).draw(v);
        // Row by row, so pixel (x, y) is at y * kWidth + x, the index the test uses.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) pixels.push_back(gpi::surfacePixel(s, {x, y}));
        // Closed in the reverse order of opening, as the context draws through the space and the
        // space onto the surface.
        closeVgc(v);
        gpi::closePresSpace(space);
        gpi::destroySurface(s);
        return pixels;
    }
};

} // namespace

TEST_P(RotatedClipTest, DrawingStaysInsideTheTurnedClip) {
    Point polygon[5];
    const std::vector<gpi::Colour> clipped = drawCase(true, polygon);
    const std::vector<gpi::Colour> free = drawCase(false, polygon);
    ASSERT_EQ(clipped.size(), free.size());
    ASSERT_FALSE(clipped.empty());
    // The unclipped run is the control: it shows where the drawing would go, and inside the clip
    // the two runs must agree exactly.
    int outsideDrawn = 0, outsideClipped = 0, insideDrawn = 0, insideDiffer = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const size_t i = static_cast<size_t>(y * kWidth + x);
            const double d = insideBy(polygon, x, y);
            // Pixels within 1.5 of the outline are not judged, since rounding may put an edge
            // pixel on either side of it.
            if (d < -1.5) {
                outsideDrawn += free[i] != 0xFFFFFFu;
                outsideClipped += clipped[i] != 0xFFFFFFu;
            } else if (d > 1.5) {
                insideDrawn += clipped[i] != 0xFFFFFFu;
                insideDiffer += clipped[i] != free[i];
            }
        }
    // Without this, a drawing that never left the clip would pass the next check and prove nothing
    // about clipping.
    EXPECT_GT(outsideDrawn, 100) << "the drawing reaches beyond the clip";
    EXPECT_EQ(outsideClipped, 0);
    // Guards against a clip that suppresses everything, which would also leave the outside
    // untouched.
    EXPECT_GT(insideDrawn, 100);
    EXPECT_EQ(insideDiffer, 0) << "inside the clip the drawing is whole";
}

INSTANTIATE_TEST_SUITE_P(EveryKindOfDrawing, RotatedClipTest,
                         ::testing::Combine(::testing::ValuesIn(kDrawings), ::testing::Bool()), [](const auto& info) {
                             // Six drawings with two kinds of turn make twelve tests, with names
                             // such as box_pushedMatrix.
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_pushedMatrix" : "_pageMatrix");
                         });

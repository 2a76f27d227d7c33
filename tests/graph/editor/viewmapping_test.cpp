/*
 * Checks how a document's page size, zoom and scroll position become the coordinate mapping of its
 * view. Each test sets up the document, calls updateViewMapping and then looks at the outcome: the
 * fields of the view context, points converted through it, the driver calls recorded for it, or
 * the invalid rectangle worked out from it. The mapping has to be updated before such a query, and
 * again after a change of page, zoom or placement. Document units are 1/10000 cm, counted from the
 * middle of the page, so an A4 portrait page runs from -105000 to 105000 across and from -148500
 * to 148500 down.
 */
#include "graph/editor/viewmapping.h"

#include <gtest/gtest.h>

#include "graph/editor/pageformat.h"
#include "graph/editor/units.h"
#include "graph/model/graphdocument.h"
#include "graphics/transform.h"
#include "tests/graphics/vgc_fixture.h"

namespace {

class ViewMappingTest : public RecordingVgcTest {
protected:
    void SetUp() override {
        RecordingVgcTest::SetUp();
        document.zoom = 1.0;
        setPageSize(&document, 2100, 2970, 1, 0); // A4 portrait
        document.viewVgc = open(kDeviceGem, kRecordingDriver);
        document.overlayVgc = open(kDeviceGem, kRecordingDriver);
        ASSERT_NE(document.viewVgc, nullptr);
    }
    Point toDevice(int32_t x, int32_t y) {
        Point p{};
        Vgc* vgc = document.viewVgc;
        vgc->toLogical.point(&vgc->toLogical, x, y, &p.x, &p.y);
        return p;
    }
    // The first value of an escape call tells its kind and the second is dropped, which leaves x,
    // y, width and height. There is one entry per call, in call order.
    std::vector<std::vector<int64_t>> drawBounds() {
        std::vector<std::vector<int64_t>> out;
        for (const DriverCall& c : recorder.callsOf("escape"))
            if (c.values[0] == kEscapeDrawBounds) out.emplace_back(c.values.begin() + 2, c.values.end());
        return out;
    }

    GraphDocument document{};
    const ViewPlacement placement = {{0, 0, 800, 600}, 0, 0};
};

} // namespace

TEST_F(ViewMappingTest, CentimetresCountFromThePageCorner) {
    updateViewMapping(&document, placement);
    int32_t x = 0, y = 0;
    cmPointToUnits(document.viewVgc, 0, 0, &x, &y);
    EXPECT_EQ(x, -105000);
    EXPECT_EQ(y, -148500);
    double xCm = 0, yCm = 0;
    unitsPointToCm(document.viewVgc, 0, 0, &xCm, &yCm);
    EXPECT_DOUBLE_EQ(xCm, 10.5);
    EXPECT_DOUBLE_EQ(yCm, 14.85);
    cmPointToUnits(document.viewVgc, 21.0, 29.7, &x, &y);
    EXPECT_EQ(x, 105000);
    EXPECT_EQ(y, 148500);
    // 0.00005 cm is half a unit. It is rounded away from zero before the page origin is taken off:
    // 1 - 105000 = -104999 and -1 - 148500 = -148501. Rounding the finished sum -104999.5 in the
    // same way would give -105000.
    cmPointToUnits(document.viewVgc, 0.00005, -0.00005, &x, &y);
    EXPECT_EQ(x, -104999);
    EXPECT_EQ(y, -148501);
    EXPECT_DOUBLE_EQ(getDevicePixelsPerUnit(document.viewVgc), 80.0 / 25400);
}

TEST_F(ViewMappingTest, OddPageSizesTruncateTheOrigin) {
    // The fields are set directly to get odd sizes: 1 / 2 gives 0 and 3 / 2 gives 1.
    document.pageWidth = 1;
    document.pageHeight = 3;
    updateViewMapping(&document, placement);
    EXPECT_EQ(document.viewVgc->pageOrigin, (Point{0, 1}));
    document.pageWidth = -3;
    updateViewMapping(&document, placement);
    EXPECT_EQ(document.viewVgc->pageOrigin.x, -1); // toward zero
}

TEST_F(ViewMappingTest, ZoomAndScrollPlaceThePage) {
    struct Case {
        double zoom;
        ViewPlacement placement;
        int32_t x, y;
        double deviceX, deviceY; // zoom x s x (p + origin) + (visible - scroll)
    };
    const double s = 80.0 / 25400;
    // The page corner lands on visible - scroll at any zoom: 10 - 30 = -20 and 5 - 15 = -10. In
    // the last row the opposite corner is 210000 units away from it, which zoom 0.5 halves to
    // 105000.
    const Case cases[] = {
        {1.0, {{0, 0, 800, 600}, 0, 0}, -105000, -148500, 0, 0},
        {1.0, {{0, 0, 800, 600}, 0, 0}, 0, 0, 105000 * s, 148500 * s},
        {2.0, {{10, 5, 800, 600}, 30, 15}, -105000, -148500, -20, -10},
        {2.0, {{10, 5, 800, 600}, 30, 15}, 0, 0, 2 * 105000 * s - 20, 2 * 148500 * s - 10},
        {0.5, {{0, 0, 800, 600}, 0, 0}, 105000, 148500, 105000 * s, 148500 * s},
    };
    for (const Case& c : cases) {
        document.zoom = c.zoom;
        updateViewMapping(&document, c.placement);
        const Vgc* vgc = document.viewVgc;
        const double matrix[6] = {c.zoom,
                                  0,
                                  0,
                                  c.zoom,
                                  double(c.placement.visible.x - c.placement.scrollX),
                                  double(c.placement.visible.y - c.placement.scrollY)};
        for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(vgc->userMatrix[i], matrix[i]) << i;
        EXPECT_EQ(vgc->pageOrigin, (Point{105000, 148500}));
        EXPECT_EQ(vgc->unitsPerInch[0], 25400);
        EXPECT_EQ(vgc->unitsPerInch[1], 25400);
        EXPECT_EQ(vgc->roundCoordinates, 1);
        // The graphics layer's integer transform lands within a pixel.
        Point p = toDevice(c.x, c.y);
        EXPECT_NEAR(p.x, c.deviceX, 1.0) << c.zoom << " " << c.x;
        EXPECT_NEAR(p.y, c.deviceY, 1.0) << c.zoom << " " << c.y;
    }
}

TEST_F(ViewMappingTest, DrawingBoundsAreThePageCutToTheVisibleRectangle) {
    recorder.clear();
    updateViewMapping(&document, placement);
    auto bounds = drawBounds();
    ASSERT_EQ(bounds.size(), 2u); // the view and the overlay context
    // The page is about 662 x 936 pixels: the visible 800 x 600 cuts its height.
    ASSERT_EQ(bounds[0].size(), 4u);
    EXPECT_LE(bounds[0][0], 1);
    EXPECT_LE(bounds[0][1], 1);
    EXPECT_NEAR(double(bounds[0][0] + bounds[0][2]), 662, 1);
    EXPECT_EQ(bounds[0][1] + bounds[0][3], 600);
    EXPECT_EQ(bounds[1], bounds[0]);
    // A page scrolled out of sight leaves empty bounds.
    recorder.clear();
    // The page is about 662 pixels wide, so a scroll of 5000 moves it wholly to the left of the
    // view.
    updateViewMapping(&document, {{0, 0, 800, 600}, 5000, 0});
    bounds = drawBounds();
    ASSERT_EQ(bounds.size(), 2u);
    EXPECT_EQ(bounds[0][2] * bounds[0][3], 0);
}

TEST_F(ViewMappingTest, InvalidAreaOfAChangedRectangle) {
    updateViewMapping(&document, placement);
    // 14 pixels are 4445 units at 80 dots per inch.
    Rect out{-1, -1, -1, -1};
    // One inch from the middle of the page is 80 pixels, starting at 105000 * 80 / 25400 = 331
    // across and 468 down. A margin of 14 pixels goes on each side.
    ASSERT_EQ(getInvalidDocRect(&document, {0, 0, 25400, 25400}, placement.visible, &out), 1);
    EXPECT_NEAR(out.x, 331 - 14, 1);
    EXPECT_NEAR(out.y, 468 - 14, 1);
    EXPECT_NEAR(out.w, 80 + 28 + 1, 1);
    EXPECT_NEAR(out.h, 80 + 28 + 1, 1);
    // Cut to the visible part.
    ASSERT_EQ(getInvalidDocRect(&document, {-105000, -148500, 10000, 10000}, placement.visible, &out), 1);
    EXPECT_EQ(out.x, 0);
    EXPECT_EQ(out.y, 0);
    // Entirely outside the visible part of the page: nothing.
    out = {7, 7, 7, 7};
    // 120000 units below the middle is about pixel 846, still on the page but under the visible
    // 600 even with the margin of 14. With the answer 0 the output rectangle keeps its old values.
    EXPECT_EQ(getInvalidDocRect(&document, {0, 120000, 10000, 10000}, placement.visible, &out), 0);
    EXPECT_EQ(out.x, 7);
}

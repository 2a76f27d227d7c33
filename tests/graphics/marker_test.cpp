// Every marker symbol as the fills and outlines it hands to the driver.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/marker.h"
#include "tests/graphics/vgc_fixture.h"

namespace {

using MarkerTest = RecordingVgcTest;

using Pts = std::vector<Point>;

// Size 7 at (100, 100): d = 3, e = 3, m = 2, s / 4 = 1.
TEST_F(MarkerTest, EverySymbolFilledAndOutlined) {
    Vgc* vgc = open(kDevicePostScript, kRecordingDriver); // page units are device units
    struct Case {
        int16_t symbol;
        std::vector<std::pair<std::string, Pts>> want;
    };
    // The calls are listed in drawing order. Symbols 1 to 3 are bare lines and have no polygon. A
    // closed shape is filled first and outlined after, over the same points with the first
    // repeated at the end. Symbols 9, 10 and 12 finish one triangle, fill and outline, before
    // starting the next.
    const std::vector<Case> cases = {
        {1, {{"polyline", {{97, 100}, {103, 100}}}, {"polyline", {{100, 97}, {100, 103}}}}},
        {2, {{"polyline", {{97, 103}, {103, 97}}}, {"polyline", {{97, 97}, {103, 103}}}}},
        {3,
         {{"polyline", {{97, 100}, {103, 100}}},
          {"polyline", {{100, 103}, {100, 97}}},
          {"polyline", {{98, 102}, {102, 98}}},
          {"polyline", {{102, 102}, {98, 98}}}}},
        {4,
         {{"polygon", {{100, 103}, {102, 100}, {100, 97}, {98, 100}, {100, 103}}},
          {"polyline", {{100, 103}, {102, 100}, {100, 97}, {98, 100}, {100, 103}}}}},
        {5,
         {{"polygon", {{97, 97}, {103, 97}, {103, 103}, {97, 103}, {97, 97}}},
          {"polyline", {{97, 97}, {103, 97}, {103, 103}, {97, 103}, {97, 97}}}}},
        {6, {{"arc", {{100, 100}}}, {"arc", {{100, 100}}}}},
        {7,
         {{"polygon", {{100, 97}, {103, 103}, {97, 103}, {100, 97}}},
          {"polyline", {{100, 97}, {103, 103}, {97, 103}, {100, 97}}}}},
        {8,
         {{"polygon", {{100, 103}, {103, 97}, {97, 97}, {100, 103}}},
          {"polyline", {{100, 103}, {103, 97}, {97, 97}, {100, 103}}}}},
        {9,
         {{"polygon", {{97, 97}, {103, 97}, {100, 100}, {97, 97}}},
          {"polyline", {{97, 97}, {103, 97}, {100, 100}, {97, 97}}},
          {"polygon", {{97, 103}, {103, 103}, {100, 100}, {97, 103}}},
          {"polyline", {{97, 103}, {103, 103}, {100, 100}, {97, 103}}}}},
        {10,
         {{"polygon", {{97, 97}, {97, 103}, {100, 100}, {97, 97}}},
          {"polyline", {{97, 97}, {97, 103}, {100, 100}, {97, 97}}},
          {"polygon", {{103, 97}, {103, 103}, {100, 100}, {103, 97}}},
          {"polyline", {{103, 97}, {103, 103}, {100, 100}, {103, 97}}}}},
        {11,
         {{"polygon", {{97, 100}, {100, 97}, {103, 100}, {100, 103}, {97, 100}}},
          {"polyline", {{97, 100}, {100, 97}, {103, 100}, {100, 103}, {97, 100}}}}},
        {12,
         {{"polygon", {{100, 97}, {103, 102}, {97, 102}, {100, 97}}},
          {"polyline", {{100, 97}, {103, 102}, {97, 102}, {100, 97}}},
          {"polygon", {{100, 103}, {103, 98}, {97, 98}, {100, 103}}},
          {"polyline", {{100, 103}, {103, 98}, {97, 98}, {100, 103}}}}},
    };
    for (const Case& c : cases) {
        // Drops what opening the context or the previous symbol recorded, so that the list holds
        // this symbol's calls alone.
        recorder.clear();
        drawMarkerSymbol(vgc, 100, 100, c.symbol, 7, 1);
        std::vector<std::pair<std::string, Pts>> got;
        // Takes every recorded call and not just the expected kinds, so an extra call or a changed
        // order fails as well.
        for (const DriverCall& call : recorder.calls) got.emplace_back(call.op, call.points);
        EXPECT_EQ(got, c.want) << "symbol " << c.symbol;
    }
    // For the circle the table sees the same centre point twice and cannot tell the fill from the
    // outline. The values can: the first is 1 for the filled arc and 0 for the outline, followed
    // by the two radii of d = 3.
    recorder.clear();
    drawMarkerSymbol(vgc, 100, 100, 6, 7, 1);
    // Stops the test here if a call is missing, since both are indexed below.
    ASSERT_EQ(recorder.calls.size(), 2u);
    EXPECT_EQ(recorder.calls[0].values, (std::vector<int64_t>{1, 3, 3, 0, 3600, 0}));
    EXPECT_EQ(recorder.calls[1].values, (std::vector<int64_t>{0, 3, 3, 0, 3600, 0}));
}

TEST_F(MarkerTest, FillAndOutlineRules) {
    Vgc* vgc = open(kDevicePostScript, kRecordingDriver);
    // The last two fields are the expected numbers of fills and outlines. The outline argument
    // adds an outline to the fill, while markerOutline in the context replaces the fill with one.
    // Line symbols are drawn even without a fill. A size of 0 and codes outside 1 to 12 draw
    // nothing.
    struct Case {
        const char* name;
        uint8_t fillKind;
        int16_t markerOutline, outline, symbol;
        int32_t size;
        size_t polygons, polylines;
    };
    const Case cases[] = {
        {"filled square only", kFillSolid, 0, 0, 5, 7, 1, 0},
        {"outline asked", kFillSolid, 0, 1, 5, 7, 1, 1},
        {"context wants outlines", kFillSolid, 1, 0, 5, 7, 0, 1},
        {"no fill, no outline", kFillNone, 0, 0, 5, 7, 0, 0},
        {"plus sign without fill", kFillNone, 0, 0, 1, 7, 0, 2},
        {"size 0", kFillSolid, 0, 1, 5, 0, 0, 0},
        {"code 0", kFillSolid, 0, 1, 0, 7, 0, 0},
        {"code 13", kFillSolid, 0, 1, 13, 7, 0, 0},
        {"two triangles, filled", kFillSolid, 0, 0, 12, 7, 2, 0},
    };
    for (const Case& c : cases) {
        recorder.clear();
        // The context keeps these settings from one case to the next, so each case sets both
        // before drawing.
        vgc->fill.kind = c.fillKind;
        vgc->markerOutline = c.markerOutline;
        drawMarkerSymbol(vgc, 0, 0, c.symbol, c.size, c.outline);
        EXPECT_EQ(recorder.callsOf("polygon").size(), c.polygons) << c.name;
        EXPECT_EQ(recorder.callsOf("polyline").size(), c.polylines) << c.name;
    }
    recorder.clear();
    // Sets a solid fill again so that this part does not depend on the last row of the table.
    // Symbol 9 would give two polygons with it, but drawMarkerOutline must draw only the two
    // triangle outlines.
    vgc->fill.kind = kFillSolid;
    vgc->markerOutline = 0;
    drawMarkerOutline(vgc, 0, 0, 9, 7);
    EXPECT_TRUE(recorder.callsOf("polygon").empty());
    EXPECT_EQ(recorder.callsOf("polyline").size(), 2u);
}

} // namespace

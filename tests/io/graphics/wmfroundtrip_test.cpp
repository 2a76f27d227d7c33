// A graph exported by our Windows metafile driver and imported again: the
// imported drawing has the original's extent, its elements in their places as
// the kinds the driver draws them as and, drawn into a memory bitmap, the
// original's picture.
#include <cstdio>

#include "export_fixture.h"
#include "io/graphics/bitmaprender.h"
#include "io/graphics/graphicsimport.h"
#include "io/graphics/wmfimport.h"
#include "graph/model/elements/polylineelement.h"

using namespace exporttest;
namespace fs = std::filesystem;

namespace wmfroundtrip_test {

bool haveConvert() { return runTool("command -v convert").status == 0; }

// The factors by which the reader enlarges a placeable file of our driver:
// it maps the window extent onto the header's box, which the driver makes
// two units wider and higher.
Scale stretchOf(const std::string& path) {
    const std::string b = readBytes(path);
    const auto word = [&](size_t at) { return static_cast<int16_t>(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); };
    const double boxW = word(10) - word(6), boxH = word(12) - word(8);
    for (size_t at = 22 + 18; at + 10 <= b.size();) {
        const uint32_t size = uint32_t(uint16_t(word(at))) | uint32_t(uint16_t(word(at + 2))) << 16;
        if (size < 3) break;
        if (uint16_t(word(at + 4)) == 0x020C) return {boxW / word(at + 8), boxH / word(at + 6)};
        at += 2 * size;
    }
    return {1, 1};
}

// The kind an element comes back as: the driver draws every shape as
// polygons and polylines (a filled shape as a polygon without outline, its
// outline as a polyline, a line as a polyline of two points); texts and
// bitmaps stay what they are.
enum class Drawn { shape, line, text, bitmap, none };

Drawn drawnAs(const GraphElement* e) {
    switch (e->type) {
        case elementtype::rectangle:
        case elementtype::ellipse:
        case elementtype::openPolyline:
        case elementtype::polyline: return Drawn::shape;
        case elementtype::line: return Drawn::line;
        case elementtype::text: return Drawn::text;
        case elementtype::bitmap: return Drawn::bitmap;
        default: return Drawn::none;
    }
}

Drawn readAs(const GraphElement* e) {
    if (e->type == elementtype::openPolyline || e->type == elementtype::polyline)
        return reinterpret_cast<const PolylineElement*>(e)->pointCount == 2 ? Drawn::line : Drawn::shape;
    return drawnAs(e) == Drawn::shape ? Drawn::none : drawnAs(e);
}

class WmfRoundTripTest : public ExportTest {};

TEST_F(WmfRoundTripTest, ImportedDrawingMatchesTheExportedGraph) {
    if (!haveConvert()) GTEST_SKIP() << "convert (ImageMagick) is not installed";
    drawSample(kPortrait);
    // A pie and a rectangle beside the sample's shapes.
    ElementLineAttr line{{0, 0, 0, 255}, 200, linebits::pack(0, 0, 1, 1)};
    ElementFillAttr fill{};
    fill.kind = 1;
    fill.colour = {0, 160, 0, 0};
    ElementParams p{};
    p.arc = {-40000, 90000, 20000, 20000, 300, 1500, 0, &line, &fill, nullptr};
    ASSERT_NE(createGraphObject(d, elementtype::ellipse, &p, 0, 0), nullptr);
    const std::string wmf = exportAs(d, "WMF, second driver");

    QplWindow* other = openNew();
    ASSERT_NE(other, nullptr);
    opened.push_back(other);
    GraphDocument* imported = doc(other);
    StreamFile stream{};
    ASSERT_EQ(openStream(&stream, wmf.c_str(), 'r'), 1);
    ASSERT_EQ(importWindowsMetafile(imported, &stream, wmf.c_str(), importflag::noProgress), 1);
    closeStream(&stream);
    const int32_t n = countRecords(imported->elements, 1);
    int32_t texts = 0, bitmaps = 0, shapes = 0;
    for (int32_t i = 1; i < n; ++i) {
        const uint8_t type = static_cast<GraphElement*>(getRecord(imported->elements, i))->type;
        texts += type == elementtype::text;
        bitmaps += type == elementtype::bitmap;
        shapes += type == elementtype::openPolyline || type == elementtype::polyline;
    }
    // The driver writes shapes as polygons and polylines, each text as one
    // record.
    EXPECT_EQ(texts, 2);
    EXPECT_EQ(bitmaps, 1);
    EXPECT_GE(shapes, 8);
    fixGroupsAfterLoad(imported);

    // The same extent within the metafile's unit (1/576 inch, 44 µm) and
    // the lines' widths.
    const Rect before = drawnBounds(d), after = drawnBounds(imported);
    EXPECT_NEAR(after.w, before.w, 600);
    EXPECT_NEAR(after.h, before.h, 600);

    // Undone the stretch of the window onto the header's box, every element
    // of the graph has one of its kind (after the driver's mapping) in the
    // same place, relative to the drawing, within two units of the metafile
    // and half the widest line (a polygon's fill has no line, and a pie's
    // outline comes as its arc and its two radii). Texts are measured anew
    // by the import: their boxes share the left and the bottom.
    const Scale stretch = stretchOf(wmf);
    ASSERT_GT(stretch.x, 1);
    scaleDocument(imported, {1 / stretch.x, 1 / stretch.y});
    const Rect read = drawnBounds(imported);
    for (int32_t i = 1; i <= countRecords(d->elements, 1); ++i) {
        const auto* e = static_cast<const GraphElement*>(getRecord(d->elements, i));
        if (drawnAs(e) == Drawn::none) continue;
        Rect want{};
        getElementBounds(const_cast<GraphElement*>(e), &want);
        bool found = false;
        for (int32_t j = 1; j <= countRecords(imported->elements, 1) && !found; ++j) {
            auto* r = static_cast<GraphElement*>(getRecord(imported->elements, j));
            if (readAs(r) != drawnAs(e)) continue;
            Rect got{};
            getElementBounds(r, &got);
            const int32_t x = got.x - read.x + before.x, y = got.y - read.y + before.y;
            const bool left = std::abs(x - want.x) <= 260, bottom = std::abs(y + got.h - want.y - want.h) <= 260;
            found = left && bottom &&
                    (readAs(r) == Drawn::text ||
                     (std::abs(y - want.y) <= 260 && std::abs(x + got.w - want.x - want.w) <= 260));
        }
        EXPECT_TRUE(found) << "element " << i << " of type " << int{e->type} << " at " << want.x << ", " << want.y;
    }

    // Drawn into memory bitmaps at the export's resolution of 150 dpi, at
    // most 0.1 % of the pixels off: line widths come back rounded to the
    // metafile's unit and ellipses as polygons.
    const RgbPicture original = drawnPicture(d, "original.bmp", 150);
    const RgbPicture back = drawnPicture(imported, "imported.bmp", 150);
    ASSERT_NEAR(original.width, back.width, 1);
    ASSERT_NEAR(original.height, back.height, 1);
    const int64_t area = int64_t{std::min(original.width, back.width)} * std::min(original.height, back.height);
    EXPECT_LE(countPixelsOff(original, back), area / 1000) << "of " << area;
}

} // namespace wmfroundtrip_test

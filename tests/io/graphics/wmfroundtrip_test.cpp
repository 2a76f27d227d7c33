// A graph exported by our Windows metafile driver and imported again: the
// imported drawing has the original's extent and, drawn into a memory bitmap,
// the original's picture.
#include <cstdio>

#include "export_fixture.h"
#include "io/graphics/bitmaprender.h"
#include "io/graphics/graphicsimport.h"
#include "io/graphics/wmfimport.h"

using namespace exporttest;
namespace fs = std::filesystem;

namespace wmfroundtrip_test {

bool haveConvert() { return runTool("command -v convert").status == 0; }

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

    const RgbPicture original = drawnPicture(d, "original.bmp", 30);
    const RgbPicture read = drawnPicture(imported, "imported.bmp", 30);
    ASSERT_NEAR(original.width, read.width, 1);
    ASSERT_NEAR(original.height, read.height, 1);
    // At most 2 % of the picture (the texts' rasterising).
    const int64_t area = int64_t{std::min(original.width, read.width)} * std::min(original.height, read.height);
    EXPECT_LE(countPixelsOff(original, read), area / 50) << "of " << area;
}

} // namespace wmfroundtrip_test

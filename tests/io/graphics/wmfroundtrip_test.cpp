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

class WmfRoundTripTest : public ExportTest {
protected:
    std::string exportAs(GraphDocument* document, const std::string& name) {
        for (const ExportCase& f : exportFormats())
            if (name == f.name) {
                const std::string path = (dir.path / "page").string();
                fs::remove(path + "." + f.extension);
                EXPECT_EQ(f.run(document, path), 1) << name;
                return path + "." + f.extension;
            }
        ADD_FAILURE() << "no format " << name;
        return "";
    }
    // The document drawn into a 24-bit memory bitmap at `dpi`: red, green,
    // blue bytes from ImageMagick, and the size.
    std::string drawn(GraphDocument* document, const std::string& name, int16_t dpi, int32_t* width, int32_t* height) {
        const std::string path = dir.file(name);
        StreamFile stream{};
        EXPECT_EQ(createStream(&stream, path.c_str()), 1);
        EXPECT_EQ(exportWindowsBmp(document, &stream, path.c_str(), 4, dpi), 1);
        closeStream(&stream);
        const ToolRun size = runTool("identify -format '%w %h' " + quoted(path));
        EXPECT_EQ(std::sscanf(size.output.c_str(), "%d %d", width, height), 2) << size.output;
        return runTool("convert " + quoted(path) + " -depth 8 rgb:-").output;
    }
};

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

    int32_t w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    const std::string original = drawn(d, "original.bmp", 30, &w1, &h1);
    const std::string read = drawn(imported, "imported.bmp", 30, &w2, &h2);
    ASSERT_NEAR(w1, w2, 1);
    ASSERT_NEAR(h1, h2, 1);
    // Pixels off by more than 24 in a channel, the best of the shifts by a
    // pixel; at most 2 % of the picture (the texts' rasterising).
    const int32_t w = std::min(w1, w2), h = std::min(h1, h2);
    int64_t best = INT64_MAX;
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx) {
            int64_t off = 0;
            for (int32_t y = 1; y + 1 < h; ++y)
                for (int32_t x = 1; x + 1 < w; ++x) {
                    const size_t a = 3 * (static_cast<size_t>(y) * w1 + x);
                    const size_t b = 3 * (static_cast<size_t>(y + dy) * w2 + x + dx);
                    for (int c = 0; c < 3; ++c)
                        if (std::abs(static_cast<uint8_t>(original[a + c]) - static_cast<uint8_t>(read[b + c])) > 24) {
                            ++off;
                            break;
                        }
                }
            best = std::min(best, off);
        }
    EXPECT_LE(best, int64_t{w} * h / 50) << "of " << w << " x " << h;
}

} // namespace wmfroundtrip_test

// A graph exported by the OS/2 metafile driver (through the metafile device
// of the platform) and imported again: drawn into a memory bitmap, the
// imported drawing is the original's picture.
#include "export_fixture.h"
#include "io/graphics/graphicsimport.h"
#include "io/graphics/metimport.h"
#include "graph/editor/grouping.h"
#include "graph/editor/selection.h"

using namespace exporttest;
namespace fs = std::filesystem;

namespace metroundtrip_test {

bool haveConvert() { return runTool("command -v convert").status == 0; }

class MetRoundTripTest : public ExportTest {
protected:
    // The percentage of pixels off between the two documents drawn at the
    // export's resolution of 150 dpi.
    double picturesOff(GraphDocument* original, GraphDocument* imported) {
        const RgbPicture a = drawnPicture(original, "original.bmp", 150);
        const RgbPicture b = drawnPicture(imported, "imported.bmp", 150);
        EXPECT_NEAR(a.width, b.width, 1);
        EXPECT_NEAR(a.height, b.height, 1);
        const int64_t area = int64_t{std::min(a.width, b.width)} * std::min(a.height, b.height);
        return area > 0 ? 100.0 * static_cast<double>(countPixelsOff(a, b)) / static_cast<double>(area) : 100.0;
    }
};

TEST_F(MetRoundTripTest, ImportedDrawingMatchesTheExportedGraph) {
    if (!haveConvert()) GTEST_SKIP() << "convert (ImageMagick) is not installed";
    ASSERT_NE(addWhiteSheet(0), nullptr);
    drawSample(kPortrait);
    // A pie, and a curve of Bezier segments in two figures, one with a hole.
    ElementLineAttr line{{0, 0, 0, 255}, 200, linebits::pack(0, 0, 1, 1)};
    ElementFillAttr fill{};
    fill.kind = 1;
    fill.colour = {0, 160, 0, 0};
    ElementParams p{};
    p.arc = {-40000, 90000, 20000, 20000, 300, 1500, 1, &line, &fill, nullptr};
    ASSERT_NE(createGraphObject(d, elementtype::ellipse, &p, 0, 0), nullptr);
    const int32_t coords[] = {0,     100000, 20000, 120000, 40000, 80000, 60000, 100000, 60000, 60000, 0,
                              60000, 10000,  70000, 30000,  70000, 30000, 90000, 10000,  90000, 10000, 70000};
    uint8_t types[] = {kPointBezier, 0, 0, 0, 0, 0, kPointNewFigure, 0, 0, 0, 0};
    fill.colour = {220, 160, 0, 0};
    p.polyline = {coords, types, static_cast<int16_t>(std::size(coords)), &line, &fill, nullptr};
    ASSERT_NE(createGraphObject(d, elementtype::polyline, &p, 0, 0), nullptr);
    const std::string met = exportAs(d, "MET");

    QplWindow* other = openNew();
    ASSERT_NE(other, nullptr);
    opened.push_back(other);
    GraphDocument* imported = doc(other);
    StreamFile stream{};
    ASSERT_EQ(openStream(&stream, met.c_str(), 'r'), 1);
    ASSERT_EQ(importOs2Metafile(imported, &stream, met.c_str(), importflag::noProgress), 1);
    closeStream(&stream);
    const int32_t n = countRecords(imported->elements, 1);
    int32_t texts = 0, bitmaps = 0, shapes = 0;
    for (int32_t i = 1; i < n; ++i) {
        const uint8_t type = static_cast<GraphElement*>(getRecord(imported->elements, i))->type;
        texts += type == elementtype::text;
        bitmaps += type == elementtype::bitmap;
        shapes += type == elementtype::openPolyline || type == elementtype::polyline;
    }
    EXPECT_GE(texts, 2);
    EXPECT_EQ(bitmaps, 1);
    EXPECT_GE(shapes, 10);
    fixGroupsAfterLoad(imported);
    // The import's group reaches out by its members' widest line; its members
    // alone have the page's bounds, as the original has, and draw on its grid.
    selectAll(imported, 0);
    ASSERT_EQ(ungroupSelection(imported), 1);
    deselectAll(imported);

    // At most 0.1 % of the pixels off. The metafile holds twips (17.6 µm):
    // line widths and points come back rounded to them, and the texts a
    // character at a time at the places the device measured at its own
    // resolution, so that a glyph here and there falls a pixel apart.
    EXPECT_LE(picturesOff(d, imported), 0.1);
}

} // namespace metroundtrip_test

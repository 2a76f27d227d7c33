// Imported BMP pictures as the user sees them: each fixture imported as a
// bitmap element, drawn by the element's painter into a memory bitmap at the
// picture's own resolution, written as a BMP and read back by ImageMagick,
// against ImageMagick's decoding of the fixture (the .rgb files). The seed
// picture is red at the top left and blue at the bottom right, so a picture
// drawn upside down or mirrored differs.
#include "export_fixture.h"
#include "graph/model/elements/bitmapelement.h"
#include "graph/model/elements/groupelement.h"
#include "io/graphics/bitmaprender.h"
#include "io/graphics/bmpimport.h"

using namespace exporttest;

namespace {

bool haveConvert() { return runTool("command -v convert").status == 0; }

// A binary PPM (P6, maxval 255) as ImageMagick writes it.
struct Ppm {
    int32_t width = 0, height = 0;
    std::string rgb; // top row first
};

bool parsePpm(const std::string& bytes, Ppm* out) {
    int width = 0, height = 0, maxval = 0, used = 0;
    if (std::sscanf(bytes.c_str(), "P6 %d %d %d%n", &width, &height, &maxval, &used) != 3 || maxval != 255)
        return false;
    const size_t start = static_cast<size_t>(used) + 1; // one white-space byte ends the header
    const size_t size = size_t{3} * static_cast<size_t>(width) * static_cast<size_t>(height);
    if (bytes.size() < start + size) return false;
    *out = Ppm{width, height, bytes.substr(start, size)};
    return true;
}

class BmpDrawingTest : public ExportTest {
protected:
    // Imports the fixture into the empty document; its resolution.
    int16_t importFixture(const std::string& path) {
        StreamFile stream{};
        if (!openStream(&stream, path.c_str(), 'r')) return 0;
        const int16_t result = importBitmapFile(d, &stream, path.c_str(), 4);
        closeStream(&stream);
        if (result != 1 || count() != 1 || at(1)->type != elementtype::bitmap) return 0;
        return reinterpret_cast<BitmapElement*>(at(1))->image.resolution;
    }
    // The document drawn into a 24-bit memory bitmap at `dpi`, as
    // ImageMagick reads the BMP written of it.
    Ppm drawn(int16_t dpi) {
        const std::string path = dir.file("drawn.bmp");
        StreamFile stream{};
        EXPECT_EQ(createStream(&stream, path.c_str()), 1);
        EXPECT_EQ(exportWindowsBmp(d, &stream, path.c_str(), 4, dpi), 1);
        closeStream(&stream);
        const ToolRun run = runTool("convert " + quoted(path) + " -depth 8 ppm:-");
        Ppm out;
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(parsePpm(run.output, &out)) << run.output.substr(0, 200);
        return out;
    }
};

} // namespace

TEST_F(BmpDrawingTest, EveryKindDrawsAsImageMagickDecodesIt) {
    if (!haveConvert()) GTEST_SKIP() << "convert (ImageMagick) is not installed";
    const char* const names[] = {
        "im_pal8", "im_rle8",   "im_rgb24", "im_bmp2", "im_mono", "pbm_os2",    "pbm_4bit",
        "rle4",    "rle8delta", "topdown",  "depth32", "depth16", "rle8width6",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        while (count() > 0) removeElement(d, at(count()));
        const std::string base = (std::filesystem::path(QAVO_FIXTURES) / "io" / "graphics" / name).string();
        const int16_t dpi = importFixture(base + ".bmp");
        ASSERT_GT(dpi, 0);
        const auto* b = reinterpret_cast<BitmapElement*>(at(1));
        const int32_t w = b->image.width, h = b->image.height;
        const std::string expected = readBytes(base + ".rgb");
        ASSERT_EQ(expected.size(), size_t{3} * w * h);
        const Ppm page = drawn(dpi);
        // The bitmap's two pixels of margin lie right of and below the
        // picture, which starts at its top left corner.
        ASSERT_GE(page.width, w + 2);
        ASSERT_EQ(page.height, h + 2);
        std::string inside;
        for (int32_t y = 0; y < h; ++y) inside += page.rgb.substr(size_t{3} * y * page.width, size_t{3} * w);
        EXPECT_EQ(inside, expected);
    }
}

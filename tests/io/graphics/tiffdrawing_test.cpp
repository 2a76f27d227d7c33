// Imported TIFF pictures as the user sees them: each fixture imported as a
// bitmap element, drawn by the element's painter into a memory bitmap at the
// picture's own resolution, written as a BMP and read back by ImageMagick,
// against Pillow's decoding of the fixture (the .rgb files).
#include "export_fixture.h"
#include "graph/model/elements/bitmapelement.h"
#include "io/graphics/bitmaprender.h"
#include "io/graphics/tiffimport.h"

using namespace exporttest;

namespace tiffdrawing_test {

bool haveConvert() { return runTool("command -v convert").status == 0; }

class TiffDrawingTest : public ExportTest {
protected:
    // Imports the fixture into the empty document; its resolution.
    int16_t importFixture(const std::string& path) {
        StreamFile stream{};
        if (!openStream(&stream, path.c_str(), 'r')) return 0;
        const int16_t result = importTiffFile(d, &stream, path.c_str(), 4);
        closeStream(&stream);
        if (result != 1 || count() != 1 || at(1)->type != elementtype::bitmap) return 0;
        return reinterpret_cast<BitmapElement*>(at(1))->image.resolution;
    }
    // The document drawn into a 24-bit memory bitmap at `dpi`, as red, green,
    // blue bytes from ImageMagick; its width and height.
    std::string drawn(int16_t dpi, int32_t* width, int32_t* height) {
        const std::string path = dir.file("drawn.bmp");
        StreamFile stream{};
        EXPECT_EQ(createStream(&stream, path.c_str()), 1);
        EXPECT_EQ(exportWindowsBmp(d, &stream, path.c_str(), 4, dpi), 1);
        closeStream(&stream);
        const ToolRun size = runTool("identify -format '%w %h' " + quoted(path));
        EXPECT_EQ(std::sscanf(size.output.c_str(), "%d %d", width, height), 2) << size.output;
        const ToolRun run = runTool("convert " + quoted(path) + " -depth 8 rgb:-");
        EXPECT_EQ(run.status, 0);
        return run.output;
    }
};

TEST_F(TiffDrawingTest, EveryKindDrawsAsPillowDecodesIt) {
    if (!haveConvert()) GTEST_SKIP() << "convert (ImageMagick) is not installed";
    const char* const names[] = {
        "rgb_lzw_be", "gray8_none_r3", "gray4_lzw", "pal8_lzw_r1", "pal4_none_be", "white_packbits",
        "black_lzw",  "ccitt_seed",    "ccitt_w10", "res300in",    "rps4",         "black_packbits_be",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        while (count() > 0) removeElement(d, at(count()));
        const std::string base = (std::filesystem::path(QAVO_FIXTURES) / "io" / "graphics" / "tiff" / name).string();
        const int16_t dpi = importFixture(base + ".tif");
        ASSERT_GT(dpi, 0);
        const auto* b = reinterpret_cast<BitmapElement*>(at(1));
        const int32_t w = b->image.width, h = b->image.height;
        const std::string expected = readBytes(base + ".rgb");
        ASSERT_EQ(expected.size(), size_t{3} * w * h);
        int32_t pageW = 0, pageH = 0;
        const std::string page = drawn(dpi, &pageW, &pageH);
        // The bitmap's two pixels of margin lie right of and below the
        // picture, which starts at its top left corner.
        ASSERT_GE(pageW, w + 2);
        ASSERT_EQ(pageH, h + 2);
        ASSERT_EQ(page.size(), size_t{3} * pageW * pageH);
        std::string inside;
        for (int32_t y = 0; y < h; ++y) inside += page.substr(size_t{3} * y * pageW, size_t{3} * w);
        EXPECT_EQ(inside, expected);
    }
}

} // namespace tiffdrawing_test

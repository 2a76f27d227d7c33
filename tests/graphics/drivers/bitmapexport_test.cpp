// The bitmap exports: the reference page rendered into each bitmap file as
// outside readers see it, and the EPS preview that the PostScript export
// writes through the TIFF writer.
#include "graphics/drivers/bitmapexport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "framework/files/streamfile.h"
#include "graphics/imagefile.h"
#include "platform/gpi/surface.h"
#include "resources/stringids.h"
#include "tests/graphics/drivers/reference_drawing.h"
#include "tests/graphics/drivers/vector_fixture.h"

namespace {

class BitmapExportTest : public VectorTest {
protected:
    std::vector<int16_t> fonts;
    VectorPage page;
    void SetUp() override {
        VectorTest::SetUp();
        page = referencePage(fonts);
    }
    // The 24-bit pixels of a file as netpbm decodes them, top row first.
    std::vector<uint32_t> decode(const std::string& decoder, const std::string& path, int* w, int* h) {
        const ToolRun run = runTool(decoder + " " + quoted(path) + " 2>/dev/null | ppmtoppm -plain");
        std::istringstream in(run.output);
        std::string magic;
        int maxval = 0;
        in >> magic >> *w >> *h >> maxval;
        std::vector<uint32_t> out;
        for (int r, g, b; in >> r >> g >> b;) out.push_back(uint32_t(r << 16 | g << 8 | b));
        return out;
    }
};

// Every writer at the depths it takes: the file has the page's size (the
// width widened to whole 4-byte rows), depth and resolution.
TEST_F(BitmapExportTest, EveryFormatHasThePagesSizeDepthAndResolution) {
    const struct {
        BitmapWriter writer;
        const char* ext;
        const char* format;
        std::vector<int16_t> depths;
    } cases[] = {
        {writeTiff, "tif", "TIFF", {1, 4, 8, 24}},
        {writeBmp, "bmp", "BMP3", {1, 4, 8, 24}},
        {writePcx, "pcx", "PCX", {1, 8}},
        {writeOs2Bmp, "os2.bmp", "BMP", {1, 4, 8, 24}},
    };
    for (const auto& c : cases) {
        for (int16_t bits : c.depths) {
            SCOPED_TRACE(std::string(c.ext) + " " + std::to_string(bits));
            const BitmapExportOptions o{bits, 80, 80, 0};
            const std::string path = file("page" + std::to_string(bits) + "." + c.ext);
            ASSERT_EQ(exportBitmap(path.c_str(), c.writer, o, page, nullptr), kBitmapWritten);
            const int32_t w = bits == 1 ? 416 : 400; // 1 bit: rows of whole words
            EXPECT_EQ(bitmapWidth(page, o), w);
            const ToolRun run = runTool("identify -format '%m %w %h %z %[fx:round(resolution.x)]' " + quoted(path));
            const std::string dpi = c.ext == std::string("tif") || c.ext == std::string("pcx") ? "80" : "31";
            EXPECT_EQ(run.output, std::string(c.format) + " " + std::to_string(w) + " 300 " +
                                      std::to_string(bits == 24 ? 8 : bits) + " " + dpi);
        }
    }
    // The image file reads back with its size and rows.
    const std::string path = file("page.img");
    ASSERT_EQ(exportBitmap(path.c_str(), writeImageFile, {24, 80, 80, 0}, page, nullptr), kBitmapWritten);
    StreamFile s{};
    ASSERT_TRUE(openStream(&s, path.c_str(), 'r'));
    PixelImage im{};
    ASSERT_NE(readImage(&s, &im), nullptr);
    closeStream(&s);
    EXPECT_EQ(im.width, 400);
    EXPECT_EQ(im.height, 300);
    EXPECT_EQ(im.bitsPerPixel, 24);
    EXPECT_TRUE(isImageUsable(im));
    freeImageData(&im);
    EXPECT_TRUE(shownMessageIds().empty());
}

// The 24-bit TIFF and BMP of the page show what the screen shows: at most
// 0.1 % of the pixels off by more than 24 in a channel, texts aside. The
// memory bitmap and the screen draw through the same renderer, the wide
// round-joined chevrons included.
TEST_F(BitmapExportTest, TwentyFourBitFilesLookLikeTheScreen) {
    page.draw(vgc, page.user);
    const std::vector<gpi::Bounds> texts = referenceTextAreas(vgc);
    const auto inText = [&](int x, int y) {
        for (const gpi::Bounds& b : texts)
            if (x >= b.left && x < b.right && y >= b.bottom && y < b.top) return true;
        return false;
    };
    for (auto [writer, name, decoder] :
         {std::tuple<BitmapWriter, const char*, const char*>{writeTiff, "s.tif", "tifftopnm"},
          {writeBmp, "s.bmp", "bmptopnm"}}) {
        const std::string path = file(name);
        ASSERT_EQ(exportBitmap(path.c_str(), writer, {24, 80, 80, 0}, page, nullptr), kBitmapWritten);
        int w = 0, h = 0;
        const std::vector<uint32_t> got = decode(decoder, path, &w, &h);
        ASSERT_EQ(w, kWidth);
        ASSERT_EQ(h, kHeight);
        ASSERT_EQ(got.size(), size_t(w) * h);
        int off = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (inText(x, kHeight - 1 - y)) continue;
                const uint32_t a = got[size_t(y) * w + x], b = gpi::surfacePixel(surface, {x, kHeight - 1 - y});
                for (int shift : {0, 8, 16})
                    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 24) {
                        ++off;
                        break;
                    }
            }
        EXPECT_LE(off, kWidth * kHeight / 1000) << name;
        if (off > kWidth * kHeight / 1000) gpi::saveSurfacePng(surface, file("screen.png"));
    }
}

// A file that cannot be created is reported and nothing is written.
TEST_F(BitmapExportTest, AnUncreatableFileIsReported) {
    const std::string path = file("missing/dir/page.tif");
    EXPECT_EQ(exportBitmap(path.c_str(), writeTiff, {8, 80, 80, 0}, page, nullptr), kBitmapFailed);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::framework::fileNotOpened});
}

// An EPS with preview: epstool finds the TIFF preview (the page at 80 dpi)
// and the PostScript section, both readable; the work file is gone.
TEST_F(BitmapExportTest, EpsPreviewIsFoundByEpstool) {
    const std::filesystem::path work = dir / "work";
    std::filesystem::create_directories(work);
    setenv("QAVOTMP", work.c_str(), 1);
    PostScriptOptions o{};
    o.eps = 1;
    o.copies = 1;
    o.preview = 1;
    const std::string eps = file("page.eps");
    ASSERT_EQ(exportPostScript(eps.c_str(), o, page), 1);
    unsetenv("QAVOTMP");
    EXPECT_TRUE(std::filesystem::is_empty(work)) << "the preview's work file is left";
    const std::vector<uint8_t> bytes = readFileBytes(eps);
    ASSERT_GT(bytes.size(), 30u);
    EXPECT_EQ(bytes[0], 0xC5);
    const std::string tif = file("preview.tif"), ps = file("section.ps");
    // (The PostScript section's page comments do not satisfy epstool's DSC
    // check, which is the PostScript driver's; the sections are found anyway.)
    ToolRun run = runTool("epstool --ignore-errors --dump " + quoted(eps));
    EXPECT_NE(run.output.find("preview type TIFF"), std::string::npos) << run.output;
    run = runTool("epstool --ignore-errors --quiet --extract-preview " + quoted(eps) + " " + quoted(tif));
    ASSERT_EQ(run.status, 0) << run.output;
    run = runTool("identify -format '%m %w %h %[fx:round(resolution.x)]' " + quoted(tif));
    EXPECT_EQ(run.output, "TIFF 400 300 80");
    run = runTool("epstool --ignore-errors --quiet --extract-postscript " + quoted(eps) + " " + quoted(ps));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(readWholeFile(ps).substr(0, 11), "%!PS-Adobe-");
    run = runTool("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=nullpage " + quoted(ps));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "");
}

} // namespace

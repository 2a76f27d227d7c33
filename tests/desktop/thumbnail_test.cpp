#include "desktop/thumbnail.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "desktop/desktopinstall.h"
#include "framework/files/chunkfile.h"
#include "framework/files/streamfile.h"
#include "graph/editor/graphfilepreview.h"
#include "graphics/bitmapfile.h"
#include "graphics/drivers/drivers.h"
#include "graphics/imagefile.h"
#include "graphics/transform.h"
#include "graphics/vgc.h"
#include "platform/gpi/bitmappng.h"
#include "platform/gpi/ps.h"
#include "platform/gpi/surface.h"
#include "tests/desktop/desktop_scratch.h"

namespace {

// A graph file whose preview (chunk 1) is the image record given.
void writePreviewFile(const std::string& path, PixelImage image) {
    StreamFile s{};
    ASSERT_TRUE(createStream(&s, path.c_str()));
    ChunkFile file{&s, nullptr, 0, -1, 0};
    ASSERT_TRUE(writeChunkMagic(&file, kGraphFileMagic));
    ASSERT_TRUE(beginChunk(&file, 1));
    ASSERT_TRUE(writeImage(&s, &image));
    ASSERT_TRUE(endChunk(&file));
    ASSERT_TRUE(closeStream(&s));
}

// The colour of a thumbnail's pixel, x from the left, y from the top.
gpi::Colour pixelFromTop(const gpi::Bitmap& b, int32_t x, int32_t y) {
    return gpi::bitmapPixel(b, x, b.height - 1 - y);
}

TEST(Thumbnail, FitsTheSquareWithoutEnlarging) {
    struct Case {
        int32_t width, height, size, fitWidth, fitHeight;
    };
    const Case cases[] = {
        {148, 136, 128, 128, 118}, {116, 141, 128, 105, 128}, {96, 136, 256, 96, 136},
        {148, 1, 128, 128, 1},     {1, 136, 64, 1, 64},       {128, 128, 128, 128, 128},
    };
    for (const Case& c : cases) {
        int32_t w = 0, h = 0;
        fitThumbnailSize(c.width, c.height, c.size, &w, &h);
        EXPECT_EQ(w, c.fitWidth) << c.width << "x" << c.height << " in " << c.size;
        EXPECT_EQ(h, c.fitHeight) << c.width << "x" << c.height << " in " << c.size;
    }
}

TEST(Thumbnail, AFlatPictureStaysFlatAndRowsKeepTheirOrder) {
    // Top half red, bottom half blue (rows run bottom-up in the bitmap).
    gpi::Bitmap b = gpi::makeBitmap(40, 40, 24);
    const int32_t stride = gpi::bitmapStride(40, 24);
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 40; ++x) {
            uint8_t* p = b.bits.data() + size_t(y) * stride + 3 * x;
            p[y < 20 ? 0 : 2] = 255, p[1] = 0, p[y < 20 ? 2 : 0] = 0;
        }
    const gpi::Bitmap s = resampleBitmap(b, 10, 10);
    ASSERT_EQ(s.width, 10);
    EXPECT_EQ(gpi::bitmapPixel(s, 5, 0), gpi::makeColour(0, 0, 255));
    EXPECT_EQ(gpi::bitmapPixel(s, 5, 9), gpi::makeColour(255, 0, 0));
}

// The Open dialog's drawing of a graph file's preview (a screen context on
// a presentation space, as user-drawn items get it) in an area of w x h:
// the picture lands 3 right and 1 down in the surface read back.
gpi::Bitmap shownInOpenDialog(const std::string& path, int32_t w, int32_t h) {
    installScreenDriver();
    initVgcDrivers();
    const int32_t width = w + 3, height = h + 1;
    gpi::Surface* surface = gpi::createSurface(width, height);
    gpi::PresSpace* ps = gpi::openPresSpace(surface, {0, 0}, gpi::Region(gpi::Bounds{0, 0, width, height}));
    Vgc* screen = openVgc(kDeviceScreen, kScreenOnPresSpace, ps, nullptr);
    EXPECT_NE(screen, nullptr);
    gpi::Bitmap shown;
    if (screen) {
        setVgcValue(screen, kSetHeight, height);
        updateVgcTransform(screen);
        EXPECT_EQ(drawGraphFilePreview(path.c_str(), screen, 0, 0, w, h, nullptr), 1);
        closeVgc(screen);
        shown = gpi::readBits(surface, gpi::Bounds{0, 0, width, height}, 24);
    }
    gpi::closePresSpace(ps);
    gpi::destroySurface(surface);
    shutdownVgcDrivers();
    return shown;
}

// A preview as the program writes it (its image file writer, which stores
// the rows from the picture's top down) of a picture red above and blue
// below: the thumbnail and the Open dialog both show red above. A chart's
// preview then reads the same in both, texts and all.
TEST(Thumbnail, IsTheRightWayUpAsIsTheOpenDialogsPreview) {
    DesktopScratch scratch;
    constexpr int32_t kSide = 40;
    gpi::Bitmap picture = gpi::makeBitmap(kSide, kSide, 24);
    // Bitmap rows run bottom-up, pixels blue, green, red.
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x) {
            uint8_t* p = picture.bits.data() + size_t(y) * gpi::bitmapStride(kSide, 24) + 3 * x;
            p[0] = y < kSide / 2 ? 255 : 0, p[1] = 0, p[2] = y < kSide / 2 ? 0 : 255;
        }
    BitmapFileInfo info{.bits = picture.bits.data(),
                        .palette = nullptr,
                        .width = kSide,
                        .height = kSide,
                        .bytesPerRow = gpi::bitmapStride(kSide, 24),
                        .bitsPerPixel = 24,
                        .resolutionX = 72,
                        .resolutionY = 72,
                        .status = 0,
                        .noFileHeader = 0};
    const std::string redAbove = (scratch.root / "red-above.qgf").string();
    {
        StreamFile s{};
        ASSERT_TRUE(createStream(&s, redAbove.c_str()));
        ChunkFile file{&s, nullptr, 0, -1, 0};
        ASSERT_TRUE(writeChunkMagic(&file, kGraphFileMagic));
        ASSERT_TRUE(beginChunk(&file, 1));
        ASSERT_EQ(writeImageFile(&s, redAbove.c_str(), nullptr, &info), kBitmapWritten);
        ASSERT_TRUE(endChunk(&file));
        ASSERT_TRUE(closeStream(&s));
    }
    gpi::Bitmap thumbnail;
    ASSERT_EQ(makeThumbnail(redAbove.c_str(), 128, thumbnail), 0);
    const gpi::Bitmap shown = shownInOpenDialog(redAbove, kSide, kSide);
    for (const auto& [y, colour] :
         {std::pair{0, gpi::makeColour(255, 0, 0)}, std::pair{kSide - 1, gpi::makeColour(0, 0, 255)}}) {
        EXPECT_EQ(pixelFromTop(thumbnail, kSide / 2, y), colour) << "thumbnail row " << y << " from the top";
        EXPECT_EQ(pixelFromTop(shown, 3 + kSide / 2, 1 + y), colour) << "Open dialog row " << y << " from the top";
    }

    const std::string chart = std::string(QAVO_FIXTURES) + "/chart/settings/bar-chart.qgf";
    ASSERT_EQ(makeThumbnail(chart.c_str(), 4096, thumbnail), 0);
    ASSERT_GT(thumbnail.width, 100);
    const gpi::Bitmap dialog = shownInOpenDialog(chart, thumbnail.width, thumbnail.height);
    int64_t differing = 0, dark = 0;
    for (int32_t y = 0; y < thumbnail.height; ++y)
        for (int32_t x = 0; x < thumbnail.width; ++x) {
            const gpi::Colour made = pixelFromTop(thumbnail, x, y);
            differing += pixelFromTop(dialog, x + 3, y + 1) != made;
            dark += made != gpi::makeColour(255, 255, 255);
        }
    EXPECT_GT(dark, 500) << "the chart draws something";
    EXPECT_EQ(differing, 0) << "pixels that differ from the Open dialog's drawing of the preview";
}

// A preview within the pixel budget but far larger than a thumbnail: read a
// row at a time and averaged, its colours survive (a picture of 0x55 rows
// is half black, half white) and the thumbnail has the fitted size.
TEST(Thumbnail, ALargePreviewIsAveragedRowByRow) {
    DesktopScratch scratch;
    const struct {
        const char* name;
        int16_t encoding;
        int32_t width, height;
        std::vector<uint8_t> data;
        int32_t thumbWidth, thumbHeight;
    } cases[] = {
        // 63 bytes of 0x55 per pair, rows running on from one to the next.
        {"run-length", 1, 2048, 2048, std::vector<uint8_t>(2 * (256 * 2048 / 63 + 1), 0), 128, 128},
        {"raw", 0, 4096, 1024, std::vector<uint8_t>(512 * 1024, 0x55), 128, 32},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        if (c.encoding == 1)
            for (size_t i = 0; i < c.data.size(); i += 2) c.data[i] = 0xFF, c.data[i + 1] = 0x55;
        int32_t palette[2] = {0x000000, 0xFFFFFF};
        const PixelImage image{.version = kImageVersion,
                               .encoding = c.encoding,
                               .bitsPerPixel = 1,
                               .resolution = 72,
                               .bytesPerRow = c.width / 8,
                               .width = c.width,
                               .height = c.height,
                               .palette = palette,
                               .paletteBytes = 8,
                               .data = c.data.data(),
                               .dataBytes = static_cast<int32_t>(c.data.size())};
        const std::string path = (scratch.root / "large.qgf").string();
        writePreviewFile(path, image);
        gpi::Bitmap thumbnail;
        ASSERT_EQ(makeThumbnail(path.c_str(), 128, thumbnail), 0);
        EXPECT_EQ(thumbnail.width, c.thumbWidth);
        EXPECT_EQ(thumbnail.height, c.thumbHeight);
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{c.thumbWidth / 2, c.thumbHeight / 2}}) {
            const gpi::Colour grey = pixelFromTop(thumbnail, x, y);
            EXPECT_NEAR(int(gpi::redOf(grey)), 128, 2) << x << "," << y;
            EXPECT_EQ(gpi::redOf(grey), gpi::blueOf(grey));
        }
    }
}

// Previews that declare more pixels than any preview has are refused from
// their header, at once and without a file; so is a FIFO (a reader would
// wait for a writer forever); and a thumbnail leaves the settings directory
// as it was.
TEST(Thumbnail, HostileInputIsRefusedAtOnceAndTheSettingsStayUntouched) {
    DesktopScratch scratch;
    int32_t palette[2] = {0x000000, 0xFFFFFF};
    std::vector<uint8_t> pairs(2 * 4096);
    for (size_t i = 0; i < pairs.size(); i += 2) pairs[i] = 0xFF, pairs[i + 1] = 0x55;
    // 262,144 x 512 pixels declared by 8 kB of run-length pairs; the data
    // cannot describe the rows, yet the size is refused first.
    const PixelImage bomb{.version = kImageVersion,
                          .encoding = 1,
                          .bitsPerPixel = 1,
                          .resolution = 72,
                          .bytesPerRow = 32768,
                          .width = 262144,
                          .height = 512,
                          .palette = palette,
                          .paletteBytes = 8,
                          .data = pairs.data(),
                          .dataBytes = static_cast<int32_t>(pairs.size())};
    const std::string huge = (scratch.root / "huge.qgf").string();
    writePreviewFile(huge, bomb);
    const std::string fifo = (scratch.root / "fifo.qgf").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string out = (scratch.root / "out.png").string();
    const struct {
        std::string path;
        int16_t result;
    } cases[] = {{huge, 3}, {fifo, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(writeThumbnail(c.path.c_str(), 128, out.c_str()), c.result);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    const std::string chart = std::string(QAVO_FIXTURES) + "/chart/settings/bar-chart.qgf";
    ASSERT_EQ(writeThumbnail(chart.c_str(), 128, out.c_str()), 0);
    const auto png = DesktopScratch::read(out);
    EXPECT_TRUE(gpi::decodeBitmapPng(std::span(reinterpret_cast<const uint8_t*>(png.data()), png.size())));
    EXPECT_TRUE(std::filesystem::is_empty(scratch.root / "config")) << "nothing in the settings directory";
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(scratch.root)) left.push_back(e.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"config", "data", "fifo.qgf", "huge.qgf", "out.png", "runtime"}))
        << "no work file left beside the thumbnail";
}

// TryExec names the launcher as a plain path, which a file manager looks
// for as it stands: quoted as an Exec argument it names no file once the
// path holds a space, and the thumbnailer is ignored.
TEST(Thumbnail, TheThumbnailerEntryNamesThePlainLauncherPath) {
    DesktopScratch scratch;
    const std::string launcher = (scratch.root / "My Programs" / "qavo-launch").string();
    ASSERT_EQ(installDesktopIntegration(launcher, (scratch.root / "My Programs" / "qavo").string()), 1);
    const std::string entry = DesktopScratch::read(scratch.data("thumbnailers/qavo.thumbnailer"));
    EXPECT_NE(entry.find("\nTryExec=" + launcher + "\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nExec=\"" + launcher + "\" --thumbnail -s %s %i %o\n"), std::string::npos) << entry;
}

} // namespace

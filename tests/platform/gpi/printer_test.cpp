// Printer device contexts: a page drawn into a PostScript work file of its
// own, handed over at the end of the document and dropped otherwise.
#include "platform/gpi/printer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/gpi/bitmap.h"
#include "platform/gpi/ps.h"

namespace {

namespace fs = std::filesystem;

class PrinterDcTest : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("qavo-printerdc-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    size_t filesInDir() const {
        return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
    }
};

// Draws a filled box, a line, a bitmap and an inverted box (which paper
// cannot show) on the printable area of an A6 sheet at 300 dpi.
void drawSample(gpi::Surface* surface) {
    gpi::PresSpace* ps = gpi::openPresSpace(surface, {30, 30}, gpi::Region(gpi::Bounds{0, 0, 1000, 1500}));
    gpi::setColour(ps, 0xFF0000);
    gpi::fillRect(ps, {10, 10, 200, 100});
    gpi::drawLine(ps, {0, 0}, {900, 1400});
    gpi::Bitmap b = gpi::makeBitmap(4, 4, 24);
    gpi::drawBitmap(ps, b, {300, 300, 340, 340});
    gpi::setMix(ps, gpi::Mix::invert);
    gpi::fillRect(ps, {500, 500, 600, 600});
    gpi::closePresSpace(ps);
}

} // namespace

TEST_F(PrinterDcTest, TheEndOfTheDocumentHandsOverAPostScriptFile) {
    gpi::PrinterDc* dc = gpi::openPrinterDc(dir.c_str(), 1240, 1748, 300, 300);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(filesInDir(), 1u);
    gpi::Surface* s = gpi::printerSurface(dc);
    EXPECT_EQ(gpi::surfaceWidth(s), 1240);
    EXPECT_EQ(gpi::surfaceHeight(s), 1748);
    drawSample(s);
    // Nothing to read back from paper.
    EXPECT_EQ(gpi::surfacePixel(s, {40, 40}), 0u);
    const gpi::Bitmap back = gpi::readBits(s, {0, 0, 8, 8}, 24);
    EXPECT_EQ(back.width, 8);
    std::string path;
    ASSERT_TRUE(gpi::endPrinterDoc(dc, &path));
    gpi::closePrinterDc(dc);
    ASSERT_TRUE(fs::exists(path));
    EXPECT_EQ(fs::path(path).parent_path(), dir);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().rfind("%!PS-Adobe-3.0", 0), 0u);
    // A6 at 300 dpi: 297.6 x 419.5 points.
    EXPECT_NE(text.str().find("%%BoundingBox"), std::string::npos);
    EXPECT_NE(text.str().find("%%DocumentMedia: 105x148mm 298 420"), std::string::npos) << text.str().substr(0, 600);
}

TEST_F(PrinterDcTest, ADocumentNotEndedLeavesNoFile) {
    gpi::PrinterDc* dc = gpi::openPrinterDc(dir.c_str(), 1240, 1748, 300, 300);
    ASSERT_NE(dc, nullptr);
    drawSample(gpi::printerSurface(dc));
    gpi::closePrinterDc(dc);
    EXPECT_EQ(filesInDir(), 0u);
}

TEST_F(PrinterDcTest, NoContextWithoutAWorkFile) {
    EXPECT_EQ(gpi::openPrinterDc((dir / "missing").c_str(), 100, 100, 300, 300), nullptr);
    EXPECT_EQ(gpi::openPrinterDc(dir.c_str(), 0, 100, 300, 300), nullptr);
    EXPECT_EQ(filesInDir(), 0u);
}

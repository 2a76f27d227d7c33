// Painting a document into a memory bitmap and comparing it with a golden PNG.
#include "golden_picture.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "graph/model/elementdispatch.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "graphics/drivers/drivers.h"
#include "platform/gpi/surface.h"

// Clears the bitmap, draws the elements in list order and reads the pixels back to count those
// that differ from the golden PNG. The actual picture is written before the comparison, so a
// mismatch leaves it for inspection. A failed ASSERT ends only this function; the calling test
// runs on.
void expectGoldenPicture(GraphDocument* d, Vgc* bitmap, int32_t width, int32_t height, const std::string& name) {
    const int32_t pageWidth = width * 25400 / 96, pageHeight = height * 25400 / 96;
    FillAttr white{};
    white.kind = kFillSolid;
    white.colour = ColourRecord{255, 255, 255, 0};
    setFillAttr(bitmap, white);
    // The extra 100 units cover the page size's truncation: 680 pixels give 179916, not 179916.67.
    drawRect(bitmap, Rect{0, 0, pageWidth + 100, pageHeight + 100});
    const int32_t n = countRecords(d->elements, 1);
    for (int32_t i = 1; i <= n; ++i)
        drawElement(d, bitmap, static_cast<GraphElement*>(getRecord(d->elements, i)), nullptr);
    BitmapBits bits{};
    ASSERT_EQ(sendVgcEscape(bitmap, kEscapeReadBits, reinterpret_cast<intptr_t>(&bits)), 1);
    ASSERT_NE(bits.bits, nullptr);
    // Rows are padded to four bytes: 5 pixels take 15 bytes, stride 16; 480 take exactly 1440.
    const int32_t stride = (width * 3 + 3) / 4 * 4;
    const std::string golden = std::string(QAVO_FIXTURES) + "/chart/3d/" + name;
    const std::string actual = std::string(QAVO_BINARY_DIR) + "/chart3d_" + name;
    ASSERT_TRUE(gpi::savePixelRowsPng(actual, width, height, bits.bits, stride));
    // Any value of the variable counts, even 0; the image loaded below is then the one just
    // written.
    if (std::getenv("QAVO_UPDATE_GOLDEN")) gpi::savePixelRowsPng(golden, width, height, bits.bits, stride);
    gpi::Surface* expected = gpi::loadSurfacePng(golden);
    ASSERT_NE(expected, nullptr) << golden;
    int32_t off = 0;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = bits.bits + size_t(y) * size_t(stride);
        for (int32_t x = 0; x < width; ++x) {
            const gpi::Colour c = gpi::surfacePixel(expected, gpi::Point{x, y});
            // Rows store blue, green, red; the loaded colour has red in bits 16 to 23.
            const int dr = std::abs(int(row[3 * x + 2]) - int(c >> 16 & 0xFF));
            const int dg = std::abs(int(row[3 * x + 1]) - int(c >> 8 & 0xFF));
            const int db = std::abs(int(row[3 * x]) - int(c & 0xFF));
            if (dr > 24 || dg > 24 || db > 24) ++off;
        }
    }
    sendVgcEscape(bitmap, kEscapeFreeBits, 0);
    gpi::destroySurface(expected);
    // Integer division rounds the allowance down: 480 x 360 pixels allow 172.
    EXPECT_LE(off, width * height / 1000) << "pixels off " << golden << " (see " << actual << ")";
}

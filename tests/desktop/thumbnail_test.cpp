#include "desktop/thumbnail.h"

#include <gtest/gtest.h>

namespace {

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

} // namespace

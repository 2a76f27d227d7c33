// Graph files made for the tests of their previews: the graph file's magic
// and chunks of the given tags, chunk 1 a 24-bit preview image.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/files/chunkfile.h"
#include "framework/files/streamfile.h"
#include "graphics/imagefile.h"
#include "graphics/pixelimage.h"

// A graph file with the chunks of `tags` in order; chunk 1 holds an image of
// the given size whose every byte is `grey`, the others a few bytes.
inline void writeGraphFixture(const std::string& path, const std::vector<int16_t>& tags, int32_t w, int32_t h,
                              uint8_t grey = 0x5A) {
    StreamFile s{};
    ASSERT_TRUE(createStream(&s, path.c_str()));
    ChunkFile file{&s, nullptr, 0, -1, 0};
    ASSERT_TRUE(writeChunkMagic(&file, kGraphFileMagic));
    for (int16_t tag : tags) {
        ASSERT_TRUE(beginChunk(&file, tag));
        if (tag == 1) {
            PixelImage im{};
            im.version = kImageVersion;
            im.bitsPerPixel = 24;
            im.resolution = 96;
            im.width = w;
            im.height = h;
            im.bytesPerRow = (w * 3 + 3) / 4 * 4;
            im.dataBytes = im.bytesPerRow * h;
            std::vector<uint8_t> pixels(static_cast<size_t>(im.dataBytes), grey);
            im.data = pixels.data();
            ASSERT_TRUE(writeImage(&s, &im));
        } else {
            ASSERT_TRUE(writeText(&s, "data"));
        }
        ASSERT_TRUE(endChunk(&file));
    }
    ASSERT_TRUE(closeStream(&s));
}

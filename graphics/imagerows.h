// The rows of a pixel image one at a time, run-length data unpacked as it is
// read: a picture of any declared size is walked holding one row of it.
#pragma once
#include <cstdint>
#include <vector>

#include "graphics/pixelimage.h"

// Walks the rows of an image in their stored order. It keeps a pointer to
// the image, which must outlive it, and owns one row of bytesPerRow bytes.
struct ImageRowReader {
    const PixelImage* image = nullptr;
    int32_t next = 0;    // the row readImageRow gives next
    int64_t at = 0;      // run-length data: the next code byte
    int32_t pending = 0; // run-length data: repeats of `value` still owed
    uint8_t value = 0;
    std::vector<uint8_t> row; // the row last read
};

// Sets the reader to the image's first row; false when the image is not
// usable (isImageUsable) or is neither raw nor run-length coded.
bool startImageRows(ImageRowReader* reader, const PixelImage* image);
// The next row (bytesPerRow bytes, valid until the next call), or null after
// the last one. Run-length data that ends early leaves the rest zero.
const uint8_t* readImageRow(ImageRowReader* reader);

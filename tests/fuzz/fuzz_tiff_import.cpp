// TIFF files of other programs into pictures: any bytes either give a
// picture whose rows, colour table and resolution are all there and usable,
// or are refused with one of the reader's results; nothing is read or written
// outside the strips, the values of the directory or the picture (the
// sanitizers watch the decoders).
#include <cstdint>

#include "framework/base/memory.h"
#include "graphics/imagefile.h"
#include "graphics/pixelimage.h"
#include "io/graphics/tiffimport.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool silent = (fuzz::silenceAlerts(), true);
    (void)silent;
    std::string copy;
    StreamFile stream{};
    if (!fuzz::openBytes(&stream, copy, data, size)) return 0;
    PixelImage* image = nullptr;
    // Small pictures only: the fuzzer looks for damaged data, not big pictures.
    const int16_t result = readTiffFile(&stream, nullptr, &image, int64_t{1} << 20);
    closeStream(&stream);
    fuzz::check(result >= -2 && result <= 1, "an answer outside the reader's results");
    fuzz::check(result == 1 || !image, "a refused file gave a picture");
    if (!image) return 0;
    fuzz::check(isImageUsable(*image) == 1, "a read picture is not usable");
    fuzz::check(image->resolution > 0, "a read picture has no resolution");
    fuzz::check(int64_t{image->bytesPerRow} * image->height == image->dataBytes, "a read picture lacks rows");
    fuzz::check(image->bytesPerRow == (int64_t{image->width} * image->bitsPerPixel + 7) / 8,
                "a row is not whole bytes of its pixels");
    fuzz::check(image->bitsPerPixel > 8 || image->paletteBytes == (4 << image->bitsPerPixel),
                "a palette picture lacks entries");
    freeImageData(image);
    freeMem(image);
    return 0;
}

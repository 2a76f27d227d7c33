// BMP files of other programs into pictures: any bytes either give a picture
// whose rows, palette and resolution are all there and usable, or are refused
// with the reader's error state; nothing is read or written outside the
// picture (the sanitizers watch the decoders).
#include <cstdint>

#include "framework/base/memory.h"
#include "graphics/imagefile.h"
#include "graphics/pixelimage.h"
#include "io/graphics/bmpimport.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool silent = (fuzz::silenceAlerts(), true);
    (void)silent;
    std::string copy;
    StreamFile stream{};
    if (!fuzz::openBytes(&stream, copy, data, size)) return 0;
    BitmapReader reader;
    reader.stream = &stream;
    // Small pictures only: the fuzzer looks for damaged data, not big pictures.
    reader.maxPixelBytes = int64_t{1} << 20;
    PixelImage* image = readBitmap(&reader);
    closeStream(&stream);
    if (!image) {
        fuzz::check(reader.error >= bitmaperror::none && reader.error <= bitmaperror::cancelled,
                    "a refused file has no error state");
        return 0;
    }
    fuzz::check(isImageUsable(*image) == 1, "a read picture is not usable");
    fuzz::check(image->resolution > 0, "a read picture has no resolution");
    fuzz::check(int64_t{image->bytesPerRow} * image->height == image->dataBytes, "a read picture lacks rows");
    fuzz::check(image->bitsPerPixel > 8 || image->paletteBytes == (4 << image->bitsPerPixel),
                "a palette picture lacks entries");
    freeImageData(image);
    freeMem(image);
    return 0;
}

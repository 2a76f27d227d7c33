// PNG images of other programs (the clipboard's image/png) into bitmaps:
// any bytes either decode to a bitmap whose rows are all there, or are
// refused; a decoded bitmap encodes and decodes again to the same pixels.
#include <cstdint>
#include <span>

#include "platform/gpi/bitmappng.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Small images only: the fuzzer looks for damaged data, not big pictures.
    const auto bitmap = gpi::decodeBitmapPng(std::span<const uint8_t>(data, size), int64_t{1} << 16);
    if (!bitmap) return 0;
    fuzz::check(bitmap->width > 0 && bitmap->height > 0, "a decoded image has no pixels");
    fuzz::check(bitmap->bits.size() ==
                    static_cast<size_t>(gpi::bitmapStride(bitmap->width, 24)) * static_cast<size_t>(bitmap->height),
                "a decoded image lacks rows");
    const auto again = gpi::decodeBitmapPng(gpi::encodeBitmapPng(*bitmap));
    fuzz::check(again && again->bits == bitmap->bits, "a decoded image does not come back the same");
    return 0;
}

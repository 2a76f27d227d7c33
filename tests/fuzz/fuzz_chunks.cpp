// Chunked files and the image records in them, on any bytes. The input is
// read as an image record and as a chunked file whose every chunk is also
// offered to the image reader. Each chunk must start behind the one before,
// inside the file. A record the reader takes must hold the rows it claims
// (raw rows read to their end, run-length rows unpacked), and written and
// read back it must give the same fields and bytes.
#include <cstdint>
#include <cstring>
#include <string>

#include "framework/base/memory.h"
#include "framework/files/chunkfile.h"
#include "graphics/imagefile.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

int16_t acceptEvery(int16_t) { return 1; }

uint32_t sumBytes(const uint8_t* p, int64_t n) {
    uint32_t sum = 0;
    for (int64_t i = 0; i < n; ++i) sum += p[i];
    return sum;
}

bool sameRecord(const PixelImage& a, const PixelImage& b) {
    if (a.encoding != b.encoding || a.bitsPerPixel != b.bitsPerPixel || a.resolution != b.resolution ||
        a.bytesPerRow != b.bytesPerRow || a.width != b.width || a.height != b.height || a.dataBytes != b.dataBytes)
        return false;
    return a.dataBytes == 0 || std::memcmp(a.data, b.data, static_cast<size_t>(a.dataBytes)) == 0;
}

std::string writtenBytes(const PixelImage& image) {
    StreamFile out;
    fuzz::openScratchStream(&out);
    fuzz::check(writeImage(&out, &image) == 1, "an image record could not be written");
    std::string bytes = fuzz::streamBytes(&out);
    closeStream(&out);
    return bytes;
}

// Reads an image record at the stream's position and checks what came back.
void readImageHere(StreamFile* in) {
    PixelImage* image = readImage(in, nullptr);
    if (!image) return;
    if (isImageUsable(*image)) {
        const int64_t rows = int64_t{image->bytesPerRow} * image->height;
        if (image->encoding == 1) {
            PixelImage raw{};
            if (unpackImage(&raw, image)) {
                sumBytes(raw.data, rows);
                freeMem(raw.data);
            }
        } else {
            sumBytes(image->data, rows);
        }
    }
    // Written, read back and written again: the same record and the same bytes.
    const std::string first = writtenBytes(*image);
    std::string copy;
    StreamFile back;
    fuzz::openBytes(&back, copy, reinterpret_cast<const uint8_t*>(first.data()), first.size());
    PixelImage* again = readImage(&back, nullptr);
    fuzz::check(again != nullptr, "a written image record is refused when read back");
    fuzz::check(sameRecord(*image, *again), "an image record read back differs from the one written");
    fuzz::check(writtenBytes(*again) == first, "an image record written twice gives different bytes");
    closeStream(&back);
    freeImageData(again);
    freeMem(again);
    freeImageData(image);
    freeMem(image);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (fuzz::silenceAlerts(), true);
    (void)ready;
    std::string copy;
    StreamFile in;
    if (!fuzz::openBytes(&in, copy, data, size)) return 0;
    readImageHere(&in);

    seekStream(&in, 0, 0);
    in.status = kStreamOk;
    ChunkFile file{&in, acceptEvery, 1, -1, 0};
    if (writeChunkMagic(&file, kGraphFileMagic)) {
        int16_t tag = 0;
        int32_t previous = 3;
        while (nextChunk(&file, &tag)) {
            const int32_t here = tellStream(&in);
            fuzz::check(here > previous && here <= static_cast<int32_t>(size),
                        "a chunk does not lie behind the last one");
            previous = here;
            readImageHere(&in);
            seekStream(&in, 0, here);
        }
    }
    closeStream(&in);
    return 0;
}

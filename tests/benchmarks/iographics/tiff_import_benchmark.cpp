// TIFF pictures imported into a graph window through the graphics import
// dispatcher, as a dropped or opened file is: a 10000 x 10000 8-bit grey
// picture compressed with LZW by libtiff's tiffcp, and a 20000 x 20000
// bilevel scan compressed with CCITT modified Huffman by Pillow. Each run
// checks the element's size and pixels at the corners and the middle. The
// benchmark writes both files once (tiffcp and Pillow must be installed);
// `tiffcp -c none` on the same files gives the figures quoted beside it in
// the README.
//
// readTiffForComparison reads the file named by QAVO_TIFF_FILE with the
// reader alone, as tools/tiff-bench runs it beside Pillow: it reports the
// median time of its reads and, with QAVO_TIFF_PIXELS set, writes the
// picture there as red, green, blue bytes, top row first (Pillow's
// tobytes()) for the script to compare.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "framework/base/memory.h"
#include "framework/files/programdir.h"
#include "framework/files/streamfile.h"
#include "graph/model/elementlist.h"
#include "graph/model/elements/bitmapelement.h"
#include "graph/model/recordlist.h"
#include "graphics/imagefile.h"
#include "graphics/pixelimage.h"
#include "io/graphics/graphicsimport.h"
#include "io/graphics/tiffimport.h"
#include "tests/benchmarks/graph/benchwindow.h"

namespace {

constexpr int32_t kGreySide = 10000;
constexpr int32_t kScanSide = 20000;

int32_t quietMain(QplWindow*, int32_t, intptr_t, intptr_t) { return 1; }

void putLe(std::string& s, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 255);
}

// The grey value of pixel (x, y), y from the top: stripes of 100 pixels.
uint8_t greyAt(int32_t x, int32_t y) { return static_cast<uint8_t>((x / 100 + y) & 255); }

// An uncompressed 8-bit grey TIFF of one strip, for tiffcp to compress.
void writeGrey(const std::string& path) {
    const uint32_t pixels = uint32_t{kGreySide} * kGreySide;
    std::string head = "II";
    putLe(head, 42, 2);
    putLe(head, 8 + pixels, 4);
    std::ofstream out(path, std::ios::binary);
    out << head;
    std::string row(kGreySide, '\0');
    for (int32_t y = 0; y < kGreySide; ++y) {
        for (int32_t x = 0; x < kGreySide; ++x) row[static_cast<size_t>(x)] = static_cast<char>(greyAt(x, y));
        out.write(row.data(), kGreySide);
    }
    std::string dir;
    const auto entry = [&](uint32_t tag, uint32_t type, uint32_t value) {
        putLe(dir, tag, 2);
        putLe(dir, type, 2);
        putLe(dir, 1, 4);
        putLe(dir, value, 4);
    };
    putLe(dir, 8, 2);
    entry(256, 4, kGreySide);
    entry(257, 4, kGreySide);
    entry(258, 3, 8);
    entry(259, 3, 1);
    entry(262, 3, 1);
    entry(273, 4, 8);
    entry(278, 4, kGreySide);
    entry(279, 4, pixels);
    putLe(dir, 0, 4);
    out << dir;
}

// Black where the scan has ink: blocks of "text" in lines, as a page does.
const char* kScanScript = R"(
import sys, numpy
from PIL import Image
n = 20000
x = numpy.arange(n)
# The ink of a row by its line of text (y // 60) % 7; kind 7 is a blank row.
kinds = numpy.zeros((8, n), dtype=bool)
for k in range(7):
    kinds[k] = (((x // 13) + k) % 7 < 5) & ((x % 13) < 9)
y = numpy.arange(n)
kind = numpy.where(((y // 60) % 2 == 0) & ((y % 60) < 40), (y // 60) % 7, 7)
Image.fromarray(~kinds[kind]).save(sys.argv[1], compression='tiff_ccitt')
)";

bool isBlackInScan(int32_t x, int32_t y) {
    return (y / 60) % 2 == 0 && y % 60 < 40 && ((x / 13) + (y / 60)) % 7 < 5 && x % 13 < 9;
}

// The value the element's row holds at (x, y), y from the top.
int shownAt(const BitmapElement* b, int32_t x, int32_t y) {
    const uint8_t* row = b->image.data + int64_t{b->image.height - 1 - y} * b->image.bytesPerRow;
    return b->image.bitsPerPixel == 1 ? (row[x / 8] >> (7 - x % 8)) & 1 : row[x];
}

void importBigTiff(benchmark::State& state) {
    storeProgramDir();
    const std::filesystem::path dir =
        startGraphBenchmark("qavo-tiff-import", "qavo-tiff-import-", 1024, 768, quietMain, nullptr);
    const bool scan = state.range(0) != 0;
    const std::string path = (dir / (scan ? "scan.tif" : "grey.tif")).string();
    int made = 0;
    if (scan) {
        const std::string script = (dir / "scan.py").string();
        std::ofstream(script) << kScanScript;
        made = std::system(("/usr/bin/python3 '" + script + "' '" + path + "'").c_str());
    } else {
        const std::string raw = (dir / "raw.tif").string();
        writeGrey(raw);
        made = std::system(("tiffcp -c lzw '" + raw + "' '" + path + "'").c_str());
        std::filesystem::remove(raw);
    }
    if (made != 0) {
        state.SkipWithError("the picture could not be written (tiffcp, Pillow)");
        return;
    }
    const int32_t side = scan ? kScanSide : kGreySide;
    QplWindow* frame = openGraphWindow("", 0, 1, 1, 0, 0, 0);
    GraphDocument* d = graphDocumentOf(frame);
    for (auto _ : state) {
        state.PauseTiming();
        RecordList* own = d->elements;
        d->elements = newRecordList();
        state.ResumeTiming();
        const int16_t read = importGraphicsIntoDocument(d, path.c_str(), 28, 7);
        state.PauseTiming();
        const auto* b = reinterpret_cast<const BitmapElement*>(getRecord(d->elements, 1));
        const auto expected = [&](int32_t x, int32_t y) { return scan ? !isBlackInScan(x, y) : greyAt(x, y); };
        if (read != 1 || !b || b->image.width != side || b->image.height != side)
            state.SkipWithError("the picture was not imported at its size");
        else if (shownAt(b, 0, 0) != expected(0, 0) || shownAt(b, side - 1, side - 1) != expected(side - 1, side - 1) ||
                 shownAt(b, side / 2 + 3, side / 2 + 7) != expected(side / 2 + 3, side / 2 + 7))
            state.SkipWithError("the pixels are not the file's");
        freeElementList(d->elements);
        d->elements = own;
        state.ResumeTiming();
    }
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
    endGraphBenchmark(frame, d, dir);
}

// The picture as red, green, blue bytes, top row first (24-bit pictures).
bool writeRgb(const PixelImage& image, const char* path) {
    std::ofstream out(path, std::ios::binary);
    std::string row(static_cast<size_t>(image.width) * 3, '\0');
    for (int32_t y = image.height - 1; y >= 0; --y) {
        const uint8_t* from = image.data + int64_t{y} * image.bytesPerRow;
        for (int32_t x = 0; x < image.width; ++x) {
            row[3 * static_cast<size_t>(x)] = static_cast<char>(from[3 * x + 2]);
            row[3 * static_cast<size_t>(x) + 1] = static_cast<char>(from[3 * x + 1]);
            row[3 * static_cast<size_t>(x) + 2] = static_cast<char>(from[3 * x]);
        }
        out.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
    return static_cast<bool>(out);
}

void readTiffForComparison(benchmark::State& state) {
    const char* path = std::getenv("QAVO_TIFF_FILE");
    if (!path) {
        state.SkipWithError("QAVO_TIFF_FILE names no file");
        return;
    }
    const char* pixels = std::getenv("QAVO_TIFF_PIXELS");
    bool right = true;
    for (auto _ : state) {
        StreamFile stream{};
        PixelImage* image = nullptr;
        right = right && openStream(&stream, path, 'r') == 1;
        right = right && readTiffFile(&stream, nullptr, &image, kMaxTiffPixelBytes) == 1 && image;
        closeStream(&stream);
        state.PauseTiming();
        if (right && pixels && image->bitsPerPixel == 24) {
            right = writeRgb(*image, pixels);
            pixels = nullptr;
        }
        if (image) {
            freeImageData(image);
            freeMem(image);
        }
        state.ResumeTiming();
    }
    if (!right) state.SkipWithError("the picture was not read");
}

} // namespace

BENCHMARK(readTiffForComparison)->Unit(benchmark::kMillisecond);
BENCHMARK(importBigTiff)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

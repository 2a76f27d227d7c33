// A 10000 x 10000 BMP picture imported into a graph window through the
// graphics import dispatcher, as a dropped or opened file is: 24 bits
// uncompressed (300 MB) and 8 bits RLE8 (runs of 100 pixels). Each run checks
// the element's size and pixels at the corners and the middle. The benchmark
// writes both files once; `convert FILE null:` of ImageMagick on the same
// files gives the figures quoted beside it in the README.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/files/programdir.h"
#include "graph/model/elementlist.h"
#include "graph/model/elements/bitmapelement.h"
#include "graph/model/recordlist.h"
#include "io/graphics/graphicsimport.h"
#include "tests/benchmarks/graph/benchwindow.h"

namespace {

constexpr int32_t kSide = 10000;
constexpr int32_t kRun = 100;

int32_t quietMain(QplWindow*, int32_t, intptr_t, intptr_t) { return 1; }

void putLe(std::string& s, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 255);
}

std::string headers(int16_t bits, int32_t compression, uint32_t bitsBytes) {
    const uint32_t palette = bits <= 8 ? 4u << bits : 0;
    const uint32_t offset = 14 + 40 + palette;
    std::string s = "BM";
    putLe(s, offset + bitsBytes, 4);
    putLe(s, 0, 4);
    putLe(s, offset, 4);
    putLe(s, 40, 4);
    putLe(s, kSide, 4);
    putLe(s, kSide, 4);
    putLe(s, 1, 2);
    putLe(s, static_cast<uint32_t>(bits), 2);
    putLe(s, static_cast<uint32_t>(compression), 4);
    putLe(s, compression ? bitsBytes : 0, 4);
    putLe(s, 3780, 4);
    putLe(s, 3780, 4);
    putLe(s, 0, 4);
    putLe(s, 0, 4);
    for (uint32_t i = 0; i < palette / 4; ++i) putLe(s, i * 0x010101u, 4);
    return s;
}

// The colour index of pixel (x, file row y): stripes of kRun pixels.
uint8_t indexAt(int32_t x, int32_t y) { return static_cast<uint8_t>((x / kRun + y) & 255); }

void writeRgb24(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    const int32_t rowBytes = kSide * 3;
    out << headers(24, 0, static_cast<uint32_t>(rowBytes) * kSide);
    std::string row(static_cast<size_t>(rowBytes), '\0');
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; ++x)
            row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = static_cast<char>(indexAt(x, y));
        out.write(row.data(), rowBytes);
    }
}

void writeRle8(const std::string& path) {
    std::string bits;
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; x += kRun) {
            bits += static_cast<char>(kRun);
            bits += static_cast<char>(indexAt(x, y));
        }
        bits += std::string("\0\0", 2);
    }
    bits += std::string("\0\1", 2);
    std::ofstream out(path, std::ios::binary);
    out << headers(8, 1, static_cast<uint32_t>(bits.size())) << bits;
}

// The index or grey value the element shows at (x, y), y from the top (the
// picture's rows are stored bottom-up).
uint8_t shownAt(const BitmapElement* b, int32_t x, int32_t y) {
    const uint8_t* row = b->image.data + int64_t{b->image.height - 1 - y} * b->image.bytesPerRow;
    return b->image.bitsPerPixel == 24 ? row[3 * x] : row[x];
}

void importTenThousandSquareBmp(benchmark::State& state) {
    storeProgramDir();
    const std::filesystem::path dir =
        startGraphBenchmark("qavo-bmp-import", "qavo-bmp-import-", 1024, 768, quietMain, nullptr);
    const bool rle = state.range(0) != 0;
    const std::string path = (dir / (rle ? "rle8.bmp" : "rgb24.bmp")).string();
    rle ? writeRle8(path) : writeRgb24(path);
    QplWindow* frame = openGraphWindow("", 0, 1, 1, 0, 0, 0);
    GraphDocument* d = graphDocumentOf(frame);
    for (auto _ : state) {
        state.PauseTiming();
        RecordList* own = d->elements;
        d->elements = newRecordList();
        state.ResumeTiming();
        const int16_t read = importGraphicsIntoDocument(d, path.c_str(), 27, 7);
        state.PauseTiming();
        const auto* b = reinterpret_cast<const BitmapElement*>(getRecord(d->elements, 1));
        if (read != 1 || !b || b->placement.w != 2645833 || b->placement.h != 2645833)
            state.SkipWithError("the picture was not imported at its size");
        // Top row of the picture = the file's last row.
        else if (shownAt(b, 0, 0) != indexAt(0, kSide - 1) ||
                 shownAt(b, kSide - 1, kSide - 1) != indexAt(kSide - 1, 0) ||
                 shownAt(b, kSide / 2, kSide / 2) != indexAt(kSide / 2, kSide / 2 - 1))
            state.SkipWithError("the pixels are not the file's");
        freeElementList(d->elements);
        d->elements = own;
        state.ResumeTiming();
    }
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
    endGraphBenchmark(frame, d, dir);
}

} // namespace

BENCHMARK(importTenThousandSquareBmp)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

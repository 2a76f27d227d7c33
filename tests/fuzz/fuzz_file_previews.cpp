// The previews of the file dialogs on any bytes: the picture a graph file
// keeps, read and drawn into a bitmap, and the first lines of a text or table
// file. The lines stay within the count and width asked for; a picture that
// reads holds the bytes its rows promise.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/base/memory.h"
#include "graph/editor/graphfilepreview.h"
#include "graphics/drivers/drivers.h"
#include "graphics/imagefile.h"
#include "graphics/pixelimage.h"
#include "graphics/transform.h"
#include "graphics/vgc.h"
#include "table/filepreview.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr int32_t kLines = 16, kWidth = 38;

Vgc* previewBitmap() {
    static Vgc* vgc = [] {
        BitmapDescription description{24, 96, 96, 160, 150};
        Vgc* v = openVgc(kDeviceMemoryBitmap, 0, nullptr, &description);
        if (!v) fuzz::fail("no memory bitmap for the previews");
        setVgcMapping(v, 0, 0, 25400, 25400);
        return v;
    }();
    return vgc;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceAlerts();
    registerGpiDrivers();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* graph = fuzz::writeScratchFile("preview.qgf", data, size);
    PixelImage* image = nullptr;
    if (readGraphPreviewQuietly(graph, &image) == PreviewRead::read) {
        fuzz::check(image != nullptr, "a preview read gives no picture");
        fuzz::check(image->width > 0 && image->height > 0, "a preview picture has no size");
        fuzz::check(int64_t{image->bytesPerRow} * image->height <= image->dataBytes,
                    "a preview picture holds fewer bytes than its rows");
        freeImageData(image);
        freeMem(image);
    } else {
        fuzz::check(image == nullptr, "a preview not read leaves a picture");
    }
    Rect update{};
    fuzz::check(drawGraphFilePreview(graph, previewBitmap(), 0, 0, 150, 140, &update) == 1,
                "a graph preview is not drawn");

    const char* table = fuzz::writeScratchFile("preview.qtf", data, size);
    std::vector<std::string> lines;
    int32_t count = -1;
    readFilePreview(table, &lines, kLines, kWidth, &count);
    fuzz::check(lines.size() == kLines, "the preview has another number of lines");
    fuzz::check(count >= 0 && count <= kLines, "the preview's count is out of its lines");
    for (const std::string& line : lines) fuzz::check(line.size() <= kWidth - 1, "a preview line is wider than asked");
    return 0;
}

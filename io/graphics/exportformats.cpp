// The format table of the graphics export and the dispatch by extension.
#include "io/graphics/exportformats.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

#include "framework/files/paths.h"
#include "framework/files/streamfile.h"
#include "framework/files/targetname.h"
#include "framework/resources/reslib.h"
#include "graph/editor/graphexport.h"
#include "graph/editor/graphexportoptions.h"
#include "graph/editor/graphwindow.h"
#include "graphics/vgc.h"
#include "resources/stringids.h"

// Describes the graphics export formats in one constant table and sends an export to the function
// for its extension. buildExportFormats turns the rows into the entries of the dialog's two lists,
// offeredDepthCodes and bitmapSizeText supply what it shows for bitmaps, and exportByExtension
// does the dispatch from the options the dialog stored. Row order matters: it sets the list
// positions, and of two rows with one extension the dialog preselects the later.
const ExportFormatRow kExportFormatRows[kExportFormatCount] = {
    {ids::analysis::exportFormatEps, 30, formatflag::any},
    {ids::analysis::exportFormatWmf, 4, formatflag::any},
    {ids::analysis::exportFormatPs, 24, formatflag::any},
    {ids::analysis::exportFormatClp, 23, formatflag::any},
    {ids::analysis::exportFormatMet, 22, formatflag::any},
    {ids::analysis::exportFormatAi, 26, formatflag::any},
    {ids::analysis::exportFormatGem2, 3, formatflag::any},
    {ids::analysis::exportFormatGem3, 3, formatflag::any},
    {ids::analysis::exportFormatPlt, 25, formatflag::any},
    {ids::analysis::exportFormatTif, 28, formatflag::any | formatflag::bitmap},
    {ids::analysis::exportFormatOs2Bmp, 27, formatflag::any | formatflag::bitmap | formatflag::os2Bmp},
    {ids::analysis::exportFormatWindowsBmp, 27, formatflag::any | formatflag::bitmap | formatflag::windowsBmp},
    {ids::analysis::exportFormatPcx, 29, formatflag::any | formatflag::bitmap},
};

namespace {

// The message in bitmapSizeText spells this number out, so the two must change together.
constexpr int64_t kMaxBitmapBytes = 65500000;
constexpr int64_t kExportFormatsUnitsPerInch = 25400;
constexpr int16_t kDepthCodes = 5;
// Indexed by depth code, so the order is fixed by the codes stored in the options.
constexpr int16_t kDepthBits[kDepthCodes] = {1, 4, 8, 16, 24};

// Ignores case. The casts are needed because toupper is undefined for negative char values.
bool sameExtension(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b))) return false;
    // Both texts must end together, so PS does not match a longer text that begins with PS.
    return *a == *b;
}

// Pixels of a length in page units at the resolution, with the two the
// bitmap exports add.
int64_t pixelsOfExportFormats(int32_t length, int32_t resolution) {
    // Rounds to the nearest pixel by adding half an inch's units: 25400 units at 300 dpi give 300,
    // plus 2 makes 302. The product is taken in 64 bits, as 2540000 units at 1000 dpi already
    // exceed 32.
    return (static_cast<int64_t>(length) * resolution + kExportFormatsUnitsPerInch / 2) / kExportFormatsUnitsPerInch +
           2;
}

} // namespace

std::vector<ExportFormat> buildExportFormats() {
    std::vector<ExportFormat> formats;
    try {
        int16_t vectors = 0, bitmaps = 0;
        for (const ExportFormatRow& row : kExportFormatRows) {
            ExportFormat f{};
            f.label = row.label;
            const char* text = getResString(row.label);
            // A label without text becomes an empty string, since a std::string must not be built
            // from a null pointer.
            f.text = text ? text : "";
            f.flags = row.flags;
            // Each list counts from 0: PLT, the last vector row, gets 8, while TIF gets 0 and PCX
            // 3.
            f.position = (row.flags & formatflag::bitmap) ? bitmaps++ : vectors++;
            f.type = row.type;
            // One type without an extension gives up the whole list, and exportDialog then returns
            // without opening.
            if (!getFileTypeExt(row.type, f.extension)) return {};
            formats.push_back(f);
        }
    } catch (const std::bad_alloc&) {
        return {};
    }
    return formats;
}

bool isExportFileType(FileType type) {
    for (const ExportFormatRow& row : kExportFormatRows)
        if (row.type == type) return true;
    return false;
}

uint32_t offeredDepthCodes(const char* extension) {
    auto codes = static_cast<uint32_t>(queryDriverValue(kDeviceMemoryBitmap, kQueryBitmapDepths));
    // 0x5 keeps bits 0 and 2, the codes for 1 and 8 bits.
    if (sameExtension(extension, "PCX")) return codes & 0x5u;
    // Drops bit 3, the code for 16 bits, and whatever lies above the five codes: a driver answer
    // of 0x1F becomes 0x17.
    return codes & ~0x8u & 0x1Fu;
}

int16_t depthBits(int16_t depthCode) { return depthCode >= 0 && depthCode < kDepthCodes ? kDepthBits[depthCode] : 0; }

std::string bitmapSizeText(int32_t drawingWidth, int32_t drawingHeight, int32_t resolution, int16_t depthCode) {
    char text[80];
    // Can be reached while the user is typing, because the dialog does not clamp the resolution
    // until another item is used.
    if (resolution < kMinExportResolution || resolution > kMaxExportResolution) {
        std::snprintf(text, sizeof text, "Error: DPI<%d or DPI>%d", kMinExportResolution, kMaxExportResolution);
        return text;
    }
    const int64_t width = pixelsOfExportFormats(drawingWidth, resolution),
                  height = pixelsOfExportFormats(drawingHeight, resolution);
    const int64_t bits = depthBits(depthCode);
    // Rows are padded to four bytes, and at 24 bits the width is first rounded up to a multiple of
    // four pixels. A width of 302 takes 304 bytes at 8 bits and 912 at 24. An unknown depth code
    // gives 0 bytes and so passes the size test.
    const int64_t rowBytes = bits == 24 ? ((width + 3) / 4 * 96 + 31) / 32 * 4 : (bits * width + 31) / 32 * 4;
    if (height * rowBytes > kMaxBitmapBytes) return "Error: size > 65500000";
    std::snprintf(text, sizeof text, "w=%ld pixels, h=%ld pixels", static_cast<long>(width), static_cast<long>(height));
    return text;
}

int16_t exportByExtension(QplWindow* window, const char* path, const GraphExportOptions& options) {
    GraphDocument* d = graphDocumentOf(window);
    // Counts the whole extension field on top of the path, which leaves room in target for the
    // extension set below.
    if (!d || !path || std::strlen(path) + sizeof options.extension >= static_cast<size_t>(kMaxPath)) return 0;
    char target[kMaxPath];
    std::snprintf(target, sizeof target, "%s", path);
    const char* ext = options.extension;
    // The file gets the extension of its format; one the user typed for it
    // keeps its case.
    setFormatExtension(target, ext);
    const uint32_t flags = options.flags;
    const auto alternative = static_cast<int16_t>((flags & exportflag::alternativeDriver) ? 1 : 0);
    const int32_t resolution = options.resolution, depth = options.depthCode;
    if (sameExtension(ext, "PS") || sameExtension(ext, "EPS"))
        return exportPostScript(d, target, ext, (flags & exportflag::noEpsPreview) ? 0 : 1,
                                (flags & exportflag::embedFonts) ? 1 : 0, alternative);
    // Both GEM formats arrive with the same extension; the flag stored by the dialog decides
    // between them, as it does for BMP below.
    if (sameExtension(ext, "GEM")) return exportGem(d, target, (flags & exportflag::gemVariant3) ? 3 : 2);
    if (sameExtension(ext, "PLT")) return exportHpgl(d, target);
    if (sameExtension(ext, "CLP") || sameExtension(ext, "WMF"))
        return exportWindowsMetafile(d, target, ext, alternative);
    if (sameExtension(ext, "AI")) return exportIllustrator(d, target, ext);
    if (sameExtension(ext, "MET")) return exportMetafile(d, target);
    if (sameExtension(ext, "BMP"))
        return (flags & exportflag::os2Bmp) ? exportOs2Bmp(d, resolution, depth, target)
                                            : exportWindowsBmp(d, resolution, depth, target);
    if (sameExtension(ext, "PCX")) return exportPcx(d, resolution, depth, target);
    if (sameExtension(ext, "TIF")) return exportTiffFile(d, resolution, depth, target);
    return 0;
}

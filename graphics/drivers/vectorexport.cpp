// The vector exports: each opens its driver on the file, declares the
// page's fonts, sends the drawing's bounds, draws the page and closes.
#include "framework/base/alert.h"
#include "framework/base/muldiv.h"
#include "framework/files/files.h"
#include "framework/files/streamfile.h"
#include "framework/files/places.h"
#include "graphics/bitmapfile.h"
#include "graphics/drivers/bitmapexport.h"
#include "graphics/drivers/filedevice.h"
#include "graphics/fontman.h"
#include "graphics/transform.h"
#include "resources/stringids.h"

namespace {

// The page's size in device units of a kind.
int32_t deviceSize(int32_t pageUnits, DeviceKind kind, const VectorPage& page) {
    return mulDiv(pageUnits, static_cast<int32_t>(queryDriverValue(kind, kQueryResolutionX)), page.unitsPerInch);
}

void declareFonts(Vgc* vgc, const VectorPage& page) {
    for (int32_t i = 0; i < page.fontCount; ++i) {
        char face[32];
        int16_t codePage = 0;
        getFontName(page.fontIds[i], face, &codePage);
        defineVgcFont(vgc, page.fontIds[i], face);
    }
}

enum class Fonts { none, beforeHeader, afterHeader };

// Draws the page on an open context and closes it; the close's result.
// PostScript declares its fonts in the header, GEM writes them as records.
int16_t runPage(Vgc* vgc, const VectorPage& page, Fonts fonts) {
    // Page units map to the nearest device unit, as on every device of the
    // program; truncating would move every coordinate toward the origin.
    setVgcMapping(vgc, page.origin.x, page.origin.y, page.unitsPerInch, page.unitsPerInch);
    setVgcRounding(vgc, 1);
    if (fonts == Fonts::beforeHeader) declareFonts(vgc, page);
    setVgcBounds(vgc, &page.bounds);
    if (fonts == Fonts::afterHeader) declareFonts(vgc, page);
    if (page.draw) page.draw(vgc, page.user);
    return closeVgc(vgc);
}

} // namespace

void registerFileDrivers() {
    registerVgcDriver(kDevicePostScript, &kPostScriptDriver);
    registerVgcDriver(kDeviceEps, &kEpsDriver);
    registerVgcDriver(kDeviceIllustrator, &kIllustratorDriver);
    registerVgcDriver(kDeviceWmf, &kWmfDriver);
    registerVgcDriver(kDeviceWmf2, &kWmfTextDriver);
    registerVgcDriver(kDeviceGem, &kGemDriver);
    registerVgcDriver(kDeviceHpgl, &kHpglDriver);
}

namespace {

// Resolution and depth of the preview put in front of an EPS.
constexpr BitmapExportOptions kPreviewOptions{.bitsPerPixel = 8, .resolutionX = 80, .resolutionY = 80};

// Writes the page as a TIFF into a new work file of the temporary directory
// (created exclusively); its path goes to `path`. 1, or 0 (reported) with no
// file left.
int16_t writePreviewFile(const VectorPage& page, char* path) {
    char dir[kMaxPath];
    getTempDir(dir);
    StreamFile stream{};
    if (!createTempStream(&stream, dir, path)) {
        showMessage(ids::framework::fileNotWritten, 1, dir);
        return 0;
    }
    int16_t result = renderBitmap(&stream, path, nullptr, writeTiff, kPreviewOptions, page);
    if (!closeStream(&stream) && result == kBitmapWritten) {
        showMessage(ids::framework::fileNotWritten, 1, path);
        result = kBitmapFailed;
    }
    if (result != kBitmapWritten) deleteFile(path);
    return result == kBitmapWritten;
}

} // namespace

int16_t exportPostScript(const char* path, const PostScriptOptions& options, const VectorPage& page) {
    if (options.eps && options.preview && !options.previewFile) {
        char preview[kMaxPath];
        if (!writePreviewFile(page, preview)) return 0;
        PostScriptOptions withPreview = options;
        withPreview.previewFile = preview;
        const int16_t result = exportPostScript(path, withPreview, page);
        deleteFile(preview);
        return result;
    }
    const DeviceKind kind = options.positioned ? kDeviceEps : kDevicePostScript;
    FileDeviceParams p{};
    p.fileName = path;
    p.option = options.eps;
    p.option2 = 1;
    p.copies = options.copies;
    p.previewFile = options.previewFile;
    p.embedFonts = options.embedFonts;
    p.pageWidth = deviceSize(page.width, kind, page);
    p.pageHeight = deviceSize(page.height, kind, page);
    Vgc* vgc = openVgc(kind, 0, nullptr, &p);
    if (!vgc) return 0;
    return runPage(vgc, page, Fonts::beforeHeader);
}

int16_t exportIllustrator(const char* path, const VectorPage& page) {
    FileDeviceParams p{};
    p.fileName = path;
    p.option2 = 3;
    p.pageWidth = deviceSize(page.width, kDeviceIllustrator, page);
    p.pageHeight = deviceSize(page.height, kDeviceIllustrator, page);
    Vgc* vgc = openVgc(kDeviceIllustrator, 0, nullptr, &p);
    if (!vgc) return 0;
    return runPage(vgc, page, Fonts::none);
}

int16_t exportWindowsMetafile(const char* path, int16_t variant, int16_t positioned, const VectorPage& page) {
    const DeviceKind kind = positioned ? kDeviceWmf2 : kDeviceWmf;
    FileDeviceParams p{};
    p.fileName = path;
    p.option = variant;
    p.pageWidth = deviceSize(page.width, kind, page);
    p.pageHeight = deviceSize(page.height, kind, page);
    Vgc* vgc = openVgc(kind, 0, nullptr, &p);
    if (!vgc) return 0;
    return runPage(vgc, page, Fonts::none);
}

int16_t exportGem(const char* path, int16_t colourMode, const VectorPage& page) {
    StreamFile stream{};
    if (!createStream(&stream, path)) {
        showMessage(ids::framework::fileNotOpened, 1, path);
        return 0;
    }
    FileDeviceParams p{};
    p.fileName = path;
    p.option = colourMode;
    p.stream = &stream;
    p.pageWidth = deviceSize(page.width, kDeviceGem, page);
    p.pageHeight = deviceSize(page.height, kDeviceGem, page);
    Vgc* vgc = openVgc(kDeviceGem, 0, nullptr, &p);
    if (!vgc) {
        closeStream(&stream);
        deleteFile(path);
        return 0;
    }
    int16_t ok = runPage(vgc, page, Fonts::afterHeader);
    if (!closeStream(&stream)) ok = 0;
    if (!ok) showMessage(ids::framework::fileNotWritten, 1, path);
    return ok;
}

int16_t exportPlotter(const char* path, const VectorPage& page) {
    FileDeviceParams p{};
    p.fileName = path;
    p.pageWidth = deviceSize(page.width, kDeviceHpgl, page);
    p.pageHeight = deviceSize(page.height, kDeviceHpgl, page);
    Vgc* vgc = openVgc(kDeviceHpgl, 0, nullptr, &p);
    if (!vgc) return 0;
    return runPage(vgc, page, Fonts::none);
}

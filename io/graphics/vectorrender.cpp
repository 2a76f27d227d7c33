// The vector renderers: device sizes, mappings and turns of each format.
#include "io/graphics/vectorrender.h"

#include <algorithm>
#include <cstdint>

#include "framework/windows/clipboard.h"
#include "graph/model/file/graphclipboard.h"
#include "graph/model/graphdocument.h"
#include "graphics/drivers/drivers.h"
#include "graphics/drivers/filedevice.h"
#include "graphics/transform.h"
#include "graphics/vgc.h"
#include "io/graphics/drawingbounds.h"
#include "io/graphics/renderprogress.h"
#include "io/graphics/rendertodevice.h"

namespace {

// Draws a graph document through the device driver of one vector format and reports the outcome as
// 1, 0 or -1. Each renderer works out its sheet size in device units, opens a progress box and
// then the device, sets the mapping, and draws. The mapping has to be set before any element is
// drawn, because the elements are given in page units. Once the device is open, later exits close
// both the device and the box; when it cannot be opened, only the box is closed and the result is
// 0. PostScript, EPS and Illustrator share one path, steered by a small description of the target.
constexpr int16_t kVectorRenderUnitsPerInch = 25400;
constexpr int16_t kSteps = 100;

// Page units to device units of a kind, truncated.
int32_t deviceUnits(int32_t units, DeviceKind kind) {
    // The product is formed in 64 bits, since a page size times a resolution can exceed 32 bits.
    // At 1000 device units per inch, 12700 page units (half an inch) give 12700 * 1000 / 25400 =
    // 500. The horizontal resolution serves for heights as well.
    return static_cast<int32_t>(int64_t(units) * queryDriverValue(kind, kQueryResolutionX) / kVectorRenderUnitsPerInch);
}

// The origin is the place of document point (0, 0) on the sheet, in page units. The PostScript
// family and HP-GL pass half the page, which puts it in the middle; the metafiles pass the negated
// corner of the drawing, so that their picture starts at zero.
void mapPageUnits(Vgc* vgc, int32_t originX, int32_t originY) {
    setVgcMapping(vgc, originX, originY, kVectorRenderUnitsPerInch, kVectorRenderUnitsPerInch);
    setVgcRounding(vgc, 1);
}

// The turn by 90 degrees onto a sheet `deviceWidth` wide.
void turnPage(Vgc* vgc, int32_t deviceWidth) {
    // A bare quarter turn would move the page to negative x; the fifth entry shifts it back by the
    // width of the sheet. That width must be in device units, so callers pass the page width
    // already converted.
    const double matrix[6] = {0, 1, -1, 0, double(deviceWidth), 0};
    setVgcMatrix(vgc, matrix);
}

// Turns position and size into two corners; the page stays a position with a size.
DocumentBounds boundsOf(const Rect& drawing, const Rect& page) {
    return DocumentBounds{drawing.x, drawing.y, drawing.x + drawing.w, drawing.y + drawing.h, page};
}

Rect pageOf(const GraphDocument* d) { return Rect{d->pageX, d->pageY, d->pageWidth, d->pageHeight}; }

// The drawing's bounds, or the square of an empty list.
Rect metafileBounds(RecordList* list) {
    Rect b{};
    if (!getDrawingBounds(list, &b)) b = Rect{0, 0, kEmptyMetafileSide, kEmptyMetafileSide};
    return b;
}

// Draws the document's elements with a box of the format's title and
// closes the device: -1 cancelled, else the close's result.
int16_t drawAndClose(GraphDocument* d, RecordList* list, Vgc* vgc, ProgressBox* box) {
    // The device is closed even after a cancel, so that its context is released; the cancel then
    // outranks the result of the close.
    const int16_t drawn = renderToDevice(d, box, "", list, vgc, kSteps);
    const int16_t closed = closeVgc(vgc);
    closeRenderProgress(box);
    if (drawn == -1) return -1;
    return closed ? 1 : 0;
}

ProgressBox* openExportProgress(GraphDocument* d, const char* format, bool withPreview) {
    char title[200];
    formatExportTitle(title, sizeof title, format, withPreview);
    return openRenderProgress(d, kVectorProgressThreshold, title);
}

// PostScript, EPS and Illustrator.
struct PostScriptTarget {
    DeviceKind kind;
    const char* format;
    // Also 1 for Illustrator, which is why the choice of sheet tests the device kind as well.
    int16_t eps;
    int16_t level;
    int16_t copies;
    const char* preview;
    int16_t embedFonts;
    const char* title; // the target when `path` is a work file beside it, or null
};

int16_t renderPostScript(GraphDocument* d, const char* path, const PostScriptTarget& t) {
    const int32_t pageW = d->pageWidth, pageH = d->pageHeight;
    // EPS keeps the page; the others print on a portrait sheet.
    const bool portraitSheet = t.kind == kDeviceIllustrator || !t.eps;
    // A landscape page of 297000 by 210000 gets a sheet of 210000 by 297000 and is turned below;
    // as EPS it keeps 297000 by 210000 and is not turned.
    const int32_t sheetW = portraitSheet ? std::min(pageW, pageH) : pageW;
    const int32_t sheetH = portraitSheet ? std::max(pageW, pageH) : pageH;
    FileDeviceParams p{};
    p.fileName = path;
    p.option = t.eps;
    p.option2 = t.level;
    p.copies = t.copies;
    p.previewFile = t.preview;
    p.embedFonts = t.embedFonts;
    p.title = t.title;
    p.pageWidth = deviceUnits(sheetW, t.kind);
    p.pageHeight = deviceUnits(sheetH, t.kind);
    ProgressBox* box = openExportProgress(d, t.format, t.preview != nullptr);
    Vgc* vgc = openVgc(t.kind, 0, nullptr, &p);
    if (!vgc) {
        closeRenderProgress(box);
        return 0;
    }
    // Without a view the driver keeps the colour model it opened with.
    if (d->viewVgc) {
        vgc->colorModel = d->viewVgc->colorModel;
        vgc->colorModelOn = 1;
    }
    // The origin uses the page as it lies in the document, not the swapped sheet, because the turn
    // is applied as a separate matrix on top of this mapping.
    mapPageUnits(vgc, pageW / 2, pageH / 2);
    if (portraitSheet && pageW > pageH) turnPage(vgc, p.pageWidth);
    declareElementFonts(vgc, d->elements);
    Rect drawing{};
    getDrawingBounds(d->elements, &drawing);
    const DocumentBounds bounds = boundsOf(drawing, pageOf(d));
    setVgcBounds(vgc, &bounds);
    return drawAndClose(d, d->elements, vgc, box);
}

} // namespace

int16_t renderGem(GraphDocument* d, const Rect& frame, StreamFile* stream, int16_t variant) {
    FileDeviceParams p{};
    p.stream = stream;
    // Any variant other than 3 is written as variant 2.
    p.option = variant == 3 ? 3 : 2;
    p.pageWidth = deviceUnits(d->pageWidth, kDeviceGem);
    p.pageHeight = deviceUnits(d->pageHeight, kDeviceGem);
    ProgressBox* box = openExportProgress(d, variant == 3 ? "GEM (RGB)" : "GEM", false);
    Vgc* vgc = openVgc(kDeviceGem, 0, nullptr, &p);
    if (!vgc) {
        closeRenderProgress(box);
        return 0;
    }
    mapPageUnits(vgc, 0, 0);
    Rect drawing{};
    getDrawingBounds(d->elements, &drawing);
    const DocumentBounds bounds = boundsOf(drawing, frame);
    setVgcBounds(vgc, &bounds);
    // GEM writes its fonts as records after the header.
    declareElementFonts(vgc, d->elements);
    return drawAndClose(d, d->elements, vgc, box);
}

int16_t renderMetafile(GraphDocument* d, const char* path, int16_t clipboard) {
    RecordList* list = clipboard ? clipboardElements : d->elements;
    if (!list) return 0;
    const Rect b = metafileBounds(list);
    // A drawing without width or height, such as a single straight line, would give a side of 0;
    // at least one device unit is asked for.
    MetafileSize size{std::max(1, deviceUnits(b.w, kDeviceOs2Metafile)),
                      std::max(1, deviceUnits(b.h, kDeviceOs2Metafile))};
    ProgressBox* box = clipboard ? nullptr : openExportProgress(d, "OS/2 metafile", false);
    Vgc* vgc = openVgc(kDeviceOs2Metafile, 0, nullptr, &size);
    if (!vgc) {
        closeRenderProgress(box);
        return 0;
    }
    mapPageUnits(vgc, -b.x, -b.y);
    const int16_t drawn = renderToDevice(d, box, "", list, vgc, kSteps);
    int16_t ok = 1;
    if (drawn == 1 && clipboard) {
        // The picture leaves the context, which then closes without it; the
        // clipboard owns it from here on.
        void* picture = reinterpret_cast<void*>(queryVgcValue(vgc, kQueryResult));
        const int16_t closed = closeVgc(vgc);
        closeRenderProgress(box);
        if (!picture) return 0;
        // The picture is offered to the clipboard before the result of the close is looked at.
        // With the two tests swapped, a failed close would skip the hand-over and leave the
        // picture without an owner.
        return putClipboardData(kClipMetafile, kClipHandle | kClipIsOpen, picture, 0) && closed ? 1 : 0;
    }
    if (drawn == 1 && !sendVgcEscape(vgc, kEscapeSaveMetafile, reinterpret_cast<intptr_t>(path))) ok = 0;
    const int16_t closed = closeVgc(vgc);
    closeRenderProgress(box);
    if (drawn == -1) return -1;
    return ok && closed ? 1 : 0;
}

int16_t renderWindowsMetafile(GraphDocument* d, const char* path, int16_t clipboardFile, int16_t variant) {
    // The clipboard form stays with the standard driver whatever the variant. The kind is settled
    // first because the page size below is converted with its resolution.
    const DeviceKind kind = !clipboardFile && variant ? kDeviceWmf2 : kDeviceWmf;
    const Rect b = metafileBounds(d->elements);
    FileDeviceParams p{};
    p.fileName = path;
    p.option = clipboardFile ? kWmfClipboard : kWmfPlaceable;
    p.pageWidth = deviceUnits(b.w, kind);
    p.pageHeight = deviceUnits(b.h, kind);
    ProgressBox* box = openExportProgress(d, clipboardFile ? "CLP" : "Windows metafile", false);
    Vgc* vgc = openVgc(kind, 0, nullptr, &p);
    if (!vgc) {
        closeRenderProgress(box);
        return 0;
    }
    mapPageUnits(vgc, -b.x, -b.y);
    const DocumentBounds bounds = boundsOf(b, pageOf(d));
    setVgcBounds(vgc, &bounds);
    return drawAndClose(d, d->elements, vgc, box);
}

int16_t exportPostScript(GraphDocument* d, const char* path, int16_t eps, int16_t embedFonts, int16_t copies,
                         const char* preview, int16_t epsDriver, const char* title) {
    // Settles the arguments before the shared path sees them: flags become 0 or 1, fewer than one
    // copy becomes one, and a preview is dropped unless EPS is written. The choice of driver is
    // independent of `eps`.
    const PostScriptTarget t{.kind = epsDriver ? kDeviceEps : kDevicePostScript,
                             .format = eps ? "EPS" : "PostScript",
                             .eps = static_cast<int16_t>(eps ? 1 : 0),
                             .level = 1,
                             .copies = std::max<int16_t>(copies, 1),
                             .preview = eps ? preview : nullptr,
                             .embedFonts = static_cast<int16_t>(embedFonts ? 1 : 0),
                             .title = title};
    return renderPostScript(d, path, t);
}

int16_t renderIllustrator(GraphDocument* d, const char* path, const char* title) {
    const PostScriptTarget t{.kind = kDeviceIllustrator,
                             .format = "Illustrator",
                             .eps = 1,
                             .level = 3,
                             .copies = 1,
                             .preview = nullptr,
                             .embedFonts = 0,
                             .title = title};
    return renderPostScript(d, path, t);
}

int16_t renderHpgl(GraphDocument* d, const char* path) {
    const int32_t pageW = d->pageWidth, pageH = d->pageHeight;
    FileDeviceParams p{};
    p.fileName = path;
    // The longer side always becomes the width. A page of 210000 by 297000 gets a sheet of 297000
    // by 210000 and is turned, while a square page is left as it lies.
    p.pageWidth = deviceUnits(std::max(pageW, pageH), kDeviceHpgl);
    p.pageHeight = deviceUnits(std::min(pageW, pageH), kDeviceHpgl);
    ProgressBox* box = openExportProgress(d, "HP-GL", false);
    Vgc* vgc = openVgc(kDeviceHpgl, 0, nullptr, &p);
    if (!vgc) {
        closeRenderProgress(box);
        return 0;
    }
    mapPageUnits(vgc, pageW / 2, pageH / 2);
    if (pageW < pageH) turnPage(vgc, p.pageWidth);
    Rect drawing{};
    getDrawingBounds(d->elements, &drawing);
    const DocumentBounds bounds = boundsOf(drawing, pageOf(d));
    setVgcBounds(vgc, &bounds);
    return drawAndClose(d, d->elements, vgc, box);
}

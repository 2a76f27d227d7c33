// The OS/2 metafile driver (kind 7): the drawing is recorded through the GPI
// renderer into a metafile of twips, handed to the caller (query 11) or
// saved as a file (escape 7).
#include "framework/files/files.h"
#include "framework/base/memory.h"
#include "framework/base/alert.h"
#include "graphics/drivers/drivers.h"
#include "graphics/drivers/printer.h"
#include "graphics/drivers/renderer.h"
#include "graphics/vgc.h"
#include "platform/gpi/metafile.h"
#include "resources/stringids.h"

namespace {

constexpr int16_t kOs2MetafileResolution = 1440;

// The context's state: the renderer's own; `metafile` is null once the
// drawing has ended.
RendererState* stateOfOs2Metafile(Vgc* vgc) { return static_cast<RendererState*>(vgc->driverState); }

int16_t metafileOpen(Vgc* vgc, int16_t, void*, void* parameter) {
    const auto* size = static_cast<const MetafileSize*>(parameter);
    auto* s = static_cast<RendererState*>(allocMem(sizeof(RendererState)));
    if (!s) {
        alertMessage(ids::framework::outOfMemory);
        return 0;
    }
    gpi::Metafile* m = size ? gpi::createMetafile(size->width, size->height) : nullptr;
    if (!m) {
        freeMem(s);
        showMessage(ids::framework::systemFailed, 1);
        return 0;
    }
    initRendererState(s, nullptr, m, 0, 253);
    s->width = size->width;
    setRendererHeight(s, size->height);
    // A picture of twips has no rows: the page's top edge is the picture's
    // top, y = height, not the last row of a raster.
    s->matrix[5] = size->height;
    vgc->device = reinterpret_cast<uintptr_t>(m);
    vgc->driverState = s;
    vgc->driver = &kOs2MetafileDriver;
    // The defaults of the drawing: black solid lines with round ends, grey areas.
    gpi::setMetafileLine(m, gpi::LineStyle{0, 100, gpi::LineType::solid, gpi::LineEnd::round, gpi::LineJoin::round});
    gpi::setMetafileColour(m, 0xDEDEDE);
    return 1;
}

int16_t metafileClose(Vgc* vgc) {
    RendererState* s = stateOfOs2Metafile(vgc);
    if (!s) return 1;
    if (s->metafile) gpi::destroyMetafile(s->metafile);
    freeRendererState(s);
    freeMem(s);
    vgc->driverState = nullptr;
    return 1;
}

// Escape 7: ends the drawing and saves it; 1 when saved.
int16_t saveToFile(Vgc* vgc, const char* path) {
    RendererState* s = stateOfOs2Metafile(vgc);
    gpi::Metafile* m = s->metafile;
    if (!m || !path) return 0;
    s->metafile = nullptr;
    if (fileExists(path)) deleteFile(path);
    const bool saved = gpi::saveMetafile(m, path);
    if (!saved) showMessage(ids::framework::fileNotWritten, 1, path);
    gpi::destroyMetafile(m);
    return saved ? 1 : 0;
}

intptr_t metafileQueryKind(int16_t code) { return code == 5 || code == 6 ? kOs2MetafileResolution : 0; }

intptr_t metafileQuery(Vgc* vgc, int16_t code) {
    RendererState* s = stateOfOs2Metafile(vgc);
    switch (code) {
        case 5:
        case 6: return kOs2MetafileResolution;
        case 11: {
            // The caller owns the metafile from here on (gpi::destroyMetafile).
            gpi::Metafile* m = s->metafile;
            s->metafile = nullptr;
            return reinterpret_cast<intptr_t>(m);
        }
        default: return queryRendererValue(s, code);
    }
}

int16_t metafileEscape(Vgc* vgc, int32_t code, intptr_t parameter) {
    if (code == 7) return saveToFile(vgc, reinterpret_cast<const char*>(parameter));
    return 0;
}

} // namespace

void registerGpiDrivers() {
    registerVgcDriver(kDeviceOs2Metafile, &kOs2MetafileDriver);
    registerVgcDriver(kDeviceMemoryBitmap, &kMemoryBitmapDriver);
    registerVgcDriver(kDevicePrinter, &kPrinterDriver);
}

// Lines up to 12 twips wide go to the metafile as plain lines. Arcs, handles,
// pixels and positioned text are not recorded: the drawing code makes arcs
// into paths and draws positioned text a character at a time through drvText.
constinit const VgcDriver kOs2MetafileDriver = addRendererSlots({
    .capBase = 1,
    .capLineWidth = 12,
    .capWideLines = 1,
    .drvOpen = metafileOpen,
    .drvClose = metafileClose,
    .drvQueryKind = metafileQueryKind,
    .drvQuery = metafileQuery,
    .drvEscape = metafileEscape,
});

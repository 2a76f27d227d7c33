// The OS/2 metafile driver (kind 7): the drawing is recorded through the GPI
// renderer into a metafile of twips, handed to the caller (query 11) or
// saved as a file (escape 7).
#include "framework/files.h"
#include "framework/memory.h"
#include "framework/messagebox.h"
#include "graphics/drivers/drivers.h"
#include "graphics/drivers/renderer.h"
#include "graphics/vgc.h"
#include "platform/gpi/metafile.h"

namespace {

constexpr StringId kOutOfMemory = 0x07B40000;
constexpr StringId kSaveFailed = 0x07B40001;
constexpr StringId kNoPresentationSpace = 0x07B40010;
constexpr int16_t kResolution = 1440;

// Owned by the context; `renderer.metafile` is null once the drawing ended.
struct MetafileState {
  RendererState renderer;
};

MetafileState* stateOf(Vgc* vgc) { return static_cast<MetafileState*>(vgc->driverState); }
RendererState* rendererOf(Vgc* vgc) { return &stateOf(vgc)->renderer; }

int16_t metafileOpen(Vgc* vgc, int16_t, void*, void* parameter) {
  const auto* size = static_cast<const MetafileSize*>(parameter);
  auto* s = static_cast<MetafileState*>(allocMem(sizeof(MetafileState)));
  if (!s) {
    alertMessage(kOutOfMemory);
    return 0;
  }
  gpi::Metafile* m = size ? gpi::createMetafile(size->width, size->height) : nullptr;
  if (!m) {
    freeMem(s);
    showMessage(kNoPresentationSpace, 1);
    return 0;
  }
  initRendererState(&s->renderer, nullptr, m, 0, 253);
  s->renderer.width = size->width;
  setRendererHeight(&s->renderer, size->height);
  vgc->device = reinterpret_cast<uintptr_t>(m);
  vgc->driverState = s;
  vgc->driver = &os2MetafileDriver;
  // Lines up to 12 twips wide go to the metafile as plain lines.
  os2MetafileDriver.capLineWidth = 12;
  // The defaults of the drawing: black solid lines with round ends, grey areas.
  gpi::setMetafileLine(m, gpi::LineStyle{0, 100, gpi::LineType::solid, gpi::LineEnd::round, gpi::LineJoin::round});
  gpi::setMetafileColour(m, 0xDEDEDE);
  return 1;
}

int16_t metafileClose(Vgc* vgc) {
  MetafileState* s = stateOf(vgc);
  if (!s) return 1;
  if (s->renderer.metafile) gpi::destroyMetafile(s->renderer.metafile);
  freeRendererState(&s->renderer);
  freeMem(s);
  vgc->driverState = nullptr;
  return 1;
}

// Escape 7: ends the drawing and saves it; 1 when saved.
int16_t saveToFile(Vgc* vgc, const char* path) {
  MetafileState* s = stateOf(vgc);
  gpi::Metafile* m = s->renderer.metafile;
  if (!m || !path) return 0;
  s->renderer.metafile = nullptr;
  if (fileExists(path)) deleteFile(path);
  const bool saved = gpi::saveMetafile(m, path);
  if (!saved) showMessage(kSaveFailed, 1, path);
  gpi::destroyMetafile(m);
  return saved ? 1 : 0;
}

intptr_t metafileQueryKind(int16_t code) { return code == 5 || code == 6 ? kResolution : 0; }

intptr_t metafileQuery(Vgc* vgc, int16_t code) {
  RendererState* r = rendererOf(vgc);
  switch (code) {
  case 3: return r->width;
  case 4: return r->height;
  case 5:
  case 6: return kResolution;
  case 7: return reinterpret_cast<intptr_t>(r->matrix);
  case 11: {
    // The caller owns the metafile from here on (gpi::destroyMetafile).
    gpi::Metafile* m = r->metafile;
    r->metafile = nullptr;
    return reinterpret_cast<intptr_t>(m);
  }
  case 18:
  case 19:
  case 22: return 1;
  default: return 0;
  }
}

int16_t metafileEscape(Vgc* vgc, int32_t code, intptr_t parameter) {
  if (code == 7) return saveToFile(vgc, reinterpret_cast<const char*>(parameter));
  return 0;
}

bool drawable(Vgc* vgc) { return rendererOf(vgc)->metafile != nullptr; }

int16_t metaClipPath(Vgc* v, int32_t n, const uint8_t* t, const Point* p) {
  return drawable(v) ? gpiClipPath(v, rendererOf(v), n, t, p) : 0;
}
int16_t metaFillPath(Vgc* v, int32_t n, const uint8_t* t, const Point* p) {
  return drawable(v) ? gpiPath(v, rendererOf(v), n, t, p, 1) : 0;
}
int16_t metaStrokePath(Vgc* v, int32_t n, const uint8_t* t, const Point* p) {
  return drawable(v) ? gpiPath(v, rendererOf(v), n, t, p, 0) : 0;
}
int16_t metaPolyline(Vgc* v, int32_t n, const Point* p) { return drawable(v) ? gpiPolyline(v, rendererOf(v), n, p) : 0; }
int16_t metaPolygon(Vgc* v, int32_t n, const uint8_t*, const Point* p) {
  return drawable(v) ? gpiPolygon(v, rendererOf(v), n, p) : 0;
}
int16_t metaBox(Vgc* v, Point a, Point b) { return drawable(v) ? gpiBox(v, rendererOf(v), a, b) : 0; }
int16_t metaText(Vgc* v, int32_t x, int32_t y, const char* t) { return drawable(v) ? gpiText(v, rendererOf(v), x, y, t) : 0; }
int16_t metaImage(Vgc* v, const Rect* r, const PixelImage* im, int16_t) {
  return drawable(v) ? gpiImage(v, rendererOf(v), r, im) : 0;
}

} // namespace

void registerGpiDrivers() {
  registerVgcDriver(kDeviceOs2Metafile, &os2MetafileDriver);
  registerVgcDriver(kDeviceMemoryBitmap, &memoryBitmapDriver);
}

VgcDriver os2MetafileDriver = {
    .capBase = 1,
    .capLineWidth = 1,
    .capWideLines = 1,
    .capWideDashed = 0,
    .capRoundEnds = 0,
    .capPatternFill = 0,
    .capHatchFill = 0,
    .capRotatedArcs = 0,
    .capPostScript = 0,
    .capSpare = 0,
    .drvOpen = metafileOpen,
    .drvClose = metafileClose,
    .drvRegister = nullptr,
    .drvShutdown = nullptr,
    .drvDefineColor = nullptr,
    .drvTagObject = nullptr,
    .drvDefineFont = nullptr,
    .drvClipPath = metaClipPath,
    .drvFillPath = metaFillPath,
    .drvStrokePath = metaStrokePath,
    .drvPolyline = metaPolyline,
    .drvPolygon = metaPolygon,
    .drvBox = metaBox,
    .drvArc = nullptr,
    .drvText = metaText,
    .drvTextPositioned = nullptr,  // positioned text goes character by character
    .drvImage = metaImage,
    .drvHandles = nullptr,
    .drvPixels = nullptr,
    .drvQueryKind = metafileQueryKind,
    .drvSetKind = nullptr,
    .drvQuery = metafileQuery,
    .drvSet = nullptr,
    .drvEscape = metafileEscape,
};

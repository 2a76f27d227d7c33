// The driver table and the one wrapper per driver slot through which the
// drawing code reaches a driver; an empty slot answers 0 or does nothing.
#include "graphics/vgcdriver.h"

#include "graphics/fontcache.h"
#include "graphics/transform.h"

// Global: the program's one registry of drivers, filled by initVgcDrivers.
const VgcDriver* driverTable[kDriverSlots] = {};

namespace {
// The screen driver, handed over from above before initVgcDrivers.
// Global: handed over once from above, before initVgcDrivers.
const VgcDriver* screenDriverOps = nullptr;
} // namespace

// Keeps only the pointer, so the descriptor must outlive its use. The table does not change here;
// the screen slot takes the value when initVgcDrivers next runs.
void setScreenVgcDriver(const VgcDriver* driver) { screenDriverOps = driver; }

// The range is tested before indexing, so a bad kind and an empty slot both come back as null and
// callers need one test for both.
const VgcDriver* findVgcDriver(DeviceKind kind) {
    if (kind < 0 || kind >= kDriverSlots) return nullptr;
    return driverTable[kind];
}

void registerVgcDriver(DeviceKind kind, const VgcDriver* driver) {
    // Slot 11 stays empty; kinds outside the table are refused.
    if (kind < 0 || kind >= kDriverSlots - 1) return;
    // A null driver empties the slot. A driver already there is replaced without its drvShutdown
    // being called.
    driverTable[kind] = driver;
    // The hook runs after the store, so a driver can already be found through findVgcDriver while
    // it registers.
    if (driver && driver->drvRegister) driver->drvRegister();
}

int16_t initVgcDrivers() {
    // The reference makes the loop write to the table itself. Earlier entries are dropped without
    // drvShutdown, so other drivers have to be registered after this call, not before it.
    for (const VgcDriver*& slot : driverTable) slot = nullptr;
    registerVgcDriver(kDeviceScreen, screenDriverOps);
    return 1;
}

void shutdownVgcDrivers() {
    // The entries stay in the table afterwards, so a second call would run the hooks again. A
    // descriptor registered under two kinds has its hook called twice.
    for (const VgcDriver* driver : driverTable)
        if (driver && driver->drvShutdown) driver->drvShutdown();
    freeFontMetricCache();
}

namespace {
// Lets the wrappers below accept a null context: it gives a null driver, which they treat like an
// empty slot.
const VgcDriver* driverOf(const Vgc* vgc) { return vgc ? vgc->driver : nullptr; }
} // namespace

// A 0 can mean no context, no driver, an empty slot or the driver's own 0; the caller cannot tell
// them apart.
int16_t clipDriverPath(Vgc* vgc, int32_t n, const uint8_t* types, const Point* points) {
    const VgcDriver* d = driverOf(vgc);
    return d && d->drvClipPath ? d->drvClipPath(vgc, n, types, points) : 0;
}

int16_t fillDriverPath(Vgc* vgc, int32_t n, const uint8_t* types, const Point* points) {
    const VgcDriver* d = driverOf(vgc);
    return d && d->drvFillPath ? d->drvFillPath(vgc, n, types, points) : 0;
}

int16_t strokeDriverPath(Vgc* vgc, int32_t n, const uint8_t* types, const Point* points) {
    const VgcDriver* d = driverOf(vgc);
    return d && d->drvStrokePath ? d->drvStrokePath(vgc, n, types, points) : 0;
}

int16_t strokeDriverPolyline(Vgc* vgc, int32_t n, const Point* points) {
    const VgcDriver* d = driverOf(vgc);
    return d && d->drvPolyline ? d->drvPolyline(vgc, n, points) : 0;
}

int16_t fillDriverPolygon(Vgc* vgc, int32_t n, const uint8_t* types, const Point* points) {
    const VgcDriver* d = driverOf(vgc);
    return d && d->drvPolygon ? d->drvPolygon(vgc, n, types, points) : 0;
}

int16_t fillDriverBox(Vgc* vgc, Point corner0, Point corner1) {
    const VgcDriver* d = driverOf(vgc);
    return d && d->drvBox ? d->drvBox(vgc, corner0, corner1) : 0;
}

// Nothing here looks at capRotatedArcs, so the rotation reaches the driver whatever its flags say.
int16_t drawDriverArc(Vgc* vgc, int16_t filled, Point centre, int32_t rx, int32_t ry, int16_t start, int16_t end,
                      int16_t rotation) {
    const VgcDriver* d = driverOf(vgc);
    return d && d->drvArc ? d->drvArc(vgc, filled, centre, rx, ry, start, end, rotation) : 0;
}

int16_t drawDriverText(Vgc* vgc, int32_t x, int32_t y, const char* text) {
    const VgcDriver* d = driverOf(vgc);
    return d && d->drvText ? d->drvText(vgc, x, y, text) : 0;
}

int16_t drawDriverTextPositioned(Vgc* vgc, int32_t x, int32_t y, int32_t n, const char* chars,
                                 const int32_t* advances) {
    const VgcDriver* d = driverOf(vgc);
    return d && d->drvTextPositioned ? d->drvTextPositioned(vgc, x, y, n, chars, advances) : 0;
}

int16_t drawDriverImage(Vgc* vgc, const Rect* rect, const PixelImage* image, int16_t rotation) {
    const VgcDriver* d = driverOf(vgc);
    return d && d->drvImage ? d->drvImage(vgc, rect, image, rotation) : 0;
}

void drawDriverHandles(Vgc* vgc, int32_t n, const Point* points, int16_t filled) {
    const VgcDriver* d = driverOf(vgc);
    if (d && d->drvHandles) d->drvHandles(vgc, n, points, filled);
}

void drawDriverPixels(Vgc* vgc, int32_t n, const Point* points) {
    const VgcDriver* d = driverOf(vgc);
    if (d && d->drvPixels) d->drvPixels(vgc, n, points);
}

// Finds the driver by kind in the table, so it needs no open context; queryVgcValue goes through
// the context's own driver instead.
intptr_t queryDriverValue(DeviceKind kind, int16_t code) {
    const VgcDriver* d = findVgcDriver(kind);
    return d && d->drvQueryKind ? d->drvQueryKind(code) : 0;
}

int16_t setDriverValue(DeviceKind kind, int16_t code, int32_t value) {
    const VgcDriver* d = findVgcDriver(kind);
    return d && d->drvSetKind ? d->drvSetKind(code, value) : 0;
}

intptr_t queryVgcValue(Vgc* vgc, int16_t code) {
    const VgcDriver* d = driverOf(vgc);
    return d && d->drvQuery ? d->drvQuery(vgc, code) : 0;
}

int16_t setVgcValue(Vgc* vgc, int16_t code, int32_t value) {
    const VgcDriver* d = driverOf(vgc);
    return d && d->drvSet ? d->drvSet(vgc, code, value) : 0;
}

// The parameter holds a plain value or an address, depending on the code: kEscapeReadBits, for
// one, gets the address of a BitmapBits to fill.
int16_t sendVgcEscape(Vgc* vgc, int32_t code, intptr_t parameter) {
    const VgcDriver* d = driverOf(vgc);
    return d && d->drvEscape ? d->drvEscape(vgc, code, parameter) : 0;
}

void defineVgcFont(Vgc* vgc, int16_t fontId, const char* faceName) {
    const VgcDriver* d = driverOf(vgc);
    if (d && d->drvDefineFont) d->drvDefineFont(vgc, fontId, faceName);
}

void defineVgcColor(Vgc* vgc, int16_t index, int16_t red, int16_t green, int16_t blue) {
    const VgcDriver* d = driverOf(vgc);
    if (d && d->drvDefineColor) d->drvDefineColor(vgc, index, red, green, blue);
}

// The last argument is called e because d names the driver here; it goes to the slot's parameter
// d.
void tagVgcObject(Vgc* vgc, int16_t a, int16_t b, int16_t c, int16_t e) {
    const VgcDriver* d = driverOf(vgc);
    if (d && d->drvTagObject) d->drvTagObject(vgc, a, b, c, e);
}

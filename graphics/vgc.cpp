// Opening and closing graphics contexts, and the context calls that go to the
// driver through codes: curve steps, gradient bands, groups, bounds, abort.
#include "graphics/vgc.h"

#include "framework/base/memory.h"
#include "framework/base/alert.h"
#include "graphics/fontcache.h"
#include "graphics/fontman.h"
#include "graphics/vgcdriver.h"
#include "resources/stringids.h"

// Global: the program's one screen context that others measure text with.
Vgc* defaultScreenVgc = nullptr;

namespace {

// Tested as a bit, so other flags may be set beside it: 5 also selects the default context.
constexpr int16_t kFlagDefaultScreen = 4;

// Runs before drvOpen, so the driver starts from these values and can change them. The 80 units
// per inch are provisional, as openVgc replaces them with the device resolution.
void setOpeningDefaults(Vgc* vgc, DeviceKind kind) {
    vgc->pageOrigin = {0, 0};
    vgc->unitsPerInch[0] = 80;
    vgc->unitsPerInch[1] = 80;
    for (int i = 0; i < 6; ++i) vgc->userMatrix[i] = kIdentityMatrix[i];
    // -1 marks an empty stack, for which updateVgcTransform takes the identity matrix.
    vgc->matrixTop = -1;
    vgc->roundCoordinates = 0;
    vgc->noClip = 0;
    vgc->driverState = nullptr;
    vgc->driver = nullptr;
    vgc->kind = kind;
    vgc->drawMode = 1;
    vgc->line = kDefaultLineAttr;
    vgc->fill = kDefaultFillAttr;
    vgc->text = kDefaultTextAttr;
    vgc->fonts = &fontTable;
    vgc->ownerWindow = nullptr;
    vgc->boundsRect = {0, 0, -1, -1};
    vgc->boundsChanged = 1;
    vgc->clipActive = 0;
    vgc->clipChanged = 1;
    vgc->abort = 0;
}

// The screen-only steps of opening: default context, small label font and
// the font metric cache. 0 when the cache cannot be had.
int16_t finishScreenOpen(Vgc* vgc, int16_t flags) {
    if (flags & kFlagDefaultScreen) defaultScreenVgc = vgc;
    // A negative id means the label font has not been looked up yet; once an id is found, later
    // screen openings reuse it.
    if (smallTextAttr.fontId < 0) smallTextAttr.fontId = getFontIdByName(0, 4, "*", 0, 1);
    // The cache is shared by the screen contexts: the first opening allocates it for the font
    // count of that moment, and later ones find it present.
    if (fontMetricCache) return 1;
    return allocFontMetricCache(fontTable.count);
}

int16_t closeThroughDriver(Vgc* vgc) {
    const VgcDriver* d = vgc->driver;
    return d && d->drvClose ? d->drvClose(vgc) : 1;
}

} // namespace

Vgc* openVgc(DeviceKind kind, int16_t flags, void* target, void* parameter) {
    const VgcDriver* driver = findVgcDriver(kind);
    if (!driver || !driver->drvOpen) return nullptr;
    auto* vgc = static_cast<Vgc*>(allocMem(sizeof(Vgc)));
    if (!vgc) {
        alertMessage(ids::framework::outOfMemory);
        return nullptr;
    }
    setOpeningDefaults(vgc, kind);
    // On failure the record is freed without a call to drvClose, so a driver returning 0 must
    // already have released what it took.
    if (!driver->drvOpen(vgc, flags, target, parameter)) {
        freeMem(vgc);
        return nullptr;
    }
    if (!vgc->driver) vgc->driver = driver; // every drawing call reads it
    // With units per inch equal to the resolution, the page scale becomes 1: at 600 dots per inch
    // 600 / 600 = 1, where the provisional 80 would give 7.5. The transform has to be computed
    // after both values are set.
    vgc->unitsPerInch[0] = static_cast<int16_t>(queryVgcValue(vgc, kQueryResolutionX));
    vgc->unitsPerInch[1] = static_cast<int16_t>(queryVgcValue(vgc, kQueryResolutionY));
    updateVgcTransform(vgc);
    if (kind == kDeviceScreen && !finishScreenOpen(vgc, flags)) {
        closeThroughDriver(vgc);
        // finishScreenOpen sets the global before it tries the cache, so it must be cleared here
        // or it would point to freed memory.
        if (defaultScreenVgc == vgc) defaultScreenVgc = nullptr;
        freeMem(vgc);
        alertMessage(ids::framework::outOfMemory);
        return nullptr;
    }
    return vgc;
}

int16_t closeVgc(Vgc* vgc) {
    if (!vgc) return 1;
    // The driver closes first because it still needs the record and its driverState; the record is
    // freed last.
    const int16_t result = closeThroughDriver(vgc);
    if (defaultScreenVgc == vgc) defaultScreenVgc = nullptr;
    freeMem(vgc);
    return result;
}

int16_t getCurveSteps(Vgc* vgc) {
    const auto steps = static_cast<int16_t>(queryVgcValue(vgc, kQueryCurveSteps));
    // A driver answer of 0 means no preference here and gives 100 steps.
    return steps ? steps : 100;
}

int16_t getGradientBands(Vgc* vgc) {
    const auto bands = static_cast<int16_t>(queryVgcValue(vgc, kQueryGradientBands));
    return bands ? bands : 100;
}

void beginVgcGroup(Vgc* vgc) { sendVgcEscape(vgc, kEscapeBeginGroup, 0); }

void endVgcGroup(Vgc* vgc) { sendVgcEscape(vgc, kEscapeEndGroup, 0); }

void setVgcGroupId(Vgc* vgc, int16_t group) {
    // Group 0 stands for no group and sends nothing to the driver.
    if (group != 0) sendVgcEscape(vgc, kEscapeGroupId, group);
}

void setVgcAbort(Vgc* vgc, int16_t flag) { vgc->abort = flag; }

// The corners are mapped one by one and not sorted again: under a half turn (1, 2) and (3, 4)
// become (-1, -2) and (-3, -4), so x0 ends up greater than x1. The page rectangle keeps its width
// and height unswapped.
void setVgcBounds(Vgc* vgc, const DocumentBounds* bounds) {
    DocumentBounds device = *bounds;
    const VgcTransform& t = vgc->toDevice;
    t.point(&t, bounds->x0, bounds->y0, &device.x0, &device.y0);
    t.point(&t, bounds->x1, bounds->y1, &device.x1, &device.y1);
    t.rect(&t, &bounds->page, &device.page);
    // The driver receives the address of a local copy, valid only during this call, so it must
    // copy whatever it wants to keep.
    sendVgcEscape(vgc, kEscapeDocumentBounds, reinterpret_cast<intptr_t>(&device));
}

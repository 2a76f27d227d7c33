// The screen driver (kind 0): contexts on presentation spaces, drawing
// bounds and clip regions kept per context, the screen resolution and
// drawing quality, and the font table built at the first open.
#include <algorithm>

#include "framework/windows/canvas.h"
#include "framework/base/memory.h"
#include "framework/windows/window.h"
#include "framework/base/alert.h"
#include "graphics/drivers/drivers.h"
#include "graphics/drivers/renderer.h"
#include "graphics/fontman.h"
#include "graphics/vgc.h"
#include "platform/gpi/path.h"
#include "platform/gpi/ps.h"
#include "platform/win/paint.h"
#include "platform/win/sysvalues.h"
#include "platform/win/window.h"
#include "resources/stringids.h"

namespace {

// Every state of the screen driver; created at the first open.
// Global: the screen is one device for the program: its driver keeps the states
// of its contexts, its resolution and drawing quality.
DynArray screenStates = {nullptr, sizeof(RendererState*), 0, 0, 8};
bool screenOpenedOnce = false;
int16_t screenResolution = 80;
int16_t drawingQuality = 2;

RendererState* stateOfScreenDriver(Vgc* vgc) { return static_cast<RendererState*>(vgc->driverState); }

void removeState(RendererState* s) {
    for (int32_t i = 0; i < screenStates.count; ++i)
        if (*static_cast<RendererState**>(getArrayItem(&screenStates, i)) == s) {
            deleteArrayItem(&screenStates, i);
            return;
        }
}

void refreshWindowSpace(Vgc* vgc, RendererState* s);
bool windowMoved(Vgc* vgc, RendererState* s);

// The clip polygon of the context as a region of the space, no larger than
// the area the space can draw into and the drawing bounds (when given).
gpi::Region polygonRegion(Vgc* vgc, const gpi::Bounds* bounds) {
    gpi::Path p;
    gpi::moveTo(p, vgc->clipPolygon[0].x, vgc->clipPolygon[0].y);
    for (int i = 1; i < 5; ++i) gpi::lineTo(p, vgc->clipPolygon[i].x, vgc->clipPolygon[i].y);
    gpi::closeFigure(p);
    gpi::Bounds limit = gpi::presSpaceLimit(stateOfScreenDriver(vgc)->ps).extents();
    if (bounds) limit = gpi::intersectBounds(limit, *bounds);
    return gpi::regionFromPath(p, gpi::FillRule::alternate, limit);
}

// Gives the space this context's bounds and clip before it draws.
void applyBoundsAndClip(Vgc* vgc) {
    RendererState* s = stateOfScreenDriver(vgc);
    if (s->ownedSpace && vgc->ownerWindow &&
        (s->layoutGeneration != win::windowLayoutGeneration() || windowMoved(vgc, s)))
        refreshWindowSpace(vgc, s);
    if (s->clipOwner == vgc && !vgc->boundsChanged && !vgc->clipChanged) return;
    const bool hasBounds = vgc->boundsRect.w >= 0 && vgc->boundsRect.h >= 0;
    const bool hasClip = vgc->clipActive != 0;
    if (hasBounds || hasClip) {
        const Rect& b = vgc->boundsRect;
        const gpi::Bounds bounds{b.x, b.y, b.x + b.w, b.y + b.h};
        gpi::Region region;
        if (hasClip && vgc->clipIsRect) {
            const Rect& c = vgc->clipRect;
            gpi::Bounds clip{c.x, c.y, c.x + c.w, c.y + c.h};
            region = gpi::Region(hasBounds ? gpi::intersectBounds(bounds, clip) : clip);
        } else if (hasClip) {
            region = polygonRegion(vgc, hasBounds ? &bounds : nullptr);
        } else {
            region = gpi::Region(bounds);
        }
        gpi::setClip(s->ps, region);
    }
    s->clipOwner = vgc;
    vgc->boundsChanged = 0;
    vgc->clipChanged = 0;
}

int16_t screenClose(Vgc* vgc);

RendererState* findState(uintptr_t space) {
    for (int32_t i = 0; i < screenStates.count; ++i) {
        auto* s = *static_cast<RendererState**>(getArrayItem(&screenStates, i));
        if (s->presentationSpace == space) return s;
    }
    return nullptr;
}

// A new state on a presentation space, listed in screenStates; null after
// reporting lack of memory.
RendererState* newState(gpi::PresSpace* ps) {
    auto* s = static_cast<RendererState*>(allocMem(sizeof(RendererState)));
    if (!s) {
        alertMessage(ids::framework::outOfMemory);
        return nullptr;
    }
    initRendererState(s, ps, nullptr, 1, 15);
    s->refCount = 1;
    s->prepare = applyBoundsAndClip;
    if (!appendArrayItem(&screenStates, &s)) {
        freeRendererState(s);
        freeMem(s);
        alertMessage(ids::framework::outOfMemory);
        return nullptr;
    }
    return s;
}

void dropWindowContext(QplWindow* w, Vgc* vgc) {
    for (int32_t i = 0; i < w->contexts.count; ++i)
        if (getArrayPtr(&w->contexts, i) == vgc) {
            deleteArrayItem(&w->contexts, i);
            return;
        }
}

// The state of a window's presentation space: shared by every context of
// the window, made with the first one. Null after reporting a failure.
RendererState* windowState(Vgc* vgc, QplWindow* w) {
    Vgc* self = vgc;
    if (!insertArrayItem(&w->contexts, 0, &self)) {
        alertMessage(ids::framework::outOfMemory);
        return nullptr;
    }
    vgc->ownerWindow = w;
    if (w->ps) {
        RendererState* s = findState(reinterpret_cast<uintptr_t>(w->ps));
        if (s) ++s->refCount;
        return s;
    }
    gpi::PresSpace* ps = win::getPresSpace(w->clientHwnd);
    RendererState* s = ps ? newState(ps) : nullptr;
    if (!s) {
        if (ps)
            win::releasePresSpace(ps);
        else
            showPlainMessage(ids::framework::systemFailed);
        dropWindowContext(w, vgc);
        vgc->ownerWindow = nullptr;
        return nullptr;
    }
    s->ownedSpace = 1;
    s->layoutGeneration = win::windowLayoutGeneration();
    s->width = w->client.w;
    setRendererHeight(s, w->client.h);
    w->ps = ps;
    return s;
}

// Gives a window's state a fresh presentation space where the window now
// shows (after a move or a size change).
void refreshWindowSpace(Vgc* vgc, RendererState* s) {
    QplWindow* w = vgc->ownerWindow;
    gpi::PresSpace* fresh = win::getPresSpace(w->clientHwnd);
    if (!fresh) return;
    win::releasePresSpace(s->ps);
    s->ps = fresh;
    s->layoutGeneration = win::windowLayoutGeneration();
    s->presentationSpace = reinterpret_cast<uintptr_t>(fresh);
    w->ps = fresh;
    vgc->device = s->presentationSpace;
    invalidateRendererCaches(s);
    s->clipOwner = nullptr;
}

// True when the window's client no longer starts where its space does.
bool windowMoved(Vgc* vgc, RendererState* s) {
    gpi::Point origin[1] = {{0, 0}};
    if (!win::mapWindowPoints(vgc->ownerWindow->clientHwnd, 0, origin)) return false;
    return !(origin[0] == gpi::presSpaceOrigin(s->ps));
}

// The window library's call on every size change: the new height, and a
// fresh presentation space where the window now shows.
void contextHeightChanged(void* context, int32_t height) {
    auto* vgc = static_cast<Vgc*>(context);
    RendererState* s = stateOfScreenDriver(vgc);
    if (!s) return;
    if (s->ownedSpace && vgc->ownerWindow) {
        refreshWindowSpace(vgc, s);
        s->width = vgc->ownerWindow->client.w;
    }
    setVgcValue(vgc, 4, height);
    updateVgcTransform(vgc);
}

constexpr CanvasOps kScreenCanvasOps{
    .tellContextHeight = contextHeightChanged,
};

int16_t screenOpen(Vgc* vgc, int16_t flags, void* target, void*) {
    if (!target) {
        showPlainMessage(ids::framework::systemFailed);
        return 0;
    }
    RendererState* s = (flags & kScreenOnPresSpace) ? newState(static_cast<gpi::PresSpace*>(target))
                                                    : windowState(vgc, static_cast<QplWindow*>(target));
    if (!s) return 0;
    gpi::PresSpace* ps = s->ps;
    vgc->device = reinterpret_cast<uintptr_t>(ps);
    vgc->driverState = s;
    vgc->driver = &kScreenDriver;
    vgc->boundsRect = {0, 0, -1, -1};
    if (!screenOpenedOnce) {
        if (fontTable.count == 0 && !buildFontTable(&fontTable)) {
            screenClose(vgc);
            return 0;
        }
        screenOpenedOnce = true;
    }
    vgc->fonts = &fontTable;
    return 1;
}

int16_t screenClose(Vgc* vgc) {
    RendererState* s = stateOfScreenDriver(vgc);
    if (!s) return 1;
    s->clipOwner = nullptr;
    QplWindow* w = vgc->ownerWindow;
    if (--s->refCount <= 0) {
        removeState(s);
        // A space the driver made for a window goes with its last context; a
        // caller's space stays the caller's.
        if (s->ownedSpace) {
            win::releasePresSpace(s->ps);
            if (w) w->ps = nullptr;
        }
        freeRendererState(s);
        freeMem(s);
    }
    if (w) dropWindowContext(w, vgc);
    vgc->ownerWindow = nullptr;
    vgc->driverState = nullptr;
    return 1;
}

void screenShutdown() {
    freeArray(&fontTable);
    freeArray(&screenStates);
    screenOpenedOnce = false;
}

intptr_t screenQueryKind(int16_t code) {
    switch (code) {
        case 0: return 23;
        case 3: return win::querySysValue(win::SysValue::screenHeight);
        case 4: return win::querySysValue(win::SysValue::screenWidth);
        case 5:
        case 6: return screenResolution;
        default: return 0;
    }
}

int16_t screenSetKind(int16_t code, int32_t value) {
    if (code == 2) screenResolution = static_cast<int16_t>(std::clamp(value, 40, 200));
    if (code == 17) drawingQuality = static_cast<int16_t>(value);
    return 1;
}

intptr_t screenQuery(Vgc* vgc, int16_t code) {
    RendererState* s = stateOfScreenDriver(vgc);
    switch (code) {
        case 1: return 24;
        case 5:
        case 6: return screenResolution;
        case 8: return drawingQuality == 2 ? 100 : drawingQuality == 1 ? 80 : 50;
        case 9: return drawingQuality == 2 ? 100 : drawingQuality == 1 ? 70 : 40;
        default: return queryRendererValue(s, code);
    }
}

int16_t screenSet(Vgc* vgc, int16_t code, int32_t value) {
    RendererState* s = stateOfScreenDriver(vgc);
    switch (code) {
        case 2: screenResolution = static_cast<int16_t>(std::clamp(value, 40, 160)); break;
        case 3: s->width = value; break;
        case 4: setRendererHeight(s, value); break;
        default: return 0;
    }
    return 1;
}

// The clip rectangle of a clip polygon that runs along the axes (either way round).
bool polygonRect(const Point* p, Rect* out) {
    for (int i = 0; i < 4; ++i)
        if (p[i].x != p[i + 1].x && p[i].y != p[i + 1].y) return false;
    if (!(p[0] == p[4])) return false;
    int32_t x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, p[i].x), x1 = std::max(x1, p[i].x);
        y0 = std::min(y0, p[i].y), y1 = std::max(y1, p[i].y);
    }
    *out = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    return true;
}

int16_t screenEscape(Vgc* vgc, int32_t code, intptr_t parameter) {
    if (code == 0) {
        const auto* r = reinterpret_cast<const Rect*>(parameter);
        vgc->boundsRect = {r->x, r->y - r->h + 1, r->w, r->h};
        vgc->boundsChanged = 1;
        return 1;
    }
    if (code == 11) {
        vgc->clipActive = static_cast<int16_t>(parameter);
        vgc->clipChanged = 1;
        if (vgc->clipActive) vgc->clipIsRect = polygonRect(vgc->clipPolygon, &vgc->clipRect) ? 1 : 0;
        return 1;
    }
    return 0;
}

} // namespace

void installScreenDriver() {
    setScreenVgcDriver(&kScreenDriver);
    setCanvasOps(&kScreenCanvasOps);
}

// Every drawing slot of the renderer; each first gives the presentation space
// this context's bounds and clip (the state's prepare step). Arcs become paths.
constinit const VgcDriver kScreenDriver = addRendererSlots({
    .capBase = 1,
    .capLineWidth = 1,
    .capWideLines = 1,
    .drvOpen = screenOpen,
    .drvClose = screenClose,
    .drvShutdown = screenShutdown,
    .drvTextPositioned = drawRendererTextPositioned,
    .drvHandles = drawRendererHandles,
    .drvPixels = drawRendererPixels,
    .drvQueryKind = screenQueryKind,
    .drvSetKind = screenSetKind,
    .drvQuery = screenQuery,
    .drvSet = screenSet,
    .drvEscape = screenEscape,
});

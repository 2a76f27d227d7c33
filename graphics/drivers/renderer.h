// The GPI renderer: the drawing operations that the screen, OS/2 metafile
// and memory bitmap drivers share. Each presentation space has a
// RendererState that caches the attributes last sent to the engine and binds
// font ids to logical font slots.
#pragma once
#include <cstdint>

#include "framework/base/colour.h"
#include "framework/base/dynarray.h"
#include "framework/base/rect.h"
#include "graphics/point.h"
#include "graphics/vgcdriver.h"

struct PixelImage;

namespace gpi {
struct PresSpace;
struct Metafile;
} // namespace gpi

// One per presentation space. Created by the driver that opens the space and
// freed with it (freeRendererState); owns `fontSlots`, not its target. A
// driver whose state holds more keeps this record as its first member, so
// that the context's driverState is also its RendererState.
struct RendererState {
    int16_t mixCache; // drawMode last applied, -1 when none yet
    ColourRecord fillColour;
    int16_t fillValid;
    ColourRecord lineColour;
    int16_t lineWidth;
    int16_t lineEnd;
    int16_t lineJoin;
    uint16_t lineMask;
    int16_t lineStyle;
    int16_t lineValid;
    ColourRecord textColour;
    int16_t textFont;
    int32_t textAngle;
    int32_t textSize;
    int16_t textValid;
    int16_t codePage;
    int16_t reuseFontIds; // 1: slots are reused round-robin; 0: running out is an error
    int16_t topFontSlot;
    int16_t fontCounter;
    DynArray fontSlots; // int16 font id bound to logical font slot + 1
    uintptr_t presentationSpace;
    int16_t refCount;
    Vgc* clipOwner;
    int32_t width;
    int32_t height;
    double matrix[6];
    // The engine objects behind the space: pixels, or recorded orders.
    gpi::PresSpace* ps;
    gpi::Metafile* metafile;
    int16_t textFontInForce;   // the font id whose font text is drawn with
    int16_t ownedSpace;        // 1: the driver made `ps` for a window and releases it
    uint64_t layoutGeneration; // the window layout `ps` was made under (owned spaces)
    // The driver's own step before each primitive (the screen's bounds and
    // clip); null for none.
    void (*prepare)(Vgc* vgc);
};

// The device colour 0xRRGGBB of a colour, each component limited to 0..255.
uint32_t toDeviceColour(const ColourRecord& c);

// Sets up a state on a target (caches invalid); `topSlot` 15 or 253.
void initRendererState(RendererState* s, gpi::PresSpace* ps, gpi::Metafile* metafile, int16_t reuse, int16_t topSlot);
void freeRendererState(RendererState* s);
// Sets the height (and the matrix {1, 0, 0, -1, 0, height - 1}).
void setRendererHeight(RendererState* s, int32_t height);
// Forgets every cached attribute, so that the next primitive sends them all.
void invalidateRendererCaches(RendererState* s);

int16_t gpiPolyline(Vgc* vgc, RendererState* s, int32_t n, const Point* points);
int16_t gpiPolygon(Vgc* vgc, RendererState* s, int32_t n, const Point* points);
int16_t gpiPath(Vgc* vgc, RendererState* s, int32_t n, const uint8_t* types, const Point* points, int16_t fill);
int16_t gpiBox(Vgc* vgc, RendererState* s, Point corner0, Point corner1);
int16_t gpiText(Vgc* vgc, RendererState* s, int32_t x, int32_t y, const char* text);
int16_t gpiTextPositioned(Vgc* vgc, RendererState* s, int32_t x, int32_t y, int32_t n, const char* chars,
                          const int32_t* advances);
// 0, -1 when memory fails, -1000 when the image cannot be made a bitmap.
int16_t gpiImage(Vgc* vgc, RendererState* s, const Rect* rect, const PixelImage* image);
int16_t gpiClipPath(Vgc* vgc, RendererState* s, int32_t n, const uint8_t* types, const Point* points);
void gpiHandles(Vgc* vgc, RendererState* s, int32_t n, const Point* points, int16_t filled);
void gpiPixels(Vgc* vgc, RendererState* s, int32_t n, const Point* points);

// The renderer as driver slots, shared by every GPI driver's table. Each
// takes the context's RendererState, draws nothing (0) once the state has
// lost its target (a metafile or bitmap handed to the caller), runs the
// state's `prepare` step and calls the renderer operation above.
int16_t clipRendererPath(Vgc* vgc, int32_t n, const uint8_t* types, const Point* points);
int16_t fillRendererPath(Vgc* vgc, int32_t n, const uint8_t* types, const Point* points);
int16_t strokeRendererPath(Vgc* vgc, int32_t n, const uint8_t* types, const Point* points);
int16_t strokeRendererPolyline(Vgc* vgc, int32_t n, const Point* points);
int16_t fillRendererPolygon(Vgc* vgc, int32_t n, const uint8_t* types, const Point* points);
int16_t fillRendererBox(Vgc* vgc, Point corner0, Point corner1);
int16_t drawRendererText(Vgc* vgc, int32_t x, int32_t y, const char* text);
int16_t drawRendererTextPositioned(Vgc* vgc, int32_t x, int32_t y, int32_t n, const char* chars,
                                   const int32_t* advances);
int16_t drawRendererImage(Vgc* vgc, const Rect* rect, const PixelImage* image, int16_t rotation);
void drawRendererHandles(Vgc* vgc, int32_t n, const Point* points, int16_t filled);
void drawRendererPixels(Vgc* vgc, int32_t n, const Point* points);

// A driver's table with the drawing slots that every GPI driver has (clip,
// fill and stroke paths, polylines, polygons, boxes, text and images) added
// to the entries that are the driver's own.
constexpr VgcDriver addRendererSlots(VgcDriver own) {
    own.drvClipPath = clipRendererPath;
    own.drvFillPath = fillRendererPath;
    own.drvStrokePath = strokeRendererPath;
    own.drvPolyline = strokeRendererPolyline;
    own.drvPolygon = fillRendererPolygon;
    own.drvBox = fillRendererBox;
    own.drvText = drawRendererText;
    own.drvImage = drawRendererImage;
    return own;
}

// The context values every GPI driver answers alike: 3 width, 4 height,
// 7 the matrix, 18, 19 and 22 -> 1; 0 for every other code.
intptr_t queryRendererValue(const RendererState* s, int16_t code);

// The output driver descriptor, the driver table and the wrappers through
// which the drawing code calls a driver's slots.
#pragma once
#include <cstdint>

#include "framework/base/rect.h"
#include "graphics/point.h"
#include "graphics/vgc.h"

struct PixelImage;

// One output driver: capability flags, then its operations. Each driver fills
// one const instance; a null slot means the device lacks the operation and the
// wrapper below answers the default or the drawing code works in software.
struct VgcDriver {
    int16_t capBase;        // 1 in every driver
    int16_t capLineWidth;   // widest line (device units) stroked natively
    int16_t capWideLines;   // wide solid lines drawn by the driver
    int16_t capWideDashed;  // wide dashed lines drawn by the driver
    int16_t capRoundEnds;   // end or join kind 1 drawn by the driver
    int16_t capPatternFill; // fill kind 4 drawn by the driver
    int16_t capHatchFill;   // fill kind 3 drawn by the driver
    int16_t capRotatedArcs; // arcs and pies at any rotation
    int16_t capPostScript;
    int16_t capSpare;

    // Must set the context's device, driverState and driver; non-zero on success.
    int16_t (*drvOpen)(Vgc* vgc, int16_t flags, void* target, void* parameter);
    int16_t (*drvClose)(Vgc* vgc);
    void (*drvRegister)();
    void (*drvShutdown)();
    void (*drvDefineColor)(Vgc* vgc, int16_t index, int16_t red, int16_t green, int16_t blue);
    void (*drvTagObject)(Vgc* vgc, int16_t a, int16_t b, int16_t c, int16_t d);
    void (*drvDefineFont)(Vgc* vgc, int16_t fontId, const char* faceName);
    int16_t (*drvClipPath)(Vgc* vgc, int32_t n, const uint8_t* types, const Point* points);
    int16_t (*drvFillPath)(Vgc* vgc, int32_t n, const uint8_t* types, const Point* points);
    int16_t (*drvStrokePath)(Vgc* vgc, int32_t n, const uint8_t* types, const Point* points);
    int16_t (*drvPolyline)(Vgc* vgc, int32_t n, const Point* points);
    int16_t (*drvPolygon)(Vgc* vgc, int32_t n, const uint8_t* types, const Point* points);
    int16_t (*drvBox)(Vgc* vgc, Point corner0, Point corner1);
    int16_t (*drvArc)(Vgc* vgc, int16_t filled, Point centre, int32_t rx, int32_t ry, int16_t start, int16_t end,
                      int16_t rotation);
    int16_t (*drvText)(Vgc* vgc, int32_t x, int32_t y, const char* text);
    int16_t (*drvTextPositioned)(Vgc* vgc, int32_t x, int32_t y, int32_t n, const char* chars, const int32_t* advances);
    int16_t (*drvImage)(Vgc* vgc, const Rect* rect, const PixelImage* image, int16_t rotation);
    void (*drvHandles)(Vgc* vgc, int32_t n, const Point* points, int16_t filled);
    void (*drvPixels)(Vgc* vgc, int32_t n, const Point* points);
    intptr_t (*drvQueryKind)(int16_t code);
    int16_t (*drvSetKind)(int16_t code, int32_t value);
    intptr_t (*drvQuery)(Vgc* vgc, int16_t code);
    int16_t (*drvSet)(Vgc* vgc, int16_t code, int32_t value);
    int16_t (*drvEscape)(Vgc* vgc, int32_t code, intptr_t parameter);
};

// The registry: one descriptor pointer per device kind; null means no driver.
extern const VgcDriver* driverTable[kDriverSlots];

// Stores the descriptor for the kind (0..10) and calls its drvRegister.
void registerVgcDriver(DeviceKind kind, const VgcDriver* driver);
// Hands over the screen driver, which is built above this library on the
// window system; initVgcDrivers registers it as kind 0. Until it is set,
// kind 0 has no driver and opening it fails.
void setScreenVgcDriver(const VgcDriver* driver);
// Clears the table and registers the screen driver as kind 0; 1.
int16_t initVgcDrivers();
// Calls drvShutdown of every registered kind and frees the font metric cache.
void shutdownVgcDrivers();
// The driver registered for a kind, or null (also for a kind out of range).
const VgcDriver* findVgcDriver(DeviceKind kind);

// Slot wrappers: each answers 0 (or does nothing) when the slot is empty.
int16_t clipDriverPath(Vgc* vgc, int32_t n, const uint8_t* types, const Point* points);
int16_t fillDriverPath(Vgc* vgc, int32_t n, const uint8_t* types, const Point* points);
int16_t strokeDriverPath(Vgc* vgc, int32_t n, const uint8_t* types, const Point* points);
int16_t strokeDriverPolyline(Vgc* vgc, int32_t n, const Point* points);
int16_t fillDriverPolygon(Vgc* vgc, int32_t n, const uint8_t* types, const Point* points);
int16_t fillDriverBox(Vgc* vgc, Point corner0, Point corner1);
int16_t drawDriverArc(Vgc* vgc, int16_t filled, Point centre, int32_t rx, int32_t ry, int16_t start, int16_t end,
                      int16_t rotation);
int16_t drawDriverText(Vgc* vgc, int32_t x, int32_t y, const char* text);
int16_t drawDriverTextPositioned(Vgc* vgc, int32_t x, int32_t y, int32_t n, const char* chars, const int32_t* advances);
int16_t drawDriverImage(Vgc* vgc, const Rect* rect, const PixelImage* image, int16_t rotation);
void drawDriverHandles(Vgc* vgc, int32_t n, const Point* points, int16_t filled);
void drawDriverPixels(Vgc* vgc, int32_t n, const Point* points);

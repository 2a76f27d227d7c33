// The drivers on the graphics engine: the screen (kind 0), the OS/2 metafile
// (kind 7) and the memory bitmap (kind 8), and what their callers pass them.
#pragma once
#include <cstdint>

#include "framework/base/dynarray.h"
#include "graphics/vgcdriver.h"

extern const VgcDriver kScreenDriver;
extern const VgcDriver kOs2MetafileDriver;
extern const VgcDriver kMemoryBitmapDriver;

// Makes the screen driver the one that initVgcDrivers registers as kind 0.
void installScreenDriver();
// Registers kinds 7 and 8 and the printer, kind 2 (after initVgcDrivers).
void registerGpiDrivers();

// Flags of a screen open: the target is a presentation space of the caller
// (a gpi::PresSpace) rather than a window record.
inline constexpr int16_t kScreenOnPresSpace = 2;

// Fills the font table from the installed outline fonts, sorted by face name
// and within a family by slant and weight; 0 when there are none (or memory
// runs out, reported).
int16_t buildFontTable(DynArray* table);

// The open parameter of the OS/2 metafile: the drawing's size in twips.
struct MetafileSize {
    int32_t width;
    int32_t height;
};

// The open parameter of the memory bitmap.
struct BitmapDescription {
    int16_t bitsPerPixel; // 1, 4, 8 or 24
    int16_t resolutionX;  // dots per inch
    int16_t resolutionY;
    int32_t width;
    int32_t height;
};

// The out record of escape 5: the bits (rows bottom-up, padded to 4 bytes)
// and, up to 8 bits per pixel, the palette (4 bytes an entry), else null.
// Both stay owned by the context until escape 6 or its close.
struct BitmapBits {
    uint8_t* bits;
    uint8_t* palette;
};

// Sizes of the blocks escape 5 makes.
inline constexpr int32_t kBitmapFileHeaderSize = 78;

struct ColourRecord;

// Copies the device rectangle with corners a0, a1 (inclusive) so that its
// corner a0 lands on b0, within the context's presentation space (ROP_SRCCOPY);
// 0 when the context is not a screen context.
int16_t copyScreenArea(Vgc* vgc, Point a0, Point a1, Point b0);
// The same from another screen context's presentation space.
int16_t copyScreenAreaFrom(Vgc* vgc, Vgc* source, Point a0, Point a1, Point b0);

// Copies a screen area to another place in the same presentation space, in
// page coordinates: points[0] and points[1] are two opposite corners of the
// target, points[2] and points[3] of the source (any two opposite corners,
// far edges included). Where the two differ in size after rounding, the
// common size is copied from the corners nearest the device origin. The
// int16 argument is not used. 0 when the context is not a screen context.
int16_t copyVgcArea(Vgc* vgc, int16_t unused, const Point points[4]);
// The same from another screen context: the target corners in the target's
// page coordinates, the source corners in the source's.
int16_t copyFromVgc(Vgc* target, Vgc* source, const Point points[4]);

// A one-bit picture: rows bottom-up, each padded to 16 bits; bit set = ink.
struct MonoBitmap {
    const uint8_t* bits;
    int16_t height;
    int16_t width;
};
// Draws the picture into the target rectangle (logical device units, corners
// through the driver matrix). Mode 2: the ink in colours[0] over what is
// there; other modes: ink in colours[0] and the rest in colours[1].
void drawMonoBitmap(Vgc* vgc, const Rect* target, int16_t mode, const MonoBitmap* bitmap,
                    const ColourRecord colours[2]);

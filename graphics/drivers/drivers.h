// The drivers on the graphics engine: the screen (kind 0), the OS/2 metafile
// (kind 7) and the memory bitmap (kind 8), and what their callers pass them.
#pragma once
#include <cstdint>

#include "framework/dynarray.h"
#include "graphics/vgcdriver.h"

extern const VgcDriver screenDriver;
extern VgcDriver os2MetafileDriver;  // writable: its open raises capLineWidth
extern const VgcDriver memoryBitmapDriver;

// Makes the screen driver the one that initVgcDrivers registers as kind 0.
void installScreenDriver();
// Registers kinds 7 and 8 (after initVgcDrivers).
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
  int16_t bitsPerPixel;  // 1, 4, 8 or 24
  int16_t resolutionX;   // dots per inch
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

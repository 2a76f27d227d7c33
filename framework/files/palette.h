// The program-wide colour palette of 256 colours, its defaults, the table of
// standard colours and the palette file "QAVO.PAL". Main thread only.
#pragma once
#include <cstdint>

#include "framework/base/colourrecord.h"

constexpr int kPaletteSize = 256;
constexpr const char* kPaletteFileName = "QAVO.PAL";

// The palette: program-wide, edited in place by the colour editor. Holds the
// defaults until something loads a file.
extern ColourRecord colourPalette[kPaletteSize];

// A grey ramp in entries 0..63, then twelve blocks of tints and shades.
void initDefaultPalette();
// The 64 standard colours into `table`.
void initStandardColours(ColourRecord table[64]);

// Writes the palette to `path` by a safe save (a failed write leaves an old
// file as it was and no partial file). 1/0.
int16_t writePaletteFile(const char* path);
// Reads a palette file of version 1034 (records) or 522 (packed colours)
// into the palette. 0 for a wrong magic, another version or a short read,
// which leave the palette as it was.
int16_t readPaletteFile(const char* path);
// Defaults, then the file "QAVO.PAL" of the directory; a failed read leaves
// the defaults.
void loadPalette(const char* directory);
int16_t savePalette(const char* directory);
// The palette of the settings directory, else that of the program
// directory; the defaults when neither reads. 1 when a file was read.
int16_t loadProgramPalette();
// Saves the palette into the settings directory (created when missing). 1/0.
int16_t saveProgramPalette();
// True when the path's extension is "PAL" (any case).
bool isPaletteFile(const char* path);

// The options of the graphics export: one program-wide record that the
// settings file loads and stores, that the export dialog edits (on a copy,
// stored back when the user confirms) and that the export renderers read
// their flags from. Named apart from the table export's options.
#pragma once
#include <cstdint>

// Bits of GraphExportOptions::flags that the graphics export uses; the
// others belong to settings that are kept as they are.
namespace exportflag {
constexpr uint32_t noEpsPreview = 0x10000;      // no TIFF preview in EPS files
constexpr uint32_t embedFonts = 0x20000;        // fonts embedded in PostScript and EPS files
constexpr uint32_t alternativeDriver = 0x40000; // EPS device for PS/EPS, metafile variant for WMF
constexpr uint32_t gemVariant3 = 0x400000;      // GEM variant 3 instead of 2
constexpr uint32_t os2Bmp = 0x800000;           // BMP in the OS/2 2.0 flavour instead of Windows
constexpr uint32_t defaults = 0x10D002;
} // namespace exportflag

// Resolution limits of the bitmap exports, dots per inch.
constexpr int16_t kMinExportResolution = 35;
constexpr int16_t kMaxExportResolution = 5000;

// The record as the file keeps it (276 bytes): the settings of further
// bitmap formats, which nothing reads (bytes 0 to 11), the flags (12), the
// resolution (16), the depth code (18: 0 = 1, 1 = 4, 2 = 8, 3 = 16, 4 = 24
// bits per pixel), the extension of the chosen format (20, NUL-terminated)
// and reserved bytes, carried along unchanged.
struct GraphExportOptions {
    int16_t bitmapValues[4] = {99, 80, 80, 6};
    int32_t bitmapLimit = 1000000;
    uint32_t flags = exportflag::defaults;
    int16_t resolution = 150;
    int16_t depthCode = 4; // 24 bits: colours come out as the page shows them
    char extension[8] = "EPS";
    unsigned char reserved[248] = {};
};
static_assert(sizeof(GraphExportOptions) == 276);

// Global: the program's one set of export options, from the defaults at start
// (or QAVO.CFG) to the end of the run. Main thread only.
GraphExportOptions& graphExportOptions();

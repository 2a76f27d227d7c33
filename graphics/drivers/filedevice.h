// The file drivers of vector formats (PostScript and EPS, Illustrator EPS,
// Windows metafile, GEM metafile, HP-GL): their descriptors, the record
// their open takes, and the exports that run one page through each.
#pragma once
#include <cstdint>

#include "framework/files/streamfile.h"
#include "graphics/vgc.h"
#include "graphics/vgcdriver.h"

extern const VgcDriver kPostScriptDriver;  // kind 3
extern const VgcDriver kEpsDriver;         // kind 10
extern const VgcDriver kIllustratorDriver; // kind 6
extern const VgcDriver kWmfDriver;         // kind 5
extern const VgcDriver kWmfTextDriver;     // kind 9
extern const VgcDriver kGemDriver;         // kind 1
extern const VgcDriver kHpglDriver;        // kind 4

// The second kind of a file format: the slots of the first with an open and
// a positioned-text slot of its own (kinds 3 and 10, 5 and 9 differ only there).
constexpr VgcDriver withOwnOpen(VgcDriver slots, decltype(VgcDriver::drvOpen) open,
                                decltype(VgcDriver::drvTextPositioned) positioned) {
    slots.drvOpen = open;
    slots.drvTextPositioned = positioned;
    return slots;
}

// Registers kinds 3, 10, 6, 5, 9, 1 and 4 (after initVgcDrivers).
void registerFileDrivers();

// The open parameter of the file drivers. Borrowed for the open only; the
// driver copies what it keeps.
struct FileDeviceParams {
    const char* fileName;    // the output path (GEM: not read)
    int16_t option;          // EPS flag; GEM colour mode; metafile variant
    int16_t option2;         // Illustrator: 3 the version-3 form
    int16_t copies;          // PostScript: copies of the page
    const char* previewFile; // EPS: a TIFF put in front, or null
    int16_t embedFonts;      // PostScript: embed the Type 1 font files
    int32_t pageWidth;       // device units
    int32_t pageHeight;      // device units
    StreamFile* stream;      // GEM: the caller's open stream
    const char* title;       // PostScript, Illustrator: the file the document is
                             // known by (%%Title), when it is written elsewhere first;
                             // null: fileName
};

// Metafile variants (FileDeviceParams::option of kinds 5 and 9).
inline constexpr int16_t kWmfPlaceable = 0;
inline constexpr int16_t kWmfClipboard = 1;
inline constexpr int16_t kWmfPlain = 2;

// One page as the exports draw it: the page mapping, the fonts to declare,
// the drawing's bounds and the drawing itself. Borrowed.
struct VectorPage {
    int16_t unitsPerInch; // page units per inch
    Point origin;         // page point at the device origin
    int32_t width;        // page units
    int32_t height;
    DocumentBounds bounds;  // page units: corners of the drawing
    const int16_t* fontIds; // fonts the drawing uses (PostScript declares them)
    int32_t fontCount;
    void (*draw)(Vgc* vgc, void* user);
    void* user;
};

// Options of the PostScript export.
struct PostScriptOptions {
    int16_t eps;        // 1: EPS
    int16_t positioned; // 1: kind 10, else kind 3
    int16_t copies;
    const char* previewFile; // EPS preview (TIFF), or null
    int16_t embedFonts;
    int16_t preview; // EPS without previewFile: 1 puts a TIFF of the page (80 dpi) in front
};

// Each export opens its kind on the file, declares the fonts, sends the
// bounds escape, draws and closes; 1 when the file was written. The drivers
// report failures (and remove what they must); the GEM export reports its
// own stream's.
int16_t exportPostScript(const char* path, const PostScriptOptions& options, const VectorPage& page);
int16_t exportIllustrator(const char* path, const VectorPage& page);
// variant: kWmfPlaceable or kWmfClipboard (or kWmfPlain); positioned: kind 9.
int16_t exportWindowsMetafile(const char* path, int16_t variant, int16_t positioned, const VectorPage& page);
// colourMode 2 (16 colours) or 3 (RGB).
int16_t exportGem(const char* path, int16_t colourMode, const VectorPage& page);
int16_t exportPlotter(const char* path, const VectorPage& page);

// The vector renderers of graph documents: GEM, OS/2 metafile (also for the
// clipboard), Windows metafile and its clipboard file, PostScript, EPS,
// Illustrator and HP-GL. Each opens the device of its format, maps the page
// onto it, draws the elements with progress and closes the device. Results:
// 1 written, 0 failed (the driver reports), -1 cancelled in the progress box.
#pragma once
#include <cstdint>

#include "framework/base/rect.h"

struct GraphDocument;
struct StreamFile;

// Drawing bounds of an empty list for the metafiles, micrometres.
constexpr int32_t kEmptyMetafileSide = 1000;

// GEM metafile of variant 2 (16 colours) or 3 (RGB) onto the open stream;
// `frame` is the document's printable area in page units.
int16_t renderGem(GraphDocument* document, const Rect& frame, StreamFile* stream, int16_t variant);
// OS/2 metafile of the drawing, saved to `path`; with `clipboard` set the
// graph clipboard's elements go onto the clipboard as "QPLMetafile" (the
// clipboard is open) and no file is written.
int16_t renderMetafile(GraphDocument* document, const char* path, int16_t clipboard);
// Windows metafile of the drawing: placeable, or the clipboard-file form
// (CLP) with `clipboardFile`; `variant` nonzero takes the alternative driver
// for WMF.
int16_t renderWindowsMetafile(GraphDocument* document, const char* path, int16_t clipboardFile, int16_t variant);
// PostScript (`eps` 0) or EPS of the page with the TIFF at `preview` in
// front (null: none); `embedFonts` puts the Type 1 fonts in; `epsDriver`
// takes the alternative driver. A landscape page is turned onto a portrait
// sheet for PostScript, EPS keeps the page. `title` names the document in
// the file when `path` is a work file that takes its place later (null: path).
int16_t exportPostScript(GraphDocument* document, const char* path, int16_t eps, int16_t embedFonts, int16_t copies,
                         const char* preview, int16_t epsDriver, const char* title = nullptr);
// Illustrator EPS (version 3) on a portrait sheet; `title` as above.
int16_t renderIllustrator(GraphDocument* document, const char* path, const char* title = nullptr);
// HP-GL on a landscape sheet: a portrait page is turned.
int16_t renderHpgl(GraphDocument* document, const char* path);

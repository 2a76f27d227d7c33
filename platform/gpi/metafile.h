// Metafile device contexts: drawing recorded as the orders of a Presentation
// Manager metafile (an MO:DCA document whose picture is one GOCA graphics
// segment and whose bitmaps are IOCA image objects), saved as a file.
// Coordinates are the metafile's own units (twips, 1440 per inch), y up.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gpi/bitmap.h"
#include "platform/gpi/rgbcolour.h"
#include "platform/gpi/path.h"
#include "platform/gpi/ps.h"

namespace gpi {

struct Metafile;

inline constexpr int32_t kMetafileUnitsPerInch = 1440;
// Fonts a metafile can name (local identifiers 1 to 254).
inline constexpr int kMetafileMaxFonts = 254;

// A metafile of a picture `width` x `height` units; the caller frees it with
// destroyMetafile. Null when memory runs out.
Metafile* createMetafile(int32_t width, int32_t height);
void destroyMetafile(Metafile* m);

// Attributes: the colour of lines, areas and text; the line bundle (width in
// metafile units; 1 or less is the thinnest line).
void setMetafileColour(Metafile* m, Colour c);
void setMetafileLine(Metafile* m, const LineStyle& style);

void strokeMetafilePath(Metafile* m, const Path& p);
// An area; `boundary` draws its outline in the line bundle too.
void fillMetafilePath(Metafile* m, const Path& p, FillRule rule, bool boundary);
// A filled box with the corners (x0, y0) and (x1, y1).
void fillMetafileBox(Metafile* m, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// Sets (or with null clears) the clip path.
void setMetafileClipPath(Metafile* m, const Path* p);
// Text in the font of that face, `size` units high, its baseline along
// `angle` degrees from (x, y). false when the metafile already names
// kMetafileMaxFonts other fonts (nothing is recorded then).
bool drawMetafileText(Metafile* m, std::string_view face, double size, double angle, int32_t x, int32_t y,
                      std::string_view text);
// The bitmap stretched onto `dest` (left/bottom included, right/top excluded).
// Any depth of 1, 4, 8, 16 or 24 bits a pixel: the rows are recorded as they
// are, with a colour table up to 8 bits.
void drawMetafileBitmap(Metafile* m, const Bitmap& b, const Bounds& dest);

int32_t metafileFontCount(const Metafile* m);
// The whole document as it would be saved.
std::vector<uint8_t> metafileBytes(const Metafile* m);
// Writes the document to a new file (replacing one of that name) at a
// program path (code page 850); false when it cannot be written.
bool saveMetafile(const Metafile* m, const std::string& path);

} // namespace gpi

// The character format dialog ("RSCTEXT" 0: font family and style, size,
// colour, underline) and the paragraph format dialog ("RSCTEXT" 1: spacing,
// indents, alignment, tab stops). GUI thread.
#pragma once
#include <cstdint>

#include "framework/base/colourrecord.h"
#include "views/colourdialog.h"

struct TextFormat;

// A font as the caller describes it. Plain value record in caller storage.
struct FontDescription {
    char family[32];
    char style[32];
    int16_t codePage;
    int32_t size; // thousandths of a point
    ColourRecord colour;
    int16_t underline;
};

// Field flags and enable mask bits.
namespace fontfield {
constexpr uint16_t family = 0x01, style = 0x02, size = 0x04, colour = 0x08, underline = 0x10;
} // namespace fontfield

constexpr int32_t kMinFontSize = 3000;
constexpr int32_t kMaxFontSize = 999000;
constexpr int kPresetSizeCount = 21;
extern const int32_t kPresetFontSizes[kPresetSizeCount];

// Items of "RSCTEXT" template 0.
namespace textitem {
constexpr int16_t sample = 2, fontCheck = 3, sizeCheck = 4, families = 5, styles = 6, sizes = 7, sizeField = 8, ok = 10,
                  colour = 13, underline = 14, codePages = 15, codePageText = 16, colourCheck = 17;
} // namespace textitem
// Items of "RSCTEXT" template 1.
namespace paraitem {
constexpr int16_t ok = 2, spaceBefore = 5, kinds = 8, stops = 12, spaceAfter = 13, lineSpacing = 16, position = 17,
                  leftIndent = 21, firstIndent = 22, rightIndent = 24, left = 26, right = 27, centred = 28,
                  justified = 29, distribute = 30, insert = 38, remove = 39, decimalChar = 41;
} // namespace paraitem

// Limits a size to 3000..999000.
void clampFontSize(int32_t* size);
// The text of a size in points as the size field shows it ("13", "10.5").
void formatFontSize(int32_t size, char* out, int32_t n);

// Edits the fields of the description that the mask offers; the flags say
// which are set on entry and which the user confirmed on exit. Option bit 0
// clear lists every family. 1 on OK; a cancel leaves every argument as it was.
int16_t editTextFormat(ColourModelPair* model, FontDescription* font, uint16_t* flags, uint8_t mask, int8_t options);
// The dialog for a font id, size and optionally underline (negative: not
// offered) and colour. 1 on OK.
int16_t chooseTextFormat(ColourModelPair* model, int16_t* fontId, int32_t* size, int16_t* underline,
                         ColourRecord* colour, int16_t* colourUsed);
int16_t chooseFont(ColourModelPair* model, int16_t* fontId, int32_t* size);
// The paragraph form on a copy of the format; 1 on OK with the format updated.
int16_t editTabStops(TextFormat* format);

// The tab stop edits of the paragraph form on 16 rows (a stop with position 0
// is an empty row). The row the new stop went to.
int16_t insertTabStopRow(struct TabStop stops[16], int32_t position, uint8_t kind, uint8_t decimalChar);
void deleteTabStopRow(struct TabStop stops[16], int16_t row, uint8_t decimalChar);
void distributeTabStops(struct TabStop stops[16], int32_t step, uint8_t kind, uint8_t decimalChar);

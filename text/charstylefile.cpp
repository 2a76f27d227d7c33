// Writing and reading CharStyle records.
#include "text/charstylefile.h"

#include "graphics/fontman.h"

namespace {

// Face names are at most 31 characters; a longer one in a damaged file fails
// the read.
constexpr int32_t kFaceSize = 32;

// A face the font manager can't find, or an empty name, may give a negative id; it becomes font 0,
// so an unknown font doesn't fail the read.
int16_t fontFromName(const char* name, int16_t codePage) {
    const int16_t id = getFontIdByName(-1, -1, name, codePage, 1);
    return id < 0 ? 0 : id;
}

// The last two fields, which both record forms share.
int16_t readTail(StreamFile* stream, CharStyle* style) {
    return readInt16(stream, &style->alignment) && readInt32(stream, &style->lineSpacing) ? 1 : 0;
}

} // namespace

int16_t writeCharStyle(StreamFile* stream, const CharStyle* style) {
    char face[kFaceSize];
    int16_t ignored = -1;
    // A font without a name is written with an empty face, so the record keeps all its fields.
    if (!getFontName(style->font, face, &ignored)) face[0] = '\0';
    // The chain stops at the first failure, and its order is the file format: readCharStyle has to
    // take the fields in the same order.
    return writeCString(stream, face) && writeInt16(stream, getFontCodepage(style->font)) &&
                   writeInt32(stream, style->size) && writeInt16(stream, style->charFlags) &&
                   writeInt16(stream, style->colour.red) && writeInt16(stream, style->colour.green) &&
                   writeInt16(stream, style->colour.blue) && writeInt16(stream, style->colour.black) &&
                   writeInt16(stream, style->alignment) && writeInt32(stream, style->lineSpacing)
               ? 1
               : 0;
}

int16_t readCharStyle(StreamFile* stream, CharStyle* style, int16_t withCodePage) {
    char face[kFaceSize];
    // Stays -1 for a record without a code page and is passed to the font lookup like that.
    int16_t codePage = -1;
    if (!readCString(stream, face, kFaceSize)) return 0;
    if (withCodePage && !readInt16(stream, &codePage)) return 0;
    style->font = fontFromName(face, codePage);
    // Fields are read straight into the style, so a failure part way leaves it partly changed.
    return readInt32(stream, &style->size) && readInt16(stream, &style->charFlags) &&
                   readInt16(stream, &style->colour.red) && readInt16(stream, &style->colour.green) &&
                   readInt16(stream, &style->colour.blue) && readInt16(stream, &style->colour.black) &&
                   readTail(stream, style)
               ? 1
               : 0;
}

int16_t readCharStyleRgb(StreamFile* stream, CharStyle* style) {
    char face[kFaceSize];
    uint8_t rgb[3];
    if (!readCString(stream, face, kFaceSize)) return 0;
    style->font = fontFromName(face, -1);
    // The colour is three bytes here, not four 16-bit values, and goes through a buffer to be
    // widened.
    if (!readInt32(stream, &style->size) || !readInt16(stream, &style->charFlags) || !readBytes(stream, rgb, 3))
        return 0;
    style->colour = ColourRecord{rgb[0], rgb[1], rgb[2], 0};
    return readTail(stream, style);
}

// Writing the tags of a format and applying read tags to a format.
#include "text/markupformat.h"

#include <cstdio>
#include <cstring>

#include "framework/base/colour.h"
#include "graphics/fontman.h"

namespace {

// Sends tags to the sink and remembers a refusal: once ok is false, later puts do nothing, so
// writeFormatCodes tests the result once, at its end.
struct TagWriter {
    void* context;
    CharSink sink;
    bool ok = true;

    void put(const char* text) {
        if (ok) ok = putMarkupString(context, sink, text) != 0;
    }
    void number(const char* tag, int32_t value) {
        // The longest use is a slash, a two-letter tag, two braces, 11 characters of number and
        // the closing zero: 17 bytes.
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "/%s{%d}", tag, static_cast<int>(value));
        put(buffer);
    }
};

// The tag of the lowest of the four alignment bits; with none of them set,
// "/an", which every reader takes as "no alignment" (a slash, a and a letter
// that names none). Writing nothing there would let the alignment before it
// run on: a paragraph set to none after a centred one came back centred.
const char* alignmentTag(int16_t alignment) {
    if (alignment & kAlignLeft) return "/al";
    if (alignment & kAlignCentre) return "/ac";
    if (alignment & kAlignRight) return "/ar";
    if (alignment & kAlignJustify) return "/aj";
    return "/an";
}

// Saturates instead of wrapping: 70000 becomes 32767, where a bare cast would give 4464.
int16_t toInt16(int32_t value) {
    if (value > INT16_MAX) return INT16_MAX;
    if (value < INT16_MIN) return INT16_MIN;
    return static_cast<int16_t>(value);
}

// The argument has no closing zero, so its length sets where reading stops. An empty argument
// gives 0.
int32_t argumentNumber(const MarkupToken& token) {
    const char* p = token.argument;
    return readMarkupNumber(&p, token.argument + token.argumentLength);
}

// Sets the fields in the order red, green, blue, black and stops where the argument ends. An empty
// argument changes nothing.
void applyColour(const MarkupToken& token, ColourRecord* colour) {
    int16_t* fields[4] = {&colour->red, &colour->green, &colour->blue, &colour->black};
    const char* p = token.argument;
    const char* end = p + token.argumentLength;
    if (p >= end) return;
    for (int i = 0; i < 4; ++i) {
        *fields[i] = toInt16(readMarkupNumber(&p, end));
        while (p < end && *p != ',') ++p;
        // A short list leaves the remaining fields as they were: "10,20" sets red and green only.
        // An empty place still counts as 0, so ",5" sets red to 0 and green to 5.
        if (p >= end) return;
        ++p;
    }
}

// A name changes the font and remembers the one before it; an empty name goes back to that one.
// With font 3 current, a name that yields font 7 stores 3, and the empty name restores 3. The
// empty name leaves the memory alone, so repeating it gives 3 again. The caller must set
// replacedFont before the first tag, since an empty name may come first.
void applyFontName(const MarkupToken& token, TextFormat* format, MarkupFontMemory* memory) {
    // The longest meaningful name is 31 characters; longer ones match no font.
    char name[256];
    const int32_t n = token.argumentLength < 255 ? token.argumentLength : 255;
    std::memcpy(name, token.argument, static_cast<size_t>(n));
    name[n] = '\0';
    if (n == 0) {
        format->font = memory->replacedFont;
        return;
    }
    // The old font must be saved before the next line overwrites it.
    memory->replacedFont = format->font;
    format->font = getFontIdByName(0, 0, name, -1, 1);
}

} // namespace

// Compares field by field and writes a tag for each difference. In every condition `all` is tested
// first, which keeps a null previous from being read. Tags written before a refusal stay in the
// sink.
int16_t writeFormatCodes(void* context, CharSink sink, int16_t full, const TextFormat* previous,
                         const TextFormat* next) {
    TagWriter w{context, sink};
    const bool all = full || !previous;
    if (all || next->font != previous->font) {
        char face[32];
        int16_t codePage = -1;
        getFontName(next->font, face, &codePage);
        // The code page and the face go out together whenever the font index differs;
        // applyMarkupTag takes the font from the face name alone.
        w.number("fc", codePage);
        w.put("/fo{");
        w.put(face);
        w.put("}");
    }
    if (all || next->size != previous->size) w.number("p", next->size);
    if (all || next->lineSpacing != previous->lineSpacing) w.number("l", next->lineSpacing);
    if (all || next->spaceBefore != previous->spaceBefore) w.number("sb", next->spaceBefore);
    if (all || next->spaceAfter != previous->spaceAfter) w.number("sa", next->spaceAfter);
    if (all || next->leftIndent != previous->leftIndent) w.number("il", next->leftIndent);
    if (all || next->rightIndent != previous->rightIndent) w.number("ir", next->rightIndent);
    if (all || next->firstIndent != previous->firstIndent) w.number("if", next->firstIndent);
    if (all || !isSameColour(next->colour, previous->colour)) {
        char buffer[64];
        // The colour fields are 16-bit, at most six characters each, so the tag needs no more than
        // 32 bytes with its closing zero.
        std::snprintf(buffer, sizeof buffer, "/c{%d,%d,%d,%d}", next->colour.red, next->colour.green, next->colour.blue,
                      next->colour.black);
        w.put(buffer);
    }
    // Script and underline share charFlags, so a change in either writes both tags: adding
    // underline to superscript text gives "/su/u1". Superscript wins if both script bits are set.
    if (all || next->charFlags != previous->charFlags) {
        if (next->charFlags & kCharSuperscript)
            w.put("/su");
        else if (next->charFlags & kCharSubscript)
            w.put("/sd");
        else
            w.put("/sn");
        w.put(next->charFlags & kCharUnderline ? "/u1" : "/u0");
    }
    if (all || next->alignment != previous->alignment) w.put(alignmentTag(next->alignment));
    return w.ok ? 1 : 0;
}

// Changes the format only; a character that the token leaves as text is for the caller to insert.
// A tag that needs an argument but has none leaves the format as it was.
void applyMarkupTag(const MarkupToken& token, TextFormat* format, MarkupFontMemory* memory) {
    const bool arg = token.hasArgument;
    switch (token.tag) {
        case MarkupTag::faceName:
        case MarkupTag::oldFaceName:
            if (arg) applyFontName(token, format, memory);
            break;
        case MarkupTag::size:
            if (arg) {
                const int32_t size = argumentNumber(token);
                // Sizes below 1000 are raised to 1000, which also covers negative numbers and the
                // empty argument of "/p{}", read as 0. Spacings and indents below have no such
                // limit.
                format->size = size < 1000 ? 1000 : size;
            }
            break;
        case MarkupTag::lineSpacing:
            if (arg) format->lineSpacing = argumentNumber(token);
            break;
        case MarkupTag::spaceBefore:
            if (arg) format->spaceBefore = argumentNumber(token);
            break;
        case MarkupTag::spaceAfter:
            if (arg) format->spaceAfter = argumentNumber(token);
            break;
        case MarkupTag::leftIndent:
            if (arg) format->leftIndent = argumentNumber(token);
            break;
        case MarkupTag::rightIndent:
            if (arg) format->rightIndent = argumentNumber(token);
            break;
        case MarkupTag::firstIndent:
            if (arg) format->firstIndent = argumentNumber(token);
            break;
        case MarkupTag::colour:
            if (arg) applyColour(token, &format->colour);
            break;
        case MarkupTag::superscript:
            // Setting one script bit clears the other, so the two never stand together after a
            // script tag. The underline bit is kept.
            format->charFlags = static_cast<int16_t>((format->charFlags | kCharSuperscript) & ~kCharSubscript);
            break;
        case MarkupTag::subscript:
            format->charFlags = static_cast<int16_t>((format->charFlags | kCharSubscript) & ~kCharSuperscript);
            break;
        case MarkupTag::noScript:
            format->charFlags = static_cast<int16_t>(format->charFlags & ~(kCharSuperscript | kCharSubscript));
            break;
        case MarkupTag::underlineOn:
            format->charFlags = static_cast<int16_t>(format->charFlags | kCharUnderline);
            break;
        case MarkupTag::underlineOff:
            format->charFlags = static_cast<int16_t>(format->charFlags & ~kCharUnderline);
            break;
        case MarkupTag::alignLeft: format->alignment = kAlignLeft; break;
        case MarkupTag::alignCentre: format->alignment = kAlignCentre; break;
        case MarkupTag::alignRight: format->alignment = kAlignRight; break;
        case MarkupTag::alignJustify: format->alignment = kAlignJustify; break;
        // Zero has none of the four alignment bits, which alignmentTag writes as "/an", so no
        // alignment survives writing and reading.
        case MarkupTag::alignNone: format->alignment = 0; break;
        case MarkupTag::plain:
        case MarkupTag::slash:
        case MarkupTag::codePage: break;
    }
}

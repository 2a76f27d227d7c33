// Families and styles of the installed fonts: splitting face names, and the
// lookups of the font dialogs and the text engine.
#include <cstring>
#include <iterator>

#include "graphics/fontman.h"

// The debug log belongs to the framework's thread layer; when a program is
// built without it, the lines below are simply not written.
void debugMessage(const char* format, ...) __attribute__((weak));

namespace {

// Splits face names into family and style, and searches the global family table by name, style or
// font identifier. The lookups build on each other: findSimilarStyle uses getFontIdByFamilyStyle,
// which goes through findFamily and findStyle, while the searches by font share
// findFontInFamilies. They scan linearly and return the first match, so the order of families and
// styles in the table decides between equals.
constexpr const char* kStyleWords[] = {
    "Alt",    "Black",  "Bold",      "BoldOblique", "Book",  "Compact",      "Compressed", "Condensed",
    "Demi",   "Export", "Extended",  "Extra",       "Fett",  "Fett Kursiv",  "Gothic",     "Heavy",
    "Italic", "Kursiv", "Light",     "Medium",      "Nord",  "Oblique",      "Poster",     "Regular",
    "Roman",  "Semi",   "Small Cap", "Standard",    "Swash", "Titling Caps", "Thin",       "Ultra"};
static_assert(std::size(kStyleWords) == 32);

// The size includes the terminator, so a 34-byte buffer takes at most 33 characters and longer
// names are cut.
void copyName(char* out, const char* in, size_t size) {
    const size_t n = strnlen(in, size - 1);
    std::memcpy(out, in, n);
    out[n] = '\0';
}

void copyPart(char* out, const char* in, size_t n, size_t size) {
    if (n > size - 1) n = size - 1;
    std::memcpy(out, in, n);
    out[n] = '\0';
}

void styleFromFaceName(const char* face, char* style) {
    // Table order decides which word is found, but the copy runs to the end of the face name.
    // "Bold" therefore still yields "BoldOblique" for "Courier BoldOblique".
    for (const char* word : kStyleWords)
        if (const char* at = std::strstr(face, word)) return copyName(style, at, 34);
    copyName(style, "Normal", 34);
}

const FontRecord* record(int32_t id) {
    // Callers rely on null for identifiers outside the font table, -1 included.
    if (id < 0 || id >= fontTable.count) return nullptr;
    return static_cast<const FontRecord*>(getArrayItem(&fontTable, id));
}

FontFamily* family(int32_t i) { return static_cast<FontFamily*>(getArrayItem(&fontFamilies, i)); }
FontStyleEntry* style(DynArray* styles, int32_t i) { return static_cast<FontStyleEntry*>(getArrayItem(styles, i)); }

} // namespace

void splitFaceName(const char* face, const char* familyName, char* outFamily, char* outStyle) {
    const size_t fl = std::strlen(familyName), nl = std::strlen(face);
    if (fl <= nl) {
        size_t common = 0;
        while (common < fl && face[common] == familyName[common]) ++common;
        // The face begins with the whole family name, so the remainder is the style:
        // "Helvetica-Bold" with "Helvetica" leaves "-Bold", and dropping one separator gives
        // "Bold".
        if (fl > 0 && common == fl) {
            copyName(outFamily, familyName, 34);
            const char* rest = face + fl;
            if (*rest == '\0') return copyName(outStyle, "Normal", 34);
            if (*rest == ' ' || *rest == '-') ++rest;
            return copyName(outStyle, rest, 34);
        }
        // With only part of the name in common, the given family name is kept and the style is
        // searched for in the face name.
        if (common > 0) {
            copyName(outFamily, familyName, 34);
            return styleFromFaceName(face, outStyle);
        }
    }
    if (fl > 0) {
        copyName(outFamily, familyName, 34);
        return styleFromFaceName(face, outStyle);
    }
    // Without a family name the face is cut at a style word: in "Courier Bold" the word starts at
    // offset 8, and one less drops the blank and leaves "Courier".
    for (const char* word : kStyleWords) {
        const char* at = std::strstr(face, word);
        // A word at the very start is passed over, as no family name would remain in front of it.
        if (!at || at == face) continue;
        copyPart(outFamily, face, static_cast<size_t>(at - face) - 1, 34);
        return copyName(outStyle, at, 34);
    }
    copyName(outFamily, face, 34);
    copyName(outStyle, "Normal", 34);
}

FontFamily* findFamily(const char* name, int16_t postScriptKey) {
    for (int32_t i = 0; i < fontFamilies.count; ++i) {
        FontFamily* f = family(i);
        // A key of 0 accepts families of either kind; other values must equal the stored one.
        if (std::strcmp(f->name, name) == 0 && (postScriptKey == 0 || f->postScript == postScriptKey)) return f;
    }
    return nullptr;
}

FontStyleEntry* findStyle(DynArray* styles, const char* name, int16_t, int16_t postScript) {
    for (int32_t i = 0; i < styles->count; ++i) {
        FontStyleEntry* s = style(styles, i);
        if (std::strcmp(s->styleName, name) != 0) continue;
        const FontRecord* f = record(s->fontId);
        // A style whose font is not in the table counts as not Type 1, so it can match only when
        // postScript is not 1.
        const bool type1 = f && !(f->type1Flags & 1);
        if (type1 == (postScript == 1)) return s;
    }
    return nullptr;
}

int16_t getFontIdByFamilyStyle(const char* familyName, const char* styleName, int16_t codePage, int16_t strict) {
    FontFamily* f = findFamily(familyName, 0);
    if (!f) return -1;
    if (FontStyleEntry* s = findStyle(&f->styles, styleName, codePage, f->postScript)) return s->fontId;
    // The lenient mode falls back to the family's first style; strict callers get -1 and can try
    // something better first.
    if (strict || f->styles.count == 0) return -1;
    return style(&f->styles, 0)->fontId;
}

// Either output pointer may be null, and both targets stay untouched when 0 is returned.
int16_t findFontInFamilies(int16_t fontId, int32_t* familyIndex, int32_t* styleIndex) {
    for (int32_t i = 0; i < fontFamilies.count; ++i) {
        DynArray* styles = &family(i)->styles;
        for (int32_t j = 0; j < styles->count; ++j) {
            if (style(styles, j)->fontId != fontId) continue;
            if (familyIndex) *familyIndex = i;
            if (styleIndex) *styleIndex = j;
            return 1;
        }
    }
    return 0;
}

int16_t getFamilyStyleOfFont(int16_t fontId, int16_t, char* familyOut, char* styleOut, int16_t* postScript) {
    int32_t fi = 0, si = 0;
    if (!findFontInFamilies(fontId, &fi, &si)) return 0;
    FontFamily* f = family(fi);
    if (familyOut) {
        copyName(familyOut, f->name, 34);
        // The PostScript value is put out only together with the family name; with a null
        // familyOut it is not written.
        if (postScript) *postScript = f->postScript;
    }
    if (styleOut) copyName(styleOut, style(&f->styles, si)->styleName, 34);
    return 1;
}

FontStyleEntry* getFamilyStyle(int16_t fontId) {
    int32_t fi = 0, si = 0;
    if (findFontInFamilies(fontId, &fi, &si)) return style(&family(fi)->styles, si);
    // The weak function has a null address when nothing defines it, so it must be tested before
    // the call.
    if (debugMessage) debugMessage("getFamilyStyle() in QDLGFONT fontId%i not found", fontId);
    return nullptr;
}

// Tries the exact style name, then equal slant and weight, then the family's first style. The
// result is 1 even if nothing was found, so callers must check *out for -1.
int16_t findSimilarStyle(FontFamily* fam, const char* styleName, int16_t fontId, int16_t codePage, int16_t* out) {
    for (;;) {
        *out = getFontIdByFamilyStyle(fam->name, styleName, codePage, 1);
        if (*out != -1) return 1;
        if (const FontRecord* given = record(fontId)) {
            for (int32_t i = 0; i < fam->styles.count; ++i) {
                FontStyleEntry* s = style(&fam->styles, i);
                const FontRecord* f = record(s->fontId);
                // A code page of -1 switches this filter off.
                if (!f || (codePage != -1 && s->codePage != codePage)) continue;
                if ((f->kindFlags & kFontItalic) == (given->kindFlags & kFontItalic) && f->weight == given->weight) {
                    *out = s->fontId;
                    return 1;
                }
            }
        }
        *out = getFontIdByFamilyStyle(fam->name, styleName, codePage, 0);
        if (*out != -1 || codePage == -1) break;
        // Dropping the code page allows one more round; the test above then ends the loop, so it
        // runs at most twice.
        codePage = -1;
    }
    if (*out == -1 && debugMessage) debugMessage("findSimilarStyle() in fontman: no valid fontId found");
    return 1;
}

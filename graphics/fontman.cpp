// The font table and the lists built from it at start-up: Type 1 marks,
// symbol marks and the families with their styles; lookups by face name.
#include "graphics/fontman.h"

#include <cstring>

#include "framework/base/memory.h"
#include "framework/base/alert.h"
#include "framework/files/files.h"
#include "framework/files/programdir.h"
#include "framework/files/streamfile.h"
#include "resources/stringids.h"

// Global: the font tables are the program's, built once from the installed fonts
// and the font maps and shared by every context.
DynArray fontTable = {nullptr, sizeof(FontRecord), 0, 0, 16};
DynArray fontFamilies = {nullptr, sizeof(FontFamily), 0, 0, 8};
DynArray type1Fonts = {nullptr, sizeof(Type1Font), 0, 0, 8};
DynArray psFontMap = {nullptr, sizeof(FontMapEntry), 0, 0, 8};

namespace {

// Global: whether the program's font tables above are built yet.
bool listsBuilt = false;
bool type1Loaded = false;
// Global: the replacements of "QGFMAP.TXT", read at the first face name that
// no font has (a document may name hundreds of them) and kept to the end of
// the run or until the font lists are freed; read again while it is empty
// (no memory for it), unless the file was not there (its path kept).
DynArray replacementMap = {nullptr, sizeof(FontMapEntry), 0, 0, 8};
char missingMapPath[kMaxPath] = "";

const FontRecord* recordFontman(int32_t id) {
    if (id < 0 || id >= fontTable.count) return nullptr;
    return static_cast<const FontRecord*>(getArrayItem(&fontTable, id));
}

bool isType1FontName(const char* face) {
    for (int32_t i = 0; i < type1Fonts.count; ++i) {
        const auto* t = static_cast<const Type1Font*>(getArrayItem(&type1Fonts, i));
        if (std::strcmp(t->fontName, face) == 0 || std::strcmp(t->fullName, face) == 0) return true;
    }
    return false;
}

bool isSymbolFamily(const char* family) {
    // The last name is the free stand-in for Symbol that setup installs.
    return std::strcmp(family, "Symbol") == 0 || std::strcmp(family, "Symbol Set") == 0 ||
           std::strcmp(family, "SymbolSet") == 0 || std::strcmp(family, "Standard Symbols PS") == 0;
}

void copyFontmanName(char* out, const char* in, size_t size) {
    const size_t n = strnlen(in, size - 1);
    std::memcpy(out, in, n);
    out[n] = '\0';
}

// Puts one font into its family (step 5 of the build); false on lack of memory.
bool addToFamily(int16_t id) {
    const FontRecord* f = recordFontman(id);
    if (!(f->kindFlags & kFontOutline)) return true;
    const bool type1 = (f->type1Flags & 1) == 0;
    char family[34], style[34];
    splitFaceName(f->faceName, f->familyName, family, style);
    FontFamily* fam = findFamily(family, type1 ? 1 : 0);
    if (!fam) {
        FontFamily created{};
        copyFontmanName(created.name, family, sizeof created.name);
        created.outline = f->kindFlags & kFontOutline;
        initArrayStep(&created.styles, sizeof(FontStyleEntry), 4);
        created.postScript = type1 ? 1 : 0;
        created.symbol = f->symbolFlags & 1;
        if (!appendArrayItem(&fontFamilies, &created)) return false;
        fam = findFamily(family, type1 ? 1 : 0);
    }
    if (findStyle(&fam->styles, style, f->codePage, fam->postScript)) return true;
    // A Type 1 font joins only a PostScript family, any other font only another family.
    if (fam->postScript == (f->type1Flags & 1)) return true;
    FontStyleEntry entry{};
    copyFontmanName(entry.styleName, style, sizeof entry.styleName);
    entry.fontId = id;
    entry.codePage = f->codePage;
    return appendArrayItem(&fam->styles, &entry) != 0;
}

// Generic names of a kind, by the bold (bit 0) and italic (bit 1) flags. The
// standard families appear here under their own names and under the names
// of the free fonts that stand in for them.
bool matchGeneric(int16_t flags, int16_t kind, const char* candidate) {
    static const char* const helvetica[2][4] = {
        {"Helvetica", "Helvetica Bold", "Helvetica Italic", "Helvetica Bold Italic"},
        {"Nimbus Sans", "Nimbus Sans Bold", "Nimbus Sans Italic", "Nimbus Sans Bold Italic"}};
    static const char* const times[2][4] = {
        {"Times New Roman", "Times New Roman Bold", "Times New Roman Italic", "Times New Roman Bold Italic"},
        {"Nimbus Roman Regular", "Nimbus Roman Bold", "Nimbus Roman Italic", "Nimbus Roman Bold Italic"}};
    const int style = flags & 3;
    switch (kind) {
        case 4:
            return std::strcmp(candidate, helvetica[0][style]) == 0 || std::strcmp(candidate, helvetica[1][style]) == 0;
        case 3: return std::strcmp(candidate, times[0][style]) == 0 || std::strcmp(candidate, times[1][style]) == 0;
        case 2:
            return std::strcmp(candidate, "Courier") == 0 || std::strcmp(candidate, "Courier New") == 0 ||
                   std::strcmp(candidate, "Nimbus Mono PS Regular") == 0;
        case 5:
            return std::strcmp(candidate, "Symbol Set") == 0 || std::strcmp(candidate, "SymbolSet") == 0 ||
                   std::strcmp(candidate, "Standard Symbols PS") == 0;
        default: return false;
    }
}

} // namespace

int16_t initFontLists() {
    initArrayStep(&type1Fonts, sizeof(Type1Font), 8);
    initArrayStep(&psFontMap, sizeof(FontMapEntry), 8);
    initArrayStep(&fontFamilies, sizeof(FontFamily), 8);
    if (!type1Loaded) {
        type1Loaded = true;
        loadType1Fonts();
    }
    for (int32_t i = 0; i < fontTable.count; ++i) {
        auto* f = static_cast<FontRecord*>(getArrayItem(&fontTable, i));
        if (isType1FontName(f->faceName))
            f->type1Flags &= static_cast<uint8_t>(~1);
        else
            f->type1Flags |= 1;
        if ((f->kindFlags & kFontOutline) && isSymbolFamily(f->familyName)) f->symbolFlags |= 1;
    }
    for (int32_t i = 0; i < fontTable.count; ++i) {
        if (!addToFamily(static_cast<int16_t>(i))) {
            alertMessage(ids::framework::outOfMemory);
            return 0;
        }
    }
    listsBuilt = true;
    return 1;
}

void freeFontLists() {
    freeArray(&replacementMap);
    missingMapPath[0] = '\0';
    if (!listsBuilt) return;
    for (int32_t i = 0; i < type1Fonts.count; ++i) freeMem(static_cast<Type1Font*>(getArrayItem(&type1Fonts, i))->path);
    for (int32_t i = 0; i < fontFamilies.count; ++i)
        freeArray(&static_cast<FontFamily*>(getArrayItem(&fontFamilies, i))->styles);
    freeArray(&fontFamilies);
    freeArray(&psFontMap);
    freeArray(&type1Fonts);
    // The Type 1 list is gone with the rest, so a new build reads it again.
    type1Loaded = false;
    listsBuilt = false;
}

int16_t matchFontName(int16_t styleFlags, int16_t genericKind, const char* wanted, const char* candidate) {
    if (std::strcmp(wanted, candidate) == 0) return 1;
    if (wanted[0] != '*') return 0;
    return matchGeneric(styleFlags, genericKind, candidate) ? 1 : 0;
}

int16_t getFontIdByName(int16_t styleFlags, int16_t genericKind, const char* name, int16_t, int16_t notify) {
    if (genericKind == 1 || !name) return 0;
    for (int32_t i = 0; i < fontTable.count; ++i)
        if (matchFontName(styleFlags, genericKind, name, recordFontman(i)->faceName)) return static_cast<int16_t>(i);
    if (!notify || name[0] == '*') return 0;
    if (replacementMap.count == 0) {
        char path[kMaxPath];
        getProgramDir(path);
        std::strncat(path, "/QGFMAP.TXT", sizeof path - std::strlen(path) - 1);
        if (std::strcmp(path, missingMapPath) != 0) {
            loadFontMap(&replacementMap, "QGFMAP.TXT", "#notify");
            if (replacementMap.count == 0 && !fileExists(path)) std::strcpy(missingMapPath, path);
        }
    }
    const int16_t id = findReplacementFont(name, -1, &replacementMap, nullptr);
    return id > 0 ? id : 0;
}

int16_t getFontName(int16_t fontId, char* name, int16_t* codePage) {
    if (codePage) *codePage = -1;
    const FontRecord* f = recordFontman(fontId);
    if (!f) {
        name[0] = '\0';
        return 0;
    }
    copyFontmanName(name, f->faceName, 32);
    return 1;
}

int16_t getFontCodepage(int16_t) { return -1; }

int16_t isSymbolFont(int16_t fontId) {
    const FontRecord* f = recordFontman(fontId);
    return f && (f->symbolFlags & 1) ? 1 : 0;
}

int16_t getSymbolFontId() {
    for (int32_t i = 0; i < fontTable.count; ++i)
        if ((recordFontman(i)->symbolFlags & 1) && !(recordFontman(i)->type1Flags & 1)) return static_cast<int16_t>(i);
    for (int32_t i = 0; i < fontTable.count; ++i)
        if (recordFontman(i)->symbolFlags & 1) return static_cast<int16_t>(i);
    return 0;
}

int16_t findStyledFont(int16_t fontId, int16_t bold, int16_t italic) {
    const FontRecord* f = recordFontman(fontId);
    if (!f) return fontId;
    const bool wantItalic = italic < 0 ? (f->kindFlags & kFontItalic) != 0 : italic > 0;
    for (int32_t i = 0; i < fontTable.count; ++i) {
        const FontRecord* c = recordFontman(i);
        if (std::strcmp(c->familyName, f->familyName) != 0 || c->codePage != f->codePage) continue;
        if ((bold >= 0) != (c->weight > 500)) continue;
        if (((c->kindFlags & kFontItalic) != 0) != wantItalic) continue;
        return static_cast<int16_t>(i);
    }
    return fontId;
}

// The font manager: the table of installed outline fonts, their families and
// styles for the font dialogs, lookups by face name with replacements, and
// what the PostScript writers need (Type 1 fonts, PostScript names, files).
#pragma once
#include <cstdint>

#include "framework/base/dynarray.h"

// One installed outline font. Plain record, copied byte for byte.
struct FontRecord {
    char faceName[32];
    char familyName[32];
    int16_t codePage;
    int32_t matchNumber; // selects this very font in the engine
    int32_t weight;      // 700 bold, else 400
    int16_t widthClass;
    uint8_t kindFlags;   // kFontOutline, kFontFixedPitch, kFontItalic
    uint8_t symbolFlags; // bit 0: symbol font (set by initFontLists)
    uint8_t type1Flags;  // bit 0: NOT an installed Type 1 font (set by initFontLists)
    char outputName[32]; // the name file drivers write
};

inline constexpr uint8_t kFontOutline = 0x01;
inline constexpr uint8_t kFontFixedPitch = 0x02;
inline constexpr uint8_t kFontItalic = 0x04;

// One style of a family: the style's name and the font that shows it.
struct FontStyleEntry {
    char styleName[34];
    int16_t fontId;
    int16_t codePage;
};

// A family of the font dialogs. Owns `styles` (FontStyleEntry elements).
struct FontFamily {
    char name[34];
    int16_t outline;
    DynArray styles;
    int16_t postScript; // 1: installed Type 1 fonts, shown with " (PS)"
    int16_t symbol;
};

// An installed Type 1 font as its file names it. Owns `path` (allocMem).
struct Type1Font {
    char fullName[32]; // "/FullName"
    char fontName[32]; // "/FontName", the PostScript name
    char* path;
};

// A line of a font map file: two names and whether the line held the tag word.
struct FontMapEntry {
    char firstName[32];
    char secondName[32];
    int16_t tag;
};

// The installed outline fonts (FontRecord elements), sorted by face name and
// filled by the first screen open; empty until then. A font identifier is an
// index into it; font 0 is the fallback of every failed lookup.
extern DynArray fontTable;
extern DynArray fontFamilies; // FontFamily elements, in order of creation
extern DynArray type1Fonts;   // Type1Font elements, newest first
extern DynArray psFontMap;    // FontMapEntry elements of "PSFMAP1.TXT"

// Builds the Type 1 list (once per run), the symbol and Type 1 marks of the
// font table and the families; 1, or 0 after reporting lack of memory.
int16_t initFontLists();
// Frees what initFontLists built; nothing when the lists are not built.
void freeFontLists();

// Identifier of the first font whose face name matches (generic names,
// beginning with '*', by kind); with notify, the replacement of "QGFMAP.TXT"
// when none matches; else 0. Generic kind 1 gives 0 at once.
int16_t getFontIdByName(int16_t styleFlags, int16_t genericKind, const char* name, int16_t codePage, int16_t notify);
int16_t matchFontName(int16_t styleFlags, int16_t genericKind, const char* wanted, const char* candidate);
// The replacement for a face name that no font has, by the map list (then
// Helvetica, then font 0); records (wanted, replacement) in `made` when given.
int16_t findReplacementFont(const char* wanted, int16_t codePage, DynArray* map, DynArray* made);
// Copies the face name (32 bytes); 0 and "" outside the table. *codePage = -1.
int16_t getFontName(int16_t fontId, char* name, int16_t* codePage);
int16_t getFontCodepage(int16_t fontId);

int16_t getFontIdByFamilyStyle(const char* family, const char* style, int16_t codePage, int16_t strict);
int16_t getFamilyStyleOfFont(int16_t fontId, int16_t codePage, char* family, char* style, int16_t* postScript);
int16_t findFontInFamilies(int16_t fontId, int32_t* familyIndex, int32_t* styleIndex);
FontFamily* findFamily(const char* name, int16_t postScriptKey);
FontStyleEntry* findStyle(DynArray* styles, const char* name, int16_t codePage, int16_t postScript);
int16_t findStyledFont(int16_t fontId, int16_t bold, int16_t italic);
int16_t findSimilarStyle(FontFamily* family, const char* style, int16_t fontId, int16_t codePage, int16_t* out);
FontStyleEntry* getFamilyStyle(int16_t fontId);
// Family and style of a face name (34 bytes each).
void splitFaceName(const char* faceName, const char* familyName, char* family, char* style);

int16_t isSymbolFont(int16_t fontId);
int16_t getSymbolFontId();

// 1: mapped by "PSFMAP1.TXT" to an installed Type 1 font; 0: the face itself
// is one; 2: no PostScript font known. `psName` holds 32 bytes.
int16_t mapPsFontName(const char* faceName, char* psName, int16_t* resident);
int16_t getType1FontName(const char* name, char* psName);
// The font file of a Type 1 font by full or font name (`path` holds kMaxPath bytes).
int16_t findType1FontFile(const char* name, char* path);
// Reads the Type 1 fonts of the installed font files into type1Fonts.
void loadType1Fonts();

// Fills an empty list from a map file of the program directory (a name
// beginning with '/' is taken as it stands); always 1.
int16_t loadFontMap(DynArray* list, const char* fileName, const char* tagWord);

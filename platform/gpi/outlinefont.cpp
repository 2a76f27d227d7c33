// Installed outline fonts: listed through fontconfig, opened with FreeType,
// measured from their unhinted design metrics and handed to cairo for drawing.
#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TYPE1_TABLES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "platform/os/cp850.h"
#include "platform/gpi/font.h"
#include "platform/gpi/font_data.h"

namespace gpi {

namespace {

// Builds one process-wide list of installed outline fonts on first use and answers glyph and
// metric queries against it. A font is named by its index in that list, the `match` the public
// functions take, and the same index finds its opened face. The query functions take the list's
// lock and go through loadFont, which opens a face on first use and keeps it. Metrics are read in
// font units and scaled to the wanted size, so no size is set on the shared face. The faces are
// let go by an exit handler.
struct LoadedFont {
    FT_Face face = nullptr;
    cairo_font_face_t* cairoFace = nullptr;
    bool customEncoding = false; // symbol font addressed by its own codes
};

struct FontList {
    std::mutex lock;
    FT_Library ft = nullptr;
    std::vector<OutlineFont> fonts;
    std::vector<LoadedFont> loaded;
};

FontList& fontList();

std::string patternString(FcPattern* p, const char* object) {
    FcChar8* s = nullptr;
    // A missing property gives an empty string. The text belongs to the pattern, so it is copied
    // here and outlives the font set it came from.
    if (FcPatternGetString(p, object, 0, &s) != FcResultMatch || !s) return {};
    return reinterpret_cast<const char*>(s);
}

int patternInt(FcPattern* p, const char* object, int fallback) {
    int v = 0;
    return FcPatternGetInteger(p, object, 0, &v) == FcResultMatch ? v : fallback;
}

// fontconfig's weight (0..215) and width (50..200) as classes 1..9.
int16_t weightClassOf(int w) {
    if (w <= FC_WEIGHT_THIN) return 1;
    if (w <= FC_WEIGHT_EXTRALIGHT) return 2;
    if (w <= FC_WEIGHT_LIGHT) return 3;
    // Above light the tests change from inclusive to exclusive, so weights between two named
    // values fall to the lower class: regular (80) gives 4, medium (100) gives 5 and bold (200)
    // gives 7.
    if (w < FC_WEIGHT_MEDIUM) return 4;
    if (w < FC_WEIGHT_DEMIBOLD) return 5;
    if (w < FC_WEIGHT_BOLD) return 6;
    if (w < FC_WEIGHT_EXTRABOLD) return 7;
    if (w < FC_WEIGHT_BLACK) return 8;
    return 9;
}

int16_t widthClassOf(int w) {
    static const int limits[] = {FC_WIDTH_ULTRACONDENSED, FC_WIDTH_EXTRACONDENSED, FC_WIDTH_CONDENSED,
                                 FC_WIDTH_SEMICONDENSED,  FC_WIDTH_NORMAL,         FC_WIDTH_SEMIEXPANDED,
                                 FC_WIDTH_EXPANDED,       FC_WIDTH_EXTRAEXPANDED};
    // The first limit not below the width decides: normal (100) stops at index 4 and gives class
    // 5, and anything past extra-expanded falls through to 9.
    for (int i = 0; i < 8; ++i)
        if (w <= limits[i]) return static_cast<int16_t>(i + 1);
    return 9;
}

bool containsNoCase(std::string_view hay, std::string_view needle) {
    auto it = std::search(hay.begin(), hay.end(), needle.begin(), needle.end(), [](char a, char b) {
        // tolower is undefined for negative values other than EOF, so bytes above 127 go through
        // unsigned char first.
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
    return it != hay.end();
}

// A Type 1 font goes by the /FullName its file gives.
void nameType1Face(FT_Face face, OutlineFont& f) {
    PS_FontInfoRec info;
    // The name lives in the face's own memory, so it must be copied before the face is closed. A
    // missing or empty name leaves fontconfig's in place.
    if (FT_Get_PS_Font_Info(face, &info) == 0 && info.full_name && *info.full_name) f.faceName = info.full_name;
}

// Lists the installed outline fonts once.
void listFonts(FontList& list) {
    FcPattern* pat = FcPatternCreate();
    FcPatternAddBool(pat, FC_OUTLINE, FcTrue);
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_FULLNAME, FC_STYLE, FC_POSTSCRIPT_NAME, FC_FILE, FC_INDEX,
                                       FC_FONTFORMAT, FC_WEIGHT, FC_WIDTH, FC_SLANT, FC_SPACING, nullptr);
    FcFontSet* set = FcFontList(nullptr, pat, os);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
    // Without a set both vectors stay empty, and every match is then refused by loadFont's range
    // check.
    if (!set) return;
    struct Candidate {
        OutlineFont font;
        int index;
    };
    std::vector<Candidate> all;
    for (int i = 0; i < set->nfont; ++i) {
        FcPattern* p = set->fonts[i];
        Candidate c;
        OutlineFont& f = c.font;
        f.file = patternString(p, FC_FILE);
        f.familyName = patternString(p, FC_FAMILY);
        f.faceName = patternString(p, FC_FULLNAME);
        if (f.faceName.empty()) f.faceName = f.familyName + " " + patternString(p, FC_STYLE);
        f.postScriptName = patternString(p, FC_POSTSCRIPT_NAME);
        // The PostScript name is the key for removing duplicates below, so it must not stay empty:
        // unnamed fonts would all collapse into one.
        if (f.postScriptName.empty()) f.postScriptName = f.faceName;
        f.type1 = patternString(p, FC_FONTFORMAT) == "Type 1";
        f.weightClass = weightClassOf(patternInt(p, FC_WEIGHT, FC_WEIGHT_REGULAR));
        f.widthClass = widthClassOf(patternInt(p, FC_WIDTH, FC_WIDTH_NORMAL));
        f.italic = patternInt(p, FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN;
        // Monospaced and character-cell fonts count as fixed pitch; dual-width spacing lies below
        // FC_MONO and does not.
        f.fixedPitch = patternInt(p, FC_SPACING, FC_PROPORTIONAL) >= FC_MONO;
        f.symbol = containsNoCase(f.familyName, "Symbol") || containsNoCase(f.familyName, "Dingbat") ||
                   f.familyName == "D050000L";
        c.index = patternInt(p, FC_INDEX, 0);
        if (!f.file.empty() && !f.familyName.empty()) all.push_back(std::move(c));
    }
    FcFontSetDestroy(set);
    // One font per PostScript name: a Type 1 file first, then the first path.
    std::sort(all.begin(), all.end(), [](const Candidate& a, const Candidate& b) {
        // Sorting brings equal PostScript names together, so the loop below need only compare with
        // the last font kept. If one name comes as both a Type 1 and an OpenType file, the Type 1
        // entry sorts first and survives.
        if (a.font.postScriptName != b.font.postScriptName) return a.font.postScriptName < b.font.postScriptName;
        if (a.font.type1 != b.font.type1) return a.font.type1;
        return a.font.file < b.font.file;
    });
    std::vector<Candidate> kept;
    for (Candidate& c : all)
        if (kept.empty() || kept.back().font.postScriptName != c.font.postScriptName) kept.push_back(std::move(c));
    // Only a Type 1 file is opened here, for its name: fontconfig has read
    // the others, and a face is opened when it is first used.
    for (Candidate& c : kept) {
        if (c.font.type1) {
            FT_Face face = nullptr;
            // A Type 1 file that FreeType cannot open is left out of the list altogether.
            if (FT_New_Face(list.ft, c.font.file.c_str(), c.index, &face) != 0) continue;
            nameType1Face(face, c.font);
            FT_Done_Face(face);
        }
        list.fonts.push_back(std::move(c.font));
    }
    // Sorting again is needed because reading /FullName may have changed names. Being stable, it
    // lets the font with the lower PostScript name win among equal face names.
    std::stable_sort(list.fonts.begin(), list.fonts.end(),
                     [](const OutlineFont& a, const OutlineFont& b) { return a.faceName < b.faceName; });
    // Face names are the fonts' keys: a later duplicate gives way.
    list.fonts.erase(std::unique(list.fonts.begin(), list.fonts.end(),
                                 [](const OutlineFont& a, const OutlineFont& b) { return a.faceName == b.faceName; }),
                     list.fonts.end());
    // Entry i here belongs to font i. Neither vector changes size afterwards, so indices and the
    // pointers loadFont returns stay valid.
    list.loaded.resize(list.fonts.size());
}

const cairo_user_data_key_t kFaceKey{};

void doneFace(void* face) { FT_Done_Face(static_cast<FT_Face>(face)); }

// Drops our references at exit; cairo closes each FreeType face when it lets
// go of it. The FreeType library itself stays for those late closes.
void releaseFontList() {
    FontList& list = fontList();
    for (LoadedFont& l : list.loaded) {
        // A cairo face owns its FreeType face through the user data set in loadFont, so closing
        // both here would free the FreeType face twice.
        if (l.cairoFace)
            cairo_font_face_destroy(l.cairoFace);
        else if (l.face)
            FT_Done_Face(l.face);
        l = {};
    }
}

FontList& fontList() {
    static FontList list;
    static std::once_flag once;
    std::call_once(once, [] {
        // The interface fonts end cairo's static data at exit; make them
        // register first, so that our faces are released before that.
        uiFontFile();
        FcInit();
        if (FT_Init_FreeType(&list.ft) != 0) return;
        listFonts(list);
        // Registered after `list` is constructed, so the handler runs before the list's
        // destructor.
        std::atexit(releaseFontList);
    });
    return list;
}

// The opened face of a font; null for an unknown match. Call with the lock held.
LoadedFont* loadFont(FontList& list, int32_t match) {
    if (match < 0 || match >= static_cast<int32_t>(list.fonts.size())) return nullptr;
    LoadedFont& l = list.loaded[static_cast<size_t>(match)];
    if (l.face) return &l;
    const OutlineFont& f = list.fonts[static_cast<size_t>(match)];
    // A failure is not remembered, so the next request for this font tries to open the file again.
    if (FT_New_Face(list.ft, f.file.c_str(), 0, &l.face) != 0) {
        l.face = nullptr;
        return nullptr;
    }
    if (f.symbol) {
        // The first charmap the font has wins, and its codes are then used untranslated. With none
        // of the three, the font is treated as a text font through Unicode.
        for (FT_Encoding enc : {FT_ENCODING_ADOBE_CUSTOM, FT_ENCODING_MS_SYMBOL, FT_ENCODING_ADOBE_STANDARD})
            if (FT_Select_Charmap(l.face, enc) == 0) {
                l.customEncoding = true;
                break;
            }
    }
    if (!l.customEncoding) FT_Select_Charmap(l.face, FT_ENCODING_UNICODE);
    l.cairoFace = cairo_ft_font_face_create_for_ft_face(l.face, FT_LOAD_NO_HINTING);
    // Ties the FreeType face's life to the cairo face: doneFace runs when cairo drops its last
    // reference, which may be later than our own release.
    if (cairo_font_face_set_user_data(l.cairoFace, &kFaceKey, l.face, doneFace) != CAIRO_STATUS_SUCCESS) {
        // The user data was not attached, so doneFace will not run and the FreeType face must be
        // closed by hand, after the cairo face that uses it.
        cairo_font_face_destroy(l.cairoFace);
        FT_Done_Face(l.face);
        l = {};
        return nullptr;
    }
    return &l;
}

FT_UInt glyphIn(const LoadedFont& l, uint8_t code) {
    if (l.customEncoding) {
        FT_UInt g = FT_Get_Char_Index(l.face, code);
        // Microsoft symbol fonts usually place their codes in the private area from 0xF000, so
        // 0x41 is looked up as 0x41 first and then as 0xF041.
        if (!g && l.face->charmap && l.face->charmap->encoding == FT_ENCODING_MS_SYMBOL)
            g = FT_Get_Char_Index(l.face, 0xF000u + code);
        return g;
    }
    return FT_Get_Char_Index(l.face, os::cp850ToUnicode(code));
}

// Design metrics of a glyph in font units; false when it cannot be loaded.
bool glyphMetrics(const LoadedFont& l, uint8_t code, FT_Glyph_Metrics* m) {
    FT_UInt g = glyphIn(l, code);
    // A code without a glyph gives index 0, so the font's missing-glyph shape is measured instead
    // of failing. The load overwrites the face's single glyph slot, hence the copy and the need
    // for the lock.
    if (FT_Load_Glyph(l.face, g, FT_LOAD_NO_SCALE) != 0) return false;
    *m = l.face->glyph->metrics;
    return true;
}

// Pixels per font unit: size 20 on a 1000-unit em gives 0.02. A face that reports no em size is
// taken as 1000 units.
double emScale(const LoadedFont& l, double size) { return size / (l.face->units_per_EM ? l.face->units_per_EM : 1000); }

} // namespace

// Needs no lock, because the vector is filled inside call_once and not changed afterwards.
const std::vector<OutlineFont>& outlineFonts() { return fontList().fonts; }

std::vector<std::string> type1FontFiles() {
    std::vector<std::string> files;
    for (const OutlineFont& f : outlineFonts())
        if (f.type1) files.push_back(f.file);
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    return files;
}

cairo_font_face_t* outlineFace(int32_t match) {
    FontList& list = fontList();
    std::lock_guard<std::mutex> g(list.lock);
    LoadedFont* l = loadFont(list, match);
    // The list keeps its reference and adds none for the caller.
    return l ? l->cairoFace : nullptr;
}

unsigned long outlineGlyph(int32_t match, uint8_t code) {
    FontList& list = fontList();
    std::lock_guard<std::mutex> g(list.lock);
    LoadedFont* l = loadFont(list, match);
    return l ? glyphIn(*l, code) : 0;
}

double outlineAdvance(int32_t match, uint8_t code, double size) {
    FontList& list = fontList();
    std::lock_guard<std::mutex> g(list.lock);
    LoadedFont* l = loadFont(list, match);
    FT_Glyph_Metrics m;
    if (!l || !glyphMetrics(*l, code, &m)) return 0;
    // Left unrounded, unlike the advance from measureOutlineChar, so sums over a string do not
    // gather rounding errors.
    return m.horiAdvance * emScale(*l, size);
}

bool measureOutlineChar(int32_t match, double size, uint8_t code, CharBox* out) {
    FontList& list = fontList();
    std::lock_guard<std::mutex> g(list.lock);
    LoadedFont* l = loadFont(list, match);
    FT_Glyph_Metrics m;
    if (!l || !glyphMetrics(*l, code, &m)) return false;
    const double s = emScale(*l, size);
    out->advance = static_cast<int32_t>(std::lround(m.horiAdvance * s));
    out->leading = static_cast<int32_t>(std::lround(m.horiBearingX * s));
    // Taken from the rounded advance and the rounded right edge of the ink. At scale 0.02, advance
    // 600, bearing 50 and width 480 give 12, 1 and 12 - 11 = 1. It goes negative when the ink
    // overhangs the advance.
    out->trailing = out->advance - static_cast<int32_t>(std::lround((m.horiBearingX + m.width) * s));
    return true;
}

bool measureOutlineFont(int32_t match, double size, OutlineMetrics* out) {
    FontList& list = fontList();
    std::lock_guard<std::mutex> g(list.lock);
    LoadedFont* l = loadFont(list, match);
    if (!l) return false;
    const double s = emScale(*l, size);
    FT_Face face = l->face;
    FT_Glyph_Metrics m;
    out->maxAscender = static_cast<int32_t>(std::lround(face->ascender * s));
    // FreeType's descender is normally negative, below the baseline; the result counts downwards
    // as positive.
    out->maxDescender = static_cast<int32_t>(std::lround(-face->descender * s));
    // The font-wide values stand in when 'd' or 'p' cannot be loaded or has no ink.
    out->lowerCaseAscent = out->maxAscender;
    out->lowerCaseDescent = out->maxDescender;
    if (glyphMetrics(*l, 'd', &m) && m.height > 0)
        out->lowerCaseAscent = static_cast<int32_t>(std::lround(m.horiBearingY * s));
    if (glyphMetrics(*l, 'p', &m) && m.height > 0)
        out->lowerCaseDescent = static_cast<int32_t>(std::lround((m.height - m.horiBearingY) * s));
    double angle = 0;
    PS_FontInfoRec info;
    if (FT_Get_PS_Font_Info(face, &info) == 0)
        angle = info.italic_angle;
    else if (auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST)))
        angle = post->italicAngle / 65536.0;
    // Italic angles are negative for a rightward lean, so the sign is turned to make that a
    // positive slope.
    out->slope = static_cast<int16_t>(std::lround(-angle));
    if (out->slope == 0 && list.fonts[static_cast<size_t>(match)].italic) out->slope = 12;
    return true;
}

} // namespace gpi

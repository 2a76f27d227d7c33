// User-interface fonts: fontconfig finds the file, FreeType loads it, cairo
// draws and measures it. Loaded once for the whole run.
#include "platform/gpi/font.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdlib>
#include <mutex>

#include "platform/os/cp850.h"
#include "platform/gpi/font_data.h"

namespace gpi {

namespace {

// Loads the interface fonts once and answers all later requests from that set. The first call of a
// public function runs the loader in fonts(): findFontFile locates the files, FreeType opens them,
// makeScaled builds the cairo fonts and measureMetrics records their sizes. scaled and metrics
// share one index, the numeric value of UiFont. If loading fails, the scaled fonts stay null and
// text measures 0. releaseFonts takes the set down at exit, in the reverse order of its building.
struct FontSet {
    std::string file;
    FT_Library ft = nullptr;
    // Regular, then bold; both may be the same face when no bold file could be loaded.
    FT_Face face[2] = {nullptr, nullptr};
    // Regular at 12 pixels, bold at 12, regular at 10.
    cairo_scaled_font_t* scaled[3] = {nullptr, nullptr, nullptr};
    FontMetrics metrics[3];
};

// Finds an installed file of the family with the given weight.
std::string findFontFile(const char* family, int weight) {
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pat, FC_WEIGHT, weight);
    FcPatternAddInteger(pat, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_OUTLINE, FcTrue);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    FcPattern* match = FcFontMatch(nullptr, pat, &res);
    std::string out;
    if (match) {
        FcChar8* fam = nullptr;
        FcChar8* file = nullptr;
        // Fontconfig offers the closest font even when the family is not installed, so the name is
        // compared; otherwise the caller would never get to its next family.
        if (FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch &&
            FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
            std::string_view(reinterpret_cast<char*>(fam)) == family)
            out = reinterpret_cast<char*>(file);
        // The strings belong to the match, so the file name had to be copied into out before this.
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    return out;
}

cairo_scaled_font_t* makeScaled(FT_Face face, double pixels) {
    // Cairo does not take ownership of the FreeType face, which therefore has to outlive the
    // scaled font.
    cairo_font_face_t* ff = cairo_ft_font_face_create_for_ft_face(face, 0);
    cairo_matrix_t fm, ctm;
    cairo_matrix_init_scale(&fm, pixels, pixels);
    cairo_matrix_init_identity(&ctm);
    cairo_font_options_t* opt = cairo_font_options_create();
    cairo_font_options_set_antialias(opt, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(opt, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(opt, CAIRO_HINT_METRICS_ON);
    cairo_scaled_font_t* sf = cairo_scaled_font_create(ff, &fm, &ctm, opt);
    cairo_font_options_destroy(opt);
    // The scaled font holds its own reference to the font face.
    cairo_font_face_destroy(ff);
    if (cairo_scaled_font_status(sf) != CAIRO_STATUS_SUCCESS) {
        cairo_scaled_font_destroy(sf);
        return nullptr;
    }
    return sf;
}

FontMetrics measureMetrics(cairo_scaled_font_t* sf) {
    FontMetrics m;
    if (!sf) return m;
    cairo_font_extents_t fe;
    cairo_scaled_font_extents(sf, &fe);
    // Rounded up so that a line has room for the whole glyph: an ascent of 11.2 becomes 12.
    m.ascent = static_cast<int32_t>(std::ceil(fe.ascent));
    m.descent = static_cast<int32_t>(std::ceil(fe.descent));
    m.height = static_cast<int32_t>(std::ceil(fe.height));
    m.maxWidth = static_cast<int32_t>(std::ceil(fe.max_x_advance));
    cairo_text_extents_t te;
    // The advance of "x" stands for the average character width.
    cairo_scaled_font_text_extents(sf, "x", &te);
    m.averageWidth = static_cast<int32_t>(std::lround(te.x_advance));
    return m;
}

// Kept apart from fonts() so that releaseFonts can reach the set without starting the loader.
FontSet& theFonts() {
    static FontSet set;
    return set;
}

// Releases the fonts at exit, so that leak checkers see only real leaks.
void releaseFonts() {
    FontSet& set = theFonts();
    for (auto*& sf : set.scaled) {
        if (sf) cairo_scaled_font_destroy(sf);
        sf = nullptr;
    }
    // Cairo's caches may still refer to the faces, so they are emptied before FreeType frees them.
    cairo_debug_reset_static_data();
    // The comparison prevents a shared face from being freed twice.
    if (set.face[1] && set.face[1] != set.face[0]) FT_Done_Face(set.face[1]);
    if (set.face[0]) FT_Done_Face(set.face[0]);
    set.face[0] = set.face[1] = nullptr;
    if (set.ft) FT_Done_FreeType(set.ft);
    set.ft = nullptr;
    FcFini();
}

FontSet& fonts() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The set is constructed before the exit handler is registered; exit work runs in reverse,
        // so releaseFonts still finds it intact.
        FontSet& set = theFonts();
        std::atexit(releaseFonts);
        FcInit();
        const char* families[] = {"DejaVu Sans", "Nimbus Sans"};
        std::string regular, bold;
        for (const char* fam : families) {
            regular = findFontFile(fam, FC_WEIGHT_REGULAR);
            // The first family with a regular file wins, and bold is sought only in that same
            // family.
            if (regular.empty()) continue;
            bold = findFontFile(fam, FC_WEIGHT_BOLD);
            break;
        }
        // Returning early still completes the call_once, so a failed load is not tried again
        // during the run.
        if (regular.empty() || FT_Init_FreeType(&set.ft) != 0) return;
        set.file = regular;
        if (FT_New_Face(set.ft, regular.c_str(), 0, &set.face[0]) != 0) return;
        if (bold.empty() || FT_New_Face(set.ft, bold.c_str(), 0, &set.face[1]) != 0) set.face[1] = set.face[0];
        set.scaled[0] = makeScaled(set.face[0], 12);
        set.scaled[1] = makeScaled(set.face[1], 12);
        set.scaled[2] = makeScaled(set.face[0], 10);
        for (int i = 0; i < 3; ++i) set.metrics[i] = measureMetrics(set.scaled[i]);
    });
    return theFonts();
}

} // namespace

cairo_scaled_font_t* scaledFont(UiFont font) { return fonts().scaled[static_cast<int>(font)]; }

FontMetrics fontMetrics(UiFont font) { return fonts().metrics[static_cast<int>(font)]; }

// Gives the rounded advance, where the next text would start, not the width of the inked pixels.
// Cairo expects UTF-8, hence the conversion first.
int32_t measureText(UiFont font, std::string_view text) {
    cairo_scaled_font_t* sf = scaledFont(font);
    if (!sf || text.empty()) return 0;
    std::string utf8 = os::cp850ToScreenUtf8(text);
    cairo_text_extents_t te;
    cairo_scaled_font_text_extents(sf, utf8.c_str(), &te);
    return static_cast<int32_t>(std::lround(te.x_advance));
}

std::string uiFontFile() { return fonts().file; }

} // namespace gpi

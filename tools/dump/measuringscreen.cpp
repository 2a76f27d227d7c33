// chartdump's measuring context.
#include "tools/dump/measuringscreen.h"

#include <string>

#include "graphics/drivers/drivers.h"
#include "graphics/fontman.h"
#include "graphics/transform.h"
#include "graphics/vgc.h"
#include "graphics/vgcdriver.h"
#include "platform/gpi/ps.h"
#include "platform/gpi/surface.h"
#include "text/textmeasure.h"
#include "tools/dump/chartroutine.h"

namespace {

// Global: the one measuring context of a chartdump run and the fixture whose
// font numbers it maps.
struct MeasuringScreen {
    gpi::Surface* surface = nullptr;
    gpi::PresSpace* ps = nullptr;
    Vgc* screen = nullptr;
    const RoutineSetup* setup = nullptr;
} gScreen;

// The font table's id of fixture font n (0 when the fixture has none).
int16_t tableFont(int16_t fixtureFont) {
    if (!gScreen.setup) return fixtureFont;
    const std::string face = getRoutineFace(gScreen.setup, fixtureFont);
    return face.empty() ? 0 : getFontIdByName(0, 0, face.c_str(), 0, 0);
}

// Runs a measuring call with the fixture's font number replaced by its
// table id.
struct MappedFont {
    Vgc* vgc;
    int16_t saved;
    // The fixture's number is saved before it is replaced and put back by the destructor when the
    // measuring call ends, so the next call maps the number again and not a table id.
    explicit MappedFont(Vgc* v) : vgc(v), saved(v->text.fontId) { v->text.fontId = tableFont(saved); }
    ~MappedFont() { vgc->text.fontId = saved; }
    MappedFont(const MappedFont&) = delete;
    MappedFont& operator=(const MappedFont&) = delete;
};

// Both wrappers keep MappedFont alive for the length of the forwarded call, so the context's own
// measuring sees the table id while the caller's font number comes out unchanged.
void mappedCharWidths(Vgc* vgc, uint8_t c, int32_t* advance, int32_t* leading, int32_t* trailing) {
    MappedFont mapped(vgc);
    kContextTextMeasure.getCharWidths(vgc, c, advance, leading, trailing);
}

void mappedFontMetrics(Vgc* vgc, TextMetrics* metrics) {
    MappedFont mapped(vgc);
    kContextTextMeasure.getFontMetrics(vgc, metrics);
}

constexpr TextMeasureOps kMappedMeasure = {
    .getCharWidths = mappedCharWidths,
    .getFontMetrics = mappedFontMetrics,
    .drawTextPositioned = nullptr,
};

} // namespace

// The set-up is stored first because tableFont reads it, and the drivers are installed before
// openVgc. Surface, presentation space and context build on one another, so a null at one step
// skips the rest, and closeMeasuringScreen undoes the partial work.
int openMeasuringScreen(const RoutineSetup* setup) {
    gScreen.setup = setup;
    installScreenDriver();
    initVgcDrivers();
    registerGpiDrivers();
    gScreen.surface = gpi::createSurface(8, 8);
    if (gScreen.surface) gScreen.ps = gpi::openPresSpace(gScreen.surface, {0, 0}, gpi::Region(gpi::Bounds{0, 0, 8, 8}));
    if (gScreen.ps)
        gScreen.screen = openVgc(kDeviceScreen, static_cast<int16_t>(kScreenOnPresSpace | 4), gScreen.ps, nullptr);
    if (!gScreen.screen) {
        closeMeasuringScreen();
        return 0;
    }
    setVgcMapping(gScreen.screen, 0, 0, 25400, 25400);
    setVgcRounding(gScreen.screen, 1);
    setTextMeasureOps(&kMappedMeasure);
    return 1;
}

// Takes things down in reverse: the mapping is unhooked first, the context goes before the
// drivers, and the presentation space before the surface it was opened on. Resetting gScreen drops
// the set-up pointer and the closed handles.
void closeMeasuringScreen() {
    setTextMeasureOps(nullptr);
    if (gScreen.screen) closeVgc(gScreen.screen);
    shutdownVgcDrivers();
    if (gScreen.ps) gpi::closePresSpace(gScreen.ps);
    if (gScreen.surface) gpi::destroySurface(gScreen.surface);
    gScreen = MeasuringScreen{};
}

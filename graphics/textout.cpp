// Text measurement through the font metric cache, and text drawing with the
// start point and, where the driver can take them, per-character advances.
#include "graphics/textout.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "framework/base/muldiv.h"
#include "graphics/transform.h"
#include "graphics/vgc.h"
#include "graphics/vgcdriver.h"
#include "platform/gpi/font.h"

namespace {

// Measures and draws text for a graphics context. Measuring goes through the screen's default
// context where there is one: character and font values are taken once, kept in the font metric
// cache, and scaled to the requested size and back to page units. Drawing works on the caller's
// own context: prepareText sets the device angle and size, the start point is mapped to the
// device, and the driver gets the text. Both sides write fontDeviceSize, so each drawing call
// prepares the context anew.
constexpr int32_t kReferenceSize = 256000; // thousandths of a device unit
constexpr int32_t kSmallestDeviceSize = 2000;

const FontRecord* fontRecord(int16_t id) {
    if (id < 0 || id >= fontTable.count) return nullptr;
    return static_cast<const FontRecord*>(getArrayItem(&fontTable, id));
}

// The cast cuts towards zero, so adding or taking a half first rounds 2.5 to 3 and -2.5 to -3.
int32_t roundHalfAway(double v) { return static_cast<int32_t>(v < 0 ? v - 0.5 : v + 0.5); }

// The context that measures: the screen's default context for every other kind.
struct Measuring {
    Vgc* vgc;
    Vgc* screen;
    TextAttr saved;
    // The screen context borrows the caller's text attributes while this object lives, and the
    // destructor gives back its own. Without a default screen context the caller's context
    // measures itself and nothing is swapped.
    Measuring(Vgc* v) : vgc(v), screen(v) {
        if (v->kind != kDeviceScreen && defaultScreenVgc) {
            screen = defaultScreenVgc;
            saved = screen->text;
            screen->text = v->text;
        }
    }
    ~Measuring() {
        if (screen != vgc) screen->text = saved;
    }
    Measuring(const Measuring&) = delete;
    Measuring& operator=(const Measuring&) = delete;
};

// The requested size d and the reference size r, thousandths of a device unit.
void sizes(Vgc* screen, const FontRecord* f, int32_t* d, int32_t* r) {
    const int32_t points = mulDiv(screen->text.size, screen->unitsPerInch[1], 72);
    *d = roundHalfAway(points * screen->toLogical.scaleY);
    *r = (f && (f->kindFlags & kFontOutline)) ? kReferenceSize : *d;
}

FontMetricBlock* cacheOf(int16_t id) {
    if (!fontMetricCache || id < 0 || id >= fontMetricCacheCount) return nullptr;
    return &fontMetricCache[id];
}

// The cached values of a character, measured at the reference size on first use.
const CharMetrics* charMetrics(int16_t id, int32_t r, uint8_t c) {
    FontMetricBlock* block = cacheOf(id);
    const FontRecord* f = fontRecord(id);
    if (!block || !f) return nullptr;
    CharMetrics& m = block->chars[c];
    // An advance of -1 marks a character not measured yet. A failed measurement is stored as
    // zeros, so it is not tried again.
    if (m.advance == -1) {
        gpi::CharBox box;
        if (!gpi::measureOutlineChar(f->matchNumber, r / 1000.0, c, &box)) box = {};
        m.advance = static_cast<int16_t>(box.advance);
        m.leading = static_cast<int16_t>(box.leading);
        m.trailing = static_cast<int16_t>(box.trailing);
    }
    return &m;
}

int32_t scaleX(Vgc* screen, int32_t value, int32_t d, int32_t r) {
    const VgcTransform& t = screen->fromLogical;
    // Converts to page units, then brings the value from the reference size to the requested one:
    // with d = 64000 and r = 256000 a quarter remains.
    return mulDiv(t.lengthX(&t, value), d, r);
}

int32_t scaleY(Vgc* screen, int32_t value, int32_t d, int32_t r) {
    const VgcTransform& t = screen->fromLogical;
    return mulDiv(t.lengthY(&t, value), d, r);
}

} // namespace

void prepareText(Vgc* vgc) {
    vgc->deviceTextAngle = (vgc->toDevice.rotation + vgc->text.angle + 3600) % 3600;
    // The remainder keeps the sign of a negative sum: rotation 0 and angle -4000 give -400 here,
    // which becomes 3200.
    if (vgc->deviceTextAngle < 0) vgc->deviceTextAngle += 3600;
    const int32_t points = mulDiv(vgc->text.size, vgc->unitsPerInch[1], 72);
    const auto size = static_cast<int32_t>(points * vgc->toDevice.scaleY);
    // Sizes below two device units are raised to two.
    vgc->fontDeviceSize = size < kSmallestDeviceSize ? kSmallestDeviceSize : size;
}

void getCharWidths(Vgc* vgc, uint8_t c, int32_t* advance, int32_t* leading, int32_t* trailing) {
    Measuring m(vgc);
    const int16_t id = m.screen->text.fontId;
    int32_t d, r;
    sizes(m.screen, fontRecord(id), &d, &r);
    const CharMetrics* cm = charMetrics(id, r, c);
    const int32_t saved = m.screen->fontDeviceSize;
    m.screen->fontDeviceSize = d;
    if (advance) *advance = cm ? scaleX(m.screen, cm->advance, d, r) : 0;
    if (leading) *leading = cm ? scaleX(m.screen, cm->leading, d, r) : 0;
    if (trailing) *trailing = cm ? scaleX(m.screen, cm->trailing, d, r) : 0;
    // A borrowed screen context gets its size back; a context that measures itself keeps d until
    // prepareText sets the size again.
    if (m.screen != vgc) m.screen->fontDeviceSize = saved;
}

// The advances array must have room for one value per byte of the text. A text of one character
// supplies both the leading and the trailing value.
void getStringAdvances(Vgc* vgc, const char* text, int32_t* advances, int32_t* firstLeading, int32_t* lastTrailing) {
    const size_t n = std::strlen(text);
    if (firstLeading) *firstLeading = 0;
    if (lastTrailing) *lastTrailing = 0;
    for (size_t i = 0; i < n; ++i) {
        int32_t lead = 0, trail = 0;
        // The cast keeps characters above 127 from becoming negative where char is signed; the
        // value indexes the cache's character table.
        getCharWidths(vgc, static_cast<uint8_t>(text[i]), &advances[i], &lead, &trail);
        if (i == 0 && firstLeading) *firstLeading = lead;
        if (i + 1 == n && lastTrailing) *lastTrailing = trail;
    }
}

void getTextWidth(Vgc* vgc, const char* text, int32_t* width, int32_t* firstLeading, int32_t* lastTrailing) {
    const size_t n = std::strlen(text);
    std::vector<int32_t> advances(n);
    getStringAdvances(vgc, text, advances.data(), firstLeading, lastTrailing);
    int32_t sum = 0;
    for (int32_t a : advances) sum += a;
    *width = sum;
}

void getFontMetrics(Vgc* vgc, TextMetrics* out) {
    Measuring m(vgc);
    const int16_t id = m.screen->text.fontId;
    const FontRecord* f = fontRecord(id);
    int32_t d, r;
    sizes(m.screen, f, &d, &r);
    FontMetricBlock* block = cacheOf(id);
    *out = {};
    // An unknown font or a missing cache leaves all metrics at zero.
    if (!block || !f) return;
    if (!block->metricsValid) {
        gpi::OutlineMetrics om;
        if (!gpi::measureOutlineFont(f->matchNumber, r / 1000.0, &om)) om = {};
        block->metrics = {om.lowerCaseAscent, om.lowerCaseDescent, om.maxAscender, om.maxDescender, om.slope};
        // Set after a failed measurement too, so the zeros stay in the cache.
        block->metricsValid = 1;
    }
    const TextMetrics& c = block->metrics;
    out->lowerCaseAscent = scaleY(m.screen, c.lowerCaseAscent, d, r);
    out->lowerCaseDescent = scaleY(m.screen, c.lowerCaseDescent, d, r);
    out->maxAscender = scaleY(m.screen, c.maxAscender, d, r);
    out->maxDescender = scaleY(m.screen, c.maxDescender, d, r);
    // The slope does not depend on the size and is copied unscaled.
    out->charSlope = c.charSlope;
}

int16_t getFontRecord(int16_t fontId, FontRecord* out) {
    const FontRecord* f = fontRecord(fontId);
    if (!f) return -1;
    *out = *f;
    return 0;
}

void drawText(Vgc* vgc, int32_t x, int32_t y, const char* text) {
    if (!vgc->driver || !vgc->driver->drvText || !text) return;
    prepareText(vgc);
    int32_t dx, dy;
    vgc->toDevice.point(&vgc->toDevice, x, y, &dx, &dy);
    drawDriverText(vgc, dx, dy, text);
}

void drawTextPositioned(Vgc* vgc, int32_t x, int32_t y, int32_t n, const char* chars, const int32_t* offsets) {
    // The test of n also guards the read of offsets[0] below.
    if (n < 1 || !vgc->driver) return;
    prepareText(vgc);
    Rotation turn;
    initRotation(0, 0, vgc->text.angle, &turn);
    // Turns an offset along the baseline into a page point: the offset is rotated by the text
    // angle about the origin, then added to the start point.
    auto along = [&](int32_t offset, int32_t* px, int32_t* py) {
        int32_t ox = offset, oy = 0;
        if (vgc->text.angle != 0) rotatePoint(&ox, &oy, turn);
        *px = x + ox;
        *py = y + oy;
    };
    if (vgc->driver->drvTextPositioned) {
        int32_t sx, sy, dx, dy;
        along(offsets[0], &sx, &sy);
        vgc->toDevice.point(&vgc->toDevice, sx, sy, &dx, &dy);
        // Entry 0 stays zero. The others are distances from a common base, not steps from one
        // character to the next: unrotated offsets 100, 600, 1100 give 500 and 1000 before the
        // conversion to device lengths.
        std::vector<int32_t> advances(static_cast<size_t>(n));
        const int32_t base = vgc->text.angle != 0 ? sx - x : offsets[0];
        for (int32_t i = 1; i < n; ++i)
            advances[static_cast<size_t>(i)] = vgc->toDevice.lengthX(&vgc->toDevice, offsets[i] - base);
        drawDriverTextPositioned(vgc, dx, dy, n, chars, advances.data());
        return;
    }
    if (!vgc->driver->drvText) return;
    // Without positioned output in the driver, each character is mapped and drawn as a text of its
    // own.
    for (int32_t i = 0; i < n; ++i) {
        int32_t px, py, dx, dy;
        along(offsets[i], &px, &py);
        vgc->toDevice.point(&vgc->toDevice, px, py, &dx, &dy);
        const char one[2] = {chars[i], '\0'};
        drawDriverText(vgc, dx, dy, one);
    }
}

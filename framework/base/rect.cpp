// The framework's rectangle operations.
#include "framework/base/rect.h"

#include <algorithm>

namespace {

// Computes on rectangles given as origin and size. The operations turn sizes into far edges,
// compare edges, and turn the result back into sizes; the 16-bit variants do this in int and
// narrow at the end through this helper, which wraps instead of saturating (70000 becomes 4464).
// The corner functions convert to inclusive far corners, which shortRectOutline builds on.
int16_t cut16(int32_t v) { return static_cast<int16_t>(v); }

// Does not check for room: subtractRect adds at most one piece per side, which fills the four
// places at most.
void addPiece(RectPieces* out, int32_t x, int32_t y, int32_t w, int32_t h) {
    out->rects[out->count++] = Rect{x, y, w, h};
}

} // namespace

void rectToShortRect(Rect16* out, const Rect& in) { *out = Rect16{cut16(in.x), cut16(in.y), cut16(in.w), cut16(in.h)}; }

void shortRectToRect(Rect* out, const Rect16& in) { *out = Rect{in.x, in.y, in.w, in.h}; }

Rect normalizedRect(Rect r) {
    // Example: x = 10 with w = -4 becomes x = 6 with w = 4, the same span.
    if (r.w < 0) {
        r.x += r.w;
        r.w = -r.w;
    }
    if (r.h < 0) {
        r.y += r.h;
        r.h = -r.h;
    }
    return r;
}

void unionRect(Rect* out, const Rect& a, const Rect& b) {
    int32_t x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    int32_t right = std::max(a.x + a.w, b.x + b.w), top = std::max(a.y + a.h, b.y + b.h);
    *out = Rect{x, y, right - x, top - y};
}

int16_t intersectRect(Rect* out, const Rect& a, const Rect& b) {
    int32_t x = std::max(a.x, b.x), y = std::max(a.y, b.y);
    // Disjoint inputs make the far edge smaller than the near one: spans 0 to 10 and 20 to 25 give
    // x = 20, right = 10 and a width of -10.
    int32_t right = std::min(a.x + a.w, b.x + b.w), top = std::min(a.y + a.h, b.y + b.h);
    *out = Rect{x, y, right - x, top - y};
    return out->w > 0 && out->h > 0;
}

// Example: a = (0, 0, 10, 10) and b = (5, 5, 10, 10) give (0, 0, 10, 5) below, (5, 10, 10, 5)
// above, (0, 5, 5, 5) left and (10, 5, 5, 5) right.
void subtractRect(RectPieces* out, const Rect& a, const Rect& b) {
    out->count = 0;
    // The comparisons are strict, so rectangles that merely share an edge count as not
    // overlapping.
    bool overlap = a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    if (!overlap) {
        out->rects[out->count++] = a;
        out->rects[out->count++] = b;
        return;
    }
    // The lower rectangle alone covers the rows below the other's start, so that piece takes its
    // full width. On equal y there is no such piece and the choice does not matter.
    const Rect& low = a.y <= b.y ? a : b;
    const Rect& other = a.y <= b.y ? b : a;
    if (other.y - low.y > 0) addPiece(out, low.x, low.y, low.w, other.y - low.y);
    const Rect& high = a.y + a.h >= b.y + b.h ? a : b;
    const Rect& under = a.y + a.h >= b.y + b.h ? b : a;
    int32_t aboveHeight = high.y + high.h - (under.y + under.h);
    if (aboveHeight > 0) addPiece(out, high.x, under.y + under.h, high.w, aboveHeight);
    // The side pieces are limited to the rows both rectangles share, so they do not overlap the
    // pieces below and above.
    int32_t y = std::max(a.y, b.y), h = std::min(a.y + a.h, b.y + b.h) - y;
    int32_t leftW = std::max(a.x, b.x) - std::min(a.x, b.x);
    if (leftW > 0 && h > 0) addPiece(out, std::min(a.x, b.x), y, leftW, h);
    int32_t nearRight = std::min(a.x + a.w, b.x + b.w), farRight = std::max(a.x + a.w, b.x + b.w);
    if (farRight - nearRight > 0 && h > 0) addPiece(out, nearRight, y, farRight - nearRight, h);
}

void unionShortRect(Rect16* a, const Rect16& b) {
    // An empty a contributes nothing, so a union can be accumulated from a zeroed rectangle. b is
    // not tested: an empty b still extends a through its origin.
    if (a->w == 0 || a->h == 0) {
        *a = b;
        return;
    }
    int32_t x = std::min(a->x, b.x), y = std::min(a->y, b.y);
    int32_t right = std::max(a->x + a->w, b.x + b.w), top = std::max(a->y + a->h, b.y + b.h);
    *a = Rect16{cut16(x), cut16(y), cut16(right - x), cut16(top - y)};
}

int16_t intersectShortRect(const Rect16& a, Rect16* b) {
    int32_t x = std::max(a.x, b->x), y = std::max(a.y, b->y);
    int32_t right = std::min(a.x + a.w, b->x + b->w), top = std::min(a.y + a.h, b->y + b->h);
    *b = Rect16{cut16(x), cut16(y), cut16(right - x), cut16(top - y)};
    // Tests the int32 sizes, not the narrowed ones stored in b.
    return right - x > 0 && top - y > 0;
}

int16_t pointInShortRect(int16_t x, int16_t y, const Rect16& r) {
    // The sums are formed in int, so a far edge beyond 32767 still compares correctly.
    return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

void shortRectOutline(const Rect16& r, ShortPoint out[5]) {
    CornerRect c;
    shortRectToCorners(r, &c);
    out[0] = {c.x1, c.y1};
    out[1] = {c.x2, c.y1};
    out[2] = {c.x2, c.y2};
    out[3] = {c.x1, c.y2};
    out[4] = {c.x1, c.y1};
}

// A width of 0 gives x2 = x - 1, which cornersToShortRect turns back into 0.
void shortRectToCorners(const Rect16& in, CornerRect* out) {
    *out = CornerRect{in.x, in.y, cut16(in.x + in.w - 1), cut16(in.y + in.h - 1)};
}

void cornersToShortRect(const CornerRect& in, Rect16* out) {
    *out = Rect16{in.x1, in.y1, cut16(in.x2 - in.x1 + 1), cut16(in.y2 - in.y1 + 1)};
}

void makeCornerRect(int16_t x, int16_t y, int16_t w, int16_t h, CornerRect* out) {
    *out = CornerRect{x, y, cut16(x + w - 1), cut16(y + h - 1)};
}

void setShortRect(int16_t x, int16_t y, int16_t w, int16_t h, Rect16* out) { *out = Rect16{x, y, w, h}; }

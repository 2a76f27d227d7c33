// The framework's rectangles: Rect (int32) and Rect16 (int16) with their
// union, intersection and difference. The graphics layer has its own second
// set that treats empty and disjoint rectangles differently.
#pragma once
#include <cstdint>

// x to x + w and y to y + h, the far edges exclusive.
struct Rect {
    int32_t x, y, w, h;
};
struct Rect16 {
    int16_t x, y, w, h;
};
// Corner form of a Rect16: inclusive far corners (x2 = x + w - 1).
struct CornerRect {
    int16_t x1, y1, x2, y2;
};
struct ShortPoint {
    int16_t x, y;
};
// The result of subtractRect: count (0 to 4) rectangles.
struct RectPieces {
    int32_t count;
    Rect rects[4];
};

// Field-by-field copies (values cut to 16 bits one way).
void rectToShortRect(Rect16* out, const Rect& in);
void shortRectToRect(Rect* out, const Rect16& in);
// The same area with positive sizes: a negative width or height (a mapping
// that flips an axis gives them) moves the origin to the other side.
Rect normalizedRect(Rect r);
// Smallest rectangle holding both (empty rectangles are not special).
void unionRect(Rect* out, const Rect& a, const Rect& b);
// out = (max x, max y, min right - max x, min top - max y), written even when
// the sizes come out 0 or negative; 1 when both sizes are positive.
int16_t intersectRect(Rect* out, const Rect& a, const Rect& b);
// The area covered by just one of the two rectangles as up to four pieces
// (below, above, left, right of the overlap); when they do not overlap the
// pieces are a and b themselves.
void subtractRect(RectPieces* out, const Rect& a, const Rect& b);

// Union into a; when a has a zero width or height it becomes b.
void unionShortRect(Rect16* a, const Rect16& b);
// Intersection into b; 1 when it is not empty.
int16_t intersectShortRect(const Rect16& a, Rect16* b);
// 1 when x lies in [r.x, r.x + r.w) and y in [r.y, r.y + r.h).
int16_t pointInShortRect(int16_t x, int16_t y, const Rect16& r);
// The closed outline through the inclusive corners, five points.
void shortRectOutline(const Rect16& r, ShortPoint out[5]);
void shortRectToCorners(const Rect16& in, CornerRect* out);
void cornersToShortRect(const CornerRect& in, Rect16* out);
void makeCornerRect(int16_t x, int16_t y, int16_t w, int16_t h, CornerRect* out);
void setShortRect(int16_t x, int16_t y, int16_t w, int16_t h, Rect16* out);

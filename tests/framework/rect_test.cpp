/*
 * Checks rectangle arithmetic against literal coordinates: union, intersection, normalizing and
 * subtraction on Rect, then the 16-bit Rect16 with its corner and outline forms. Most Rect results
 * go through isRect, which compares all four fields and prints the actual numbers on a mismatch.
 * The expected values pin down the edge rules: x + w and y + h lie just outside a rectangle, while
 * the corners of a CornerRect lie inside it. The tests share no state, so they can run in any
 * order.
 */
#include "framework/base/rect.h"

#include <gtest/gtest.h>

namespace {

bool same(const Rect& a, const Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }
::testing::AssertionResult isRect(const Rect& r, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (same(r, Rect{x, y, w, h})) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")";
}

} // namespace

TEST(Rect, UnionAndIntersection) {
    Rect a{0, 0, 10, 10}, b{20, 5, 5, 20}, out;
    unionRect(&out, a, b);
    EXPECT_TRUE(isRect(out, 0, 0, 25, 25));
    EXPECT_EQ(intersectRect(&out, a, b), 0);
    // The width is the smaller right edge minus the larger left edge, 10 - 20 = -10, so a caller
    // must check the return value before using the output.
    EXPECT_TRUE(isRect(out, 20, 5, -10, 5)); // written even when empty
    EXPECT_EQ(intersectRect(&out, a, Rect{5, 5, 10, 10}), 1);
    EXPECT_TRUE(isRect(out, 5, 5, 5, 5));
    EXPECT_EQ(intersectRect(&out, a, Rect{10, 0, 5, 5}), 0); // touching edges
    EXPECT_TRUE(isRect(out, 10, 0, 0, 5));
    // An empty rectangle is not special in the union.
    unionRect(&out, Rect{100, 100, 0, 0}, a);
    EXPECT_TRUE(isRect(out, 0, 0, 100, 100));
}

// A flipped axis gives negative sizes; the same area comes back with the
// origin at its low corner.
TEST(Rect, NormalizedMovesTheOriginOfNegativeSizes) {
    struct Case {
        Rect in, out;
    };
    for (const Case& c : {Case{{10, 20, 5, 6}, {10, 20, 5, 6}}, Case{{10, 20, -5, 6}, {5, 20, 5, 6}},
                          Case{{10, 20, 5, -6}, {10, 14, 5, 6}}, Case{{10, 20, -5, -6}, {5, 14, 5, 6}},
                          Case{{0, 0, 0, 0}, {0, 0, 0, 0}}}) {
        EXPECT_TRUE(isRect(normalizedRect(c.in), c.out.x, c.out.y, c.out.w, c.out.h));
    }
}

// The pieces cover what belongs to exactly one of the two rectangles, so b contributes as well as
// a. Here pieces 0 and 2 come from a, 1 and 3 from b, and their areas 50 + 50 + 25 + 25 = 150
// equal 100 + 100 less twice the shared 25.
TEST(Rect, SubtractOverlapping) {
    RectPieces p;
    subtractRect(&p, Rect{0, 0, 10, 10}, Rect{5, 5, 10, 10});
    ASSERT_EQ(p.count, 4);
    EXPECT_TRUE(isRect(p.rects[0], 0, 0, 10, 5));
    EXPECT_TRUE(isRect(p.rects[1], 5, 10, 10, 5));
    EXPECT_TRUE(isRect(p.rects[2], 0, 5, 5, 5));
    EXPECT_TRUE(isRect(p.rects[3], 10, 5, 5, 5));
}

TEST(Rect, SubtractSpecialCases) {
    RectPieces p;
    subtractRect(&p, Rect{0, 0, 10, 10}, Rect{0, 0, 10, 10});
    EXPECT_EQ(p.count, 0);
    subtractRect(&p, Rect{0, 0, 10, 10}, Rect{10, 0, 5, 5}); // touching: disjoint
    ASSERT_EQ(p.count, 2);
    EXPECT_TRUE(isRect(p.rects[0], 0, 0, 10, 10));
    EXPECT_TRUE(isRect(p.rects[1], 10, 0, 5, 5));
    // Same rows, b wider on the right only: one piece.
    subtractRect(&p, Rect{0, 0, 10, 10}, Rect{0, 0, 15, 10});
    ASSERT_EQ(p.count, 1);
    EXPECT_TRUE(isRect(p.rects[0], 10, 0, 5, 10));
    // b inside a: below, above, left and right of it.
    subtractRect(&p, Rect{0, 0, 10, 10}, Rect{2, 3, 4, 5});
    ASSERT_EQ(p.count, 4);
    EXPECT_TRUE(isRect(p.rects[0], 0, 0, 10, 3));
    EXPECT_TRUE(isRect(p.rects[1], 0, 8, 10, 2));
    EXPECT_TRUE(isRect(p.rects[2], 0, 3, 2, 5));
    EXPECT_TRUE(isRect(p.rects[3], 6, 3, 4, 5));
}

TEST(Rect16, UnionTakesOtherWhenEmpty) {
    // Zero width alone makes this empty, whatever the height; unionRect has no such rule.
    Rect16 a{5, 5, 0, 10};
    unionShortRect(&a, Rect16{1, 2, 3, 4});
    EXPECT_EQ(a.x, 1);
    EXPECT_EQ(a.w, 3);
    unionShortRect(&a, Rect16{10, 10, 5, 5});
    EXPECT_EQ(a.x, 1);
    EXPECT_EQ(a.y, 2);
    EXPECT_EQ(a.w, 14);
    EXPECT_EQ(a.h, 13);
}

TEST(Rect16, IntersectPointAndCorners) {
    Rect16 b{5, 5, 10, 10};
    // The second argument is both input and result, so b holds the overlap afterwards.
    EXPECT_EQ(intersectShortRect(Rect16{0, 0, 10, 10}, &b), 1);
    EXPECT_EQ(b.x, 5);
    EXPECT_EQ(b.w, 5);
    Rect16 c{20, 20, 5, 5};
    EXPECT_EQ(intersectShortRect(Rect16{0, 0, 10, 10}, &c), 0);

    Rect16 r;
    setShortRect(2, 3, 4, 5, &r);
    EXPECT_EQ(pointInShortRect(2, 3, r), 1);
    EXPECT_EQ(pointInShortRect(5, 7, r), 1);
    EXPECT_EQ(pointInShortRect(6, 7, r), 0);
    EXPECT_EQ(pointInShortRect(5, 8, r), 0);
    EXPECT_EQ(pointInShortRect(1, 3, r), 0);

    CornerRect k;
    // Corners are inclusive: x2 = 2 + 4 - 1 = 5 and y2 = 3 + 5 - 1 = 7. The way back adds the 1
    // again.
    shortRectToCorners(r, &k);
    EXPECT_EQ(k.x2, 5);
    EXPECT_EQ(k.y2, 7);
    Rect16 back;
    cornersToShortRect(k, &back);
    EXPECT_EQ(back.w, 4);
    EXPECT_EQ(back.h, 5);
    makeCornerRect(2, 3, 4, 5, &k);
    EXPECT_EQ(k.x1, 2);
    EXPECT_EQ(k.x2, 5);

    ShortPoint pts[5];
    shortRectOutline(r, pts);
    int16_t expected[5][2] = {{2, 3}, {5, 3}, {5, 7}, {2, 7}, {2, 3}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(pts[i].x, expected[i][0]);
        EXPECT_EQ(pts[i].y, expected[i][1]);
    }
    Rect wide;
    shortRectToRect(&wide, r);
    EXPECT_TRUE(isRect(wide, 2, 3, 4, 5));
    Rect16 narrow;
    // 70000 does not fit in 16 bits and wraps to 70000 - 65536 = 4464; nothing is clamped.
    rectToShortRect(&narrow, Rect{-1, 70000, 3, 4});
    EXPECT_EQ(narrow.x, -1);
    EXPECT_EQ(narrow.y, static_cast<int16_t>(70000));
}

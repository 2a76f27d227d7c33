/*
 * Checks region arithmetic on small rectangles: one region is cut, clipped, copied, moved and
 * grown in turn, so most expectations depend on the steps before them.
 */
#include "platform/gpi/region.h"

#include <gtest/gtest.h>

using gpi::Bounds;
using gpi::Region;

TEST(Region, UniteSubtractIntersect) {
    Region r(Bounds{0, 0, 10, 10});
    r.subtract(Bounds{2, 2, 4, 4});
    EXPECT_FALSE(r.containsPoint({3, 3}));
    EXPECT_TRUE(r.containsPoint({0, 0}));
    // Right and bottom edges are exclusive, so (10, 10) lies outside.
    EXPECT_FALSE(r.containsPoint({10, 10}));
    r.intersect(Bounds{0, 0, 3, 3});
    EXPECT_EQ(r.extents(), (Bounds{0, 0, 3, 3}));
    Region copy = r;
    copy.translate(5, 5);
    EXPECT_EQ(copy.extents(), (Bounds{5, 5, 8, 8}));
    EXPECT_FALSE(copy.equals(r));
    r.unite(Bounds{20, 20, 21, 21});
    EXPECT_EQ(r.extents(), (Bounds{0, 0, 21, 21}));
    EXPECT_TRUE(Region().isEmpty());
    EXPECT_TRUE(Region(Bounds{5, 5, 5, 9}).isEmpty());
}

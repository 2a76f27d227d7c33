#include "desktop/recalcflags.h"

#include <gtest/gtest.h>

#include "tests/desktop/desktop_scratch.h"

namespace {

TEST(RecalcFlags, KeptPerFileByAbsolutePath) {
    DesktopScratch scratch;
    const std::string a = "/home/u/a.qgf", b = "/home/u/b\n\\x.qgf", prefix = "/home/u/a";
    EXPECT_EQ(queryRecalcFlag(a), 0); // no state file: off
    ASSERT_EQ(setRecalcFlag(a, 1), 1);
    ASSERT_EQ(setRecalcFlag(b, 1), 1);
    EXPECT_EQ(queryRecalcFlag(a), 1);
    EXPECT_EQ(queryRecalcFlag(b), 1);
    EXPECT_EQ(queryRecalcFlag(prefix), 0);
    EXPECT_EQ(queryRecalcFlag("/home/u/b"), 0); // the line feed is part of the name, not a new line
    ASSERT_EQ(setRecalcFlag(a, 0), 1);
    EXPECT_EQ(queryRecalcFlag(a), 0);
    EXPECT_EQ(queryRecalcFlag(b), 1);
    EXPECT_EQ(DesktopScratch::read(scratch.config("qavo/desktop-recalc")), "1 /home/u/b\\n\\\\x.qgf\n");
}

} // namespace

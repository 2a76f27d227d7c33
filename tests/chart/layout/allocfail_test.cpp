// Every heap builder under injected allocation failures: the result is 0,
// no partial text is handed out, what the caller owned is unchanged, and
// nothing leaks.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "chart/layout/markupbuild.h"
#include "chart/layout/numbertext.h"
#include "framework/base/memory.h"
#include "framework/base/ownedstring.h"
#include "layoutfixture.h"
#include "tests/support/allocfail.h"

namespace {

// Runs `attempt` with the 1st, 2nd, ... allocation failing until it runs
// without a failure; `prepare` runs before each attempt with memory at hand,
// `check` sees the result of each run and whether a failure was injected.
// Returns the number of runs that failed.
int failEachAllocation(
    const std::function<int16_t()>& attempt, const std::function<void(int16_t, bool)>& check,
    const std::function<void()>& prepare = [] {}) {
    for (int n = 1; n < 100; ++n) {
        prepare();
        failAllocation(n);
        const int16_t result = attempt();
        const bool failed = allocationFailed();
        failAllocation(0);
        check(result, failed);
        if (!failed) return n - 1;
    }
    ADD_FAILURE() << "still failing after 100 allocations";
    return 100;
}

} // namespace

TEST(AllocationFailure, HeapBuildersGiveZeroAndNoText) {
    ChartTextStyle block{};
    block.flags = 0x40;
    CharStyle style{};
    style.size = 10000;
    char* out = nullptr;
    auto nullOnFailure = [&out](int16_t result, bool failed) {
        EXPECT_EQ(result, failed ? 0 : 1);
        if (failed) {
            EXPECT_EQ(out, nullptr);
        }
        freeMem(out);
        out = nullptr;
    };
    EXPECT_GE(failEachAllocation([&] { return makeStyledText(&out, "a/p{9}b", style); }, nullOnFailure), 1);
    EXPECT_GE(failEachAllocation([&] { return makeFullStyledText(&out, out, style); }, nullOnFailure,
                                 [&] { setString(&out, "old"); }),
              1);
    EXPECT_GE(failEachAllocation([&] { return joinMarkupTexts(&out, "/p{1}a", "/p{2}b", block); }, nullOnFailure), 3);
    EXPECT_GE(failEachAllocation([&] { return escapeMarkupSlashes(&out, "1/2"); }, nullOnFailure), 1);
    const double values[] = {0, 1.5, 2.5};
    EXPECT_GE(failEachAllocation([&] { return substituteFitParameters(&out, "a+b*x", 2, values); }, nullOnFailure), 1);
}

TEST(AllocationFailure, InPlaceEscapeKeepsTheText) {
    char* owned = nullptr;
    const int runs = failEachAllocation([&] { return escapeSlashesInPlace(&owned); },
                                        [&](int16_t result, bool failed) {
                                            EXPECT_EQ(result, failed ? 0 : 1);
                                            EXPECT_STREQ(owned, failed ? "a/b" : "a//b");
                                            freeMem(owned);
                                            owned = nullptr;
                                        },
                                        [&] { setString(&owned, "a/b"); });
    EXPECT_GE(runs, 1);
}

TEST(AllocationFailure, LabelsAreEmptyOrWhole) {
    NumberLabelFormat format = labelFormat(2);
    setString(&format.prefix, "/p{9}x = ");
    setString(&format.suffix, "/p{9} cm");
    format.style.flags = 0x40;
    char out[1024];
    const int runs = failEachAllocation(
        [&] {
            std::strcpy(out, "stale");
            return composeAffixedLabel(out, sizeof out, "1.50", format, format.style);
        },
        [&](int16_t result, bool failed) {
            EXPECT_EQ(result, failed ? 0 : 1);
            EXPECT_STREQ(out, failed ? "" : "x = /fc{-1}/fo{}/c{0,0,0,0}1.50 cm");
        });
    EXPECT_GE(runs, 5);
    failEachAllocation(
        [&] {
            std::strcpy(out, "stale");
            formatLabelNumber(out, sizeof out, 1.5, format, "7#8");
            return int16_t{1};
        },
        [&](int16_t, bool failed) {
            // a failed look-up in the list takes the label as not listed
            const std::string label = out;
            if (failed) {
                EXPECT_TRUE(label.empty() || label == "x = /fc{-1}/fo{}/c{0,0,0,0}1.50 cm") << label;
            } else {
                EXPECT_EQ(label, "x = /fc{-1}/fo{}/c{0,0,0,0}1.50 cm");
            }
        });
    // Without memory a label is never taken as listed.
    failAllocation(1);
    EXPECT_EQ(isSuppressedLabel("1", "1"), 0);
    EXPECT_TRUE(allocationFailed());
    failAllocation(0);
    EXPECT_EQ(isSuppressedLabel("1", "1"), 1);
    freeMem(format.prefix);
    freeMem(format.suffix);
}

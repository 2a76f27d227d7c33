// Tick values of value axes: linear ticks with automatic and user steps,
// decade ticks with their minor mantissas, date ticks, tick lists, and
// sequences that must end whatever the limits and steps.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "chart/layout/axisticks.h"
#include "chart/layout/axisvalues.h"
#include "chart/layout/chartnames.h"
#include "chart/layout/dateunits.h"
#include "chart/layout/ticklist.h"
#include "chart/model/chart.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"

namespace axisticks_test {

namespace {

using namespace dateaxis;

// The fields below the hour stay 0, so expected dates fall on whole hours.
DateValue at(int y, int mo, int d, int h = 0) {
    DateValue v = 0;
    makeDateValue(DateParts{int16_t(y), int16_t(mo), int16_t(d), int16_t(h), 0, 0, 0}, v);
    return v;
}

// The default flags select an automatic step. Tests that pass 0 get a user step instead, whose
// ticks run through the tick origin. Both chain links are -1, so the axis stands alone.
ChartAxis makeAxis(double low, double high, double step, uint32_t flags = axislabel::scaledAutomatically) {
    ChartAxis a{};
    a.placement = axisBottomX;
    a.minimum = low;
    a.maximum = high;
    a.majorStep = step;
    a.flags = flags;
    a.length = 10;
    a.chainNext = a.chainPrevious = -1;
    return a;
}

// The three vectors run in parallel: indexes[i] and minor[i] belong to major[i].
struct Walk {
    std::vector<double> major;
    std::vector<int16_t> indexes;
    std::vector<std::vector<double>> minor; // minor ticks after each major tick
};

// The major ticks up to the maximum (as the axis layout walks them) and the
// minor ticks strictly between each major tick and the next.
Walk walk(ChartAxis& a, double step) {
    Walk w;
    TickSequence seq{};
    std::vector<TickSequence> states;
    // The lambda reads seq.direction by reference, since firstTickValue sets it only later. With a
    // NaN maximum both comparisons are false, and then only kMissingValue can end the walk.
    const auto past = [&](double v) { return seq.direction > 0 ? v > a.maximum : v < a.maximum; };
    for (double v = firstTickValue(&a, step, &seq); v != kMissingValue; v = nextTickValue(&a, &seq)) {
        w.major.push_back(v);
        w.indexes.push_back(seq.index);
        // Minor ticks are computed from the state at their own major tick, and seq has moved on by
        // the time the second loop runs.
        states.push_back(seq);
        // The test comes after the push, so the first tick beyond the maximum is kept as well.
        // Expected lists therefore may end one tick past the limit, and that tick closes the last
        // interval for the minor ticks.
        if (past(v)) break;
    }
    for (size_t i = 0; i < w.major.size(); ++i) {
        const double v = w.major[i];
        const double next = i + 1 < w.major.size() ? w.major[i + 1] : kMissingValue;
        const auto between = [&](double u) {
            // After the last major tick next is kMissingValue. Going up, u < next still holds for
            // that large value; going down, u > next would reject every tick, hence the separate
            // test.
            return seq.direction > 0 ? u > v && u < next : u < v && (next == kMissingValue || u > next);
        };
        std::vector<double> minor;
        // Working on a copy keeps the saved state as it was at the major tick.
        TickSequence copy = states[i];
        double u = firstMinorTick(&a, &copy, v);
        // minorCount is read from the copy after firstMinorTick has run on it. The limit of 100
        // keeps a faulty sequence from filling the vector without end.
        for (int k = 1; k <= copy.minorCount && u != kMissingValue && between(u) && minor.size() < 100; ++k) {
            minor.push_back(u);
            u = nextMinorTick(&a, &copy, u);
        }
        w.minor.push_back(minor);
    }
    // The sequence is ended once, after the last use of the copies taken from it.
    endTickSequence(&seq);
    return w;
}

void expectNear(const std::vector<double>& got, const std::vector<double>& want, const std::string& what) {
    // A length mismatch returns from this helper only, before the loop could read past the shorter
    // vector; the calling test goes on. The tolerance below grows with the expected value, from
    // 1e-9 at 0 to about 1e-6 at 1000.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9 * (1 + std::fabs(want[i]))) << what << i;
}

TEST(AxisTicks, LinearTicks) {
    struct Case {
        const char* what;
        double low, high, step;
        uint32_t flags;
        double origin;
        std::vector<double> first; // the leading major ticks
    };
    // Ticks lie at origin + k * step, and the first is the last one at or before the minimum in
    // axis direction. Origin 1 with step 2 on 0..10 gives 1 - 2 = -1, and origin 101 gives the
    // same, 101 - 51 * 2. Reversed from 10 it gives 11.
    const Case cases[] = {
        {"automatic step 0.5 over 0.3..2.7 starts at 0",
         0.3,
         2.7,
         0.5,
         axislabel::scaledAutomatically,
         0,
         {0.0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0}},
        {"reversed 2.7..0.3 starts at 3",
         2.7,
         0.3,
         0.5,
         axislabel::scaledAutomatically,
         0,
         {3.0, 2.5, 2.0, 1.5, 1.0, 0.5, 0.0}},
        {"user step 2 through origin 1 on 0..10", 0, 10, 2, 0, 1, {-1, 1, 3, 5, 7, 9, 11}},
        {"user step through an origin above the axis", 0, 10, 2, 0, 101, {-1, 1, 3}},
        {"reversed with a user step", 10, 0, 2, 0, 1, {11, 9, 7, 5}},
        {"a minimum on a tick is the first tick", -4, 4, 2, axislabel::scaledAutomatically, 0, {-4, -2, 0, 2}},
    };
    for (const Case& c : cases) {
        ChartAxis a = makeAxis(c.low, c.high, c.step, c.flags);
        setTickOrigin(&a, c.origin);
        TickSequence seq{};
        // As many ticks are fetched as the row expects, past the maximum if need be: 3.0 on an
        // axis that ends at 2.7. An early kMissingValue is stored like a tick and fails the
        // comparison, so the loop cannot hang.
        std::vector<double> got{firstTickValue(&a, c.step, &seq)};
        while (got.size() < c.first.size()) got.push_back(nextTickValue(&a, &seq));
        endTickSequence(&seq);
        expectNear(got, c.first, c.what);
    }
}

// Each tick is computed from the first, so 0.1 steps do not drift.
TEST(AxisTicks, LinearTicksDoNotAccumulateErrors) {
    ChartAxis a = makeAxis(0, 1000, 0.1);
    TickSequence seq{};
    double v = firstTickValue(&a, 0.1, &seq);
    // 0.1 has no exact binary form, so adding it 9999 times would gather rounding errors well
    // beyond the few units in the last place that EXPECT_DOUBLE_EQ allows.
    for (int i = 1; i <= 9999; ++i) v = nextTickValue(&a, &seq);
    EXPECT_DOUBLE_EQ(v, 999.9);
    endTickSequence(&seq);
}

TEST(AxisTicks, LinearMinorTicks) {
    ChartAxis a = makeAxis(0, 2, 1);
    // On a linear axis minorStep is a count: 4 ticks cut the major step into 5 parts, 1 / 5 = 0.2
    // each.
    a.minorStep = 4;
    const Walk w = walk(a, 1);
    ASSERT_GE(w.minor.size(), 2u);
    expectNear(w.minor[0], {0.2, 0.4, 0.6, 0.8}, "four minor ticks in a step of 1");
    ChartAxis r = makeAxis(2, 0, 1);
    r.minorStep = 1;
    const Walk wr = walk(r, 1);
    expectNear(wr.minor[0], {1.5}, "reversed: below the major tick");
    // The transform is logarithmic but the axislabel::log10 flag is not set, so this is not a
    // decade axis. With a major step of 2 the minor count must come out as 0.
    ChartAxis log = makeAxis(1, 1000, 2);
    log.scaleTransform = scaleLog10;
    log.minorStep = 4;
    TickSequence seq{};
    firstTickValue(&log, 2, &seq);
    EXPECT_EQ(seq.minorCount, 0) << "a logarithmic transform has minor ticks only at step 1";
}

TEST(AxisTicks, DecadeTicks) {
    // The index of a decade tick is its exponent. The minimum 0.5 lies between 10^-1 and 10^0, so
    // the walk starts at index -1, and the fifth tick, 1000, has index 3.
    ChartAxis a = makeAxis(0.5, 2000, 1, axislabel::scaledAutomatically | axislabel::log10);
    a.scaleTransform = scaleLog10;
    a.minorStep = 8;
    const Walk w = walk(a, 1);
    ASSERT_GE(w.major.size(), 5u);
    expectNear(std::vector<double>(w.major.begin(), w.major.begin() + 5), {0.1, 1, 10, 100, 1000}, "decades");
    EXPECT_EQ(w.indexes[0], -1);
    EXPECT_EQ(w.indexes[4], 3);
    expectNear(w.minor[0], {0.2, 0.4, 0.6, 0.8}, "minor 8: 2, 4, 6, 8 in the decade of 0.1");
    expectNear(w.minor[3], {200, 400, 600, 800}, "minor 8 in the decade of 100");

    // Reversed, the start is rounded up instead: 2000 lies between 10^3 and 10^4, so the first
    // tick is 10000. Its minor ticks belong to the decade of 1000 and come in falling order.
    ChartAxis r = makeAxis(2000, 0.5, 1, axislabel::scaledAutomatically | axislabel::log10);
    r.scaleTransform = scaleLog10;
    r.minorStep = 8;
    const Walk wr = walk(r, 1);
    ASSERT_GE(wr.major.size(), 2u);
    EXPECT_DOUBLE_EQ(wr.major[0], 10000) << "reversed: the index above the minimum";
    EXPECT_DOUBLE_EQ(wr.major[1], 1000);
    expectNear(wr.minor[0], {8000, 6000, 4000, 2000}, "reversed: mantissas from the top of the decade below");

    // The step counts exponents, so a step of 2 visits 2^0, 2^2 and 2^4.
    ChartAxis two = makeAxis(1, 20, 2, axislabel::scaledAutomatically | axislabel::log2);
    const Walk w2 = walk(two, 2);
    ASSERT_GE(w2.major.size(), 3u);
    expectNear({w2.major[0], w2.major[1], w2.major[2]}, {1, 4, 16}, "powers of two, every second one");
    EXPECT_TRUE(w2.minor[0].empty()) << "minor mantissas only on base-10 decades";

    // The same limits with decade ticks would start at 0.1; linear ticks of step 1 start at the
    // multiple below 0.5.
    ChartAxis off = makeAxis(0.5, 2000, 1, axislabel::log10 | axislabel::reciprocal);
    TickSequence seq{};
    EXPECT_DOUBLE_EQ(firstTickValue(&off, 1, &seq), 0) << "0x400000 turns decade ticks off: linear from 0";
}

TEST(AxisTicks, LogMinorMultiplierTable) {
    struct Case {
        int16_t n;
        std::vector<double> up; // mantissas for k = 1, 2, ... until -1
    };
    const Case cases[] = {
        {0, {}},
        {1, {5}},
        {2, {2, 5}},
        {3, {2.5, 5, 7.5}},
        {4, {2, 4, 6, 8}},
        {8, {2, 4, 6, 8}},
        {9, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {18, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const Case& c : cases) {
        std::vector<double> up, down;
        // k counts from 1 and a negative result marks the end of the list; the bound of 400 only
        // stops a list that never ends.
        for (int16_t k = 1; k < 400; ++k) {
            const double m = logMinorMultiplier(k, c.n, 1);
            if (m < 0) break;
            up.push_back(m);
        }
        for (int16_t k = 1; k < 400; ++k) {
            const double m = logMinorMultiplier(k, c.n, -1);
            if (m < 0) break;
            down.push_back(m);
        }
        expectNear(up, c.up, "up n=" + std::to_string(c.n));
        // The downward list must hold the same mantissas in opposite order: for n = 2 it is 5, 2.
        const std::vector<double> reversed(c.up.rbegin(), c.up.rend());
        expectNear(down, reversed, "down n=" + std::to_string(c.n));
    }
    // From 19 on: steps of 1/p, p the largest power of two not above n + 1.
    for (int16_t n : {19, 30, 31, 63, 100}) {
        // For n = 19 and 30 p is 16, since 20 and 31 are below 32; at n = 31 it changes to 32.
        // Both 63 and 100 give 64.
        int p = 1;
        while (p * 2 <= n + 1) p *= 2;
        EXPECT_DOUBLE_EQ(logMinorMultiplier(1, n, 1), 1.0 / p) << n;
        // Upwards the mantissa is k / p and runs from 1/p to just below 10, for p = 16 the 159
        // values from 0.0625 to 9.9375. Downwards it is 10 - k / p and stops at 1, reached at k =
        // 9p, here 144.
        EXPECT_DOUBLE_EQ(logMinorMultiplier(10 * p - 1, n, 1), 10.0 - 1.0 / p) << n;
        EXPECT_EQ(logMinorMultiplier(10 * p, n, 1), -1) << n;
        EXPECT_DOUBLE_EQ(logMinorMultiplier(1, n, -1), 10.0 - 1.0 / p) << n;
        EXPECT_DOUBLE_EQ(logMinorMultiplier(9 * p, n, -1), 1.0) << n;
        EXPECT_EQ(logMinorMultiplier(9 * p + 1, n, -1), -1) << n;
    }
    // A k outside the list gives -1 at both ends: 0 comes before the first entry, and n = 2 has
    // only two.
    EXPECT_EQ(logMinorMultiplier(0, 4, 1), -1);
    EXPECT_EQ(logMinorMultiplier(3, 2, 1), -1);
}

TEST(AxisTicks, DateTicksStepInCalendarUnits) {
    // Month steps of 3 from the start of the year at the minimum; the first
    // tick is that start, the next the first one not before the minimum.
    ChartAxis a = makeAxis(at(2023, 5, 10), at(2024, 8, 1), 3);
    a.dateFlags = dateAxis | calendar | months;
    // On a date axis minorStep is a size in calendar units, here one month, and not a count as on
    // a linear axis.
    a.minorStep = 1;
    const Walk w = walk(a, 3);
    expectNear(w.major,
               {at(2023, 1, 1), at(2023, 7, 1), at(2023, 10, 1), at(2024, 1, 1), at(2024, 4, 1), at(2024, 7, 1),
                at(2024, 10, 1)},
               "months");
    EXPECT_DOUBLE_EQ(getTickOrigin(&a), at(2023, 1, 1)) << "the automatic step sets the tick origin";
    // minor[1] covers the gap from 1 July to 1 October, because 1 April lies before the minimum of
    // 10 May and was skipped.
    expectNear(w.minor[1], {at(2023, 8, 1), at(2023, 9, 1)}, "monthly minor ticks");

    // A user step through a tick origin: the last tick at or before the minimum.
    ChartAxis u = makeAxis(at(2024, 2, 10), at(2024, 3, 10), 7, 0);
    u.dateFlags = dateAxis | calendar | days;
    // With a user step the origin is given by the axis, and firstTickValue finds its way from
    // there to the minimum.
    setTickOrigin(&u, at(2024, 1, 1));
    TickSequence seq{};
    // Weeks from 1 January restart at each month's first day (29 January + 7
    // lands on 1 February), so the last tick before 10 February is the 8th.
    EXPECT_DOUBLE_EQ(firstTickValue(&u, 7, &seq), at(2024, 2, 8));
    EXPECT_DOUBLE_EQ(nextTickValue(&u, &seq), at(2024, 2, 15));
    EXPECT_DOUBLE_EQ(nextTickValue(&u, &seq), at(2024, 2, 22));
    EXPECT_DOUBLE_EQ(nextTickValue(&u, &seq), at(2024, 2, 29));
    EXPECT_DOUBLE_EQ(nextTickValue(&u, &seq), at(2024, 3, 1)) << "a day step past February lands on 1 March";
    endTickSequence(&seq);
    setTickOrigin(&u, at(2024, 3, 4));
    // Backwards from 4 March: day -3 stops at day -1 of March (28 February),
    // then 21, 14 and 7 February.
    EXPECT_DOUBLE_EQ(firstTickValue(&u, 7, &seq), at(2024, 2, 7)) << "from an origin after the minimum, backwards";

    // The step is rounded to whole units and the minor step kept inside it.
    ChartAxis r = makeAxis(at(2024, 1, 1), at(2024, 2, 1), 0.2);
    r.dateFlags = dateAxis | calendar | days;
    r.minorStep = 9;
    // firstTickValue writes the corrected steps back into the axis: 0.2 days becomes 1, and the
    // minor step of 9 is cut to the major step. Code that reads majorStep afterwards sees the new
    // value.
    firstTickValue(&r, 0.2, &seq);
    EXPECT_EQ(r.majorStep, 1);
    EXPECT_EQ(r.minorStep, 1);
}

TEST(AxisTicks, DateStepToAnInvalidDateEndsTheAxis) {
    // The maximum lies after 1 January 2200, so that tick does not end the walk. The step to 2201
    // has to give kMissingValue, which is why this list has no tick beyond the limit.
    ChartAxis a = makeAxis(at(2198, 1, 1), at(2200, 12, 31), 1);
    a.dateFlags = dateAxis | calendar | years;
    const Walk w = walk(a, 1);
    expectNear(w.major, {at(2198, 1, 1), at(2199, 1, 1), at(2200, 1, 1)}, "years up to 2200");
}

TEST(AxisTicks, TickListTicks) {
    ChartAxis a = makeAxis(0, 10, 1, kAxisTickList);
    // The text is a writable array because tickListText is not a pointer to const, and it must
    // live as long as the axis uses it.
    char text[] = "-5 2{two} 4 inf 6";
    a.tickListText = text;
    TickSequence seq{};
    EXPECT_DOUBLE_EQ(firstTickValue(&a, 1, &seq), 2) << "entries outside the limits are passed";
    // The index counts list entries from 0, skipped ones included: -5 is entry 0, so 2 has index
    // 1. The step of 0 reflects that a list has no regular spacing.
    EXPECT_EQ(seq.index, 1);
    EXPECT_EQ(seq.step, 0);
    EXPECT_DOUBLE_EQ(nextTickValue(&a, &seq), 4);
    // The 6 after the infinite entry lies inside the limits but is never reached.
    EXPECT_EQ(nextTickValue(&a, &seq), kMissingValue) << "an infinite value ends the list";
    EXPECT_EQ(firstMinorTick(&a, &seq, 2), kMissingValue) << "no minor ticks";
    endTickSequence(&seq);

    ChartAxis r = makeAxis(10, 0, 1, kAxisTickList);
    // The list is written in rising order. From its end, 12 is outside 10..0 and is passed, so the
    // ticks are 5, 3 and 1.
    char list[] = "1 3 5 12";
    r.tickListText = list;
    const Walk w = walk(r, 1);
    expectNear(w.major, {5, 3, 1}, "a reversed axis walks the list from its end");
    char first[] = "inf 1 2";
    a.tickListText = first;
    EXPECT_EQ(firstTickValue(&a, 1, &seq), kMissingValue) << "an infinite first entry ends the search";
    endTickSequence(&seq);
    r.tickListText = first;
    EXPECT_EQ(firstTickValue(&r, 1, &seq), 2) << "a reversed axis meets it last";
    endTickSequence(&seq);
}

// Every sequence ends, quickly, whatever the input.
TEST(AxisTicks, BadInputEndsEverySequence) {
    struct Case {
        const char* what;
        double low, high, step;
        uint32_t flags;
        int16_t dateFlags;
        size_t atMost;
    };
    const double nan = std::nan("");
    const double inf = kMissingValue;
    // atMost counts the tick past the maximum too, and 0 means that not even a first tick is
    // given. Near 1e20 neighbouring doubles are 16384 apart, so adding 1 changes nothing and only
    // one tick is possible. The decades from 1e-300 to 1e300 have exponents -300 to 300, and one
    // more makes 602. The limit of 400 leaves room for daily ticks over the 366 days of 2000.
    const Case cases[] = {
        {"a step of 0", 0, 10, 0, axislabel::scaledAutomatically, 0, 0},
        {"a negative step", 0, 10, -1, axislabel::scaledAutomatically, 0, 0},
        {"a negative user step", 0, 10, -1, 0, 0, 0},
        {"1e-12 over 0..1e6", 0, 1e6, 1e-12, axislabel::scaledAutomatically, 0, kMaxMajorTicks},
        {"a step lost in the magnitude", 1e20, 1e20 + 1e6, 1, axislabel::scaledAutomatically, 0, 1},
        {"NaN minimum", nan, 10, 1, axislabel::scaledAutomatically, 0, 0},
        {"NaN maximum", 0, nan, 1, axislabel::scaledAutomatically, 0, 0},
        {"infinite limits", -inf, inf, 1, axislabel::scaledAutomatically, 0, 0},
        {"NaN step", 0, 10, nan, axislabel::scaledAutomatically, 0, 0},
        {"decades with step 0", 1, 1e6, 0, axislabel::log10, 0, 0},
        {"decades of a negative minimum", -5, 100, 1, axislabel::log10, 0, 0},
        {"decades over the whole double range", 1e-300, 1e300, 1, axislabel::log10, 0, 602},
        {"date axis with a NaN step", at(2000, 1, 1), at(2001, 1, 1), nan, 0, dateAxis | calendar | days, 400},
        {"date axis in hundredths over two centuries", at(1900, 1, 1), at(2100, 1, 1), 1,
         axislabel::scaledAutomatically, dateAxis | calendar | hundredths, kMaxMajorTicks},
        {"date axis with NaN limits", nan, nan, 1, 0, dateAxis | calendar | days, 0},
    };
    for (const Case& c : cases) {
        // The tick count alone would not show a search that ends but takes far too long, so time
        // is bounded too. A steady clock is unaffected by changes to the system time.
        const auto start = std::chrono::steady_clock::now();
        ChartAxis a = makeAxis(c.low, c.high, c.step, c.flags);
        a.dateFlags = c.dateFlags;
        a.minorStep = 4;
        const Walk w = walk(a, c.step);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LE(w.major.size(), c.atMost) << c.what;
        EXPECT_LT(seconds, 5.0) << c.what;
    }
    // A date tick origin centuries from the minimum in hour steps.
    const auto start = std::chrono::steady_clock::now();
    ChartAxis far = makeAxis(at(2100, 1, 1), at(2100, 1, 2), 1, 0);
    far.dateFlags = dateAxis | calendar | hours;
    // About 2000 years lie between origin and minimum, roughly 17.5 million hour steps. The first
    // tick must still hit the minimum exactly and within the time limit.
    setTickOrigin(&far, at(100, 1, 1));
    TickSequence seq{};
    EXPECT_DOUBLE_EQ(firstTickValue(&far, 1, &seq), at(2100, 1, 1));
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
}

TEST(AxisTicks, LargeTickListsEndAtTheirEnd) {
    std::string text;
    // Every seventh entry carries a label in braces, which must not count as an entry of its own.
    // All values stay below the maximum of 1e6, so only the end of the list can stop the walk.
    for (int i = 0; i < 10000; ++i) text += std::to_string(i) + (i % 7 ? " " : "{L} ");
    ChartAxis a = makeAxis(0, 1e6, 1, kAxisTickList);
    a.tickListText = text.data();
    const auto start = std::chrono::steady_clock::now();
    const Walk w = walk(a, 1);
    EXPECT_EQ(w.major.size(), 10000u);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
    // More entries than a tick index can count end at the last index.
    std::string huge;
    // All entries are equal and inside the limits, so neither the maximum nor the values end this
    // walk. An int16_t index from 0 to 32767 allows 32768 ticks at most.
    for (int i = 0; i < 40000; ++i) huge += "1 ";
    a.tickListText = huge.data();
    EXPECT_LE(walk(a, 1).major.size(), size_t{INT16_MAX} + 1);
}

} // namespace

} // namespace axisticks_test

// Axis autoscaling and ticks: rounded limits and steps, label decimals and
// exponent form, logarithmic labels, the check of a user's range, and the
// date tick search with its unit steps and minor ticks.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>

#include "chart/layout/autoscale.h"
#include "chart/layout/axisvalues.h"
#include "chart/layout/dateticks.h"
#include "chart/layout/dateunits.h"
#include "chart/layout/numbertext.h"
#include "chart/layout/textextent.h"
#include "chart/model/chart.h"
#include "framework/resources/dateformat.h"
#include "layoutfixture.h"
#include "textfixture.h"

namespace {

using namespace dateaxis;

DateValue at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int c = 0) {
    DateValue v = 0;
    makeDateValue(DateParts{int16_t(y), int16_t(mo), int16_t(d), int16_t(h), int16_t(mi), int16_t(s), int16_t(c)}, v);
    return v;
}

class AutoscaleTest : public ChartTextTest {
protected:
    ChartPtr chart = makeChart(1, 1);

    // Axis n in use at its own placement, `length` cm long, labels in a
    // font whose "0" is 0.1 cm wide.
    ChartAxis* axis(int16_t n, double low, double high, double length = 10) {
        ChartAxis* a = &chart->axes[n - 1];
        *a = ChartAxis{};
        a->placement = n;
        a->minimum = low;
        a->maximum = high;
        a->length = length;
        a->labels.style = textStyle(0, 10000);
        a->labels2.style = textStyle(0, 10000);
        a->labels.digits = 6;
        a->labels.decimalSeparator = '.';
        a->labelDivisor = 1;
        a->chainNext = a->chainPrevious = -1;
        return a;
    }
    // Width and height in cm of a text in the axis's first (or second) label
    // style.
    void measure(const ChartAxis* a, const std::string& text, double* w, double* h, int which = 1) {
        int32_t width = 0, height = 0;
        ASSERT_EQ(measureTextExtent(chart.get(), text.c_str(), which == 1 ? &a->labels.style : &a->labels2.style,
                                    &width, &height, 1),
                  1);
        *w = width / 10000.0;
        *h = height / 10000.0;
    }
    double scale(ChartAxis* a) {
        double step = 0;
        autoscaleAxis(chart.get(), a, &step);
        EXPECT_EQ(step, a->majorStep);
        return step;
    }
};

bool isMultiple(double value, double step) {
    const double q = value / step;
    return std::fabs(q - std::round(q)) < 1e-6;
}

// 1, 2, 2.5 or 5 times a power of ten.
bool isNiceStep(double step) {
    const double p = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    const double m = step / p;
    for (double nice : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (std::fabs(m - nice) < 1e-9 * nice) return true;
    return false;
}

TEST_F(AutoscaleTest, LimitsAndZero) {
    struct Case {
        const char* what;
        int16_t placement;
        double low, high;
        uint32_t state;
        uint32_t kind;
        double expectLow; // NAN: a multiple of the step at or below low, not 0
        double expectHigh;
    };
    const Case cases[] = {
        {"equal limits on the bottom X axis", axisBottomX, 5, 5, 0, 0, 5, 6},
        {"equal limits on the left Y axis take 0", axisLeftY, 5, 5, 0, 0, 0, 6},
        {"53 to 97 on the left Y axis", axisLeftY, 53, 97, 0, 0, 0, NAN},
        {"53 to 97 on the bottom X axis", axisBottomX, 53, 97, 0, 0, NAN, NAN},
        {"a negative range on a Y axis ends at 0", 6, -97, -53, 0, 0, NAN, 0},
        {"a Z axis takes 0", axisZ, 53, 97, 0, 0, 0, NAN},
        {"the chart keeps 0 out", axisLeftY, 53, 97, chartstate::zeroNotInRange, 0, NAN, NAN},
        {"two Z axes without the axis's bit", axisZ, 53, 97, 0, 0x20000, NAN, NAN},
    };
    for (const Case& c : cases) {
        ChartAxis* a = axis(c.placement, c.low, c.high);
        chart->stateFlags = c.state;
        chart->kindFlags = c.kind;
        a->flags = axislabel::clearedByAutoscale;
        const double step = scale(a);
        ASSERT_GT(step, 0) << c.what;
        EXPECT_TRUE(isNiceStep(step)) << c.what << " " << step;
        EXPECT_EQ(a->flags, axislabel::scaledAutomatically) << c.what;
        EXPECT_TRUE(isMultiple(a->minimum, step) && isMultiple(a->maximum, step)) << c.what;
        if (std::isnan(c.expectLow)) {
            EXPECT_LE(a->minimum, c.low) << c.what;
            EXPECT_GT(a->minimum, c.low - step - 1e-9) << c.what;
            if (c.low != 0) {
                EXPECT_NE(a->minimum, 0) << c.what;
            }
        } else {
            EXPECT_EQ(a->minimum, c.expectLow) << c.what;
        }
        if (std::isnan(c.expectHigh)) {
            EXPECT_GE(a->maximum, c.high) << c.what;
            EXPECT_LT(a->maximum, c.high + step + 1e-9) << c.what;
        } else {
            EXPECT_EQ(a->maximum, c.expectHigh) << c.what;
        }
    }
}

// Limits that are round: multiples of one nice step, at most ten of which
// span them.
bool hasRoundLimits(double low, double high) {
    const double span = high - low;
    if (!(span > 0)) return false;
    for (double step = std::pow(10.0, std::ceil(std::log10(span))); step >= span / 10 * (1 - 1e-9);) {
        if (isMultiple(low, step) && isMultiple(high, step)) return true;
        const double p = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
        const double m = step / p;
        step = (m > 5.0001 ? 5 : m > 2.5001 ? 2.5 : m > 2.0001 ? 2 : m > 1.0001 ? 1 : 0.5) * p;
    }
    return false;
}
// A multiple of the step lies between the limits: a tick there carries a
// label.
bool hasTickInside(double low, double high, double step) {
    return std::ceil(low / step - 1e-9) * step <= high + 1e-9 * step;
}

// Labels too tall for two to fit: widening the limits pass by pass would
// grow the range without end (data of -1.4 to -0.5 ended at -200 to 0), and
// limits rounded out to the one label's step (-2.5 to 0) put the data into
// a third of the axis or less. The limits stay round and near the data,
// and one tick of the labels' step stands on the axis (with a step of 2.5
// on -1.5 to -0.5 the axis showed no tick and no label).
TEST_F(AutoscaleTest, LabelsThatDoNotFitTwiceStopTheWidening) {
    struct Case {
        double low, high;
    };
    const Case cases[] = {{-1.435, -0.531}, {-1, 1}, {0.2, 0.9}, {-3e-5, 4e-5}, {3.21, 3.68}};
    for (const Case& c : cases) {
        ChartAxis* a = axis(axisLeftY, c.low, c.high, 2);
        a->labels.style = textStyle(0, 100000); // 100-point labels on 2 cm
        chart->stateFlags = chartstate::zeroNotInRange;
        const double step = scale(a);
        std::ostringstream what;
        what << c.low << ".." << c.high << ": " << a->minimum << ".." << a->maximum << " step " << step;
        ASSERT_GT(step, 0) << what.str();
        EXPECT_TRUE(isNiceStep(step)) << what.str();
        EXPECT_TRUE(hasRoundLimits(a->minimum, a->maximum)) << what.str();
        EXPECT_LE(a->maximum - a->minimum, 2 * (c.high - c.low) * (1 + 1e-9)) << what.str();
        EXPECT_LE(a->minimum, c.low) << what.str();
        EXPECT_GE(a->maximum, c.high) << what.str();
        EXPECT_TRUE(hasTickInside(a->minimum, a->maximum, step)) << what.str();
    }
}

// Short value axes with data across zero, as a profile chart stacks them:
// when fewer than two labels fit, every pass that rounded the limits out to
// the step (-20 to 20) asked for a step beyond half of them, and the next
// pass rounded out again, until data of -10 to 14 stood on -2000 to 2000
// and every point was drawn at 0; rounded out to the first step (-50 to
// 50), the data still took a quarter of the axis. The limits stay round and
// near the data, which take at least half the axis, and zero carries the
// label of the step the labels have room for.
TEST_F(AutoscaleTest, AShortAxisAcrossZeroKeepsItsLimitsNearTheData) {
    struct Case {
        double low, high;
    };
    const Case ranges[] = {{-10, 14}, {-9.6, 13.7}, {-4.2, 3.9}, {-1.4, 0.9}, {-250, 40}, {-0.02, 0.031}, {-3, 25}};
    const double lengths[] = {0.3, 0.5, 0.7, 0.9, 1.1, 1.225, 1.4, 1.6, 1.8, 2.2, 3};
    const int32_t sizes[] = {8000, 10000, 12000};
    for (int32_t size : sizes)
        for (double length : lengths)
            for (const Case& c : ranges) {
                ChartAxis* a = axis(axisLeftY, c.low, c.high, length);
                a->labels.style = textStyle(0, size);
                chart->stateFlags = 0;
                const double step = scale(a);
                std::ostringstream what;
                what << c.low << ".." << c.high << " on " << length << " cm, size " << size << ": " << a->minimum
                     << ".." << a->maximum << " step " << step;
                ASSERT_GT(step, 0) << what.str();
                EXPECT_TRUE(isNiceStep(step)) << what.str();
                EXPECT_TRUE(hasRoundLimits(a->minimum, a->maximum)) << what.str();
                EXPECT_LE(a->minimum, c.low) << what.str();
                EXPECT_GE(a->maximum, c.high) << what.str();
                EXPECT_LE(a->maximum - a->minimum, 2 * (c.high - c.low) * (1 + 1e-9)) << what.str();
                EXPECT_TRUE(hasTickInside(a->minimum, a->maximum, step)) << what.str();
                // Where four labels with their gaps fit, their step lies
                // within the limits and the limits are its multiples.
                double w0 = 0, h0 = 0;
                measure(a, "0", &w0, &h0);
                if (length / (0.7375 * h0) / 2 >= 4) {
                    EXPECT_LE(step, a->maximum - a->minimum) << what.str();
                    EXPECT_TRUE(isMultiple(a->minimum, step) && isMultiple(a->maximum, step)) << what.str();
                }
            }
}

TEST_F(AutoscaleTest, AUserRangeStandsWhileItsTicksAreReadable) {
    ChartAxis* a = axis(axisBottomX, 3.3, 77);
    a->majorStep = 10;
    chart->stateFlags = chartstate::rescaleX;
    scale(a);
    EXPECT_EQ(a->minimum, 3.3);
    EXPECT_EQ(a->maximum, 77);
    EXPECT_EQ(a->flags & axislabel::scaledAutomatically, 0u);
    // Unreadable ticks (a step of 0.001 over 74 units) are scaled anew.
    a->majorStep = 0.001;
    scale(a);
    EXPECT_NE(a->flags & axislabel::scaledAutomatically, 0u);
    EXPECT_NE(a->minimum, 3.3);
    // Once scaled automatically, the range is always recomputed.
    a->minimum = 3.3;
    a->maximum = 77;
    a->majorStep = 10;
    scale(a);
    EXPECT_NE(a->minimum, 3.3);
}

TEST_F(AutoscaleTest, TransformedAxesKeepTheirLimits) {
    ChartAxis* a = axis(axisLeftY, 3, 77);
    a->scaleTransform = scaleLog10;
    a->majorStep = 4;
    scale(a);
    EXPECT_EQ(a->minimum, 3);
    EXPECT_EQ(a->maximum, 77);
    EXPECT_EQ(a->majorStep, 4);
    a->maximum = 3;
    scale(a);
    EXPECT_EQ(a->maximum, 4) << "equal limits still part";
}

TEST_F(AutoscaleTest, TheLastAxisOfAChainIsScaledOverTheWholeChain) {
    ChartAxis* lone = axis(axisLeftY, 0, 1000, 10);
    const double loneStep = scale(lone);
    ChartAxis* first = axis(6, 0, 1000, 8);
    ChartAxis* last = axis(7, 0, 1000, 2);
    first->chainNext = 7;
    last->chainPrevious = 6;
    chart->stateFlags = chartstate::axisChains;
    EXPECT_EQ(scale(last), loneStep);
    EXPECT_EQ(last->length, 2) << "the length is restored";
    chart->stateFlags = 0;
    last->flags = 0;
    last->minimum = 0;
    last->maximum = 1000;
    EXPECT_GT(scale(last), loneStep) << "without chains the axis has only its own length";
}

TEST_F(AutoscaleTest, DecimalsFollowTheStep) {
    // Scan axis lengths until the step wanted appears; its decimals are
    // those of the step.
    struct Case {
        double low, high, step;
        int16_t decimals;
    };
    const Case cases[] = {{0, 0.004, 0.00025, 5}, {0, 40, 2.5, 1}, {0, 400, 25, 0}, {0, 0.2, 0.02, 2}};
    for (const Case& c : cases) {
        bool found = false;
        for (double length = 1; length <= 60 && !found; length += 0.25) {
            ChartAxis* a = axis(axisBottomX, c.low, c.high, length);
            a->flags = axislabel::scaledAutomatically;
            double step = 0;
            ASSERT_EQ(computeTickStep(chart.get(), a, &step), 1);
            if (std::fabs(step - c.step) > 1e-12 * c.step) continue;
            found = true;
            EXPECT_EQ(a->labels.decimals, c.decimals) << c.step;
            EXPECT_EQ(a->labels.exponentForm, 0);
        }
        EXPECT_TRUE(found) << "no length gave the step " << c.step;
    }
}

TEST_F(AutoscaleTest, ExponentFormFromTheSignificantDigits) {
    struct Case {
        double high;
        int16_t digits, divisor;
        int16_t exponentForm, exponent;
    };
    const Case cases[] = {
        {99999, 6, 1, 0, 4}, {100000, 6, 1, 1, 5}, {2e6, 8, 1, 0, 6}, {2e6, 6, 1000, 1, 3}, {-3e7, 6, 1, 1, 7}};
    for (const Case& c : cases) {
        ChartAxis* a = axis(axisBottomX, 0, c.high);
        a->labels.digits = c.digits;
        a->labels.exponentForm = 0;
        a->labelDivisor = c.divisor;
        a->flags = axislabel::scaledAutomatically;
        double step = 0;
        ASSERT_EQ(computeTickStep(chart.get(), a, &step), 1);
        EXPECT_EQ(a->labels.exponentForm, c.exponentForm) << c.high;
        EXPECT_EQ(a->labels.exponent, c.exponent) << c.high;
        if (c.exponentForm) {
            EXPECT_EQ(a->labels.decimals, countDecimals(step / c.divisor / std::pow(10.0, c.exponent))) << c.high;
        }
    }
    // Exponent form once set is never cleared here.
    ChartAxis* a = axis(axisBottomX, 0, 10);
    a->labels.exponentForm = 1;
    a->flags = axislabel::scaledAutomatically;
    double step = 0;
    computeTickStep(chart.get(), a, &step);
    EXPECT_EQ(a->labels.exponentForm, 1);
}

TEST_F(AutoscaleTest, NothingWithoutTheAutomaticFlagOrARange) {
    ChartAxis* a = axis(axisBottomX, 0, 10);
    a->majorStep = 3;
    double step = 0;
    EXPECT_EQ(computeTickStep(chart.get(), a, &step), 0);
    EXPECT_EQ(a->majorStep, 3);
    a->flags = axislabel::scaledAutomatically;
    a->maximum = 0;
    EXPECT_EQ(computeTickStep(chart.get(), a, &step), 0);
    EXPECT_EQ(a->majorStep, 3);
    // A label that cannot be measured leaves the axis too.
    a->maximum = 10;
    withoutContext();
    EXPECT_EQ(computeTickStep(chart.get(), a, &step), 0);
    EXPECT_EQ(a->majorStep, 3);
}

TEST_F(AutoscaleTest, LogarithmicLabelsStepInWholeDecades) {
    struct Case {
        const char* what;
        int16_t transform;
        double low, high, length;
        int16_t decimals;
    };
    const Case cases[] = {
        {"log10 labels of exponents -3 to 3", scaleLinear, -3, 3, 10, 3},
        {"a short axis", scaleLinear, -3, 3, 0.5, 3},
        {"a log10 scale from 0.001 to 1000", scaleLog10, 0.001, 1000, 10, 3},
        {"a log10 scale from 0.5 to 1000", scaleLog10, 0.5, 1000, 10, 0},
    };
    for (const Case& c : cases) {
        ChartAxis* a = axis(axisBottomX, c.low, c.high, c.length);
        a->scaleTransform = c.transform;
        a->flags = axislabel::scaledAutomatically | axislabel::log10;
        double step = 0;
        ASSERT_EQ(computeTickStep(chart.get(), a, &step), 1) << c.what;
        EXPECT_GE(step, 1) << c.what;
        EXPECT_EQ(step, std::floor(step)) << c.what;
        EXPECT_EQ(a->labels.decimals, c.decimals) << c.what;
    }
    ChartAxis* shortAxis = axis(axisBottomX, -30, 30, 0.5);
    shortAxis->flags = axislabel::scaledAutomatically | axislabel::log10;
    double step = 0;
    ASSERT_EQ(computeTickStep(chart.get(), shortAxis, &step), 1);
    EXPECT_GT(step, 1) << "61 decades do not fit half a centimetre one by one";
}

TEST_F(AutoscaleTest, TicksAcceptable) {
    struct Case {
        double low, high, step, length;
        int16_t minor;
        int16_t transform;
        int16_t accepted;
    };
    const Case cases[] = {
        {0, 10, 1, 10, 0, scaleLinear, 1},   {0, 10, 20, 10, 0, scaleLinear, 0}, {0, 10, 0.1, 10, 0, scaleLinear, 0},
        {0, 10, 0.5, 10, 0, scaleLinear, 1}, {0, 10, 1, 10, 9, scaleLinear, 1},  {0, 10, 1, 10, 10, scaleLinear, 0},
        {10, 0, 1, 10, 0, scaleLinear, 1},   {0, 10, 0, 10, 0, scaleLinear, 0},  {1, 1000, 1, 10, 0, scaleLog10, 1},
        {1, 1000, 5, 10, 0, scaleLog10, 0},
    };
    for (const Case& c : cases) {
        ChartAxis* a = axis(axisBottomX, c.low, c.high, c.length);
        a->majorStep = c.step;
        a->minorStep = c.minor;
        a->scaleTransform = c.transform;
        a->flags = c.transform == scaleLog10 ? axislabel::log10 : 0;
        EXPECT_EQ(ticksAcceptable(chart.get(), a), c.accepted) << c.low << ".." << c.high << " step " << c.step;
    }
}

// Every linear step is 1, 2, 2.5 or 5 times a power of ten, the limits are
// multiples of it, and the labels of the ticks fit between them.
TEST_F(AutoscaleTest, RandomRangesGiveNiceStepsAndLabelsThatFit) {
    std::mt19937 random(57);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int trial = 0; trial < 400; ++trial) {
        const double span = std::pow(10.0, unit(random) * 16 - 8) * (1 + 9 * unit(random));
        const double low = span * (unit(random) * 4 - 2);
        const int16_t placement = trial % 2 ? axisBottomX : axisLeftY;
        const double length = 2 + 28 * unit(random);
        ChartAxis* a = axis(placement, low, low + span, length);
        a->flags = 0;
        a->labels.exponentForm = 0;
        chart->stateFlags = chartstate::zeroNotInRange;
        const double step = scale(a);
        const std::string what = "trial " + std::to_string(trial) + ": " + std::to_string(low) + " + " +
                                 std::to_string(span) + " on " + std::to_string(length) + " cm";
        ASSERT_GT(step, 0) << what;
        EXPECT_TRUE(isNiceStep(step)) << what << " step " << step;
        EXPECT_TRUE(isMultiple(a->minimum, step)) << what << " " << a->minimum << " step " << step;
        EXPECT_TRUE(isMultiple(a->maximum, step)) << what << " " << a->maximum << " step " << step;
        EXPECT_LE(a->minimum, low) << what;
        EXPECT_GE(a->maximum, low + span) << what;
        const double intervals = std::round((a->maximum - a->minimum) / step);
        const double spacing = a->length / intervals;
        double widest = 0, tallest = 0;
        for (double k = 0; k <= intervals; ++k) {
            char text[kNumberMarkupSize];
            formatNumberMarkup(text, (a->minimum + k * step) / a->labelDivisor, a->labels, 1);
            double w = 0, h = 0;
            measure(a, text, &w, &h);
            widest = std::max(widest, w);
            tallest = std::max(tallest, h);
        }
        if (placement == axisBottomX) {
            EXPECT_LE(widest, spacing) << what << " step " << step;
        } else
            EXPECT_LE(tallest, spacing) << what << " step " << step;
    }
}

// ---- date axes ------------------------------------------------------------

int32_t allowedOrZero(int16_t flags, int32_t step) {
    int32_t n = step;
    return roundDateStep(flags, &n) && n == step ? step : 0;
}

TEST_F(AutoscaleTest, DateStepsAreAlwaysAllowedSteps) {
    std::mt19937 random(5700);
    std::uniform_real_distribution<double> unit(0, 1);
    const DateValue base = at(1990, 3, 7, 5, 4, 3, 2);
    for (int trial = 0; trial < 200; ++trial) {
        // Spans from a fraction of a second to decades.
        const double span = std::pow(10.0, 1 + unit(random) * 10);
        ChartAxis* a = axis(trial % 3 ? axisBottomX : axisLeftY, base, base + span, 3 + 20 * unit(random));
        a->dateFlags = dateAxis | calendar;
        parseDateFormat(a->dateTokens, "DD.MM.YYYY hh:mm:ss:cc");
        ASSERT_EQ(chooseDateTicks(chart.get(), a, 1), 1) << trial;
        const int16_t unitBits = a->dateFlags & unitMask;
        const int32_t step = static_cast<int32_t>(a->majorStep);
        EXPECT_NE(unitBits, 0) << trial;
        EXPECT_EQ(a->majorStep, step) << trial;
        EXPECT_EQ(allowedOrZero(a->dateFlags, step), step) << "trial " << trial << " unit " << unitBits;
        if (unitBits == months) {
            EXPECT_TRUE(step != 4 && step != 5) << trial;
        }
        if (unitBits == days) {
            EXPECT_TRUE(step < 3 || step > 6) << trial;
        }
        if (unitBits == hours) {
            EXPECT_NE(step, 8) << trial;
        }
        if (a->minorStep > 0) {
            EXPECT_EQ(step % a->minorStep, 0) << trial;
        }
    }
}

TEST_F(AutoscaleTest, UnderOneSecondHundredths) {
    for (int span : {3, 9, 40, 80, 99}) {
        ChartAxis* a = axis(axisBottomX, at(2001, 1, 1, 10), at(2001, 1, 1, 10, 0, 0, span), 6);
        a->dateFlags = dateAxis | calendar;
        parseDateFormat(a->dateTokens, "hh:mm:ss:cc");
        ASSERT_EQ(chooseDateTicks(chart.get(), a, 1), 1);
        EXPECT_EQ(a->dateFlags & unitMask, hundredths) << span;
        const int32_t step = static_cast<int32_t>(a->majorStep);
        EXPECT_TRUE(step == 1 || step == 2 || step == 5 || step == 10 || step == 20 || step == 50) << step;
    }
}

TEST_F(AutoscaleTest, WeeksAtAngleZeroNeedTheTighterLimit) {
    // The labels that fit (maxTicks) on this axis, from a first trial.
    ChartAxis* a = axis(axisBottomX, at(2021, 1, 1), at(2021, 1, 2), 8);
    a->dateFlags = dateAxis | calendar;
    parseDateFormat(a->labelTokens, "DD.MM.");
    int16_t flags = dateAxis | calendar | days;
    int16_t angle = 0;
    DateTickTrial trial{};
    ASSERT_EQ(fitDateTicks(chart.get(), 0, a, &flags, a->minimum, a->maximum, &angle, &trial), 1);
    const double m = trial.maxTicks;
    ASSERT_GT(m, 3) << "the axis must hold a few labels";
    ASSERT_LT(m, 40) << "the spans below stay within one year";
    // count / 7 fits the plain limit but not the tighter one: 14 days.
    const int32_t plain = 7 * static_cast<int32_t>(std::floor(m));
    // count / 7 fits under the tighter limit too: 7 days.
    const int32_t tight = 7 * static_cast<int32_t>(std::floor(m - std::max(1.0, m / 5)));
    struct Case {
        int32_t days;
        int16_t angle;
        int32_t step;
    };
    const Case cases[] = {{plain, 0, 14}, {tight, 0, 7}};
    for (const Case& c : cases) {
        // From 1 March no month of the span is shorter than 30 days.
        a->minimum = at(2021, 3, 1);
        a->maximum = at(2021, 3 + c.days / 30, 1 + c.days % 30);
        angle = c.angle;
        flags = dateAxis | calendar | days;
        ASSERT_EQ(fitDateTicks(chart.get(), 0, a, &flags, a->minimum, a->maximum, &angle, &trial), 1);
        ASSERT_EQ(trial.maxTicks, m);
        EXPECT_EQ(trial.status, 0) << c.days;
        EXPECT_EQ(trial.unitsPerTick, c.step) << c.days << " days, " << m << " labels";
    }
}

TEST_F(AutoscaleTest, FitDateTicksStatus) {
    ChartAxis* a = axis(axisBottomX, at(2021, 1, 1), at(2021, 1, 1, 6), 8);
    a->dateFlags = dateAxis | calendar;
    parseDateFormat(a->dateTokens, "DD.MM.YYYY");
    int16_t angle = 0;
    DateTickTrial trial{};
    struct Case {
        const char* what;
        const char* format;
        int16_t unit;
        int16_t checkFormat;
        int16_t status;
    };
    const Case cases[] = {
        {"no whole day in six hours", "DD.MM.YYYY", days, 0, -1},
        {"hours on a format without hours: coarser", "DD.MM.YYYY", hours, 1, 1},
        {"years on a format without years: finer", "DD.MM.", years, 1, -1},
    };
    for (const Case& c : cases) {
        int16_t flags = static_cast<int16_t>(dateAxis | calendar | c.unit);
        parseDateFormat(a->dateTokens, c.format);
        parseDateFormat(a->labelTokens, "DD.MM.");
        ASSERT_EQ(fitDateTicks(chart.get(), c.checkFormat, a, &flags, a->minimum, a->maximum, &angle, &trial), 1);
        EXPECT_EQ(trial.status, c.status) << c.what;
    }
    // Months over ten years: no step below a year fits; the last one that
    // rounded is kept.
    a->minimum = at(2000, 1, 1);
    a->maximum = at(2030, 1, 1);
    a->length = 2;
    int16_t flags = dateAxis | calendar | months;
    ASSERT_EQ(fitDateTicks(chart.get(), 0, a, &flags, a->minimum, a->maximum, &angle, &trial), 1);
    EXPECT_EQ(trial.status, 1);
    EXPECT_EQ(trial.unitsPerTick, 6);
}

TEST_F(AutoscaleTest, MinorDateSteps) {
    ChartAxis* a = axis(axisBottomX, at(2000, 1, 1), at(2010, 1, 1), 10);
    a->dateFlags = dateAxis | calendar | years;
    parseDateFormat(a->labelTokens, "YYYY");
    double w = 0, h = 0;
    measure(a, "2010", &w, &h, 2);
    const double need = 0.75 * h;
    const double yearWidth = 10.0 / 10; // about one centimetre a year
    struct Case {
        const char* what;
        double length;
        double major;
        int16_t result, minor;
    };
    const Case cases[] = {
        {"a year is wide enough", 10 * need / yearWidth * 1.2, 10, 1, 1},
        {"two years are", 10 * need / yearWidth / 1.6, 10, 1, 2},
        {"five years are, two do not divide 5", 10 * need / yearWidth / 2.4, 5, 1, 5},
        // Years and duration days round without limit: the search stops
        // once a step exceeds the major step, the field left as it was.
        {"not even the major step is wide enough", 10 * need / yearWidth / 50, 5, 1, 99},
    };
    for (const Case& c : cases) {
        a->length = c.length;
        a->majorStep = c.major;
        a->minorStep = 99;
        EXPECT_EQ(chooseDateMinorStep(chart.get(), a, a->minimum, a->maximum), c.result) << c.what;
        EXPECT_EQ(a->minorStep, c.minor) << c.what;
    }
    // Duration days too.
    ChartAxis* d = axis(axisBottomX, 0, 400 * kHundredthsPerDay, 0.01);
    d->dateFlags = dateAxis | days;
    parseDateFormat(d->labelTokens, "DD");
    d->majorStep = 50;
    d->minorStep = 99;
    EXPECT_EQ(chooseDateMinorStep(chart.get(), d, d->minimum, d->maximum), 1);
    EXPECT_EQ(d->minorStep, 99);
    // Months stop at their own limit.
    ChartAxis* m = axis(axisBottomX, at(2000, 1, 1), at(2001, 1, 1), 0.01);
    m->dateFlags = dateAxis | calendar | months;
    parseDateFormat(m->labelTokens, "MM");
    m->majorStep = 6;
    m->minorStep = 99;
    EXPECT_EQ(chooseDateMinorStep(chart.get(), m, m->minimum, m->maximum), 1);
    EXPECT_EQ(m->minorStep, 99);
}

TEST_F(AutoscaleTest, DateAxesAreScaledByTheTickSearch) {
    ChartAxis* a = axis(axisBottomX, at(2020, 1, 1), at(2020, 7, 1), 12);
    a->dateFlags = dateAxis | calendar;
    parseDateFormat(a->dateTokens, "DD.MM.YYYY");
    const double step = scale(a);
    EXPECT_NE(a->flags & axislabel::scaledAutomatically, 0u);
    EXPECT_EQ(a->minimum, at(2020, 1, 1)) << "date limits are not widened";
    EXPECT_EQ(a->maximum, at(2020, 7, 1));
    EXPECT_GE(step, 1);
    EXPECT_NE(a->dateFlags & unitMask, 0);
    EXPECT_EQ(ticksAcceptable(chart.get(), a), 1);
}

} // namespace

namespace {

// The step a layout takes: chosen only for an axis scaled automatically, and
// handed back without touching the axis's own step; a date axis gets its
// first tick at the start of the step's period.
TEST_F(AutoscaleTest, PrepareAxisTicksHandsTheStepBack) {
    ChartAxis* a = axis(axisLeftY, 0.3, 2.7);
    a->majorStep = 7;
    double step = 7;
    EXPECT_EQ(prepareAxisTicks(chart.get(), a, &step), 0) << "a user's step stands";
    EXPECT_EQ(step, 7);

    a->flags |= axislabel::scaledAutomatically;
    EXPECT_EQ(prepareAxisTicks(chart.get(), a, &step), 1);
    EXPECT_EQ(a->majorStep, 7) << "the axis keeps its step";
    ChartAxis copy = *a;
    double direct = 0;
    ASSERT_EQ(computeTickStep(chart.get(), &copy, &direct), 1);
    EXPECT_EQ(step, direct);
    EXPECT_TRUE(isNiceStep(step));

    struct DateCase {
        DateValue low, high;
    };
    const DateCase cases[] = {
        {at(2023, 11, 15, 7), at(2024, 4, 20)},  // months
        {at(2024, 2, 25, 13), at(2024, 3, 5)},   // days
        {at(2024, 4, 20), at(2023, 11, 15, 7)},  // reversed
        {at(1900, 2, 27, 5), at(1900, 3, 2, 18)} // hours across a short February
    };
    for (const DateCase& c : cases) {
        ChartAxis* d = axis(axisBottomX, c.low, c.high, 12);
        d->dateFlags = dateAxis | calendar;
        d->flags |= axislabel::scaledAutomatically;
        parseDateFormat(d->dateTokens, "DD.MM.YYYY hh:mm");
        d->values[5] = 0;
        double s = 0;
        ASSERT_EQ(prepareAxisTicks(chart.get(), d, &s), 1);
        ASSERT_GE(s, 1);
        const double origin = d->values[5];
        DateValue start = 0;
        ASSERT_EQ(datePeriodStart(d->dateFlags, static_cast<int16_t>(s), 0, origin, &start), 1);
        EXPECT_EQ(start, origin) << "the origin starts a period";
        DateValue next = 0;
        ASSERT_EQ(datePeriodStart(d->dateFlags, static_cast<int16_t>(s), 1, origin, &next), 1);
        if (c.low <= c.high) {
            EXPECT_LE(origin, c.low);
            EXPECT_GT(next, c.low) << "the period holds the minimum";
        } else {
            // A reversed axis runs downward: its origin is the first period
            // start at or above the minimum.
            DateValue below = 0;
            ASSERT_EQ(datePeriodStart(d->dateFlags, static_cast<int16_t>(s), 0, c.low, &below), 1);
            DateValue after = below;
            if (below != c.low) {
                ASSERT_EQ(datePeriodStart(d->dateFlags, static_cast<int16_t>(s), 1, c.low, &after), 1);
            }
            EXPECT_EQ(origin, after);
            EXPECT_GE(origin, c.low);
        }
    }
}

} // namespace

// An axis that counts (the curves along a depth axis) steps by whole
// counts: each count carries its label where there is room (a label of the
// widest count and a figure's gap; "0" is 0.1 cm wide in the 100-point
// labels here), else every second or third, never a step between two
// counts.
TEST_F(AutoscaleTest, ACountingAxisLabelsEveryCountThatHasRoom) {
    struct Case {
        double high; // the counts 1 to high - 0.5
        double length;
        double step;
    };
    const Case cases[] = {
        {3.5, 1.4, 1}, // three curves on a short depth axis
        {3.5, 0.3, 2}, // room for under two labels
        {3.5, 0.2, 3}, // for one and a bit
        {12.5, 4, 1},  // two figures
        {12.5, 2, 2},
    };
    for (const Case& c : cases) {
        ChartAxis* a = axis(axisZ, 0.5, c.high, c.length);
        a->labels.style = textStyle(0, 100000);
        double step = 0;
        ASSERT_EQ(computeCountStep(chart.get(), a, &step), 1) << c.high << " on " << c.length;
        EXPECT_EQ(step, c.step) << c.high << " on " << c.length;
    }
    double step = 7;
    EXPECT_EQ(computeCountStep(chart.get(), axis(axisZ, 0.5, 3.5, 0), &step), 0) << "no length";
    EXPECT_EQ(computeCountStep(chart.get(), axis(axisZ, 2, 2, 3), &step), 0) << "no span";
    EXPECT_EQ(step, 7);
}

// Autoscaling of axes and their tick steps.
#include "chart/layout/autoscale.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "chart/layout/axischain.h"
#include "chart/layout/axisticks.h"
#include "chart/layout/axisvalues.h"
#include "chart/layout/dateticks.h"
#include "chart/layout/dateunits.h"
#include "chart/layout/layouterror.h"
#include "chart/layout/numbertext.h"
#include "chart/layout/scaletransform.h"
#include "chart/layout/textextent.h"
#include "chart/layout/ticklabel.h"
#include "chart/model/chart.h"

namespace {

constexpr double kTiny = 1e-300;
constexpr double kAutoscaleUnitsPerCm = 10000.0;

bool isYAxis(const ChartAxis* axis) { return axis->placement >= axisLeftY && axis->placement <= axisLastFurtherY; }
bool isAutoscaleDateAxis(const ChartAxis* axis) { return (axis->dateFlags & dateaxis::dateAxis) != 0; }
uint8_t transformOf(const ChartAxis* axis) { return static_cast<uint8_t>(axis->scaleTransform & 0xFF); }
double divisorOf(const ChartAxis* axis) { return axis->labelDivisor != 0 ? axis->labelDivisor : 1.0; }

// Width and height of a text in the first label style, in chart units.
bool measureLabel(const Chart* chart, const ChartAxis* axis, const char* text, double* w, double* h) {
    int32_t width = 0, height = 0;
    if (!measureTextExtent(chart, text, &axis->labels.style, &width, &height, 1)) return false;
    *w = width / kAutoscaleUnitsPerCm;
    *h = height / kAutoscaleUnitsPerCm;
    return true;
}

// The exponent of |x| (0 for 0), within the exponents of finite doubles.
int exponentOf(double x) {
    const double e = std::floor(std::log10(std::fabs(x) + kTiny));
    return x == 0 || !std::isfinite(e) ? 0 : static_cast<int>(std::clamp(e, -330.0, 310.0));
}

// Limits whose span a double holds; limits of plus and minus 1e308 have
// none, and no step or label format can be computed for them.
bool hasFiniteSpan(const ChartAxis* axis) { return std::isfinite(axis->maximum - axis->minimum); }

// Logarithmic labels: whole decades.
int16_t computeLogStep(Chart* chart, ChartAxis* axis, double low, double high, bool along, double* step) {
    const uint8_t t = transformOf(axis);
    const double div = divisorOf(axis);
    const double tLow = transformScale(t, low / div);
    const double tHigh = transformScale(t, high / div);
    const double decades = std::floor(tHigh - tLow + 1);
    const double e = std::floor(std::max(std::fabs(tLow), std::fabs(tHigh)));
    if (!std::isfinite(decades) || !std::isfinite(e) || std::fabs(e) > INT16_MAX) return 0;
    int32_t w = 0, h = 0;
    std::string label;
    if (!formatNumberLabel(chart, axis, untransformAxisValue(axis, e), static_cast<int16_t>(e), label, &w, &h,
                           axis->labels, 1))
        return 0;
    const double fit =
        along ? axis->length / (3 * h / kAutoscaleUnitsPerCm) : axis->length / (1.5 * w / kAutoscaleUnitsPerCm);
    const double s = std::max(1.0, std::floor(decades / fit));
    if (!std::isfinite(s)) return 0;
    *step = axis->majorStep = s;
    axis->labels.decimals = tLow < 0 ? static_cast<int16_t>(std::lround(std::fabs(std::ceil(tLow)))) : int16_t{0};
    return 1;
}

// The space one label takes along (H) and across (W) the axis, chart units.
bool measureLinearLabel(Chart* chart, ChartAxis* axis, int e, int characters, bool along, double* W, double* H) {
    NumberLabelFormat& format = axis->labels;
    double w0 = 0, h0 = 0;
    if (!measureLabel(chart, axis, "0", &w0, &h0)) return false;
    *W = characters * w0;
    *H = h0;
    if (format.exponentForm) {
        char text[kNumberMarkupSize];
        formatNumberMarkup(text, std::pow(10.0, e), format, 1);
        double w = 0, h = 0;
        if (!measureLabel(chart, axis, text, &w, &h)) return false;
        *H = 0.7375 * h;
        *W = 0.8313 * w;
        *W += *W / 3;
        return true;
    }
    for (const char* part : {format.prefix, format.suffix}) {
        if (!part || !*part) continue;
        double w = 0, h = 0;
        if (!measureLabel(chart, axis, part, &w, &h)) return false;
        if (along) {
            *W += w;
            *H = std::max(*H, h);
        } else {
            *H += h;
            *W = std::max(*W, w);
        }
    }
    *H *= 0.7375;
    *W *= 0.8313;
    return true;
}

// The step 1, 2, 2.5, 5 or 10 times a power of ten at or above k.
double roundStepUp(double k) {
    const double p = std::ceil(std::log10(k)) - 2;
    const double scale = std::pow(10.0, p);
    const double m = k / scale;
    const double nice = m > 50 ? 100 : m > 25 ? 50 : m > 20 ? 25 : m > 10 ? 20 : 10;
    return nice * scale;
}

// The next smaller step of the series 1, 2, 2.5, 5, 10 times a power of ten.
double nextFinerStep(double step) {
    const double p = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    const double m = step / p;
    return (m > 5.0001 ? 5 : m > 2.5001 ? 2.5 : m > 2.0001 ? 2 : m > 1.0001 ? 1 : 0.5) * p;
}

// The step, or, where none of its multiples lies between low and high, the
// coarsest finer step that has one there. Where not even one label fits,
// the step passes the whole range (data of -1.4 to -0.5 on a short axis
// asked for a step of 2.5), and the axis would show no tick and no label
// at all: it gets the one label there is room for.
double stepWithTickInside(double low, double high, double step) {
    for (int i = 0; i < 64 && step > 0 && std::isfinite(step); ++i) {
        if (std::ceil(low / step - 1e-9) * step <= high + 1e-9 * step) return step;
        step = nextFinerStep(step);
    }
    return step;
}

int16_t computeLinearStep(Chart* chart, ChartAxis* axis, double low, double high, bool along, double* step) {
    const double range = high - low;
    const double lowest = low, highest = high;
    NumberLabelFormat& format = axis->labels;
    if (std::max(std::fabs(low), std::fabs(high)) >= std::pow(10.0, format.digits - 1)) format.exponentForm = 1;
    const double epsilon = range * 0.0001;
    high += epsilon;
    if (low != 0) low -= epsilon;
    const int neg = low < 0 || high < 0 ? 1 : 0;
    int e = std::max(std::abs(exponentOf(std::fabs(low))), std::abs(exponentOf(std::fabs(high))));
    if (e == 0) e = 1;
    ++e;
    double W = 0, H = 0;
    if (!measureLinearLabel(chart, axis, e, neg + e + 5, along, &W, &H)) return 0;
    const double fit = along ? axis->length / H / 2 : axis->length / W;
    const double s = stepWithTickInside(lowest, highest, roundStepUp(range / fit));
    const double div = divisorOf(axis);
    const double exponent = std::floor(std::log10(std::max(std::fabs(lowest), std::fabs(highest)) / div));
    if (!std::isfinite(s) || s <= 0) return 0;
    *step = axis->majorStep = s;
    format.exponent = std::isfinite(exponent) ? static_cast<int16_t>(std::clamp(exponent, -300.0, 300.0)) : 0;
    format.decimals =
        format.exponentForm ? countDecimals(s / div / std::pow(10.0, format.exponent)) : countDecimals(s / div);
    return 1;
}

// Two neighbouring date ticks: the first that does not lie before the
// minimum and the one after it, walked on a copy of the axis (the walk
// rounds the step and sets the tick origin).
bool dateTickPair(const ChartAxis* axis, double* first, double* next) {
    ChartAxis copy = *axis;
    copy.tickListText = nullptr;
    TickSequence seq{};
    *first = firstTickValue(&copy, copy.majorStep, &seq);
    *next = nextTickValue(&copy, &seq);
    const bool before = seq.direction > 0 ? *first < copy.minimum : *first > copy.minimum;
    if (before && *next != kMissingValue) {
        *first = *next;
        *next = nextTickValue(&copy, &seq);
    }
    endTickSequence(&seq);
    return *first != kMissingValue && *next != kMissingValue;
}

bool isAutoscaleBetween(double v, double a, double b) { return (a <= v && v <= b) || (b <= v && v <= a); }

// True when the date ticks of the present unit and step need another search.
// No whole step between the limits (k = 0) counts as unreadable only for the
// autoscaling.
bool dateTicksUnreadable(const ChartAxis* axis, bool noStepUnreadable) {
    double first = 0, next = 0;
    if (!dateTickPair(axis, &first, &next) || !isAutoscaleBetween(next, axis->minimum, axis->maximum)) return true;
    const double d = std::fabs(next - first);
    if (d <= 0) return false;
    const double k = std::floor(std::fabs(axis->minimum - axis->maximum) / d);
    if (k == 0) return noStepUnreadable;
    return axis->length / k < 0.3;
}

// The chart's state bit that lets a user's range of the axis's group stand.
uint32_t rescaleBitOf(const ChartAxis* axis) {
    if (axis->placement >= axisBottomX && axis->placement <= axisTopX) return chartstate::rescaleX;
    if (isYAxis(axis)) return chartstate::rescaleY;
    if (axis->placement >= axisZ && axis->placement <= axisZ2) return chartstate::rescaleZ;
    return 0;
}

// The span of the limits once each is rounded out to a multiple of the step,
// as a pass of the autoscaling rounds them.
double roundedSpan(double low, double high, double step) {
    auto out = [step](double v, bool up) {
        const double q = v / step;
        if (v == 0 || std::fabs(q - std::trunc(q)) <= kTiny) return v;
        return step * (up ? std::ceil(q) : std::floor(q));
    };
    return std::fabs(out(high, true) - out(low, false));
}

// The step the limits are rounded out to: the label step, unless rounding
// to it would make the axis more than twice as long as the range it must
// show. That happens where fewer than about four labels fit (a short
// axis, as each curve of a profile chart has): a step chosen for the one
// label that fits passes the whole range, and limits rounded out to it put
// the data into a quarter of the axis or less (data of -10 to 14 on -50 to
// 50). Such limits are rounded to the coarsest finer step that keeps the
// range at least half the axis; the labels keep their own step, and only
// those of its multiples that lie on the axis are labelled.
double limitRoundingStep(double low, double high, double step, double range) {
    double s = step;
    for (int i = 0; i < 64 && roundedSpan(low, high, s) > 2 * range; ++i) {
        const double finer = nextFinerStep(s);
        if (!(finer > 0) || !std::isfinite(finer)) break;
        s = finer;
    }
    return s;
}

void autoscaleLinear(Chart* chart, ChartAxis* axis, double* step) {
    if (axis->placement >= axisLeftY && !(chart->stateFlags & chartstate::zeroNotInRange) &&
        !((chart->kindFlags & 0x20000) && !(axis->flags2 & 0x10))) {
        if (axis->minimum > 0) axis->minimum = 0;
        if (axis->maximum < 0) axis->maximum = 0;
    }
    const double savedLow = axis->minimum, savedHigh = axis->maximum, savedStep = axis->majorStep;
    const double range = std::fabs(axis->maximum - axis->minimum);
    if (!computeTickStep(chart, axis, step)) return;
    for (int pass = 0; pass < 9; ++pass) {
        const double s = *step;
        const double r = limitRoundingStep(axis->minimum, axis->maximum, s, range);
        const double up = axis->maximum / r;
        if (axis->maximum != 0 && std::fabs(up - std::trunc(up)) > kTiny) axis->maximum = r * std::ceil(up);
        const double down = axis->minimum / r;
        if (axis->minimum != 0 && std::fabs(down - std::trunc(down)) > kTiny) axis->minimum = r * std::floor(down);
        const NumberLabelFormat kept = axis->labels;
        if (!computeTickStep(chart, axis, step)) break;
        if (*step == s) break;
        // A step beyond the whole rounded range means not even two labels
        // fit; widening again would only grow the range pass by pass (data
        // of -1.4 to -0.5 ending at -200 to 0). Across zero the same comes
        // sooner: limits rounded out to the step (-20 to 20) ask for a step
        // beyond half of them when fewer than two labels fit, rounding out
        // to that at least doubles the range, and so on each pass (data of
        // -10 to 14 ended at -2000 to 2000 on a short axis). A step that
        // would double the range is not taken either. The limits are
        // multiples of the previous step: keep it.
        if (*step > std::fabs(axis->maximum - axis->minimum) ||
            roundedSpan(axis->minimum, axis->maximum, *step) >= 2 * std::fabs(axis->maximum - axis->minimum)) {
            *step = axis->majorStep = s;
            axis->labels = kept;
            break;
        }
    }
    if (!std::isfinite(axis->minimum) || !std::isfinite(axis->maximum) || !std::isfinite(*step)) {
        axis->minimum = savedLow;
        axis->maximum = savedHigh;
        *step = axis->majorStep = savedStep;
    }
}

} // namespace

int16_t computeTickStep(Chart* chart, ChartAxis* axis, double* step) {
    if (!(axis->flags & axislabel::scaledAutomatically)) return 0;
    const double low = std::min(axis->minimum, axis->maximum);
    const double high = std::max(axis->minimum, axis->maximum);
    if (!hasFiniteSpan(axis)) return 0;
    const bool along = isYAxis(axis) || axis->labels.style.angle != 0;
    if (axis->flags & axislabel::logBits) return computeLogStep(chart, axis, low, high, along, step);
    if (!(high - low >= kTiny)) return 0;
    if (isAutoscaleDateAxis(axis)) {
        if (!chooseDateTicks(chart, axis, 0)) return 0;
        *step = axis->majorStep;
        return 1;
    }
    return computeLinearStep(chart, axis, low, high, along, step);
}

int16_t computeCountStep(Chart* chart, ChartAxis* axis, double* step) {
    const double low = std::min(axis->minimum, axis->maximum);
    const double high = std::max(axis->minimum, axis->maximum);
    if (!hasFiniteSpan(axis) || !(high - low >= kTiny) || !(axis->length > 0)) return 0;
    const bool along = isYAxis(axis) || axis->labels.style.angle != 0;
    // The widest count and a gap of a figure beside it.
    const int digits = exponentOf(high) + 1;
    double W = 0, H = 0;
    if (!measureLinearLabel(chart, axis, digits, digits + 1, along, &W, &H)) return 0;
    const double room = along ? 2 * H : W;
    if (!(room > 0)) return 0;
    const double labels = axis->length / room;
    const double whole = std::ceil((high - low) / labels * (1 - 1e-9));
    if (!std::isfinite(whole)) return 0;
    *step = std::max(1.0, whole);
    return 1;
}

int16_t prepareAxisTicks(Chart* chart, ChartAxis* axis, double* step) {
    if (!(axis->flags & axislabel::scaledAutomatically)) return 0;
    const double kept = axis->majorStep;
    double chosen = *step;
    const int16_t done = computeTickStep(chart, axis, &chosen);
    axis->majorStep = kept;
    if (!done) return 0;
    *step = chosen;
    if (isAutoscaleDateAxis(axis)) {
        const double units = std::nearbyint(std::clamp(chosen, 1.0, double{INT16_MAX}));
        alignDateTickOrigin(axis, static_cast<int16_t>(units));
    }
    return 1;
}

int16_t ticksAcceptable([[maybe_unused]] const Chart* chart, const ChartAxis* axis) {
    if (isAutoscaleDateAxis(axis)) return dateTicksUnreadable(axis, false) ? 0 : 1;
    const bool transformed = transformOf(axis) != scaleLinear;
    auto g = [&](double x) { return transformed ? transformAxisValue(axis, x) : x; };
    const double n = std::fabs(g(axis->maximum) - g(axis->minimum)) / axis->majorStep;
    if (!std::isfinite(n) || n == 0 || n < 1) return 0;
    if (axis->length / n < 0.3 || axis->length / n / (axis->minorStep + 1) < 0.1) return 0;
    return 1;
}

void autoscaleAxis(Chart* chart, ChartAxis* axis, double* step) {
    *step = axis->majorStep;
    if (!hasFiniteSpan(axis)) throw ChartLayoutError{"autoscaleAxis"};
    // The last axis of a chain is scaled over the whole chain's length.
    const double savedLength = axis->length;
    const int16_t n = static_cast<int16_t>(axis - chart->axes + 1);
    const bool chainEnd = (chart->stateFlags & chartstate::axisChains) &&
                          !(axis->chainNext >= 1 && axis->chainNext <= kChartAxisCount) && axis->chainPrevious >= 1 &&
                          axis->chainPrevious <= kChartAxisCount;
    if (chainEnd) axis->length = sumChainLengths(chart->axes, n);
    if (std::fabs(axis->maximum - axis->minimum) < kTiny) axis->maximum = axis->minimum + 1;
    if (transformOf(axis) == scaleLinear) {
        const bool userRange = !(axis->flags & axislabel::scaledAutomatically) &&
                               (chart->stateFlags & rescaleBitOf(axis)) && ticksAcceptable(chart, axis);
        if (!userRange) {
            axis->flags |= axislabel::scaledAutomatically;
            axis->flags &= ~axislabel::clearedByAutoscale;
            if (isAutoscaleDateAxis(axis)) {
                // The tick-label format is chosen anew for an axis without
                // a format of its own, and for one that has no label
                // format yet: a new chart's axis takes its format from its
                // date columns before it is scaled, and without a label
                // format its ticks would be measured and written empty.
                const bool chooseFormat = axis->dateTokens[0] == 0 || axis->labelTokens[0] == 0;
                chooseDateTicks(chart, axis, chooseFormat ? 1 : 0);
                if (dateTicksUnreadable(axis, true)) chooseDateTicks(chart, axis, 1);
                *step = axis->majorStep;
            } else {
                autoscaleLinear(chart, axis, step);
            }
        }
    }
    axis->length = savedLength;
}

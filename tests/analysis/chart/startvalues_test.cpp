// The start values of a chart curve's built-in model: the curve's points,
// its Fourier filter as the pre-filter, the curve's settings as they were
// after every ending, and the fit run that estimates before it fits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "analysis/chart/curvebits.h"
#include "analysis/chart/nonlinearfitrun.h"
#include "analysis/chart/startvalues.h"
#include "analysis/filterrecord.h"
#include "analysis/nonlinearfit.h"
#include "chart/model/chart.h"
#include "framework/base/memory.h"
#include "framework/base/ownedstring.h"
#include "tests/analysis/chart/curvefitfixture.h"
#include "tests/support/allocfail.h"
#include "tests/support/messagebox_double.h"

using namespace analysis;
using namespace fitfixture;

namespace startvalues_chart_test {
namespace {

namespace nf = nonlinearfit;

std::vector<double> axisX(int n) {
    std::vector<double> x;
    for (int i = 0; i < n; ++i) x.push_back(10.0 * i / (n - 1));
    return x;
}

// An offset and a Gaussian of height 10 at 5, width 1.2, with 1 % noise.
std::vector<double> peakY(const std::vector<double>& x) {
    std::mt19937 random(5);
    std::normal_distribution<double> noise(0, 0.1);
    std::vector<double> y;
    for (double v : x) y.push_back(1 + 10 * std::exp(-std::pow((v - 5) / 1.2, 2)) + noise(random));
    return y;
}

// The curve's filter, fit record and option words as bytes.
std::vector<unsigned char> settingsOf(const ChartCurve& c) {
    std::vector<unsigned char> bytes;
    auto add = [&bytes](const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        bytes.insert(bytes.end(), b, b + n);
    };
    add(&c.filter, sizeof c.filter);
    if (c.filter) add(c.filter, sizeof(CurveFilter));
    add(&c.fit, sizeof c.fit);
    if (c.fit) add(c.fit, sizeof(CurveFit));
    add(&c.filterFlags, sizeof c.filterFlags);
    add(&c.options, sizeof c.options);
    add(&c.options5, sizeof c.options5);
    add(&c.options6, sizeof c.options6);
    return bytes;
}

// A chart whose curve has a fit record for built-in model `model` and a
// high-pass filter of its own.
struct EstimateChart : FitChart {
    EstimateChart(const std::vector<double>& x, const std::vector<double>& y, int16_t model) : FitChart({x, y}) {
        ChartCurve& c = curve();
        c.fit = static_cast<CurveFit*>(allocMem(sizeof(CurveFit)));
        std::memset(c.fit, 0, sizeof(CurveFit));
        c.hasFit = 1;
        setString(&c.curveText, "a+b*exp(-(((x-c)/d)^2))");
        c.options |= curvebit::nonlinearFit;
        c.options6 = nf::leastSquaresMerit | nf::builtinModel | nf::estimateStart;
        c.shapeValues[6] = x.front();
        c.shapeValues[7] = x.back();
        CurveFit& f = *c.fit;
        f.model = 10000;
        f.tolerance = 1e-10;
        f.converged = model;
        f.termCount = 4;
        for (int j = 1; j <= 10; ++j) f.coefficients[j] = 1.0, f.errors[j] = 0.01;
        auto* record = static_cast<FilterRecord*>(allocMem(sizeof(FilterRecord)));
        *record = FilterRecord{};
        record->highPassEdge = 0.125;
        record->highPassWidth = 2;
        record->transformLength = 77;
        c.filter = reinterpret_cast<CurveFilter*>(record);
        c.filterFlags = filteropt::highPass | filteropt::cosineWindow | filteropt::detrendFirst;
        xs = oneBased(x);
        ys = oneBased(y);
    }
    int16_t run(int32_t* iterations) {
        return runNonlinearFit(chart.get(), xAxis(), yAxis(), 1, xs.data(), ys.data(), nullptr,
                               static_cast<int32_t>(xs.size()) - 1, 0, iterations);
    }
    std::vector<double> xs, ys;
};

TEST(ChartStartValues, APeakIsEstimatedThroughThePrefilterAndTheCurveStaysAsItWas) {
    const std::vector<double> x = axisX(400);
    EstimateChart ec(x, peakY(x), 1);
    const std::vector<unsigned char> before = settingsOf(ec.curve());
    double values[12], steps[12];
    for (int j = 0; j < 12; ++j) values[j] = 1.0, steps[j] = 0.01;
    ASSERT_EQ(estimateStartValues(ec.chart.get(), &ec.curve(), 1, values, steps), 1);
    EXPECT_EQ(settingsOf(ec.curve()), before);
    EXPECT_NEAR(values[2], 10, 1.5);
    EXPECT_NEAR(values[3], 5, 0.2);
    EXPECT_NEAR(values[4], 1.2 * 1.43, 0.5); // twice the half width at 0.6
    EXPECT_DOUBLE_EQ(steps[3], values[3] * 0.01);
    // Models outside the list: done, nothing written.
    double kept[12] = {0, 7, 7}, keptSteps[12] = {0, 1, 1};
    EXPECT_EQ(estimateStartValues(ec.chart.get(), &ec.curve(), 30, kept, keptSteps), 1);
    EXPECT_EQ(kept[1], 7);
    EXPECT_EQ(settingsOf(ec.curve()), before);
}

// Every ending, refused, failed for lack of memory anywhere or successful,
// leaves the curve's filter and fit settings byte for byte as they were.
TEST(ChartStartValues, EveryEndingPutsTheCurvesSettingsBack) {
    const std::vector<double> x = axisX(120);
    const std::vector<double> y = peakY(x);
    const std::vector<double> flat(x.size(), 2.5);
    for (int16_t model : {1, 2, 13, 21, 29}) {
        for (const std::vector<double>* data : {&y, &flat}) {
            EstimateChart ec(x, *data, model);
            const std::vector<unsigned char> before = settingsOf(ec.curve());
            for (int32_t k = 1;; ++k) {
                double values[12], steps[12];
                for (int j = 0; j < 12; ++j) values[j] = 1.0, steps[j] = 0.01;
                failAllocation(k);
                const int16_t result = estimateStartValues(ec.chart.get(), &ec.curve(), model, values, steps);
                const bool failed = allocationFailed();
                failAllocation(0);
                ASSERT_EQ(settingsOf(ec.curve()), before) << "model " << model << " allocation " << k;
                if (result != 1)
                    for (int j = 0; j < 12; ++j) ASSERT_EQ(values[j], 1.0) << model;
                // The transform's table of twiddle factors may be refused: the
                // transform then computes them one by one, and the estimate
                // goes on.
                if (!failed) break;
            }
        }
    }
}

// The fit run estimates first: it converges from start values all 1, the
// user's start values stay, the estimate's steps are kept.
TEST(ChartStartValues, TheFitRunStartsFromTheEstimate) {
    const std::vector<double> x = axisX(300);
    EstimateChart ec(x, peakY(x), 1);
    clearShownMessages();
    int32_t iterations = 0;
    ASSERT_EQ(ec.run(&iterations), 1);
    const CurveFit& f = *ec.curve().fit;
    EXPECT_EQ(f.workWord, 1);
    EXPECT_NEAR(f.work1[2], 10, 0.1);
    EXPECT_NEAR(f.work1[3], 5, 0.01);
    EXPECT_NEAR(f.work1[4], 1.2, 0.01);
    EXPECT_EQ(f.coefficients[3], 1.0);
    EXPECT_NE(f.errors[3], 0.01);
    EXPECT_TRUE(shownMessages().empty());
    // Without the estimate, the same start values do not find the peak.
    EstimateChart plain(x, peakY(x), 1);
    plain.curve().options6 &= ~nf::estimateStart;
    plain.run(&iterations);
    const CurveFit& g = *plain.curve().fit;
    EXPECT_FALSE(g.workWord == 1 && std::fabs(g.work1[3] - 5) < 0.01);
}

// Data that allow no estimate: the debug line, no fit, the fit switched off.
TEST(ChartStartValues, ARefusedEstimateStopsTheFit) {
    const std::vector<double> x = axisX(100);
    EstimateChart ec(x, std::vector<double>(x.size(), 4.0), 1);
    clearDebugLines();
    clearShownMessages();
    int32_t iterations = 0;
    EXPECT_EQ(ec.run(&iterations), 0);
    EXPECT_EQ(iterations, 0);
    EXPECT_EQ(ec.curve().fit->workWord, 0);
    EXPECT_FALSE(ec.curve().options & curvebit::nonlinearFit);
    bool logged = false;
    for (const std::string& line : shownDebugLines())
        logged =
            logged || line.find("Could not estimate parameters for formula with this dataset!") != std::string::npos;
    EXPECT_TRUE(logged);
    EXPECT_TRUE(shownMessages().empty());
}

} // namespace
} // namespace startvalues_chart_test

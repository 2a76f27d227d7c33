// svdFit of a degree-5 polynomial on 1,000,000 weighted points. The fit is
// checked against the curve the points were drawn from: the largest error
// of a coefficient is printed as max_coef_error, and in units of that
// coefficient's standard deviation as max_error_in_sd; beyond 6 standard
// deviations, or when the fit fails, the benchmark reports an error.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "analysis/svdfit.h"

namespace {

constexpr double kCurve[] = {1.0, -2.0, 0.0, 0.5, 0.0, -0.1}; // 1 − 2x + 0.5x³ − 0.1x⁵
constexpr double kNoise = 0.01;

void svdFitDegreeFive(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int m = 6;
    std::mt19937 rng(42);
    std::normal_distribution<double> noise(0.0, kNoise);
    std::vector<double> x(n + 1), y(n + 1), sig(n + 1, kNoise);
    for (int i = 1; i <= n; ++i) {
        x[i] = -1.0 + 2.0 * (i - 1) / (n - 1);
        double curve = 0;
        for (int j = m - 1; j >= 0; --j) curve = curve * x[i] + kCurve[j];
        y[i] = curve + noise(rng);
    }
    std::vector<double> uData(static_cast<size_t>(n + 1) * (m + 1)), vData((m + 1) * (m + 1));
    std::vector<double> covData((m + 1) * (m + 1));
    std::vector<double*> u(n + 1), v(m + 1), cov(m + 1);
    for (int i = 0; i <= n; ++i) u[i] = &uData[static_cast<size_t>(i) * (m + 1)];
    for (int i = 0; i <= m; ++i) {
        v[i] = &vData[i * (m + 1)];
        cov[i] = &covData[i * (m + 1)];
    }
    std::vector<double> w(m + 1), a(m + 1);
    double chisq = 0;
    int ok = 1;
    for (auto _ : state) {
        ok = analysis::svdFit(x.data(), y.data(), sig.data(), n, a.data(), m, u.data(), v.data(), w.data(), &chisq);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(a.data());
    }
    if (!ok || !analysis::svdCovariance(v.data(), m, w.data(), cov.data())) {
        state.SkipWithError("the fit failed");
        return;
    }
    double worst = 0, worstInSd = 0;
    for (int j = 1; j <= m; ++j) {
        double error = std::fabs(a[j] - kCurve[j - 1]);
        worst = std::max(worst, error);
        worstInSd = std::max(worstInSd, error / std::sqrt(cov[j][j]));
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["chi2_per_point"] = chisq / n;
    state.counters["max_coef_error"] = worst;
    state.counters["max_error_in_sd"] = worstInSd;
    if (worstInSd > 6) state.SkipWithError("coefficients beyond 6 standard deviations of the curve");
}

} // namespace

BENCHMARK(svdFitDegreeFive)->Arg(1000000)->Unit(benchmark::kMillisecond);

// svdFit of a degree-5 polynomial on 1,000,000 points.
#include <benchmark/benchmark.h>
#include <cmath>
#include <random>
#include <vector>

#include "analysis/svdfit.h"

namespace {

void svdFitDegreeFive(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int m = 6;
    std::mt19937 rng(42);
    std::normal_distribution<double> noise(0.0, 0.01);
    std::vector<double> x(n + 1), y(n + 1), sig(n + 1, 0.01);
    for (int i = 1; i <= n; ++i) {
        x[i] = -1.0 + 2.0 * (i - 1) / (n - 1);
        y[i] = 1 - 2 * x[i] + 0.5 * std::pow(x[i], 3) - 0.1 * std::pow(x[i], 5) + noise(rng);
    }
    std::vector<double> uData(static_cast<size_t>(n + 1) * (m + 1)), vData((m + 1) * (m + 1));
    std::vector<double*> u(n + 1), v(m + 1);
    for (int i = 0; i <= n; ++i) u[i] = &uData[static_cast<size_t>(i) * (m + 1)];
    for (int i = 0; i <= m; ++i) v[i] = &vData[i * (m + 1)];
    std::vector<double> w(m + 1), a(m + 1);
    double chisq = 0;
    for (auto _ : state) {
        int ok = analysis::svdFit(x.data(), y.data(), sig.data(), n, a.data(), m, u.data(),
                                  v.data(), w.data(), &chisq);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(a.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["chi2_per_point"] = chisq / n;
}

} // namespace

BENCHMARK(svdFitDegreeFive)->Arg(1000000)->Unit(benchmark::kMillisecond);

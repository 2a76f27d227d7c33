// Start values of built-in models 3 (three Gaussian peaks) and 29 (the
// asymmetric peak) from 1,000,000 points, beside scipy's find_peaks and
// peak_widths on the same points (tests/fixtures/analysis/
// startvalues_yardstick.py, best of 3): its time as scipy_s and our ratio
// to it. Each run checks its answer: the peaks' centres within 0.05 of the
// model's, model 29's flank lengths within a factor of two.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/nonlinearfit.h"
#include "analysis/startvaluerules.h"

namespace {

using namespace analysis;

// Samples a built-in model with known parameters, estimates the parameters back from the points,
// and times only that estimate for the ratio. Both benchmarks differ just in the model, parameters
// and range they pass to estimateBenchmark, which runs the Python yardstick once after its loop.
constexpr int32_t kPoints = 1000000;

// Returns 0 when the script cannot start, prints no time or exits with an error; the caller then
// leaves out the ratio.
double yardstickSeconds(const char* kind) {
    const std::string command =
        std::string("/usr/bin/python3 " QAVO_SOURCE_DIR "/tests/fixtures/analysis/startvalues_yardstick.py ") + kind +
        " " + std::to_string(kPoints);
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return 0;
    double seconds = 0;
    char line[4096];
    if (std::fgets(line, sizeof line, pipe)) std::sscanf(line, "seconds %lf", &seconds);
    // Reads the remaining output to its end, so that the script is not cut off while writing and
    // its exit status stays meaningful.
    while (std::fgets(line, sizeof line, pipe)) {}
    return pclose(pipe) == 0 ? seconds : 0;
}

void estimateBenchmark(benchmark::State& state, int16_t model, const double* params, double from, double to,
                       const char* kind) {
    // Points and parameters count from 1; element 0 is unused. Over 0 to 10, x[1] is 0 and
    // x[1000000] is 10.
    std::vector<double> x(kPoints + 1), y(kPoints + 1);
    for (int32_t i = 1; i <= kPoints; ++i) {
        x[i] = from + (to - from) * (i - 1) / (kPoints - 1);
        FitStatus status;
        evaluateBuiltinModel(model, params, x[i], &y[i], nullptr, &status);
    }
    double values[12], steps[12];
    std::vector<double> ys;
    double spent = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        // A fresh copy and reset values keep one pass from affecting the next. The copying falls
        // outside spent, though inside the benchmark's own time.
        ys = y;
        for (int j = 0; j < 12; ++j) values[j] = 1.0, steps[j] = 0.01;
        const auto start = std::chrono::steady_clock::now();
        if (estimateFromPoints(model, x.data(), ys.data(), kPoints, 0, StartValueHooks{}, values, steps) != 1)
            state.SkipWithError("no estimate");
        spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++runs;
    }
    bool right = true;
    // Checks the last pass. The centres sit at 3, 6 and 9 (2, 5 and 8 here) and must come back in
    // that order. For model 29, values[4] must lie between 0.5 and 2, values[6] between 1 and 4.
    if (model == 3)
        for (int k = 0; k < 3; ++k) right = right && std::fabs(values[3 + 3 * k] - params[3 + 3 * k]) < 0.05;
    else
        right = values[4] > 0.5 * params[4] && values[4] < 2 * params[4] && values[6] > 0.5 * params[6] &&
                values[6] < 2 * params[6];
    if (!right) state.SkipWithError("the estimate misses the model's peaks");
    const double seconds = yardstickSeconds(kind);
    state.counters["scipy_s"] = seconds;
    state.counters["estimate_s"] = runs ? spent / runs : 0;
    if (seconds > 0 && runs) state.counters["ratio"] = spent / runs / seconds;
}

void estimateThreePeaks(benchmark::State& state) {
    static const double params[] = {0, 0.5, 8, 2, 0.6, 10, 5, 0.7, 6, 8, 0.6};
    estimateBenchmark(state, 3, params, 0, 10, "gauss3");
}
BENCHMARK(estimateThreePeaks)->Unit(benchmark::kMillisecond)->UseRealTime();

void estimateAsymmetricPeak(benchmark::State& state) {
    static const double params[] = {0, 1, 1, 0.5, 1.0, 6, 2.0};
    estimateBenchmark(state, 29, params, -8, 15, "asymmetric");
}
BENCHMARK(estimateAsymmetricPeak)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

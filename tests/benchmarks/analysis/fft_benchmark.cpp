// FFT of 2^20 complex values (and of 2^20 real samples), ours beside FFTW,
// which is used only here, as a yardstick. Each iteration runs both sides on
// fresh copies of the same data, each copy made just before its side runs and
// not timed, so that a busy machine slows both alike: the counters qavo_ms and
// fftw_ms give the time of one transform on each side and ratio = qavo_ms /
// fftw_ms. Before timing, each benchmark checks our result against FFTW's: the
// largest difference relative to the largest magnitude is printed as
// max_rel_diff, and above 1e-15 the benchmark reports an error instead of a
// time.
//
//   analysis_benchmarks --benchmark_filter=Fft --benchmark_repetitions=5
#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "analysis/fft.h"

namespace {

constexpr int kFftSize = 1 << 20;
constexpr double kAllowedDifference = 1e-15;

std::vector<double> randomData(int n) {
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> dist(-1, 1);
    std::vector<double> v(2 * n + 1);
    for (double& x : v) x = dist(rng);
    return v;
}

// Our complex transform (sign +1) of data beside FFTW's backward transform,
// which has the same sign.
double complexDifference(const std::vector<double>& data) {
    std::vector<double> ours = data;
    analysis::complexFft(ours.data(), kFftSize, 1);
    fftw_complex* in = fftw_alloc_complex(kFftSize);
    fftw_complex* out = fftw_alloc_complex(kFftSize);
    fftw_plan plan = fftw_plan_dft_1d(kFftSize, in, out, FFTW_BACKWARD, FFTW_ESTIMATE);
    for (int i = 0; i < kFftSize; ++i) {
        in[i][0] = data[2 * i + 1];
        in[i][1] = data[2 * i + 2];
    }
    fftw_execute(plan);
    double diff = 0, scale = 0;
    for (int i = 0; i < kFftSize; ++i) {
        diff = std::max({diff, std::fabs(ours[2 * i + 1] - out[i][0]), std::fabs(ours[2 * i + 2] - out[i][1])});
        scale = std::max({scale, std::fabs(out[i][0]), std::fabs(out[i][1])});
    }
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
    return diff / scale;
}

// Our packed half spectrum (sign +1) beside FFTW's r2c (sign −1): the real
// parts agree, the imaginary parts change sign.
double realDifference(const std::vector<double>& data) {
    std::vector<double> ours = data;
    analysis::realFft(ours.data(), kFftSize / 2, 1);
    double* in = fftw_alloc_real(kFftSize);
    fftw_complex* out = fftw_alloc_complex(kFftSize / 2 + 1);
    fftw_plan plan = fftw_plan_dft_r2c_1d(kFftSize, in, out, FFTW_ESTIMATE);
    for (int i = 0; i < kFftSize; ++i) in[i] = data[i + 1];
    fftw_execute(plan);
    double diff = std::max(std::fabs(ours[1] - out[0][0]), std::fabs(ours[2] - out[kFftSize / 2][0]));
    double scale = std::max(std::fabs(out[0][0]), std::fabs(out[kFftSize / 2][0]));
    for (int k = 1; k < kFftSize / 2; ++k) {
        diff = std::max({diff, std::fabs(ours[2 * k + 1] - out[k][0]), std::fabs(ours[2 * k + 2] + out[k][1])});
        scale = std::max({scale, std::fabs(out[k][0]), std::fabs(out[k][1])});
    }
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
    return diff / scale;
}

bool reportDifference(benchmark::State& state, double diff) {
    state.counters["max_rel_diff"] = diff;
    if (diff <= kAllowedDifference) return true;
    state.SkipWithError("result differs from FFTW's");
    return false;
}

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The two sides' times per transform and their ratio.
void reportTimes(benchmark::State& state, double ours, double fftw) {
    state.counters["qavo_ms"] = benchmark::Counter(ours, benchmark::Counter::kAvgIterations);
    state.counters["fftw_ms"] = benchmark::Counter(fftw, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = fftw > 0 ? ours / fftw : 0;
}

// Our complexFft beside FFTW's plan of the same size (argument 0:
// FFTW_ESTIMATE, 1: FFTW_MEASURE).
void complexFftBesideFftw(benchmark::State& state) {
    const std::vector<double> data = randomData(kFftSize);
    if (!reportDifference(state, complexDifference(data))) return;
    std::vector<double> work(data.size());
    fftw_complex* in = fftw_alloc_complex(kFftSize);
    fftw_plan plan = fftw_plan_dft_1d(kFftSize, in, in, FFTW_BACKWARD, state.range(0) ? FFTW_MEASURE : FFTW_ESTIMATE);
    double ours = 0, fftw = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::copy(data.begin(), data.end(), work.begin());
        state.ResumeTiming();
        Clock::time_point start = Clock::now();
        analysis::complexFft(work.data(), kFftSize, 1);
        benchmark::DoNotOptimize(work.data());
        ours += millisecondsSince(start);
        state.PauseTiming();
        for (int i = 0; i < kFftSize; ++i) {
            in[i][0] = data[2 * i + 1];
            in[i][1] = data[2 * i + 2];
        }
        state.ResumeTiming();
        start = Clock::now();
        fftw_execute(plan);
        benchmark::DoNotOptimize(in);
        fftw += millisecondsSince(start);
    }
    reportTimes(state, ours, fftw);
    fftw_destroy_plan(plan);
    fftw_free(in);
}

// Our realFft beside FFTW's r2c plan (FFTW_ESTIMATE) of 2^20 samples.
void realFftBesideFftw(benchmark::State& state) {
    const std::vector<double> data = randomData(kFftSize / 2);
    if (!reportDifference(state, realDifference(data))) return;
    std::vector<double> work(data.size());
    double* in = fftw_alloc_real(kFftSize);
    fftw_complex* out = fftw_alloc_complex(kFftSize / 2 + 1);
    fftw_plan plan = fftw_plan_dft_r2c_1d(kFftSize, in, out, FFTW_ESTIMATE);
    double ours = 0, fftw = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::copy(data.begin(), data.end(), work.begin());
        state.ResumeTiming();
        Clock::time_point start = Clock::now();
        analysis::realFft(work.data(), kFftSize / 2, 1);
        benchmark::DoNotOptimize(work.data());
        ours += millisecondsSince(start);
        state.PauseTiming();
        for (int i = 0; i < kFftSize; ++i) in[i] = data[i + 1];
        state.ResumeTiming();
        start = Clock::now();
        fftw_execute(plan);
        benchmark::DoNotOptimize(out);
        fftw += millisecondsSince(start);
    }
    reportTimes(state, ours, fftw);
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
}

} // namespace

BENCHMARK(complexFftBesideFftw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(realFftBesideFftw)->Unit(benchmark::kMillisecond);

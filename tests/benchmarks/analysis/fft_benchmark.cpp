// FFT of 2^20 complex values, ours beside FFTW (used only here, as a yardstick).
#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <random>
#include <vector>

#include "analysis/fft.h"

namespace {

constexpr int fftSize = 1 << 20;

std::vector<double> randomData(int n) {
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> dist(-1, 1);
    std::vector<double> v(2 * n + 1);
    for (double& x : v) x = dist(rng);
    return v;
}

void ourComplexFft(benchmark::State& state) {
    std::vector<double> data = randomData(fftSize);
    for (auto _ : state) {
        analysis::complexFft(data.data(), fftSize, 1);
        benchmark::DoNotOptimize(data.data());
    }
}

void fftwComplexFft(benchmark::State& state) {
    fftw_complex* in = fftw_alloc_complex(fftSize);
    fftw_plan plan = fftw_plan_dft_1d(fftSize, in, in, FFTW_FORWARD,
                                      state.range(0) ? FFTW_MEASURE : FFTW_ESTIMATE);
    std::vector<double> data = randomData(fftSize);
    for (int i = 0; i < fftSize; ++i) {
        in[i][0] = data[2 * i + 1];
        in[i][1] = data[2 * i + 2];
    }
    for (auto _ : state) {
        fftw_execute(plan);
        benchmark::DoNotOptimize(in);
    }
    fftw_destroy_plan(plan);
    fftw_free(in);
}

void ourRealFft(benchmark::State& state) {
    std::vector<double> data = randomData(fftSize / 2);
    for (auto _ : state) {
        analysis::realFft(data.data(), fftSize / 2, 1);
        benchmark::DoNotOptimize(data.data());
    }
}

void fftwRealFft(benchmark::State& state) {
    double* in = fftw_alloc_real(fftSize);
    fftw_complex* out = fftw_alloc_complex(fftSize / 2 + 1);
    fftw_plan plan = fftw_plan_dft_r2c_1d(fftSize, in, out, FFTW_ESTIMATE);
    std::vector<double> data = randomData(fftSize / 2);
    for (int i = 0; i < fftSize; ++i) in[i] = data[i + 1];
    for (auto _ : state) {
        fftw_execute(plan);
        benchmark::DoNotOptimize(out);
    }
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
}

} // namespace

BENCHMARK(ourComplexFft)->Unit(benchmark::kMillisecond);
BENCHMARK(fftwComplexFft)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ourRealFft)->Unit(benchmark::kMillisecond);
BENCHMARK(fftwRealFft)->Unit(benchmark::kMillisecond);

// The chart analyses on large data: the FFT spectrum of a chart of
// 1,000,000 rows, and the Lomb periodogram of 100,000 uneven samples at
// 4-fold oversampling beside scipy's lombscargle on the same data, timed in
// the same run. scipy evaluates the Lomb sums directly, at a cost linear in
// the number of frequencies: it is timed on kScipyFrequencies of ours about
// the peak and the time scaled to all of them (scipy_ms); its powers there,
// divided by the variance, are compared with ours (max_rel_diff of the
// largest one, an error above 1 %).
//
//   analysis_benchmarks --benchmark_filter='Spectrum|Periodogram' --benchmark_repetitions=3
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "analysis/chart/lombchart.h"
#include "analysis/chart/powerspectrum.h"
#include "chart/layout/chartnames.h"
#include "chart/model/chart.h"
#include "chart/model/chartcopy.h"
#include "chart/model/columntypecounts.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"

namespace {

// Builds noisy sinusoids of known frequency, hands them to the analyses as charts, and checks what
// the charts hold afterwards. Both benchmarks make a new chart in every pass, because the analysis
// leaves its frequencies in column 1 and its powers in column 2 of the data store that held the
// samples. Building, checking and freeing happen while the clock is paused. The Lomb benchmark
// also passes its samples and a window of its frequencies to a Python process in a temporary file,
// and reads the time and powers back through a pipe.
constexpr int32_t kSpectrumRows = 1000000;
constexpr int32_t kLombSamples = 100000;
constexpr int kScipyFrequencies = 2000;

// A chart of one curve over column 1 (X) and column 2 (Y).
Chart* makeChart(const std::vector<double>& x, const std::vector<double>& y) {
    auto* chart = static_cast<Chart*>(allocMem(sizeof(Chart)));
    ChartDataStore& s = chart->dataStore;
    // y sets the row count, so x must hold at least as many values.
    s.rows = static_cast<int32_t>(y.size());
    s.columns = 2;
    // Rows and columns count from 1: row 0 holds one code per column and column 0 stays unused,
    // hence 3 columns for two. The vectors count from 0, so x[0] lands in cells[1][1].
    s.cells = static_cast<double**>(allocMatrix(s.rows + 1, 3, sizeof(double)));
    s.cells[0][1] = 2;
    s.cells[0][2] = 1;
    for (int32_t r = 1; r <= s.rows; ++r) {
        s.cells[r][1] = x[r - 1];
        s.cells[r][2] = y[r - 1];
    }
    chart->curveCount = 1;
    chart->slots[1].xAxis = 1;
    chart->slots[1].yAxis = 4;
    chart->slots[1].xColumn = 1;
    chart->slots[1].yColumn = 2;
    chart->axes[0].placement = 1;
    return chart;
}

void fftSpectrumOfAMillionRows(benchmark::State& state) {
    std::vector<double> x(kSpectrumRows), y(kSpectrumRows);
    std::mt19937 rng(3);
    std::normal_distribution<double> noise(0, 0.5);
    // The samples span 1000 s at 1000 per second, which puts 50 Hz well below the 500 Hz limit of
    // that rate. The fixed seed repeats the same noise in each run.
    for (int32_t i = 0; i < kSpectrumRows; ++i) {
        x[i] = i * 0.001;
        y[i] = 3 * std::cos(2 * std::numbers::pi * 50.0 * x[i]) + noise(rng);
    }
    for (auto _ : state) {
        state.PauseTiming();
        Chart* chart = makeChart(x, y);
        chart->kindFlags = 0x8000 | 0x40000;
        // A separate copy of the samples, taken before the call changes the chart's store; it is
        // released here, apart from the chart.
        ChartDataStore* saved = copyDataStore(nullptr, &chart->dataStore, nullptr, 1);
        state.ResumeTiming();
        const int16_t done = analysis::computeSpectrumChart(chart, saved);
        state.PauseTiming();
        // L = 2^20 over 1048.576 s: the cosine of 50 Hz lies near line 52429.
        double peak = 0, where = 0;
        for (int32_t r = 1; r <= chart->dataStore.rows; ++r) {
            const double v = chart->dataStore.cells[r][2];
            // An infinite cell would win the search and hide the real peak; a NaN already fails v
            // > peak.
            if (std::isfinite(v) && v > peak) {
                peak = v;
                where = chart->dataStore.cells[r][1];
            }
        }
        releaseDataStore(saved, 1);
        freeChart(chart, 1);
        if (!done || std::fabs(where - 50.0) > 0.002) state.SkipWithError("the spectrum's peak is not at 50 Hz");
        state.counters["peak_hz"] = where;
        state.ResumeTiming();
    }
}
BENCHMARK(fftSpectrumOfAMillionRows)->Unit(benchmark::kMillisecond)->UseRealTime();

// scipy's lombscargle on the first `count` frequencies of ours: its time in
// seconds and its powers, read from the script's output.
bool runScipy(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& f, int count,
              double* seconds, std::vector<double>* powers) {
    char path[] = "/tmp/qavo-lomb-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return false;
    close(fd);
    // If the file cannot be reopened it stays empty, the script fails on its first element, and
    // the function returns false.
    if (FILE* out = std::fopen(path, "wb")) {
        // The layout is n, n x values, n y values, then count frequencies, 8 bytes each, so the
        // script can read it as one array of doubles and reinterpret only the first element as an
        // integer.
        const int64_t n = static_cast<int64_t>(x.size());
        std::fwrite(&n, sizeof n, 1, out);
        std::fwrite(x.data(), sizeof(double), x.size(), out);
        std::fwrite(y.data(), sizeof(double), y.size(), out);
        std::fwrite(f.data(), sizeof(double), static_cast<size_t>(count), out);
        std::fclose(out);
    }
    // The shell takes the script in single quotes, so the Python text may use only double quotes.
    // lombscargle expects angular frequencies, hence the factor 2 pi.
    const std::string command = std::string("/usr/bin/python3 -c '\n"
                                            "import sys, time, numpy as np\n"
                                            "from scipy.signal import lombscargle\n"
                                            "raw = np.fromfile(sys.argv[1], dtype=np.float64)\n"
                                            "n = int(raw[:1].view(np.int64)[0]); x = raw[1:1+n]; y = raw[1+n:1+2*n]\n"
                                            "f = raw[1+2*n:]\n"
                                            "t = time.perf_counter()\n"
                                            "p = lombscargle(x, y - y.mean(), 2 * np.pi * f)\n"
                                            "t = time.perf_counter() - t\n"
                                            "print(t); print(\" \".join(repr(float(v)) for v in p / y.var(ddof=1)))\n"
                                            "' ") +
                                path;
    FILE* pipe = popen(command.c_str(), "r");
    bool ok = pipe && std::fscanf(pipe, "%lf", seconds) == 1;
    powers->assign(static_cast<size_t>(count), 0.0);
    for (int i = 0; ok && i < count; ++i) ok = std::fscanf(pipe, "%lf", &(*powers)[static_cast<size_t>(i)]) == 1;
    // pclose stands first in the condition so that the process is reaped even after a failed read;
    // a nonzero exit also discards the answer.
    if (pipe) ok = pclose(pipe) == 0 && ok;
    // Removed only after pclose has waited for the script, which reads the file by its path.
    std::remove(path);
    return ok;
}

void periodogramBesideScipy(benchmark::State& state) {
    std::vector<double> x(kLombSamples), y(kLombSamples);
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> jitter(0, 1);
    std::normal_distribution<double> noise(0, 1);
    double t = 0;
    for (int32_t i = 0; i < kLombSamples; ++i) {
        t += 0.2 + jitter(rng); // uneven steps, mean 0.7
        x[i] = t;
        y[i] = 0.8 * std::sin(2 * std::numbers::pi * 0.31 * t) + noise(rng);
    }
    const double ofac = 4;
    for (auto _ : state) {
        state.PauseTiming();
        Chart* chart = makeChart(x, y);
        chart->kindFlags = chart->previousKindFlags = 0x8000 | 0x2000000;
        setLombOversampling(&chart->templateCurve, ofac);
        // The samples span about 70,000 s, so this is near 100000 / 140000 = 0.71, above the
        // signal's 0.31.
        chart->templateCurve.shapeValues[5] = kLombSamples / (2.0 * (x.back() - x.front())); // hifac 1
        ColumnTypeCounts counts{};
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const int16_t done = analysis::computeLombChart(chart, &counts);
        state.PauseTiming();
        const double oursMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const ChartDataStore& s = chart->dataStore;
        std::vector<double> f, ours;
        for (int32_t r = 1; r <= s.rows; ++r) {
            f.push_back(s.cells[r][1]);
            // Multiplying by n / 2 = 50,000 brings the chart's powers to the scale of scipy's
            // powers divided by the variance.
            ours.push_back(s.cells[r][2] * (kLombSamples / 2));
        }
        double scipySeconds = 0;
        std::vector<double> theirs;
        // scipy takes the frequencies about our peak (the signal's).
        const int count = std::min<int>(kScipyFrequencies, static_cast<int>(f.size()));
        const auto peak = std::max_element(ours.begin(), ours.end()) - ours.begin();
        // The window is centred on the peak and shifted to stay inside the list: with 2000 of
        // 200,000 frequencies, a peak at index 88,000 starts it at 87,000, one at 500 starts it at
        // 0.
        const auto first =
            std::clamp<std::ptrdiff_t>(peak - count / 2, 0, static_cast<std::ptrdiff_t>(f.size()) - count);
        // Both lists lose the same front part, so index i means the same frequency in f, ours and
        // theirs. The tail beyond count is left and not read.
        f.erase(f.begin(), f.begin() + first);
        ours.erase(ours.begin(), ours.begin() + first);
        // Read before freeChart, since s refers into the chart.
        const double frequencies = static_cast<double>(s.rows);
        freeChart(chart, 1);
        // Each early exit resumes the paused clock first, so pauses and resumes stay paired.
        if (!done) {
            state.ResumeTiming();
            state.SkipWithError("the periodogram failed");
            continue;
        }
        if (!runScipy(x, y, f, count, &scipySeconds, &theirs)) {
            state.ResumeTiming();
            state.SkipWithError("scipy's lombscargle did not answer");
            continue;
        }
        double largest = 0, diff = 0;
        for (int i = 0; i < count; ++i) largest = std::max(largest, theirs[static_cast<size_t>(i)]);
        // Differences are measured against the largest scipy power, not frequency by frequency, so
        // powers close to zero cannot inflate the result. With a largest power of 12,000, a
        // difference up to 120 passes.
        for (int i = 0; i < count; ++i)
            diff = std::max(diff, std::fabs(ours[static_cast<size_t>(i)] - theirs[static_cast<size_t>(i)]));
        state.counters["qavo_ms"] = oursMs;
        // For example, 0.5 s for 2000 of 200,000 frequencies is reported as 50,000 ms.
        state.counters["scipy_ms"] = scipySeconds * 1000 * frequencies / count;
        state.counters["frequencies"] = frequencies;
        state.counters["max_rel_diff"] = diff / largest;
        if (diff > 0.01 * largest) {
            state.ResumeTiming();
            state.SkipWithError("the periodogram differs from scipy's by more than 1 %");
            continue;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(periodogramBesideScipy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

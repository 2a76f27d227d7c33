// Nonlinear fits: NIST Gauss1 from its second start values as a typed
// formula, and three Gaussian peaks on an offset over 100,000 points, with
// the analytic model and as a formula, each beside scipy's least_squares on
// the same problem (tests/fixtures/analysis/nonlinear_yardstick.py, best of
// 3): its time as scipy_s and our ratio to it. Each run checks its answer:
// Gauss1 to 6 digits of the certified values, the peaks within 1e-6 of
// scipy's parameters. The typed formula a*EXP(-b*x)+c over 1e4, 1e5 and 1e6
// points runs in rounds alternating with scipy's curve_fit
// (tests/fixtures/analysis/exponential_yardstick.py): the median, smallest
// and largest ratio of the processor times and the load; every round checks
// that both found the same parameters within 1e-6.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/nonlinearfit.h"
#include "table/formulacode.h"

namespace {

using namespace analysis;

// Entry j - 1 belongs to the fit's parameter j, in the order of the formula's letters a to h; the
// start values below use the same order.
constexpr double kGauss1Certified[] = {9.8778210871E+01, 1.0497276517E-02, 1.0048990633E+02, 6.7481111276E+01,
                                       2.3129773360E+01, 7.1994503004E+01, 1.7899805021E+02, 1.8389389025E+01};
constexpr double kGauss1Start[] = {94.0, 0.0105, 99.0, 63.0, 25.0, 71.0, 180.0, 20.0};
// The offset first, then three values for each peak k from index 1 + 3k: height, centre and width.
// Peak 1, for instance, is 6.0, 5.0, 0.9. This is also the order of a to j in the typed formula,
// so one parameter list serves both models.
constexpr double kPeaks[] = {0.5, 4.0, 2.0, 0.6, 6.0, 5.0, 0.9, 3.0, 8.0, 0.7};
constexpr double kPeakStart[] = {0.45, 3.6, 2.1, 0.7, 5.5, 5.1, 1.0, 3.3, 7.9, 0.8};
const char* const kGauss1Path = QAVO_SOURCE_DIR "/tests/fixtures/nist-strd/Gauss1.dat";

// scipy's time (s) and parameters for the yardstick's arguments; time 0
// when python3 or scipy is missing.
struct Yardstick {
    double seconds = 0;
    // The dummy at index 0 puts parameter j at params[j], as in the fit's own arrays. A size of 1
    // means that no parameters came back.
    std::vector<double> params{0.0};
};

// Runs the script through the shell and waits for it. Its first output line must read "seconds
// <number>", its second holds the parameters separated by blanks.
Yardstick runYardstick(const std::string& arguments) {
    const std::string command =
        "/usr/bin/python3 " QAVO_SOURCE_DIR "/tests/fixtures/analysis/nonlinear_yardstick.py " + arguments;
    Yardstick y;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return y;
    char line[4096];
    if (std::fgets(line, sizeof line, pipe)) std::sscanf(line, "seconds %lf", &y.seconds);
    if (std::fgets(line, sizeof line, pipe)) {
        std::istringstream in(line);
        for (double v; in >> v;) y.params.push_back(v);
    }
    // pclose gives the script's exit status, so a missing interpreter or a failed script sets the
    // time back to 0 even if a time was printed; reportRatio then leaves out the ratio.
    if (pclose(pipe) != 0) y.seconds = 0;
    return y;
}

// Moves n zero-based start values into the settings' arrays, which count from 1. Each step is a
// tenth of its start value (94.0 gives 9.4), so a start value of 0 would give a step of 0.
FitSettings settingsOf(const double* start, int n) {
    FitSettings s;
    s.maxIterations = 10000;
    s.tolerance = 1e-12;
    s.paramCount = static_cast<int16_t>(n);
    for (int j = 1; j <= n; ++j) {
        s.startParams[j] = start[j - 1];
        s.paramSteps[j] = start[j - 1] / 10;
    }
    return s;
}

void reportRatio(benchmark::State& state, const char* name, double ours, const Yardstick& scipy) {
    state.counters["qavo_s"] = ours;
    state.counters["scipy_s"] = scipy.seconds;
    if (scipy.seconds > 0) state.counters["ratio"] = ours / scipy.seconds;
    std::printf("%s: %.4f s, scipy %.4f s, ratio %.2f\n", name, ours, scipy.seconds,
                scipy.seconds > 0 ? ours / scipy.seconds : 0.0);
}

// Compiling the formula and reading the data stay outside the measured span. Each iteration
// overwrites the time and the result, so those reported are the last one's.
void gauss1FromSecondStart(benchmark::State& state) {
    std::ifstream in(kGauss1Path);
    // The zeros fill index 0: the fit's points count from 1, which is why the point count below is
    // the size less one.
    std::vector<double> x{0.0}, y{0.0};
    int lineNo = 0;
    for (std::string l; std::getline(in, l);) {
        if (++lineNo < 61) continue;
        std::istringstream ls(l);
        double yv, xv;
        // The file gives y before x.
        if (ls >> yv >> xv) {
            y.push_back(yv);
            x.push_back(xv);
        }
    }
    FormulaCodeHolder model;
    int16_t error = 0;
    compileFormula("a*EXP(-b*x)+c*EXP(-((x-d)^2)/e^2)+f*EXP(-((x-g)^2)/h^2)", &model.code, &error, 1);
    const FitPoints points{x.data(), y.data(), nullptr, static_cast<int32_t>(x.size()) - 1};
    FitRunResult result;
    double seconds = 0;
    for (auto _ : state) {
        // Set anew in each iteration because runFitPasses takes the options by address.
        uint32_t options = nonlinearfit::modelFromText | nonlinearfit::repeatFit;
        const auto start = std::chrono::steady_clock::now();
        runFitPasses({&model.code, 0}, &model.code, points, settingsOf(kGauss1Start, 8), &options, nullptr, &result);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // The number of digits that agree, for the worst parameter: a relative error of 1e-7 counts as
    // 7. Starting at 15 caps it, so an exact match, whose logarithm is infinite, still gives 15.
    double worst = 15;
    for (int j = 1; j <= 8; ++j)
        worst = std::fmin(worst, -std::log10(std::fabs(result.params[j] - kGauss1Certified[j - 1]) /
                                             std::fabs(kGauss1Certified[j - 1])));
    state.counters["lre"] = worst;
    reportRatio(state, "Gauss1", seconds, runYardstick(std::string("gauss1 ") + kGauss1Path));
    if (!(worst >= 6)) state.SkipWithError("Gauss1 missed the certified values");
}

void threePeaksOnHundredThousand(benchmark::State& state) {
    const bool analytic = state.range(0) == 1;
    const int n = 100000;
    std::vector<double> x(n + 1), y(n + 1);
    for (int i = 0; i < n; ++i) {
        // Divided by n - 1 so that x runs from 0 to 10 with both ends included.
        const double xi = 10.0 * i / (n - 1);
        double v = kPeaks[0];
        for (int k = 0; k < 3; ++k)
            v += kPeaks[1 + 3 * k] * std::exp(-std::pow((xi - kPeaks[2 + 3 * k]) / kPeaks[3 + 3 * k], 2));
        x[i + 1] = xi;
        // A fixed sine ripple stands in for noise, so every run fits the same data. The script
        // receives only n, so comparing parameters to 1e-6 relies on it using these same points.
        y[i + 1] = v + 0.05 * std::sin(i * 12.9898 + 78.233);
    }
    FormulaCodeHolder model;
    int16_t error = 0;
    compileFormula("a+b*EXP(-((x-c)/d)^2)+e*EXP(-((x-f)/g)^2)+h*EXP(-((x-i)/j)^2)", &model.code, &error, 1);
    const FitPoints points{x.data(), y.data(), nullptr, n};
    double fitted[11] = {}, errors[11] = {}, merit = 0, seconds = 0;
    for (auto _ : state) {
        int32_t iterations = 0;
        FitStatus status;
        const auto start = std::chrono::steady_clock::now();
        // The two cases differ only in how the model is named, by formula number or by compiled
        // code; points, start values and settings are the same.
        FitModel m;
        if (analytic)
            m.formulaNo = 3;
        else
            m.code = &model.code;
        marqFit(m, points, settingsOf(kPeakStart, 10), nullptr, fitted, errors, &merit, &iterations, &status);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const Yardstick scipy = runYardstick("peaks " + std::to_string(n));
    reportRatio(state, analytic ? "three peaks, analytic" : "three peaks, formula", seconds, scipy);
    double worst = 0;
    // Ten parameters and the dummy make 11 entries. With fewer, nothing is compared, the
    // difference stays 0 and the run reports its own time without an error.
    for (int j = 1; j <= 10 && scipy.params.size() > 10; ++j)
        worst = std::fmax(worst, std::fabs(fitted[j] - scipy.params[j]) / std::fabs(scipy.params[j]));
    state.counters["max_rel_diff"] = worst;
    if (scipy.params.size() > 10 && !(worst <= 1e-6)) state.SkipWithError("the peaks differ from scipy's");
}

// Processor time of the calling thread alone, so waiting for a busy machine does not count.
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// curve_fit's wall and processor time and its parameters for n points.
struct CurveFit {
    double wall = 0, cpu = 0;
    double params[4] = {};
    bool ok = false;
};

CurveFit runCurveFit(int n) {
    const std::string command =
        "/usr/bin/python3 " QAVO_SOURCE_DIR "/tests/fixtures/analysis/exponential_yardstick.py " + std::to_string(n);
    CurveFit c;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return c;
    char line[4096];
    const bool timed =
        std::fgets(line, sizeof line, pipe) && std::sscanf(line, "seconds %lf %lf", &c.wall, &c.cpu) == 2;
    const bool fitted = std::fgets(line, sizeof line, pipe) &&
                        std::sscanf(line, "%lf %lf %lf", &c.params[1], &c.params[2], &c.params[3]) == 3;
    // pclose stands first so that the pipe is closed and the script waited for even when its
    // output could not be read.
    c.ok = pclose(pipe) == 0 && timed && fitted;
    return c;
}

// Each round times our fit and then runs curve_fit, so both sides of a ratio meet much the same
// load. The library's own time for this benchmark includes the Python process; the counters hold
// the figures to compare.
void exponentialFormula(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<double> x(n + 1), y(n + 1);
    for (int i = 0; i < n; ++i) {
        x[i + 1] = 10.0 * i / (n - 1);
        y[i + 1] = 3.0 * std::exp(-0.7 * x[i + 1]) + 0.5 + 0.05 * std::sin(i * 12.9898 + 78.233);
    }
    FormulaCodeHolder model;
    int16_t error = 0;
    compileFormula("a*EXP(-b*x)+c", &model.code, &error, 1);
    const FitPoints points{x.data(), y.data(), nullptr, n};
    constexpr double kStart[] = {2.0, 0.4, 0.1};
    std::vector<double> ratios, ours, theirs;
    double worst = 0;
    for (auto _ : state) {
        double fitted[11] = {}, errors[11] = {}, merit = 0;
        int32_t iterations = 0;
        FitStatus status;
        const double start = threadSeconds();
        marqFit({&model.code, 0}, points, settingsOf(kStart, 3), nullptr, fitted, errors, &merit, &iterations, &status);
        const double seconds = threadSeconds() - start;
        const CurveFit scipy = runCurveFit(n);
        if (!scipy.ok) {
            state.SkipWithError("no scipy");
            // Leaving here also keeps the statistics below from running on empty vectors.
            return;
        }
        for (int j = 1; j <= 3; ++j)
            worst = std::fmax(worst, std::fabs(fitted[j] - scipy.params[j]) / std::fabs(scipy.params[j]));
        ours.push_back(seconds);
        theirs.push_back(scipy.cpu);
        ratios.push_back(seconds / scipy.cpu);
    }
    // Sorts its own copy, so the rounds keep their order. Five rounds give the third smallest
    // value; an even count would give the upper of the middle two.
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    double load[1] = {0};
    // Only the one-minute average is asked for; if it cannot be had, the load stays 0.
    getloadavg(load, 1);
    state.counters["qavo_s"] = median(ours);
    state.counters["scipy_s"] = median(theirs);
    state.counters["ratio"] = median(ratios);
    state.counters["max_rel_diff"] = worst;
    state.counters["load"] = load[0];
    std::printf("a*EXP(-b*x)+c, %d points: %.4f s, curve_fit %.4f s (processor), ratio %.2f (%.2f-%.2f), load %.1f\n",
                n, median(ours), median(theirs), median(ratios), *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()), load[0]);
    if (!(worst <= 1e-6)) state.SkipWithError("the parameters differ from curve_fit's");
}

} // namespace

// The fixed count gives five rounds for the median at every size, instead of a number the library
// picks from the run time.
BENCHMARK(exponentialFormula)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(gauss1FromSecondStart)->Unit(benchmark::kMillisecond)->Iterations(3);
// The analytic model (1) runs before the typed formula (0), with one fit each.
BENCHMARK(threePeaksOnHundredThousand)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

#include "analysis/fft.h"

#include <gtest/gtest.h>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "tests/support/allocfail.h"

using namespace analysis;

namespace {

constexpr long double kPi = 3.141592653589793238462643383279502884L;

// Direct DFT in extended precision: the independent reference.
std::vector<double> directDft(const std::vector<double>& data, int n, int sign) {
    std::vector<double> out(2 * n + 1, 0.0);
    std::vector<long double> cosTable(n), sinTable(n);
    for (int j = 0; j < n; ++j) {
        cosTable[j] = std::cos(2 * kPi * j / n);
        sinTable[j] = sign * std::sin(2 * kPi * j / n);
    }
    for (int k = 0; k < n; ++k) {
        long double re = 0, im = 0;
        for (int j = 0; j < n; ++j) {
            int index = static_cast<int>((static_cast<long long>(j) * k) % n);
            long double c = cosTable[index], s = sinTable[index];
            re += data[2 * j + 1] * c - data[2 * j + 2] * s;
            im += data[2 * j + 1] * s + data[2 * j + 2] * c;
        }
        out[2 * k + 1] = static_cast<double>(re);
        out[2 * k + 2] = static_cast<double>(im);
    }
    return out;
}

std::vector<double> randomComplex(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> dist(-1, 1);
    std::vector<double> v(2 * n + 1, 0.0);
    for (int i = 1; i <= 2 * n; ++i) v[i] = dist(rng);
    return v;
}

// Largest error relative to the largest magnitude of the reference.
double relativeError(const std::vector<double>& got, const std::vector<double>& want) {
    double err = 0, scale = 0;
    for (size_t i = 1; i < want.size(); ++i) {
        err = std::fmax(err, std::fabs(got[i] - want[i]));
        scale = std::fmax(scale, std::fabs(want[i]));
    }
    return err / scale;
}

} // namespace

TEST(ComplexFft, MatchesTheDirectTransformForSizesOneTo4096) {
    for (int n = 1; n <= 4096; n *= 2) {
        for (int forward : {1, 0}) {
            std::vector<double> data = randomComplex(n, 100 + n);
            std::vector<double> want = directDft(data, n, forward ? 1 : -1);
            ASSERT_EQ(complexFft(data.data(), n, forward), 1);
            EXPECT_LE(relativeError(data, want), 1e-12) << "n " << n << " forward " << forward;
        }
    }
}

// Large transforms reorder and combine their values in cache-sized pieces;
// sizes from 2^15 to 2^18 take every path of that (one to three rows of
// stages above the piece, radix 4 and a last radix 2), checked against the
// direct sum at a spread of frequencies.
TEST(ComplexFft, MatchesTheDirectTransformAtSampledFrequenciesOfLargeSizes) {
    for (int n = 1 << 15; n <= (1 << 18); n *= 2) {
        std::vector<long double> cosTable(n), sinTable(n);
        for (int j = 0; j < n; ++j) {
            cosTable[j] = std::cos(2 * kPi * j / n);
            sinTable[j] = std::sin(2 * kPi * j / n);
        }
        std::mt19937 rng(n);
        std::vector<int> frequencies = {0, 1, 2, 3, n / 4 + 1, n / 2, n / 2 + 1, n - 1};
        for (int i = 0; i < 12; ++i) frequencies.push_back(static_cast<int>(rng() % n));
        for (int forward : {1, 0}) {
            const std::vector<double> data = randomComplex(n, 200 + n);
            std::vector<double> got = data;
            ASSERT_EQ(complexFft(got.data(), n, forward), 1);
            double scale = 0;
            for (size_t i = 1; i < got.size(); ++i) scale = std::fmax(scale, std::fabs(got[i]));
            double err = 0;
            for (int k : frequencies) {
                long double re = 0, im = 0;
                for (int j = 0; j < n; ++j) {
                    int index = static_cast<int>((static_cast<long long>(j) * k) % n);
                    long double c = cosTable[index], s = forward ? sinTable[index] : -sinTable[index];
                    re += data[2 * j + 1] * c - data[2 * j + 2] * s;
                    im += data[2 * j + 1] * s + data[2 * j + 2] * c;
                }
                err = std::fmax(err, std::fabs(got[2 * k + 1] - static_cast<double>(re)));
                err = std::fmax(err, std::fabs(got[2 * k + 2] - static_cast<double>(im)));
            }
            EXPECT_LE(err / scale, 1e-14) << "n " << n << " forward " << forward;
        }
    }
}

TEST(ComplexFft, KnownTransforms) {
    const int n = 16;
    // A unit impulse at the start gives all ones.
    std::vector<double> impulse(2 * n + 1, 0.0);
    impulse[1] = 1.0;
    complexFft(impulse.data(), n, 1);
    for (int k = 0; k < n; ++k) {
        EXPECT_DOUBLE_EQ(impulse[2 * k + 1], 1.0);
        EXPECT_DOUBLE_EQ(impulse[2 * k + 2], 0.0);
    }
    // exp(2πi·3j/n) with the sign −1 gives n at value 3 and nothing elsewhere.
    std::vector<double> wave(2 * n + 1, 0.0);
    for (int j = 0; j < n; ++j) {
        wave[2 * j + 1] = std::cos(2 * M_PI * 3 * j / n);
        wave[2 * j + 2] = std::sin(2 * M_PI * 3 * j / n);
    }
    complexFft(wave.data(), n, 0);
    for (int k = 0; k < n; ++k) {
        EXPECT_NEAR(wave[2 * k + 1], k == 3 ? n : 0.0, 1e-13);
        EXPECT_NEAR(wave[2 * k + 2], 0.0, 1e-13);
    }
    // Count 1 leaves the data unchanged.
    std::vector<double> one{0, 2.5, -1.5};
    complexFft(one.data(), 1, 1);
    EXPECT_EQ(one[1], 2.5);
    EXPECT_EQ(one[2], -1.5);
}

TEST(ComplexFft, RoundTripUpTo2To20) {
    for (int n = 2; n <= (1 << 20); n *= 8) {
        std::vector<double> data = randomComplex(n, n), orig = data;
        complexFft(data.data(), n, 1);
        complexFft(data.data(), n, 0);
        for (size_t i = 1; i < data.size(); ++i) data[i] /= n;
        EXPECT_LE(relativeError(data, orig), 1e-13) << n;
    }
    const int big = 1 << 20;
    std::vector<double> data = randomComplex(big, 5), orig = data;
    complexFft(data.data(), big, 1);
    complexFft(data.data(), big, 0);
    for (size_t i = 1; i < data.size(); ++i) data[i] /= big;
    EXPECT_LE(relativeError(data, orig), 1e-13);
}

TEST(RealFft, PackedHalfSpectrumMatchesTheComplexTransform) {
    for (int count = 1; count <= 2048; count *= 2) {
        std::mt19937 rng(count);
        std::uniform_real_distribution<double> dist(-1, 1);
        int samples = 2 * count;
        std::vector<double> real(samples + 1, 0.0), asComplex(2 * samples + 1, 0.0);
        for (int j = 1; j <= samples; ++j) asComplex[2 * j - 1] = real[j] = dist(rng);
        std::vector<double> want = directDft(asComplex, samples, 1);
        ASSERT_EQ(realFft(real.data(), count, 1), 1);
        double scale = 0, err = 0;
        for (double v : want) scale = std::fmax(scale, std::fabs(v));
        err = std::fmax(err, std::fabs(real[1] - want[1]));
        err = std::fmax(err, std::fabs(real[2] - want[2 * count + 1]));
        for (int k = 1; k < count; ++k) {
            err = std::fmax(err, std::fabs(real[2 * k + 1] - want[2 * k + 1]));
            err = std::fmax(err, std::fabs(real[2 * k + 2] - want[2 * k + 2]));
        }
        EXPECT_LE(err / scale, 1e-12) << count;
    }
}

TEST(RealFft, RoundTripUpTo2To20Samples) {
    for (int count = 1; count <= (1 << 19); count *= 8) {
        std::mt19937 rng(count);
        std::uniform_real_distribution<double> dist(-1, 1);
        std::vector<double> data(2 * count + 1, 0.0);
        for (int j = 1; j <= 2 * count; ++j) data[j] = dist(rng);
        std::vector<double> orig = data;
        realFft(data.data(), count, 1);
        realFft(data.data(), count, 0);
        for (size_t i = 1; i < data.size(); ++i) data[i] /= count;
        EXPECT_LE(relativeError(data, orig), 1e-13) << count;
    }
}

namespace {

// Runs call in a new thread, whose table of twiddle factors starts empty,
// with the failAt-th allocation from now refused by the allocator's hold;
// true when that allocation was asked for.
template <typename Call>
bool runWithoutMemory(int failAt, Call call) {
    bool failed = false;
    std::thread worker([&] {
        failAllocation(failAt);
        call();
        failed = allocationFailed();
        failAllocation(0);
    });
    worker.join();
    return failed;
}

} // namespace

// The transforms never fail: a thread whose table of twiddle factors cannot
// be allocated still gets the transform, each factor computed on its own.
TEST(Fft, TransformsWithoutMemoryForTheTwiddleTable) {
    const int n = 1024;
    std::vector<double> data = randomComplex(n, 77);
    std::vector<double> forward = data, inverse = data;
    EXPECT_TRUE(runWithoutMemory(1, [&] { complexFft(forward.data(), n, 1); }));
    EXPECT_TRUE(runWithoutMemory(1, [&] { complexFft(inverse.data(), n, 0); }));
    EXPECT_LE(relativeError(forward, directDft(data, n, 1)), 1e-13);
    EXPECT_LE(relativeError(inverse, directDft(data, n, -1)), 1e-13);
    // The forward real transform asks for the table of its complex transform,
    // then for the larger one of the separation of the two halves; either may
    // fail. The inverse asks for the larger one only, which serves both.
    std::vector<double> real = randomComplex(n / 2, 78), packed = real;
    ASSERT_EQ(realFft(packed.data(), n / 2, 1), 1); // with the tables, as reference
    for (int failAt : {1, 2}) {
        std::vector<double> spectrum = real;
        EXPECT_TRUE(runWithoutMemory(failAt, [&] { realFft(spectrum.data(), n / 2, 1); }));
        EXPECT_LE(relativeError(spectrum, packed), 1e-14) << failAt;
    }
    std::vector<double> back = packed;
    EXPECT_TRUE(runWithoutMemory(1, [&] { realFft(back.data(), n / 2, 0); }));
    for (size_t i = 1; i < back.size(); ++i) back[i] /= n / 2;
    EXPECT_LE(relativeError(back, real), 1e-13);
}

// Minimal standard generator with a Bays-Durham shuffle, and the polar method.
#include "framework/base/random.h"

#include <cmath>

namespace {

constexpr int32_t kModulus = 2147483647;
constexpr int kTableSize = 32;
constexpr double kLargestResult = 1.0 - 1.2e-12;

// Global: one random sequence for the process, reproducible from its seed; the
// shuffle table, the last value and the spare normal deviate belong to it.
int32_t shuffleTable[kTableSize];
int32_t lastValue = 0;
bool haveCachedGauss = false;
double cachedGauss = 0;

// One step of seed = 16807 x seed mod (2^31 - 1), by Schrage's method.
void stepSeed(int32_t* seed) {
    int32_t k = *seed / 127773;
    *seed = 16807 * (*seed - k * 127773) - 2836 * k;
    if (*seed < 0) *seed += kModulus;
}

void seedTable(int32_t* seed) {
    *seed = *seed < 0 && *seed != INT32_MIN ? -*seed : 1;
    for (int j = kTableSize + 7; j >= 0; --j) {
        stepSeed(seed);
        if (j < kTableSize) shuffleTable[j] = *seed;
    }
    lastValue = shuffleTable[0];
}

} // namespace

double randomUniform(int32_t* seed) {
    if (*seed <= 0 || lastValue == 0) seedTable(seed);
    stepSeed(seed);
    int j = lastValue / 67108864;
    lastValue = shuffleTable[j];
    shuffleTable[j] = *seed;
    double r = static_cast<double>(lastValue) / kModulus;
    return r > kLargestResult ? kLargestResult : r;
}

double randomGauss(int32_t* seed) {
    if (haveCachedGauss) {
        haveCachedGauss = false;
        return cachedGauss;
    }
    double p, q, r;
    do {
        p = 2.0 * randomUniform(seed) - 1.0;
        q = 2.0 * randomUniform(seed) - 1.0;
        r = p * p + q * q;
    } while (r >= 1.0 || r == 0.0);
    double f = std::sqrt(-2.0 * std::log(r) / r);
    cachedGauss = p * f;
    haveCachedGauss = true;
    return q * f;
}

// Radix-2 decimation-in-time FFT with exact twiddle factors, and the real
// transform built on it by packing two samples into one complex value.
//
// The twiddle factors are taken from a table of correctly rounded sines and
// cosines rather than from a running trigonometric recurrence, whose rounding
// grows with the span of a stage: with the table a forward and inverse
// transform of 2^20 values returns the data to about 1e-15. The table is kept
// per thread and grows to the largest size asked for. The transforms cannot
// fail: when the table cannot grow for lack of memory, they compute each
// factor where it is needed, with the same accuracy and more time.
#include "analysis/fft.h"

#include <cmath>
#include <complex>
#include <new>
#include <utility>
#include <vector>

#include "framework/base/memory.h"

namespace analysis {

namespace {

using Complex = std::complex<double>;

constexpr double kTwoPi = 6.283185307179586476925286766559;

// Twiddle factors by stage: entry h + k is exp(2πi·k/(2h)) for k < h, for the
// half-spans h = 1, 2, 4, ... up to half the largest size asked for, so that
// every stage reads its factors in order. The entries do not depend on the
// transform size; the table only grows.
struct TwiddleTable {
    int size = 0; // covers transforms of up to `size` values
    std::vector<Complex> w;
};

// Fills exp(2πi·k/size), k < size/2, by octant symmetry: each entry is a
// correctly rounded sine and cosine.
void fillFinestLevel(Complex* out, int size) {
    if (size < 8) {
        for (int k = 0; k < size / 2; ++k) out[k] = Complex(std::cos(kTwoPi * k / size), std::sin(kTwoPi * k / size));
        return;
    }
    int q = size / 4;
    for (int k = 0; k <= size / 8; ++k) {
        double c = std::cos(kTwoPi * k / size);
        double s = std::sin(kTwoPi * k / size);
        out[k] = Complex(c, s);
        out[q - k] = Complex(s, c);
        out[q + k] = Complex(-s, c);
        if (k > 0) out[2 * q - k] = Complex(-c, s);
    }
}

// The calling thread's table, grown to cover `size`; null when it cannot
// grow (the old table stays as it was).
const TwiddleTable* twiddles(int size) noexcept {
    thread_local TwiddleTable table;
    if (table.size >= size) return &table;
    if (!mayAllocate(static_cast<int64_t>(size) * static_cast<int64_t>(sizeof(Complex)))) return nullptr;
    try {
        std::vector<Complex> w(size, Complex(1.0, 0.0));
        if (size >= 2) {
            Complex* finest = w.data() + size / 2;
            fillFinestLevel(finest, size);
            for (int h = size / 4; h >= 1; h /= 2)
                for (int k = 0; k < h; ++k) w[h + k] = finest[k * (size / 2 / h)];
        }
        table.w.swap(w);
        table.size = size;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return &table;
}

// exp(2πi·k/(2·half)), computed on its own.
Complex directTwiddle(int k, int half) {
    double angle = kTwoPi * k / (2.0 * half);
    return Complex(std::cos(angle), std::sin(angle));
}

void bitReverse(Complex* z, int n) {
    for (int i = 0, j = 0; i < n; ++i) {
        if (j > i) std::swap(z[i], z[j]);
        int bit = n >> 1;
        while (bit >= 1 && (j & bit)) {
            j ^= bit;
            bit >>= 1;
        }
        j |= bit;
    }
}

inline Complex multiply(Complex a, Complex w) {
    // Written out: std::complex multiplication checks for NaN.
    return Complex(a.real() * w.real() - a.imag() * w.imag(), a.real() * w.imag() + a.imag() * w.real());
}

inline Complex twiddle(const Complex* w, bool forward) { return forward ? *w : std::conj(*w); }

// One radix-2 stage of half-span `half` on z[0..n−1].
void runRadix2Stage(Complex* z, int n, int half, const TwiddleTable& t, bool forward) {
    const Complex* w = t.w.data() + half;
    for (int start = 0; start < n; start += 2 * half) {
        Complex* a = z + start;
        Complex* b = a + half;
        for (int k = 0; k < half; ++k) {
            Complex p = multiply(b[k], twiddle(w + k, forward));
            b[k] = a[k] - p;
            a[k] += p;
        }
    }
}

// The two radix-2 stages of half-spans `half` and 2·half in one pass over the
// data (a radix-4 step), which halves the traffic through memory.
void runFusedStages(Complex* z, int n, int half, const TwiddleTable& t, bool forward) {
    const Complex* wa = t.w.data() + half;
    const Complex* wb = t.w.data() + 2 * half;
    for (int start = 0; start < n; start += 4 * half) {
        Complex* a = z + start;
        Complex* b = a + half;
        Complex* c = b + half;
        Complex* d = c + half;
        for (int k = 0; k < half; ++k) {
            Complex w1 = twiddle(wa + k, forward);
            Complex w2 = twiddle(wb + k, forward);
            // exp(±2πi·(k + half)/(4·half)) = w2 · (±i)
            Complex w3 = forward ? Complex(-w2.imag(), w2.real()) : Complex(w2.imag(), -w2.real());
            Complex pb = multiply(b[k], w1);
            Complex pd = multiply(d[k], w1);
            Complex a1 = a[k] + pb, b1 = a[k] - pb;
            Complex c1 = c[k] + pd, d1 = c[k] - pd;
            Complex pc = multiply(c1, w2);
            Complex pd2 = multiply(d1, w3);
            a[k] = a1 + pc;
            c[k] = a1 - pc;
            b[k] = b1 + pd2;
            d[k] = b1 - pd2;
        }
    }
}

// Butterflies of the stages with half-span from `firstHalf` up to `lastHalf`
// (powers of two) on z[0..n−1].
void runStages(Complex* z, int n, int firstHalf, int lastHalf, const TwiddleTable& t, bool forward) {
    int half = firstHalf;
    for (; 2 * half <= lastHalf; half *= 4) runFusedStages(z, n, half, t, forward);
    if (half <= lastHalf) runRadix2Stage(z, n, half, t, forward);
}

// All radix-2 stages with each factor computed where it is needed: one sine
// and cosine per factor, n − 1 in all, each stage walked factor by factor.
void transformWithoutTable(Complex* z, int n, bool forward) {
    for (int half = 1; half < n; half *= 2)
        for (int k = 0; k < half; ++k) {
            Complex w = directTwiddle(k, half);
            if (!forward) w = std::conj(w);
            for (int start = 0; start < n; start += 2 * half) {
                Complex* a = z + start;
                Complex p = multiply(a[half + k], w);
                a[half + k] = a[k] - p;
                a[k] += p;
            }
        }
}

void transform(Complex* z, int n, bool forward) {
    if (n < 2) return;
    bitReverse(z, n);
    const TwiddleTable* table = twiddles(n);
    if (!table) {
        transformWithoutTable(z, n, forward);
        return;
    }
    const TwiddleTable& t = *table;
    // The small stages run block by block while a block stays in cache.
    constexpr int block = 1 << 14;
    if (n > block) {
        for (int start = 0; start < n; start += block) runStages(z + start, block, 1, block / 2, t, forward);
        runStages(z, n, block, n / 2, t, forward);
    } else {
        runStages(z, n, 1, n / 2, t, forward);
    }
}

} // namespace

int complexFft(double* data, int count, int forward) {
    static_assert(sizeof(Complex) == 2 * sizeof(double));
    transform(reinterpret_cast<Complex*>(data + 1), count, forward != 0);
    return 1;
}

int realFft(double* data, int count, int forward) {
    if (count < 1) return 1;
    const double c1 = 0.5;
    const double c2 = forward ? -0.5 : 0.5;
    if (forward) complexFft(data, count, 1);
    // exp(±iπ·(i − 1)/count) for the separation of the two interleaved
    // transforms: the stage of half-span count of a table for 2·count values.
    const TwiddleTable* t = twiddles(2 * count);
    const Complex* level = t ? t->w.data() + count : nullptr;
    int n = 2 * count;
    for (int i = 2; i <= count / 2; ++i) {
        Complex w = level ? level[i - 1] : directTwiddle(i - 1, count);
        double wr = w.real();
        double wi = forward ? w.imag() : -w.imag();
        int i1 = 2 * i - 1, i2 = i1 + 1, i3 = n + 3 - i2, i4 = i3 + 1;
        double h1r = c1 * (data[i1] + data[i3]);
        double h1i = c1 * (data[i2] - data[i4]);
        double h2r = -c2 * (data[i2] + data[i4]);
        double h2i = c2 * (data[i1] - data[i3]);
        data[i1] = h1r + wr * h2r - wi * h2i;
        data[i2] = h1i + wr * h2i + wi * h2r;
        data[i3] = h1r - wr * h2r + wi * h2i;
        data[i4] = -h1i + wr * h2i + wi * h2r;
    }
    if (forward) {
        double h1r = data[1];
        data[1] = h1r + data[2];
        data[2] = h1r - data[2];
    } else {
        double h1r = data[1];
        data[1] = c1 * (h1r + data[2]);
        data[2] = c1 * (h1r - data[2]);
        complexFft(data, count, 0);
    }
    return 1;
}

} // namespace analysis

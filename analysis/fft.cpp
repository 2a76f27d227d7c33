// Radix-2 decimation-in-time FFT with exact twiddle factors, and the real
// transform built on it by packing two samples into one complex value.
//
// The twiddle factors are taken from a table of exp(2πi·k/N) computed directly
// (by octant symmetry, so every entry is correctly rounded sin and cos) rather
// than by a running trigonometric recurrence, whose rounding grows with the
// span of a stage: with the table a forward and inverse transform of 2^20
// values returns the data to about 1e-15. The table of the last size is kept
// per thread.
#include "analysis/fft.h"

#include <cmath>
#include <complex>
#include <utility>
#include <vector>

namespace analysis {

namespace {

using Complex = std::complex<double>;

constexpr double twoPi = 6.283185307179586476925286766559;

// exp(2πi·k/size) for k = 0..size−1 (size a power of two, at least 1).
struct TwiddleTable {
    int size = 0;
    std::vector<Complex> w;
};

void fillTwiddles(TwiddleTable& t, int size) {
    t.size = size;
    t.w.assign(size, Complex(1.0, 0.0));
    if (size < 8) {
        for (int k = 0; k < size; ++k)
            t.w[k] = Complex(std::cos(twoPi * k / size), std::sin(twoPi * k / size));
        return;
    }
    int eighth = size / 8;
    for (int k = 0; k <= eighth; ++k) {
        double c = std::cos(twoPi * k / size);
        double s = std::sin(twoPi * k / size);
        int q = size / 4;
        t.w[k] = Complex(c, s);
        t.w[q - k] = Complex(s, c);
        t.w[q + k] = Complex(-s, c);
        t.w[2 * q - k] = Complex(-c, s);
        if (k > 0) t.w[2 * q + k] = Complex(-c, -s);
        t.w[3 * q - k] = Complex(-s, -c);
        t.w[3 * q + k] = Complex(s, -c);
        if (k > 0) t.w[size - k] = Complex(c, -s);
    }
}

// The table for at least `size` entries of exp(2πi·k/size); callers stride it.
const TwiddleTable& twiddles(int size) {
    thread_local TwiddleTable table;
    if (table.size < size || table.size % size != 0) fillTwiddles(table, size);
    return table;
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
    return Complex(a.real() * w.real() - a.imag() * w.imag(),
                   a.real() * w.imag() + a.imag() * w.real());
}

inline Complex twiddle(const TwiddleTable& t, int index, bool forward) {
    Complex w = t.w[index];
    return forward ? w : std::conj(w);
}

// One radix-2 stage of half-span `half` on z[0..n−1].
void runRadix2Stage(Complex* z, int n, int half, const TwiddleTable& t, bool forward) {
    int stride = t.size / (2 * half);
    for (int start = 0; start < n; start += 2 * half) {
        Complex* a = z + start;
        Complex* b = a + half;
        for (int k = 0; k < half; ++k) {
            Complex p = multiply(b[k], twiddle(t, k * stride, forward));
            b[k] = a[k] - p;
            a[k] += p;
        }
    }
}

// The two radix-2 stages of half-spans `half` and 2·half in one pass over the
// data (a radix-4 step), which halves the traffic through memory.
void runFusedStages(Complex* z, int n, int half, const TwiddleTable& t, bool forward) {
    int stride1 = t.size / (2 * half);
    int stride2 = stride1 / 2;
    for (int start = 0; start < n; start += 4 * half) {
        Complex* a = z + start;
        Complex* b = a + half;
        Complex* c = b + half;
        Complex* d = c + half;
        for (int k = 0; k < half; ++k) {
            Complex w1 = twiddle(t, k * stride1, forward);
            Complex w2 = twiddle(t, k * stride2, forward);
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
void runStages(Complex* z, int n, int firstHalf, int lastHalf, const TwiddleTable& t,
               bool forward) {
    int half = firstHalf;
    for (; 2 * half <= lastHalf; half *= 4) runFusedStages(z, n, half, t, forward);
    if (half <= lastHalf) runRadix2Stage(z, n, half, t, forward);
}

void transform(Complex* z, int n, bool forward) {
    if (n < 2) return;
    bitReverse(z, n);
    const TwiddleTable& t = twiddles(n);
    // The small stages run block by block while a block stays in cache.
    constexpr int block = 4096;
    if (n > block) {
        for (int start = 0; start < n; start += block)
            runStages(z + start, block, 1, block / 2, t, forward);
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
    // exp(±iπ·i/count) for the separation of the two interleaved transforms.
    const TwiddleTable& t = twiddles(2 * count);
    int stride = t.size / (2 * count);
    int n = 2 * count;
    for (int i = 2; i <= count / 2; ++i) {
        Complex w = t.w[(i - 1) * stride];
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

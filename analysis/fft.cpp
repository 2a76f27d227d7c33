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

#include <algorithm>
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

int reverseBits(int value, int bits) {
    int r = 0;
    for (int i = 0; i < bits; ++i, value >>= 1) r = (r << 1) | (value & 1);
    return r;
}

// The bit-reversal permutation in tiles that stay in cache. An index is
// split into a (top kTileBits bits), b (the middle bits) and c (the low
// kTileBits bits); its reverse is rev(c), rev(b), rev(a). The 2^kTileBits rows
// of 2^kTileBits consecutive values with middle part b are exchanged with
// those of rev(b) through two small buffers, so every value is read and
// written once, in runs of consecutive values.
constexpr int kTileBits = 5;
constexpr int kTile = 1 << kTileBits;

void bitReverseInTiles(Complex* z, int n) {
    int bits = 0;
    while ((1 << bits) < n) ++bits;
    const int middleBits = bits - 2 * kTileBits;
    if (middleBits < 4) { // small enough to stay in cache as it is
        bitReverse(z, n);
        return;
    }
    int rev[kTile];
    for (int i = 0; i < kTile; ++i) rev[i] = reverseBits(i, kTileBits);
    const int rowShift = bits - kTileBits;
    Complex first[kTile * kTile];
    Complex second[kTile * kTile];
    auto load = [&](Complex* buffer, int middle) {
        for (int a = 0; a < kTile; ++a) {
            const Complex* row = z + ((a << rowShift) | (middle << kTileBits));
            for (int c = 0; c < kTile; ++c) buffer[a * kTile + c] = row[c];
        }
    };
    // Row a of tile `middle` receives, at c, the value at rev(c), rev(a) of
    // the buffer of the other tile.
    auto store = [&](const Complex* buffer, int middle) {
        for (int a = 0; a < kTile; ++a) {
            Complex* row = z + ((a << rowShift) | (middle << kTileBits));
            for (int c = 0; c < kTile; ++c) row[c] = buffer[rev[c] * kTile + rev[a]];
        }
    };
    for (int b = 0; b < (1 << middleBits); ++b) {
        int rb = reverseBits(b, middleBits);
        if (rb < b) continue;
        load(first, b);
        if (rb == b) {
            store(first, b);
            continue;
        }
        load(second, rb);
        store(second, b);
        store(first, rb);
    }
}

inline Complex multiply(Complex a, Complex w) {
    // Written out: std::complex multiplication checks for NaN.
    return Complex(a.real() * w.real() - a.imag() * w.imag(), a.real() * w.imag() + a.imag() * w.real());
}

template <bool Forward>
inline Complex twiddle(Complex w) {
    return Forward ? w : Complex(w.real(), -w.imag());
}

// Radix-2 butterflies on a[0..count−1] and b[0..count−1] with the factors
// w[0..count−1].
template <bool Forward>
void butterflies2(Complex* a, Complex* b, const Complex* w, int count) {
    for (int k = 0; k < count; ++k) {
        Complex p = multiply(b[k], twiddle<Forward>(w[k]));
        b[k] = a[k] - p;
        a[k] += p;
    }
}

// Two radix-2 stages in one step (radix 4) on the quarters a, b, c, d of
// count values each. With w = wb[k] = exp(±2πi·k/(4·half)) and wa[k] = w², the
// outputs are a + w²b ± (wc + w³d) and a − w²b ± i(wc − w³d): three
// multiplications for four values.
template <bool Forward>
void butterflies4(Complex* a, Complex* b, Complex* c, Complex* d, const Complex* wa, const Complex* wb, int count) {
    for (int k = 0; k < count; ++k) {
        Complex w2 = twiddle<Forward>(wa[k]);
        Complex w1 = twiddle<Forward>(wb[k]);
        Complex w3 = multiply(w1, w2);
        Complex pb = multiply(b[k], w2);
        Complex pc = multiply(c[k], w1);
        Complex pd = multiply(d[k], w3);
        Complex t0 = a[k] + pb, t1 = a[k] - pb;
        Complex t2 = pc + pd, t3 = pc - pd;
        Complex r3 = Forward ? Complex(-t3.imag(), t3.real()) : Complex(t3.imag(), -t3.real());
        a[k] = t0 + t2;
        c[k] = t0 - t2;
        b[k] = t1 + r3;
        d[k] = t1 - r3;
    }
}

// The stages of half-spans 1 and 2, whose factors are 1 and ±i.
template <bool Forward>
void runFirstStages(Complex* z, int n) {
    for (int start = 0; start + 4 <= n; start += 4) {
        Complex* x = z + start;
        Complex a1 = x[0] + x[1], b1 = x[0] - x[1];
        Complex c1 = x[2] + x[3], d1 = x[2] - x[3];
        Complex pd = Forward ? Complex(-d1.imag(), d1.real()) : Complex(d1.imag(), -d1.real());
        x[0] = a1 + c1;
        x[2] = a1 - c1;
        x[1] = b1 + pd;
        x[3] = b1 - pd;
    }
}

// Butterflies of the stages with half-span from `firstHalf` up to `lastHalf`
// (powers of two) on z[0..n−1].
template <bool Forward>
void runStages(Complex* z, int n, int firstHalf, int lastHalf, const TwiddleTable& t) {
    const Complex* w = t.w.data();
    int half = firstHalf;
    if (half == 1 && lastHalf >= 2) {
        runFirstStages<Forward>(z, n);
        half = 4;
    }
    for (; 2 * half <= lastHalf; half *= 4)
        for (int start = 0; start < n; start += 4 * half) {
            Complex* a = z + start;
            butterflies4<Forward>(a, a + half, a + 2 * half, a + 3 * half, w + half, w + 2 * half, half);
        }
    if (half <= lastHalf)
        for (int start = 0; start < n; start += 2 * half)
            butterflies2<Forward>(z + start, z + start + half, w + half, half);
}

// The stages of half-span `block` and above on z[0..n−1], seen as n/block
// rows of `block` values: each of these stages combines whole rows, value by
// value. They run on a few columns at a time, copied into a buffer that
// stays in cache, so the data goes through memory once for all of them.
template <bool Forward>
void runLargeStages(Complex* z, int n, int block, const TwiddleTable& t) {
    constexpr int kBufferSize = 2048;
    const int rows = n / block;
    if (rows > kBufferSize) {
        // Beyond 2^25 values: the stages in place, two at a time.
        runStages<Forward>(z, n, block, n / 2, t);
        return;
    }
    const int columns = std::min(block, kBufferSize / rows);
    Complex buffer[kBufferSize];
    const Complex* w = t.w.data();
    for (int c0 = 0; c0 < block; c0 += columns) {
        for (int r = 0; r < rows; ++r)
            std::copy_n(z + static_cast<size_t>(r) * block + c0, columns, buffer + r * columns);
        // Rows `half` apart pair up; a value at row r, column c of the
        // buffer has index (r mod half)·block + c0 + c within its span.
        int half = 1;
        for (; 4 * half <= rows; half *= 4) {
            const Complex* wa = w + static_cast<size_t>(half) * block + c0;
            const Complex* wb = w + static_cast<size_t>(2 * half) * block + c0;
            for (int start = 0; start < rows; start += 4 * half)
                for (int m = 0; m < half; ++m) {
                    Complex* a = buffer + (start + m) * columns;
                    size_t offset = static_cast<size_t>(m) * block;
                    butterflies4<Forward>(a, a + half * columns, a + 2 * half * columns, a + 3 * half * columns,
                                          wa + offset, wb + offset, columns);
                }
        }
        if (2 * half <= rows) {
            const Complex* wa = w + static_cast<size_t>(half) * block + c0;
            for (int m = 0; m < half; ++m) {
                Complex* a = buffer + m * columns;
                butterflies2<Forward>(a, a + half * columns, wa + static_cast<size_t>(m) * block, columns);
            }
        }
        for (int r = 0; r < rows; ++r)
            std::copy_n(buffer + r * columns, columns, z + static_cast<size_t>(r) * block + c0);
    }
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

template <bool Forward>
void transformWithTable(Complex* z, int n, const TwiddleTable& t) {
    bitReverseInTiles(z, n);
    // The small stages run block by block while a block stays in cache, the
    // larger ones on columns of all blocks at once.
    constexpr int block = 1 << 14;
    if (n > block) {
        for (int start = 0; start < n; start += block) runStages<Forward>(z + start, block, 1, block / 2, t);
        runLargeStages<Forward>(z, n, block, t);
    } else {
        runStages<Forward>(z, n, 1, n / 2, t);
    }
}

void transform(Complex* z, int n, bool forward) {
    if (n < 2) return;
    const TwiddleTable* table = twiddles(n);
    if (!table) {
        bitReverse(z, n);
        transformWithoutTable(z, n, forward);
        return;
    }
    if (forward)
        transformWithTable<true>(z, n, *table);
    else
        transformWithTable<false>(z, n, *table);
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

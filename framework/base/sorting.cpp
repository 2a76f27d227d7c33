// Quicksort with caller-supplied comparison and exchange.
#include "framework/base/sorting.h"

#include <cstring>
#include <utility>

namespace {

// Sorts an array in place through two callbacks, one that orders two elements and one that
// exchanges them. sortItems hands over to sortItemsWith, which picks an exchange when none is
// given and fills a Sorter. Its sort loop partitions long ranges, keeps postponed parts on a small
// local stack and finishes short ranges by insertion. The Sorter never copies an element itself,
// so it needs no memory of the element size. sortInts stands apart and compares int32 values
// directly.
constexpr int32_t kInsertionLimit = 7;
// The larger part is always the one pushed, so 64 entries cover any int32 count.
constexpr int kStackDepth = 64;

struct Sorter {
    char* base;
    size_t size;
    CompareItems compare;
    ExchangeItems exchange;
    int32_t exchangeCount;
    void* context;

    char* at(int32_t i) const { return base + static_cast<size_t>(i) * size; }
    int16_t cmp(int32_t i, int32_t j) const { return compare(at(i), at(j)); }
    void swap(int32_t i, int32_t j) const {
        // In partition i and j can meet on an element equal to the pivot; the test keeps the
        // callback from getting one element twice.
        if (i != j) exchange(exchangeCount, at(i), at(j), context);
    }

    void insertionSort(int32_t lo, int32_t hi) const {
        for (int32_t k = lo + 1; k < hi; ++k)
            for (int32_t m = k; m > lo && cmp(m - 1, m) > 0; --m) swap(m - 1, m);
    }

    // Partitions [lo, hi) around the median of first, middle and last; returns
    // the final place j of the pivot and the start i of the upper part.
    std::pair<int32_t, int32_t> partition(int32_t lo, int32_t hi) const {
        // Parks the pivot at lo. The three tests below leave item(lo + 1) <= pivot <= item(hi -
        // 1), so the downward scan stops at lo + 1 at the latest and needs no bound.
        swap(lo + (hi - lo) / 2, lo);
        int32_t i = lo + 1, j = hi - 1;
        if (cmp(i, j) > 0) swap(i, j);
        if (cmp(lo, j) > 0) swap(lo, j);
        if (cmp(i, lo) > 0) swap(i, lo);
        for (;;) {
            // Both scans stop on elements equal to the pivot, which spreads runs of equal elements
            // over both parts.
            do ++i;
            while (i < hi && cmp(i, lo) < 0);
            do --j;
            while (cmp(j, lo) > 0);
            if (j < i) break;
            swap(i, j);
        }
        // j now stands on an element not above the pivot, so that one may go to lo.
        swap(lo, j);
        return {j, i};
    }

    void sort(int32_t count) const {
        int32_t stackLo[kStackDepth], stackHi[kStackDepth];
        int top = 0;
        int32_t lo = 0, hi = count;
        for (;;) {
            // 8 elements are still partitioned, 7 go straight to insertion sort.
            while (hi - lo > kInsertionLimit) {
                auto [j, i] = partition(lo, hi);
                // Push the larger part, go on with the smaller one.
                if (j - lo > hi - i) {
                    stackLo[top] = lo, stackHi[top] = j, ++top;
                    lo = i;
                } else {
                    stackLo[top] = i, stackHi[top] = hi, ++top;
                    hi = j;
                }
            }
            insertionSort(lo, hi);
            if (top == 0) return;
            --top;
            lo = stackLo[top], hi = stackHi[top];
        }
    }
};

} // namespace

void swapWords(int32_t n, void* a, void* b, void*) {
    auto* p = static_cast<char*>(a);
    auto* q = static_cast<char*>(b);
    for (int32_t k = 0; k < n; ++k, p += 2, q += 2) {
        uint16_t t, u;
        // memcpy lets the elements lie at odd addresses.
        std::memcpy(&t, p, 2);
        std::memcpy(&u, q, 2);
        std::memcpy(p, &u, 2);
        std::memcpy(q, &t, 2);
    }
}

void swapBytes(int32_t n, void* a, void* b, void*) {
    auto* p = static_cast<char*>(a);
    auto* q = static_cast<char*>(b);
    for (int32_t k = 0; k < n; ++k) std::swap(p[k], q[k]);
}

void sortItems(void* base, int32_t count, int32_t elementSize, CompareItems compare) {
    sortItemsWith(base, count, elementSize, compare, nullptr, 0, nullptr);
}

void sortItemsWith(void* base, int32_t count, int32_t elementSize, CompareItems compare, ExchangeItems exchange,
                   int32_t exchangeCount, void* context) {
    if (count < 2 || elementSize < 1 || !base || !compare) return;
    if (!exchange) {
        bool even = elementSize % 2 == 0;
        // A size of 6 gives 3 words, a size of 5 gives 5 bytes; the caller's count and context are
        // dropped.
        exchange = even ? swapWords : swapBytes;
        exchangeCount = even ? elementSize / 2 : elementSize;
        context = nullptr;
    }
    Sorter sorter{
        static_cast<char*>(base), static_cast<size_t>(elementSize), compare, exchange, exchangeCount, context};
    sorter.sort(count);
}

int32_t sortInts(int32_t* values, int32_t n) {
    bool exchanged = true;
    while (exchanged) {
        // 3, 1, 2 becomes 1, 2, 3 in the first pass; the second exchanges nothing and ends the
        // loop.
        exchanged = false;
        for (int32_t k = 1; k < n; ++k) {
            if (values[k - 1] > values[k]) {
                std::swap(values[k - 1], values[k]);
                exchanged = true;
            }
        }
    }
    return n;
}

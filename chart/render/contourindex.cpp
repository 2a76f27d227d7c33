// The bucket grid of contour lines and label places. Every line and place is
// filed in each bucket its box meets; a query stamps what it has handed out,
// so that an item filed in several buckets is looked at once.
#include "chart/render/contourindex.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

// Finds contour lines and label places near a box without looking through the whole table.
// ensureContourIndex builds a grid over the drawing area and files lines and labels by their
// boxes, indexLabelPlace adds a label placed later, and visitNearContours hands the candidates of
// the touched buckets to a callback. Items are held as numbers and table references rather than
// pointers, so the order of levels and lines must not change while an index is in use. The table
// owns the index through its index field.
struct ContourIndex {
    int32_t minX;
    int32_t minY;
    int32_t maxX;
    int32_t maxY;
    int32_t columns;
    int32_t rows;
    double cellWidth;
    double cellHeight;
    int64_t lineTotal;                              // lines of the table when the index was built
    std::vector<int32_t> levelStart;                // global number of each level's first line
    std::vector<std::vector<int32_t>> lineBuckets;  // global line numbers
    std::vector<std::vector<int32_t>> placeBuckets; // numbers into places
    std::vector<ContourRef> places;
    // Number of the last query that handed out the item. Queries write here even through a const
    // table, so two of them must not run on one index at the same time.
    mutable std::vector<uint32_t> lineStamps;
    mutable std::vector<uint32_t> placeStamps;
    mutable uint32_t query = 0;
};

namespace {

int32_t bucketOf(double v, int32_t low, double cell, int32_t count) {
    // The limits are checked on the double, before the cast. Positions off the grid fall into the
    // border buckets, and since clamping keeps their order, boxes that overlap out there still
    // share a bucket. With low 0, cell 10 and count 5: -3 gives 0, 27 gives 2, 80 gives 4.
    const double k = std::floor((v - low) / cell);
    if (k < 0) return 0;
    if (k >= count) return count - 1;
    return static_cast<int32_t>(k);
}

template <typename F>
void forBuckets(const ContourIndex& x, int32_t minX, int32_t minY, int32_t maxX, int32_t maxY, F f) {
    const int32_t c0 = bucketOf(minX, x.minX, x.cellWidth, x.columns);
    const int32_t c1 = bucketOf(maxX, x.minX, x.cellWidth, x.columns);
    const int32_t r0 = bucketOf(minY, x.minY, x.cellHeight, x.rows);
    const int32_t r1 = bucketOf(maxY, x.minY, x.cellHeight, x.rows);
    for (int32_t r = r0; r <= r1; ++r)
        for (int32_t c = c0; c <= c1; ++c) f(r * x.columns + c);
}

int64_t countLines(const ContourLevelTable* table) {
    int64_t n = 0;
    for (int32_t k = 0; k < table->count; ++k) n += table->levels[k].lineCount;
    return n;
}

void filePlace(ContourIndex& x, const ContourLevelTable* table, ContourRef ref) {
    const LabelPlace& p = table->levels[ref.level].lines[ref.line].labels[ref.place];
    const int32_t number = static_cast<int32_t>(x.places.size());
    x.places.push_back(ref);
    // places and placeStamps grow together. Stamp 0 marks the place as not yet handed out, as
    // visitNearContours never uses 0 as a query number.
    x.placeStamps.push_back(0);
    forBuckets(x, p.minX, p.minY, p.maxX, p.maxY, [&](int32_t b) { x.placeBuckets[b].push_back(number); });
}

} // namespace

void freeContourIndex(ContourIndex* index) { delete index; }

bool ensureContourIndex(ContourLevelTable* table, int32_t minX, int32_t minY, int32_t maxX, int32_t maxY) {
    const int64_t lines = countLines(table);
    ContourIndex* old = table->index;
    // Reuse depends on the number of lines and the area alone. Moved lines or added labels are not
    // noticed, which is why new labels go through indexLabelPlace.
    if (old && old->lineTotal == lines && old->minX == minX && old->minY == minY && old->maxX == maxX &&
        old->maxY == maxY)
        return true;
    freeContourIndex(old);
    table->index = nullptr;
    try {
        auto* x = new ContourIndex{};
        // Stored at once, so the handler below can free a half-built index.
        table->index = x;
        x->minX = minX;
        x->minY = minY;
        x->maxX = maxX;
        x->maxY = maxY;
        x->lineTotal = lines;
        // About one line per bucket, at most 256 x 256 buckets.
        const int32_t side = static_cast<int32_t>(std::clamp(std::sqrt(static_cast<double>(lines)), 1.0, 256.0));
        x->columns = side;
        x->rows = side;
        // The + 1 counts maxX as part of the area, and the lower limit of 1 keeps the divisor in
        // bucketOf positive.
        x->cellWidth = std::max(1.0, (static_cast<double>(maxX) - minX + 1) / side);
        x->cellHeight = std::max(1.0, (static_cast<double>(maxY) - minY + 1) / side);
        x->lineBuckets.resize(static_cast<size_t>(side) * side);
        x->placeBuckets.resize(static_cast<size_t>(side) * side);
        x->lineStamps.assign(static_cast<size_t>(lines), 0);
        int32_t number = 0;
        for (int32_t k = 0; k < table->count; ++k) {
            const ContourLevel& level = table->levels[k];
            x->levelStart.push_back(number);
            for (int32_t n = 0; n < level.lineCount; ++n, ++number) {
                const ContourLine& l = level.lines[n];
                // A line without points keeps its number, so later numbers still match levelStart,
                // but neither it nor its labels are filed.
                if (l.pointCount == 0) continue;
                forBuckets(*x, l.minFirst, l.minSecond, l.maxFirst, l.maxSecond,
                           [&](int32_t b) { x->lineBuckets[b].push_back(number); });
                for (int32_t m = 0; m < l.labelCount; ++m) filePlace(*x, table, ContourRef{k, n, m});
            }
        }
    } catch (const std::bad_alloc&) {
        freeContourIndex(table->index);
        table->index = nullptr;
        return false;
    }
    return true;
}

bool indexLabelPlace(ContourLevelTable* table, int32_t level, int32_t line, int32_t place) {
    // Without an index nothing is lost: the next build files the labels found in the table.
    if (!table->index) return true;
    try {
        filePlace(*table->index, table, ContourRef{level, line, place});
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool visitNearContours(const ContourLevelTable* table, int32_t minX, int32_t minY, int32_t maxX, int32_t maxY,
                       bool (*visit)(void* data, ContourRef ref), void* data) {
    const ContourIndex* x = table->index;
    if (!x) return false;
    if (++x->query == 0) { // the stamps wrapped: start them again
        std::fill(x->lineStamps.begin(), x->lineStamps.end(), 0);
        std::fill(x->placeStamps.begin(), x->placeStamps.end(), 0);
        x->query = 1;
    }
    const uint32_t stamp = x->query;
    bool stopped = false;
    // Sharing a bucket does not prove an overlap, so visit has to make the exact test. It must not
    // add labels or rebuild the index, because the loops run over the live bucket lists, nor start
    // another query, which would overwrite the stamps.
    forBuckets(*x, minX, minY, maxX, maxY, [&](int32_t b) {
        // forBuckets cannot be left early, so the remaining buckets return here at once.
        if (stopped) return;
        for (const int32_t number : x->lineBuckets[b]) {
            if (x->lineStamps[number] == stamp) continue;
            x->lineStamps[number] = stamp;
            const int32_t level = static_cast<int32_t>(
                std::upper_bound(x->levelStart.begin(), x->levelStart.end(), number) - x->levelStart.begin() - 1);
            if (visit(data, ContourRef{level, number - x->levelStart[level], -1})) {
                stopped = true;
                return;
            }
        }
        for (const int32_t number : x->placeBuckets[b]) {
            if (x->placeStamps[number] == stamp) continue;
            x->placeStamps[number] = stamp;
            if (visit(data, x->places[number])) {
                stopped = true;
                return;
            }
        }
    });
    return stopped;
}

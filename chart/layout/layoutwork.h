// Work state of one chart computation that the chart record has no field
// for. beginChartOutput allocates it and hangs it on the chart's workPointer
// (not owned by the chart, cleared by a copy); endChartOutput releases it.
#pragma once
#include <cstdint>

#include "chart/layout/legendentry.h"

struct Chart;

struct ChartLayoutWork {
    int16_t markerSymbol; // marker symbol code copied into marker primitives
    // The far corner (x, y, z in cm) of each axis, AxisNumber n at n - 1,
    // placed by the axis layout along linked chains.
    double farCorner[21][3];
    // The legend entries built so far, one per curve slot (legendentry.h).
    LegendEntry legendEntries[kLegendEntryCount];
    // The point-label registry of the curve being drawn (a LabelRegistry of
    // the chart renderers), open between the curve passes' begin and end of
    // a curve's point labels; null otherwise.
    void* pointLabels;
    // The depth axis being laid out counts the value columns of a surface
    // (1 to N, no coordinates of their own): it steps from column to column
    // as a depth axis that counts curves does.
    bool depthCountsColumns;
    // Nonzero while the axes of a chart drawn with depth are laid out: their
    // labels and titles read from either side (kTextReadsFromEitherSide), so
    // that a chart seen from behind keeps them.
    int16_t textsReadFromEitherSide;
    // Nonzero while a curve axis of a profile chart is laid out: how far
    // (drawing units) a label may reach past the ends of its axis, half the
    // gap to the neighbouring axis. A label reaching further is left out
    // (the end labels of two neighbouring axes stood on each other).
    int32_t labelOverhang;
};

// The work record of the running computation, or null outside one.
ChartLayoutWork* getLayoutWork(const Chart* chart);

// While one lives, the texts the axes of a chart drawn with depth lay out
// read from either side: turned to be seen from behind, the chart keeps its
// labels and titles (they were dropped as back faces). Without depth, or
// outside a computation, it does nothing.
struct TextsReadFromEitherSide {
    ChartLayoutWork* work;
    int16_t kept;
    TextsReadFromEitherSide(const Chart* chart, bool depth)
        : work(depth ? getLayoutWork(chart) : nullptr), kept(work ? work->textsReadFromEitherSide : int16_t{0}) {
        if (work) work->textsReadFromEitherSide = 1;
    }
    ~TextsReadFromEitherSide() {
        if (work) work->textsReadFromEitherSide = kept;
    }
    TextsReadFromEitherSide(const TextsReadFromEitherSide&) = delete;
    TextsReadFromEitherSide& operator=(const TextsReadFromEitherSide&) = delete;
};

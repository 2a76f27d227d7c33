// The records of contour charts: the trace matrix of gridded values, the
// traced lines of each level with what the walker adds to them (label places,
// the copy with gaps at the labels, hachure ticks), the level table and the
// trace context that one level is traced and walked with.
#pragma once
#include <cstdint>

// One node of the trace matrix with the visit marks of its two edges:
// visit[0] the edge to the node on its right (j + 1), visit[1] the edge to
// the node below it (i + 1).
struct TraceCell {
    int32_t value;
    uint8_t visit[2];
};

// cells[i * columns + j]; row 0 holds the coordinate of every column j,
// column 0 the coordinate of every row i, the other cells the values, all in
// trace units (0..32000).
struct TraceMatrix {
    TraceCell* cells; // owned
    int32_t rows;
    int32_t columns;
};

// A point of a line: first from the column coordinate, second from the row
// coordinate. Flag 1 for an ordinary point, 3 where a line resumes after a
// label gap.
struct LinePoint {
    int32_t first;
    int32_t second;
    uint8_t flag;
};

// A free place for a label: the corners of its rectangle, their box and the
// chord of the line under it (start and end).
struct LabelPlace {
    int32_t cornerX[4];
    int32_t cornerY[4];
    int32_t minX;
    int32_t minY;
    int32_t maxX;
    int32_t maxY;
    int32_t startX;
    int32_t startY;
    int32_t endX;
    int32_t endY;
};

struct ContourLine {
    int32_t pointCount;
    int32_t capacity;
    int32_t minFirst;
    int32_t maxFirst;
    int32_t minSecond;
    int32_t maxSecond;
    int32_t width;  // maxFirst - minFirst, -1 for an empty line
    int32_t height; // maxSecond - minSecond, -1 for an empty line
    int16_t side;   // 1: the line bounds a region at or above its level
    int16_t drawn;
    LinePoint* points; // owned
    int32_t labelCount;
    int32_t labelCapacity;
    LabelPlace* labels;  // owned
    ContourLine* gapped; // owned copy with gaps at the labels, or null
    int32_t hachureCount;
    int32_t hachureCapacity;
    LinePoint* hachures; // owned pairs: tick start, tick end
};

struct ContourLevel {
    double value;
    int32_t traceLevel; // the level in trace units
    int32_t lineCount;
    int32_t lineCapacity;
    ContourLine* lines; // owned
    int16_t filled;
    int16_t mainLevel; // 1 for a level of the value list, 0 for an inserted one
    int16_t slot;      // curve slot 1..31 (0: the class below the lowest level,
                       // lowestclass.h), -1 while the level has no lines
};

struct ChartAxis;
struct ContourIndex; // the lines and label places by place on the frame

struct ContourLevelTable {
    int32_t count;
    ContourLevel* levels; // owned
    ContourIndex* index;  // owned; built by the first label walk
};

struct TracePoint {
    int32_t first;
    int32_t second;
};

// What one level is traced and walked with.
struct TraceContext {
    TraceMatrix* matrix;
    int32_t level; // trace units
    int32_t firstI;
    int32_t lastI;
    int32_t firstJ;
    int32_t lastJ;
    TracePoint start;   // the first cut of the current line
    int32_t cutCount;   // cuts of the current line
    TracePoint current; // the last cut
    TracePoint previous;
    int16_t borderRepeat; // 1: cuts and corners on the border are recorded twice
    int16_t direction;    // -1 none, 0 right, 1 down, 2 left, 3 up
    int16_t side;         // 1 when the current line keeps a high region on its left
    // The point sink of the level being traced.
    ContourLevelTable* table;
    int32_t levelIndex;
    int32_t openLine; // index of the open line, -1 none
    bool sinkFailed;

    // The walk of lines in drawing units.
    int16_t view3D;      // labels of other levels are looked at only in the flat view
    int16_t labelsOn;    // the lower levels carry labels
    int32_t frameFirst0; // the frame: first and last column coordinate
    int32_t frameFirst1;
    int32_t frameSecond0; // first and last row coordinate
    int32_t frameSecond1;
    int32_t labelSpacing;
    int32_t hachureSpacing;
    int32_t hachureLength;
    int32_t labelWidth;
    int32_t labelHeight;

    // Drawing the levels (isoplanes.h): the scale factors from trace units
    // to drawing units of the first and second component, the origins the
    // points are moved by (horizontal; vertical in the flat view, the depth
    // origin in the 3-D view), the base height, and in the 3-D view the
    // value axis's range, transform and length over its transformed range
    // (cm per unit), which lay each plane at its level's height.
    double scaleFirst;
    double scaleSecond;
    int32_t originX;
    int32_t originY;
    int32_t baseHeight;
    double valueMinimum;
    double valueMaximum;
    int16_t valueDownward; // the value axis's minimum lies above its maximum
    double valueFactor;
    uint8_t valueTransform;
    const ChartAxis* levelAxis; // its tick list and range give the label texts
    const ChartAxis* keyAxis;   // the level key stands to the right of its end
    // The settings of the level being drawn, from its curve slot.
    int16_t filled;
    int16_t lineWalk; // hachures on the hole lines
    int16_t smooth;
    int16_t secondOutline;
    int16_t labels;
};

// A matrix of rows x columns zeroed cells; 1, or 0 when memory ran out.
int16_t allocTraceMatrix(TraceMatrix* matrix, int32_t rows, int32_t columns);
void freeTraceMatrix(TraceMatrix* matrix);
// Clears both visit marks of every cell (before each level).
void clearVisitMarks(TraceMatrix* matrix);

// n levels with no lines (slot -1); 1, or 0 when memory ran out.
int16_t allocLevelTable(ContourLevelTable* table, int32_t n);
// Releases every line with what it owns, the lines and the levels.
void freeLevelTable(ContourLevelTable* table);
// Releases what the line owns and zeroes it.
void freeContourLine(ContourLine* line);

// Appends n points to the line's own array; 1, or 0 (line unchanged) when
// memory ran out. The array grows geometrically.
int16_t appendLinePoints(ContourLine* line, const LinePoint* points, int32_t n);

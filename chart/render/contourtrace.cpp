// The contour tracer. The walker moves from cell to cell with the high nodes
// (value at or above the level) on its left, i growing downward and j to the
// right; a cell whose two diagonals differ joins the high nodes across it.
// Each edge is crossed at most once per level thanks to the visit marks.
#include "chart/render/contourtrace.h"

#include <algorithm>
#include <cmath>

#include "chart/model/chart.h"
#include "framework/base/alert.h"
#include "framework/base/memory.h"

namespace {

constexpr int16_t kRight = 0;
constexpr int16_t kDown = 1;
constexpr int16_t kLeft = 2;
constexpr int16_t kUp = 3;

constexpr int32_t kMinimumExtent = 10; // trace units; narrower lines are kept empty
// Lies far outside the 0..32000 of the trace units, so the first point of a line replaces all four
// limits of its inverted box.
constexpr int32_t kBoxStart = 6000000;

TraceCell& cellAt(const TraceContext* c, int32_t i, int32_t j) {
    return c->matrix->cells[static_cast<int64_t>(i) * c->matrix->columns + j];
}
int32_t valueAt(const TraceContext* c, int32_t i, int32_t j) { return cellAt(c, i, j).value; }
bool isHigh(const TraceContext* c, int32_t i, int32_t j) { return valueAt(c, i, j) >= c->level; }
int32_t coordOfJ(const TraceContext* c, int32_t j) { return cellAt(c, 0, j).value; }
int32_t coordOfI(const TraceContext* c, int32_t i) { return cellAt(c, i, 0).value; }

// A node exactly at the level counts as high, in agreement with isHigh. At level 100 the edge from
// 90 to 100 is cut and the edge from 100 to 110 is not, so a line through their common node does
// not cut both.
bool edgeHasCut(int32_t a, int32_t b, int32_t level) {
    return a != b && std::min(a, b) < level && std::max(a, b) >= level;
}

// Where the level cuts the edge between positions pa and pb of values a and b.
int32_t cutPosition(int32_t a, int32_t b, int32_t pa, int32_t pb, int32_t level) {
    // Callers have checked edgeHasCut, so b differs from a in the division. With a = 80 at 1000, b
    // = 120 at 2000 and level 90, t is 0.25 and the cut lies at 1250.
    if (a == level) return pa;
    if (b == level) return pb;
    const double t = (static_cast<double>(level) - a) / (static_cast<double>(b) - a);
    return static_cast<int32_t>(std::lround(pa + t * (static_cast<double>(pb) - pa)));
}

void recordPoint(TraceContext* c, TracePoint p) { recordLinePoint(c, p.first, p.second, 1); }

// The first cut of a line becomes its start, which findCuts repeats at the end to close the line,
// and it alone decides here whether the side flag is set. With borderRepeat a border cut is
// recorded here in addition to the record the caller makes.
void noteCut(TraceContext* c, TracePoint p, bool onBorder, bool nodeHigh) {
    if (c->cutCount > 0) c->previous = c->current;
    c->current = p;
    if (c->borderRepeat == 1 && onBorder) recordPoint(c, p);
    if (c->cutCount == 0) {
        c->start = p;
        if (nodeHigh) c->side = 1;
    }
    ++c->cutCount;
}

// The edge (i, j)-(i, j+1).
bool crossJEdge(TraceContext* c, int32_t i, int32_t j) {
    TraceCell& cell = cellAt(c, i, j);
    if (cell.visit[0]) return false;
    const int32_t a = cell.value;
    const int32_t b = valueAt(c, i, j + 1);
    if (a == b) return false;
    // The mark is set even without a cut, as the answer holds for the whole level. Edges with
    // equal values return before it and give false again each time.
    cell.visit[0] = 1;
    if (!edgeHasCut(a, b, c->level)) return false;
    const TracePoint p{cutPosition(a, b, coordOfJ(c, j), coordOfJ(c, j + 1), c->level), coordOfI(c, i)};
    noteCut(c, p, i == c->firstI || i == c->lastI, a >= c->level);
    return true;
}

// The edge (i, j)-(i+1, j).
bool crossIEdge(TraceContext* c, int32_t i, int32_t j) {
    TraceCell& cell = cellAt(c, i, j);
    if (cell.visit[1]) return false;
    const int32_t a = cell.value;
    const int32_t b = valueAt(c, i + 1, j);
    if (a == b) return false;
    cell.visit[1] = 1;
    if (!edgeHasCut(a, b, c->level)) return false;
    const TracePoint p{coordOfJ(c, j), cutPosition(a, b, coordOfI(c, i), coordOfI(c, i + 1), c->level)};
    // The lower node is asked, since it lies on the left of a walk that goes left through the
    // edge; crossJEdge asks the left node, for a walk that goes up.
    noteCut(c, p, j == c->firstJ || j == c->lastJ, b >= c->level);
    return true;
}

// Looks without marking, so that a line can start in the cell behind a border edge and still cross
// that edge later, when it comes back along the border.
bool hasJCut(const TraceContext* c, int32_t i, int32_t j) {
    return !cellAt(c, i, j).visit[0] && edgeHasCut(valueAt(c, i, j), valueAt(c, i, j + 1), c->level);
}
bool hasICut(const TraceContext* c, int32_t i, int32_t j) {
    return !cellAt(c, i, j).visit[1] && edgeHasCut(valueAt(c, i, j), valueAt(c, i + 1, j), c->level);
}

void recordCorner(TraceContext* c, int32_t i, int32_t j) {
    const TracePoint p{coordOfJ(c, j), coordOfI(c, i)};
    recordPoint(c, p);
    if (c->borderRepeat == 1) recordPoint(c, p);
}

enum Border : int16_t { kRightBorder = 0, kTopBorder = 1, kLeftBorder = 2, kBottomBorder = 3 };

// Follows the border from the one reached, with the high nodes inside on the
// left, until an edge with a cut leads back into the grid; false when the
// border holds none.
bool walkBorder(TraceContext* c, Border reached, int32_t* i, int32_t* j) {
    // The sides follow in the order right, top, left, bottom, and a side without a cut adds its
    // far corner. There are five rounds and not four because the first begins in the middle of the
    // reached side: the fifth goes over that side again from its corner and covers the part behind
    // the starting place.
    for (int walk = 0; walk < 5; ++walk) {
        switch (static_cast<Border>((reached + walk) % 4)) {
            case kRightBorder:
                for (int32_t r = std::min(*i, c->lastI - 1); r >= c->firstI; --r) {
                    if (crossIEdge(c, r, c->lastJ)) {
                        recordPoint(c, c->current);
                        *i = r;
                        *j = c->lastJ;
                        // The position set here is one step outside the last cell column, so that
                        // the next stepIntoCell moves left into cell lastJ - 1. The other sides do
                        // the same, the top one with row firstI - 1.
                        c->direction = kLeft;
                        return true;
                    }
                }
                *i = c->firstI;
                recordCorner(c, c->firstI, c->lastJ);
                break;
            case kTopBorder:
                for (int32_t k = std::min(*j, c->lastJ - 1); k >= c->firstJ; --k) {
                    if (crossJEdge(c, c->firstI, k)) {
                        recordPoint(c, c->current);
                        *i = c->firstI - 1;
                        *j = k;
                        c->direction = kDown;
                        return true;
                    }
                }
                *j = c->firstJ;
                recordCorner(c, c->firstI, c->firstJ);
                break;
            case kLeftBorder:
                for (int32_t r = std::max(*i, c->firstI); r <= c->lastI - 1; ++r) {
                    if (crossIEdge(c, r, c->firstJ)) {
                        recordPoint(c, c->current);
                        *i = r;
                        *j = c->firstJ - 1;
                        c->direction = kRight;
                        return true;
                    }
                }
                *i = c->lastI;
                recordCorner(c, c->lastI, c->firstJ);
                break;
            case kBottomBorder:
                for (int32_t k = std::max(*j, c->firstJ); k <= c->lastJ - 1; ++k) {
                    if (crossJEdge(c, c->lastI, k)) {
                        recordPoint(c, c->current);
                        *i = c->lastI;
                        *j = k;
                        c->direction = kUp;
                        return true;
                    }
                }
                *j = c->lastJ;
                recordCorner(c, c->lastI, c->lastJ);
                break;
        }
        if (c->sinkFailed) return false;
    }
    return false;
}

// The hand-over at a border: the node where the line meets it must lie on
// the expected side, else the line is given up with a debug message.
bool reachBorder(TraceContext* c, Border border, int32_t* i, int32_t* j) {
    bool consistent = false;
    const char* format = "";
    switch (border) {
        case kRightBorder:
            *j = c->lastJ;
            // With the high nodes on its left, a line going right has the upper node of its edge
            // high. By the same rule the left node is low at the bottom, the upper node low at the
            // left border and the left node high at the top.
            consistent = isHigh(c, *i, c->lastJ);
            format = "goclockRight row: %d column: %d";
            break;
        case kBottomBorder:
            *i = c->lastI;
            consistent = !isHigh(c, c->lastI, *j);
            format = "goclockBottom row: %d column: %d";
            break;
        case kLeftBorder:
            *j = c->firstJ;
            consistent = !isHigh(c, *i, c->firstJ);
            format = "goclockLeft row: %d column: %d";
            break;
        case kTopBorder:
            *i = c->firstI;
            consistent = isHigh(c, c->firstI, *j);
            format = "goclockTop row: %d column: %d";
            break;
    }
    if (c->borderRepeat == 1) recordPoint(c, c->current);
    if (!consistent) {
        debugMessage(format, *i, *j);
        return false;
    }
    // A line that reaches the border goes round its high region, so findCuts must not clear its
    // side flag.
    c->side = 1;
    return walkBorder(c, border, i, j);
}

// One step into the neighbouring cell; false when it has no way on.
bool stepIntoCell(TraceContext* c, int32_t* i, int32_t* j) {
    int32_t r = *i;
    int32_t k = *j;
    switch (c->direction) {
        case kRight:
            k = *j + 1;
            // Cells are named by their upper left node, so a step to column lastJ has left the
            // grid. On this path i and j are moved to the place of re-entry, and the step after it
            // goes into the cell.
            if (k >= c->lastJ) return reachBorder(c, kRightBorder, i, j);
            break;
        case kDown:
            r = *i + 1;
            if (r >= c->lastI) return reachBorder(c, kBottomBorder, i, j);
            break;
        case kLeft:
            k = *j - 1;
            if (k < c->firstJ) return reachBorder(c, kLeftBorder, i, j);
            break;
        case kUp:
            r = *i - 1;
            if (r < c->firstI) return reachBorder(c, kTopBorder, i, j);
            break;
        default: debugMessage("No such border in findCuts"); return false;
    }
    // The entry edge is cut, so the four nodes are not all high and at most one of the two flags
    // holds. A flag also holds with three high nodes; the line then goes round the single low one.
    const bool anti = isHigh(c, r, k + 1) && isHigh(c, r + 1, k);
    const bool main = isHigh(c, r, k) && isHigh(c, r + 1, k + 1);
    // The cell's edges in the order of the three tries of each direction.
    struct Exit {
        int16_t edge; // 0 top, 1 bottom, 2 left, 3 right
        int16_t direction;
    };
    constexpr Exit kTop{0, kUp};
    constexpr Exit kBottom{1, kDown};
    constexpr Exit kLeftEdge{2, kLeft};
    constexpr Exit kRightEdge{3, kRight};
    struct Rule {
        Exit anti;
        Exit main;
        Exit tries[3];
    };
    // One row per direction, indexed by its number. Going right with the upper left and lower
    // right nodes high, the line leaves at the bottom and cuts off the low lower left node.
    // Without such a pair the three edges are tried in turn.
    constexpr Rule kRules[4] = {
        {kTop, kBottom, {kRightEdge, kTop, kBottom}},
        {kLeftEdge, kRightEdge, {kBottom, kLeftEdge, kRightEdge}},
        {kBottom, kTop, {kLeftEdge, kBottom, kTop}},
        {kRightEdge, kLeftEdge, {kTop, kRightEdge, kLeftEdge}},
    };
    const Rule& rule = kRules[c->direction];
    auto cross = [&](Exit e) {
        switch (e.edge) {
            case 0: return crossJEdge(c, r, k);
            case 1: return crossJEdge(c, r + 1, k);
            case 2: return crossIEdge(c, r, k);
            default: return crossIEdge(c, r, k + 1);
        }
    };
    Exit found{-1, -1};
    if (anti) {
        if (cross(rule.anti)) found = rule.anti;
    } else if (main) {
        if (cross(rule.main)) found = rule.main;
    } else {
        for (const Exit& e : rule.tries) {
            if (cross(e)) {
                found = e;
                break;
            }
        }
    }
    // No unmarked cut is left, as when a closed line is back at its start edge. The caller's
    // position stays as it was.
    if (found.edge < 0) return false;
    *i = r;
    *j = k;
    c->direction = found.direction;
    recordPoint(c, c->current);
    return true;
}

void resetLine(TraceContext* c) {
    c->direction = -1;
    c->cutCount = 0;
    c->side = 0;
}

void recordFrame(TraceContext* c) {
    // Same turning sense as walkBorder, with the first corner repeated to close the frame.
    recordCorner(c, c->firstI, c->lastJ);
    recordCorner(c, c->firstI, c->firstJ);
    recordCorner(c, c->lastI, c->firstJ);
    recordCorner(c, c->lastI, c->lastJ);
    recordCorner(c, c->firstI, c->lastJ);
    recordLinePoint(c, 0, 0, 2);
}

bool borderAllHigh(const TraceContext* c) {
    for (int32_t j = c->firstJ; j <= c->lastJ; ++j) {
        if (!isHigh(c, c->firstI, j) || !isHigh(c, c->lastI, j)) return false;
    }
    for (int32_t i = c->firstI; i <= c->lastI; ++i) {
        if (!isHigh(c, i, c->firstJ) || !isHigh(c, i, c->lastJ)) return false;
    }
    return true;
}

// Runs the walk of one start and ends its line.
void traceFrom(TraceContext* c, int32_t i, int32_t j) {
    if (!c->sinkFailed) findCuts(c, i, j);
    recordLinePoint(c, 0, 0, 2);
}

ContourLine* openLineOf(TraceContext* c) {
    if (c->openLine < 0) return nullptr;
    return &c->table->levels[c->levelIndex].lines[c->openLine];
}

bool appendLineRecord(ContourLevel* level) {
    if (level->lineCount == level->lineCapacity) {
        const int64_t grown = level->lineCapacity < 16 ? 16 : static_cast<int64_t>(level->lineCapacity) * 2;
        const int64_t bytes = grown * static_cast<int64_t>(sizeof(ContourLine));
        if (bytes > INT32_MAX) return false;
        // The array may move here, so pointers to its lines do not outlast an append; the open
        // line is held as an index and looked up by openLineOf.
        void* block = reallocMem(level->lines, static_cast<int32_t>(bytes),
                                 level->lineCapacity * static_cast<int32_t>(sizeof(ContourLine)));
        if (!block) return false;
        level->lines = static_cast<ContourLine*>(block);
        level->lineCapacity = static_cast<int32_t>(grown);
    }
    level->lines[level->lineCount] = ContourLine{};
    ++level->lineCount;
    return true;
}

void endOpenLine(TraceContext* c) {
    ContourLine* line = openLineOf(c);
    if (!line) return;
    c->openLine = -1;
    line->width = line->maxFirst - line->minFirst;
    line->height = line->maxSecond - line->minSecond;
    if (line->pointCount < 3 || line->width < kMinimumExtent || line->height < kMinimumExtent) {
        freeMem(line->points);
        line->points = nullptr;
        line->pointCount = 0;
        line->capacity = 0;
        line->width = -1;
        line->height = -1;
    }
}

} // namespace

void recordLinePoint(TraceContext* c, int32_t a, int32_t b, int16_t operation) {
    if (operation == 2) {
        endOpenLine(c);
        return;
    }
    if (operation == 3) {
        if (ContourLine* line = openLineOf(c)) line->side = 0;
        return;
    }
    // Tested after operations 2 and 3, which still have to finish the open line when memory has
    // run out.
    if (c->sinkFailed) return;
    if (c->openLine < 0) {
        ContourLevel* level = &c->table->levels[c->levelIndex];
        if (!appendLineRecord(level)) {
            c->sinkFailed = true;
            return;
        }
        ContourLine* line = &level->lines[level->lineCount - 1];
        line->side = 1;
        line->minFirst = kBoxStart;
        line->minSecond = kBoxStart;
        line->maxFirst = -kBoxStart;
        line->maxSecond = -kBoxStart;
        c->openLine = level->lineCount - 1;
    }
    ContourLine* line = openLineOf(c);
    const LinePoint p{a, b, 1};
    if (!appendLinePoints(line, &p, 1)) {
        c->sinkFailed = true;
        return;
    }
    line->minFirst = std::min(line->minFirst, a);
    line->maxFirst = std::max(line->maxFirst, a);
    line->minSecond = std::min(line->minSecond, b);
    line->maxSecond = std::max(line->maxSecond, b);
}

bool findCuts(TraceContext* c, int32_t i, int32_t j) {
    bool found = false;
    while (!c->sinkFailed) {
        // The visit marks keep an edge from being taken twice in one level, so the walk comes to
        // an end.
        found = stepIntoCell(c, &i, &j);
        if (!found) break;
    }
    if (c->side == 0) recordLinePoint(c, 0, 0, 3);
    // Closes the line with its first cut; a walk that found no cut adds nothing.
    if (c->cutCount > 0) recordPoint(c, c->start);
    return found;
}

int16_t traceLevelContours(Chart* chart, TraceContext* c, ContourLevelTable* table, int32_t levelIndex) {
    c->table = table;
    c->levelIndex = levelIndex;
    c->openLine = -1;
    c->sinkFailed = false;
    ContourLevel* level = &table->levels[levelIndex];
    level->lineCount = 0;
    c->level = level->traceLevel;
    if (c->lastI <= c->firstI || c->lastJ <= c->firstJ) return 0;

    resetLine(c);
    // With the whole border high none of its edges is cut, so no traced line would enclose the
    // region from outside; the frame does it.
    if (level->filled && borderAllHigh(c)) recordFrame(c);
    for (int32_t j = c->firstJ; j < c->lastJ && !c->sinkFailed; ++j) {
        // Without this the new line would take over the cut count and side of the last one and
        // miss its own start point.
        resetLine(c);
        // At level 100, nodes 80 and 120 let a line in from above with the high node on its left:
        // the walk starts one row outside, steps down, and leaves this edge unmarked for its
        // return along the border. With 120 and 80 the line goes out here, so the edge is crossed
        // and recorded first and the walk sets off along the border. The other three sides choose
        // in the same way, each by the node on the left of the way in.
        if (hasJCut(c, c->firstI, j) && isHigh(c, c->firstI, j + 1)) {
            c->direction = kDown;
            traceFrom(c, c->firstI - 1, j);
        } else if (crossJEdge(c, c->firstI, j)) {
            recordPoint(c, c->current);
            c->direction = kUp;
            traceFrom(c, c->firstI, j);
        }
    }
    for (int32_t i = c->firstI; i < c->lastI && !c->sinkFailed; ++i) {
        resetLine(c);
        if (hasICut(c, i, c->firstJ) && isHigh(c, i, c->firstJ)) {
            c->direction = kRight;
            traceFrom(c, i, c->firstJ - 1);
        } else if (crossIEdge(c, i, c->firstJ)) {
            recordPoint(c, c->current);
            c->direction = kLeft;
            traceFrom(c, i, c->firstJ);
        }
    }
    for (int32_t i = c->firstI; i < c->lastI && !c->sinkFailed; ++i) {
        resetLine(c);
        if (hasICut(c, i, c->lastJ) && isHigh(c, i + 1, c->lastJ)) {
            c->direction = kLeft;
            traceFrom(c, i, c->lastJ);
        } else if (crossIEdge(c, i, c->lastJ)) {
            recordPoint(c, c->current);
            c->direction = kRight;
            traceFrom(c, i, c->lastJ - 1);
        }
    }
    for (int32_t j = c->firstJ; j < c->lastJ && !c->sinkFailed; ++j) {
        resetLine(c);
        if (hasJCut(c, c->lastI, j) && isHigh(c, c->lastI, j)) {
            c->direction = kUp;
            traceFrom(c, c->lastI, j);
        } else if (crossJEdge(c, c->lastI, j)) {
            recordPoint(c, c->current);
            c->direction = kDown;
            traceFrom(c, c->lastI - 1, j);
        }
    }
    // What is left are closed lines inside the grid, and each has to cross some edge of this kind.
    // The order of the scan matters: the first edge met of a line is the rightmost on its lowest
    // row, so the left node lies inside the line. If that node is high the line bounds a high
    // region; if it is low the line runs round a hole and side stays 0.
    for (int32_t i = c->lastI - 1; i >= c->firstI && !c->sinkFailed; --i) {
        for (int32_t j = c->lastJ - 1; j >= c->firstJ && !c->sinkFailed; --j) {
            resetLine(c);
            if (crossJEdge(c, i, j)) {
                recordPoint(c, c->current);
                c->direction = kUp;
                traceFrom(c, i, j);
            }
        }
    }
    recordLinePoint(c, 0, 0, 2);
    if (c->sinkFailed) {
        chart->stateFlags |= chartstate::error;
        return 0;
    }
    return level->lineCount > 0 ? 1 : 0;
}

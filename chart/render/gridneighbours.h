// The neighbour search of the gridding: the points on the integer plane
// (positions 0 to the bounds) held in a bucket grid, and the
// inverse-distance value of a node from the neighbour groups around it.
//
// A group is a quadrant, or one octant half of a quadrant, of the node. It
// grows by rectangles of ring steps, k = 1, 2, ...: rectangle k reaches k
// ring steps from the group's start along rows and along columns. The group
// stops at the first rectangle that holds `budget` distinct squared
// distances, or at the one that covers the data on its side, and keeps the
// `budget` nearest distinct distances of that rectangle. Each rectangle is
// read as a whole, so a point met first in rectangle j counts K - j + 1
// times in the average of its distance when the group stops at rectangle K.
//
// The search does not walk the rectangles one by one: the points sit in a
// tree of boxes (each box halved at the median of its longer side, down to
// buckets of a few points), and each group takes boxes and points in the
// order of the first rectangle that can hold them, nearest first within a
// rectangle, so that it stops as soon as no later point can change its
// entries. A node costs about the points near it, wherever the data lie.
//
// Before the groups search on their own, the node reads once, for all its
// groups, the points within a few ring steps around it (in each quadrant as
// many as the node before needed there). A row of nodes keeps the points of
// the rows around it in lists by their rows' whole ring steps from its
// groups' start row, each by column, and a node takes each list up at the
// places the node before left, reading one ring step more of a quadrant
// only where one of its groups needs it. The rows within two ring steps
// above the start row, and those below it, are merged into one list each,
// so that a node of a row inside the data reads its quadrants' first two
// ring steps in one range a side, split at the start column. Where the
// points crowd beyond a group's slots (or lie beyond 32 bits) the node
// reads bands of one ring step of rows, each sorted by column (or, without
// bands, the tree). Each group whose stopping rectangle lies inside the
// square read takes its entries from those points; the result is the same,
// since a group's entries depend only on the points of its rectangles up to
// the one where it stops.
#pragma once
#include <cstdint>

#include "chart/render/ownedblock.h"

struct NeighbourCandidate {
    int64_t step;   // the first rectangle holding the point (or box)
    double squared; // squared distance from the node (least of the box)
    int32_t item;   // a point 1..points, or -(box + 1)
};

// A point near a node: its squared distance, its first rectangle and the
// point.
struct NodeCandidate {
    double squared;
    int32_t step;
    int32_t item;
};

// A box of the tree: the bounds of its points, and its halves (0 for a
// bucket, whose points are order[begin, end)).
struct NeighbourBox {
    int32_t r0, r1, c0, c1;
    int32_t begin, end;
    int32_t low, high;
};

// A point of a row list: its column (as whole ring steps and the rest), its
// row's difference from the node's and its square.
struct ListedPoint {
    int32_t column, columnSteps, columnRest, rowDiff;
    double rowSquared;
    int32_t point, farRows;
};

struct NeighbourSearch {
    // The points 1..points, ascending by row position; set by the caller.
    const int32_t* rowPos = nullptr;
    const int32_t* columnPos = nullptr;
    const double* values = nullptr;
    int32_t points = 0;
    int64_t rowBound = 0, columnBound = 0; // the largest positions
    int64_t ringRows = 1, ringColumns = 1; // of the groups' rectangles
    double power = 1.0;
    int16_t neighbours = 1; // N, 1 to 255
    int16_t mode = 1;       // gridsearch

    // Built by prepareNeighbourSearch.
    OwnedBlock<int32_t> order; // the points, bucket by bucket
    OwnedBlock<NeighbourBox> boxes;
    int32_t boxCount = 0;
    OwnedBlock<NeighbourCandidate> queue;
    OwnedBlock<NeighbourCandidate> taken;
    OwnedBlock<double> distinct;
    // The node's entries weighed as they come, in their order: the sums of
    // their values and of 1, each divided by the entry's distance to the
    // power; and once an entry lies on the node, the node's value (the sum
    // before it plus its value), the later entries left out.
    double weighed[2] = {};
    bool onNode = false;
    double nodeValue = 0.0;
    OwnedBlock<int32_t> gathered;      // the points near the node (from the tree)
    OwnedBlock<NodeCandidate> found;   // the node's candidates as read
    OwnedBlock<NodeCandidate> nearby;  // the node's candidates by their groups
    OwnedBlock<NodeCandidate> wider;   // a group's candidates from a wider square
    OwnedBlock<int8_t> candidateGroup; // the group of each candidate in `found`
    OwnedBlock<NodeCandidate> grouped; // the node's candidates in slots of their groups
    // Ring steps of the node's square in each quadrant, from the node before.
    int64_t quadrantSteps[4] = {2, 2, 2, 2};
    double inverseRingRows = 1, inverseRingColumns = 1;
    // Each point's position as whole ring steps and the rest (points 1..).
    OwnedBlock<int32_t> rowSteps, rowRest, columnSteps, columnRest;
    // The points with a value by bands of one ring step of rows, each band
    // by column: band b holds the places bandStart[b] to bandStart[b + 1].
    // No bands (bandCount 0) where they would far outnumber the points: the
    // tree serves alone.
    int64_t bandCount = 0;
    bool pointsWithoutValue = false;
    OwnedBlock<int32_t> bandStart;
    OwnedBlock<int32_t> bandRow, bandColumn, bandPoint, bandColumnSteps, bandColumnRest;
    // For the row of nodes a band was last read for (bandStamp): each
    // place's first rectangle along rows and its squared row distance.
    OwnedBlock<int64_t> bandStamp;
    OwnedBlock<int32_t> bandRowStep;
    OwnedBlock<double> bandRowSquared;
    // And the side of the groups' start row it lies on (0 below, 3 on, 6
    // above) and its row difference from the node.
    OwnedBlock<int8_t> bandRowSide;
    OwnedBlock<int32_t> bandRowDiff;
    // The first place of each band at or past the column bandCursorColumn.
    OwnedBlock<int32_t> bandCursor;
    OwnedBlock<int64_t> bandCursorColumn;

    // The points with a value around the row of nodes listRow, in lists by
    // their rows' whole ring steps from the groups' start row: list 0 the
    // start row itself, 1 to 4 the rows that many ring steps above it, 5 to
    // 8 those 1 to 4 below. A list is made when a node first needs it and
    // holds its points by column, then a sentinel column beyond any
    // position: from listBegin[l] to listEnd[l] (the sentinel; -1 while the
    // list is not made), `listed` filled up to listFill.
    int64_t listRow = INT64_MIN;
    int32_t listFill = 0;
    int32_t listBegin[9] = {}, listEnd[9] = {};
    OwnedBlock<ListedPoint> listed;
    // For each list, the first place past the columns start + k ring steps
    // (k = 0 to 4) and past start - k ring steps - 1 (then 5 + k), as the
    // node before left them.
    int32_t listCursor[9][10] = {};
    // The largest start column of the row's nodes that moved the places: a
    // node at or right of it finds each place at or past the one left.
    int64_t listColumnMost = INT64_MIN;
    // The points with a value of the rows within two ring steps above the
    // start row of the row of nodes nearRow (near list 0) and of those below
    // it (1), each by column with `farRows` set where its rows lie two ring
    // steps away (0 for one), then a sentinel column beyond any position:
    // from nearBegin[l] to nearEnd[l] (the sentinel). For each, the places
    // of the columns as listCursor.
    int64_t nearRow = INT64_MIN;
    int32_t nearBegin[2] = {}, nearEnd[2] = {};
    int32_t nearCursor[2][10] = {};
    OwnedBlock<ListedPoint> near;
    OwnedBlock<uint64_t> nearScratch; // the near lists' rows' places by band
};

// Builds the tree of boxes and the scratch of the groups; false when memory
// ran out.
bool prepareNeighbourSearch(NeighbourSearch* search);
// Prepares `search` over the points and settings of `from` (one search per
// thread: a search keeps its node's scratch); false when memory ran out.
bool prepareNeighbourSearchLike(NeighbourSearch* search, const NeighbourSearch& from);

// The inverse-distance value at the node (nr, nc); 0.0 for a node without
// neighbours.
double interpolateAtNode(NeighbourSearch* search, int64_t nr, int64_t nc);

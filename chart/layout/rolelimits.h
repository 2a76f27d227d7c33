// The fewest and most columns of each role that a chart kind can show, and
// the switches of the rules that pair roles; selected by the chart's kind
// flags and the template curve's options.
#pragma once
#include <cstdint>

struct Chart;

// A maximum of 0 forbids the role; a switch is on when nonzero.
struct ColumnRoleLimits {
    int32_t minY, minY2, minYTotal;          // fewest columns of type 1, of type 8, of both
    int32_t pairLeftY, pairRightY, pairAllY; // X-to-Y pairing switches
    int32_t minX, minX2, minXTotal;          // fewest columns of type 2, 9, both
    int32_t pairBottomX, pairTopX, pairAllX;
    int32_t minZ, minZ2, minZTotal;    // fewest columns of type 3, 10, both
    int32_t pairZ;                     // Z-to-Y pairing switch
    int32_t minDevLeft, minDevRight;   // fewest Y deviation series per side
    int32_t minXDevLeft, minXDevRight; // fewest X deviation columns per side
    int32_t checkDevLeft, checkDevRight, checkDevTotal;
    int32_t checkXDevLeft, checkXDevRight, checkXDevTotal;
    // Most columns of type 1, 8, both (maxYTotal is read by the role
    // assignment only); bothY: both types allowed together.
    int32_t maxY, maxY2, maxYTotal, bothY;
    int32_t maxX, maxX2, maxXTotal, bothX;
    // keepZ: Z columns keep their role even where their maximum is 0.
    int32_t maxZ, maxZ2, keepZ, bothZ;
    int32_t maxDevLeft, maxDevRight, maxDevTotal; // type 4 (11) columns per side; deviation series
    int32_t maxDevPairs;                          // plus/minus columns (role assignment only)
    int32_t maxXDevLeft, maxXDevRight, maxXDevTotal;
    int32_t columnGroup; // Y (and paired) columns come in multiples of this (1: no rule)
    int32_t rowLimit;    // most data rows
};

// The limits of the chart's kind flags, template options (options) and
// coordinate mode (layoutMode bit 0x200).
void getColumnRoleLimits(const Chart* chart, ColumnRoleLimits* limits);

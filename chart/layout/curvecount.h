// How many curves a computation draws, which features its curves have (the
// layout flags) and which axes carry data.
#pragma once
#include <cstdint>

struct Chart;
struct ColumnTypeCounts;

// Bits of Chart::layoutFlags.
namespace layoutflag {
constexpr uint32_t stacked = 0x01;
constexpr uint32_t bars = 0x02;
constexpr uint32_t stackedBars = 0x04;
constexpr uint32_t stock = 0x08;
constexpr uint32_t columnsAsValues = 0x10;
constexpr uint32_t columnsAsValues2 = 0x20;
constexpr uint32_t deviations = 0x80;
constexpr uint32_t specialKind = 0x100000;
constexpr uint32_t rowNumbers = 0x200000;
constexpr uint32_t noZColumns = 0x400000;
} // namespace layoutflag

inline constexpr int32_t kMaxLayoutCurves = 32;

// Slot of curve n of the layout: 0 to 32 are their own slot, other numbers
// wrap by 32 into 1..32 (33 and 65 are curve 1, -1 is curve 31).
int32_t wrapCurveNumber(int32_t n);

// Adds the columns one curve with these options takes to *columnsUsed and
// returns the curve step (1 or 2).
int32_t curveColumnStep(const Chart* chart, int32_t* columnsUsed, uint32_t options);
// Sets layoutCurveCount (at most 32: more gives message 0x0EA1010B with 32)
// and the layout flags. 1.
int16_t countChartCurves(Chart* chart, ColumnTypeCounts* counts);
// Clears and sets the layout flags from curves 1..layoutCurveCount. With
// state bit 0x10000 (against row numbers) the X totals of the counts become
// 0 first.
void computeLayoutFlags(Chart* chart, ColumnTypeCounts* counts);
// Fills bottomXInUse .. z2InUse by the layout flags. 0 after message
// 0x0EA10023 for stacked bars without X columns, else 1.
int16_t countAxesInUse(Chart* chart, const ColumnTypeCounts* counts);

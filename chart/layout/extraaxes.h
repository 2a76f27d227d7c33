// Extra axes (6 to 19) and shared axis ranges: a main axis passes its
// limits and data range on to the members of its chain, which split one
// value range between them, and to the extra axes of its kind; marked axes
// move to the far side of the plot; the extra axes along y and along x are
// drawn after the main axes.
//
// Fields under the names of this code (chartnames.h): axisKind =
// placement, segmentLength = length, dataMinimum and dataMaximum =
// values[0] and values[1], transform = scaleTransform, the markers' switch
// and value = marks[k].kind and position, axisFlags2 = flags2, clipBox =
// endPoints, previousAxis and nextAxis = chainPrevious and chainNext.
//
// Chain links come from files: every walk here follows at most 21 members
// and a chain with a cycle counts as no chain (axischain.h).
#pragma once
#include <cstdint>

struct Chart;
struct ChartAxis;

namespace extraaxis {
constexpr uint32_t farSide = 0x02;  // ChartAxis::flags
constexpr uint32_t alongX = 0x2000; // ChartAxis::flags: the axis runs along x
constexpr uint32_t drawnIn3D = 0x08000000;
constexpr uint32_t marked = 0x01;      // ChartAxis::flags2
constexpr uint32_t rangeShared = 0x04; // taken a shared range, or drawn, in this pass
constexpr uint32_t ownLimits = 0x08;   // a marked axis keeps its limits
} // namespace extraaxis

// Sets the title of an axis from a column name (the name as markup). The
// chart layout passes the one of the chart model; null leaves titles alone.
using AxisTitleFromColumn = void (*)(Chart* chart, const char* columnName, ChartAxis* axis);

// Every marked axis in use on the far side: with mode != 0 those along x get
// origin y = position, with mode 0 those along y origin x = position.
void placeMarkedAxesAtFarSide(Chart* chart, double position, int16_t mode);
// Splits low..high over the chain of `axis` in proportion to the members'
// lengths and the gaps between them (in the axis's scale transform), from
// the chain's end back along previousAxis; only with `rescale` and unless
// the end keeps its own limits. Every member takes the data range, and with
// `markShared` the rangeShared mark. An unlinked axis is left alone.
void spreadRangeOverChain(Chart* chart, ChartAxis* axis, int16_t rescale, int16_t markShared, double dataMin,
                          double dataMax, double low, double high);
// Passes the range of main axis `axis` to its chain, to the unlinked extra
// axes of its kind (which, with `rescale` and without ownLimits, take its
// minimum and the chain's highest value) and to the chains of the linked
// extra axes of its kind. Titles are renewed from `columnName` through
// `setTitle` when `rescale` or the chart's title bits (0x200, 0x02000000)
// ask for it. Always 1.
int16_t shareAxisRange(Chart* chart, ChartAxis* axis, const char* columnName, int16_t rescale,
                       AxisTitleFromColumn setTitle = nullptr);
// The lengths and gaps of the members after `axis` in its chain (cm).
double lengthAfterInChain(const ChartAxis* axes, const ChartAxis* axis);

// Draws every extra axis along y in use, not yet drawn in this pass and not
// laid out in 3-D, against axis n; the number drawn. Nothing unless the
// chart's state has one of 0x48000000 and one of 0x30000000.
int16_t drawExtraYAxes(Chart* chart, int16_t n);
// One extra axis along y against `mainAxis`: scale, end positions (on the
// far side its clip box spans the main axis's chain) and drawAxis; while X
// and Y are exchanged drawn as an X axis, the axis given back as it was. 0
// for number -1, else 1.
int16_t drawExtraYAxis(Chart* chart, ChartAxis* axis, int16_t number, const ChartAxis* mainAxis);
// The same for the extra axes along x, at the far end P of the longer of
// the chains of axes 1 and 2; with row categories laid out as category
// axes with `categoryLabels` (null: the row names).
int16_t drawExtraXAxes(Chart* chart, int16_t n, char* const* categoryLabels = nullptr);
int16_t drawExtraXAxis(Chart* chart, ChartAxis* axis, double position, int16_t number, const ChartAxis* mainAxis,
                       char* const* categoryLabels = nullptr);

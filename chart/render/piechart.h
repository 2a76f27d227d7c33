// Pie and sector charts: one sector per data row, its angle proportional to
// the row's value, laid out in the horizontal plane of the 3-D scene (x and
// z; y is the height) so that the view's tilt decides how it is seen. Flat
// or solid (walls of a height), joined or separated by a gap, with a hole
// and pulled-out sectors; each sector takes the style of a curve slot, gets
// a legend entry or an outside label (pielabels.h) and is registered as a
// chart element. The sectors of a solid pie carry the negated id of their
// slot, their bottom face (at level -1) first: the emission paints them in
// the depth order of chart/3d/surfaceorder.h.
//
// Fields under the names of this code: kindOption (the total angle, tenths
// of a degree) = Chart::sectorOption; pieStartAngle, pieDirection =
// renderOption, renderOption2; pieHoleDiameter (cm) = renderRatio;
// pieLabelDistance (percent of the radius) = sectorOption2; legendOptions =
// byte 1 of valueBoxes[0].value1 (0x10 labels around the pie, 0x20 in side
// columns, 0x80 a pie of one value; 0x02 legend shown); of the template
// curve: referenceValue = shapeValues[5], pieThickness (cm) =
// shapeValues[11], pieGap (tens of degrees) = shapeValues[9]; of a slot:
// pullOutDistance (cm) = shapeValues[11], optionFlags2 = options5 (0x200000
// outlined, 0x40000 fill angle follows the sector), labelOptions =
// options3, labelFormat = valueLabels.decimals, lineAttr and fillAttr =
// line2, fill2. The two 3-D view switches = view.workWords; calcStatus 0x04
// (percentages) and 0x40 (area proportional to the total) = stateFlags.
#pragma once
#include <cstdint>

struct Chart;

// One sector (transient, index 1..n). Lengths in centimetres, angles in
// degrees; `labelZ` (drawing units) is filled by the label placement.
struct PieSector {
    double labelRadius; // inner + 0.6 x (radius - inner)
    double centreX;     // apex of the sector
    double centreY;     // base height
    double centreZ;
    double topY; // centreY + height
    double radius;
    double innerRadius;
    double startAngle;
    double endAngle;
    double midAngle;
    int32_t labelZ;
    double value;
    int32_t row;
    char* name; // owned copy of the row name, or null
};

// The sectors a pie holds at most.
inline constexpr int32_t kMostPieSectors = 50;
// A tilt (degrees) the pie takes on its first computation by variant.
inline constexpr int16_t kFlatTilt = 90;

// Fills record k (1-based).
void storeSector(PieSector* sectors, double x, double y, double z, double radius, double inner, double height,
                 double start, double end, int32_t k, int32_t row, double value);
// Draws sector k of `sectors` (pie centre pieX, pieZ in drawing units) up
// to height y (cm); `step` is the angular step in degrees. 1, or 0 when
// memory failed (the chart's error bit).
int16_t drawSector(Chart* chart, int32_t pieX, int32_t pieZ, int32_t k, const PieSector* sectors, double y,
                   int16_t solid, double step);
// The whole pie chart. 1 when drawn, 0 when refused (no data, more than 50
// values: message 0x0EA10025) or failed (memory: the error bit).
int16_t pieChart(Chart* chart, int16_t separated, int16_t solid, int16_t tilt);
// The slot of ChartKindOps: the variant (separated), the tilt and the split
// (solid) form as dispatchChartKind derives them from the subtype.
int16_t renderPieChart(Chart* chart, int16_t variant, int16_t angle, int16_t split);

// The slot that gives sector row `row` its style: reduced by 32 until it is
// at most 32.
int32_t pieSlotOf(int32_t row);

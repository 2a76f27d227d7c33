// The value classes of an object map: the class limits on the class axis
// (one per major grid position, kept as the reference values of slots 1 to
// 31), the line and fill style each class gives the named elements, and
// the grading of the styles between the first and the last class.
#pragma once
#include <cstdint>

#include "graphics/styleentry.h"

struct Chart;
struct ChartAxis;

// Bits of the template's option word that choose the scheme (set by the
// kind set-up from the subtype).
namespace mapscheme {
constexpr uint32_t lineClasses = 0x100000;
constexpr uint32_t lineWidthClasses = 0x8000;
constexpr uint32_t colourRamp = 0x200;
constexpr uint32_t hatchDensity = 0x200000;
constexpr uint32_t hatchWidth = 0x2;
} // namespace mapscheme

// Chart state bits of the classes.
namespace mapstate {
constexpr uint32_t gradingOn = 0x20;
constexpr uint32_t discreteClasses = 0x40;
} // namespace mapstate

// The most class slots (1..31); further classes reuse them.
inline constexpr int32_t kMostClassSlots = 31;

// The class limit kept in a slot (missing value: unused).
double getClassLimit(const Chart* chart, int32_t slot);
void setClassLimit(Chart* chart, int32_t slot, double value);
// The number of major grid positions of the class axis.
int32_t countClassLimits(const ChartAxis* axis);

// a + round((b - a) t), halves away from zero.
int16_t interpolateShort(int16_t a, int16_t b, double t);
int32_t interpolateInt(int32_t a, int32_t b, double t);
// The styles at fraction t between two classes: with `gradeDistance` the
// hatch distance, else with `gradeWidth` the hatch line width, else both
// colours; every other field is a's.
void interpolateClassFill(FillStyleEntry* out, const FillStyleEntry& a, const FillStyleEntry& b, double t,
                          int16_t gradeDistance, int16_t gradeWidth);
// With `gradeWidth` the width (kept in 16 bits), else the colour.
void interpolateClassLine(LineStyleEntry* out, const LineStyleEntry& a, const LineStyleEntry& b, double t,
                          int16_t gradeWidth);

// Slots 1..32 take the fill and the line.
void setClassStyles(Chart* chart, const FillStyleEntry& fill, const LineStyleEntry& line);
// Grade a field over the classes first..last from a to b by each class
// limit's place on the axis; nothing while grading is off. gradeHatch
// stores the hatch distance (`which` 0) or the hatch line width (1) and
// grades by square roots when the template asks for it.
void gradeHatch(Chart* chart, const ChartAxis* axis, int32_t first, int32_t last, int16_t a, int16_t b, int16_t which);
void gradeLineWidth(Chart* chart, const ChartAxis* axis, int32_t first, int32_t last, int32_t a, int32_t b);
void gradeLineColour(Chart* chart, const ChartAxis* axis, int32_t first, int32_t last, ColourRecord a, ColourRecord b);

// The first computation's styles of the fill schemes (colour ramp, the
// three hatches) and of the two line schemes. The fill schemes hand back
// which field the classes between grade.
void assignFillClassStyles(Chart* chart, const ChartAxis* axis, int16_t* gradeDistance, int16_t* gradeWidth);
void assignLineClassStyles(Chart* chart, const ChartAxis* axis);

// The class of a value (a slot number, 1-based) and the styles it gives.
// Discrete classes: the first class whose limit is at or above the value.
// Graded: the class whose limits enclose the value (above the lower, at or
// below the upper), the style interpolated between them. No class (a value
// above the last limit, at or below the first when graded, an empty axis
// range): slot 1 and its styles.
int32_t findClassStyle(const Chart* chart, LineStyleEntry* line, FillStyleEntry* fill, const ChartAxis* axis,
                       double value, int16_t gradeDistance, int16_t gradeWidth);

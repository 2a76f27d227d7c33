// The labels and class rhythm of a category axis: one class per data row
// (or column) at the class numbers between the axis limits, labelled with
// the row name, a given label or the date of a date column; labels split
// at the axis's group separator into a class part and a group part; labels
// the user hid; which classes carry major and minor ticks; and the date
// units and label format of date categories.
//
// Fields under the names of this code (chartnames.h): groupSeparator =
// ChartAxis::unitText[0] ('\0': none), hiddenLabels = extraText ('#'
// between the entries), tickOrigin = values[5], minorCount = minorStep,
// dateFormat = labelTokens, valueDateFormat = dateTokens, groupedLabels =
// flags 0x10000000.
#pragma once
#include <cstdint>

#include "framework/base/date.h"

struct Chart;
struct ChartAxis;

namespace categoryaxis {
constexpr uint32_t laidOut = 0x01; // ChartAxis::flags: last laid out as a category axis
constexpr uint32_t ticksAtBoundaries = 0x20;
constexpr uint32_t groupedLabels = 0x10000000;
constexpr int16_t dateCategories = 0x400; // ChartAxis::dateFlags
constexpr int kMaxUnitTries = 10;
} // namespace categoryaxis

// 1 when class k is a major (minor) class: k minus the nearest integer of
// the tick origin is a multiple of the nearest integer of the major step
// (minor count); a step below 1 counts as 1.
int16_t isMajorCategory(int32_t k, const ChartAxis* axis);
int16_t isMinorCategory(int32_t k, const ChartAxis* axis);

// The class part (before the last separator) and group part (after it) of
// a label as new heap texts (freeMem). A label without the separator has an
// empty class part and is all group part. Both null (result 1) for a null
// text or an axis without separator. 0 when memory ran out (both null).
int16_t splitCategoryLabel(const ChartAxis* axis, char** classPart, char** groupPart, const char* text);
// 1 when the label, as plain text with line breaks read as blanks, equals
// one of the axis's hidden labels character for character.
int16_t isHiddenCategoryLabel(const ChartAxis* axis, const char* text);
// The label of class k as new heap texts: with a date column (above 0) the
// date of its row k by the axis's label format (calendar or duration, '/'
// doubled for the markup; empty for an empty cell), else labels[k]; a
// hidden label gives an empty class text and no group text; with grouped
// labels the text is split, else the class text is a copy and the group
// text null. 1, or 0 with both null when memory ran out.
int16_t formatCategoryLabel(Chart* chart, char** classText, char** groupText, const ChartAxis* axis, int32_t dateColumn,
                            char* const* labels, int32_t k);

// The date units and label format of date categories from first to last:
// the units of the span, then at most kMaxUnitTries label formats built
// from the axis's date format, moving the units finer or coarser until one
// shows them. The unit bits are stored in dateFlags.
void fitCategoryDateUnits(ChartAxis* axis, DateValue first, DateValue last);

// The width of one class along the axis (cm): |length / (maximum -
// minimum)|, or the length for equal limits.
double categoryClassWidth(const ChartAxis* axis);
// The class rhythm before a layout: majorStep at least 1, minorCount 1 to
// the step; with an automatic step (flag 0x08) the tick origin at the first
// class and a step of 1, or, for turned labels (the label angle not 0, or 0
// while X and Y are exchanged, or classes of 0.5 cm or less) higher than a
// class is wide, as many classes as one label height needs. Without it the
// tick origin is rounded to a class (not on a date axis).
void chooseCategoryRhythm(const Chart* chart, ChartAxis* axis);
// Refills the grid position lists (cm from the origin) of an axis without
// grouped labels: the major classes into the major list, the minor classes
// that are not major into the minor one, at class centres or, with
// ticksAtBoundaries, at the class starts, up to the far end. The walk ends
// after the last class between the limits and at the capacity of a list.
void fillCategoryTickPositions(Chart* chart, ChartAxis* axis);

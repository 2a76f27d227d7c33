// How the text of the fit-result box is set and where the box goes: the
// results of a fit run to some 30 lines, which on an upright page find no
// room beside, above or below the chart in one column at the legend's size.
// The text is then set in two or three columns side by side, or smaller,
// down to a least readable size, in the first free place that holds it.
#pragma once
#include <cstdint>

struct Chart;
struct DrawingBox;

// One way of setting the text: a plain value record.
struct FitResultSetting {
    int32_t size;      // character size, thousandths of a point
    int16_t columns;   // 1 to kFitResultColumnsMost
    int16_t scaled;    // the size is not the legend's own
    int32_t starts[4]; // where each column's text begins in the text
    int32_t ends[4];   // where it ends (exclusive)
    int32_t widths[3]; // measured width of each column
    int32_t width;     // of the box, margins included
    int32_t height;    // of the box, margins included
};

inline constexpr int16_t kFitResultColumnsMost = 3;
// The least character size the box is set in (thousandths of a point).
inline constexpr int32_t kFitResultLeastSize = 6000;
// The gap between two columns in drawing units.
inline constexpr int32_t kFitResultColumnGap = 5000;

// Measures the text (text[0..length), line breaks between its lines) set in
// `columns` columns at character size `size` in the legend's text style with
// `margin` on every side. 1 measured; 0 when measuring failed; -1 when the
// text has too few lines for the columns.
int16_t measureFitResultSetting(const Chart* chart, char* text, int32_t size, int16_t columns, int32_t margin,
                                FitResultSetting* setting);

// Sets the text and places the box (box->x, y its top left; width, height)
// on the printable part of the chart's page: beside the legend or the chart
// where the box fits there, else below the chart, else above it, in one
// column at the legend's size where it can, else in more columns, else
// smaller. Where nothing holds it, the smallest setting stays on the page
// on the side of the chart with the most room; *pagePlace gets the side
// taken (0 beside, 1 below, 2 above). A chart kept in the frame of its
// turned 3-D view (chart/layout/scene3dwork.h) keeps the box in that frame
// instead, with the chart, on the side the box had before the turn where
// it can (*pagePlace is left as it is). `box` comes in with the place
// beside the chart. 1, 0 when measuring failed.
int16_t placeFitResultBox(const Chart* chart, char* text, const DrawingBox& legendBox, bool legendShown,
                          bool legendBelow, int32_t margin, DrawingBox* box, FitResultSetting* setting,
                          int32_t* pagePlace);

// Sets the text to fit a box of the user's size: the first setting whose
// box is no larger (a twentieth over counts as fitting), else the smallest.
// 1, 0 when measuring failed.
int16_t chooseFitResultSetting(const Chart* chart, char* text, const DrawingBox& box, int32_t margin,
                               FitResultSetting* setting);

// Emits the columns of a setting in the box, inside its margin. 1, 0 when
// memory failed.
int16_t emitFitResultColumns(Chart* chart, char* text, const DrawingBox& box, int32_t margin,
                             const FitResultSetting& setting);

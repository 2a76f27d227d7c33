// The property editors of chart parts: the one entry through which the
// graph editor opens the editor that belongs to a part-kind bit, and the
// small editors that live here: the line of all curves at once, the
// picture-symbol sizing of a curve and the text stored on a part.
#pragma once
#include <cstdint>

struct Chart;
struct CharStyle;
struct LineStyleEntry;
struct QplWindow;

// Part classes.
namespace partclass {
constexpr int16_t box = 2, curve = 3, axis = 4;
}

// An editor that receives the part: (window, chart, part id) -> nonzero when
// confirmed.
using PartEditor = int16_t (*)(QplWindow* window, Chart* chart, int16_t partId);

// The editors of the part-kind bits, and the two dialogs the small editors
// run. Each empty editor slot answers 0 (nothing changes).
struct ChartPartEditors {
    // Bits 0x1, 0x2, 0x4, 0x8, 0x10, 0x8000, 0x10000, 0x8000000.
    int16_t (*editPartAttribute)(QplWindow* window, Chart* chart, int16_t partId, int16_t partClass, int32_t kind);
    PartEditor valueLabels;      // 0x100
    PartEditor axisNotebook;     // 0x200
    PartEditor chartTitles;      // 0x400
    PartEditor resultTable;      // 0x20000
    PartEditor curveFilter;      // 0x40000
    PartEditor curveFit;         // 0x80000
    PartEditor joinAxis;         // 0x400000
    PartEditor curveRange;       // 0x800000
    PartEditor curveRangeAlt;    // 0x1000000
    PartEditor curveSmoothing;   // 0x2000000
    PartEditor curveArea;        // 0x4000000
    PartEditor removeJoinedAxis; // 0x10000000
    // The line dialog on a chart line; `switchOffered` enables its switch
    // (the line's mode 1 shows it on). 1 when confirmed.
    int16_t (*editLine)(QplWindow* window, LineStyleEntry* line, int16_t switchOffered);
    // The chart form of the placement panel: the preset word in, the answer
    // out; the side switch, switches A and B and the percentage in and out.
    // 1 when confirmed.
    int16_t (*editPlacement)(int16_t* preset, int16_t* side, int16_t* switchA, int16_t* switchB, int16_t* percent);
};
// The program's editors.
extern const ChartPartEditors kChartPartEditors;
// Installs a table of editors (a test's); null puts the program's back.
void setChartPartEditors(const ChartPartEditors* editors);

// The line dialog of the installed editors on a chart line (a box
// outline); 1 when confirmed, 0 when cancelled or no dialog is installed.
int16_t editChartLine(QplWindow* window, LineStyleEntry* line, int16_t switchOffered);

// Runs the editor of the one part-kind bit `kind`; its result. An unknown
// kind (no bit, several bits, an unlisted bit) opens nothing and gives 1.
int16_t editChartElement(QplWindow* window, Chart* chart, int16_t partId, int16_t partClass, int32_t kind);
// Whether editChartElement opens an editor for the kind on the part: a
// filled editor slot, for 0x40 a curve part, for 0x80 a settings page or
// the kind panel (offersChartSettings). An unknown kind opens nothing.
bool offersChartElement(QplWindow* window, Chart* chart, int16_t partId, int16_t partClass, int32_t kind);
// The line command for all curves: kinds 0x4, 0x8 and 0x8000 set that line
// of every curve; any other kind gives 0.
int16_t editAllCurvesElement(QplWindow* window, Chart* chart, int16_t partId, int16_t partClass, int32_t kind);
// Line 1, 2 or 3 (kind 0x4, 0x8, 0x8000) of the curve, edited and copied
// into the template and the 33 slots as one step of the whole curve set.
// Only for curve parts; 1 when applied.
int16_t setLineForAllCurves(QplWindow* window, Chart* chart, int16_t curveId, int16_t partClass, int32_t kind);
// The picture-symbol sizing of a curve (kind 0x40); 1 when applied, 0 for
// any part that is no curve.
int16_t editCurveSymbolMode(QplWindow* window, Chart* chart, int16_t partId, int16_t partClass);
// The results table of a curve part (kind 0x20000): the chart's next
// computation writes the values of the curve (id 0 or below: of all
// curves) into a results table. Nothing is recorded for undo. 1; 0 without
// a chart.
int16_t requestResultTable(QplWindow* window, Chart* chart, int16_t curveId);
// Stores a text edited on a part: 1 when the chart must be recalculated,
// 0 when not, for an id that holds no text, or when memory ran out (after
// the message).
int16_t setElementText(Chart* chart, int16_t partId, const char* text, const CharStyle* style);

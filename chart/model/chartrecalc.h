// The recalculation of charts: every change that affects the drawing of a
// chart ends in updateCharts, which recomputes one chart or a list of charts
// of one graph window in the main thread, replaces each chart's part
// elements in the graph document and repaints what the charts covered
// before and after. The calls upward go through ChartComputeOps.
#pragma once
#include <cstdint>

#include "framework/base/dynarray.h"

struct Chart;
struct QplWindow;

// Called once after every chart of a recalculation was recomputed. The
// caller allocates it (allocMem) and hands it over; the recalculation
// releases it (freeMem).
struct ChartCompletion {
    void (*function)(intptr_t a, intptr_t b, intptr_t c, intptr_t d);
    intptr_t arguments[4];
};

// One recalculation: owned by updateCharts and released before it returns.
struct ChartRecalcJob {
    QplWindow* window;
    DynArray charts;             // Chart*, in the order they are recomputed
    ChartCompletion* completion; // owned, or null
    bool askParameters;          // the parameter dialogs of spectra and periodograms
};

// How updateCharts recomputes: 0 and 1 as the user asks for it; a chart
// laid out again after its parameters were asked in the same command (a
// new chart fitted onto its page or into its frame) keeps them without
// showing their dialog again.
constexpr int32_t kRecomputeKeepingParameters = 2;
// Recomputes `chart`, or every chart of `list` (Chart*, copied) when one is
// given, and repaints the union of the areas the charts covered before and
// after. Takes over `completion` (may be null).
void updateCharts(QplWindow* window, Chart* chart, const DynArray* list, ChartCompletion* completion, int32_t how);
// Recomputes the job's charts in list order and stops at the first failure;
// calls and releases the completion record, then reports the errors of
// every chart still in the list. A chart released by its failed first
// computation is taken out of the list.
void recomputeChartList(ChartRecalcJob* job);
// What became of a chart whose computation failed.
enum class ChartFate : int16_t {
    kept,              // the chart lives on
    released,          // released: the pointer must not be used again
    releaseAfterReport // its errors must be reported, then it is released
};
// Recomputes one chart into the window's document: 1 success, 0 failure.
// A chart whose first computation fails and that no document holds yet is
// given up with its data (*fate says when; without `fate` a chart with
// errors is reported and released at once).
// Without `askParameters` the parameter dialog of a spectrum or a
// periodogram is not shown: the chart keeps its stored parameters.
int16_t recomputeChart(QplWindow* window, Chart* chart, ChartFate* fate = nullptr, bool askParameters = true);
// Whether the chart's computation asks the user for parameters first (a
// spectrum or a periodogram).
bool asksForParameters(const Chart* chart);
// The reports of what the data lack start afresh for one computation:
// none made yet, and shown unless `quiet` (a recalculation that asks
// nothing, of a chart whose reports were shown before). Every run of the
// chart computation is framed by these two; the end shows reports again.
void beginComputationReports(Chart* chart, bool quiet);
void endComputationReports(Chart* chart);
// The messages of the errors the computation left in each chart of the
// job: coordinate overflow, lack of memory, too many 3-D points (that bit
// is cleared).
void reportChartErrors(ChartRecalcJob* job);
void reportErrorsOf(Chart* chart);

// Derives the kind-dependent flags and option words of the chart from its
// kind and subtype; nothing when neither changed since the last successful
// computation. 1, or 0 when the automatic chart name cannot be stored.
int16_t deriveKindFlags(Chart* chart);
// The kind bits a chart of `kind` and `subtype` gains from its kind rules (0
// for kinds without rules).
uint32_t kindFlagsOf(int16_t kind, int16_t subtype);
// The highest subtype the kind rules name for `kind` (0 when they name none).
int16_t lastRuledSubtype(int16_t kind);
// Makes the computation's output list (1, or 0 when memory ran out) and
// releases it again.
int16_t initComputation(Chart* chart);
void endComputation(Chart* chart);
// Sizes `places` and `placeOffsets` to the entries the computation needs;
// 1, or 0 when memory ran out (both arrays as they were).
int16_t sizePlaces(Chart* chart);
// Sets the work word of every attached fit to 0, so that fits are computed
// afresh.
void clearFitWorkWords(Chart* chart);

// Parts of a chart that freeChartParts releases.
namespace chartparts {
constexpr int32_t rowNames = 0x01;
constexpr int32_t columnNames = 0x02;
constexpr int32_t cells = 0x04;
constexpr int32_t descriptors = 0x08; // column descriptors and links
constexpr int32_t titles = 0x10;
constexpr int32_t tickValues = 0x20; // with texts: also the value matrix titles
constexpr int32_t record = 0x40;     // everything else and the record itself
constexpr int32_t texts = 0x80;
constexpr int32_t fromDocument = 0x100; // with record: out of the document's chart list first
constexpr int32_t unplaced = 0xFF;      // a chart that never was in a document
} // namespace chartparts
// Releases the parts of the chart that the mask selects; a null chart is
// ignored. `window` is the graph window whose document lists the chart.
void freeChartParts(QplWindow* window, Chart* chart, int32_t mask);

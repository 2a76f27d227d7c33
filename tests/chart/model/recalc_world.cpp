// The recorder world of the recalculation job tests.
#include "tests/chart/model/recalc_world.h"

#include "chart/model/chart.h"
#include "chart/model/chartcomputeops.h"
#include "chart/model/chartrecalc.h"
#include "framework/resources/reslib.h"
#include "tests/chart/model/chartfixture.h"
#include "tests/support/messagebox_double.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

// Global: the world of the running test, which the recorder's slots reach.
RecalcWorld* current = nullptr;
// Only its address matters: recordDocumentOf compares it to recognise the world's window.
char windowToken; // stands for the graph window; never dereferenced

Rect kNoRect{0, 0, 0, 0};

// A chart without a living entry passes here and is refused by recordDiagram, so only a scripted
// failure stops at the columns.
int16_t recordCheck(Chart* chart, ColumnTypeCounts*) {
    RecalcWorld::Entry* e = current->entryOf(chart);
    return e && e->script.columnsFail ? 0 : 1;
}

int16_t recordDiagram(QplWindow*, Chart* chart, ColumnTypeCounts*) {
    RecalcWorld::Entry* e = current->entryOf(chart);
    if (!e) return 0;
    // The name is noted before the hook runs, so a computation nested in the hook would be listed
    // after the outer one.
    current->computed_.push_back(e->name);
    if (current->duringComputation) current->duringComputation(current, chart);
    // Error bits are added independently of the result, so a script can give errors with success,
    // or failure without any bit.
    chart->stateFlags |= e->script.errorBits;
    chart->layoutWord |= e->script.layoutWord;
    return e->script.diagramFails ? 0 : 1;
}

GraphDocument* recordDocumentOf(const QplWindow* window) {
    return window == current->window() ? current->document() : nullptr;
}

void recordInvalidate(GraphDocument*, const Rect& area) { current->repainted_.push_back(area); }

int16_t recordBuild(QplWindow*, Chart* chart, int32_t position, int16_t group) {
    RecalcWorld::Entry* e = current->entryOf(chart);
    if (!e) return 0;
    // The attempt is recorded even when the script then refuses it, and in that case the entry
    // keeps its state without new parts.
    current->built_.push_back({e->name, position, group});
    if (e->script.buildFails) return 0;
    e->hasElements = true;
    e->bounds = e->script.newBounds;
    return 1;
}

// Returns the place the parts held, so that new ones can be put there, or 0 if there were none.
// The entry keeps its position and group; only the parts and their bounds go.
int32_t recordRemove(GraphDocument*, Chart* chart) {
    RecalcWorld::Entry* e = current->entryOf(chart);
    if (!e || !e->hasElements) return 0;
    e->hasElements = false;
    e->bounds = kNoRect;
    return e->position;
}

// Answers 0 as soon as the parts are removed, so the group has to be asked for before the removal.
int16_t recordGroup(GraphDocument*, Chart* chart) {
    RecalcWorld::Entry* e = current->entryOf(chart);
    return e && e->hasElements ? e->group : 0;
}

// A chart without parts gives an empty rectangle.
void recordBounds(GraphDocument*, Chart* chart, Rect* bounds) {
    // Reads the record as the real search of the chart's parts does, so
    // that a released chart shows under the sanitizer.
    volatile int16_t kind = chart->kind;
    (void)kind;
    RecalcWorld::Entry* e = current->entryOf(chart);
    *bounds = e && e->hasElements ? e->bounds : kNoRect;
}

constexpr ChartComputeOps kRecorder{
    .checkColumns = recordCheck,
    .makeDiagram = recordDiagram,
    .documentOf = recordDocumentOf,
    .invalidateArea = recordInvalidate,
    .buildChartElements = recordBuild,
    .removeChartElements = recordRemove,
    .getEnclosingGroup = recordGroup,
    .getChartBounds = recordBounds,
};

} // namespace

RecalcWorld::RecalcWorld() {
    // Static, so the library with the message texts is opened once for the whole test program and
    // shared by later worlds.
    static const int16_t libraryOpen = openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB");
    (void)libraryOpen;
    // Set before the recorder is installed, because its functions use the pointer without checking
    // it.
    current = this;
    initArray(&document_->charts, sizeof(Chart*));
    setChartComputeOps(&kRecorder);
    clearShownMessages();
}

RecalcWorld::~RecalcWorld() {
    // The recorder goes first, so nothing can call into a world that is being taken down.
    setChartComputeOps(nullptr);
    // The entries own the charts, whether placed or not. Those that the job released were marked
    // by forget and are skipped; the document's list holds plain pointers, so just its array is
    // freed afterwards.
    for (Entry& e : entries_)
        if (e.alive) destroyChart(e.chart);
    freeArray(&document_->charts);
    current = nullptr;
}

bool RecalcWorld::isRecorder() const { return true; }

QplWindow* RecalcWorld::window() const { return reinterpret_cast<QplWindow*>(&windowToken); }

// The chart gets data of 10 rows and 3 columns but is not put into the document, so the job treats
// it as new until placeChart or addReadChart is called.
Chart* RecalcWorld::newChart(int16_t kind, int16_t subtype, const std::string& name) {
    Chart* chart = newDefaultChart();
    chart->kind = kind;
    chart->subtype = subtype;
    chart->dataStore.rows = 10;
    chart->dataStore.columns = 3;
    entries_.push_back({.chart = chart, .name = name, .script = {}});
    return chart;
}

// Makes the chart look as if it had been computed before: it is in the list, has parts, and its
// remembered state matches the present one. The chart must come from newChart, since the entry is
// used unchecked. Call script afterwards if it names new bounds, because they are overwritten
// here.
void RecalcWorld::placeChart(Chart* chart, const Rect& bounds) {
    appendArrayItem(&document_->charts, &chart);
    chart->previousStateFlags = chart->stateFlags;
    chart->previousKindFlags = chart->kindFlags;
    chart->previousSubtype = chart->subtype;
    Entry* e = entryOf(chart);
    e->hasElements = true;
    e->bounds = bounds;
    e->script.newBounds = bounds;
}

// In contrast to placeChart, no parts and no remembered state are given, as for a record just
// read.
void RecalcWorld::addReadChart(Chart* chart) {
    appendArrayItem(&document_->charts, &chart);
    chart->previousStateFlags = 0;
}

void RecalcWorld::script(Chart* chart, const ChartScript& script) {
    Entry* e = entryOf(chart);
    const Rect keep = e->script.newBounds;
    e->script = script;
    // Replacing the script would lose the place set earlier. A chart placed at 0,0,1000,1000 and
    // then scripted with only a failure is still rebuilt at 1000 by 1000; a script with a width or
    // height of its own wins.
    if (script.newBounds.w == 0 && script.newBounds.h == 0) e->script.newBounds = keep;
}

bool RecalcWorld::hasElements(const Chart* chart) const {
    for (const Entry& e : entries_)
        if (e.chart == chart) return e.hasElements;
    return false;
}

Rect RecalcWorld::boundsOf(const Chart* chart) const {
    for (const Entry& e : entries_)
        if (e.chart == chart && e.hasElements) return e.bounds;
    return kNoRect;
}

RecalcWorld::Place RecalcWorld::placeOf(const Chart* chart) const {
    for (const Entry& e : entries_)
        if (e.chart == chart) return {e.position, e.group};
    return {0, 0};
}

void RecalcWorld::setPartPosition(Chart* chart, int32_t position, int16_t group) {
    Entry* e = entryOf(chart);
    e->position = position;
    e->group = group;
}

// Compares addresses without reading the chart, so it can be called after the release. The entry
// stays but is dead: entryOf no longer finds it and the destructor leaves the chart alone.
void RecalcWorld::forget(Chart* chart) {
    for (Entry& e : entries_)
        if (e.chart == chart) e.alive = false;
}

RecalcWorld::Entry* RecalcWorld::entryOf(const Chart* chart) {
    // A dead entry is passed over, so a new chart that happens to get the address of a released
    // one finds its own entry.
    for (Entry& e : entries_)
        if (e.chart == chart && e.alive) return &e;
    return nullptr;
}

bool canTellReleased() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#else
    return false;
#endif
}

bool isReleased(const void* block) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer marks freed memory as poisoned, so the block's first byte tells whether it was
    // released.
    return __asan_address_is_poisoned(block) != 0;
#else
    (void)block;
    // Means that it cannot be known. Tests that expect a release ask canTellReleased first, while
    // those that expect none simply pass.
    return false;
#endif
}

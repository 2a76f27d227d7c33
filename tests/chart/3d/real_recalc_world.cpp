// The real world of the recalculation job tests: a shown graph window whose
// charts are computed by the program's chart layout, emitted by its element
// builder and bound by its chart-part elements. A chart's script injects its
// outcome around the real calls (a refused column check, a failing
// computation, error bits); its bounds are what the emission gives.
#include <string>

#include "analysis/chart/curveanalysis.h"
#include "chart/3d/chartcompute.h"
#include "chart/3d/chartemission.h"
#include "chart/3d/chartpartfill.h"
#include "chart/model/chart.h"
#include "chart/model/chartclones.h"
#include "chart/model/chartcollect.h"
#include "chart/model/chartcomputeops.h"
#include "chart/model/chartrecalc.h"
#include "chart/render/curverendering.h"
#include "framework/resources/reslib.h"
#include "framework/windows/window.h"
#include "graph/editor/chartpartops.h"
#include "graph/editor/graphcharts.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/tools/editorstart.h"
#include "graph/model/elementclass.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elements/chartpartelement.h"
#include "graph/model/elements/chartpartlookup.h"
#include "graph/model/elements/groupelement.h"
#include "graph/model/elements/rectelement.h"
#include "graph/model/graphprefs.h"
#include "graph/model/grapheditorops.h"
#include "graph/model/recordlist.h"
#include "graphics/drivers/drivers.h"
#include "platform/win/test.h"
#include "tests/chart/model/recalc_world.h"
#include "tests/support/messagebox_double.h"
#include "tools/dump/chartroutine.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

// The windows of the real world.
struct RecalcWorld::Host {
    QplWindow* main = nullptr;
    QplWindow* frame = nullptr;
    // A copy of the program's table with four slots replaced. The installed table points into this
    // struct, so it has to be uninstalled before the host is deleted.
    ChartComputeOps ops{};
};

namespace {

// Global: the world of the running test, which the wrapped slots reach.
RecalcWorld* current = nullptr;

// Only the conversion slot is named here; the remaining slots keep their default initializers.
constexpr GraphServiceOps kEmittingServices{.chartOutputToElements = emitChartOutput};
constexpr Rect kNoRect{0, 0, 0, 0};

int32_t quietMain(QplWindow*, int32_t, intptr_t, intptr_t) { return 1; }

// The wrappers below call through the program's own table, not the installed one, so a wrapped
// slot never calls itself again.
const ChartComputeOps* real() { return programChartComputeOps(); }

// A scripted refusal returns before the real check runs, so the column counts stay as the caller
// passed them. Charts without a live entry go straight to the real check.
int16_t scriptedCheck(Chart* chart, ColumnTypeCounts* counts) {
    RecalcWorld::Entry* e = current->entryOf(chart);
    if (e && e->script.columnsFail) return 0;
    return real()->checkColumns(chart, counts);
}

// The real computation runs even when the script wants a failure: with diagramFails set, a real
// result of 1 is turned into 0, but whatever the computation did to the chart remains.
int16_t scriptedDiagram(QplWindow* window, Chart* chart, ColumnTypeCounts* counts) {
    RecalcWorld::Entry* e = current->entryOf(chart);
    if (e) current->computed_.push_back(e->name);
    // The hook runs after the name is logged and before the real computation, so a test can act
    // while the chart counts as being computed.
    if (e && current->duringComputation) current->duringComputation(current, chart);
    const int16_t ok = real()->makeDiagram(window, chart, counts);
    if (!e) return ok;
    // The scripted bits are added after the real call, so the computation cannot clear them, and
    // they join the bits it set itself.
    chart->stateFlags |= e->script.errorBits;
    chart->layoutWord |= e->script.layoutWord;
    return e->script.diagramFails ? 0 : ok;
}

void recordedInvalidate(GraphDocument* d, const Rect& area) {
    current->repainted_.push_back(area);
    real()->invalidateArea(d, area);
}

int16_t recordedBuild(QplWindow* window, Chart* chart, int32_t position, int16_t group) {
    RecalcWorld::Entry* e = current->entryOf(chart);
    // Logged before the scripted failure is looked at, so a refused build still shows up in
    // built_. A chart without an entry is logged with an empty name.
    current->built_.push_back({e ? e->name : "", position, group});
    if (e && e->script.buildFails) return 0;
    return real()->buildChartElements(window, chart, position, group);
}

// The lowest list position of an element of the chart's parts (members of
// members too), or 0.
int32_t firstPosition(GraphDocument* d, const Chart* chart) {
    // Parts are matched by the chart's number; a null chart or one numbered below 1 has none to
    // find.
    if (!chart || chart->headerValue < 1) return 0;
    // Group numbers index this table directly, hence one slot more than groupSlots; index 0 is not
    // consulted for members, since the scan asks for a groupNumber above 0.
    std::vector<bool> own(size_t(d->elements->groupSlots) + 1, false);
    for (ChartPartElement* part : listChartParts(d))
        if (part->chartKey == chart->headerValue) own[size_t(part->group.ownGroupNumber)] = true;
    const int32_t n = countRecords(d->elements, 1);
    for (int32_t i = 1; i <= n; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
        if (!e || isRecordDeleted(e)) continue;
        const ChartPartElement* part = asChartPart(e);
        const bool ofChart = part && part->chartKey == chart->headerValue;
        // The scan goes upwards, so the first hit is the lowest position. If a part with own group
        // 3 stands at 7 and a member with groupNumber 3 stands at 5, the result is 5.
        if (ofChart || (e->groupNumber > 0 && own[size_t(e->groupNumber)])) return i;
    }
    return 0;
}

// A line chart of chartdump's routine fixtures made a chart of its own.
Chart* routineChart(GraphDocument* d) {
    std::string error;
    RoutineSetup* setup =
        readRoutineFixture((std::string(QAVO_FIXTURES) + "/chart/routines/diagram-both-y.txt").c_str(), &error);
    if (!setup) return nullptr;
    endRoutineMeasuring(setup);
    // The chart is copied into the document before the setup it came from is freed on the next
    // line.
    Chart* chart = copyWholeChart(getSetupChart(setup), d);
    freeRoutineSetup(setup);
    installMessageRecorder();
    return chart;
}

} // namespace

// Builds the program's environment in dependent steps: drivers, window library and resources
// first, then the editor and its graph window, and last the wrapped tables. Opening the window
// thus still runs without the scripted slots.
RecalcWorld::RecalcWorld() : host_(new Host) {
    // The wrapped slots reach their world through this one pointer, so only one world can be in
    // use at a time.
    current = this;
    ::unsetenv("DISPLAY");
    graphPreferences() = GraphPreferences{};
    graphPreferences().preferenceFlags |= kHintsShown;
    setGraphServiceOps(nullptr);
    installScreenDriver();
    initVgcDrivers();
    initWindowLibrary("qavo-recalc-world");
    openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB");
    installMessageRecorder();
    setMessageAnswer(0);
    host_->main = createWindow(nullptr, 0, qpltype::main, 0, "main", quietMain, nullptr, 1);
    initGraphEditor();
    installCurveRenderers();
    analysis::installCurveAnalysis();
    host_->frame = openGraphWindow("", 0, 1, 1, 0, 0, 0);
    win::test::processPending();
    document_ = graphDocumentOf(host_->frame);
    setGraphServiceOps(&kEmittingServices);
    // The whole table is copied first and four slots are then overwritten; the others keep the
    // program's functions.
    host_->ops = *programChartComputeOps();
    host_->ops.checkColumns = scriptedCheck;
    host_->ops.makeDiagram = scriptedDiagram;
    host_->ops.invalidateArea = recordedInvalidate;
    host_->ops.buildChartElements = recordedBuild;
    setChartComputeOps(&host_->ops);
    installChartPartOps();
    // Messages shown during the setup are dropped, so a test sees just those that come later.
    clearShownMessages();
}

RecalcWorld::~RecalcWorld() {
    for (Entry& e : entries_) {
        // Charts passed to forget() are skipped, so they are not freed here.
        if (!e.alive) continue;
        removeChartFromGraph(host_->frame, e.chart);
        freeChartParts(nullptr, e.chart, chartparts::unplaced);
    }
    if (GraphDocument* d = graphDocumentOf(host_->frame)) {
        // With the modified mark cleared, the window closes without asking about changes; the
        // chart array is emptied before the window goes.
        d->modified = 0;
        resizeArray(&d->charts, 0);
    }
    destroyWindow(host_->frame);
    win::test::processPending();
    setChartPartOps(nullptr);
    // The installed table lives in host_, so it is taken out before host_ is deleted below.
    setChartComputeOps(nullptr);
    setGraphServiceOps(nullptr);
    setGraphEditorOps(nullptr);
    clearElementClasses();
    termWindowLibrary();
    closeResLib();
    shutdownVgcDrivers();
    // The other tests of the program keep the library open and record their
    // messages.
    openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB");
    installMessageRecorder();
    delete host_;
    current = nullptr;
}

QplWindow* RecalcWorld::window() const { return host_->frame; }

bool RecalcWorld::isRecorder() const { return false; }

// Returns null if the routine fixture cannot be read. The new chart has no owner until placeChart
// or addReadChart gives it the document's view.
Chart* RecalcWorld::newChart(int16_t kind, int16_t subtype, const std::string& name) {
    Chart* chart = routineChart(document_);
    if (!chart) return nullptr;
    // The routine's line chart keeps its own kind and subtype: the kinds the
    // tests name are the recorder's, whose computation takes any.
    (void)kind;
    (void)subtype;
    chart->owner = nullptr;
    chart->groupSwitches = 31;
    entries_.push_back({.chart = chart, .name = name, .script = {}});
    return chart;
}

// The rectangle is ignored, because the bounds come from the emitted elements. The chart is really
// computed once here, and the logs are cleared afterwards so that they hold only what the test
// itself causes.
void RecalcWorld::placeChart(Chart* chart, const Rect&) {
    chart->owner = document_->viewWindow;
    addChartToGraph(host_->frame, chart);
    updateCharts(host_->frame, chart, nullptr, nullptr, 1);
    computed_.clear();
    repainted_.clear();
    built_.clear();
    clearShownMessages();
}

// Unlike placeChart, this requests no computation and leaves the logs alone.
void RecalcWorld::addReadChart(Chart* chart) {
    chart->owner = document_->viewWindow;
    addChartToGraph(host_->frame, chart);
    chart->previousStateFlags = 0;
}

// The chart must have a live entry, since the result of entryOf is used unchecked.
void RecalcWorld::script(Chart* chart, const ChartScript& script) { entryOf(chart)->script = script; }

bool RecalcWorld::hasElements(const Chart* chart) const { return firstPosition(document_, chart) > 0; }

// A chart without a number gives the empty rectangle.
Rect RecalcWorld::boundsOf(const Chart* chart) const {
    Rect r = kNoRect;
    if (chart && chart->headerValue > 0) unionChartPartBounds(document_, chart->headerValue, &r);
    return r;
}

RecalcWorld::Place RecalcWorld::placeOf(const Chart* chart) const {
    Chart* c = const_cast<Chart*>(chart);
    return {firstPosition(document_, chart), real()->getEnclosingGroup(document_, c)};
}

// The chart's parts are built again behind position - 1 rectangles, inside a
// plain group of the user.
void RecalcWorld::setPartPosition(Chart* chart, int32_t position, int16_t) {
    removeChartFromPage(document_, chart);
    const int32_t existing = countRecords(document_->elements, 1);
    const ElementLineAttr line = document_->defaultLine;
    const ElementFillAttr fill = document_->defaultFill;
    // With 1 record left and position 4, i runs over 2 and 3, and the group created next lands at
    // 4. If enough records already exist, nothing is added.
    for (int32_t i = existing + 1; i < position; ++i) {
        const RectParams p{0, 0, 100 * i, 100 * i, &line, &fill, nullptr};
        createElement(elementtype::rectangle, document_, &p);
    }
    const GroupParams g{-1, "user group"};
    auto* group = reinterpret_cast<GroupElement*>(createElement(elementtype::group, document_, &g));
    group->link = group->ownGroupNumber;
    // The group element itself takes the place the parts are built at: it
    // goes after them.
    const int32_t at = findRecordIndex(document_->elements, group);
    insertChartOutput(host_->frame, chart, at, group->ownGroupNumber);
    // Done last, because the group had no members when it was created.
    computeElementBounds(document_, &group->header);
}

// The entry is marked, not erased. If a later chart gets the same address, entryOf passes over the
// dead entry and finds the new one.
void RecalcWorld::forget(Chart* chart) {
    for (Entry& e : entries_)
        if (e.chart == chart) e.alive = false;
}

RecalcWorld::Entry* RecalcWorld::entryOf(const Chart* chart) {
    for (Entry& e : entries_)
        if (e.chart == chart && e.alive) return &e;
    return nullptr;
}

// Tells whether isReleased can give a real answer; without the address sanitizer it returns false
// for every block.
bool canTellReleased() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#else
    return false;
#endif
}

bool isReleased(const void* block) {
#if defined(__SANITIZE_ADDRESS__)
    // Looks at the first byte only; the sanitizer keeps freed heap memory poisoned while it holds
    // it back from reuse.
    return __asan_address_is_poisoned(block) != 0;
#else
    (void)block;
    return false;
#endif
}

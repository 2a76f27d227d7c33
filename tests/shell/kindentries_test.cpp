// The table of chart kind entries walked whole in the started program on the
// headless presenter: every entry of the Chart menu and of the kind panels
// makes its chart from a small table as the user does (the table window's
// command, the real panel with the entry's radio item clicked and OK), and
// the chart is drawn by what the entry names: high-low ranges by the
// high-low pass, a spectrum by the spectrum, a 3-D scatter by its renderer.
// A second walk finds, for every renderer the program installs, an entry
// that reaches it.
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "chartscenario.h"
#include "chart/dialogs/kindpanels.h"
#include "chart/layout/chartkinds.h"
#include "chart/layout/curverenderers.h"
#include "chart/layout/dataanalysisops.h"
#include "chart/model/chart.h"
#include "chart/model/chartcomputeops.h"
#include "chart/model/chartrecalc.h"
#include "chart/model/chartrequests.h"
#include "chart/model/chartstate.h"
#include "chart/model/kindentries.h"
#include "chart/model/kindsetup.h"
#include "graph/model/graphdocument.h"
#include "resources/stringids.h"
#include "table/columnroles.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tablefile.h"
#include "table/window/tablemouse.h"
#include "tests/support/messagebox_double.h"
#include "tests/table/window/formsteps.h"
#include "tests/views/dialog_fixture.h"

namespace kindentries_test {

namespace {

using chartscenario::ChartScenario;
using D = KindDrawing;

// What the walk saw reached while a chart was computed.
std::set<D>& reached() {
    static std::set<D> seen;
    return seen;
}

// The installed tables, and the same tables with every slot noting what it
// reached before it draws.
const ChartKindOps* gKinds = nullptr;
const CurveRendererOps* gCurves = nullptr;
const ChartAnalysisOps* gAnalyses = nullptr;

template <D drawing, auto slot, typename... Args>
int16_t noteKind(Args... args) {
    reached().insert(drawing);
    return gKinds->*slot ? (gKinds->*slot)(args...) : 0;
}
template <D drawing, auto slot, typename... Args>
int16_t noteCurve(Args... args) {
    reached().insert(drawing);
    return gCurves->*slot ? (gCurves->*slot)(args...) : 0;
}
template <D drawing, auto slot, typename... Args>
int16_t noteAnalysis(Args... args) {
    reached().insert(drawing);
    return gAnalyses->*slot ? (gAnalyses->*slot)(args...) : 0;
}

constexpr ChartKindOps kNotingKinds{
    .renderTableChart = noteKind<D::tableChart, &ChartKindOps::renderTableChart, void*, Chart*>,
    .renderMultiColumnChart = noteKind<D::starChart, &ChartKindOps::renderMultiColumnChart, Chart*>,
    .renderXYPairChart = noteKind<D::bubbleChart, &ChartKindOps::renderXYPairChart, Chart*>,
    .renderSpecialChart = noteKind<D::ternaryChart, &ChartKindOps::renderSpecialChart, Chart*>,
    .renderCircularChart = noteKind<D::roseChart, &ChartKindOps::renderCircularChart, Chart*>,
    .renderPieChart = noteKind<D::pieChart, &ChartKindOps::renderPieChart, Chart*, int16_t, int16_t, int16_t>,
    .renderAreaSurfaceChart =
        noteKind<D::matrixChart, &ChartKindOps::renderAreaSurfaceChart, Chart*, ColumnTypeCounts*>,
    .renderMeshChart = noteKind<D::scatter3D, &ChartKindOps::renderMeshChart, Chart*, ColumnTypeCounts*>,
    .renderFileObjectChart = noteKind<D::fileObject, &ChartKindOps::renderFileObjectChart, Chart*>,
};
constexpr ChartAnalysisOps kNotingAnalyses{
    .computePeriodogram =
        noteAnalysis<D::periodogram, &ChartAnalysisOps::computePeriodogram, Chart*, ColumnTypeCounts*>,
    .computePowerSpectrum =
        noteAnalysis<D::powerSpectrum, &ChartAnalysisOps::computePowerSpectrum, Chart*, const ChartDataStore*>,
    .computeFourierTransform = noteAnalysis<D::fourierTransform, &ChartAnalysisOps::computeFourierTransform, Chart*>,
};
CurveRendererOps notingCurves(const CurveRendererOps& real) {
    CurveRendererOps ops = real;
    ops.drawStockCurve = noteCurve<D::stockCurves, &CurveRendererOps::drawStockCurve, Chart*, int32_t*, int32_t>;
    ops.drawColumnBoxes = noteCurve<D::columnBoxes, &CurveRendererOps::drawColumnBoxes, Chart*, int32_t*>;
    ops.drawTwoColumnCurve =
        noteCurve<D::twoColumnCurves, &CurveRendererOps::drawTwoColumnCurve, Chart*, int32_t, int32_t*>;
    ops.drawStackedAreas = noteCurve<D::stackedAreas, &CurveRendererOps::drawStackedAreas, Chart*, ChartAxis*,
                                     const StackedCurveData*, int32_t*>;
    ops.drawXYPairCurves = noteCurve<D::pairCurves, &CurveRendererOps::drawXYPairCurves, Chart*, int32_t*>;
    ops.drawStackedBars = noteCurve<D::stackedBars, &CurveRendererOps::drawStackedBars, Chart*, int32_t*>;
    ops.drawRibbonCurve =
        noteCurve<D::ribbons, &CurveRendererOps::drawRibbonCurve, Chart*, int32_t*, int32_t, int16_t*, int16_t*>;
    return ops;
}
// Global: the noting copy of the curve renderers, made once the program
// has installed its own.
CurveRendererOps gNotingCurves{};

// The drawings that exclude each other: a chart is drawn by at most one.
bool exclusive(D d) {
    switch (d) {
        case D::panel:
        case D::curves:
        case D::columnBoxes:
        case D::twoColumnCurves:
        case D::pairCurves:
        case D::stackedAreas:
        case D::stackedBars:
        case D::ribbons: return false;
        default: return true;
    }
}

const char* nameOf(D d) {
    static const std::map<D, const char*> names{{D::panel, "panel"},
                                                {D::curves, "curves"},
                                                {D::stockCurves, "high-low"},
                                                {D::columnBoxes, "boxes"},
                                                {D::twoColumnCurves, "bands"},
                                                {D::pairCurves, "pairs"},
                                                {D::stackedAreas, "stacked areas"},
                                                {D::stackedBars, "stacked bars"},
                                                {D::ribbons, "ribbons"},
                                                {D::tableChart, "table"},
                                                {D::starChart, "star"},
                                                {D::bubbleChart, "bubble"},
                                                {D::ternaryChart, "ternary"},
                                                {D::roseChart, "rose"},
                                                {D::pieChart, "pie"},
                                                {D::matrixChart, "matrix"},
                                                {D::scatter3D, "3-D scatter"},
                                                {D::fileObject, "file object"},
                                                {D::powerSpectrum, "power spectrum"},
                                                {D::fourierTransform, "Fourier transform"},
                                                {D::periodogram, "periodogram"}};
    return names.at(d);
}
std::string namesOf(const std::set<D>& set) {
    std::string s;
    for (D d : set) s += std::string(s.empty() ? "" : ", ") + nameOf(d);
    return s.empty() ? "nothing" : s;
}

// The new-chart command that opens the panel of a list, and the panel's OK.
struct PanelOfList {
    int16_t list;
    int16_t command;
    int16_t ok;
};
constexpr PanelOfList kPanels[] = {
    {kindlist::linePanel, 139, 27},   {kindlist::ribbonPanel, 140, 12},  {kindlist::barPanel, 141, 40},
    {kindlist::piePanel, 142, 10},    {kindlist::areaPanel, 147, 23},    {kindlist::highLowPanel, 145, 15},
    {kindlist::line3DPanel, 146, 12}, {kindlist::profilePanel, 148, 14}, {kindlist::specialPanel, 149, 38},
    {kindlist::polarPanel, 150, 19},
};
const PanelOfList* panelOf(int16_t list) {
    for (const PanelOfList& p : kPanels)
        if (p.list == list) return &p;
    return nullptr;
}

// The tables the charts are made from: 17 rows (a spectrum takes 2^n + 1)
// of the columns and roles each kind needs.
struct DataShape {
    const char* file;
    std::vector<int16_t> roles; // per column: 2 X, 1 Y, 8 second Y, 3 Z, 4 deviation
};
const DataShape kCurves{"CURVES.QTF", {2, 1, 1, 1}};
const DataShape kPairs{"PAIRS.QTF", {2, 1, 1}};             // X and Y columns in pairs
const DataShape kOneCurve{"ONE.QTF", {2, 1}};               // X and one Y
const DataShape kValues{"VALUES.QTF", {1, 1, 1}};           // values only
const DataShape kAngles{"ANGLES.QTF", {1}};                 // the angles of a rose
const DataShape kPoints{"POINTS.QTF", {2, 1, 3}};           // X, Y and Z
const DataShape kPointErrors{"ERRORS3D.QTF", {2, 1, 3, 4}}; // and the deviation of Y
const DataShape kDeviations{"ERRORS.QTF", {2, 1, 4}};       // X, Y and its deviation
const DataShape kTernary{"TERNARY.QTF", {2, 1, 8}};         // base, left and right parts
const DataShape kFourValues{"STOCK4.QTF", {2, 1, 1, 1, 1}}; // X and four values a row
const DataShape kMatrix{"MATRIX.QTF", {2, 1, 1, 1, 1}};     // heights over X in depth
constexpr int32_t kRows = 17;
constexpr int16_t kFirstCurve = 22; // the part id of curve 1 (curve n: 21 + n)

double cellValue(int32_t line, int32_t column) { return 5 + column + 3 * std::sin(line * 0.7 + column) + (line % 4); }

const DataShape& shapeOf(const ChartKindEntry& e) {
    const int16_t k = e.kind, s = e.subtype;
    if (k == 3 || (k == 6 && (s <= 2 || (s >= 4 && s <= 6) || s == 11))) return kValues;
    if (k == 6 && (s == 10 || s == 12)) return kAngles;
    if (k == 6 && s == 9) return kTernary;
    if ((k == 6 && (s == 13 || s == 14)) || (k == 1 && s == 7) || (k == 2 && s >= 9 && s <= 12)) return kPairs;
    if (k == 6 && s == 15) return kOneCurve;
    if (k == 6 && (s == 7 || s == 8)) return kPointErrors;
    if ((k == 6 && s == 3) || (k == 4 && (s == 5 || s == 6))) return kPoints;
    if (k == 4 && (s == 7 || s == 8)) return kPointErrors;
    if (k == 4 || k == 5) return kMatrix;
    if (k == 1 && (s == 8 || s == 9)) return kDeviations;
    if (k == 11 && (s == 2 || s == 4)) return kFourValues;
    return kCurves;
}

// The entry being made: the panel double of the menu entries reads it.
const ChartKindEntry* gEntry = nullptr;
std::string gObjectFile;
// Global: the kinds of the panels the commands opened.
std::vector<int16_t> gPanelKinds;

int16_t runEntryPanel(KindPanelRequest* request) {
    gPanelKinds.push_back(request->kind);
    if (!gEntry || gEntry->list == kindlist::chartMenu) {
        // The panels without subtypes: confirmed as they are, the object
        // chart with a graph file of the fixtures.
        if (request->objectPath) std::snprintf(request->objectPath, 1026, "%s", gObjectFile.c_str());
        return 1;
    }
    return runKindPanelRequest(request);
}
constexpr KindPanelOps kEntryPanels{.runKindPanel = runEntryPanel};
constexpr ChartRequestOps kNoParameterDialogs{};

class KindEntries : public ChartScenario {
protected:
    void SetUp() override {
        ChartScenario::SetUp();
        installMessageRecorder();
        clearShownMessages();
        gKinds = getChartKindOps();
        gCurves = getCurveRendererOps();
        gAnalyses = getChartAnalysisOps();
        ASSERT_NE(gCurves, nullptr);
        gNotingCurves = notingCurves(*gCurves);
        setChartKindOps(&kNotingKinds);
        setCurveRendererOps(&gNotingCurves);
        setChartAnalysisOps(&kNotingAnalyses);
        setKindPanelOps(&kEntryPanels);
        // The spectra computed with their stored parameters, without asking.
        setChartRequestOps(&kNoParameterDialogs);
        gObjectFile = std::string(QAVO_FIXTURES) + "/io/graphics/im_rgb24.bmp";
    }
    void TearDown() override {
        setChartKindOps(gKinds);
        setCurveRendererOps(gCurves);
        setChartAnalysisOps(gAnalyses);
        gEntry = nullptr;
        gPanelKinds.clear();
        ChartScenario::TearDown();
    }

    // The table of the shape, opened in its window with all its columns
    // selected.
    QplWindow* openShape(const DataShape& shape) {
        if (auto it = tables.find(shape.file); it != tables.end()) return it->second;
        TableDocument* doc = newTableDocument();
        EXPECT_NE(doc, nullptr);
        if (!doc) return nullptr;
        const auto columns = static_cast<int32_t>(shape.roles.size());
        for (int32_t column = 1; column <= columns; ++column) {
            setCellText(doc, 0, column, ("S" + std::to_string(column)).c_str(), 0);
            for (int32_t line = 1; line <= kRows; ++line) {
                char text[32];
                std::snprintf(text, sizeof text, "%.4g", cellValue(line, column));
                setCellText(doc, line, column, text, 0);
            }
            setColumnRole(doc, column, shape.roles[static_cast<size_t>(column - 1)], 0);
        }
        EXPECT_EQ(writeTableFile(doc, (dir / shape.file).c_str()), 1);
        deleteTableDocument(doc);
        openThroughDialog(shape.file);
        QplWindow* table = chartscenario::lastWindow(chartscenario::isTableWindow);
        EXPECT_NE(table, nullptr) << shape.file;
        if (!table) return nullptr;
        // The columns selected whole, as a click on the first title and a
        // Shift-click on the last do (the last may lie beyond the window's
        // edge).
        selectWholeColumns(table, 1, columns);
        tables[shape.file] = table;
        return table;
    }

    // The chart the entry makes from its table: the command (and for a
    // panel entry the radio item and OK in the real panel). What its
    // computation reached, or "none" when no chart came.
    struct Made {
        bool chart = false;
        int16_t kind = 0, subtype = 0;
        bool failed = false;
        bool curveDrawn = false; // a curve's part is on the page
        std::set<D> reached;
        std::vector<std::string> offPage;  // the parts past an edge of the printable area
        std::vector<std::string> messages; // the id and the values of each
    };
    Made make(const ChartKindEntry& e) {
        Made made;
        QplWindow* table = openShape(shapeOf(e));
        if (!table) return made;
        const PanelOfList* panel = panelOf(e.list);
        const int16_t command = panel ? panel->command : e.item;
        gEntry = &e;
        reached().clear();
        clearShownMessages();
        const int32_t graphs = chartscenario::countWindowsOf(chartscenario::isGraphFrame);
        auto send = [&] {
            sendWindowMessage(table, qplmsg::command, command, 0);
            return 0;
        };
        if (panel) {
            const int16_t radio = e.item, ok = panel->ok;
            runScripted(
                {[radio](QplForm* f) { formsteps::click(f, radio); }, [ok](QplForm* f) { formsteps::click(f, ok); }},
                send);
        } else {
            send();
        }
        win::test::processPending();
        gEntry = nullptr;
        made.reached = reached();
        for (const ShownMessage& m : shownMessages()) {
            // What the object chart tells before its panel, without a beep.
            if (m.id == ids::analysis::objectChartInfo) continue;
            char id[16];
            std::snprintf(id, sizeof id, "%x", static_cast<unsigned>(m.id));
            std::string text = id;
            for (const std::string& arg : m.args) text += " \"" + arg + "\"";
            made.messages.push_back(text);
        }
        if (chartscenario::countWindowsOf(chartscenario::isGraphFrame) != graphs + 1) return made;
        QplWindow* frame = chartscenario::lastWindow(chartscenario::isGraphFrame);
        GraphDocument* d = graphDocumentOf(frame);
        if (d->charts.count == 1) {
            const auto* chart = static_cast<const Chart*>(getArrayPtr(&d->charts, 0));
            made.chart = true;
            made.kind = chart->kind;
            made.subtype = chart->subtype;
            made.failed = (chart->stateFlags & chartstate::error) != 0;
            for (int16_t id = kFirstCurve; id < kFirstCurve + 32 && !made.curveDrawn; ++id)
                made.curveDrawn = findChartPartElement(d, chart, id) != nullptr;
        }
        made.offPage = chartscenario::elementsOffThePrintableArea(d);
        // The graph window closed again, its chart with it.
        d->modified = 0;
        while (d->charts.count > 0) {
            auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, d->charts.count - 1));
            deleteArrayItem(&d->charts, d->charts.count - 1);
            freeChartParts(nullptr, chart, chartparts::unplaced);
        }
        destroyWindow(frame);
        win::test::processPending();
        return made;
    }

    std::map<std::string, QplWindow*> tables;
};

// Every entry makes the kind and subtype it names, and its chart is drawn by
// what it names; the second walk: every renderer the program installs is
// reached by at least one entry (the 3-D scatter among them).
TEST_F(KindEntries, EveryEntryMakesItsKindAndEveryRendererHasAnEntry) {
    std::set<D> all;
    for (const ChartKindEntry& e : chartKindEntries()) {
        SCOPED_TRACE("list " + std::to_string(e.list) + " item " + std::to_string(e.item));
        if (e.drawing == D::panel) {
            gPanelKinds.clear();
            make(e);
            ASSERT_FALSE(gPanelKinds.empty()) << "the command opened no panel";
            EXPECT_EQ(gPanelKinds.front(), e.kind) << "the command opens the panel of its kind";
            continue;
        }
        const Made made = make(e);
        all.insert(made.reached.begin(), made.reached.end());
        if (e.drawing == D::fileObject) {
            // The object chart colours the page's elements named as the
            // table's rows: a new page has none, and the renderer says so.
            EXPECT_TRUE(made.reached.count(D::fileObject)) << "not drawn as a file object";
            EXPECT_EQ(made.messages, std::vector<std::string>{"ea1010d"});
            continue;
        }
        for (const std::string& m : made.messages) ADD_FAILURE() << "message " << m;
        if (!made.chart) {
            ADD_FAILURE() << "no chart came";
            continue;
        }
        EXPECT_EQ(made.kind, e.kind);
        if (e.list != kindlist::chartMenu) EXPECT_EQ(made.subtype, e.subtype);
        EXPECT_FALSE(made.failed) << "the chart failed";
        // Bars from pairs of values stand on the page beside an X column
        // too (the X column must not leave the chart without its curves).
        if (e.kind == 2 && e.subtype >= 9 && e.subtype <= 12) EXPECT_TRUE(made.curveDrawn) << "no curve drawn";
        for (const std::string& off : made.offPage) ADD_FAILURE() << off;
        std::set<D> drawnBy;
        for (D d : made.reached)
            if (exclusive(d)) drawnBy.insert(d);
        if (exclusive(e.drawing))
            EXPECT_EQ(namesOf(drawnBy), nameOf(e.drawing));
        else
            EXPECT_EQ(namesOf(drawnBy), "nothing") << "drawn as " << nameOf(e.drawing);
        if (e.drawing != D::curves)
            EXPECT_TRUE(made.reached.count(e.drawing))
                << nameOf(e.drawing) << " not reached: " << namesOf(made.reached);
    }
    // The second walk.
    const std::pair<D, bool> installed[] = {
        {D::tableChart, gKinds->renderTableChart != nullptr},
        {D::starChart, gKinds->renderMultiColumnChart != nullptr},
        {D::bubbleChart, gKinds->renderXYPairChart != nullptr},
        {D::ternaryChart, gKinds->renderSpecialChart != nullptr},
        {D::roseChart, gKinds->renderCircularChart != nullptr},
        {D::pieChart, gKinds->renderPieChart != nullptr},
        {D::matrixChart, gKinds->renderAreaSurfaceChart != nullptr},
        {D::scatter3D, gKinds->renderMeshChart != nullptr},
        {D::fileObject, gKinds->renderFileObjectChart != nullptr},
        {D::periodogram, gAnalyses->computePeriodogram != nullptr},
        {D::powerSpectrum, gAnalyses->computePowerSpectrum != nullptr},
        {D::fourierTransform, gAnalyses->computeFourierTransform != nullptr},
        {D::stockCurves, gCurves->drawStockCurve != nullptr},
        {D::columnBoxes, gCurves->drawColumnBoxes != nullptr},
        {D::twoColumnCurves, gCurves->drawTwoColumnCurve != nullptr},
        {D::pairCurves, gCurves->drawXYPairCurves != nullptr},
        {D::stackedAreas, gCurves->drawStackedAreas != nullptr},
        {D::stackedBars, gCurves->drawStackedBars != nullptr},
        {D::ribbons, gCurves->drawRibbonCurve != nullptr},
    };
    for (const auto& [drawing, built] : installed) {
        EXPECT_TRUE(built) << nameOf(drawing) << " is not installed";
        EXPECT_TRUE(all.count(drawing)) << "no entry reaches the " << nameOf(drawing) << " renderer";
    }
}

// The same charts on the larger pages of the page format dialog, A4 and
// Letter, portrait (the walk above has the default A5): every part of each,
// its legend among them, lies on the page.
TEST_F(KindEntries, EveryEntrysChartLiesOnTheA4AndTheLetterPage) {
    GraphPreferences& prefs = graphPreferences();
    const GraphPreferences before = prefs;
    struct Format {
        const char* name;
        int16_t paper;
    };
    for (const Format format : {Format{"A4", 1}, Format{"Letter", 4}}) {
        prefs.paperFormat = format.paper;
        prefs.orientation = kPortrait;
        for (const ChartKindEntry& e : chartKindEntries()) {
            // A menu entry makes what its kind's entries make; the object
            // chart has no element of a new page to colour.
            if (e.drawing == D::panel || e.drawing == D::fileObject) continue;
            SCOPED_TRACE(std::string(format.name) + ": list " + std::to_string(e.list) + " item " +
                         std::to_string(e.item));
            const Made made = make(e);
            EXPECT_TRUE(made.chart) << "no chart came";
            for (const std::string& off : made.offPage) ADD_FAILURE() << off;
        }
    }
    prefs = before;
}

} // namespace

} // namespace kindentries_test

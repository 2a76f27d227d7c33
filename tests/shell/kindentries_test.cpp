// The table of chart kind entries walked whole in the started program on the
// headless presenter: every entry of the Chart menu and of the kind panels
// makes its chart from a small table as the user does (the table window's
// command, the real panel with the entry's radio item clicked and OK), and
// the chart is drawn by what the entry names: high-low ranges by the
// high-low pass, a spectrum by the spectrum, a 3-D scatter by its renderer.
// A second walk finds, for every renderer the program installs, an entry
// that reaches it.
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "chartscenario.h"
#include "chart/3d/pagepoint.h"
#include "chart/dialogs/axisnotebookstate.h"
#include "chart/dialogs/kindpanels.h"
#include "chart/dialogs/rotateviewdialog.h"
#include "chart/dialogs/spectrumoptions.h"
#include "chart/dialogs/valuelabeldialog.h"
#include "chart/layout/chartkinds.h"
#include "chart/layout/chartprimitive.h"
#include "chart/layout/columnstatistics.h"
#include "chart/layout/curverenderers.h"
#include "chart/layout/dataanalysisops.h"
#include "chart/layout/depthwalls.h"
#include "chart/layout/legendentry.h"
#include "chart/layout/primitives3d.h"
#include "chart/layout/scene3dprojection.h"
#include "chart/layout/scene3dview.h"
#include "chart/layout/viewprojection.h"
#include "chart/model/chart.h"
#include "chart/model/chartcomputeops.h"
#include "chart/model/chartcreation.h"
#include "chart/model/chartpartids.h"
#include "chart/model/chartpreferences.h"
#include "chart/model/chartrecalc.h"
#include "chart/model/chartrequests.h"
#include "chart/model/chartstate.h"
#include "chart/model/drawingcoord.h"
#include "chart/model/kindentries.h"
#include "chart/model/kindsetup.h"
#include "chart/render/categorybars.h"
#include "framework/base/memory.h"
#include "framework/base/ownedstring.h"
#include "framework/resources/reslib.h"
#include "framework/windows/formitems.h"
#include "graph/editor/graphexport.h"
#include "graph/editor/toolselect.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elements/chartpartelement.h"
#include "graph/model/elements/lineelement.h"
#include "graph/model/elements/openpolyline.h"
#include "graph/model/elements/polylineelement.h"
#include "graph/model/elements/textelement.h"
#include "graph/model/graphdocument.h"
#include "graphics/drivers/drivers.h"
#include "graphics/geometry.h"
#include "graphics/styleentry.h"
#include "graphics/vgcdriver.h"
#include "platform/win/sysvalues.h"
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

// ---- what a driver was given to draw --------------------------------------

// One drawing call: a text run (its characters) or a shape (its colour),
// with its box in the driver's coordinates.
struct DrawnCall {
    bool text = false;
    std::string chars;
    uint32_t colour = 0;
    Rect box{};
};
// One text run anywhere on the page: its characters, colour and angle (as
// the driver is to draw it, tenths of a degree: a text turned by a matrix of
// its own has that matrix's turn, not only its own angle) and where it
// starts, as shares of the page's width and height from its top left corner.
struct PageRun {
    std::string chars;
    uint32_t colour = 0;
    int16_t angle = 0;
    double x = 0, y = 0;
};
// Global: what the drivers being watched drew in the legend's box on the
// page (page units), by device kind, the texts they drew anywhere on the
// page and the pictures they were given.
struct DrawnCalls {
    Rect legendPage{};
    Rect page{};
    std::vector<DrawnCall> legendRuns;
    std::vector<PageRun> pageRuns;
    int32_t images = 0;
    std::set<uint32_t> legendColours;
};
DrawnCalls gDrawn[kDriverSlots];
const VgcDriver* gRealDriver[kDriverSlots] = {};
VgcDriver gWatchingDriver[kDriverSlots] = {};
// Global: the watched drivers note texts without drawing them, so that the
// pictures of the page show what the two drivers draw alike and the texts,
// which two rasterisers shape each their own way, are compared as runs.
bool gHideTexts = false;

uint32_t colourWord(const ColourRecord& c) {
    return static_cast<uint32_t>((c.red & 0xFF) << 16 | (c.green & 0xFF) << 8 | (c.blue & 0xFF));
}
Rect boxOfPoints(int32_t n, const Point* points) {
    if (n <= 0) return {};
    int32_t x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
    for (int32_t i = 1; i < n; ++i) {
        x0 = std::min(x0, points[i].x), x1 = std::max(x1, points[i].x);
        y0 = std::min(y0, points[i].y), y1 = std::max(y1, points[i].y);
    }
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}
// A box of the page (page units) in the driver's coordinates: its corners
// taken there by the context's own mapping.
Rect deviceBox(Vgc* vgc, const Rect& page) {
    if (page.w <= 0 || page.h <= 0) return {};
    Point corners[2]{};
    vgc->toDevice.point(&vgc->toDevice, page.x, page.y, &corners[0].x, &corners[0].y);
    vgc->toDevice.point(&vgc->toDevice, page.x + page.w, page.y + page.h, &corners[1].x, &corners[1].y);
    return boxOfPoints(2, corners);
}

// Notes the call when it lies in the legend's box (the box taken to the
// driver's coordinates by the context's own mapping).
template <DeviceKind kind>
void note(Vgc* vgc, DrawnCall call) {
    DrawnCalls& d = gDrawn[kind];
    const Rect legend = deviceBox(vgc, d.legendPage);
    Rect cut{};
    if (legend.w <= 0 || !overlapRect(&cut, call.box, legend)) return;
    // What reaches past the legend on two opposite sides passes by it (the
    // frame of the printable area the view draws round the page).
    const bool acrossX = call.box.x < legend.x && call.box.x + call.box.w > legend.x + legend.w;
    const bool acrossY = call.box.y < legend.y && call.box.y + call.box.h > legend.y + legend.h;
    if (acrossX || acrossY) return;
    if (call.text) {
        d.legendRuns.push_back(call);
    } else {
        d.legendColours.insert(call.colour);
    }
}
// A point of the page in the driver's coordinates through the page's own
// mapping: a text turned by a matrix of its own (the top of the context's
// stack; only the top takes part) is drawn through that matrix, which turns
// the text about its corner but does not move the page.
void pageToDevice(const Vgc* vgc, double x, double y, double* outX, double* outY) {
    if (vgc->matrixTop >= 0) {
        // The page point the turning matrix takes to (x, y).
        const double* r = vgc->matrixStack[vgc->matrixTop];
        const double det = r[0] * r[3] - r[1] * r[2];
        if (det != 0) {
            const double u = x - r[4], v = y - r[5];
            x = (u * r[3] - v * r[2]) / det;
            y = (v * r[0] - u * r[1]) / det;
        }
    }
    const double* m = vgc->toDevice.matrix;
    *outX = x * m[0] + y * m[2] + m[4];
    *outY = x * m[1] + y * m[3] + m[5];
}
// Notes a text run on the page: its start taken back to shares of the page
// through the corners of the page in the driver's coordinates.
template <DeviceKind kind>
void notePageRun(Vgc* vgc, int32_t x, int32_t y, std::string chars) {
    const Rect& page = gDrawn[kind].page;
    if (page.w <= 0 || page.h <= 0) return;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    pageToDevice(vgc, page.x, page.y, &x0, &y0);
    pageToDevice(vgc, static_cast<double>(page.x) + page.w, static_cast<double>(page.y) + page.h, &x1, &y1);
    if (std::fabs(x1 - x0) < 1 || std::fabs(y1 - y0) < 1) return;
    gDrawn[kind].pageRuns.push_back({std::move(chars), colourWord(vgc->text.colour),
                                     static_cast<int16_t>(vgc->deviceTextAngle), (x - x0) / (x1 - x0),
                                     (y - y0) / (y1 - y0)});
}
template <DeviceKind kind>
int16_t watchText(Vgc* vgc, int32_t x, int32_t y, const char* text) {
    note<kind>(vgc, {true, text ? text : "", 0, {x, y - 2, 4, 4}});
    if (text && std::strcmp(text, " ") != 0) notePageRun<kind>(vgc, x, y, text);
    return gHideTexts ? 1 : gRealDriver[kind]->drvText(vgc, x, y, text);
}
// A positioned run is noted character by character, each where its advance
// along the baseline puts it: a driver without positioned texts is given
// such a run one character at a time.
template <DeviceKind kind>
int16_t watchTextPositioned(Vgc* vgc, int32_t x, int32_t y, int32_t n, const char* chars, const int32_t* advances) {
    const std::string run(chars, static_cast<size_t>(std::max(n, 0)));
    note<kind>(vgc, {true, run, 0, {x, y - 2, 4, 4}});
    const double angle = vgc->deviceTextAngle * std::numbers::pi / 1800;
    for (int32_t i = 0; i < n; ++i) {
        if (chars[i] == ' ') continue;
        const double along = i > 0 && advances ? advances[i] : 0;
        notePageRun<kind>(vgc, x + static_cast<int32_t>(std::lround(along * std::cos(angle))),
                          y + static_cast<int32_t>(std::lround(along * std::sin(angle))), std::string(1, chars[i]));
    }
    return gHideTexts ? 1 : gRealDriver[kind]->drvTextPositioned(vgc, x, y, n, chars, advances);
}
template <DeviceKind kind>
int16_t watchFillPath(Vgc* vgc, int32_t n, const uint8_t* types, const Point* points) {
    note<kind>(vgc, {false, {}, colourWord(vgc->fill.colour), boxOfPoints(n, points)});
    return gRealDriver[kind]->drvFillPath(vgc, n, types, points);
}
template <DeviceKind kind>
int16_t watchPolygon(Vgc* vgc, int32_t n, const uint8_t* types, const Point* points) {
    note<kind>(vgc, {false, {}, colourWord(vgc->fill.colour), boxOfPoints(n, points)});
    return gRealDriver[kind]->drvPolygon(vgc, n, types, points);
}
template <DeviceKind kind>
int16_t watchStrokePath(Vgc* vgc, int32_t n, const uint8_t* types, const Point* points) {
    note<kind>(vgc, {false, {}, colourWord(vgc->line.colour), boxOfPoints(n, points)});
    return gRealDriver[kind]->drvStrokePath(vgc, n, types, points);
}
template <DeviceKind kind>
int16_t watchPolyline(Vgc* vgc, int32_t n, const Point* points) {
    note<kind>(vgc, {false, {}, colourWord(vgc->line.colour), boxOfPoints(n, points)});
    return gRealDriver[kind]->drvPolyline(vgc, n, points);
}
template <DeviceKind kind>
int16_t watchBox(Vgc* vgc, Point corner0, Point corner1) {
    const Point corners[2] = {corner0, corner1};
    note<kind>(vgc, {false, {}, colourWord(vgc->fill.colour), boxOfPoints(2, corners)});
    return gRealDriver[kind]->drvBox(vgc, corner0, corner1);
}
template <DeviceKind kind>
int16_t watchArc(Vgc* vgc, int16_t filled, Point centre, int32_t rx, int32_t ry, int16_t start, int16_t end,
                 int16_t rotation) {
    const Point corners[2] = {{centre.x - rx, centre.y - ry}, {centre.x + rx, centre.y + ry}};
    note<kind>(vgc, {false, {}, colourWord(filled ? vgc->fill.colour : vgc->line.colour), boxOfPoints(2, corners)});
    return gRealDriver[kind]->drvArc(vgc, filled, centre, rx, ry, start, end, rotation);
}
template <DeviceKind kind>
int16_t watchImage(Vgc* vgc, const Rect* rect, const PixelImage* image, int16_t rotation) {
    ++gDrawn[kind].images;
    return gRealDriver[kind]->drvImage(vgc, rect, image, rotation);
}
// The driver opened on a file puts itself into the context: the watching
// copy takes its place again.
template <DeviceKind kind>
int16_t watchOpen(Vgc* vgc, int16_t flags, void* target, void* parameter) {
    const int16_t opened = gRealDriver[kind]->drvOpen(vgc, flags, target, parameter);
    if (opened && vgc->driver == gRealDriver[kind]) vgc->driver = &gWatchingDriver[kind];
    return opened;
}

// The copy of a driver that notes what it is given, each slot the real
// driver has.
template <DeviceKind kind>
const VgcDriver* watchingDriver(const VgcDriver* real) {
    gRealDriver[kind] = real;
    VgcDriver w = *real;
    if (real->drvOpen) w.drvOpen = watchOpen<kind>;
    if (real->drvText) w.drvText = watchText<kind>;
    if (real->drvTextPositioned) w.drvTextPositioned = watchTextPositioned<kind>;
    if (real->drvFillPath) w.drvFillPath = watchFillPath<kind>;
    if (real->drvPolygon) w.drvPolygon = watchPolygon<kind>;
    if (real->drvStrokePath) w.drvStrokePath = watchStrokePath<kind>;
    if (real->drvPolyline) w.drvPolyline = watchPolyline<kind>;
    if (real->drvBox) w.drvBox = watchBox<kind>;
    if (real->drvArc) w.drvArc = watchArc<kind>;
    if (real->drvImage) w.drvImage = watchImage<kind>;
    gWatchingDriver[kind] = w;
    return &gWatchingDriver[kind];
}

// The box (page units) of the chart's legend: its group of entries and its
// frame; empty without a legend.
Rect legendOnPage(GraphDocument* d) {
    Rect legend{};
    bool any = false;
    const int32_t count = countRecords(d->elements, 1);
    for (int32_t i = 1; i <= count; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
        const ChartPartElement* part = e && !isRecordDeleted(e) ? asChartPart(e) : nullptr;
        if (!part || (part->partId != 22000 && part->partId != 22001)) continue;
        Rect b{};
        getElementBounds(e, &b);
        b = normalizedRect(b);
        if (b.w <= 0 || b.h <= 0) continue;
        if (!any) {
            legend = b;
            any = true;
            continue;
        }
        const int32_t x1 = std::max(legend.x + legend.w, b.x + b.w), y1 = std::max(legend.y + legend.h, b.y + b.h);
        legend.x = std::min(legend.x, b.x), legend.y = std::min(legend.y, b.y);
        legend.w = x1 - legend.x, legend.h = y1 - legend.y;
    }
    return legend;
}

// ---- what the legend shows beside what the chart draws ---------------------

// The kinds of shape among elements: a stroked line (or an outline without
// fill), a marker, a filled shape (box, area, sector, bar, a text on a box
// of the curve's colour, a picture); whether a text or a picture is among
// them.
struct ShapeKinds {
    bool line = false, marker = false, filled = false, text = false, picture = false;
    bool any() const { return line || marker || filled; }
};
std::string describeKinds(const ShapeKinds& k) {
    std::string s;
    for (const auto& [has, name] :
         {std::pair{k.filled, "filled box"}, std::pair{k.line, "line"}, std::pair{k.marker, "marker"}})
        if (has) s += std::string(s.empty() ? "" : " + ") + name;
    return s.empty() ? "no key" : s;
}
bool filledElement(GraphElement* e) {
    FillStyleEntry fill{};
    return getElementProperty(e, propertycode::fill, &fill) && (fill.kind & 0x07) != 0;
}
void noteShapeKind(GraphElement* e, ShapeKinds& k) {
    switch (e->type) {
        case elementtype::text:
            k.text = true;
            if (filledElement(e)) k.filled = true;
            return;
        case elementtype::marker: k.marker = true; return;
        case elementtype::bitmap: k.filled = k.picture = true; return;
        case elementtype::line: k.line = true; return;
        case elementtype::rectangle:
        case elementtype::roundRect:
        case elementtype::ellipse:
        case elementtype::openPolyline:
        case elementtype::polyline:
        case elementtype::polygon: (filledElement(e) ? k.filled : k.line) = true; return;
        default: return;
    }
}

// A legend entry on the page: its curve (1 to 32; 0 the class below the
// lowest level) and what its key and text draw.
struct ShownEntry {
    int32_t curve = 0;
    ShapeKinds key;
};
// What the page shows of a chart's curves and its legend: for each curve
// part, the kinds of shape it draws, and of each curve's further part (the
// range lines of a high-low curve, error bars); for each entry of the
// legend, its key; the legend's box (empty without a legend).
struct LegendOnPage {
    std::map<int32_t, ShapeKinds> curves;
    std::map<int32_t, ShapeKinds> furtherParts;
    std::vector<ShownEntry> entries;
    Rect legend{};
};
LegendOnPage legendAndCurves(GraphDocument* d) {
    LegendOnPage shown;
    shown.legend = legendOnPage(d);
    // The parts by their group number, and the part each element belongs to.
    std::map<int16_t, const ChartPartElement*> parts;
    const int32_t count = countRecords(d->elements, 1);
    for (int32_t i = 1; i <= count; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
        if (const ChartPartElement* part = e && !isRecordDeleted(e) ? asChartPart(e) : nullptr)
            parts[part->group.ownGroupNumber] = part;
    }
    auto inLegend = [&](const ChartPartElement* part) {
        for (int32_t depth = 0; part && depth < 16; ++depth) {
            if (part->partId == partid::legendBox) return true;
            const auto up = parts.find(part->group.header.groupNumber);
            part = up == parts.end() ? nullptr : up->second;
        }
        return false;
    };
    std::map<int16_t, ShownEntry> entries; // by part id
    for (int32_t i = 1; i <= count; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
        if (!e || isRecordDeleted(e) || (e->flags & elementflag::hidden) || isGroupType(e->type)) continue;
        const auto owner = parts.find(e->groupNumber);
        if (owner == parts.end()) continue;
        const int16_t id = owner->second->partId;
        if (id >= partid::firstCurve && id <= partid::lastCurve) {
            noteShapeKind(e, shown.curves[id - partid::firstCurve + 1]);
        } else if (id >= partid::firstCurvePart && id < partid::firstCurvePart + 32) {
            noteShapeKind(e, shown.furtherParts[id - partid::firstCurvePart + 1]);
        } else if (id >= partid::firstPlace && id <= partid::lowestClassEntry && inLegend(owner->second)) {
            ShownEntry& entry = entries[id];
            entry.curve = id == partid::lowestClassEntry ? 0 : id - partid::firstPlace + 1;
            noteShapeKind(e, entry.key);
        }
    }
    for (auto& [id, entry] : entries) shown.entries.push_back(entry);
    std::erase_if(shown.curves, [](const auto& curve) { return !curve.second.any(); });
    std::erase_if(shown.furtherParts, [](const auto& part) { return !part.second.any(); });
    return shown;
}

// The charts that name their curves elsewhere than in a legend, and where.
struct NamedElsewhere {
    int16_t kind, firstSubtype, lastSubtype;
    const char* where;
};
constexpr NamedElsewhere kNamedElsewhere[] = {
    {3, 1, 6, "a pie names its sectors beside them"},
    {4, 1, 4, "a value matrix is one surface, its columns counted along its depth axis"},
    {4, 13, 14, "one set of cells, sized by the values"},
    {5, 0, 0, "a table chart names its columns in their heads"},
    {6, 4, 6, "box plots name their columns along the X axis"},
    {6, 11, 11, "box plots name their columns along the X axis"},
    {6, 10, 10, "a rose of one set of directions"},
    {6, 12, 12, "a rose of one set of directions"},
    {6, 13, 13, "the spectrum titles each curve's own value axis"},
    {7, 1, 5, "a profile chart titles each curve's own value axis"},
};
const char* namedElsewhere(const ChartKindEntry& e) {
    for (const NamedElsewhere& n : kNamedElsewhere)
        if (n.kind == e.kind && e.subtype >= n.firstSubtype && e.subtype <= n.lastSubtype) return n.where;
    return nullptr;
}

// The entries whose charts draw their data as curves (the areas of a value
// matrix are one scene of surfaces).
bool drawsCurveParts(const ChartKindEntry& e) {
    return e.drawing != D::panel && e.drawing != D::fileObject && !(e.kind == 4 && e.subtype <= 4);
}

// The key a curve's entry must show: a filled box for a curve drawn filled
// (bars, areas, sectors, classes of levels), a line for one drawn as lines,
// and a marker beside either when the curve has markers. A band between two
// curves is filled in colours of its own, and each curve's entry shows its
// line.
ShapeKinds keyOfCurve(const ShapeKinds& curve, const ChartKindEntry& e) {
    ShapeKinds key;
    const bool band = e.drawing == D::pairCurves;
    // A vector chart's arrows are each point's decoration, not a line
    // through its points: its key shows the marker where the curve has
    // one, a line where it has none.
    const bool vectors = e.kind == 6 && (e.subtype == 7 || e.subtype == 8);
    key.filled = curve.filled && !band;
    key.line = curve.line && !key.filled && !(vectors && curve.marker);
    key.marker = curve.marker;
    return key;
}

// What is wrong with the legend of the entry's chart on the page: the
// legend past the printable area; a curve drawn without its entry (unless
// the chart names its curves elsewhere or its legend is switched off); an
// entry without its text, of no curve on the page, or whose key is missing
// or of another kind than its curve is drawn as. The class below a contour
// map's lowest level has no curve of its own, nor have the classes of
// cells drawn as one picture: their keys are filled boxes.
std::vector<std::string> findLegendFaults(GraphDocument* d, const LegendOnPage& shown, const ChartKindEntry& e) {
    std::vector<std::string> faults;
    Rect print{};
    getPrintAreaUnits(d, &print);
    const Rect& l = shown.legend;
    if (l.w > 0 && (l.x < print.x || l.y < print.y || l.x + l.w > print.x + print.w || l.y + l.h > print.y + print.h)) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "the legend (%.2f, %.2f cm from the printable area's corner, %.2f x %.2f cm) "
                      "reaches past the printable area (%.2f x %.2f cm)",
                      unitsToCm(l.x - print.x), unitsToCm(l.y - print.y), unitsToCm(l.w), unitsToCm(l.h),
                      unitsToCm(print.w), unitsToCm(print.h));
        faults.emplace_back(text);
    }
    const bool picture =
        std::any_of(shown.curves.begin(), shown.curves.end(), [](const auto& curve) { return curve.second.picture; });
    std::set<int32_t> named;
    for (const ShownEntry& entry : shown.entries) {
        const std::string which = "the legend entry of curve " + std::to_string(entry.curve);
        named.insert(entry.curve);
        if (!entry.key.text) faults.push_back(which + " has no text");
        const auto curve = shown.curves.find(entry.curve);
        ShapeKinds want;
        if (curve != shown.curves.end()) {
            want = keyOfCurve(curve->second, e);
        } else if (entry.curve == 0 || picture) {
            want.filled = true;
        } else {
            faults.push_back(which + " names no curve on the page");
            continue;
        }
        if (describeKinds(entry.key) != describeKinds(want))
            faults.push_back(which + ": its key shows " + describeKinds(entry.key) + ", its curve is drawn as " +
                             (curve != shown.curves.end() ? describeKinds(curve->second) : "classes") + " (key " +
                             describeKinds(want) + ")");
    }
    if (shown.entries.empty()) {
        if (namedElsewhere(e)) return faults;
        if (d->charts.count == 1) {
            const auto* chart = static_cast<const Chart*>(getArrayPtr(&d->charts, 0));
            if (static_cast<uint32_t>(chart->valueBoxes[0].value1) & legendflag::off) return faults;
        }
    }
    for (const auto& [curve, kinds] : shown.curves)
        if (!named.count(curve))
            faults.push_back("curve " + std::to_string(curve) + " (" + describeKinds(kinds) + ") has no legend entry");
    return faults;
}

// The texts of the runs, one per baseline: the runs on it in their order
// from the left, joined without the blanks (one driver writes a text as a
// run, another character by character).
std::set<std::string> linesOf(std::vector<DrawnCall> runs) {
    std::sort(runs.begin(), runs.end(), [](const DrawnCall& a, const DrawnCall& b) {
        return a.box.y != b.box.y ? a.box.y < b.box.y : a.box.x < b.box.x;
    });
    std::map<int32_t, std::string> lines;
    for (const DrawnCall& r : runs)
        for (char c : r.chars)
            if (c != ' ') lines[r.box.y] += c;
    std::set<std::string> texts;
    for (const auto& [y, text] : lines)
        if (!text.empty()) texts.insert(text);
    return texts;
}

std::string joined(const std::set<std::string>& texts) {
    std::string s;
    for (const std::string& t : texts) s += "[" + t + "]";
    return s;
}
std::string joined(const std::set<uint32_t>& colours) {
    std::string s;
    for (uint32_t c : colours) {
        char one[16];
        std::snprintf(one, sizeof one, " %06x", static_cast<unsigned>(c));
        s += one;
    }
    return s;
}

// The pixels of a picture from column x0 to x1 and row y0 to y1, row by
// row; empty when the box is.
screenpicture::Picture boxOfPicture(const screenpicture::Picture& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    screenpicture::Picture box{x1 - x0 + 1, y1 - y0 + 1, {}};
    if (box.width <= 0 || box.height <= 0) return {};
    box.pixels.resize(static_cast<size_t>(box.width) * static_cast<size_t>(box.height));
    uint32_t* out = box.pixels.data();
    for (int32_t y = y0; y <= y1; ++y) {
        const uint32_t* row = p.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(p.width);
        out = std::copy(row + x0, row + x1 + 1, out);
    }
    return box;
}

// The part of a view's picture that shows the page: white from the first
// white pixel of the middle row and column to the last pixel that is not
// the grey around the page.
screenpicture::Picture pageOfView(const screenpicture::Picture& view) {
    if (view.width < 4 || view.height < 4) return {};
    const uint32_t grey = view.at(view.width - 1, view.height - 1);
    const int32_t midY = view.height / 2;
    int32_t x0 = 0, x1 = view.width - 1, y0 = 0, y1 = view.height - 1;
    while (x0 < view.width && view.at(x0, midY) != 0xFFFFFF) ++x0;
    while (x1 > x0 && view.at(x1, midY) == grey) --x1;
    const int32_t midX = (x0 + x1) / 2;
    while (y0 < view.height && view.at(midX, y0) != 0xFFFFFF) ++y0;
    while (y1 > y0 && view.at(midX, y1) == grey) --y1;
    return boxOfPicture(view, x0, y0, x1, y1);
}

// The part of a picture of the page that shows a box of the page (page
// units), grown by `grow` pixels on every side (shrunk when negative).
screenpicture::Picture partOfPage(const screenpicture::Picture& page, const GraphDocument* d, const Rect& box,
                                  int32_t grow) {
    auto column = [&](int64_t x) { return static_cast<int32_t>((x - d->pageX) * page.width / d->pageWidth); };
    auto row = [&](int64_t y) { return static_cast<int32_t>((y - d->pageY) * page.height / d->pageHeight); };
    const int32_t x0 = std::max(column(box.x) - grow, 0), x1 = std::min(column(box.x + box.w) + grow, page.width - 1);
    const int32_t y0 = std::max(row(box.y) - grow, 0), y1 = std::min(row(box.y + box.h) + grow, page.height - 1);
    return boxOfPicture(page, x0, y0, x1, y1);
}

// The part of a picture of the page inside the printable area, two pixels
// in from its edges (the screen draws the area's border, the export does
// not).
screenpicture::Picture printableOf(const screenpicture::Picture& page, const GraphDocument* d) {
    Rect print{};
    getPrintAreaUnits(d, &print);
    return partOfPage(page, d, print, -2);
}

// The graph window's page painted once by the watched screen driver (the
// window as large as the screen allows, the whole page in view) and
// exported to `eps` by the watched PostScript driver, the texts noted but
// not drawn: what each driver was given goes to gDrawn, the calls in the
// box `legend` (page units) apart. The picture of the page in the view;
// empty when the export failed.
screenpicture::Picture drawPageBothWays(QplWindow* frame, const std::string& eps, const Rect& legend) {
    GraphDocument* d = graphDocumentOf(frame);
    for (DrawnCalls& calls : gDrawn) calls = {};
    gDrawn[kDeviceScreen].legendPage = gDrawn[kDevicePostScript].legendPage = legend;
    gDrawn[kDeviceScreen].page = gDrawn[kDevicePostScript].page = Rect{d->pageX, d->pageY, d->pageWidth, d->pageHeight};
    gHideTexts = true;
    const int32_t screenW = win::querySysValue(win::SysValue::screenWidth);
    const int32_t screenH = win::querySysValue(win::SysValue::screenHeight);
    const Rect large{8, 8, screenW - 40, screenH - 60};
    setWindowRect(frame, &large);
    win::test::processPending();
    QplWindow* view = d->viewWindow;
    setZoom(view, zoomkind::fitPage, Rect{}, 1);
    win::test::processPending();
    Vgc* screen = d->viewVgc;
    const VgcDriver* real = screen->driver;
    screen->driver = watchingDriver<kDeviceScreen>(real);
    invalidateWindow(view, nullptr);
    win::test::processPending();
    screen->driver = real;
    screenpicture::Picture shown = pageOfView(chartscenario::viewPicture(frame));
    const VgcDriver* realPs = driverTable[kDevicePostScript];
    driverTable[kDevicePostScript] = watchingDriver<kDevicePostScript>(realPs);
    const int16_t exported = exportPostScript(d, eps.c_str(), "EPS", 0, 0, 0);
    driverTable[kDevicePostScript] = realPs;
    gHideTexts = false;
    return exported == 1 ? shown : screenpicture::Picture{};
}

// The share of the pixels of one picture with no pixel of the other within
// a pixel of it (off by at most 24 in every channel), the larger of the two
// ways: the drivers smooth edges and round a marker's side each their own
// way, but a part drawn by one and not by the other stands out. Pictures of
// different sizes differ everywhere.
double shareOffNearby(const screenpicture::Picture& a, const screenpicture::Picture& b) {
    if (a.pixels.empty() || a.width != b.width || a.height != b.height) return 1.0;
    // The loops read the rows directly: the test code runs unoptimised,
    // and two whole pages are compared for every entry.
    auto near = [](uint32_t p, uint32_t q) {
        const int blue = static_cast<int>(p & 0xFF) - static_cast<int>(q & 0xFF);
        const int green = static_cast<int>((p >> 8) & 0xFF) - static_cast<int>((q >> 8) & 0xFF);
        const int red = static_cast<int>((p >> 16) & 0xFF) - static_cast<int>((q >> 16) & 0xFF);
        return blue >= -24 && blue <= 24 && green >= -24 && green <= 24 && red >= -24 && red <= 24;
    };
    auto oneWay = [&](const screenpicture::Picture& p, const screenpicture::Picture& q) {
        int64_t off = 0;
        const int32_t w = p.width, h = p.height;
        const uint32_t* mine = p.pixels.data();
        const uint32_t* other = q.pixels.data();
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const uint32_t c = mine[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
                bool found = false;
                for (int32_t qy = y > 0 ? y - 1 : 0; qy <= y + 1 && qy < h && !found; ++qy)
                    for (int32_t qx = x > 0 ? x - 1 : 0; qx <= x + 1 && qx < w && !found; ++qx)
                        found =
                            near(c, other[static_cast<size_t>(qy) * static_cast<size_t>(w) + static_cast<size_t>(qx)]);
                if (!found) ++off;
            }
        return static_cast<double>(off) / (static_cast<double>(w) * static_cast<double>(h));
    };
    return std::max(oneWay(a, b), oneWay(b, a));
}

// The text runs of one picture that the other lacks: a run of the same
// characters, colour and angle within `apart` of the page's width and
// height, each run of the other matched once; a line for each, the screen's
// first.
std::vector<std::string> runsNotInBoth(const std::vector<PageRun>& screen, const std::vector<PageRun>& eps,
                                       double apart) {
    std::vector<bool> taken(eps.size(), false);
    std::vector<std::string> lacking;
    auto describe = [](const char* where, const PageRun& r) {
        char text[160];
        std::snprintf(text, sizeof text, "%s only: \"%s\" colour %06x angle %d at %.4f, %.4f", where, r.chars.c_str(),
                      static_cast<unsigned>(r.colour), static_cast<int>(r.angle), r.x, r.y);
        return std::string(text);
    };
    for (const PageRun& r : screen) {
        size_t best = eps.size();
        double nearest = apart;
        for (size_t i = 0; i < eps.size(); ++i) {
            const PageRun& e = eps[i];
            if (taken[i] || e.chars != r.chars || e.colour != r.colour || e.angle != r.angle) continue;
            const double distance = std::max(std::fabs(e.x - r.x), std::fabs(e.y - r.y));
            if (distance <= nearest) best = i, nearest = distance;
        }
        if (best < eps.size())
            taken[best] = true;
        else
            lacking.push_back(describe("screen", r));
    }
    for (size_t i = 0; i < eps.size(); ++i)
        if (!taken[i]) lacking.push_back(describe("EPS", eps[i]));
    return lacking;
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
constexpr int32_t kRows = 17;
struct DataShape {
    const char* file;
    std::vector<int16_t> roles;          // per column: 2 X, 1 Y, 8 second Y, 3 Z, 4 deviation
    std::vector<std::string> names = {}; // the column titles; "S1", "S2", ... when empty
    // The cells; cellValue when empty. A value that is not a number leaves
    // its cell empty (a missing value).
    std::function<double(int32_t line, int32_t column)> value = {};
    int32_t rows = kRows;
    // The name of each row, in the table's first column; none when empty.
    std::vector<std::string> rowNames = {};
    // The table's corner cell, the name of its rows; none when empty.
    std::string corner = {};
};
const DataShape kCurves{"CURVES.QTF", {2, 1, 1, 1}};
const DataShape kPairs{"PAIRS.QTF", {2, 1, 1}};                             // X and Y columns in pairs
const DataShape kOneCurve{"ONE.QTF", {2, 1}};                               // X and one Y
const DataShape kValues{"VALUES.QTF", {1, 1, 1}};                           // values only
const DataShape kAngles{"ANGLES.QTF", {1}};                                 // the angles of a rose
const DataShape kPoints{"POINTS.QTF", {2, 1, 3}};                           // X, Y and Z
const DataShape kPointErrors{"ERRORS3D.QTF", {2, 1, 3, 4}};                 // and the deviation of Y
const DataShape kVectors{"VECTORS.QTF", {2, 1, 3, 6}};                      // X, Y, length (Z), direction (Dev-)
const DataShape kSecondVectorBare{"VECTORS2.QTF", {2, 1, 3, 6, 1}};         // and a second Y without its own
const DataShape kVectorsWithoutDirections{"VECTORS3.QTF", {2, 1, 3, 4, 1}}; // a deviation, no direction
const DataShape kDeviations{"ERRORS.QTF", {2, 1, 4}};                       // X, Y and its deviation
const DataShape kTernary{"TERNARY.QTF", {2, 1, 8}};                         // base, left and right parts
const DataShape kFourValues{"STOCK4.QTF", {2, 1, 1, 1, 1}};                 // X and four values a row
const DataShape kMatrix{"MATRIX.QTF", {2, 1, 1, 1, 1}};                     // heights over X in depth
constexpr int16_t kPaperA5 = 0;                                             // the paper format of new documents: A5
// The share of pixels with no pixel within one pixel of them off by at
// most 24 in every channel, between the page on the screen and the EPS
// rendered by Ghostscript, both without their texts (which are compared as
// runs) and without smoothing (the screen draws none): a correct pair
// differs by at most 0.6 % (the dots of a dotted grid line in another phase,
// the corners of slanted faces a pixel apart). The 3-D bars in a row reach
// 0.66 %: the sides of their bars, 1.4 points wide, fall on one pixel
// between the outlines on the screen (the outlines cover them) and show in
// their colour in the EPS.
constexpr double kScreenAndEpsTolerance = 0.006;
constexpr double kNarrowBarsTolerance = 0.007;
// How far a text's start may lie apart on the screen and in the EPS, as a
// share of the page's width and height (two pixels of the screen's page;
// the farthest, a character of a level text, lies 0.0029 apart, and of a
// turned one, a contour label's, 0.0018: the screen's advances are whole
// pixels).
constexpr double kTextRunsApart = 0.005;
constexpr int16_t kFirstCurve = 22; // the part id of curve 1 (curve n: 21 + n)

double cellValue(int32_t line, int32_t column) { return 5 + column + 3 * std::sin(line * 0.7 + column) + (line % 4); }

const DataShape& shapeOf(const ChartKindEntry& e) {
    const int16_t k = e.kind, s = e.subtype;
    if (k == 3 || (k == 6 && (s <= 2 || (s >= 4 && s <= 6) || s == 11))) return kValues;
    if (k == 6 && (s == 10 || s == 12)) return kAngles;
    if (k == 6 && s == 9) return kTernary;
    if ((k == 6 && (s == 13 || s == 14)) || (k == 1 && s == 7) || (k == 2 && s >= 9 && s <= 12)) return kPairs;
    if (k == 6 && s == 15) return kOneCurve;
    if (k == 6 && (s == 7 || s == 8)) return kVectors;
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
            const std::string name =
                shape.names.empty() ? "S" + std::to_string(column) : shape.names[static_cast<size_t>(column - 1)];
            setCellText(doc, 0, column, name.c_str(), 0);
            for (int32_t line = 1; line <= shape.rows; ++line) {
                const double v = shape.value ? shape.value(line, column) : cellValue(line, column);
                if (std::isnan(v)) continue;
                char text[32];
                std::snprintf(text, sizeof text, "%.4g", v);
                setCellText(doc, line, column, text, 0);
            }
            setColumnRole(doc, column, shape.roles[static_cast<size_t>(column - 1)], 0);
        }
        if (!shape.corner.empty()) setCellText(doc, 0, 0, shape.corner.c_str(), 0);
        for (size_t line = 1; line <= shape.rowNames.size(); ++line)
            setCellText(doc, static_cast<int32_t>(line), 0, shape.rowNames[line - 1].c_str(), 0);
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
        std::vector<std::string> offPage;      // the parts past an edge of the printable area
        std::vector<std::string> legendFaults; // what the legend lacks, or shows of another kind
        int32_t pageWidth = 0, pageHeight = 0;
        int32_t curvesDrawn = 0;           // curve parts that draw a shape
        int32_t furtherPartsDrawn = 0;     // further parts of curves (range lines, error bars) that do
        std::vector<std::string> messages; // the id and the values of each
        std::string label;                 // the text of the panel's radio item clicked
        uint32_t options = 0;              // the first curve's option word
        uint32_t kindFlags = 0;
        double barStart = 0; // the value the first curve's bars start from
    };
    Made make(const ChartKindEntry& e, const std::function<void(QplWindow*)>& look = {}) {
        return make(e, shapeOf(e), look);
    }
    Made make(const ChartKindEntry& e, const DataShape& shape, const std::function<void(QplWindow*)>& look = {}) {
        Made made;
        QplWindow* table = openShape(shape);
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
            runScripted({[radio, &made](QplForm* f) {
                             made.label = formsteps::fieldText(f, radio);
                             formsteps::click(f, radio);
                         },
                         [ok](QplForm* f) { formsteps::click(f, ok); }},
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
            made.options = chart->slots[1].options;
            made.kindFlags = chart->kindFlags;
            made.barStart = chart->slots[1].shapeValues[5];
            for (int16_t id = kFirstCurve; id < kFirstCurve + 32 && !made.curveDrawn; ++id)
                made.curveDrawn = findChartPartElement(d, chart, id) != nullptr;
        }
        made.offPage = chartscenario::elementsOffThePrintableArea(d);
        const LegendOnPage shown = legendAndCurves(d);
        made.legendFaults = findLegendFaults(d, shown, e);
        made.curvesDrawn = static_cast<int32_t>(shown.curves.size());
        made.furtherPartsDrawn = static_cast<int32_t>(shown.furtherParts.size());
        made.pageWidth = d->pageWidth;
        made.pageHeight = d->pageHeight;
        if (look) look(frame);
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

    // The graph window's kind command on its chart: the entry's radio item
    // and OK in the entry's real panel.
    static void giveKind(QplWindow* frame, const ChartKindEntry& to) {
        const PanelOfList* panel = panelOf(to.list);
        ASSERT_NE(panel, nullptr);
        const int16_t radio = to.item, ok = panel->ok, command = panel->command;
        gEntry = &to;
        runScripted(
            {[radio](QplForm* f) { formsteps::click(f, radio); }, [ok](QplForm* f) { formsteps::click(f, ok); }}, [&] {
                sendWindowMessage(frame, qplmsg::command, command, 0);
                return 0;
            });
        gEntry = nullptr;
        win::test::processPending();
    }

    // The chart of an entry on the page of a paper format (portrait unless
    // told): the page of that size, every part on its printable area, its
    // curves drawn and its legend whole on the page, every curve's entry with
    // its text and its key.
    static void expectWholeOnPage(const ChartKindEntry& e, const Made& made, int16_t paper,
                                  int16_t orientation = kPortrait) {
        int32_t width = 0, height = 0;
        ASSERT_EQ(getPaperSizeUnits(orientation, paper, &width, &height), 1);
        EXPECT_EQ(made.pageWidth, width) << "the page of the paper format";
        EXPECT_EQ(made.pageHeight, height) << "the page of the paper format";
        std::vector<std::string> faults = made.offPage;
        faults.insert(faults.end(), made.legendFaults.begin(), made.legendFaults.end());
        if (drawsCurveParts(e) && made.curvesDrawn == 0) faults.emplace_back("no curve drawn");
        for (const std::string& fault : faults) ADD_FAILURE() << fault;
    }

    std::map<std::string, QplWindow*> tables;
};

// Every entry makes the kind and subtype it names, and its chart is drawn by
// what it names, whole on the default A5 page, its legend among its parts,
// with an entry for every curve and each entry's key of the kind its curve
// is drawn as; the second walk: every renderer the program installs is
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
        expectWholeOnPage(e, made, kPaperA5);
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

// The ribbon chart's panel names each kind by what its curves are drawn
// as: a line with block bars is a ribbon along the depth, filled it is a
// wall down to the axis, filled and stacked a wall on the sum below it. The
// first two labels stood on each other's subtypes, the third on the other
// filled kind ("Ribbons" drew stacked walls, "Walls" ribbons).
TEST_F(KindEntries, TheRibbonPanelNamesWhatItsKindsDraw) {
    struct Drawn {
        uint32_t options; // line 0x1, stacked 0x8, filled 0x200, block bars 0x1000
        const char* label;
    };
    const Drawn drawn[] = {{0x1001, "Ribbons"}, {0x1201, "Walls"}, {0x1209, "Stacked walls"}};
    int32_t checked = 0;
    for (const ChartKindEntry& e : chartKindEntries()) {
        if (e.list != kindlist::ribbonPanel) continue;
        SCOPED_TRACE("item " + std::to_string(e.item));
        const Made made = make(e);
        ASSERT_TRUE(made.chart) << "no chart came";
        std::string label = made.label;
        std::erase_if(label, [](char ch) { return ch == '[' || ch == '~'; });
        const uint32_t kind = made.options & 0x1209;
        const auto found =
            std::find_if(std::begin(drawn), std::end(drawn), [&](const Drawn& d) { return d.options == kind; });
        ASSERT_NE(found, std::end(drawn)) << std::hex << "drawn with options 0x" << made.options;
        EXPECT_EQ(label, found->label) << std::hex << "options 0x" << made.options;
        ++checked;
    }
    EXPECT_EQ(checked, 3);
}

Rect boxOfParts(GraphDocument* d, const std::function<bool(int16_t)>& pick);
std::string boxText(const Rect& r);

// The bar panel's fourth kind is the first one again: the same kind rules
// (curves side by side, each bar shifted by the whole width of the bar
// before it) and the same picture, bar for bar. Its label says so; it
// promised overlapping bars, which no kind of the panel draws.
TEST_F(KindEntries, TheBarPanelNamesItsSecondSideBySideKindByWhatItDraws) {
    struct Drawn {
        std::string label;
        uint32_t options = 0, kindFlags = 0;
        std::vector<Rect> bars; // the box of each curve's bars
    };
    std::map<int16_t, Drawn> drawn;
    for (const ChartKindEntry& e : chartKindEntries()) {
        if (e.list != kindlist::barPanel || (e.subtype != 1 && e.subtype != 4)) continue;
        SCOPED_TRACE("item " + std::to_string(e.item));
        Drawn& d = drawn[e.subtype];
        const Made made = make(e, [&](QplWindow* frame) {
            for (int16_t id = kFirstCurve; id < kFirstCurve + 3; ++id)
                d.bars.push_back(boxOfParts(graphDocumentOf(frame), [id](int16_t part) { return part == id; }));
        });
        ASSERT_TRUE(made.chart) << "no chart came";
        EXPECT_EQ(made.subtype, e.subtype);
        d.label = made.label;
        std::erase_if(d.label, [](char ch) { return ch == '[' || ch == '~'; });
        d.options = made.options;
        d.kindFlags = made.kindFlags;
    }
    ASSERT_EQ(drawn.size(), 2u);
    const Drawn &first = drawn[1], &fourth = drawn[4];
    EXPECT_EQ(fourth.options, first.options);
    EXPECT_EQ(fourth.kindFlags, first.kindFlags);
    ASSERT_EQ(fourth.bars.size(), first.bars.size());
    for (size_t i = 0; i < first.bars.size(); ++i) {
        EXPECT_GT(first.bars[i].w, 0) << "curve " << i + 1;
        const Rect &a = first.bars[i], &b = fourth.bars[i];
        EXPECT_TRUE(a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h)
            << "curve " << i + 1 << ": " << boxText(b) << " against " << boxText(a);
    }
    // Side by side: the bars of each category stand next to each other.
    EXPECT_EQ(first.options & 0x80, 0x80u) << std::hex << first.options;
    EXPECT_NE(fourth.label.find("side by side"), std::string::npos) << fourth.label;
    EXPECT_EQ(fourth.label.find("verlap"), std::string::npos) << fourth.label;
}

// The area panel's first four kinds draw the value columns as one surface
// over X and the depth, the third and fourth with side walls down to the
// base: nothing is stacked (the value axis ends near the largest value, far
// below the largest sum of a row). Their labels say so: the two with walls
// stood as "Stacked areas".
Rect boxOfParts(GraphDocument* d, const std::function<bool(int16_t)>& pick);

TEST_F(KindEntries, TheAreaPanelNamesWhatItsSurfacesDraw) {
    struct Surface {
        std::string label;
        int32_t shapes = 0; // the shapes drawn for the chart's parts
        double valueTop = 0;
        Rect box{}; // of the surface and its walls (page units)
    };
    std::map<int16_t, Surface> surfaces;
    for (const ChartKindEntry& e : chartKindEntries()) {
        if (e.list != kindlist::areaPanel || e.subtype > 4) continue;
        SCOPED_TRACE("item " + std::to_string(e.item));
        Surface s;
        const Made made = make(e, [&](QplWindow* frame) {
            GraphDocument* d = graphDocumentOf(frame);
            auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
            s.valueTop = std::max(chart->axes[3].minimum, chart->axes[3].maximum);
            s.box = boxOfParts(d, [](int16_t id) { return id == 19997 || id == 19998; });
            std::set<int16_t> groups;
            const int32_t count = countRecords(d->elements, 1);
            for (int32_t i = 1; i <= count; ++i) {
                auto* el = static_cast<GraphElement*>(getRecord(d->elements, i));
                if (const ChartPartElement* part = el && !isRecordDeleted(el) ? asChartPart(el) : nullptr)
                    groups.insert(part->group.ownGroupNumber);
            }
            for (int32_t i = 1; i <= count; ++i) {
                auto* el = static_cast<GraphElement*>(getRecord(d->elements, i));
                if (el && !isRecordDeleted(el) && !isGroupType(el->type) && el->type != elementtype::text &&
                    groups.count(el->groupNumber))
                    ++s.shapes;
            }
        });
        ASSERT_TRUE(made.chart) << "no chart came";
        s.label = made.label;
        std::erase_if(s.label, [](char ch) { return ch == '[' || ch == '~'; });
        surfaces[e.subtype] = s;
    }
    ASSERT_EQ(surfaces.size(), 4u);
    double largest = 0, largestSum = 0;
    for (int32_t line = 1; line <= kRows; ++line) {
        double sum = 0;
        for (int32_t column = 2; column <= 5; ++column) {
            largest = std::max(largest, cellValue(line, column));
            sum += cellValue(line, column);
        }
        largestSum = std::max(largestSum, sum);
    }
    for (const auto& [subtype, s] : surfaces) {
        SCOPED_TRACE(s.label);
        EXPECT_GE(s.valueTop, largest);
        EXPECT_LT(s.valueTop, largestSum) << "the values are not stacked";
        EXPECT_EQ(s.label.find("tacked"), std::string::npos) << "named stacked, drawn unstacked";
    }
    // With and without outlines, the kinds with walls reach further down the
    // page than their siblings without (the walls stand from the surface's
    // edges down to the floor; both draw every cell of the surface), and
    // only their labels name walls.
    for (const auto& [bare, walled] : {std::pair{1, 3}, std::pair{2, 4}}) {
        const Surface &b = surfaces[static_cast<int16_t>(bare)], &w = surfaces[static_cast<int16_t>(walled)];
        EXPECT_GT(w.box.y + w.box.h, b.box.y + b.box.h) << w.label << " against " << b.label;
        EXPECT_NE(w.label.find("walls"), std::string::npos) << w.label;
        EXPECT_EQ(b.label.find("walls"), std::string::npos) << b.label;
    }
}

// ---- the axes of the 3-D line and ribbon panels ------------------------------

// A text drawn for an axis of the document's chart: one of its labels
// (major or minor) or its title, with its box (page units), its part and
// its angle (tenths of a degree, 0..3599).
struct AxisText {
    int16_t axis;
    std::string text;
    Rect box;
    int16_t part;
    int16_t angle;
    bool title = false; // the axis's title, not one of its labels
};
std::vector<AxisText> axisTextsOf(GraphDocument* d) {
    std::map<int16_t, int16_t> partOfGroup;
    const int32_t count = countRecords(d->elements, 1);
    for (int32_t i = 1; i <= count; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
        if (const ChartPartElement* part = e && !isRecordDeleted(e) ? asChartPart(e) : nullptr)
            partOfGroup[part->group.ownGroupNumber] = part->partId;
    }
    std::vector<AxisText> texts;
    for (int32_t i = 1; i <= count; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
        if (!e || isRecordDeleted(e) || (e->flags & elementflag::hidden) || e->type != elementtype::text) continue;
        const auto owner = partOfGroup.find(e->groupNumber);
        if (owner == partOfGroup.end()) continue;
        int16_t axis = 0;
        bool title = false;
        for (const int16_t base : {30000, 30600, 30700})
            if (owner->second > base && owner->second <= base + 21) {
                axis = static_cast<int16_t>(owner->second - base);
                title = base == 30000;
            }
        if (axis == 0) continue;
        const auto* t = reinterpret_cast<const TextElement*>(e);
        std::string text(t->editor.text ? t->editor.text : "", static_cast<size_t>(std::max(t->editor.length, 0)));
        if (text.find_first_not_of(' ') == std::string::npos) continue;
        Rect b{};
        getElementBounds(e, &b);
        texts.push_back({axis, std::move(text), normalizedRect(b), owner->second, t->angle, title});
    }
    return texts;
}

// The texts of one axis standing on those of another: a line for each pair.
std::vector<std::string> crossingAxisTexts(const std::vector<AxisText>& texts) {
    std::vector<std::string> crossing;
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j) {
            const AxisText &a = texts[i], &b = texts[j];
            Rect cut{};
            if (a.axis == b.axis || !overlapRect(&cut, a.box, b.box) || cut.w <= 0 || cut.h <= 0) continue;
            crossing.push_back("\"" + a.text + "\" of axis " + std::to_string(a.axis) + " on \"" + b.text +
                               "\" of axis " + std::to_string(b.axis) + " (" + std::to_string(cut.w) + " x " +
                               std::to_string(cut.h) + ")");
        }
    return crossing;
}

// The texts of one axis standing on each other: a line for each pair. The
// copies of a text at its own place (the category axis of a chart in depth
// is laid out twice, its texts one on the other) are one text.
std::vector<std::string> crowdedAxisTexts(const std::vector<AxisText>& texts) {
    std::vector<std::string> crowded;
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j) {
            const AxisText &a = texts[i], &b = texts[j];
            Rect cut{};
            if (a.axis != b.axis || (a.text == b.text && a.box.x == b.box.x && a.box.y == b.box.y &&
                                     a.box.w == b.box.w && a.box.h == b.box.h))
                continue;
            if (!overlapRect(&cut, a.box, b.box) || cut.w <= 0 || cut.h <= 0) continue;
            crowded.push_back("\"" + a.text + "\" on \"" + b.text + "\" of axis " + std::to_string(a.axis) + " (" +
                              std::to_string(cut.w) + " x " + std::to_string(cut.h) + ")");
        }
    return crowded;
}

// What stands wrong with the labels an axis shows at a view against those
// it shows in the first view (`first`, in their order along the axis): a
// label it did not show there, none at all, or labels that leave out others
// in no rhythm. Where its labels would crowd each other, an axis shows every
// k-th of them, counted from either end.
std::vector<std::string> findLabelRhythmFaults(const std::vector<std::string>& first,
                                               const std::set<std::string>& shown) {
    std::vector<size_t> at;
    for (const std::string& text : shown) {
        const auto it = std::find(first.begin(), first.end(), text);
        if (it == first.end()) return {"\"" + text + "\" is not among the labels of the first view"};
        at.push_back(static_cast<size_t>(it - first.begin()));
    }
    if (at.empty()) return {"no labels"};
    std::sort(at.begin(), at.end());
    const size_t step = at.size() > 1 ? at[1] - at[0] : first.size();
    const size_t from = at.front() == 0 ? 0 : (first.size() - 1) % step;
    std::vector<size_t> expected;
    for (size_t i = from; i < first.size(); i += step) expected.push_back(i);
    if (at != expected)
        return {std::to_string(at.size()) + " of " + std::to_string(first.size()) + " labels, in no rhythm"};
    return {};
}

// The labels of the axes across and in depth (1, 2, 20, 21: the labels of
// the vertical axes move off the walls as whole columns) that stand farther
// from every tick mark of their axis than `heights` of their own height
// beyond the nearest label of their row: a line for each. A label moved out
// of another axis's way stays beside its tick, where the reader looks for
// it; a row moved off the floor as one moves its labels together.
std::vector<std::string> labelsAwayFromTheirTicks(GraphDocument* d, double heights) {
    std::map<int16_t, int16_t> partOfGroup;
    const int32_t count = countRecords(d->elements, 1);
    for (int32_t i = 1; i <= count; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
        if (const ChartPartElement* part = e && !isRecordDeleted(e) ? asChartPart(e) : nullptr)
            partOfGroup[part->group.ownGroupNumber] = part->partId;
    }
    struct Label {
        int16_t part;
        Rect box;
        int32_t height;
        std::string text;
    };
    std::vector<Label> labels;
    std::map<int16_t, std::vector<Rect>> ticks; // the marks drawn under each label part
    for (int32_t i = 1; i <= count; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
        if (!e || isRecordDeleted(e) || (e->flags & elementflag::hidden) || isGroupType(e->type)) continue;
        const auto owner = partOfGroup.find(e->groupNumber);
        if (owner == partOfGroup.end()) continue;
        const int16_t axis = static_cast<int16_t>(owner->second - 30600);
        if (axis != 1 && axis != 2 && axis != 20 && axis != 21) continue;
        Rect b{};
        getElementBounds(e, &b);
        b = normalizedRect(b);
        if (e->type != elementtype::text) {
            ticks[owner->second].push_back(b);
            continue;
        }
        const auto* t = reinterpret_cast<const TextElement*>(e);
        std::string text(t->editor.text ? t->editor.text : "", static_cast<size_t>(std::max(t->editor.length, 0)));
        if (text.find_first_not_of(' ') != std::string::npos && t->box.h > 0)
            labels.push_back({owner->second, b, t->box.h, text});
    }
    // The gap of each label to its part's nearest tick, in its heights.
    std::vector<double> gaps(labels.size(), -1);
    std::map<int16_t, double> closest; // the least gap of each part's labels
    for (size_t i = 0; i < labels.size(); ++i) {
        const Label& label = labels[i];
        const auto marks = ticks.find(label.part);
        if (marks == ticks.end()) continue;
        double nearest = -1;
        for (const Rect& m : marks->second) {
            const double dx = std::max({0, m.x - (label.box.x + label.box.w), label.box.x - (m.x + m.w)});
            const double dy = std::max({0, m.y - (label.box.y + label.box.h), label.box.y - (m.y + m.h)});
            const double gap = std::hypot(dx, dy);
            if (nearest < 0 || gap < nearest) nearest = gap;
        }
        gaps[i] = nearest / label.height;
        const auto [at, added] = closest.emplace(label.part, gaps[i]);
        if (!added) at->second = std::min(at->second, gaps[i]);
    }
    // A row of labels moved off the floor as one keeps its rhythm along the
    // axis: each label then stands no farther beyond the row's nearest than
    // `heights`, and the row as a whole no farther than twice that.
    std::vector<std::string> far;
    for (size_t i = 0; i < labels.size(); ++i) {
        if (gaps[i] < 0) continue;
        const double row = closest[labels[i].part];
        if (gaps[i] - row <= heights && row <= 2 * heights) continue;
        char line[200];
        std::snprintf(line, sizeof line,
                      "\"%s\" of axis %d %.1f of its heights from its nearest tick (its row's nearest %.1f)",
                      labels[i].text.c_str(), labels[i].part - 30600, gaps[i], row);
        far.emplace_back(line);
    }
    return far;
}

// The surfaces of a value matrix without a row of depth coordinates stand
// their columns at 1, 2, ... along the depth axis: the axis labels every
// column with its whole number and nothing between (three columns were
// labelled 1.0, 1.5, 2.0, 2.5, 3.0), with three columns, four, and a table
// without an X column.
TEST_F(KindEntries, TheSurfacesCountTheirColumnsAlongTheDepthAxis) {
    struct Table {
        const DataShape* shape;
        std::vector<std::string> labels;
    };
    const Table tables[] = {{&kCurves, {"1", "2", "3"}}, {&kMatrix, {"1", "2", "3", "4"}}, {&kValues, {"1", "2", "3"}}};
    constexpr int16_t kDepthAxis = 20;
    for (const ChartKindEntry& e : chartKindEntries()) {
        if (e.list != kindlist::areaPanel || e.subtype > 4) continue;
        for (const Table& t : tables) {
            SCOPED_TRACE("item " + std::to_string(e.item) + ", " + t.shape->file);
            std::vector<std::string> labels;
            const Made made = make(e, *t.shape, [&](QplWindow* frame) {
                for (const AxisText& text : axisTextsOf(graphDocumentOf(frame)))
                    if (text.axis == kDepthAxis) labels.push_back(text.text);
            });
            ASSERT_TRUE(made.chart) << "no chart came";
            EXPECT_TRUE(made.messages.empty());
            EXPECT_EQ(labels, t.labels);
        }
    }
}

std::string titleOf(const ChartAxis& axis) { return axis.titleText ? axis.titleText : "(none)"; }

// The chart turned in its 3-D view dialog, turn and tilt set by the spin
// buttons as the user sets them, confirmed with OK.
void turnInViewDialog(QplWindow* frame, Chart* chart, int32_t turn, int32_t tilt) {
    auto spinTo = [](QplForm* f, int16_t item, int32_t value) {
        const win::Hwnd h = formItemWindow(f, item);
        setFormItemInt(f, item, value - 1);
        win::sendMessage(h, win::spbm::spinUp, 1, 0);
    };
    runScripted({[&](QplForm* f) {
                    spinTo(f, rotateitem::angleY, turn);
                    spinTo(f, rotateitem::angleX, tilt);
                    formsteps::click(f, rotateitem::ok);
                }},
                [&] { return rotateViewDialog(frame, chart); });
    win::test::processPending();
}

// The box (page units) of the visible elements of the chart parts whose
// ids `pick` chooses; empty when there is none.
Rect boxOfParts(GraphDocument* d, const std::function<bool(int16_t)>& pick) {
    std::map<int16_t, int16_t> partOfGroup;
    const int32_t count = countRecords(d->elements, 1);
    for (int32_t i = 1; i <= count; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
        if (const ChartPartElement* part = e && !isRecordDeleted(e) ? asChartPart(e) : nullptr)
            partOfGroup[part->group.ownGroupNumber] = part->partId;
    }
    Rect all{};
    for (int32_t i = 1; i <= count; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
        if (!e || isRecordDeleted(e) || (e->flags & elementflag::hidden) || isGroupType(e->type)) continue;
        const auto owner = partOfGroup.find(e->groupNumber);
        if (owner == partOfGroup.end() || !pick(owner->second)) continue;
        Rect b{};
        getElementBounds(e, &b);
        b = normalizedRect(b);
        if (b.w <= 0 && b.h <= 0) continue;
        if (all.w <= 0 && all.h <= 0) {
            all = b;
            continue;
        }
        const int32_t right = std::max(all.x + all.w, b.x + b.w), bottom = std::max(all.y + all.h, b.y + b.h);
        all.x = std::min(all.x, b.x), all.y = std::min(all.y, b.y);
        all.w = right - all.x, all.h = bottom - all.y;
    }
    return all;
}
std::string boxText(const Rect& r) {
    char text[96];
    std::snprintf(text, sizeof text, "%.2f, %.2f cm, %.2f x %.2f cm", unitsToCm(r.x), unitsToCm(r.y), unitsToCm(r.w),
                  unitsToCm(r.h));
    return text;
}
// Whether `inner` lies inside `outer`, `slack` page units given on every side.
bool boxInside(const Rect& inner, const Rect& outer, int32_t slack) {
    return inner.x >= outer.x - slack && inner.y >= outer.y - slack && inner.x + inner.w <= outer.x + outer.w + slack &&
           inner.y + inner.h <= outer.y + outer.h + slack;
}

// ---- the surfaces of the area panel over their whole value matrix ---------

// The faces (page points) of the surface part of the document's chart.
std::vector<std::vector<Point>> surfaceFacesOf(GraphDocument* d) {
    std::map<int16_t, int16_t> partOfGroup;
    const int32_t count = countRecords(d->elements, 1);
    for (int32_t i = 1; i <= count; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
        if (const ChartPartElement* part = e && !isRecordDeleted(e) ? asChartPart(e) : nullptr)
            partOfGroup[part->group.ownGroupNumber] = part->partId;
    }
    std::vector<std::vector<Point>> faces;
    for (int32_t i = 1; i <= count; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
        if (!e || isRecordDeleted(e) || (e->flags & elementflag::hidden)) continue;
        const auto owner = partOfGroup.find(e->groupNumber);
        if (owner == partOfGroup.end() || (owner->second != 19997 && owner->second != 19998)) continue;
        if (e->type == elementtype::openPolyline) {
            auto* p = reinterpret_cast<OpenPolylineElement*>(e);
            const Point* points = openPolylinePoints(p);
            faces.emplace_back(points, points + p->pointCount);
        }
    }
    return faces;
}

// A time column and four value columns with negatives, titled as a user
// titles them (CP850: ä 84); the second table lacks the time of row 9 (the
// rows sorted by time, it comes last and is left out).
double surfaceTrialValue(int32_t line, int32_t column) {
    if (column == 1) return 0.25 * line;
    return (column == 2 ? 8.0 : column == 3 ? -5.0 : 3.0) * std::sin(0.5 * line + column) - 1.5 * (column - 3);
}
const DataShape kSurfaceTrial{
    "SURFACE.QTF", {2, 1, 1, 1, 1}, {"Zeit s", "Kanal A", "L\x84nge B", "Kanal C", "Kanal D"}, surfaceTrialValue};
const DataShape kSurfaceTrialGap{"SURFGAP.QTF",
                                 {2, 1, 1, 1, 1},
                                 {"Zeit s", "Kanal A", "L\x84nge B", "Kanal C", "Kanal D"},
                                 [](int32_t line, int32_t column) {
                                     return line == 9 && column == 1 ? std::nan("") : surfaceTrialValue(line, column);
                                 }};

// Every cell between two neighbouring rows and columns of the value matrix
// is a face of the surface, whichever way it turns to the viewer: the open
// surfaces show their underside at their edges ("Areas" lost a third of its
// faces there, the floor and back wall showing through), and the surfaces
// with side walls draw every cell too or hide it behind a wall. The kinds
// with and without outlines cover the same ground.
TEST_F(KindEntries, TheAreasDrawEveryCellOfTheirValueMatrix) {
    struct Case {
        const DataShape* shape;
        int32_t cells; // three cells a strip between two rows with a time
    };
    const Case cases[] = {{&kSurfaceTrial, (kRows - 1) * 3}, {&kSurfaceTrialGap, (kRows - 2) * 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape->file);
        std::map<int16_t, std::pair<size_t, Rect>> drawn;
        for (const ChartKindEntry& e : chartKindEntries()) {
            if (e.list != kindlist::areaPanel || e.subtype > 4) continue;
            SCOPED_TRACE("subtype " + std::to_string(e.subtype));
            const Made made = make(e, *c.shape, [&](QplWindow* frame) {
                GraphDocument* d = graphDocumentOf(frame);
                drawn[e.subtype] = {surfaceFacesOf(d).size(),
                                    boxOfParts(d, [](int16_t id) { return id == 19997 || id == 19998; })};
            });
            ASSERT_TRUE(made.chart) << "no chart came";
            EXPECT_FALSE(made.failed);
            EXPECT_TRUE(made.messages.empty()) << made.messages.front();
        }
        ASSERT_EQ(drawn.size(), 4u);
        for (const int16_t open : {1, 2})
            EXPECT_EQ(drawn[open].first, static_cast<size_t>(c.cells)) << "the faces of subtype " << open;
        for (const int16_t walled : {3, 4})
            EXPECT_GE(drawn[walled].first, static_cast<size_t>(c.cells) / 2) << "the faces of subtype " << walled;
        // The outlines reach half a line's width beyond the cells.
        const int32_t halfLine = cmToUnits(0.05);
        for (const auto& [bare, lined] : {std::pair{1, 2}, std::pair{3, 4}}) {
            const Rect &b = drawn[static_cast<int16_t>(bare)].second, &l = drawn[static_cast<int16_t>(lined)].second;
            EXPECT_TRUE(boxInside(b, l, 0) && boxInside(l, b, halfLine))
                << "subtype " << bare << ": " << boxText(b) << ", subtype " << lined << ": " << boxText(l);
        }
    }
}

// The 3-D lines, ribbons, walls and stacked walls on the default A5 page,
// at the view a new chart is given and at the views of the 3-D view dialog:
// - the labels of each axis, and its title, stand clear of every other
//   axis's (the depth labels ran along the floor into the first labels of
//   the X axis; in the stacked walls, whose curves all stand in one depth,
//   the two rows read "01²³": they have no depth labels);
// - every part lies on the printable area and inside the frame the new
//   chart filled, and the curves inside the walls and axes;
// - the X axis is titled with the X column's name.
TEST_F(KindEntries, ThreeDLinesAndRibbonsKeepTheirAxesClearAndTheirPartsInTheirFrame) {
    struct View {
        int32_t turn, tilt;
    };
    constexpr View kViews[] = {{30, 20}, {60, 30}, {45, 45}, {120, 30}, {135, 30}, {150, 20}, {90, 60}};
    // A hundredth of a millimetre for rounding; the curves' markers and
    // lines reach half their size past the walls at the ends of the range.
    constexpr int32_t kRounding = 100;
    const int32_t kHalfMarker = cmToUnits(0.15);
    int32_t checked = 0;
    for (const ChartKindEntry& e : chartKindEntries()) {
        const bool lines3D = e.list == kindlist::line3DPanel && e.kind == 8;
        if (!lines3D && e.list != kindlist::ribbonPanel) continue;
        SCOPED_TRACE("list " + std::to_string(e.list) + " item " + std::to_string(e.item));
        const Made made = make(e, [&](QplWindow* frame) {
            GraphDocument* d = graphDocumentOf(frame);
            auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
            const bool oneDepth = e.drawing == D::stackedAreas;
            const Rect before = boxOfParts(d, [](int16_t) { return true; });
            auto check = [&](bool turned) {
                const std::vector<AxisText> texts = axisTextsOf(d);
                for (const std::string& crossing : crossingAxisTexts(texts)) ADD_FAILURE() << crossing;
                const auto depthLabels =
                    std::count_if(texts.begin(), texts.end(), [](const AxisText& t) { return t.axis == 20; });
                if (oneDepth)
                    EXPECT_EQ(depthLabels, 0) << "the curves stand in one depth";
                else
                    EXPECT_GE(depthLabels, 3) << "a label for each curve along the depth";
                for (const std::string& off : chartscenario::elementsOffThePrintableArea(d)) ADD_FAILURE() << off;
                const Rect after = boxOfParts(d, [](int16_t) { return true; });
                if (turned)
                    EXPECT_TRUE(boxInside(after, before, kRounding))
                        << boxText(after) << " in the frame " << boxText(before);
                const Rect walls =
                    boxOfParts(d, [](int16_t id) { return (id >= 1 && id <= 21) || (id > 30100 && id <= 30121); });
                const Rect curves = boxOfParts(d, [](int16_t id) { return id >= 22 && id <= 53; });
                EXPECT_GT(curves.w, 0) << "the curves drawn";
                EXPECT_TRUE(boxInside(curves, walls, kHalfMarker))
                    << "the curves " << boxText(curves) << " in the walls " << boxText(walls);
                EXPECT_THAT(titleOf(chart->axes[0]), ::testing::EndsWith("S1"));
            };
            check(false);
            for (const View v : kViews) {
                SCOPED_TRACE("turn " + std::to_string(v.turn) + " tilt " + std::to_string(v.tilt));
                turnInViewDialog(frame, chart, v.turn, v.tilt);
                check(true);
            }
        });
        ASSERT_TRUE(made.chart) << "no chart came";
        ++checked;
    }
    EXPECT_EQ(checked, 7);
}

// The eight corners (page units) of the box that the walls of a 3-D line
// or ribbon chart outline, as the chart's view draws them: axis 1 across,
// the vertical axis up and the depth axis back from the floor's front edge,
// turned about the scene's centre and projected as the chart's own parts
// are. Three sides of the box carry a wall (the floor, the back wall and
// the vertical axis's wall); the corner that the three open sides share
// has none.
std::vector<Point> projectedBoxOf(Chart* chart) {
    const ChartAxis& x = chart->axes[0];
    const ChartAxis& v = chart->axes[chart->leftYInUse > 0 ? 3 : 4];
    const ChartAxis& z = chart->axes[19];
    int32_t matrix[9];
    const bool turned = computeRotationMatrix(chart, matrix) != 0;
    const int32_t* centre = sceneCentre(chart);
    std::vector<Point> corners;
    for (const double cx : {x.originX, x.originX + x.length})
        for (const double cy : {x.originY, x.originY + v.length})
            for (const double cz : {x.offset, x.offset - z.length}) {
                ChartPoint p{toDrawingCoord(chart, cx) - centre[0], toDrawingCoord(chart, cy) - centre[1],
                             toDrawingCoord(chart, cz)};
                if (turned) rotatePoint3D(matrix, &p.x, &p.y, &p.z);
                projectPoint3D(chart->view, &p);
                const PagePoint page = toPagePoint(chart, p.x + centre[0], p.y + centre[1]);
                corners.push_back({page.x, page.y});
            }
    return corners;
}

// The points (page units) of the chosen parts as drawn: the corners of
// polylines and the ends of lines; the middle of markers and other shapes.
std::vector<Point> pointsOfParts(GraphDocument* d, const std::function<bool(int16_t)>& pick) {
    std::map<int16_t, int16_t> partOfGroup;
    const int32_t count = countRecords(d->elements, 1);
    for (int32_t i = 1; i <= count; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
        if (const ChartPartElement* part = e && !isRecordDeleted(e) ? asChartPart(e) : nullptr)
            partOfGroup[part->group.ownGroupNumber] = part->partId;
    }
    std::vector<Point> points;
    for (int32_t i = 1; i <= count; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
        if (!e || isRecordDeleted(e) || (e->flags & elementflag::hidden) || isGroupType(e->type)) continue;
        const auto owner = partOfGroup.find(e->groupNumber);
        if (owner == partOfGroup.end() || !pick(owner->second)) continue;
        if (e->type == elementtype::openPolyline) {
            auto* p = reinterpret_cast<OpenPolylineElement*>(e);
            points.insert(points.end(), openPolylinePoints(p), openPolylinePoints(p) + p->pointCount);
        } else if (e->type == elementtype::polyline) {
            auto* p = reinterpret_cast<PolylineElement*>(e);
            points.insert(points.end(), polylinePoints(p), polylinePoints(p) + p->pointCount);
        } else if (e->type == elementtype::line) {
            auto* l = reinterpret_cast<LineElement*>(e);
            points.push_back({l->x1, l->y1});
            points.push_back({l->x2, l->y2});
        } else {
            Rect b{};
            getElementBounds(e, &b);
            b = normalizedRect(b);
            points.push_back({b.x + b.w / 2, b.y + b.h / 2});
        }
    }
    return points;
}

// The convex hull of a few points, counter-clockwise in a y-up sense.
std::vector<Point> convexHullOf(std::vector<Point> points) {
    std::sort(points.begin(), points.end(), [](Point a, Point b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    const auto cross = [](Point o, Point a, Point b) {
        return double(a.x - o.x) * double(b.y - o.y) - double(a.y - o.y) * double(b.x - o.x);
    };
    std::vector<Point> hull(2 * points.size());
    size_t k = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
        hull[k++] = points[i];
    }
    for (size_t i = points.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], points[i - 1]) <= 0) --k;
        hull[k++] = points[i - 1];
    }
    hull.resize(k > 1 ? k - 1 : k);
    return hull;
}

// How far (page units) a point stands outside a convex polygon of the
// order convexHullOf gives; 0 or less inside.
double distanceOutside(const std::vector<Point>& hull, Point p) {
    double worst = -INFINITY;
    for (size_t i = 0; i < hull.size(); ++i) {
        const Point a = hull[i], b = hull[(i + 1) % hull.size()];
        const double ex = b.x - a.x, ey = b.y - a.y, length = std::hypot(ex, ey);
        if (length == 0) continue;
        worst = std::max(worst, -(ex * (p.y - a.y) - ey * (p.x - a.x)) / length);
    }
    return worst;
}

// The 3-D lines, ribbons, walls and stacked walls at views beyond the view
// dialog's turns of 0..180 (stored with the chart; the dialog's OK hands
// them on as they stand), and at 165, which the dialog reaches: every part
// stays on the printable area, and every point of the curves inside the box
// that the walls outline, as drawn. The walls take the sides of the box
// away from the eye, so the curves near the viewer may reach past the open
// edges of the floor: there they stand in the box's open corner, which no
// wall bounds, and not outside the box. The drawn walls show where the box
// is: the seven corners that carry a wall lie on them, the open one, at
// the top, on the side of the eye, does not.
TEST_F(KindEntries, ThreeDLinesAndRibbonsTurnedBeyondTheDialogsTurnsStayInTheirWalls) {
    struct View {
        int32_t turn, tilt;
    };
    constexpr View kViews[] = {{165, 20}, {180, 20}, {190, 30}, {200, 30}, {225, 20},
                               {270, 20}, {300, 20}, {315, 30}, {345, 10}};
    const int32_t kHalfMarker = cmToUnits(0.15);
    const auto isWall = [](int16_t id) { return (id >= 1 && id <= 21) || (id > 30100 && id <= 30121); };
    const auto isCurve = [](int16_t id) { return id >= 22 && id <= 53; };
    int32_t checked = 0;
    for (const ChartKindEntry& e : chartKindEntries()) {
        const bool lines3D = e.list == kindlist::line3DPanel && e.kind == 8;
        if (!lines3D && e.list != kindlist::ribbonPanel) continue;
        SCOPED_TRACE("list " + std::to_string(e.list) + " item " + std::to_string(e.item));
        const Made made = make(e, [&](QplWindow* frame) {
            GraphDocument* d = graphDocumentOf(frame);
            auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
            const Rect curvesBefore = boxOfParts(d, isCurve);
            for (const View v : kViews) {
                SCOPED_TRACE("turn " + std::to_string(v.turn) + " tilt " + std::to_string(v.tilt));
                chartscenario::turnByViewChange(frame, chart, v.turn, v.tilt);
                for (const std::string& off : chartscenario::elementsOffThePrintableArea(d)) ADD_FAILURE() << off;
                const Rect walls = boxOfParts(d, isWall);
                const std::vector<Point> corners = projectedBoxOf(chart);
                // The corners but the open one (a top one, corners 2, 3, 6
                // and 7) stand on the walls as drawn.
                std::vector<size_t> off;
                for (size_t c = 0; c < corners.size(); ++c)
                    if (!boxInside(Rect{corners[c].x, corners[c].y, 0, 0}, walls, kHalfMarker)) off.push_back(c);
                EXPECT_LE(off.size(), 1u) << "corners off the walls " << boxText(walls);
                for (const size_t c : off)
                    EXPECT_TRUE(c == 2 || c == 3 || c == 6 || c == 7)
                        << "corner " << c << " (" << corners[c].x << ", " << corners[c].y << ") off the walls "
                        << boxText(walls);
                const std::vector<Point> box = convexHullOf(corners);
                const std::vector<Point> curves = pointsOfParts(d, isCurve);
                EXPECT_FALSE(curves.empty()) << "the curves drawn";
                double worst = -INFINITY;
                Point far{};
                for (const Point p : curves)
                    if (const double out = distanceOutside(box, p); out > worst) worst = out, far = p;
                EXPECT_LE(worst, kHalfMarker) << "a point of the curves (" << far.x << ", " << far.y << ") "
                                              << worst / cmToUnits(1) << " cm outside the walls' box";
                sendWindowMessage(frame, qplmsg::command, chartscenario::kUndoCommand, 0);
                win::test::processPending();
                EXPECT_EQ(boxText(boxOfParts(d, isCurve)), boxText(curvesBefore)) << "undone";
            }
        });
        ASSERT_TRUE(made.chart) << "no chart came";
        ++checked;
    }
    EXPECT_EQ(checked, 7);
}

// The wall faces of a chart with depth as drawn: the outline of every
// visible polyline of the walls, the floor and the back wall.
std::vector<std::vector<Point>> wallFacesOf(GraphDocument* d) {
    std::map<int16_t, int16_t> partOfGroup;
    const int32_t count = countRecords(d->elements, 1);
    for (int32_t i = 1; i <= count; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
        if (const ChartPartElement* part = e && !isRecordDeleted(e) ? asChartPart(e) : nullptr)
            partOfGroup[part->group.ownGroupNumber] = part->partId;
    }
    std::vector<std::vector<Point>> faces;
    for (int32_t i = 1; i <= count; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
        if (!e || isRecordDeleted(e) || (e->flags & elementflag::hidden)) continue;
        const auto owner = partOfGroup.find(e->groupNumber);
        if (owner == partOfGroup.end() || owner->second <= 30100 || owner->second > 30121) continue;
        if (e->type == elementtype::openPolyline) {
            auto* p = reinterpret_cast<OpenPolylineElement*>(e);
            const Point* points = openPolylinePoints(p);
            faces.emplace_back(points, points + p->pointCount);
        } else if (e->type == elementtype::polyline) {
            auto* p = reinterpret_cast<PolylineElement*>(e);
            const Point* points = polylinePoints(p);
            faces.emplace_back(points, points + p->pointCount);
        }
    }
    return faces;
}

// The area (square page units) that a box and a convex polygon have in
// common: the polygon clipped by each side of the box.
double sharedArea(const Rect& box, std::vector<Point> polygon) {
    struct P {
        double x, y;
    };
    std::vector<P> poly;
    for (const Point& p : polygon) poly.push_back({double(p.x), double(p.y)});
    const auto clip = [&](auto inside, auto cut) {
        std::vector<P> out;
        for (size_t i = 0; i < poly.size(); ++i) {
            const P a = poly[i], b = poly[(i + 1) % poly.size()];
            const bool ia = inside(a), ib = inside(b);
            if (ia) out.push_back(a);
            if (ia != ib) out.push_back(cut(a, b));
        }
        poly = std::move(out);
    };
    const auto atX = [](double x) {
        return [x](P a, P b) { return P{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; };
    };
    const auto atY = [](double y) {
        return [y](P a, P b) { return P{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y}; };
    };
    const double x0 = box.x, x1 = box.x + box.w, y0 = box.y, y1 = box.y + box.h;
    clip([&](P p) { return p.x >= x0; }, atX(x0));
    clip([&](P p) { return p.x <= x1; }, atX(x1));
    clip([&](P p) { return p.y >= y0; }, atY(y0));
    clip([&](P p) { return p.y <= y1; }, atY(y1));
    double twice = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const P a = poly[i], b = poly[(i + 1) % poly.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) / 2;
}

// A trial table: time, and three values with negatives, titled with units
// in the program's character set (CP850: ä 84, µ E6, ° F8).
double trialValue(int32_t line, int32_t column) {
    if (column == 1) return 0.5 * line;
    return (column == 2 ? 12.0 : column == 3 ? -4.0 : 3.0) * std::sin(0.45 * line + column) - 2 * (column - 3);
}
const DataShape kTrial{"TRIAL.QTF",
                       {2, 1, 1, 1},
                       {"Zeit s", "L\x84nge \xE6m", "Kraft N",
                        "Temp \xF8"
                        "C"},
                       trialValue};

// The kinds drawn with walls, each with what its walls and labels bring.
struct WalledKind {
    int16_t list, value;
    bool trial; // made from the trial table; else from the kind's own fixture
    const char* what;
};
constexpr WalledKind kWalledKinds[] = {
    {kindlist::line3DPanel, 801, true, "3-D lines"},
    {kindlist::ribbonPanel, 2, true, "ribbons"},
    {kindlist::ribbonPanel, 3, true, "walls"},
    {kindlist::barPanel, 5, true, "3-D bars in a row"},
    {kindlist::barPanel, 8, true, "3-D bars in depth"},
    {kindlist::highLowPanel, 3, true, "3-D close, high, low"},
    {kindlist::line3DPanel, 405, false, "3-D scatter: its floor reaches under the labels' corner"},
    {kindlist::areaPanel, 1, false, "areas of a value matrix"},
    {kindlist::areaPanel, 3, false, "areas with side walls: the value axis labelled on both sides"},
    {kindlist::areaPanel, 5, false, "filled contours in 3-D"},
};

const ChartKindEntry* findWalledEntry(const WalledKind& k) {
    const auto entry = std::find_if(chartKindEntries().begin(), chartKindEntries().end(),
                                    [&](const ChartKindEntry& e) { return e.list == k.list && e.value == k.value; });
    return entry == chartKindEntries().end() ? nullptr : &*entry;
}

// Whether the axis stands upright in the document's chart: axis 4 or 5, or
// axis 20 or 21 where the chart stands its Z axis upright.
bool isUprightAxis(GraphDocument* d, int16_t axis) {
    const auto* chart = static_cast<const Chart*>(getArrayPtr(&d->charts, 0));
    return axis == uprightAxisNumber(chart, 0) || axis == uprightAxisNumber(chart, 1);
}

// The labels of the vertical axes standing on a face of a wall, the floor
// or the back wall, or on the legend, as drawn; and how many there are. A
// column of labels (an axis's labels on one side of the middle of the
// walls) whose way outwards the legend bars (it stands level with them on
// that side) stays on the walls rather than go onto the legend.
std::vector<std::string> labelsOnWalls(GraphDocument* d, int32_t* labels) {
    std::vector<std::string> faults;
    const auto faces = wallFacesOf(d);
    if (faces.empty()) faults.push_back("no walls drawn");
    int32_t wallsLeft = INT32_MAX, wallsRight = INT32_MIN;
    for (const auto& face : faces)
        for (const Point& p : face) wallsLeft = std::min(wallsLeft, p.x), wallsRight = std::max(wallsRight, p.x);
    const int32_t wallsMiddle = static_cast<int32_t>((int64_t{wallsLeft} + wallsRight) / 2);
    const Rect legend = legendOnPage(d);
    std::vector<AxisText> vertical;
    for (const AxisText& t : axisTextsOf(d))
        if (isUprightAxis(d, t.axis) && !t.title) vertical.push_back(t);
    *labels = static_cast<int32_t>(vertical.size());
    const auto isRight = [&](const AxisText& t) { return t.box.x + t.box.w / 2 >= wallsMiddle; };
    const auto barred = [&](const AxisText& t) {
        if (legend.w <= 0) return false;
        int32_t top = INT32_MAX, bottom = INT32_MIN, left = INT32_MAX, right = INT32_MIN;
        for (const AxisText& c : vertical)
            if (c.axis == t.axis && isRight(c) == isRight(t)) {
                top = std::min(top, c.box.y), bottom = std::max(bottom, c.box.y + c.box.h);
                left = std::min(left, c.box.x), right = std::max(right, c.box.x + c.box.w);
            }
        const bool level = legend.y < bottom && top < legend.y + legend.h;
        return level && (isRight(t) ? legend.x >= left : legend.x + legend.w <= right);
    };
    for (const AxisText& t : vertical) {
        for (const auto& face : faces)
            if (sharedArea(t.box, face) >= 0.02 * t.box.w * t.box.h && !barred(t))
                faults.push_back("\"" + t.text + "\" " + boxText(t.box) + " on a wall face");
        Rect cut{};
        if (legend.w > 0 && overlapRect(&cut, t.box, legend) && cut.w > 0 && cut.h > 0)
            faults.push_back("\"" + t.text + "\" " + boxText(t.box) + " on the legend " + boxText(legend));
    }
    return faults;
}

// The x range (page units) that a polygon covers between the heights y0 and
// y1; false when it does not reach between them.
bool xRangeInBand(const std::vector<Point>& polygon, int32_t y0, int32_t y1, double* minX, double* maxX) {
    bool any = false;
    const auto take = [&](double x) {
        *minX = any ? std::min(*minX, x) : x;
        *maxX = any ? std::max(*maxX, x) : x;
        any = true;
    };
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Point a = polygon[i], b = polygon[(i + 1) % polygon.size()];
        if (a.y >= y0 && a.y <= y1) take(a.x);
        // Where the edge crosses the band's top and bottom.
        for (const int32_t y : {y0, y1})
            if ((a.y < y) != (b.y < y) && a.y != b.y) take(a.x + double(b.x - a.x) * (y - a.y) / (b.y - a.y));
    }
    return any;
}

// The columns of labels of the vertical axes that stand further out from
// the walls than `most` of their labels' heights. A column: the labels of one axis on one
// side of the middle of the walls, each value once (an axis labelled at its
// front edge and again at the back edge of the scene has a column at each:
// the second label of a value is of the second column), running more up the
// page than across. Of each column the label nearest to the walls counts,
// taken against the outermost face of a wall, the floor or the back wall at
// the label's height: a column laid out beside its axis, or moved just clear
// of the faces, has a label that close; one moved further than its labels
// need has none.
std::vector<std::string> labelColumnsFarFromWalls(GraphDocument* d, double most) {
    const auto faces = wallFacesOf(d);
    int32_t wallsLeft = INT32_MAX, wallsRight = INT32_MIN;
    for (const auto& face : faces)
        for (const Point& p : face) wallsLeft = std::min(wallsLeft, p.x), wallsRight = std::max(wallsRight, p.x);
    const int32_t wallsMiddle = static_cast<int32_t>((int64_t{wallsLeft} + wallsRight) / 2);
    struct Key {
        int16_t axis;
        bool right;
        int copy;
        auto operator<=>(const Key&) const = default;
    };
    std::map<Key, std::vector<AxisText>> columns;
    std::map<std::tuple<int16_t, bool, std::string>, int> seen;
    for (const AxisText& t : axisTextsOf(d)) {
        if (!isUprightAxis(d, t.axis) || t.title) continue;
        const bool right = t.box.x + t.box.w / 2 >= wallsMiddle;
        columns[{t.axis, right, seen[{t.axis, right, t.text}]++}].push_back(t);
    }
    std::vector<std::string> far;
    for (const auto& [key, column] : columns) {
        const auto [low, high] = std::minmax_element(
            column.begin(), column.end(), [](const AxisText& a, const AxisText& b) { return a.box.y < b.box.y; });
        if (std::abs((high->box.x - low->box.x)) > high->box.y - low->box.y) continue; // a row
        double nearest = INFINITY, height = 0;
        std::string label;
        for (const AxisText& t : column) {
            height = std::max<double>(height, t.box.h);
            double edge = key.right ? -INFINITY : INFINITY;
            for (const auto& face : faces) {
                double lo = 0, hi = 0;
                if (!xRangeInBand(face, t.box.y, t.box.y + t.box.h, &lo, &hi)) continue;
                edge = key.right ? std::max(edge, hi) : std::min(edge, lo);
            }
            if (!std::isfinite(edge)) continue; // no face at its height
            const double apart = key.right ? t.box.x - edge : edge - (t.box.x + t.box.w);
            if (apart < nearest) nearest = apart, label = "\"" + t.text + "\" " + boxText(t.box);
        }
        if (std::isfinite(nearest) && nearest > most * height)
            far.push_back("the labels of axis " + std::to_string(key.axis) + (key.right ? " right" : " left") +
                          " of the walls stand " + std::to_string(nearest / cmToUnits(1.0)) +
                          " cm from them at the nearest, " + label);
    }
    return far;
}

// The labels of the vertical axis of a chart with walls stand outside the
// walls at every view: turned round the whole circle and tilted from
// nearly level to nearly from above, no label's box lies on the face of a
// wall, the floor or the back wall as drawn (where the outer face of the
// vertical axis's wall showed, the labels stood on it), nor on the legend
// beside the chart; and no column of them stands further from the walls
// than its labels need (an axis labelled at its front and its back edge on
// one side of the scene moved both columns as far as the one nearer the
// floor needed: the other stood up to nine label heights from its axis).
TEST_F(KindEntries, WalledChartsKeepTheLabelsOfTheirVerticalAxisOffTheWallsAtEveryView) {
    constexpr int32_t kTilts[] = {10, 30, 50, 80};
    constexpr double kMostApart = 1.5; // label heights
    for (const WalledKind& k : kWalledKinds) {
        SCOPED_TRACE(k.what);
        const ChartKindEntry* entry = findWalledEntry(k);
        ASSERT_NE(entry, nullptr);
        const ChartKindEntry& e = *entry;
        const Made made = make(e, k.trial ? kTrial : shapeOf(e), [&](QplWindow* frame) {
            GraphDocument* d = graphDocumentOf(frame);
            auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
            for (int32_t turn = 0; turn < 360; turn += 15)
                for (const int32_t tilt : kTilts) {
                    SCOPED_TRACE("turn " + std::to_string(turn) + " tilt " + std::to_string(tilt));
                    chart->view.angles[0] = tilt * std::numbers::pi / 180;
                    chart->view.angles[1] = (90 - turn) * std::numbers::pi / 180;
                    updateCharts(frame, chart, nullptr, nullptr, 1);
                    win::test::processPending();
                    ASSERT_EQ(chart->stateFlags & chartstate::error, 0u);
                    int32_t labels = 0;
                    for (const std::string& fault : labelsOnWalls(d, &labels)) ADD_FAILURE() << fault;
                    for (const std::string& fault : labelColumnsFarFromWalls(d, kMostApart)) ADD_FAILURE() << fault;
                    // Labelled at least in the views from the front (seen
                    // from nearly above, the axis is short and keeps fewer
                    // labels; seen from behind, it is drawn at the back
                    // edge without them).
                    if (tilt <= 50 && turn >= 15 && turn <= 120) EXPECT_GE(labels, 3) << "the vertical axis labelled";
                }
        });
        ASSERT_TRUE(made.chart) << "no chart came" << (made.messages.empty() ? "" : ": " + made.messages.front());
    }
}

// Turned in the 3-D view dialog, a chart with walls is fitted into the
// frame it filled with its labels moved off the walls: every part on the
// printable area of the A5 page and inside that frame, no label on a wall.
// Undone, the page shows what it showed before the turn, element for
// element (the move is made on each drawing and stored nowhere).
TEST_F(KindEntries, WalledChartsTurnedInTheViewDialogKeepTheirMovedLabelsInTheFrameAndUndoBack) {
    struct View {
        int32_t turn, tilt;
    };
    constexpr View kViews[] = {{15, 30}, {45, 10}, {75, 50}, {120, 30}, {160, 20}};
    constexpr int32_t kRounding = 100; // a hundredth of a millimetre
    const auto pageText = [](GraphDocument* d) {
        std::string out;
        const int32_t count = countRecords(d->elements, 1);
        for (int32_t i = 1; i <= count; ++i) {
            const auto* e = static_cast<const GraphElement*>(getRecord(d->elements, i));
            if (!e || isRecordDeleted(e)) continue;
            Rect b{};
            getElementBounds(e, &b);
            out +=
                std::to_string(int(e->type)) + (e->flags & elementflag::hidden ? " hidden " : " ") + boxText(b) + "\n";
        }
        return out;
    };
    for (const WalledKind& k : kWalledKinds) {
        SCOPED_TRACE(k.what);
        const ChartKindEntry* entry = findWalledEntry(k);
        ASSERT_NE(entry, nullptr);
        const ChartKindEntry& e = *entry;
        const Made made = make(e, k.trial ? kTrial : shapeOf(e), [&](QplWindow* frame) {
            GraphDocument* d = graphDocumentOf(frame);
            auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
            const Rect before = boxOfParts(d, [](int16_t) { return true; });
            const std::string picture = pageText(d);
            for (const std::string& off : chartscenario::elementsOffThePrintableArea(d)) ADD_FAILURE() << off;
            for (const View v : kViews) {
                SCOPED_TRACE("turn " + std::to_string(v.turn) + " tilt " + std::to_string(v.tilt));
                turnInViewDialog(frame, chart, v.turn, v.tilt);
                int32_t labels = 0;
                for (const std::string& fault : labelsOnWalls(d, &labels)) ADD_FAILURE() << fault;
                for (const std::string& off : chartscenario::elementsOffThePrintableArea(d)) ADD_FAILURE() << off;
                const Rect after = boxOfParts(d, [](int16_t) { return true; });
                EXPECT_TRUE(boxInside(after, before, kRounding))
                    << boxText(after) << " in the frame " << boxText(before);
                sendWindowMessage(frame, qplmsg::command, chartscenario::kUndoCommand, 0);
                win::test::processPending();
                EXPECT_EQ(pageText(d), picture) << "the turn undone";
            }
        });
        ASSERT_TRUE(made.chart) << "no chart came" << (made.messages.empty() ? "" : ": " + made.messages.front());
    }
}

// ---- the walls of a turned 3-D chart behind its data ---------------------------

// The chart's output as its layout leaves it, in the scene's own coordinates
// (drawing units, before the scene is turned and projected), taken as the
// program builds the page's elements from it; and where the eye of that
// drawing stood in those coordinates (for a parallel projection, the
// direction it looks from).
struct ScenePart {
    int32_t id;
    uint32_t kind;
    std::vector<ChartPoint> points;
};
struct SceneSeen {
    std::vector<ScenePart> parts;
    double eye[3] = {0, 0, 0};
    bool eyeFar = true;
    double looksFrom[3] = {0, 0, 1}; // the direction the view looks from
};
SceneSeen gScene;
const ChartComputeOps* gCompute = nullptr;
ChartComputeOps gSceneNoting{};

int16_t noteSceneAndBuild(QplWindow* window, Chart* chart, int32_t position, int16_t group) {
    gScene = {};
    if (RecordList* list = chart->primitives)
        for (int32_t i = 1; i <= countRecords(list, 0); ++i) {
            const auto* p = static_cast<const ChartPrimitive*>(getRecord(list, i));
            if (!p || isRecordDeleted(p) || primitiveKind(p) == primkind::none) continue;
            const ChartPoint* points = primitivePoints(p);
            gScene.parts.push_back(
                {std::abs(int32_t{p->elementId}), primitiveKind(p), {points, points + drawnPointCount(p)}});
        }
    const int16_t built = gCompute->buildChartElements(window, chart, position, group);
    // The eye as the drawing placed it, turned back into the scene about its
    // centre.
    ChartView& view = chart->view;
    double from[3] = {0, 0, 1};
    gScene.eyeFar = sceneProjection(view) != projectionkind::central;
    if (sceneProjection(view) == projectionkind::central) {
        from[0] = eyeX(view), from[1] = eyeY(view), from[2] = eyeDistance(view);
    } else if (sceneProjection(view) == projectionkind::oblique) {
        from[0] = obliqueX(view), from[1] = obliqueY(view);
    } else if (sceneProjection(view) == projectionkind::halfOblique) {
        from[0] = halfObliqueX(view), from[1] = halfObliqueY(view);
    }
    int32_t m[9];
    computeRotationMatrix(chart, m);
    for (int k = 0; k < 3; ++k) {
        gScene.eye[k] = (m[3 * k] * from[0] + m[3 * k + 1] * from[1] + m[3 * k + 2] * from[2]) / 16384.0;
        gScene.looksFrom[k] = gScene.eyeFar ? gScene.eye[k] : m[3 * k + 2] / 16384.0;
        if (!gScene.eyeFar && k < 2) gScene.eye[k] += sceneCentre(chart)[k];
    }
    return built;
}

// A box of the scene (drawing units).
struct SceneBox {
    double low[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
    double high[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    void take(const ChartPoint& p) {
        const double c[3] = {double(p.x), double(p.y), double(p.z)};
        for (int k = 0; k < 3; ++k) low[k] = std::min(low[k], c[k]), high[k] = std::max(high[k], c[k]);
    }
    double centre(int k) const { return (low[k] + high[k]) / 2; }
    // The axis along which a wall's face looks: up from the floor (the wall
    // of axis 1); else across x or z, where the wall is thinner (the depth
    // of a row of bars is thinner than the floor is thick).
    int facing(int32_t id) const {
        if (id == 30101) return 1;
        return high[0] - low[0] < high[2] - low[2] ? 0 : 2;
    }
    int32_t id = 0;
};
std::string sceneBoxText(const SceneBox& b) {
    std::ostringstream s;
    s.precision(3);
    s << std::fixed << "x " << b.low[0] / 1e4 << ".." << b.high[0] / 1e4 << " y " << b.low[1] / 1e4 << ".."
      << b.high[1] / 1e4 << " z " << b.low[2] / 1e4 << ".." << b.high[2] / 1e4 << " cm";
    return s.str();
}

// The walls of the scene (the floor, the back wall and the vertical axis's
// wall): each a box of six faces emitted one after the other under one id.
std::vector<SceneBox> wallBoxesOf(const SceneSeen& scene) {
    std::vector<SceneBox> boxes;
    int32_t run = 0, runId = 0;
    for (const ScenePart& p : scene.parts) {
        const bool wall = p.kind == primkind::quad && p.id > 30100 && p.id <= 30121;
        if (!wall) {
            run = 0;
            continue;
        }
        if (run == 0 || run == 6 || p.id != runId) {
            boxes.emplace_back();
            boxes.back().id = p.id;
            run = 0;
            runId = p.id;
        }
        ++run;
        for (const ChartPoint& q : p.points) boxes.back().take(q);
    }
    return boxes;
}

const char* const kAxisNames[3] = {"x", "y", "z"};
std::string eyeText(const SceneSeen& scene) {
    std::ostringstream s;
    s.precision(3);
    if (scene.eyeFar)
        s << "far along (" << scene.eye[0] << ", " << scene.eye[1] << ", " << scene.eye[2] << ")";
    else
        s << "at (" << scene.eye[0] / 1e4 << ", " << scene.eye[1] / 1e4 << ", " << scene.eye[2] / 1e4 << ") cm";
    return s.str();
}

// What stands wrong with the walls of the scene: a wall between the eye and
// the data (its middle nearer the eye along the way its face looks than the
// middle of the data), walls that do not reach across the data, labels of
// the vertical axis away from the front edge of its wall or over the plot.
std::vector<std::string> findWallSideFaults(const SceneSeen& scene, int16_t uprightA, int16_t uprightB) {
    std::vector<std::string> faults;
    SceneBox data;
    for (const ScenePart& p : scene.parts)
        if ((p.id >= 22 && p.id <= 9999) || p.id == 19997 || p.id == 19998) // the surfaces' own parts too
            for (const ChartPoint& q : p.points) data.take(q);
    const std::vector<SceneBox> walls = wallBoxesOf(scene);
    if (data.low[0] > data.high[0]) faults.emplace_back("no data in the scene");
    if (walls.empty()) faults.emplace_back("no walls in the scene");
    if (!faults.empty()) return faults;
    // How far from the eye a coordinate lies along axis k: for a parallel
    // projection, against the direction it looks from.
    const auto fromEye = [&](int k, double v) {
        return scene.eyeFar ? -v * scene.eye[k] : std::fabs(v - scene.eye[k]);
    };
    // Whether the eye, or the direction the view looks from, sees the faces
    // across axis k within about eleven degrees of edge-on (a fifth of the
    // way to it along k), as from high above or along the face: the walls
    // keep their places then.
    const auto edgeOn = [&](int k) {
        double ray[3];
        for (int c = 0; c < 3; ++c) ray[c] = scene.eyeFar ? scene.eye[c] : scene.eye[c] - data.centre(c);
        const double* along = scene.looksFrom;
        return std::fabs(ray[k]) < 0.2 * std::hypot(ray[0], ray[1], ray[2]) ||
               std::fabs(along[k]) < 0.2 * std::hypot(along[0], along[1], along[2]);
    };
    const SceneBox* side = nullptr;
    SceneBox all;
    for (const SceneBox& w : walls) {
        const int k = w.facing(w.id);
        if (k == 0) side = &w;
        for (int c = 0; c < 3; ++c)
            all.low[c] = std::min(all.low[c], w.low[c]), all.high[c] = std::max(all.high[c], w.high[c]);
        // Seen within a few degrees of straight along the face, or from an
        // eye level with the data along it, the wall stands beside the
        // data on either side.
        if (edgeOn(k)) continue;
        if (!scene.eyeFar && scene.eye[k] >= data.low[k] && scene.eye[k] <= data.high[k]) continue;
        if (!(fromEye(k, w.centre(k)) > fromEye(k, data.centre(k))))
            faults.push_back(std::string("the wall across ") + kAxisNames[k] + " (" + sceneBoxText(w) +
                             ") stands before the data (" + sceneBoxText(data) + ") from the eye " + eyeText(scene));
    }
    constexpr double kSlack = 2000; // a marker's half size
    for (int c = 0; c < 3; ++c)
        if (all.low[c] > data.low[c] + kSlack || all.high[c] < data.high[c] - kSlack)
            faults.push_back(std::string("the walls (") + sceneBoxText(all) + ") do not span the data (" +
                             sceneBoxText(data) + ") in " + kAxisNames[c]);
    if (!side) {
        faults.emplace_back("no wall of the vertical axis");
        return faults;
    }
    // Its labels: outside the plot beyond the wall, at the wall's edge that
    // is nearer the eye.
    const bool wallAtLeastX = side->centre(0) < data.centre(0);
    const double eyeSideZ = scene.eyeFar ? scene.eye[2] : scene.eye[2] - data.centre(2);
    const double frontZ = eyeSideZ > 0 ? side->high[2] : side->low[2];
    int32_t labels = 0;
    for (const ScenePart& p : scene.parts) {
        if (p.kind != primkind::text || (p.id != 30600 + uprightA && p.id != 30600 + uprightB)) continue;
        SceneBox label;
        for (const ChartPoint& q : p.points) label.take(q);
        // The copy of a mirrored axis stands at the other end of the plot.
        if ((label.centre(0) < data.centre(0)) != wallAtLeastX) continue;
        ++labels;
        const bool outside = wallAtLeastX ? label.high[0] <= side->high[0] : label.low[0] >= side->low[0];
        if (!outside)
            faults.push_back("a label of the vertical axis (" + sceneBoxText(label) + ") over the plot, its wall " +
                             sceneBoxText(*side));
        const bool level = !scene.eyeFar && scene.eye[2] >= data.low[2] && scene.eye[2] <= data.high[2];
        if (!level && !edgeOn(2) && std::fabs(label.centre(2) - frontZ) > 2 * kSlack)
            faults.push_back("a label of the vertical axis (" + sceneBoxText(label) +
                             ") away from the front edge of its wall " + sceneBoxText(*side));
    }
    if (labels == 0) faults.emplace_back("no labels of the vertical axis beside its wall");
    return faults;
}

// The kinds with walls turned in the 3-D view dialog through a quarter turn
// and tilted, and turned past the dialog's turns to look from behind: every
// wall (the floor, the back wall, the vertical axis's wall) stands behind the
// data from the eye, the walls together reach across the data, and the
// labels of the vertical axis stand outside the plot at the edge of its wall
// nearer the eye, off every wall face on the page. The walls stood where a
// new chart's view puts them: turned less than a right angle, the wall of
// the vertical axis stood between the eye and the data, with its labels.
TEST_F(KindEntries, TurnedWalledChartsStandTheirWallsBehindTheirData) {
    constexpr int32_t kTilts[] = {10, 20, 45, 60};
    struct View {
        int32_t turn, tilt;
        bool dialog; // through the dialog's turns; else as a view stored with the chart
    };
    std::vector<View> views;
    for (int32_t turn = 0; turn <= 90; turn += 15)
        for (const int32_t tilt : kTilts) views.push_back({turn, tilt, true});
    for (const int32_t turn : {-30, -60})
        for (const int32_t tilt : {20, 45}) views.push_back({turn, tilt, false});
    gCompute = getChartComputeOps();
    ASSERT_NE(gCompute, nullptr);
    gSceneNoting = *gCompute;
    gSceneNoting.buildChartElements = noteSceneAndBuild;
    setChartComputeOps(&gSceneNoting);
    const struct Reinstall {
        ~Reinstall() { setChartComputeOps(gCompute); }
    } reinstall;
    for (const WalledKind& k : kWalledKinds) {
        SCOPED_TRACE(k.what);
        const ChartKindEntry* entry = findWalledEntry(k);
        ASSERT_NE(entry, nullptr);
        const Made made = make(*entry, k.trial ? kTrial : shapeOf(*entry), [&](QplWindow* frame) {
            GraphDocument* d = graphDocumentOf(frame);
            auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
            const int16_t uprightA = uprightAxisNumber(chart, 0), uprightB = uprightAxisNumber(chart, 1);
            for (const std::string& fault : findWallSideFaults(gScene, uprightA, uprightB))
                ADD_FAILURE() << "the view a new chart is given: " << fault;
            for (const View v : views) {
                SCOPED_TRACE("turn " + std::to_string(v.turn) + " tilt " + std::to_string(v.tilt));
                if (v.dialog)
                    turnInViewDialog(frame, chart, v.turn, v.tilt);
                else
                    chartscenario::turnByViewChange(frame, chart, v.turn, v.tilt);
                ASSERT_EQ(chart->stateFlags & chartstate::error, 0u);
                for (const std::string& fault : findWallSideFaults(gScene, uprightA, uprightB)) ADD_FAILURE() << fault;
                int32_t labels = 0;
                for (const std::string& fault : labelsOnWalls(d, &labels)) ADD_FAILURE() << fault;
                sendWindowMessage(frame, qplmsg::command, chartscenario::kUndoCommand, 0);
                win::test::processPending();
            }
        });
        ASSERT_TRUE(made.chart) << "no chart came" << (made.messages.empty() ? "" : ": " + made.messages.front());
    }
}

// A 3-D scatter of X, Y and Z columns stands its Z axis (20) upright and
// lays axis 4 (the Y values) along the depth: each axis's labels and title
// belong to the part of that axis, which the part's dialogs, its moves and
// its styles edit. Drawn in the place of axis 4, the upright axis gave its
// parts the depth axis's id: its labels (the heights, 200 to 900) and its
// title were parts of axis 4 (0.1 to 0.9) and opened its dialog, and the
// labels kept off the walls were the depth axis's as well.
double depthAndHeightValue(int32_t line, int32_t column) {
    if (column == 1) return line;
    if (column == 2) return 0.1 + 0.8 * ((line * 7) % 10) / 9.0;
    return 200 + 700 * ((line * 3) % 10) / 9.0;
}
const DataShape kDepthAndHeight{
    "HEIGHTS.QTF", {2, 1, 3}, {"Zeit s", "Tiefe mm", "H\x94he \xE6m"}, depthAndHeightValue, 10};

TEST_F(KindEntries, TheUpright3DScatterGivesItsVerticalAndDepthAxesPartsOfTheirOwn) {
    struct View {
        int32_t turn, tilt;
    };
    constexpr View kViews[] = {{30, 20}, {15, 10}, {60, 45}, {120, 30}};
    const ChartKindEntry* entry = findWalledEntry({kindlist::line3DPanel, 405, false, "3-D scatter"});
    ASSERT_NE(entry, nullptr);
    const Made made = make(*entry, kDepthAndHeight, [&](QplWindow* frame) {
        GraphDocument* d = graphDocumentOf(frame);
        auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
        ASSERT_EQ(uprightAxisNumber(chart, 0), 20) << "the Z axis stands upright";
        for (const View v : kViews) {
            SCOPED_TRACE("turn " + std::to_string(v.turn) + " tilt " + std::to_string(v.tilt));
            turnInViewDialog(frame, chart, v.turn, v.tilt);
            // Each axis is titled with the name of its column.
            const std::map<int16_t, std::string> titles = {
                {1, kDepthAndHeight.names[0]}, {4, kDepthAndHeight.names[1]}, {20, kDepthAndHeight.names[2]}};
            std::map<int16_t, int32_t> labelled; // labels by axis
            std::set<int16_t> titled;
            for (const AxisText& t : axisTextsOf(d)) {
                const ChartAxis* axis = getChartAxis(chart, t.part);
                ASSERT_NE(axis, nullptr) << t.part;
                if (t.title) {
                    titled.insert(t.axis);
                    const auto title = titles.find(t.axis);
                    EXPECT_TRUE(title != titles.end() && title->second == t.text)
                        << "\"" << t.text << "\" titles part " << t.part;
                    continue;
                }
                std::string number = t.text;
                std::replace(number.begin(), number.end(), ',', '.');
                char* end = nullptr;
                const double value = std::strtod(number.c_str(), &end);
                ASSERT_NE(end, number.c_str()) << "\"" << t.text << "\" of part " << t.part;
                const double lo = std::min(axis->minimum, axis->maximum), hi = std::max(axis->minimum, axis->maximum);
                const double slack = (hi - lo) * 1e-6;
                EXPECT_TRUE(value >= lo - slack && value <= hi + slack)
                    << "\"" << t.text << "\" of part " << t.part << " on axis " << t.axis << " from " << lo << " to "
                    << hi;
                ++labelled[t.axis];
            }
            EXPECT_GE(labelled[20], 3) << "the heights labelled on axis 20";
            EXPECT_TRUE(titled.count(20)) << "the heights titled on axis 20";
        }
    });
    ASSERT_TRUE(made.chart) << "no chart came" << (made.messages.empty() ? "" : ": " + made.messages.front());
}
// A chart given another kind through the graph window's Chart menu, and
// the undo of that change: the chart draws the picture it drew before, pixel
// for pixel, whole on the page. A 3-D chart given a flat kind came back by
// the undo head-on (turn 90, tilt 0) and a metre past the left edge of the
// page, and a flat chart given a 3-D kind was drawn so: the scene box the
// other kind's computation had left with the chart fitted the 3-D view's
// eye. The kind given is whole on the page as well: a flat chart given a
// kind in depth kept the flat chart's axes, and its legend stood up to a
// centimetre past the right edge of the A5 page.
TEST_F(KindEntries, AKindChangeAndItsUndoDrawTheChartWholeAsBefore) {
    struct Case {
        int16_t list, item;     // the entry the chart is made by
        int16_t toList, toItem; // the entry of the kind it is given, in its panel
    };
    const Case cases[] = {
        {kindlist::ribbonPanel, 3, kindlist::barPanel, 3},  // ribbons become bars side by side
        {kindlist::ribbonPanel, 3, kindlist::linePanel, 3}, // ribbons become lines
        {kindlist::line3DPanel, 3, kindlist::barPanel, 3},  // 3-D lines become bars
        {kindlist::line3DPanel, 6, kindlist::linePanel, 3}, // 3-D blocks become lines
        {kindlist::linePanel, 3, kindlist::ribbonPanel, 3}, // lines become ribbons
        {kindlist::linePanel, 3, kindlist::barPanel, 18},   // lines become 3-D bars in depth
        {kindlist::linePanel, 3, kindlist::barPanel, 15},   // lines become 3-D bars in a row
        {kindlist::linePanel, 3, kindlist::linePanel, 7},   // the columns' lines become the rows'
    };
    const auto entries = chartKindEntries();
    auto entryOf = [&](int16_t list, int16_t item) {
        return std::find_if(entries.begin(), entries.end(),
                            [&](const ChartKindEntry& k) { return k.list == list && k.item == item; });
    };
    for (const Case& c : cases) {
        const auto e = entryOf(c.list, c.item);
        const auto to = entryOf(c.toList, c.toItem);
        ASSERT_NE(e, entries.end());
        ASSERT_NE(to, entries.end());
        SCOPED_TRACE("list " + std::to_string(c.list) + " item " + std::to_string(c.item) + " to list " +
                     std::to_string(c.toList) + " item " + std::to_string(c.toItem));
        const Made made = make(*e, [&](QplWindow* frame) {
            GraphDocument* d = graphDocumentOf(frame);
            auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
            const screenpicture::Picture before = pageOfView(chartscenario::viewPicture(frame));
            const Rect box = boxOfParts(d, [](int16_t) { return true; });
            ASSERT_NO_FATAL_FAILURE(giveKind(frame, *to));
            ASSERT_EQ(chart->kind, to->kind);
            ASSERT_EQ(chart->subtype, to->subtype);
            for (const std::string& off : chartscenario::elementsOffThePrintableArea(d))
                ADD_FAILURE() << "the kind given: " << off;
            for (const std::string& fault : findLegendFaults(d, legendAndCurves(d), *to))
                ADD_FAILURE() << "the kind given: " << fault;
            sendWindowMessage(frame, qplmsg::command, chartscenario::kUndoCommand, 0);
            win::test::processPending();
            ASSERT_EQ(chart->kind, e->kind);
            for (const std::string& off : chartscenario::elementsOffThePrintableArea(d))
                ADD_FAILURE() << "after the undo: " << off;
            const Rect after = boxOfParts(d, [](int16_t) { return true; });
            EXPECT_TRUE(boxInside(after, box, 0) && boxInside(box, after, 0))
                << boxText(after) << " was " << boxText(box);
            const screenpicture::Picture shown = pageOfView(chartscenario::viewPicture(frame));
            EXPECT_EQ(screenpicture::shareOff(shown, before, 0, 0), 0.0) << "the picture after the undo";
        });
        ASSERT_TRUE(made.chart) << "no chart came";
    }
}

// How a chart is laid out: its X, Y and depth axes' lengths (cm) and the
// narrowest step between the centres of neighbouring depth labels (page
// units; 0 without two of them).
struct ChartLayout {
    double x = 0, y = 0, depth = 0;
    double depthStep = 0;
    int32_t depthLabels = 0;
    int32_t legendSize = 0; // thousandths of a point
};
ChartLayout layoutOf(GraphDocument* d, const Chart* chart) {
    ChartLayout l{chart->axes[0].length, chart->axes[3].length, chart->axes[19].length};
    l.legendSize = chart->legendStyle.charStyle.size;
    std::vector<std::pair<double, double>> centres;
    for (const AxisText& t : axisTextsOf(d))
        if (t.axis == 20 && !t.title) centres.emplace_back(t.box.x + t.box.w / 2.0, t.box.y + t.box.h / 2.0);
    l.depthLabels = static_cast<int32_t>(centres.size());
    std::sort(centres.begin(), centres.end());
    for (size_t i = 1; i < centres.size(); ++i) {
        const double step =
            std::hypot(centres[i].first - centres[i - 1].first, centres[i].second - centres[i - 1].second);
        if (l.depthStep == 0 || step < l.depthStep) l.depthStep = step;
    }
    return l;
}
std::string layoutText(const ChartLayout& l) {
    char text[200];
    std::snprintf(text, sizeof text, "X %.2f, Y %.2f, depth %.2f cm, %d depth labels %.2f cm apart, legend %d", l.x,
                  l.y, l.depth, l.depthLabels, unitsToCm(static_cast<int32_t>(l.depthStep)), l.legendSize);
    return text;
}

// A chart given a kind in depth, or a chart in depth given a flat kind, on
// the default A5 page, stays in the frame its drawing filled, whole on the
// page, and is laid out as a new chart of that kind kept in the same frame:
// its axes in the new chart's proportions, its curves as deep, its depth
// axis scaled to its curves with its labels as far apart. A flat chart kept
// the X axes it had shortened to leave its legend room, its curves without
// gaps in depth (3-D lines stood in one plane) and its depth axis's first
// limits: ribbons of three curves had nine depth labels 1.5 mm apart. A 3-D
// chart made flat kept the X axes shortened for its projection. The user's
// titles stay.
TEST_F(KindEntries, AChartGivenAKindInDepthOrAFlatKindIsLaidOutAsANewChartOfTheKind) {
    struct Case {
        int16_t list, item;     // the entry the chart is made by
        int16_t toList, toItem; // the entry of the kind it is given
        const DataShape* shape; // both charts' table; null: the one of each entry
    };
    // A pie's table of values with titles of other scripts.
    const DataShape pieValues{"TORTE.QTF", {1, 1, 1}, {"Länge µm", "Temp °C", "Δ Höhe"}};
    const Case cases[] = {
        {kindlist::linePanel, 3, kindlist::ribbonPanel, 3, nullptr}, // lines become ribbons
        {kindlist::linePanel, 3, kindlist::barPanel, 18, nullptr},   // lines become 3-D bars in depth
        {kindlist::barPanel, 3, kindlist::line3DPanel, 3, nullptr},  // bars become 3-D lines
        {kindlist::ribbonPanel, 3, kindlist::linePanel, 3, nullptr}, // ribbons become lines
        {kindlist::line3DPanel, 6, kindlist::barPanel, 3, nullptr},  // 3-D blocks become bars
        // A pie sized its X axis for the square it is drawn in: lines and
        // bars drew their plot narrow in it.
        {kindlist::piePanel, 3, kindlist::linePanel, 3, &pieValues}, // a pie becomes lines
        {kindlist::piePanel, 3, kindlist::barPanel, 3, &pieValues},  // a pie becomes bars
    };
    constexpr int32_t kRounding = 100; // a hundredth of a millimetre
    const auto entries = chartKindEntries();
    auto entryOf = [&](int16_t list, int16_t item) {
        return std::find_if(entries.begin(), entries.end(),
                            [&](const ChartKindEntry& k) { return k.list == list && k.item == item; });
    };
    for (const Case& c : cases) {
        const auto e = entryOf(c.list, c.item);
        const auto to = entryOf(c.toList, c.toItem);
        ASSERT_NE(e, entries.end());
        ASSERT_NE(to, entries.end());
        SCOPED_TRACE("list " + std::to_string(c.list) + " item " + std::to_string(c.item) + " to list " +
                     std::to_string(c.toList) + " item " + std::to_string(c.toItem));
        Rect box{};
        ChartLayout changed;
        const Made made = make(*e, c.shape ? *c.shape : shapeOf(*e), [&](QplWindow* frame) {
            GraphDocument* d = graphDocumentOf(frame);
            auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
            box = boxOfParts(d, [](int16_t) { return true; });
            const std::string title = titleOf(chart->axes[0]);
            ASSERT_NO_FATAL_FAILURE(giveKind(frame, *to));
            ASSERT_EQ(chart->kind, to->kind);
            ASSERT_EQ(chart->subtype, to->subtype);
            changed = layoutOf(d, chart);
            for (const std::string& off : chartscenario::elementsOffThePrintableArea(d)) ADD_FAILURE() << off;
            for (const std::string& fault : findLegendFaults(d, legendAndCurves(d), *to)) ADD_FAILURE() << fault;
            const Rect after = boxOfParts(d, [](int16_t) { return true; });
            EXPECT_TRUE(boxInside(after, box, kRounding)) << boxText(after) << " in the frame " << boxText(box);
            EXPECT_EQ(titleOf(chart->axes[0]), title);
            // Undone and done again: the chart as the change laid it out.
            sendWindowMessage(frame, qplmsg::command, chartscenario::kUndoCommand, 0);
            win::test::processPending();
            ASSERT_EQ(chart->kind, e->kind);
            sendWindowMessage(frame, qplmsg::command, chartscenario::kRedoCommand, 0);
            win::test::processPending();
            ASSERT_EQ(chart->kind, to->kind);
            EXPECT_EQ(boxText(boxOfParts(d, [](int16_t) { return true; })), boxText(after)) << "redone";
        });
        ASSERT_TRUE(made.chart) << "no chart came";
        // The new chart of the kind on a page of its own, kept in the frame.
        ChartLayout fresh;
        const Made made2 = make(*to, c.shape ? *c.shape : shapeOf(*to), [&](QplWindow* frame) {
            GraphDocument* d = graphDocumentOf(frame);
            auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
            keepChartInFrame(frame, chart, box);
            fresh = layoutOf(d, chart);
        });
        ASSERT_TRUE(made2.chart) << "no new chart came";
        SCOPED_TRACE("new: " + layoutText(fresh) + "; given: " + layoutText(changed));
        EXPECT_NEAR(changed.x / changed.y, fresh.x / fresh.y, 0.05 * fresh.x / fresh.y) << "the axes' proportions";
        EXPECT_NEAR(changed.y, fresh.y, 0.1 * fresh.y) << "the axes' size";
        if (fresh.depthLabels > 0) // a kind in depth
            EXPECT_NEAR(changed.depth, fresh.depth, 0.1 * fresh.depth) << "the depth of the curves";
        EXPECT_EQ(changed.depthLabels, fresh.depthLabels);
        EXPECT_EQ(changed.legendSize, fresh.legendSize) << "the legend's text";
        if (fresh.depthLabels >= 2) EXPECT_GE(changed.depthStep, 0.9 * fresh.depthStep) << "the depth labels crowded";
    }
}

// What a line chart draws of its data: its curves with their names in the
// legend, and the range of its X axis.
struct CurvesDrawn {
    int32_t curves = 0;
    std::vector<std::string> names;
    double xFrom = 0, xTo = 0;
    bool operator==(const CurvesDrawn&) const = default;
};
CurvesDrawn curvesDrawn(const Chart* chart) {
    CurvesDrawn drawn{chart->curveCount, {}, chart->axes[0].minimum, chart->axes[0].maximum};
    for (int n = 1; n <= chart->curveCount && n < kChartSlotCount; ++n)
        drawn.names.emplace_back(chart->slots[n].legendText ? chart->slots[n].legendText : "(none)");
    return drawn;
}
std::string describeCurves(const CurvesDrawn& c) {
    std::string text = std::to_string(c.curves) + " curves, X from " + std::to_string(c.xFrom) + " to " +
                       std::to_string(c.xTo) + ", named";
    for (const std::string& name : c.names) text += " \"" + name + "\"";
    return text;
}

// A line chart given "Lines by rows" draws a curve for each row of its data,
// named by the row, the columns standing along its X axis as categories,
// as a new chart of that kind does; given plain lines again, its curves are
// its columns, named by them. The chart given the rows kept the names of
// its three columns' curves (the keys of the rows past them had no names,
// the legend's second column was cut off) and the X axis of its rows. The
// undo brings back what was drawn before.
TEST_F(KindEntries, CurvesTurnedBetweenColumnsAndRowsAreNamedAndScaledAsInANewChart) {
    struct Case {
        int16_t item;   // the line panel's entry the chart is made by
        int16_t toItem; // and the one it is given
    };
    const Case cases[] = {
        {3, 7}, // lines become lines by rows
        {7, 3}, // and back
    };
    const auto entries = chartKindEntries();
    auto entryOf = [&](int16_t item) {
        return std::find_if(entries.begin(), entries.end(),
                            [&](const ChartKindEntry& k) { return k.list == kindlist::linePanel && k.item == item; });
    };
    for (const Case& c : cases) {
        const auto e = entryOf(c.item);
        const auto to = entryOf(c.toItem);
        ASSERT_NE(e, entries.end());
        ASSERT_NE(to, entries.end());
        SCOPED_TRACE("item " + std::to_string(c.item) + " to item " + std::to_string(c.toItem));
        CurvesDrawn fresh;
        const Made made = make(*to, kCurves, [&](QplWindow* frame) {
            fresh = curvesDrawn(static_cast<Chart*>(getArrayPtr(&graphDocumentOf(frame)->charts, 0)));
        });
        ASSERT_TRUE(made.chart) << "no new chart came";
        ASSERT_GT(fresh.curves, 0);
        const Made changed = make(*e, kCurves, [&](QplWindow* frame) {
            GraphDocument* d = graphDocumentOf(frame);
            auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
            const CurvesDrawn before = curvesDrawn(chart);
            ASSERT_NE(before, fresh) << "the kinds draw alike: " << describeCurves(before);
            ASSERT_NO_FATAL_FAILURE(giveKind(frame, *to));
            ASSERT_EQ(chart->subtype, to->subtype);
            const CurvesDrawn given = curvesDrawn(chart);
            EXPECT_EQ(given, fresh) << describeCurves(given) << "; a new chart: " << describeCurves(fresh);
            for (const std::string& fault : findLegendFaults(d, legendAndCurves(d), *to))
                ADD_FAILURE() << "the kind given: " << fault;
            for (const std::string& off : chartscenario::elementsOffThePrintableArea(d))
                ADD_FAILURE() << "the kind given: " << off;
            sendWindowMessage(frame, qplmsg::command, chartscenario::kUndoCommand, 0);
            win::test::processPending();
            const CurvesDrawn undone = curvesDrawn(chart);
            EXPECT_EQ(undone, before) << describeCurves(undone) << "; before: " << describeCurves(before);
        });
        ASSERT_TRUE(changed.chart) << "no chart came";
    }
}

// The bar, high-low and 3-D line panels name each kind by what it draws:
// bars stacked on the sums below them (their curves stacked) as stacked,
// bars from the mean of the values (which their curves start from) as
// such; high-low ranges with their open value (four values a row) and in
// 3-D as such; 3-D lines filled down to the axis as filled. The bar
// panel's "Stacked bars" drew bars from the mean and its stacked kinds
// stood as "Percent bars" (percent is the switch beside them); the
// high-low panel named its kinds lines, markers, ribbons and blocks; the
// filled 3-D lines stood as "3-D lines and markers".
TEST_F(KindEntries, TheBarHighLowAnd3DLinePanelsNameWhatTheirKindsDraw) {
    int32_t checked = 0;
    for (const ChartKindEntry& e : chartKindEntries()) {
        // The bars over the rows (histograms stack their bars as well), the
        // high-low ranges, the 3-D lines.
        const bool lines3D = e.list == kindlist::line3DPanel && e.kind == 8 && e.subtype <= 2;
        if (e.list == kindlist::barPanel ? e.subtype > 8 : e.list != kindlist::highLowPanel && !lines3D) continue;
        SCOPED_TRACE("list " + std::to_string(e.list) + " item " + std::to_string(e.item));
        const Made made = make(e);
        ASSERT_TRUE(made.chart) << "no chart came";
        std::string label = made.label;
        std::erase_if(label, [](char ch) { return ch == '[' || ch == '~'; });
        const auto says = [&label](const char* word) { return label.find(word) != std::string::npos; };
        if (e.list == kindlist::barPanel) {
            EXPECT_EQ(says("tacked"), (made.options & 0x08) != 0) << label;
            EXPECT_EQ(says("mean"), made.barStart != 0) << label << ": bars from " << made.barStart;
        } else if (lines3D) {
            EXPECT_EQ(says("filled"), (made.options & 0x200) != 0) << label;
        } else {
            // The Y columns in the order the curve takes them: the point
            // (the close) before the two ends of the range.
            EXPECT_TRUE(says("lose, high, low")) << label;
            EXPECT_EQ(says("pen"), (made.kindFlags & 0x4000) != 0) << label;
            EXPECT_EQ(says("3-D"), (made.kindFlags & 0x1) != 0) << label;
        }
        ++checked;
    }
    EXPECT_EQ(checked, 14);
}

// The profile panel names each kind by what its curves are drawn as: lines
// (with markers), areas filled down to the axis, steps with markers, and
// bars (the steps filled). The areas stood as "Markers", the steps as
// "Bars" and the bars as "Areas".
TEST_F(KindEntries, TheProfilePanelNamesWhatItsKindsDraw) {
    struct Drawn {
        uint32_t options; // filled 0x200, steps 0x200000
        const char* label;
    };
    const Drawn drawn[] = {{0, "Lines"}, {0x200, "Areas"}, {0x200000, "Steps with markers"}, {0x200200, "Bars"}};
    int32_t checked = 0;
    for (const ChartKindEntry& e : chartKindEntries()) {
        if (e.list != kindlist::profilePanel) continue;
        SCOPED_TRACE("item " + std::to_string(e.item));
        const Made made = make(e);
        ASSERT_TRUE(made.chart) << "no chart came";
        std::string label = made.label;
        std::erase_if(label, [](char ch) { return ch == '[' || ch == '~'; });
        const uint32_t kind = made.options & 0x200200;
        const auto found =
            std::find_if(std::begin(drawn), std::end(drawn), [&](const Drawn& d) { return d.options == kind; });
        ASSERT_NE(found, std::end(drawn)) << std::hex << "drawn with options 0x" << made.options;
        EXPECT_EQ(label, found->label) << std::hex << "options 0x" << made.options;
        ++checked;
    }
    EXPECT_EQ(checked, 4);
}

// The polar panel names each kind by what its curves are drawn as: lines
// joining the points, arrows from the centre to each point (the radial
// decoration, no joined line and no fill), areas filled from the centre.
// The arrows stood as "Markers", and no marker is drawn.
TEST_F(KindEntries, ThePolarPanelNamesWhatItsKindsDraw) {
    struct Drawn {
        uint32_t options; // joined line 0x100000, filled 0x200, arrows to the centre 0x2000
        const char* label;
    };
    const Drawn drawn[] = {{0x100000, "Lines"}, {0x2000, "Arrows from the centre"}, {0x100200, "Areas"}};
    int32_t checked = 0;
    for (const ChartKindEntry& e : chartKindEntries()) {
        if (e.list != kindlist::polarPanel) continue;
        SCOPED_TRACE("item " + std::to_string(e.item));
        const Made made = make(e);
        ASSERT_TRUE(made.chart) << "no chart came";
        std::string label = made.label;
        std::erase_if(label, [](char ch) { return ch == '[' || ch == '~'; });
        const uint32_t kind = made.options & 0x102200;
        const auto found =
            std::find_if(std::begin(drawn), std::end(drawn), [&](const Drawn& d) { return d.options == kind; });
        ASSERT_NE(found, std::end(drawn)) << std::hex << "drawn with options 0x" << made.options;
        EXPECT_EQ(label, found->label) << std::hex << "options 0x" << made.options;
        if (kind == 0x2000) EXPECT_EQ(made.options & 0x8000, 0u) << "the arrows carry no markers";
        ++checked;
    }
    EXPECT_EQ(checked, 3);
}

// With "Circles and rays" checked the lines and the areas of the polar panel
// draw their curves as without the grid and ask for the grid. The arrows
// from the centre have no grid variant: the panel clears the box when they
// are chosen (it kept it ticked and greyed, and the chart, stored as subtype
// 12, showed no circles or rays), so they come as the plain arrows.
TEST_F(KindEntries, ThePolarKindsDrawTheirCurvesWithCirclesAndRays) {
    int32_t checked = 0;
    for (const ChartKindEntry& e : chartKindEntries()) {
        if (e.list != kindlist::polarPanel) continue;
        SCOPED_TRACE("item " + std::to_string(e.item));
        uint32_t withoutGrid = 0;
        {
            const Made plain = make(e);
            ASSERT_TRUE(plain.chart) << "no chart came";
            withoutGrid = plain.options;
        }
        kindChoices(10)->plusTen = 1;
        uint32_t gridOption = 0;
        const Made made = make(e, [&gridOption](QplWindow* frame) {
            GraphDocument* d = graphDocumentOf(frame);
            const auto* chart = static_cast<const Chart*>(getArrayPtr(&d->charts, 0));
            gridOption = chart->templateCurve.options & 0x200;
        });
        const int16_t leftTicked = kindChoices(10)->plusTen;
        kindChoices(10)->plusTen = 0;
        ASSERT_TRUE(made.chart) << "no chart came";
        const bool arrows = e.subtype == 2;
        EXPECT_EQ(made.subtype, arrows ? 2 : e.subtype + 10);
        EXPECT_EQ(leftTicked, arrows ? 0 : 1) << "the box as the panel showed it";
        EXPECT_FALSE(made.failed);
        EXPECT_TRUE(made.messages.empty()) << made.messages.front();
        EXPECT_EQ(gridOption, arrows ? 0u : 0x200u) << "the circles and rays asked for";
        // The curves as without the grid: joined, arrows or filled.
        EXPECT_EQ(made.options & 0x102200, withoutGrid & 0x102200) << std::hex << "options 0x" << made.options;
        EXPECT_TRUE(made.curveDrawn) << made.label;
        EXPECT_GT(made.curvesDrawn, 0) << made.label;
        EXPECT_TRUE(made.legendFaults.empty()) << made.legendFaults.front();
        ++checked;
    }
    EXPECT_EQ(checked, 3);
}

// The box "Circles and rays" shows what the chart gets: choosing the arrows
// clears it, and the lines chosen again start without the grid.
TEST_F(KindEntries, ThePolarPanelClearsCirclesAndRaysForTheArrows) {
    const ChartKindEntry* lines = nullptr;
    for (const ChartKindEntry& e : chartKindEntries())
        if (e.list == kindlist::polarPanel && e.subtype == 1) lines = &e;
    ASSERT_NE(lines, nullptr);
    constexpr int16_t kLinesRadio = 3, kArrowsRadio = 4, kRowsSorted = 18, kCirclesAndRays = 25;
    QplWindow* table = openShape(shapeOf(*lines));
    ASSERT_NE(table, nullptr);
    const PanelOfList* panel = panelOf(lines->list);
    ASSERT_NE(panel, nullptr);
    kindChoices(10)->plusTen = 1;
    kindChoices(10)->curveMark = 1;
    std::vector<int16_t> seen;
    const int16_t ok = panel->ok;
    gEntry = lines;
    runScripted({[](QplForm* f) { formsteps::click(f, kLinesRadio); },
                 [&seen](QplForm* f) {
                     seen.push_back(isFormItemChecked(f, kRowsSorted));
                     seen.push_back(isFormItemChecked(f, kCirclesAndRays));
                     formsteps::click(f, kArrowsRadio);
                 },
                 [&seen](QplForm* f) {
                     seen.push_back(isFormItemChecked(f, kCirclesAndRays));
                     formsteps::click(f, kLinesRadio);
                 },
                 [&seen, ok](QplForm* f) {
                     seen.push_back(isFormItemChecked(f, kCirclesAndRays));
                     formsteps::click(f, ok);
                 }},
                [&] {
                    sendWindowMessage(table, qplmsg::command, panel->command, 0);
                    return 0;
                });
    win::test::processPending();
    gEntry = nullptr;
    const int16_t plusTen = kindChoices(10)->plusTen;
    kindChoices(10)->plusTen = 0;
    kindChoices(10)->curveMark = 0;
    EXPECT_EQ(seen, (std::vector<int16_t>{1, 1, 0, 0})) << "rows sorted, the box with the lines, arrows, lines again";
    EXPECT_EQ(plusTen, 0) << "the lines chosen again without the grid";
}

// ---- filled areas that overlap ---------------------------------------------

// The heights of three curves whose areas lie one inside the other: the
// largest curve first, in the middle, last.
constexpr double kNestedLevels[][3] = {{9, 6, 3}, {6, 9, 3}, {3, 6, 9}};
// Curves over X (20 to 340: angles round a polar chart) that each stay
// inside the next larger one; for the star chart, rows (its stars) that do.
double nestedCurveValue(int level, int32_t line, int32_t column) {
    if (column == 1) return line * 20;
    return kNestedLevels[level][column - 2] * (1 + 0.15 * std::sin(line * 0.9));
}
double nestedStarValue(int level, int32_t line, int32_t column) {
    return kNestedLevels[level][line - 1] * (1 + 0.15 * std::sin(column * 1.3));
}
const DataShape kNestedCurves[] = {
    {"NESTED1.QTF", {2, 1, 1, 1}, {}, [](int32_t l, int32_t c) { return nestedCurveValue(0, l, c); }},
    {"NESTED2.QTF", {2, 1, 1, 1}, {}, [](int32_t l, int32_t c) { return nestedCurveValue(1, l, c); }},
    {"NESTED3.QTF", {2, 1, 1, 1}, {}, [](int32_t l, int32_t c) { return nestedCurveValue(2, l, c); }},
};
const DataShape kNestedStars[] = {
    {"NSTARS1.QTF", {1, 1, 1, 1, 1}, {}, [](int32_t l, int32_t c) { return nestedStarValue(0, l, c); }, 3},
    {"NSTARS2.QTF", {1, 1, 1, 1, 1}, {}, [](int32_t l, int32_t c) { return nestedStarValue(1, l, c); }, 3},
    {"NSTARS3.QTF", {1, 1, 1, 1, 1}, {}, [](int32_t l, int32_t c) { return nestedStarValue(2, l, c); }, 3},
};

// The newcomer's table: time, three values that cross zero and a height
// with an empty cell.
double trialValueWithGap(int32_t line, int32_t column) {
    if (column < 5) return trialValue(line, column);
    return line == 6 ? std::nan("") : 1.5 + 0.2 * line;
}
const DataShape kTrialWithGap{"TRIALGAP.QTF",
                              {2, 1, 1, 1, 1},
                              {"Zeit s", "L\x84nge \xE6m", "Kraft N",
                               "Temp \xF8"
                               "C",
                               "H\x94he mm"},
                              trialValueWithGap};

// The kinds that fill an area for each curve (or star), areas that can lie
// over each other.
bool fillsOverlappingAreas(const ChartKindEntry& e) {
    switch (e.list) {
        case kindlist::linePanel: return e.subtype == 2 || e.subtype == 9;    // filled to the X axis, filled steps
        case kindlist::profilePanel: return e.subtype == 3 || e.subtype == 5; // areas, filled steps
        case kindlist::polarPanel: return e.subtype == 3;                     // areas
        case kindlist::specialPanel: return e.subtype == 2;                   // filled star
        case kindlist::line3DPanel: return e.value == 802;                    // 3-D lines filled to the X axis
        case kindlist::ribbonPanel: return e.subtype == 3;                    // walls
        default: return false;
    }
}

// The pixels of each of the chart's curves' fill colour on the
// page as the screen shows it whole, the legend's box left out: off by at
// most 48 in every channel, for the faces of a chart in depth are shaded.
std::vector<int64_t> fillPixelsOfCurves(QplWindow* frame) {
    GraphDocument* d = graphDocumentOf(frame);
    const auto* chart = static_cast<const Chart*>(getArrayPtr(&d->charts, 0));
    const int32_t screenW = win::querySysValue(win::SysValue::screenWidth);
    const int32_t screenH = win::querySysValue(win::SysValue::screenHeight);
    const Rect large{8, 8, screenW - 40, screenH - 60};
    setWindowRect(frame, &large);
    win::test::processPending();
    setZoom(d->viewWindow, zoomkind::fitPage, Rect{}, 1);
    const screenpicture::Picture page = pageOfView(chartscenario::viewPicture(frame));
    const Rect legend = legendOnPage(d);
    auto column = [&](int64_t x) { return static_cast<int32_t>((x - d->pageX) * page.width / d->pageWidth); };
    auto row = [&](int64_t y) { return static_cast<int32_t>((y - d->pageY) * page.height / d->pageHeight); };
    const int32_t lx0 = column(legend.x) - 2, lx1 = column(legend.x + legend.w) + 2;
    const int32_t ly0 = row(legend.y) - 2, ly1 = row(legend.y + legend.h) + 2;
    std::vector<int64_t> counts;
    for (int32_t n = 1; n <= std::min(chart->curveCount, 32); ++n) {
        const uint32_t colour = colourWord(chart->slots[n].fill2.colour);
        auto near = [colour](uint32_t p) {
            for (int shift : {0, 8, 16})
                if (std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((colour >> shift) & 0xFF)) > 48)
                    return false;
            return true;
        };
        int64_t count = 0;
        for (int32_t y = 0; y < page.height; ++y)
            for (int32_t x = 0; x < page.width; ++x)
                if (near(page.at(x, y)) && !(legend.w > 0 && x >= lx0 && x <= lx1 && y >= ly0 && y <= ly1)) ++count;
        counts.push_back(count);
    }
    return counts;
}

// The kinds whose curves fill areas that overlap, made from tables whose
// curves lie one inside the other, the largest first, in the middle or
// last: every curve's fill colour shows on the page beside its legend key.
// The curves are drawn from the last to the first, and the first curve's
// area, drawn last, hid every smaller area whole: a chart filled to the X
// axis showed one area where its curves overlapped, a polar chart only its
// largest area. The kinds in depth stand their curves one behind the other
// (the first in front, as the depth axis numbers them): a larger curve in
// front covers most of those behind it, and each still shows beside it.
TEST_F(KindEntries, OverlappingAreasEachShowTheirFill) {
    int32_t checked = 0;
    for (const ChartKindEntry& e : chartKindEntries()) {
        if (!fillsOverlappingAreas(e)) continue;
        const bool stars = e.list == kindlist::specialPanel;
        std::vector<const DataShape*> shapes;
        for (const DataShape& shape : stars ? kNestedStars : kNestedCurves) shapes.push_back(&shape);
        // The newcomer's table over X, where its values can be areas.
        if (e.list == kindlist::linePanel) shapes.push_back(&kTrialWithGap);
        for (const DataShape* shape : shapes) {
            SCOPED_TRACE("list " + std::to_string(e.list) + " item " + std::to_string(e.item) + ", " + shape->file);
            std::vector<int64_t> pixels;
            const Made made = make(e, *shape, [&pixels](QplWindow* frame) { pixels = fillPixelsOfCurves(frame); });
            ASSERT_TRUE(made.chart) << "no chart came";
            EXPECT_FALSE(made.failed);
            ASSERT_EQ(pixels.size(), stars ? 3u : shape->roles.size() - 1);
            for (size_t n = 0; n < pixels.size(); ++n)
                EXPECT_GE(pixels[n], 100) << made.label << ": the fill of curve " << n + 1 << " on the page";
        }
        ++checked;
    }
    EXPECT_EQ(checked, 8);
}

// The special panel names its box and vector kinds by what they draw: a
// box between the hinges, the same box with fences and the values outside
// them marked, a dot plot, a notched box plot, and vectors from the points
// (length from the Z column, direction from the Dev- column) as arrows, or
// as lines with markers at the points. The box with outliers stood as
// "Bars without box", the vectors as "Range" and "Range with markers".
// A vector chart of columns without a direction says so (it drew an empty
// plot without a word) and draws its vectors once the Dev- column is there;
// every curve without them is named, in one message.
TEST_F(KindEntries, TheSpecialPanelNamesItsBoxAndVectorKindsByWhatTheyDraw) {
    struct Drawn {
        uint32_t options; // hinge boxes 0x400000, notched 0x800000, outliers 0x1000000, dots 0x2000000,
                          // arrows 0x2000, markers 0x8000
        const char* label;
    };
    const Drawn drawn[] = {{0x400000, "Box plot"},  {0x1000000, "Box plot with outliers"},
                           {0x2000000, "Dot plot"}, {0x800000, "Notched box plot"},
                           {0x2000, "Vectors"},     {0x8000, "Vectors with markers"}};
    int32_t checked = 0;
    for (const ChartKindEntry& e : chartKindEntries()) {
        const bool vectors = e.subtype == 7 || e.subtype == 8;
        if (e.list != kindlist::specialPanel || !(vectors || e.drawing == D::columnBoxes)) continue;
        SCOPED_TRACE("item " + std::to_string(e.item));
        const Made made = make(e);
        ASSERT_TRUE(made.chart) << "no chart came";
        std::string label = made.label;
        std::erase_if(label, [](char ch) { return ch == '[' || ch == '~'; });
        const uint32_t kind = made.options & 0x03C0A000;
        const auto found =
            std::find_if(std::begin(drawn), std::end(drawn), [&](const Drawn& d) { return d.options == kind; });
        ASSERT_NE(found, std::end(drawn)) << std::hex << "drawn with options 0x" << made.options;
        EXPECT_EQ(label, found->label) << std::hex << "options 0x" << made.options;
        if (vectors) {
            EXPECT_NE(made.kindFlags & 0x10, 0u) << label << " is a vector chart";
            EXPECT_TRUE(made.curveDrawn) << label << ": no vector drawn";
            // One box for the new chart (fitted onto the page, it is
            // computed more than once), naming every curve without its
            // columns: the first curve without a direction, the second of
            // two curves with no column of its own (it drew nothing and
            // said nothing), and both.
            const std::pair<const DataShape*, const char*> lacking[] = {
                {&kPointErrors, "S2"}, {&kSecondVectorBare, "S5"}, {&kVectorsWithoutDirections, "S2, S5"}};
            for (const auto& [shape, names] : lacking) {
                SCOPED_TRACE(shape->file);
                const Made without = make(e, *shape);
                EXPECT_TRUE(without.chart);
                EXPECT_EQ(without.messages, std::vector<std::string>{"ea104d3 \"" + std::string(names) + "\""})
                    << label;
            }
        }
        ++checked;
    }
    EXPECT_EQ(checked, 6);
}

// A new spectrum or periodogram asks for its parameters once: the chart is
// computed again while it is fitted onto the page, and each of those
// computations showed the dialog again (the user confirmed it two or three
// times before the chart appeared).
// Global: the parameter dialogs the computations asked for.
int32_t gParameterDialogs = 0;
int16_t countParameterDialog(Chart*, QplWindow*, ChartCurve*) {
    ++gParameterDialogs;
    return 1;
}
constexpr ChartRequestOps kCountedParameterDialogs{.editSpectrumParameters = countParameterDialog,
                                                   .editPeriodogramParameters = countParameterDialog};

TEST_F(KindEntries, ANewSpectrumAsksForItsParametersOnce) {
    setChartRequestOps(&kCountedParameterDialogs);
    int32_t checked = 0;
    for (const ChartKindEntry& e : chartKindEntries()) {
        if (e.drawing != D::powerSpectrum && e.drawing != D::fourierTransform && e.drawing != D::periodogram) continue;
        SCOPED_TRACE("item " + std::to_string(e.item));
        gParameterDialogs = 0;
        const Made made = make(e);
        ASSERT_TRUE(made.chart) << "no chart came";
        EXPECT_TRUE(made.reached.count(e.drawing)) << "not computed";
        EXPECT_EQ(gParameterDialogs, e.drawing == D::fourierTransform ? 0 : 1);
        ++checked;
    }
    setChartRequestOps(&kNoParameterDialogs);
    EXPECT_EQ(checked, 4);
}

// The parameter dialogs of spectra and periodograms as the program has
// them, counted; while gParametersRefused is set each is cancelled unseen.
int32_t gParameterDialogsShown = 0;
bool gParametersRefused = false;
int16_t countedSpectrumOptions(Chart* chart, QplWindow* view, ChartCurve* templateCurve) {
    ++gParameterDialogsShown;
    return gParametersRefused ? 0 : editSpectrumOptions(chart, view, templateCurve);
}
int16_t countedLombOptions(Chart* chart, QplWindow* view, ChartCurve* templateCurve) {
    ++gParameterDialogsShown;
    return gParametersRefused ? 0 : editLombOptions(chart, view, templateCurve);
}
constexpr ChartRequestOps kCountedRealParameterDialogs{.editSpectrumParameters = countedSpectrumOptions,
                                                       .editPeriodogramParameters = countedLombOptions};

// An FFT spectrum given the kind of another spectrum in the special panel.
// With the new kind's dialog cancelled, the spectrum stays on the page as it
// was (the page was left empty). Confirmed, the dialog comes once, with the
// new kind's defaults: the periodogram's highest frequency is the highest
// the data offer (it offered the lowest, as the chart had been computed as a
// periodogram before its dialog, and its chart had one point), and the new
// kind is drawn. One undo brings the spectrum back as it was drawn without
// asking anything (it asked the parameters again, and a cancel there, too,
// left the page empty): the kind and the parameters chosen for it are one
// step (the parameters were a step of their own, whose undo left the new
// kind drawn with the parameters from before its dialog), and its redo
// draws the new kind as it was chosen.
TEST_F(KindEntries, ASpectrumGivenAnotherSpectrumsKindNeitherLosesItOnACancelNorAsksOnItsUndo) {
    struct Case {
        int16_t toItem; // the special panel's radio item of the kind given
        int16_t ok, cancel;
    };
    const Case cases[] = {{30, memspectrumitem::ok, memspectrumitem::cancel}, // maximum-entropy spectrum
                          {42, lombitem::ok, lombitem::cancel}};              // periodogram
    const auto entries = chartKindEntries();
    auto special = [&](int16_t item) {
        return std::find_if(entries.begin(), entries.end(), [&](const ChartKindEntry& k) {
            return k.list == kindlist::specialPanel && k.item == item;
        });
    };
    const auto fft = special(29);
    ASSERT_NE(fft, entries.end());
    const PanelOfList* panel = panelOf(kindlist::specialPanel);
    ASSERT_NE(panel, nullptr);
    for (const Case& c : cases) {
        const auto to = special(c.toItem);
        ASSERT_NE(to, entries.end());
        SCOPED_TRACE("to item " + std::to_string(c.toItem));
        // The spectrum of one curve (X and Y), which every kind given takes.
        const Made made = make(*fft, kOneCurve, [&](QplWindow* frame) {
            GraphDocument* d = graphDocumentOf(frame);
            auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
            setChartRequestOps(&kCountedRealParameterDialogs);
            gParametersRefused = false;
            const screenpicture::Picture before = pageOfView(chartscenario::viewPicture(frame));
            auto giveKindAnswering = [&](std::function<void(QplForm*)> answer) {
                gParameterDialogsShown = 0;
                gEntry = &*to;
                const int16_t radio = to->item, ok = panel->ok, command = panel->command;
                runScripted({[radio](QplForm* f) { formsteps::click(f, radio); },
                             [ok](QplForm* f) { formsteps::click(f, ok); }, std::move(answer)},
                            [&] {
                                sendWindowMessage(frame, qplmsg::command, command, 0);
                                return 0;
                            });
                gEntry = nullptr;
                win::test::processPending();
                EXPECT_EQ(gParameterDialogsShown, 1) << "the new kind's dialog";
            };
            // One undo, nothing asked: the spectrum drawn as before.
            auto undoToTheSpectrum = [&](const char* what) {
                gParametersRefused = true;
                gParameterDialogsShown = 0;
                sendWindowMessage(frame, qplmsg::command, chartscenario::kUndoCommand, 0);
                win::test::processPending();
                gParametersRefused = false;
                EXPECT_EQ(chart->subtype, fft->subtype) << what;
                EXPECT_EQ(gParameterDialogsShown, 0) << what << ": a dialog asked";
                const screenpicture::Picture shown = pageOfView(chartscenario::viewPicture(frame));
                EXPECT_EQ(screenpicture::shareOff(shown, before, 0, 0), 0.0) << what;
            };

            const int16_t cancel = c.cancel;
            giveKindAnswering([cancel](QplForm* f) { formsteps::click(f, cancel); });
            const screenpicture::Picture cancelled = pageOfView(chartscenario::viewPicture(frame));
            EXPECT_EQ(screenpicture::shareOff(cancelled, before, 0, 0), 0.0) << "the page after the cancel";
            undoToTheSpectrum("the undo of the cancelled kind");

            std::string highest, offered;
            const int16_t ok = c.ok;
            giveKindAnswering([&highest, &offered, ok](QplForm* f) {
                highest = formsteps::fieldText(f, lombitem::highest);
                offered = formsteps::fieldText(f, lombitem::upperLimit);
                formsteps::click(f, ok);
            });
            EXPECT_EQ(chart->subtype, to->subtype);
            EXPECT_NE(findChartPartElement(d, chart, kFirstCurve), nullptr) << "the new kind's curve";
            if (to->drawing == D::periodogram)
                EXPECT_EQ(std::strtod(highest.c_str(), nullptr), std::strtod(offered.c_str(), nullptr))
                    << "the highest frequency \"" << highest << "\" of \"" << offered << "\" offered";
            const ChartCurve chosen = chart->templateCurve;
            const screenpicture::Picture given = pageOfView(chartscenario::viewPicture(frame));
            undoToTheSpectrum("the undo of the kind given");
            gParametersRefused = true;
            sendWindowMessage(frame, qplmsg::command, chartscenario::kRedoCommand, 0);
            win::test::processPending();
            gParametersRefused = false;
            EXPECT_EQ(chart->subtype, to->subtype) << "the redo";
            EXPECT_EQ(chart->templateCurve.filterFlags, chosen.filterFlags) << "the redo";
            EXPECT_EQ(chart->templateCurve.curveWord1, chosen.curveWord1) << "the redo";
            const screenpicture::Picture redone = pageOfView(chartscenario::viewPicture(frame));
            EXPECT_EQ(screenpicture::shareOff(redone, given, 0, 0), 0.0) << "the page after the redo";
            undoToTheSpectrum("the undo of the redone kind");
            setChartRequestOps(&kNoParameterDialogs);
        });
        ASSERT_TRUE(made.chart) << "no chart came";
    }
}

// The Fourier transform's X axis holds frequencies and is titled so (it
// kept the title of the time column it was computed from); the chart's own
// data keep their column names once it is computed.
TEST_F(KindEntries, TheFourierTransformTitlesItsAxisByFrequency) {
    const auto entries = chartKindEntries();
    const auto e = std::find_if(entries.begin(), entries.end(),
                                [](const ChartKindEntry& k) { return k.drawing == D::fourierTransform; });
    ASSERT_NE(e, entries.end());
    std::string title;
    const Made made = make(*e, [&](QplWindow* frame) {
        GraphDocument* d = graphDocumentOf(frame);
        const auto* chart = static_cast<const Chart*>(getArrayPtr(&d->charts, 0));
        title = chart->axes[0].titleText ? chart->axes[0].titleText : "";
        for (int32_t c = 1; c <= chart->dataStore.columns && chart->dataStore.columnNames; ++c) {
            const char* name = chart->dataStore.columnNames[c];
            EXPECT_EQ(std::string(name ? name : "").find("Frequency"), std::string::npos)
                << "the chart's data keep their column names: " << name;
        }
    });
    ASSERT_TRUE(made.chart) << "no chart came";
    EXPECT_TRUE(made.reached.count(D::fourierTransform));
    EXPECT_TRUE(made.curveDrawn);
    EXPECT_TRUE(title.starts_with("Frequency")) << title;
}

// A rose given its own kind again, the special panel confirmed as it
// opens, is drawn as it was: the panel's OK filled the sectors that its
// first drawing had left outlined.
TEST_F(KindEntries, ARoseGivenItsOwnKindAgainIsDrawnAsItWas) {
    int32_t checked = 0;
    for (const ChartKindEntry& e : chartKindEntries()) {
        if (e.drawing != D::roseChart) continue;
        SCOPED_TRACE("item " + std::to_string(e.item));
        const Made made = make(e, [&](QplWindow* frame) {
            GraphDocument* d = graphDocumentOf(frame);
            const auto* chart = static_cast<const Chart*>(getArrayPtr(&d->charts, 0));
            const uint32_t options = chart->slots[1].options;
            const screenpicture::Picture before = pageOfView(chartscenario::viewPicture(frame));
            ASSERT_NO_FATAL_FAILURE(giveKind(frame, e));
            EXPECT_EQ(chart->slots[1].options, options) << std::hex << "the sectors' options";
            const screenpicture::Picture after = pageOfView(chartscenario::viewPicture(frame));
            EXPECT_EQ(screenpicture::shareOff(after, before, 0, 0), 0.0) << "the page after the panel's OK";
        });
        ASSERT_TRUE(made.chart) << "no chart came";
        ++checked;
    }
    EXPECT_EQ(checked, 2);
}

// Every entry of a kind panel, on a chart whose curves the user has set up
// (markers switched, a thicker line, another marker): the panel opened on
// the chart and confirmed without a change leaves the option words of the
// chart and of its curves as they were, and the page as it was drawn (the
// set-up gave every curve its kind's default options again).
TEST_F(KindEntries, AKindPanelConfirmedWithoutAChangeLeavesTheChartAsItWas) {
    constexpr uint32_t kPointMarkers = 0x8000; // ChartCurve::options
    auto wordsOf = [](const Chart* chart) {
        std::vector<uint32_t> words{static_cast<uint32_t>(chart->kind), static_cast<uint32_t>(chart->subtype),
                                    chart->kindFlags, chart->stateFlags, static_cast<uint32_t>(chart->layoutMode)};
        auto add = [&words](const ChartCurve& c) {
            for (const uint32_t w : {c.options, c.options3, c.options5, c.options6, c.filterFlags,
                                     static_cast<uint32_t>(c.styleWord), static_cast<uint32_t>(c.line1.width)})
                words.push_back(w);
        };
        add(chart->templateCurve);
        for (const ChartCurve& slot : chart->slots) add(slot);
        return words;
    };
    int32_t checked = 0;
    for (const ChartKindEntry& e : chartKindEntries()) {
        if (!panelOf(e.list)) continue;
        SCOPED_TRACE("list " + std::to_string(e.list) + " item " + std::to_string(e.item));
        const Made made = make(e, [&](QplWindow* frame) {
            GraphDocument* d = graphDocumentOf(frame);
            auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
            for (int i = 1; i < kChartSlotCount; ++i) {
                ChartCurve& c = chart->slots[i];
                c.options ^= kPointMarkers;
                c.line1.width = 500;
                c.styleWord = static_cast<int16_t>(c.styleWord == 3 ? 5 : 3);
            }
            updateCharts(frame, chart, nullptr, nullptr, kRecomputeKeepingParameters);
            win::test::processPending();
            const std::vector<uint32_t> words = wordsOf(chart);
            const screenpicture::Picture before = pageOfView(chartscenario::viewPicture(frame));
            ASSERT_NO_FATAL_FAILURE(giveKind(frame, e));
            const std::vector<uint32_t> after = wordsOf(chart);
            for (size_t k = 0; k < words.size(); ++k)
                EXPECT_EQ(after[k], words[k]) << std::hex << "option word " << std::dec << k;
            const screenpicture::Picture shown = pageOfView(chartscenario::viewPicture(frame));
            EXPECT_EQ(screenpicture::shareOff(shown, before, 0, 0), 0.0) << "the page after the panel's OK";
        });
        ASSERT_TRUE(made.chart) << "no chart came";
        ++checked;
    }
    EXPECT_GT(checked, 40);
}

// The value labels of a line and of a bar chart placed with the Value
// labels command of the graph window: the position's box shows checked when
// the dialog opens again, the labels are the same texts at the same places
// on the screen and in the EPS, and they stand where the box says: "Above
// the point" above "Below the point", "At the top of the plot" on one line
// above them and "At the bottom of the plot" on one line below them (the
// page's shares run down from its top).
TEST_F(KindEntries, ValueLabelsStandWhereTheDialogSaysOnTheScreenAndInTheEps) {
    namespace vi = valuelabelitem;
    constexpr int16_t kValueLabelCommand = 155;
    struct RecalcOn {
        int16_t was = immediateRecalculation;
        RecalcOn() { immediateRecalculation = 1; }
        ~RecalcOn() { immediateRecalculation = was; }
    } recalc;
    struct Chosen {
        int16_t list, item;
    };
    for (const Chosen chosen : {Chosen{kindlist::linePanel, 21}, Chosen{kindlist::barPanel, 3}}) {
        const auto e = std::find_if(chartKindEntries().begin(), chartKindEntries().end(), [&](const ChartKindEntry& k) {
            return k.list == chosen.list && k.item == chosen.item;
        });
        ASSERT_NE(e, chartKindEntries().end());
        SCOPED_TRACE("list " + std::to_string(e->list) + " item " + std::to_string(e->item));
        const Made made = make(*e, [&](QplWindow* frame) {
            // Each export to a file of its own (an existing file would be asked about).
            int exports = 0;
            auto eps = [&] {
                return (dir / ("labels" + std::to_string(chosen.list) + "_" + std::to_string(++exports) + ".eps"))
                    .string();
            };
            ASSERT_GT(drawPageBothWays(frame, eps(), Rect{}).width, 0);
            const std::vector<PageRun> plain = gDrawn[kDeviceScreen].pageRuns;
            // The rows of the label characters of each position, and how many.
            std::map<int16_t, std::vector<double>> rows;
            for (const int16_t item : {vi::above, vi::below, vi::plotTop, vi::plotBottom}) {
                SCOPED_TRACE("position item " + std::to_string(item));
                auto command = [frame] {
                    sendWindowMessage(frame, qplmsg::command, kValueLabelCommand, 0);
                    win::test::processPending();
                    return 0;
                };
                runScripted({[item](QplForm* f) { formsteps::click(f, item); },
                             [](QplForm* f) { formsteps::click(f, vi::ok); }},
                            command);
                bool shown = false;
                runScripted({[item, &shown](QplForm* f) {
                                shown = isFormItemChecked(f, item) != 0;
                                formsteps::click(f, vi::cancel);
                            }},
                            command);
                EXPECT_TRUE(shown) << "the box of the labels' position";
                ASSERT_GT(drawPageBothWays(frame, eps(), Rect{}).width, 0);
                for (const std::string& run :
                     runsNotInBoth(gDrawn[kDeviceScreen].pageRuns, gDrawn[kDevicePostScript].pageRuns, kTextRunsApart))
                    ADD_FAILURE() << run;
                // The characters the labels added to the page.
                for (const PageRun& r : gDrawn[kDeviceScreen].pageRuns) {
                    const bool before = std::any_of(plain.begin(), plain.end(), [&](const PageRun& p) {
                        return p.chars == r.chars && std::fabs(p.x - r.x) <= 0.001 && std::fabs(p.y - r.y) <= 0.001;
                    });
                    if (!before) rows[item].push_back(r.y);
                }
                EXPECT_FALSE(rows[item].empty()) << "no labels";
            }
            auto mean = [](const std::vector<double>& v) {
                double sum = 0;
                for (double y : v) sum += y;
                return v.empty() ? 0 : sum / static_cast<double>(v.size());
            };
            auto spread = [](const std::vector<double>& v) {
                return v.empty() ? 1.0 : *std::max_element(v.begin(), v.end()) - *std::min_element(v.begin(), v.end());
            };
            EXPECT_EQ(rows[vi::above].size(), rows[vi::below].size());
            EXPECT_EQ(rows[vi::plotTop].size(), rows[vi::above].size());
            EXPECT_EQ(rows[vi::plotBottom].size(), rows[vi::above].size());
            EXPECT_LT(mean(rows[vi::above]), mean(rows[vi::below])) << "above the point stands above below it";
            EXPECT_LE(spread(rows[vi::plotTop]), 0.002) << "the labels at the top of the plot on one line";
            EXPECT_LE(spread(rows[vi::plotBottom]), 0.002) << "the labels at the bottom of the plot on one line";
            EXPECT_LT(mean(rows[vi::plotTop]), mean(rows[vi::above])) << "the top of the plot above the points";
            EXPECT_GT(mean(rows[vi::plotBottom]), mean(rows[vi::below])) << "the bottom of the plot below the points";
        });
        EXPECT_TRUE(made.chart) << "no chart came";
    }
}

// The line panel's kinds of error bars and the bar panel's interval bars
// are named by what their curves are drawn as: steps (filled or with
// markers) carrying error bars, and bars that fill the X interval from one
// row to the next, stacked as a histogram or each curve over the others.
// The steps stood as "Error bars" and "Error band" (no band is drawn), the
// interval bars as "Floating bars" (nothing floats: each bar stands on the
// axis, and a curve lower than the one in front of it is hidden).
TEST_F(KindEntries, TheStepAndIntervalKindsAreNamedByWhatTheyDraw) {
    int32_t checked = 0;
    for (const ChartKindEntry& e : chartKindEntries()) {
        const bool steps = e.list == kindlist::linePanel && (e.subtype == 8 || e.subtype == 9);
        const bool intervals = e.list == kindlist::barPanel && e.subtype >= 13 && e.subtype <= 16;
        if (!steps && !intervals) continue;
        SCOPED_TRACE("list " + std::to_string(e.list) + " item " + std::to_string(e.item));
        const Made made = make(e);
        ASSERT_TRUE(made.chart) << "no chart came";
        std::string label = made.label;
        std::erase_if(label, [](char ch) { return ch == '[' || ch == '~'; });
        const auto says = [&label](const char* word) { return label.find(word) != std::string::npos; };
        // Option bits of the first curve: stacked 0x8, interval bars 0x40,
        // filled 0x200, error bars 0xC00, steps 0x200000.
        const uint32_t o = made.options;
        EXPECT_FALSE(says("band") || says("loating")) << label;
        if (steps) {
            EXPECT_TRUE(says("teps")) << label;
            EXPECT_NE(o & 0x200000, 0u) << std::hex << label << " drawn with options 0x" << o;
            EXPECT_EQ(says("Filled"), (o & 0x200) != 0) << std::hex << label << " options 0x" << o;
            EXPECT_EQ(says("error bars"), (o & 0xC00) != 0) << std::hex << label << " options 0x" << o;
        } else {
            EXPECT_NE(o & 0x40, 0u) << std::hex << label << " drawn with options 0x" << o;
            EXPECT_EQ(says("istogram"), (o & 0x8) != 0) << std::hex << label << " options 0x" << o;
            EXPECT_EQ(says("X intervals"), (o & 0x8) == 0) << std::hex << label << " options 0x" << o;
            EXPECT_EQ(says("3-D"), (made.kindFlags & 0x1) != 0) << label;
        }
        ++checked;
    }
    EXPECT_EQ(checked, 6);
}

// Every entry's chart on the pages of the page format dialog, A5 (the
// default), A4 and Letter upright and A4 on its side (a page wider than
// high): the chart lies whole on the page, its legend among its parts,
// naming every curve with the key of the kind the curve is drawn as
// (expectWholeOnPage); and as the graph window shows it (the screen
// driver on the window's presentation space, the whole page in view) and as
// the EPS export writes it (Ghostscript renders the file at the screen's
// scale), the legend shows the same entries, each text and each key colour,
// on both, and the two pictures of the page agree. Each page's entries in
// parts of about equal cost (every kEpsParts-th entry), so that the shards
// of the program run them side by side; every entry lies in one part of
// each page.
constexpr int kEpsParts = 4;
struct EpsPaper {
    const char* name;
    int16_t paper;
    int16_t orientation = kPortrait;
};
constexpr EpsPaper kEpsPapers[] = {{"A5", kPaperA5}, {"A4", 1}, {"Letter", 4}, {"A4landscape", 1, kLandscape}};
class KindEntriesEps : public KindEntries, public ::testing::WithParamInterface<int> {};

TEST_P(KindEntriesEps, EveryEntrysChartLiesWholeOnThePageAndAgreesOnTheScreenAndInTheEps) {
    const bool ghostscript = !chartscenario::runCommand("command -v gs").output.empty();
    const EpsPaper& paper = kEpsPapers[GetParam() / kEpsParts];
    GraphPreferences& prefs = graphPreferences();
    const GraphPreferences before = prefs;
    prefs.paperFormat = paper.paper;
    prefs.orientation = paper.orientation;
    prefs.portrait = paper.orientation;
    int compared = 0;
    int drawn = 0; // the entries that draw a chart of their own, counted from 0
    for (const ChartKindEntry& e : chartKindEntries()) {
        if (e.drawing == D::panel || e.drawing == D::fileObject) continue;
        if (drawn++ % kEpsParts != GetParam() % kEpsParts) continue;
        const std::string name =
            std::string(paper.name) + "_list" + std::to_string(e.list) + "_item" + std::to_string(e.item);
        SCOPED_TRACE(name);
        const Made made = make(e, [&](QplWindow* frame) {
            GraphDocument* d = graphDocumentOf(frame);
            const Rect legend = legendOnPage(d);
            const std::string eps = (dir / (name + ".eps")).string();
            const screenpicture::Picture shown = drawPageBothWays(frame, eps, legend);
            ASSERT_GT(shown.width, 0) << "the page in the view, and the export";
            const DrawnCalls& onScreen = gDrawn[kDeviceScreen];
            const DrawnCalls& inEps = gDrawn[kDevicePostScript];
            if (legend.w > 0) {
                EXPECT_FALSE(inEps.legendRuns.empty()) << "the export's legend has texts";
                EXPECT_EQ(joined(linesOf(onScreen.legendRuns)), joined(linesOf(inEps.legendRuns))) << "legend texts";
                EXPECT_EQ(joined(onScreen.legendColours), joined(inEps.legendColours)) << "legend keys";
            }
            // Every text of the page stands in both, alike and at one place.
            for (const std::string& run : runsNotInBoth(onScreen.pageRuns, inEps.pageRuns, kTextRunsApart))
                ADD_FAILURE() << run;
            if (!ghostscript) return;
            // Ghostscript renders the page at the scale of the screen's.
            const double pageW = d->pageWidth / 25400.0 * 72, pageH = d->pageHeight / 25400.0 * 72;
            char resolution[32];
            std::snprintf(resolution, sizeof resolution, "%.4fx%.4f", shown.width * 72.0 / pageW,
                          shown.height * 72.0 / pageH);
            const std::string png = std::string(QAVO_BINARY_DIR) + "/kindentries_" + name + "_eps.png";
            const chartscenario::CommandRun gs = chartscenario::runCommand(
                "gs -q -dSAFER -dBATCH -dNOPAUSE -dUseFastColor -dFIXEDMEDIA -dDEVICEWIDTHPOINTS=" +
                std::to_string(pageW) + " -dDEVICEHEIGHTPOINTS=" + std::to_string(pageH) + " -sDEVICE=png16m -r" +
                resolution + " -sOutputFile=" + png + " " + eps);
            EXPECT_EQ(gs.status, 0) << gs.output;
            const screenpicture::Picture printed = screenpicture::loadPicture(png);
            const double off = shareOffNearby(printableOf(shown, d), printableOf(printed, d));
            // QAVO_KEEP_PICTURES=1 keeps both pictures and the EPS to look at.
            if (std::getenv("QAVO_KEEP_PICTURES")) {
                screenpicture::savePicture(shown,
                                           std::string(QAVO_BINARY_DIR) + "/kindentries_" + name + "_screen.png");
                std::filesystem::copy_file(eps, std::string(QAVO_BINARY_DIR) + "/kindentries_" + name + ".eps",
                                           std::filesystem::copy_options::overwrite_existing);
            } else {
                std::remove(png.c_str());
            }
            const bool narrowBars = e.list == kindlist::barPanel && e.kind == 2 && e.subtype == 5;
            EXPECT_LE(off, narrowBars ? kNarrowBarsTolerance : kScreenAndEpsTolerance)
                << "the page on the screen and in the EPS";
            ++compared;
        });
        EXPECT_TRUE(made.chart) << "no chart came";
        expectWholeOnPage(e, made, paper.paper, paper.orientation);
    }
    prefs = before;
    if (ghostscript) EXPECT_GT(compared, 0);
}
INSTANTIATE_TEST_SUITE_P(Parts, KindEntriesEps,
                         ::testing::Range(0, kEpsParts* static_cast<int>(std::size(kEpsPapers))));

// ---- the columns with range and the bars with deviation ------------------

// A table as a newcomer fills it: time along X, two measured quantities
// (the ends of each range) and a temperature below zero in its first rows;
// titles with non-ASCII letters and units.
double measuredValue(int32_t line, int32_t column) {
    switch (column) {
        case 1: return 0.5 * (line - 1);                                  // Zeit s
        case 2: return 20 + line;                                         // Länge µm
        case 3: return 40 + 2 * line;                                     // Kraft N
        default: return line < 4 ? -5.5 + 2.1 * (line - 1) : line - 10.5; // Temp °C
    }
}
const DataShape kMeasuredRanges{"RANGES.QTF", {2, 1, 1}, {"Zeit s", "Länge µm", "Kraft N"}, measuredValue};

// The range kinds of the bar panel take two Y columns a curve: each bar
// spans from the first to the second, and the legend names the first. The
// chart's data store orders its columns by their groups, which put the X
// column between the two Y columns: the bars ran from the times to the
// forces, the legend named "Zeit s" and the lengths were drawn nowhere.
TEST_F(KindEntries, TheColumnsWithRangeSpanTheirTwoYColumns) {
    int32_t checked = 0;
    for (const ChartKindEntry& e : chartKindEntries()) {
        if (e.list != kindlist::barPanel || e.subtype < 9 || e.subtype > 12) continue;
        SCOPED_TRACE("item " + std::to_string(e.item));
        const Made made = make(e, kMeasuredRanges, [&](QplWindow* frame) {
            GraphDocument* d = graphDocumentOf(frame);
            auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
            ASSERT_EQ(chart->curveCount, 1) << "one range of two Y columns";
            const ChartCurve& curve = chart->slots[1];
            const std::string legend = curve.legendText ? curve.legendText : "";
            EXPECT_THAT(legend, ::testing::EndsWith("Länge µm"));
            BarArrays arrays;
            ASSERT_EQ(buildBarArrays(chart, 3, &arrays), 1);
            ASSERT_EQ(arrays.columns, 2) << "a start and an end a row";
            ASSERT_EQ(arrays.rows, kRows);
            for (int32_t r = 1; r <= kRows; ++r) {
                EXPECT_DOUBLE_EQ(arrays.at(r, 1), measuredValue(r, 2)) << "row " << r << ": the start from the lengths";
                EXPECT_DOUBLE_EQ(arrays.at(r, 2), measuredValue(r, 3)) << "row " << r << ": the end at the forces";
            }
        });
        ASSERT_TRUE(made.chart) << "no chart came";
        EXPECT_FALSE(made.failed);
        EXPECT_TRUE(made.messages.empty()) << made.messages.front();
        EXPECT_GT(made.curvesDrawn, 0);
        ++checked;
    }
    EXPECT_EQ(checked, 4);
}

// The 3-D lines, ribbons and walls of the newcomer's table: a temperature
// below zero in its first rows in the back curve, on a Y axis reaching
// below zero. Every curve is drawn inside the walls, and a curve with
// markers has one at every row, those below zero too.
const DataShape kMeasuredCurves{
    "MEASURED.QTF", {2, 1, 1, 1}, {"Zeit s", "Länge µm", "Kraft N", "Temp °C"}, [](int32_t line, int32_t column) {
        return column == 2 ? 2.0 + line : column == 3 ? 1.5 * line : measuredValue(line, column);
    }};
TEST_F(KindEntries, The3DLinesAndRibbonsDrawEveryPointInsideTheirWalls) {
    const int32_t kHalfMarker = cmToUnits(0.15);
    int32_t checked = 0;
    for (const ChartKindEntry& e : chartKindEntries()) {
        const bool lines3D = e.list == kindlist::line3DPanel && e.kind == 8;
        // The stacked walls stack values of one sign and refuse the table
        // with a message of their own.
        if ((!lines3D && e.list != kindlist::ribbonPanel) || e.drawing == D::stackedAreas) continue;
        SCOPED_TRACE("list " + std::to_string(e.list) + " item " + std::to_string(e.item));
        const Made made = make(e, kMeasuredCurves, [&](QplWindow* frame) {
            GraphDocument* d = graphDocumentOf(frame);
            auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
            ASSERT_EQ(chart->curveCount, 3);
            const ChartAxis& y = chart->axes[chart->slots[3].yAxis - 1];
            EXPECT_LT(std::min(y.minimum, y.maximum), -5.5) << "the Y axis reaches below the lowest value";
            for (const auto& [turn, tilt] : {std::pair{135, 30}, std::pair{150, 30}, std::pair{120, 30}}) {
                turnInViewDialog(frame, chart, turn, tilt);
                const Rect walls =
                    boxOfParts(d, [](int16_t id) { return (id >= 1 && id <= 21) || (id > 30100 && id <= 30121); });
                for (int16_t curve = 1; curve <= 3; ++curve) {
                    const int16_t id = static_cast<int16_t>(kFirstCurve + curve - 1);
                    const Rect drawn = boxOfParts(d, [id](int16_t p) { return p == id; });
                    EXPECT_TRUE(boxInside(drawn, walls, kHalfMarker))
                        << turn << "/" << tilt << " curve " << curve << " " << boxText(drawn) << " in the walls "
                        << boxText(walls);
                }
                sendWindowMessage(frame, qplmsg::command, chartscenario::kUndoCommand, 0);
                win::test::processPending();
            }
            const Rect walls =
                boxOfParts(d, [](int16_t id) { return (id >= 1 && id <= 21) || (id > 30100 && id <= 30121); });
            for (int16_t curve = 1; curve <= 3; ++curve) {
                const int16_t id = static_cast<int16_t>(kFirstCurve + curve - 1);
                const Rect drawn = boxOfParts(d, [id](int16_t p) { return p == id; });
                EXPECT_GT(drawn.w, 0) << "curve " << curve << " drawn";
                EXPECT_TRUE(boxInside(drawn, walls, kHalfMarker))
                    << "curve " << curve << " " << boxText(drawn) << " in the walls " << boxText(walls);
            }
            // The markers of the back curve, one a row.
            std::map<int16_t, int16_t> partOfGroup;
            const int32_t count = countRecords(d->elements, 1);
            for (int32_t i = 1; i <= count; ++i) {
                auto* el = static_cast<GraphElement*>(getRecord(d->elements, i));
                if (const ChartPartElement* part = el && !isRecordDeleted(el) ? asChartPart(el) : nullptr)
                    partOfGroup[part->group.ownGroupNumber] = part->partId;
            }
            int32_t markers = 0;
            for (int32_t i = 1; i <= count; ++i) {
                auto* el = static_cast<GraphElement*>(getRecord(d->elements, i));
                if (!el || isRecordDeleted(el) || (el->flags & elementflag::hidden) || el->type != elementtype::marker)
                    continue;
                const auto owner = partOfGroup.find(el->groupNumber);
                if (owner != partOfGroup.end() && owner->second == kFirstCurve + 2) ++markers;
            }
            if (chart->slots[3].options & 0x100) EXPECT_EQ(markers, kRows) << "a marker at every row";
        });
        ASSERT_TRUE(made.chart) << "no chart came" << (made.messages.empty() ? "" : ": " + made.messages.front());
        EXPECT_FALSE(made.failed);
        ++checked;
    }
    EXPECT_EQ(checked, 6);
}

// ---- the 3-D box kinds seen from every side ----------------------------------

// The 3-D lines, ribbons, walls and bars in depth at views set directly on
// the chart (a view stored with it, or typed into the view's numbers, is
// not held to the dialog's turns of 0 to 180), seen from behind among
// them: the vertical axis and axis 1 keep the labels they have in the view
// a new chart is given, every one of them or, where the axis runs short on
// the page, every k-th; no two labels of an axis stand on each other; and
// the labels of the vertical axis read from the left. Seen from behind, the
// labels were dropped as back faces (under the central projection of a new
// chart from turn 150 on at a tilt of 30), and at turn 135 tilted 30 those
// of the vertical axis, kept all, stood on each other.
TEST_F(KindEntries, The3DBoxKindsKeepTheirAxisLabelsSeenFromEverySide) {
    struct View {
        int32_t turn, tilt;
    };
    // Front views, then views from behind; none straight along axis 1
    // (turns 0 and 180), where its labels stand edge-on.
    constexpr View kViews[] = {{30, 20},  {135, 30}, {150, 30}, {165, 20}, {200, 30},
                               {225, 20}, {270, 30}, {300, 20}, {315, 30}};
    // By axis: 1, and 4 for either vertical axis; each label once, in
    // the order drawn.
    const auto labelsOf = [](GraphDocument* d) {
        std::map<int16_t, std::vector<std::string>> labels;
        for (const AxisText& t : axisTextsOf(d)) {
            if (t.part <= 30600 || (t.axis != 1 && t.axis != 4 && t.axis != 5)) continue;
            std::vector<std::string>& axis = labels[t.axis == 1 ? 1 : 4];
            if (std::find(axis.begin(), axis.end(), t.text) == axis.end()) axis.push_back(t.text);
        }
        return labels;
    };
    int32_t checked = 0;
    for (const ChartKindEntry& e : chartKindEntries()) {
        const bool lines3D = e.list == kindlist::line3DPanel && e.kind == 8;
        if (!lines3D && e.list != kindlist::ribbonPanel && e.list != kindlist::barPanel) continue;
        SCOPED_TRACE("list " + std::to_string(e.list) + " item " + std::to_string(e.item));
        const Made made = make(e, [&](QplWindow* frame) {
            GraphDocument* d = graphDocumentOf(frame);
            auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
            if (!(chart->kindFlags & 0x1)) return; // a flat bar chart
            ++checked;
            std::map<int16_t, std::vector<std::string>> first = labelsOf(d);
            // The categories along axis 1 (named by the rows): every row
            // is a label the axis may show in its rhythm.
            if (!first[1].empty() && first[1].front().starts_with("Line ")) {
                first[1].clear();
                for (int32_t row = 1; row <= shapeOf(e).rows; ++row) first[1].push_back("Line " + std::to_string(row));
            }
            ASSERT_GT(first.count(1), 0u) << "axis 1 labelled in the first view";
            ASSERT_GT(first.count(4), 0u) << "the vertical axis labelled in the first view";
            for (const View v : kViews) {
                SCOPED_TRACE("turn " + std::to_string(v.turn) + " tilt " + std::to_string(v.tilt));
                chart->view.angles[0] = v.tilt * std::numbers::pi / 180;
                chart->view.angles[1] = (90 - v.turn) * std::numbers::pi / 180;
                updateCharts(frame, chart, nullptr, nullptr, 1);
                win::test::processPending();
                const std::map<int16_t, std::vector<std::string>> shown = labelsOf(d);
                for (const int16_t axis : {1, 4}) {
                    const auto it = shown.find(axis);
                    const std::set<std::string> texts =
                        it == shown.end() ? std::set<std::string>{}
                                          : std::set<std::string>(it->second.begin(), it->second.end());
                    for (const std::string& fault : findLabelRhythmFaults(first.at(axis), texts))
                        ADD_FAILURE() << "axis " << (axis == 1 ? "1" : "4 or 5") << ": " << fault;
                }
                std::vector<AxisText> texts = axisTextsOf(d);
                std::erase_if(texts, [](const AxisText& t) { return t.axis != 1 && t.axis != 4 && t.axis != 5; });
                for (const std::string& crowded : crowdedAxisTexts(texts)) ADD_FAILURE() << crowded;
                for (const AxisText& t : axisTextsOf(d)) {
                    if (t.part <= 30600 || (t.axis != 4 && t.axis != 5)) continue;
                    EXPECT_TRUE(t.angle < 900 || t.angle > 2700)
                        << "\"" << t.text << "\" of axis " << t.axis << " reads from the right: angle " << t.angle;
                }
            }
        });
        ASSERT_TRUE(made.chart) << "no chart came";
    }
    EXPECT_GE(checked, 8) << "the ribbon panel's kinds, the 3-D lines and the bars in depth";
}

// A chart of the newcomer's table given another kind of the line panel:
// each legend entry names the column its curve is drawn from. "High and
// low" draws the band of the first two Y columns as curve 1 and the third
// Y column as curve 2; made from lines, its curve 2 kept the name built for
// the lines' curve 2 and the temperatures stood as "Kraft N". A legend text
// the user gave stays whatever the kind.
TEST_F(KindEntries, AKindChangeNamesEachCurveByTheColumnItIsDrawnFrom) {
    struct Case {
        int16_t item, toItem;             // the line panel's radio items: made by, then given
        int32_t userCurve;                // the curve given a legend text of its own, 0 none
        std::vector<std::string> legends; // curve 1, 2, ... after the change
    };
    const std::string user = "Kraftmessung \xC3\xBC"
                             "ber Nacht";
    const Case cases[] = {
        {3, 14, 0, {"Länge µm", "Temp °C"}},            // lines become high and low
        {14, 3, 0, {"Länge µm", "Kraft N", "Temp °C"}}, // high and low become lines
        {3, 14, 2, {"Länge µm", user}},                 // the text the user gave curve 2 stays
        {22, 3, 0, {"Länge µm", "Kraft N", "Temp °C"}}, // markers become lines: the same columns
    };
    const auto entries = chartKindEntries();
    auto entryOf = [&](int16_t item) {
        return std::find_if(entries.begin(), entries.end(),
                            [&](const ChartKindEntry& k) { return k.list == kindlist::linePanel && k.item == item; });
    };
    auto ending = [](const char* text) {
        const std::string s = text ? text : "";
        // The name behind the markup of its style (a legend text's last
        // command is "/u0", a column title's "/an").
        size_t at = 0;
        for (const char* last : {"/u0", "/an"})
            if (const size_t found = s.rfind(last); found != std::string::npos) at = std::max(at, found + 3);
        return s.substr(at);
    };
    for (const Case& c : cases) {
        const auto e = entryOf(c.item);
        const auto to = entryOf(c.toItem);
        ASSERT_NE(e, entries.end());
        ASSERT_NE(to, entries.end());
        SCOPED_TRACE("item " + std::to_string(c.item) + " to item " + std::to_string(c.toItem) + ", curve " +
                     std::to_string(c.userCurve) + " named by the user");
        const Made made = make(*e, kMeasuredCurves, [&](QplWindow* frame) {
            GraphDocument* d = graphDocumentOf(frame);
            auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
            if (c.userCurve > 0) {
                ChartCurve& named = chart->slots[c.userCurve];
                freeMem(named.legendText);
                named.legendText = static_cast<char*>(allocMem(static_cast<int32_t>(user.size() + 1)));
                ASSERT_NE(named.legendText, nullptr);
                std::memcpy(named.legendText, user.c_str(), user.size() + 1);
            }
            const PanelOfList* panel = panelOf(to->list);
            ASSERT_NE(panel, nullptr);
            const int16_t radio = to->item, ok = panel->ok, command = panel->command;
            gEntry = &*to;
            runScripted(
                {[radio](QplForm* f) { formsteps::click(f, radio); }, [ok](QplForm* f) { formsteps::click(f, ok); }},
                [&] {
                    sendWindowMessage(frame, qplmsg::command, command, 0);
                    return 0;
                });
            gEntry = nullptr;
            win::test::processPending();
            ASSERT_EQ(chart->subtype, to->subtype);
            ASSERT_EQ(chart->curveCount, static_cast<int32_t>(c.legends.size()));
            const LegendOnPage shown = legendAndCurves(d);
            EXPECT_EQ(shown.entries.size(), c.legends.size()) << "an entry for each curve";
            for (int32_t n = 1; n <= chart->curveCount; ++n) {
                const ChartCurve& curve = chart->slots[n];
                ASSERT_GE(curve.yColumn, 1);
                ASSERT_LE(curve.yColumn, chart->dataStore.columns);
                EXPECT_EQ(ending(curve.legendText), c.legends[static_cast<size_t>(n - 1)]) << "curve " << n;
                if (n != c.userCurve)
                    EXPECT_EQ(ending(curve.legendText), ending(chart->dataStore.columnNames[curve.yColumn]))
                        << "curve " << n << " names the column it is drawn from";
            }
        });
        ASSERT_TRUE(made.chart) << "no chart came";
        EXPECT_TRUE(made.messages.empty()) << made.messages.front();
    }
}

// A pie gives its legend a larger text for itself; the pie given lines has
// the legend text of new lines (it kept the pie's), and a size the user gave
// the pie's legend stays.
TEST_F(KindEntries, APieGivenLinesHasTheLegendTextOfNewLines) {
    const auto entries = chartKindEntries();
    auto entryOf = [&](int16_t list, int16_t item) {
        return std::find_if(entries.begin(), entries.end(),
                            [&](const ChartKindEntry& k) { return k.list == list && k.item == item; });
    };
    const auto pie = entryOf(kindlist::piePanel, 3);
    const auto lines = entryOf(kindlist::linePanel, 3);
    ASSERT_NE(pie, entries.end());
    ASSERT_NE(lines, entries.end());
    int32_t fresh = 0;
    ASSERT_TRUE(make(*lines, kValues, [&](QplWindow* frame) {
                    const auto* chart = static_cast<const Chart*>(getArrayPtr(&graphDocumentOf(frame)->charts, 0));
                    fresh = chart->legendStyle.charStyle.size;
                }).chart);
    struct Case {
        int32_t userSize; // the size the user gives the pie's legend, 0 none
    };
    for (const Case c : {Case{0}, Case{12000}}) {
        SCOPED_TRACE("the user's size " + std::to_string(c.userSize));
        const Made made = make(*pie, kValues, [&](QplWindow* frame) {
            auto* chart = static_cast<Chart*>(getArrayPtr(&graphDocumentOf(frame)->charts, 0));
            const int32_t pieSize = chart->legendStyle.charStyle.size;
            EXPECT_GT(pieSize, fresh) << "the pie's own legend text";
            if (c.userSize) chart->legendStyle.charStyle.size = c.userSize;
            ASSERT_NO_FATAL_FAILURE(giveKind(frame, *lines));
            ASSERT_EQ(chart->kind, lines->kind);
            EXPECT_EQ(chart->legendStyle.charStyle.size, c.userSize ? c.userSize : fresh);
            // Undone: the pie's again.
            sendWindowMessage(frame, qplmsg::command, chartscenario::kUndoCommand, 0);
            win::test::processPending();
            ASSERT_EQ(chart->kind, pie->kind);
            EXPECT_EQ(chart->legendStyle.charStyle.size, c.userSize ? c.userSize : pieSize);
        });
        ASSERT_TRUE(made.chart) << "no chart came";
    }
}

// ---- box plots reached by a kind change ---------------------------------------

// A newcomer's table: time along X, a length, a temperature below zero in its
// first rows and a height difference, the values out of order.
double boxClassValue(int32_t line, int32_t column) {
    switch (column) {
        case 1: return 0.5 * (line - 1);                                 // Zeit s
        case 2: return 20.5 + (line * 7) % 17;                           // Länge µm
        case 3: return line < 4 ? -5.5 + 2.1 * (line - 1) : line - 10.5; // Temp °C
        default: return 0.25 * ((line * 5) % 17) - 1;                    // Δ Höhe
    }
}
const DataShape kBoxClasses{"BOXCLASSES.QTF", {2, 1, 1, 1}, {"Zeit s", "Länge µm", "Temp °C", "Δ Höhe"}, boxClassValue};

// A chart with an X column given a box-plot kind by its panel has the classes
// of a box plot of its value columns: one box for each value column, in the
// table's order, the X column none of them. Each box's median and hinges are
// numpy's 50th, 25th and 75th percentiles of its column (17 rows: the hinges
// fall on rows, where numpy's percentiles do as well). The X column was the
// first class and the last value column was left out.
TEST_F(KindEntries, AChartWithAnXColumnGivenABoxPlotHasItsValueColumnsAsClasses) {
    struct Class {
        const char* name;
        double p25, median, p75; // numpy.percentile(column, [25, 50, 75])
    };
    const Class classes[] = {
        {"Länge µm", 24.5, 28.5, 32.5},
        {"Temp °C", -3.5, -1.3, 2.5},
        {"Δ Höhe", 0.0, 1.0, 2.0},
    };
    struct Case {
        int16_t list, item; // the entry the chart is made by
        int16_t toItem;     // the special panel's box entry it is given
    };
    const Case cases[] = {
        {kindlist::linePanel, 3, 13},  // lines over X: box plot
        {kindlist::polarPanel, 3, 13}, // polar lines over X: box plot
        {kindlist::linePanel, 22, 15}, // X-Y markers: notched box plot
        {kindlist::barPanel, 3, 14},   // bars over X: box plot with outliers
        {kindlist::linePanel, 3, 16},  // lines over X: dot plot
    };
    const auto entries = chartKindEntries();
    auto entryOf = [&](int16_t list, int16_t item) {
        return std::find_if(entries.begin(), entries.end(),
                            [&](const ChartKindEntry& k) { return k.list == list && k.item == item; });
    };
    auto ending = [](const char* text) {
        const std::string s = text ? text : "";
        const size_t at = s.rfind("/an");
        return at == std::string::npos ? s : s.substr(at + 3);
    };
    for (const Case& c : cases) {
        const auto e = entryOf(c.list, c.item);
        const auto to = entryOf(kindlist::specialPanel, c.toItem);
        ASSERT_NE(e, entries.end());
        ASSERT_NE(to, entries.end());
        SCOPED_TRACE("list " + std::to_string(c.list) + " item " + std::to_string(c.item) + " to box item " +
                     std::to_string(c.toItem));
        // The title a new chart of the box kind gives its axis of classes.
        std::string freshTitle;
        ASSERT_TRUE(make(*to, kBoxClasses, [&](QplWindow* frame) {
                        freshTitle = titleOf(
                            static_cast<const Chart*>(getArrayPtr(&graphDocumentOf(frame)->charts, 0))->axes[0]);
                    }).chart);
        const Made made = make(*e, kBoxClasses, [&](QplWindow* frame) {
            GraphDocument* d = graphDocumentOf(frame);
            auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
            ASSERT_NE(titleOf(chart->axes[0]).find("Zeit s"), std::string::npos) << "the X axis's title";
            ASSERT_NO_FATAL_FAILURE(giveKind(frame, *to));
            ASSERT_EQ(chart->kind, to->kind);
            ASSERT_EQ(chart->subtype, to->subtype);
            EXPECT_EQ(chart->stateFlags & chartstate::error, 0u);
            // The axis of the classes is titled as a new box plot's, not by
            // the X column that is none of them.
            EXPECT_EQ(titleOf(chart->axes[0]), freshTitle) << "the title of the axis of classes";
            // The classes the box plot draws: the columns of the store along
            // its category axis.
            const ChartAxis& axis = chart->axes[0];
            const auto first = static_cast<int32_t>(std::min(axis.minimum, axis.maximum));
            const auto last = static_cast<int32_t>(std::max(axis.minimum, axis.maximum));
            std::vector<int32_t> drawn;
            for (int32_t k = std::max(first, 1); k <= std::min(last, chart->dataStore.columns); ++k) drawn.push_back(k);
            std::string names;
            for (int32_t k : drawn) names += "[" + ending(chart->dataStore.columnNames[k]) + "]";
            ASSERT_EQ(drawn.size(), std::size(classes)) << names;
            for (size_t i = 0; i < drawn.size(); ++i) {
                const Class& want = classes[i];
                SCOPED_TRACE(std::string("class ") + want.name);
                EXPECT_EQ(ending(chart->dataStore.columnNames[drawn[i]]), want.name) << names;
                ColumnStatistics stats{};
                computeColumnStatistics(chart, drawn[i], &stats);
                EXPECT_EQ(stats.n, kRows);
                EXPECT_NEAR(stats.median, want.median, 1e-9);
                EXPECT_NEAR(stats.lowerHinge, want.p25, 1e-9);
                EXPECT_NEAR(stats.upperHinge, want.p75, 1e-9);
            }
            // A box (or the dots) drawn for each class; the boxes with
            // outside values count their parts from the third.
            const int16_t shift = c.toItem == 14 ? 2 : 0;
            for (int16_t m = 1; m <= 3; ++m)
                EXPECT_NE(findChartPartElement(d, chart, static_cast<int16_t>(kFirstCurve - 1 + shift + m)), nullptr)
                    << "class " << m << " drawn";
        });
        ASSERT_TRUE(made.chart) << "no chart came";
        EXPECT_TRUE(made.messages.empty()) << made.messages.front();
    }
}

// A title the user gave the X axis stays when the chart is given a box plot:
// one of his own words, and the X column's name kept against the column
// names in the axis dialog.
TEST_F(KindEntries, AChartGivenABoxPlotKeepsTheUsersTitleOfItsXAxis) {
    const auto entries = chartKindEntries();
    auto entryOf = [&](int16_t list, int16_t item) {
        return std::find_if(entries.begin(), entries.end(),
                            [&](const ChartKindEntry& k) { return k.list == list && k.item == item; });
    };
    const auto lines = entryOf(kindlist::linePanel, 3);
    const auto box = entryOf(kindlist::specialPanel, 13);
    ASSERT_NE(lines, entries.end());
    ASSERT_NE(box, entries.end());
    struct Case {
        const char* title;
        bool kept; // kept against the column names
    };
    for (const Case c : {Case{"Messreihe Δt", false}, Case{"Zeit s", true}}) {
        SCOPED_TRACE(c.title);
        const Made made = make(*lines, kBoxClasses, [&](QplWindow* frame) {
            GraphDocument* d = graphDocumentOf(frame);
            auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
            ChartAxis& x = chart->axes[0];
            ASSERT_EQ(setString(&x.titleText, c.title), 1);
            if (c.kept) x.flags &= ~axisopt::titleFromColumns;
            ASSERT_NO_FATAL_FAILURE(giveKind(frame, *box));
            ASSERT_EQ(chart->kind, box->kind);
            ASSERT_EQ(chart->subtype, box->subtype);
            EXPECT_EQ(titleOf(x), c.title);
        });
        ASSERT_TRUE(made.chart) << "no chart came";
    }
}

// ---- the depth axis of the surfaces ------------------------------------------

// A surface over X and Y in millimetres, its heights in micrometres: five
// columns of X (-2 to 2) in each of four rows of Y (-1.5 to 1.5).
double surfaceValue(int32_t line, int32_t column) {
    const double x = (line - 1) % 5 - 2.0, y = (line - 1) / 5 - 1.5;
    return column == 1 ? x : column == 3 ? y : 10 * std::sin(x / 2) * std::cos(y / 3) - 2;
}
const DataShape kSurface{"SURFACE.QTF", {2, 1, 3}, {"X mm", "Höhe µm", "Y mm"}, surfaceValue};

// The surfaces and contours in 3-D of the area panel on the default A5 page,
// at the view a new chart is given and at views of the 3-D view dialog: the
// depth axis (its labels and its title) stands clear of every other axis's
// texts, its title clear of its own labels too, and every part lies on the
// printable area. The depth title stood below the depth labels at the
// origin of axis 1, on its first labels ("-1" under "Y mm").
TEST_F(KindEntries, TheSurfacesKeepTheirDepthAxisClearOfTheOtherAxes) {
    struct View {
        int32_t turn, tilt;
    };
    constexpr View kViews[] = {{120, 30}, {135, 25}, {150, 20}, {165, 10}};
    static constexpr int16_t kDepthAxis = 20;
    int32_t checked = 0;
    for (const ChartKindEntry& e : chartKindEntries()) {
        const bool inDepth = e.subtype <= 4 || e.subtype == 9 || e.subtype == 10;
        if (e.list != kindlist::areaPanel || !inDepth) continue;
        SCOPED_TRACE("item " + std::to_string(e.item));
        const Made made = make(e, kSurface, [&](QplWindow* frame) {
            GraphDocument* d = graphDocumentOf(frame);
            auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
            // At the view a new chart is given no axis text stands on another.
            auto check = [&](bool turned) {
                const std::vector<AxisText> texts = axisTextsOf(d);
                for (const std::string& crossing : crossingAxisTexts(texts))
                    if (!turned || crossing.find("of axis " + std::to_string(kDepthAxis) + " ") != std::string::npos)
                        ADD_FAILURE() << crossing;
                std::vector<AxisText> depth;
                std::copy_if(texts.begin(), texts.end(), std::back_inserter(depth),
                             [](const AxisText& t) { return t.axis == kDepthAxis; });
                const auto title =
                    std::find_if(depth.begin(), depth.end(), [](const AxisText& t) { return t.text == "Y mm"; });
                ASSERT_NE(title, depth.end()) << "the depth axis titled with its column's name";
                EXPECT_GE(depth.size(), 4u) << "the depth axis labelled";
                for (const AxisText& label : depth) {
                    Rect cut{};
                    if (&label != &*title && overlapRect(&cut, label.box, title->box) && cut.w > 0 && cut.h > 0)
                        ADD_FAILURE() << "the depth title " << boxText(title->box) << " on its label \"" << label.text
                                      << "\" " << boxText(label.box);
                }
                for (const std::string& off : chartscenario::elementsOffThePrintableArea(d)) ADD_FAILURE() << off;
            };
            check(false);
            for (const View v : kViews) {
                SCOPED_TRACE("turn " + std::to_string(v.turn) + " tilt " + std::to_string(v.tilt));
                turnInViewDialog(frame, chart, v.turn, v.tilt);
                check(true);
            }
        });
        ASSERT_TRUE(made.chart) << "no chart came" << (made.messages.empty() ? "" : ": " + made.messages.front());
        ++checked;
    }
    EXPECT_EQ(checked, 6);
}

// What stands wrong with the depth axis's texts at a view, a line for each
// fault: its labels or its title gone where the view a new chart is given
// has them, its title standing on one of its labels.
std::vector<std::string> findDepthTextFaults(const std::vector<AxisText>& texts, const std::vector<AxisText>& atFirst,
                                             int16_t depthAxis) {
    std::vector<std::string> faults;
    const auto count = [depthAxis](const std::vector<AxisText>& all, bool title) {
        return std::count_if(all.begin(), all.end(),
                             [&](const AxisText& t) { return t.axis == depthAxis && t.title == title; });
    };
    if (count(atFirst, false) > 0 && count(texts, false) == 0) faults.emplace_back("no depth labels");
    if (count(atFirst, true) > 0 && count(texts, true) == 0) faults.emplace_back("no depth title");
    for (const AxisText& title : texts) {
        if (!title.title || title.axis != depthAxis) continue;
        for (const AxisText& label : texts) {
            Rect cut{};
            if (label.title || label.axis != depthAxis || !overlapRect(&cut, label.box, title.box) || cut.w <= 0 ||
                cut.h <= 0)
                continue;
            faults.push_back("the depth title " + boxText(title.box) + " on its label \"" + label.text + "\" " +
                             boxText(label.box));
        }
    }
    return faults;
}

// The surfaces and contours in 3-D of the area panel on the default A5 page,
// turned in the 3-D view dialog from 0 to 180 degrees in steps of 15 at
// tilts from 10 to 80: the depth axis keeps its labels and its title, and
// its title stands clear of its labels; no text of one axis stands on a
// text of another. Turned below 90 the labels and the title, seen from
// behind, were left out as faces turned away (and at 180 with them); near
// 90, where the depth runs up the page, and seen from high above, the title
// stood on the labels. At 30/20 and 45/45 the title of axis 1 stood on the
// labels of the value axis, at turns 15 to 30 tilted 10 and 20 the depth
// labels ran into the value axis's, and tilted 10 the last label of axis 1
// stood on the first depth label.
TEST_F(KindEntries, TurnedSurfacesKeepTheirDepthLabelsAndTitleApart) {
    constexpr int32_t kTilts[] = {10, 20, 45, 80};
    static constexpr int16_t kDepthAxis = 20;
    int32_t checked = 0;
    for (const ChartKindEntry& e : chartKindEntries()) {
        const bool inDepth = e.subtype <= 4 || e.subtype == 9 || e.subtype == 10;
        if (e.list != kindlist::areaPanel || !inDepth) continue;
        SCOPED_TRACE("item " + std::to_string(e.item));
        const Made made = make(e, kSurface, [&](QplWindow* frame) {
            GraphDocument* d = graphDocumentOf(frame);
            auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
            const std::vector<AxisText> atFirst = axisTextsOf(d);
            ASSERT_TRUE(std::any_of(atFirst.begin(), atFirst.end(), [](const AxisText& t) {
                return t.axis == kDepthAxis && t.title;
            })) << "the depth axis titled at first";
            for (int32_t turn = 0; turn <= 180; turn += 15)
                for (const int32_t tilt : kTilts) {
                    turnInViewDialog(frame, chart, turn, tilt);
                    const std::vector<AxisText> texts = axisTextsOf(d);
                    for (const std::string& fault : findDepthTextFaults(texts, atFirst, kDepthAxis))
                        ADD_FAILURE() << "turn " << turn << " tilt " << tilt << ": " << fault;
                    for (const std::string& crossing : crossingAxisTexts(texts))
                        ADD_FAILURE() << "turn " << turn << " tilt " << tilt << ": " << crossing;
                }
        });
        ASSERT_TRUE(made.chart) << "no chart came" << (made.messages.empty() ? "" : ": " + made.messages.front());
        ++checked;
    }
    EXPECT_EQ(checked, 6);
}

// ---- the texts of turned surfaces on the page --------------------------------

// A surface over lengths with negatives, its heights below zero in part,
// titled with units in the program's character set (CP850: ä 84, ö 94,
// µ E6): the X column, the heights and the depth coordinates as scattered
// points (gridded into the matrix), or the X column and `columns` value
// columns along the depth.
double turnedSurfaceValue(int32_t line, int32_t column) {
    const double x = (line - 1) % 5 - 2.0, y = (line - 1) / 5 - 1.5;
    return column == 1 ? 0.5 * x : column == 3 ? -y : 4 * std::sin(x / 2) * std::cos(y / 3) - 1.5;
}
const DataShape kTurnedSurface{
    "TURNSURF.QTF", {2, 1, 3}, {"L\x84nge \xE6m", "H\x94he m", "Breite mm"}, turnedSurfaceValue, 20};
double matrixColumnValue(int32_t line, int32_t column) {
    if (column == 1) return 0.5 * (line - 9);
    return 3 * std::sin(0.4 * line + 0.3 * column) - 1.5;
}
DataShape matrixOfColumns(const char* file, int32_t columns) {
    DataShape shape{file, {2}, {"L\x84nge \xE6m"}, matrixColumnValue};
    for (int32_t c = 1; c <= columns; ++c) {
        shape.roles.push_back(1);
        shape.names.push_back("H\x94he " + std::to_string(c));
    }
    return shape;
}

// What stands wrong with the axis texts of the document's chart, a line for
// each fault:
// - an axis titled in the chart record whose title is not drawn, or not
//   whole inside `frame` (page units) and the printable area;
// - axis 1 without labels;
// - two texts of different axes, or two labels of one axis, standing on
//   each other;
// - a label farther from its ticks than `heights` of its height beyond its
//   row's nearest (labelsAwayFromTheirTicks); not asked with 0.
std::vector<std::string> findTurnedSurfaceTextFaults(GraphDocument* d, const Chart* chart, const Rect& frame,
                                                     double heights) {
    std::vector<std::string> faults;
    const std::vector<AxisText> texts = axisTextsOf(d);
    Rect print{};
    getPrintAreaUnits(d, &print);
    for (int16_t axis = 1; axis <= 21; ++axis) {
        const ChartAxis& a = chart->axes[axis - 1];
        if (!a.titleText || !*a.titleText) continue;
        // Only the axes the chart draws: 1, the value axis and the depth axis.
        const bool drawn = std::any_of(texts.begin(), texts.end(), [&](const AxisText& t) { return t.axis == axis; });
        if (!drawn) continue;
        const auto title =
            std::find_if(texts.begin(), texts.end(), [&](const AxisText& t) { return t.axis == axis && t.title; });
        if (title == texts.end()) {
            faults.push_back("axis " + std::to_string(axis) + " without its title \"" + a.titleText + "\"");
            continue;
        }
        // The fit of a turned chart centres it by its parts' extents: a
        // title at the frame's edge may end up to a fifth of a millimetre
        // past it.
        constexpr int32_t kFitRounding = 300;
        if (!boxInside(title->box, frame, kFitRounding))
            faults.push_back("the title of axis " + std::to_string(axis) + " " + boxText(title->box) +
                             " beyond the frame " + boxText(frame));
        if (!boxInside(title->box, print, 0))
            faults.push_back("the title of axis " + std::to_string(axis) + " " + boxText(title->box) +
                             " beyond the printable area");
    }
    if (std::none_of(texts.begin(), texts.end(), [](const AxisText& t) { return t.axis == 1 && !t.title; }))
        faults.emplace_back("no labels on axis 1");
    for (const std::string& crossing : crossingAxisTexts(texts)) faults.push_back(crossing);
    for (const std::string& crowded : crowdedAxisTexts(texts)) faults.push_back(crowded);
    if (heights > 0)
        for (const std::string& far : labelsAwayFromTheirTicks(d, heights)) faults.push_back(far);
    return faults;
}

struct SurfacePage {
    const char* name;
    int16_t paper, orientation;
};
constexpr SurfacePage kSurfacePages[] = {{"A5", kPaperA5, kPortrait}, {"A4 landscape", 1, kLandscape}};
class TurnedSurfaceTexts : public KindEntries, public ::testing::WithParamInterface<int> {};

// The surfaces of the area panel (the value matrix's areas and the contours
// in 3-D) turned from -60 to 90 degrees in steps of 15 at tilts from 10 to
// 60, on the default A5 page and on A4 landscape: every axis titled shows
// its title whole in the frame the new chart filled and on the printable
// area, axis 1 keeps its labels, no text stands on another and, turned to
// the viewer's side, every label stands beside its tick. Turned to 0 and
// below, the surfaces lost the value axis's title and the labels and title
// of axis 1 (their faces turned away, or seen edge-on); their labels went
// up to twenty heights from their ticks to get out of another axis's way,
// and a row of labels moved off the floor up or down the page slid along
// its axis, six heights from its ticks.
// Still open: axis 1 seen end-on (turn 0) shows its labels stacked along
// the page, farther apart than its ticks; seen from behind (below 0), the
// walls stand before the floor and a row of labels of axis 1 goes off them
// up to eight heights from its ticks.
TEST_P(TurnedSurfaceTexts, EveryTitleWholeAndEveryLabelBesideItsTick) {
    const SurfacePage& page = kSurfacePages[GetParam()];
    SCOPED_TRACE(page.name);
    GraphPreferences& prefs = graphPreferences();
    const GraphPreferences before = prefs;
    prefs.paperFormat = page.paper;
    prefs.orientation = page.orientation;
    constexpr int32_t kTilts[] = {10, 20, 30, 45, 60};
    constexpr double kMostHeightsFromTick = 3;
    int32_t checked = 0;
    for (const ChartKindEntry& e : chartKindEntries()) {
        const bool surface = e.subtype <= 4 || e.subtype == 9 || e.subtype == 10;
        if (e.list != kindlist::areaPanel || !surface) continue;
        SCOPED_TRACE("item " + std::to_string(e.item));
        const Made made = make(e, kTurnedSurface, [&](QplWindow* frame) {
            GraphDocument* d = graphDocumentOf(frame);
            auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
            const Rect first = boxOfParts(d, [](int16_t) { return true; });
            for (const std::string& fault : findTurnedSurfaceTextFaults(d, chart, first, kMostHeightsFromTick))
                ADD_FAILURE() << "new chart: " << fault;
            for (int32_t turn = -60; turn <= 90; turn += 15)
                for (const int32_t tilt : kTilts) {
                    chartscenario::turnByViewChange(frame, chart, turn, tilt);
                    const double heights = turn > 0 ? kMostHeightsFromTick : 0;
                    for (const std::string& fault : findTurnedSurfaceTextFaults(d, chart, first, heights))
                        ADD_FAILURE() << "turn " << turn << " tilt " << tilt << ": " << fault;
                }
        });
        ASSERT_TRUE(made.chart) << "no chart came" << (made.messages.empty() ? "" : ": " + made.messages.front());
        ++checked;
    }
    EXPECT_EQ(checked, 6);
    prefs = before;
}
INSTANTIATE_TEST_SUITE_P(Pages, TurnedSurfaceTexts, ::testing::Range(0, static_cast<int>(std::size(kSurfacePages))));

// The areas of a value matrix of many columns at the view a new chart is
// given: the depth axis labels its columns without two labels standing on
// each other (with twelve columns on the A5 page they stood crowded).
TEST_F(KindEntries, TheDepthLabelsOfManyColumnsStandApart) {
    for (const int32_t columns : {6, 12, 24}) {
        const std::string file = "MANY" + std::to_string(columns) + ".QTF";
        const DataShape shape = matrixOfColumns(file.c_str(), columns);
        for (const ChartKindEntry& e : chartKindEntries()) {
            if (e.list != kindlist::areaPanel || e.subtype > 4) continue;
            SCOPED_TRACE(std::to_string(columns) + " columns, item " + std::to_string(e.item));
            const Made made = make(e, shape, [&](QplWindow* frame) {
                GraphDocument* d = graphDocumentOf(frame);
                const std::vector<AxisText> texts = axisTextsOf(d);
                for (const std::string& crowded : crowdedAxisTexts(texts)) ADD_FAILURE() << crowded;
                for (const std::string& crossing : crossingAxisTexts(texts)) ADD_FAILURE() << crossing;
                const auto depthLabels = std::count_if(texts.begin(), texts.end(),
                                                       [](const AxisText& t) { return t.axis == 20 && !t.title; });
                EXPECT_GE(depthLabels, 3) << "the depth axis labelled";
            });
            ASSERT_TRUE(made.chart) << "no chart came" << (made.messages.empty() ? "" : ": " + made.messages.front());
            EXPECT_TRUE(made.offPage.empty());
        }
    }
}

// The other kinds in depth on the default A5 page, turned in the 3-D view
// dialog from 0 to 90 degrees in steps of 15 at tilts from 10 to 60: no
// text of one axis stands on a text of another (but for the labels of the
// vertical axis, which stand where the walls leave them), and the labels
// across and in depth stay beside their ticks. Each of these stood on another at about
// half the views: the last category of the bars in depth on the depth
// labels, the depth labels of the ribbons and 3-D lines on the last label of
// axis 1, the first label of axis 1 on the value labels where the value axis
// starts, the category title on the value labels.
class TurnedThreeDKinds : public KindEntries, public ::testing::WithParamInterface<int> {};

// The walk's kinds, in two groups for two test programs' shards.
bool walksTurnedKind(const ChartKindEntry& e, int group) {
    const bool ribbonsAndLines = e.list == kindlist::ribbonPanel || (e.list == kindlist::line3DPanel && e.kind == 8) ||
                                 (e.list == kindlist::highLowPanel && e.subtype >= 3);
    const bool barsScatterContours =
        (e.list == kindlist::barPanel && (e.subtype == 5 || e.subtype == 6 || e.subtype == 7 || e.subtype == 8 ||
                                          e.subtype == 10 || e.subtype == 12 || e.subtype == 15 || e.subtype == 16)) ||
        (e.list == kindlist::line3DPanel && e.kind == 4) ||
        (e.list == kindlist::areaPanel && (e.subtype == 9 || e.subtype == 10));
    return group == 0 ? ribbonsAndLines : barsScatterContours;
}

TEST_P(TurnedThreeDKinds, KeepTheirAxisTextsApartAndBesideTheirTicks) {
    constexpr int32_t kTilts[] = {10, 20, 45, 60};
    constexpr double kMostHeightsFromTick = 3;
    int32_t checked = 0;
    for (const ChartKindEntry& e : chartKindEntries()) {
        if (!walksTurnedKind(e, GetParam())) continue;
        SCOPED_TRACE("list " + std::to_string(e.list) + " item " + std::to_string(e.item));
        const Made made = make(e, [&](QplWindow* frame) {
            GraphDocument* d = graphDocumentOf(frame);
            auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
            // The depth axis: axis 20, or axis 4 where the 3-D scatter
            // stands its Z axis upright. Labelled in the view a new chart is
            // given, it keeps labels at every view: the 3-D scatter, whose
            // depth axis has room along the floor, at least its two ends;
            // the other kinds at least one (their curves' labels are thinned
            // where the curves stand close). The scatter's were dropped as
            // faces turned away at most views.
            const int16_t depthAxis = uprightAxisNumber(chart, 0) == 4 ? int16_t{20} : int16_t{4};
            const auto countDepthLabels = [&](const std::vector<AxisText>& texts) {
                std::set<std::string> shown;
                for (const AxisText& t : texts)
                    if (t.axis == depthAxis && !t.title) shown.insert(t.text);
                return shown.size();
            };
            const bool depthLabelled = countDepthLabels(axisTextsOf(d)) > 0;
            const size_t leastDepthLabels = e.drawing == D::scatter3D ? 2 : 1;
            for (int32_t turn = 0; turn <= 90; turn += 15)
                for (const int32_t tilt : kTilts) {
                    turnInViewDialog(frame, chart, turn, tilt);
                    const std::vector<AxisText> texts = axisTextsOf(d);
                    if (depthLabelled && countDepthLabels(texts) < leastDepthLabels)
                        ADD_FAILURE() << "turn " << turn << " tilt " << tilt << ": " << countDepthLabels(texts)
                                      << " labels on the depth axis " << depthAxis;
                    // The labels of the vertical axis stand where the walls
                    // leave them, and every label is kept: where one stands
                    // at the corner the axes share, a label of axis 1 may
                    // meet it.
                    std::vector<AxisText> movable;
                    std::copy_if(texts.begin(), texts.end(), std::back_inserter(movable), [](const AxisText& t) {
                        return !(t.part == 30604 || t.part == 30605 || t.part == 30704 || t.part == 30705);
                    });
                    for (const std::string& crossing : crossingAxisTexts(movable))
                        ADD_FAILURE() << "turn " << turn << " tilt " << tilt << ": " << crossing;
                    // The kinds of the area panel's matrix (the 3-D scatter
                    // and contours) move their texts as the surfaces do.
                    if (e.kind != 4)
                        for (const std::string& far : labelsAwayFromTheirTicks(d, kMostHeightsFromTick))
                            ADD_FAILURE() << "turn " << turn << " tilt " << tilt << ": " << far;
                    // An axis labelled at two edges that meet on the page
                    // draws a label twice on one place: the copies stay one
                    // (they were pulled apart, the label shown twice).
                    for (size_t i = 0; i < texts.size(); ++i)
                        for (size_t j = i + 1; j < texts.size(); ++j) {
                            const AxisText &a = texts[i], &b = texts[j];
                            const double apart = std::hypot((a.box.x + a.box.w / 2.0) - (b.box.x + b.box.w / 2.0),
                                                            (a.box.y + a.box.h / 2.0) - (b.box.y + b.box.h / 2.0));
                            const int32_t height = std::min({a.box.w, a.box.h, b.box.w, b.box.h});
                            if (a.part == b.part && a.text == b.text && apart > 1 && apart < 3.0 * height)
                                ADD_FAILURE()
                                    << "turn " << turn << " tilt " << tilt << ": \"" << a.text << "\" of axis "
                                    << a.axis << " drawn twice, " << boxText(a.box) << " and " << boxText(b.box);
                        }
                }
        });
        ASSERT_TRUE(made.chart) << "no chart came" << (made.messages.empty() ? "" : ": " + made.messages.front());
        ++checked;
    }
    EXPECT_EQ(checked, GetParam() == 0 ? 9 : 14);
}
INSTANTIATE_TEST_SUITE_P(Groups, TurnedThreeDKinds, ::testing::Values(0, 1));

// ---- areas over an X out of order --------------------------------------------

// A table whose X column is out of order (each line's X is 7 times the
// line, modulo 17), with an empty X cell and an empty Y cell in `gaps`.
double unsortedValue(int32_t line, int32_t column) {
    if (column == 1) return 1 + (7 * line) % kRows;
    return 4 + column + 2 * std::sin(line * 0.9 + column);
}
double unsortedValueWithGaps(int32_t line, int32_t column) {
    if ((line == 5 && column == 1) || (line == 9 && column == 2)) return std::nan("");
    return unsortedValue(line, column);
}
const DataShape kUnsortedX{"UNSORTED.QTF", {2, 1, 1}, {}, unsortedValue};
const DataShape kUnsortedXWithGaps{"UNSORTGAP.QTF", {2, 1, 1}, {}, unsortedValueWithGaps};

// Whether the segments ab and cd meet (page units).
bool pageSegmentsMeet(Point a, Point b, Point c, Point d) {
    auto side = [](Point p, Point q, Point r) {
        const double v = double(q.x - p.x) * (r.y - p.y) - double(q.y - p.y) * (r.x - p.x);
        return (v > 0) - (v < 0);
    };
    auto within = [](Point p, Point q, Point r) {
        return std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= r.y &&
               r.y <= std::max(p.y, q.y);
    };
    const int d1 = side(c, d, a), d2 = side(c, d, b), d3 = side(a, b, c), d4 = side(a, b, d);
    if (d1 * d2 < 0 && d3 * d4 < 0) return true;
    return (d1 == 0 && within(c, d, a)) || (d2 == 0 && within(c, d, b)) || (d3 == 0 && within(a, b, c)) ||
           (d4 == 0 && within(a, b, d));
}

// The filled areas over X made through the menus from a table whose X
// column is out of order: the ribbon panel's walls and stacked walls, the
// line panel's areas filled to the X axis and stacked areas, the 3-D lines
// filled to the X axis. Each face of
// each curve's area (the front and back of a wall; the sides along the
// depth have four corners) is a simple outline on the page: no two of its
// edges meet but neighbours. The walls and stacked walls were drawn in row
// order, their faces a zigzag crossing itself. The table keeps its lines
// as the user gave them.
TEST_F(KindEntries, AreasOverAnXOutOfOrderAreSimpleOutlinesAndLeaveTheTableAsItWas) {
    struct Case {
        int16_t list, value;
        const DataShape* shape; // the stacked kinds refuse empty values
    };
    const Case cases[] = {
        {kindlist::ribbonPanel, 3, &kUnsortedXWithGaps},   // walls
        {kindlist::ribbonPanel, 1, &kUnsortedX},           // stacked walls
        {kindlist::linePanel, 2, &kUnsortedXWithGaps},     // filled to the X axis
        {kindlist::linePanel, 3, &kUnsortedX},             // stacked areas
        {kindlist::line3DPanel, 802, &kUnsortedXWithGaps}, // 3-D lines filled to the X axis
    };
    for (const Case& k : cases) {
        const auto entry =
            std::find_if(chartKindEntries().begin(), chartKindEntries().end(),
                         [&](const ChartKindEntry& e) { return e.list == k.list && e.value == k.value; });
        ASSERT_NE(entry, chartKindEntries().end());
        const ChartKindEntry& e = *entry;
        SCOPED_TRACE("list " + std::to_string(e.list) + " item " + std::to_string(e.item));
        QplWindow* table = openShape(*k.shape);
        ASSERT_NE(table, nullptr);
        auto linesOf = [](const TableDocument* doc) {
            std::vector<std::string> lines;
            for (int32_t line = 0; line <= kRows; ++line) {
                std::string text;
                for (int32_t column = 1; column <= 3; ++column) {
                    const char* cell = getCellText(doc, line, column);
                    text += std::string(cell ? cell : "") + "|";
                }
                lines.push_back(text);
            }
            return lines;
        };
        const std::vector<std::string> before = linesOf(tableDocumentOf(table));
        int32_t faces = 0;
        const Made made = make(e, *k.shape, [&](QplWindow* frame) {
            GraphDocument* d = graphDocumentOf(frame);
            std::map<int16_t, int16_t> partOfGroup;
            const int32_t count = countRecords(d->elements, 1);
            for (int32_t i = 1; i <= count; ++i) {
                auto* el = static_cast<GraphElement*>(getRecord(d->elements, i));
                if (const ChartPartElement* part = el && !isRecordDeleted(el) ? asChartPart(el) : nullptr)
                    partOfGroup[part->group.ownGroupNumber] = part->partId;
            }
            for (int32_t i = 1; i <= count; ++i) {
                auto* el = static_cast<GraphElement*>(getRecord(d->elements, i));
                if (!el || isRecordDeleted(el)) continue;
                if (el->type != elementtype::polyline && el->type != elementtype::openPolyline) continue;
                const auto owner = partOfGroup.find(el->groupNumber);
                if (owner == partOfGroup.end() || owner->second < kFirstCurve || owner->second >= kFirstCurve + 32)
                    continue;
                // The filled outlines: the faces (a curve's line is open).
                std::vector<Point> ring;
                if (el->type == elementtype::polyline) {
                    auto* p = reinterpret_cast<PolylineElement*>(el);
                    if (p->fill.kind & 0x07) ring.assign(polylinePoints(p), polylinePoints(p) + p->pointCount);
                } else {
                    auto* p = reinterpret_cast<OpenPolylineElement*>(el);
                    if (p->fill.kind & 0x07) ring.assign(openPolylinePoints(p), openPolylinePoints(p) + p->pointCount);
                }
                if (ring.size() > 1 && ring.front().x == ring.back().x && ring.front().y == ring.back().y)
                    ring.pop_back();
                if (ring.size() <= 4) continue; // a side along the depth
                ++faces;
                const size_t n = ring.size();
                for (size_t a = 0; a < n; ++a)
                    for (size_t b = a + 2; b < n; ++b) {
                        if (a == 0 && b == n - 1) continue;
                        if (pageSegmentsMeet(ring[a], ring[(a + 1) % n], ring[b], ring[(b + 1) % n]))
                            ADD_FAILURE() << "curve " << owner->second - kFirstCurve + 1 << ": edge " << a
                                          << " meets edge " << b << " of " << n;
                    }
            }
        });
        ASSERT_TRUE(made.chart) << "no chart came" << (made.messages.empty() ? "" : ": " + made.messages.front());
        EXPECT_FALSE(made.failed);
        EXPECT_GE(faces, 2) << "an area for each curve";
        EXPECT_EQ(linesOf(tableDocumentOf(table)), before) << "the table's lines as the user gave them";
    }
}

// ---- awkward tables ---------------------------------------------------------

// The tables a scientist brings, each made from the table a kind takes:
// the rows in no order, a missing value in the middle, a single row, 500
// rows, values all below zero, all equal, of 1e12 and of 1e-9; titles with
// units and letters outside ASCII, one of 40 letters.
struct Awkward {
    const char* name;
    std::function<double(double value, int32_t line, int32_t column)> cell; // from the kind's own cell
    int32_t rows = kRows;
    std::function<int32_t(int32_t line)> row = {}; // the kind's row a line shows
};
const std::string kLongTitle = "Mittlere Kraftmessung am Probentr\xC3\xA4ger kN"; // 40 letters
const std::vector<std::string> kAwkwardTitles = {"Zeit s", "\xCE\x94 H\xC3\xB6he",
                                                 "Temp \xC2\xB0"
                                                 "C",
                                                 kLongTitle, "Kraft N"};
const Awkward kAwkward[] = {
    {"unsorted", [](double v, int32_t, int32_t) { return v; }, kRows,
     [](int32_t line) { return line * 5 % kRows + 1; }},
    {"missing", [](double v, int32_t line, int32_t column) { return line == 9 && column == 2 ? NAN : v; }},
    {"one row", [](double v, int32_t, int32_t) { return v; }, 1},
    {"500 rows", [](double v, int32_t, int32_t) { return v; }, 500},
    {"negative", [](double v, int32_t, int32_t) { return -std::fabs(v) - 1; }},
    {"equal", [](double, int32_t, int32_t) { return 4.2; }},
    {"1e12", [](double v, int32_t, int32_t) { return v * 1e12; }},
    {"1e-9", [](double v, int32_t, int32_t) { return v * 1e-9; }},
};

DataShape awkwardShape(const DataShape& base, const Awkward& a) {
    static std::set<std::string> files; // the names the shapes point at
    const std::string file = a.name + std::string("_") + base.file;
    DataShape shape = base;
    shape.file = files.insert(file).first->c_str();
    shape.names.clear();
    for (size_t c = 0; c < base.roles.size(); ++c)
        shape.names.push_back(c < kAwkwardTitles.size() ? kAwkwardTitles[c] : "S" + std::to_string(c + 1));
    shape.rows = a.rows;
    shape.value = [base, a](int32_t line, int32_t column) {
        const int32_t row = a.row ? a.row(line) : line;
        const double v = base.value ? base.value(row, column) : cellValue(row, column);
        return a.cell(v, line, column);
    };
    return shape;
}

bool takesAwkwardTables(const ChartKindEntry& e) {
    switch (e.list) {
        case kindlist::chartMenu: return e.item == 143; // the table chart
        case kindlist::linePanel: return e.subtype == 1 || e.subtype == 2 || e.subtype == 4 || e.subtype == 6;
        case kindlist::barPanel: return e.subtype <= 4;
        case kindlist::piePanel: return e.subtype == 1 || e.subtype == 4;
        case kindlist::highLowPanel: return e.subtype <= 2;
        case kindlist::specialPanel: return e.subtype <= 3 || e.subtype == 10 || e.subtype == 12;
        case kindlist::polarPanel: return true;
        default: return false;
    }
}

// The messages that refuse a table a chart cannot be made from, each saying
// why: too few values, too many rows for a pie, a star row with fewer than
// three values, a table chart higher than its limit, and the columns
// without a role the refused pie leaves.
bool refusesClearly(const std::string& message) {
    for (StringId id : {ids::analysis::tooFewPoints, ids::analysis::tooManyRows, ids::analysis::starRowTooFewValues,
                        ids::analysis::tableTooHigh, ids::analysis::noRoleColumns}) {
        char text[16];
        std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(id));
        if (message.rfind(text, 0) == 0) return true;
    }
    return false;
}

// Every kind a newcomer tries first (lines, markers, bars, pies, high-low,
// stars, bubbles, roses, polar charts, the table chart), each with every
// awkward table, on the portrait A5 page (the default), on A4 landscape
// and on Letter: the chart is made whole on the printable area, its legend
// with it, or refused with a message that says why. A separated pie of a
// single row was refused with "coordinate overflow".
struct AwkwardPaper {
    const char* name;
    int16_t paper, orientation;
};
constexpr AwkwardPaper kAwkwardPapers[] = {
    {"A5", kPaperA5, kPortrait}, {"A4 landscape", 1, kLandscape}, {"Letter", 4, kPortrait}};
class AwkwardTables : public KindEntries, public ::testing::WithParamInterface<int> {};

TEST_P(AwkwardTables, MakeChartsWholeOnThePageOrSayWhyNot) {
    const AwkwardPaper& paper = kAwkwardPapers[GetParam()];
    GraphPreferences& prefs = graphPreferences();
    const GraphPreferences before = prefs;
    prefs.paperFormat = paper.paper;
    prefs.orientation = paper.orientation;
    prefs.portrait = paper.orientation;
    int32_t drawn = 0;
    for (const Awkward& a : kAwkward) {
        for (const ChartKindEntry& e : chartKindEntries()) {
            if (!takesAwkwardTables(e)) continue;
            SCOPED_TRACE(std::string(paper.name) + ", " + a.name + ": list " + std::to_string(e.list) + " item " +
                         std::to_string(e.item));
            const Made made = make(e, awkwardShape(shapeOf(e), a));
            for (const std::string& m : made.messages)
                if (!refusesClearly(m)) ADD_FAILURE() << "message " << m;
            // A problem is told once, not again for the page fitting.
            EXPECT_EQ(std::set<std::string>(made.messages.begin(), made.messages.end()).size(), made.messages.size())
                << "a message shown twice";
            if (!made.messages.empty()) continue;
            ASSERT_TRUE(made.chart) << "no chart and no message";
            EXPECT_FALSE(made.failed) << "failed without a message";
            int32_t width = 0, height = 0;
            ASSERT_EQ(getPaperSizeUnits(paper.orientation, paper.paper, &width, &height), 1);
            EXPECT_EQ(made.pageWidth, width) << "the page of the paper format";
            for (const std::string& f : made.offPage) ADD_FAILURE() << f;
            for (const std::string& f : made.legendFaults)
                if (f.find("reaches past") != std::string::npos) ADD_FAILURE() << f;
            ++drawn;
        }
    }
    prefs = before;
    EXPECT_GT(drawn, 100) << "the charts made";
}
INSTANTIATE_TEST_SUITE_P(Papers, AwkwardTables, ::testing::Range(0, static_cast<int>(std::size(kAwkwardPapers))));

// The awkward tables that left a chart without a curve: each chart draws
// its curves on the page, or the user is told why, once (the default A5
// page lays a new chart out twice, and a message names one column: the
// first found lacking stands for all).
struct DrawnOrTold {
    int16_t list, subtype;
    const char* table; // the awkward table's name
    int16_t paper, orientation;
};
class DrawnOrToldOnce : public KindEntries, public ::testing::WithParamInterface<DrawnOrTold> {};
TEST_P(DrawnOrToldOnce, EachAwkwardTable) {
    const DrawnOrTold& c = GetParam();
    GraphPreferences& prefs = graphPreferences();
    const GraphPreferences before = prefs;
    prefs.paperFormat = c.paper;
    prefs.orientation = c.orientation;
    prefs.portrait = c.orientation;
    const Awkward* table = nullptr;
    for (const Awkward& a : kAwkward)
        if (std::string(a.name) == c.table) table = &a;
    ASSERT_NE(table, nullptr);
    const ChartKindEntry* entry = nullptr;
    for (const ChartKindEntry& e : chartKindEntries())
        if (e.list == c.list && e.subtype == c.subtype) entry = &e;
    ASSERT_NE(entry, nullptr);
    const DataShape shape = awkwardShape(shapeOf(*entry), *table);
    const Made made = make(*entry, shape);
    prefs = before;
    std::string shown;
    for (const std::string& m : made.messages) shown += " [" + m + "]";
    // A column found lacking is named by its number in the user's table,
    // and it is a column of values there, never the X column.
    char few[16];
    std::snprintf(few, sizeof few, "%x \"", static_cast<unsigned>(ids::analysis::tooFewPoints));
    for (const std::string& m : made.messages) {
        if (m.rfind(few, 0) != 0) continue;
        const int column = std::atoi(m.c_str() + std::strlen(few));
        ASSERT_GE(column, 1) << shown;
        ASSERT_LE(column, static_cast<int>(shape.roles.size())) << shown;
        EXPECT_NE(shape.roles[static_cast<size_t>(column - 1)], 2) << "the X column named:" << shown;
    }
    if (made.messages.empty()) {
        ASSERT_TRUE(made.chart) << "no chart and no message";
        // A high-low curve of one row draws its range line alone.
        EXPECT_GT(made.curvesDrawn + made.furtherPartsDrawn, 0) << "nothing drawn and nothing said";
        return;
    }
    EXPECT_EQ(made.messages.size(), 1u) << shown;
    EXPECT_TRUE(refusesClearly(made.messages.front())) << shown;
}
// clang-format off
INSTANTIATE_TEST_SUITE_P(Kinds, DrawnOrToldOnce, ::testing::Values(
    DrawnOrTold{kindlist::linePanel, 2, "one row", kPaperA5, kPortrait},     // filled to the X axis
    DrawnOrTold{kindlist::linePanel, 2, "one row", 4, kPortrait},
    DrawnOrTold{kindlist::linePanel, 2, "one row", 1, kLandscape},
    DrawnOrTold{kindlist::linePanel, 4, "one row", kPaperA5, kPortrait},     // plain lines
    DrawnOrTold{kindlist::linePanel, 4, "one row", 4, kPortrait},
    DrawnOrTold{kindlist::linePanel, 7, "one row", kPaperA5, kPortrait},     // a band between two curves
    DrawnOrTold{kindlist::polarPanel, 2, "one row", kPaperA5, kPortrait},    // arrows from the centre
    DrawnOrTold{kindlist::barPanel, 4, "equal", kPaperA5, kPortrait},        // bars side by side (as above)
    DrawnOrTold{kindlist::specialPanel, 12, "negative", kPaperA5, kPortrait}, // roses
    DrawnOrTold{kindlist::specialPanel, 12, "1e12", kPaperA5, kPortrait},
    DrawnOrTold{kindlist::specialPanel, 10, "negative", kPaperA5, kPortrait},
    DrawnOrTold{kindlist::specialPanel, 10, "1e12", kPaperA5, kPortrait},
    DrawnOrTold{kindlist::highLowPanel, 1, "one row", kPaperA5, kPortrait},
    DrawnOrTold{kindlist::highLowPanel, 2, "one row", kPaperA5, kPortrait},
    DrawnOrTold{kindlist::highLowPanel, 1, "equal", kPaperA5, kPortrait},
    DrawnOrTold{kindlist::highLowPanel, 2, "equal", kPaperA5, kPortrait},
    DrawnOrTold{kindlist::highLowPanel, 4, "equal", kPaperA5, kPortrait}));
// clang-format on

} // namespace

} // namespace kindentries_test

namespace kindentries_test {

namespace {

// The charts whose legend goes below the plot on the default A5 page (the
// periodogram's power and six levels of significance, a line a row, a
// star's rows): the new chart is moved up off the bottom edge of the
// printable area, and its legend ends half a centimetre inside that edge,
// not on it; the chart stays whole on the page.
TEST_F(KindEntries, ALegendBelowTheChartKeepsItsRoomFromTheBottomOfThePage) {
    struct Below {
        const char* name;
        int16_t list, kind, subtype;
    };
    constexpr Below kBelow[] = {{"periodogram", kindlist::specialPanel, 6, 16},
                                {"a line a row", kindlist::linePanel, 1, 5},
                                {"star", kindlist::specialPanel, 6, 1}};
    for (const Below& b : kBelow) {
        SCOPED_TRACE(b.name);
        const ChartKindEntry* entry = nullptr;
        for (const ChartKindEntry& e : chartKindEntries())
            if (e.list == b.list && e.kind == b.kind && e.subtype == b.subtype) entry = &e;
        ASSERT_NE(entry, nullptr);
        Rect legend{}, print{}, plot{};
        const Made made = make(*entry, [&](QplWindow* frame) {
            GraphDocument* d = graphDocumentOf(frame);
            legend = legendOnPage(d);
            getPrintAreaUnits(d, &print);
            plot = boxOfParts(d, [](int16_t id) { return id >= 1 && id <= 21; });
        });
        ASSERT_TRUE(made.chart);
        for (const std::string& off : made.offPage) ADD_FAILURE() << off;
        ASSERT_GT(legend.h, 0) << "a legend";
        EXPECT_GT(legend.y, plot.y) << "the legend below the plot " << boxText(legend) << " " << boxText(plot);
        const double room = unitsToCm(print.y + print.h - (legend.y + legend.h));
        EXPECT_GE(room, 0.49) << "room below the legend " << boxText(legend) << " on " << boxText(print);
    }
}

// ---- 3-D bars in a row --------------------------------------------------------

// The newcomer's table: a time, a length, a force and a temperature below
// zero, eight rows.
double rowBarValue(int32_t line, int32_t column) {
    if (column == 1) return line;
    if (column == 4) return -12 + 5 * std::sin(line * 0.9);
    return cellValue(line, column);
}
const DataShape kRowBars{"ROWBARS.QTF", {2, 1, 1, 1}, {"Zeit s", "Länge µm", "Kraft N", "Temp °C"}, rowBarValue, 8};
// Ranges from a length down to its negative.
double rowRangeValue(int32_t line, int32_t column) {
    return column == 3 ? -rowBarValue(line, 2) : rowBarValue(line, column);
}
const DataShape kRowRanges{"ROWRANGES.QTF", {2, 1, 1}, {"Zeit s", "Länge µm", "Temp °C"}, rowRangeValue, 8};

// What stands wrong with the category labels of axis 1: a label that is no
// category, none at all, or labels that leave out others in no rhythm (the
// labels shown are every k-th category from the first, as a flat axis
// shows them by its label interval).
std::vector<std::string> findCategoryLabelFaults(const std::vector<AxisText>& texts, int32_t categories) {
    std::vector<int32_t> shown;
    std::vector<std::string> faults;
    for (const AxisText& t : texts) {
        if (t.axis != 1 || t.title) continue;
        int32_t k = 0;
        if (std::sscanf(t.text.c_str(), "Line %d", &k) != 1 || k < 1 || k > categories) {
            faults.push_back("\"" + t.text + "\" on axis 1 is no category");
            continue;
        }
        if (std::find(shown.begin(), shown.end(), k) == shown.end()) shown.push_back(k);
    }
    std::sort(shown.begin(), shown.end());
    if (shown.size() < 2) return {"fewer than two categories labelled"};
    const int32_t step = shown[1] - shown[0];
    for (size_t i = 1; i < shown.size(); ++i)
        if (shown[i] - shown[i - 1] != step) faults.push_back("the labels skip categories in no rhythm");
    if (shown.front() != 1) faults.emplace_back("the first category unlabelled");
    if (shown.back() + step <= categories) faults.emplace_back("the categories past the last label unlabelled");
    return faults;
}

// The 3-D bars in a row, and the other 3-D bars whose curves stand side by
// side, ranged or from the mean in one row of blocks, on the default A5
// page, at the view a new chart is given and at the views of the 3-D view
// dialog (turns 0 to 90 by 15, tilts 10 to 60):
// - the depth axis, along which their curves have no places, is not
//   labelled: it showed a stray "3" beyond the end of axis 1;
// - no two axis texts stand on or touch each other, those of one axis
//   neither: turned 30 and tilted 20, the labels of the last categories
//   stood on each other, as the axis ran short on the page towards its far
//   end;
// - axis 1 labels only categories, the first among them, in a rhythm,
//   and its labels stand off the floor: seen from above, they stood on its
//   face, their ends painted over.
TEST_F(KindEntries, ThreeDBarsInOneRowLabelTheirCategoriesApartAndNoDepth) {
    struct Case {
        int16_t item; // of the bar panel
        const DataShape* shape;
    };
    const Case cases[] = {{15, &kRowBars}, {16, &kRowBars}, {19, &kRowRanges}, {20, &kRowRanges}};
    constexpr int32_t kTilts[] = {10, 20, 30, 45, 60};
    for (const Case& c : cases) {
        const auto entries = chartKindEntries();
        const auto e = std::find_if(entries.begin(), entries.end(), [&](const ChartKindEntry& k) {
            return k.list == kindlist::barPanel && k.item == c.item;
        });
        ASSERT_NE(e, entries.end());
        SCOPED_TRACE("item " + std::to_string(c.item));
        int32_t views = 0;
        const Made made = make(*e, *c.shape, [&](QplWindow* frame) {
            GraphDocument* d = graphDocumentOf(frame);
            auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
            ASSERT_TRUE(chart->kindFlags & 0x1) << "a chart in depth";
            auto check = [&](const std::string& view) {
                const std::vector<AxisText> texts = axisTextsOf(d);
                for (const AxisText& t : texts)
                    if (t.axis == 20) ADD_FAILURE() << view << ": \"" << t.text << "\" on the depth axis";
                for (const std::string& crossing : crossingAxisTexts(texts)) ADD_FAILURE() << view << ": " << crossing;
                for (const std::string& crowded : crowdedAxisTexts(texts)) ADD_FAILURE() << view << ": " << crowded;
                for (const std::string& fault : findCategoryLabelFaults(texts, c.shape->rows))
                    ADD_FAILURE() << view << ": " << fault;
                const auto faces = wallFacesOf(d);
                for (const AxisText& t : texts) {
                    if (t.axis != 1 || t.title) continue;
                    const double slight = double(t.box.w) * t.box.h / 200;
                    if (std::any_of(faces.begin(), faces.end(),
                                    [&](const std::vector<Point>& f) { return sharedArea(t.box, f) > slight; }))
                        ADD_FAILURE() << view << ": \"" << t.text << "\" of axis 1 on a wall " << boxText(t.box);
                }
                ++views;
            };
            check("the first view");
            for (int32_t turn = 0; turn <= 90; turn += 15)
                for (const int32_t tilt : kTilts) {
                    turnInViewDialog(frame, chart, turn, tilt);
                    check("turn " + std::to_string(turn) + " tilt " + std::to_string(tilt));
                }
        });
        ASSERT_TRUE(made.chart) << "no chart came" << (made.messages.empty() ? "" : ": " + made.messages.front());
        EXPECT_EQ(views, 36);
    }
}

// What stands wrong with the labels of a depth axis that names the curves
// ("1", "2", ...): two on each other, or labels out of the order of their
// curves along the axis (each next curve's label a step on from the one
// before, all steps one way).
std::vector<std::string> findCurveLabelFaults(const std::vector<AxisText>& texts, int16_t depthAxis) {
    std::vector<AxisText> depth;
    std::copy_if(texts.begin(), texts.end(), std::back_inserter(depth),
                 [&](const AxisText& t) { return t.axis == depthAxis && !t.title; });
    std::vector<std::string> faults = crowdedAxisTexts(depth);
    std::map<int32_t, Point> centres; // by curve
    for (const AxisText& t : depth) centres[std::atoi(t.text.c_str())] = {t.box.x + t.box.w / 2, t.box.y + t.box.h / 2};
    std::vector<Point> steps;
    for (auto it = centres.begin(); it != centres.end() && std::next(it) != centres.end(); ++it)
        steps.push_back({std::next(it)->second.x - it->second.x, std::next(it)->second.y - it->second.y});
    for (size_t i = 1; i < steps.size(); ++i)
        if (double(steps[i].x) * steps[0].x + double(steps[i].y) * steps[0].y <= 0)
            faults.emplace_back("the depth labels out of the order of their curves");
    return faults;
}

// The 3-D bars in depth, each curve in a row of its own behind the one
// before, on the default A5 page, at the view a new chart is given and at
// the views of the 3-D view dialog (turns 0 to 90 by 15, tilts 10 to 60):
// the depth axis names the curves by their numbers, no two of its labels on
// each other and in the order of the curves (at the view a new chart is
// given, seen at a slant, "2" and "3" stood on each other, and at turns 60
// and 75 all three); axis 1 labels
// its categories in a rhythm; no text of one axis stands on another's; and
// every label stays beside its tick (seen head-on from high above, the row
// of category labels, moved down the page along itself off the floor, stood
// some four of its heights beyond its ticks).
TEST_F(KindEntries, ThreeDBarsInDepthLabelTheirCurvesAndCategoriesInOrderAndApart) {
    constexpr int32_t kTilts[] = {10, 20, 45, 60};
    constexpr int16_t kDepthAxis = 20;
    const DataShape* shapes[] = {&kRowBars, &kCurves};
    for (const DataShape* shape : shapes) {
        const auto entries = chartKindEntries();
        const auto e = std::find_if(entries.begin(), entries.end(), [&](const ChartKindEntry& k) {
            return k.list == kindlist::barPanel && k.subtype == 8;
        });
        ASSERT_NE(e, entries.end());
        SCOPED_TRACE(shape->file);
        int32_t views = 0;
        const Made made = make(*e, *shape, [&](QplWindow* frame) {
            GraphDocument* d = graphDocumentOf(frame);
            auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
            ASSERT_TRUE(chart->kindFlags & 0x1) << "a chart in depth";
            auto check = [&](const std::string& view) {
                const std::vector<AxisText> texts = axisTextsOf(d);
                EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                                        [](const AxisText& t) { return t.axis == kDepthAxis && !t.title; }))
                    << view << ": the depth axis unlabelled";
                for (const std::string& fault : findCurveLabelFaults(texts, kDepthAxis))
                    ADD_FAILURE() << view << ": " << fault;
                for (const std::string& fault : findCategoryLabelFaults(texts, shape->rows))
                    ADD_FAILURE() << view << ": " << fault;
                for (const std::string& crossing : crossingAxisTexts(texts)) ADD_FAILURE() << view << ": " << crossing;
                for (const std::string& far : labelsAwayFromTheirTicks(d, 3)) ADD_FAILURE() << view << ": " << far;
                for (const std::string& off : chartscenario::elementsOffThePrintableArea(d))
                    ADD_FAILURE() << view << ": " << off;
                ++views;
            };
            check("the first view");
            for (int32_t turn = 0; turn <= 90; turn += 15)
                for (const int32_t tilt : kTilts) {
                    turnInViewDialog(frame, chart, turn, tilt);
                    check("turn " + std::to_string(turn) + " tilt " + std::to_string(tilt));
                }
        });
        ASSERT_TRUE(made.chart) << "no chart came" << (made.messages.empty() ? "" : ": " + made.messages.front());
        EXPECT_EQ(views, 29);
    }
}

// The category axis of every bar kind, flat or in depth, takes its title
// where the flat "Bars side by side" takes it: from the X column the chart
// holds, or, where the rows alone are the categories, from the name of the
// rows (the table's corner cell), with names of other scripts.
TEST_F(KindEntries, EveryBarKindTitlesItsCategoryAxisAsTheFlatBarsDo) {
    const std::vector<std::string> places = {"Nord", "Süd", "Ost", "West", "Mitte", "Höhe", "Tal", "Rand"};
    const DataShape withX{"BARTITLEX.QTF", {2, 1, 1, 1}, {"Zeit s", "Länge µm", "Kraft N", "Temp °C"}, rowBarValue, 8,
                          places,          "Messort"};
    const DataShape rowsOnly{"BARTITLEROWS.QTF",
                             {1, 1, 1},
                             {"Länge µm", "Kraft N", "Temp °C"},
                             [](int32_t line, int32_t column) { return rowBarValue(line, column + 1); },
                             8,
                             places,
                             "Messort"};
    struct Case {
        const DataShape* shape;
        const char* title;
    };
    const Case cases[] = {{&withX, "Zeit s"}, {&rowsOnly, "Messort"}};
    for (const Case& c : cases) {
        int32_t checked = 0;
        for (const ChartKindEntry& e : chartKindEntries()) {
            // The interval bars stand on the X values, not on categories.
            if (e.list != kindlist::barPanel || e.subtype == 13 || e.subtype == 14 || e.subtype == 15 ||
                e.subtype == 16)
                continue;
            SCOPED_TRACE(std::string(c.shape->file) + ", subtype " + std::to_string(e.subtype));
            const Made made = make(e, *c.shape, [&](QplWindow* frame) {
                std::set<std::string> titles, labels;
                for (const AxisText& t : axisTextsOf(graphDocumentOf(frame)))
                    if (t.axis == 1) (t.title ? titles : labels).insert(t.text);
                EXPECT_EQ(titles, std::set<std::string>{c.title});
                EXPECT_TRUE(labels.contains("Nord")) << "the categories named by the rows";
            });
            if (!made.chart) continue; // the ranged kinds need their columns in pairs
            ++checked;
        }
        EXPECT_GE(checked, 6);
    }
}

} // namespace

} // namespace kindentries_test

namespace kindentries_test {

namespace {

// ---- profile charts: one short value axis per curve -------------------------

// The values of a profile's curves, each curve of its own scale (1, 10,
// 0.02, 250): across zero, all below zero, each curve constant, and a single
// value a curve (on a row of its own, the other cells empty).
struct ProfileData {
    const char* name;
    double (*value)(int32_t line, int32_t curve);
    bool zeroInRange = true; // the preference "zero in the value range"
};
double profileScale(int32_t curve) {
    constexpr double kScales[] = {1, 10, 0.02, 250};
    return kScales[(curve - 1) % 4];
}
constexpr ProfileData kProfileData[] = {
    {"across zero",
     [](int32_t line, int32_t curve) { return profileScale(curve) * (1.2 * std::sin(0.5 * line + curve) + 0.2); }},
    {"below zero",
     [](int32_t line, int32_t curve) { return -profileScale(curve) * (5 + 3 * std::sin(0.6 * line + curve)); }},
    {"below zero, zero not in range",
     [](int32_t line, int32_t curve) { return -profileScale(curve) * (9 + std::sin(0.6 * line + curve)); }, false},
    {"constant", [](int32_t, int32_t curve) { return (curve % 2 ? -1.5 : 1.5) * curve * profileScale(curve); }},
    {"one value",
     [](int32_t line, int32_t curve) {
         return line == 1 + curve % kRows ? (curve % 3 ? 3.7 : -3.7) * profileScale(curve) : NAN;
     }},
};
struct ProfilePaper {
    const char* name;
    int16_t paper, orientation;
};
constexpr ProfilePaper kProfilePapers[] = {{"A5", kPaperA5, kPortrait}, {"A4 landscape", 1, kLandscape}};

class ProfileAxes : public KindEntries, public ::testing::WithParamInterface<std::tuple<int, int>> {};

// A profile chart stacks one value axis per curve up the page, each the
// shorter the more curves there are, down to axes on which not even one
// label fits. Every axis still spans about its curve's data: the limits
// cover the data, and the data (with zero, where the preference wants zero
// in the range) take at least half the axis (the first step of the
// autoscaling, made for the one label that fits, put the data into a
// quarter of the axis or less: data of -10 to 14 on -50 to 50). No label
// or title stands on another and nothing leaves the page; more curves than
// axes are refused with a message.
TEST_P(ProfileAxes, EachAxisSpansItsCurvesDataWithReadableLabels) {
    const ProfilePaper& paper = kProfilePapers[std::get<0>(GetParam())];
    const ProfileData& data = kProfileData[std::get<1>(GetParam())];
    GraphPreferences& prefs = graphPreferences();
    struct Restore {
        GraphPreferences& prefs;
        const GraphPreferences before = prefs;
        const bool zeroInRange = chartPreferences.zeroInRange;
        ~Restore() {
            prefs = before;
            chartPreferences.zeroInRange = zeroInRange;
        }
    } restore{prefs};
    prefs.paperFormat = paper.paper;
    prefs.orientation = paper.orientation;
    prefs.portrait = paper.orientation;
    chartPreferences.zeroInRange = data.zeroInRange;
    const ChartKindEntry* entry = nullptr;
    for (const ChartKindEntry& e : chartKindEntries())
        if (e.list == kindlist::profilePanel && e.subtype == 1) entry = &e;
    ASSERT_NE(entry, nullptr);
    static std::set<std::string> files; // the names the shapes point at
    for (const int32_t curves : {4, 6, 9, 12, 16, 20}) {
        SCOPED_TRACE(std::string(paper.name) + ", " + data.name + ", " + std::to_string(curves) + " curves");
        DataShape shape;
        shape.file =
            files.insert("PROF" + std::to_string(std::get<1>(GetParam())) + "_" + std::to_string(curves) + ".QTF")
                .first->c_str();
        shape.roles.assign(static_cast<size_t>(curves + 1), 1);
        shape.roles[0] = 2;
        shape.names = {"Tiefe m"};
        for (int32_t c = 1; c <= curves; ++c)
            shape.names.push_back("Gr\x94\xE1"
                                  "e " +
                                  std::to_string(c));
        shape.value = [&data](int32_t line, int32_t column) {
            return column == 1 ? 0.5 * line : data.value(line, column - 1);
        };
        struct Axis {
            double low, high, minimum, maximum;
        };
        std::vector<Axis> axes;
        std::vector<AxisText> texts;
        std::vector<Rect> drawn; // the box of each curve's part
        const Made made = make(*entry, shape, [&](QplWindow* frame) {
            GraphDocument* d = graphDocumentOf(frame);
            const auto* chart = static_cast<const Chart*>(getArrayPtr(&d->charts, 0));
            for (int32_t c = 1; c <= std::min(curves, 16); ++c) {
                const ChartAxis& a = chart->axes[2 + c];
                axes.push_back(
                    {a.values[0], a.values[1], std::min(a.minimum, a.maximum), std::max(a.minimum, a.maximum)});
                const auto id = static_cast<int16_t>(kFirstCurve + c - 1);
                drawn.push_back(boxOfParts(d, [id](int16_t part) { return part == id; }));
            }
            texts = axisTextsOf(d);
            // QAVO_KEEP_PICTURES=1 keeps the page, exported and rendered, to
            // look at.
            if (std::getenv("QAVO_KEEP_PICTURES")) {
                const std::string name = std::string(QAVO_BINARY_DIR) + "/profile_" +
                                         std::to_string(std::get<0>(GetParam())) + "_" +
                                         std::to_string(std::get<1>(GetParam())) + "_" + std::to_string(curves);
                std::remove((name + ".eps").c_str());
                ASSERT_EQ(exportPostScript(d, (name + ".eps").c_str(), "EPS", 0, 0, 0), 1);
                const double pageW = d->pageWidth / 25400.0 * 72, pageH = d->pageHeight / 25400.0 * 72;
                chartscenario::runCommand("gs -q -dSAFER -dBATCH -dNOPAUSE -dFIXEDMEDIA -dDEVICEWIDTHPOINTS=" +
                                          std::to_string(pageW) + " -dDEVICEHEIGHTPOINTS=" + std::to_string(pageH) +
                                          " -sDEVICE=png16m -r60 -sOutputFile=" + name + ".png " + name + ".eps");
            }
        });
        if (curves > 16) {
            // Sixteen axes at most: the column check says so.
            EXPECT_FALSE(made.chart) << "a chart of " << curves << " curves";
            EXPECT_EQ(made.messages.size(), 1u);
            continue;
        }
        ASSERT_TRUE(made.chart) << (made.messages.empty() ? "" : made.messages.front());
        EXPECT_TRUE(made.messages.empty()) << made.messages.front();
        EXPECT_FALSE(made.failed);
        ASSERT_EQ(axes.size(), static_cast<size_t>(curves));
        for (int32_t c = 1; c <= curves; ++c) {
            const Axis& a = axes[static_cast<size_t>(c - 1)];
            std::ostringstream what;
            what << "curve " << c << ": data " << a.low << " to " << a.high << " on " << a.minimum << " to "
                 << a.maximum;
            const double slack = 1e-9 * std::max(std::fabs(a.low), std::fabs(a.high));
            const Rect& box = drawn[static_cast<size_t>(c - 1)];
            EXPECT_TRUE(box.w > 0 && box.h > 0) << what.str() << ": drawn " << boxText(box);
            EXPECT_LE(a.minimum, a.low + slack) << what.str();
            EXPECT_GE(a.maximum, a.high - slack) << what.str();
            // What the axis must show: the data, a single value with the
            // unit above it (equal limits become lower to lower + 1), and
            // zero where the preference wants it.
            const double top = a.high > a.low ? a.high : a.low + 1;
            const double low = data.zeroInRange ? std::min(a.low, 0.0) : a.low;
            const double high = data.zeroInRange ? std::max(top, 0.0) : top;
            EXPECT_LE(a.maximum - a.minimum, 2 * (high - low) * (1 + 1e-9)) << what.str();
        }
        for (size_t i = 0; i < texts.size(); ++i)
            for (size_t j = i + 1; j < texts.size(); ++j) {
                Rect cut{};
                if (!overlapRect(&cut, texts[i].box, texts[j].box) || cut.w <= 0 || cut.h <= 0) continue;
                ADD_FAILURE() << "\"" << texts[i].text << "\" of axis " << texts[i].axis << " " << boxText(texts[i].box)
                              << " on \"" << texts[j].text << "\" of axis " << texts[j].axis << " "
                              << boxText(texts[j].box);
            }
        for (const std::string& off : made.offPage) ADD_FAILURE() << off;
    }
}
INSTANTIATE_TEST_SUITE_P(PapersAndData, ProfileAxes,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(kProfilePapers))),
                                            ::testing::Range(0, static_cast<int>(std::size(kProfileData)))));
// Lines over an X column given the kind "Pie" in its panel: the sectors of
// the pie meet at its centre. The lines' computation keeps the X range of
// each curve in the field a pie reads as its sector's distance from the
// centre: the sectors of the rows that had been curves were thrown off by
// the X axis's upper limit in centimetres, far from the small rest of the
// pie.
TEST_F(KindEntries, LinesGivenThePieKindDrawTheSectorsRoundOneCentre) {
    const auto entries = chartKindEntries();
    auto entryOf = [&](int16_t list, int16_t item) {
        return std::find_if(entries.begin(), entries.end(),
                            [&](const ChartKindEntry& k) { return k.list == list && k.item == item; });
    };
    const auto lines = entryOf(kindlist::linePanel, 3);
    const auto pie = entryOf(kindlist::piePanel, 3);
    ASSERT_NE(lines, entries.end());
    ASSERT_NE(pie, entries.end());
    const Made made = make(*lines, [&](QplWindow* frame) {
        GraphDocument* d = graphDocumentOf(frame);
        auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
        ASSERT_NO_FATAL_FAILURE(giveKind(frame, *pie));
        ASSERT_EQ(chart->kind, 3);
        ASSERT_EQ(chart->subtype, 1);
        EXPECT_EQ(chart->stateFlags & chartstate::error, 0u);
        for (const std::string& off : chartscenario::elementsOffThePrintableArea(d)) ADD_FAILURE() << off;
        std::vector<Rect> sectors;
        for (int16_t id = kFirstCurve; id < kFirstCurve + 32; ++id) {
            const Rect b = boxOfParts(d, [id](int16_t part) { return part == id; });
            if (b.w > 0 || b.h > 0) sectors.push_back(b);
        }
        ASSERT_EQ(sectors.size(), static_cast<size_t>(kRows)) << "a sector for each row";
        Rect all = sectors.front();
        for (const Rect& b : sectors) {
            const int32_t right = std::max(all.x + all.w, b.x + b.w), bottom = std::max(all.y + all.h, b.y + b.h);
            all.x = std::min(all.x, b.x), all.y = std::min(all.y, b.y);
            all.w = right - all.x, all.h = bottom - all.y;
        }
        const Rect centre{all.x + all.w / 2, all.y + all.h / 2, 0, 0};
        for (size_t k = 0; k < sectors.size(); ++k)
            EXPECT_TRUE(boxInside(centre, sectors[k], 300)) << "sector " << k + 1 << " at " << boxText(sectors[k])
                                                            << " away from the centre of the pie " << boxText(all);
    });
    ASSERT_TRUE(made.chart) << "no chart came";
}

// The texts drawn for the legend entries of the document's chart, by curve.
std::map<int32_t, std::string> legendTextsOf(GraphDocument* d) {
    std::map<int16_t, int16_t> partOfGroup;
    const int32_t count = countRecords(d->elements, 1);
    for (int32_t i = 1; i <= count; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
        if (const ChartPartElement* part = e && !isRecordDeleted(e) ? asChartPart(e) : nullptr)
            partOfGroup[part->group.ownGroupNumber] = part->partId;
    }
    std::map<int32_t, std::string> texts;
    for (int32_t i = 1; i <= count; ++i) {
        const auto* e = static_cast<const GraphElement*>(getRecord(d->elements, i));
        if (!e || isRecordDeleted(e) || e->type != elementtype::text || (e->flags & elementflag::hidden)) continue;
        const auto owner = partOfGroup.find(e->groupNumber);
        if (owner == partOfGroup.end() || owner->second < partid::firstPlace || owner->second > partid::firstPlace + 31)
            continue;
        const auto* t = reinterpret_cast<const TextElement*>(e);
        texts[owner->second - partid::firstPlace + 1] +=
            std::string(t->editor.text ? t->editor.text : "", static_cast<size_t>(t->editor.length));
    }
    return texts;
}

// A pie of four columns given the kind "Lines": the legend names the curves
// by their columns. The lines took the pie's sectors' names, those of the
// rows.
TEST_F(KindEntries, APieGivenTheLinesKindNamesTheCurvesByTheirColumns) {
    const auto entries = chartKindEntries();
    auto entryOf = [&](int16_t list, int16_t item) {
        return std::find_if(entries.begin(), entries.end(),
                            [&](const ChartKindEntry& k) { return k.list == list && k.item == item; });
    };
    const auto lines = entryOf(kindlist::linePanel, 3);
    const auto pie = entryOf(kindlist::piePanel, 3);
    ASSERT_NE(lines, entries.end());
    ASSERT_NE(pie, entries.end());
    DataShape named{"NAMEDROWS.QTF", {1, 1, 1, 1}};
    for (int32_t line = 1; line <= named.rows; ++line) named.rowNames.push_back("Messung " + std::to_string(line));
    const Made made = make(*pie, named, [&](QplWindow* frame) {
        GraphDocument* d = graphDocumentOf(frame);
        auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
        ASSERT_EQ(chart->kind, 3);
        ASSERT_NO_FATAL_FAILURE(giveKind(frame, *lines));
        ASSERT_EQ(chart->kind, 1);
        EXPECT_EQ(chart->stateFlags & chartstate::error, 0u);
        const std::map<int32_t, std::string> texts = legendTextsOf(d);
        EXPECT_EQ(texts.size(), 4u) << "an entry for each column";
        for (const auto& [curve, text] : texts) EXPECT_EQ(text, "S" + std::to_string(curve)) << "curve " << curve;
    });
    ASSERT_TRUE(made.chart) << "no chart came";
}

} // namespace

} // namespace kindentries_test

namespace kindentries_test {

namespace {

// Tables whose roles no chart of a value matrix can take: two Y columns
// and a deviation without a Z column (a newcomer's first try), two X
// columns, a Z column without an X column, two X columns over three Y
// columns. Column titles of other scripts: the refusal names the file.
const DataShape kRefusedShapes[] = {
    {"OHNE-Z.QTF", {2, 1, 1, 4}, {"Zeit", "Höhe", "Breite", "Δ"}},
    {"ZWEI-X.QTF", {2, 2, 1, 3}},
    {"NUR-YZ.QTF", {1, 3}},
    {"XX-YYY.QTF", {2, 2, 1, 1, 1}},
};

std::string messagesText(const std::vector<std::string>& messages) {
    std::string text;
    for (const std::string& m : messages) text += "[" + m + "] ";
    return text;
}

// The refusal is the one thing the user is told: its message names the
// data set (a 3-D scatter's tells the role its rules miss), then nothing more (the empty matrix's computation was
// reported as "Out of memory!" after it), and no chart is left.
TEST_F(KindEntries, AMatrixChartOfRefusedRolesTellsTheRefusalAloneAndLeavesNoChart) {
    int32_t checked = 0;
    for (const DataShape& shape : kRefusedShapes) {
        for (const ChartKindEntry& e : chartKindEntries()) {
            if (e.drawing != D::matrixChart && e.drawing != D::scatter3D) continue;
            SCOPED_TRACE(std::string(shape.file) + ", list " + std::to_string(e.list) + " item " +
                         std::to_string(e.item));
            const Made made = make(e, shape);
            EXPECT_FALSE(made.chart) << "a chart was left";
            ASSERT_EQ(made.messages.size(), 1u) << messagesText(made.messages);
            char refusal[16];
            std::snprintf(refusal, sizeof refusal, "%x \"", static_cast<unsigned>(ids::analysis::zColumnsDoNotPair));
            // The 3-D scatter refuses by its role rules, with their message.
            if (e.drawing == D::matrixChart)
                EXPECT_TRUE(made.messages.front().starts_with(refusal)) << made.messages.front();
            ++checked;
        }
    }
    EXPECT_EQ(checked, 4 * 16);
}

// A chart given a matrix kind (or the 3-D scatter) its roles do not allow:
// the refusal is told once, and the chart keeps its kind and its drawing.
TEST_F(KindEntries, AMatrixKindRefusedForAChartLeavesItAsItWas) {
    const auto entries = chartKindEntries();
    const auto lines = std::find_if(entries.begin(), entries.end(), [](const ChartKindEntry& k) {
        return k.list == kindlist::linePanel && k.kind == 1 && k.subtype == 1;
    });
    ASSERT_NE(lines, entries.end());
    int32_t checked = 0;
    for (const ChartKindEntry& to : entries) {
        if (to.drawing != D::matrixChart && to.drawing != D::scatter3D) continue;
        SCOPED_TRACE("to list " + std::to_string(to.list) + " item " + std::to_string(to.item));
        const Made made = make(*lines, kPairs, [&](QplWindow* frame) {
            GraphDocument* d = graphDocumentOf(frame);
            const auto* chart = static_cast<const Chart*>(getArrayPtr(&d->charts, 0));
            const Rect box = boxOfParts(d, [](int16_t) { return true; });
            const screenpicture::Picture before = pageOfView(chartscenario::viewPicture(frame));
            clearShownMessages();
            ASSERT_NO_FATAL_FAILURE(giveKind(frame, to));
            std::vector<std::string> told;
            for (const ShownMessage& m : shownMessages()) {
                char id[16];
                std::snprintf(id, sizeof id, "%x", static_cast<unsigned>(m.id));
                told.emplace_back(id);
            }
            char refusal[16];
            std::snprintf(refusal, sizeof refusal, "%x", static_cast<unsigned>(ids::analysis::zColumnsDoNotPair));
            ASSERT_EQ(told.size(), 1u) << messagesText(told);
            if (to.drawing == D::matrixChart) EXPECT_EQ(told.front(), refusal);
            ASSERT_EQ(d->charts.count, 1);
            EXPECT_EQ(chart->kind, 1);
            EXPECT_EQ(chart->subtype, 1);
            EXPECT_EQ(chart->stateFlags & chartstate::error, 0u);
            const Rect after = boxOfParts(d, [](int16_t) { return true; });
            EXPECT_EQ(boxText(after), boxText(box)) << "the drawing";
            const screenpicture::Picture shown = pageOfView(chartscenario::viewPicture(frame));
            EXPECT_EQ(screenpicture::shareOff(shown, before, 0, 0), 0.0) << "the page";
        });
        ASSERT_TRUE(made.chart) << "no line chart came: " << messagesText(made.messages);
        ++checked;
    }
    EXPECT_EQ(checked, 16);
}

} // namespace

} // namespace kindentries_test

namespace kindentries_test {

namespace {

// What an axis draws of its ticks: its major labels by their value, its
// major and minor tick marks and its major grid lines.
struct TicksDrawn {
    std::map<double, int32_t> labels;
    int32_t majorMarks = 0, minorMarks = 0, gridLines = 0;
};
TicksDrawn ticksDrawn(GraphDocument* d, int16_t axis) {
    std::map<int16_t, int16_t> partOfGroup;
    const int32_t count = countRecords(d->elements, 1);
    for (int32_t i = 1; i <= count; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
        if (const ChartPartElement* part = e && !isRecordDeleted(e) ? asChartPart(e) : nullptr)
            partOfGroup[part->group.ownGroupNumber] = part->partId;
    }
    TicksDrawn drawn;
    for (int32_t i = 1; i <= count; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
        if (!e || isRecordDeleted(e) || (e->flags & elementflag::hidden)) continue;
        const auto owner = partOfGroup.find(e->groupNumber);
        if (owner == partOfGroup.end()) continue;
        const int16_t part = owner->second;
        if (part == 30600 + axis && e->type == elementtype::text) {
            const auto* t = reinterpret_cast<const TextElement*>(e);
            const std::string text(t->editor.text ? t->editor.text : "",
                                   static_cast<size_t>(std::max(t->editor.length, 0)));
            ++drawn.labels[std::strtod(text.c_str(), nullptr)];
        } else if (part == 30600 + axis && e->type == elementtype::line) {
            ++drawn.majorMarks;
        } else if (part == 30700 + axis && e->type == elementtype::line) {
            ++drawn.minorMarks;
        } else if (part == 10000 + axis && e->type == elementtype::line) {
            ++drawn.gridLines;
        }
    }
    return drawn;
}
std::string labelsText(const TicksDrawn& t) {
    std::string text;
    for (const auto& [value, n] : t.labels) {
        char label[64];
        std::snprintf(label, sizeof label, "[%g]x%d ", value, n);
        text += label;
    }
    return text;
}

// The axis dialog's "Ticks on the near side" and "Ticks on the far side"
// switch the tick mark and the label at the axis's origin and at its far
// end; the grid line there, the minor ticks and every other tick stay. So
// on a flat chart and on the charts in depth, where a value axis is drawn
// with its labels at the front and with its tick marks alone on its wall
// (both lose the tick of the end), on the default A5 page: an X axis of
// "Zeit s" from 0 to 8 and a Y axis from 0 to 40, each with ticks at both
// ends.
TEST_F(KindEntries, TheTickSwitchesOfTheEndsTakeTheTickAndLabelThereAlone) {
    struct Case {
        int16_t list, item;
        bool categories; // the X axis names classes: only the Y axis is checked
    };
    const Case cases[] = {
        {kindlist::linePanel, 3, false},   // lines
        {kindlist::ribbonPanel, 3, false}, // ribbons in depth
        {kindlist::line3DPanel, 3, false}, // 3-D lines
        {kindlist::barPanel, 18, true},    // 3-D bars
    };
    struct Axis {
        int16_t index; // of Chart::axes
        double minimum, maximum, step;
    };
    const Axis axes[] = {{0, 0, 8, 2}, {3, 0, 40, 10}};
    const auto entries = chartKindEntries();
    for (const Case& c : cases) {
        const auto e = std::find_if(entries.begin(), entries.end(),
                                    [&](const ChartKindEntry& k) { return k.list == c.list && k.item == c.item; });
        ASSERT_NE(e, entries.end());
        SCOPED_TRACE("list " + std::to_string(c.list) + " item " + std::to_string(c.item));
        const Made made = make(*e, kBoxClasses, [&](QplWindow* frame) {
            GraphDocument* d = graphDocumentOf(frame);
            auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
            for (const Axis& a : axes) {
                if (c.categories && a.index == 0) continue;
                ChartAxis& axis = chart->axes[a.index];
                axis.minimum = a.minimum;
                axis.maximum = a.maximum;
                axis.majorStep = a.step;
                axis.flags &= ~axisopt::automaticStep;
            }
            const auto drawWith = [&](uint32_t bits) {
                for (const Axis& a : axes) {
                    ChartAxis& axis = chart->axes[a.index];
                    axis.flags = (axis.flags & ~(axisopt::nearSideOff | axisopt::farSideOff)) | bits;
                }
                updateCharts(frame, chart, nullptr, nullptr, kRecomputeKeepingParameters);
                win::test::processPending();
                EXPECT_EQ(chart->stateFlags & chartstate::error, 0u);
            };
            drawWith(0);
            std::map<int16_t, TicksDrawn> all;
            for (const Axis& a : axes) all[a.index] = ticksDrawn(d, static_cast<int16_t>(a.index + 1));
            struct Switch {
                uint32_t bits;
                bool first, last; // the end whose tick goes
            };
            for (const Switch sw : {Switch{axisopt::nearSideOff, true, false}, Switch{axisopt::farSideOff, false, true},
                                    Switch{axisopt::nearSideOff | axisopt::farSideOff, true, true}}) {
                SCOPED_TRACE("switched off: " + std::to_string(sw.bits));
                drawWith(sw.bits);
                for (const Axis& a : axes) {
                    if (c.categories && a.index == 0) continue;
                    SCOPED_TRACE("axis " + std::to_string(a.index + 1));
                    const TicksDrawn& before = all[a.index];
                    const TicksDrawn now = ticksDrawn(d, static_cast<int16_t>(a.index + 1));
                    ASSERT_GT(before.labels.count(a.minimum), 0u) << labelsText(before);
                    ASSERT_GT(before.labels.count(a.maximum), 0u) << labelsText(before);
                    // The tick marks of each label: at the front, and on the
                    // wall in depth.
                    int32_t labels = 0;
                    for (const auto& [value, n] : before.labels) labels += n;
                    ASSERT_GT(labels, 0);
                    ASSERT_EQ(before.majorMarks % labels, 0) << before.majorMarks << " marks, " << labelsText(before);
                    const int32_t marksOfLabel = before.majorMarks / labels;
                    TicksDrawn want = before;
                    int32_t gone = 0;
                    for (const auto& [end, off] : {std::pair{a.minimum, sw.first}, std::pair{a.maximum, sw.last}}) {
                        if (!off) continue;
                        gone += want.labels[end];
                        want.labels.erase(end);
                    }
                    EXPECT_EQ(labelsText(now), labelsText(want));
                    EXPECT_EQ(now.majorMarks, before.majorMarks - gone * marksOfLabel) << "the tick marks of the end";
                    EXPECT_EQ(now.minorMarks, before.minorMarks);
                    EXPECT_EQ(now.gridLines, before.gridLines);
                }
            }
        });
        ASSERT_TRUE(made.chart) << "no chart came";
    }
}

// ---- the lines of the area panel's surfaces ------------------------------

// A time column and three measured quantities, titled as a user titles
// them.
const DataShape kMeasuredSurface{
    "FLAECHE.QTF", {2, 1, 1, 1}, {"Zeit s", "Länge µm", "Δ Höhe", "Kraft N"}, [](int32_t line, int32_t column) {
        return column == 1 ? 0.5 * line : 3 * std::sin(0.6 * line + column) + column;
    }};

// The faces of the surface part that the document's chart draws, and those
// of them drawn with their outline.
std::pair<int32_t, int32_t> outlinedSurfaceFaces(GraphDocument* d) {
    std::map<int16_t, int16_t> partOfGroup;
    const int32_t count = countRecords(d->elements, 1);
    for (int32_t i = 1; i <= count; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
        if (const ChartPartElement* part = e && !isRecordDeleted(e) ? asChartPart(e) : nullptr)
            partOfGroup[part->group.ownGroupNumber] = part->partId;
    }
    int32_t faces = 0, outlined = 0;
    for (int32_t i = 1; i <= count; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
        if (!e || isRecordDeleted(e) || (e->flags & elementflag::hidden) || e->type != elementtype::openPolyline)
            continue;
        const auto owner = partOfGroup.find(e->groupNumber);
        if (owner == partOfGroup.end() || (owner->second != 19997 && owner->second != 19998)) continue;
        ++faces;
        if (linebits::lineMode(reinterpret_cast<const OpenPolylineElement*>(e)->line.packed) != 0) ++outlined;
    }
    return {faces, outlined};
}

// "Areas with lines" and "Areas, side walls, lines" draw every cell of the
// surface with its outline; "Areas" and "Areas with side walls" fill the
// cells without one (all four drew the outlines alike), on the default A5
// page. A chart given another of the four in the panel takes its lines,
// and one confirmed without a change keeps what it shows.
TEST_F(KindEntries, TheAreasWithLinesAloneOutlineTheirCells) {
    std::map<int16_t, const ChartKindEntry*> bySubtype;
    for (const ChartKindEntry& e : chartKindEntries())
        if (e.list == kindlist::areaPanel && e.subtype <= 4) bySubtype[e.subtype] = &e;
    ASSERT_EQ(bySubtype.size(), 4u);
    const auto expectLines = [](GraphDocument* d, bool lines, const std::string& what) {
        const auto [faces, outlined] = outlinedSurfaceFaces(d);
        EXPECT_GT(faces, 0) << what;
        EXPECT_EQ(outlined, lines ? faces : 0) << what << ": " << faces << " faces";
    };
    for (const auto& [s, entry] : bySubtype) {
        const int16_t subtype = s;
        const ChartKindEntry* e = entry;
        SCOPED_TRACE("subtype " + std::to_string(subtype));
        const bool lines = subtype == 2 || subtype == 4;
        const Made made = make(*e, kMeasuredSurface, [&](QplWindow* frame) {
            GraphDocument* d = graphDocumentOf(frame);
            expectLines(d, lines, "new");
            // The sibling with (or without) lines, then back again.
            const int16_t other = static_cast<int16_t>(lines ? subtype - 1 : subtype + 1);
            giveKind(frame, *bySubtype.at(other));
            expectLines(d, !lines, "given subtype " + std::to_string(other));
            giveKind(frame, *e);
            expectLines(d, lines, "given its own subtype back");
            giveKind(frame, *e);
            expectLines(d, lines, "confirmed without a change");
        });
        ASSERT_TRUE(made.chart) << "no chart came";
        EXPECT_FALSE(made.failed);
        EXPECT_TRUE(made.messages.empty()) << messagesText(made.messages);
        expectWholeOnPage(*e, made, kPaperA5);
    }
}

// ---- what the bars in pairs and the 3-D scatter say of a table -----------

// "Bars with deviation" (and its 3-D form) draws each bar between the
// values of two Y columns side by side. Given a value column and its
// deviation column the refusal says what the kind takes instead (it said
// that the chart cannot show deviations, or counted the Y columns in
// pairs); given the two ends as Y columns the chart is drawn.
TEST_F(KindEntries, TheBarsWithDeviationSayTheyTakeTheEndsAsYColumns) {
    const char* need = getResString(ids::analysis::yPairsNotDeviations);
    ASSERT_NE(need, nullptr);
    const DataShape withDeviation[] = {
        {"ABWEICH1.QTF", {2, 1, 4}, {"Zeit s", "Länge µm", "Δ Höhe"}},
        {"ABWEICH2.QTF", {2, 1, 1, 4}, {"Zeit s", "Länge µm", "Kraft N", "Δ Höhe"}},
    };
    const DataShape ends{"ENDEN.QTF", {2, 1, 1}, {"Zeit s", "Länge µm", "Δ Höhe"}};
    int32_t checked = 0;
    for (const ChartKindEntry& e : chartKindEntries()) {
        if (e.list != kindlist::barPanel || (e.subtype != 11 && e.subtype != 12)) continue;
        SCOPED_TRACE("subtype " + std::to_string(e.subtype));
        for (const DataShape& shape : withDeviation) {
            SCOPED_TRACE(shape.file);
            const Made made = make(e, shape);
            EXPECT_FALSE(made.chart) << "a chart was left";
            ASSERT_EQ(made.messages.size(), 1u) << messagesText(made.messages);
            char refusal[16];
            std::snprintf(refusal, sizeof refusal, "%x \"", static_cast<unsigned>(ids::analysis::roleNotAllowed));
            EXPECT_TRUE(made.messages.front().starts_with(refusal)) << made.messages.front();
            EXPECT_THAT(made.messages.front(),
                        ::testing::EndsWith("\"deviation on the left axis\" \"" + std::string(need) + "\""));
        }
        const Made drawn = make(e, ends);
        EXPECT_TRUE(drawn.chart);
        EXPECT_FALSE(drawn.failed);
        EXPECT_TRUE(drawn.messages.empty()) << messagesText(drawn.messages);
        EXPECT_GT(drawn.curvesDrawn, 0);
        ++checked;
    }
    EXPECT_EQ(checked, 2);
}

// The 3-D scatter kinds of the 3-D line panel on a table of an X column,
// two Y columns and one Z column: the refusal names the Z columns the two
// Y columns need (it said "at least 1" while one was there); with a Z
// column for each Y column and an X column for each (and a deviation
// column for each where the kind draws error bars), the chart is drawn.
TEST_F(KindEntries, TheScatterKindsCountTheZColumnsTheirYColumnsNeed) {
    const DataShape shortOfZ{"KURZ-Z.QTF", {2, 1, 1, 3}, {"Zeit s", "Länge µm", "Δ Höhe", "Tiefe mm"}};
    const DataShape paired{
        "PAARE-Z.QTF", {2, 1, 3, 2, 1, 3}, {"Zeit s", "Länge µm", "Tiefe mm", "Zeit 2 s", "Δ Höhe", "Tiefe 2 mm"}};
    // The kinds with error bars take a deviation column for each Y column.
    const DataShape pairedWithErrors{
        "FEHLER-Z.QTF",
        {2, 1, 3, 4, 2, 1, 3, 4},
        {"Zeit s", "Länge µm", "Tiefe mm", "± µm", "Zeit 2 s", "Δ Höhe", "Tiefe 2 mm", "± Δ"}};
    int32_t checked = 0;
    for (const ChartKindEntry& e : chartKindEntries()) {
        if (e.list != kindlist::line3DPanel || e.drawing != D::scatter3D) continue;
        SCOPED_TRACE("item " + std::to_string(e.item));
        const Made refused = make(e, shortOfZ);
        EXPECT_FALSE(refused.chart) << "a chart was left";
        ASSERT_EQ(refused.messages.size(), 1u) << messagesText(refused.messages);
        char id[16];
        std::snprintf(id, sizeof id, "%x \"", static_cast<unsigned>(ids::analysis::zColumnsDoNotPair));
        EXPECT_TRUE(refused.messages.front().starts_with(id)) << refused.messages.front();
        EXPECT_THAT(refused.messages.front(), ::testing::EndsWith("\" \"2\"")) << "two Y columns, two Z columns";
        const Made drawn = make(e, e.subtype >= 7 ? pairedWithErrors : paired);
        EXPECT_TRUE(drawn.chart);
        EXPECT_FALSE(drawn.failed);
        EXPECT_TRUE(drawn.messages.empty()) << messagesText(drawn.messages);
        ++checked;
    }
    EXPECT_EQ(checked, 4);
}

} // namespace

} // namespace kindentries_test

// A line chart of 100,000 points on a page of 10,000 other elements in the
// started program (headless): the table window's line chart command makes
// the chart in a new graph window, then the page is covered with rectangles
// that follow the chart in the element list, so that its new elements go in
// before all of them. One recalculation of the chart, with the repaint of the whole
// view, is what the test and the benchmark time; each checks its answer.
#pragma once
#include <cstdint>
#include <string>

#include "chart/model/chart.h"
#include "chart/model/chartcomputeops.h"
#include "chart/model/chartpartids.h"
#include "chart/model/chartrecalc.h"
#include "chart/model/kindsetup.h"
#include "framework/base/dynarray.h"
#include "framework/windows/canvas.h"
#include "framework/windows/crossthread.h"
#include "framework/windows/window.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/element.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elements/openpolyline.h"
#include "graph/model/elements/rectelement.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphprefs.h"
#include "graph/model/recordlist.h"
#include "platform/win/test.h"
#include "shell/programsettings.h"
#include "table/columnroles.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/window/tablemenus.h"
#include "table/window/tableopen.h"
#include "table/window/tableview.h"

namespace crowdedchart {

constexpr int32_t kPoints = 100000;
constexpr int32_t kColumns = 100, kRows = 100;
constexpr int32_t kRectangles = kColumns * kRows;
constexpr int16_t kLineChartCommand = 139;

inline int16_t confirmPanel(KindPanelRequest*) { return 1; }
constexpr KindPanelOps kConfirmingPanel{.runKindPanel = confirmPanel};

struct CrowdedPage {
    QplWindow* table = nullptr;
    QplWindow* frame = nullptr;
    GraphDocument* d = nullptr;
    Chart* chart = nullptr;
};

// The page, in the program started by the caller; false when a step failed.
inline bool makeCrowdedPage(CrowdedPage* page) {
    programSettings.fileNameText = programSettings.dateText = programSettings.timeText = 0;
    graphPreferences().preferenceFlags |= kHintsShown;
    setKindPanelOps(&kConfirmingPanel);
    page->table = openTableWindow("", nullptr, 0, 0);
    TableDocument* doc = page->table ? tableDocumentOf(page->table) : nullptr;
    if (!doc) return false;
    setCellText(doc, 0, 1, "x", 0);
    setCellText(doc, 0, 2, "y", 0);
    for (int32_t line = 1; line <= kPoints; ++line) {
        const std::string x = std::to_string(line);
        const std::string y = std::to_string((line * 7919) % 1000);
        putCellText(doc, line, 1, x.c_str(), static_cast<int32_t>(x.size()));
        putCellText(doc, line, 2, y.c_str(), static_cast<int32_t>(y.size()));
    }
    setColumnRole(doc, 1, 2, 0); // X
    setColumnRole(doc, 2, 1, 0); // Y
    selectCells(page->table, 1, 1, kPoints, 2, 0, 0);
    tableWindowCommand(page->table, kLineChartCommand, 0);
    win::test::processPending();
    setKindPanelOps(nullptr);
    for (int16_t i = 0; QplWindow* w = getWindowAt(i); ++i)
        if (w->type == qpltype::document && w->kindCode == kGraphWindowKind) page->frame = w;
    page->d = page->frame ? graphDocumentOf(page->frame) : nullptr;
    if (!page->d || page->d->charts.count != 1) return false;
    page->chart = static_cast<Chart*>(getArrayPtr(&page->d->charts, 0));
    // The rectangles cover the page, drawn over the chart.
    GraphDocument* d = page->d;
    ElementLineAttr line{};
    line.packed = linebits::pack(0, 0, 1, 1);
    ElementFillAttr fill{};
    fill.kind = 1;
    fill.colour = {200, 220, 255, 0};
    const int32_t w = d->pageWidth / kColumns, h = d->pageHeight / kRows;
    for (int32_t r = 0; r < kRows; ++r)
        for (int32_t c = 0; c < kColumns; ++c) {
            const int32_t x = d->pageX + c * w, y = d->pageY + r * h;
            const RectParams p{x, y, x + w, y + h, &line, &fill, nullptr};
            if (!createElement(elementtype::rectangle, d, &p)) return false;
        }
    win::test::processPending();
    return true;
}

// Recomputes the chart into the page and repaints the whole view.
inline void recomputeAndRepaint(CrowdedPage* page) {
    updateCharts(page->frame, page->chart, nullptr, nullptr, 1);
    invalidateWindow(page->d->viewWindow, nullptr);
    win::test::processPending();
}

// What is wrong with the page after a recalculation, or "": every rectangle
// is there, and the chart's curve is drawn as open polylines that hold each
// of the chart's points once (each piece after the first begins with the
// last point of the piece before).
inline std::string whatIsWrong(CrowdedPage* page) {
    GraphDocument* d = page->d;
    const int32_t n = countRecords(d->elements, 0);
    int32_t rectangles = 0;
    for (int32_t i = 1; i <= n; ++i) {
        const auto* e = static_cast<const GraphElement*>(getRecord(d->elements, i));
        if (e && !isRecordDeleted(e) && e->type == elementtype::rectangle && e->groupNumber == 0) ++rectangles;
    }
    if (rectangles != kRectangles) return "rectangles: " + std::to_string(rectangles);
    GraphElement* curve = findChartPartElement(d, page->chart, partid::firstCurve);
    if (!curve) return "the curve's part is missing";
    const int16_t group = reinterpret_cast<const GroupElement*>(curve)->ownGroupNumber;
    int64_t points = 0;
    int32_t pieces = 0;
    for (int32_t i = 1; i <= n; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
        if (!e || isRecordDeleted(e) || e->groupNumber != group || e->type != elementtype::openPolyline) continue;
        points += reinterpret_cast<OpenPolylineElement*>(e)->pointCount;
        ++pieces;
    }
    if (pieces == 0 || points - (pieces - 1) != kPoints)
        return "the curve holds " + std::to_string(points) + " points in " + std::to_string(pieces) + " pieces";
    return "";
}

// Closes the windows without the questions about changes; the chart goes
// with its document's chart list first.
inline void closeCrowdedPage(CrowdedPage* page) {
    if (page->d) {
        page->d->modified = 0;
        while (page->d->charts.count > 0) {
            auto* chart = static_cast<Chart*>(getArrayPtr(&page->d->charts, page->d->charts.count - 1));
            deleteArrayItem(&page->d->charts, page->d->charts.count - 1);
            freeChartParts(nullptr, chart, chartparts::unplaced);
        }
        destroyWindow(page->frame);
    }
    if (page->table) {
        if (TableDocument* t = tableDocumentOf(page->table))
            t->flags = static_cast<uint8_t>(t->flags & ~tableflag::modified);
        destroyWindow(page->table);
    }
    win::test::processPending();
    *page = CrowdedPage{};
}

} // namespace crowdedchart

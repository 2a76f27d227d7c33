// A shown graph window whose document holds charts and their chart-part
// elements, with the program's chart operations installed: charts made by
// initChart, parts made through the chart-part class around rectangles.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "chart/model/chart.h"
#include "chart/model/chartdefaults.h"
#include "chart/model/chartkey.h"
#include "chart/model/chartrecalc.h"
#include "framework/base/memory.h"
#include "graph/model/elements/chartpartelement.h"
#include "tests/graph/editor/editing_fixture.h"

class ChartPartsTest : public EditingTest {
protected:
    void TearDown() override {
        releaseCharts();
        EditingTest::TearDown();
        // The other tests of the program keep the library open and record
        // their messages.
        openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB");
        installMessageRecorder();
    }
    // A default chart in the document's chart list, with its key.
    Chart* addChart() {
        auto* chart = static_cast<Chart*>(allocMem(sizeof(Chart)));
        initChart(chart);
        chartKey(chart);
        chart->owner = v;
        appendArrayItem(&d->charts, &chart);
        return chart;
    }
    // A part of the chart around a filled rectangle in the box (its member);
    // top level.
    GraphElement* addPart(const Chart* chart, int16_t partId, Rect box, int16_t partKind = 0, int32_t partFlags = 0,
                          const char* name = nullptr) {
        GraphElement* member = &addRect(box.x, box.y, box.x + box.w - 1, box.y + box.h - 1, true)->header;
        return wrapInPart(chart, partId, {member}, partKind, partFlags, name);
    }
    // A part of the chart holding the elements (which may be parts).
    GraphElement* wrapInPart(const Chart* chart, int16_t partId, std::initializer_list<GraphElement*> members,
                             int16_t partKind = 0, int32_t partFlags = 0, const char* name = nullptr) {
        std::vector<int32_t> positions;
        for (GraphElement* m : members) positions.push_back(findRecordIndex(d->elements, m));
        const ChartPartParams p{chart->headerValue, partFlags, partId, partKind, -1, name};
        auto* part = asChartPart(createElement(elementtype::chartPart, d, &p));
        if (!part) return nullptr;
        part->group.link = part->group.ownGroupNumber;
        for (int32_t position : positions) at(position)->groupNumber = part->group.ownGroupNumber;
        computeElementBounds(d, &part->group.header);
        return &part->group.header;
    }
    Chart* chartAt(int32_t i) { return static_cast<Chart*>(getArrayPtr(&d->charts, i)); }
    // Frees the document's charts (the window's service would).
    void releaseCharts() {
        if (!d) return;
        for (int32_t i = 0; i < d->charts.count; ++i) freeChartParts(nullptr, chartAt(i), chartparts::unplaced);
        d->charts.count = 0;
    }
};

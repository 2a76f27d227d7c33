// A graph window that keeps undo, with a line chart of two curves and four
// rows of data in its document, computed by a recorder of the computation
// (which counts the charts it computes); and the chart as writeChart writes
// it, to compare states byte for byte.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "chart/model/chart.h"
#include "chart/model/chartcomputeops.h"
#include "chart/model/chartcopy.h"
#include "chart/model/chartdialogops.h"
#include "chart/model/chartrecalc.h"
#include "chart/model/diagramchange.h"
#include "chart/model/kindsetup.h"
#include "framework/base/dynarray.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"
#include "framework/windows/undolist.h"
#include "graph/editor/toolselect.h"
#include "tests/chart/model/chartfixture.h"
#include "tests/chart/model/recordio.h"
#include "tests/graph/editor/graphwindow_fixture.h"

inline int chartUndoComputed = 0;
inline int16_t countComputation(QplWindow*, Chart*, ColumnTypeCounts*) {
    ++chartUndoComputed;
    return 1;
}
inline GraphDocument* documentOfGraphWindow(const QplWindow* window) { return graphDocumentOf(window); }
inline constexpr ChartComputeOps kCountingCompute{.makeDiagram = countComputation, .documentOf = documentOfGraphWindow};

inline int16_t confirmKindPanel(KindPanelRequest*) { return 1; }
inline constexpr KindPanelOps kConfirmingKindPanel{.runKindPanel = confirmKindPanel};

inline void computeAsShown(QplWindow* frame, Chart* chart) {
    chart->previousKindFlags = chart->kindFlags;
    chart->previousSubtype = chart->subtype;
    updateCharts(frame, chart, nullptr, nullptr, 1);
}

class ChartUndoTest : public GraphWindowTest {
public:
    // For the change cases of a table, which run outside the fixture.
    Chart* chart_() const { return chart; }
    QplWindow* frame_() const { return frame; }
    GraphDocument* document_() const { return d; }
    const DynArray* chartList_() const { return &list; }
    // A text the dialog puts into the chart (made before any allocation of
    // a test is made to fail); the change takes it and leaves what it
    // replaced, which the fixture frees.
    char*& preparedText_() { return preparedText; }

protected:
    void SetUp() override {
        GraphWindowTest::SetUp();
        frame = openNew();
        ASSERT_NE(frame, nullptr);
        d = graphDocumentOf(frame);
        d->undoEnabled = 1;
        setChartComputeOps(&kCountingCompute);
        setKindPanelOps(&kConfirmingKindPanel);
        immediateRecalculation = 0;
        chart = makeChart();
        appendArrayItem(&d->charts, &chart);
        initArray(&list, sizeof(Chart*));
        resetChartList();
        // Computed once, as a chart in a window is.
        updateCharts(frame, chart, nullptr, nullptr, 1);
        chartUndoComputed = 0;
        clearShownMessages();
    }
    void TearDown() override {
        freeMem(preparedText);
        freeArray(&list);
        clearUndoList(frame);
        for (int32_t i = 0; i < d->charts.count; ++i)
            if (getArrayPtr(&d->charts, i) == chart) deleteArrayItem(&d->charts, i);
        destroyChart(chart);
        immediateRecalculation = 0;
        setChartComputeOps(nullptr);
        setKindPanelOps(nullptr);
        setChartDialogOps(nullptr);
        setDiagramChangeOps(nullptr);
        GraphWindowTest::TearDown();
    }

    static Chart* makeChart() {
        Chart* c = newDefaultChart();
        c->kind = 1;
        c->subtype = 1;
        c->curveCount = 2;
        for (int n = 1; n <= 2; ++n) {
            c->slots[n].xColumn = 1;
            c->slots[n].yColumn = n + 1;
            cloneString(&c->slots[n].legendText, n == 1 ? "first" : "second", nullptr);
        }
        ChartDataStore& store = c->dataStore;
        store.rows = 4;
        store.columns = 3;
        store.cells = static_cast<double**>(allocMatrix(5, 4, sizeof(double)));
        store.cells[0][1] = 2;
        store.cells[0][2] = store.cells[0][3] = 1;
        for (int r = 1; r <= 4; ++r)
            for (int col = 1; col <= 3; ++col) store.cells[r][col] = r * 10.0 + col;
        return c;
    }

    // A fresh chart in place of the one there is, computed, no undo steps.
    void restart() {
        clearUndoList(frame);
        for (int32_t i = 0; i < d->charts.count; ++i)
            if (getArrayPtr(&d->charts, i) == chart) deleteArrayItem(&d->charts, i);
        destroyChart(chart);
        chart = makeChart();
        appendArrayItem(&d->charts, &chart);
        resetChartList();
        updateCharts(frame, chart, nullptr, nullptr, 1);
    }
    void resetChartList() {
        freeArray(&list);
        appendArrayItem(&list, &chart);
    }
    bool prepareText() {
        freeMem(preparedText);
        preparedText = nullptr;
        return cloneString(&preparedText, "edited", nullptr) != 0;
    }

    Bytes bytes() const { return writeChartBytes(chart); }
    // The chart as its window shows it: computed with what the test set.
    // Undo and redo compute the chart they give back, so the states they
    // are compared with must be computed ones. The families and flags a
    // test sets stand for the chart's kind: taken as the kind it was
    // computed as, so that the computation keeps them.
    void compute() { computeAsShown(frame, chart); }
    int32_t undoEntries() const { return frame->undoList.count; }
    int32_t undoBytes() const { return frame->undoBytes; }
    StringId frontText() const {
        const UndoEntry* e = peekUndoEntry(frame);
        return e ? e->textId : 0;
    }

    QplWindow* frame = nullptr;
    GraphDocument* d = nullptr;
    Chart* chart = nullptr;
    DynArray list{}; // the chart, as a diagram change takes its charts
    char* preparedText = nullptr;
};

// A chart of chartdump's routine fixtures (tests/fixtures/chart/routines),
// computed as the recalculation computes it, with a first title, and shown
// by a graph window: the chart output of a real computation.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "analysis/chart/curveanalysis.h"
#include "chart/layout/columncheck.h"
#include "chart/layout/columncounts.h"
#include "chart/layout/makediagram.h"
#include "chart/model/chart.h"
#include "chart/model/chartcopy.h"
#include "chart/render/curverendering.h"
#include "tests/support/messagebox_double.h"
#include "tools/dump/chartroutine.h"

// Reads a routine fixture in the constructor, runs the column check and the diagram computation on
// its chart, and holds the setup until the destructor frees it. A failed step throws nothing and
// leaves computed() false, so ask that before relying on the layout.
struct QplWindow;

class ComputedChart {
public:
    ComputedChart(const std::string& name, QplWindow* frame, const char* title = "Emitted") {
        std::string error;
        setup_ = readRoutineFixture((std::string(QAVO_FIXTURES) + "/chart/routines/" + name + ".txt").c_str(), &error);
        installMessageRecorder();
        EXPECT_NE(setup_, nullptr) << error;
        if (!setup_) return;
        installCurveRenderers();
        analysis::installCurveAnalysis();
        Chart* c = chart();
        EXPECT_EQ(cloneString(&c->titles[0].text, title, nullptr), 1);
        ColumnTypeCounts counts{};
        // The check comes first because makeDiagram takes the same counts record; when the check
        // fails, the diagram is not attempted.
        computed_ = checkChartColumns(c, &counts, 0) && makeDiagram(nullptr, c, &counts) == 1;
        endRoutineMeasuring(setup_);
        c->owner = frame;
    }
    ~ComputedChart() {
        freeRoutineSetup(setup_);
        installMessageRecorder();
    }
    // A copy would free the same setup a second time in its destructor.
    ComputedChart(const ComputedChart&) = delete;
    ComputedChart& operator=(const ComputedChart&) = delete;
    Chart* chart() const { return getSetupChart(setup_); }
    bool computed() const { return computed_; }

private:
    RoutineSetup* setup_ = nullptr;
    bool computed_ = false;
};

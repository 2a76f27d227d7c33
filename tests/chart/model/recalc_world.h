// The world the recalculation job tests run in. Two worlds implement it and
// the tests run in both: recalc_world.cpp, a graph document whose chart-part
// elements, element builder and computation are stood in by a recorder of
// ChartComputeOps, and tests/chart/3d/real_recalc_world.cpp, a graph window
// with the program's computation, emission and chart-part elements, where a
// script injects its outcome around the real calls.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "framework/base/rect.h"
#include "graph/model/graphdocument.h"

// In the program's world the suites take names of their own, so that both
// runs are told apart.
#if defined(QAVO_REAL_RECALC_WORLD)
#define RecalcJob RealWorldRecalcJob
#define ChangeKind RealWorldChangeKind
#define ChangeKindWithoutDialogs RealWorldChangeKindWithoutDialogs
#define FreeChartParts RealWorldFreeChartParts
#endif

struct Chart;
struct QplWindow;

// What the stand-in computation does with one chart.
struct ChartScript {
    bool columnsFail = false;   // the column check refuses the chart
    bool diagramFails = false;  // makeDiagram answers 0
    bool buildFails = false;    // its output is refused by the document
    uint32_t errorBits = 0;     // stateFlags bits the computation sets
    int16_t layoutWord = 0;     // layoutWord bits the computation sets
    Rect newBounds{0, 0, 0, 0}; // bounds of the part elements it makes
};

class RecalcWorld {
public:
    RecalcWorld();
    ~RecalcWorld();
    RecalcWorld(const RecalcWorld&) = delete;
    RecalcWorld& operator=(const RecalcWorld&) = delete;

    QplWindow* window() const;
    GraphDocument* document() { return document_; }
    // The recorder computes any kind it is given and places parts where a
    // test says; the program's world computes its routine line chart and
    // leaves the list order to the emission.
    bool isRecorder() const;

    // A fresh chart of a kind with a data store, in no document (as chart
    // creation hands it to the recalculation).
    Chart* newChart(int16_t kind, int16_t subtype, const std::string& name);
    // Places the chart in the document as computed before, with part
    // elements covering `bounds` (the recorder's; the real world's elements
    // cover what the computation gives, boundsOf tells).
    void placeChart(Chart* chart, const Rect& bounds);
    // Puts the chart in the document's chart list as read from a file:
    // never computed, no part elements.
    void addReadChart(Chart* chart);
    void script(Chart* chart, const ChartScript& script);

    // Whether the chart has part elements now, and their bounds (empty
    // without elements).
    bool hasElements(const Chart* chart) const;
    Rect boundsOf(const Chart* chart) const;
    // The names of the charts computed (makeDiagram) in order.
    std::vector<std::string> computed() const { return computed_; }
    // The areas repainted.
    std::vector<Rect> repainted() const { return repainted_; }
    // The element-list position and group the elements were built at.
    struct Built {
        std::string name;
        int32_t position;
        int16_t group;
    };
    std::vector<Built> built() const { return built_; }
    // Sets the list position and enclosing group of a placed chart's parts
    // (the real world puts other elements before them and a group around
    // them; its group number is the registry's), and where they are now.
    void setPartPosition(Chart* chart, int32_t position, int16_t group);
    struct Place {
        int32_t position;
        int16_t group;
    };
    Place placeOf(const Chart* chart) const;
    // Forgets a chart the recalculation released (it must not be touched).
    void forget(Chart* chart);
    // The recorder's own bookkeeping, for its ops.
    struct Entry {
        Chart* chart;
        std::string name;
        ChartScript script;
        bool hasElements = false;
        Rect bounds{0, 0, 0, 0};
        int32_t position = 0;
        int16_t group = 0;
        bool alive = true;
    };
    Entry* entryOf(const Chart* chart);
    std::vector<std::string> computed_;
    std::vector<Rect> repainted_;
    std::vector<Built> built_;
    // A callback run inside the stand-in makeDiagram (null: none).
    void (*duringComputation)(RecalcWorld* world, Chart* chart) = nullptr;

private:
    GraphDocument ownDocument_{};
    GraphDocument* document_ = &ownDocument_;
    std::vector<Entry> entries_;
    struct Host;
    Host* host_ = nullptr; // the real world's windows; null in the recorder
};

// Whether the record's memory was released (freed blocks stay poisoned in
// the sanitizer's quarantine); false without the address sanitizer.
bool isReleased(const void* block);
// True when the test build can tell released blocks.
bool canTellReleased();

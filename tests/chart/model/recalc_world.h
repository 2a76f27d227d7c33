// The world the recalculation job tests run in: a graph document whose
// chart-part elements, element builder and computation are stood in by a
// recorder of ChartComputeOps. The tests use only this interface, so that a
// variant with the real computation, emission and chart-part elements can
// take this file's place and run the same tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "framework/base/rect.h"
#include "graph/model/graphdocument.h"

struct Chart;
struct QplWindow;

// What the stand-in computation does with one chart.
struct ChartScript {
    bool columnsFail = false;   // the column check refuses the chart
    bool diagramFails = false;  // makeDiagram answers 0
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
    GraphDocument* document() { return &document_; }

    // A fresh chart of a kind with a data store of rows x columns, in no
    // document (as chart creation hands it to the recalculation).
    Chart* newChart(int16_t kind, int16_t subtype, const std::string& name);
    // Places the chart in the document as computed before, with part
    // elements covering `bounds`.
    void placeChart(Chart* chart, const Rect& bounds);
    // Puts the chart in the document's chart list as read from a file:
    // never computed, no part elements.
    void addReadChart(Chart* chart);
    void script(Chart* chart, const ChartScript& script);

    // Whether the chart has part elements now, and their bounds.
    bool hasElements(const Chart* chart) const;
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
    // Sets the list position and enclosing group of a placed chart's parts.
    void setPartPosition(Chart* chart, int32_t position, int16_t group);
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
    GraphDocument document_{};
    std::vector<Entry> entries_;
};

// Whether the record's memory was released (freed blocks stay poisoned in
// the sanitizer's quarantine); false without the address sanitizer.
bool isReleased(const void* block);
// True when the test build can tell released blocks.
bool canTellReleased();

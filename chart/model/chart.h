// The chart record: everything the program knows about one chart of a graph
// document. Allocated whole (zero-filled, then initChart), owned by the graph
// document's chart list, copied, released and exchanged by chartcopy.h.
//
// Ownership: the chart owns every block reached through its owned fields:
// texts (tableName, statisticsText, chartName, the titles, the texts of every
// NumberLabelFormat, AxisMark, axis and curve), placeOffsets, places, every
// curve's filter and fit, every tick set's values, the data store's arrays and
// matrices, the value matrix and its titles, primitives and the registry, the
// axis work lists and the user symbols. The pointers marked "not owned" are
// never released through the chart.
#pragma once
#include <cstdint>
#include <type_traits>

#include "chart/model/chartaxis.h"
#include "chart/model/chartcurve.h"
#include "chart/model/chartenums.h"
#include "chart/model/chartparts.h"
#include "chart/model/datastore.h"
#include "framework/base/dynarray.h"

struct RecordList;
struct ElementRegistryEntry;
struct ChartPoint;
struct UserSymbol;

// Bits of Chart::stateFlags that several modules share.
namespace chartstate {
constexpr uint32_t wallsAsBoxes = 0x00000002;
constexpr uint32_t stacksOfHundred = 0x00000004;
constexpr uint32_t colourRamps = 0x00000020;
constexpr uint32_t takeTableTitles = 0x00000080;
constexpr uint32_t rescaleX = 0x00000100;
constexpr uint32_t refilledFromTemplate = 0x00000200;
constexpr uint32_t measuring = 0x00000400;
constexpr uint32_t error = 0x00000800;
constexpr uint32_t overflow = 0x00001000;
constexpr uint32_t valueMatrixValid = 0x00002000;
constexpr uint32_t turned = 0x00008000;
constexpr uint32_t againstRowNumbers = 0x00010000;
constexpr uint32_t rescaleY = 0x00080000;
constexpr uint32_t rescaleZ = 0x00100000;
constexpr uint32_t barMean = 0x00400000;
constexpr uint32_t resultsToTable = 0x00800000;
constexpr uint32_t zeroNotInRange = 0x01000000;
constexpr uint32_t namesFromColumns = 0x02000000;
constexpr uint32_t rolesFromAddedFile = 0x04000000;
constexpr uint32_t joinedFurtherAxes = 0x08000000;
constexpr uint32_t barValueLabels = 0x20000000;
constexpr uint32_t axisChains = 0x40000000;
} // namespace chartstate

inline constexpr int16_t kChartRecordVersion = 80;
inline constexpr int kChartSlotCount = 33;        // slot 0 and curves 1 to 32
inline constexpr int kChartCurveObjectCount = 34; // template and slots 0 to 32

struct Chart {
    int16_t version;          // 80 once computed or initialised
    char* tableName;          // owned
    uint16_t creationOptions; // ChartLinkOptions
    int32_t headerValue;
    int16_t groupSwitches;
    void* owner;              // graph window showing the chart (not owned)
    ChartCurve templateCurve; // the template curve ("template" is reserved in C++)
    int32_t curveCount;
    ChartCurve slots[kChartSlotCount];
    void* statisticsWindow; // not owned
    void* resultTable;      // not owned
    char rolePattern[260];
    int32_t originX; // drawing units
    int32_t originY;
    int32_t resultColumn;
    int32_t checkValue;
    uint32_t kindFlags;
    uint32_t previousKindFlags;
    uint32_t stateFlags;
    uint32_t previousStateFlags;
    int16_t renderOption;
    double renderRatio;
    int16_t renderOption2;
    FillStyleEntry plotFill;
    LineStyleEntry plotFrame;
    int16_t plotGroup;
    int16_t plotGroup2;
    FillStyleEntry secondFill;
    LineStyleEntry secondFrame;
    int16_t secondGroup;
    int16_t secondGroup2;
    char* statisticsText;                          // owned
    DynArray curveObjects[kChartCurveObjectCount]; // work, shared by copies
    int16_t kind;                                  // ChartKind
    int16_t subtype;
    int16_t previousSubtype;
    ChartAxis axes[kChartAxisCount];
    TableChartLayout tableLayout;
    ChartDataStore dataStore;
    ValueMatrix valueMatrix;
    double surfaceValues[7];
    int16_t surfaceWords[2];
    int16_t placeCount;
    FixedPlace fixedPlaces[3];
    int32_t (*placeOffsets)[2]; // owned, placeCount pairs
    int16_t layoutMode;
    int16_t previousLayoutMode;
    int16_t sectorOption;
    int16_t sectorOption2;
    ChartValueBox valueBoxes[2];
    ChartPlace* places; // owned, placeCount entries
    ChartTextStyle legendStyle;
    ExtentBox plotExtent; // work
    ExtentBox legendExtent;
    ExtentBox textExtent; // work
    void* layoutCache;    // not owned
    ChartTitle titles[3];
    int32_t currentElement;
    int32_t workWord;
    // emission state (work)
    const void* currentAttributes;    // current attribute record (line)
    const void* currentAttributeData; // current attribute data (fill), or null
    int16_t overrideColour[4];
    int16_t level;
    uint16_t drawFlags;
    const int16_t* markerSymbol;
    int16_t currentElementId;
    int32_t lineSegmentValue;
    RecordList* primitives;         // owned output list, shared by copies
    void* workPointer;              // not owned
    ElementRegistryEntry* registry; // owned, shared by copies
    int16_t registryCapacity;
    ExtentBox depthExtent; // work
    int16_t registryCount;
    int32_t depthWork[3]; // 3-D work values
    ChartView view;
    int32_t margins[6];
    // point buffer of the polyline and polygon builders (work, shared by copies)
    int32_t pointCount;
    int32_t pointCapacity;
    ChartPoint* points;
    void* workPointer2;   // the 3-D scene's work record: plain memory, released by freeChart, not copied
    DynArray userSymbols; // UserSymbol pointers, owned, shared by copies
    uint32_t layoutFlags;
    int32_t bottomXInUse;
    int32_t topXInUse;
    int32_t leftYInUse;
    int32_t rightYInUse;
    int32_t zInUse;
    int32_t z2InUse;
    int32_t layoutCurveCount;
    DynArray wordList; // int16, shared by copies
    int16_t layoutWord;
    char* chartName; // owned
    int32_t legendFlags;
    LineStyleEntry legendFrame;
    FillStyleEntry legendFill;
    int16_t legendOption;
    void* legendWork; // not owned
    ExtentBox outputExtent;
    // Work, not saved: the number of levels the level key of a contour chart
    // saw at this chart's last computation (its legend is laid out again
    // when the number changes).
    int32_t levelKeyCount;
    // Work, not saved: this computation lays the chart out again within the
    // command that computed it before (a new chart fitted onto its page or
    // into its frame), whose reports of what the data lack were shown then:
    // they are not shown again.
    bool quietReports;
    // Work, not saved: a curve of this computation has been reported as
    // having too few points; the message names one column and is shown
    // once, for the first curve found lacking.
    bool fewPointsReported;
};

// Copy, swap and file code treat these records as plain bytes.
static_assert(std::is_trivially_copyable_v<Chart>);
static_assert(std::is_trivially_copyable_v<ChartCurve>);
static_assert(std::is_trivially_copyable_v<ChartAxis>);
static_assert(std::is_standard_layout_v<Chart>);

// The chart's user symbols (graph file chunk 12).
int16_t countUserSymbols(const Chart* chart);
// The i-th user symbol (0-based), or null when i is not below the count.
UserSymbol* getUserSymbol(const Chart* chart, int16_t i);
// Appends the symbol; the chart takes ownership. 0 after the lack-of-memory
// alert when the list cannot grow (the list is then unchanged).
int addUserSymbol(Chart* chart, UserSymbol* symbol);

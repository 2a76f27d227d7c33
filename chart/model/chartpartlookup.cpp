// The installed lookup of chart part elements.
#include "chart/model/chartpartlookup.h"

namespace {

// Global: the lookup of the module that builds the part elements, installed
// once at start-up.
const ChartPartLookupOps* lookupOps = nullptr;

} // namespace

void setChartPartLookupOps(const ChartPartLookupOps* ops) { lookupOps = ops; }

GraphElement* findChartPartElement(GraphDocument* document, Chart* chart, int16_t id) {
    if (!lookupOps || !lookupOps->findChartPartElement || !document || !chart) return nullptr;
    return lookupOps->findChartPartElement(document, chart, id);
}

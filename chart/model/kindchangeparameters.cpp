// The charts just given a kind whose parameters are still to be chosen.
#include "chart/model/kindchangeparameters.h"

#include <algorithm>
#include <vector>

namespace {

// Global: the charts marked by kind changes not yet computed (a command
// gives every chart it takes its kind before any of them is computed).
std::vector<const Chart*> gMarked;

} // namespace

void markKindChangeParameters(const Chart* chart) {
    if (std::find(gMarked.begin(), gMarked.end(), chart) == gMarked.end()) gMarked.push_back(chart);
}

bool takeKindChangeParameters(const Chart* chart) {
    const auto it = std::find(gMarked.begin(), gMarked.end(), chart);
    if (it == gMarked.end()) return false;
    gMarked.erase(it);
    return true;
}

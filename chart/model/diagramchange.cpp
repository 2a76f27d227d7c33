// The change of whole charts, with the defaults used until the undo core
// installs its operations.
#include "chart/model/diagramchange.h"

#include "chart/model/chartrecalc.h"
#include "framework/base/alert.h"
#include "resources/stringids.h"

namespace {

// Global: the undo core's table, installed at start-up (a test's recorder in
// the test programs).
const DiagramChangeOps* installed = nullptr;

} // namespace

void setDiagramChangeOps(const DiagramChangeOps* ops) { installed = ops; }

int16_t beginDiagramChange(QplWindow* window, DiagramChange* change, const DynArray* charts) {
    change->window = window;
    change->undoState = nullptr;
    initArray(&change->charts, sizeof(void*));
    if (installed && installed->begin) return installed->begin(window, change, charts);
    if (!copyArray(&change->charts, charts)) {
        initArray(&change->charts, sizeof(void*));
        alertMessage(ids::graph::outOfMemory);
        return 0;
    }
    return 1;
}

int16_t commitDiagramChange(QplWindow* window, DiagramChange* change, int16_t mode) {
    if (installed && installed->commit) return installed->commit(window, change, mode);
    if (mode == 0 && change->charts.count > 0) updateCharts(window, nullptr, &change->charts, nullptr, 0);
    freeArray(&change->charts);
    return 1;
}

void abandonDiagramChange(QplWindow* window, DiagramChange* change) {
    if (installed && installed->abandon) {
        installed->abandon(window, change);
        return;
    }
    freeArray(&change->charts);
}

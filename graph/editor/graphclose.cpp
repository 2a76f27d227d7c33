// The close question of a graph window: a document with unsaved changes is
// saved, closed without saving or kept, as the user answers.
#include "framework/base/alert.h"
#include "framework/windows/window.h"
#include "graph/editor/graphhandlers.h"
#include "graph/editor/graphsave.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/graphdocument.h"
#include "resources/stringids.h"

namespace {

// The buttons of the question, in their order.
constexpr int16_t kSaveAnswer = 0;
constexpr int16_t kDiscardAnswer = 1;

} // namespace

int16_t closeQuery(QplWindow* view) {
    GraphDocument* d = graphDocumentOf(view);
    // A chart computation of the document is running below a message it
    // pumps: the document must outlive it.
    if (isComputingCharts(d)) {
        showMessage(ids::analysis::closedWhileComputing, 1);
        return 0;
    }
    if (!d || !d->modified || (d->frameWindow && d->frameWindow->ownerTag != 0)) return 1;
    for (;;) {
        const int16_t answer = showMessage(ids::graph::saveChangesAsk, 0, d->fileName);
        if (answer == kDiscardAnswer) return 1;
        if (answer != kSaveAnswer) return 0;
        // Save asks for a name unless the document has one; a failed or
        // cancelled save (reported by the save) asks again.
        if (saveGraphDocument(d, d->fileName, d->hasFile ? 0 : 1, 0)) return 1;
    }
}

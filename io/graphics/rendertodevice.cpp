// The drawing loop shared by the exports, the clipboard pictures and printing.
#include "io/graphics/rendertodevice.h"

#include "framework/windows/progressbox.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/recordlist.h"

int16_t renderToDevice(GraphDocument* document, ProgressBox* box, const char* text, RecordList* list, Vgc* vgc,
                       int16_t steps) {
    const int32_t n = countRecords(list, 1);
    // The box is updated only where the element number has no bit in common
    // with n / steps, so that long lists update it at a thinned rate.
    const int32_t thinning = steps > 0 ? n / steps : 0;
    for (int32_t i = 1; i <= n; ++i) {
        if (box && (thinning & i) == 0) {
            const auto percent = static_cast<int16_t>(int64_t(steps) * i / n);
            if (!updateProgressBox(box, percent, text ? text : "")) return -1;
        }
        auto* e = static_cast<GraphElement*>(getRecord(list, i));
        if (e) drawElement(document, vgc, e, nullptr);
    }
    return 1;
}

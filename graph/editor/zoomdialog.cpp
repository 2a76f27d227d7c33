// The zoom dialog ("RSCPANEL" index 4).
#include "graph/editor/zoomdialog.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "framework/windows/window.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/graphdocument.h"
#include "graphics/vgc.h"

namespace {

namespace zoomitem {
constexpr int16_t firstPreset = 3, percent = 8, printer = 10, ok = 11;
} // namespace zoomitem

constexpr int kZoomTemplate = 4;
constexpr int16_t kZoomHelp = 21306;
constexpr int16_t kFormFlags = 5; // titled, centred
constexpr int32_t kPresets[] = {50, 100, 200, 400, 800};
constexpr int32_t kSmallestPercent = 5, kLargestPercent = 10000;

struct ZoomEdit {
    QplForm form{};
    int32_t printerZoom = 0;
};

// Presets and a usable printer item only write their number into the percent field and answer -1;
// other items are passed on by their own number, which is how zoomDialog comes to test for ok.
// Items 3 to 7 select kPresets 0 to 4, so item 5 writes 200.
int16_t zoomCallback(QplForm* form, int16_t item) {
    auto* e = static_cast<ZoomEdit*>(form->userData);
    const int index = item - zoomitem::firstPreset;
    if (index >= 0 && index < int(std::size(kPresets))) {
        setFormItemInt(form, zoomitem::percent, kPresets[index]);
        return -1;
    }
    if (item == zoomitem::printer && e->printerZoom) {
        setFormItemInt(form, zoomitem::percent, e->printerZoom);
        return -1;
    }
    return item;
}

// Without a view context the resolution comes from the screen driver instead.
int32_t screenResolution(GraphDocument* d) {
    const intptr_t dpi =
        d->viewVgc ? queryVgcValue(d->viewVgc, kQueryResolutionX) : queryDriverValue(kDeviceScreen, kQueryResolutionX);
    return int32_t(dpi);
}

} // namespace

int32_t clampZoomPercent(int32_t percent) { return std::clamp(percent, kSmallestPercent, kLargestPercent); }

int32_t printerZoomPercent(int32_t printerResolution, int32_t screenResolution) {
    if (printerResolution == 0 || screenResolution <= 0) return 0;
    // 300 dots per inch on a 96 dpi screen give 30000 / 96 = 312 percent.
    return printerResolution * 100 / screenResolution;
}

void zoomDialog(QplWindow* view) {
    GraphDocument* d = graphDocumentOf(view);
    if (!d) return;
    auto e = std::make_unique<ZoomEdit>();
    // Set before the form opens, since zoomCallback reaches printerZoom through this pointer.
    e->form.userData = e.get();
    if (!openForm(&e->form, "RSCPANEL", kZoomTemplate, zoomCallback, kFormFlags)) return;
    e->form.helpId = kZoomHelp;
    e->printerZoom = printerZoomPercent(d->printerResolution, screenResolution(d));
    // Rounded, not truncated: a zoom of 1.15 can come out just under 115 and would otherwise show
    // as 114.
    const auto current = int32_t(std::lround(100.0 * d->zoom));
    // The spin button takes any number; the bounds are applied after the form.
    setFormSpinRange(&e->form, zoomitem::percent, 1, INT16_MAX);
    setFormItemInt(&e->form, zoomitem::percent, current);
    // A zoom that equals no preset, such as 150, leaves these items unchecked.
    for (int i = 0; i < int(std::size(kPresets)); ++i)
        if (current == kPresets[i]) setFormItemChecked(&e->form, int16_t(zoomitem::firstPreset + i), 1);
    if (e->printerZoom && current == e->printerZoom) setFormItemChecked(&e->form, zoomitem::printer, 1);
    enableFormItem(&e->form, zoomitem::printer, e->printerZoom ? 1 : 0);
    const int16_t result = runForm(&e->form, zoomitem::percent);
    // Read while the form is still open; the value is dropped unless the form ended with ok.
    const int32_t percent = clampZoomPercent(getFormItemInt(&e->form, zoomitem::percent));
    closeForm(&e->form);
    if (result != zoomitem::ok) return;
    // Zoom and scroll are saved before the new zoom overwrites d->zoom. The keepSaved kind below
    // then leaves savedZoom alone, so it still holds the zoom from before the dialog.
    d->savedZoom = d->zoom;
    d->savedScrollX = view->scrollX;
    d->savedScrollY = view->scrollY;
    d->zoom = percent / 100.0;
    zoomGraph(view, zoomkind::keepSaved, 1);
}

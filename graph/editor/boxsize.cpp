// The box size dialog ("RSCPANEL" index 17).
#include "graph/editor/boxsize.h"

#include <cmath>
#include <memory>

#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "graph/editor/units.h"
#include "graph/model/graphdocument.h"

namespace {

namespace boxitem {
// The numbers identify items of the dialog template. runForm answers with one of them, so its
// result can be compared with ok directly.
constexpr int16_t height = 5, width = 6, widthUnit = 7, heightUnit = 8, ok = 9, on = 13;
constexpr int16_t factorLabel = 14, factor = 15, factorNote = 16;
} // namespace boxitem

constexpr int kBoxSizeTemplate = 17;
constexpr int16_t kBoxSizeHelp = 23503;
constexpr int16_t kBoxSizeFormFlags = 5; // titled, centred

// Goes by way of centimetres, reversing the unitsToCm and cmToCurrentUnit pair that fills the
// fields.
int32_t unitValueToDoc(const GraphDocument* d, double value) { return cmToUnits(currentUnitToCm(d, value)); }

} // namespace

int16_t editBoxSize(GraphDocument* d, int32_t* width, int32_t* height, int16_t* on, int32_t* factor,
                    int16_t withFactor) {
    auto form = std::make_unique<QplForm>();
    if (!openForm(form.get(), "RSCPANEL", kBoxSizeTemplate, nullptr, kBoxSizeFormFlags)) return 0;
    form->helpId = kBoxSizeHelp;
    char unit[16] = "";
    getCurrentUnitName(d, unit);
    setFormItemNumber(form.get(), boxitem::width, "%-.5g", cmToCurrentUnit(d, unitsToCm(*width)));
    setFormItemNumber(form.get(), boxitem::height, "%-.5g", cmToCurrentUnit(d, unitsToCm(*height)));
    setFormItemText(form.get(), boxitem::widthUnit, unit);
    setFormItemText(form.get(), boxitem::heightUnit, unit);
    // With -1 the switch is greyed out and left unset, and the OK branch skips it too, so the
    // caller gets its -1 back.
    if (*on == -1)
        enableFormItem(form.get(), boxitem::on, 0);
    else
        setFormItemChecked(form.get(), boxitem::on, *on ? 1 : 0);
    // The label, field and note go on and off together. Without withFactor the factor pointer is
    // not read or written.
    for (int16_t item : {boxitem::factorLabel, boxitem::factor, boxitem::factorNote})
        enableFormItem(form.get(), item, withFactor ? 1 : 0);
    // The factor is kept in thousandths: 1250 is shown as 1.25.
    if (withFactor) setFormItemNumber(form.get(), boxitem::factor, "%.4g", *factor / 1000.0);
    const int16_t result = runForm(form.get(), boxitem::width);
    // The fields have to be read here, while the form is still open.
    if (result == boxitem::ok) {
        *width = unitValueToDoc(d, getFormItemNumber(form.get(), boxitem::width));
        *height = unitValueToDoc(d, getFormItemNumber(form.get(), boxitem::height));
        if (*on != -1) *on = isFormItemChecked(form.get(), boxitem::on) ? 1 : 0;
        // Rounded, because the product can land just under a whole number: 1249.9999 becomes 1250,
        // where a plain cast would give 1249.
        if (withFactor)
            *factor = static_cast<int32_t>(std::lround(getFormItemNumber(form.get(), boxitem::factor) * 1000.0));
    }
    closeForm(form.get());
    return result == boxitem::ok ? 1 : 0;
}

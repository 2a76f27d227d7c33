// The reformat numbers command and its dialog: decimals, round, pad, comma.
#include <memory>

#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "resources/stringids.h"
#include "table/tablecommands.h"
#include "table/tabledocument.h"
#include "table/window/dialogentries.h"
#include "table/window/tablecommanddialogs.h"

namespace {

namespace formatitem {
constexpr int16_t decimals = 3;
constexpr int16_t round = 5;
constexpr int16_t pad = 6;
constexpr int16_t comma = 7;
constexpr int16_t ok = 8;
} // namespace formatitem

constexpr int kFormatTemplate = 5;
constexpr int16_t kFormatHelp = 21202;
constexpr int16_t kNumberFormatFormFlags = 5; // titled, centred

struct FormatEdit {
    QplForm form{};
    int32_t decimals = 0; // read when OK is pressed
};

// OK with decimals that are no whole number from 0 up is refused; more than
// 20 count as 20.
int16_t formatCallback(QplForm* form, int16_t item) {
    auto* e = static_cast<FormatEdit*>(form->userData);
    if (item != formatitem::ok) return item;
    if (!readEntryCount(form, formatitem::decimals, kMaxReformatDecimals, &e->decimals))
        return refuseEntry(form, formatitem::decimals, ids::table::decimalsNotNumber);
    return item;
}

// The dialog on the remembered choices, which OK stores; 1 for OK, else 0.
int16_t editNumberFormatOptions() {
    auto e = std::make_unique<FormatEdit>();
    e->form.userData = e.get();
    if (!openForm(&e->form, "RSCPANEL", kFormatTemplate, formatCallback, kNumberFormatFormFlags)) return 0;
    e->form.helpId = kFormatHelp;
    const TableCommandSettings& s = tableCommandSettings;
    setFormItemInt(&e->form, formatitem::decimals, s.reformatDecimals);
    setFormItemChecked(&e->form, formatitem::round, s.reformatRound ? 1 : 0);
    setFormItemChecked(&e->form, formatitem::pad, s.reformatPad ? 1 : 0);
    setFormItemChecked(&e->form, formatitem::comma, s.reformatComma ? 1 : 0);
    const int16_t result = runForm(&e->form, formatitem::decimals);
    if (result == formatitem::ok) {
        TableCommandSettings& stored = tableCommandSettings;
        stored.reformatDecimals = static_cast<int16_t>(e->decimals);
        stored.reformatRound = isFormItemChecked(&e->form, formatitem::round) ? 1 : 0;
        stored.reformatPad = isFormItemChecked(&e->form, formatitem::pad) ? 1 : 0;
        stored.reformatComma = isFormItemChecked(&e->form, formatitem::comma) ? 1 : 0;
    }
    closeForm(&e->form);
    return result == formatitem::ok ? 1 : 0;
}

} // namespace

int16_t reformatNumbers(TableDocument* doc) {
    if (!editNumberFormatOptions()) return 0;
    const TableCommandSettings& s = tableCommandSettings;
    return reformatNumbersWith(doc, s.reformatDecimals, s.reformatRound, s.reformatPad, s.reformatComma);
}

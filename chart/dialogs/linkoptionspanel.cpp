// The link options panel.
#include "chart/dialogs/linkoptionspanel.h"

#include "framework/windows/form.h"
#include "framework/windows/formitems.h"

namespace {

// Maps the bits of an option word to check boxes and, on OK, back again. The table kChecks drives
// showing, enabling and reading, so a new option with a box of its own needs just one more entry
// there. The word is changed once, after all boxes have been read.
constexpr int kPanelTemplate = 1;
constexpr int16_t kPanelHelp = 21021;
constexpr int16_t kLinkOptionsPanelFormFlags = 5; // titled, centred

// The check boxes and the bit each shows.
struct OptionItem {
    int16_t item;
    uint16_t bit;
};
constexpr OptionItem kChecks[] = {
    {linkoptionitem::rowsNew, 0x0008},   {linkoptionitem::columnsNew, 0x0010},    {linkoptionitem::zRescale, 0x0020},
    {linkoptionitem::titles, 0x0001},    {linkoptionitem::recalcRequest, 0x0002}, {linkoptionitem::allLines, 0x0004},
    {linkoptionitem::groupMode, 0x0040},
};
constexpr int16_t kRescaleItems[] = {linkoptionitem::rowsNew, linkoptionitem::columnsNew, linkoptionitem::zRescale};

} // namespace

int16_t linkOptionsPanel(uint16_t* options, int16_t enable, int16_t enableRescale) {
    if (!options) return 0;
    QplForm form{};
    if (!openForm(&form, "RSCLINKS", kPanelTemplate, nullptr, kLinkOptionsPanelFormFlags)) return 0;
    form.helpId = kPanelHelp;
    for (const OptionItem& c : kChecks) setFormItemChecked(&form, c.item, (*options & c.bit) ? 1 : 0);
    // The counterpart of allLines, shown as the inverse of bit 0x0004 and not read back: 0x0005
    // checks titles and allLines and leaves this one off.
    setFormItemChecked(&form, linkoptionitem::someLines, (*options & 0x0004) ? 0 : 1);
    for (const OptionItem& c : kChecks) enableFormItem(&form, c.item, enable ? 1 : 0);
    enableFormItem(&form, linkoptionitem::someLines, enable ? 1 : 0);
    // Runs after the general pass, which would otherwise enable these three again.
    for (int16_t item : kRescaleItems) enableFormItem(&form, item, enable && enableRescale ? 1 : 0);
    const int16_t result = runForm(&form, 0);
    if (result == linkoptionitem::ok && enable) {
        // Starts from the old word, so bits outside the table survive: 0x0081 with titles
        // unchecked becomes 0x0080.
        uint16_t word = *options;
        for (const OptionItem& c : kChecks) {
            if (isFormItemChecked(&form, c.item))
                word |= c.bit;
            else
                word &= static_cast<uint16_t>(~c.bit);
        }
        *options = word;
    }
    closeForm(&form);
    return result == linkoptionitem::ok ? 1 : 0;
}

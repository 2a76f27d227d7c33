// The options of charts refilled from a template file: which titles the
// charts take, which axes are rescaled, whether the charts stay linked to
// the table file, and the graph window that receives them.
#include "chart/dialogs/kindpanelflow.h"
#include "chart/dialogs/kindpanels.h"
#include "chart/model/charttemplates.h"
#include "framework/windows/formitems.h"

namespace {

constexpr KindPanelFrame kTemplateOptionsPanelFrame{.resource = "RSCSPEC",
                                                    .templateIndex = 8,
                                                    .help = 21601,
                                                    .linkItem = 8,
                                                    .targetList = 9,
                                                    .confirm = 2,
                                                    .cancel = 3,
                                                    .focus = 0};
// The items and the option bits they show.
struct TemplateOptionsPanelOptionItem {
    // One entry ties an item to its bit, and the loops for showing and for reading both walk the
    // table; a further option of this sort needs just a new entry.
    int16_t item;
    int16_t bit;
};
constexpr TemplateOptionsPanelOptionItem kOptions[] = {{5, templateoption::tableTitles},
                                                       {6, templateoption::columnTitles},
                                                       {7, templateoption::rescaleX},
                                                       {12, templateoption::rescaleY},
                                                       {13, templateoption::rescaleZ}};

int16_t templateItemChanged(QplForm* form, int16_t item) {
    checkTableLinkItem(form, item);
    return item;
}

} // namespace

int16_t editTemplateOptions(QplWindow** window, QplWindow* table, int16_t* options) {
    // The options word is both input and result. It is replaced only after a confirmed run; a
    // panel that cannot be opened or filled returns 0 and leaves it alone.
    KindPanelSession s{};
    if (!openKindPanel(&s, &kTemplateOptionsPanelFrame, templateItemChanged, table, 0, nullptr, kLinkOffered)) return 0;
    QplForm* form = &s.form;
    for (const TemplateOptionsPanelOptionItem& o : kOptions) showSwitch(form, o.item, (*options & o.bit) ? 1 : 0);
    if (!fillKindPanelTargets(&s, 1)) return 0;
    if (runKindPanelForm(&s)) {
        // The word is built anew from zero, so a bit that has no item here does not survive a
        // confirmation. With items 5 and 7 checked it becomes tableTitles | rescaleX.
        int16_t word = 0;
        for (const TemplateOptionsPanelOptionItem& o : kOptions)
            if (readSwitch(form, o.item)) word = static_cast<int16_t>(word | o.bit);
        // The link item is not in the table, because the shared panel code sets it up; its state
        // is added here as copyName.
        if (readSwitch(form, kTemplateOptionsPanelFrame.linkItem))
            word = static_cast<int16_t>(word | templateoption::copyName);
        *options = word;
    }
    const int16_t confirmed = s.confirmed;
    // No link pointer is handed over, as the choice is already part of the options word.
    endKindPanel(&s, window, nullptr, 1);
    return confirmed;
}

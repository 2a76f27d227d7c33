// The printer set-up dialog (the queues of the spooler, one to make current)
// and our form of a queue's job properties.
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/base/alert.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "framework/windows/listcontrol.h"
#include "graphics/drivers/printer.h"
#include "graphics/drivers/printerqueues.h"
#include "resources/stringids.h"

namespace {

// Lets the user choose the current print queue and edit its options, on two forms of one resource.
// printerSetupDialog reloads the queue list, works on a copy of it in SetupDialog and, when the
// form ends with ok, stores the selected queue through storeJobProperties. While it runs,
// setupCallback opens showJobProperties for the selected row. That second form is filled from the
// queue's options, checked by propertiesCallback and read back by storeProperties, so edits made
// in a set-up that is then cancelled vanish with the copy.
constexpr const char* kPrinterResource = "RSCPRT";
constexpr int kSetupTemplate = 0;
constexpr int kPropertiesTemplate = 1;
constexpr int16_t kFormFlags = 5;
constexpr int32_t kMaxCopies = 999;
constexpr const char* kCurrentMark = "* ";

namespace setupitem {
constexpr int16_t list = 2;
constexpr int16_t ok = 4;
constexpr int16_t properties = 6;
} // namespace setupitem

namespace propitem {
constexpr int16_t copies = 3;
constexpr int16_t paper = 5;
constexpr int16_t portrait = 7;
constexpr int16_t landscape = 8;
constexpr int16_t oneSided = 10;
constexpr int16_t longEdge = 11;
constexpr int16_t shortEdge = 12;
constexpr int16_t ok = 13;
} // namespace propitem

constexpr const char* kSides[] = {"one-sided", "two-sided-long-edge", "two-sided-short-edge"};

// The set-up's working state: copies of the queues whose job properties the
// user edits; only an accepted dialog stores them.
struct SetupDialog {
    ControlBlock list;
    // Rows are inserted in this order, so a row number of the list is also an index into this
    // vector.
    std::vector<spl::Queue> queues;
};

// Deals with the properties button itself and answers -1 for it. Other item numbers go back
// unchanged, which is how ok can become the result of runForm.
int16_t setupCallback(QplForm* form, int16_t item) {
    auto* d = static_cast<SetupDialog*>(form->userData);
    if (item != setupitem::properties) return item;
    const int32_t row = getListControlSelection(&d->list);
    if (row >= 0 && row < static_cast<int32_t>(d->queues.size()))
        showJobProperties(nullptr, &d->queues[static_cast<size_t>(row)]);
    return -1;
}

std::string labelOf(const spl::Queue& q, bool current) {
    return (current ? kCurrentMark : "") + (q.description.empty() ? q.name : q.description);
}

int16_t propertiesCallback(QplForm* form, int16_t item) {
    if (item != propitem::ok) return item;
    char text[80] = {};
    getFormItemText(form, propitem::copies, text, sizeof text);
    char* end = nullptr;
    const long copies = std::strtol(text, &end, 10);
    // strtol has to use up the whole field: "12" passes, while "", "12a", "0" and "1000" are
    // refused.
    if (end == text || *end || copies < 1 || copies > kMaxCopies) {
        showMessage(ids::framework::copiesOutOfRange, 1);
        return -1;
    }
    getFormItemText(form, propitem::paper, text, sizeof text);
    // An empty paper field is accepted, as a queue may have no media option.
    if (*text && !spl::isKnownMedia(text)) {
        showMessage(ids::framework::unknownPaper, 1, text);
        return -1;
    }
    return item;
}

void fillProperties(QplForm* form, const spl::Queue& queue) {
    const char* copies = spl::findOption(queue.options, "copies");
    setFormItemText(form, propitem::copies, copies ? copies : "1");
    const char* media = spl::findOption(queue.options, "media");
    setFormItemText(form, propitem::paper, media ? media : "");
    const char* o = spl::findOption(queue.options, "orientation-requested");
    // In the IPP attribute 4 is landscape and 5 reverse landscape. Both tick the landscape button,
    // and storeProperties writes 4 for either.
    const bool landscape = o && (std::string(o) == "4" || std::string(o) == "5");
    setFormItemChecked(form, propitem::portrait, landscape ? 0 : 1);
    setFormItemChecked(form, propitem::landscape, landscape ? 1 : 0);
    const char* sides = spl::findOption(queue.options, "sides");
    // A missing or unknown sides value leaves index 0, one-sided, so one of the three buttons is
    // always ticked.
    int16_t side = 0;
    for (int16_t i = 0; i < 3; ++i)
        if (sides && std::string(sides) == kSides[i]) side = i;
    // Relies on the item numbers 10, 11 and 12 following the order of kSides; storeProperties uses
    // the same sum in reverse.
    for (int16_t i = 0; i < 3; ++i) setFormItemChecked(form, static_cast<int16_t>(propitem::oneSided + i), i == side);
}

void storeProperties(QplForm* form, spl::Queue* queue) {
    char text[80] = {};
    getFormItemText(form, propitem::copies, text, sizeof text);
    // atoi needs no check of its own, since propertiesCallback lets ok through only for 1 to 999.
    // Going through a number also tidies the text: "007" is stored as "7".
    spl::setOption(queue->options, "copies", std::to_string(std::atoi(text)));
    getFormItemText(form, propitem::paper, text, sizeof text);
    if (*text) spl::setOption(queue->options, "media", text);
    spl::setOption(queue->options, "orientation-requested", isFormItemChecked(form, propitem::landscape) ? "4" : "3");
    for (int16_t i = 0; i < 3; ++i)
        if (isFormItemChecked(form, static_cast<int16_t>(propitem::oneSided + i)))
            spl::setOption(queue->options, "sides", kSides[i]);
}

} // namespace

int16_t showJobProperties(QplWindow*, spl::Queue* queue) {
    if (!queue) return 0;
    QplForm form{};
    if (!openForm(&form, kPrinterResource, kPropertiesTemplate, propertiesCallback, kFormFlags)) return 0;
    fillProperties(&form, *queue);
    const bool accepted = runForm(&form, propitem::copies) == propitem::ok;
    // The fields are read while the form is still open.
    if (accepted) storeProperties(&form, queue);
    closeForm(&form);
    return accepted ? 1 : 0;
}

int16_t printerSetupDialog(QplWindow*, PrinterOpenBlock*) {
    SetupDialog d;
    QplForm form{};
    form.userData = &d;
    if (!openForm(&form, kPrinterResource, kSetupTemplate, setupCallback, kFormFlags)) return 0;
    form.userData = &d;
    if (!loadQueueList()) {
        closeForm(&form);
        return 0;
    }
    const PrinterState& state = printerState();
    d.queues = state.queues;
    int16_t current = 0;
    for (size_t i = 0; i < d.queues.size(); ++i)
        if (d.queues[i].name == state.currentQueue) {
            current = static_cast<int16_t>(i);
            // The fresh list carries the queue's own options. Laying the stored ones over the
            // current queue keeps a set-up accepted without edits from replacing them.
            if (state.propertiesStored) d.queues[i].options = state.jobProperties;
        }
    clearControlBlock(&d.list);
    attachListControl(&d.list, &form, setupitem::list);
    enableListUpdate(&d.list, 0);
    for (size_t i = 0; i < d.queues.size(); ++i) {
        const std::string label = labelOf(d.queues[i], d.queues[i].name == state.currentQueue);
        if (!insertListControlItem(&d.list, static_cast<int32_t>(i), label.c_str())) {
            showMessage(ids::framework::systemFailed, 1);
            clearListControl(&d.list);
            closeForm(&form);
            return 0;
        }
    }
    enableListUpdate(&d.list, 1);
    selectListControlItem(&d.list, current, 1);
    int16_t result = 0;
    if (runForm(&form, setupitem::list) == setupitem::ok) {
        const int32_t row = getListControlSelection(&d.list);
        // Without a valid selection the result stays 0, the same as a cancelled dialog.
        if (row >= 0 && row < static_cast<int32_t>(d.queues.size()))
            result = storeJobProperties(d.queues[static_cast<size_t>(row)]);
    }
    clearListControl(&d.list);
    closeForm(&form);
    return result;
}

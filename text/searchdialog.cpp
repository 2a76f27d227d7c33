// The search and replace form ("RSCSRTX" 0).
#include "text/searchdialog.h"

#include <cstdio>

#include "framework/base/alert.h"
#include "framework/windows/formevents.h"
#include "framework/windows/formitems.h"
#include "framework/windows/pointers.h"
#include "platform/win/paint.h"
#include "platform/win/window.h"
#include "resources/stringids.h"

namespace {

constexpr const char* kSearchResource = "RSCSRTX";
constexpr int16_t kSearchDialogFormFlags = 5;
// These bits are cleared together when the dialog opens and again just before the close flag is
// set.
constexpr uint16_t kDoneBits = 0x0010 | 0x0020 | 0x0040 | 0x0080;

// This relies on openSearchDialog storing the request in userData, so the request must stay in
// place while the form is open.
SearchRequest* requestOf(QplForm* form) { return static_cast<SearchRequest*>(form->userData); }

void setBit(uint16_t* flags, uint16_t bit, bool on) {
    *flags = static_cast<uint16_t>(on ? (*flags | bit) : (*flags & ~bit));
}

void readTexts(SearchRequest* r) {
    getFormItemText(&r->form, searchitem::searchText, r->searchText, kSearchTextSize);
    getFormItemText(&r->form, searchitem::replaceText, r->replaceText, kSearchTextSize);
}

// Records in the request what the user chose; the searching itself is left to the caller of
// runSearchDialog. The item is returned unchanged.
int16_t searchCallback(QplForm* form, int16_t item) {
    SearchRequest* r = requestOf(form);
    enableFormItem(form, searchitem::find, 1);
    enableFormItem(form, searchitem::replace, 1);
    enableFormItem(form, searchitem::replaceAll, 1);
    enableFormItem(form, searchitem::option16, (r->flags & searchflag::keepOption16Disabled) ? 0 : 1);
    // Command bits of an earlier event are dropped before the switch sets the one for this item,
    // so an old command is not carried along.
    setBit(&r->flags, searchflag::commands, false);
    switch (item) {
        case searchitem::find:
            readTexts(r);
            r->flags |= searchflag::find;
            break;
        case searchitem::replace:
        case searchitem::replaceAll:
            readTexts(r);
            r->flags |= item == searchitem::replace ? searchflag::replace : searchflag::replaceAll;
            // Only the replace commands turn a position of -1 into 0; find leaves it as it is.
            if (r->position == -1) r->position = 0;
            break;
        case searchitem::close:
            setBit(&r->flags, kDoneBits, false);
            r->flags |= searchflag::close;
            break;
        default: break;
    }
    // The options are read on every event, whichever item caused it, so the flags match the check
    // boxes by the time a command is carried out.
    setBit(&r->flags, searchflag::option2, isFormItemChecked(form, searchitem::option2));
    setBit(&r->flags, searchflag::option13, isFormItemChecked(form, searchitem::option13));
    setBit(&r->flags, searchflag::option14, isFormItemChecked(form, searchitem::option14));
    setBit(&r->flags, searchflag::option16, isFormItemChecked(form, searchitem::option16));
    return item;
}

} // namespace

// A dialog that is already open is left untouched and reported as 1. Otherwise this also runs the
// first round: 1 means the user gave a command and the form is still open, 0 that opening failed
// or the user closed it.
int16_t openSearchDialog(SearchRequest* request, int16_t reduced) {
    if (request->form.open) return 1;
    request->form = QplForm{};
    // The request is attached after the form is reset, which would wipe it, and before openForm
    // receives the callback that depends on it.
    request->form.userData = request;
    if (!openForm(&request->form, kSearchResource, 0, searchCallback, kSearchDialogFormFlags)) return 0;
    QplForm* form = &request->form;
    setFormItemChecked(form, searchitem::option2, (request->flags & searchflag::option2) ? 1 : 0);
    showFormItem(form, searchitem::option2, reduced ? 0 : 1);
    showFormItem(form, searchitem::restart, reduced ? 0 : 1);
    setFormItemLimit(form, searchitem::searchText, kSearchTextSize);
    setFormItemLimit(form, searchitem::replaceText, kSearchTextSize);
    setFormItemChecked(form, searchitem::option13, (request->flags & searchflag::option13) ? 1 : 0);
    setFormItemChecked(form, searchitem::option14, (request->flags & searchflag::option14) ? 1 : 0);
    setFormItemChecked(form, searchitem::option16, (request->flags & searchflag::option16) ? 1 : 0);
    // This item shows the reverse of option16. The callback reads option16 alone, so the flag has
    // a single source.
    setFormItemChecked(form, searchitem::opposite16, (request->flags & searchflag::option16) ? 0 : 1);
    setFormItemText(form, searchitem::searchText, request->searchText ? request->searchText : "");
    setFormItemText(form, searchitem::replaceText, request->replaceText ? request->replaceText : "");
    setBit(&request->flags, kDoneBits | searchflag::stop, false);
    // -1 means that there is no count to report. closeSearchDialog shows its message from 0
    // upwards, so a count of 0 is still reported.
    request->replaceCount = -1;
    if (!showForm(form)) {
        closeSearchDialog(request);
        return 0;
    }
    // The form stays open beside the caller's windows while the caller works.
    leaveModal(form->frame);
    if (!runSearchDialog(request)) {
        closeSearchDialog(request);
        return 0;
    }
    return 1;
}

// Waits for one command. 1 asks the caller to carry it out and call again, 0 to finish; the form
// is not closed here, which is left to closeSearchDialog.
int16_t runSearchDialog(SearchRequest* request) {
    // While replacing all there is nothing to ask, so the caller goes on at once without the form
    // loop.
    if (request->flags & searchflag::replaceAll) return 1;
    QplForm* form = &request->form;
    if (!form->open) return 0;
    if (form->frame) win::updateWindow(form->frame);
    enableFormItem(form, searchitem::option2, (request->flags & searchflag::commands) ? 0 : 1);
    activateFormItem(form, searchitem::searchText);
    // A negative result left from an earlier round would be taken for Esc below.
    form->result = 0;
    runFormLoop(form);
    // Esc closes the form as its Close button does.
    if (form->result < 0) {
        setBit(&request->flags, kDoneBits, false);
        request->flags |= searchflag::close;
    }
    // A stop request is used up here and turned into a close, so it cannot end a later round as
    // well.
    if (request->flags & searchflag::stop) {
        setBit(&request->flags, searchflag::stop, false);
        request->flags |= searchflag::close;
        setPointer(pointershape::arrow);
        return 0;
    }
    if (!(request->flags & searchflag::close)) {
        // The wait pointer stays on while the caller works, until a later stop or
        // closeSearchDialog brings back the arrow.
        setPointer(pointershape::wait);
        return 1;
    }
    return 0;
}

void closeSearchDialog(SearchRequest* request) {
    // Closing twice does no harm: the second call returns here and does not repeat the message.
    if (!request->form.open) return;
    if (request->replaceCount >= 0) {
        const StringId id = (request->flags & searchflag::inSelection) ? ids::framework::replacementsMadeInSelection
                                                                       : ids::framework::replacementsMade;
        showMessage(id, 1, static_cast<int>(request->replaceCount));
    }
    // The form left the modal stack when it was shown: hide it without
    // taking a modal form off the stack.
    if (request->form.frame) win::showWindow(request->form.frame, false);
    request->form.visible = 0;
    closeForm(&request->form);
    request->form.open = 0;
    setBit(&request->flags, 0x0010 | 0x0020 | 0x0040 | 0x0080 | 0x0100, false);
    request->position = -2;
    setPointer(pointershape::arrow);
}

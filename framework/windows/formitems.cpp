// Form item operations on state, focus, visibility and checks.
#include "framework/windows/formitems.h"

#include <cstdio>
#include <cstring>

#include "framework/windows/form.h"
#include "framework/windows/formwindowops.h"
#include "platform/win/controls.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/queue.h"
#include "platform/win/window.h"

namespace {

// Changes and queries single items of a form, keeping two places in step: the flags and state bits
// in the template, and the control's window. The setters check the id, update the template first
// and then send the change to the window if there is one. A change made while no window exists is
// therefore kept, and the next build of the form picks it up. Several setters skip the window when
// the form is visible and the state bits did not change.
bool validItem(const QplForm* form, int16_t id) { return form && form->items && id >= 0 && id <= form->lastItem; }

} // namespace

int32_t sendFormControl(QplForm* form, int16_t id, int16_t code, intptr_t mp1, intptr_t mp2) {
    if (!validItem(form, id) || itemKind(form->items[id]) != itemKindControl) return 0;
    return sendFormControlMessage(form, id, code, mp1, mp2);
}

int16_t invalidateFormItem(QplForm* form, int16_t id, const Rect16* area) {
    if (!form->visible || !validItem(form, id)) return 0;
    win::Hwnd h = formItemWindow(form, id);
    if (!h) return 0;
    if (!area) return win::invalidateRect(h, nullptr, true) ? 1 : 0;
    // The area counts y from the item's top, while window rectangles count from the bottom. With a
    // height of 100, y 10 and height 20 the band runs from 70 to 90.
    int32_t height = form->items[id].h;
    win::Bounds b{area->x, height - area->y - area->h, area->x + area->w, height - area->y};
    return win::invalidateRect(h, &b, true) ? 1 : 0;
}

int16_t redrawFormItem(QplForm* form, int16_t id) { return invalidateFormItem(form, id, nullptr); }

int16_t updateFormItem(QplForm* form, int16_t id) {
    if (!form->visible) return 0;
    win::Hwnd h = formItemWindow(form, id);
    return h && win::updateWindow(h) ? 1 : 0;
}

void repaintFormItem(QplForm* form, int16_t id) {
    // Invalidating must come first, since the update paints what is already marked as invalid.
    redrawFormItem(form, id);
    updateFormItem(form, id);
}

void updateAllFormItems(QplForm* form) {
    QplFormWalk walk;
    beginFormWalk(&walk, form->items);
    for (int16_t i = nextFormItem(&walk); i >= 0; i = nextFormItem(&walk)) updateFormItem(form, i);
}

int16_t setFormDefaultButton(QplForm* form, int16_t id) {
    win::Hwnd h = formItemWindow(form, id);
    if (!h) return 0;
    // The old default is cleared before the new one is set, so naming the current default again
    // still leaves it set. A missing new window returns earlier and leaves the old default alone.
    if (win::Hwnd old = formItemWindow(form, form->defaultItem)) win::sendMessage(old, win::bm::setDefault, 0, 0);
    win::sendMessage(h, win::bm::setDefault, 1, 0);
    form->defaultItem = form->currentDefault = id;
    return 1;
}

int16_t setFormFocus(QplForm* form, int16_t id) {
    if (id < 0) return 0;
    win::Hwnd h = formItemWindow(form, id);
    return h && win::setFocus(h) ? 1 : 0;
}

int16_t focusFormItem(QplForm* form, int16_t id, int16_t first, int16_t last) {
    if (!setFormFocus(form, id)) return 0;
    // The selection is sent only once the focus has moved; first and last travel packed in one
    // parameter.
    win::sendMessage(formItemWindow(form, id), win::em::setSel, win::makeParam(first, last), 0);
    return 1;
}

int16_t isFormItemChecked(QplForm* form, int16_t id) {
    return validItem(form, id) && (form->items[id].state & itemstate::checked) ? 1 : 0;
}

int16_t getFormItemScaleFlag(QplForm* form, int16_t id) {
    return validItem(form, id) && (form->items[id].state & itemstate::fixedScale) ? 1 : 0;
}

int16_t showFormItem(QplForm* form, int16_t id, int16_t visible) {
    if (!validItem(form, id)) return 0;
    QplFormItem& it = form->items[id];
    // The flag changes even if the item has no window; the result then is 0, but a later build
    // honours the flag.
    if (visible)
        it.flags &= static_cast<uint16_t>(~itemflag::hidden);
    else
        it.flags |= itemflag::hidden;
    win::Hwnd h = formItemWindow(form, id);
    return h && win::showWindow(h, visible != 0) ? 1 : 0;
}

int16_t enableFormItem(QplForm* form, int16_t id, int16_t enabled) {
    if (!validItem(form, id)) return 0;
    QplFormItem& it = form->items[id];
    uint16_t before = it.state;
    if (enabled)
        it.state &= static_cast<uint16_t>(~itemstate::disabled);
    else
        it.state |= itemstate::disabled;
    // Entry items carry editable along with the enabled state, because specOf decides on read-only
    // from that flag.
    if (it.type == itemEntry || it.type == itemBoxEntry) {
        if (enabled)
            it.flags |= itemflag::editable;
        else
            it.flags &= static_cast<uint16_t>(~itemflag::editable);
    }
    win::Hwnd h = formItemWindow(form, id);
    // An entry field built while its item was disabled was made read-only;
    // enabled again it takes typing.
    if (h && it.type == itemEntry) win::sendMessage(h, win::em::setReadOnly, enabled ? 0 : 1, 0);
    // On a visible form an unchanged state needs no further call. Before the form is visible the
    // window is set regardless.
    if (form->visible && before == it.state) return 1;
    return h && win::enableWindow(h, enabled != 0) ? 1 : 0;
}

void enableFormItems(QplForm* form, const int16_t* ids, int16_t enabled) {
    // A negative id ends the list; 0 is a valid id.
    for (; *ids >= 0; ++ids) enableFormItem(form, *ids, enabled);
}

int16_t setFormItemChecked(QplForm* form, int16_t id, int16_t checked) {
    if (!validItem(form, id)) return 0;
    QplFormItem* items = form->items;
    if (checked && (items[id].flags & itemflag::radio)) {
        // Walks the ring of siblings once and stops back at id, clearing the other radio items.
        // The inner calls pass 0 and so do not enter this branch again.
        for (int16_t s = nextSiblingItem(items, id); s >= 0 && s != id; s = nextSiblingItem(items, s))
            if (items[s].flags & itemflag::radio) setFormItemChecked(form, s, 0);
    }
    uint16_t before = items[id].state;
    if (checked)
        items[id].state |= itemstate::checked;
    else
        items[id].state &= static_cast<uint16_t>(~itemstate::checked);
    if (form->visible && before == items[id].state) return 1;
    win::Hwnd h = formItemWindow(form, id);
    if (!h) return 0;
    win::sendMessage(h, win::bm::setCheck, checked ? 1 : 0, 0);
    return 1;
}

int16_t setFormItemTriState(QplForm* form, int16_t id, int16_t value) {
    if (!validItem(form, id)) return 0;
    QplFormItem& it = form->items[id];
    uint16_t before = it.state;
    // Both bits are cleared first, so that checked and undetermined are not set together.
    uint16_t cleared = static_cast<uint16_t>(it.state & ~(itemstate::checked | itemstate::undetermined));
    int check;
    // The values 0, 1 and -1 become the button checks 0, 1 and 2. Other values return 0 with the
    // item unchanged.
    switch (value) {
        case 0:
            it.state = cleared;
            check = 0;
            break;
        case 1:
            it.state = cleared | itemstate::checked;
            check = 1;
            break;
        case -1:
            it.state = cleared | itemstate::undetermined;
            check = 2;
            break;
        default: return 0;
    }
    if (form->visible && before == it.state) return 1;
    win::Hwnd h = formItemWindow(form, id);
    if (!h) return 0;
    win::sendMessage(h, win::bm::setCheck, check, 0);
    return 1;
}

int16_t getFormItemTriState(QplForm* form, int16_t id) {
    if (!validItem(form, id)) return 0;
    const QplFormItem& it = form->items[id];
    if (it.state & itemstate::undetermined) return -1;
    return (it.state & itemstate::checked) ? 1 : 0;
}

void setFormTitle(QplForm* form, const char* text) {
    char* caption = const_cast<char*>(findFormCaption(form->items));
    if (!caption) return;
    // The new title is written over the template's own string, so its room is the old length.
    int width = static_cast<int>(std::strlen(caption));
    std::string padded(static_cast<size_t>(width) + 1, '\0');
    // Pads with blanks or cuts to exactly that width: for width 10, "Print" gets five blanks and
    // "Print preview" becomes "Print prev". The copy below leaves the terminator in place, and the
    // length stays the same for the next call.
    std::snprintf(padded.data(), padded.size(), "%-*.*s", width, width, text ? text : "");
    std::memcpy(caption, padded.data(), static_cast<size_t>(width));
    if (form->frame) win::setWindowText(form->frame, caption);
}

int16_t setFormImage(QplForm* form, int16_t id, const ColourRecord& foreground, const ColourRecord* background) {
    if (!validItem(form, id)) return 0;
    QplFormItem& it = form->items[id];
    if (itemSubkind(it) != itemImage || !it.data) return 0;
    auto* image = static_cast<QplImageData*>(it.data);
    image->foreground = foreground;
    if (background) {
        image->background = *background;
        image->transparent = 0;
    } else {
        // Without a background the image turns transparent; the stored background colour stays as
        // it was.
        image->transparent = 1;
    }
    if (form->visible) redrawFormItem(form, id);
    return 1;
}

int16_t setFormItemCallbacks(QplForm* form, int16_t id, QplUserPaint paint, QplUserMouse mouse, void* userData) {
    if (!validItem(form, id)) return 0;
    QplFormItem& it = form->items[id];
    // Only user items with a data record can take the callbacks. The userData pointer is stored as
    // it is, so what it points to must stay valid for the callbacks that use it.
    if (itemKind(it) != itemKindUser || !it.data) return 0;
    auto* user = static_cast<QplUserItemData*>(it.data);
    user->paint = paint;
    user->mouse = mouse;
    user->userData = userData;
    return 1;
}

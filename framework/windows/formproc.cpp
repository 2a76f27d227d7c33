// The form window procedure: commands and notifications of the controls go
// through the owner's call-back, keys move the focus, Enter clicks the
// default, Esc ends the run with -1.
#include <vector>

#include "framework/windows/form.h"
#include "framework/windows/formevents.h"
#include "framework/windows/formitems.h"
#include "framework/windows/formwindowops.h"
#include "framework/windows/windowhelp.h"
#include "platform/win/controls.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/queue.h"
#include "platform/win/sysvalues.h"
#include "platform/win/window.h"

namespace {

// The result is stored before the close message is posted, because the run returns form->result
// once that message is taken. Posting rather than sending lets the handler now running finish
// first, and runFormLoop finds the close in its queue.
void endRun(QplForm* form, int16_t result) {
    form->result = result;
    win::postMessage(form->client, win::msg::close, 0, 0);
}

// The form whose run a key ends: a notebook page's run is its notebook's.
QplForm* runningFormOf(QplForm* form) {
    while (form->ownerForm) form = form->ownerForm;
    return form;
}

// The range test comes before the item is read, since a call-back may answer -1 or a number beyond
// lastItem.
bool isExitItem(const QplForm* form, int16_t item) {
    return item >= 0 && item <= form->lastItem && (form->items[item].flags & itemflag::exit);
}

void clickItem(QplForm* form, int16_t item) {
    if (win::Hwnd h = formItemWindow(form, item)) win::sendMessage(h, win::bm::click, 0, 0);
}

// The call-back's answer, not the pressed item, decides whether the run ends: if item 3 is pressed
// and the call-back answers 5, the form stays open unless 5 is an exit item. Without a call-back
// the item answers for itself.
void onButtonPress(QplForm* form, int16_t item) {
    int16_t answer = form->callback ? form->callback(form, item) : item;
    if (isExitItem(form, answer)) endRun(form, answer);
}

void onCommand(QplForm* form, win::MsgParam mp1, win::MsgParam mp2) {
    auto item = static_cast<int16_t>(mp1);
    // An accelerator is turned into a click on the control, so a key takes the same way as the
    // mouse and the call-back is not called here.
    if (win::lowShort(mp2) == win::cmdsrc::accelerator) {
        clickItem(form, item);
        return;
    }
    // The help item is handled before the call-back is asked, so it cannot end the run from here.
    // A helpItem of 0 means there is none.
    if (form->helpItem > 0 && item == form->helpItem) {
        showFormHelp(form);
        return;
    }
    onButtonPress(form, item);
}

// Enter in a list of kind 36 reports the list item first and ignores that answer, then asks about
// the default item. Only if the call-back answers the default item itself is that item clicked.
// Without a call-back the default is clicked straight away, and a negative default does nothing.
void onListNotify(QplForm* form, int16_t item, uint16_t code) {
    if (code == win::ln::enter && itemKind(form->items[item]) == 36) {
        int16_t answer = form->defaultItem;
        if (form->callback) {
            form->callback(form, item);
            answer = form->callback(form, form->defaultItem);
        }
        if (answer >= 0 && answer == form->defaultItem) {
            form->result = form->defaultItem;
            clickItem(form, form->defaultItem);
        }
    } else if (code == win::ln::select) {
        if (form->callback) form->callback(form, item);
    }
}

void onButtonNotify(QplForm* form, int16_t item, uint16_t code) {
    if (code != win::bn::clicked && code != win::bn::dblClicked) return;
    QplFormItem& it = form->items[item];
    // Done before the check state is read below, so that the state word receives the final value
    // of the radio item.
    if (it.flags & itemflag::radio) setFormItemChecked(form, item, 1);
    win::Hwnd h = formItemWindow(form, item);
    auto check = h ? win::sendMessage(h, win::bm::queryCheck, 0, 0) : 0;
    // Both bits are cleared first, so an item is never checked and undetermined at once. An item
    // without a window reads as 0 and ends up with neither.
    it.state &= static_cast<uint16_t>(~(itemstate::checked | itemstate::undetermined));
    if (check == 1)
        it.state |= itemstate::checked;
    else if (check == 2)
        it.state |= itemstate::undetermined;
    // Called last, so that the call-back already sees the new state in the template. Its answer is
    // ignored: a touch cannot end the run here.
    if ((it.flags & itemflag::touchExit) && form->callback) form->callback(form, item);
}

// Sorts a notification by the item's kind, and by its subkind where the kind does not settle it.
// mp1 carries the item id in its low half and the notification code in its high half. The result
// is 0 except for a painted button.
win::MsgResult onControl(QplForm* form, win::MsgParam mp1, win::MsgParam mp2) {
    auto item = static_cast<int16_t>(win::lowUShort(mp1));
    uint16_t code = win::highUShort(mp1);
    // Item 0 stands for the form itself, and ids past lastItem have no template entry to read.
    if (item <= 0 || item > form->lastItem) return 0;
    const QplFormItem& it = form->items[item];
    int kind = itemKind(it), sub = itemSubkind(it);
    if (kind == 35 || kind == 36)
        onListNotify(form, item, code);
    else if (sub == itemEntry || sub == itemBoxEntry) {
        if (code == win::en::change && form->callback) form->callback(form, item);
        if (code == win::en::killFocus && (form->flags & formflag::entryFocusLoss) && form->callback) {
            // focusLost is set only for the length of this call, which is how the call-back tells
            // a loss of focus from a change of the text.
            form->focusLost = 1;
            form->callback(form, item);
            form->focusLost = 0;
        }
    } else if (kind == 39) {
    } else if (kind == itemKindNotebook) {
        onNotebookNotify(form, code, mp2);
    } else if (kind == itemKindSpin) {
        if (code == win::spbn::change && form->callback) form->callback(form, item);
    } else if (kind == 37 || kind == 38) {
        if (code == win::bn::paint) {
            paintFormButton(form, item, *reinterpret_cast<const win::UserButtonPaint*>(mp2));
            // 1 reports that the button has been drawn.
            return 1;
        }
    } else if (sub == itemButton) {
        onButtonNotify(form, item, code);
    }
    return 0;
}

// Alt+letter of a top-level form: the command of its accelerator entry.
bool translateAccelerator(QplForm* form, uint16_t flags, win::MsgParam mp2) {
    if (!form->accelBlock || !(flags & win::kc::alt) || (flags & win::kc::keyUp) || !(flags & win::kc::character))
        return false;
    // The typed letter is folded to lower case, so Alt+S and Alt+Shift+S both match an entry whose
    // key is 's'.
    int c = std::tolower(win::lowUShort(mp2) & 0xFF);
    // The entries begin after two 16-bit words, 4 bytes into the block.
    auto* entries = reinterpret_cast<const FormAccel*>(static_cast<const int16_t*>(form->accelBlock) + 2);
    for (int16_t i = 0; i < form->accelCount; ++i) {
        if (entries[i].key != c) continue;
        win::Hwnd h = formItemWindow(form, entries[i].command);
        // A matching key counts as used even when its item is disabled or has no window, so it
        // does not go on to the focus keys or the default handling.
        if (!h || !win::isWindowEnabled(h)) return true;
        win::sendMessage(form->client, win::msg::command, entries[i].command,
                         win::makeParam(win::cmdsrc::accelerator, 0));
        return true;
    }
    return false;
}

// A form inside another window passes its characters up to that window's client and handles none
// itself. Otherwise accelerators come first, then the focus, Enter and Esc keys, and the window
// system gets what is left.
win::MsgResult onCharacter(QplForm* form, win::Hwnd hwnd, win::MsgParam mp1, win::MsgParam mp2) {
    if (form->parentWindow) {
        win::Hwnd up = windowClientOf(form->parentWindow);
        return up ? win::sendMessage(up, win::msg::character, mp1, mp2) : 0;
    }
    uint16_t flags = win::lowUShort(mp1);
    if (translateAccelerator(form, flags, mp2)) return 1;
    if (handleFormKey(form, flags, mp2)) return 1;
    return win::defWindowProc(hwnd, win::msg::character, mp1, mp2);
}

void paintInfoBarForm(win::Hwnd hwnd) {
    gpi::PresSpace* ps = win::beginPaint(hwnd, nullptr);
    win::Bounds r = win::windowRect(hwnd);
    gpi::setColour(ps, kFormDarkGrey);
    gpi::drawLine(ps, {r.left, r.top - 1}, {r.right - 1, r.top - 1});
    // The box ends one row lower than the window, which leaves the dark line just drawn along the
    // top edge visible.
    drawBevelBox(ps, {r.left, r.bottom, r.right, r.top - 1}, false, false, true);
    win::endPaint(ps);
}

void paintForm(QplForm* form, win::Hwnd hwnd) {
    // Painting can happen while no form is attached to the window; the plain background is then
    // drawn.
    if (form && itemKind(form->items[0]) == 57) {
        paintInfoBarForm(hwnd);
        return;
    }
    gpi::PresSpace* ps = win::beginPaint(hwnd, nullptr);
    gpi::setColour(ps, win::querySysColour(win::SysColour::dialogBackground));
    gpi::fillRect(ps, win::windowRect(hwnd));
    win::endPaint(ps);
}

// A notebook page is laid out from its top edge: when the notebook sizes it
// to its page area, the items keep their distance from the top (the window
// system counts from the bottom), so that the page shows them at the top of
// the page area rather than low in it.
void keepItemsAtTop(QplForm* form, win::MsgParam oldSize, win::MsgParam newSize) {
    if (!form || !form->ownerForm || !form->client) return;
    // Growing from 200 to 260 gives 60, so a child with its bottom at 30 moves to 90 and keeps its
    // distance from the top. Shrinking gives a negative value and moves the children down.
    const int32_t grow = win::highShort(newSize) - win::highShort(oldSize);
    // The first sizing starts from height 0; moving the items by the whole new height then would
    // push them out of place.
    if (grow == 0 || win::highShort(oldSize) <= 0) return;
    for (win::Hwnd child : win::queryChildren(form->client)) {
        const win::Bounds b = win::windowBounds(child);
        win::setWindowPos(child, 0, b.left, b.bottom + grow, 0, 0, win::swp::move);
    }
}

// Subclassing: one slot per class for the procedure it had before.
struct Slot {
    const char* cls;
    win::WindowProc proc;
};
// Global: a window class is subclassed once for the whole window system.
Slot slots[] = {{win::kButtonClass, nullptr},
                {win::kEntryFieldClass, nullptr},
                {win::kListBoxClass, nullptr},
                {win::kComboBoxClass, nullptr}};

// Returns a reference, so that the same lookup serves for reading and for storing. A class outside
// the table gets a shared spare entry instead of a null result.
win::WindowProc& slotOf(win::Hwnd h) {
    std::string cls = win::windowClassName(h);
    for (Slot& s : slots)
        if (cls == s.cls) return s.proc;
    static win::WindowProc none = nullptr;
    return none;
}

// Tab and Backtab presses are taken before the control sees them and are given to the owner form,
// which moves the focus. Everything else, key releases included, goes to the procedure the class
// had before.
win::MsgResult formControlProc(win::Hwnd h, uint32_t message, win::MsgParam mp1, win::MsgParam mp2) {
    if (message == win::msg::character && !(win::lowUShort(mp1) & win::kc::keyUp) &&
        (win::lowUShort(mp1) & win::kc::virtualKey)) {
        uint16_t key = win::highUShort(mp2);
        if (key == win::vk::tab || key == win::vk::backtab) return formWindowProc(win::ownerOf(h), message, mp1, mp2);
    }
    win::WindowProc old = slotOf(h);
    return old ? win::callWindowProc(old, h, message, mp1, mp2) : win::defWindowProc(h, message, mp1, mp2);
}

} // namespace

void subclassFormControl(win::Hwnd control) {
    win::WindowProc old = win::subclassWindow(control, formControlProc);
    // If the control was already subclassed, the procedure returned is formControlProc itself.
    // Storing that would make it call itself without end.
    if (old && old != formControlProc) slotOf(control) = old;
}

// Window procedure of the form's client. The form pointer is attached by the create message, so
// each case that needs the form tests for null first.
win::MsgResult formWindowProc(win::Hwnd hwnd, uint32_t message, win::MsgParam mp1, win::MsgParam mp2) {
    QplForm* form = formOfClient(hwnd);
    switch (message) {
        case win::msg::create: win::setWindowPtr(hwnd, 0, mp1); return 0;
        case win::msg::paint: paintForm(form, hwnd); return 0;
        // Erasing is left out because painting covers the whole window.
        case win::msg::eraseBackground: return 0;
        case win::msg::size: keepItemsAtTop(form, mp1, mp2); return 0;
        case win::msg::command:
            if (form) onCommand(form, mp1, mp2);
            return 0;
        case win::msg::control: return form ? onControl(form, mp1, mp2) : 0;
        case win::msg::character: return form ? onCharacter(form, hwnd, mp1, mp2) : 0;
        case win::msg::button1Down:
            // A click on the background of an embedded form activates the frame of the window that
            // holds it, if it is not active already.
            if (form && form->parentWindow) {
                win::Hwnd frame = windowFrameOf(form->parentWindow);
                if (frame && win::queryActiveWindow() != frame) win::setActiveWindow(frame);
                return 0;
            }
            return win::defWindowProc(hwnd, message, mp1, mp2);
        case win::msg::help:
            if (form) showFormHelp(form);
            return 1;
        case win::msg::activate:
            if (form && mp1) setHelpActiveWindow(form->frame);
            return win::defWindowProc(hwnd, message, mp1, mp2);
        case win::msg::close:
            if (form) {
                // Tells runFormLoop that the run is over even when a nested message loop took this
                // message. The window is not destroyed here: the default handling is not called,
                // and the form can be shown again.
                form->closeTaken = 1;
                deleteNotebookPages(form);
                // Nobody runs a modeless form: its end only hides it.
                if (form->flags & formflag::modeless) hideForm(form);
            }
            return 0;
        default: return win::defWindowProc(hwnd, message, mp1, mp2);
    }
}

void forwardToForm(QplForm* form, int16_t code, intptr_t mp1, intptr_t mp2) {
    // With code 41 and mp1 equal to 1, mp2 is an item id for the call-back, whose answer is
    // ignored. Code 4 carries a pointer to a key event record.
    if (code == 41 && mp1 == 1) {
        if (form->callback) form->callback(form, static_cast<int16_t>(mp2));
        return;
    }
    if (code == 4 && mp1) {
        // A key event record begins with its int16 code and kind.
        auto* key = reinterpret_cast<const int16_t*>(mp1);
        // Ends the run just as Esc does, on the outermost form, so a key pressed in a notebook
        // page ends the notebook's run.
        if (key[1] == 2 && key[0] == 8) endRun(runningFormOf(form), -1);
    }
}

// Returns 1 when the key has been used up and 0 when the caller should pass it on. Only presses of
// virtual keys are looked at, so letters and key releases give 0.
int16_t handleFormKey(QplForm* form, uint16_t flags, win::MsgParam mp2) {
    if ((flags & win::kc::keyUp) || !(flags & win::kc::virtualKey)) return 0;
    uint16_t key = win::highUShort(mp2);
    if (key == win::vk::tab && (flags & win::kc::shift)) key = win::vk::backtab;
    switch (key) {
        case win::vk::tab:
        case win::vk::right:
        case win::vk::down: moveFormFocus(form, 1); return 1;
        case win::vk::backtab:
        case win::vk::left:
        case win::vk::up: moveFormFocus(form, -1); return 1;
        case win::vk::newline:
        case win::vk::enter: {
            // A page hands Enter to its notebook's form, whose default item is the one to be
            // pressed.
            if (form->ownerForm) return handleFormKey(form->ownerForm, flags, mp2);
            int16_t item = form->currentDefault;
            // Without a default item Enter does nothing, yet still counts as handled.
            if (item < 0) return 1;
            int16_t answer = form->callback ? form->callback(form, item) : item;
            // The call-back can refuse Enter by answering anything but the item it was asked
            // about.
            if (answer == item) clickItem(form, item);
            return 1;
        }
        case win::vk::esc: endRun(runningFormOf(form), -1); return 1;
        default: return 0;
    }
}

// A disabled item is refused whatever its kind. Hidden items are not ruled out here; moveFormFocus
// tests for them itself.
bool isFormItemFocusable(QplForm* form, int16_t item) {
    const QplFormItem& it = form->items[item];
    if (it.state & itemstate::disabled) return false;
    switch (itemKind(it)) {
        case 44:
        case 35:
        case 36:
        case 39:
        case 43: return true;
        default: return (it.flags & (itemflag::editable | itemflag::selectable)) != 0;
    }
}

// Steps through the items in the order of the form walk, which need not be the order of their ids,
// and wraps around at both ends. If the focused item is not part of the walk, the focus stays
// where it is and the result is still 1.
int16_t moveFormFocus(QplForm* form, int16_t direction) {
    int16_t start = getFocusedFormItem();
    std::vector<int16_t> order;
    QplFormWalk walk;
    beginFormWalk(&walk, form->items);
    for (int16_t i = nextFormItem(&walk); i >= 0; i = nextFormItem(&walk)) order.push_back(i);
    auto at = std::find(order.begin(), order.end(), start);
    if (at == order.end()) return 1;
    size_t n = order.size(), pos = static_cast<size_t>(at - order.begin());
    // Hidden items and items without a window are passed over.
    auto candidate = [&](int16_t i) {
        return isFormItemFocusable(form, i) && !(form->items[i].flags & itemflag::hidden) && formItemWindow(form, i);
    };
    int16_t target = start;
    for (size_t k = 1; k < n; ++k) {
        // With 5 items, going forward from position 4 gives (4 + 1) % 5 = 0, and going back from 0
        // gives (0 + 5 - 1) % 5 = 4. Adding n before subtracting keeps the unsigned value from
        // wrapping below zero.
        size_t idx = direction > 0 ? (pos + k) % n : (pos + n - k) % n;
        if (candidate(order[idx])) {
            target = order[idx];
            break;
        }
    }
    // When no other item qualifies, target is still start, and the focus is set on the same item
    // again.
    return activateFormItem(form, target);
}

int16_t activateFormItem(QplForm* form, int16_t item) {
    if (item < 0) return 0;
    win::Hwnd h = formItemWindow(form, item);
    if (!h) return 0;
    win::setFocus(h);
    // A focused exit item becomes the one Enter presses. Other items leave the current default
    // alone, so Enter in an entry field still presses the last one set.
    if (form->items[item].flags & itemflag::exit) form->currentDefault = item;
    return 1;
}

namespace {

// The item of a registered control whose window (or a window inside it) has
// the focus; -1 when the focus is elsewhere.
int16_t focusedControlItem(win::Hwnd focus) {
    // Climbs from the focused window until the parent is a form's client. That nearest form alone
    // decides the answer, even if it lies within a further form.
    for (win::Hwnd h = focus; h; h = win::parentOf(h)) {
        win::Hwnd up = win::parentOf(h);
        QplForm* form = up ? formOfClient(up) : nullptr;
        if (!form) continue;
        for (int16_t i = 1; i <= form->lastItem; ++i)
            if (itemKind(form->items[i]) == itemKindControl && formItemWindow(form, i) &&
                win::isDescendant(focus, win::parentOf(formItemWindow(form, i))))
                return i;
        return -1;
    }
    return -1;
}

} // namespace

// Finds the item from the window with the focus, trying the plainest cases first: a part of a
// combo box, a direct child of a form, then a window nested inside a registered control. Without
// any focus the result is 0.
int16_t getFocusedFormItem() {
    win::Hwnd focus = win::queryFocus();
    if (!focus) return 0;
    win::Hwnd parent = win::parentOf(focus);
    // The focus sits in a window inside the combo box, so the item id is the combo box's own.
    if (parent && win::windowClassName(parent) == win::kComboBoxClass)
        return static_cast<int16_t>(win::windowId(parent));
    if (formOfClient(parent)) return static_cast<int16_t>(win::windowId(focus));
    if (int16_t item = focusedControlItem(focus); item >= 0) return item;
    return static_cast<int16_t>(win::windowId(focus));
}

// The form's own help panel wins. Without one, the current page of the first notebook that has a
// valid page supplies it, and if that page has none either, nothing is shown.
void showFormHelp(QplForm* form) {
    int16_t panel = form->helpId;
    if (!panel) {
        QplFormWalk walk;
        beginFormWalk(&walk, form->items);
        for (int16_t i = nextFormItem(&walk); i >= 0 && !panel; i = nextFormItem(&walk)) {
            const QplFormItem& it = form->items[i];
            if (itemKind(it) != itemKindNotebook || !it.data) continue;
            auto* nb = static_cast<QplNotebookData*>(it.data);
            if (nb->currentPage < 0 || nb->currentPage >= nb->pages.count) continue;
            auto* page = static_cast<QplNotebookPage*>(getArrayItem(&nb->pages, nb->currentPage));
            if (page->page && page->page->helpId) panel = page->page->helpId;
            break;
        }
    }
    if (panel) showFormHelpPanel(form->frame, panel);
}

void drawBevelBox(gpi::PresSpace* ps, const win::Bounds& b, bool pressed, bool dark, bool innerLine) {
    gpi::Colour light = dark ? kFormPaleGrey : kFormWhite, shadow = dark ? kFormBlack : kFormDarkGrey;
    // Swapping the two edge colours makes the same drawing look sunken instead of raised.
    if (pressed) std::swap(light, shadow);
    gpi::setColour(ps, dark ? kFormDarkGrey : kFormPaleGrey);
    gpi::fillRect(ps, b);
    gpi::setColour(ps, light);
    gpi::drawLine(ps, {b.left, b.bottom}, {b.left, b.top - 1});
    gpi::drawLine(ps, {b.left, b.top - 1}, {b.right - 1, b.top - 1});
    gpi::setColour(ps, shadow);
    gpi::drawLine(ps, {b.right - 1, b.top - 1}, {b.right - 1, b.bottom});
    gpi::drawLine(ps, {b.right - 1, b.bottom}, {b.left, b.bottom});
    if (innerLine) {
        // A second line one pixel inside the right and bottom edges thickens the shadow. It uses
        // whatever colour the swap left as shadow.
        gpi::drawLine(ps, {b.right - 2, b.top - 2}, {b.right - 2, b.bottom + 1});
        gpi::drawLine(ps, {b.right - 2, b.bottom + 1}, {b.left + 1, b.bottom + 1});
    }
}

void paintFormButton(QplForm* form, int16_t item, const win::UserButtonPaint& p) {
    gpi::PresSpace* ps = p.ps;
    win::Bounds r = p.rect;
    int kind = itemKind(form->items[item]);
    gpi::setColour(ps, kFormDarkGrey);
    gpi::drawLine(ps, {r.left, r.top - 1}, {r.right - 1, r.top - 1});
    if (kind == 38) gpi::drawLine(ps, {r.left, r.bottom}, {r.left, r.top - 1});
    // The thin frame depends on the kind: 38 also closes the left side in dark grey, while 37 gets
    // white lines along the bottom and right.
    if (kind == 37) {
        gpi::setColour(ps, kFormWhite);
        gpi::drawLine(ps, {r.left, r.bottom}, {r.right - 1, r.bottom});
        gpi::drawLine(ps, {r.right - 1, r.bottom}, {r.right - 1, r.top - 1});
    }
    // The frame takes one pixel on each side: 0, 0, 80, 20 becomes 1, 1, 79, 19.
    win::Bounds inner{r.left + 1, r.bottom + 1, r.right - 1, r.top - 1};
    drawBevelBox(ps, inner, p.highlighted, false, false);
    int32_t shift = p.highlighted ? 1 : 0;
    std::string text = kind == 38 ? ".." : win::windowText(p.hwnd).substr(0, 80);
    bool disabled = form->items[item].state & itemstate::disabled;
    gpi::setColour(ps, disabled ? kFormDarkGrey : kFormBlack);
    gpi::setFont(ps, static_cast<gpi::UiFont>(win::sendMessage(p.hwnd, win::ctlm::queryFont, 0, 0)));
    // A pressed button moves its text one pixel right and one down; the vertical shift is negative
    // because y counts upwards.
    gpi::drawTextInBox(ps, gpi::offsetBounds(inner, shift, -shift), text, 1);
}

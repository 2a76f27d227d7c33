// The combo box: an entry field (or, for a drop-down list, the selected
// entry's text) with a button that drops a list down under it. The window is
// as high as the entry while the list is closed and grows over the list while
// it is open; the height it was created with is the open height.
#include <algorithm>

#include "platform/win/control_common.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/queue.h"
#include "platform/win/sysvalues.h"

namespace win {

namespace {

// Child handles and mode flags of one combo box, kept in its state word from msg::create to
// msg::destroy. `entry` stays 0 for a drop-down list, and the rest of the code tests it to tell
// the two styles apart. `openHeight` outlives closing, so the list can reopen at its former size.
// `resizing` and `syncing` mark changes the combo makes itself, so that the messages they cause
// are not taken for changes from outside.
struct ComboState {
    Hwnd entry = 0; // cbs::dropDown only
    Hwnd list = 0;
    int32_t openHeight = 0;
    bool open = false;
    bool resizing = false;
    bool syncing = false;
};

bool isDropList(Hwnd h) { return windowStyle(h) & cbs::dropDownList; }

int32_t entryHeight(Hwnd h) { return gpi::fontMetrics(controlFont(h)).height + 6; }

// Slightly narrower than the row is high, but at least 14: a font height of 16 gives a row of 22
// and a button of 18.
int32_t buttonWidth(Hwnd h) { return std::max(14, entryHeight(h) - 4); }

// Places the children for the current state; the entry row is at the top.
void layoutCombo(Hwnd h, ComboState& s) {
    Bounds r = windowRect(h);
    int32_t eh = entryHeight(h);
    // Child positions count from the parent's bottom left corner with y upwards, so the row starts
    // at r.top - eh. In a window 100 wide and 120 high with a 22 high row and an 18 wide button,
    // the entry sits at y 98 with width 82, and the list takes y 0 to 98.
    if (s.entry)
        setWindowPos(s.entry, 0, 0, r.top - eh, std::max(0, r.right - buttonWidth(h)), eh, swp::move | swp::size);
    if (s.list) {
        setWindowPos(s.list, 0, 0, 0, r.right, std::max(0, r.top - eh), swp::move | swp::size);
        showWindow(s.list, s.open);
    }
}

// Sets the window's height keeping its top edge.
void setHeight(Hwnd h, ComboState& s, int32_t height) {
    Bounds b = windowBounds(h);
    // Keeps msg::size from storing this height as openHeight. Without the flag, closing would
    // overwrite the open height with that of the entry row.
    s.resizing = true;
    // The position is the bottom edge, so it has to move for the top to stay: a window from 200 to
    // 322 shrunk to 22 gets its bottom at 300. An open combo is also raised to the top, so that
    // the list lies over its siblings.
    setWindowPos(h, s.open ? kHwndTop : 0, b.left, b.top - height, gpi::widthOf(b), height,
                 swp::move | swp::size | (s.open ? swp::zorder : 0));
    s.resizing = false;
    layoutCombo(h, s);
}

void showList(Hwnd h, ComboState& s, bool open) {
    if (s.open == open || !s.list) return;
    // Set before setHeight, which reads the flag for the z-order and, through layoutCombo, for the
    // list's visibility.
    s.open = open;
    // An open list gets at least four entry rows in total, so a combo created too low still shows
    // something: with a row of 22 the minimum is 88.
    setHeight(h, s, open ? std::max(s.openHeight, entryHeight(h) * 4) : entryHeight(h));
    if (open) notifyOwner(h, cbn::showList, 0);
    invalidateRect(h, nullptr, true);
}

std::string selectedText(const ComboState& s) {
    int32_t i = static_cast<int32_t>(sendMessage(s.list, lm::querySelection, lit::first, 0));
    if (i < 0) return {};
    int32_t n = static_cast<int32_t>(sendMessage(s.list, lm::queryItemTextLength, i, 0));
    // One byte more than the text for the terminating zero, which the resize below cuts off again.
    // A negative length counts as empty.
    std::string text(static_cast<size_t>(std::max(0, n)) + 1, '\0');
    sendMessage(s.list, lm::queryItemText, makeParam(i, n + 1), reinterpret_cast<MsgParam>(text.data()));
    text.resize(static_cast<size_t>(std::max(0, n)));
    return text;
}

void setComboText(Hwnd h, ComboState& s, const std::string& text) {
    // Writing the texts makes the entry send en::change and this window get msg::textChanged. The
    // flag mutes both; otherwise the owner would get cbn::efChange for a change the user did not
    // type, and the text would be set again.
    s.syncing = true;
    if (s.entry) setWindowText(s.entry, text);
    setWindowText(h, text);
    s.syncing = false;
    invalidateRect(h, nullptr, false);
}

void paintCombo(Hwnd h, const ComboState& s) {
    gpi::PresSpace* ps = beginPaint(h, nullptr);
    Bounds r = windowRect(h);
    int32_t eh = entryHeight(h), bw = buttonWidth(h);
    Bounds row{r.left, r.top - eh, r.right, r.top};
    bool enabled = isWindowEnabled(h);
    // With an entry field the child paints the text itself; the drop-down list draws its window
    // text here, highlighted while it has the focus.
    if (!s.entry) {
        Bounds field{row.left, row.bottom, row.right - bw, row.top};
        drawSunkenField(ps, field, querySysColour(enabled ? SysColour::windowBackground : SysColour::dialogBackground));
        bool focused = queryFocus() == h;
        Bounds text{field.left + 2, field.bottom + 2, field.right - 2, field.top - 2};
        if (focused) {
            gpi::setColour(ps, querySysColour(SysColour::highlightBackground));
            gpi::fillRect(ps, text);
        }
        gpi::setColour(ps, querySysColour(!enabled  ? SysColour::disabledText
                                          : focused ? SysColour::highlightText
                                                    : SysColour::windowText));
        gpi::setFont(ps, controlFont(h));
        gpi::drawTextInBox(ps, {text.left + 2, text.bottom, text.right, text.top}, windowText(h), 0);
    }
    Bounds button{row.right - bw, row.bottom, row.right, row.top};
    gpi::setColour(ps, querySysColour(SysColour::buttonFace));
    gpi::fillRect(ps, button);
    drawBevel(ps, button, !s.open);
    gpi::setColour(ps, querySysColour(enabled ? SysColour::buttonText : SysColour::disabledText));
    drawArrowHead(ps, button, false);
    endPaint(ps);
}

MsgResult onComboKey(Hwnd h, ComboState& s, MsgParam mp1, MsgParam mp2) {
    uint16_t key = virtualKeyOf(mp1, mp2);
    // Releases of virtual keys are reported as handled, so they go no further; other releases give
    // 0.
    if (!isKeyDown(mp1)) return key ? 1 : 0;
    bool alt = lowUShort(mp1) & kc::alt;
    if ((key == vk::down && alt) || key == vk::f4) {
        showList(h, s, !s.open);
        return 1;
    }
    // The keys move the selection in the list, not the text. The text follows when the list
    // reports ln::select to onChildNotify, the same path a click takes.
    if (key == vk::up || key == vk::down) {
        int32_t n = static_cast<int32_t>(sendMessage(s.list, lm::queryItemCount, 0, 0));
        int32_t i = static_cast<int32_t>(sendMessage(s.list, lm::querySelection, lit::first, 0));
        int32_t to = std::clamp(i + (key == vk::up ? -1 : 1), 0, n - 1);
        if (n > 0 && to != i) sendMessage(s.list, lm::selectItem, to, 1);
        return 1;
    }
    // These keys are taken just while the list is open. With a closed list they fall through to
    // the default procedure. Esc closes the list without restoring an earlier selection.
    if ((key == vk::enter || key == vk::newline || key == vk::esc) && s.open) {
        showList(h, s, false);
        return 1;
    }
    return defWindowProc(h, msg::character, mp1, mp2);
}

MsgResult onChildNotify(Hwnd h, ComboState& s, MsgParam mp1) {
    uint16_t id = lowUShort(mp1), code = highUShort(mp1);
    if (id == 2) { // the list
        if (code == ln::select) {
            setComboText(h, s, selectedText(s));
            notifyOwner(h, cbn::lbSelect, 0);
            // While a window holds the pointer capture, the list stays open, so a selection that
            // changes during a drag does not close it under the pointer.
            if (s.open && queryCapture() == 0) showList(h, s, false);
        } else if (code == ln::enter) {
            showList(h, s, false);
            notifyOwner(h, cbn::enter, 0);
        }
        return 0;
    }
    if (id == 1 && code == en::change && !s.syncing) { // the entry
        // The entry already has the new text. The flag stops msg::textChanged from writing it back
        // into the field while the user is typing.
        s.syncing = true;
        setWindowText(h, windowText(s.entry));
        s.syncing = false;
        notifyOwner(h, cbn::efChange, 0);
    }
    return 0;
}

MsgResult onComboMessage(Hwnd h, ComboState& s, uint32_t message, MsgParam mp1, MsgParam mp2) {
    // Both range tests rely on the lm and em numbers being consecutive; a message added outside
    // its range would not reach the child.
    if (message >= lm::queryItemCount && message <= lm::queryItemHeight) return sendMessage(s.list, message, mp1, mp2);
    if (message >= em::setTextLimit && message <= em::queryChanged)
        return s.entry ? sendMessage(s.entry, message, mp1, mp2) : 0;
    switch (message) {
        case msg::size:
            // A size set from outside is the open height. A closed combo given 120 stores 120 and
            // shrinks to its entry row at once; an open one stores it and just places its
            // children. A height no larger than the row needs no shrinking.
            if (!s.resizing) {
                s.openHeight = highShort(mp2);
                if (s.openHeight > entryHeight(h) && !s.open)
                    setHeight(h, s, entryHeight(h));
                else
                    layoutCombo(h, s);
            }
            return 0;
        case msg::paint: paintCombo(h, s); return 0;
        case msg::textChanged:
            if (!s.syncing) setComboText(h, s, windowText(h));
            return 0;
        case msg::enable:
            if (s.entry) enableWindow(s.entry, mp1 != 0);
            invalidateRect(h, nullptr, false);
            return 0;
        case msg::setFocus:
            if (mp2 && s.entry) setFocus(s.entry);
            // On losing the focus, mp1 names the window that gets it. Focus moving to the entry or
            // the list stays inside the combo and must not close it.
            if (!mp2 && s.open && !isDescendant(static_cast<Hwnd>(mp1), h)) showList(h, s, false);
            invalidateRect(h, nullptr, false);
            return 0;
        case msg::button1Down:
        case msg::button1DblClk:
            if (!s.entry)
                setFocus(h);
            else
                setFocus(s.entry);
            // With y upwards, the entry row is the strip from top - entryHeight to the top. A
            // click there toggles the list.
            if (highShort(mp1) >= windowRect(h).top - entryHeight(h)) showList(h, s, !s.open);
            return 1;
        case msg::character: return onComboKey(h, s, mp1, mp2);
        case msg::control: return onChildNotify(h, s, mp1);
        case cbm::showList: showList(h, s, mp1 != 0); return 1;
        case cbm::isListShowing: return s.open;
        default: return defWindowProc(h, message, mp1, mp2);
    }
}

} // namespace

MsgResult comboBoxProc(Hwnd h, uint32_t message, MsgParam mp1, MsgParam mp2) {
    MsgResult r = 0;
    if (handleFontMessage(h, message, mp1, r)) {
        // The children draw with their own fonts, so a new one is passed on to them. The state is
        // null outside the time between create and destroy, hence the test.
        if (auto* s = controlState<ComboState>(h); s && message == ctlm::setFont) {
            if (s->entry) sendMessage(s->entry, message, mp1, mp2);
            sendMessage(s->list, message, mp1, mp2);
        }
        return r;
    }
    if (message == msg::create) {
        // Attached before the children exist, so that messages they cause while being created find
        // a state. The ids 1 and 2 given to them below are what onChildNotify tells them apart by.
        auto* s = attachState<ComboState>(h);
        if (!isDropList(h))
            s->entry = createWindow({.parent = h,
                                     .owner = h,
                                     .className = kEntryFieldClass,
                                     .text = windowText(h),
                                     .style = ws::visible | es::margin | es::autoScroll,
                                     .id = 1});
        // The list fills the room under the entry row, whatever its rows.
        s->list =
            createWindow({.parent = h, .owner = h, .className = kListBoxClass, .style = ls::noAdjustPos, .id = 2});
        if (s->entry) sendMessage(s->entry, em::setTextLimit, 1024, 0);
        return s->list ? 0 : 1;
    }
    if (message == msg::destroy) {
        // This also clears the state word, so later messages take the default path at the end.
        freeState<ComboState>(h);
        forgetControlFont(h);
        return 0;
    }
    if (message == msg::eraseBackground) return 0;
    auto* s = controlState<ComboState>(h);
    return s ? onComboMessage(h, *s, message, mp1, mp2) : defWindowProc(h, message, mp1, mp2);
}

} // namespace win

// Building a form from its template: the frame, one control per item, the
// Alt+letter table; opening, closing and the template's geometry and walks.
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/windows/debuglog.h"
#include "framework/windows/form.h"
#include "framework/windows/formevents.h"
#include "framework/base/memory.h"
#include "framework/resources/reslib.h"
#include "framework/windows/formwindowops.h"
#include "framework/windows/smallcontrols.h"
#include "framework/resources/systemvalues.h"
#include "framework/windows/window.h"
#include "platform/win/controls.h"
#include "platform/win/frame.h"
#include "platform/win/queue.h"
#include "platform/win/sysvalues.h"
#include "platform/win/system.h"
#include "platform/win/window.h"

namespace {

// Turns a form template, an array of items linked by head, next and tail, into windows and takes
// them down again. openForm fetches the template, and openFormTemplate hands it to buildForm,
// which makes the frame, then walks the items in pre-order and creates a window where an item
// needs one. The item's index serves as window id, so template, windows and accelerator table
// share one key. closeForm undoes this and releases the template last, because the teardown still
// walks it. Template positions run top-down and window positions bottom-up, so the geometry code
// flips y.
bool isButtonItem(const QplFormItem& it) { return itemSubkind(it) == itemButton; }

// The text shown by an item: its string or its text record's text.
const char* textOfItem(const QplFormItem& it) {
    switch (itemSubkind(it)) {
        case itemText:
        case itemBoxText: return it.data ? static_cast<const QplTextRecord*>(it.data)->text : nullptr;
        case itemButton:
        case itemString:
        case itemTitle: return static_cast<const char*>(it.data);
        default: return nullptr;
    }
}

// A static text without its first '[' (a doubled "[[" stays as it is).
std::string stripMnemonicMarker(const char* text) {
    std::string s = text ? text : "";
    size_t at = s.find('[');
    // The bounds test also lets a lone '[' at the very end be erased: "Save[" becomes "Save",
    // "[Name" becomes "Name".
    if (at != std::string::npos && !(at + 1 < s.size() && s[at + 1] == '[')) s.erase(at, 1);
    return s;
}

// A button text with its first '[' as the mnemonic marker '~'.
std::string buttonMnemonicText(const char* text) {
    std::string s = text ? text : "";
    size_t at = s.find('[');
    // The marker is replaced in place, so "Sa[ve" becomes "Sa~ve". buildFormAccelTable runs the
    // same conversion, which keeps the letter in the table equal to the one marked on the button.
    if (at != std::string::npos) s[at] = '~';
    return s;
}

// The class, style and text of an item's control; an empty class: no window.
struct ControlSpec {
    // Null means that the item gets no window, which createItemWindow counts as success.
    const char* cls = nullptr;
    uint32_t style = 0;
    std::string text;
    // Corrections added to the item's own rectangle. Window y grows upwards, so a positive dy
    // raises the control.
    int32_t dx = 0, dy = 0, dw = 0, dh = 0;
};

// Kind 18 gives a check box or radio button unless the exit flag is set; the other buttons become
// push buttons.
ControlSpec buttonSpec(const QplFormItem& it) {
    ControlSpec c{win::kButtonClass};
    int kind = itemKind(it);
    if (kind == 18 && !(it.flags & itemflag::exit)) {
        if (it.flags & itemflag::defaultItem)
            c.style = win::bs::autoThreeState;
        else if (it.flags & itemflag::radio)
            c.style = win::bs::radioButton;
        else
            c.style = win::bs::autoCheckBox;
        // Check boxes and radio buttons on consecutive rows would overlap by
        // a third of their height and hide each other's text: they keep the
        // row of a static text instead.
        c.dy = 4;
        // Together with dy = 4 this trims 4 units from the bottom and 4 from the top, so the
        // control stays centred on its row.
        c.dh = -8;
    } else {
        c.style = win::bs::pushButton;
    }
    if (it.flags & itemflag::defaultItem) c.style |= win::bs::defaultButton;
    if (it.flags & itemflag::noPointerFocus) c.style |= win::bs::noPointerFocus;
    if (it.flags & itemflag::smallFont) c.dh = -2;
    c.text = buttonMnemonicText(textOfItem(it));
    return c;
}

// The kind decides first. Kinds that the first switch does not settle fall through to the second
// one, which goes by the subkind of the data.
ControlSpec specOf(const QplFormItem& it) {
    int kind = itemKind(it), sub = itemSubkind(it);
    const char* text = textOfItem(it);
    switch (kind) {
        case 17: return {};
        case 19:
            // With a string as its data this kind has no window here; other data goes on to the
            // subkind switch.
            if (sub == itemString) return {};
            break;
        case 20: return {win::kStaticClass, win::ss::groupBox | win::ws::group, text ? text : "", 0, 4};
        case 35: return {win::kComboBoxClass, win::cbs::dropDownList, "", -1, 0, 1};
        case 36: return {win::kListBoxClass, 0, ""};
        case 37: return {win::kButtonClass, win::bs::userButton, text ? text : "", 0, 0, 5};
        case 38: return {win::kButtonClass, win::bs::userButton, "..", -1, 0, 2};
        case 39: {
            uint32_t style = win::mls::wordWrap | win::mls::border | win::mls::vScroll | win::mls::ignoreTab;
            // The editable flag is what lets the user type; without it the field is created
            // read-only.
            if (!(it.flags & itemflag::editable)) style |= win::mls::readOnly;
            return {win::kMleClass, style, ""};
        }
        case itemKindUser: return {kUserButtonClass, 0, ""};
        case itemKindNotebook:
            return {win::kNotebookClass,
                    win::bks::backPagesBottomRight | win::bks::majorTabRight | win::bks::spiralBind |
                        win::bks::tabTextCenter,
                    ""};
        case itemKindSpin:
            return {win::kSpinButtonClass, win::spbs::numericOnly | win::spbs::justRight | win::spbs::master, ""};
        case 57: return {kInfoBarClass, 0, ""};
        default: break;
    }
    switch (sub) {
        case itemString:
            // Literal text keeps its '[' characters, so the marker is not stripped here.
            if (it.flags & itemflag::literalText)
                return {win::kStaticClass, win::ss::text | win::dt::literal, text ? text : ""};
            return {win::kStaticClass, win::ss::text, stripMnemonicMarker(text)};
        case itemText: {
            auto* rec = static_cast<const QplTextRecord*>(it.data);
            // The record may be missing; the text is then empty and left without the centring
            // style.
            uint32_t style = win::ss::text | (rec && rec->justification == 2 ? win::dt::center : 0);
            return {win::kStaticClass, style, stripMnemonicMarker(text)};
        }
        case itemEntry:
        case itemBoxEntry: {
            auto* e = static_cast<const QplEntryData*>(it.data);
            uint32_t style =
                win::es::margin | win::es::autoScroll | (it.flags & itemflag::editable ? 0 : win::es::readOnly);
            return {win::kEntryFieldClass, style, e && e->text ? e->text : ""};
        }
        case itemButton: return buttonSpec(it);
        case itemImage: return {kImageButtonClass, 0, ""};
        default: return {};
    }
}

// The small font comes from the item's flag or from font 5 in its text record. Boxed texts have a
// record too, but for them the flag alone counts.
bool usesSmallFont(const QplFormItem& it) {
    if (it.flags & itemflag::smallFont) return true;
    if (itemSubkind(it) != itemText || !it.data) return false;
    return static_cast<const QplTextRecord*>(it.data)->font == 5;
}

// What follows the creation of an item's window.
void setUpControl(QplForm* form, const QplFormItem& it, win::Hwnd h, const ControlSpec& spec) {
    // The copy makes the comparisons below compare characters instead of pointers.
    // createItemWindow has already turned away a null class, which std::string could not take.
    std::string cls = spec.cls;
    if (cls == win::kButtonClass || cls == win::kEntryFieldClass || cls == win::kListBoxClass ||
        cls == win::kComboBoxClass)
        subclassFormControl(h);
    int sub = itemSubkind(it), kind = itemKind(it);
    if (cls == win::kEntryFieldClass)
        if (auto* e = static_cast<const QplEntryData*>(it.data))
            win::sendMessage(h, win::em::setTextLimit, e->bufferSize, 0);
    // User items and images get the form's pointer in their window data at offset 0, set after
    // creation.
    if (kind == itemKindUser || sub == itemImage) win::setWindowPtr(h, 0, reinterpret_cast<win::MsgParam>(form));
    if (usesSmallFont(it)) win::sendMessage(h, win::ctlm::setFont, static_cast<win::MsgParam>(gpi::UiFont::small), 0);
    if (cls == win::kButtonClass && (spec.style & win::bs::typeMask) != win::bs::pushButton) {
        // Undetermined wins over checked when both bits are set, the same precedence as in
        // getFormItemTriState.
        int check = (it.state & itemstate::undetermined) ? 2 : (it.state & itemstate::checked) ? 1 : 0;
        win::sendMessage(h, win::bm::setCheck, check, 0);
    }
    if (kind == itemKindSpin)
        if (auto* sd = static_cast<const QplSpinData*>(it.data)) {
            // The limits are sent before the value, with the maximum as the first parameter.
            win::sendMessage(h, win::spbm::setLimits, sd->maximum, sd->minimum);
            win::sendMessage(h, win::spbm::setCurrentValue, sd->value, 0);
        }
}

// The margins between template and client area: the template's size includes the inset on all four
// sides and the caption band at the top. buildForm sets the inset to 0 for a form with the noInset
// flag.
struct BuildGeometry {
    int32_t inset = 7, caption = 0;
};

// Returns false only when a window could not be created, which makes buildForm give up the whole
// form. An item that needs no window returns true.
bool createItemWindow(QplForm* form, int16_t i, const BuildGeometry& g) {
    QplFormItem* items = form->items;
    const QplFormItem& it = items[i];
    int16_t ax, ay;
    getFormItemPos(items, i, &ax, &ay);
    // Both positions are absolute, so subtracting the root's leaves the offset from the form's top
    // left corner.
    int32_t rx = ax - items[0].x, ry = ay - items[0].y;
    if (itemKind(it) == itemKindControl) {
        // Registered controls are placed with y counted from the top, unlike the windows created
        // below, and are widened by one unit on each side.
        if (createFormControlWindow(form, i, rx - g.inset - 1, ry - g.inset - g.caption, it.w + 2, it.h)) return true;
        debugMessage("cannot create an QPL control");
        return false;
    }
    ControlSpec spec = specOf(it);
    if (!spec.cls) return true;
    uint32_t style = spec.style | win::ws::syncPaint | win::ws::visible;
    if (it.state & itemstate::disabled) style |= win::ws::disabled;
    // Hidden items still get a window, so showFormItem can reveal them later without a rebuild.
    if (it.flags & itemflag::hidden) style &= ~win::ws::visible;
    // Flips y to count from the bottom. With a root height of 200, ry 50, item height 20 and inset
    // 7 this gives 200 - 50 - 20 - 7 = 123. With a caption band of 27 the client is 159 high, so
    // the item's top lies 159 - 143 = 16 below the client's top, which equals 50 - 7 - 27.
    int32_t y = items[0].h - ry - it.h - g.inset;
    // The id is the item's index; formItemWindow relies on this to find the window again.
    win::Hwnd h = win::createWindow({.parent = form->client,
                                     .owner = form->client,
                                     .className = spec.cls,
                                     .text = spec.text,
                                     .style = style,
                                     .x = rx - g.inset + spec.dx,
                                     .y = y + spec.dy,
                                     .cx = it.w + spec.dw,
                                     .cy = it.h + spec.dh,
                                     .id = static_cast<uint16_t>(i),
                                     .behind = win::kHwndTop});
    if (!h) {
        debugMessage("cannot create a control");
        return false;
    }
    setUpControl(form, it, h, spec);
    return true;
}

// An item takes one role at most, tested in the order default, help, marked. If several items
// carry the same flag, the last one in the walk wins.
void noteSpecialItem(QplForm* form, int16_t i) {
    uint16_t flags = form->items[i].flags;
    if (flags & itemflag::defaultItem)
        form->defaultItem = form->currentDefault = i;
    else if (flags & itemflag::help)
        form->helpItem = i;
    else if (flags & itemflag::marked)
        form->markedItem = i;
}

win::Hwnd createFormFrame(QplForm* form, const BuildGeometry& g, const char* title) {
    QplFormItem* items = form->items;
    uint32_t fcf =
        (form->flags & formflag::titled) ? win::fcf::titleBar | win::fcf::sysMenu | win::fcf::dialogBorder : 0;
    // The client area is what remains of the template without the insets and the caption band; the
    // frame is then sized around it.
    int32_t w = items[0].w - 2 * g.inset, h = items[0].h - g.caption - 2 * g.inset;
    int32_t fw = w, fh = h;
    if (!(form->flags & formflag::noInset)) {
        win::Bounds fr = win::calcFrameRectFor(fcf, {0, 0, w, h}, false);
        fw = fr.right + 4;
        fh = gpi::heightOf(fr);
    }
    win::Hwnd parent = 0, owner = 0;
    // A form inside another window is a child of that window's client. Otherwise it has no parent
    // and is owned by the last active document's client.
    if (form->parentWindow)
        parent = owner = windowClientOf(form->parentWindow);
    else
        owner = lastActiveDocumentClient();
    int32_t screenH = win::querySysValue(win::SysValue::screenHeight);
    // The height used for flipping y must be that of the surface the frame sits on: the parent's
    // if there is one, else the screen's. With height 768, template y 100 and frame height 200 the
    // frame's y is 468.
    if (parent) screenH = gpi::heightOf(win::windowRect(parent));
    return win::createFrame({.parent = parent,
                             .owner = owner,
                             .style = win::ws::saveBits | win::ws::syncPaint,
                             .flags = fcf,
                             .title = title ? title : "",
                             .clientClass = kDialogClass,
                             .clientStyle = win::ws::visible | win::ws::saveBits,
                             .clientData = form,
                             .x = items[0].x,
                             .y = screenH - items[0].y - fh,
                             .cx = fw,
                             .cy = fh},
                            &form->client);
}

int16_t buildForm(QplForm* form) {
    QplFormItem* items = form->items;
    // lastItem grows to the highest index met in the walk and is the upper bound that id checks
    // use, so it starts again at 0 for each build.
    form->lastItem = 0;
    form->defaultItem = form->currentDefault = -1;
    form->markedItem = form->helpItem = 0;
    const char* title = findFormCaption(items);
    // Centring overwrites the root's x and y in the template, so it must come before
    // createFormFrame reads them.
    if (!(form->flags & formflag::noCentre)) centerForm(items);
    BuildGeometry g;
    if (form->flags & formflag::noInset) g.inset = 0;
    g.caption = formCaptionBand(form);
    form->frame = createFormFrame(form, g, title);
    if (!form->frame) {
        debugMessage("cannot create master window");
        form->client = 0;
        return 0;
    }
    QplFormWalk walk;
    beginFormWalk(&walk, items);
    for (int16_t i = nextFormItem(&walk); i >= 0; i = nextFormItem(&walk)) {
        if (i > form->lastItem) form->lastItem = i;
        // Item 0 is the form itself and its window is the client, so no control is created for it.
        if (i > 0 && !createItemWindow(form, i, g)) {
            // Destroying the frame takes the controls made so far with it; clearing both handles
            // then makes formItemWindow return 0 instead of a dead window.
            win::destroyWindow(form->frame);
            form->frame = form->client = 0;
            return 0;
        }
        noteSpecialItem(form, i);
    }
    // A form inside another window gets no accelerator table of its own.
    if (form->parentWindow) return 1;
    if (buildFormAccelTable(form)) return 1;
    win::destroyWindow(form->frame);
    form->frame = form->client = 0;
    return 0;
}

} // namespace

int16_t openForm(QplForm* form, const char* resourceName, int index, QplFormCallback callback, int16_t flags) {
    // The flags must be in place before the build, which reads them for the centring, the insets
    // and the title bar.
    form->flags = flags;
    QplFormItem* items = getResource(resourceName, static_cast<int16_t>(index));
    if (!items) {
        // A negative index tells closeForm that there is no template to release.
        form->templateIndex = -1;
        return 0;
    }
    std::snprintf(form->resourceName, sizeof form->resourceName, "%s", resourceName);
    form->templateIndex = static_cast<int16_t>(index);
    if (!openFormTemplate(form, items, callback, nullptr)) return 0;
    form->open = 1;
    return 1;
}

// The form keeps the items pointer, so the template must outlive the open form. The caller sets
// form->flags beforehand, since buildForm reads them and this function leaves them alone.
int16_t openFormTemplate(QplForm* form, QplFormItem* items, QplFormCallback callback, QplWindow* parentWindow) {
    form->items = items;
    form->callback = callback;
    form->visible = 0;
    form->result = -1;
    form->parentWindow = parentWindow;
    form->ownerForm = nullptr;
    if (!buildForm(form)) return 0;
    form->open = 1;
    return 1;
}

// Notebook page arrays and the accelerator block are freed even when there is no frame; 0 then
// means only that no window was there to destroy.
int16_t destroyFormWindows(QplForm* form) {
    QplFormWalk walk;
    beginFormWalk(&walk, form->items);
    for (int16_t i = nextFormItem(&walk); i >= 0; i = nextFormItem(&walk))
        if (itemKind(form->items[i]) == itemKindNotebook && form->items[i].data)
            freeArray(&static_cast<QplNotebookData*>(form->items[i].data)->pages);
    freeMem(form->accelBlock);
    form->accelBlock = nullptr;
    form->accelCount = 0;
    form->accelTable = 0;
    if (!form->frame) return 0;
    // A notebook page's client lives in the notebook, away from its frame.
    if (form->client && win::isWindow(form->client) && !win::isDescendant(form->client, form->frame))
        win::destroyWindow(form->client);
    win::destroyWindow(form->frame);
    form->frame = form->client = 0;
    return 1;
}

QplForm* closeForm(QplForm* form) {
    // A form that is not open is left untouched, so closing twice does no harm.
    if (!form->open) return form;
    // Fields losing the focus as the windows go tell the callback nothing.
    form->flags = static_cast<int16_t>(form->flags & ~formflag::entryFocusLoss);
    destroyFormWindows(form);
    // This comes after destroyFormWindows, whose walk still reads the template's items.
    if (form->resourceName[0] && form->templateIndex >= 0) releaseResource(form->resourceName);
    form->open = 0;
    form->visible = 0;
    return form;
}

void centerForm(QplFormItem* items) {
    int32_t sw = win::querySysValue(win::SysValue::screenWidth) + 1;
    int32_t sh = win::querySysValue(win::SysValue::screenHeight) + 1;
    // With a screen width of 640 and a form width of 300, x is (641 - 300) / 2 = 170. A form wider
    // than the screen gets a negative x.
    items[0].x = static_cast<int16_t>((sw - items[0].w) / 2);
    items[0].y = static_cast<int16_t>((sh - items[0].h) / 2);
}

const char* findFormCaption(QplFormItem* items) {
    const char* best = nullptr;
    size_t length = 0;
    QplFormWalk walk;
    beginFormWalk(&walk, items);
    for (int16_t i = nextFormItem(&walk); i >= 0; i = nextFormItem(&walk)) {
        const QplFormItem& it = items[i];
        if (itemKind(it) != itemKindCaption || itemSubkind(it) != itemString || !it.data) continue;
        const char* text = static_cast<const char*>(it.data);
        // The longest caption string wins and, between equal lengths, the first in the walk. The
        // result points into the template, and setFormTitle writes through it.
        if (!best || std::strlen(text) > length) {
            best = text;
            length = std::strlen(text);
        }
    }
    return best;
}

// Returns 0 only when the allocation fails. A form without mnemonics still gets a block, with a
// count of 0.
int16_t buildFormAccelTable(QplForm* form) {
    std::vector<FormAccel> entries;
    QplFormWalk walk;
    beginFormWalk(&walk, form->items);
    for (int16_t i = nextFormItem(&walk); i >= 0; i = nextFormItem(&walk)) {
        const QplFormItem& it = form->items[i];
        if (!isButtonItem(it) || !it.data) continue;
        std::string text = buttonMnemonicText(static_cast<const char*>(it.data));
        size_t at = text.find('~');
        if (at == std::string::npos || at + 1 >= text.size()) continue;
        int c = std::tolower(static_cast<unsigned char>(text[at + 1]));
        // Only letters get an entry. A doubled "[[" has become "~[" by now and drops out here.
        if (c < 'a' || c > 'z') continue;
        entries.push_back({33, static_cast<int16_t>(c), i});
    }
    // The 4 bytes are the two int16 header words, the count and a zero; the entries follow from
    // block + 2.
    int32_t size = 4 + static_cast<int32_t>(entries.size() * sizeof(FormAccel));
    auto* block = static_cast<int16_t*>(allocMem(size));
    if (!block) return 0;
    block[0] = static_cast<int16_t>(entries.size());
    block[1] = 0;
    if (!entries.empty()) std::memcpy(block + 2, entries.data(), entries.size() * sizeof(FormAccel));
    form->accelBlock = block;
    form->accelCount = static_cast<int16_t>(entries.size());
    // The table handle is the block's own address, not a second allocation, so destroyFormWindows
    // frees accelBlock and merely zeroes this.
    form->accelTable = reinterpret_cast<uintptr_t>(block);
    return 1;
}

// Item positions are relative to the parent, so the sum runs up to and including the root. Root
// (100, 50), group (20, 30) and button (5, 6) give (125, 86). A negative index gives (0, 0).
void getFormItemPos(QplFormItem* items, int index, int16_t* x, int16_t* y) {
    int32_t sx = 0, sy = 0;
    for (int16_t i = static_cast<int16_t>(index); i >= 0; i = parentFormItem(items, i)) {
        sx += items[i].x;
        sy += items[i].y;
    }
    *x = static_cast<int16_t>(sx);
    *y = static_cast<int16_t>(sy);
}

void getFormItemSize(QplFormItem* items, int16_t index, int16_t* w, int16_t* h) {
    // Index -1 stands for the whole screen.
    if (index == -1) {
        *w = static_cast<int16_t>(win::querySysValue(win::SysValue::screenWidth));
        *h = static_cast<int16_t>(win::querySysValue(win::SysValue::screenHeight));
        return;
    }
    *w = items[index].w;
    *h = items[index].h;
}

int16_t parentFormItem(QplFormItem* items, int16_t index) {
    if (index <= 0) return -1;
    // Follow the siblings to the last one, whose next is the parent.
    int16_t i = index;
    // The guard bounds the search, so a chain of siblings that loops ends in -1 instead of
    // hanging.
    for (int guard = 0; guard < 32767; ++guard) {
        int16_t next = items[i].next;
        if (next < 0) return -1;
        // A last child and its parent point at each other through next and tail. If 3, 4 and 5 are
        // the children of 2, then item 5 has next 2 and item 2 has tail 5, so the search from 3
        // goes 4, 5, 2.
        if (items[next].tail == i) return next;
        i = next;
    }
    return -1;
}

// The band at the top of a template that a dialog's title bar takes: its
// items begin below it.
int32_t formCaptionBand(const QplForm* form) {
    // Multiplying before dividing keeps the precision: a metric of 20 gives 440 / 16 = 27.
    return (form->flags & formflag::noInset) ? 0 : getSystemMetric(2) * 22 / 16;
}

void formItemClientPos(QplForm* form, int16_t index, int16_t* x, int16_t* y) {
    int16_t ax, ay;
    getFormItemPos(form->items, index, &ax, &ay);
    QplFormItem& root = form->items[0];
    // The same flip as in createItemWindow: y is the distance from the form's bottom to the item's
    // bottom edge.
    int32_t cx = ax - root.x, cy = root.h - (ay - root.y) - form->items[index].h;
    if (!form->parentWindow) {
        // This matches the default inset of BuildGeometry.
        cx -= 7;
        cy -= 7;
    }
    *x = static_cast<int16_t>(cx);
    *y = static_cast<int16_t>(cy);
}

void beginFormWalk(QplFormWalk* walk, QplFormItem* items) {
    walk->items = items;
    walk->depth = 0;
    walk->current = 0;
    walk->next = 0;
}

int16_t nextFormItem(QplFormWalk* walk) {
    // The walk holds the item to return next, and each call returns it and works out its
    // successor. The depth after a call therefore belongs to the item in walk->next, not to the
    // one returned.
    int16_t i = walk->next;
    if (i < 0) return -1;
    walk->current = i;
    QplFormItem* items = walk->items;
    // Next in pre-order: the first child, else the next sibling of the
    // nearest item that has one.
    if (items[i].head >= 0) {
        walk->next = items[i].head;
        ++walk->depth;
        return i;
    }
    int16_t at = i;
    while (true) {
        // Climbing back to the root means that the whole tree has been visited.
        if (at == 0) {
            walk->next = -1;
            break;
        }
        int16_t next = items[at].next;
        if (next < 0) {
            walk->next = -1;
            break;
        }
        // With children 1 and 3 under the root and 2 under 1, the walk climbs from 2 to 1 here,
        // then moves on to 3: the order is 0, 1, 2, 3.
        if (items[next].tail == at) { // back to the parent
            at = next;
            --walk->depth;
            continue;
        }
        walk->next = next;
        break;
    }
    return i;
}

int16_t seekFormItem(QplFormWalk* walk, int16_t id) {
    while (walk->next >= 0 && walk->next != id) nextFormItem(walk);
    // The walk stops in front of the item, so the following nextFormItem call returns it. The
    // search runs forward only; an item already passed is not found.
    return walk->next == id ? 1 : 0;
}

int16_t nextSiblingItem(QplFormItem* items, int16_t index) {
    if (index <= 0) return -1;
    int16_t next = items[index].next;
    if (next < 0) return -1;
    // The siblings form a ring: children 3, 4 and 5 go 3, 4, 5, 3. An only child returns itself,
    // so callers must stop when they are back at their start.
    if (items[next].tail == index) return items[next].head; // wrap to the parent's first child
    return next;
}

win::Hwnd formItemWindow(const QplForm* form, int16_t id) {
    if (!form || !form->client || id < 0) return 0;
    if (id == 0) return form->client;
    // The id is checked against lastItem before it is used as an index into the items.
    if (form->items && id <= form->lastItem && itemKind(form->items[id]) == itemKindControl) {
        // A registered control: the client of its window record.
        auto* data = static_cast<const QplControlData*>(form->items[id].data);
        return data && data->window && win::isWindow(data->window->clientHwnd) ? data->window->clientHwnd : 0;
    }
    return win::windowFromId(form->client, static_cast<uint16_t>(id));
}

QplForm* formOfClient(win::Hwnd client) {
    // The class is checked first, because only a form's client can be expected to hold a form
    // pointer in its window data.
    if (!client || win::windowClassName(client) != kDialogClass) return nullptr;
    return reinterpret_cast<QplForm*>(win::windowPtr(client, 0));
}

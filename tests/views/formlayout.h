// The layout checks of a form as it is built or shown: controls inside the
// form's window, none over another or crowding a push button or a group
// box, and every text within its control in the font the control draws
// with. Each answers the faults it found as a text ("" when none). Shared by
// the layout test of the library's forms and the tests that open the
// program's dialogs as the user meets them.
#pragma once
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "framework/base/dynarray.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "framework/windows/notebookpages.h"
#include "platform/gpi/font.h"
#include "platform/gpi/ps.h"
#include "platform/win/controls.h"
#include "platform/win/window.h"
#include "tests/support/screenpicture.h"

namespace formlayout {

constexpr int kComboKind = 35;

// The window of a form's item on the form's client; 0 for an item without
// a window of its own (a caption, a box of radio buttons), whose id may name
// another window there (the frame of a registered control).
inline win::Hwnd controlOfItem(QplForm* form, int16_t i) {
    const QplFormItem& it = form->items[i];
    if (itemKind(it) == 17 || (itemKind(it) == itemKindCaption && itemSubkind(it) == itemString)) return 0;
    win::Hwnd h = formItemWindow(form, i);
    // A registered control: its window record's frame stands on the form.
    if (h && itemKind(it) == itemKindControl) h = win::parentOf(h);
    return h && win::parentOf(h) == form->client ? h : 0;
}

// The items whose windows leave their form's client, with their rectangles.
inline std::string findOverflows(QplForm* form) {
    std::ostringstream out;
    win::Bounds client = win::windowRect(form->client);
    for (int16_t i = 1; i <= form->lastItem; ++i) {
        win::Hwnd h = controlOfItem(form, i);
        if (!h) continue;
        win::Bounds b = win::windowBounds(h);
        // A combination box's window reaches down over its drop-down list.
        bool combo = itemKind(form->items[i]) == kComboKind;
        bool inside = b.left >= client.left && b.right <= client.right && b.top <= client.top &&
                      (combo || b.bottom >= client.bottom);
        if (!inside)
            out << " item " << i << " at (" << b.left << ", " << b.bottom << ", " << b.right << ", " << b.top
                << ") in (" << client.right << " x " << client.top << ");";
    }
    return out.str();
}

// What a control covers of its form: a combination box only its entry row
// (its window reaches down over the list, hidden until dropped).
inline win::Bounds coveredBy(win::Hwnd h) {
    win::Bounds b = win::windowBounds(h);
    if (win::windowClassName(h) == win::kComboBoxClass)
        if (win::Hwnd list = win::windowFromId(h, 2)) b.bottom += win::windowBounds(list).top;
    return b;
}

inline bool isGroupBox(win::Hwnd h) {
    return win::windowClassName(h) == win::kStaticClass && (win::windowStyle(h) & win::ss::groupBox);
}

inline bool contains(const win::Bounds& outer, const win::Bounds& inner) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.bottom >= outer.bottom &&
           inner.top <= outer.top;
}

inline bool isPushButton(win::Hwnd h) {
    return win::windowClassName(h) == win::kButtonClass &&
           (win::windowStyle(h) & win::bs::typeMask) == win::bs::pushButton;
}

// The room a control keeps clear around it: a push button's bevel and a
// group box's frame need a few pixels before the next control, or a text
// seems to run into them (a check box flush on an OK button).
inline constexpr int32_t kClearance = 2;
inline win::Bounds keptClear(win::Hwnd h, int32_t clearance) {
    win::Bounds b = coveredBy(h);
    if (isPushButton(h) || isGroupBox(h))
        b = {b.left - clearance, b.bottom - clearance, b.right + clearance, b.top + clearance};
    return b;
}

// The pairs of controls of the form that overlap or crowd each other, with
// their rectangles, leaving out hidden ones (the form itself is not shown):
// a group box may only hold a control whole, and a push button or a group
// box keeps `clearance` pixels free around it.
inline std::string findOverlaps(QplForm* form, int32_t clearance) {
    std::vector<std::pair<int16_t, win::Hwnd>> shown;
    for (int16_t i = 1; i <= form->lastItem; ++i) {
        win::Hwnd h = controlOfItem(form, i);
        if (h && (win::windowStyle(h) & win::ws::visible)) shown.emplace_back(i, h);
    }
    std::ostringstream out;
    for (size_t a = 0; a < shown.size(); ++a)
        for (size_t b = a + 1; b < shown.size(); ++b) {
            const win::Bounds ra = coveredBy(shown[a].second), rb = coveredBy(shown[b].second);
            const win::Bounds ca = keptClear(shown[a].second, clearance), cb = keptClear(shown[b].second, clearance);
            if (gpi::isEmpty(gpi::intersectBounds(ca, rb)) && gpi::isEmpty(gpi::intersectBounds(ra, cb))) continue;
            if ((isGroupBox(shown[a].second) && contains(ra, cb)) || (isGroupBox(shown[b].second) && contains(rb, ca)))
                continue;
            out << " items " << shown[a].first << " (" << ra.left << ", " << ra.bottom << ", " << ra.right << ", "
                << ra.top << ") and " << shown[b].first << " (" << rb.left << ", " << rb.bottom << ", " << rb.right
                << ", " << rb.top << ");";
        }
    return out.str();
}

// A field the user types into and sees framed: an entry field, a spin
// field or a registered control (the program's text box).
inline bool isFramedField(QplForm* form, int16_t i, win::Hwnd h) {
    const std::string cls = win::windowClassName(h);
    return cls == win::kEntryFieldClass || cls == win::kSpinButtonClass || itemKind(form->items[i]) == itemKindControl;
}

// The pairs of entry fields, spin fields and text boxes of the form closer
// than `clearance` pixels: frames flush on each other read as one box. With
// `textBoxPairs` only the pairs with a text box among them.
inline std::string findCrowdedFields(QplForm* form, int32_t clearance, bool textBoxPairs = false) {
    std::vector<std::pair<int16_t, win::Bounds>> fields;
    for (int16_t i = 1; i <= form->lastItem; ++i) {
        win::Hwnd h = controlOfItem(form, i);
        if (!h || !(win::windowStyle(h) & win::ws::visible)) continue;
        if (isFramedField(form, i, h)) fields.emplace_back(i, coveredBy(h));
    }
    const auto textBox = [form](int16_t i) { return itemKind(form->items[i]) == itemKindControl; };
    std::ostringstream out;
    for (size_t a = 0; a < fields.size(); ++a)
        for (size_t b = a + 1; b < fields.size(); ++b) {
            if (textBoxPairs && !textBox(fields[a].first) && !textBox(fields[b].first)) continue;
            const win::Bounds& ra = fields[a].second;
            const win::Bounds around{ra.left - clearance, ra.bottom - clearance, ra.right + clearance,
                                     ra.top + clearance};
            if (gpi::isEmpty(gpi::intersectBounds(around, fields[b].second))) continue;
            out << " items " << fields[a].first << " and " << fields[b].first << ";";
        }
    return out.str();
}

// The shown fields of a shown form whose frame does not show on all four
// sides, as the form is drawn on the desktop: on each side of the field's
// window, at least nine in ten of the frame's pixels must stand out (by more
// than 24 in a channel) from the field's inside next to them. A side drawn
// in the colour of the inside vanishes, and the box seems cut at its
// neighbour or at the dialog's edge.
inline std::string findUnframedFields(QplForm* form) {
    const win::Bounds client = win::windowRect(form->client);
    const screenpicture::Picture picture =
        screenpicture::clientPicture(form->client, gpi::widthOf(client), gpi::heightOf(client));
    const auto standsOut = [](uint32_t a, uint32_t b) {
        for (int shift : {0, 8, 16}) {
            const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
            if (d > 24 || d < -24) return true;
        }
        return false;
    };
    std::ostringstream out;
    for (int16_t i = 1; i <= form->lastItem; ++i) {
        win::Hwnd h = controlOfItem(form, i);
        if (!h || !(win::windowStyle(h) & win::ws::visible) || !isFramedField(form, i, h)) continue;
        // A spin field's frame is its entry part's; the arrows stand beside.
        if (win::windowClassName(h) == win::kSpinButtonClass) continue;
        const win::Bounds b = win::windowBounds(h);
        if (gpi::widthOf(b) < 4 || gpi::heightOf(b) < 4) continue;
        // Picture rows run from the top; bounds from the bottom.
        const int32_t left = b.left, right = b.right - 1, top = picture.height - b.top,
                      bottom = picture.height - 1 - b.bottom;
        if (left < 0 || top < 0 || right >= picture.width || bottom >= picture.height) continue;
        struct Side {
            const char* name;
            int32_t x0, y0, dx, dy, n, inX, inY; // first pixel, step, count, offset to the inside
        };
        const Side sides[] = {
            {"left", left, top + 1, 0, 1, bottom - top - 1, 1, 0},
            {"right", right, top + 1, 0, 1, bottom - top - 1, -1, 0},
            {"top", left + 1, top, 1, 0, right - left - 1, 0, 1},
            {"bottom", left + 1, bottom, 1, 0, right - left - 1, 0, -1},
        };
        for (const Side& side : sides) {
            int32_t seen = 0;
            for (int32_t k = 0; k < side.n; ++k) {
                const int32_t x = side.x0 + k * side.dx, y = side.y0 + k * side.dy;
                if (standsOut(picture.at(x, y), picture.at(x + side.inX, y + side.inY))) ++seen;
            }
            if (side.n > 0 && seen * 10 < side.n * 9)
                out << " item " << i << " shows " << seen << " of " << side.n << " pixels of its " << side.name
                    << " edge;";
        }
    }
    return out.str();
}

// A control's text as it is drawn: without its mnemonic marks ("~~" is a
// plain '~') and without the trailing blanks of a place-holder.
inline std::string drawnText(win::Hwnd h) {
    const std::string text = win::windowText(h);
    const bool literal = win::windowClassName(h) == win::kStaticClass && (win::windowStyle(h) & win::dt::literal);
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '~' && !literal) {
            if (i + 1 < text.size() && text[i + 1] == '~') out += text[++i];
            continue;
        }
        out += text[i];
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// The width a control leaves its text, as the controls draw it: a static
// text its whole width, a group box its title between the frame's corner
// and a gap before the frame's end, a check box or radio button the width
// beside its mark, a push button the width inside its bevel (and inside the
// heavy border of a default button). -1: a control whose text is not
// measured (owner-drawn, wrapped, entry fields and lists).
inline int32_t textRoomOf(win::Hwnd h) {
    const std::string cls = win::windowClassName(h);
    const uint32_t style = win::windowStyle(h);
    const int32_t width = gpi::widthOf(win::windowRect(h));
    if (cls == win::kStaticClass) {
        switch (style & win::ss::kindMask) {
            case win::ss::text: return (style & win::dt::wordBreak) ? -1 : width;
            case win::ss::groupBox: return width - 9 - 6;
            default: return -1;
        }
    }
    if (cls != win::kButtonClass) return -1;
    switch (style & win::bs::typeMask) {
        case win::bs::pushButton: return width - 4 - ((style & win::bs::defaultButton) ? 2 : 0);
        case win::bs::userButton: return -1;
        default: return width - 13 - 6;
    }
}

// The shown controls whose text is wider than the room the control gives
// it, in the font the control draws with: the text is cut at its right edge.
inline std::string findCutTexts(QplForm* form) {
    std::ostringstream out;
    for (int16_t i = 1; i <= form->lastItem; ++i) {
        win::Hwnd h = controlOfItem(form, i);
        if (!h || !(win::windowStyle(h) & win::ws::visible)) continue;
        const int32_t room = textRoomOf(h);
        if (room < 0) continue;
        const std::string text = drawnText(h);
        const auto font = static_cast<gpi::UiFont>(win::sendMessage(h, win::ctlm::queryFont, 0, 0));
        const int32_t wide = gpi::measureText(font, text);
        if (wide > room) out << " item " << i << " \"" << text << "\" " << wide << " px in " << room << " px;";
    }
    return out.str();
}

// Every fault of a form as it stands, with those of the page its notebooks
// show (a page not turned to yet is not sized to its notebook).
inline std::string findLayoutFaults(QplForm* form) {
    std::string out = findOverflows(form) + findOverlaps(form, kClearance) + findCutTexts(form);
    for (int16_t i = 1; i <= form->lastItem; ++i) {
        if (itemKind(form->items[i]) != itemKindNotebook || !form->items[i].data) continue;
        auto* book = static_cast<QplNotebookData*>(form->items[i].data);
        const int16_t shown = getNotebookPage(form, i);
        if (shown < 0 || shown >= book->pages.count) continue;
        QplForm* page = static_cast<QplNotebookPage*>(getArrayItem(&book->pages, shown))->page;
        if (!page) continue;
        const std::string faults = findOverflows(page) + findOverlaps(page, kClearance) + findCutTexts(page);
        if (!faults.empty()) out += " page " + std::to_string(shown) + ":" + faults;
    }
    return out;
}

} // namespace formlayout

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

// The pairs of entry fields and spin fields of the form closer than
// `clearance` pixels: frames flush on each other read as one box.
inline std::string findCrowdedFields(QplForm* form, int32_t clearance) {
    std::vector<std::pair<int16_t, win::Bounds>> fields;
    for (int16_t i = 1; i <= form->lastItem; ++i) {
        win::Hwnd h = controlOfItem(form, i);
        if (!h || !(win::windowStyle(h) & win::ws::visible)) continue;
        const std::string cls = win::windowClassName(h);
        if (cls == win::kEntryFieldClass || cls == win::kSpinButtonClass) fields.emplace_back(i, coveredBy(h));
    }
    std::ostringstream out;
    for (size_t a = 0; a < fields.size(); ++a)
        for (size_t b = a + 1; b < fields.size(); ++b) {
            const win::Bounds& ra = fields[a].second;
            const win::Bounds around{ra.left - clearance, ra.bottom - clearance, ra.right + clearance,
                                     ra.top + clearance};
            if (gpi::isEmpty(gpi::intersectBounds(around, fields[b].second))) continue;
            out << " items " << fields[a].first << " and " << fields[b].first << ";";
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

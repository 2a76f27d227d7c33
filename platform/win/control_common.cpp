// Helpers shared by the standard controls, and their registration.
#include "platform/win/control_common.h"

#include <cctype>
#include <unordered_map>

#include "platform/win/paint.h"
#include "platform/win/queue.h"
#include "platform/win/sysvalues.h"

namespace win {

namespace {

// Fonts by window, holding just the controls that were sent ctlm::setFont. The map is created on
// first use. Entries stay until forgetControlFont, which a control calls at msg::destroy so that
// its handle leaves no font behind.
std::unordered_map<Hwnd, gpi::UiFont>& fonts() {
    static std::unordered_map<Hwnd, gpi::UiFont> map;
    return map;
}

} // namespace

// Skips doubled markers in pairs: "a~~b~Cut" passes over "~~" and gives 'c'. A null text or a '~'
// at the very end gives 0.
char mnemonicOf(const char* text) {
    if (!text) return 0;
    for (const char* p = text; *p; ++p) {
        if (*p != '~') continue;
        if (p[1] == '~') {
            ++p;
            continue;
        }
        // The cast matters for characters above 127: as a negative char they would be outside the
        // range tolower accepts.
        return p[1] ? static_cast<char>(std::tolower(static_cast<unsigned char>(p[1]))) : 0;
    }
    return 0;
}

// Controls call this first and return `result` when it gives true; on false `result` is left
// untouched.
bool handleFontMessage(Hwnd h, uint32_t message, MsgParam mp1, MsgResult& result) {
    if (message == ctlm::setFont) {
        fonts()[h] = static_cast<gpi::UiFont>(mp1);
        invalidateRect(h, nullptr, true);
        result = 1;
        return true;
    }
    if (message == ctlm::queryFont) {
        result = static_cast<MsgResult>(controlFont(h));
        return true;
    }
    return false;
}

gpi::UiFont controlFont(Hwnd h) {
    // Looks up without inserting, so asking for the font of a window that never got one adds no
    // entry.
    auto it = fonts().find(h);
    return it == fonts().end() ? gpi::UiFont::normal : it->second;
}

void forgetControlFont(Hwnd h) { fonts().erase(h); }

Hwnd notifyTarget(Hwnd h) {
    Hwnd owner = ownerOf(h);
    return owner ? owner : parentOf(h);
}

MsgResult notifyOwner(Hwnd h, uint16_t code, MsgParam data) {
    Hwnd target = notifyTarget(h);
    // A control without an owner or parent, or directly on the desktop, has nobody to tell. The 0
    // is then the same as an owner's answer of 0.
    if (!target || target == desktopWindow()) return 0;
    return sendMessage(target, msg::control, makeParam(windowId(h), code), data);
}

void drawBevel(gpi::PresSpace* ps, const Bounds& b, bool raised) {
    gpi::Colour light = querySysColour(SysColour::buttonLight);
    gpi::Colour dark = querySysColour(SysColour::buttonDark);
    // The first colour goes to the left and top edges, the second to the right and bottom. Right
    // and top lie outside the box, hence the - 1: a box from 0,0 to 10,5 has its far corner at
    // 9,4.
    gpi::setColour(ps, raised ? light : dark);
    gpi::drawLine(ps, {b.left, b.bottom}, {b.left, b.top - 1});
    gpi::drawLine(ps, {b.left, b.top - 1}, {b.right - 1, b.top - 1});
    gpi::setColour(ps, raised ? dark : light);
    gpi::drawLine(ps, {b.right - 1, b.top - 1}, {b.right - 1, b.bottom});
    gpi::drawLine(ps, {b.right - 1, b.bottom}, {b.left, b.bottom});
}

void drawSunkenField(gpi::PresSpace* ps, const Bounds& b, gpi::Colour fill) {
    gpi::setColour(ps, fill);
    gpi::fillRect(ps, b);
    gpi::setColour(ps, querySysColour(SysColour::buttonDark));
    gpi::drawRectFrame(ps, b, 1);
}

void drawFocusFrame(gpi::PresSpace* ps, const Bounds& b) {
    // The presentation space belongs to the caller, so its line style is put back at the end.
    gpi::LineStyle old = gpi::currentLineStyle(ps);
    gpi::LineStyle dotted = old;
    dotted.type = gpi::LineType::dot;
    dotted.colour = querySysColour(SysColour::windowText);
    gpi::setLineStyle(ps, dotted);
    gpi::Point pts[5] = {
        {b.left, b.bottom}, {b.right - 1, b.bottom}, {b.right - 1, b.top - 1}, {b.left, b.top - 1}, {b.left, b.bottom}};
    gpi::drawPolyline(ps, pts);
    gpi::setLineStyle(ps, old);
}

// Drops single markers and turns each pair into one '~': "~Save ~~ all~" becomes "Save ~ all".
std::string plainMnemonicText(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '~') {
            if (i + 1 < text.size() && text[i + 1] == '~') {
                out += '~';
                ++i;
            }
            continue;
        }
        out += text[i];
    }
    return out;
}

// The inverse of plainMnemonicText: "R~D" becomes "R~~D", which that function turns back into
// "R~D".
std::string literalMnemonicText(std::string_view text) {
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '~') out += '~';
    }
    return out;
}

void drawMnemonicText(gpi::PresSpace* ps, gpi::UiFont font, const Bounds& box, std::string_view text, int align) {
    std::string plain;
    size_t mark = std::string::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '~') {
            if (i + 1 < text.size() && text[i + 1] == '~') {
                plain += '~';
                ++i;
            } else if (mark == std::string::npos) {
                // An index into the stripped text, not the source: "A~~B~C" gives "A~BC" with mark
                // 3, the C. Later single markers are dropped without moving it.
                mark = plain.size();
            }
            continue;
        }
        plain += text[i];
    }
    gpi::setFont(ps, font);
    gpi::FontMetrics m = gpi::fontMetrics(font);
    int32_t width = gpi::measureText(font, plain);
    // For a text 40 wide in a box from 10 to 110, x is 10 for left, 40 for centre and 70 for
    // right.
    int32_t x = align == 1 ? (box.left + box.right - width) / 2 : align == 2 ? box.right - width : box.left;
    // Centres ascent plus descent, not the baseline: in a box from 0 to 20 with ascent 12 and
    // descent 4 the baseline is 6, and the text reaches from 2 to 18.
    int32_t base = (box.bottom + box.top - (m.ascent - m.descent)) / 2;
    gpi::PresSpace* clipped = ps;
    // Saved before narrowing, so that a text wider than its box is cut there and the caller's clip
    // returns afterwards.
    gpi::Region saved = gpi::presSpaceClip(ps);
    gpi::intersectClip(clipped, box);
    gpi::drawText(ps, {x, base}, plain);
    // A '~' at the end of the text leaves mark at plain.size(), with no character to underline.
    if (mark != std::string::npos && mark < plain.size()) {
        int32_t from = x + gpi::measureText(font, std::string_view(plain).substr(0, mark));
        int32_t to = from + gpi::measureText(font, std::string_view(plain).substr(mark, 1));
        gpi::drawLine(ps, {from, base - 2}, {to - 1, base - 2});
    }
    gpi::setClip(ps, saved);
}

void drawArrowHead(gpi::PresSpace* ps, const Bounds& box, bool up) {
    int32_t cx = (box.left + box.right) / 2, cy = (box.bottom + box.top) / 2;
    // A quarter of the shorter side, at least 2: an 18 by 22 button gives 4, so the downward head
    // has its base at cy + 3 and its tip at cy - 2.
    int32_t s = std::max(2, std::min(gpi::widthOf(box), gpi::heightOf(box)) / 4);
    gpi::Point tri[3];
    if (up) {
        tri[0] = {cx - s, cy - s / 2};
        tri[1] = {cx + s + 1, cy - s / 2};
        tri[2] = {cx, cy + s / 2 + 1};
    } else {
        tri[0] = {cx - s, cy + s / 2 + 1};
        tri[1] = {cx + s + 1, cy + s / 2 + 1};
        tri[2] = {cx, cy - s / 2};
    }
    gpi::fillPolygon(ps, tri, gpi::FillRule::winding);
}

bool registerControlClasses() {
    constexpr uint32_t clip = cs::clipSiblings;
    // The chain stops at the first class that fails; those before it stay registered. Each class
    // needs kControlWords, since attachState writes to window word 1.
    return registerClass(kStaticClass, staticProc, clip, kControlWords) &&
           registerClass(kButtonClass, buttonProc, clip, kControlWords) &&
           registerClass(kEntryFieldClass, entryFieldProc, clip, kControlWords) &&
           registerClass(kMleClass, mleProc, clip, kControlWords) &&
           registerClass(kListBoxClass, listBoxProc, clip | cs::clipChildren, kControlWords) &&
           registerClass(kComboBoxClass, comboBoxProc, clip | cs::clipChildren, kControlWords) &&
           registerClass(kSpinButtonClass, spinButtonProc, clip, kControlWords) &&
           registerClass(kNotebookClass, notebookProc, clip | cs::clipChildren, kControlWords);
}

// Line and page commands step from `top`, while the slider commands carry an absolute line. From
// top 3 with page 8, pageUp gives -5, which the caller has to clamp. Other commands leave the
// position as it is.
int32_t scrolledTop(int32_t top, MsgParam mp2, int32_t page) {
    int16_t cmd = highShort(mp2);
    if (cmd == sb::lineUp) return top - 1;
    if (cmd == sb::lineDown) return top + 1;
    if (cmd == sb::pageUp) return top - page;
    if (cmd == sb::pageDown) return top + page;
    if (cmd == sb::sliderTrack || cmd == sb::sliderPosition) return lowShort(mp2);
    return top;
}

} // namespace win

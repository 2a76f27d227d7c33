// The plain system message box: a frame with a client that lays out and
// draws the icon, text lines and buttons itself.
#include "platform/win/msgbox.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/gpi/font.h"
#include "platform/gpi/ps.h"
#include "platform/os/cp850.h"
#include "platform/win/frame.h"
#include "platform/win/frame_layout.h"
#include "platform/win/input.h"
#include "platform/win/internal.h"
#include "platform/win/paint.h"
#include "platform/win/queue.h"
#include "platform/win/sysvalues.h"
#include "platform/win/unattended.h"

namespace win {

namespace {

// Builds a modal window from a description of its buttons, runs a message loop until one is chosen
// and returns the choice, either as an mbid value or as an index into the caller's labels. The
// description is a local of the function that runs the box; the client window reaches it through a
// pointer stored at msg::create, so the window must be gone before that function returns. Input
// ends in answer, which stops the loop in showBox. Calls from other threads are sent to the GUI
// thread through the desktop window, and where no box can be shown the default button is logged
// and returned.
constexpr const char* kBoxClientClass = "#msgbox";
constexpr uint32_t kCrossThreadBox = msg::firstInternal + 2;

// The label is a bare pointer, to a literal or into the caller's label strings, which must outlive
// the box. The rectangle is filled by layoutBox and serves both painting and hit testing.
struct BoxButton {
    int32_t id;
    const char* label;
    Bounds b;
};

struct Box {
    std::vector<std::string> lines;
    std::vector<BoxButton> buttons;
    // Index into buttons, which therefore must not be empty while the box is shown.
    size_t focus = 0;
    uint32_t icon = 0;
    // Set once the frame exists; answer needs it to end the modal loop.
    Hwnd frame = 0;
    int32_t escAnswer = 0; // the answer of Esc and of closing; 0: the standard rule
};

// Lives on the calling thread's stack and merely refers to the caller's strings. That holds
// because sendMessage returns with the answer, so the caller is still waiting while the request is
// read.
struct CrossThreadRequest {
    Hwnd owner;
    std::string_view text, title;
    uint32_t style;
};

// Unknown styles get a single OK button, so the list has at least one entry and callers may index
// it without a check.
std::vector<BoxButton> buttonsFor(uint32_t style) {
    switch (style & mb::buttonMask) {
        case mb::okCancel: return {{mbid::ok, "OK", {}}, {mbid::cancel, "Cancel", {}}};
        case mb::retryCancel: return {{mbid::retry, "Retry", {}}, {mbid::cancel, "Cancel", {}}};
        case mb::abortRetryIgnore:
            return {{mbid::abort, "Abort", {}}, {mbid::retry, "Retry", {}}, {mbid::ignore, "Ignore", {}}};
        case mb::yesNo: return {{mbid::yes, "Yes", {}}, {mbid::no, "No", {}}};
        case mb::yesNoCancel: return {{mbid::yes, "Yes", {}}, {mbid::no, "No", {}}, {mbid::cancel, "Cancel", {}}};
        case mb::cancel: return {{mbid::cancel, "Cancel", {}}};
        case mb::enter: return {{mbid::enter, "Enter", {}}};
        case mb::enterCancel: return {{mbid::enter, "Enter", {}}, {mbid::cancel, "Cancel", {}}};
        default: return {{mbid::ok, "OK", {}}};
    }
}

size_t defaultIndex(uint32_t style, size_t count) {
    // The default button's number sits in bits 8 and up of the style. A number past the last
    // button falls back to the first: 2 on a Yes/No box gives index 0.
    size_t i = (style & mb::defButtonMask) >> 8;
    return i < count ? i : 0;
}

// What closing the box means: Cancel when there is such a button, otherwise the default button. A
// Yes/No box with No as default is thus answered No.
int32_t closeAnswer(const Box& box, uint32_t style) {
    for (const BoxButton& b : box.buttons)
        if (b.id == mbid::cancel) return mbid::cancel;
    return box.buttons[defaultIndex(style, box.buttons.size())].id;
}

// Splits at line breaks and wraps long lines at blanks.
std::vector<std::string> splitLines(std::string_view text, int32_t maxWidth) {
    std::vector<std::string> out;
    std::string line;
    auto flush = [&] {
        out.push_back(line);
        line.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            // CR LF counts as one break; a lone CR or LF is a break as well.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            flush();
            continue;
        }
        line += c;
        // The line is measured after each added character, so it is at most one character too long
        // when it gets cut.
        if (gpi::measureText(gpi::UiFont::normal, line) > maxWidth) {
            size_t cut = line.rfind(' ');
            std::string rest;
            // Cuts at the last blank and drops that blank: when "save the fi" is too wide, "save
            // the" is finished and "fi" starts the next line. A blank at index 0 is not used, as
            // it would leave an empty line.
            if (cut != std::string::npos && cut > 0) {
                rest = line.substr(cut + 1);
                line.erase(cut);
            } else {
                // A word without a usable blank is broken before the character that went over the
                // width.
                rest = line.substr(line.size() - 1);
                line.pop_back();
            }
            flush();
            line = rest;
        }
    }
    // The last line has no break to finish it. An empty text so yields one empty line.
    flush();
    return out;
}

// Logs a box answered without a display: its code page 850 texts become
// UTF-8 for the terminal.
} // namespace

// Stands outside the unnamed namespace, so other source files can call it.
void logMessageBox(std::string_view text, std::string_view title, std::string_view answer) {
    std::string t(text);
    // A bare CR would send the terminal back to the start of the line and overwrite what was
    // printed.
    std::replace(t.begin(), t.end(), '\r', '\n');
    std::string line = std::string(title) + ": " + t + " [" + std::string(answer) + "]";
    std::fprintf(stderr, "message box: %s\n", os::cp850ToUtf8(line).c_str());
}

namespace {

// Whether a box answers at once instead of being shown.
bool answersWithoutBox() {
    return areBoxesUnattended() || !isWindowSystemRunning() || activePresenter() == PresenterKind::headless;
}

// Picks the default button just as runBox does for the initial focus, so the answer is the one
// Enter would give on an untouched box.
int32_t answerWithoutDisplay(std::string_view text, std::string_view title, uint32_t style) {
    Box box;
    box.buttons = buttonsFor(style);
    const BoxButton& b = box.buttons[defaultIndex(style, box.buttons.size())];
    logMessageBox(text, title, b.label);
    return b.id;
}

constexpr int32_t kMargin = 12, kButtonHeight = 26, kIconSize = 32;

// One width for the whole row, taken from the widest label. Starting with "Cancel" keeps short
// labels such as "OK" from making narrow buttons. A widest text of 70 gives 94, one of 40 the
// minimum of 80.
int32_t buttonMsgBoxWidth(const Box& box) {
    int32_t w = gpi::measureText(gpi::UiFont::normal, "Cancel");
    for (const BoxButton& b : box.buttons) w = std::max(w, gpi::measureText(gpi::UiFont::normal, b.label));
    return std::max(80, w + 24);
}

void layoutBox(Box& box, int32_t cx) {
    int32_t bw = buttonMsgBoxWidth(box);
    // There is one gap of 8 fewer than there are buttons. With cx 240 and two buttons of 80 the
    // total is 168, so they start at 36 and 124 and leave 36 free on both sides.
    int32_t total = static_cast<int32_t>(box.buttons.size()) * (bw + 8) - 8;
    int32_t x = (cx - total) / 2;
    for (BoxButton& b : box.buttons) {
        // y is measured from the bottom of the client, so this puts the row below the text.
        b.b = {x, kMargin, x + bw, kMargin + kButtonHeight};
        x += bw + 8;
    }
}

void drawIcon(gpi::PresSpace* ps, uint32_t icon, Bounds r) {
    if (!icon) return;
    // Errors and warnings have colours of their own and share the "!" below; the other icons are
    // blue.
    gpi::Colour c = icon == mb::iconError ? 0xC62828 : icon == mb::iconWarning ? 0xE0A000 : 0x2B5797;
    const char* glyph = icon == mb::iconQuestion ? "?" : icon == mb::iconInformation ? "i" : "!";
    gpi::setColour(ps, c);
    gpi::Point oct[8];
    // Half the icon size and the length cut off at the corners: 16 and 6 for a size of 32, which
    // turns the square into an octagon around the centre of r.
    int32_t s = kIconSize / 2, k = kIconSize / 5, cx = (r.left + r.right) / 2, cy = (r.bottom + r.top) / 2;
    oct[0] = {cx - s + k, cy - s};
    oct[1] = {cx + s - k, cy - s};
    oct[2] = {cx + s, cy - s + k};
    oct[3] = {cx + s, cy + s - k};
    oct[4] = {cx + s - k, cy + s};
    oct[5] = {cx - s + k, cy + s};
    oct[6] = {cx - s, cy + s - k};
    oct[7] = {cx - s, cy - s + k};
    gpi::fillPolygon(ps, oct, gpi::FillRule::winding);
    gpi::setColour(ps, 0xFFFFFF);
    gpi::setFont(ps, gpi::UiFont::bold);
    gpi::drawTextInBox(ps, r, glyph, 1);
    // paintBox goes on with the texts and buttons, which were measured in the normal font.
    gpi::setFont(ps, gpi::UiFont::normal);
}

void paintBox(Hwnd h, Box& box) {
    gpi::PresSpace* ps = beginPaint(h, nullptr);
    Bounds r = windowRect(h);
    gpi::setColour(ps, querySysColour(SysColour::dialogBackground));
    gpi::fillRect(ps, r);
    gpi::FontMetrics m = gpi::fontMetrics(gpi::UiFont::normal);
    int32_t textLeft = kMargin + (box.icon ? kIconSize + kMargin : 0);
    drawIcon(ps, box.icon, {kMargin, r.top - kMargin - kIconSize, kMargin + kIconSize, r.top - kMargin});
    gpi::setColour(ps, querySysColour(SysColour::windowText));
    // Text is placed by its baseline, hence the ascent below the top margin; later lines go down
    // by the full font height.
    int32_t y = r.top - kMargin - m.ascent;
    for (const std::string& line : box.lines) {
        gpi::drawText(ps, {textLeft, y}, line);
        y -= m.height;
    }
    for (size_t i = 0; i < box.buttons.size(); ++i) {
        const BoxButton& b = box.buttons[i];
        gpi::setColour(ps, querySysColour(SysColour::buttonFace));
        gpi::fillRect(ps, b.b);
        // The focused button shows by a highlighted frame two pixels wide, so a change of focus
        // needs a repaint.
        gpi::setColour(ps, querySysColour(i == box.focus ? SysColour::highlightBackground : SysColour::buttonDark));
        gpi::drawRectFrame(ps, b.b, i == box.focus ? 2 : 1);
        gpi::setColour(ps, querySysColour(SysColour::buttonText));
        gpi::drawTextInBox(ps, b.b, b.label, 1);
    }
    endPaint(ps);
}

// Null until msg::create has stored the pointer, so callers check it before use.
Box* boxOf(Hwnd h) { return reinterpret_cast<Box*>(windowPtr(h, 0)); }

// Ends the loop in showBox, which then destroys the frame; nothing is destroyed here. An id of 0
// stands for closing without a choice.
void answer(Box& box, int32_t id) { dismissModal(box.frame, id); }

MsgResult keyOnBox(Hwnd h, Box& box, MsgParam mp1, MsgParam mp2) {
    // Releases count as handled, so the key that opened or answers a box does nothing on its way
    // up.
    if (lowUShort(mp1) & kc::keyUp) return 1;
    uint16_t key = highUShort(mp2);
    size_t n = box.buttons.size();
    switch (key) {
        case vk::enter:
        case vk::newline:
        case vk::space: answer(box, box.buttons[box.focus].id); return 1;
        case vk::esc:
            // Labelled boxes set this. Standard ones look for a Cancel button instead, and without
            // one Esc does nothing, although closing the box still gives closeAnswer's result.
            if (box.escAnswer) {
                answer(box, box.escAnswer);
                return 1;
            }
            for (const BoxButton& b : box.buttons)
                if (b.id == mbid::cancel) answer(box, mbid::cancel);
            return 1;
        case vk::right:
        case vk::tab: box.focus = (box.focus + 1) % n; break;
        case vk::left:
        // Adding n first keeps the unsigned index from going below 0: with 3 buttons, 0 goes to (0
        // + 3 - 1) % 3 = 2.
        case vk::backtab: box.focus = (box.focus + n - 1) % n; break;
        // Other keys are swallowed too, so they don't reach the owner while the box is up.
        default: return 1;
    }
    invalidateRect(h, nullptr, false);
    return 1;
}

// Shows a box whose buttons, focus and icon are set; 0 when it was closed
// without an answer, mbid::error when it could not be built.
MsgResult showBox(Hwnd owner, Box& box, std::string_view text, std::string_view title) {
    // Wrapping comes first, as the width and height below are taken from the finished lines.
    box.lines = splitLines(text, 480);
    gpi::FontMetrics m = gpi::fontMetrics(gpi::UiFont::normal);
    int32_t textWidth = 0;
    for (const std::string& l : box.lines) textWidth = std::max(textWidth, gpi::measureText(gpi::UiFont::normal, l));
    int32_t textLeft = kMargin + (box.icon ? kIconSize + kMargin : 0);
    int32_t buttonsWidth = static_cast<int32_t>(box.buttons.size()) * (buttonMsgBoxWidth(box) + 8) - 8 + 2 * kMargin;
    // Wide enough for the text, the button row and a minimum of 240, so layoutBox doesn't get a
    // negative start for the row.
    int32_t cx = std::max({textLeft + textWidth + kMargin, buttonsWidth, 240});
    int32_t textHeight = std::max(static_cast<int32_t>(box.lines.size()) * m.height, box.icon ? kIconSize : 0);
    // Margins below the buttons, between them and the text, and above it. Two lines of 16 beside
    // an icon give 12 + 26 + 12 + 32 + 12 = 94.
    int32_t cy = kMargin + kButtonHeight + kMargin + textHeight + kMargin;
    uint32_t flags = fcf::titleBar | fcf::sysMenu | fcf::dialogBorder;
    // The sizes so far are the client's; createFrame takes the outer size, which is also what gets
    // centred on the screen.
    Bounds fr = calcFrameRectFor(flags, {0, 0, cx, cy}, false);
    int32_t fw = gpi::widthOf(fr), fh = gpi::heightOf(fr);
    int32_t sw = querySysValue(SysValue::screenWidth), sh = querySysValue(SysValue::screenHeight);
    layoutBox(box, cx);
    Hwnd client = 0;
    Hwnd frame = createFrame({.owner = owner,
                              .style = ws::saveBits,
                              .flags = flags,
                              .title = title,
                              .clientClass = kBoxClientClass,
                              .clientData = &box,
                              .x = (sw - fw) / 2,
                              .y = (sh - fh) / 2,
                              .cx = fw,
                              .cy = fh},
                             &client);
    if (!frame) return mbid::error;
    // Must be set before the loop runs, because answer dismisses the box through it.
    box.frame = frame;
    // Climbs from the owner to the window directly under the desktop, as the owner may be a
    // control deep inside a frame. An owner of 0 stays 0.
    Hwnd ownerTop = owner;
    while (ownerTop && parentOf(ownerTop) != desktopWindow()) ownerTop = parentOf(ownerTop);
    setWindowPos(frame, kHwndTop, 0, 0, 0, 0, swp::show | swp::activate | swp::zorder);
    setFocus(client);
    Pointer before = queryPointer();
    setPointer(sptr::arrow);
    MsgResult r = runModalLoop(frame, ownerTop);
    setPointer(before);
    // The client still points to the caller's box, so the window goes before this returns.
    destroyWindow(frame);
    return r;
}

// Buttons come first because the default index is checked against their number. A result of 0,
// from closing the box, is turned into a button's answer here, where the style is still known.
int32_t runBox(Hwnd owner, std::string_view text, std::string_view title, uint32_t style) {
    Box box;
    box.buttons = buttonsFor(style);
    box.focus = defaultIndex(style, box.buttons.size());
    box.icon = style & mb::iconMask;
    MsgResult r = showBox(owner, box, text, title);
    if (r == 0) r = closeAnswer(box, style);
    return static_cast<int32_t>(r);
}

// Button ids of labelled boxes: the index plus this, so that 0 stays "closed".
constexpr int32_t kLabelIdBase = 100;

int32_t runLabelledBox(Hwnd owner, std::string_view text, std::string_view title, std::span<const std::string> labels,
                       int32_t defaultButton, int32_t escButton) {
    Box box;
    // The label pointers reach into the caller's strings, which stay valid because the box is
    // finished before this returns.
    for (size_t i = 0; i < labels.size(); ++i)
        box.buttons.push_back({kLabelIdBase + static_cast<int32_t>(i), labels[i].c_str(), {}});
    box.focus = defaultButton >= 0 && static_cast<size_t>(defaultButton) < labels.size() ? defaultButton : 0;
    bool hasEsc = escButton >= 0 && static_cast<size_t>(escButton) < labels.size();
    // Without a valid Esc button the answer is 98, which comes out as -2 below and so can't be
    // taken for an index. Being nonzero, it also keeps keyOnBox from searching for a Cancel
    // button.
    box.escAnswer = hasEsc ? kLabelIdBase + escButton : kLabelIdBase - 2;
    MsgResult r = showBox(owner, box, text, title);
    // An mbid value, not a label id, so it must be returned before the base is subtracted.
    if (r == mbid::error) return mbid::error;
    if (r == 0) r = box.escAnswer;
    return static_cast<int32_t>(r) - kLabelIdBase;
}

// The button numbers travel as the caller gave them; labelledMessageBox checks them again on the
// GUI thread.
struct LabelledRequest {
    Hwnd owner;
    std::string_view text, title;
    std::span<const std::string> labels;
    int32_t defaultButton, escButton;
};
constexpr uint32_t kCrossThreadLabelledBox = msg::firstInternal + 3;

} // namespace

MsgResult messageBoxProc(Hwnd hwnd, uint32_t message, MsgParam mp1, MsgParam mp2) {
    switch (message) {
        // mp1 is the clientData given to createFrame, the address of the Box.
        case msg::create: setWindowPtr(hwnd, 0, mp1); return 0;
        case msg::paint:
            if (Box* b = boxOf(hwnd))
                paintBox(hwnd, *b);
            else
                defWindowProc(hwnd, message, mp1, mp2);
            return 0;
        case msg::eraseBackground: return 0;
        // A button answers as soon as the mouse goes down on it; a click between the buttons does
        // nothing.
        case msg::button1Down: {
            Box* b = boxOf(hwnd);
            if (!b) return 1;
            Point p{lowShort(mp1), highShort(mp1)};
            for (size_t i = 0; i < b->buttons.size(); ++i) {
                if (!gpi::containsPoint(b->buttons[i].b, p)) continue;
                b->focus = i;
                answer(*b, b->buttons[i].id);
            }
            return 1;
        }
        case msg::character:
            if (Box* b = boxOf(hwnd)) return keyOnBox(hwnd, *b, mp1, mp2);
            return 0;
        case msg::close:
            // Dismisses with 0 and leaves it to runBox or runLabelledBox to decide what closing
            // means.
            if (Box* b = boxOf(hwnd)) answer(*b, 0);
            return 0;
        // Runs on the GUI thread, so this second call to messageBox goes on to show the box
        // instead of sending again.
        case kCrossThreadBox: {
            auto* req = reinterpret_cast<CrossThreadRequest*>(mp1);
            return messageBox(req->owner, req->text, req->title, req->style);
        }
        case kCrossThreadLabelledBox: {
            auto* req = reinterpret_cast<LabelledRequest*>(mp1);
            // The shift by 3 keeps real answers apart from a sendMessage result of 0: -2 travels
            // as 1 and index 0 as 3. The sender takes the 3 off again.
            return labelledMessageBox(req->owner, req->text, req->title, req->labels, req->defaultButton,
                                      req->escButton) +
                   3;
        }
        default: return defWindowProc(hwnd, message, mp1, mp2);
    }
}

int32_t messageBox(Hwnd owner, std::string_view text, std::string_view title, uint32_t style) {
    // Asked before the thread check, so an unattended or headless run sends nothing to the desktop
    // window.
    if (answersWithoutBox()) return answerWithoutDisplay(text, title, style);
    if (!isGuiThread()) {
        // The desktop window carries the request into the GUI thread.
        CrossThreadRequest req{owner, text, title, style};
        MsgResult r = sendMessage(desktopWindow(), kCrossThreadBox, reinterpret_cast<MsgParam>(&req), 0);
        // 0 means the request brought no answer; the box is then logged and answered with its
        // default button.
        return r ? static_cast<int32_t>(r) : answerWithoutDisplay(text, title, style);
    }
    return runBox(owner, text, title, style);
}

// Returns the index of the chosen label, -1 when there are no labels, -2 when the box is closed
// without a valid escButton, or mbid::error when it can't be built. A defaultButton out of range
// counts as 0.
int32_t labelledMessageBox(Hwnd owner, std::string_view text, std::string_view title,
                           std::span<const std::string> labels, int32_t defaultButton, int32_t escButton) {
    if (labels.empty()) return -1;
    int32_t def = defaultButton >= 0 && static_cast<size_t>(defaultButton) < labels.size() ? defaultButton : 0;
    if (answersWithoutBox()) {
        logMessageBox(text, title, labels[static_cast<size_t>(def)]);
        return def;
    }
    if (!isGuiThread()) {
        LabelledRequest req{owner, text, title, labels, defaultButton, escButton};
        MsgResult r = sendMessage(desktopWindow(), kCrossThreadLabelledBox, reinterpret_cast<MsgParam>(&req), 0);
        return r ? static_cast<int32_t>(r) - 3 : def;
    }
    return runLabelledBox(owner, text, title, labels, defaultButton, escButton);
}

} // namespace win

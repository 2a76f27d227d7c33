// The test driver of the headless presenter.
#include "platform/win/test.h"

#include <string>

#include "platform/gpi/surface.h"
#include "platform/win/input_event.h"
#include "platform/win/internal.h"
#include "platform/win/messages.h"
#include "platform/win/queue.h"

namespace win::test {

namespace {

// Global: the test driver serves the one window system of the process.
bool queueOnly = false;

// The input calls below all end here. Outside queued() the event is processed before feed returns,
// so handlers have already run when a test reaches its next line.
void feed(const InputEvent& e) {
    queueInput(e);
    if (!queueOnly) processPending();
}

// Runs an input call with its events queued but not processed.
template <class F>
void queued(F f) {
    // The flag is cleared afterwards, not restored, so these calls must not nest: an inner one
    // would turn processing back on for the rest of the outer one.
    queueOnly = true;
    f();
    queueOnly = false;
}

InputEvent mouse(InputKind kind, Point p, int button, uint16_t shift) {
    InputEvent e;
    e.kind = kind;
    e.at = p;
    e.button = button;
    e.shift = shift;
    return e;
}

// One event is fed twice with only its kind changed, so the release carries the same key,
// character and shift flags as the press. Unless queued, the press is handled completely before
// the release enters the queue.
void key(uint16_t vkey, uint16_t character, uint16_t shift) {
    InputEvent e;
    e.kind = InputKind::keyDown;
    e.vkey = vkey;
    e.character = character;
    e.shift = shift;
    feed(e);
    e.kind = InputKind::keyUp;
    feed(e);
}

} // namespace

// The limit is tested before each pump, so a handler that keeps posting messages cannot hang a
// test. A result equal to the limit means that more may still be waiting.
int processPending(int limit) {
    int n = 0;
    while (n < limit && pumpMessage()) ++n;
    return n;
}

void movePointer(Point p, uint16_t shift) { feed(mouse(InputKind::mouseMove, p, 0, shift)); }

void turnWheel(Point p, int notches, bool horizontal) {
    InputEvent e = mouse(InputKind::wheel, p, 0, 0);
    e.notches = static_cast<int16_t>(notches);
    e.horizontal = horizontal;
    feed(e);
}

// The move is fed separately before the press, so its handlers see the pointer arrive at the point
// first.
void pressButton(Point p, int button, uint16_t shift) {
    movePointer(p, shift);
    feed(mouse(InputKind::buttonDown, p, button, shift));
}

void releaseButton(Point p, int button, uint16_t shift) {
    movePointer(p, shift);
    feed(mouse(InputKind::buttonUp, p, button, shift));
}

void click(Point p, int button, uint16_t shift) {
    pressButton(p, button, shift);
    releaseButton(p, button, shift);
}

// No event is marked as a double click; recognising the second press is left to the code that
// takes the input.
void doubleClick(Point p, int button, uint16_t shift) {
    click(p, button, shift);
    click(p, button, shift);
}

void drag(Point from, Point to, int button, int steps) {
    pressButton(from, button);
    if (steps < 1) steps = 1;
    for (int i = 1; i <= steps; ++i) {
        // Multiplying before dividing makes the last step land exactly on the target. From (10,10)
        // to (20,30) in 4 steps the moves go to (12,15), (15,20), (17,25) and (20,30).
        Point p{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps};
        movePointer(p);
    }
    releaseButton(to, button);
}

// The cast to uint8_t stops sign extension where char is signed: byte 0x84 stays 0x0084 and does
// not become 0xFF84.
void pressCharKey(char c, uint16_t shift) { key(0, static_cast<uint8_t>(c), shift); }

void queueKey(uint16_t vkey, uint16_t shift) {
    queued([&] { pressKey(vkey, shift); });
}
void queueCharKey(char c, uint16_t shift) {
    queued([&] { pressCharKey(c, shift); });
}
void queueText(std::string_view text) {
    queued([&] { typeText(text); });
}
void queueClick(Point p, int button) {
    queued([&] { click(p, button, 0); });
}
void queueMove(Point p) {
    queued([&] { movePointer(p); });
}
void queueRelease(Point p, int button) {
    queued([&] { releaseButton(p, button); });
}
void queueDrag(Point from, Point to, int button, int steps) {
    queued([&] { drag(from, to, button, steps); });
}

// Keys that also type something carry that character; for the others it stays 0. Enter and newline
// both give a carriage return.
void pressKey(uint16_t vkey, uint16_t shift) {
    uint16_t ch = 0;
    if (vkey == vk::space) ch = ' ';
    if (vkey == vk::enter || vkey == vk::newline) ch = '\r';
    if (vkey == vk::tab) ch = '\t';
    if (vkey == vk::backspace) ch = 8;
    if (vkey == vk::esc) ch = 27;
    key(vkey, ch, shift);
}

void typeText(std::string_view text) {
    for (char c : text) {
        auto ch = static_cast<uint8_t>(c);
        uint16_t vkey = 0;
        if (ch == ' ') vkey = vk::space;
        // Only the virtual key is unified here. The character stays the byte from the text, so
        // '\n' arrives as 10, while pressKey gives 13 for the same key.
        if (ch == '\n' || ch == '\r') vkey = vk::newline;
        if (ch == '\t') vkey = vk::tab;
        key(vkey, ch, 0);
    }
}

void typeUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<uint8_t>(text[i]);
        const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        // The mask strips the length bits of the lead byte, and each following byte then adds six
        // bits. For C3 A9 the length is 2, C3 & 1F gives 3, and (3 << 6) | 29 gives E9.
        char32_t cp = length == 1 ? lead : lead & (0x3F >> (length - 1));
        for (size_t k = 1; k < length && i + k < text.size(); ++k)
            cp = (cp << 6) | (static_cast<uint8_t>(text[i + k]) & 0x3F);
        i += length;
        // ASCII goes through typeText, so that spaces, tabs and line ends get their virtual keys.
        if (cp < 0x80) {
            typeText(std::string(1, static_cast<char>(cp)));
            continue;
        }
        InputEvent e;
        e.kind = InputKind::keyDown;
        setTypedCharacter(e, cp);
        feed(e);
        e.kind = InputKind::keyUp;
        feed(e);
    }
}

int32_t presentCount() { return headlessPresents(); }

std::vector<std::pair<int32_t, int32_t>> tones() {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const Tone& t : headlessTones()) out.emplace_back(t.frequency, t.duration);
    return out;
}

void clearTones() { headlessTones().clear(); }

bool hasQueuedInput() { return hasPendingInput(); }

// The qualification is needed: the plain name would find this function again and recurse.
bool resizeDesktop(int32_t width, int32_t height) { return win::resizeDesktop(width, height); }

bool saveDesktopPng(const std::string& path) {
    // Outstanding paints run first, so the picture shows the result of all input so far.
    processPending();
    return sys().surface && gpi::saveSurfacePng(sys().surface, path);
}

gpi::Colour desktopPixel(Point p) {
    processPending();
    return sys().surface ? gpi::surfacePixel(sys().surface, p) : 0;
}

gpi::Colour peekDesktopPixel(Point p) { return sys().surface ? gpi::surfacePixel(sys().surface, p) : 0; }

// The point is a copy mapped in place. For an invalid window it comes back unchanged.
Point toDesktop(Hwnd hwnd, Point p) {
    mapWindowPoints(hwnd, 0, std::span<Point>(&p, 1));
    return p;
}

} // namespace win::test

// The static control: a text, a group box with its title, a thin frame or a
// 1-bit image. It takes no input; clicks go to its parent.
#include <vector>

#include "platform/win/control_common.h"
#include "platform/win/paint.h"
#include "platform/win/sysvalues.h"

namespace win {

namespace {

// Paints one of four kinds of content, which paintStatic picks from the kind bits of the window
// style. Text goes through paintText, with wrapWords for line breaks, a group box through
// paintGroupBox and an image through drawMonoImage. Text, style and enabled state are read from
// the window at each paint; only the image lives in StaticState, from msg::create to msg::destroy.
// smm::setImage copies the pixels into bits and points image.bits at that copy, so the two fields
// have to change together.
struct StaticState {
    std::vector<uint8_t> bits;
    MonoImage image;
};

// Gives 1 for centred, 2 for right and 0 for left; when both bits are set, centred wins.
int alignOf(uint32_t style) { return (style & dt::center) ? 1 : (style & dt::right) ? 2 : 0; }

// Breaks text into lines at blanks so that each fits the width.
std::vector<std::string> wrapWords(gpi::UiFont font, const std::string& text, int32_t width) {
    std::vector<std::string> lines;
    std::string line;
    size_t i = 0;
    // The end position itself is included, so a text ending in a blank yields a last empty word; i
    // then becomes size + 1 and the loop ends.
    while (i <= text.size()) {
        size_t end = text.find(' ', i);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(i, end - i);
        std::string tried = line.empty() ? word : line + " " + word;
        // If five characters fit, "aa bb cc" gives "aa bb" and "cc". A word wider than the width
        // is not split but gets a line of its own; the test for an empty line keeps a blank line
        // from being put before it.
        if (!line.empty() && gpi::measureText(font, tried) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = tried;
        }
        i = end + 1;
    }
    // The last line is still open here. An empty text thus gives one empty line, never an empty
    // list.
    lines.push_back(line);
    return lines;
}

void paintText(gpi::PresSpace* ps, Hwnd h, const Bounds& r, uint32_t style) {
    gpi::UiFont font = controlFont(h);
    gpi::setColour(ps, querySysColour(isWindowEnabled(h) ? SysColour::windowText : SysColour::disabledText));
    std::string text = windowText(h);
    // A literal text keeps every '~': doubled, the mnemonic drawing shows it.
    if (style & dt::literal) text = literalMnemonicText(text);
    if (!(style & dt::wordBreak) && !(style & dt::top)) {
        drawMnemonicText(ps, font, r, text, alignOf(style));
        return;
    }
    gpi::FontMetrics m = gpi::fontMetrics(font);
    std::vector<std::string> lines = (style & dt::wordBreak) ? wrapWords(font, plainMnemonicText(text), gpi::widthOf(r))
                                                             : std::vector<std::string>{text};
    int32_t top = r.top;
    for (const std::string& line : lines) {
        // y grows upwards, so lines are stacked by lowering top: from 100 with a height of 16 they
        // cover 84 to 100, then 68 to 84.
        drawMnemonicText(ps, font, {r.left, top - m.height, r.right, top}, line, alignOf(style));
        top -= m.height;
    }
}

void paintGroupBox(gpi::PresSpace* ps, Hwnd h, const Bounds& r) {
    gpi::UiFont font = controlFont(h);
    gpi::FontMetrics m = gpi::fontMetrics(font);
    // Used for measuring only, because mnemonic marks take no room on the screen; the title is
    // drawn from the window text with its marks.
    std::string title = plainMnemonicText(windowText(h));
    // The upper edge runs through the middle of the title: with r.top 100 and a height of 16, line
    // is 92.
    int32_t line = r.top - m.height / 2;
    Bounds box{r.left, r.bottom, r.right, line + 1};
    gpi::setColour(ps, querySysColour(SysColour::buttonDark));
    gpi::drawRectFrame(ps, box, 1);
    gpi::setColour(ps, querySysColour(SysColour::buttonLight));
    // The light frame, one pixel further right and lower at the top, gives the dark one an
    // engraved look.
    gpi::drawRectFrame(ps, {box.left + 1, box.bottom, box.right, box.top - 1}, 1);
    if (title.empty()) return;
    int32_t w = gpi::measureText(font, title);
    // Blanks out the frame behind the title. The label is w + 6 wide and the text starts 3 in,
    // which leaves 3 on either side.
    Bounds label{r.left + 6, r.top - m.height, r.left + 6 + w + 6, r.top};
    gpi::setColour(ps, querySysColour(SysColour::dialogBackground));
    gpi::fillRect(ps, label);
    gpi::setColour(ps, querySysColour(isWindowEnabled(h) ? SysColour::windowText : SysColour::disabledText));
    drawMnemonicText(ps, font, {label.left + 3, label.bottom, label.right, label.top}, windowText(h), 0);
}

void paintStatic(Hwnd h) {
    gpi::PresSpace* ps = beginPaint(h, nullptr);
    Bounds r = windowRect(h);
    uint32_t style = windowStyle(h);
    gpi::setColour(ps, querySysColour(SysColour::dialogBackground));
    switch (style & ss::kindMask) {
        case ss::groupBox:
            gpi::fillRect(ps, r);
            paintGroupBox(ps, h, r);
            break;
        case ss::frame:
            gpi::setColour(ps, querySysColour(SysColour::buttonDark));
            gpi::drawRectFrame(ps, r, 1);
            break;
        case ss::image:
            if (auto* s = controlState<StaticState>(h); s && s->image.bits) {
                // Works on a copy so that the halftone of a disabled window does not stay in the
                // stored image; the pixels are shared.
                MonoImage image = s->image;
                image.halftone = !isWindowEnabled(h);
                drawMonoImage(ps, image, r, 0, 0);
            }
            break;
        default:
            gpi::fillRect(ps, r);
            paintText(ps, h, r, style);
            break;
    }
    endPaint(ps);
}

} // namespace

void drawMonoImage(gpi::PresSpace* ps, const MonoImage& image, const Bounds& box, int32_t dx, int32_t dy) {
    int32_t width = image.bytesPerRow * 8;
    // Centres the image, then shifts it right by dx and, below, down by dy. Rows count with their
    // padding: 2 bytes per row are 16 pixels, which start 12 from the left in a box 40 wide.
    int32_t x0 = box.left + (gpi::widthOf(box) - width) / 2 + dx;
    int32_t top = box.top - (gpi::heightOf(box) - image.rows) / 2 - dy;
    for (int32_t row = 0; row < image.rows; ++row) {
        int32_t y = top - 1 - row;
        const uint8_t* line = image.bits + static_cast<size_t>(row) * image.bytesPerRow;
        for (int32_t col = 0; col < width; ++col) {
            // The highest bit is the leftmost pixel: column 10 is bit 0x20 of byte 1.
            bool set = line[col / 8] & (0x80 >> (col % 8));
            // Greys the image by dropping every other set pixel in a checkerboard. Dropped pixels
            // get the background colour, or are left undrawn when the image is transparent.
            bool grey = image.halftone && ((row + col) & 1);
            if (!set && image.transparent) continue;
            gpi::Colour c = set && !grey ? image.foreground : image.background;
            if (set && grey && image.transparent) continue;
            gpi::setColour(ps, c);
            gpi::fillRect(ps, {x0 + col, y, x0 + col + 1, y + 1});
        }
    }
}

MsgResult staticProc(Hwnd h, uint32_t message, MsgParam mp1, MsgParam mp2) {
    MsgResult r = 0;
    if (handleFontMessage(h, message, mp1, r)) return r;
    switch (message) {
        case msg::create: attachState<StaticState>(h); return 0;
        case msg::destroy:
            freeState<StaticState>(h);
            forgetControlFont(h);
            return 0;
        case msg::paint: paintStatic(h); return 0;
        case msg::eraseBackground: return 0;
        case msg::textChanged:
        case msg::enable: invalidateRect(h, nullptr, false); return 0;
        case smm::setImage: {
            auto* s = controlState<StaticState>(h);
            const auto* image = reinterpret_cast<const MonoImage*>(mp1);
            if (!s || !image) return 0;
            s->bits.assign(image->bits, image->bits + static_cast<size_t>(image->bytesPerRow) * image->rows);
            s->image = *image;
            // The assignment above copied the caller's pointer. Without this line later paints
            // would read the caller's memory, which need not outlive the message.
            s->image.bits = s->bits.data();
            invalidateRect(h, nullptr, false);
            return 1;
        }
        default: return defWindowProc(h, message, mp1, mp2);
    }
}

} // namespace win

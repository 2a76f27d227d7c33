// System values and colours: one plain, flat style.
#include "platform/win/sysvalues.h"

#include "platform/gpi/font.h"
#include "platform/gpi/surface.h"
#include "platform/win/internal.h"
#include "platform/win/paint.h"
#include "platform/win/queue.h"

namespace win {

namespace {

// Global: the system values and colours are the window system's, one set for
// every window; setSysValue and setSysColour change them.
int32_t values[static_cast<int>(SysValue::count)] = {
    0, 0, 400, 16, 16, 22, 22, 4, 3, 1, 0, 0, 32, 530,
};

gpi::Colour colours[static_cast<int>(SysColour::count)] = {
    gpi::makeColour(0x5A, 0x6E, 0x80), // desktop
    gpi::makeColour(0xFF, 0xFF, 0xFF), // window background
    gpi::makeColour(0x00, 0x00, 0x00), // window text
    gpi::makeColour(0xEC, 0xEC, 0xEC), // dialog background
    gpi::makeColour(0x2B, 0x57, 0x97), // active title
    gpi::makeColour(0xFF, 0xFF, 0xFF), // active title text
    gpi::makeColour(0xC8, 0xCC, 0xD2), // inactive title
    gpi::makeColour(0x30, 0x30, 0x30), // inactive title text
    gpi::makeColour(0x80, 0x80, 0x80), // border
    gpi::makeColour(0x2B, 0x57, 0x97), // active border
    gpi::makeColour(0xA8, 0xAC, 0xB2), // inactive border
    gpi::makeColour(0xE0, 0xE0, 0xE0), // button face
    gpi::makeColour(0x00, 0x00, 0x00), // button text
    gpi::makeColour(0xF8, 0xF8, 0xF8), // button light
    gpi::makeColour(0x90, 0x90, 0x90), // button dark
    gpi::makeColour(0xD4, 0xD4, 0xD4), // scroll bar trough
    gpi::makeColour(0x2B, 0x57, 0x97), // highlight background
    gpi::makeColour(0xFF, 0xFF, 0xFF), // highlight text
    gpi::makeColour(0xF4, 0xF4, 0xF4), // menu
    gpi::makeColour(0x00, 0x00, 0x00), // menu text
    gpi::makeColour(0x90, 0x90, 0x90), // disabled text
};

void tellTopLevelWindows(uint32_t message) {
    for (Hwnd h : queryChildren(0)) sendMessage(h, message, 0, 0);
}

} // namespace

int32_t querySysValue(SysValue v) {
    switch (v) {
        case SysValue::screenWidth: return sys().surface ? gpi::surfaceWidth(sys().surface) : 0;
        case SysValue::screenHeight: return sys().surface ? gpi::surfaceHeight(sys().surface) : 0;
        case SysValue::dialogUnitX: return gpi::fontMetrics(gpi::UiFont::normal).averageWidth;
        case SysValue::dialogUnitY: return gpi::fontMetrics(gpi::UiFont::normal).height;
        case SysValue::count: return 0;
        default: return values[static_cast<int>(v)];
    }
}

bool setSysValue(SysValue v, int32_t value) {
    if (v == SysValue::screenWidth || v == SysValue::screenHeight || v == SysValue::dialogUnitX ||
        v == SysValue::dialogUnitY || v == SysValue::count || value < 0)
        return false;
    values[static_cast<int>(v)] = value;
    if (isWindowSystemRunning()) tellTopLevelWindows(msg::sysValueChanged);
    return true;
}

gpi::Colour querySysColour(SysColour c) {
    if (c == SysColour::count) return 0;
    return colours[static_cast<int>(c)];
}

void setSysColour(SysColour c, gpi::Colour colour) {
    if (c == SysColour::count) return;
    colours[static_cast<int>(c)] = colour;
    if (!isWindowSystemRunning()) return;
    tellTopLevelWindows(msg::sysColourChanged);
    invalidateRect(desktopWindow(), nullptr, true);
}

} // namespace win

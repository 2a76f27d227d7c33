// Message numbers of the window system, with their parameters, and the flag
// values that travel with them. Numbers from msg::firstPrivate on are never
// used by the window system: they belong to the layers above it.
#pragma once
#include <cstdint>

namespace win {

namespace msg {
// Lifetime.
constexpr uint32_t create = 0x0001;  // mp1 create data, mp2 const CreateParams*; nonzero refuses the creation
constexpr uint32_t destroy = 0x0002; // children get it before their parent
constexpr uint32_t close = 0x0003;   // default: a frame client closes its frame, others destroy themselves
constexpr uint32_t quit = 0x0004;    // getMessage returns false for it
// Painting.
constexpr uint32_t paint = 0x0010; // default: beginPaint/endPaint
constexpr uint32_t eraseBackground =
    0x0011; // from beginPaint; mp1 gpi::PresSpace*, mp2 const Bounds*; nonzero: fill with the window colour
// Geometry and state.
constexpr uint32_t size = 0x0020;            // mp1 makeParam(old cx, old cy), mp2 makeParam(new cx, new cy)
constexpr uint32_t move = 0x0021;            // the window's position relative to the desktop changed
constexpr uint32_t show = 0x0022;            // mp1 1 shown, 0 hidden
constexpr uint32_t adjustWindowPos = 0x0023; // mp1 WindowPos* (may be changed), mp2 0; result: swp flags to add
constexpr uint32_t queryTrackInfo = 0x0024;  // frames: mp1 track flags, mp2 TrackInfo* to fill; nonzero: track
constexpr uint32_t formatFrame = 0x0025;     // frames: lay out the frame controls again
constexpr uint32_t activate = 0x0030;        // mp1 1 active, 0 inactive; mp2 the other window
constexpr uint32_t setFocus = 0x0031;        // mp1 the other window, mp2 1 focus gained, 0 lost
constexpr uint32_t enable = 0x0032;          // mp1 1 enabled, 0 disabled
constexpr uint32_t textChanged = 0x0033;     // the window text was set
// Commands and notifications.
constexpr uint32_t command = 0x0040; // mp1 command id, mp2 makeParam(cmdsrc source, 1 when by mouse)
constexpr uint32_t control = 0x0041; // to the owner: mp1 makeParam(control id, notify code), mp2 control data
constexpr uint32_t help = 0x0042;    // mp1 id, mp2 makeParam(cmdsrc source, 0)
constexpr uint32_t menuEnd = 0x0043; // mp1 menu id, mp2 menu window
// Keyboard: mp1 kc flags | repeat << 16 | scan code << 24, mp2 character | virtual key << 16.
// Nonzero answers "handled"; the default passes it to the owner.
constexpr uint32_t character = 0x0050;
// Mouse: mp1 makeParam(x, y) in the window, mp2 makeParam(0, kc shift flags).
// Nonzero answers "handled"; the default passes buttons to the parent.
constexpr uint32_t button1Down = 0x0060;
constexpr uint32_t button1Up = 0x0061;
constexpr uint32_t button1DblClk = 0x0062;
constexpr uint32_t button2Down = 0x0063;
constexpr uint32_t button2Up = 0x0064;
constexpr uint32_t button2DblClk = 0x0065;
constexpr uint32_t button3Down = 0x0066;
constexpr uint32_t button3Up = 0x0067;
constexpr uint32_t button3DblClk = 0x0068;
constexpr uint32_t mouseMove = 0x0069;
// The mouse wheel, to the window under the pointer (or the capture): mp1
// makeParam(x, y) in the window, mp2 makeParam(notches, kc shift flags),
// notches above 0 turned up (or left), below 0 down (or right). The default
// hands it to the window's own scroll bar of that direction (a frame's, a
// list box's), which scrolls three lines a notch as its arrows do; a window
// without one passes it to its parent, in the parent's coordinates.
constexpr uint32_t wheel = 0x006A;
constexpr uint32_t hWheel = 0x006B;
// Timers and scrolling.
constexpr uint32_t timer = 0x0070;   // mp1 timer id
constexpr uint32_t hScroll = 0x0071; // to the owner: mp1 scroll bar id, mp2 makeParam(position, sb command)
constexpr uint32_t vScroll = 0x0072;
// System changes, sent to every top-level window.
constexpr uint32_t sysValueChanged = 0x0080;
constexpr uint32_t sysColourChanged = 0x0081;
// Clipboard, sent to the clipboard owner.
constexpr uint32_t renderFormat = 0x0090; // mp1 format
constexpr uint32_t renderAllFormats = 0x0091;
constexpr uint32_t destroyClipboard = 0x0092;
// Direct manipulation: mp1 the drag information, mp2 0.
constexpr uint32_t dragOver = 0x00A0;
constexpr uint32_t dragLeave = 0x00A1;
constexpr uint32_t drop = 0x00A2;
// Messages of the window system's own controls (scroll bar, title bar, ...).
constexpr uint32_t firstControlMessage = 0x0100;
// Reserved for the window system's internal use.
constexpr uint32_t firstInternal = 0x0F00;
// From here on the numbers belong to the layers above the window system.
constexpr uint32_t firstPrivate = 0x1000;
constexpr uint32_t lastPrivate = 0xFFFF;
} // namespace msg

// Sources of msg::command and msg::help.
namespace cmdsrc {
constexpr int16_t other = 0;
constexpr int16_t pushButton = 1;
constexpr int16_t menu = 2;
constexpr int16_t accelerator = 3;
} // namespace cmdsrc

// Key flags in the low 16 bits of msg::character's mp1; the shift flags also
// in the high half of mouse messages' mp2.
namespace kc {
constexpr uint16_t character = 0x0001;  // mp2's low half holds a character
constexpr uint16_t virtualKey = 0x0002; // mp2's high half holds a vk code
constexpr uint16_t scanCode = 0x0004;   // the scan code is valid
constexpr uint16_t shift = 0x0008;
constexpr uint16_t ctrl = 0x0010;
constexpr uint16_t alt = 0x0020;
constexpr uint16_t keyUp = 0x0040;
constexpr uint16_t prevDown = 0x0080;   // key repeat: the key was already down
constexpr uint16_t unmappable = 0x0100; // a character typed that code page 850 lacks
} // namespace kc

// Virtual keys.
namespace vk {
constexpr uint16_t button1 = 0x01, button2 = 0x02, button3 = 0x03;
constexpr uint16_t backspace = 0x05, tab = 0x06, backtab = 0x07, newline = 0x08;
constexpr uint16_t shift = 0x09, ctrl = 0x0A, alt = 0x0B, pause = 0x0D, capsLock = 0x0E;
constexpr uint16_t esc = 0x0F, space = 0x10, pageUp = 0x11, pageDown = 0x12, end = 0x13;
constexpr uint16_t home = 0x14, left = 0x15, up = 0x16, right = 0x17, down = 0x18;
constexpr uint16_t printScreen = 0x19, insert = 0x1A, del = 0x1B, numLock = 0x1D, enter = 0x1E;
constexpr uint16_t f1 = 0x20, f2 = 0x21, f3 = 0x22, f4 = 0x23, f5 = 0x24, f6 = 0x25, f7 = 0x26;
constexpr uint16_t f8 = 0x27, f9 = 0x28, f10 = 0x29, f11 = 0x2A, f12 = 0x2B;
} // namespace vk

// Scroll-bar commands in the high half of msg::hScroll / msg::vScroll's mp2.
namespace sb {
constexpr int16_t lineUp = 1; // also line left
constexpr int16_t lineDown = 2;
constexpr int16_t pageUp = 3;
constexpr int16_t pageDown = 4;
constexpr int16_t sliderTrack = 5;    // the thumb is being dragged; position: where it is
constexpr int16_t sliderPosition = 6; // the thumb was released at the position
constexpr int16_t endScroll = 7;      // the mouse button was released
} // namespace sb

// Track flags of msg::queryTrackInfo and TrackInfo::flags.
namespace tf {
constexpr uint32_t left = 0x1, top = 0x2, right = 0x4, bottom = 0x8;
constexpr uint32_t move = 0xF;   // all four edges: the whole frame moves
constexpr uint32_t grid = 0x100; // keep the size on the grid of TrackInfo
} // namespace tf

// A frame's tracking limits, filled by msg::queryTrackInfo.
struct TrackInfo {
    int32_t gridX = 1, gridY = 1;
    int32_t minWidth = 0, minHeight = 0;
    int32_t maxWidth = 0x7FFF, maxHeight = 0x7FFF;
    uint32_t flags = 0;
};

} // namespace win

// Driving the window system from tests and scenario scripts on the headless
// presenter. Points are desktop coordinates (from the bottom-left corner).
// Each input call queues the input and then processes everything pending.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gpi/rgbcolour.h"
#include "platform/win/types.h"

namespace win::test {

// Dispatches messages until nothing is waiting: posted messages, sends from
// other threads, input, paint and due timers. Stops after `limit` messages.
// Returns the number dispatched.
int processPending(int limit = 100000);
void movePointer(Point p, uint16_t shift = 0);
void pressButton(Point p, int button = 1, uint16_t shift = 0);
void releaseButton(Point p, int button = 1, uint16_t shift = 0);
void click(Point p, int button = 1, uint16_t shift = 0);
void doubleClick(Point p, int button = 1, uint16_t shift = 0);
// Press at `from`, moves in `steps` steps, release at `to`.
void drag(Point from, Point to, int button = 1, int steps = 4);
// The mouse wheel turned at `p`: notches above 0 up (or left when
// `horizontal`), below 0 down (or right).
void turnWheel(Point p, int notches, bool horizontal = false);
// A key press and release: a virtual key (vk), with shift flags (kc).
void pressKey(uint16_t vkey, uint16_t shift = 0);
// A character key with shift flags (e.g. Alt+letter).
void pressCharKey(char c, uint16_t shift = 0);
// Types code page 850 text, a character at a time.
void typeText(std::string_view text);
// Types UTF-8 text as a keyboard gives it: each character the code page has
// as its code page 850 byte, each other one as a key whose character the
// code page lacks.
void typeUtf8(std::string_view text);
// The same input queued without processing it, for a modal loop that the
// test starts afterwards (hit testing happens when the loop takes it).
void queueKey(uint16_t vkey, uint16_t shift = 0);
void queueCharKey(char c, uint16_t shift = 0);
void queueText(std::string_view text);
void queueClick(Point p, int button = 1);
void queueMove(Point p);
void queueRelease(Point p, int button = 1);
void queueDrag(Point from, Point to, int button = 1, int steps = 4);
bool saveDesktopPng(const std::string& path);
// Gives the desktop a new size, as the x11 presenter does when its window is
// resized.
bool resizeDesktop(int32_t width, int32_t height);
// The tones sounded on the headless presenter since the last clearTones:
// (frequency, duration) pairs, oldest first.
std::vector<std::pair<int32_t, int32_t>> tones();
void clearTones();
// How often the desktop's changes were shown on the headless presenter
// since the start of the process.
int32_t presentCount();
// Whether input queued by this driver waits to be taken (a scripted run).
bool hasQueuedInput();
gpi::Colour desktopPixel(Point p);
// The pixel as drawn so far, without processing anything: for a handler
// that looks while a modal loop (a drag) runs.
gpi::Colour peekDesktopPixel(Point p);
// A point of a window in desktop coordinates.
Point toDesktop(Hwnd hwnd, Point p);
// Whether the x11 presenter may show the desktop from a shared-memory image
// (taken when the window system starts; allowed unless switched off), and
// whether it does so now.
void allowX11SharedMemory(bool allow);
bool x11SharesMemory();

} // namespace win::test

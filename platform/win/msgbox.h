// The plain system message box: an icon, a text and a row of buttons, shown
// modally. It needs no resources, so it serves before the program's own
// texts are loaded. On the headless presenter (and before the window system
// runs) the box is not shown: its text goes to standard error and the
// default button answers.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/win/types.h"

namespace win {

namespace mb {
// Buttons (one of).
constexpr uint32_t ok = 0x0000;
constexpr uint32_t okCancel = 0x0001;
constexpr uint32_t retryCancel = 0x0002;
constexpr uint32_t abortRetryIgnore = 0x0003;
constexpr uint32_t yesNo = 0x0004;
constexpr uint32_t yesNoCancel = 0x0005;
constexpr uint32_t cancel = 0x0006;
constexpr uint32_t enter = 0x0007;
constexpr uint32_t enterCancel = 0x0008;
constexpr uint32_t buttonMask = 0x000F;
// Icons (one of).
constexpr uint32_t noIcon = 0x0000;
constexpr uint32_t iconInformation = 0x0010;
constexpr uint32_t iconQuestion = 0x0020;
constexpr uint32_t iconWarning = 0x0030;
constexpr uint32_t iconError = 0x0040;
constexpr uint32_t iconMask = 0x00F0;
// Default button (one of).
constexpr uint32_t defButton1 = 0x0000;
constexpr uint32_t defButton2 = 0x0100;
constexpr uint32_t defButton3 = 0x0200;
constexpr uint32_t defButtonMask = 0x0F00;
} // namespace mb

// Answers.
namespace mbid {
constexpr int32_t ok = 1;
constexpr int32_t cancel = 2;
constexpr int32_t abort = 3;
constexpr int32_t retry = 4;
constexpr int32_t ignore = 5;
constexpr int32_t yes = 6;
constexpr int32_t no = 7;
constexpr int32_t enter = 9;
constexpr int32_t error = -1;
} // namespace mbid

// Shows the box (owner: the window disabled meanwhile, 0 none) and returns
// the pressed button's mbid. A line break is "\r" or "\n". Any thread:
// another thread's box is shown by the GUI thread. Closing the box without a
// button answers Cancel when it has one, else the default button.
int32_t messageBox(Hwnd owner, std::string_view text, std::string_view title, uint32_t style);

// A box with the caller's button labels, left to right: the 0-based index of
// the pressed button. Enter presses the focused button (at first the
// default); Esc and closing answer escButton, or -2 when it is not a button.
// mbid::error (-1) when the box cannot be built. Without a display the text goes
// to standard error and the default button answers. Any thread.
int32_t labelledMessageBox(Hwnd owner, std::string_view text, std::string_view title,
                           std::span<const std::string> labels, int32_t defaultButton, int32_t escButton);

// Writes the line with which a box answered without a display is logged to
// standard error: "message box: <title>: <text> [<answer>]", in UTF-8.
void logMessageBox(std::string_view text, std::string_view title, std::string_view answer);

} // namespace win

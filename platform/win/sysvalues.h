// System values and system colours.
#pragma once
#include <cstdint>

#include "platform/gpi/rgbcolour.h"

namespace win {

enum class SysValue {
    screenWidth, // desktop width in pixels
    screenHeight,
    doubleClickTime,  // milliseconds
    vertScrollWidth,  // width of a vertical scroll bar
    horzScrollHeight, // height of a horizontal scroll bar
    titleBarHeight,
    menuBarHeight,
    sizeBorder, // width of a sizing border
    dialogBorder,
    border,      // thin border
    dialogUnitX, // width of an average character of the dialog font
    dialogUnitY, // height of a line of the dialog font
    iconSize,
    cursorBlinkTime,
    count
};

enum class SysColour {
    desktop,
    windowBackground,
    windowText,
    dialogBackground,
    activeTitle,
    activeTitleText,
    inactiveTitle,
    inactiveTitleText,
    border,
    activeBorder,
    inactiveBorder,
    buttonFace,
    buttonText,
    buttonLight,
    buttonDark,
    scrollBar,
    highlightBackground,
    highlightText,
    menu,
    menuText,
    disabledText,
    count
};

int32_t querySysValue(SysValue v);
// Changes a value and tells every top-level window (msg::sysValueChanged).
// The screen size follows the desktop and cannot be set.
bool setSysValue(SysValue v, int32_t value);
gpi::Colour querySysColour(SysColour c);
// Changes a colour, tells every top-level window (msg::sysColourChanged) and
// repaints the desktop.
void setSysColour(SysColour c, gpi::Colour colour);

} // namespace win

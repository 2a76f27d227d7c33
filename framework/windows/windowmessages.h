// The framework's own message numbers, the key and mouse records that travel
// with them, and the private messages the window library posts to itself.
#pragma once
#include <cstdint>

// Numbers a window handler receives. 256 and up belong to the application and
// pass the library unchanged.
namespace qplmsg {
constexpr int32_t command = 1;       // mp1 command id; nonzero: handled
constexpr int32_t paint = 2;         // mp1 Rect* (y from the top), mp2 paint presentation space or 0
constexpr int32_t mouseButton = 3;   // mp1 QplMouseEvent*
constexpr int32_t key = 4;           // mp1 QplKeyEvent*
constexpr int32_t size = 5;          // mp1 new client width, mp2 new client height
constexpr int32_t activate = 6;      // mp1 1 active, 0 inactive
constexpr int32_t scrolled = 7;      // mp1 new scrollX, mp2 new scrollY
constexpr int32_t hideQuery = 9;     // answer 0 refuses
constexpr int32_t commandState = 10; // mp1 command id; answer: cmdstate bits
constexpr int32_t help = 11;
constexpr int32_t mouseMove = 13; // mp1 QplMouseEvent*
constexpr int32_t destroy = 15;
constexpr int32_t create = 16; // mp1 userData; class windows: 0 fails the creation
constexpr int32_t timer = 17;
constexpr int32_t windowMenu = 18; // to the main window
constexpr int32_t show = 20;
constexpr int32_t dragOver = 21;
constexpr int32_t dragLeave = 22;
constexpr int32_t drop = 23;
constexpr int32_t macroStart = 24;
constexpr int32_t macroEnd = 25;
constexpr int32_t openFile = 26;    // mp1 path
constexpr int32_t beforePaint = 27; // as paint
constexpr int32_t resolutionChanged = 28;
constexpr int32_t undo = 29;
constexpr int32_t freeUndo = 30;
constexpr int32_t redo = 31;
constexpr int32_t formFocus = 33;     // mp1 1 gained, 0 lost
constexpr int32_t remoteCommand = 34; // mp1 command, mp2 request; answer: reply
constexpr int32_t undoSwitched = 35;
constexpr int32_t moved = 36; // mp1 new client x, mp2 new client y
constexpr int32_t jobListChanged = 37;
constexpr int32_t countryChanged = 39;
constexpr int32_t firstApplication = 256;
} // namespace qplmsg

// Bits of the answer to qplmsg::commandState.
namespace cmdstate {
constexpr int32_t enabled = 1;
constexpr int32_t checked = 2;
constexpr int32_t unchecked = 4;
constexpr int32_t askMain = 8;
} // namespace cmdstate

// Private messages of the library's window procedures.
namespace qplprivate {
constexpr uint32_t invalidate = 0x1001; // mp1 x | y << 16, mp2 w | h << 16 (0, 0: all)
constexpr uint32_t messageBox = 0x1002; // mp1 the window, mp2 the request block
constexpr uint32_t endContextMenu = 0x1004;
constexpr uint32_t call = 0x1007;      // mp2 the QplCallBlock of another thread
constexpr uint32_t firstPosted = 5096; // 5096 + msg: postWindowMessage
constexpr uint32_t lastPosted = 6119;
} // namespace qplprivate

// Shift state of key and mouse records, or-ed.
namespace qplshift {
constexpr int16_t shift = 3;
constexpr int16_t ctrl = 4;
constexpr int16_t alt = 8;
} // namespace qplshift

// Kinds and named key codes of QplKeyEvent.
namespace qplkey {
constexpr int16_t character = 1;
constexpr int16_t named = 2;
constexpr int16_t function = 3; // code 2 to 12: F2 to F12
// A character typed that the program's character set lacks (code 0): not
// entered; an editor may say so.
constexpr int16_t unmappable = 4;
constexpr int16_t enter = 1, f1 = 2, up = 3, down = 4, left = 5, right = 6, tab = 7, esc = 8;
constexpr int16_t insert = 9, del = 10, backspace = 11, home = 12, end = 13, pageUp = 14, pageDown = 15;
} // namespace qplkey

// Message 4, passed by pointer; valid only during the call.
struct QplKeyEvent {
    int16_t code;
    int16_t kind;
    int16_t shift;
    int16_t reserved;
};

// Messages 3 and 13, passed by pointer; valid only during the call. Move
// events fill only x, y and shift.
struct QplMouseEvent {
    int16_t button; // 1 left, 2 right
    int16_t down;   // 1 press, 0 release
    int16_t clicks; // 1, or 2 for a double click
    int16_t x;
    int16_t y; // down from the top of the client: 0 in its top pixel row
    int16_t shift;
};

// Raw input as presenters deliver it, before it becomes window messages.
#pragma once
#include <cstdint>

#include "platform/win/types.h"

namespace win {

enum class InputKind { mouseMove, buttonDown, buttonUp, keyDown, keyUp, wheel };

struct InputEvent {
    InputKind kind = InputKind::mouseMove;
    Point at;                // pointer position on the desktop
    int button = 0;          // 1 to 3 for button events
    int16_t notches = 0;     // wheel: above 0 up (or left), below 0 down (or right)
    bool horizontal = false; // wheel: tilted sideways
    uint16_t shift = 0;      // kc::shift, kc::ctrl, kc::alt
    uint16_t vkey = 0;       // vk code, 0 for a plain character key
    uint16_t character = 0;  // code page 850 character, 0 for none
    uint8_t scan = 0;
    bool repeat = false; // key events: auto-repeat of a held key
    // Key events: a character was typed that code page 850 lacks (character
    // stays 0), so that the receiver can say why nothing was entered.
    bool unmappable = false;
};

// A typed character in the key event: its code page 850 byte, or the
// unmappable mark when the code page lacks it.
void setTypedCharacter(InputEvent& e, char32_t codePoint);

// Queues raw input for the GUI thread's queue; hit testing happens when the
// event is taken from the queue. GUI thread only.
void queueInput(const InputEvent& e);

} // namespace win

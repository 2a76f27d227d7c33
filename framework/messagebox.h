// Message boxes addressed by a text identifier of the resource library.
#pragma once
#include <cstdint>

#include "framework/stringid.h"

// Formats the message text of `id` with the arguments, shows it in a modal box
// (from any thread) and returns the 0-based index of the pressed button; 0 for
// a malformed message text (after a critical-error box), -1 when the box
// cannot be built, -3 when it was closed without a button and without an Esc
// button.
int16_t showMessage(StringId id, int16_t beep, ...);
// showMessage without beep and without arguments.
int16_t showPlainMessage(StringId id);
// The usual confirmation question: arrow pointer, showPlainMessage, pointer back.
int16_t askMessage(StringId id);
// The usual error report: a short beep, then askMessage.
int16_t alertMessage(StringId id);

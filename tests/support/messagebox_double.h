// The test programs' recorder of message boxes, installed into the alert sink
// when the program starts: records every box instead of showing it and
// answers with a chosen button. Safe to call from any thread,
// as the real boxes are (the readers below are meant for the test thread, once
// the work that shows boxes is done).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "framework/base/alert.h"

struct ShownMessage {
    StringId id;
    int beep;                      // 1 for alertMessage, else showMessage's beep
    std::vector<std::string> args; // every value passed, as text (numbers in decimal)
    std::string text;              // the box's text formatted with the values, when a text source is set
};

// Where the recorder finds the message texts (findResString of an open
// resource library); null (the default) records the values alone. With a
// source, a text whose conversions do not take the values passed fails the
// running test.
void setMessageTextSource(const char* (*source)(StringId id));

// The boxes shown since the last clearShownMessages, oldest first.
const std::vector<ShownMessage>& shownMessages();
// The identifiers of those boxes alone, oldest first.
std::vector<StringId> shownMessageIds();
void clearShownMessages();
// The 0-based button every box answers from now on; 0 unless a test sets it.
void setMessageAnswer(int16_t button);
// Installs the recorder again (after a test started the window library,
// which installs the real boxes).
void installMessageRecorder();
// The recorder's table, for a test that combines it with real slots.
const AlertOps* getMessageRecorderOps();
// The debug lines written since the last clearDebugLines, oldest first.
std::vector<std::string> shownDebugLines();
void clearDebugLines();

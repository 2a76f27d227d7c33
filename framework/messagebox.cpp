// Message boxes by text identifier: the message text of the resource library
// is split, formatted with the caller's values and shown in a modal box, from
// any thread. Only the four entry points live here; the rest is in
// messagetext.cpp and messagebox_run.cpp.
#include "framework/messagebox.h"

#include <cstdarg>
#include <cstdio>

#include "framework/messagetext.h"
#include "framework/reslib.h"
#include "framework/systembox.h"
#include "framework/messageboxrun.h"

namespace {

int16_t showMessageV(StringId id, int16_t beep, va_list args) {
    char text[1024];
    copyResString(id, text, sizeof text);
    MessageParts parts;
    if (!parseMessageText(text, parts)) {
        showCriticalError("Error in message file.");
        // The box could not be shown: never let a malformed text pass for the first button.
        return -1;
    }
    if (beep) soundWarningTone();
    char formatted[1126];
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif
    std::vsnprintf(formatted, sizeof formatted, parts.format.c_str(), args);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
    return runMessageText(parts.kind, formatted, parts.buttons.c_str(), parts.defaultButton);
}

} // namespace

int16_t showMessage(StringId id, int16_t beep, ...) {
    va_list args;
    va_start(args, beep);
    int16_t result = showMessageV(id, beep, args);
    va_end(args);
    return result;
}

int16_t showPlainMessage(StringId id) { return showMessage(id, 0); }

int16_t askMessage(StringId id) {
    ArrowPointer arrow;
    return showPlainMessage(id);
}

int16_t alertMessage(StringId id) {
    soundWarningTone();
    return askMessage(id);
}

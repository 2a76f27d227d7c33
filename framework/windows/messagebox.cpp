// Message boxes by text identifier: the message text of the resource library
// is split, formatted with the caller's values and shown in a modal box, from
// any thread. The layout and the box itself are in messagetext.cpp and
// messageboxrun.cpp.
#include "framework/windows/messagebox.h"

#include <cstdio>

#include "framework/resources/messagetext.h"
#include "framework/resources/reslib.h"
#include "framework/windows/debuglog.h"
#include "framework/windows/messageboxrun.h"
#include "framework/windows/systembox.h"

namespace {

int16_t showMessageBox(StringId id, int16_t beep, bool ask, va_list* args) {
    char text[1024];
    copyResString(id, text, sizeof text);
    MessageParts parts;
    if (!parseMessageText(text, parts)) {
        showCriticalError("Error in message file.");
        // The box could not be shown: never let a malformed text pass for the first button.
        return -1;
    }
    if (beep) playWarningTone();
    char formatted[1126];
    if (args) {
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif
        std::vsnprintf(formatted, sizeof formatted, parts.format.c_str(), *args);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
    } else {
        std::snprintf(formatted, sizeof formatted, "%s", parts.format.c_str());
    }
    if (!ask) return runMessageText(parts.kind, formatted, parts.buttons.c_str(), parts.defaultButton);
    ArrowPointer arrow;
    return runMessageText(parts.kind, formatted, parts.buttons.c_str(), parts.defaultButton);
}

constexpr AlertOps kWindowAlertOps = {
    .showMessage = showMessageBox,
    .soundWarningTone = playWarningTone,
    .showSystemMessage = showSystemBox,
    .writeDebugLine = writeDebugLogLine,
};

} // namespace

void installWindowAlerts() { setAlertOps(&kWindowAlertOps); }

const AlertOps* getWindowAlertOps() { return &kWindowAlertOps; }

// Message boxes by text identifier: the message text of the resource library
// is split, formatted with the caller's values and shown in a modal box, from
// any thread. The layout and the box itself are in messagetext.cpp and
// messageboxrun.cpp.
#include "framework/windows/messagebox.h"

#include <cstdio>
#include <string>

#include "framework/resources/messagetext.h"
#include "framework/resources/reslib.h"
#include "framework/windows/debuglog.h"
#include "framework/windows/messageboxrun.h"
#include "framework/windows/systembox.h"

namespace {

// The longest formatted text a box takes.
constexpr size_t kMaxFormattedMessage = 1125;

int16_t showMessageBox(StringId id, int16_t beep, bool ask, std::span<const MessageArg> args) {
    char text[1024];
    copyResString(id, text, sizeof text);
    MessageParts parts;
    if (!parseMessageText(text, parts)) {
        showCriticalError("Error in message file.");
        // The box could not be shown: never let a malformed text pass for the first button.
        return -1;
    }
    if (beep) playWarningTone();
    // A text whose conversions do not fit the values passed (a damaged or
    // translated library) is shown as it stands.
    std::string formatted;
    formatMessageText(parts.format.c_str(), args, formatted);
    if (formatted.size() > kMaxFormattedMessage) formatted.resize(kMaxFormattedMessage);
    if (!ask) return runMessageText(parts.kind, formatted.c_str(), parts.buttons.c_str(), parts.defaultButton);
    ArrowPointer arrow;
    return runMessageText(parts.kind, formatted.c_str(), parts.buttons.c_str(), parts.defaultButton);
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

// The alert sink: the one place through which every layer reports a message
// box by text identifier, a warning tone, a plain system box or a debug line.
// The window library installs the boxes at start-up; a test installs a
// recorder; with nothing installed each report goes to standard error.
#pragma once
#include <cstdint>
#include <span>

#include "framework/base/messageformat.h"
#include "framework/base/stringid.h"

// How reports are delivered. Filled once by the layer that can show them.
struct AlertOps {
    // Shows the box of `id`; `args` are the values the caller passed, in
    // order (none for the plain boxes), which the text is formatted with
    // only where its conversions fit them (formatMessageText). `beep` sounds
    // the warning tone first; `ask` shows the arrow pointer while the box
    // waits. Answers the 0-based button, -1 when no box can be built, -3
    // when it was closed without a button.
    // Empty: the identifier goes to standard error and the answer is -1.
    int16_t (*showMessage)(StringId id, int16_t beep, bool ask, std::span<const MessageArg> args);
    // Sounds the short warning tone. Empty: nothing.
    void (*soundWarningTone)();
    // Shows a text that is not taken from the resource library (start-up,
    // the library reader itself) in a plain box with an OK button.
    // Empty: the text goes to standard error.
    void (*showSystemMessage)(const char* text);
    // Writes one diagnostic line of at most 199 characters. Safe from any
    // thread. Empty: the line goes to standard error.
    void (*writeDebugLine)(const char* line);
};

// Installs `ops` (kept, not copied); null goes back to standard error.
void setAlertOps(const AlertOps* ops);
// The installed table, or null.
const AlertOps* getAlertOps();

// Formats the message text of `id` with the values, shows it in a modal box
// (from any thread) and returns the 0-based index of the pressed button; -1
// for a malformed message text (after a critical-error box) or when the box
// cannot be built, -3 when it was closed without a button and without an Esc
// button. The values are integers, enumerations, floating-point numbers,
// texts (const char*) and other pointers; each is passed on with its kind, so
// that a text whose conversions do not fit them is shown as it stands
// instead of reading what was never passed.
template <typename... Values>
int16_t showMessage(StringId id, int16_t beep, const Values&... values);
// showMessage with the values already collected.
int16_t showMessageArgs(StringId id, int16_t beep, std::span<const MessageArg> args);
// showMessage without beep and without arguments.
int16_t showPlainMessage(StringId id);
// The usual confirmation question: arrow pointer, showPlainMessage, pointer back.
int16_t askMessage(StringId id);
// The usual error report: a short beep, then askMessage.
int16_t alertMessage(StringId id);
// Sounds the short warning tone.
void soundWarningTone();
// Shows a plain system box with `text` (not a library text) and an OK button.
void showSystemMessage(const char* text);

// Formats one diagnostic line (at most 199 characters) and writes it to the
// debug output; never stops the caller, safe from any thread.
void debugMessage(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

template <typename... Values>
int16_t showMessage(StringId id, int16_t beep, const Values&... values) {
    const MessageArg args[sizeof...(Values) + 1] = {makeMessageArg(values)..., makeMessageArg(0)};
    return showMessageArgs(id, beep, std::span<const MessageArg>(args, sizeof...(Values)));
}

// Message boxes by text identifier, in their form without windows: the message
// text is split and formatted, written to standard error and answered with its
// default button, as the headless presenter answers boxes. The boxes of the
// window library replace this.
#include "framework/messagebox.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/reslib.h"
#include "framework/systembox.h"

namespace {

struct MessageParts {
    int16_t kind;
    std::string format;
    std::string buttons;
    int16_t defaultButton;
};

// Splits "kind@format@buttons@default@"; false when a field mark is missing.
bool parseMessageText(const char* text, MessageParts& parts) {
    const char* fields[4];
    size_t lengths[4];
    const char* p = text;
    for (int i = 0; i < 4; ++i) {
        const char* mark = std::strchr(p, '@');
        if (!mark) return false;
        fields[i] = p;
        lengths[i] = static_cast<size_t>(mark - p);
        p = mark + 1;
    }
    parts.kind = static_cast<int16_t>(std::atoi(std::string(fields[0], lengths[0]).c_str()));
    parts.format.assign(fields[1], lengths[1]);
    parts.buttons.assign(fields[2], lengths[2]);
    parts.defaultButton = static_cast<int16_t>(std::atoi(std::string(fields[3], lengths[3]).c_str()));
    return true;
}

int16_t showMessageV(StringId id, va_list args) {
    char text[1024];
    copyResString(id, text, sizeof text);
    MessageParts parts;
    if (!parseMessageText(text, parts)) {
        showSystemMessage("Critical Error: Error in message file.");
        return 0;
    }
    char formatted[1126];
    std::vsnprintf(formatted, sizeof formatted, parts.format.c_str(), args);
    std::fprintf(stderr, "qavo: %s [%s]\n", formatted, parts.buttons.c_str());
    return parts.defaultButton;
}

} // namespace

int16_t showMessage(StringId id, int16_t beep, ...) {
    (void)beep;
    va_list args;
    va_start(args, beep);
    int16_t result = showMessageV(id, args);
    va_end(args);
    return result;
}

int16_t showPlainMessage(StringId id) { return showMessage(id, 0); }

int16_t askMessage(StringId id) { return showPlainMessage(id); }

int16_t alertMessage(StringId id) { return showPlainMessage(id); }

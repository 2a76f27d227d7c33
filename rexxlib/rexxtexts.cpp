// Texts between a script's UTF-8 and the program's code page.
#include "rexxlib/rexxtexts.h"

#include <algorithm>

#include "platform/os/cp850.h"

bool convertArgumentText(std::string_view text, std::string& out) {
    const bool beyondAscii = std::any_of(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; });
    if (!beyondAscii || !os::isWellFormedUtf8(text)) {
        out.assign(text);
        return true;
    }
    return os::utf8ToCp850(text, out);
}

std::string convertReplyText(std::string_view text) { return os::cp850ToUtf8(text); }

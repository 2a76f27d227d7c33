// The font list file.
#include "shell/fontlistfile.h"

#include <cstdio>

#include "framework/files/streamfile.h"
#include "graphics/fontman.h"
#include "resources/stringids.h"
#include "shell/safewrite.h"

namespace {

constexpr const char* kHeader[] = {
    "#This is the internal list of fontnames used in Qavo. When loading a file,",
    "#fonts are looked up in the order of this list in the spelling given.",
    "#The character ';' indicates the end of a fontname",
    "#",
    "#The name of a font cannot be longer than 31 characters and may thus be shortened.",
    "#Leading blanks and/or blanks between the end of fontname and the terminating';'",
    "#are part of the fontname!",
    "#",
};

// Global: the text being written, handed to the stream writer (GUI thread).
const std::string* pendingText = nullptr;

// The write callback receives only the stream, so the text reaches it through pendingText, which
// writeFontListFile sets for the length of the call.
int16_t writePendingText(StreamFile* stream) {
    return writeBytes(stream, pendingText->data(), static_cast<int32_t>(pendingText->size()));
}

} // namespace

std::string formatFontList() {
    std::string text;
    for (const char* line : kHeader) text.append(line).append("\r\n");
    for (int32_t i = 0; i < fontTable.count; ++i) {
        const auto* font = static_cast<const FontRecord*>(getArrayItem(&fontTable, i));
        // Fonts without the outline flag get no line.
        if (!(font->kindFlags & kFontOutline)) continue;
        // One byte longer than faceName: up to sizeof faceName - 1 characters of the name, the ';'
        // and the terminating null then fit without cutting the ';' off.
        char name[sizeof font->faceName + 1] = {};
        std::snprintf(name, sizeof name, "%.*s;", static_cast<int>(sizeof font->faceName - 1), font->faceName);
        char line[64];
        // "Arial;" has 6 characters and gets 26 blanks, so the line is 32 characters plus CR LF.
        std::snprintf(line, sizeof line, "%-32s\r\n", name);
        text += line;
    }
    return text;
}

int16_t writeFontListFile(const char* directory) {
    const std::string path = std::string(directory) + "/" + kFontListFileName;
    const std::string text = formatFontList();
    // pendingText points at a local string, so it is reset to null before that string goes out of
    // scope.
    pendingText = &text;
    const int16_t result = writeFileSafely(path.c_str(), writePendingText, ids::graph::fileCannotOpen);
    pendingText = nullptr;
    return result;
}

// Text list files.
#include "framework/files/textlist.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "framework/base/memory.h"
#include "framework/base/alert.h"
#include "framework/files/paths.h"
#include "framework/files/safesave.h"
#include "framework/files/streamfile.h"
#include "resources/stringids.h"

namespace {

// Global: the seam's one table, set at start-up by setTextListOps.
const TextListOps* textListOps = nullptr;

char* lineAt(const TextListFile* list, int32_t index) { return static_cast<char*>(getArrayPtr(&list->lines, index)); }

bool beginsWith(const char* line, const char* prefix) { return std::strncmp(line, prefix, std::strlen(prefix)) == 0; }

void copyCut(char* out, const char* text, size_t maxChars) {
    size_t n = std::min(std::strlen(text), maxChars);
    std::memcpy(out, text, n);
    out[n] = '\0';
}

// Appends a copy of the first n bytes of text as a new line.
bool appendLine(TextListFile* list, const char* text, size_t n) {
    char* copy = static_cast<char*>(allocMem(static_cast<int32_t>(n + 1)));
    if (!copy) return false;
    std::memcpy(copy, text, n);
    if (!appendArrayItem(&list->lines, &copy)) {
        freeMem(copy);
        return false;
    }
    if (static_cast<int64_t>(n) > list->longestLine) list->longestLine = static_cast<int32_t>(n);
    return true;
}

// Reads the whole open stream; false on a read error.
bool readAll(StreamFile* stream, std::string& out) {
    char block[4096];
    for (;;) {
        size_t n = std::fread(block, 1, sizeof block, stream->handle);
        out.append(block, n);
        if (n < sizeof block) return !std::ferror(stream->handle);
    }
}

// The first line that begins with the text, ignoring the first key value's
// restriction; -1 when none does.
int32_t findLineStart(const TextListFile* list, const char* text) {
    for (int32_t i = 0; i < list->lines.count; ++i) {
        const char* line = lineAt(list, i);
        if (line && beginsWith(line, text)) return i;
    }
    return -1;
}

} // namespace

void setTextListOps(const TextListOps* ops) { textListOps = ops; }

void initTextList(TextListFile* list) {
    list->keyValue1[0] = '\0';
    list->keyValue2[0] = '\0';
    list->keyValue3[0] = '\0';
    list->keyLine4 = -1;
    list->keyLine5 = -1;
    list->longestLine = -1;
    list->fileName[0] = '\0';
    initArray(&list->lines, sizeof(char*));
}

void freeTextList(TextListFile* list) {
    for (int32_t i = 0; i < list->lines.count; ++i) freeMem(lineAt(list, i));
    freeArray(&list->lines);
    initTextList(list);
}

int16_t readTextList(TextListFile* list, const char* path) {
    StreamFile stream;
    if (!openStream(&stream, path, 'r')) return 0;
    std::string text;
    bool ok;
    try {
        ok = readAll(&stream, text);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    closeStream(&stream);
    if (!ok) return 0;

    char name[kMaxPath];
    splitPath(path, nullptr, name);
    copyCut(list->fileName, name, sizeof list->fileName - 1);
    list->longestLine = 0;

    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        // A line ends at its first CR or LF; a NUL ends it as well.
        const char* line = text.data() + start;
        size_t n = 0;
        while (start + n < end && line[n] != '\r' && line[n] != '\0') ++n;
        if (n > 0 && !appendLine(list, line, n)) return 0;
        start = end + 1;
    }
    return 1;
}

int16_t saveTextList(const TextListFile* list, const char* path) {
    StreamFile stream;
    char work[kMaxPath];
    if (!beginSafeSave(&stream, path, work)) return 0;
    for (int32_t i = 0; i < list->lines.count; ++i) {
        const char* line = lineAt(list, i);
        bool ok = writeText(&stream, line ? line : "");
        if (ok && i + 1 < list->lines.count) ok = writeText(&stream, "\r\n");
        if (!ok) {
            abandonSafeSave(&stream, work);
            return 0;
        }
    }
    return finishSafeSave(&stream, path, work);
}

// Without atStart the first line that contains the text ends the search.
// With it only a match at the start of a line does; an inner match is
// remembered, so that the last one is returned when no line begins with the
// text.
char* findTextListLine(TextListFile* list, const char* text, int16_t atStart, int32_t firstIndex, int32_t* outIndex,
                       int32_t* outPosition) {
    char* result = nullptr;
    if (!text) return nullptr;
    for (int32_t i = firstIndex < 0 ? 0 : firstIndex; i < list->lines.count; ++i) {
        char* line = lineAt(list, i);
        if (!line) continue;
        if (list->keyValue1[0] && !beginsWith(line, list->keyValue1)) continue;
        char* match = std::strstr(line, text);
        if (!match) continue;
        if (outPosition) *outPosition = static_cast<int32_t>(match - line);
        if (outIndex) *outIndex = i;
        result = match + std::strlen(text);
        if (!atStart || match == line) break;
    }
    return result;
}

int16_t parseTextListKeys(TextListFile* list) {
    if (!textListOps || !textListOps->findText) return 0;
    const char* keywords[5];
    for (int k = 0; k < 5; ++k) {
        const char* text = textListOps->findText(kTextListKeywordIds[k]);
        keywords[k] = text ? text : "";
    }
    int16_t result = 1;
    auto complain = [&](const char* keyword) {
        showMessage(ids::framework::badKeyword, 1, list->fileName, keyword);
        result = 0;
    };
    for (int32_t i = 0; i < list->lines.count; ++i) {
        const char* line = lineAt(list, i);
        if (!line) continue;
        for (int k = 0; k < 5; ++k) {
            // An empty keyword would head every line; it heads none.
            if (!*keywords[k] || !beginsWith(line, keywords[k])) continue;
            const char* rest = line + std::strlen(keywords[k]);
            size_t restLength = std::strlen(rest);
            if (k == 0 || k == 1) {
                copyCut(k == 0 ? list->keyValue1 : list->keyValue2, rest, 79);
                if (restLength > 40) complain(keywords[k]);
            } else if (k == 2) {
                copyCut(list->keyValue3, rest, 2);
                if (restLength > 1) complain(keywords[k]);
            } else if (i <= INT16_MAX) {
                (k == 3 ? list->keyLine4 : list->keyLine5) = static_cast<int16_t>(i);
            }
            break;
        }
    }
    // Every keyword must head a line. The search looks at all lines: the
    // first key value, just found, heads none of them.
    for (int k = 0; k < 5; ++k) {
        if (!*keywords[k] || findLineStart(list, keywords[k]) < 0) complain(keywords[k]);
    }
    return result;
}

// Font map files ("PSFMAP1.TXT", "QGFMAP.TXT"): pairs of names, one pair a
// line; and the replacement of fonts that are not installed.
#include <cctype>
#include <cstring>
#include <string>

#include "framework/files/programdir.h"
#include "framework/files/streamfile.h"
#include "graphics/fontman.h"

namespace {

bool isNameStart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; }
bool isNameChar(char c) { return isNameStart(c) || c == ':' || c == ' '; }

// Copies the run of name characters at `p` (at most 31) and returns the end of the run.
const char* takeName(const char* p, char* out) {
    int n = 0;
    while (*p && isNameChar(*p)) {
        if (n < 31) out[n++] = *p;
        ++p;
    }
    out[n] = '\0';
    return p;
}

int16_t fontIdOfFace(const char* face) {
    for (int32_t i = 0; i < fontTable.count; ++i)
        if (std::strcmp(static_cast<const FontRecord*>(getArrayItem(&fontTable, i))->faceName, face) == 0)
            return static_cast<int16_t>(i);
    return -1;
}

// Step 4 of the replacement: the font of a name, recording the pair.
int16_t tryName(const char* wanted, const char* name, DynArray* made) {
    const int16_t id = fontIdOfFace(name);
    if (id < 0) return 0;
    if (made) {
        for (int32_t i = 0; i < made->count; ++i) {
            const auto* e = static_cast<const FontMapEntry*>(getArrayItem(made, i));
            if (std::strcmp(e->firstName, wanted) == 0 && std::strcmp(e->secondName, name) == 0) return id;
        }
        FontMapEntry pair{};
        std::strncpy(pair.firstName, wanted, 31);
        std::strncpy(pair.secondName, name, 31);
        pair.tag = 1;
        if (!appendArrayItem(made, &pair)) freeArray(made);
    }
    return id;
}

} // namespace

int16_t loadFontMap(DynArray* list, const char* fileName, const char* tagWord) {
    if (list->count > 0) return 1;
    std::string path;
    if (fileName[0] == '/') {
        path = fileName;
    } else {
        char dir[kMaxPath];
        getProgramDir(dir);
        path = std::string(dir) + "/" + fileName;
    }
    StreamFile s;
    if (!openStream(&s, path.c_str(), 'r')) return 1;
    char line[256];
    while (readLine(&s, line, 255)) {
        if (!isNameStart(line[0])) continue;
        FontMapEntry e{};
        const char* p = takeName(line, e.firstName);
        while (*p && !isNameStart(*p)) ++p;
        if (!*p) break;
        takeName(p, e.secondName);
        e.tag = std::strstr(line, tagWord) ? 1 : 0;
        if (!appendArrayItem(list, &e)) {
            freeArray(list);
            break;
        }
    }
    closeStream(&s);
    return 1;
}

int16_t findReplacementFont(const char* wanted, int16_t, DynArray* map, DynArray* made) {
    for (int32_t i = 0; map && i < map->count; ++i) {
        const auto* e = static_cast<const FontMapEntry*>(getArrayItem(map, i));
        if (std::strcmp(e->firstName, wanted) != 0) continue;
        const int16_t id = tryName(wanted, e->secondName, made);
        if (id > 0) return id;
    }
    // Helvetica, or the free font that stands in for it.
    for (const char* fallback : {"Helvetica", "Nimbus Sans"}) {
        const int16_t id = tryName(wanted, fallback, made);
        if (id > 0) return id;
    }
    if (fontTable.count > 0)
        tryName(wanted, static_cast<const FontRecord*>(getArrayItem(&fontTable, 0))->faceName, made);
    return 0;
}

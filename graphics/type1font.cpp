// The installed PostScript Type 1 fonts: their full and PostScript names read
// from the head of each font file, and the lookups of the PostScript writers.
#include <cstring>

#include "framework/base/memory.h"
#include "framework/base/alert.h"
#include "framework/files/streamfile.h"
#include "graphics/fontman.h"
#include "platform/gpi/font.h"
#include "resources/stringids.h"

namespace {

constexpr int32_t kHeadBytes = 4096;

// Position of `key` in the bytes, or -1.
int32_t findBytes(const char* data, int32_t n, const char* key) {
    const auto k = static_cast<int32_t>(std::strlen(key));
    for (int32_t i = 0; i + k <= n; ++i)
        if (std::memcmp(data + i, key, static_cast<size_t>(k)) == 0) return i;
    return -1;
}

// Reads the names from the head of a font file; false when it is no Type 1 font.
bool readNames(const char* head, int32_t n, Type1Font* out) {
    int32_t at = findBytes(head, n, "/FullName");
    if (at < 0) return false;
    at += 9;
    while (at < n && head[at] == ' ') ++at;
    if (at >= n || head[at] != '(') return false;
    ++at;
    int32_t len = 0;
    while (at + len < n && len < 31 && head[at + len] != ')' && head[at + len] != '\r' && head[at + len] != '\n') ++len;
    std::memcpy(out->fullName, head + at, static_cast<size_t>(len));
    out->fullName[len] = '\0';
    at = findBytes(head, n, "/FontName");
    if (at < 0) {
        std::strcpy(out->fontName, out->fullName);
        return true;
    }
    at += 9;
    while (at < n && head[at] == ' ') ++at;
    if (at < n && head[at] == '/') ++at;
    len = 0;
    while (at + len < n && len < 31 && head[at + len] != ' ' && head[at + len] != '\r' && head[at + len] != '\n') ++len;
    std::memcpy(out->fontName, head + at, static_cast<size_t>(len));
    out->fontName[len] = '\0';
    return true;
}

const Type1Font* type1(int32_t i) { return static_cast<const Type1Font*>(getArrayItem(&type1Fonts, i)); }

} // namespace

void loadType1Fonts() {
    // The installed Type 1 font files stand where the system profile kept them.
    for (const std::string& file : gpi::type1FontFiles()) {
        StreamFile s;
        char head[kHeadBytes];
        if (!openStream(&s, file.c_str(), 'r')) continue;
        const int16_t read = readBytes(&s, head, kHeadBytes);
        closeStream(&s);
        Type1Font entry{};
        if (!read || !readNames(head, kHeadBytes, &entry)) continue;
        const auto size = static_cast<int32_t>(file.size() + 1);
        entry.path = static_cast<char*>(allocMem(size));
        if (!entry.path) {
            alertMessage(ids::framework::outOfMemory);
            return;
        }
        std::memcpy(entry.path, file.c_str(), static_cast<size_t>(size));
        if (!insertArrayItem(&type1Fonts, 0, &entry)) {
            freeMem(entry.path);
            alertMessage(ids::framework::outOfMemory);
            return;
        }
    }
}

int16_t getType1FontName(const char* name, char* psName) {
    for (int32_t i = 0; i < type1Fonts.count; ++i) {
        const Type1Font* t = type1(i);
        if (std::strcmp(t->fontName, name) == 0 || std::strcmp(t->fullName, name) == 0) {
            std::strcpy(psName, t->fontName);
            return 1;
        }
    }
    return 0;
}

int16_t findType1FontFile(const char* name, char* path) {
    for (int32_t i = 0; i < type1Fonts.count; ++i) {
        const Type1Font* t = type1(i);
        if (std::strcmp(t->fullName, name) == 0 || std::strcmp(t->fontName, name) == 0) {
            std::strncpy(path, t->path, kMaxPath - 1);
            path[kMaxPath - 1] = '\0';
            return 1;
        }
    }
    return 0;
}

int16_t mapPsFontName(const char* faceName, char* psName, int16_t* resident) {
    if (psFontMap.count == 0) loadFontMap(&psFontMap, "PSFMAP1.TXT", "#res");
    for (int32_t i = 0; i < psFontMap.count; ++i) {
        const auto* e = static_cast<const FontMapEntry*>(getArrayItem(&psFontMap, i));
        if (std::strcmp(e->firstName, faceName) != 0) continue;
        *resident = e->tag;
        if (getType1FontName(e->secondName, psName)) return 1;
    }
    *resident = 0;
    return getType1FontName(faceName, psName) ? 0 : 2;
}

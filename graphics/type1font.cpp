// The installed PostScript Type 1 fonts: their full and PostScript names read
// from the head of each font file, and the lookups of the PostScript writers.
#include <algorithm>
#include <cstring>

#include "framework/base/memory.h"
#include "framework/base/alert.h"
#include "framework/files/streamfile.h"
#include "graphics/type1font.h"
#include "platform/gpi/font.h"
#include "resources/stringids.h"

namespace {

// Builds the table type1Fonts and answers name lookups from it. For each installed file
// loadType1Fonts has readType1FontHead read the first bytes, which readType1Names searches for the
// two names; the entry then joins the table with its own copy of the path. The lookups scan that
// table from index 0 and take the first match, so they find nothing until loading has run.
// mapPsFontName goes through psFontMap first and then asks getType1FontName whether the mapped
// font is installed.
constexpr int32_t kHeadBytes = 4096;

// Position of `key` in the bytes, or -1.
int32_t findBytes(const char* data, int32_t n, const char* key) {
    const auto k = static_cast<int32_t>(std::strlen(key));
    // The bound keeps the comparison inside the n bytes, which need no terminating NUL; a key
    // longer than the data gives -1.
    for (int32_t i = 0; i + k <= n; ++i)
        if (std::memcmp(data + i, key, static_cast<size_t>(k)) == 0) return i;
    return -1;
}

// A name ends at a control character (NUL and line ends among them), and the
// PostScript name at a space too.
bool endsName(char c, bool spacesAllowed) {
    // Where char is signed, bytes from 0x80 up would compare as negative and end a name at its
    // first accented letter.
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F || (!spacesAllowed && u == ' ');
}

const Type1Font* type1(int32_t i) { return static_cast<const Type1Font*>(getArrayItem(&type1Fonts, i)); }

} // namespace

// Each false return comes before the first write to `out`, so a failure leaves it unchanged.
bool readType1Names(const char* head, int32_t n, Type1Font* out) {
    if (!head || n <= 0) return false;
    int32_t at = findBytes(head, n, "/FullName");
    if (at < 0) return false;
    // Steps over the key itself: "/FullName" has 9 characters, as has "/FontName" below.
    at += 9;
    while (at < n && head[at] == ' ') ++at;
    if (at >= n || head[at] != '(') return false;
    ++at;
    int32_t len = 0;
    while (at + len < n && len < 31 && head[at + len] != ')' && !endsName(head[at + len], true)) ++len;
    if (len == 0) return false;
    std::memcpy(out->fullName, head + at, static_cast<size_t>(len));
    out->fullName[len] = '\0';
    // The search starts again at the head's first byte, so the two keys may stand in either order.
    at = findBytes(head, n, "/FontName");
    if (at < 0) {
        std::strcpy(out->fontName, out->fullName);
        return true;
    }
    at += 9;
    while (at < n && head[at] == ' ') ++at;
    if (at < n && head[at] == '/') ++at;
    len = 0;
    while (at + len < n && len < 31 && !endsName(head[at + len], false)) ++len;
    if (len == 0) {
        std::strcpy(out->fontName, out->fullName);
        return true;
    }
    std::memcpy(out->fontName, head + at, static_cast<size_t>(len));
    out->fontName[len] = '\0';
    return true;
}

bool readType1FontHead(const char* path, Type1Font* out) {
    StreamFile s;
    if (!openStream(&s, path, 'r')) return false;
    char head[kHeadBytes];
    const int64_t left = getStreamBytesLeft(&s);
    // A negative byte count becomes 0 and fails the n > 0 test; a file shorter than the buffer is
    // read whole.
    const auto n = static_cast<int32_t>(left < 0 ? 0 : std::min<int64_t>(left, kHeadBytes));
    const bool read = n > 0 && readBytes(&s, head, n);
    closeStream(&s);
    return read && readType1Names(head, n, out);
}

void loadType1Fonts() {
    // The installed Type 1 font files stand where the system profile kept them.
    for (const std::string& file : gpi::type1FontFiles()) {
        Type1Font entry{};
        // A file that yields no names is skipped silently, while running out of memory below ends
        // the loading and keeps the entries made so far.
        if (!readType1FontHead(file.c_str(), &entry)) continue;
        const auto size = static_cast<int32_t>(file.size() + 1);
        entry.path = static_cast<char*>(allocMem(size));
        if (!entry.path) {
            alertMessage(ids::framework::outOfMemory);
            return;
        }
        std::memcpy(entry.path, file.c_str(), static_cast<size_t>(size));
        if (!insertArrayItem(&type1Fonts, 0, &entry)) {
            // The table did not take the entry, so its path copy is still owned here.
            freeMem(entry.path);
            alertMessage(ids::framework::outOfMemory);
            return;
        }
    }
}

// psName needs room for 32 bytes, 31 characters and the NUL; it stays untouched when 0 is
// returned.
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
            // strncpy writes no NUL when the path fills the whole length, so the last byte is set
            // by hand.
            path[kMaxPath - 1] = '\0';
            return 1;
        }
    }
    return 0;
}

// Returns 1 when a map row leads to an installed font, 0 when the face name itself is an installed
// font, and 2 when neither holds, with psName then unwritten.
int16_t mapPsFontName(const char* faceName, char* psName, int16_t* resident) {
    if (psFontMap.count == 0) loadFontMap(&psFontMap, "PSFMAP1.TXT", "#res");
    for (int32_t i = 0; i < psFontMap.count; ++i) {
        const auto* e = static_cast<const FontMapEntry*>(getArrayItem(&psFontMap, i));
        if (std::strcmp(e->firstName, faceName) != 0) continue;
        *resident = e->tag;
        // A row whose font is not installed does not end the search; a later row for the same face
        // may still match and replaces the tag.
        if (getType1FontName(e->secondName, psName)) return 1;
    }
    *resident = 0;
    return getType1FontName(faceName, psName) ? 0 : 2;
}

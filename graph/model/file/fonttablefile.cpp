// The font table of graph files: collected from the elements before a
// write, read back with replacement of fonts that are not installed, and the
// log of those replacements.
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "framework/base/alert.h"
#include "framework/files/places.h"
#include "framework/files/streamfile.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/file/graphfile.h"
#include "graph/model/graphprefs.h"
#include "graph/model/recordlist.h"
#include "graphics/fontman.h"
#include "resources/stringids.h"

namespace {

// Collects the fonts used by a graph's elements, writes them as a table of names and code pages,
// and turns such a table back into font ids. collectDocumentFonts fills the stream's font list and
// has to run before writeFontTable, which writes that list in order. On reading, readEntries looks
// up each name and turns to the replacement map when the lookup finds nothing. The replacements
// gather in a second list, from which the log is written.
constexpr int16_t kMaxFontName = 127;

// Callback for collectElementFonts: code 1 adds the font to the stream's list, other codes answer
// 0.
int16_t collectOne(FontTable* table, int16_t code, int16_t fontId) {
    return code == 1 ? addFontToTable(table->stream, fontId) : 0;
}

// The chunk length and the entries both use this value, so a longer name is cut alike in both and
// its length fits one byte.
int16_t nameLengthOf(const FontTableEntry* e) {
    const size_t n = std::strlen(e->name);
    return int16_t(n > size_t(kMaxFontName) ? kMaxFontName : n);
}

// The map of replacements: "QGFMAP.TXT" of the settings directory, else the
// program directory's.
void loadReplacementMap(DynArray* map) {
    char dir[kMaxPath];
    if (getSettingsDir(dir)) {
        char path[kMaxPath + 16];
        std::snprintf(path, sizeof path, "%s/QGFMAP.TXT", dir);
        loadFontMap(map, path, "#notify");
    }
    if (map->count == 0) loadFontMap(map, "QGFMAP.TXT", "#notify");
}

// Compares the name with that of font 0, to tell a real answer of 0 from a failed lookup.
bool isFirstFont(const char* name) {
    char first[40] = {};
    return getFontName(0, first, nullptr) && matchFontName(0, 0, name, first);
}

int16_t readEntries(GraphStream* s, int16_t count, DynArray* map, DynArray* made, int64_t* size) {
    // Bytes of an entry besides its name: the length byte and, from the code page version on, two
    // more for the code page.
    const int64_t perEntry = s->version >= graphversion::codePages ? 3 : 1;
    for (int16_t i = 0; i < count; ++i) {
        FontTableEntry* e = static_cast<FontTableEntry*>(getArrayItem(&s->fonts, i));
        uint8_t n;
        if (!readBytes(s->stream, &n, 1) || n > kMaxFontName) return 0;
        // The file stores no terminator, so the whole field is cleared before the name is read
        // into it.
        std::memset(e->name, 0, sizeof e->name);
        if (n > 0 && !readBytes(s->stream, e->name, n)) return 0;
        int16_t codePage = -1;
        if (s->version >= graphversion::codePages && !readInt16(s->stream, &codePage)) return 0;
        int16_t id = getFontIdByName(0, 0, e->name, codePage, 0);
        // The lookup answers 0 both for the first font and for none.
        if (id < 1 && !isFirstFont(e->name)) id = findReplacementFont(e->name, codePage, map, made);
        e->fontId = id;
        *size += n + perEntry;
    }
    return 1;
}

// The width counts from the start of the line, not of the added text: "Arial;" at width 32 gets 26
// spaces. Longer text is not cut to the width, and width 0 adds no padding.
void appendPadded(char* line, size_t size, const char* text, size_t width) {
    size_t at = std::strlen(line);
    std::snprintf(line + at, size - at, "%s", text);
    at = std::strlen(line);
    while (at < width && at + 1 < size) line[at++] = ' ';
    line[at] = 0;
}

} // namespace

int16_t collectDocumentFonts(GraphStream* s) {
    FontTable table{s, collectOne};
    RecordList* list = s->elements;
    const int32_t count = countRecords(list, 1);
    for (int32_t i = 1; i <= count; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(list, i));
        if (!e) continue;
        if (e->type == 0 || e->type > 99) return 0;
        collectElementFonts(&table, e);
        // The result of collectElementFonts is not used, so `done` is what reports a failure here.
        if (s->done) return 0;
    }
    return 1;
}

int16_t writeFontTable(GraphStream* s) {
    // Two bytes for the count, then three plus the name for each font: a single "Arial" gives 2 +
    // 5 + 3 = 10.
    int32_t length = 2;
    for (int32_t i = 0; i < s->fonts.count; ++i)
        length += nameLengthOf(static_cast<const FontTableEntry*>(getArrayItem(&s->fonts, i))) + 3;
    if (!writeBytes(s->stream, "Font", 4) || !writeInt32(s->stream, length) ||
        !writeInt16(s->stream, int16_t(s->fonts.count)))
        return 0;
    for (int32_t i = 0; i < s->fonts.count; ++i) {
        const auto* e = static_cast<const FontTableEntry*>(getArrayItem(&s->fonts, i));
        const uint8_t n = uint8_t(nameLengthOf(e));
        if (!writeBytes(s->stream, &n, 1) || (n > 0 && !writeBytes(s->stream, e->name, n)) ||
            !writeInt16(s->stream, getFontCodepage(e->fontId)))
            return 0;
    }
    return 1;
}

int16_t readFontTable(GraphStream* s, const SubRecordHeader* h) {
    int16_t count;
    // Each entry takes at least its name length byte and its code page.
    if (!readInt16(s->stream, &count) || count < 0 || !holdsBytes(s, 3 * int64_t{count})) return 0;
    if (!resizeArray(&s->fonts, count)) {
        showMessage(ids::graph::outOfMemory, 1);
        // With both flags set, closeGraphStream adds no second message.
        s->done = 1;
        s->outOfMemory = 1;
        return 0;
    }
    DynArray map, made;
    initArray(&map, sizeof(FontMapEntry));
    initArray(&made, sizeof(FontMapEntry));
    loadReplacementMap(&map);
    int64_t size = 2;
    int16_t ok = readEntries(s, count, &map, &made, &size);
    if (ok && graphPreferences().logFontReplacements && s->fileName) writeFontReplacementLog(s->fileName, &made);
    freeArray(&map);
    freeArray(&made);
    if (!ok) return 0;
    // The second form accepts a header length that leaves out the code pages: for a single "Arial"
    // with its code page, size is 10 and a length of 10 or 8 passes.
    return h->length == size || size == int64_t(h->length) + 2 * count ? 1 : 0;
}

void makeFontLogPath(const char* graphPath, char* logPath, int32_t size) {
    std::snprintf(logPath, size_t(size), "%s", graphPath);
    const size_t n = std::strlen(logPath);
    if (n < 3) return;
    // The last three characters are replaced, whatever they are: "plot.abc" becomes "plot.LOG".
    std::memcpy(logPath + n - 3, "LOG", 3);
    // A name that already ends in "LOG" would name the graph file itself.
    if (strcasecmp(logPath, graphPath) == 0) std::snprintf(logPath, size_t(size), "%s.LOG", graphPath);
}

int16_t writeFontReplacementLog(const char* graphPath, const DynArray* replacements) {
    bool any = false;
    // Entries with tag 0 are not logged, and no file is created when there are no others.
    for (int32_t i = 0; i < replacements->count && !any; ++i)
        any = static_cast<const FontMapEntry*>(getArrayItem(replacements, i))->tag != 0;
    if (!any) return 1;
    char path[kMaxPath + 8];
    makeFontLogPath(graphPath, path, sizeof path);
    StreamFile f;
    // A log that cannot be created does not count as a failure.
    if (!createStream(&f, path)) return 1;
    char line[kMaxPath + 64];
    std::snprintf(line, sizeof line, "#Font-replacements in file:\r\n#%s\r\n#\r\n", graphPath);
    writeText(&f, line);
    line[0] = 0;
    appendPadded(line, sizeof line, "#Found font-name:", 32);
    writeText(&f, line);
    writeText(&f, "replaced by: \r\n#\r\n");
    for (int32_t i = 0; i < replacements->count; ++i) {
        const auto* e = static_cast<const FontMapEntry*>(getArrayItem(replacements, i));
        if (!e->tag) continue;
        line[0] = 0;
        char found[40];
        std::snprintf(found, sizeof found, "%s;", e->firstName);
        appendPadded(line, sizeof line, found, 32);
        appendPadded(line, sizeof line, e->secondName, 0);
        appendPadded(line, sizeof line, ";\r\n", 0);
        writeText(&f, line);
    }
    closeStream(&f);
    return 1;
}

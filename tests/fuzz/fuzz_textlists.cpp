// Text list files and font maps on any bytes. A text list holds the file's
// non-empty lines without their line ends; saved and read back it holds the
// same lines. Keyword values stay inside their fields. A font map holds
// pairs of names of 1 to 31 characters, at most one pair a line.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "framework/base/dynarray.h"
#include "framework/files/textlist.h"
#include "graphics/fontman.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The two tables are paired by position: the text at index k belongs to the id at index k of
// kTextListKeywordIds, so both must keep the same order. An id outside the five gives nullptr.
const char* keywordText(StringId id) {
    static const char* const keywords[5] = {"PREFIX", "PROGRAM", "SEP", "FORMATS", "OPTIONS"};
    for (int k = 0; k < 5; ++k)
        if (kTextListKeywordIds[k] == id) return keywords[k];
    return nullptr;
}
// Static storage keeps the address handed to setTextListOps valid for the whole run.
constexpr TextListOps kKeywords{.findText = keywordText};

std::vector<std::string> linesOf(const TextListFile& list) {
    std::vector<std::string> lines;
    // Each array item is itself a char pointer, so getArrayItem gives the address of a slot and
    // one more dereference reaches the text. The strings are copies and no longer depend on the
    // list.
    for (int32_t i = 0; i < list.lines.count; ++i)
        lines.emplace_back(*static_cast<char* const*>(getArrayItem(&list.lines, i)));
    return lines;
}

void checkTextList(const uint8_t* data, size_t size) {
    const char* path = fuzz::writeScratchFile("FORMATS.DSC", data, size);
    TextListFile list;
    initTextList(&list);
    fuzz::check(readTextList(&list, path) == 1, "a text list file could not be read");
    const std::vector<std::string> lines = linesOf(list);
    size_t longest = 0;
    for (const std::string& line : lines) {
        fuzz::check(!line.empty() && line.find_first_of("\r\n") == std::string::npos,
                    "a text list line is empty or keeps a line end");
        longest = std::max(longest, line.size());
    }
    fuzz::check(list.longestLine == static_cast<int32_t>(longest), "the longest line of a text list is wrong");

    parseTextListKeys(&list);
    fuzz::check(std::memchr(list.keyValue1, 0, sizeof list.keyValue1) &&
                    std::memchr(list.keyValue2, 0, sizeof list.keyValue2) &&
                    std::memchr(list.keyValue3, 0, sizeof list.keyValue3),
                "a keyword value fills its field without its end");
    // -1 passes as well as a line index; in an empty list it is the only value that does.
    fuzz::check(list.keyLine4 >= -1 && list.keyLine4 < list.lines.count && list.keyLine5 >= -1 &&
                    list.keyLine5 < list.lines.count,
                "a keyword line lies outside the list");
    int32_t index = -1, position = -1;
    // The index and position are looked at only when a match came back.
    if (const char* rest = findTextListLine(&list, "=", 0, 0, &index, &position)) {
        fuzz::check(index >= 0 && index < list.lines.count && position >= 0, "a found line lies outside the list");
        fuzz::check(std::strlen(rest) < longest + 1, "the rest of a found line is longer than the line");
    }

    // Saved and read back: the same lines.
    fuzz::check(saveTextList(&list, path) == 1, "a text list could not be saved");
    // The expected lines were copied before parseTextListKeys ran, so the comparison below also
    // fails if parsing altered the stored lines.
    TextListFile back;
    initTextList(&back);
    fuzz::check(readTextList(&back, path) == 1, "a saved text list could not be read");
    fuzz::check(linesOf(back) == lines, "a saved text list reads back with other lines");
    freeTextList(&back);
    freeTextList(&list);
}

void checkFontMap(const uint8_t* data, size_t size) {
    const char* path = fuzz::writeScratchFile("QGFMAP.TXT", data, size);
    DynArray map;
    initArray(&map, sizeof(FontMapEntry));
    fuzz::check(loadFontMap(&map, path, "#notify") == 1, "a font map could not be read");
    // Counting starts at 1 for a last line without a line feed. 1000 bytes with no line feed may
    // thus give at most 1 + 1000 / 254 = 4 pairs.
    size_t lines = 1;
    for (size_t i = 0; i < size; ++i) lines += data[i] == '\n';
    // A line longer than the reader's buffer is read in pieces.
    fuzz::check(map.count >= 0 && static_cast<size_t>(map.count) <= lines + size / 254, "more font pairs than lines");
    for (int32_t i = 0; i < map.count; ++i) {
        const auto* e = static_cast<const FontMapEntry*>(getArrayItem(&map, i));
        // strnlen stops at the end of the field, so an unterminated name gives the field's size
        // instead of a read beyond it.
        const size_t first = strnlen(e->firstName, sizeof e->firstName);
        const size_t second = strnlen(e->secondName, sizeof e->secondName);
        fuzz::check(first >= 1 && first <= 31 && second >= 1 && second <= 31, "a font map name is empty or too long");
        fuzz::check(e->tag == 0 || e->tag == 1, "a font map tag is neither 0 nor 1");
    }
    if (map.count > 0) {
        DynArray made;
        initArray(&made, sizeof(FontMapEntry));
        // The name is taken from the map itself, so the search runs on a name that is known to be
        // there.
        findReplacementFont(static_cast<const FontMapEntry*>(getArrayItem(&map, 0))->firstName, 850, &map, &made);
        freeArray(&made);
    }
    freeArray(&map);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The comma expression runs the setup once per process, at the first input, before either
    // check needs it.
    static const bool ready = (fuzz::silenceAlerts(), setTextListOps(&kKeywords), true);
    (void)ready;
    checkTextList(data, size);
    checkFontMap(data, size);
    return 0;
}

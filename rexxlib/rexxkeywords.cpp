// The keyword tables, checked once when compiled: no word twice in a table,
// no code twice, and the tables compared upper-cased hold upper-case words.
#include "rexxlib/rexxkeywords.h"

#include <span>
#include <string>

namespace {

// Maps REXX keywords to numeric codes and, for column types, a code back to its word. The word
// arrays are checked by static_assert, then wrapped by exact() or upperCased() into the exported
// tables, which fix how case, empty arguments and unknown words are treated. lookUpKeyword only
// follows those settings, so a table's behaviour is changed where the table is defined, not in the
// lookup. Everything here is constant, and no state is kept between calls.
constexpr bool isUpperWord(std::string_view w) {
    // Only a to z is refused, so digits and underscores pass, as in Y2 or COL_16.
    for (char c : w)
        if (c >= 'a' && c <= 'z') return false;
    return !w.empty();
}

template <size_t N>
constexpr bool isSoundTable(const RexxKeyword (&words)[N]) {
    for (size_t i = 0; i < N; ++i) {
        if (!isUpperWord(words[i].word)) return false;
        // Starting at i + 1 compares each pair once. A repeated word would hide its later entry
        // from the lookup, and a repeated code would make columnTypeKeyword ambiguous.
        for (size_t j = i + 1; j < N; ++j)
            if (words[i].word == words[j].word || words[i].code == words[j].code) return false;
    }
    return true;
}

static constexpr RexxKeyword kCountModeWords[] = {{"USED", 0}, {"SELECTED", 1}, {"CHOSEN", 2}, {"DEFINED", 3}};
// The codes run from 0 to 6 and then from 8 to 13, so from Y2 on an entry's position is not its
// code, and 7 has no word.
static constexpr RexxKeyword kColumnTypeWords[] = {
    {"NONE", 0}, {"Y", 1},  {"X", 2},   {"Z", 3},           {"DEVIATION", 4}, {"DEVPLUS", 5},   {"DEVMINUS", 6},
    {"Y2", 8},   {"X2", 9}, {"Z2", 10}, {"DEVIATION2", 11}, {"DEVPLUS2", 12}, {"DEVMINUS2", 13}};
// Export and import share these words, so a change here reaches both tables.
static constexpr RexxKeyword kFormatWords[] = {{"PS", 0},   {"EPS", 1},  {"EPSPREV", 2}, {"GEM2", 3}, {"GEM3", 4},
                                               {"HPGL", 5}, {"WMF", 6},  {"AI", 7},      {"AI3", 8},  {"OSM", 9},
                                               {"BMP", 10}, {"DIB", 11}, {"TIF", 12},    {"PCX", 13}};
static constexpr RexxKeyword kDepthWords[] = {{"COL_1", 0}, {"COL_4", 1}, {"COL_8", 2}, {"COL_16", 3}, {"COL_24", 4}};
static constexpr RexxKeyword kPaperWords[] = {{"A5", 0},    {"A4", 1},     {"A3", 2}, {"DIA", 3}, {"LETTER", 4},
                                              {"LEGAL", 5}, {"DOUBLE", 6}, {"A2", 7}, {"A1", 8},  {"A0", 9}};
static constexpr RexxKeyword kOrientationWords[] = {{"LANDSCAPE", 0}, {"PORTRAIT", 1}};
static constexpr RexxKeyword kEndStyleWords[] = {{"RECT", 0}, {"ARROW", 1}, {"ROUND", 2}};
static constexpr RexxKeyword kLineTypeWords[] = {{"NONE", 0},    {"SOLID", 1},     {"LONGDASH", 2},  {"DOT", 3},
                                                 {"DASHDOT", 4}, {"SHORTDASH", 5}, {"DASHDOTDOT", 6}};
static constexpr RexxKeyword kFillStyleWords[] = {
    {"HOLLOW", 0}, {"SOLID", 1}, {"NICE", 2}, {"HATCH", 3}, {"GRADIENT", 4}};
static constexpr RexxKeyword kStyleKindWords[] = {{"LINE", 1}, {"FILL", 2}};
static constexpr RexxKeyword kAnchorWords[] = {
    {"POS_UL", 0}, {"POS_UR", 1}, {"POS_LR", 2}, {"POS_LL", 3}, {"POS_MID", 4}};
static constexpr RexxKeyword kProportionWords[] = {{"NOPROP", 0}, {"PROPW", 1}, {"PROPH", 2}};
static constexpr RexxKeyword kChangeModeWords[] = {{"CHG_ABS", 0}, {"CHG_REL", 1}};

static_assert(isSoundTable(kCountModeWords) && isSoundTable(kColumnTypeWords) && isSoundTable(kFormatWords) &&
              isSoundTable(kDepthWords) && isSoundTable(kPaperWords) && isSoundTable(kOrientationWords) &&
              isSoundTable(kEndStyleWords) && isSoundTable(kLineTypeWords) && isSoundTable(kFillStyleWords) &&
              isSoundTable(kStyleKindWords) && isSoundTable(kAnchorWords) && isSoundTable(kProportionWords) &&
              isSoundTable(kChangeModeWords));

// The table keeps only a pointer to the array, so the array must have static storage.
template <size_t N>
constexpr RexxKeywordTable exact(const RexxKeyword (&words)[N], int32_t emptyDefault, bool emptyAllowed = true) {
    return RexxKeywordTable{words, static_cast<int32_t>(N), emptyDefault, false, emptyAllowed};
}
// The fallback serves both empty and unknown arguments, so a lookup in such a table never fails.
template <size_t N>
constexpr RexxKeywordTable upperCased(const RexxKeyword (&words)[N], int32_t fallback) {
    return RexxKeywordTable{words, static_cast<int32_t>(N), fallback, true, true};
}

} // namespace

const RexxKeywordTable kCountModes = exact(kCountModeWords, 0);
const RexxKeywordTable kColumnTypes = exact(kColumnTypeWords, 1);
// An empty export format means 9, OSM.
const RexxKeywordTable kExportFormatWords = exact(kFormatWords, 9);
// With empty arguments refused, the default 0 is never returned; code 0 comes only from the word
// PS.
const RexxKeywordTable kImportFormatWords = exact(kFormatWords, 0, false);
const RexxKeywordTable kColourDepths = exact(kDepthWords, 2);
const RexxKeywordTable kPaperFormats = exact(kPaperWords, 1);
const RexxKeywordTable kOrientations = exact(kOrientationWords, 0);
const RexxKeywordTable kEndStyles = upperCased(kEndStyleWords, 0);
const RexxKeywordTable kLineTypes = upperCased(kLineTypeWords, 0);
const RexxKeywordTable kFillStyles = upperCased(kFillStyleWords, 0);
// These codes start at 1, so the fallback is 1 (LINE); 0 would match no entry.
const RexxKeywordTable kStyleKinds = upperCased(kStyleKindWords, 1);
const RexxKeywordTable kAnchors = upperCased(kAnchorWords, 0);
const RexxKeywordTable kProportions = upperCased(kProportionWords, 0);
const RexxKeywordTable kChangeModes = upperCased(kChangeModeWords, 0);

std::optional<int32_t> lookUpKeyword(const RexxKeywordTable& table, std::string_view argument) {
    if (argument.empty()) return table.emptyAllowed ? std::optional<int32_t>(table.emptyDefault) : std::nullopt;
    // Declared outside the block because argument becomes a view of it and is still read in the
    // loop below.
    std::string upper;
    if (table.upperCased) {
        upper.assign(argument);
        for (char& c : upper)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        argument = upper;
    }
    for (const RexxKeyword& k : std::span(table.words, static_cast<size_t>(table.count)))
        if (k.word == argument) return k.code;
    // For example, "solid" gives 1 in kLineTypes and "wavy" gives 0, while "used" in kCountModes
    // gives nothing because that table compares exactly.
    if (table.upperCased) return table.emptyDefault;
    return std::nullopt;
}

std::string_view columnTypeKeyword(int32_t code) {
    for (const RexxKeyword& k : kColumnTypeWords)
        if (k.code == code) return k.word;
    return {};
}

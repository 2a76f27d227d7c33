// The table of RTF control words, sorted by name for binary search.
#include "text/rtfwords.h"

#include <algorithm>
#include <iterator>

namespace {

using K = RtfWordKind;

// The numbers are those listed at RtfWordKind::destination in the header. The names are local to
// this file, so other code sees only the numbers, and renumbering means changing both places.
constexpr int16_t kSkip = 1;
constexpr int16_t kFonts = 2;
constexpr int16_t kColours = 3;

// The order is by bytes, so a word comes before the longer words it begins: "f", "fcharset", "fi".
// The last field decides whether a number in the input counts. "b" with 1 and false turns bold on
// for \b, while \b0 passes its own 0. "ulnone" shares its kind with "ul" but has 0 and true, so it
// switches underlining off whatever number follows. Words without an entry, such as the \fnil and
// \cpg850 that the writer puts out, are simply not found.
constexpr RtfWord kWords[] = {
    {"ansi", K::charset, 1, true},
    {"author", K::destination, kSkip, true},
    {"b", K::bold, 1, false},
    {"bin", K::binary, 0, false},
    {"blue", K::blue, 0, false},
    {"bullet", K::character, 254, true},
    {"buptim", K::destination, kSkip, true},
    {"cell", K::cell, 0, true},
    {"cf", K::colour, 0, false},
    {"colortbl", K::destination, kColours, true},
    {"comment", K::destination, kSkip, true},
    {"creatim", K::destination, kSkip, true},
    {"deff", K::defaultFont, 0, false},
    {"doccomm", K::destination, kSkip, true},
    {"emdash", K::character, '-', true},
    {"endash", K::character, '-', true},
    {"f", K::font, 0, false},
    {"fcharset", K::fontCharset, 0, false},
    {"fi", K::firstIndent, 0, false},
    {"fname", K::fontName, 0, true},
    {"fonttbl", K::destination, kFonts, true},
    {"footer", K::destination, kSkip, true},
    {"footerf", K::destination, kSkip, true},
    {"footerl", K::destination, kSkip, true},
    {"footerr", K::destination, kSkip, true},
    {"footnote", K::destination, kSkip, true},
    {"fs", K::fontSize, 0, false},
    {"ftncn", K::destination, kSkip, true},
    {"ftnsep", K::destination, kSkip, true},
    {"ftnsepc", K::destination, kSkip, true},
    {"green", K::green, 0, false},
    {"header", K::destination, kSkip, true},
    {"headerf", K::destination, kSkip, true},
    {"headerl", K::destination, kSkip, true},
    {"headerr", K::destination, kSkip, true},
    {"i", K::italic, 1, false},
    {"info", K::destination, kSkip, true},
    {"keywords", K::destination, kSkip, true},
    {"ldblquote", K::character, '"', true},
    {"li", K::leftIndent, 0, false},
    {"line", K::character, '\n', true},
    {"lquote", K::character, '\'', true},
    {"mac", K::charset, 2, true},
    {"nosupersub", K::noScript, 0, true},
    {"operator", K::destination, kSkip, true},
    {"par", K::character, '\n', true},
    {"pard", K::paragraphDefault, 0, true},
    {"pc", K::charset, 3, true},
    {"pca", K::charset, 4, true},
    {"pict", K::destination, kSkip, true},
    {"plain", K::plain, 0, true},
    {"printim", K::destination, kSkip, true},
    {"private1", K::destination, kSkip, true},
    {"qc", K::justification, 2, true},
    {"qj", K::justification, 3, true},
    {"ql", K::justification, 0, true},
    {"qr", K::justification, 1, true},
    {"rdblquote", K::character, '"', true},
    {"red", K::red, 0, false},
    {"revtim", K::destination, kSkip, true},
    {"ri", K::rightIndent, 0, false},
    {"row", K::row, 0, true},
    {"rquote", K::character, '\'', true},
    {"rxe", K::destination, kSkip, true},
    {"sa", K::spaceAfter, 0, false},
    {"sb", K::spaceBefore, 0, false},
    {"sl", K::lineSpacing, 0, false},
    {"stylesheet", K::destination, kSkip, true},
    {"sub", K::subscript, 0, true},
    {"subject", K::destination, kSkip, true},
    {"super", K::superscript, 0, true},
    {"tab", K::character, '\t', true},
    {"tc", K::destination, kSkip, true},
    {"title", K::destination, kSkip, true},
    {"tqc", K::tabKind, 2, true},
    {"tqdec", K::tabKind, 3, true},
    {"tqr", K::tabKind, 1, true},
    {"tx", K::tabStop, 0, false},
    {"txe", K::destination, kSkip, true},
    {"u", K::unicode, 0, false},
    {"uc", K::unicodeSkip, 1, false},
    {"ul", K::underline, 1, false},
    {"ulnone", K::underline, 0, true},
    {"xe", K::destination, kSkip, true},
};

// Comparing neighbours is enough, because the order carries over from pair to pair. The test is
// strict, so a name entered twice fails just like one out of place.
constexpr bool isSorted() {
    for (size_t i = 1; i < std::size(kWords); ++i)
        if (!(kWords[i - 1].name < kWords[i].name)) return false;
    return true;
}
// The binary search in findRtfWord would silently miss words in an unsorted table, so a misplaced
// entry stops the build instead.
static_assert(isSorted(), "the control words must stay sorted and unique");

} // namespace

const RtfWord* findRtfWord(std::string_view name) {
    const RtfWord* end = std::end(kWords);
    const RtfWord* it = std::lower_bound(std::begin(kWords), end, name,
                                         [](const RtfWord& w, std::string_view n) { return w.name < n; });
    // lower_bound gives the first name that is not less than the one sought, which need not be
    // equal: "fo" lands on "fonttbl". A name after the last entry gives the end, which must not be
    // dereferenced, so that is tested first.
    return it != end && it->name == name ? it : nullptr;
}

// The pointer leads to the static table itself, so it stays valid for the whole run and the caller
// must not free it.
const RtfWord* getRtfWords(int32_t* count) {
    *count = static_cast<int32_t>(std::size(kWords));
    return kWords;
}

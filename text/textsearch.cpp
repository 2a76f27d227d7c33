// Pattern search with wildcards, and the find and replace steps on editors
// and strings that the search form drives.
#include "text/textsearch.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "framework/base/alert.h"
#include "framework/base/ownedstring.h"
#include "framework/windows/form.h"
#include "framework/windows/pointers.h"
#include "resources/stringids.h"
#include "text/textedit.h"
#include "text/textlayout.h"
#include "text/textundo.h"

namespace {

// Code page 850 letters folded to one case: ASCII, and the accented pairs.
struct CaseFold {
    uint8_t lower[256];
    constexpr CaseFold() : lower() {
        for (int c = 0; c < 256; ++c) lower[c] = static_cast<uint8_t>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        constexpr uint8_t pairs[][2] = {{0x80, 0x87}, {0x9A, 0x81}, {0x90, 0x82}, {0xB6, 0x83}, {0x8E, 0x84},
                                        {0xB7, 0x85}, {0x8F, 0x86}, {0xD2, 0x88}, {0xD3, 0x89}, {0xD4, 0x8A},
                                        {0xD8, 0x8B}, {0xD7, 0x8C}, {0xDE, 0x8D}, {0x92, 0x91}, {0xE2, 0x93},
                                        {0x99, 0x94}, {0xE3, 0x95}, {0xEA, 0x96}, {0xEB, 0x97}, {0x9D, 0x9B},
                                        {0xB5, 0xA0}, {0xD6, 0xA1}, {0xE0, 0xA2}, {0xE9, 0xA3}, {0xA5, 0xA4},
                                        {0xC7, 0xC6}, {0xD1, 0xD0}, {0xE5, 0xE4}, {0xE8, 0xE7}, {0xED, 0xEC}};
        for (const auto& p : pairs) lower[p[0]] = p[1];
    }
};
constexpr CaseFold kFold;

bool sameChar(char a, char b, bool matchCase) {
    if (matchCase) return a == b;
    return kFold.lower[static_cast<uint8_t>(a)] == kFold.lower[static_cast<uint8_t>(b)];
}

// Whether `fixed` (with '?' as any character when `anyMark`) matches at p.
bool matchesAt(const char* text, int32_t p, const std::string& fixed, bool matchCase, bool anyMark) {
    for (size_t i = 0; i < fixed.size(); ++i) {
        if (anyMark && fixed[i] == '?') continue;
        if (!sameChar(text[p + static_cast<int32_t>(i)], fixed[i], matchCase)) return false;
    }
    return true;
}

// The leftmost p >= from with p + size <= length where `fixed` matches.
int32_t findFixed(const char* text, int32_t length, int32_t from, const std::string& fixed, bool matchCase,
                  bool anyMark) {
    const auto n = static_cast<int32_t>(fixed.size());
    for (int32_t p = std::max(from, 0); p + n <= length; ++p)
        if (matchesAt(text, p, fixed, matchCase, anyMark)) return p;
    return -1;
}

// A wildcard pattern as segments: each star starts a new one, whose text
// (question marks and literals) must match as one piece. Trailing question
// marks and stars are kept apart.
struct WildPattern {
    std::vector<std::string> segments;
    int32_t trailingMarks = 0;
    bool onlyStars = false;
};

WildPattern parseWild(const char* pattern) {
    WildPattern w;
    std::string current;
    bool anyLiteral = false;
    for (const char* c = pattern; *c; ++c) {
        if (*c == '*') {
            if (!current.empty()) w.segments.push_back(current);
            current.clear();
        } else {
            current += *c;
            if (*c != '?') anyLiteral = true;
        }
    }
    if (!current.empty()) w.segments.push_back(current);
    if (!anyLiteral) {
        // Question marks and stars only: as many characters as marks, one
        // character for stars alone.
        int32_t marks = 0;
        for (const std::string& s : w.segments) marks += static_cast<int32_t>(s.size());
        w.segments.clear();
        w.onlyStars = marks == 0;
        w.trailingMarks = marks;
        return w;
    }
    // The question marks after the last literal extend the match.
    std::string& last = w.segments.back();
    while (!last.empty() && last.back() == '?') {
        last.pop_back();
        ++w.trailingMarks;
    }
    return w;
}

// Forward with wildcards. The leftmost occurrence of the first segment is
// the start: each later segment is taken at its leftmost occurrence behind
// the one before, which finds a match whenever one starts there, and when
// none does none starts further on either.
int32_t findWildForward(const char* text, int32_t length, const WildPattern& w, int32_t start, int32_t* end,
                        bool matchCase) {
    if (w.segments.empty()) {
        const int32_t n = w.onlyStars ? 1 : w.trailingMarks;
        if (start < 0 || start + n > length) return -1;
        *end = start + n;
        return start;
    }
    int32_t matchStart = -1, pos = start;
    for (const std::string& s : w.segments) {
        const int32_t at = findFixed(text, length, pos, s, matchCase, true);
        if (at < 0) return -1;
        if (matchStart < 0) matchStart = at;
        pos = at + static_cast<int32_t>(s.size());
    }
    if (pos + w.trailingMarks > length) return -1;
    *end = pos + w.trailingMarks;
    return matchStart;
}

int32_t findForward(const char* text, int32_t length, const char* pattern, int32_t start, int32_t* end, bool matchCase,
                    bool wildcards) {
    if (!wildcards) {
        const std::string fixed(pattern);
        const int32_t at = findFixed(text, length, start, fixed, matchCase, false);
        if (at >= 0) *end = at + static_cast<int32_t>(fixed.size());
        return at;
    }
    return findWildForward(text, length, parseWild(pattern), start, end, matchCase);
}

} // namespace

int32_t findPattern(const char* text, int32_t length, const char* pattern, int32_t start, int32_t* end,
                    int16_t matchCase, int16_t wildcards, int16_t forward) {
    if (!text || !pattern || !*pattern || length <= 0) return -1;
    int32_t e = 0;
    if (forward) {
        if (start < 0) start = 0;
        const int32_t at = findForward(text, length, pattern, start, &e, matchCase != 0, wildcards != 0);
        if (at >= 0 && end) *end = e;
        return at;
    }
    // Backward is forward over the mirrored text before `start` with the
    // mirrored pattern: its leftmost match is the one that ends last.
    start = std::clamp(start, 0, length);
    std::string mirroredText(text, static_cast<size_t>(start));
    std::reverse(mirroredText.begin(), mirroredText.end());
    std::string mirroredPattern(pattern);
    std::reverse(mirroredPattern.begin(), mirroredPattern.end());
    const int32_t at =
        findForward(mirroredText.data(), start, mirroredPattern.c_str(), 0, &e, matchCase != 0, wildcards != 0);
    if (at < 0) return -1;
    if (end) *end = start - at;
    return start - e;
}

namespace {

int32_t findIn(const char* text, int32_t length, const SearchRequest* r, int32_t from, int32_t* end) {
    return findPattern(text, length, r->searchText, from, end, (r->flags & searchoption::matchCase) ? 1 : 0,
                       (r->flags & searchoption::wildcards) ? 1 : 0, (r->flags & searchoption::backward) ? 0 : 1);
}

void countReplacement(SearchRequest* r) { r->replaceCount = std::max(r->replaceCount, 0) + 1; }

} // namespace

int16_t findEditorText(TextEditor* editor, SearchRequest* request) {
    request->position = -1;
    if (!editor || editor->length <= 0 || !request->searchText) return 0;
    const bool backward = (request->flags & searchoption::backward) != 0;
    const int32_t from = backward ? std::min(editor->anchor.offset, editor->cursor.offset)
                                  : std::max(editor->anchor.offset, editor->cursor.offset);
    int32_t end = 0;
    const int32_t at = findIn(editor->text, editor->length, request, from, &end);
    if (at < 0) return 0;
    const TextPos anchor{at, 0}, cursor{end, 0};
    setEditorSelection(editor, &anchor, &cursor, 1, 1);
    request->position = at;
    request->callerValue = end;
    return 1;
}

int16_t replaceEditorSelection(TextEditor* editor, SearchRequest* request) {
    const int32_t start = std::min(editor->anchor.offset, editor->cursor.offset);
    const char* replacement = request->replaceText ? request->replaceText : "";
    const auto n = static_cast<int32_t>(std::strlen(replacement));
    // Updates are off during the insertion and then as they were before.
    const bool updates = (editor->state & kStateUpdates) != 0;
    bracketEditorChange(editor, 1, ids::framework::inserting);
    setEditorUpdate(editor, 0);
    const int16_t inserted = insertEditorText(editor, replacement, n, 0, nullptr);
    if (updates) setEditorUpdate(editor, 1);
    bracketEditorChange(editor, 0, ids::framework::inserting);
    if (!inserted) {
        alertMessage(ids::framework::outOfMemory);
        return 0;
    }
    countReplacement(request);
    request->position = start + n;
    request->callerValue = start + n;
    const TextPos anchor{start, 0}, cursor{start + n, 0};
    setEditorSelection(editor, &anchor, &cursor, 1, 1);
    return 1;
}

int16_t findInString(char** string, SearchRequest* request) {
    const char* text = string && *string ? *string : "";
    const auto length = static_cast<int32_t>(std::strlen(text));
    const bool backward = (request->flags & searchoption::backward) != 0;
    int32_t from = backward ? request->position : request->callerValue;
    if (request->position < 0) from = backward ? length : 0;
    int32_t end = 0;
    const int32_t at = findIn(text, length, request, from, &end);
    request->position = at;
    if (at < 0) return 0;
    request->callerValue = end;
    return 1;
}

int16_t replaceInString(char** string, SearchRequest* request) {
    if (!string || request->position < 0) return 0;
    const char* replacement = request->replaceText ? request->replaceText : "";
    const auto n = static_cast<int32_t>(std::strlen(replacement));
    if (!spliceString(string, replacement, request->position, request->callerValue - request->position)) {
        alertMessage(ids::framework::outOfMemory);
        return 0;
    }
    countReplacement(request);
    // A forward search goes on behind the replacement, a backward one before
    // it: never inside it, or a replacement holding the searched text would
    // be found again and again.
    const int32_t start = request->position;
    request->callerValue = start + n;
    request->position = (request->flags & searchoption::backward) ? start : start + n;
    return 1;
}

namespace {

// Repaints an editor that shows its changes (updates on), as the engine does.
void repaintShown(TextEditor* editor) {
    if ((editor->state & kStateUpdates) && editor->vgc) repaintEditor(editor);
}

// One step: find, wait for the user's choice (replace all does not wait),
// and do it. 1 when something was found (and replaced when asked), -1 when
// nothing was found or the run ends.
int16_t searchStep(TextEditor* editor, char** string, SearchRequest* r) {
    if (editor) {
        const int16_t found = findEditorText(editor, r);
        repaintShown(editor);
        if (!found) return -1;
    } else if (!findInString(string, r)) {
        return -1;
    }
    if (!runSearchDialog(r)) return -1;
    if (!(r->flags & searchflag::commands)) return -1;
    if (r->flags & searchflag::stop) {
        r->flags = static_cast<uint16_t>(r->flags & ~searchflag::stop);
        return -1;
    }
    if (!(r->flags & (searchflag::replace | searchflag::replaceAll))) return 1;
    int16_t replaced = 0;
    if (editor) {
        replaced = replaceEditorSelection(editor, r);
        repaintShown(editor);
    } else {
        replaced = replaceInString(string, r);
    }
    return replaced ? 1 : -1;
}

} // namespace

int32_t runEditorSearch(TextEditor* editor, char** string, SearchRequest* request) {
    if (!(request->flags & searchflag::commands) || (request->flags & searchflag::stop)) {
        closeSearchDialog(request);
        request->flags = static_cast<uint16_t>(request->flags & ~searchflag::stop);
        request->position = -2;
        return -1;
    }
    int32_t count = 0;
    for (;;) {
        const int16_t step = searchStep(editor, string, request);
        if (request->form.open) pumpFormMessage(&request->form);
        setPointer(pointershape::wait);
        if (step == 1) ++count;
        if (!(request->flags & searchflag::commands) || (request->flags & searchflag::close)) break;
        if (request->position == -1) {
            request->position = -2;
            break;
        }
        if (step != 1) break;
    }
    setPointer(pointershape::arrow);
    if (!(request->flags & searchoption::keepOpen)) closeSearchDialog(request);
    return count;
}

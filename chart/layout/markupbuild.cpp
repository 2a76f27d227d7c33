// Builders of chart markup texts: style prefixes, joins under a font block,
// affixed number labels, suppressed labels and tag counts.
#include "chart/layout/markupbuild.h"

#include <cstdio>
#include <cstring>

#include "chart/layout/chartnames.h"
#include "chart/layout/numbertext.h"
#include "framework/base/memory.h"
#include "framework/base/ownedstring.h"
#include "graphics/fontman.h"
#include "text/editormarkup.h"
#include "text/markuptag.h"

namespace {

// Room for the longest style prefix: the face name has at most 31
// characters, the numbers at most 11 each.
constexpr int32_t kStylePrefixSize = 160;
// Longer items are passed over whole, not cut to this length and compared.
constexpr size_t kLongestListItem = 1023;

// A heap text of `prefix` followed by `text`; null when memory runs out.
char* prefixedText(const char* prefix, const char* text) {
    // The prefix is set first and the text spliced in at its end, position strlen(s), so a null
    // text gives the prefix alone. When the splice fails, the half-built text is freed here and
    // callers never get a partial one.
    char* s = nullptr;
    if (!setString(&s, prefix)) return nullptr;
    if (!spliceString(&s, text ? text : "", static_cast<int32_t>(std::strlen(s)), 0)) {
        freeMem(s);
        return nullptr;
    }
    return s;
}

// A text cleaned of the tags of a mask; frees the copy it made.
struct CleanedText {
    // Points at the source or at the copy, so it holds only while this object and the source both
    // live.
    const char* text;
    char* copy = nullptr;
    bool failed = false;

    CleanedText(const char* source, int32_t mask) : text(source) {
        char* stripped = stripMarkup(source, mask);
        // Only a pointer different from the source is owned. Freeing the source itself would take
        // the caller's text away.
        if (stripped != source) copy = stripped;
        // stripMarkup hands back the text itself when it has no slash, or
        // when no copy could be had.
        else if (source && std::strchr(source, '/'))
            failed = true;
        if (copy) text = copy;
    }
    ~CleanedText() { freeMem(copy); }
    // A copied object would hold the same block, and both destructors would free it.
    CleanedText(const CleanedText&) = delete;
    CleanedText& operator=(const CleanedText&) = delete;
};

// Occurrences of '/' + tag in a markup text, an escaped slash "//" starting
// none.
int16_t countTags(const char* text, const char* tag) {
    if (!text) return 0;
    const size_t n = std::strlen(tag);
    int32_t count = 0;
    for (const char* p = text; *p;) {
        if (*p != '/') {
            ++p;
        } else if (p[1] == '/') {
            // Both slashes are passed together, so the second cannot open a tag: "//p{12}/p{8}"
            // counts one size tag, and "///p{8}" also counts one.
            p += 2;
        } else {
            // The count stops at 32767, so the cast below cannot wrap to a negative number.
            if (std::strncmp(p + 1, tag, n) == 0 && count < INT16_MAX) ++count;
            ++p;
        }
    }
    return static_cast<int16_t>(count);
}

bool isEmptyText(const char* text) { return !text || !*text; }

// Copies a finished label into the caller's buffer; a label that does not
// fit leaves the buffer empty.
int16_t putLabel(char* out, int32_t outSize, const char* label) {
    const size_t n = std::strlen(label);
    // The terminator needs a byte too: a buffer of 20 takes at most 19 characters. The caller has
    // already refused sizes of 0 and below, which keeps the cast and the write to out[0] valid.
    if (n >= static_cast<size_t>(outSize)) {
        out[0] = '\0';
        return 0;
    }
    // The label may lie in the output buffer itself when no prefix or suffix was added, hence a
    // move that allows overlap.
    std::memmove(out, label, n + 1);
    return 1;
}

} // namespace

int16_t makeStyledText(char** out, const char* text, const CharStyle& style) {
    char face[40] = {};
    // Face and code start with defined values, so the prefix can be printed even if getFontName
    // leaves them untouched.
    int16_t code = -1;
    getFontName(style.font, face, &code);
    char prefix[kStylePrefixSize];
    std::snprintf(prefix, sizeof prefix, "/fc{%i}/fo{%s}/p{%ld}/c{%d,%d,%d,%d}/l{%ld}", code, face,
                  static_cast<long>(style.size), style.colour.red, style.colour.green, style.colour.blue,
                  style.colour.black, static_cast<long>(style.lineSpacing));
    *out = prefixedText(prefix, text);
    return *out ? 1 : 0;
}

int16_t makeFullStyledText(char** out, const char* text, const CharStyle& style) {
    char face[40] = {};
    int16_t code = -1;
    getFontName(style.font, face, &code);
    // Superscript wins when both bits are set. The off states "/sn" and "/u0" are written out too,
    // so the text does not take over script or underline from whatever stands before it.
    const char* script = (style.charFlags & 0x2) ? "/su" : (style.charFlags & 0x4) ? "/sd" : "/sn";
    const char* underline = (style.charFlags & 0x1) ? "/u1" : "/u0";
    char prefix[kStylePrefixSize];
    std::snprintf(prefix, sizeof prefix, "/fc{%i}/fo{%s}/p{%ld}/l{%ld}/c{%d,%d,%d,%d}%s%s", code, face,
                  static_cast<long>(style.size), static_cast<long>(style.lineSpacing), style.colour.red,
                  style.colour.green, style.colour.blue, style.colour.black, script, underline);
    // Built before the old text goes: the text may be that very text.
    char* built = prefixedText(prefix, text);
    freeMem(*out);
    *out = built;
    return built ? 1 : 0;
}

int16_t joinMarkupTexts(char** out, const char* first, const char* second, const ChartTextStyle& fontBlock) {
    *out = nullptr;
    // These four kinds of tag always go; the others go only when the block overrides them. With
    // just the size bit set, both texts lose their size tags but keep their own font and colour.
    int32_t mask = kStripLineSpacing | kStripSpacing | kStripIndents | kStripAlignment;
    if (fontBlock.flags & fontblock::font) mask |= kStripFont;
    if (fontBlock.flags & fontblock::size) mask |= kStripSize;
    if (fontBlock.flags & fontblock::colour) mask |= kStripColour;
    // Both cleaned texts must outlive composeMarkup, which reads them; their copies are freed on
    // every return.
    CleanedText a(first, mask);
    CleanedText b(second, mask);
    if (a.failed || b.failed) return 0;
    if (!composeMarkup(nullptr, out, nullptr, a.text, nullptr, b.text)) {
        freeMem(*out);
        *out = nullptr;
        return 0;
    }
    return 1;
}

int16_t composeAffixedLabel(char* out, int32_t outSize, const char* text, const NumberLabelFormat& format,
                            const ChartTextStyle& fontBlock) {
    if (!out || outSize <= 0) return 0;
    if (!text) text = "";
    const bool hasPrefix = !isEmptyText(format.prefix);
    const bool hasSuffix = !isEmptyText(format.suffix);
    // Without affixes the text is copied as it stands: no style is added and no tags are stripped.
    if (!hasPrefix && !hasSuffix) return putLabel(out, outSize, text);

    char* label = nullptr;
    if (hasPrefix) {
        char* styled = nullptr;
        // The number gets its style in front so that tags in the prefix do not run on into it. The
        // join then strips from this style whatever the font block overrides.
        if (!makeStyledText(&styled, text, fontBlock.charStyle)) {
            out[0] = '\0';
            return 0;
        }
        const int16_t joined = joinMarkupTexts(&label, format.prefix, styled, fontBlock);
        freeMem(styled);
        if (!joined) {
            out[0] = '\0';
            return 0;
        }
    }
    if (hasSuffix) {
        char* joined = nullptr;
        // The suffix goes behind the prefixed label, or behind the bare text when there was no
        // prefix. The old label is freed only after the join has read it; on failure joined is
        // null, so nothing is left to free.
        const int16_t ok = joinMarkupTexts(&joined, label ? label : text, format.suffix, fontBlock);
        freeMem(label);
        label = joined;
        if (!ok) {
            out[0] = '\0';
            return 0;
        }
    }
    const int16_t put = putLabel(out, outSize, label);
    freeMem(label);
    return put;
}

int32_t getLabelTextSize(const NumberLabelFormat& format) {
    // A prefix "$" and a suffix " kg" add 4 bytes to the two fixed sizes. The sum is made in
    // size_t and capped, so it cannot turn negative.
    const size_t size = kNumberMarkupSize + kStylePrefixSize + (format.prefix ? std::strlen(format.prefix) : 0) +
                        (format.suffix ? std::strlen(format.suffix) : 0);
    return size > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(size);
}

void formatLabelNumber(char* out, int32_t outSize, double value, const NumberLabelFormat& format,
                       const char* labelList) {
    if (!out || outSize <= 0) return;
    char number[kNumberMarkupSize];
    formatNumberMarkup(number, value, format, 1);
    // The test comes before the affixes are added, so list items are matched against the bare
    // number, without prefix or suffix.
    if (!isEmptyText(labelList) && isSuppressedLabel(number, labelList)) {
        out[0] = '\0';
        return;
    }
    // The result can be ignored, since a failure already leaves the buffer empty.
    composeAffixedLabel(out, outSize, number, format, format.style);
}

int16_t isSuppressedLabel(const char* numberText, const char* labelList) {
    if (isEmptyText(labelList) || !numberText) return 0;
    const size_t n = std::strlen(numberText);
    if (n + 1 > static_cast<size_t>(INT32_MAX)) return 0;
    // The typed form never outgrows the number text: each step writes one character for one or
    // three read.
    char* typed = static_cast<char*>(allocMem(static_cast<int32_t>(n + 1)));
    if (!typed) return 0;
    char* q = typed;
    for (const char* p = numberText; *p;) {
        if (*p == kMultiplicationDot) {
            *q++ = '*';
            ++p;
        } else if (std::strncmp(p, "/sn", 3) == 0) {
            // Everything from "/sn" on is dropped: a number text of 2, the dot and "10/su3/sn"
            // becomes "2*10^3".
            break;
        } else if (std::strncmp(p, "/su", 3) == 0) {
            *q++ = '^';
            p += 3;
        } else {
            *q++ = *p++;
        }
    }
    *q = '\0';
    const int16_t found = isInHashList(typed, labelList);
    freeMem(typed);
    return found;
}

int16_t isInHashList(const char* text, const char* list) {
    if (!text || !list) return 0;
    const size_t length = std::strlen(text);
    for (const char* p = list; *p;) {
        const char* hash = std::strchr(p, '#');
        const size_t n = hash ? static_cast<size_t>(hash - p) : std::strlen(p);
        // Lengths must agree first, so "1" does not match the item "10". An empty text matches an
        // empty item, as in "1##2", but not the end of "1#", where the loop stops.
        if (n <= kLongestListItem && n == length && std::memcmp(p, text, n) == 0) return 1;
        if (!hash) break;
        p = hash + 1;
    }
    return 0;
}

int16_t countSizeTags(const char* text) { return countTags(text, "p{"); }

int16_t countFontTags(const char* text) {
    // The brace is part of the tag, so "/fc{" is not counted and a prefix from makeStyledText
    // gives 1. In a text with both forms, the "/f{" tags are left out of the count.
    const int16_t faces = countTags(text, "fo{");
    return faces > 0 ? faces : countTags(text, "f{");
}

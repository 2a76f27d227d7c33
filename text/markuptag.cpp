// Recognising markup tags and removing them from texts.
#include "text/markuptag.h"

#include <cstring>

#include "framework/base/memory.h"

namespace {

// The braced argument at p (p points at '{'), to the closing brace or the end.
const char* takeArgument(const char* p, const char* end, MarkupToken* token) {
    token->hasArgument = true;
    // Points into the scanned text, without a copy or a closing zero, so the token is valid only
    // as long as that text.
    token->argument = ++p;
    while (p < end && *p != '}') ++p;
    token->argumentLength = static_cast<int32_t>(p - token->argument);
    // Without a closing brace the argument runs to the end of the text: "/p{12 abc" has the
    // argument "12 abc" and nothing is left to scan.
    return p < end ? p + 1 : p;
}

// A tag whose last letter is at p and whose argument must follow: without a
// brace the next character is dropped and `standing` stays as text (none when
// standing is 0).
const char* takeBracedTag(const char* p, const char* end, MarkupTag tag, char standing, MarkupToken* token) {
    // The tag is set even when no brace follows; hasArgument then stays false, and that is how
    // users of the token tell the two cases apart.
    token->tag = tag;
    if (p < end && *p == '{') return takeArgument(p, end, token);
    if (standing) {
        token->hasCharacter = true;
        token->character = standing;
    }
    // In "/px5" the x is dropped and the p stands, so the text reads "p5".
    return p < end ? p + 1 : p;
}

const char* scanFontTag(const char* p, const char* end, MarkupToken* token) {
    if (p >= end) {
        token->tag = MarkupTag::oldFaceName;
        return p;
    }
    switch (*p) {
        case '{': token->tag = MarkupTag::oldFaceName; return takeArgument(p, end, token);
        case 'c': return takeBracedTag(p + 1, end, MarkupTag::codePage, 'c', token);
        case 'o': return takeBracedTag(p + 1, end, MarkupTag::faceName, 'o', token);
        // Any other letter stands as text itself and the f goes: "/fx" leaves "x". The tag has no
        // argument, so the font does not change.
        default:
            token->tag = MarkupTag::oldFaceName;
            token->hasCharacter = true;
            token->character = *p;
            return p + 1;
    }
}

// noScript is set first and holds for "/sn", for "/s" at the end and for unknown letters, whose
// letter is consumed. The spacing tags pass 0 as standing, so "/sbx" leaves no text.
const char* scanSTag(const char* p, const char* end, MarkupToken* token) {
    token->tag = MarkupTag::noScript;
    if (p >= end) return p;
    switch (*p) {
        case 'u': token->tag = MarkupTag::superscript; return p + 1;
        case 'd': token->tag = MarkupTag::subscript; return p + 1;
        case 'b': return takeBracedTag(p + 1, end, MarkupTag::spaceBefore, 0, token);
        case 'a': return takeBracedTag(p + 1, end, MarkupTag::spaceAfter, 0, token);
        default: return p + 1;
    }
}

const char* scanIndentTag(const char* p, const char* end, MarkupToken* token) {
    if (p < end) {
        switch (*p) {
            case 'l': return takeBracedTag(p + 1, end, MarkupTag::leftIndent, 'l', token);
            case 'r': return takeBracedTag(p + 1, end, MarkupTag::rightIndent, 'r', token);
            case 'f': return takeBracedTag(p + 1, end, MarkupTag::firstIndent, 'f', token);
            default: break;
        }
    }
    // "/i" starts no tag here: the i stands and what follows is read anew.
    token->tag = MarkupTag::plain;
    token->hasCharacter = true;
    token->character = 'i';
    // Returning p without a step gives the token a length of 2, so in "/i/u1" the underline tag is
    // still found.
    return p;
}

const char* scanAlignTag(const char* p, const char* end, MarkupToken* token) {
    token->tag = MarkupTag::alignNone;
    if (p >= end) return p;
    switch (*p) {
        case 'l': token->tag = MarkupTag::alignLeft; break;
        case 'c': token->tag = MarkupTag::alignCentre; break;
        case 'r': token->tag = MarkupTag::alignRight; break;
        case 'j': token->tag = MarkupTag::alignJustify; break;
        default: break;
    }
    // The letter is consumed even when it names no alignment; alignNone then remains from above.
    return p + 1;
}

// "/s", "/u" or "/a" with a letter that the writer never puts there.
bool isLooseForm(const char* p, const MarkupToken& token) {
    // These three tags are also the scanner's fallbacks, so the tag alone does not tell "/sn" from
    // "/sx". The length is tested first because "/s" at the end of the text has no third byte to
    // read.
    switch (token.tag) {
        case MarkupTag::noScript: return token.length < 3 || p[2] != 'n';
        case MarkupTag::underlineOff: return token.length < 3 || p[2] != '0';
        case MarkupTag::alignNone: return token.length < 3 || p[2] != 'n';
        default: return false;
    }
}

} // namespace

// Expects a slash at text and text < end. The token is cleared first, so the helpers set only what
// they find. The length is at least 1, which keeps a loop over the text moving.
void scanMarkupTag(const char* text, const char* end, MarkupToken* token) {
    *token = MarkupToken{};
    const char* p = text + 1;
    if (p >= end) {
        // A slash at the very end is ignored.
        token->tag = MarkupTag::plain;
        token->length = 1;
        return;
    }
    const char c = *p++;
    switch (c) {
        case '/': token->tag = MarkupTag::slash; break;
        case 'f': p = scanFontTag(p, end, token); break;
        case 'p': p = takeBracedTag(p, end, MarkupTag::size, 'p', token); break;
        case 'l': p = takeBracedTag(p, end, MarkupTag::lineSpacing, 'l', token); break;
        case 'c': p = takeBracedTag(p, end, MarkupTag::colour, 'c', token); break;
        case 'i': p = scanIndentTag(p, end, token); break;
        case 's': p = scanSTag(p, end, token); break;
        case 'u':
            // Only a 1 turns underline on. Whatever else follows turns it off and is consumed, and
            // so does "/u" at the end of the text.
            token->tag = p < end && *p == '1' ? MarkupTag::underlineOn : MarkupTag::underlineOff;
            if (p < end) ++p;
            break;
        case 'a': p = scanAlignTag(p, end, token); break;
        default:
            token->tag = MarkupTag::plain;
            token->hasCharacter = true;
            token->character = c;
            break;
    }
    // Counts from the slash to the first byte not taken: "/p{12}" gives 6.
    token->length = static_cast<int32_t>(p - text);
}

// Related tags share one bit, so they are removed or kept together; kStripFont, for example,
// covers the code page and both forms of face name.
int32_t getMarkupTagMask(MarkupTag tag) {
    switch (tag) {
        case MarkupTag::plain: return 0;
        case MarkupTag::slash: return kStripSlash;
        case MarkupTag::codePage:
        case MarkupTag::faceName:
        case MarkupTag::oldFaceName: return kStripFont;
        case MarkupTag::size: return kStripSize;
        case MarkupTag::colour: return kStripColour;
        case MarkupTag::lineSpacing: return kStripLineSpacing;
        case MarkupTag::spaceBefore:
        case MarkupTag::spaceAfter: return kStripSpacing;
        case MarkupTag::leftIndent:
        case MarkupTag::rightIndent:
        case MarkupTag::firstIndent: return kStripIndents;
        case MarkupTag::alignLeft:
        case MarkupTag::alignCentre:
        case MarkupTag::alignRight:
        case MarkupTag::alignJustify:
        case MarkupTag::alignNone: return kStripAlignment;
        case MarkupTag::superscript:
        case MarkupTag::subscript:
        case MarkupTag::noScript:
        case MarkupTag::underlineOn:
        case MarkupTag::underlineOff: return kStripCharFlags;
    }
    return 0;
}

int32_t readMarkupNumber(const char** text, const char* end) {
    const char* p = *text;
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
    int64_t value = 0;
    while (p < end && *p >= '0' && *p <= '9') {
        // Digits stop counting once the value passes INT32_MAX, but are still stepped over. The
        // largest possible value is 21474836479, which a 64-bit integer holds easily.
        if (value <= INT32_MAX) value = value * 10 + (*p - '0');
        ++p;
    }
    *text = p;
    // The sign is applied before the limits, so "-2147483648" is read exactly instead of being cut
    // to the positive limit first.
    if (negative) value = -value;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// The result may be the argument itself, so a caller must compare the two pointers and free only a
// different one. Null comes back as null.
char* stripMarkup(const char* text, int32_t mask) {
    if (!text || !std::strchr(text, '/')) return const_cast<char*>(text);
    const int32_t length = static_cast<int32_t>(std::strlen(text));
    // One allocation is enough because no branch below writes more bytes than it reads.
    char* out = static_cast<char*>(allocMem(length + 1));
    if (!out) return const_cast<char*>(text);
    const char* end = text + length;
    int32_t n = 0;
    for (const char* p = text; p < end;) {
        if (*p != '/') {
            out[n++] = *p++;
            continue;
        }
        MarkupToken token;
        scanMarkupTag(p, end, &token);
        const int32_t bit = getMarkupTagMask(token.tag);
        // This test comes before the mask, so such forms lose their slash with any mask: "/u7"
        // becomes "u7" even when kStripCharFlags is not set.
        if (isLooseForm(p, token)) {
            // The reader takes these as tags, but they are none of the
            // written ones: the slash goes and the letters stay.
            std::memcpy(out + n, p + 1, static_cast<size_t>(token.length - 1));
            n += token.length - 1;
        } else if (token.tag == MarkupTag::slash) {
            // When slashes are not selected both are kept, since the result is still markup and a
            // single slash would start a tag there.
            if (mask & kStripSlash)
                out[n++] = '/';
            else
                out[n++] = '/', out[n++] = '/';
        } else if (bit == 0 || (mask & bit)) {
            // Plain tokens have no bit and are resolved with any mask: "/x" becomes "x". A
            // selected tag leaves only its standing character, if it has one.
            if (token.hasCharacter) out[n++] = token.character;
        } else {
            // A tag that was not selected is copied byte for byte, braces included.
            std::memcpy(out + n, p, static_cast<size_t>(token.length));
            n += token.length;
        }
        p += token.length;
    }
    out[n] = '\0';
    return out;
}

// The ownership rule of stripMarkup applies here too: a text without a slash is returned as it is,
// not copied.
char* markupToPlainText(const char* text) { return stripMarkup(text, kStripAll); }

// "a/b" becomes "a//b", which scanMarkupTag reads back as one slash. The text must not be null.
std::string plainToMarkup(const char* text) {
    std::string out;
    for (const char* c = text; *c; ++c) {
        out += *c;
        if (*c == '/') out += '/';
    }
    return out;
}

// Writing formatted text as markup and reading markup back.
#include "text/markuptext.h"

#include <cstring>

#include "text/markupformat.h"

namespace {

// Turns a range of formatted text into markup and markup back into characters with formats.
// Writing walks the view one format run at a time, puts the codes for a change of format ahead of
// the run's characters and doubles every slash in the text. Reading scans tags, applies them to a
// current format and gathers characters in a buffer that is flushed before the format changes, so
// each insertion carries a single format.
int16_t writeBaseOnly(const FormattedText& view, void* context, CharSink sink, TextFormat* formatOut) {
    if (formatOut) return 1;
    return writeFormatCodes(context, sink, 1, nullptr, view.baseFormat);
}

// Characters collected in one format before they are handed on.
struct PendingText {
    TextInserter* out;
    char buffer[4096];
    int32_t n = 0;
    bool inserted = false;

    bool flush(const TextFormat& format) {
        if (n == 0) return true;
        const int32_t count = n;
        // Cleared before the call, so characters the inserter refuses are not offered a second
        // time by a later flush.
        n = 0;
        inserted = true;
        return out->insert(out->owner, buffer, count, &format) != 0;
    }
    bool add(char c, const TextFormat& format) {
        // A full buffer is flushed only when one more character arrives; exactly 4096 characters
        // wait for the next change of format or the end of the text.
        if (n == static_cast<int32_t>(sizeof buffer) && !flush(format)) return false;
        buffer[n++] = c;
        return true;
    }
};

} // namespace

int16_t writeMarkupText(const FormattedText& view, void* context, CharSink sink, TextFormat* formatOut, bool hasStart) {
    // Filled before the early return below, so the caller gets a usable format for an empty range
    // too.
    if (formatOut) *formatOut = *view.baseFormat;
    int32_t runEnd = 0;
    if (view.length == 0 || view.from >= view.length || view.formatRunAt(view.owner, view.from, &runEnd) < 0)
        return writeBaseOnly(view, context, sink, formatOut);
    const TextFormat* previous = view.baseFormat;
    int32_t last = -1;
    bool first = true;
    for (int32_t i = view.from; i < view.to;) {
        const int32_t index = view.formatRunAt(view.owner, i, &runEnd);
        if (index < 0) break;
        // A run may reach past the range: with view.to at 10 and a run ending at 14, writing stops
        // at 10.
        const int32_t stop = runEnd < view.to ? runEnd : view.to;
        if (index != last) {
            if (!first) previous = view.formatByIndex(view.owner, last);
            const TextFormat* current = view.formatByIndex(view.owner, index);
            // Without a start format the first run's format is handed to the caller instead of
            // being written, and later codes are relative to it.
            if (first && formatOut && !hasStart)
                *formatOut = *current;
            else if (!writeFormatCodes(context, sink, first && !formatOut ? 1 : 0, previous, current))
                return 0;
            first = false;
            last = index;
        }
        for (; i < stop; ++i) {
            const char c = view.text[i];
            if (!sink(context, c)) return 0;
            // "a/b" is written as "a//b"; readMarkupText turns the slash token back into one
            // character.
            if (c == '/' && !sink(context, '/')) return 0;
        }
    }
    return 1;
}

int16_t readMarkupText(const char* text, int32_t length, const TextFormat& start, int16_t startFont, TextInserter* out,
                       bool* inserted) {
    PendingText pending{out};
    TextFormat current = start;
    MarkupFontMemory memory{startFont};
    const void* zero = std::memchr(text, 0, static_cast<size_t>(length));
    const char* end = zero ? static_cast<const char*>(zero) : text + length;
    bool ok = true;
    for (const char* p = text; ok && p < end;) {
        if (*p != '/') {
            ok = pending.add(*p++, current);
            continue;
        }
        MarkupToken token;
        scanMarkupTag(p, end, &token);
        p += token.length;
        if (token.tag == MarkupTag::slash) {
            ok = pending.add('/', current);
            continue;
        }
        TextFormat next = current;
        applyMarkupTag(token, &next, &memory);
        // Collected characters belong to the old format, so they must go out before current is
        // replaced. A tag that changes nothing does not split the run.
        if (!sameTextFormat(next, current)) {
            ok = pending.flush(current);
            current = next;
        }
        // A character carried by the tag itself is added after the tag has taken effect, hence in
        // the new format.
        if (ok && token.hasCharacter) ok = pending.add(token.character, current);
    }
    if (ok) ok = pending.flush(current);
    if (inserted) *inserted = pending.inserted;
    return ok ? 1 : 0;
}

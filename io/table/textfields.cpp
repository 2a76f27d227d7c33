// Cutting lines of delimited text into fields.
#include "io/table/textfields.h"

#include <cstring>

#include "io/table/textlines.h"
#include "table/importoptions.h"

namespace {

bool separatesWhiteSpace(unsigned char c) {
    if (c >= 1 && c <= 32) return true;
    return std::strchr("!#$%&()*;<=>", c) != nullptr && c != '\0';
}

// The next position at or after `from` that holds the character, or the
// line's length.
size_t findFrom(const FieldCursor* cursor, size_t from, int c) {
    if (c < 0 || from >= cursor->length) return cursor->length;
    const void* hit = std::memchr(cursor->line + from, c, cursor->length - from);
    return hit ? static_cast<size_t>(static_cast<const char*>(hit) - cursor->line) : cursor->length;
}

// The quote character of the field that starts at the cursor: with two, the
// one that occurs first in the rest of the line (the first when neither
// does); -1 without quoting.
int chooseQuote(FieldCursor* cursor) {
    if (cursor->quote2 < 0) return cursor->quote1;
    if (cursor->quote1 < 0) return cursor->quote2;
    if (cursor->nextQuote1 < cursor->position) cursor->nextQuote1 = findFrom(cursor, cursor->position, cursor->quote1);
    if (cursor->nextQuote2 < cursor->position) cursor->nextQuote2 = findFrom(cursor, cursor->position, cursor->quote2);
    if (cursor->nextQuote2 < cursor->nextQuote1) return cursor->quote2;
    return cursor->quote1;
}

} // namespace

bool isFieldSeparator(unsigned char c, int16_t separator) {
    if (separator == 0) return separatesWhiteSpace(c);
    return c == static_cast<unsigned char>(separator);
}

void prepareFieldCursor(FieldCursor* cursor, const ImportOptions* options) {
    for (int c = 0; c < 256; ++c)
        cursor->separates[c] = isFieldSeparator(static_cast<unsigned char>(c), options->separator);
    cursor->quote1 = cursor->quote2 = -1;
    if (!(options->options & importopt::quoted)) return;
    if (options->quote1) cursor->quote1 = static_cast<unsigned char>(options->quote1);
    if (options->quote2 && options->quote2 != options->quote1) {
        if (cursor->quote1 < 0)
            cursor->quote1 = static_cast<unsigned char>(options->quote2);
        else
            cursor->quote2 = static_cast<unsigned char>(options->quote2);
    }
}

bool cutField(FieldCursor* cursor, const TextLine* line, const ImportOptions* options, TextField* out) {
    *out = TextField{};
    const bool newLine = line != nullptr;
    if (newLine) {
        cursor->line = line->text.data();
        cursor->length = static_cast<size_t>(line->length);
        cursor->position = 0;
        cursor->started = true;
        if (cursor->quote2 >= 0) {
            cursor->nextQuote1 = findFrom(cursor, 0, cursor->quote1);
            cursor->nextQuote2 = findFrom(cursor, 0, cursor->quote2);
        }
    }
    if (!cursor->started) return false;
    const unsigned char* text = reinterpret_cast<const unsigned char*>(cursor->line);
    size_t at = cursor->position;
    if (options->options & importopt::everySeparator) {
        if (at < cursor->length && cursor->separates[text[at]]) {
            if (newLine) {
                // A separator that starts the line ends an empty first field.
                out->text = cursor->line;
                out->emptyFirst = true;
                return true;
            }
            ++at;
        }
    } else {
        while (at < cursor->length && cursor->separates[text[at]]) ++at;
    }
    cursor->position = at;
    if (at >= cursor->length) return false;
    const int quote = chooseQuote(cursor);
    size_t end = at;
    int quotes = 0;
    if (quote >= 0) {
        for (; end < cursor->length; ++end) {
            if (text[end] == quote)
                ++quotes;
            else if (cursor->separates[text[end]] && quotes % 2 == 0)
                break;
        }
    } else {
        while (end < cursor->length && !cursor->separates[text[end]]) ++end;
    }
    cursor->position = end;
    size_t first = at;
    size_t last = end;
    if (quotes > 0) {
        out->quoted = true;
        // Quotes that close (an open one is the file's end, reported as
        // such) but leave text beside them.
        out->stray = quotes % 2 == 0 && (text[first] != quote || text[last - 1] != quote);
        if (text[first] == quote) ++first;
        if (last > first && text[last - 1] == quote) --last;
    }
    out->text = cursor->line + first;
    out->length = static_cast<int32_t>(last - first);
    return true;
}

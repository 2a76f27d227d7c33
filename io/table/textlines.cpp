// Reading text files line by line for the text import.
#include "io/table/textlines.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "io/table/textencoding.h"
#include "table/importoptions.h"

namespace {

constexpr size_t kTextLinesBlockBytes = 1 << 16;

bool isTextLinesLineEnd(int c) { return c == 10 || c == 13 || c == 30; }

bool refill(TextSource* source) {
    if (source->ended) return false;
    source->blockAt += static_cast<int64_t>(source->filled);
    source->at = source->filled = 0;
    if (source->block.size() < kTextLinesBlockBytes) source->block.resize(kTextLinesBlockBytes);
    const size_t got = std::fread(source->block.data(), 1, kTextLinesBlockBytes, source->stream->handle);
    if (got < kTextLinesBlockBytes) source->ended = true;
    source->filled = got;
    return got > 0;
}

// The next character, or -1 at the end of the file.
int nextChar(TextSource* source) {
    if (source->at == source->filled && !refill(source)) return -1;
    return static_cast<unsigned char>(source->block[source->at++]);
}

// The quote character whose count decides whether a line end belongs to the
// line: the one quote character set, or none when both or neither are.
int lineQuote(const ImportOptions* options) {
    if (!(options->options & importopt::quoted)) return -1;
    if (options->quote1 && !options->quote2) return static_cast<unsigned char>(options->quote1);
    if (options->quote2 && !options->quote1) return static_cast<unsigned char>(options->quote2);
    return -1;
}

void appendChars(TextLine* line, const char* from, size_t count) {
    const size_t needed = static_cast<size_t>(line->length) + count + 1;
    if (line->text.size() < needed) line->text.resize(std::max(needed, line->text.size() * 2));
    std::memcpy(line->text.data() + line->length, from, count);
    line->length += static_cast<int32_t>(count);
}

// What a character of source->stops stands for.
constexpr uint8_t kStopsLine = 1; // a line end or the quote character that keeps line ends in the line
constexpr uint8_t kMarks = 2;     // a character of TextLine::marked

// The quote characters of the options, -1 for none.
int optionQuote(const ImportOptions* options, int which) {
    if (!(options->options & importopt::quoted)) return -1;
    const char quote = which == 1 ? options->quote1 : options->quote2;
    return quote ? static_cast<unsigned char>(quote) : -1;
}

// Marks the line ends, the quote character and the characters of
// TextLine::marked in source->stops.
void prepareStops(TextSource* source, const ImportOptions* options, int quote) {
    const int quote1 = optionQuote(options, 1), quote2 = optionQuote(options, 2);
    const int64_t key = (int64_t{quote + 1} << 20) | ((quote1 + 1) << 10) | (quote2 + 1);
    if (source->stopsKey == key) return;
    source->stopCharCount = 0;
    for (int c = 0; c < 256; ++c) {
        const bool marks = c == '/' || c == quote1 || c == quote2 || c >= 128;
        source->stops[c] =
            static_cast<uint8_t>((isTextLinesLineEnd(c) || c == quote ? kStopsLine : 0) | (marks ? kMarks : 0));
        if (source->stops[c] && c < 128) source->stopChars[source->stopCharCount++] = static_cast<unsigned char>(c);
    }
    source->stopsKey = key;
}

// Settles whether the source is UTF-8, by the whole file from
// encodingFrom, and returns the stream to where it was.
void settleEncoding(TextSource* source) {
    source->encodingPending = false;
    std::FILE* file = source->stream->handle;
    const long here = std::ftell(file);
    if (here < 0 || std::fseek(file, static_cast<long>(source->encodingFrom), SEEK_SET) != 0) return;
    source->utf8 = detectTextEncoding(file).utf8;
    std::clearerr(file);
    std::fseek(file, here, SEEK_SET);
}

// The first position from `at` on whose character is a stop, or `end`.
size_t findStop(const TextSource* source, const char* block, size_t at, size_t end) {
#ifdef __SSE2__
    // Sixteen characters at a time: a stop below 128 is one of a few,
    // all from 128 on have their top bit set.
    __m128i wanted[8];
    const int32_t count = source->stopCharCount;
    for (int32_t i = 0; i < count; ++i) wanted[i] = _mm_set1_epi8(static_cast<char>(source->stopChars[i]));
    for (; at + 16 <= end; at += 16) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + at));
        __m128i hits = _mm_setzero_si128();
        for (int32_t i = 0; i < count; ++i) hits = _mm_or_si128(hits, _mm_cmpeq_epi8(chars, wanted[i]));
        const int mask = _mm_movemask_epi8(_mm_or_si128(hits, chars));
        if (mask) return at + static_cast<size_t>(std::countr_zero(static_cast<unsigned>(mask)));
    }
#endif
    const uint8_t* stops = source->stops;
    while (at < end && !stops[static_cast<unsigned char>(block[at])]) ++at;
    return at;
}

// CR LF pairs inside the line become one line feed.
void joinCrLf(TextLine* line) {
    char* text = line->text.data();
    const void* cr = std::memchr(text, '\r', static_cast<size_t>(line->length));
    if (!cr) return;
    int32_t out = static_cast<int32_t>(static_cast<const char*>(cr) - text);
    for (int32_t in = out; in < line->length; ++in) {
        if (text[in] == '\r' && in + 1 < line->length && text[in + 1] == '\n') continue;
        text[out++] = text[in];
    }
    line->length = out;
}

} // namespace

void openTextSource(TextSource* source, StreamFile* stream) {
    source->stream = stream;
    source->at = source->filled = 0;
    source->ended = false;
    const int32_t position = tellStream(stream);
    source->blockAt = position > 0 ? position : 0;
}

int64_t textSourcePosition(const TextSource* source) { return source->blockAt + static_cast<int64_t>(source->at); }

int16_t seekTextSource(TextSource* source, int64_t position) {
    if (position >= source->blockAt && position <= source->blockAt + static_cast<int64_t>(source->filled)) {
        source->at = static_cast<size_t>(position - source->blockAt);
        return 1;
    }
    if (position < 0 || position > INT32_MAX || !seekStream(source->stream, 0, static_cast<int32_t>(position)))
        return 0;
    source->blockAt = position;
    source->at = source->filled = 0;
    source->ended = false;
    return 1;
}

bool readTextLine(TextSource* source, const ImportOptions* options, TextLine* line, bool skipLeadingBlanks,
                  bool store) {
    line->length = 0;
    line->end = TextLineEnd::normal;
    line->marked = false;
    if (line->text.empty()) line->text.resize(1000);
    int c = -1;
    int previous = -1;
    for (int count = 1;; ++count) {
        c = nextChar(source);
        if (c < 0) {
            line->text[0] = '\0';
            return false;
        }
        if (count == 2 && previous == 10 && c == 13) {
            line->text[0] = '\0';
            return true;
        }
        previous = c;
        if (isTextLinesLineEnd(c) || (skipLeadingBlanks && c == ' ')) continue;
        break;
    }
    const int quote = lineQuote(options);
    prepareStops(source, options, quote);
    const uint8_t* stops = source->stops;
    bool insideQuotes = false;
    bool marked = false;
    // A line end inside quotes: the only way a carriage return gets into the line.
    bool quotedLineEnd = false;
    --source->at; // the first character of the line is read again below
    for (;;) {
        if (source->at == source->filled && !refill(source)) {
            if (insideQuotes) line->end = TextLineEnd::unclosedQuote;
            break;
        }
        const char* block = source->block.data();
        size_t stop = source->at;
        bool atLineEnd = false;
        for (; (stop = findStop(source, block, stop, source->filled)) < source->filled; ++stop) {
            const int ch = static_cast<unsigned char>(block[stop]);
            if (stops[ch] & kMarks) {
                marked = true;
                if (ch >= 128 && source->encodingPending) settleEncoding(source);
                if (!(stops[ch] & kStopsLine)) continue;
            }
            if (ch == quote) {
                insideQuotes = !insideQuotes;
            } else if (isTextLinesLineEnd(ch)) {
                if (insideQuotes) {
                    quotedLineEnd = true;
                    continue;
                }
                atLineEnd = true;
                break;
            }
        }
        size_t count = stop - source->at;
        if (store) {
            const size_t room = static_cast<size_t>(kMaxTextLineBytes - line->length);
            if (count > room) {
                appendChars(line, block + source->at, room);
                source->at += room;
                line->end = TextLineEnd::tooLong;
                break;
            }
            appendChars(line, block + source->at, count);
        }
        source->at = stop;
        if (atLineEnd) {
            ++source->at; // the line end is not stored
            break;
        }
    }
    line->marked = marked;
    if (store) {
        line->text[line->length] = '\0';
        if (quotedLineEnd) joinCrLf(line);
        if (source->utf8) decodeUtf8Text(line->text.data(), &line->length, &source->decoded, &source->replaced);
        line->text[line->length] = '\0';
    }
    return true;
}

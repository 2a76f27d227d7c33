// Records of an Excel workbook stream and their unicode strings.
#include "io/table/excelrecords.h"

#include <algorithm>

#include "graphics/charset.h"
#include "io/table/worksheetnumbers.h"
#include "platform/os/byteorder.h"

namespace {

// The characters of code page 850 beyond Latin-1, as unicode.
constexpr struct {
    uint16_t unit;
    uint8_t cp850;
} kBeyondLatin1[] = {{0x0192, 0x9F}, {0x0131, 0xD5}, {0x2017, 0xF2}};

constexpr uint16_t kUtf16CodePage = 1200;

// Each call adds one byte, whichever way it goes, so readExcelString can measure its progress by
// the size of the text.
void appendCharacter(std::string* text, uint16_t unit, bool wide) {
    if (unit == '/') {
        *text += kSlashCode;
        return;
    }
    // Narrow units are bytes of the Windows character set, so 0x80 to 0x9F are converted as such.
    // As wide units the same values are no such characters and go to convertUnicodeToCp850, which
    // gives '?' for them.
    if (!wide || unit < 0x80 || (unit >= 0xA0 && unit < 0x100)) {
        *text += static_cast<char>(convertCharFromAnsi(static_cast<uint8_t>(unit)));
        return;
    }
    *text += convertUnicodeToCp850(unit);
}

// Moves the record on to the CONTINUE record after it; false when the next
// record is none.
bool continueRecord(ExcelRecord* record) {
    // Read into a local record first, so that the caller's record keeps its place when no CONTINUE
    // record follows.
    ExcelRecord next;
    if (!readExcelRecord(record->stream, record->next, &next) || next.type != excelrec::continued) return false;
    *record = next;
    return true;
}

} // namespace

uint8_t ExcelRecord::u8() {
    if (left() < 1) {
        ok = false;
        // Moving to the end makes the reads after a failed one fail too, so a caller may read
        // several fields and test `ok` once.
        at = body.size();
        return 0;
    }
    return body[at++];
}

uint16_t ExcelRecord::u16() {
    if (left() < 2) {
        ok = false;
        at = body.size();
        return 0;
    }
    const uint16_t v = os::loadLe16(body.data() + at);
    at += 2;
    return v;
}

uint32_t ExcelRecord::u32() {
    if (left() < 4) {
        ok = false;
        at = body.size();
        return 0;
    }
    const uint32_t v = os::loadLe32(body.data() + at);
    at += 4;
    return v;
}

double ExcelRecord::f64() {
    if (left() < 8) {
        ok = false;
        at = body.size();
        return 0.0;
    }
    const double v = loadWorksheetDouble(body.data() + at);
    at += 8;
    return v;
}

void ExcelRecord::skip(size_t n) {
    if (left() < n) {
        ok = false;
        at = body.size();
        return;
    }
    at += n;
}

bool readExcelRecord(std::span<const uint8_t> stream, size_t position, ExcelRecord* record) {
    // The position is tested first because the subtraction would wrap around for one past the end.
    if (position > stream.size() || stream.size() - position < 4) return false;
    const uint16_t type = os::loadLe16(stream.data() + position);
    const uint16_t length = os::loadLe16(stream.data() + position + 2);
    if (stream.size() - position - 4 < length) return false;
    *record = ExcelRecord{};
    record->stream = stream;
    record->type = type;
    record->header = position;
    // A header at 100 with length 10 has its body at 104 to 113 and the next header at 114.
    record->next = position + 4 + length;
    // The body is a view into the stream, not a copy, so the stream's memory must outlive the
    // record.
    record->body = stream.subspan(position + 4, length);
    return true;
}

bool readExcelString(ExcelRecord* record, bool count16, bool continuable, std::string* text,
                     std::vector<SstRun>* runs) {
    text->clear();
    if (runs) runs->clear();
    // A string that starts where a record ends begins in the next one.
    if (record->left() == 0 && continuable && !continueRecord(record)) return false;
    // The count and the option byte must lie together in one record; only what comes after them
    // may go on in the next.
    if (record->left() < (count16 ? 3u : 2u)) return false;
    const uint16_t count = count16 ? record->u16() : record->u8();
    uint8_t options = record->u8();
    // The sizes of the runs and of the far-east data stand before the characters, their contents
    // after them, so both are read now and used further down.
    const uint16_t runCount = (options & 0x08) ? record->u16() : 0;
    const uint32_t farEast = (options & 0x04) ? record->u32() : 0;
    if (!record->ok) return false;
    text->reserve(count);
    while (text->size() < count) {
        const bool wide = options & 0x01;
        // A single byte left over before a wide character gives 0 here and is dropped on the way
        // to the CONTINUE record.
        size_t available = wide ? record->left() / 2 : record->left();
        if (available == 0) {
            // The characters go on in a CONTINUE record, after a new option byte.
            if (!continuable || !continueRecord(record) || record->left() < 1) return false;
            // The new option byte may change the width in the middle of the string. Only its
            // lowest bit counts here, as the sizes are known already.
            options = record->u8();
            continue;
        }
        available = std::min<size_t>(available, count - text->size());
        for (size_t i = 0; i < available; ++i) appendCharacter(text, wide ? record->u16() : record->u8(), wide);
    }
    if (runs) runs->reserve(runCount);
    for (uint16_t read = 0; read < runCount;) {
        // A run of 4 bytes is never put together from two records: 1 to 3 bytes left fail the
        // string. Unlike the characters, runs go on without a new option byte.
        if (record->left() < 4) {
            if (record->left() != 0 || !continuable || !continueRecord(record)) return false;
            continue;
        }
        const uint16_t character = record->u16();
        const uint16_t font = record->u16();
        if (runs) runs->push_back({character, font});
        ++read;
    }
    // This data has no units to keep whole, so it may break off at any byte.
    for (uint32_t skipped = 0; skipped < farEast;) {
        if (record->left() == 0) {
            if (!continuable || !continueRecord(record)) return false;
            continue;
        }
        const size_t n = std::min<size_t>(record->left(), farEast - skipped);
        record->skip(n);
        skipped += static_cast<uint32_t>(n);
    }
    return record->ok;
}

bool readBookString(ExcelRecord* record, const ExcelBook& book, bool count16, bool continuable, std::string* text,
                    std::vector<SstRun>* runs) {
    if (!book.byteStrings) return readExcelString(record, count16, continuable, text, runs);
    text->clear();
    if (runs) runs->clear();
    const uint16_t count = count16 ? record->u16() : record->u8();
    if (!record->ok || record->left() < count) return false;
    // Taken before the skip, which moves the read position behind the bytes.
    const uint8_t* bytes = record->body.data() + record->at;
    record->skip(count);
    bool wide = book.codePage == kUtf16CodePage && count % 2 == 0;
    bool alphabet = false;
    for (uint16_t i = 1; wide && i < count; i += 2) {
        // High bytes stand at the odd places. Bytes 10 04 give U+0410 and are read as UTF-16,
        // while 41 42 stay two bytes because 0x42 is no accepted high byte.
        alphabet |= bytes[i] <= 0x05;
        wide = bytes[i] <= 0x05 || (bytes[i] == 0x20 && bytes[i - 1] >= 0x70);
    }
    // Without one alphabet unit the text stays bytes: AC 20 alone passes the loop but could as
    // well be two characters. An empty string ends here as bytes too.
    wide = wide && alphabet;
    if (wide) {
        text->reserve(count / 2);
        for (uint16_t i = 0; i < count; i += 2) appendCharacter(text, os::loadLe16(bytes + i), true);
    } else {
        text->reserve(count);
        for (uint16_t i = 0; i < count; ++i) appendCharacter(text, bytes[i], false);
    }
    return record->ok;
}

std::string restoreSlashes(std::string text) {
    std::replace(text.begin(), text.end(), kSlashCode, '/');
    return text;
}

char convertUnicodeToCp850(uint16_t unit) {
    // A '/' stays as it is here; only appendCharacter turns it into kSlashCode.
    if (unit < 0x80) return static_cast<char>(unit);
    if (unit >= 0xA0 && unit < 0x100) return static_cast<char>(convertCharFromAnsi(static_cast<uint8_t>(unit)));
    for (const auto& c : kBeyondLatin1)
        if (c.unit == unit) return static_cast<char>(c.cp850);
    return '?';
}

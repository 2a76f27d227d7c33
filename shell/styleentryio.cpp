// The file form of line, fill and marker entries.
#include "shell/styleentryio.h"

namespace {

// Stores style entries as a fixed run of fields and reads them back. The readers take the fields
// in the order the writers put them out, so a change of order or size has to be made on both
// sides. Calls are chained and stop at the first failure, which leaves the fields read before it
// in the entry. The packed colour form exists for reading only; colours are written as four 16-bit
// shares.
int16_t writeLe16(StreamFile* stream, int32_t value) { return writeInt16(stream, static_cast<int16_t>(value)); }

int16_t readLe16(StreamFile* stream, int16_t* value) { return readInt16(stream, value); }

} // namespace

int16_t writeColourEntry(StreamFile* stream, const ColourRecord* colour) {
    return writeLe16(stream, colour->red) && writeLe16(stream, colour->green) && writeLe16(stream, colour->blue) &&
           writeLe16(stream, colour->black);
}

int16_t readColourEntry(StreamFile* stream, ColourRecord* colour, int16_t packedColour) {
    if (packedColour) {
        // Four bytes here instead of eight make a line entry 14 bytes long and a fill entry, with
        // its two colours, 20.
        uint8_t bytes[4];
        if (!readBytes(stream, bytes, 4)) return 0;
        *colour = {bytes[0], bytes[1], bytes[2], bytes[3]};
        return 1;
    }
    return readLe16(stream, &colour->red) && readLe16(stream, &colour->green) && readLe16(stream, &colour->blue) &&
           readLe16(stream, &colour->black);
}

int16_t writeLineStyleEntry(StreamFile* stream, const LineStyleEntry* entry) {
    uint16_t p = entry->packed;
    // Splits the packed word into bits 0-1, 2-3, 4-10 and 11-12, one 16-bit field each: 0x0815 is
    // written as 1, 1, 1, 1.
    return writeColourEntry(stream, &entry->colour) && writeLe16(stream, entry->width) && writeLe16(stream, p & 3) &&
           writeLe16(stream, p >> 2 & 3) && writeLe16(stream, p >> 4 & 0x7F) && writeLe16(stream, p >> 11 & 3);
}

int16_t readLineStyleEntry(StreamFile* stream, LineStyleEntry* entry, int16_t packedColour) {
    // Gathered here first, so the packed word changes only once all four fields have been read.
    int16_t fields[4];
    if (!readColourEntry(stream, &entry->colour, packedColour) || !readLe16(stream, &entry->width)) return 0;
    for (int16_t& field : fields)
        if (!readLe16(stream, &field)) return 0;
    entry->packed = linebits::pack(static_cast<uint16_t>(fields[0]), static_cast<uint16_t>(fields[1]),
                                   static_cast<uint16_t>(fields[2]), static_cast<uint16_t>(fields[3]));
    return 1;
}

int16_t writeFillStyleEntry(StreamFile* stream, const FillStyleEntry* entry) {
    return writeColourEntry(stream, &entry->colour) && writeColourEntry(stream, &entry->background) &&
           writeLe16(stream, entry->angle) && writeLe16(stream, (entry->kind & 7) | entry->style << 8) &&
           writeLe16(stream, entry->spacing) && writeLe16(stream, entry->hatchA) && writeLe16(stream, entry->hatchB) &&
           writeLe16(stream, (entry->hatchC & 7) | entry->hatchD << 8);
}

int16_t readFillStyleEntry(StreamFile* stream, FillStyleEntry* entry, int16_t packedColour) {
    *entry = FillStyleEntry{};
    int16_t kindWord, lastWord;
    if (!readColourEntry(stream, &entry->colour, packedColour) ||
        !readColourEntry(stream, &entry->background, packedColour) || !readLe16(stream, &entry->angle) ||
        !readLe16(stream, &kindWord) || !readLe16(stream, &entry->spacing) || !readLe16(stream, &entry->hatchA) ||
        !readLe16(stream, &entry->hatchB) || !readLe16(stream, &lastWord))
        return 0;
    entry->kind = static_cast<uint8_t>(kindWord & 7);
    // Style 200 was written as 51200, which reads back as -14336; the unsigned cast makes it 51200
    // again before the shift gives 200.
    entry->style = static_cast<uint8_t>(static_cast<uint16_t>(kindWord) >> 8);
    entry->hatchC = static_cast<uint8_t>(lastWord & 7);
    entry->hatchD = static_cast<uint8_t>(static_cast<uint16_t>(lastWord) >> 8);
    return 1;
}

int16_t writeMarkerEntry(StreamFile* stream, const MarkerEntry* entry) {
    return writeInt32(stream, entry->size) && writeLe16(stream, entry->symbol);
}

int16_t readMarkerEntry(StreamFile* stream, MarkerEntry* entry) {
    return readInt32(stream, &entry->size) && readLe16(stream, &entry->symbol);
}

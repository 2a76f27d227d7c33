// Curve style set files.
#include "shell/stylesetfile.h"

#include <cstring>
#include <string>

#include "chart/model/stylesets.h"
#include "framework/base/alert.h"
#include "framework/files/files.h"
#include "framework/files/paths.h"
#include "framework/files/streamfile.h"
#include "framework/files/targetname.h"
#include "graph/model/element.h"
#include "resources/stringids.h"
#include "shell/safewrite.h"
#include "shell/styleentryio.h"

namespace {

// Saves and loads the curve style sets of the global curveStyleSets, one kind of file for lines
// and markers and one for fills. The writers put a version word before 32 records; the readers use
// the first word to choose between three layouts. Opening, closing and reporting for both readers
// lie in readStyleSetFile, while writeFileSafely is handed the writers. None of them takes the
// sets as an argument, so a caller with sets of its own has to swap them into the global for the
// call.
constexpr int16_t kOldVersion = 4200;
constexpr ColourRecord kWhite = {255, 255, 255, 0};

// The old symbol numbers 1 to 15 as today's.
constexpr int16_t kOldSymbols[16] = {0, 1, 4, 5, 5, 6, 6, 7, 7, 8, 8, 3, 9, 4, 11, 12};

int16_t writeLineSets(StreamFile* stream) {
    const CurveStyleSets& s = curveStyleSets;
    if (!writeInt16(stream, kStyleSetFileVersion)) return 0;
    // A curve takes 18 + 6 + 18 + 28 = 70 bytes, so the file has 2 + 32 * 70 = 2242.
    // readLineRecord relies on this order.
    for (int i = 0; i < 32; ++i)
        if (!writeLineStyleEntry(stream, &s.curveLineSet[i]) || !writeMarkerEntry(stream, &s.curveMarkerSet[i]) ||
            !writeLineStyleEntry(stream, &s.markerLineSet[i]) || !writeFillStyleEntry(stream, &s.markerFillSet[i]))
            return 0;
    return 1;
}

int16_t writeFillSet(StreamFile* stream) {
    if (!writeInt16(stream, kStyleSetFileVersion)) return 0;
    for (int i = 0; i < 32; ++i)
        if (!writeFillStyleEntry(stream, &curveStyleSets.curveFillSet[i])) return 0;
    return 1;
}

// One record of the oldest QLO form into entry i.
int16_t readOldestLineRecord(StreamFile* stream, int i) {
    // The 11 bytes of a record go into locals first, so a failed read leaves entry i untouched.
    int16_t symbol, size, width, style;
    uint8_t rgb[3];
    if (!readInt16(stream, &symbol) || !readInt16(stream, &size) || !readInt16(stream, &width) ||
        !readInt16(stream, &style) || !readBytes(stream, rgb, 3))
        return 0;
    CurveStyleSets& s = curveStyleSets;
    const ColourRecord colour = {rgb[0], rgb[1], rgb[2], 0};
    // The templates supply what the old record does not hold, so they have to come before the
    // single fields are set.
    s.curveLineSet[i] = kLineStyleTemplate;
    s.curveMarkerSet[i] = kMarkerTemplate;
    s.markerLineSet[i] = kLineStyleTemplate;
    s.markerLineSet[i].width = 300;
    s.markerFillSet[i] = kFillStyleTemplate;
    // The old form counts in units a hundred times larger: size 5 becomes 500.
    s.curveMarkerSet[i].size = size * 100;
    s.curveLineSet[i].width = static_cast<int16_t>(width * 100);
    s.curveLineSet[i].packed = linebits::withLineType(s.curveLineSet[i].packed, static_cast<uint16_t>(style));
    s.curveLineSet[i].colour = colour;
    s.markerLineSet[i].colour = colour;
    s.markerFillSet[i].colour = colour;
    // Tested on the old number, as the mapping below merges pairs: old 3 and 4 both become symbol
    // 5, and only the white fill of 4 still tells them apart. The outline keeps the record's
    // colour.
    if (symbol == 2 || symbol == 4 || symbol == 6 || symbol == 8 || symbol == 10) s.markerFillSet[i].colour = kWhite;
    // The range check keeps the index inside the table; other numbers are taken over unchanged.
    s.curveMarkerSet[i].symbol = symbol >= 1 && symbol <= 15 ? kOldSymbols[symbol] : symbol;
    return 1;
}

int16_t readLineRecord(StreamFile* stream, int i, int16_t packedColour) {
    CurveStyleSets& s = curveStyleSets;
    // Reads straight into the live sets, so a failure midway can leave curve i with a new line and
    // an old marker.
    return readLineStyleEntry(stream, &s.curveLineSet[i], packedColour) &&
           readMarkerEntry(stream, &s.curveMarkerSet[i]) &&
           readLineStyleEntry(stream, &s.markerLineSet[i], packedColour) &&
           readFillStyleEntry(stream, &s.markerFillSet[i], packedColour);
}

int16_t readOldestFillRecord(StreamFile* stream, int i) {
    int16_t pattern;
    uint8_t rgb[3];
    if (!readInt16(stream, &pattern) || !readBytes(stream, rgb, 3)) return 0;
    FillStyleEntry& entry = curveStyleSets.curveFillSet[i];
    entry = kFillStyleTemplate;
    if (pattern == -1) {
        entry.kind = 1;
    } else {
        entry.kind = 3;
        setFillPreset(&entry, pattern);
    }
    // Set after the preset, so the record's colour holds whatever the preset does.
    entry.colour.red = rgb[0];
    entry.colour.green = rgb[1];
    entry.colour.blue = rgb[2];
    return 1;
}

int16_t readLineSets(StreamFile* stream) {
    int16_t version;
    if (!readInt16(stream, &version)) return 0;
    if (static_cast<uint16_t>(version) < static_cast<uint16_t>(kOldVersion)) {
        // Without a header the word just read is the first symbol number, so it has to be read
        // again as data.
        if (!seekStream(stream, 0, 0)) return 0;
        for (int i = 0; i < 32; ++i)
            if (!readOldestLineRecord(stream, i)) return 0;
        return 1;
    }
    // Only 4200 selects the packed colours; 4201 and higher numbers are read in the current
    // layout.
    const int16_t packed = version == kOldVersion ? 1 : 0;
    for (int i = 0; i < 32; ++i)
        if (!readLineRecord(stream, i, packed)) return 0;
    return 1;
}

int16_t readFillSet(StreamFile* stream) {
    int16_t version;
    if (!readInt16(stream, &version)) return 0;
    if (static_cast<uint16_t>(version) < static_cast<uint16_t>(kOldVersion)) {
        if (!seekStream(stream, 0, 0)) return 0;
        for (int i = 0; i < 32; ++i)
            if (!readOldestFillRecord(stream, i)) return 0;
        return 1;
    }
    const int16_t packed = version == kOldVersion ? 1 : 0;
    for (int i = 0; i < 32; ++i) {
        // A failed entry stays as it was: read into a copy.
        FillStyleEntry entry;
        // Reading in place would lose the old entry, because readFillStyleEntry clears its target
        // before the first read.
        if (!readFillStyleEntry(stream, &entry, packed)) return 0;
        curveStyleSets.curveFillSet[i] = entry;
    }
    return 1;
}

int16_t readStyleSetFile(const char* path, int16_t (*read)(StreamFile*)) {
    StreamFile stream{};
    if (!openStream(&stream, path, 'r')) {
        showMessage(ids::graph::fileCannotOpen, 1, path);
        return 0;
    }
    const int16_t ok = read(&stream);
    closeStream(&stream);
    if (!ok) showMessage(ids::graph::fileDamaged, 1, path);
    return ok;
}

// The name with the set's extension: one of its own in any case is kept,
// none or another becomes the set's in lower case.
void withExtension(const char* name, const char* extension, char* out) {
    // strncpy adds no terminator when the name fills all the bytes it may write, hence the zero
    // set next.
    std::strncpy(out, name, kMaxPath - 1);
    out[kMaxPath - 1] = 0;
    setFormatExtension(out, extension);
}

} // namespace

int16_t writeLineStyleSetFile(const char* path) {
    return writeFileSafely(path, writeLineSets, ids::graph::fileCannotOpen);
}
int16_t readLineStyleSetFile(const char* path) { return readStyleSetFile(path, readLineSets); }
int16_t writeFillStyleSetFile(const char* path) {
    return writeFileSafely(path, writeFillSet, ids::graph::fileCannotOpen);
}
int16_t readFillStyleSetFile(const char* path) { return readStyleSetFile(path, readFillSet); }

void styleSetSavePath(const char* name, const char* extension, char* out) { withExtension(name, extension, out); }

void styleSetLoadPath(const char* name, const char* extension, char* out) {
    // The name as given when it names a file (in any case).
    if (findFileInAnyCase(name, out)) return;
    // No file matched the plain name: "mine" becomes "mine.qlo" for the set QLO, and the second
    // search can then still find "MINE.QLO".
    withExtension(name, extension, out);
    // A set file named in another case (by the older platform) is found.
    findFileInAnyCase(out, out);
}

// The named sub-records of chunks 8, 9 and 10: the document's window, comment,
// unit, page, flags, grid and view, and the font table's frame.
#include <cstring>

#include "framework/base/alert.h"
#include "framework/files/streamfile.h"
#include "framework/windows/window.h"
#include "graph/model/file/graphfile.h"
#include "graph/model/graphdocument.h"
#include "graphics/vgc.h"
#include "resources/stringids.h"

namespace {

// The length counts the payload alone, without the 8 bytes of tag and length; each caller must
// work it out before writing the payload.
int16_t writeHeader(GraphStream* s, const char* tag, int32_t length) {
    return writeBytes(s->stream, tag, 4) && writeInt32(s->stream, length);
}

int16_t readByte(GraphStream* s, uint8_t* value) { return readBytes(s->stream, value, 1); }
int16_t writeByte(GraphStream* s, uint8_t value) { return writeBytes(s->stream, &value, 1); }

// Moves on from the current position; a count of 0 succeeds without touching the stream.
int16_t skip(GraphStream* s, int32_t count) { return count == 0 || seekStream(s->stream, 1, count); }

// The rectangle is four 16-bit numbers, hence 8 bytes. It is kept in the stream state, and the
// document's window is not moved here.
int16_t readWind(GraphStream* s, const SubRecordHeader* h) {
    Rect16 r{};
    if (h->length != 8 || !readBeRect(s->stream, &r)) return 0;
    s->windowRect = {r.x, r.y, r.w, r.h};
    return 1;
}

// Without a frame window an all-zero rectangle is written, so the record is present in either
// case.
int16_t writeWind(GraphStream* s) {
    Rect16 r{};
    if (QplWindow* frame = s->document->frameWindow)
        r = {int16_t(frame->client.x), int16_t(frame->client.y), int16_t(frame->client.w), int16_t(frame->client.h)};
    return writeHeader(s, "Wind", 8) && writeBeRect(s->stream, &r);
}

int16_t readInfo(GraphStream* s, const SubRecordHeader* h) {
    int16_t switches;
    int32_t n;
    if (!readInt16(s->stream, &switches) || !readInt32(s->stream, &n)) return 0;
    // The payload is 2 bytes of switches, 4 of count and then the text, so a length of 26 demands
    // a count of 20. Checking before the resize keeps a wrong count from sizing the array.
    if (n < 0 || int64_t(n) != int64_t(h->length) - 6) return 0;
    GraphDocument* d = s->document;
    if (!resizeArray(&d->comment, n)) {
        showMessage(ids::graph::outOfMemory, 1);
        // The message has been shown, so `done` keeps closeGraphStream from reporting the same
        // failure again.
        s->done = 1;
        s->outOfMemory = 1;
        return 0;
    }
    if (n > 0 && !readBytes(s->stream, d->comment.data, n)) return 0;
    d->showLockedElements = switches & 1;
    // Files older than this version carry no bit for bitmaps, so they are shown whatever the
    // second switch says.
    d->showBitmaps = s->version < graphversion::showBitmapsBit ? 1 : (switches >> 1) & 1;
    return 1;
}

int16_t writeInfo(GraphStream* s) {
    const GraphDocument* d = s->document;
    const int32_t n = d->comment.count;
    const int16_t switches = int16_t((d->showLockedElements ? 1 : 0) | (d->showBitmaps ? 2 : 0));
    return writeHeader(s, "Info", 6 + n) && writeInt16(s->stream, switches) && writeInt32(s->stream, n) &&
           (n == 0 || writeBytes(s->stream, d->comment.data, n));
}

// The second byte, m, counts extra bytes behind the fixed 6. When there are some, the unit falls
// back to index 0 and the extra bytes are skipped; a record with m = 4 must therefore have length
// 10.
int16_t readUnit(GraphStream* s, const SubRecordHeader* h) {
    uint8_t unit, m;
    int32_t reserved;
    if (!readByte(s, &unit) || !readByte(s, &m) || !readInt32(s->stream, &reserved)) return 0;
    if (h->length != 6 + m) return 0;
    s->document->unit = m > 0 ? 0 : unit;
    return skip(s, m);
}

int16_t writeUnit(GraphStream* s) {
    return writeHeader(s, "Unit", 6) && writeByte(s, uint8_t(s->document->unit)) && writeByte(s, 0) &&
           writeInt32(s->stream, 0);
}

int16_t readFrmt(GraphStream* s, const SubRecordHeader* h) {
    int32_t width, height;
    uint8_t format, orientation, m;
    if (!readInt32(s->stream, &width) || !readInt32(s->stream, &height)) return 0;
    if (!readByte(s, &format) || !readByte(s, &orientation) || !readByte(s, &m)) return 0;
    if (h->length != 11 + m) return 0;
    // Conversion comes before the range check, because isPageSide has to judge the sizes as the
    // document will hold them. Nothing is stored in the document until both sides pass.
    width = convertOldUnits(s, width);
    height = convertOldUnits(s, height);
    if (!isPageSide(width) || !isPageSide(height)) return 0;
    GraphDocument* d = s->document;
    d->pageWidth = width;
    d->pageHeight = height;
    // As with the unit, extra bytes behind the fixed 11 select index 0 and are skipped at the end;
    // width and height still apply.
    d->paperFormat = m > 0 ? 0 : format;
    d->orientation = orientation;
    // The page is centred on the origin, so its corner must be set again with each new size: a
    // width of 210000 gives pageX -105000.
    d->pageX = -d->pageWidth / 2;
    d->pageY = -d->pageHeight / 2;
    return skip(s, m);
}

int16_t writeFrmt(GraphStream* s) {
    const GraphDocument* d = s->document;
    return writeHeader(s, "Frmt", 11) && writeInt32(s->stream, d->pageWidth) && writeInt32(s->stream, d->pageHeight) &&
           writeByte(s, uint8_t(d->paperFormat)) && writeByte(s, uint8_t(d->orientation)) && writeByte(s, 0);
}

int16_t readFlgs(GraphStream* s, const SubRecordHeader* h) {
    int16_t flags;
    if (h->length != 2 || !readInt16(s->stream, &flags)) return 0;
    s->document->keepAspect = 0;
    // The outline view is bit 1 and lives in the view's graphics context; without that context the
    // bit is read and dropped.
    if (s->document->viewVgc) s->document->viewVgc->outlineView = (flags >> 1) & 1;
    return 1;
}

int16_t writeFlgs(GraphStream* s) {
    const GraphDocument* d = s->document;
    const int16_t outline = d->viewVgc && d->viewVgc->outlineView ? 2 : 0;
    return writeHeader(s, "Flgs", 2) && writeInt16(s->stream, int16_t((d->keepAspect ? 1 : 0) | outline));
}

// Two 8-byte doubles and a 16-bit word make the 18 bytes. In the word, 1 is grid shown, 2 snap to
// grid and 4 snap from start, so 5 shows the grid and snaps from the start but not to the grid.
int16_t readGrid(GraphStream* s, const SubRecordHeader* h) {
    double x, y;
    int16_t bits;
    if (h->length != 18 || !readDouble(s->stream, &x) || !readDouble(s->stream, &y) || !readInt16(s->stream, &bits))
        return 0;
    GraphDocument* d = s->document;
    d->gridStepX = x;
    d->gridStepY = y;
    d->gridShown = bits & 1;
    d->snapToGrid = (bits >> 1) & 1;
    d->snapFromStart = (bits >> 2) & 1;
    return 1;
}

int16_t writeGrid(GraphStream* s) {
    const GraphDocument* d = s->document;
    const int16_t bits = int16_t((d->gridShown ? 1 : 0) | (d->snapToGrid ? 2 : 0) | (d->snapFromStart ? 4 : 0));
    return writeHeader(s, "Grid", 18) && writeDouble(s->stream, d->gridStepX) && writeDouble(s->stream, d->gridStepY) &&
           writeInt16(s->stream, bits);
}

// The values go to the saved fields only; the live zoom and the window's scroll position are left
// alone here.
int16_t readView(GraphStream* s, const SubRecordHeader* h) {
    double zoom;
    int32_t x, y;
    if (h->length != 16 || !readDouble(s->stream, &zoom) || !readInt32(s->stream, &x) || !readInt32(s->stream, &y))
        return 0;
    s->document->savedZoom = zoom;
    s->document->savedScrollX = x;
    s->document->savedScrollY = y;
    return 1;
}

int16_t writeView(GraphStream* s) {
    const GraphDocument* d = s->document;
    // An open view window knows the current scroll position; without one, the position last saved
    // or read is written again.
    const int32_t x = d->viewWindow ? d->viewWindow->scrollX : d->savedScrollX;
    const int32_t y = d->viewWindow ? d->viewWindow->scrollY : d->savedScrollY;
    return writeHeader(s, "View", 16) && writeDouble(s->stream, d->zoom) && writeInt32(s->stream, x) &&
           writeInt32(s->stream, y);
}

} // namespace

// A table is written in row order, while reading finds rows by tag and so accepts any order. A new
// row needs a reader that takes exactly the header's length and a writer whose length matches its
// payload.
const SubRecordEntry kGraphSubRecords[8] = {
    {{'W', 'i', 'n', 'd'}, readWind, writeWind}, {{'I', 'n', 'f', 'o'}, readInfo, writeInfo},
    {{'U', 'n', 'i', 't'}, readUnit, writeUnit}, {{'F', 'r', 'm', 't'}, readFrmt, writeFrmt},
    {{'F', 'l', 'g', 's'}, readFlgs, writeFlgs}, {{'G', 'r', 'i', 'd'}, readGrid, writeGrid},
    {{'V', 'i', 'e', 'w'}, readView, writeView}, {{'F', 'o', 'n', 't'}, readFontTable, writeFontTable},
};

int16_t readSubRecords(GraphStream* s, const SubRecordEntry* table, int16_t tableSize) {
    int16_t count;
    if (!readInt16(s->stream, &count) || count < 0) return 0;
    for (int16_t i = 0; i < count; ++i) {
        SubRecordHeader h;
        // A negative length is refused, as skipping an unknown record by it would move the stream
        // backwards.
        if (!readBytes(s->stream, h.tag, 4) || !readInt32(s->stream, &h.length) || h.length < 0) return 0;
        const SubRecordEntry* row = nullptr;
        for (int16_t k = 0; k < tableSize && !row; ++k)
            if (std::memcmp(table[k].tag, h.tag, 4) == 0) row = &table[k];
        // Records with an unknown tag are passed over by their length, so they don't fail the
        // read. After a known one the stream is not repositioned: its reader must end exactly at
        // the next header.
        if (!(row ? row->read(s, &h) : skip(s, h.length))) return 0;
    }
    return 1;
}

// The row count goes out first and readSubRecords loops by it, so each row has to write one
// record, even when it has only defaults to store.
int16_t writeSubRecords(GraphStream* s, const SubRecordEntry* table, int16_t tableSize) {
    if (!writeInt16(s->stream, tableSize)) return 0;
    for (int16_t k = 0; k < tableSize; ++k)
        if (!table[k].write(s)) return 0;
    return 1;
}

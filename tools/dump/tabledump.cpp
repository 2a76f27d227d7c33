// Dumping QTF table files record by record.
#include "tools/dump/tabledump.h"

#include <cstdio>
#include <string>

#include "framework/files/chunkfile.h"
#include "framework/files/streamfile.h"
#include "table/cellstore.h"
#include "table/formularecalc.h"
#include "table/recordpayload.h"
#include "table/tabledocument.h"
#include "table/tablefile.h"
#include "table/tableprefs.h"
#include "table/tableundo.h"
#include "table/tablefileformat.h"

namespace {

// Renders a table file as text in two ways. The record dump checks the four-byte magic, then walks
// the chunks: each chunk's length bounds a payload from which dumpRecord takes the fields in file
// order. The line and column counts of the size record stay in the Dumper and steer how later
// records are read. A short or damaged record throws DumpError, which ends the dump with an error
// line and the result 0. The other way loads a whole document, recalculates its columns and lists
// the filled cells.
struct DumpError {
    const char* what;
};

// State shared by the helpers while one file is dumped. The counts stay 0 until a size record is
// met, so a cells record ahead of it shows just its column number and the count of its unread
// bytes.
struct Dumper {
    RecordPayload payload;
    std::string* out;
    int32_t lines = 0, columns = 0;

    void line(const std::string& text) { *out += text + "\n"; }
};

// Quote and backslash are escaped too, so a bare quote can only be the end of the text: a tab
// gives \x09, a quote \x22. The loop takes the bytes as unsigned char; as signed ones, 0x84 would
// be sign-extended and print as FFFFFF84.
std::string quoted(const std::string& text) {
    std::string s = "\"";
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            s += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            s += hex;
        }
    }
    return s + "\"";
}

// Takes the next field and moves the payload on. Throwing on a short record lets callers use the
// value inside an expression without a check of their own.
int16_t le16(Dumper& d) {
    int16_t v;
    if (!takeLe16(&d.payload, &v)) throw DumpError{"record cut short"};
    return v;
}

int32_t le32(Dumper& d) {
    int32_t v;
    if (!takeLe32(&d.payload, &v)) throw DumpError{"record cut short"};
    return v;
}

// The result is already quoted and escaped, so callers append it as it stands.
std::string text(Dumper& d) {
    std::string t;
    if (!takeCString(&d.payload, &t, SIZE_MAX)) throw DumpError{"record cut short"};
    return quoted(t);
}

std::string num(int64_t v) { return std::to_string(v); }

// Three layouts share this code. The oldest has a 16-bit point size and ends after the missing
// marker; the other two have a 32-bit size and two more line fields, and the newest adds the view
// option. A wrong width for the size would shift every field after it.
void dumpFont(Dumper& d, int16_t tag) {
    // One field per statement: the fields are read in file order.
    std::string s = "  face " + text(d);
    if (tag == TableFileTag::oldestFont)
        s += " points " + num(le16(d));
    else
        s += " size " + num(le32(d));
    s += " marker " + text(d);
    s += " missing " + num(le16(d));
    if (tag != TableFileTag::oldestFont) {
        s += " formulaLine " + num(le16(d));
        s += " formatLine " + num(le16(d));
    }
    if (tag == TableFileTag::fontAndView) s += " viewOption " + num(le16(d));
    d.line(s);
}

// The heading goes out before any field is read, so a record that is cut short still shows its tag
// and length above the error line. A detail line is added only once all its fields were read.
void dumpRecord(Dumper& d, int16_t tag, int32_t length) {
    using namespace TableFileTag;
    d.line("record " + num(tag) + " length " + num(length));
    switch (tag) {
        case size:
            // Kept for the later records, whose loops run by these counts and not by their own
            // length. Two statements, since C++ does not fix the order in which the operands of +
            // are evaluated.
            d.lines = le32(d);
            d.columns = le32(d);
            d.line("  lines " + num(d.lines) + " columns " + num(d.columns));
            break;
        case lineFlags:
            for (int32_t l = 0; l < d.lines; ++l) d.line("  line " + num(l) + " chosen " + num(le16(d)));
            break;
        case oldCells:
        case cells: {
            d.line("  column " + num(le32(d)));
            for (int32_t l = 0; l < d.lines; ++l) {
                // A column may end before the last line: the rest is empty.
                if (payloadLeft(&d.payload) == 0) {
                    d.line("  lines " + num(l) + " to " + num(d.lines - 1) + " empty");
                    break;
                }
                d.line("  line " + num(l) + " " + text(d));
            }
            break;
        }
        case titles:
            for (int i = 0; i < 3; ++i) d.line("  title " + num(i) + " " + text(d));
            break;
        case oldFormulas:
        case formulas:
            for (int32_t c = 0; c < d.columns; ++c) {
                std::string s = "  column " + num(c) + " formula " + text(d);
                s += " decimals " + num(le16(d));
                // The older tag has no line range; reading one there would eat into the next
                // column's formula.
                if (tag == formulas) {
                    s += " first " + num(le32(d));
                    s += " last " + num(le32(d));
                }
                d.line(s);
            }
            break;
        case comment: {
            const int32_t n = le32(d);
            // The buffer gets its size only when n fits the payload, so a damaged length cannot
            // ask for a huge allocation; the test below then throws. With n = 0 nothing is taken
            // and an empty text is printed.
            std::string bytes(static_cast<size_t>(n > 0 && n <= payloadLeft(&d.payload) ? n : 0), '\0');
            if (n < 0 || n > payloadLeft(&d.payload) || (n > 0 && !takeBytes(&d.payload, bytes.data(), n)))
                throw DumpError{"comment longer than its record"};
            d.line("  bytes " + num(n) + " " + quoted(bytes));
            break;
        }
        case oldestFont:
        case olderFont:
        case fontAndView: dumpFont(d, tag); break;
        // These four fields are big-endian, unlike the numbers of the other records.
        case windowRect: {
            std::string s = " ";
            for (const char* name : {"x", "y", "width", "height"}) {
                int16_t v;
                if (!takeBe16(&d.payload, &v)) throw DumpError{"record cut short"};
                s += std::string(" ") + name + " " + num(v);
            }
            d.line(s);
            break;
        }
        case columnRecords:
            for (int32_t c = 0; c < d.columns; ++c) {
                std::string s = "  column " + num(c) + " ordinal " + num(le32(d));
                s += " kind " + num(le16(d));
                s += " right " + num(le16(d));
                s += " units " + num(le16(d));
                s += " hasFormat " + num(le16(d));
                s += " format " + text(d);
                d.line(s);
            }
            break;
        case numericMarker: d.line("  numeric " + num(le16(d))); break;
        case rolePattern: {
            std::string s = "  pattern " + text(d);
            // Printed unsigned, so that a set top bit shows as 32768 and not as -32768.
            d.line(s + " options " + num(static_cast<uint16_t>(le16(d))));
            break;
        }
        case codePage: d.line("  codePage " + num(le16(d))); break;
        // Records without a known layout show at most their first 64 bytes; one of 70 bytes ends
        // in " ...". The return skips the count of leftover bytes below, which would report the
        // same rest again.
        default: {
            std::string s = " ";
            for (int32_t k = 0; k < length && k < 64; ++k) {
                char byte;
                if (!takeBytes(&d.payload, &byte, 1)) throw DumpError{"record cut short"};
                char hex[4];
                std::snprintf(hex, sizeof hex, " %02X", static_cast<unsigned char>(byte));
                s += hex;
            }
            d.line(s + (length > 64 ? " ..." : ""));
            return;
        }
    }
    // Bytes after the known fields are no error; they are only counted.
    if (payloadLeft(&d.payload) > 0) d.line("  (" + num(payloadLeft(&d.payload)) + " bytes more)");
}

} // namespace

int16_t dumpTableFile(const char* path, std::string* out) {
    StreamFile stream;
    if (!openStream(&stream, path, 'r')) {
        *out += "error: cannot open " + std::string(path) + "\n";
        return 0;
    }
    Dumper d{{}, out};
    ChunkFile file{&stream, nullptr, 1, -1, 0};
    int16_t result = 1;
    try {
        int32_t magic = 0;
        if (!readBe32(&stream, &magic) || (magic != kCurrentTableMagic && magic != kOlderTableMagic))
            throw DumpError{"not a table file"};
        // Enters the magic as the data just passed, bytes 0 to 4, before nextChunk is first asked
        // for a record.
        file.dataStart = 0;
        file.length = 4;
        d.line(magic == kCurrentTableMagic ? "magic tQ6t" : "magic tQ6s");
        int16_t tag;
        while (nextChunk(&file, &tag)) {
            // Begun anew for each record, so that its reads count against its own length.
            beginRecordPayload(&d.payload, &stream, file.length);
            dumpRecord(d, tag, file.length);
        }
        // The loop ends in the same way at the end of the file and after a failed seek; only the
        // stream's status tells them apart.
        if (stream.status == kStreamSeekFailed) throw DumpError{"record length outside the file"};
    } catch (const DumpError& e) {
        *out += std::string("error: ") + e.what + "\n";
        result = 0;
    }
    closeStream(&stream);
    return result;
}

// The document is deleted on every return after it was made. When it cannot be made the result is
// 0 with no error line.
int16_t dumpRecalculatedTable(const char* path, std::string* out) {
    TableDocument* doc = newTableDocument();
    if (!doc) return 0;
    if (!readTableFile(doc, path)) {
        *out += "error: cannot read " + std::string(path) + "\n";
        deleteTableDocument(doc);
        return 0;
    }
    // The dump shows what the formulas computed, nothing else: no automatic
    // names, no undo.
    const int16_t naming = tablePreferences.autoNaming;
    // The preference is global, so its old value is put back right after the recalculation, with
    // no return in between.
    tablePreferences.autoNaming = 0;
    switchTableUndo(doc, 0);
    recalcColumns(doc, -1);
    tablePreferences.autoNaming = naming;
    *out += "recalculated " + std::string(path) + "\n";
    for (int32_t column = 0; column < static_cast<int32_t>(doc->cells.size()); ++column) {
        // nextFilledCell moves line to the cell it found. The ++line before the next call steps
        // past that cell, else the same one would be found again.
        int32_t line = 0;
        for (const char* text = nextFilledCell(doc->cells[column], &line); text;
             ++line, text = nextFilledCell(doc->cells[column], &line))
            *out += "cell " + num(line) + " " + num(column) + " " + quoted(text) + "\n";
    }
    deleteTableDocument(doc);
    return 1;
}

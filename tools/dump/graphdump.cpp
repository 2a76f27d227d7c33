// The dump of graph files (qgfdump).
#include "tools/dump/graphdump.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

// Turns the bytes of a graph file into a text listing and stops at the first damage. dumpGraphFile
// checks the magic number, then walks the chunks and gives dumpChunk a Cursor limited to each one;
// chunks of sub-records or elements go on to dumpSubRecords and dumpElements. The version found in
// a version chunk is carried into the chunks after it, because it decides some record layouts, so
// chunks must be taken in file order. Reads past a range throw Damaged, which dumpGraphFile alone
// catches, keeping the lines already written.
struct Damaged : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A reading position inside a byte range.
struct Cursor {
    // A reference, so nested cursors share one buffer, which must outlive them all.
    const std::string& bytes;
    size_t at;
    size_t end;
    void need(size_t n, const char* what) const {
        // Compares with the bytes left rather than adding n to at, so a huge n cannot wrap around.
        // This relies on at never passing end.
        if (n > end - at) throw Damaged(std::string(what) + " cut short");
    }
    // Little-endian, for n up to 4: the loop starts at the last byte, so 34 12 gives 0x1234.
    uint32_t u(int n, const char* what) {
        need(size_t(n), what);
        uint32_t v = 0;
        for (int i = n - 1; i >= 0; --i) v = v << 8 | uint8_t(bytes[at + size_t(i)]);
        at += size_t(n);
        return v;
    }
    // Big-endian counterpart of u: 12 34 gives 0x1234. The magic number, chunk headers and "Wind"
    // fields use this order.
    uint32_t be(int n, const char* what) {
        need(size_t(n), what);
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) v = v << 8 | uint8_t(bytes[at + size_t(i)]);
        at += size_t(n);
        return v;
    }
    int32_t i16(const char* what) { return int16_t(u(2, what)); }
    int32_t i32(const char* what) { return int32_t(u(4, what)); }
    // Sign-extends a 24-bit value by hand: 0xFFFFFE has bit 23 set and becomes 16777214 - 16777216
    // = -2.
    int32_t coord(const char* what) {
        int32_t v = int32_t(u(3, what));
        return v & 0x800000 ? v - 0x1000000 : v;
    }
    // Copies the bytes in the host's own order, unlike u; memcpy avoids an unaligned read.
    double f64(const char* what) {
        need(8, what);
        double v;
        std::memcpy(&v, bytes.data() + at, 8);
        at += 8;
        return v;
    }
    std::string text(size_t n, const char* what) {
        need(n, what);
        std::string t = bytes.substr(at, n);
        at += n;
        return t;
    }
};

// Keeps the listing printable, with one line for each entry, whatever bytes a name or comment
// holds.
std::string quote(const std::string& text) {
    std::string out = "\"";
    // Unsigned, so that byte E9 prints as \xE9; a negative char would be widened to FFFFFFE9.
    for (unsigned char c : text) {
        char hex[8];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += char(c);
        } else {
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out + "\"";
}

// The arguments go straight to snprintf, so each must match its format specifier and strings must
// be passed as c_str().
template <typename... Args>
void line(std::string& out, const char* format, Args... args) {
    // Text beyond 511 characters is cut; the newline is added separately, so a cut line still ends
    // properly.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, args...);
    out += buffer;
    out += '\n';
}

const char* chunkName(int tag) {
    static const char* const names[] = {"",      "preview",  "window",      "comment",     "page",
                                        "gem",   "chart",    "version",     "settings",    "view",
                                        "fonts", "elements", "user symbol", "colour model"};
    // The bound must equal the number of names above; negative tags are possible, since the caller
    // reads them as signed.
    return tag >= 0 && tag < 14 ? names[tag] : "unknown";
}

const char* typeName(int type) {
    switch (type) {
        case 2: return "rectangle";
        case 3: return "rounded rectangle";
        case 5: return "ellipse";
        case 6: return "line";
        case 8: return "open polyline";
        case 9: return "polyline";
        case 10: return "marker";
        case 11: return "bitmap";
        case 12: return "text";
        case 13: return "polygon";
        case 64: return "group";
        case 65: return "chart part";
        default: return "unknown";
    }
}

// Prints the fields of the tags it knows. The length tests choose the layout, so a known tag with
// another length prints nothing beyond the header line from dumpSubRecords.
void dumpSubRecord(Cursor& c, const std::string& tag, uint32_t version, std::string& out) {
    if (tag == "Wind" && c.end - c.at == 8) {
        // Separate declarators are evaluated left to right, which fixes the read order; reads
        // placed together as call arguments would have none.
        const int32_t x = int16_t(c.be(2, tag.c_str())), y = int16_t(c.be(2, "Wind")), w = int16_t(c.be(2, "Wind")),
                      h = int16_t(c.be(2, "Wind"));
        line(out, "    x %d y %d width %d height %d", x, y, w, h);
    } else if (tag == "Info" && c.end - c.at >= 6) {
        const int32_t switches = c.i16("Info"), n = c.i32("Info");
        if (n < 0) throw Damaged("negative comment length");
        line(out, "    switches 0x%04X comment %s", unsigned(switches), quote(c.text(size_t(n), "comment")).c_str());
    } else if (tag == "Unit" && c.end - c.at >= 6) {
        const uint32_t unit = c.u(1, "Unit"), m = c.u(1, "Unit");
        c.i32("Unit");
        line(out, "    unit %u extension %u", unit, m);
    } else if (tag == "Frmt" && c.end - c.at >= 11) {
        const int32_t w = c.i32("Frmt"), h = c.i32("Frmt");
        const uint32_t paper = c.u(1, "Frmt"), orientation = c.u(1, "Frmt"), m = c.u(1, "Frmt");
        line(out, "    width %d height %d paper %u orientation %u extension %u", w, h, paper, orientation, m);
    } else if (tag == "Flgs" && c.end - c.at == 2) {
        line(out, "    flags 0x%04X", unsigned(c.u(2, "Flgs")));
    } else if (tag == "Grid" && c.end - c.at == 18) {
        const double x = c.f64("Grid"), y = c.f64("Grid");
        line(out, "    step %g x %g bits 0x%X", x, y, unsigned(c.u(2, "Grid")));
    } else if (tag == "View" && c.end - c.at == 16) {
        const double zoom = c.f64("View");
        const int32_t x = c.i32("View"), y = c.i32("View");
        line(out, "    zoom %g scroll %d %d", zoom, x, y);
    } else if (tag == "Font") {
        const int32_t count = c.i16("Font");
        if (count < 0) throw Damaged("negative font count");
        for (int32_t i = 0; i < count; ++i) {
            const size_t n = c.u(1, "font name");
            const std::string name = c.text(n, "font name");
            // From version 0x60002 a code page follows each name. Reading it for older versions
            // would shift every later font; -1 marks its absence.
            const int32_t codePage = version >= 0x60002 ? c.i16("code page") : -1;
            line(out, "    font %d %s code page %d", i, quote(name).c_str(), codePage);
        }
    }
}

void dumpSubRecords(Cursor& c, uint32_t version, std::string& out) {
    const int32_t count = c.i16("sub-record count");
    if (count < 0) throw Damaged("negative sub-record count");
    for (int32_t i = 0; i < count; ++i) {
        const std::string tag = c.text(4, "sub-record tag");
        const int32_t length = c.i32("sub-record length");
        if (length < 0) throw Damaged("negative sub-record length");
        // Must precede the inner cursor, whose end is trusted by its own checks.
        c.need(size_t(length), "sub-record");
        line(out, "  %s length %d", quote(tag).c_str(), length);
        Cursor inner{c.bytes, c.at, c.at + size_t(length)};
        dumpSubRecord(inner, tag, version, out);
        // Advances by the stated length, not by what was decoded, so unknown tags and trailing
        // bytes are skipped.
        c.at += size_t(length);
    }
}

// Lists count elements one after another, numbered from 1. A count larger than the data ends in
// Damaged at the first header that does not fit.
void dumpElements(Cursor& c, int32_t count, uint32_t version, const char* indent, std::string& out) {
    for (int32_t i = 1; i <= count; ++i) {
        const uint32_t type = c.u(1, "element header");
        uint32_t flags = 0;
        int32_t nameLength = 0;
        // The header is 7 bytes before version 0x41001 and 10 from then on, with flags and name
        // length added after the type.
        if (version >= 0x41001) {
            flags = c.u(1, "element header");
            nameLength = c.i16("element header");
        }
        const int32_t group = c.i16("element header"), length = c.i32("element header");
        if (length < 0) throw Damaged("negative data length");
        const std::string data = c.text(size_t(length), "element data");
        std::string name;
        // The name is the tail of the element data and is counted in its length: with 10 data
        // bytes and name length 3 it is bytes 7 to 9. A length that does not fit leaves the name
        // empty, though the number is still printed.
        if (nameLength > 0 && size_t(nameLength) <= data.size()) name = data.substr(data.size() - size_t(nameLength));
        line(out, "%selement %d: type %u %s flags 0x%02X name %d %s group %d data %d", indent, i, type,
             typeName(int(type)), flags, nameLength, quote(name).c_str(), group, length);
    }
}

// Returns the version for the following chunks: the one just read for tag 7, otherwise the one
// passed in. Bytes left undecoded are harmless, because the caller moves on by chunk length.
uint32_t dumpChunk(Cursor& c, int tag, uint32_t version, std::string& out) {
    switch (tag) {
        case 1: {
            // Only the size of the image data is reported; the reads without a result step over
            // fields that are not printed.
            const int32_t dataBytes = c.i32("preview");
            const uint32_t imageVersion = c.u(2, "preview");
            c.i16("preview");
            const uint32_t bits = c.u(2, "preview");
            c.i16("preview");
            c.i32("preview");
            const int32_t w = c.i32("preview"), h = c.i32("preview");
            line(out, "  image version %u, %d x %d, %u bits, %d data bytes", imageVersion, w, h, bits, dataBytes);
            break;
        }
        case 7:
            version = c.u(4, "version");
            line(out, "  version 0x%X", version);
            break;
        case 8:
        case 9:
        case 10: dumpSubRecords(c, version, out); break;
        case 11: {
            const int32_t count = c.i32("element count");
            if (count < 0) throw Damaged("negative element count");
            line(out, "  count %d", count);
            dumpElements(c, count, version, "  ", out);
            break;
        }
        case 12: {
            const int32_t count = c.i32("symbol"), owner = c.i32("symbol");
            const int32_t x = c.coord("symbol"), y = c.coord("symbol"), w = c.coord("symbol"), h = c.coord("symbol");
            if (count < 0) throw Damaged("negative symbol count");
            line(out, "  count %d owner %d bounds %d %d %d %d", count, owner, x, y, w, h);
            dumpElements(c, count, version, "  ", out);
            break;
        }
        case 13: {
            const int32_t marker = c.i16("colour model"), model = c.i16("colour model");
            line(out, "  format marker %d colour model %d", marker, model);
            break;
        }
        case 3: {
            const int32_t n = c.i32("comment");
            if (n < 0) throw Damaged("negative comment length");
            line(out, "  comment %s", quote(c.text(size_t(n), "comment")).c_str());
            break;
        }
        default: break;
    }
    return version;
}

} // namespace

// Returns 0 when the whole file was walked and 1 on damage, with the reason as the last line of
// out.
int dumpGraphFile(const std::string& bytes, std::string& out) {
    try {
        Cursor file{bytes, 0, bytes.size()};
        const uint32_t magic = file.be(4, "magic");
        line(out, "magic 0x%08X", magic);
        if (magic != 0x21157007u) throw Damaged("not a graph file");
        // Until a version chunk appears, 0 selects the oldest layouts.
        uint32_t version = 0;
        while (file.at < file.end) {
            const size_t at = file.at;
            const int tag = int16_t(file.be(2, "chunk header"));
            const int32_t length = int32_t(file.be(4, "chunk header"));
            if (length < 0) throw Damaged("negative chunk length");
            file.need(size_t(length), "chunk");
            line(out, "chunk %d %s at %zu length %d", tag, chunkName(tag), at, length);
            Cursor chunk{bytes, file.at, file.at + size_t(length)};
            version = dumpChunk(chunk, tag, version, out);
            // The length excludes the 6 header bytes: a chunk at 4 with length 4 has its data at
            // 10, and the next starts at 14.
            file.at += size_t(length);
        }
        return 0;
    } catch (const Damaged& e) {
        line(out, "damaged: %s", e.what());
        return 1;
    }
}

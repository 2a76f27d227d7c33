// The payload layouts of the pipe's commands.
#include "automation/pipelayouts.h"

#include <array>
#include <cstring>

#include "platform/os/byteorder.h"

namespace {

// Indexed by command number, so the order of the entries is the protocol: entry 9, "iihht", is
// command 9, and entry 0 only fills the place of command 0. An entry left out shifts all later
// commands and leaves a null pointer at the end, which still compiles.
constexpr std::array<const char*, pipecmd::last + 1> kLayouts{
    "",    "h",     "hht",     "iiit",   "ittt",  "ihht",    "i",      "ht",      "it", "iihht",  "iiddddt",
    "ihh", "i",     "i",       "i",      "it",    "iii",     "ih",     "iiiii",   "ih", "ih",     "ii",
    "iii", "i",     "iddddht", "ihht",   "idddd", "idddd",   "iddddd", "ihhdddd", "iP", "dihhhh", "iihhh",
    "iht", "ihhtt", "ihtt",    "iddhht", "ihhtt", "iddhhht", "ihhhtt", "ihht",    "it", "iht",    "it",
    "t",   "ih",    "",        "hhht",   "i",     "ihhhht",  "i",      "iiiit",
};

// A count of doubles beyond what the payload holds is short at once.
std::vector<double> readReals(PipePayload& p) {
    const auto m = static_cast<uint32_t>(readPayloadI32(p));
    std::vector<double> reals;
    // Dividing the bytes left by 8 avoids an overflowing product and bounds the reserve below.
    // With 20 bytes left, 2 doubles fit and a count of 3 is refused; a negative count turns into a
    // huge unsigned one and is refused too.
    if (p.shortRead || m > (p.bytes.size() - p.pos) / 8) {
        p.shortRead = true;
        return reals;
    }
    reals.reserve(m);
    for (uint32_t i = 0; i < m; ++i) reals.push_back(readPayloadF64(p));
    return reals;
}

// The data must not lie inside out, since the resize may move its buffer.
void putPipeLayoutsBytes(std::vector<uint8_t>& out, const void* data, size_t n) {
    if (n == 0) return;
    const size_t at = out.size();
    out.resize(at + n);
    std::memcpy(out.data() + at, data, n);
}
void put16(std::vector<uint8_t>& out, uint16_t v) {
    uint8_t b[2];
    os::storeLe16(b, v);
    putPipeLayoutsBytes(out, b, 2);
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t b[4];
    os::storeLe32(b, v);
    putPipeLayoutsBytes(out, b, 4);
}
void put64(std::vector<uint8_t>& out, double v) {
    uint64_t bits;
    // The bit pattern is copied, not converted, and goes out low half first: 1.0 becomes six zero
    // bytes, then F0 3F.
    std::memcpy(&bits, &v, sizeof bits);
    put32(out, static_cast<uint32_t>(bits));
    put32(out, static_cast<uint32_t>(bits >> 32));
}

} // namespace

const char* pipeCommandLayout(int16_t command) {
    if (command < 1 || command > pipecmd::last) return nullptr;
    return kLayouts[static_cast<size_t>(command)];
}

std::vector<PipeField> readPipeFields(PipePayload& p, int32_t* sessionId, const char* layout) {
    std::vector<PipeField> fields;
    *sessionId = readPayloadI32(p);
    // The layout must not be null. Reading stops at the first field that does not fit, and that
    // field is not kept, so the result holds complete fields only.
    for (const char* k = layout; *k && !p.shortRead; ++k) {
        PipeField f;
        f.kind = *k;
        switch (*k) {
            case 'h': f.integer = readPayloadU16(p); break;
            case 'i': f.integer = readPayloadI32(p); break;
            case 'd': f.real = readPayloadF64(p); break;
            case 't': f.text = readPayloadText(p); break;
            case 'P': f.reals = readReals(p); break;
            default: p.shortRead = true; break;
        }
        if (!p.shortRead) fields.push_back(std::move(f));
    }
    return fields;
}

std::vector<uint8_t> writePipeFields(int32_t sessionId, const std::vector<PipeField>& fields) {
    std::vector<uint8_t> out;
    put32(out, static_cast<uint32_t>(sessionId));
    for (const PipeField& f : fields) {
        switch (f.kind) {
            case 'h': put16(out, static_cast<uint16_t>(f.integer)); break;
            case 'i': put32(out, static_cast<uint32_t>(f.integer)); break;
            case 'd': put64(out, f.real); break;
            case 't':
                putPipeLayoutsBytes(out, f.text.data(), f.text.size());
                // The NUL is written for an empty text too, as the reader needs it to find the
                // next field.
                out.push_back(0);
                break;
            case 'P':
                put32(out, static_cast<uint32_t>(f.reals.size()));
                for (double r : f.reals) put64(out, r);
                break;
            default: break;
        }
    }
    return out;
}

// The pipe's header and payload fields.
#include "automation/pipeprotocol.h"

#include <cstring>

#include "platform/os/byteorder.h"

// Translates between the pipe's little-endian bytes and C++ values: request headers both ways,
// payload fields in, reply fields out. The payload readers share one cursor in PipePayload, so
// they must be called in the order the fields were written. The first read that fails sets
// shortRead, and every later one then gives 0 or an empty text, so a caller may read all its
// fields and test the flag once.
PipeRequestHeader decodePipeHeader(const uint8_t bytes[kPipeHeaderSize]) {
    PipeRequestHeader h;
    h.command = static_cast<int16_t>(os::loadLe16(bytes));
    h.length = os::loadLe32(bytes + 2);
    return h;
}

void encodePipeHeader(const PipeRequestHeader& header, uint8_t out[kPipeHeaderSize]) {
    os::storeLe16(out, static_cast<uint16_t>(header.command));
    os::storeLe32(out + 2, header.length);
}

namespace {

const uint8_t* takePipeProtocolBytes(PipePayload& p, size_t count) {
    // Subtracting cannot wrap while pos stays within the size: with 6 bytes and pos 4, a count of
    // 4 fails because only 2 are left.
    if (p.shortRead || p.bytes.size() - p.pos < count) {
        p.shortRead = true;
        return nullptr;
    }
    const uint8_t* at = p.bytes.data() + p.pos;
    p.pos += count;
    return at;
}

} // namespace

uint16_t readPayloadU16(PipePayload& p) {
    const uint8_t* at = takePipeProtocolBytes(p, 2);
    return at ? os::loadLe16(at) : 0;
}

int32_t readPayloadI32(PipePayload& p) {
    const uint8_t* at = takePipeProtocolBytes(p, 4);
    return at ? static_cast<int32_t>(os::loadLe32(at)) : 0;
}

double readPayloadF64(PipePayload& p) {
    const uint8_t* at = takePipeProtocolBytes(p, 8);
    if (!at) return 0;
    // The upper half is widened before the shift, since shifting a 32-bit value by 32 is
    // undefined.
    uint64_t bits = static_cast<uint64_t>(os::loadLe32(at)) | static_cast<uint64_t>(os::loadLe32(at + 4)) << 32;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::string readPayloadText(PipePayload& p) {
    // Even an empty text takes one byte, its NUL, so a used-up payload is a short read.
    if (p.shortRead || p.pos >= p.bytes.size()) {
        p.shortRead = true;
        return {};
    }
    const uint8_t* start = p.bytes.data() + p.pos;
    const void* nul = std::memchr(start, 0, p.bytes.size() - p.pos);
    if (!nul) {
        p.shortRead = true;
        return {};
    }
    const size_t n = static_cast<size_t>(static_cast<const uint8_t*>(nul) - start);
    // For "ab" and its NUL, n is 2 and the cursor moves 3.
    p.pos += n + 1;
    return std::string(reinterpret_cast<const char*>(start), n);
}

void appendReplyI32(PipeReply& reply, int32_t value) {
    uint8_t bytes[4];
    os::storeLe32(bytes, static_cast<uint32_t>(value));
    reply.insert(reply.end(), bytes, bytes + 4);
}

void appendReplyBytes(PipeReply& reply, const void* data, size_t count) {
    const auto* b = static_cast<const uint8_t*>(data);
    // The data must not lie inside the reply itself, as the insert may move its storage.
    reply.insert(reply.end(), b, b + count);
}

std::string expandLineBreaks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // "a//nb" gives "a/", a line feed and "b"; a slash that ends the text is kept.
        if (text[i] == '/' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Bounded, buffered reading of one record's payload.
#include "table/recordpayload.h"

#include <algorithm>
#include <cstring>

#include "platform/os/byteorder.h"

namespace {
// Hands out a record's bytes from a buffer that is filled in blocks of at most 65536 bytes.
// beginRecordPayload must come first, as it sets the bound; refill is the one place that reads the
// stream, and takeBytes and takeCString call it whenever the buffer runs dry. The stream therefore
// runs ahead of what has been handed out, so its own position does not tell how far the caller has
// got.
constexpr int64_t kBlock = 65536;

// Makes at least one byte available; false at the end of the payload or when
// the file ends before it.
bool refill(RecordPayload* p) {
    if (p->position < p->buffer.size()) return true;
    if (p->unread <= 0) return false;
    // The last block is shorter: a payload of 70000 bytes comes as 65536 and then 4464.
    const auto count = static_cast<int32_t>(std::min(p->unread, kBlock));
    p->buffer.resize(static_cast<size_t>(count));
    p->position = 0;
    if (!readBytes(p->stream, p->buffer.data(), count)) {
        p->buffer.clear();
        // Dropping the rest makes later calls fail as well and payloadLeft answer 0.
        p->unread = 0;
        return false;
    }
    p->unread -= count;
    return true;
}
} // namespace

void beginRecordPayload(RecordPayload* p, StreamFile* stream, int32_t length) {
    p->stream = stream;
    // A negative length counts as an empty payload.
    p->unread = length > 0 ? length : 0;
    p->buffer.clear();
    p->position = 0;
}

int64_t payloadLeft(const RecordPayload* p) { return p->unread + static_cast<int64_t>(p->buffer.size() - p->position); }

// Copies piecewise, so a value may straddle two blocks. A count of 0 succeeds even at the end of
// the payload; on failure, part of out may already be written.
bool takeBytes(RecordPayload* p, void* out, int64_t count) {
    auto* to = static_cast<char*>(out);
    while (count > 0) {
        if (!refill(p)) return false;
        const auto n = std::min<int64_t>(count, static_cast<int64_t>(p->buffer.size() - p->position));
        std::memcpy(to, p->buffer.data() + p->position, static_cast<size_t>(n));
        p->position += static_cast<size_t>(n);
        to += n;
        count -= n;
    }
    return true;
}

bool takeLe16(RecordPayload* p, int16_t* value) {
    uint8_t b[2];
    if (!takeBytes(p, b, 2)) return false;
    *value = static_cast<int16_t>(os::loadLe16(b));
    return true;
}

bool takeLe32(RecordPayload* p, int32_t* value) {
    uint8_t b[4];
    if (!takeBytes(p, b, 4)) return false;
    *value = static_cast<int32_t>(os::loadLe32(b));
    return true;
}

bool takeBe16(RecordPayload* p, int16_t* value) {
    uint8_t b[2];
    if (!takeBytes(p, b, 2)) return false;
    *value = static_cast<int16_t>(os::loadBe16(b));
    return true;
}

bool takeCString(RecordPayload* p, std::string* out, size_t keep) {
    out->clear();
    for (;;) {
        if (!refill(p)) return false;
        const char* from = p->buffer.data() + p->position;
        const size_t available = p->buffer.size() - p->position;
        const void* nul = std::memchr(from, 0, available);
        const size_t n = nul ? static_cast<size_t>(static_cast<const char*>(nul) - from) : available;
        // The string is read on past the limit, so the next field starts at the right place:
        // "ABCDE" with keep 3 gives "ABC" and still uses up six bytes.
        if (out->size() < keep) out->append(from, std::min(n, keep - out->size()));
        p->position += nul ? n + 1 : n;
        if (nul) return true;
    }
}

// The pipe client's requests and replies.
#include "rpcclient/pipeclient.h"

#include <cstring>
#include <new>

#include "platform/os/byteorder.h"
#include "platform/os/pipe.h"
#include "rpcclient/qavorpc.h"

namespace {

// Builds requests in memory, hands each to the pipe in one call and reads the replies. A request
// is a 6-byte header, holding a 16-bit command and a 32-bit payload length, followed by its fields
// in little-endian order. callPipe reads only the first 32 bits of a reply; whatever else a
// command answers must be read by the caller before the next request, or later replies fall out of
// step.
constexpr const char* kPipeName = "DOZODIZA";
constexpr size_t kHeaderSize = 6;

} // namespace

ClientRequest beginClientRequest(int16_t command) {
    ClientRequest r;
    r.bytes.resize(kHeaderSize);
    os::storeLe16(r.bytes.data(), static_cast<uint16_t>(command));
    return r;
}

void addRequestU16(ClientRequest& r, uint16_t value) {
    uint8_t b[2];
    os::storeLe16(b, value);
    r.bytes.insert(r.bytes.end(), b, b + 2);
}

void addRequestI32(ClientRequest& r, int32_t value) {
    uint8_t b[4];
    os::storeLe32(b, static_cast<uint32_t>(value));
    r.bytes.insert(r.bytes.end(), b, b + 4);
}

// The bit pattern goes low half first, giving one little-endian 64-bit value: 1.0 is sent as 0,
// then 0x3FF00000.
void addRequestF64(ClientRequest& r, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    addRequestI32(r, static_cast<int32_t>(bits & 0xFFFFFFFFu));
    addRequestI32(r, static_cast<int32_t>(bits >> 32));
}

void addRequestText(ClientRequest& r, const char* text) {
    if (!text) text = "";
    r.bytes.insert(r.bytes.end(), text, text + std::strlen(text) + 1);
}

uint16_t requestTextSize(const char* text) { return static_cast<uint16_t>((text ? std::strlen(text) : 0) + 1); }

bool sendClientRequest(PipeClientSession* s, ClientRequest& r) {
    // The length leaves out the header: a request with session id and window is 14 bytes long and
    // stores 8.
    os::storeLe32(r.bytes.data() + 2, static_cast<uint32_t>(r.bytes.size() - kHeaderSize));
    return os::writePipeAll(s->pipe, r.bytes.data(), static_cast<uint32_t>(r.bytes.size()));
}

bool PipeWriteLong(PipeClientSession* s, int32_t value) {
    uint8_t b[4];
    os::storeLe32(b, static_cast<uint32_t>(value));
    return os::writePipeAll(s->pipe, b, 4);
}

bool PipeReadBytes(PipeClientSession* s, void* buffer, uint32_t count) {
    auto* at = static_cast<uint8_t*>(buffer);
    uint32_t total = 0;
    while (total < count) {
        // A read may return fewer bytes than asked for, so the loop requests the remainder until
        // count is reached.
        const int64_t n = os::readPipeSome(s->pipe, at + total, count - total);
        if (n <= 0) return false;
        total += static_cast<uint32_t>(n);
    }
    return true;
}

bool PipeReadLong(PipeClientSession* s, int32_t* value) {
    uint8_t b[4];
    if (!PipeReadBytes(s, b, 4)) return false;
    *value = static_cast<int32_t>(os::loadLe32(b));
    return true;
}

bool skipReplyBytes(PipeClientSession* s, uint32_t count) {
    uint8_t scratch[1024];
    while (count > 0) {
        const uint32_t piece = count < sizeof scratch ? count : static_cast<uint32_t>(sizeof scratch);
        if (!PipeReadBytes(s, scratch, piece)) return false;
        count -= piece;
    }
    return true;
}

PipeClientSession* openClientSession() {
    auto* s = new (std::nothrow) PipeClientSession{0, 0};
    if (!s) return nullptr;
    if (!os::openPipeClient(kPipeName, &s->pipe)) {
        delete s;
        return nullptr;
    }
    ClientRequest r = beginClientRequest(0);
    int32_t id = 0;
    // An id of zero or below counts as a refusal.
    if (!sendClientRequest(s, r) || !PipeReadLong(s, &id) || id <= 0) {
        os::closePipeHandle(s->pipe);
        delete s;
        return nullptr;
    }
    s->sessionId = id;
    return s;
}

void closeClientSession(PipeClientSession* s, uint16_t flag) {
    if (!s) return;
    ClientRequest r = beginClientRequest(1);
    addRequestI32(r, s->sessionId);
    addRequestU16(r, flag);
    // The outcome is ignored and no reply is awaited; the pipe is closed and the block freed
    // either way, so s must not be used afterwards.
    sendClientRequest(s, r);
    os::closePipeHandle(s->pipe);
    delete s;
}

int32_t callPipe(PipeClientSession* s, ClientRequest& r) {
    int32_t reply = 0;
    if (!s || !sendClientRequest(s, r) || !PipeReadLong(s, &reply)) return QRPC_PIPE_FAILED;
    return reply;
}

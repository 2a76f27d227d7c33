// Pipe operations over the platform's local pipes.
#include "framework/files/pipes.h"

#include "platform/os/byteorder.h"
#include "platform/os/pipe.h"

// Carries blocks and integers over local pipes, turning the platform layer's results into 1 or 0.
// A server creates an instance, waits for a client with connectPipe, exchanges data, drops the
// client and finally closes the handle. The integer readers and skipPipeBytes all go through
// readPipe, so the limits kept for the handle apply to them too.
int16_t initPipes(int32_t) { return 1; }

int16_t createPipe(int32_t* handle, const char* name, int32_t timeoutMs) {
    if (!os::createPipeServer(name, handle)) return 0;
    os::setPipeLimits(*handle, timeoutMs, os::kDefaultPipeMessageLimit);
    return 1;
}

int16_t setPipeLimits(int32_t* handle, int32_t waitMs, uint32_t maxMessage) {
    return os::setPipeLimits(*handle, waitMs, maxMessage) ? 1 : 0;
}

int16_t setPipeDeadline(int32_t* handle, int32_t ms) { return os::setPipeDeadline(*handle, ms) ? 1 : 0; }

int16_t connectPipe(int32_t* handle, int16_t wait) {
    bool ok = wait ? os::acceptPipeClient(*handle) : os::disconnectPipeClient(*handle);
    return ok ? 1 : 0;
}

int16_t writePipe(int32_t* handle, const void* data, int32_t count) {
    // A negative count would turn into a huge unsigned one in the cast below: -1 into 4294967295.
    if (count < 0) return 0;
    return os::writePipeAll(*handle, data, static_cast<uint32_t>(count)) ? 1 : 0;
}

int16_t writePipeInt32(int32_t* handle, int32_t value) {
    uint8_t bytes[4];
    os::storeLe32(bytes, static_cast<uint32_t>(value));
    return writePipe(handle, bytes, 4);
}

int16_t readPipe(int32_t* handle, void* buffer, uint32_t count) {
    if (count > os::getPipeMessageLimit(*handle)) return 0;
    auto* bytes = static_cast<unsigned char*>(buffer);
    uint32_t total = 0;
    // One read may bring only part of the block: if 4 of 10 bytes arrive, the next asks for 6
    // behind them. A count of 0 succeeds without reading.
    while (total < count) {
        int64_t n = os::readPipeSome(*handle, bytes + total, count - total);
        if (n <= 0) return 0;
        total += static_cast<uint32_t>(n);
    }
    return 1;
}

int16_t readPipeInt16(int32_t* handle, int16_t* value) {
    uint8_t bytes[2];
    if (!readPipe(handle, bytes, 2)) return 0;
    *value = static_cast<int16_t>(os::loadLe16(bytes));
    return 1;
}

int16_t readPipeInt32(int32_t* handle, int32_t* value) {
    uint8_t bytes[4];
    if (!readPipe(handle, bytes, 4)) return 0;
    *value = static_cast<int32_t>(os::loadLe32(bytes));
    return 1;
}

int16_t skipPipeBytes(int32_t* handle, int32_t count) {
    // The whole count is checked here because the pieces below are at most 1024 bytes and could
    // each pass readPipe's own check.
    if (count < 0 || static_cast<uint32_t>(count) > os::getPipeMessageLimit(*handle)) return 0;
    unsigned char scratch[1024];
    while (count > 0) {
        uint32_t piece = count < static_cast<int32_t>(sizeof scratch) ? static_cast<uint32_t>(count) : sizeof scratch;
        if (!readPipe(handle, scratch, piece)) return 0;
        count -= static_cast<int32_t>(piece);
    }
    return 1;
}

// Here 0 means success, unlike the 1 of the other operations.
int32_t closePipe(int32_t* handle) { return os::closePipeHandle(*handle); }

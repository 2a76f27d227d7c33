// The buffered output file of the vector drivers.
#include "graphics/drivers/vectorfile.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/os/byteorder.h"

// The stream pointer is aimed at a member of the same struct, so the struct must not be copied or
// moved while the file is in use. closeVectorFile compares this address to tell its own stream
// from a caller's.
int16_t createVectorFile(VectorFile* file, const char* path) {
    file->stream = &file->own;
    file->error = 0;
    file->pending = 0;
    return createStream(&file->own, path);
}

void attachVectorFile(VectorFile* file, StreamFile* stream) {
    file->stream = stream;
    // A null stream starts with the error set, so each put returns before it could touch the
    // stream.
    file->error = stream ? 0 : 1;
    file->pending = 0;
}

int16_t flushVectorFile(VectorFile* file) {
    if (file->error) return 0;
    if (file->pending > 0 && !writeBytes(file->stream, file->buffer, file->pending)) file->error = 1;
    // The buffer counts as empty even after a failed write: its bytes are dropped and the error
    // flag records the loss.
    file->pending = 0;
    return file->error ? 0 : 1;
}

int16_t closeVectorFile(VectorFile* file) {
    flushVectorFile(file);
    // Reached even when the flush failed, so an own stream is closed after an error too.
    if (file->stream == &file->own && file->own.open && !closeStream(&file->own)) file->error = 1;
    return file->error ? 0 : 1;
}

int32_t tellVectorFile(VectorFile* file) {
    // Buffered bytes are not yet part of the stream's position, so they must go out first.
    if (!flushVectorFile(file)) return -1;
    return tellStream(file->stream);
}

void patchVectorFile(VectorFile* file, int32_t offset, const void* data, int32_t count) {
    if (!flushVectorFile(file)) return;
    // Without the final seek to the end, the next flush would overwrite what follows the patch.
    if (!seekStream(file->stream, 0, offset) || !writeBytes(file->stream, data, count) ||
        !seekStream(file->stream, 2, 0))
        file->error = 1;
}

void putBytes(VectorFile* file, const void* data, int32_t count) {
    if (file->error || count <= 0) return;
    // With 16000 bytes pending, 500 more exceed 16384: the buffer is flushed and the 500 start it
    // afresh. A block larger than the whole buffer is written directly, after the flush that keeps
    // the bytes in order.
    if (file->pending + count > kVectorBufferSize) {
        if (!flushVectorFile(file)) return;
        if (count > kVectorBufferSize) {
            if (!writeBytes(file->stream, data, count)) file->error = 1;
            return;
        }
    }
    std::memcpy(file->buffer + file->pending, data, static_cast<size_t>(count));
    file->pending += count;
}

void putText(VectorFile* file, const char* text) { putBytes(file, text, static_cast<int32_t>(std::strlen(text))); }

void putLine(VectorFile* file, const char* text) {
    putText(file, text);
    putBytes(file, "\r\n", 2);
}

void putFormat(VectorFile* file, const char* format, ...) {
    if (file->error) return;
    char small[512];
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args, so the second pass for a long text needs its own copy.
    va_copy(again, args);
    const int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n < 0) {
        va_end(again);
        return;
    }
    if (static_cast<size_t>(n) < sizeof small) {
        putBytes(file, small, n);
    } else {
        char* big = new (std::nothrow) char[static_cast<size_t>(n) + 1];
        if (big) {
            std::vsnprintf(big, static_cast<size_t>(n) + 1, format, again);
            putBytes(file, big, n);
            delete[] big;
        } else {
            file->error = 1;
        }
    }
    va_end(again);
}

void putInt16(VectorFile* file, int32_t value) {
    uint8_t b[2];
    os::storeLe16(b, static_cast<uint16_t>(value));
    putBytes(file, b, 2);
}

void putInt32(VectorFile* file, int32_t value) {
    uint8_t b[4];
    os::storeLe32(b, static_cast<uint32_t>(value));
    putBytes(file, b, 4);
}

namespace {

// Writes the digits of v (v >= 0) ending at `end`; returns the first.
char* digitsBefore(char* end, uint64_t v) {
    do {
        *--end = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    return end;
}

} // namespace

void putInteger(VectorFile* file, int64_t value) {
    char text[24];
    char* end = text + sizeof text;
    // Negating as unsigned stays defined for the lowest int64_t, whose magnitude does not fit the
    // signed type.
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    char* p = digitsBefore(end, magnitude);
    if (value < 0) *--p = '-';
    putBytes(file, p, static_cast<int32_t>(end - p));
}

void putTenths(VectorFile* file, int32_t value) {
    // value / 10.0 has one exact decimal; printf would print just that.
    char text[24];
    char* end = text + sizeof text;
    const uint64_t magnitude =
        value < 0 ? 0 - static_cast<uint64_t>(static_cast<int64_t>(value)) : static_cast<uint64_t>(value);
    // Filled from the right: -125 gives 5, the point, 12 and the sign, so -12.5. A value of 7
    // gives 0.7, because digitsBefore writes a digit even for zero.
    char* p = end;
    *--p = static_cast<char>('0' + magnitude % 10);
    *--p = '.';
    p = digitsBefore(p, magnitude / 10);
    if (value < 0) *--p = '-';
    putBytes(file, p, static_cast<int32_t>(end - p));
}

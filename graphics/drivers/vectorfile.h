// The output file of the vector drivers: a stream with a write buffer, a
// sticky error flag and the number formats the drivers write.
#pragma once
#include <cstdint>

#include "framework/files/streamfile.h"

inline constexpr int32_t kVectorBufferSize = 16384;

// Lives inside a driver's state (zero-filled memory is a closed file). Owns
// `own` from a successful createVectorFile until closeVectorFile; a file
// on a stream of the caller (attachVectorFile) leaves it to the caller.
// Once `error` is set every later write is skipped.
struct VectorFile {
    StreamFile own;
    StreamFile* stream; // &own, or the caller's stream
    int16_t error;
    int32_t pending; // bytes waiting in `buffer`
    char buffer[kVectorBufferSize];
};

// Creates (truncates) the file; 1/0.
int16_t createVectorFile(VectorFile* file, const char* path);
// Writes through the caller's open stream, which stays the caller's.
void attachVectorFile(VectorFile* file, StreamFile* stream);
// Writes what is buffered; 0 once an error is set.
int16_t flushVectorFile(VectorFile* file);
// Flushes and, for a created file, closes it; 1 when no write ever failed.
int16_t closeVectorFile(VectorFile* file);
// Flushes, then the stream's byte position (-1 after an error).
int32_t tellVectorFile(VectorFile* file);
// Flushes, writes `count` bytes at `offset` and returns to the end.
void patchVectorFile(VectorFile* file, int32_t offset, const void* data, int32_t count);

void putBytes(VectorFile* file, const void* data, int32_t count);
void putText(VectorFile* file, const char* text);
// The text and CR LF.
void putLine(VectorFile* file, const char* text);
void putFormat(VectorFile* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
void putInt16(VectorFile* file, int32_t value); // little-endian, the low 16 bits
void putInt32(VectorFile* file, int32_t value); // little-endian
// The decimal of an integer ("%d").
void putInteger(VectorFile* file, int64_t value);
// "%.1f" of value / 10.0, exactly as printf writes it, without printf.
void putTenths(VectorFile* file, int32_t value);

// Stream files: the program's one layer of file access, a buffered C stream
// with a status of the last operation and typed readers and writers for both
// byte orders (big-endian headers, native little-endian payloads).
#pragma once
#include <cstdint>
#include <cstdio>

struct Rect16;
namespace os {
struct WorkFileNotes;
}

// Status of the last operation on a StreamFile.
using StreamStatus = int32_t;
constexpr StreamStatus kStreamOk = 0;
constexpr StreamStatus kStreamWriteFailed = 3; // also: read-only target, failed close
constexpr StreamStatus kStreamReadFailed = 4;  // also: end of file
constexpr StreamStatus kStreamOpenFailed = 5;
constexpr StreamStatus kStreamSeekFailed = 8;

// Longest path the file layer takes, terminator included.
constexpr int kMaxPath = 1024;

// An open file. Lives in caller storage and owns its handle from a successful
// open until closeStream; never allocates. Set it up only through
// openStream, createStream or createTempStream.
struct StreamFile {
    StreamStatus status;
    std::FILE* handle; // null while closed
    int16_t open;      // 1 while the handle is open
};

// Opens an existing file: 'w'/'W' read and update in place ("rb+"), 'a'/'A'
// append ("a"), anything else read only ("rb"). A read-only file is refused
// for 'w' and 'a' with ids::framework::readOnlyOrDeleteRefused (status 3).
// 1/0.
int16_t openStream(StreamFile* stream, const char* path, char mode);
// Creates or truncates a file for reading and writing ("wb+"). 1/0.
int16_t createStream(StreamFile* stream, const char* path);
// Creates a new work file with an unpredictable name "tm<6 digits>-qavo.$$$"
// (os::isWorkFileName) in `dir`, exclusively and with mode 0600, open for
// reading and writing. The full path goes to `outPath` (kMaxPath bytes, may be
// null). With `notes`, its name is noted before the file is made
// (createNotedTempStream of workfiles.h). 1/0 (status 5).
int16_t createTempStream(StreamFile* stream, const char* dir, char* outPath, const os::WorkFileNotes* notes = nullptr);
// Closes the handle when open; a failed flush gives status 3 and 0.
int16_t closeStream(StreamFile* stream);

// origin 0 start, 1 current, 2 end (SEEK_SET, SEEK_CUR, SEEK_END). 1/0.
int16_t seekStream(StreamFile* stream, int16_t origin, int32_t offset);
// The current byte position; -1 when it cannot be told. Status untouched.
int32_t tellStream(StreamFile* stream);
// The bytes from the current position to the end of the file (the position
// is kept); -1 when the file cannot tell. Readers check the lengths a file
// declares against it before they allocate for them.
int64_t getStreamBytesLeft(StreamFile* stream);

int16_t writeBytes(StreamFile* stream, const void* data, int32_t count);
// Reads the whole block or fails (status 4); a count of 0 fails too.
int16_t readBytes(StreamFile* stream, void* buffer, int32_t count);
// Copies count bytes between the current positions in 4096-byte blocks.
int16_t copyStreamBytes(StreamFile* dest, StreamFile* source, int32_t count);

int16_t writeBe16(StreamFile* stream, int16_t value);
int16_t writeInt16(StreamFile* stream, int16_t value);
int16_t writeBe32(StreamFile* stream, int32_t value);
int16_t writeInt32(StreamFile* stream, int32_t value);
int16_t writeDouble(StreamFile* stream, double value);
// x, y, width, height as big-endian 16-bit values; stops at the first failure.
int16_t writeBeRect(StreamFile* stream, const Rect16* rect);
// The string and its terminator; a null pointer writes one NUL byte.
int16_t writeCString(StreamFile* stream, const char* text);
// The characters without the terminator; the text must not be null.
int16_t writeText(StreamFile* stream, const char* text);

int16_t readBe16(StreamFile* stream, int16_t* value);
int16_t readInt16(StreamFile* stream, int16_t* value);
int16_t readBe32(StreamFile* stream, int32_t* value);
int16_t readInt32(StreamFile* stream, int32_t* value);
// nativeOrder nonzero: the bytes as they stand; zero: the eight bytes reversed.
// The value is written even after a failed read (and is then meaningless).
int16_t readDoubleOrdered(StreamFile* stream, double* value, int16_t nativeOrder);
int16_t readDouble(StreamFile* stream, double* value);
int16_t readBeDouble(StreamFile* stream, double* value);
// x, y, width, height from big-endian 16-bit values; stops at the first failure.
int16_t readBeRect(StreamFile* stream, Rect16* rect);
// Reads up to and including the first NUL into a buffer of `size` bytes.
// 1 when the NUL was read. 0 with status 4 when the file ends first or when
// the string does not fit; the buffer then holds what was read, cut to fit and
// always terminated.
int16_t readCString(StreamFile* stream, char* buffer, int32_t size);
// One line through fgets: at most length - 1 characters, line-end bytes kept,
// terminated. 1 when something was read, 0 at the end or on error. Status
// untouched.
int16_t readLine(StreamFile* stream, char* buffer, int16_t length);

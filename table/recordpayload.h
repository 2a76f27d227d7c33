// Reading the payload of one record of a chunked file without ever passing
// its end: the record's length bounds every read, whatever the file says
// inside it, and the bytes come through a small buffer of their own.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "framework/files/streamfile.h"

// Caller storage, set up by beginRecordPayload for each record. Owns its
// buffer; the stream stays the caller's.
struct RecordPayload {
    StreamFile* stream = nullptr;
    int64_t unread = 0;       // payload bytes not yet taken from the file
    std::vector<char> buffer; // bytes taken from the file, not yet used
    size_t position = 0;
};

// Starts on a record of `length` bytes whose first byte is the stream's
// current position.
void beginRecordPayload(RecordPayload* p, StreamFile* stream, int32_t length);
// Payload bytes still to come.
int64_t payloadLeft(const RecordPayload* p);

// Each answers false when the payload (or the file) ends first; what was
// read is then meaningless.
bool takeBytes(RecordPayload* p, void* out, int64_t count);
bool takeLe16(RecordPayload* p, int16_t* value);
bool takeLe32(RecordPayload* p, int32_t* value);
bool takeBe16(RecordPayload* p, int16_t* value);
// A NUL-terminated string: reads through its NUL and keeps at most `keep`
// characters of it in `out` (the rest is passed over).
bool takeCString(RecordPayload* p, std::string* out, size_t keep);

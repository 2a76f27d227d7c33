// Stream files over the C library's buffered streams.
#include "framework/files/streamfile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/base/alert.h"
#include "framework/files/paths.h"
#include "framework/base/rect.h"
#include "platform/os/byteorder.h"
#include "platform/os/file.h"
#include "platform/os/savefile.h"
#include "resources/stringids.h"

namespace {

// Leaves the handle alone: a stream whose read or write failed is still open and still has to be
// closed.
int16_t fail(StreamFile* stream, StreamStatus status) {
    stream->status = status;
    return 0;
}

int16_t succeed(StreamFile* stream) {
    stream->status = kStreamOk;
    return 1;
}

// Forgets the handle without closing it. The open functions call this first because caller storage
// may hold anything before then, so a stream that is still open must go through closeStream before
// it is reused.
void clearHandle(StreamFile* stream) {
    stream->handle = nullptr;
    stream->open = 0;
}

// A regular file the user may not write to: reported once with a beep.
bool refuseReadOnly(const char* path) {
    os::PathInfo info;
    // A path that cannot be examined counts as writable here: a file about to be created does not
    // exist yet, and for other causes the open that follows fails by itself.
    if (!os::statPath(path, info) || !info.readOnly) return false;
    showMessage(ids::framework::readOnlyOrDeleteRefused, 1, path);
    return true;
}

// fopen() takes a directory for reading; the stream layer does not.
bool isDirectory(const char* path) {
    os::PathInfo info;
    return os::statPath(path, info) && info.isDir;
}

// Strictly less, because kMaxPath counts the terminator: at most 1023 characters pass.
bool pathFits(const char* path) { return path && std::strlen(path) < static_cast<size_t>(kMaxPath); }

// From here the stream owns f, and closeStream is what releases it.
int16_t attach(StreamFile* stream, std::FILE* f) {
    if (!f) return fail(stream, kStreamOpenFailed);
    stream->handle = f;
    stream->open = 1;
    return succeed(stream);
}

} // namespace

int16_t openStream(StreamFile* stream, const char* path, char mode) {
    clearHandle(stream);
    if (!pathFits(path)) return fail(stream, kStreamOpenFailed);
    const char* cmode = "rb";
    bool writing = true;
    // "rb+" does not create a missing file, it fails with status 5. On such an update stream the C
    // library wants a seek between a read and a following write, and between a write and a
    // following read unless that read met the end of the file.
    if (mode == 'w' || mode == 'W')
        cmode = "rb+";
    else if (mode == 'a' || mode == 'A')
        cmode = "a";
    else
        writing = false;
    // Asked before the open so that the user sees the message and the caller gets status 3 instead
    // of the plain open failure 5.
    if (writing && refuseReadOnly(path)) return fail(stream, kStreamWriteFailed);
    if (isDirectory(path)) return fail(stream, kStreamOpenFailed);
    return attach(stream, os::openFile(path, cmode));
}

// "wb+" empties an existing file the moment it is opened, so every refusal has to come before that
// call.
int16_t createStream(StreamFile* stream, const char* path) {
    clearHandle(stream);
    if (!pathFits(path)) return fail(stream, kStreamOpenFailed);
    if (refuseReadOnly(path)) return fail(stream, kStreamWriteFailed);
    if (isDirectory(path)) return fail(stream, kStreamOpenFailed);
    return attach(stream, os::openFile(path, "wb+"));
}

int16_t createTempStream(StreamFile* stream, const char* dir, char* outPath, const os::WorkFileNotes* notes) {
    clearHandle(stream);
    std::string path;
    std::FILE* f = os::createWorkFile(dir ? dir : "", path, notes);
    // The name is made up inside createWorkFile, so its length is known only once the file exists.
    // One that would not fit a kMaxPath buffer is undone completely: closed, deleted, and its note
    // withdrawn.
    if (f && path.size() >= static_cast<size_t>(kMaxPath)) {
        std::fclose(f);
        os::removeFile(path.c_str());
        if (notes && notes->forget) notes->forget(path.c_str());
        f = nullptr;
    }
    if (!f) return fail(stream, kStreamOpenFailed);
    if (outPath) std::memcpy(outPath, path.c_str(), path.size() + 1);
    return attach(stream, f);
}

// Closing a closed stream succeeds, so cleanup paths may call this freely. Success resets the
// status to kStreamOk, so a caller that needs the status of an earlier failed write must look at
// it before closing.
int16_t closeStream(StreamFile* stream) {
    if (!stream->open) {
        clearHandle(stream);
        return succeed(stream);
    }
    // fclose writes out what is still buffered, so a full disk may show only here. The handle is
    // gone even when it fails, which is why it is cleared before rc is judged.
    int rc = std::fclose(stream->handle);
    clearHandle(stream);
    if (rc != 0) return fail(stream, kStreamWriteFailed);
    return succeed(stream);
}

int16_t seekStream(StreamFile* stream, int16_t origin, int32_t offset) {
    if (!stream->open) return fail(stream, kStreamSeekFailed);
    // Any origin other than 1 or 2 counts from the start.
    int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
    if (std::fseek(stream->handle, offset, whence) != 0) return fail(stream, kStreamSeekFailed);
    return succeed(stream);
}

int32_t tellStream(StreamFile* stream) {
    if (!stream->open) return -1;
    long pos = std::ftell(stream->handle);
    // A position beyond INT32_MAX gives -1 and is not cut to a wrong smaller number.
    if (pos < 0 || pos > INT32_MAX) return -1;
    return static_cast<int32_t>(pos);
}

// Seeks to the end and back: at byte 100 of a file of 260 bytes the result is 160. A file whose
// end lies beyond INT32_MAX gives -1.
int64_t getStreamBytesLeft(StreamFile* stream) {
    const int32_t here = tellStream(stream);
    if (here < 0 || std::fseek(stream->handle, 0, SEEK_END) != 0) return -1;
    const int32_t end = tellStream(stream);
    // The seek back stands first in the condition so that the position is restored even when the
    // end could not be told.
    if (std::fseek(stream->handle, here, SEEK_SET) != 0 || end < 0) return -1;
    return int64_t{end} - here;
}

int16_t writeBytes(StreamFile* stream, const void* data, int32_t count) {
    // Nothing to write is a success, even on a closed stream; readBytes treats a count of 0 as a
    // failure.
    if (count == 0) return succeed(stream);
    if (!stream->open || count < 0) return fail(stream, kStreamWriteFailed);
    size_t n = std::fwrite(data, 1, static_cast<size_t>(count), stream->handle);
    if (n != static_cast<size_t>(count)) return fail(stream, kStreamWriteFailed);
    return succeed(stream);
}

int16_t readBytes(StreamFile* stream, void* buffer, int32_t count) {
    if (!stream->open || count <= 0) return fail(stream, kStreamReadFailed);
    // A stream belongs to the one reader that opened it: its reads need no
    // lock of the C library's own, and the readers of old records read many
    // fields of a few bytes each.
    size_t n = fread_unlocked(buffer, 1, static_cast<size_t>(count), stream->handle);
    // After a short read the position has moved and the front of the buffer may be overwritten;
    // neither is restored.
    if (n != static_cast<size_t>(count)) return fail(stream, kStreamReadFailed);
    return succeed(stream);
}

// A count of 10000 goes as 4096, 4096 and 1808 bytes. A failure leaves the blocks already copied
// in dest, and its status is in the stream that failed: source for a read, dest for a write. A
// count of 0 or less copies nothing and returns 1 with both statuses untouched.
int16_t copyStreamBytes(StreamFile* dest, StreamFile* source, int32_t count) {
    char block[4096];
    while (count > 0) {
        int32_t n = std::min<int32_t>(count, sizeof block);
        if (!readBytes(source, block, n)) return 0;
        if (!writeBytes(dest, block, n)) return 0;
        count -= n;
    }
    return 1;
}

// Values are assembled in a local buffer and written with one call each.

int16_t writeBe16(StreamFile* stream, int16_t value) {
    uint8_t b[2];
    // 0x1234 goes out as the bytes 12 34; writeInt16 writes it as 34 12.
    os::storeBe16(b, static_cast<uint16_t>(value));
    return writeBytes(stream, b, 2);
}

int16_t writeInt16(StreamFile* stream, int16_t value) {
    uint8_t b[2];
    os::storeLe16(b, static_cast<uint16_t>(value));
    return writeBytes(stream, b, 2);
}

int16_t writeBe32(StreamFile* stream, int32_t value) {
    uint8_t b[4];
    os::storeBe32(b, static_cast<uint32_t>(value));
    return writeBytes(stream, b, 4);
}

int16_t writeInt32(StreamFile* stream, int32_t value) {
    uint8_t b[4];
    os::storeLe32(b, static_cast<uint32_t>(value));
    return writeBytes(stream, b, 4);
}

int16_t writeDouble(StreamFile* stream, double value) {
    unsigned char b[8];
    // The bytes go out in the machine's own order, which is what readDouble expects.
    std::memcpy(b, &value, 8);
    return writeBytes(stream, b, 8);
}

int16_t writeBeRect(StreamFile* stream, const Rect16* rect) {
    return writeBe16(stream, rect->x) && writeBe16(stream, rect->y) && writeBe16(stream, rect->w) &&
           writeBe16(stream, rect->h);
}

int16_t writeCString(StreamFile* stream, const char* text) {
    // The literal's own terminator is the one byte written.
    if (!text) return writeBytes(stream, "", 1);
    return writeBytes(stream, text, static_cast<int32_t>(std::strlen(text) + 1));
}

int16_t writeText(StreamFile* stream, const char* text) {
    if (!text) return fail(stream, kStreamWriteFailed);
    return writeBytes(stream, text, static_cast<int32_t>(std::strlen(text)));
}

int16_t readBe16(StreamFile* stream, int16_t* value) {
    uint8_t b[2];
    // On a failed read the caller's value keeps what it held; the other integer readers do the
    // same.
    if (!readBytes(stream, b, 2)) return 0;
    *value = static_cast<int16_t>(os::loadBe16(b));
    return 1;
}

int16_t readInt16(StreamFile* stream, int16_t* value) {
    uint8_t b[2];
    if (!readBytes(stream, b, 2)) return 0;
    *value = static_cast<int16_t>(os::loadLe16(b));
    return 1;
}

int16_t readBe32(StreamFile* stream, int32_t* value) {
    uint8_t b[4];
    if (!readBytes(stream, b, 4)) return 0;
    *value = static_cast<int32_t>(os::loadBe32(b));
    return 1;
}

int16_t readInt32(StreamFile* stream, int32_t* value) {
    uint8_t b[4];
    if (!readBytes(stream, b, 4)) return 0;
    *value = static_cast<int32_t>(os::loadLe32(b));
    return 1;
}

int16_t readDoubleOrdered(StreamFile* stream, double* value, int16_t nativeOrder) {
    // Zeroed because a short read fills only the front, while all eight bytes are copied out
    // below.
    unsigned char b[8] = {};
    int16_t ok = readBytes(stream, b, 8);
    if (!nativeOrder) std::reverse(b, b + 8);
    std::memcpy(value, b, 8);
    return ok;
}

int16_t readDouble(StreamFile* stream, double* value) { return readDoubleOrdered(stream, value, 1); }

int16_t readBeDouble(StreamFile* stream, double* value) { return readDoubleOrdered(stream, value, 0); }

int16_t readBeRect(StreamFile* stream, Rect16* rect) {
    return readBe16(stream, &rect->x) && readBe16(stream, &rect->y) && readBe16(stream, &rect->w) &&
           readBe16(stream, &rect->h);
}

int16_t readCString(StreamFile* stream, char* buffer, int32_t size) {
    if (size <= 0) return fail(stream, kStreamReadFailed);
    // Reads one byte at a time so that the position ends just behind the NUL, where the next field
    // begins. With size 4, "abc" and its NUL fit; of "abcdef" four bytes are consumed, the buffer
    // ends as "abc" and the call fails.
    for (int32_t i = 0; i < size; ++i) {
        char c;
        if (!readBytes(stream, &c, 1)) {
            buffer[i] = '\0';
            return 0;
        }
        buffer[i] = c;
        if (c == '\0') return 1;
    }
    // No terminator within the buffer: the string is longer than its place.
    buffer[size - 1] = '\0';
    return fail(stream, kStreamReadFailed);
}

int16_t readLine(StreamFile* stream, char* buffer, int16_t length) {
    // fgets needs room for one character and the terminator. On this return the buffer is not
    // touched, so it may be unterminated. A line longer than length - 1 characters is continued by
    // the next call.
    if (!stream->open || length < 2) return 0;
    if (!std::fgets(buffer, length, stream->handle)) {
        buffer[0] = '\0';
        return 0;
    }
    return 1;
}

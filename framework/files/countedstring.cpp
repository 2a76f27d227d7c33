// Counted strings on stream files.
#include "framework/files/countedstring.h"

#include <cstring>

#include "framework/base/memory.h"
#include "framework/base/alert.h"
#include "framework/files/streamfile.h"
#include "resources/stringids.h"

// Stores an owned string as a length and its bytes, and reads it back into a fresh block. Null and
// empty stay distinct: null is length 0, an empty text is length 1 with just the terminator.
int16_t writeCountedString(StreamFile* stream, char* const* owned) {
    const char* text = *owned;
    if (!text) return writeInt32(stream, 0);
    size_t n = std::strlen(text) + 1;
    if (n > static_cast<size_t>(INT32_MAX)) return 0;
    if (!writeInt32(stream, static_cast<int32_t>(n))) return 0;
    return writeBytes(stream, text, static_cast<int32_t>(n));
}

int16_t readCountedString(StreamFile* stream, char** owned) {
    int32_t n = 0;
    if (!readInt32(stream, &n)) return 0;
    *owned = nullptr;
    if (n == 0) return 1;
    // A damaged length must neither allocate wildly nor read past the file.
    int64_t left = getStreamBytesLeft(stream);
    // With left negative the length is tested for its sign alone.
    if (n < 0 || (left >= 0 && n > left)) {
        stream->status = kStreamReadFailed;
        return 0;
    }
    auto* block = static_cast<char*>(allocMem(n));
    if (!block) {
        alertMessage(ids::framework::outOfMemory);
        return 0;
    }
    if (!readBytes(stream, block, n)) {
        freeMem(block);
        return 0;
    }
    // The last byte in the file may be anything; this keeps the block a terminated string.
    block[n - 1] = '\0';
    *owned = block;
    return 1;
}

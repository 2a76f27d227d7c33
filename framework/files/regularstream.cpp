// Read-only streams on regular files.
#include "framework/files/regularstream.h"

#include <cstring>

#include "platform/os/regularfile.h"

// Opens a regular file for reading, treating a null or overlong path like a failed open. Handle
// and open are cleared first, so a failure leaves the stream marked closed.
int16_t openRegularStream(StreamFile* stream, const char* path) {
    stream->handle = nullptr;
    stream->open = 0;
    std::FILE* f = path && std::strlen(path) < static_cast<size_t>(kMaxPath) ? os::openRegularFile(path) : nullptr;
    if (!f) {
        stream->status = kStreamOpenFailed;
        return 0;
    }
    stream->handle = f;
    stream->open = 1;
    stream->status = kStreamOk;
    return 1;
}

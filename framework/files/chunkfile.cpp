// Chunked files over stream files.
#include "framework/files/chunkfile.h"

#include <cstdint>

// Writes and reads a magic followed by tagged chunks, with one ChunkFile carrying the position
// between calls. A writer calls writeChunkMagic, then beginChunk, its own payload writes and
// endChunk for each chunk; chunks cannot nest, as only one dataStart is kept. A reader also starts
// with writeChunkMagic, which records the magic as 4 bytes of data at 0, and then calls nextChunk
// until it gives 0.
int16_t writeChunkMagic(ChunkFile* file, int32_t magic) {
    if (!file->reading) return writeBe32(file->stream, magic);
    int32_t found;
    if (!readBe32(file->stream, &found)) return 0;
    if (found != magic) return 0;
    file->dataStart = 0;
    file->length = 4;
    return 1;
}

int16_t beginChunk(ChunkFile* file, int16_t tag) {
    if (!writeBe16(file->stream, tag) || !writeBe32(file->stream, -1)) return 0;
    file->dataStart = tellStream(file->stream);
    return file->dataStart >= 0 ? 1 : 0;
}

int16_t endChunk(ChunkFile* file) {
    if (file->dataStart < 0) return 1;
    int32_t end = tellStream(file->stream);
    if (end < file->dataStart) return 0;
    // The length sits right before the data: data from 10 to 30 puts 20 at offset 6, then the
    // stream goes back to 30.
    if (!seekStream(file->stream, 0, file->dataStart - 4)) return 0;
    if (!writeBe32(file->stream, end - file->dataStart)) return 0;
    if (!seekStream(file->stream, 0, end)) return 0;
    file->dataStart = -1;
    return 1;
}

namespace {

// A length that points backwards would bring the reader back onto the same
// header (or before it) for ever; such a file is damaged.
int16_t refuseLength(ChunkFile* file) {
    file->stream->status = kStreamSeekFailed;
    return 0;
}

} // namespace

int16_t nextChunk(ChunkFile* file, int16_t* tag) {
    StreamFile* s = file->stream;
    // Added in 64 bits, since dataStart + length can pass INT32_MAX in a damaged file.
    int64_t end = static_cast<int64_t>(file->dataStart) + file->length;
    if (file->length < 0) return refuseLength(file);
    if (end > INT32_MAX) return refuseLength(file);
    // The caller may have read all, part or none of the payload.
    if (tellStream(s) != end && !seekStream(s, 0, static_cast<int32_t>(end))) return 0;
    for (;;) {
        if (!readBe16(s, tag) || !readBe32(s, &file->length)) return 0;
        file->dataStart = tellStream(s);
        if (file->length < 0 || file->dataStart < 0) return refuseLength(file);
        if (static_cast<int64_t>(file->dataStart) + file->length > INT32_MAX) return refuseLength(file);
        if (!file->handler || file->handler(*tag)) return 1;
        if (!seekStream(s, 1, file->length)) return 0;
    }
}

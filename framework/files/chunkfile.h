// Chunked files: a big-endian 32-bit magic, then chunks of a big-endian tag,
// a big-endian length patched when the chunk ends, and the caller's payload.
#pragma once
#include <cstdint>

#include "framework/files/streamfile.h"

// Reading: answers whether the caller reads the chunk with this tag (nonzero)
// or lets it be skipped (zero).
using ChunkHandler = int16_t (*)(int16_t tag);

// The state of one chunked file being read or written. Caller storage; owns
// nothing (the caller opens and closes the stream).
struct ChunkFile {
    StreamFile* stream;
    ChunkHandler handler; // reading only
    int16_t reading;      // 1 reading, 0 writing
    int32_t dataStart;    // file position of the current chunk's data; -1 none
    int32_t length;       // reading: the current chunk's data length
};

// The magic of graph documents, style templates and the graph clipboard.
constexpr int32_t kGraphFileMagic = 0x21157007;

// Writing: writes the magic. Reading: reads it and compares; on a match the
// first nextChunk starts right behind it. 1, or 0 on a failed read or write or
// a different magic (status 0 then).
int16_t writeChunkMagic(ChunkFile* file, int32_t magic);
// Writes the tag and the placeholder length -1; the data starts behind them.
int16_t beginChunk(ChunkFile* file, int16_t tag);
// Patches the open chunk's length and returns to the end of the data; does
// nothing without an open chunk.
int16_t endChunk(ChunkFile* file);
// Moves to the next chunk the handler accepts, skipping the rest of the
// current one and every declined one; the stream then stands at the chunk's
// first data byte. 0 at the end of the file, on a read or seek failure, and on
// a chunk whose length is negative (a damaged file: status 8).
int16_t nextChunk(ChunkFile* file, int16_t* tag);

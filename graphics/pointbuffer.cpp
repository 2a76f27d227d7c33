// Point and type buffers with local storage and a heap overflow.
#include "graphics/pointbuffer.h"

#include <cstring>

#include "framework/base/memory.h"

// Each constructor chooses between the member array and an allocMem block, and the destructor
// frees only heap_, which stays null for local storage.
PointBuffer::PointBuffer(int32_t n) {
    if (n < 0) return;
    if (n <= kLocalPoints) {
        points_ = local_;
        return;
    }
    // Keeps the byte count within int32_t: at 8 bytes a point, more than 268435455 points leave
    // data() null.
    if (n > INT32_MAX / static_cast<int32_t>(sizeof(Point))) return;
    heap_ = static_cast<Point*>(allocMem(n * static_cast<int32_t>(sizeof(Point))));
    points_ = heap_;
}

PointBuffer::~PointBuffer() { freeMem(heap_); }

TypeBuffer::TypeBuffer(int32_t n) {
    if (n < 0) return;
    if (n <= kLocalPoints) {
        std::memset(local_, 0, sizeof local_);
        types_ = local_;
        return;
    }
    heap_ = static_cast<uint8_t*>(allocMem(n));
    types_ = heap_;
}

TypeBuffer::~TypeBuffer() { freeMem(heap_); }

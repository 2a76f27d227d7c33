// Scratch buffers of device points and point types: local storage for up to
// 512 entries so that ordinary primitives allocate nothing, the heap beyond.
#pragma once
#include <cstdint>

#include "graphics/point.h"

inline constexpr int32_t kLocalPoints = 512;

// Holds n points; data() is null when n is negative or the heap has no room.
class PointBuffer {
public:
    explicit PointBuffer(int32_t n);
    ~PointBuffer();
    PointBuffer(const PointBuffer&) = delete;
    PointBuffer& operator=(const PointBuffer&) = delete;
    Point* data() { return points_; }
    bool onHeap() const { return heap_ != nullptr; }

private:
    Point local_[kLocalPoints];
    Point* heap_ = nullptr;
    Point* points_ = nullptr;
};

// Holds n point type bytes, zero-filled; data() is null when the heap has no room.
class TypeBuffer {
public:
    explicit TypeBuffer(int32_t n);
    ~TypeBuffer();
    TypeBuffer(const TypeBuffer&) = delete;
    TypeBuffer& operator=(const TypeBuffer&) = delete;
    uint8_t* data() { return types_; }

private:
    uint8_t local_[kLocalPoints];
    uint8_t* heap_ = nullptr;
    uint8_t* types_ = nullptr;
};

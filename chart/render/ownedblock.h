// A block of allocMem owned for one scope: allocated zero-filled, released
// with freeMem when the scope ends.
#pragma once
#include <cstddef>
#include <cstdint>

#include "framework/base/memory.h"

template <class T>
class OwnedBlock {
public:
    OwnedBlock() = default;
    OwnedBlock(const OwnedBlock&) = delete;
    OwnedBlock& operator=(const OwnedBlock&) = delete;
    ~OwnedBlock() { freeMem(data_); }
    // n zero-filled elements (what was held is released); false when memory
    // ran out or n is not positive.
    bool allocate(int32_t n) {
        freeMem(data_);
        data_ = nullptr;
        if (n <= 0 || static_cast<int64_t>(n) * static_cast<int64_t>(sizeof(T)) > 0x7FFFFFF0) return false;
        data_ = static_cast<T*>(allocMem(static_cast<int32_t>(sizeof(T) * static_cast<size_t>(n))));
        return data_ != nullptr;
    }
    // Hands the block over; the caller releases it with freeMem.
    T* release() {
        T* d = data_;
        data_ = nullptr;
        return d;
    }
    T* get() const { return data_; }
    T& operator[](int64_t i) const { return data_[i]; }

private:
    T* data_ = nullptr;
};

// Limits a process sets on itself before it works on files it did not make
// (the desktop's thumbnails): a wall behind the readers' own size checks.
#pragma once
#include <cstdint>

namespace os {

// Caps the address space at what the process holds now plus `extraBytes`
// (counted from now, so that memory a sanitizer reserves at start stays
// usable) and the processor time at `cpuSeconds`: past it the process gets
// SIGXCPU, which ends it, and SIGKILL a second later. False when the system
// refuses either limit (the other may be set).
bool limitProcess(int64_t extraBytes, int32_t cpuSeconds);
// The process's address space in bytes now; 0 when it cannot be read.
int64_t currentAddressSpace();

} // namespace os

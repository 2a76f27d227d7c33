// Opening a file that must be a regular one, such as a file a program is
// asked to look into on behalf of the desktop: a FIFO or a device is refused
// at once instead of blocking the reader.
#pragma once
#include <cstdio>

namespace os {

// A regular file opened for reading ("rb"); null at once for anything else
// (a FIFO, a device, a directory), without waiting for a writer or a device.
std::FILE* openRegularFile(const char* path);

} // namespace os

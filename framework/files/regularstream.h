// Streams on files that must be regular ones (previews of files from
// anywhere): a FIFO or a device fails at once instead of blocking.
#pragma once
#include <cstdint>

#include "framework/files/streamfile.h"

// Opens a regular file read only; anything else (a FIFO, a device) fails at
// once with status 5 (kStreamOpenFailed) instead of waiting for a writer.
// 1/0. Closed with closeStream.
int16_t openRegularStream(StreamFile* stream, const char* path);

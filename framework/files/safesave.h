// Saving over a file safely: the new content goes to a fresh work file beside
// the target, which replaces the target only after a complete write. A failed
// save leaves the old file as it was.
#pragma once
#include <cstdint>

#include "framework/files/streamfile.h"

// Creates the work file in the target's directory (exclusively, with an
// unpredictable name) and opens `stream` on it; its path goes to `workPath`
// (kMaxPath bytes). 1/0.
int16_t beginSafeSave(StreamFile* stream, const char* target, char* workPath);
// Closes the stream, flushes the work file to disk, gives it the target's
// permissions (or a new file's default) and renames it over the target.
// 1 on success; on any failure the work file is deleted, the target stays
// untouched and the result is 0.
int16_t finishSafeSave(StreamFile* stream, const char* target, const char* workPath);
// Gives up: closes the stream and deletes the work file.
void abandonSafeSave(StreamFile* stream, const char* workPath);

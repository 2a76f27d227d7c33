// Work files left behind: a save that is killed midway leaves its work file
// beside the target. Every save notes its work file in the settings directory
// (a symbolic link per work file in its folder "work") and forgets it when the
// save ends, so that the next start finds the leftovers wherever they lie and
// removes those older than a day; work files in the temporary directory are
// found by their name.
#pragma once
#include <cstdint>

// How old a work file must be before a start takes it for a leftover.
constexpr int64_t kStaleWorkFileSeconds = 24 * 60 * 60;

// Notes a work file that a save has just created (a relative path is taken
// from the current directory). Without a settings directory nothing is noted.
void noteWorkFile(const char* workPath);
// Forgets a work file noted before (its save ended either way).
void forgetWorkFile(const char* workPath);
// Removes the program's work files that were last written before `before`
// (seconds since the epoch): those noted by saves that never ended, and those
// in the temporary directory. Only regular files of this user whose names are
// work file names (os::isWorkFileName) are removed; younger ones stay
// (another instance may be writing them). The number removed.
int32_t removeWorkFilesWrittenBefore(int64_t before);
// The start's sweep: removes the work files older than a day.
int32_t removeStaleWorkFiles();

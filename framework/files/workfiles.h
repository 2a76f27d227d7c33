// Work files left behind: a save that is killed midway leaves its work file
// beside the target. Every save notes its work file in the settings directory
// (a symbolic link per work file in its folder "work") before the file is
// made, and forgets it when the save ends, so that the next start finds the
// leftovers wherever they lie: all of them when no other instance of the
// program runs, else those older than a day; work files in the temporary
// directory are found by their name (and removed when older than a day).
#pragma once
#include <cstdint>

#include "platform/os/savefile.h"

struct StreamFile;

// How old a work file must be before a start takes it for a leftover.
constexpr int64_t kStaleWorkFileSeconds = 24 * 60 * 60;

// Notes a work file that a save is about to create (a relative path is taken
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
// The same with a time of its own for the work files that were noted.
int32_t removeWorkFilesWrittenBefore(int64_t notedBefore, int64_t before);
// The start's sweep: takes the instance lock (os::claimInstanceLock) and,
// when no other instance runs, removes every noted work file left behind
// whatever its age; else, and for the work files of the temporary directory,
// only those older than a day.
int32_t removeStaleWorkFiles();

// noteWorkFile and forgetWorkFile, for the work files that os:: makes.
inline constexpr os::WorkFileNotes kWorkFileNotes{.note = noteWorkFile, .forget = forgetWorkFile};
// createTempStream whose work file is noted before it is made.
int16_t createNotedTempStream(StreamFile* stream, const char* dir, char* outPath);
// A second name for the file `existing`: a work file name in `dir`, noted
// before the link is made; its path goes to `outPath` (kMaxPath bytes).
// False when no name could be made.
bool linkNotedWorkFile(const char* existing, const char* dir, char* outPath);

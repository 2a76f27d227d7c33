// Saving over a file without losing it: work files beside the target, and
// putting a complete work file in the target's place. Paths are the
// program's code page 850 text, as everywhere in os::.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace os {

// Work files are named "tm<6 digits>-qavo.$$$": unpredictable, and
// recognisable as the program's own when one is left behind.
bool isWorkFileName(const char* name);

// Who keeps account of work files: `note` is told each work file's path
// before the file is made, and `forget` is told when a noted name could not
// be used, so that a process killed at any moment leaves no work file that
// was not noted.
struct WorkFileNotes {
    void (*note)(const char* path);
    void (*forget)(const char* path);
};

// Creates a new work file in `dir` ("" is the current directory),
// exclusively (O_CREAT|O_EXCL, mode 0600), open in mode "wb+"; its path goes
// to `path`. Null when no name could be created (the directory is missing or
// not writable, or a hundred names were taken). With `notes`, every name is
// noted before its file is made.
std::FILE* createWorkFile(const char* dir, std::string& path, const WorkFileNotes* notes = nullptr);
// Gives the file `existing` a second name: a new work file name in `dir` (a
// hard link, on the same file system), noted before it is made; its path
// goes to `path`. False when no such name could be made.
bool linkWorkFile(const char* existing, const char* dir, std::string& path, const WorkFileNotes* notes);

// The file that saving to `path` must replace: a symbolic link (or a chain of
// them) is followed to the path it names, which need not exist yet; any other
// path is itself. False when the links loop, or when the path they lead to
// cannot be written in code page 850.
bool resolveSaveTarget(const char* path, std::string& target);

// Puts the complete work file `work` in the place of `target` (a path that
// resolveSaveTarget gave, in the same directory): flushes the work file to
// the disk, gives it the target's owner and group where the system allows and
// its permission bits (a new file gets 0666 less the umask), renames it over
// the target and flushes the directory, so that the rename survives a crash.
// A target with more than one hard link, or whose owner the work file cannot
// take, is rewritten in place instead, so that every link and the owner stay
// (the space is claimed before the old content is overwritten; should the
// rewrite still fail, the target may be torn). The work file is gone after
// success and stays after a failure (the caller removes it). A target that is
// not a regular file is refused. True on success.
//
// With `evenIfLinked`, the target's name is renamed over whatever its hard
// links (its other names keep the old content), as for a backup whose old
// content still has a name of its own.
bool commitWorkFile(const char* work, const char* target, bool evenIfLinked = false);

// The steps of commitWorkFile in their order: the work file flushed to the
// disk, renamed over the target, the target's folder flushed.
enum class SaveStep { syncWork, rename, syncFolder };
// Seam: a test watches the steps of every commit and makes one of them fail.
struct SaveStepOps {
    // Asked before each step with its path (the work file; the target; the
    // folder). False makes the step fail as if the system refused it. Empty:
    // every step is taken.
    bool (*beforeStep)(SaveStep step, const char* path);
};
// Installs `ops` (kept, not copied); null takes every step unasked again.
void setSaveStepOps(const SaveStepOps* ops);

// What lstat() tells about a path itself (a link is not followed).
struct LinkInfo {
    bool exists = false;
    bool isLink = false;
    bool isRegular = false;
    bool ownedByUser = false; // owned by the user the program runs as
    int64_t mtime = 0;        // seconds since the epoch
};
bool statLink(const char* path, LinkInfo& out);
// Creates the symbolic link `link` that names `target`, replacing a link of
// that name. True on success.
bool makeSymlink(const char* target, const char* link);
// The path a symbolic link names; false when `link` is not one.
bool readSymlink(const char* link, std::string& target);
// Seconds since the epoch, now.
int64_t currentTime();

} // namespace os

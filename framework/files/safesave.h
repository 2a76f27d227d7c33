// Saving over a file safely: the new content goes to a fresh work file beside
// the target, which replaces the target only after a complete write. A failed
// save leaves the old file as it was. Saving through a symbolic link saves
// the file the link names (the link stays); the file keeps its owner, group,
// mode and hard links (os::commitWorkFile). Work files are noted until the
// save ends, noted before they are made, so that one left by a killed save is
// removed at a later start (workfiles.h).
#pragma once
#include <cstdint>

#include "framework/files/streamfile.h"

// Creates the work file in the directory of the file the target names
// (exclusively, with an unpredictable name) and opens `stream` on it; its path
// goes to `workPath` (kMaxPath bytes). 1/0 (status 5; also for links that
// loop).
int16_t beginSafeSave(StreamFile* stream, const char* target, char* workPath);
// Closes the stream and puts the work file in the place of the file the
// target names: flushed to disk, with the target's owner, group and
// permissions (or a new file's default), renamed over it and the directory
// flushed; a file with several hard links, or one whose owner cannot be kept,
// is rewritten in place. 1 on success; on any failure the work file is
// deleted and the result is 0, the target untouched (a rewrite in place that
// fails after its space was claimed may leave it torn).
int16_t finishSafeSave(StreamFile* stream, const char* target, const char* workPath);
// finishSafeSave that keeps the old file: when the file the target names
// exists, a copy of it goes to its own path with the last character replaced
// by '~' (NAME.QTF becomes NAME.QT~, replacing an older backup there) before
// the work file takes its place; the old file itself stays under the
// target's name until that one rename, and the backup's name always names
// a whole backup (the older one, then the new one). Every step is checked and
// undone when a later one fails, so on any failure the work file is deleted,
// the target and the older backup are as they were (where the file system
// has no hard links, the backup is then a copy of the unchanged target), and
// the result is 0.
int16_t finishSafeSaveKeepingBackup(StreamFile* stream, const char* target, const char* workPath);
// beginSafeSave and finishSafeSave without noting the work file: for a
// process that must not touch the settings directory (the desktop's
// thumbnailer). A work file such a save leaves behind when it is killed is
// not removed by a later start. Give up with abandonSafeSave.
int16_t beginUnnotedSave(StreamFile* stream, const char* target, char* workPath);
int16_t finishUnnotedSave(StreamFile* stream, const char* target, const char* workPath);
// Gives up: closes the stream and deletes the work file.
void abandonSafeSave(StreamFile* stream, const char* workPath);

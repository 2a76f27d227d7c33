// The recent-file list: the graph documents, style templates, tables and
// graphics libraries last opened or saved, oldest first. It feeds the five
// recent-file items (43 to 47) of every taking-part window's File menu and the
// reopen item (161), travels in the settings file, and its marked entries are
// opened again at start.
#pragma once
#include <cstdint>

#include "framework/base/dynarray.h"
#include "framework/windows/windowlist.h"

struct QplWindow;

namespace recentflag {
constexpr int16_t reopen = 1; // opened again at start
} // namespace recentflag

constexpr int16_t kRecentFileItem = 43;    // first of the five items, newest first
constexpr int16_t kReopenItem = 161;       // "open at start" of the shown file
constexpr int16_t kClearReopenMarks = 163; // the command that clears every mark
constexpr int32_t kRecentFileCount = 5;

// Global: the program's one list (RecentFile entries), from start-up to the end.
extern DynArray recentFiles;

// Sets up the array and appends five empty entries; 0 when memory ran out.
int16_t initRecentFileList(DynArray* list);
// Frees every path and the storage.
void freeRecentFileList(DynArray* list);
// Index of the first entry whose path contains `path` (case-sensitive), or -1.
int32_t findRecentFile(const char* path);
// 1 and the entry's flags when found, else 0.
int16_t getRecentFileFlags(const char* path, int16_t* flags);
// With a path: sets or clears `bits` in the entry found for it (0 when none).
// With null: in every entry, then checks or unchecks the reopen item of
// every taking-part window; 1.
int16_t setRecentFileFlags(const char* path, int16_t bits, int16_t set);
// Enters a file opened or saved in `window` (null: none). 1 when done or left
// unchanged by the rules, 0 for a window without menu or when memory ran out.
int16_t addRecentFile(QplWindow* window, const char* path);
// With more than `minimum` entries removes the one of `path` and refreshes the
// recent-file items; 1. Otherwise 0 and nothing changes.
int16_t removeRecentFile(const char* path, int32_t minimum);
// Removes entries, oldest first, whose flags have no bit of `mask`, until
// `count` remain or none such is left; the number removed.
int32_t trimRecentFiles(DynArray* list, int32_t count, int16_t mask);
// Fills empty entries 0 to 4 with the sample files below the program
// directory that exist, marking the first three for reopening; 0 when memory ran out.
int16_t fillSampleRecentFiles(const char* programDir);
// Empties the entries whose files no longer exist (their reopen marks go
// with them), so that the menus list no file that cannot be opened.
void forgetMissingRecentFiles();
// In a taking-part window that shows `path`, sets item `item` to the reopen
// text, checked or not.
void setReopenMenuItem(QplWindow* window, const char* path, int16_t item, int16_t checked);
// Whether the window's File menu takes part: table windows and graph windows
// with a menu bar.
bool takesPartInRecentFiles(const QplWindow* window);
// The command 163 of a taking-part window: clears every reopen mark.
void clearReopenMarks();

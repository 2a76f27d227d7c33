// The file-list dialog: the user puts together a list of files of one type
// from any directories, for the batch exports, the batch printing and the
// copy tool, and can save the list to a list file (QLI) or load one. Both
// sides show a preview of the selected file. Browsing moves the dialog's own
// directory only: the process's current directory stays as it was. GUI
// thread only.
#pragma once
#include <cstdint>

#include "framework/files/filetype.h"

struct DynArray;

// Items of "RSCFLIST" template 1.
namespace filelistitem {
constexpr int16_t directoryPreview = 4, chosenPreview = 5, directoryList = 6, drives = 7, chosenList = 8,
                  chosenDirectory = 11, currentDirectory = 12, parent = 15, confirm = 17, cancel = 18, option = 20,
                  remove = 21, clear = 22, addAll = 23, add = 25, save = 26, load = 27, spare = 28, count = 29;
} // namespace filelistitem

// Lets the user edit `list` (a DynArray of owned char* full paths, kept
// sorted by path without regard to case; a loaded list file appends its
// paths unsorted). Browsing starts in `directory` (kMaxPath bytes), which
// holds the directory last shown after confirmation. Only files of `type`
// are listed. The caller's check box (item 20) shows `*option` == 1 and is
// enabled when `optionEnabled` is nonzero; on confirmation `*option` becomes
// 1 when it is checked, else 0. A cancelled dialog empties the list when
// `clearOnCancel` is set and keeps the edits otherwise. 1 when the user
// confirmed with a non-empty list, else 0.
int16_t editFileList(char* directory, DynArray* list, FileType type, int16_t optionEnabled, int16_t clearOnCancel,
                     int16_t* option);

// Frees every path of the list and empties it.
void clearFileList(DynArray* list);
// Sorts the paths by their text without regard to case.
void sortFileList(DynArray* list);
// The text a list shows for a name: names longer than 26 characters as their
// first 23 and "...".
void shortenListName(const char* name, char* out, int32_t size);

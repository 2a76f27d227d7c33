// The two text lists of tables: the column-role patterns of QCOLTYPE.TXT and
// the date and time display formats of QDFORMAT.TXT. Both are plain text, one
// entry a line; they are read from the settings directory's copy when there
// is one, else from the program directory, and written to the settings
// directory.
#pragma once
#include <cstdint>

#include "framework/base/dynarray.h"

constexpr const char* kRolePatternFileName = "QCOLTYPE.TXT";
constexpr const char* kDateFormatFileName = "QDFORMAT.TXT";
// Longest entries of the two lists.
constexpr int32_t kMaxRolePatternEntry = 255;
constexpr int32_t kMaxDateFormatEntry = 36;

// A text list is a DynArray of char* set up with initArray(list,
// sizeof(char*)); it owns its entries (blocks of allocMem), released by
// freeTextListEntries.

// Appends the entries of the file at path: line ends (CR LF, or a lone LF)
// are dropped, blank lines and lines equal to an entry already in the list
// are skipped, entries are cut to maxLength characters. Unless keepWords is
// set and the program's deviation word is "Dev", each line is upper-cased and
// its first "KEINE" becomes "None" and its first "ABW" "Dev". A missing file
// leaves the list unchanged (0); lack of memory stops the reading after the
// alert (0). 1 when the whole file was read.
int16_t readTextList(DynArray* list, const char* path, int32_t maxLength, int16_t keepWords);
// Writes every entry followed by CR LF through a safe save (a new file
// beside the path replaces it only after a complete write). A read-only file
// is refused with a message, as is a failed write; the list stays as it is.
// 1/0.
int16_t writeTextList(const DynArray* list, const char* path);
// Appends a copy of the text; its index, or -1 after the out-of-memory alert.
int32_t addTextListEntry(DynArray* list, const char* text);
// Removes and frees the entry at index; nothing outside the list.
void deleteTextListEntry(DynArray* list, int32_t index);
// The entry at index; null outside the list.
const char* textListEntry(const DynArray* list, int32_t index);
// 1 when an entry equals the text, case included.
int16_t textListContains(const DynArray* list, const char* text);
// 1 when the text holds only blanks, carriage returns and line feeds (or
// nothing, or is null).
int16_t isBlankText(const char* text);
// Frees every entry and the list's storage.
void freeTextListEntries(DynArray* list);

// The program's two lists, loaded on first use and kept for the run.
DynArray* getRolePatternList();
DynArray* getDateFormatList();
// Reads QDFORMAT.TXT into the date format list (36 characters, words kept),
// with the wait pointer; an already loaded list is read again.
void loadDateFormats();
// Copies format n into out (37 bytes) and answers 1; 0 with out untouched
// when n is not a format's index. Loads the list on first use.
int16_t getDateFormat(int32_t n, char* out);
// Writes a changed list back to the settings directory; 1/0 as
// writeTextList.
int16_t saveRolePatterns();
int16_t saveDateFormats();
// Frees both lists (the table module's end); the next use loads them again.
void freeTableTextLists();

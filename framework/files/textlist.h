// Text list files: a small text file held as the list of its non-empty lines,
// searched for keyword lines, changed and written back.
#pragma once
#include <cstdint>

#include "framework/base/dynarray.h"
#include "framework/base/stringid.h"
#include "resources/stringids.h"

// The resource texts of the keywords of a description file.
constexpr StringId textListKeywordIds[5] = {ids::framework::prefixKeyword, ids::framework::programKeyword,
                                            ids::framework::separatorKeyword, ids::framework::formatsKeyword,
                                            ids::framework::optionsKeyword};

// Caller storage. Set up with initTextList, emptied with freeTextList. The
// list owns its lines: each is a NUL-terminated block of allocMem, and a line
// the caller puts in its place must be one too.
struct TextListFile {
    char keyValue1[80];   // behind keyword 1; when set, searches look only at lines that begin with it
    char keyValue2[80];   // behind keyword 2
    char keyValue3[3];    // behind keyword 3
    int16_t keyLine4;     // index of the line that begins with keyword 4, -1 none
    int16_t keyLine5;     // index of the line that begins with keyword 5, -1 none
    int32_t longestLine;  // length of the longest line of the last read, -1 before any
    char fileName[256];   // name (without directory) of the file last read
    DynArray lines;       // char* per line
};

// Looks up a text of the resource library; the answer stays valid while the
// library is open. Null or "" when the text is unknown.
using TextLookup = const char* (*)(StringId id);
// The lookup through which parseTextListKeys finds its keywords; the program
// sets it once the resource library is open.
void setTextListLookup(TextLookup lookup);

// Empty keys, key lines and longest line -1, no lines. Allocates nothing.
void initTextList(TextListFile* list);
// Releases every line and the array, then initTextList.
void freeTextList(TextListFile* list);
// Appends the non-empty lines of the file, each cut at its first CR and LF.
// 1 when the whole file was read; 0 when it cannot be opened or memory runs
// out (lines appended before stay).
int16_t readTextList(TextListFile* list, const char* path);
// Writes the lines joined by CR LF (none after the last) to a new file beside
// the path, which replaces the old file only after a complete write. 1/0; on
// failure the old file stays as it was.
int16_t saveTextList(const TextListFile* list, const char* path);
// Searches from line firstIndex for a line that contains the text (see the
// .cpp). Returns the rest of the line behind the match, or null; the line's
// index and the match's offset go to the out values (either may be null).
char* findTextListLine(TextListFile* list, const char* text, int16_t atStart,
                       int32_t firstIndex, int32_t* outIndex, int32_t* outPosition);
// Reads the five keyword findings into the record and checks that every
// keyword heads a line; 1 when all are present and short enough, else 0 after
// one message ids::framework::badKeyword (file name, keyword) per problem. 0
// without messages when no lookup is set.
int16_t parseTextListKeys(TextListFile* list);

// Text list files: a small text file held as the list of its non-empty lines,
// searched for keyword lines, changed and written back.
#pragma once
#include <cstdint>

#include "framework/base/dynarray.h"
#include "framework/base/stringid.h"
#include "resources/stringids.h"

// The resource texts of the keywords of a description file.
constexpr StringId kTextListKeywordIds[5] = {ids::framework::prefixKeyword, ids::framework::programKeyword,
                                             ids::framework::separatorKeyword, ids::framework::formatsKeyword,
                                             ids::framework::optionsKeyword};

// Caller storage. Set up with initTextList, emptied with freeTextList. The
// list owns its lines: each is a NUL-terminated block of allocMem, and a line
// the caller puts in its place must be one too.
struct TextListFile {
    char keyValue1[80];  // behind keyword 1; when set, searches look only at lines that begin with it
    char keyValue2[80];  // behind keyword 2
    char keyValue3[3];   // behind keyword 3
    int16_t keyLine4;    // index of the line that begins with keyword 4, -1 none
    int16_t keyLine5;    // index of the line that begins with keyword 5, -1 none
    int32_t longestLine; // length of the longest line of the last read, -1 before any
    char fileName[256];  // name (without directory) of the file last read
    DynArray lines;      // char* per line
};

// What text lists ask of the layers above. The program installs its table
// once the resource library is open; a test installs its own.
struct TextListOps {
    // A text of the resource library (the keywords of parseTextListKeys);
    // the answer stays valid while the library is open. Null or "" when the
    // text is unknown. Empty (or no table): parseTextListKeys finds no
    // keyword and answers 0.
    const char* (*findText)(StringId id);
};
// Installs `ops` (kept, not copied); null removes them.
void setTextListOps(const TextListOps* ops);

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
char* findTextListLine(TextListFile* list, const char* text, int16_t atStart, int32_t firstIndex, int32_t* outIndex,
                       int32_t* outPosition);
// Reads the five keyword findings into the record and checks that every
// keyword heads a line; 1 when all are present and short enough, else 0 after
// one message ids::framework::badKeyword (file name, keyword) per problem. 0
// without messages when no text lookup is installed (TextListOps).
int16_t parseTextListKeys(TextListFile* list);

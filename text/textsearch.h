// Finding and replacing text in a TextEditor or in a plain string of the
// caller, with the wildcards '?' (any one character) and '*' (any run of
// characters), driven by the search form's SearchRequest. GUI thread.
#pragma once
#include <cstdint>

#include "text/searchdialog.h"
#include "text/texteditor.h"

// SearchRequest flags that the search reads (the form sets them).
namespace searchoption {
constexpr uint16_t matchCase = searchflag::option13;
constexpr uint16_t wildcards = searchflag::option14;
constexpr uint16_t backward = searchflag::option16;
constexpr uint16_t keepOpen = 0x0100; // runEditorSearch leaves the form open
} // namespace searchoption

// The first match of the pattern in text[0, length): forward the leftmost one
// starting at or after `start`, backward the one ending last at or before
// `start`. Its start, with its end in *end; -1 when there is none (also for
// an empty pattern). Without match case, letters of code page 850 compare
// without their case. With wildcards a pattern of stars only matches one
// character; trailing question marks extend the match, trailing stars add
// nothing. Takes time proportional to the text times the pattern.
int32_t findPattern(const char* text, int32_t length, const char* pattern, int32_t start, int32_t* end,
                    int16_t matchCase, int16_t wildcards, int16_t forward);

// Searches from the cursor (forward) or the anchor (backward) and selects
// the match; position and callerValue (the end) are set. 1, or 0 with
// position -1.
int16_t findEditorText(TextEditor* editor, SearchRequest* request);
// Replaces the selection by the replacement text as plain characters, counts
// it and selects the replacement. 1, or 0 after the out-of-memory message.
int16_t replaceEditorSelection(TextEditor* editor, SearchRequest* request);
// The same in a string owned by the caller (allocMem): the search goes on
// forward from the end of the last match (callerValue), backward from its
// start (position); a position below 0 starts at the string's start or end.
int16_t findInString(char** string, SearchRequest* request);
int16_t replaceInString(char** string, SearchRequest* request);
// Runs the form's commands on the editor (or, with a null editor, on the
// string) until the form closes or nothing more is found (position -2). The
// number of steps that found or replaced; -1 when no command was chosen.
int32_t runEditorSearch(TextEditor* editor, char** string, SearchRequest* request);

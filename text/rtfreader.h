// The RTF reader: Rich Text Format from other programs read into characters
// with formats (pasting "Rich Text Format", importing RTF files).
#pragma once
#include <cstdint>

#include "text/charsink.h"
#include "text/formattedtext.h"

// Result codes of readRtf.
inline constexpr int16_t kRtfOk = 0;
inline constexpr int16_t kRtfTooManyClosings = 1; // more closing than opening braces
inline constexpr int16_t kRtfNoMemory = 2;        // out of memory or an insertion failed
inline constexpr int16_t kRtfOpenGroups = 3;      // the input ended with groups open
inline constexpr int16_t kRtfBadHex = 4;          // a non-hexadecimal digit after \'
inline constexpr int16_t kRtfLongFontName = 5;    // a font name of 80 characters or more
inline constexpr int16_t kRtfBadMode = 6;         // an impossible input mode
inline constexpr int16_t kRtfTruncated = 7;       // the input ended inside a control word, or a zero character

// Groups nested deeper than this are refused as lack of memory.
inline constexpr int32_t kRtfMaxDepth = 1024;
// Font and colour table entries beyond these counts are ignored.
inline constexpr int32_t kRtfMaxFonts = 4096;
inline constexpr int32_t kRtfMaxColours = 4096;

// Told of a font that no installed font matches before its replacement is
// looked up; may be null.
struct RtfFontNotice {
    void* owner;
    void (*missingFont)(void* owner, const char* name);
};

// Reads one document from the source and hands its text to the inserter in
// runs of one format. Returns a result code above; what was handed on before
// an error stays handed on.
int16_t readRtf(CharSource source, void* sourceContext, TextInserter* out, const RtfFontNotice* notice);

// How the markup and RTF writers see formatted text and how their readers
// hand text on: a read-only view of characters in runs of shared formats,
// and an inserter that takes characters with their format.
#pragma once
#include <cstdint>

#include "text/textformat.h"

// A read-only view of formatted text. Nothing is owned; the owner outlives
// the view. Format indexes are those of the owner's format table.
struct FormattedText {
    const void* owner;
    const char* text;
    int32_t length;
    int32_t from; // the range to write, 0 <= from <= to <= length
    int32_t to;
    const TextFormat* baseFormat; // format of an empty text
    int32_t formatCount;
    // Format index of the run holding the offset and the offset where that
    // run ends; -1 when the offset lies on no run.
    int32_t (*formatRunAt)(const void* owner, int32_t offset, int32_t* runEnd);
    const TextFormat* (*formatByIndex)(const void* owner, int32_t index);
};

// Takes characters read from markup or RTF and places them with their
// format after what it took before. Returns 1, or 0 when it failed.
struct TextInserter {
    void* owner;
    int16_t (*insert)(void* owner, const char* characters, int32_t n, const TextFormat* format);
};

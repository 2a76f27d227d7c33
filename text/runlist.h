// A plain list of formatted text: characters, a table of distinct formats and
// runs over it. It maps one to one onto the runs of a TextEditor and serves
// where text is written or read without an editor.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "text/formattedtext.h"

struct RunListRun {
    int32_t start;
    int32_t length;
    int32_t format; // index into formats
};

// Owns its text, formats and runs. Runs are contiguous, cover the text and
// none is empty; equal formats share one entry. Formats and runs grow only
// through appendRunList, which keeps formatIndex (format hash to index) so
// that a list of many distinct formats is built in linear time.
struct RunList {
    std::string text;
    std::vector<TextFormat> formats;
    std::vector<RunListRun> runs;
    TextFormat baseFormat{};
    std::unordered_multimap<uint64_t, int32_t> formatIndex;
};

// A view of the whole list, or of [from, to).
FormattedText viewRunList(const RunList& list);
FormattedText viewRunListRange(const RunList& list, int32_t from, int32_t to);
// An inserter that appends to the list.
TextInserter runListInserter(RunList* list);
// Appends characters in a format (1; 0 when the list would pass 2^31 bytes
// or memory ran out). A run in the format of the last run extends it.
int16_t appendRunList(RunList* list, const char* characters, int32_t n, const TextFormat& format);
// The format of the character at the offset, or the base format.
const TextFormat& getRunListFormat(const RunList& list, int32_t offset);

// Tick lists: the tick values that a user types for an axis instead of the
// computed ticks (axis flag 0x200, the axis's tickListText), each with an
// optional label in braces: "1.5{low} 3 4,5{high}".
//
// The text: entries are separated by blanks (the space character only); an
// entry is a number, read as in the C locale whatever the program's locale
// says, with "," taken as the decimal point outside braces; an entry without
// a number has the value 0 and characters between the number and "{" are
// ignored. The label runs from "{" to the next "}" or the end of the text;
// "{}" is no label. The character after a "}" is taken as the separator, so
// "1{a}2 3" gives the entries "1{a}" and "3".
//
// A list is parsed afresh by each user and released after use; nothing of
// it is kept in the chart.
#pragma once
#include <cstdint>

struct ChartAxis;

// Axis flag: the axis takes its ticks from its tick list.
inline constexpr uint32_t kAxisTickList = 0x200;

struct TickEntry {
    double value;
    char* label; // owned, null without a label
};

// One block: the header, then `count` entries (entries points there).
// Owned by the caller of parseTickList, released with freeTickList.
struct TickList {
    int32_t count;
    TickEntry* entries;
};

// The list of the text (null counts as empty): an empty text or one of
// blanks gives a list of count 0. Null after the out-of-memory message.
TickList* parseTickList(const char* text);
// Releases the labels and the block; null does nothing.
void freeTickList(TickList* list);

// A parsed list released when its holder goes.
struct TickListHolder {
    TickListHolder() = default;
    TickListHolder(const TickListHolder&) = delete;
    TickListHolder& operator=(const TickListHolder&) = delete;
    ~TickListHolder() { freeTickList(list); }
    TickList* list = nullptr;
};

// The usable value at *index, or kMissingValue when there is none. A linear
// axis takes the entry at *index as it stands (a missing or infinite value
// gives kMissingValue). Other transforms move *index by `step` past the
// values up to 0 that they cannot show; a missing value on the way ends the
// walk with kMissingValue.
double getTickListValue(const ChartAxis* axis, const TickList* list, int16_t* index, int16_t step);
// When entry `index` has a label, a new heap copy (freeMem) with every "/"
// doubled goes into *copy; 0 when that copy fails, else 1. No list, an index
// outside the list or an entry without label: 1 and *copy is not written.
int16_t getTickListLabel(char** copy, const TickList* list, int16_t index);
// The range the axis's tick list spans, for the axis dialog. Without the
// tick-list flag: 1, outputs untouched. A list whose values are all equal
// spans that value +-1. 0 when the list cannot be parsed, and also when it
// holds no entry (outputs untouched, so that the caller keeps its limits).
int16_t getTickListRange(const ChartAxis* axis, double* low, double* high);

// The tokenizer of the text: skips blanks, ends the token at a blank, or
// after a "{...}" group (or at the end of the text), writes a zero byte at
// the end and returns the token's start; null when the token is empty. The
// buffer must end in two zero bytes.
char* nextTickToken(char* p);

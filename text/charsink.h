// Character sinks and sources: where the markup and RTF writers put their
// output one character at a time, and where the readers take their input.
#pragma once
#include <cstdint>

// Takes one character; non-zero when it accepted it. Writers stop and report
// 0 at the first refusal.
using CharSink = int16_t (*)(void* context, char c);

// Gives the next input byte (0..255), or -1 at the end.
using CharSource = int32_t (*)(void* context);

// Counts what it is given; never refuses. Context: an int32_t counter.
int16_t countCharSink(void* context, char c);

// Fills a buffer of a given size and refuses when it is full.
struct BufferSink {
    char* buffer;
    int32_t size;
    int32_t used;
};
int16_t bufferCharSink(void* context, char c);

// Reads a counted text; a zero byte is given like any other byte.
struct TextSource {
    const char* text;
    int32_t length;
    int32_t position;
};
int32_t textCharSource(void* context);

// Puts every character of the zero-terminated string; 1, or 0 at the first
// refusal.
int16_t putMarkupString(void* context, CharSink sink, const char* text);

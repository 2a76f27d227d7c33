// The counting and buffer sinks and the counted-text source.
#include "text/charsink.h"

int16_t countCharSink(void* context, char) {
    int32_t* count = static_cast<int32_t*>(context);
    // Stops at INT32_MAX, as one more step would overflow the signed counter.
    if (*count < INT32_MAX) ++*count;
    return 1;
}

int16_t bufferCharSink(void* context, char c) {
    BufferSink* sink = static_cast<BufferSink*>(context);
    // Checked before storing, so used never passes size; no terminating zero is added.
    if (sink->used >= sink->size) return 0;
    sink->buffer[sink->used++] = c;
    return 1;
}

int32_t textCharSource(void* context) {
    TextSource* source = static_cast<TextSource*>(context);
    if (source->position >= source->length) return -1;
    // Unsigned, so that byte 0xFF gives 255 and not the end mark -1.
    return static_cast<uint8_t>(source->text[source->position++]);
}

int16_t putMarkupString(void* context, CharSink sink, const char* text) {
    for (; *text; ++text)
        if (!sink(context, *text)) return 0;
    return 1;
}

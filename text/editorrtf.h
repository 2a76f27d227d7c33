// RTF and TextEditors: the editor's text (or selection) written as RTF, and
// RTF read into an editor at its cursor as one undoable insertion.
#pragma once
#include <cstdint>

#include "text/charsink.h"
#include "text/rtfreader.h"
#include "text/rtfwriter.h"
#include "text/texteditor.h"

// Options: kRtfSelection, kRtfCrLf. 1, or 0 when the sink refused or memory
// ran out.
int16_t writeEditorRtf(const TextEditor* editor, void* context, CharSink sink, int32_t options);
int32_t getEditorRtfLength(const TextEditor* editor, int32_t options);
// Writes at most size characters (no closing zero); 1 when all fitted.
int16_t getEditorRtf(const TextEditor* editor, char* buffer, int32_t size, int32_t options);

// Reads a document into the editor at the cursor (the selection is
// replaced); a start format first becomes the base format. Result codes of
// readRtf. A missing font is told to the host (notify 2 with the name).
int16_t parseRtf(TextEditor* editor, CharSource source, void* sourceContext, const TextFormat* startFormat);
// parseRtf over a counted text; 1 when it succeeded, else 0.
int16_t loadEditorRtf(TextEditor* editor, const char* text, int32_t length, const TextFormat* startFormat);

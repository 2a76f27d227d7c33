// RTF written from and read into TextEditors.
#include "text/editorrtf.h"

#include <algorithm>

#include "resources/stringids.h"
#include "text/editorview.h"
#include "text/runlist.h"
#include "text/textedit.h"
#include "text/texthost.h"
#include "text/textundo.h"

namespace {

void tellMissingFont(void* owner, const char* name) {
    auto* editor = static_cast<TextEditor*>(owner);
    notifyHost(editor, kNotifyMissingFont, const_cast<char*>(name));
}

} // namespace

int16_t writeEditorRtf(const TextEditor* editor, void* context, CharSink sink, int32_t options) {
    return writeRtfText(viewEditorText(editor, (options & kRtfSelection) ? 1 : 0), context, sink, options);
}

int32_t getEditorRtfLength(const TextEditor* editor, int32_t options) {
    int32_t count = 0;
    writeEditorRtf(editor, &count, countCharSink, options);
    return count;
}

int16_t getEditorRtf(const TextEditor* editor, char* buffer, int32_t size, int32_t options) {
    BufferSink sink{buffer, size, 0};
    return writeEditorRtf(editor, &sink, bufferCharSink, options);
}

int16_t parseRtf(TextEditor* editor, CharSource source, void* sourceContext, const TextFormat* startFormat) {
    if (startFormat) editor->baseFormat = *startFormat;
    // One insertion: one change bracket, unless the caller holds one open.
    const bool bracket = !(editor->changeState & kChangeOpen);
    if (bracket) bracketEditorChange(editor, 1, ids::framework::inserting);
    int16_t code = deleteEditorSelection(editor) ? kRtfOk : kRtfNoMemory;
    if (code == kRtfOk) {
        // The runs are gathered first and go in as one insertion: one layout
        // and one undo step, however many runs the document has. What was
        // read before an error goes in too.
        RunList runs;
        TextInserter in = runListInserter(&runs);
        RtfFontNotice notice{editor, tellMissingFont};
        code = readRtf(source, sourceContext, &in, &notice);
        if (!insertEditorRuns(editor, runs)) code = kRtfNoMemory;
    }
    // The bracket is closed whatever happened, so that what was inserted
    // before an error becomes one undo step and the editor takes edits again.
    if (bracket) bracketEditorChange(editor, 0, ids::framework::inserting);
    return code;
}

int16_t loadEditorRtf(TextEditor* editor, const char* text, int32_t length, const TextFormat* startFormat) {
    TextSource source{text, std::max(length, 0), 0};
    return parseRtf(editor, textCharSource, &source, startFormat) == kRtfOk ? 1 : 0;
}

// Markup written from and read into TextEditors, and the temporary editors
// that measure, rescale and split markup texts.
#include "text/editormarkup.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "framework/base/memory.h"
#include "framework/base/numfunc.h"
#include "text/editorview.h"
#include "text/markupformat.h"
#include "text/markuptext.h"
#include "text/runlist.h"
#include "text/textedit.h"
#include "text/textlayout.h"
#include "text/textruns.h"
#include "text/textundo.h"

namespace {

// push_back may throw std::bad_alloc straight through the markup writer that calls this sink, so
// code passing it must catch that, as writeEditorMarkupRange and composeMarkup do.
int16_t appendToString(void* context, char c) {
    static_cast<std::string*>(context)->push_back(c);
    return 1;
}

// A copy in allocMem storage, or null.
char* newString(const std::string& text) {
    // The extra byte is for the terminating zero. The caller owns the result and releases it with
    // freeMem.
    char* out = static_cast<char*>(allocMem(static_cast<int32_t>(text.size()) + 1));
    if (out) std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

// A TextEditor of our own, freed when it goes out of scope.
struct TempEditor {
    TextEditor editor{};
    bool live = false;

    ~TempEditor() {
        if (live) freeTextEditor(&editor);
    }
    bool open(Vgc* vgc, int32_t width, bool wrap) {
        Rect box{0, 0, width, 1000};
        // Set before the initialisation, so that an editor that fails halfway is freed by the
        // destructor too.
        live = true;
        if (!initTextEditor(&editor, vgc, &box)) return false;
        editor.flags |= kEditorBoxIsText | kEditorNoClip;
        if (wrap)
            editor.flags |= kEditorWrap;
        else
            editor.flags &= ~kEditorWrap;
        // The flags and the width must be in place before the layout below, which depends on them.
        editor.wrapWidth = width;
        setEditorUpdate(&editor, 0);
        return layoutEditorText(&editor) != 0;
    }
    // Reads the markup with the start format, inside a change bracket.
    bool load(const char* markup, const TextFormat* startFormat) {
        bracketEditorChange(&editor, 1, 0);
        const int16_t ok = loadEditorMarkup(&editor, markup, static_cast<int32_t>(std::strlen(markup)), startFormat);
        bracketEditorChange(&editor, 0, 0);
        return ok != 0;
    }
};

int16_t writeEditorMarkupRange(const FormattedText& view, std::string* out, TextFormat* formatOut, bool hasStart) {
    try {
        return writeMarkupText(view, out, appendToString, formatOut, hasStart);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

// The range is half open. The view reads from the editor and must not be used after the editor is
// freed or changed.
FormattedText rangeOf(const TextEditor* editor, int32_t from, int32_t to) {
    FormattedText view = viewEditorText(editor, 0);
    view.from = from;
    view.to = to;
    return view;
}

// Scales the sizes, distances and tab positions; font, colour and flags stay. Rounding makes it
// irreversible: 13 halved is 6.5, and whichever way that is rounded, doubling gives 12 or 14.
void scaleFormat(TextFormat* f, double factor) {
    auto scale = [factor](int32_t value) { return roundToInt(value * factor); };
    f->size = scale(f->size);
    f->lineSpacing = scale(f->lineSpacing);
    f->spaceBefore = scale(f->spaceBefore);
    f->spaceAfter = scale(f->spaceAfter);
    f->leftIndent = scale(f->leftIndent);
    f->rightIndent = scale(f->rightIndent);
    f->firstIndent = scale(f->firstIndent);
    // The clamp keeps the loop inside the tab array even if tabCount is out of range.
    const int n = std::clamp<int>(f->tabCount, 0, kMaxTabStops);
    for (int i = 0; i < n; ++i) f->tabs[i].position = scale(f->tabs[i].position);
}

} // namespace

int16_t writeEditorMarkup(TextEditor* editor, void* context, CharSink sink, TextFormat* formatOut,
                          const TextFormat* startFormat, int16_t selectionOnly) {
    // A start format replaces the editor's base format for good, even when the caller merely wants
    // the length.
    if (startFormat) editor->baseFormat = *startFormat;
    return writeMarkupText(viewEditorText(editor, selectionOnly), context, sink, formatOut, startFormat != nullptr);
}

// Runs the full writer with a sink that counts. Call it with the same arguments as getEditorMarkup
// to size the buffer for it.
int32_t getEditorMarkupLength(TextEditor* editor, TextFormat* formatOut, const TextFormat* startFormat,
                              int16_t selectionOnly) {
    int32_t count = 0;
    writeEditorMarkup(editor, &count, countCharSink, formatOut, startFormat, selectionOnly);
    return count;
}

int16_t getEditorMarkup(TextEditor* editor, char* buffer, int32_t size, TextFormat* formatOut,
                        const TextFormat* startFormat, int16_t selectionOnly) {
    BufferSink sink{buffer, size, 0};
    return writeEditorMarkup(editor, &sink, bufferCharSink, formatOut, startFormat, selectionOnly);
}

int16_t loadEditorMarkup(TextEditor* editor, const char* text, int32_t length, const TextFormat* startFormat) {
    // Without a start format the text continues in the format used for typing at the cursor.
    const TextFormat current = startFormat ? *startFormat : editor->typingFormat;
    if (startFormat && editor->length == 0) editor->baseFormat = *startFormat;
    // Gathered first, then one insertion: one layout and one undo step.
    RunList runs;
    TextInserter in = runListInserter(&runs);
    bool inserted = false;
    // A negative length is read as an empty text.
    int16_t ok =
        readMarkupText(text, std::max(length, 0), current, startFormat ? startFormat->font : 0, &in, &inserted);
    // Runs gathered before a read error are inserted all the same, but the result remains 0.
    if (!insertEditorRuns(editor, runs)) ok = 0;
    if (!inserted && startFormat) {
        // The empty lines take their height from the base format.
        editor->baseFormat = *startFormat;
        if (editor->length == 0 && !layoutEditorText(editor)) return 0;
    }
    return ok;
}

int16_t parseEditorMarkup(TextEditor* editor, CharSource source, void* sourceContext, const TextFormat* startFormat) {
    std::string text;
    try {
        // The source ends the text with 0 or a negative value, so a zero byte cannot be part of
        // the markup.
        for (int32_t c; (c = source(sourceContext)) > 0;) text.push_back(static_cast<char>(c));
    } catch (const std::bad_alloc&) {
        editor->error = kEditorNoMemory;
        return 0;
    }
    // Checked because the cast below would otherwise give a wrong length.
    if (text.size() > static_cast<size_t>(INT32_MAX)) return 0;
    return loadEditorMarkup(editor, text.data(), static_cast<int32_t>(text.size()), startFormat);
}

int16_t composeMarkup(const void* omit, char** out, const TextFormat* format1, const char* text1,
                      const TextFormat* format2, const char* text2) {
    *out = nullptr;
    try {
        std::string s;
        // omit is tested only for null and suppresses just the codes of format1; text1 is still
        // written. Null texts and formats are skipped, so with nothing given the result is an
        // empty string, which the caller must free.
        if (format1 && !omit) writeFormatCodes(&s, appendToString, 1, nullptr, format1);
        if (text1) s += text1;
        if (format2) writeFormatCodes(&s, appendToString, 1, nullptr, format2);
        if (text2) s += text2;
        *out = newString(s);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return *out ? 1 : 0;
}

int16_t measureMarkup(Vgc* vgc, const char* markup, const TextFormat* startFormat, int32_t* width, int32_t* height,
                      int16_t wrap) {
    TempEditor temp;
    if (!temp.open(vgc, *width, wrap != 0) || !temp.load(markup ? markup : "", startFormat)) return 0;
    int32_t w = 0;
    int32_t h = 0;
    getEditorExtent(&temp.editor, &w, &h);
    // Without wrapping, the incoming width is a minimum: with 200 given, an extent of 150 returns
    // 200 and one of 260 returns 260. With wrapping, the measured extent is returned as it is.
    if (!wrap) w = std::max(w, *width);
    *width = w;
    *height = h;
    return 1;
}

// Changes the stored formats but does not lay the text out again, so an editor that stays in use
// needs a new layout afterwards.
void scaleEditorSizes(TextEditor* editor, double factor) {
    scaleFormat(&editor->baseFormat, factor);
    for (int32_t i = 0; i < editor->formats.count; ++i) scaleFormat(&getFormatEntry(editor, i)->format, factor);
}

int16_t scaleMarkupSizes(Vgc* vgc, TextFormat* startFormat, char** markup, double factor) {
    TempEditor temp;
    // The width does not matter to the result, since only markup is read back from this editor.
    if (!temp.open(vgc, 10000, true) || !temp.load(*markup ? *markup : "", startFormat)) return 0;
    scaleEditorSizes(&temp.editor, factor);
    std::string out;
    TextFormat format{};
    if (!writeEditorMarkupRange(viewEditorText(&temp.editor, 0), &out, &format, false)) return 0;
    char* replaced = newString(out);
    if (!replaced) return 0;
    // The old text is freed only once its replacement exists, so after a failure the caller still
    // has its markup and start format unchanged. *markup must come from allocMem.
    freeMem(*markup);
    *markup = replaced;
    if (startFormat) *startFormat = format;
    return 1;
}

int16_t splitMarkupAtLast(Vgc* vgc, const TextFormat* startFormat, const char* markup, char separator, char** left,
                          char** right) {
    *left = *right = nullptr;
    TempEditor temp;
    if (!temp.open(vgc, 10000, true) || !temp.load(markup ? markup : "", startFormat)) return 0;
    const TextEditor* e = &temp.editor;
    // Searches the characters of the loaded text, not the markup, so a separator within a format
    // code does not count. For "a,b,c" and ',' at is 3, which gives "a,b" and "c"; the separator
    // goes to neither side.
    int32_t at = e->length - 1;
    while (at >= 0 && e->text[at] != separator) --at;
    std::string l;
    std::string r;
    if (at >= 0 && (!writeEditorMarkupRange(rangeOf(e, 0, at), &l, nullptr, false) ||
                    !writeEditorMarkupRange(rangeOf(e, at + 1, e->length), &r, nullptr, false)))
        return 0;
    // Without a separator the whole text goes to the right and the left is an empty string, not
    // null.
    if (at < 0 && !writeEditorMarkupRange(rangeOf(e, 0, e->length), &r, nullptr, false)) return 0;
    *left = newString(l);
    *right = newString(r);
    if (*left && *right) return 1;
    // One of the two may have been made; it is released so that failure leaves the caller nothing
    // to free.
    freeMem(*left);
    freeMem(*right);
    *left = *right = nullptr;
    return 0;
}

int16_t collectRangeFormats(DynArray* formats, const TextEditor* editor, int16_t selectionOnly) {
    const FormattedText view = viewEditorText(editor, selectionOnly);
    int32_t runEnd = 0;
    bool ok = true;
    // With no character at the start of the range, the base format stands for it.
    if (view.from >= view.length || view.formatRunAt(view.owner, view.from, &runEnd) < 0) {
        ok = appendArrayItem(formats, &editor->baseFormat) != 0;
    } else {
        int32_t last = -1;
        for (int32_t i = view.from; ok && i < view.to; i = runEnd) {
            const int32_t index = view.formatRunAt(view.owner, i, &runEnd);
            if (index < 0) break;
            // Only neighbouring repeats are skipped: runs with the indices 3, 3, 5, 3 add 3, 5 and
            // 3, so a format can appear more than once.
            if (index != last) ok = appendArrayItem(formats, view.formatByIndex(view.owner, index)) != 0;
            last = index;
        }
    }
    // On failure the whole array is freed, including entries it held before the call.
    if (!ok) freeArray(formats);
    return ok ? 1 : 0;
}

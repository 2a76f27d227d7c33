// Snapshots of text ranges with their formats.
#include "text/textsnapshot.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "text/textedit.h"
#include "text/textlayout.h"
#include "text/textruns.h"

namespace {

constexpr int32_t kRunBytes = int32_t(sizeof(int32_t) + sizeof(TextFormat));

// The run pieces covering [start, end): (length, format) in text order.
void collectPieces(const TextEditor* editor, int32_t start, int32_t end,
                   std::vector<std::pair<int32_t, const TextFormat*>>* pieces) {
    int32_t offset = start;
    while (offset < end) {
        int32_t run = findRun(editor, offset);
        if (run < 0) {
            pieces->emplace_back(end - offset, &editor->baseFormat);
            return;
        }
        const TextRun* r = getRun(editor, run);
        int32_t pieceEnd = std::min(end, r->start + r->length);
        pieces->emplace_back(pieceEnd - offset, &getFormatEntry(editor, r->format)->format);
        offset = pieceEnd;
    }
}

int32_t readInt(const char* at) {
    int32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

} // namespace

int32_t measureTextSnapshot(const TextEditor* editor, int32_t start, int32_t length) {
    std::vector<std::pair<int32_t, const TextFormat*>> pieces;
    collectPieces(editor, start, start + length, &pieces);
    return 8 + length + kRunBytes * int32_t(pieces.size());
}

void writeTextSnapshot(const TextEditor* editor, int32_t start, int32_t length, char* out) {
    std::vector<std::pair<int32_t, const TextFormat*>> pieces;
    collectPieces(editor, start, start + length, &pieces);
    std::memcpy(out, &length, 4);
    std::memcpy(out + 4, editor->text + start, size_t(length));
    int32_t count = int32_t(pieces.size());
    char* at = out + 4 + length;
    std::memcpy(at, &count, 4);
    at += 4;
    for (const auto& [n, format] : pieces) {
        std::memcpy(at, &n, 4);
        std::memcpy(at + 4, format, sizeof(TextFormat));
        at += kRunBytes;
    }
}

int16_t insertTextSnapshot(TextEditor* editor, const char* snapshot, int32_t size) {
    if (size < 8) return 0;
    int32_t n = readInt(snapshot);
    if (n < 0 || 8 + n > size) return 0;
    int32_t count = readInt(snapshot + 4 + n);
    if (count < 0 || 8 + n + count * kRunBytes > size) return 0;
    const char* runs = snapshot + 8 + n;
    TextFormat first;
    if (count > 0)
        std::memcpy(&first, runs + 4, sizeof first);
    else
        getFormatAt(editor, editor->cursor.offset, &first);
    if (editor->anchor.offset != editor->cursor.offset && !deleteEditorSelection(editor)) return 0;
    int32_t at = editor->cursor.offset;
    if (!insertEditorText(editor, snapshot + 4, n, 0, &first)) return 0;
    // Give every stored piece its own format again.
    int32_t offset = at;
    bool changed = false;
    for (int32_t i = 0; i < count; ++i) {
        int32_t length = readInt(runs + i * kRunBytes);
        TextFormat format;
        std::memcpy(&format, runs + i * kRunBytes + 4, sizeof format);
        int32_t end = std::min(offset + length, at + n);
        if (i > 0 && end > offset) {
            if (!splitRunAt(editor, offset) || !splitRunAt(editor, end)) return 0;
            for (int32_t r = findRun(editor, offset); r >= 0 && r < getRunCount(editor); ++r) {
                if (getRun(editor, r)->start >= end) break;
                int32_t fresh = internFormat(editor, &format);
                if (fresh < 0) return 0;
                int32_t old = getRun(editor, r)->format;
                getRun(editor, r)->format = fresh;
                releaseFormat(editor, old);
            }
            changed = true;
        }
        offset = end;
    }
    if (changed) {
        removeEditorCaret(editor);
        layoutEditorText(editor);
        if (editor->state & kStateUpdates) repaintEditor(editor);
        restoreEditorCaret(editor);
    }
    return 1;
}

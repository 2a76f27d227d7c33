// Snapshots of text ranges with their formats.
#include "text/textsnapshot.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "text/runlist.h"
#include "text/textedit.h"
#include "text/textlayout.h"
#include "text/textruns.h"

namespace {

// Size of one stored piece: a 4-byte length followed directly by a whole TextFormat. Measuring,
// writing and inserting all step by this value, so a change to the piece layout has to reach all
// three.
constexpr int32_t kRunBytes = int32_t(sizeof(int32_t) + sizeof(TextFormat));

// The run pieces covering [start, end): (length, format) in text order.
void collectPieces(const TextEditor* editor, int32_t start, int32_t end,
                   std::vector<std::pair<int32_t, const TextFormat*>>* pieces) {
    // Each pass takes the run holding offset and cuts it at end. With runs [0,5) and [5,12), the
    // range [3,8) gives pieces of 2 and 3 characters. An empty range gives no pieces.
    int32_t offset = start;
    while (offset < end) {
        int32_t run = findRun(editor, offset);
        // A negative index means no run covers offset, so the rest of the range becomes one piece
        // in the base format.
        if (run < 0) {
            pieces->emplace_back(end - offset, &editor->baseFormat);
            return;
        }
        const TextRun* r = getRun(editor, run);
        int32_t pieceEnd = std::min(end, r->start + r->length);
        // The piece points at the editor's own format entry, so the list must be used up before
        // the format table changes.
        pieces->emplace_back(pieceEnd - offset, &getFormatEntry(editor, r->format)->format);
        offset = pieceEnd;
    }
}

// Copies the bytes because the integer may be unaligned: after 3 characters the run count sits at
// byte 7.
int32_t readInt(const char* at) {
    int32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

} // namespace

int32_t measureTextSnapshot(const TextEditor* editor, int32_t start, int32_t length) {
    std::vector<std::pair<int32_t, const TextFormat*>> pieces;
    collectPieces(editor, start, start + length, &pieces);
    // The 8 bytes are the character count and the run count, which are present even for an empty
    // range.
    return 8 + length + kRunBytes * int32_t(pieces.size());
}

void writeTextSnapshot(const TextEditor* editor, int32_t start, int32_t length, char* out) {
    std::vector<std::pair<int32_t, const TextFormat*>> pieces;
    // Splits the range just as measureTextSnapshot did, so the editor must not change between the
    // two calls or the buffer size no longer fits.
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
    // The sum is made in 64 bits, since a count near the int32 limit would wrap and pass the test.
    // The run count behind the characters is read only after this.
    if (n < 0 || 8 + int64_t(n) > size) return 0;
    int32_t count = readInt(snapshot + 4 + n);
    if (count < 0 || 8 + int64_t(n) + int64_t(count) * kRunBytes > size) return 0;
    const char* runs = snapshot + 8 + n;
    // The stored pieces become one list that goes in as one insertion.
    RunList list;
    // Fallback format for characters the pieces don't cover: that of the first piece, or the one
    // at the cursor when there are none.
    TextFormat first;
    if (count > 0)
        std::memcpy(&first, runs + 4, sizeof first);
    else
        getFormatAt(editor, editor->cursor.offset, &first);
    int32_t offset = 0;
    for (int32_t i = 0; i < count && offset < n; ++i) {
        // A piece reaching past the text is cut: a length of 9 with 4 characters left counts as 4.
        const int32_t length = std::min(readInt(runs + i * kRunBytes), n - offset);
        if (length <= 0) continue;
        TextFormat format;
        std::memcpy(&format, runs + i * kRunBytes + 4, sizeof format);
        if (!appendRunList(&list, snapshot + 4 + offset, length, format)) return 0;
        offset += length;
    }
    if (offset < n && !appendRunList(&list, snapshot + 4 + offset, n - offset, first)) return 0;
    // With no characters to insert, replacing the selection comes down to deleting it.
    if (n == 0) return deleteEditorSelection(editor);
    return insertEditorRuns(editor, list);
}

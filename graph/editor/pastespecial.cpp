// Paste special of graph windows.
#include "graph/editor/pastespecial.h"

#include "framework/windows/clipboard.h"
#include "graph/editor/clipboardpaste.h"
#include "graph/editor/graphclipboard.h"

namespace {

// Offers a fixed list of formats to a chooser, which reads it through pasteFormatName, and pastes
// the one picked. The chosen index is a position in this array.
constexpr const char* kPasteFormats[] = {kClipMetafile, kClipBitmap, kClipText, kClipRtf, kGraphClipboardFormat};
// Must match the array's length, since both functions check indexes against it.
constexpr int16_t kPasteFormatCount = 5;

} // namespace

int16_t pasteFormatName(int16_t index, const char** name) {
    if (!name) return kPasteFormatCount;
    if (index < 0 || index >= kPasteFormatCount) return 0;
    *name = kPasteFormats[index];
    return 1;
}

int16_t pasteSpecial(GraphDocument* document) {
    const int16_t format = choosePasteFormat(pasteFormatName);
    if (format < 0 || format >= kPasteFormatCount) return 0;
    return pasteClipboardFormat(document, kPasteFormats[format]);
}

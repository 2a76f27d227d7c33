// Paste special of graph windows.
#include "graph/editor/pastespecial.h"

#include "framework/windows/clipboard.h"
#include "graph/editor/graphcommandops.h"

namespace {

constexpr const char* kPasteFormats[] = {kClipMetafile, kClipBitmap, kClipText, kClipRtf, "Qavo_Graphic_Format"};
constexpr int16_t kPasteFormatCount = 5;

} // namespace

int16_t pasteFormatName(int16_t index, const char** name) {
    if (!name) return kPasteFormatCount;
    if (index < 0 || index >= kPasteFormatCount) return 0;
    *name = kPasteFormats[index];
    return 1;
}

int16_t pasteSpecial(GraphDocument* document) {
    const GraphCommandOps* ops = getGraphCommandOps();
    if (!ops || !ops->pasteClipboardFormat) return 0;
    const int16_t format = choosePasteFormat(pasteFormatName);
    if (format < 0) return 0;
    ops->pasteClipboardFormat(document, format);
    return 1;
}

// Pasting the system clipboard's formats into a graph document.
#include "graph/editor/clipboardpaste.h"

#include <cstring>
#include <string>

#include "framework/base/alert.h"
#include "framework/files/files.h"
#include "framework/files/paths.h"
#include "framework/files/streamfile.h"
#include "framework/windows/clipboard.h"
#include "framework/windows/windowlist.h"
#include "graph/editor/chartpartops.h"
#include "graph/editor/graphclipboard.h"
#include "graph/editor/graphcommandops.h"
#include "graph/editor/insertlist.h"
#include "graph/editor/selection.h"
#include "graph/editor/textimport.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/elementlist.h"
#include "graph/model/elements/groupelement.h"
#include "graph/model/elements/textelement.h"
#include "graph/model/file/graphfile.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "resources/stringids.h"

namespace {

// The formats in the order they are preferred.
constexpr const char* kBestFirst[] = {kGraphClipboardFormat, kClipRtf, kClipText, kClipMetafile, kClipBitmap};

// Metafile and bitmap share one kind because both go through importClipboardPicture, which
// receives the format name and so can still tell them apart.
enum class PasteKind { graph, richText, plainText, picture, none };

PasteKind kindOf(const char* name) {
    if (!name) return PasteKind::none;
    if (std::strcmp(name, kGraphClipboardFormat) == 0) return PasteKind::graph;
    if (std::strcmp(name, kClipRtf) == 0) return PasteKind::richText;
    if (std::strcmp(name, kClipText) == 0) return PasteKind::plainText;
    if (std::strcmp(name, kClipMetafile) == 0 || std::strcmp(name, kClipBitmap) == 0) return PasteKind::picture;
    return PasteKind::none;
}

// What was taken from the clipboard: an exchange file (deleted with this
// record) or the bytes of a rich text.
struct ClipboardTake {
    // An empty path means there is no file to delete: the rich text branch leaves it empty, and
    // takeClipboardData empties it again on failure.
    char path[kMaxPath] = {};
    std::string richText;
    ClipboardTake() = default;
    // Not copyable, since two records with the same path would both try to delete the file.
    ClipboardTake(const ClipboardTake&) = delete;
    ClipboardTake& operator=(const ClipboardTake&) = delete;
    ~ClipboardTake() {
        if (path[0]) deleteFile(path);
    }
};

// Takes the format's data off the clipboard (which is opened and closed
// here). false when it is not there or cannot be written out.
bool takeClipboardData(const char* name, PasteKind kind, ClipboardTake* take) {
    // After this point every branch falls through to closeClipboard below, so the clipboard is not
    // left open when a format fails. An early return inside the switch would break that.
    if (!openClipboard()) return false;
    bool taken = false;
    switch (kind) {
        case PasteKind::graph: taken = getClipboardData(take->path, name, kClipFile | kClipLengthPrefix); break;
        case PasteKind::plainText: taken = getClipboardData(take->path, name, kClipFile | kClipText0); break;
        case PasteKind::picture: taken = getClipboardData(take->path, name, 0); break;
        case PasteKind::richText: {
            // Up to a terminating zero, which other programs may put behind.
            ClipboardBlock block{};
            taken = getClipboardData(&block, name, 0);
            if (taken) {
                const void* zero = std::memchr(block.data, 0, static_cast<size_t>(block.size));
                // In a block of 10 bytes with a zero at offset 7, n is 7 and the bytes behind are
                // dropped; without a zero all 10 are kept.
                const auto n = zero ? static_cast<const uint8_t*>(zero) - block.data : block.size;
                take->richText.assign(reinterpret_cast<const char*>(block.data), static_cast<size_t>(n));
            }
            break;
        }
        case PasteKind::none: break;
    }
    closeClipboard();
    if (!taken) take->path[0] = 0;
    return taken;
}

// A text that came out empty pastes nothing; one read in part before an
// error is pasted with what it holds.
bool holdsText(RecordList* list) {
    // Positions in a record list start at 1, and deleted records still occupy theirs, so each
    // record is tested before use.
    const int32_t n = countRecords(list, 0);
    for (int32_t p = 1; p <= n; ++p) {
        auto* e = static_cast<GraphElement*>(getRecord(list, p));
        if (e && !isRecordDeleted(e) && e->type == elementtype::text &&
            reinterpret_cast<const TextElement*>(e)->editor.length > 0)
            return true;
    }
    return false;
}

// Reads the taken data into the document's current (fresh) element list.
bool importTaken(GraphDocument* d, const char* name, PasteKind kind, const ClipboardTake& take) {
    // The import functions get no list as an argument: they add to d->elements, so the caller must
    // have put the fresh list there first.
    switch (kind) {
        case PasteKind::graph: return readGraphFileElements(d, take.path) != 0;
        case PasteKind::richText:
            if (take.richText.empty()) return false;
            // Only kTextElementMissing counts as failure here. A read that stopped early passes,
            // and holdsText later decides whether it left anything worth pasting.
            return importRichText(d, take.richText.data(), static_cast<int32_t>(take.richText.size())) !=
                   kTextElementMissing;
        case PasteKind::plainText: {
            int32_t size = 0;
            if (!getFileSize(take.path, &size) || size <= 0) return false;
            return importPlainText(d, take.path) != kTextElementMissing;
        }
        case PasteKind::picture: {
            const int16_t imported = importClipboardPicture(d, name, take.path);
            // A negative result is reported as a damaged file, while 0 fails without a message
            // from here.
            if (imported < 0) showMessage(ids::graph::fileDamaged, 1, take.path);
            return imported > 0;
        }
        case PasteKind::none: break;
    }
    return false;
}

} // namespace

int16_t readGraphFileElements(GraphDocument* d, const char* path) {
    StreamFile stream{};
    if (!openStream(&stream, path, 'r')) {
        showMessage(ids::graph::fileCannotOpen, 1, path);
        return 0;
    }
    // Only the elements and charts are asked for. The stream is closed before the result is looked
    // at, so a failed read closes it too.
    const int16_t read = readGraphFile(d, &stream, path, graphread::elementsOnly | graphread::withCharts);
    closeStream(&stream);
    return read ? 1 : 0;
}

int16_t pasteFromClipboard(GraphDocument* document) {
    // Only the first available format is tried. If pasting it fails, the result is 0 and the less
    // preferred formats are not attempted.
    for (const char* name : kBestFirst)
        if (isClipboardFormatAvailable(name)) return pasteClipboardFormat(document, name);
    return 0;
}

int16_t pasteClipboardFormat(GraphDocument* d, const char* name) {
    const PasteKind kind = kindOf(name);
    if (!d || kind == PasteKind::none) return 0;
    // Checked before the selection is touched, so a picture that cannot be imported leaves the
    // document's selection as it was.
    if (kind == PasteKind::picture && !canImportClipboardPicture()) {
        showMessage(ids::grapheditor::pictureNotPasted, 1);
        return 0;
    }
    refreshViewMapping(d);
    drawSelectionMarks(d, 0);
    // This must happen before d->elements is exchanged below, as it is the document's own elements
    // that lose their selection, not the pasted ones.
    deselectAll(d);
    RecordList* fresh = newRecordList();
    if (!fresh) {
        showMessage(ids::graph::outOfMemory, 1);
        return 0;
    }
    // Lives until the function returns, so the exchange file exists throughout the import and is
    // deleted on each way out.
    ClipboardTake take;
    if (!takeClipboardData(name, kind, &take)) {
        freeElementList(fresh);
        return 0;
    }
    RecordList* own = d->elements;
    // The document borrows the fresh list while the importers, fixGroupsAfterLoad,
    // attachLoadedCharts and selectAll work on it. There must be no return before d->elements gets
    // its own list back, or the document would lose its elements.
    d->elements = fresh;
    bool pasted = importTaken(d, name, kind, take);
    if (pasted) {
        fixGroupsAfterLoad(d);
        if (kind == PasteKind::graph) attachLoadedCharts(d, 1);
        selectAll(d, 1);
        // Every kind needs at least one record. The text kinds must also hold characters, so an
        // empty text element is not inserted.
        pasted =
            countRecords(fresh, 1) > 0 && (kind == PasteKind::graph || kind == PasteKind::picture || holdsText(fresh));
    }
    d->elements = own;
    // selectAll counted the fresh elements, but the document's own list is back and has nothing
    // selected.
    d->selectedCount = 0;
    if (!pasted) {
        // Until insertElementList is called, the fresh list belongs to this function, which has to
        // free it when it gives up.
        freeElementList(fresh);
        return 0;
    }
    Rect box{0, 0, 0, 0};
    // Relies on selectAll having marked the fresh elements. The count in the document was reset,
    // but the flags on the elements were not.
    unionSelectedBounds(fresh, &box, 0);
    Rect visible{0, 0, 0, 0};
    getVisibleDocRect(d, &visible);
    // The same rectangle serves the insertion and the redraw, so the area invalidated is the one
    // the elements were placed in.
    const Rect target = placeInsertedBox(visible, box);
    if (!insertElementList(d->frameWindow, fresh, target)) return 0;
    d->modified = 1;
    invalidateDocRect(d, target);
    return 1;
}

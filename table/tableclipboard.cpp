// The clipboard table, its rendering for other programs and pasting.
#include "table/tableclipboard.h"

#include <algorithm>
#include <cstring>

#include "framework/base/alert.h"
#include "framework/base/national.h"
#include "framework/files/files.h"
#include "framework/files/paths.h"
#include "framework/files/streamfile.h"
#include "framework/windows/clipboard.h"
#include "resources/stringids.h"
#include "table/cellfitting.h"
#include "table/importoptions.h"
#include "table/recordingpause.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tablerecorders.h"
#include "table/tabletextlists.h"
#include "table/tabletextwriter.h"
#include "table/tableundo.h"
#include "table/tablewindowops.h"

namespace {

// More used cells than this make the program ask at its end.
constexpr int64_t kLargeClipboardBlock = 500;

// Global: the program has one clipboard table, the block last copied, and
// knows whether the clipboard holds it; both belong to the main thread.
struct ClipboardState {
    // Never shown in a window: startTableModule sets its window to null. It is refilled by
    // copyCells and read by pasting and rendering.
    TableDocument table;
    // True from a successful copyCells until the clipboard is emptied, the user drops the block at
    // closing, or the module starts or ends. While it is true, pasteCells takes the table directly
    // and no file is involved.
    bool holdsTable = false;
    // Stays true after endTableModule, so a second start reuses the initialised document.
    bool started = false;
};
ClipboardState& state() {
    static ClipboardState s;
    return s;
}

struct Block {
    int32_t line1, column1, line2, column2;
};

Block selectedBlock(const TableDocument* doc) {
    return {std::max(std::min(doc->selLine1, doc->selLine2), 0),
            std::max(std::min(doc->selColumn1, doc->selColumn2), 0),
            std::min(std::max(doc->selLine1, doc->selLine2), doc->lineCount - 1),
            std::min(std::max(doc->selColumn1, doc->selColumn2), doc->columnCount - 1)};
}

// Writes the clipboard table into a new exchange file and puts it on the
// clipboard (which is open, or a render request runs) as `format`.
bool renderFormat(const char* format, int16_t csv) {
    StreamFile stream{};
    char path[kMaxPath];
    if (!createClipboardFile(&stream, path)) {
        showMessage(ids::framework::fileNotWritten, 1, path);
        return false;
    }
    bool ok = writeTableTextStream(&state().table, &stream, nationalTableTextOptions(csv)) != 0;
    // closeStream stands first so that it runs even after a failed write; the file must be closed
    // before it can be deleted below.
    ok = closeStream(&stream) && ok;
    if (!ok) {
        deleteFile(path);
        showMessage(ids::framework::fileNotWritten, 1, path);
        return false;
    }
    // The file is deleted once it is read.
    return putClipboardData(format, kClipText0 | kClipFile | kClipIsOpen, path, 0) != 0;
}

// Needs the clipboard open or a render request running. The results are ignored so that a failing
// CSV does not keep the plain text from being rendered.
void renderBoth() {
    renderFormat(kClipCsv, 1);
    renderFormat(kClipText, 0);
}

// Pastes the clipboard table at the selection's first corner.
int16_t pasteClipboardTable(TableDocument* doc) {
    const TableDocument& clip = state().table;
    if (clip.lineCount <= 0 || clip.columnCount <= 0) return 0;
    const Block at = selectedBlock(doc);
    const int64_t line2 = int64_t{at.line1} + clip.lineCount - 1;
    const int64_t column2 = int64_t{at.column1} + clip.columnCount - 1;
    if (line2 >= kMaxTableLines || column2 >= kMaxTableColumns) {
        alertMessage(ids::table::tableTooLarge);
        return 0;
    }
    beginTableEdit(doc);
    // Growing comes first because the loops below index doc->cells up to column2. The whole target
    // range is then recorded at once, before the pause, including cells that are empty now.
    int16_t ok = growTableToHold(doc, static_cast<int32_t>(line2), static_cast<int32_t>(column2)) &&
                 recordCellRange(doc, at.line1, at.column1, static_cast<int32_t>(line2), static_cast<int32_t>(column2));
    if (!ok) alertMessage(ids::graph::outOfMemory);
    if (ok) {
        // Both scopes end with this block, before endTableEdit and the redraw, so the fitting has
        // been done by then.
        RecordingPause pause(doc);
        CellFittingScope fitting(doc);
        // The target block is emptied, then every filled cell of the
        // clipboard table is copied: the work follows the filled cells.
        for (int32_t c = 0; c < clip.columnCount && ok; ++c) {
            const int32_t column = at.column1 + c;
            int32_t line = at.line1;
            // nextFilledCell moves line on to the cell it finds, which may lie below the block,
            // hence the test against line2. Cells that are blank in the clipboard table thus end
            // up blank here too.
            for (const char* text = nextFilledCell(doc->cells[column], &line); text && line <= line2 && ok;
                 text = nextFilledCell(doc->cells[column], &line))
                ok = clearCell(doc, line++, column);
            line = 0;
            for (const char* text = nextFilledCell(clip.cells[c], &line); text && ok;
                 text = nextFilledCell(clip.cells[c], &line)) {
                ok = copyCellText(doc, &clip, at.line1 + line, column, line, c, 0);
                ++line;
            }
        }
        if (!ok) alertMessage(ids::graph::outOfMemory);
    }
    requestScrollRangeUpdate(doc);
    // Set on failure too, since some cells may have changed before it.
    doc->flags |= tableflag::modified;
    endTableEdit(doc, ids::table::insertion);
    invalidateTableArea(doc, nullptr);
    return ok;
}

// Imports the clipboard's `format` (CSV or text) at the selection.
int16_t pasteFormat(TableDocument* doc, const char* format) {
    char path[kMaxPath] = {};
    if (!openClipboard()) return 0;
    // The data arrives as a file whose path is written into path; this function deletes it after
    // the import, whether or not that succeeded.
    const bool got = isClipboardFormatAvailable(format) && getClipboardData(path, format, kClipText0 | kClipFile);
    closeClipboard();
    if (!got) return 0;
    ImportOptions options;
    options.kind = ImportKind::text;
    // Only CSV sets a separator and quoting; plain text keeps the defaults of ImportOptions. The
    // separator is the national list separator, or a comma when none is given.
    if (std::strcmp(format, kClipCsv) == 0) {
        char separator[2] = {};
        queryNationalSeparator(national::listSeparator, separator);
        options.separator = static_cast<unsigned char>(separator[0] ? separator[0] : ',');
        options.options = importopt::everySeparator | importopt::quoted;
        options.quote1 = '"';
    }
    beginTableEdit(doc);
    const int16_t ok = runTableImport(doc, path, nullptr, &options, 1, 0, 0, 1);
    doc->flags |= tableflag::modified;
    endTableEdit(doc, ids::table::insertion);
    deleteFile(path);
    requestScrollRangeUpdate(doc);
    invalidateTableArea(doc, nullptr);
    return ok;
}

// pasteSpecial uses the position in this list as the chosen format and accepts only 0 and 1, so
// the order matters.
constexpr const char* kPasteFormats[] = {kClipText, kClipCsv, kClipCsq};

// Called with a null name it answers the number of formats, otherwise it gives the name at index
// and returns 1, or 0 outside the list.
int16_t listPasteFormats(int16_t index, const char** name) {
    constexpr int16_t count = sizeof kPasteFormats / sizeof kPasteFormats[0];
    if (!name) return count;
    if (index < 0 || index >= count) return 0;
    *name = kPasteFormats[index];
    return 1;
}

} // namespace

int16_t copyCells(TableDocument* doc) {
    const Block b = selectedBlock(doc);
    // Leaves before anything is freed, so an empty selection keeps the block copied earlier.
    if (b.line1 > b.line2 || b.column1 > b.column2) return 0;
    ClipboardState& s = state();
    setTablePointer(1);
    freeTableCells(&s.table);
    int16_t ok = resizeTable(&s.table, b.line2 - b.line1 + 1, b.column2 - b.column1 + 1);
    for (int32_t c = b.column1; c <= b.column2 && ok; ++c) {
        int32_t line = b.line1;
        for (const char* text = nextFilledCell(doc->cells[c], &line); text && line <= b.line2 && ok;
             text = nextFilledCell(doc->cells[c], &line)) {
            // Only filled cells get here, so null means a failure and not an empty cell.
            ok = putCellText(&s.table, line - b.line1, c - b.column1, text, static_cast<int32_t>(std::strlen(text))) !=
                 nullptr;
            ++line;
        }
    }
    // Taking the clipboard tells the previous owner (perhaps this one).
    if (ok) ok = setClipboardOwner(clipboardRender, kAnnounceText) && offerClipboardFormat(kClipCsv);
    // Set after taking the clipboard: if this program was already the owner, that step calls
    // clipboardRender with kClipboardEmptied, which clears the flag.
    s.holdsTable = ok != 0;
    setTablePointer(0);
    return ok;
}

// Opens no edit of its own: cutCells and deleteCells wrap it in one, each under its own name. A
// failure stops the loop and leaves the cells before it cleared.
int16_t clearSelectedCells(TableDocument* doc) {
    const Block b = selectedBlock(doc);
    doc->flags |= tableflag::modified;
    int16_t ok = 1;
    for (int32_t c = b.column1; c <= b.column2 && ok; ++c) {
        int32_t line = b.line1;
        for (const char* text = nextFilledCell(doc->cells[c], &line); text && line <= b.line2 && ok;
             text = nextFilledCell(doc->cells[c], &line))
            ok = clearCell(doc, line++, c);
    }
    requestScrollRangeUpdate(doc);
    invalidateTableArea(doc, nullptr);
    return ok;
}

// Copies first, so that a failed copy leaves the cells in place.
int16_t cutCells(TableDocument* doc) {
    if (!copyCells(doc)) return 0;
    beginTableEdit(doc);
    const int16_t ok = clearSelectedCells(doc);
    endTableEdit(doc, ids::table::cutting);
    return ok;
}

int16_t deleteCells(TableDocument* doc) {
    beginTableEdit(doc);
    const int16_t ok = clearSelectedCells(doc);
    endTableEdit(doc, ids::table::deletion);
    return ok;
}

// The program's own block comes first, then CSV, which keeps the cell borders by quoting, then
// plain text.
int16_t pasteCells(TableDocument* doc) {
    if (state().holdsTable) return pasteClipboardTable(doc);
    if (isClipboardFormatAvailable(kClipCsv)) return pasteFormat(doc, kClipCsv);
    if (isClipboardFormatAvailable(kClipText)) return pasteFormat(doc, kClipText);
    return 0;
}

int16_t pasteSpecial(TableDocument* doc) {
    const int16_t chosen = choosePasteFormat(listPasteFormats);
    if (chosen < 0 || chosen > 1) return 0; // "CSQ" is recognised, not read
    return pasteFormat(doc, kPasteFormats[chosen]);
}

int16_t canPaste() {
    for (const char* format : kPasteFormats)
        if (isClipboardFormatAvailable(format)) return 1;
    return 0;
}

// The callback copyCells registers with setClipboardOwner. Copying only announces the formats; the
// files are written here, on request or at closing.
int32_t clipboardRender(int16_t reason, void*) {
    ClipboardState& s = state();
    switch (reason) {
        case kClipboardEmptied: s.holdsTable = false; return 0;
        case kClipboardRender: renderBoth(); return 0;
        case kClipboardClosing: {
            if (!s.holdsTable) return 0;
            // The product covers the used area, gaps included: 25 lines by 20 columns make 500 and
            // do not ask, 100 by 6 make 600 and do.
            const int64_t cells = int64_t{usedLineCount(&s.table)} * usedColumnCount(&s.table);
            if (cells > kLargeClipboardBlock && showMessage(ids::graph::keepClipboardBlock, 0) == 1) {
                freeTableCells(&s.table);
                s.holdsTable = false;
                setClipboardOwner(nullptr, 0);
                return 0;
            }
            // Nobody can answer render requests once the program has ended, so both formats are
            // written out now. Unlike a render request, closing has to open the clipboard itself.
            if (openClipboard()) {
                renderBoth();
                closeClipboard();
            }
            return 0;
        }
        default: return 0;
    }
}

int16_t clipboardHoldsTable() { return state().holdsTable ? 1 : 0; }

// Never null, even when nothing was copied; the next copyCells replaces the contents.
const TableDocument* getClipboardTable() { return &state().table; }

void startTableModule() {
    ClipboardState& s = state();
    s.holdsTable = false;
    addClipboardFormat(kClipCsv);
    // Initialised on the first start only; later starts just empty the table below.
    if (!s.started) initTableDocument(&s.table);
    s.started = true;
    s.table.window = nullptr;
    s.table.flags &= static_cast<uint8_t>(~(tableflag::autoSize | tableflag::undoOn));
    freeTableCells(&s.table);
}

void endTableModule() {
    ClipboardState& s = state();
    freeTableCells(&s.table);
    s.holdsTable = false;
    removeClipboardFormat(kClipCsv);
    freeTableTextLists();
}

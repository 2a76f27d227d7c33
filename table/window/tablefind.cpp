// Find and replace over the cells of a table window: the walk over the
// filled cells, the plain-text replacements and the cell editor's search.
#include "table/window/tablefind.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/base/ownedstring.h"
#include "framework/windows/form.h"
#include "framework/windows/pointers.h"
#include "resources/stringids.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tableundo.h"
#include "table/window/celledit.h"
#include "table/window/tableview.h"
#include "text/markuptag.h"
#include "text/searchdialog.h"
#include "text/textedit.h"
#include "text/textsearch.h"

namespace {

// Request flags of the table search: the form's "only in the selection"
// option, and the bit that runs while a walk does (the editor's search then
// leaves the form open for the next cell).
constexpr uint16_t kOnlySelection = searchflag::option2;
constexpr uint16_t kTableSearchRuns = searchflag::inSelection;
static_assert(kTableSearchRuns == searchoption::keepOpen);

// Filled cells examined between two looks at the form's messages while no
// cell holds the text.
constexpr int32_t kCellsBetweenPumps = 256;
// Most form messages taken at one look, so that a flood cannot hold the walk.
constexpr int32_t kMostPumpedMessages = 64;

// Global: the table window that findInTable walks; it refuses to close
// while the walk holds its document.
QplWindow* searchedWindow = nullptr;

// A block of allocMem owned for the length of a scope.
struct OwnedText {
    char* text = nullptr;
    OwnedText() = default;
    OwnedText(const OwnedText&) = delete;
    OwnedText& operator=(const OwnedText&) = delete;
    ~OwnedText() { freeMem(text); }
};

bool isBackward(const SearchRequest* r) { return (r->flags & searchoption::backward) != 0; }
bool isFormClosed(const SearchRequest* r) { return (r->flags & searchflag::close) != 0; }

// A single slash starts a tag; two stand for one slash character.
bool hasFormatTag(const char* text) {
    for (const char* p = std::strchr(text, '/'); p; p = std::strchr(p + 2, '/'))
        if (p[1] != '/') return true;
    return false;
}

// The characters of a cell text without tags.
void plainTextOf(const char* markup, std::string* out) {
    out->clear();
    for (const char* p = markup; *p; ++p) {
        out->push_back(*p);
        if (*p == '/' && p[1] == '/') ++p;
    }
}

// Whether the cell holds the search text among the characters it shows,
// exactly as the cell's own search will look for it: a formatted cell
// without its tags (a tag inside a word would hide the word otherwise).
bool isCandidate(const char* cell, bool formatted, const SearchRequest* r, std::string* scratch) {
    if (formatted) {
        char* plain = markupToPlainText(cell);
        scratch->assign(plain);
        if (plain != cell) freeMem(plain);
    } else {
        plainTextOf(cell, scratch);
    }
    int32_t end = 0;
    return findPattern(scratch->data(), static_cast<int32_t>(scratch->size()), r->searchText, 0, &end,
                       (r->flags & searchoption::matchCase) ? 1 : 0, (r->flags & searchoption::wildcards) ? 1 : 0,
                       1) >= 0;
}

// Takes the form's pending messages: the user may close it meanwhile.
void pumpSearchForm(SearchRequest* r) {
    for (int32_t i = 0; i < kMostPumpedMessages && pumpFormMessage(&r->form); ++i) {}
}

// A copy of the cell's characters in a block of allocMem, as the plain-text
// search takes it; false after the out-of-memory alert.
bool copyPlainText(const TableDocument* doc, int32_t line, int32_t column, std::string* plain, OwnedText* out) {
    plainTextOf(getCellText(doc, line, column), plain);
    if (setString(&out->text, plain->c_str())) return true;
    alertMessage(ids::graph::outOfMemory);
    return false;
}

// Replace all in a cell without formatting: every occurrence in turn, each
// change of the text one table edit. 0 after a memory failure.
int16_t replaceAllInPlainCell(TableDocument* doc, int32_t line, int32_t column, SearchRequest* r) {
    const bool backward = isBackward(r);
    r->position = -1; // from the end backwards, else from the start
    std::string plain;
    for (;;) {
        OwnedText text;
        if (!copyPlainText(doc, line, column, &plain, &text)) return 0;
        if (!findInString(&text.text, r)) return 1;
        const int32_t start = r->position;
        if (!replaceInString(&text.text, r)) return 0;
        // Backwards the next occurrence ends at or before this one's start,
        // whatever the replacement holds.
        if (backward) r->position = start;
        if (plain == text.text) continue;
        const std::string markup = plainToMarkup(text.text);
        beginTableEdit(doc);
        const int16_t stored = storeCellText(doc, line, column, markup.data(), static_cast<int32_t>(markup.size()), 1);
        endTableEdit(doc, stored ? static_cast<int32_t>(ids::table::cellText) : kNoUndoStep);
        if (!stored) return 0;
        doc->flags |= tableflag::modified;
    }
}

// The cell in the cell editor with the editor's own search from its start
// (backwards from its end). The cell stays in editing when the form was
// closed meanwhile. A cell in which nothing was replaced keeps its text as
// it was: the editor writes the same formatting in tags of its own, which
// is no change of the user's. 0 when the editing could not start.
int16_t searchInCellEditor(QplWindow* window, TableDocument* doc, int32_t line, int32_t column, SearchRequest* r) {
    if (doc->selLine1 != line || doc->selColumn1 != column) selectCells(window, line, column, line, column, 1, 1);
    if (!startCellEdit(window, line, column, 0)) return 0;
    TextEditor* editor = &doc->cellEditor;
    const TextPos at{isBackward(r) ? editor->length : 0, 0};
    setEditorSelection(editor, &at, &at, 1, 1);
    const int32_t replacements = r->replaceCount;
    runEditorSearch(editor, nullptr, r);
    if (isFormClosed(r)) return 1;
    clearEditorSelection(editor);
    if (r->replaceCount == replacements)
        cancelCellEdit(window);
    else
        finishCellEdit(window);
    return 1;
}

// The walk: the range, its direction and the cell it stands on.
struct Walk {
    int32_t line1, column1, line2, column2;
    bool backward;
    int32_t line, column;
};

// Moves to the first filled cell at or after the walk's cell in the walk's
// order; false at the end of the range. Empty cells hold nothing to find,
// so only filled ones are visited: the walk costs what the filled cells
// cost, however large the table.
bool seekFilledCell(const TableDocument* doc, Walk* w, const char** text) {
    const int32_t step = w->backward ? -1 : 1;
    while (w->backward ? w->column >= w->column1 : w->column <= w->column2) {
        const bool inColumn = w->backward ? w->line >= w->line1 : w->line <= w->line2;
        if (inColumn && static_cast<size_t>(w->column) < doc->cells.size()) {
            const CellColumn& cells = doc->cells[static_cast<size_t>(w->column)];
            int32_t line = w->line;
            const char* found = w->backward ? previousFilledCell(cells, &line) : nextFilledCell(cells, &line);
            if (found && (w->backward ? line >= w->line1 : line <= w->line2)) {
                w->line = line;
                *text = found;
                return true;
            }
        }
        w->column += step;
        w->line = w->backward ? w->line2 : w->line1;
    }
    return false;
}

} // namespace

SearchRequest* tableSearchRequest() {
    // Global: one request serves every table search of the run, so that the
    // form shows the last texts and options again.
    static char searchText[kSearchTextSize];
    static char replaceText[kSearchTextSize];
    static SearchRequest request{.flags = 0,
                                 .searchText = searchText,
                                 .replaceText = replaceText,
                                 .position = -2,
                                 .callerValue = 0,
                                 .replaceCount = -1,
                                 .form = {}};
    return &request;
}

bool isTableSearchRunning(const QplWindow* window) { return window && searchedWindow == window; }

int16_t replaceInCell(QplWindow* window, int32_t line, int32_t column, SearchRequest* r, int16_t formatted) {
    TableDocument* doc = tableDocumentOf(window);
    if (!doc || !r || !r->searchText) return 1;
    if (!formatted) {
        if (r->flags & searchflag::find) {
            r->position = -1;
            std::string plain;
            OwnedText text;
            if (!copyPlainText(doc, line, column, &plain, &text)) return 0;
            if (!findInString(&text.text, r)) return 1;
            scrollCellIntoView(window, line, column);
        } else if (r->flags & searchflag::replaceAll) {
            return replaceAllInPlainCell(doc, line, column, r);
        }
    }
    return searchInCellEditor(window, doc, line, column, r);
}

int16_t searchTable(QplWindow* window, SearchRequest* r, int32_t line1, int32_t column1, int32_t line2,
                    int32_t column2) {
    TableDocument* doc = tableDocumentOf(window);
    if (!doc || !r || !r->searchText || !r->searchText[0]) return 1;
    Walk w{std::max(line1, 0),
           std::max(column1, 0),
           std::min(line2, doc->lineCount - 1),
           std::min(column2, doc->columnCount - 1),
           isBackward(r),
           0,
           0};
    if (w.line1 > w.line2 || w.column1 > w.column2) return 1;
    if (r->flags & kOnlySelection) {
        w.line = w.backward ? w.line2 : w.line1;
        w.column = w.backward ? w.column2 : w.column1;
    } else {
        w.line = std::clamp(doc->selLine1, w.line1, w.line2);
        w.column = std::clamp(doc->selColumn1, w.column1, w.column2);
    }
    std::string scratch;
    int32_t examined = 0;
    const char* text = nullptr;
    while (seekFilledCell(doc, &w, &text)) {
        const int32_t line = w.line, column = w.column;
        w.line += w.backward ? -1 : 1;
        const bool formatted = hasFormatTag(text);
        if (!isCandidate(text, formatted, r, &scratch)) {
            if (++examined % kCellsBetweenPumps == 0) {
                pumpSearchForm(r);
                if (isFormClosed(r)) break;
            }
            continue;
        }
        selectCells(window, line, column, line, column, 1, 1);
        pumpSearchForm(r);
        if (isFormClosed(r)) break;
        setPointer(pointershape::wait);
        if (!replaceInCell(window, line, column, r, formatted ? 1 : 0)) return 0;
        if (isFormClosed(r)) {
            scrollCellIntoView(window, line, column);
            break;
        }
    }
    return 1;
}

int16_t findInTable(QplWindow* window, SearchRequest* r) {
    TableDocument* doc = tableDocumentOf(window);
    if (!doc || !r || searchedWindow) return 0;
    const int32_t line1 = std::min(doc->selLine1, doc->selLine2), line2 = std::max(doc->selLine1, doc->selLine2);
    const int32_t column1 = std::min(doc->selColumn1, doc->selColumn2),
                  column2 = std::max(doc->selColumn1, doc->selColumn2);
    if (line1 == line2 && column1 == column2) r->flags = static_cast<uint16_t>(r->flags & ~kOnlySelection);
    r->position = -2;
    r->flags = static_cast<uint16_t>(r->flags & ~(searchflag::commands | searchflag::close));
    if (!openSearchDialog(r, 0)) return 0;
    const int32_t saved[4] = {doc->selLine1, doc->selColumn1, doc->selLine2, doc->selColumn2};
    if (r->flags & searchflag::commands) {
        searchedWindow = window;
        r->flags |= kTableSearchRuns;
        // The document windows stay disabled while the walk runs between
        // the form's commands: nothing but the form changes the table.
        const bool modal = beginModal(r->form.frame) != 0;
        if (r->flags & kOnlySelection)
            searchTable(window, r, line1, column1, line2, column2);
        else
            searchTable(window, r, 0, 0, doc->lineCount - 1, doc->columnCount - 1);
        if (modal) leaveModal(r->form.frame);
        searchedWindow = nullptr;
    }
    if (!isEditingCell(doc)) selectCells(window, saved[0], saved[1], saved[2], saved[3], 1, 1);
    scrollCellIntoView(window, doc->selLine1, doc->selColumn1);
    // The count of replacements speaks of the selection only when the walk
    // kept to it.
    if (!(r->flags & kOnlySelection)) r->flags = static_cast<uint16_t>(r->flags & ~kTableSearchRuns);
    closeSearchDialog(r);
    r->flags = static_cast<uint16_t>(r->flags & ~kTableSearchRuns);
    return 1;
}

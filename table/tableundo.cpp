// Edit brackets, undo steps and their replay.
#include "table/tableundo.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "framework/base/memory.h"
#include "table/tablecells.h"
#include "table/tablecolumns.h"
#include "table/tabledocument.h"
#include "table/tablefont.h"
#include "table/tablegeometry.h"
#include "table/tablewindowops.h"
#include "table/tablelines.h"
#include "table/tablerecorders.h"
#include "table/tabletitles.h"
#include "table/undobytes.h"

namespace {

// The memory one entry takes: its data plus the entry record itself.
int32_t entryBytes(const TableUndoEntry& entry) { return entry.size + static_cast<int32_t>(sizeof(TableUndoEntry)); }

TableUndoEntry* entryAtTableUndo(const DynArray* entries, int32_t index) {
    return static_cast<TableUndoEntry*>(getArrayItem(entries, index));
}

// What an entry redraws after its replay.
enum class Redraw { none, area, whole };

// Gathers what the replayed entries touch into one rectangle, so that a step of many entries
// invalidates the table once. Once whole is set, it wins over any rectangle.
struct RedrawArea {
    bool whole = false;
    bool have = false;
    Rect rect{};

    void addWhole() { whole = true; }
    void add(TableDocument* doc, TableArea part, int32_t line, int32_t column) {
        if (whole) return;
        Rect r;
        if (!tableAreaRect(doc, part, line, column, &r)) {
            whole = true; // the view cannot say: redraw everything
            return;
        }
        // An empty rectangle has nothing to redraw and must not stretch the union.
        if (r.w <= 0 || r.h <= 0) return;
        // The first rectangle is taken as it is; a union with the initial zero rectangle would
        // reach to the origin.
        if (have)
            unionRect(&rect, rect, r);
        else
            rect = r;
        have = true;
    }
    void apply(TableDocument* doc) const {
        if (whole)
            invalidateTableArea(doc, nullptr);
        else if (have)
            invalidateTableArea(doc, &rect);
    }
};

// Replays one entry through the table's setters; false when it failed.
bool replayEntry(TableDocument* doc, const TableUndoEntry& entry, RedrawArea* redraw) {
    // The bytes must be read in the order in which the recorder of that kind wrote them. The
    // setters called below record the state they replace, which is how the inverse step comes
    // about.
    UndoBytesReader r(entry.data, entry.size);
    int32_t a = 0, b = 0, c = 0;
    int16_t s = 0, t = 0;
    switch (entry.kind) {
        case tableundo::cellText: {
            // The length must fit the bytes left in the entry, or restoreCellText would be given
            // text beyond its end. False stops the replay of the whole step.
            if (!r.getInt32(&a) || !r.getInt32(&b) || !r.getInt32(&c) || c < 0 || c > r.end - r.p) return false;
            if (!restoreCellText(doc, a, b, r.p, c)) return false;
            redraw->add(doc, TableArea::cell, a, b);
            return true;
        }
        case tableundo::cellBlock: redraw->addWhole(); return restoreCellBlock(doc, &entry) != 0;
        case tableundo::lineChosen:
            if (r.getInt32(&a) && r.getInt16(&s)) {
                setLineChosen(doc, a, s);
                redraw->add(doc, TableArea::line, a, 0);
            }
            return true;
        case tableundo::columnRecord: {
            ColumnRecord record;
            if (r.getInt32(&a) && readColumnRecordBytes(&r, &record)) {
                setColumnRecord(doc, a, record);
                redraw->add(doc, TableArea::columnHeader, 0, a);
            }
            return true;
        }
        case tableundo::columnRole:
            if (r.getInt32(&a) && r.getInt32(&b) && r.getInt16(&s) && r.getInt16(&t)) {
                setColumnRoleFields(doc, a, b, static_cast<uint8_t>(s), t);
                redraw->add(doc, TableArea::columnRoleBand, 0, a);
            }
            return true;
        case tableundo::titles: {
            // Starting with empty texts gives the titles after a failed read a valid value.
            const char* text[3] = {"", "", ""};
            int32_t length;
            for (auto& title : text)
                if (!r.getText(&title, &length)) break;
            setTableTitles(doc, text);
            return true;
        }
        case tableundo::columnWidth:
            // The entry holds the change of width, not the old width: a column now 120 wide with a
            // recorded change of 20 goes back to 100. The 64-bit difference cannot overflow and is
            // clamped to the range of int32_t from 0 up.
            if (r.getInt32(&a) && r.getInt32(&b))
                setColumnWidth(
                    doc, a, static_cast<int32_t>(std::clamp<int64_t>(int64_t(columnWidth(doc, a)) - b, 0, INT32_MAX)),
                    0);
            return true;
        case tableundo::lineHeight:
            if (r.getInt32(&a) && r.getInt32(&b)) {
                setLineHeight(doc, a, b, 0);
                redraw->add(doc, TableArea::linesFrom, a, 0);
            }
            return true;
        case tableundo::tableFont:
            if (r.getInt16(&s) && r.getInt32(&a)) setTableFont(doc, s, a);
            redraw->addWhole();
            return true;
        case tableundo::columnEdge:
            if (r.getInt32(&a) && r.getInt32(&b)) setColumnEdge(doc, a, b);
            redraw->addWhole();
            return true;
        case tableundo::redrawAll:
            // Kept in the inverse step too, so that a redo redraws everything.
            recordRedrawAll(doc);
            redraw->addWhole();
            return true;
        case tableundo::columnEdges: redraw->addWhole(); return restoreColumnEdges(doc, &entry) != 0;
        case tableundo::lineFlags: redraw->addWhole(); return restoreLineFlags(doc, &entry) != 0;
        case tableundo::tableSize: redraw->addWhole(); return restoreTableSize(doc, &entry) != 0;
        // An unknown kind is passed over as done, so the remaining entries are still replayed.
        default: return true;
    }
}

} // namespace

// Recording needs undo switched on and either an open edit bracket or a running undo. The second
// case lets the setters gather the inverse entries without a bracket.
bool isRecordingUndo(const TableDocument* doc) {
    return doc && (doc->flags & tableflag::undoOn) && (doc->undoDepth != 0 || (doc->flags & tableflag::undoReplay));
}

int16_t recordUndoEntry(TableDocument* doc, int16_t kind, const void* data, int32_t size) {
    // Answers success when nothing is to be recorded, so callers treat 0 only as a lack of memory
    // and can give up their change before making it.
    if (!isRecordingUndo(doc)) return 1;
    TableUndoEntry entry{kind, size, nullptr};
    if (size > 0) {
        entry.data = allocMem(size);
        if (!entry.data) return 0;
        std::memcpy(entry.data, data, static_cast<size_t>(size));
    }
    // A full list grows by half its size, so that an edit of a million
    // cells gathers its entries in linear time (a fixed step copies the list
    // once every few entries).
    DynArray& list = doc->undoEntries;
    // A full list of 1000 entries gets a step of 500, unless its step is already larger.
    if (list.count == list.capacity && list.count / 2 > list.growStep) list.growStep = list.count / 2;
    if (!appendArrayItem(&list, &entry)) {
        // The list did not take the entry, so its data has no other owner.
        freeMem(entry.data);
        return 0;
    }
    return 1;
}

void freeUndoEntries(DynArray* entries) {
    for (int32_t i = entries->count - 1; i >= 0; --i) freeMem(entryAtTableUndo(entries, i)->data);
    freeArray(entries);
}

void switchTableUndo(TableDocument* doc, int16_t on) {
    if (on)
        doc->flags |= tableflag::undoOn;
    else
        doc->flags &= static_cast<uint8_t>(~tableflag::undoOn);
}

// Brackets nest: inner edits only raise the depth, and their entries join the step of the
// outermost one.
void beginTableEdit(TableDocument* doc) { ++doc->undoDepth; }

void endTableEdit(TableDocument* doc, int32_t menuTextId) {
    if (doc->undoDepth <= 0) return; // an unbalanced close changes nothing
    // An edit that changed nothing leaves no empty step behind.
    if ((doc->flags & tableflag::undoOn) && doc->undoDepth == 1 && menuTextId != kNoUndoStep &&
        doc->undoEntries.count > 0)
        pushTableUndoStep(doc, static_cast<StringId>(menuTextId), 1);
    --doc->undoDepth;
}

int16_t pushTableUndoStep(TableDocument* doc, StringId menuTextId, int16_t newAction) {
    int32_t bytes = 0;
    for (int32_t i = 0; i < doc->undoEntries.count; ++i) bytes += entryBytes(*entryAtTableUndo(&doc->undoEntries, i));
    // The step gets a copy of the array header and so shares the storage with the document until
    // the push has succeeded.
    auto* step = new (std::nothrow) TableUndoStep{doc->undoEntries, menuTextId, bytes};
    if (!step) return 0;
    if (!pushTableUndoEntry(doc, step, menuTextId, newAction)) {
        delete step; // the entries stay gathered and join the next step
        clearTableUndoList(doc);
        return 0;
    }
    // The storage now belongs to the step alone. Without the reset, the next recorded entry would
    // be appended to the step's own array. The growth step goes back too, as a large edit may have
    // raised it.
    doc->undoEntries.data = nullptr;
    doc->undoEntries.count = 0;
    doc->undoEntries.capacity = 0;
    doc->undoEntries.growStep = kUndoEntryGrowStep;
    // Counted only after a successful push; freeTableUndoStep subtracts the same number.
    addTableUndoBytes(doc, bytes);
    return 1;
}

int16_t applyTableUndoStep(TableDocument* doc, TableUndoStep* step, int16_t isUndo) {
    setTablePointer(1);
    // Makes isRecordingUndo true, so the setters record what they overwrite. Without isUndo this
    // function neither sets the flag nor pushes an inverse step.
    if (isUndo) doc->flags |= tableflag::undoReplay;
    RedrawArea redraw;
    bool ok = true;
    // Runs from the last entry to the first, because later entries hold states made by earlier
    // ones. If a cell went from A to B to C, the entries hold A and B; putting back B, then A,
    // ends at A. The inverse entries are gathered in that reversed order, so replaying them
    // backwards restores the original sequence.
    for (int32_t i = step->entries.count - 1; i >= 0 && ok; --i)
        ok = replayEntry(doc, *entryAtTableUndo(&step->entries, i), &redraw);
    // Done even after a failure, since the entries replayed before it have changed the table.
    redraw.apply(doc);
    if (isUndo) {
        const StringId menuText = step->menuText;
        // A failed push clears the undo list (and may release this step).
        if (!pushTableUndoStep(doc, menuText, 0)) {
            // The list is gone: the inverse entries belong to no step any more.
            freeUndoEntries(&doc->undoEntries);
            doc->undoEntries.growStep = kUndoEntryGrowStep;
            ok = false;
        }
        doc->flags &= static_cast<uint8_t>(~tableflag::undoReplay);
    }
    setTablePointer(0);
    return ok ? 1 : 0;
}

void freeTableUndoStep(TableDocument* doc, TableUndoStep* step) {
    if (!step) return;
    freeUndoEntries(&step->entries);
    // The size is read from the step, so this has to come before the delete.
    subTableUndoBytes(doc, step->bytes);
    delete step;
}

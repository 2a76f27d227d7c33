// Mouse input of the table window: the rules for cells, headers and corner,
// the selection drag and the column-border drag (each an override handler of
// the window while it holds the mouse), and the pointer shape.
#include "table/window/tablemouse.h"

#include <algorithm>
#include <utility>

#include "framework/resources/systemvalues.h"
#include "framework/windows/dragdrop.h"
#include "framework/windows/pointers.h"
#include "framework/windows/window.h"
#include "framework/windows/windowlist.h"
#include "framework/windows/windowmessages.h"
#include "resources/stringids.h"
#include "table/columnroles.h"
#include "table/rolepatterns.h"
#include "table/tablecolumns.h"
#include "table/tabledocument.h"
#include "table/tablegeometry.h"
#include "table/tableundo.h"
#include "table/window/celledit.h"
#include "table/window/tablecontextmenus.h"
#include "table/window/tablekeys.h"
#include "table/window/tablemenus.h"
#include "table/window/tableview.h"
#include "table/window/tablewindowhandler.h"
#include "text/editorcommands.h"

namespace {

TableDocument* mouseTableOf(QplWindow* window) { return tableDocumentOf(window); }

// How near to a column border (pixels) a press grabs it.
constexpr int32_t kBorderGrip = 3;
// Width of the axis-side mark at the left end of a column's role band.
constexpr int32_t kAxisMarkWidth = 12;

// The selection drag: one for the program, running while the mouse is
// captured.
struct SelectionDrag {
    int32_t line = 0, column = 0; // the cell under the pointer
    int32_t x = 0, y = 0;         // the last pointer position
    bool timerRunning = false;
    bool columnsFixed = false; // lines are selected whole (started in the line header)
    bool linesFixed = false;   // columns are selected whole (started in the column header)
};
// Global: the one running selection drag (the mouse is captured, so only one
// drag runs in the program at a time).
SelectionDrag selectionDrag;

// The column-border drag.
struct BorderDrag {
    int32_t minX = 0, maxX = 0; // limits of the border line
    int32_t column = 0;
    int32_t lineX = 0;    // where the border line is drawn
    int32_t leftEdge = 0; // the column's left edge
};
// Global: the one running column-border drag (the mouse is captured).
BorderDrag borderDrag;

int16_t pointerForDrag() {
    if (selectionDrag.columnsFixed) return tablepointer::line;
    if (selectionDrag.linesFixed) return tablepointer::column;
    return tablepointer::arrow;
}

// Whether the pointer is over the cells the drag selects: a drag over whole
// lines looks only at y, one over whole columns only at x.
bool insideDragArea(const QplWindow* window, int32_t x, int32_t y) {
    const Rect& r = window->view;
    const bool insideX = x >= r.x && x < r.x + r.w, insideY = y >= r.y && y < r.y + r.h;
    return (selectionDrag.columnsFixed || insideX) && (selectionDrag.linesFixed || insideY);
}

// The auto-scroll interval: the system's scroll rate (steps a second).
int32_t autoScrollInterval() { return 1000 / std::max(getSystemMetric(4), 1); }

// Moves the selection's moving corner to the cell under the remembered
// position; the fixed coordinate stays that of the moving corner.
void followPointer(QplWindow* window) {
    TableDocument* doc = mouseTableOf(window);
    int32_t line = std::max(lineAtY(window, selectionDrag.y), 0);
    int32_t column = std::max(columnAtX(window, selectionDrag.x), 0);
    if (selectionDrag.columnsFixed) column = doc->selColumn2;
    if (selectionDrag.linesFixed) line = doc->selLine2;
    line = std::min(line, kMaxTableLines - 1);
    column = std::min(column, kMaxTableColumns - 1);
    if (line == selectionDrag.line && column == selectionDrag.column) return;
    selectionDrag.line = line;
    selectionDrag.column = column;
    // Whole columns scroll only sideways, whole lines only up and down: the
    // fixed corner is the last line (or column) and is not to be shown.
    selectCells(window, doc->selLine1, doc->selColumn1, line, column, selectionDrag.columnsFixed ? 0 : 1,
                selectionDrag.linesFixed ? 0 : 1);
}

int32_t selectionDragHandler(QplWindow* window, int32_t msg, intptr_t mp1, intptr_t mp2) {
    switch (msg) {
        case qplmsg::mouseMove: {
            const auto* e = reinterpret_cast<const QplMouseEvent*>(mp1);
            setPointer(pointerForDrag());
            selectionDrag.x = e->x;
            selectionDrag.y = e->y;
            if (!insideDragArea(window, e->x, e->y)) {
                if (!selectionDrag.timerRunning) {
                    setWindowTimer(window, autoScrollInterval());
                    selectionDrag.timerRunning = true;
                }
                return 1;
            }
            if (selectionDrag.timerRunning) {
                setWindowTimer(window, 0);
                selectionDrag.timerRunning = false;
            }
            followPointer(window);
            return 1;
        }
        case qplmsg::timer: followPointer(window); return 1;
        case qplmsg::mouseButton: {
            const auto* e = reinterpret_cast<const QplMouseEvent*>(mp1);
            if (e->down) return 1;
            if (selectionDrag.timerRunning) setWindowTimer(window, 0);
            selectionDrag.timerRunning = false;
            setWindowCapture(window, 0);
            setOverrideHandler(window, nullptr);
            updateWindowMenus(window);
            return 1;
        }
        default: return tableWindowHandler(window, msg, mp1, mp2);
    }
}

void startSelectionDrag(QplWindow* window, int32_t x, int32_t y, bool columnsFixed, bool linesFixed) {
    const TableDocument* doc = mouseTableOf(window);
    selectionDrag = SelectionDrag{};
    selectionDrag.line = doc->selLine2;
    selectionDrag.column = doc->selColumn2;
    selectionDrag.x = x;
    selectionDrag.y = y;
    selectionDrag.columnsFixed = columnsFixed;
    selectionDrag.linesFixed = linesFixed;
    setWindowCapture(window, 1);
    setOverrideHandler(window, selectionDragHandler);
}

// The border line of the column drag, inverted over the column header.
void invertBorderLine(QplWindow* window, int32_t x) {
    const Rect line{x, window->client.h - 1, 1, window->view.y};
    drawDragFeedback(window, &line);
}

int32_t borderDragHandler(QplWindow* window, int32_t msg, intptr_t mp1, intptr_t mp2) {
    switch (msg) {
        case qplmsg::mouseMove: {
            const auto* e = reinterpret_cast<const QplMouseEvent*>(mp1);
            setPointer(tablepointer::column);
            const int32_t x = std::clamp<int32_t>(e->x, borderDrag.minX, std::max(borderDrag.minX, borderDrag.maxX));
            if (x != borderDrag.lineX) {
                invertBorderLine(window, borderDrag.lineX);
                borderDrag.lineX = x;
                invertBorderLine(window, borderDrag.lineX);
            }
            return 1;
        }
        case qplmsg::mouseButton: {
            const auto* e = reinterpret_cast<const QplMouseEvent*>(mp1);
            if (e->down) return 1;
            invertBorderLine(window, borderDrag.lineX);
            setWindowCapture(window, 0);
            setOverrideHandler(window, nullptr);
            TableDocument* doc = mouseTableOf(window);
            const int32_t width = borderDrag.lineX - borderDrag.leftEdge;
            if (width != columnWidth(doc, borderDrag.column)) {
                beginTableEdit(doc);
                const int16_t done = setColumnWidth(doc, borderDrag.column, width, 1);
                endTableEdit(doc, done ? static_cast<int32_t>(ids::table::columnWidth) : kNoUndoStep);
                if (done) {
                    doc->flags |= tableflag::modified;
                    updateTableScrollRange(window);
                }
            }
            setPointer(tablepointer::arrow);
            updateWindowMenus(window);
            return 1;
        }
        case qplmsg::timer: return 1;
        default: return tableWindowHandler(window, msg, mp1, mp2);
    }
}

void startBorderDrag(QplWindow* window, int32_t column) {
    TableDocument* doc = mouseTableOf(window);
    const Rect area = window->view;
    borderDrag = BorderDrag{};
    borderDrag.column = column;
    borderDrag.leftEdge = columnLeftX(window, column);
    borderDrag.minX = borderDrag.leftEdge + std::max(requiredColumnWidth(window, column), doc->minColumnWidth);
    borderDrag.maxX = area.x + area.w;
    borderDrag.lineX = std::clamp<int32_t>(borderDrag.leftEdge + columnWidth(doc, column), borderDrag.minX,
                                           std::max(borderDrag.minX, borderDrag.maxX));
    setPointer(tablepointer::column);
    invertBorderLine(window, borderDrag.lineX);
    setWindowCapture(window, 1);
    setOverrideHandler(window, borderDragHandler);
}

// Column borders are grabbed in the two lines every header has, the role
// line and the number line, whichever optional lines are shown above them.
bool onBorderLines(QplWindow* window, int32_t y) {
    const TableDocument* doc = mouseTableOf(window);
    return y >= doc->roleLineTop && y < window->view.y;
}

// The column whose right border lies within the grip of x, or -1. Column 0
// has no left border, so a press just right of its left edge grabs nothing.
int32_t borderColumnAt(QplWindow* window, int32_t x) {
    const int32_t c = columnAtX(window, x);
    if (c < 0) return -1;
    const int32_t left = columnLeftX(window, c);
    const int32_t right = left + columnWidth(mouseTableOf(window), c);
    if (c < mouseTableOf(window)->columnCount && right - x <= kBorderGrip) return c;
    if (c > 0 && x - left <= kBorderGrip) return c - 1;
    return -1;
}

// Header bands, top to bottom: formula (optional), format (optional), role,
// number.
enum class Band { formula, format, role, number, none };

Band bandAt(const TableDocument* doc, int32_t y) {
    if (y < 0) return Band::none;
    if ((doc->flags & tableflag::formulaLine) && y >= doc->formulaLineTop && y < doc->formulaLineTop + doc->unitHeight)
        return Band::formula;
    if ((doc->viewFlags & tableview::formatLine) && y >= doc->formatLineTop && y < doc->formatLineTop + doc->unitHeight)
        return Band::format;
    if (y >= doc->roleLineTop && y < doc->roleLineTop + doc->unitHeight) return Band::role;
    if (y >= doc->roleLineTop + doc->unitHeight && y < doc->roleLineTop + 2 * doc->unitHeight + 1) return Band::number;
    return Band::none;
}

// Global: the role cell where button 1 went down last (-1: none); the
// release on the same cell opens its list of roles. There is one mouse.
int32_t pressedRoleCell = -1;

// A press: the axis mark of a column with a role toggles its side at once;
// anywhere else the cell waits for the release, which opens the list of
// roles (a list opened by the press would take the role under the pointer
// at the release).
void pressRoleBand(QplWindow* window, int32_t column, int32_t x) {
    TableDocument* doc = mouseTableOf(window);
    pressedRoleCell = -1;
    if (column == 0) {
        beep();
        return;
    }
    const uint8_t kind = getColumnRoleKind(doc, column);
    if (kind == ColumnRole::none || x - columnLeftX(window, column) >= kAxisMarkWidth) {
        pressedRoleCell = column;
        return;
    }
    const auto index = static_cast<int16_t>(kind + (isColumnOnRightAxis(doc, column) ? 0 : 7));
    beginTableEdit(doc);
    const int16_t done = setColumnRole(doc, column, index, 1);
    endTableEdit(doc, done ? static_cast<int32_t>(ids::table::columnRoles) : kNoUndoStep);
    if (done) doc->flags |= tableflag::modified;
}

void handleColumnHeaderMouse(QplWindow* window, const QplMouseEvent* e) {
    TableDocument* doc = mouseTableOf(window);
    const int32_t column = columnAtX(window, e->x);
    if (column < 0) return;
    if (column >= doc->columnCount && !growTableToHold(doc, std::max(doc->lineCount - 1, 0), column)) return;
    if (column >= doc->columnCount) return;
    updateTableScrollRange(window);
    if (isContextMenuClick(e)) {
        runTableContextMenu(window, TableContextMenu::column, e);
        return;
    }
    if (e->button == 1 && !e->down) {
        const int32_t pressed = std::exchange(pressedRoleCell, -1);
        if (pressed == column && bandAt(doc, e->y) == Band::role) roleCellList(window, column, e->x, e->y);
        return;
    }
    if (e->button != 1 || !e->down) return;
    pressedRoleCell = -1;
    if (onBorderLines(window, e->y)) {
        const int32_t border = borderColumnAt(window, e->x);
        if (border >= 0) {
            startBorderDrag(window, border);
            return;
        }
    }
    switch (bandAt(doc, e->y)) {
        case Band::role: pressRoleBand(window, column, e->x); return;
        case Band::format:
            if (column == 0)
                beep();
            else
                chooseColumnDateFormat(window, column);
            return;
        case Band::formula: editColumnFormula(window, column); return;
        case Band::number:
            if ((e->shift & qplshift::shift) == qplshift::shift) {
                selectWholeColumns(window, doc->selColumn1, column);
                return;
            }
            selectWholeColumns(window, column, column);
            setPointer(tablepointer::column);
            startSelectionDrag(window, e->x, e->y, false, true);
            return;
        case Band::none: return;
    }
}

void handleLineHeaderMouse(QplWindow* window, const QplMouseEvent* e) {
    TableDocument* doc = mouseTableOf(window);
    const int32_t line = std::min(lineAtY(window, e->y), kMaxTableLines - 1);
    if (line < 0) return;
    if (isContextMenuClick(e)) {
        runTableContextMenu(window, TableContextMenu::line, e);
        return;
    }
    if (e->button != 1 || !e->down) return;
    if ((e->shift & qplshift::shift) == qplshift::shift) {
        selectWholeLines(window, doc->selLine1, line);
        return;
    }
    selectWholeLines(window, line, line);
    setPointer(tablepointer::line);
    startSelectionDrag(window, e->x, e->y, true, false);
}

void handleCornerMouse(QplWindow* window, const QplMouseEvent* e) {
    TableDocument* doc = mouseTableOf(window);
    if (!e->down) return;
    switch (bandAt(doc, e->y)) {
        case Band::number:
            if (e->button == 1)
                selectCells(window, 0, 0, std::max(doc->lineCount - 1, lastVisibleLine(window)),
                            std::max(doc->columnCount - 1, lastVisibleColumn(window)), 0, 0);
            else
                collapseTableSelection(window);
            return;
        case Band::role:
            if (e->button == 1) {
                applyRolePatternToTable(doc, 1);
            } else {
                beginTableEdit(doc);
                const int16_t done = doc->columnCount > 1 ? setColumnRoles(doc, 1, doc->columnCount, nullptr, 0, 1) : 0;
                endTableEdit(doc, done ? static_cast<int32_t>(ids::table::columnRoles) : kNoUndoStep);
                if (done) doc->flags |= tableflag::modified;
            }
            return;
        default: return;
    }
}

void handleCellMouse(QplWindow* window, const QplMouseEvent* e) {
    TableDocument* doc = mouseTableOf(window);
    const int32_t line = std::min(lineAtY(window, e->y), kMaxTableLines - 1);
    const int32_t column = std::min(columnAtX(window, e->x), kMaxTableColumns - 1);
    if (isEditingCell(doc)) {
        const bool inCell = line == doc->selLine1 && column == doc->selColumn1;
        if (inCell) {
            if (isContextMenuClick(e))
                runEditorContextMenu(window, &doc->cellEditor, e, 1);
            else
                sendMouseToCellEditor(window, e);
            return;
        }
        if (!e->down) {
            sendMouseToCellEditor(window, e);
            return;
        }
        finishCellEdit(window);
    }
    if (isContextMenuClick(e)) {
        runTableContextMenu(window, TableContextMenu::cell, e);
        return;
    }
    if (e->down && e->button == getSystemMetric(6) && e->shift == getSystemMetric(10) && doc->path[0] != '\0') {
        doc->viewFlags |= tableview::dragOut;
        startFileDrag(window, doc->path);
        doc->viewFlags &= static_cast<uint8_t>(~tableview::dragOut);
        return;
    }
    if (e->button != 1 || !e->down) return;
    if (e->clicks == 2) {
        selectCells(window, line, column, line, column, 1, 1);
        startCellEdit(window, line, column, 0);
        return;
    }
    if ((e->shift & qplshift::shift) == qplshift::shift) {
        selectCells(window, doc->selLine1, doc->selColumn1, line, column, 1, 1);
        return;
    }
    selectCells(window, line, column, line, column, 1, 1);
    startSelectionDrag(window, e->x, e->y, false, false);
}

} // namespace

void selectWholeColumns(QplWindow* window, int32_t first, int32_t last) {
    TableDocument* doc = mouseTableOf(window);
    const int32_t lastLine = std::max(doc->lineCount - 1, lastVisibleLine(window));
    selectCells(window, 0, first, lastLine, last, 1, 0);
}

void selectWholeLines(QplWindow* window, int32_t first, int32_t last) {
    TableDocument* doc = mouseTableOf(window);
    const int32_t lastColumn = std::max(doc->columnCount - 1, lastVisibleColumn(window));
    selectCells(window, first, 0, last, lastColumn, 0, 1);
}

bool isContextMenuClick(const QplMouseEvent* e) {
    int32_t action = getSystemMetric(7);
    int32_t clicks = 1;
    if (action >= 4) {
        action -= 3;
        clicks = 2;
    }
    if (e->button != action || e->shift != getSystemMetric(8)) return false;
    return clicks == 2 ? e->clicks == 2 && e->down : e->clicks == 1 && !e->down;
}

void handleTableMouse(QplWindow* window, const QplMouseEvent* e) {
    TableDocument* doc = mouseTableOf(window);
    if (!doc || !e) return;
    const Rect area = window->view;
    const bool right = e->x >= area.x, below = e->y >= area.y;
    if (right && below) {
        handleCellMouse(window, e);
        return;
    }
    finishCellEdit(window);
    if (below)
        handleLineHeaderMouse(window, e);
    else if (right)
        handleColumnHeaderMouse(window, e);
    else
        handleCornerMouse(window, e);
    updateWindowMenus(window);
}

void handleTableMouseMove(QplWindow* window, const QplMouseEvent* e) {
    TableDocument* doc = mouseTableOf(window);
    if (!doc || !e) return;
    const Rect area = window->view;
    if (e->x >= area.x && onBorderLines(window, e->y) && borderColumnAt(window, e->x) >= 0) {
        setPointer(tablepointer::column);
        return;
    }
    if ((doc->flags & (tableflag::cellEditing | tableflag::editorCapture)) ==
        (tableflag::cellEditing | tableflag::editorCapture)) {
        sendMoveToCellEditor(window, e);
        return;
    }
    setPointer(tablepointer::arrow);
}

// The table view (first cut: declarations with neutral answers).
#include "table/window/tableview.h"

#include "framework/windows/window.h"
#include "table/tabledocument.h"

int16_t attachTableView(QplWindow* window, TableDocument* doc) {
    window->userData = doc;
    doc->window = window;
    return 1;
}
void detachTableView(QplWindow* window) { window->userData = nullptr; }
TableDocument* tableDocumentOf(const QplWindow* window) { return static_cast<TableDocument*>(window->userData); }
TableViewRects tableViewRects(const QplWindow* window) {
    return {window->view, window->hScrollArea, window->vScrollArea, Rect{0, 0, window->view.x, window->view.y}};
}
void computeTableLayout(TableDocument*) {}
int32_t columnOffset(const QplWindow*, int32_t) { return 0; }
int32_t lineOffset(const QplWindow*, int32_t) { return 0; }
int32_t columnLeftX(const QplWindow*, int32_t) { return 0; }
int32_t lineTopY(const QplWindow*, int32_t) { return 0; }
Rect cellRect(const QplWindow*, int32_t, int32_t) { return {}; }
Rect cellRectInner(const QplWindow*, int32_t, int32_t) { return {}; }
Rect lineRect(const QplWindow*, int32_t) { return {}; }
Rect columnRect(const QplWindow*, int32_t) { return {}; }
int32_t columnAtX(const QplWindow*, int32_t) { return 0; }
int32_t lineAtY(const QplWindow*, int32_t) { return 0; }
int32_t lastVisibleColumn(const QplWindow*) { return 0; }
int32_t lastVisibleLine(const QplWindow*) { return 0; }
int32_t visibleLineCount(const QplWindow*) { return 0; }
int32_t requiredColumnWidth(const QplWindow*, int32_t) { return 0; }
void updateTableScrollRange(QplWindow*) {}
void scrollRectIntoView(QplWindow*, const Rect&) {}
void scrollCellIntoView(QplWindow*, int32_t, int32_t) {}
void invalidateCell(QplWindow*, int32_t, int32_t) {}
void invalidateColumnHeader(QplWindow*, int32_t) {}
void invalidateDataArea(QplWindow*) {}
void invalidateClipped(QplWindow*, const Rect&, const Rect&) {}
void selectCells(QplWindow*, int32_t, int32_t, int32_t, int32_t, int16_t, int16_t) {}
void invertSelection(QplWindow*, const Rect&) {}
void invertRect(QplWindow*, const Rect&, const Rect&) {}
void eraseRect(QplWindow*, const Rect&) {}
int16_t setTableFont(QplWindow*, int16_t, int32_t) { return 1; }
int16_t changeTableFont(QplWindow*, int16_t, int32_t) { return 1; }
void paintTable(QplWindow*, const Rect&) {}
RoleLabels columnRoleLabels(const TableDocument*, int32_t) { return {}; }

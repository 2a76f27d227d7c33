// The table view: a table document drawn in its window. Layout metrics from
// the table font, cells to window coordinates and back under scrolling, the
// scroll range, invalidation, the selection, the table font of a window and
// painting.
//
// Where the view keeps its state: a table window's `userData` is its
// TableDocument (and the document's `window` is the window). Everything else
// of the view lives in the window's canvas fields (framework/windows/canvas.h),
// all in client pixels with y growing downwards:
//   - `view` is the data area {hw, hh, client width - hw, client height - hh},
//     so the header width hw is view.x and the header height hh is view.y;
//   - `hScrollArea` is the column strip {hw, 0, client width - hw, client
//     height} (column headers and data, moved by horizontal scrolling);
//   - `vScrollArea` is the line strip {0, hh, client width, client height -
//     hh} (line headers and data, moved by vertical scrolling);
//   - `scrollX`, `scrollY` are the scroll position in table pixels,
//     `canvasWidth`, `canvasHeight` the scroll extent;
//   - `lineStepX`, `lineStepY` are the table's unitHeight.
// The canvas keeps these rectangles in step with the client size; the
// document's `vgc` is the window's screen context (attachTableView opens it).
#pragma once
#include <cstdint>
#include <string>

#include "framework/base/rect.h"

struct QplWindow;
struct TableDocument;

// The rectangles of the view, from the window's canvas fields.
struct TableViewRects {
    Rect data;        // data area
    Rect columnStrip; // column headers and data
    Rect lineStrip;   // line headers and data
    Rect corner;      // {0, 0, hw, hh}
};

// The role label of a column ("Y 1", "DEV+ 2") and its axis text; both empty
// for a column without role or beyond the table.
struct RoleLabels {
    std::string label;
    std::string axis;
};

// Binds a document to a window: sets the window's userData and the
// document's window, opens the window's screen context into the document's
// `vgc` and lays the table out (computeTableLayout). 1, or 0 when the context
// cannot be opened (reported; nothing bound then).
int16_t attachTableView(QplWindow* window, TableDocument* doc);
// Closes the document's screen context and unbinds window and document.
void detachTableView(QplWindow* window);
// The document a table window shows (its userData), or null.
TableDocument* tableDocumentOf(const QplWindow* window);
TableViewRects tableViewRects(const QplWindow* window);

// Layout: the metrics of the document from its font (measured on its `vgc`,
// or on the desktop screen context without one), and for a document with a
// window the header width and height, the window's rectangles from its
// client size, its line-scroll steps and its smallest client size.
void computeTableLayout(TableDocument* doc);

// Coordinates. Offsets are in table pixels (beyond the table the last edge
// plus a default width or height per missing column or line); X and Y are
// window client coordinates under the current scroll position.
int32_t columnOffset(const QplWindow* window, int32_t column);
int32_t lineOffset(const QplWindow* window, int32_t line);
int32_t columnLeftX(const QplWindow* window, int32_t column);
int32_t lineTopY(const QplWindow* window, int32_t line);
// The cell up to the next column and line; the inner rectangle is one pixel
// narrower and lower.
Rect cellRect(const QplWindow* window, int32_t line, int32_t column);
Rect cellRectInner(const QplWindow* window, int32_t line, int32_t column);
// A line's cell rectangle across the whole data area width.
Rect lineRect(const QplWindow* window, int32_t line);
// The column across the data area, clipped to it; width and height -1 when
// nothing of it is visible.
Rect columnRect(const QplWindow* window, int32_t column);
// The column / line under a window x / y (binary search over the edges);
// beyond the table the count plus the default widths / heights needed, - 1.
int32_t columnAtX(const QplWindow* window, int32_t x);
int32_t lineAtY(const QplWindow* window, int32_t y);
// The column / line at the far edges of the data area.
int32_t lastVisibleColumn(const QplWindow* window);
int32_t lastVisibleLine(const QplWindow* window);
// Data height / unitHeight, rounded up.
int32_t visibleLineCount(const QplWindow* window);
// The width the column needs: the largest of minColumnWidth, every cell's
// measured width + 5 and its display format's width + 9.
int32_t requiredColumnWidth(const QplWindow* window, int32_t column);

// Scrolling.
// Sets the scroll extent from the table's edges and the data area and
// updates both scroll bars.
void updateTableScrollRange(QplWindow* window);
// Scrolls by the smallest distance that brings the rectangle into the data
// area in each direction (its left / top edge wins when it is larger).
void scrollRectIntoView(QplWindow* window, const Rect& rect);
void scrollCellIntoView(QplWindow* window, int32_t line, int32_t column);

// Invalidation.
void invalidateCell(QplWindow* window, int32_t line, int32_t column);
// The role line of the column's header.
void invalidateColumnHeader(QplWindow* window, int32_t column);
void invalidateDataArea(QplWindow* window);
// Invalidates the part of `rect` inside `clip`.
void invalidateClipped(QplWindow* window, const Rect& rect, const Rect& clip);

// Selection.
// Selects (line1, column1)-(line2, column2): grows the table to hold the
// larger corner (when it cannot, the corners are cut to the table),
// negative indices become 0, scrolls (line2, column2) into view in the
// directions asked, inverts only the areas that changed, stores the corners
// and refreshes the window's command states.
void selectCells(QplWindow* window, int32_t line1, int32_t column1, int32_t line2, int32_t column2, int16_t scrollX,
                 int16_t scrollY);
// Inverts the selection area inside the clip and the data area.
void invertSelection(QplWindow* window, const Rect& clip);
// Inverts `rect` clipped to `clip`.
void invertRect(QplWindow* window, const Rect& rect, const Rect& clip);
// Fills the rectangle with white.
void eraseRect(QplWindow* window, const Rect& rect);

// The table font of a window. setTableFont: 1, or 0 when the undo entry
// cannot be recorded; it records the old font, lays the table out again,
// fits line heights and column widths, collapses the selection to its first
// corner (scrolled into view) and redraws everything. changeTableFont does
// it as one undo step; 1, or 0 on failure (the step is then dropped).
int16_t setTableFont(QplWindow* window, int16_t fontId, int32_t size);
int16_t changeTableFont(QplWindow* window, int16_t fontId, int32_t size);

// Paints the parts of the table that meet the update rectangle (client
// pixels): corner, column headers, line headers, grid, the visible cells,
// the strike-through of unchosen lines and the selection.
void paintTable(QplWindow* window, const Rect& update);

// The role label and axis text of a column.
RoleLabels columnRoleLabels(const TableDocument* doc, int32_t column);

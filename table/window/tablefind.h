// Finding and replacing text in the cells of a table window with the
// program's search form: plain cells are searched (and replaced in, one
// undo step per replacement) directly, and every cell that holds a hit is
// opened in the cell editor, whose own search then works inside the cell.
// GUI thread.
#pragma once
#include <cstdint>

struct QplWindow;
struct SearchRequest;

// The one request of the program's table searches: its texts and options
// stay from one search to the next.
SearchRequest* tableSearchRequest();

// The find and replace command: opens the search form and walks the
// selection (when the form's "only in the selection" option is on and more
// than one cell is selected) or the whole table from the anchor on. The
// selection is put back afterwards unless a cell is left in editing. 1 when
// the form could be opened.
int16_t findInTable(QplWindow* window, SearchRequest* request);

// Walks the range column by column, forwards from its first cell (or from
// the anchor when the search is not limited to the selection) down each
// column, backwards from its last cell up each column, without wrapping;
// runs replaceInCell on every cell that may hold the search text. Stops
// when the form is closed. 0 after a memory failure (reported).
int16_t searchTable(QplWindow* window, SearchRequest* request, int32_t line1, int32_t column1, int32_t line2,
                    int32_t column2);

// The command of the request in one cell. A cell without formatting is
// searched as plain text: replace all replaces each occurrence as one undo
// step ("Cell text"); a find that hits opens the cell in the editor, as
// every formatted cell is, where the editor's search runs with the form.
// When the form is closed meanwhile the cell stays in editing. 0 after a
// memory failure (reported).
int16_t replaceInCell(QplWindow* window, int32_t line, int32_t column, SearchRequest* request, int16_t formatted);

// 1 while findInTable walks the window's table; the window refuses to close
// then.
bool isTableSearchRunning(const QplWindow* window);

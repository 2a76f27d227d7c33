// The digitizer's points and their table cells.
#include "graph/editor/tools/digitizerstate.h"

#include <algorithm>
#include <cstdio>

#include "graph/editor/graphtableops.h"

namespace {

// The table's column roles (role indices) of the x and y columns.
constexpr int16_t kRoleX = 2;
constexpr int16_t kRoleY = 1;

// Holds for the four reference entries only; once digitizing starts the same indices are ordinary
// points.
bool isXAxisEntry(int32_t entry) { return entry == refX1 || entry == refX2; }

void completeReferences(DigitizerState* s) {
    s->allPlaced = s->placed[refX1] && s->placed[refX2] && s->placed[refY1] && s->placed[refY2] ? 1 : 0;
}

// The lowest free index, so references are asked for in the order X1, X2, Y1, Y2; -1 when all are
// placed.
int16_t firstMissingReference(const DigitizerState& s) {
    for (int16_t i = 0; i < 4; ++i)
        if (!s.placed[i]) return i;
    return -1;
}

// The headers of the series whose x column is `column`.
int16_t writeSeriesHeaders(DigitizerState* s, int32_t column) {
    if (!setGraphTableCell(s->table, 0, column, "X") || !setGraphTableCell(s->table, 0, column + 1, "Y")) return 0;
    setGraphTableRole(s->table, column, kRoleX);
    setGraphTableRole(s->table, column + 1, kRoleY);
    return 1;
}

} // namespace

int16_t placeReferencePoint(DigitizerState* s, Point p) {
    const int16_t entry = firstMissingReference(*s);
    if (entry < 0) return -1;
    // Line and column stay 0, as a reference point has no table cells.
    s->entries[entry] = {p.x, p.y, 0, 0};
    s->placed[entry] = 1;
    s->selected = entry;
    completeReferences(s);
    return entry;
}

int16_t copyReferencePoint(DigitizerState* s, int16_t entry) {
    const int16_t missing = firstMissingReference(*s);
    // A copy is taken only from the other axis, as when X1 also serves as Y1 at the origin. Within
    // one axis both points would coincide and leave it without extent.
    if (missing < 0 || entry < 0 || entry > 3 || isXAxisEntry(missing) == isXAxisEntry(entry)) return -1;
    s->entries[missing] = s->entries[entry];
    s->placed[missing] = 1;
    s->selected = missing;
    completeReferences(s);
    return missing;
}

int16_t startDigitizing(DigitizerState* s) {
    s->phase = digitizerphase::digitizing;
    s->selected = -1;
    s->count = kDigitizerEntries;
    // The entries of the reference points are used again: from here on indices 0 to 3 are free for
    // digitized points.
    std::fill(s->placed.begin(), s->placed.end(), int16_t{0});
    std::fill(s->columnLines.begin(), s->columnLines.end(), 0);
    s->column = 1;
    // Each element is the next free line of the series with that x column; 0 marks a column not
    // yet used, which startPointSeries looks for.
    s->columnLines[1] = 1;
    s->table = openGraphTable();
    if (!s->table) return 0;
    return writeSeriesHeaders(s, 1);
}

int16_t writeDigitizedPoint(DigitizerState* s, int32_t entry) {
    const DigitizerEntry& e = s->entries[entry];
    double x = 0;
    double y = 0;
    pageToData(s->calibration, {e.x, e.y}, &x, &y);
    char text[64];
    // Six significant digits with trailing zeros kept, so 2.5 is written as 2.50000.
    std::snprintf(text, sizeof text, "%#.6g", x);
    if (!setGraphTableCell(s->table, e.line, e.column, text)) return 0;
    std::snprintf(text, sizeof text, "%#.6g", y);
    if (!setGraphTableCell(s->table, e.line, e.column + 1, text)) return 0;
    selectGraphTableCells(s->table, e.line, e.column, 1, 2);
    return 1;
}

int16_t addDigitizedPoint(DigitizerState* s, Point p) {
    int32_t entry = 0;
    while (entry < s->count && s->placed[entry]) ++entry;
    // With every entry taken the point is dropped, but 1 is returned because only a failed table
    // write counts as a failure.
    if (entry >= s->count) return 1;
    s->entries[entry] = {p.x, p.y, s->columnLines[s->column], s->column};
    s->placed[entry] = 1;
    s->selected = static_cast<int16_t>(entry);
    if (!writeDigitizedPoint(s, entry)) return 0;
    // The line is used up only after both cells are written; after a failure the next point gets
    // the same line.
    ++s->columnLines[s->column];
    return 1;
}

int16_t moveDigitizerPoint(DigitizerState* s, int32_t entry, Point p) {
    s->entries[entry].x = p.x;
    s->entries[entry].y = p.y;
    // While the references are being placed there is no table line to update. Later the moved
    // point overwrites its own line, as line and column stay unchanged.
    if (s->phase != digitizerphase::digitizing) return 1;
    return writeDigitizedPoint(s, entry);
}

int16_t startPointSeries(DigitizerState* s) {
    int32_t free = -1;
    // A series takes two columns, so x columns are odd: with column 1 in use the next series goes
    // to 3 and 4. The bound on c + 1 keeps room for the y column.
    for (int32_t c = 1; c < s->count && c + 1 < kDigitizerEntries && free < 0; c += 2)
        if (s->columnLines[c] == 0) free = c;
    // With every column in use the current series goes on where it is:
    // starting it again at line 1 would overwrite its points.
    if (free < 0) return s->table ? 1 : 0;
    s->column = free;
    s->columnLines[free] = 1;
    if (!writeSeriesHeaders(s, s->column)) return 0;
    selectGraphTableCells(s->table, 1, s->column, 1, 1);
    return 1;
}

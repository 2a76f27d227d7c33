// Column roles and their ordinals.
#include "table/columnroles.h"

#include "framework/base/rect.h"
#include "table/tablecolumns.h"
#include "table/tabledocument.h"
#include "table/tablewindowops.h"

namespace {

void redrawArea(TableDocument* doc, TableArea area, int32_t column) {
    Rect r;
    invalidateTableArea(doc, tableAreaRect(doc, area, 0, column, &r) ? &r : nullptr);
}

} // namespace

int16_t renumberRole(TableDocument* doc, int32_t column, int16_t remove, int16_t redraw) {
    if (column < 0 || column >= doc->columnCount) return 0;
    const ColumnRecord& own = doc->columnRecords[column];
    const uint8_t kind = own.roleKind;
    if (remove) {
        const int32_t ordinal = own.roleOrdinal;
        for (int32_t c = 1; c < doc->columnCount; ++c) {
            const ColumnRecord& r = doc->columnRecords[c];
            if (c == column || r.roleKind != kind || r.roleOrdinal <= ordinal) continue;
            if (!setColumnRoleFields(doc, c, r.roleOrdinal - 1, r.roleKind, -1)) return 0;
            if (redraw) redrawArea(doc, TableArea::columnHeader, c);
        }
        return setColumnRoleFields(doc, column, 0, 0, -1);
    }
    int32_t count = 0;
    for (int32_t c = 1; c < doc->columnCount; ++c) count += doc->columnRecords[c].roleKind == kind;
    return setColumnRoleFields(doc, column, count, kind, -1);
}

int16_t setColumnRole(TableDocument* doc, int32_t column, int16_t roleIndex, int16_t redraw) {
    if (column < 0 || column >= doc->columnCount || roleIndex < 0 || roleIndex >= ColumnRole::indexCount) return 0;
    doc->flags |= tableflag::modified;
    if (doc->columnRecords[column].roleKind != 0 && !renumberRole(doc, column, 1, redraw)) return 0;
    const uint8_t kind = ColumnRole::kindOfIndex(roleIndex);
    int16_t ok;
    if (kind != 0 && column != 0) {
        ok = setColumnRoleFields(doc, column, 0, kind, ColumnRole::isRightIndex(roleIndex) ? 1 : 0) &&
             renumberRole(doc, column, 0, redraw);
    } else {
        ok = clearColumnRole(doc, column);
    }
    if (redraw) redrawArea(doc, TableArea::columnRoleBand, column);
    return ok ? 1 : 0;
}

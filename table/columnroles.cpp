// Column roles and their ordinals.
#include "table/columnroles.h"

#include <algorithm>
#include <vector>

#include "framework/base/rect.h"
#include "resources/stringids.h"
#include "table/tablecolumns.h"
#include "table/tabledocument.h"
#include "table/tableundo.h"
#include "table/tablewindowops.h"

namespace {

void redrawArea(TableDocument* doc, TableArea area, int32_t column) {
    Rect r;
    invalidateTableArea(doc, tableAreaRect(doc, area, 0, column, &r) ? &r : nullptr);
}

// The columns from first to last (in either order) that can carry a role:
// column 0 left out, cut to the table. Empty when last < first afterwards.
struct RoleColumns {
    int32_t first, last;
};
RoleColumns roleColumns(const TableDocument* doc, int32_t a, int32_t b) {
    // With 4 columns, a = 5 and b = 0 give 1..3; a table of one column gives 1..0, the empty
    // range.
    return {std::max(std::min(a, b), 1), std::min(std::max(a, b), doc->columnCount - 1)};
}

// The value every column of the range shares, -1 when they differ or the
// range is empty.
template <typename Field>
int16_t commonValue(const TableDocument* doc, int32_t first, int32_t last, Field field) {
    const RoleColumns r = roleColumns(doc, first, last);
    if (r.first > r.last) return -1;
    const int16_t value = field(doc->columnRecords[r.first]);
    for (int32_t c = r.first + 1; c <= r.last; ++c)
        if (field(doc->columnRecords[c]) != value) return -1;
    return value;
}

} // namespace

// With remove, closes the gap the column leaves in its kind and clears its role; otherwise numbers
// it last among its kind, which must already be in its record. Returns 0 at the first write that
// fails, with the earlier writes left in place for the caller to deal with.
int16_t renumberRole(TableDocument* doc, int32_t column, int16_t remove, int16_t redraw) {
    if (column < 0 || column >= doc->columnCount) return 0;
    const ColumnRecord& own = doc->columnRecords[column];
    const uint8_t kind = own.roleKind;
    if (remove) {
        const int32_t ordinal = own.roleOrdinal;
        for (int32_t c = 1; c < doc->columnCount; ++c) {
            const ColumnRecord& r = doc->columnRecords[c];
            // Lower ordinals stay as they are: of 1, 2, 3 with 2 removed, only the 3 moves, to 2.
            if (c == column || r.roleKind != kind || r.roleOrdinal <= ordinal) continue;
            if (!setColumnRoleFields(doc, c, r.roleOrdinal - 1, r.roleKind, -1)) return 0;
            if (redraw) redrawArea(doc, TableArea::columnHeader, c);
        }
        return setColumnRoleFields(doc, column, 0, 0, -1);
    }
    // The count takes in the column itself, so it is the new ordinal as it stands: two others of
    // the kind make it 3.
    int32_t count = 0;
    for (int32_t c = 1; c < doc->columnCount; ++c) count += doc->columnRecords[c].roleKind == kind;
    return setColumnRoleFields(doc, column, count, kind, -1);
}

// Column 0 or a role index of kind 0 ends up cleared. It opens no table edit of its own, unlike
// setColumnsRole.
int16_t setColumnRole(TableDocument* doc, int32_t column, int16_t roleIndex, int16_t redraw) {
    if (column < 0 || column >= doc->columnCount || roleIndex < 0 || roleIndex >= ColumnRole::indexCount) return 0;
    doc->flags |= tableflag::modified;
    // The old role goes first, while its ordinal still tells which columns have to move down.
    // Giving the first of three columns its own role again therefore makes it the third.
    if (doc->columnRecords[column].roleKind != 0 && !renumberRole(doc, column, 1, redraw)) return 0;
    const uint8_t kind = ColumnRole::kindOfIndex(roleIndex);
    int16_t ok;
    if (kind != 0 && column != 0) {
        // The kind is written with a provisional ordinal of 0 because renumberRole reads the kind
        // from the record and counts it there.
        ok = setColumnRoleFields(doc, column, 0, kind, ColumnRole::isRightIndex(roleIndex) ? 1 : 0) &&
             renumberRole(doc, column, 0, redraw);
    } else {
        ok = clearColumnRole(doc, column);
    }
    if (redraw) redrawArea(doc, TableArea::columnRoleBand, column);
    return ok ? 1 : 0;
}

// Works out the final roles of the whole table in `next` and only then writes the columns that
// differ, so a column is written at most once however many roles move. The range to clear is half
// open, clearFirst up to but without clearEnd, and may be empty.
int16_t setColumnRoles(TableDocument* doc, int32_t clearFirst, int32_t clearEnd, const ColumnRoleAssignment* roles,
                       int32_t count, int16_t redraw) {
    const int32_t columns = doc->columnCount;
    if (columns <= 0) return 1;
    doc->flags |= tableflag::modified;
    struct Role {
        int32_t ordinal;
        uint8_t kind, right;
    };
    std::vector<Role> next(static_cast<size_t>(columns));
    std::vector<char> cleared(static_cast<size_t>(columns), 0);
    for (int32_t c = 0; c < columns; ++c) {
        const ColumnRecord& r = doc->columnRecords[c];
        next[c] = {r.roleOrdinal, r.roleKind, static_cast<uint8_t>(r.roleFlags & kRightAxisFlag)};
    }
    for (int32_t c = std::max(clearFirst, 0); c < std::min(clearEnd, columns); ++c) cleared[c] = 1;
    // Columns about to get a role lose their old one first, so that they don't count among the
    // columns that stay.
    for (int32_t k = 0; k < count; ++k)
        if (roles[k].column >= 0 && roles[k].column < columns) cleared[roles[k].column] = 1;
    // Removing roles: a column keeps its place among the columns of its kind
    // that stay, so its ordinal drops by the cleared ones numbered below it.
    std::vector<std::vector<int32_t>> removed(ColumnRole::deviationX + 1);
    for (int32_t c = 0; c < columns; ++c)
        if (cleared[c] && next[c].kind != 0 && next[c].kind <= ColumnRole::deviationX)
            removed[next[c].kind].push_back(next[c].ordinal);
    // Ordinals were gathered in column order, which need not be their own order, and lower_bound
    // below needs them sorted.
    for (auto& list : removed) std::sort(list.begin(), list.end());
    std::vector<int32_t> perKind(ColumnRole::deviationX + 1, 0);
    for (int32_t c = 0; c < columns; ++c) {
        Role& r = next[c];
        if (cleared[c]) {
            r = {0, 0, 0};
            continue;
        }
        if (r.kind == 0 || r.kind > ColumnRole::deviationX) continue;
        const auto& list = removed[r.kind];
        // With ordinals 1 to 4 and 1 and 3 cleared, 2 has one removed below it and becomes 1,
        // while 4 has two and becomes 2.
        r.ordinal -= static_cast<int32_t>(std::lower_bound(list.begin(), list.end(), r.ordinal) - list.begin());
        // Column 0 is left out of the count, as in renumberRole.
        if (c >= 1) ++perKind[r.kind];
    }
    // Adding roles: each new one is numbered last among its kind.
    for (int32_t k = 0; k < count; ++k) {
        const int32_t c = roles[k].column;
        const uint8_t kind = ColumnRole::kindOfIndex(roles[k].roleIndex);
        if (c < 1 || c >= columns || kind == 0) continue;
        if (next[c].kind != 0) --perKind[next[c].kind]; // assigned twice: the last one holds
        // Numbers follow the order of `roles`, not of the columns: after two that stayed, the
        // first new one gets 3 and the next 4.
        next[c] = {++perKind[kind], kind, static_cast<uint8_t>(ColumnRole::isRightIndex(roles[k].roleIndex))};
    }
    for (int32_t c = 0; c < columns; ++c) {
        const ColumnRecord& r = doc->columnRecords[c];
        const Role& n = next[c];
        const bool changed =
            r.roleOrdinal != n.ordinal || r.roleKind != n.kind || (r.roleFlags & kRightAxisFlag) != n.right;
        // A failure stops here with the columns before c already written.
        if (changed && !setColumnRoleFields(doc, c, n.ordinal, n.kind, n.kind != 0 ? n.right : 0)) return 0;
        // Cleared columns are redrawn even when they end up with the role they had.
        if (redraw && (changed || cleared[c])) redrawArea(doc, TableArea::columnHeader, c);
    }
    return 1;
}

// Gives the whole range one kind as a single table edit; kind 0 removes the roles. An empty range
// succeeds without opening an edit.
int16_t setColumnsRole(TableDocument* doc, int32_t first, int32_t last, uint8_t kind) {
    if (kind > ColumnRole::deviationX) return 0;
    const RoleColumns r = roleColumns(doc, first, last);
    if (r.first > r.last) return 1;
    std::vector<ColumnRoleAssignment> roles;
    roles.reserve(static_cast<size_t>(r.last - r.first + 1));
    for (int32_t c = r.first; c <= r.last; ++c) {
        // The axis is read now and carried in the role index, since setColumnRoles resets the
        // columns it is given.
        const bool right = (doc->columnRecords[c].roleFlags & kRightAxisFlag) != 0;
        // Kind 2 becomes index 2 on the left axis and 9 on the right.
        const int16_t index = kind == 0 ? 0 : static_cast<int16_t>(kind + (right ? 7 : 0));
        roles.push_back({c, index});
    }
    beginTableEdit(doc);
    // The empty range 0, 0 clears nothing extra; the assigned columns are cleared anyway. They are
    // listed from left to right, so their new ordinals rise in that order.
    const int16_t ok = setColumnRoles(doc, 0, 0, roles.data(), static_cast<int32_t>(roles.size()), 1);
    endTableEdit(doc, ids::table::columnRoles);
    return ok;
}

// Changes the axis alone, handing kind and ordinal back as they were, so no other column needs
// renumbering. An empty range returns 1.
int16_t setColumnsAxis(TableDocument* doc, int32_t first, int32_t last, int16_t right) {
    const RoleColumns r = roleColumns(doc, first, last);
    const uint8_t bit = right ? kRightAxisFlag : 0;
    int16_t ok = 1;
    beginTableEdit(doc);
    for (int32_t c = r.first; ok && c <= r.last; ++c) {
        const ColumnRecord& record = doc->columnRecords[c];
        // Columns already on the wanted axis are passed over, so a call that changes nothing
        // leaves the modified flag alone.
        if ((record.roleFlags & kRightAxisFlag) == bit) continue;
        ok = setColumnRoleFields(doc, c, record.roleOrdinal, record.roleKind, right ? 1 : 0);
        redrawArea(doc, TableArea::columnHeader, c);
        doc->flags |= tableflag::modified;
    }
    endTableEdit(doc, ids::table::columnRoles);
    return ok;
}

// 0 means that no column of the range has a role, while -1 stands for mixed kinds or an empty
// range.
int16_t commonColumnRoleKind(const TableDocument* doc, int32_t first, int32_t last) {
    return commonValue(doc, first, last, [](const ColumnRecord& r) { return static_cast<int16_t>(r.roleKind); });
}

// 0 is the left axis and kRightAxisFlag the right; -1 again means mixed or empty.
int16_t commonColumnAxis(const TableDocument* doc, int32_t first, int32_t last) {
    return commonValue(doc, first, last,
                       [](const ColumnRecord& r) { return static_cast<int16_t>(r.roleFlags & kRightAxisFlag); });
}

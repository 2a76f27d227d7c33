// The role index of a table's columns.
#include "chart/model/rolecolumnindex.h"

#include <algorithm>

#include "table/tablecells.h"
#include "table/tabledocument.h"

// Walks a table's columns once and keys the used ones by role and ordinal, so that later lookups
// need no further walk. The range is clipped to the table; the leftmost used column keeps a key,
// and an unused one leaves it free. The index is a snapshot: it has to be built again after the
// columns change.
void buildRoleColumnIndex(RoleColumnIndex* index, const TableDocument* table, int32_t firstColumn, int32_t lastColumn) {
    index->first.clear();
    index->maxOrdinal = 0;
    const int32_t last = std::min(lastColumn, table->columnCount - 1);
    for (int32_t column = std::max(firstColumn, 0); column <= last; ++column) {
        const ColumnRecord& record = table->columnRecords[column];
        if (record.roleKind < 1 || record.roleKind > 7 || record.roleOrdinal < 1) continue;
        const int16_t roleIndex = static_cast<int16_t>(record.roleKind + ((record.roleFlags & kRightAxisFlag) ? 7 : 0));
        // Role indexes end at 14, so a step of 16 keeps ordinals apart: kind 3 on the right axis
        // with ordinal 2 is role index 10, key 42.
        const int64_t key = int64_t{record.roleOrdinal} * 16 + roleIndex;
        if (index->first.contains(key) || !isColumnUsed(table, column)) continue;
        index->first.emplace(key, column);
        index->maxOrdinal = std::max(index->maxOrdinal, record.roleOrdinal);
    }
}

int32_t findIndexedColumn(const RoleColumnIndex& index, int16_t roleIndex, int32_t ordinal) {
    const auto found = index.first.find(int64_t{ordinal} * 16 + roleIndex);
    return found == index.first.end() ? -1 : found->second;
}

int32_t findIndexedColumnAnyAxis(const RoleColumnIndex& index, int16_t kind, int32_t ordinal, int16_t* onPrimary) {
    int32_t column = findIndexedColumn(index, kind, ordinal);
    *onPrimary = 1;
    if (column < 0) {
        column = findIndexedColumn(index, static_cast<int16_t>(kind + 7), ordinal);
        *onPrimary = 0;
    }
    return column;
}

// The first used column of each role index and ordinal within a column
// range of a table, found in one pass, so that walking the roles by ordinal
// stays linear in the number of columns.
#pragma once
#include <cstdint>
#include <unordered_map>

struct TableDocument;

struct RoleColumnIndex {
    std::unordered_map<int64_t, int32_t> first; // key: ordinal * 16 + role index
    int32_t maxOrdinal = 0;                     // largest ordinal of an indexed column
};

// Indexes the used columns of firstColumn..lastColumn that carry a role.
void buildRoleColumnIndex(RoleColumnIndex* index, const TableDocument* table, int32_t firstColumn, int32_t lastColumn);
// The first used column with role index 1..14 and the ordinal; -1 when none.
int32_t findIndexedColumn(const RoleColumnIndex& index, int16_t roleIndex, int32_t ordinal);
// Role kind 1..7 on the primary axis, else on the secondary one; *onPrimary
// says which was found. -1 when neither.
int32_t findIndexedColumnAnyAxis(const RoleColumnIndex& index, int16_t kind, int32_t ordinal, int16_t* onPrimary);

// The rules that hold one data set's column counts against the limits of
// its chart kind. Each reports the first rule it finds violated in a message
// box with a beep that names the data set (`name`) and the role, and gives
// 0; 1 when every rule holds.
#pragma once
#include <cstdint>

struct ColumnTypeCounts;
struct ColumnRoleLimits;

// Column groups (0x0EA10072 with the group and the role), then the minimum
// counts (0x0EA10023 with the minimum and the role).
int16_t checkRoleMinimums(const char* name, const ColumnTypeCounts* counts, const ColumnRoleLimits* limits);
// Roles not allowed (0x0EA10013), too many columns (0x0EA10024 with the
// maximum), columns on both sides (0x0EA10011 for Y and Z, 0x0EA10012 for X).
int16_t checkRoleMaximums(const char* name, const ColumnTypeCounts* counts, const ColumnRoleLimits* limits);
// X columns against Y columns (0x0EA10010 with the role of more columns and
// the role of fewer), Z columns against Y or X (0x0EA10022 with minZTotal).
// pairedXY: kind-flag byte 0 bit 0x20, every X column pairs with a left Y
// column.
int16_t checkPairedColumns(const char* name, const ColumnTypeCounts* counts, const ColumnRoleLimits* limits,
                           int16_t pairedXY);
// The deviation totals and each side's deviation columns.
int16_t checkDeviationColumns(const char* name, const ColumnTypeCounts* counts, const ColumnRoleLimits* limits);
// One side ('L' or 'R') of checkDeviationColumns: its Y deviation columns
// (plain, minus, plus) and X deviation columns against the side's limits and
// its Y column count.
int16_t checkSideDeviations(const char* name, char side, int32_t minDev, int32_t maxDev, int32_t minXDev,
                            int32_t maxXDev, int32_t dev, int32_t devMinus, int32_t devPlus, int32_t xDev,
                            int32_t yCount);

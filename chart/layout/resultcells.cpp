// Result table cells: numbers, chart values and whole data-store columns.
#include "chart/layout/resultcells.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <string>

#include "chart/layout/chartnames.h"
#include "chart/layout/numbertext.h"
#include "chart/model/chart.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "framework/base/numbers.h"
#include "framework/resources/dateformat.h"
#include "table/columnroles.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"

namespace {

constexpr int kCellDecimals = 11;

// The date or time text of a value on a date axis, its slashes doubled, in
// the cell. The token list is copied with an end mark: a list read from a
// file may fill all its entries.
int16_t setDateCell(TableDocument* table, const ChartAxis* axis, int32_t line, int32_t column, double value) {
    constexpr size_t n = sizeof axis->dateTokens / sizeof axis->dateTokens[0];
    DateToken tokens[n + 1];
    for (size_t i = 0; i < n; ++i) tokens[i] = axis->dateTokens[i];
    tokens[n] = 0;
    char* escaped = nullptr;
    try {
        std::string text;
        if (axis->dateFlags & 0x2)
            formatCalendarValue(tokens, value, text, 1);
        else
            formatDurationValue(tokens, value, text, 1);
        if (!escapeMarkupSlashes(&escaped, text.c_str())) return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
    const int16_t stored = setCellText(table, line, column, escaped, 1);
    freeMem(escaped);
    return stored;
}

// The role goes to a column of the table: one that no cell reached yet is
// made first.
int16_t giveColumnRole(TableDocument* table, int32_t column, int16_t role) {
    if (column >= table->columnCount &&
        !resizeTableWindow(table, table->lineCount > 0 ? table->lineCount : 1, column + 1))
        return 0;
    return setColumnRole(table, column, role, 1);
}

} // namespace

int16_t setCellNumber(TableDocument* table, int32_t line, int32_t column, double value, int16_t comma,
                      int16_t forceExponent) {
    char text[kNumberTextSize];
    const bool exponent = forceExponent || (value != 0 && std::fabs(std::log10(std::fabs(value))) > kCellDecimals);
    std::snprintf(text, sizeof text, exponent ? "%.*E" : "%.*f", kCellDecimals, value);
    formatNumberText(text, kCellDecimals, 1, 1, comma, 1);
    return setCellText(table, line, column, text, 1);
}

int16_t setCellValue(TableDocument* table, const ChartAxis* axis, int32_t line, int32_t column, double value,
                     int16_t comma, int16_t forceExponent) {
    if (isMissingValue(value)) return setCellText(table, line, column, nullptr, 1);
    if (axis && (axis->dateFlags & 0x1)) return setDateCell(table, axis, line, column, value);
    return setCellNumber(table, line, column, value, comma, forceExponent);
}

int16_t writeColumnCells(Chart* chart, int32_t sourceColumn, int16_t role, int32_t targetColumn, const char* header,
                         const ChartAxis* axis, int16_t comma, int16_t forceExponent) {
    auto* table = static_cast<TableDocument*>(chart->resultTable);
    auto failed = [chart] {
        chart->stateFlags |= chartstate::resultWriteFailed;
        return int16_t{0};
    };
    if (!table) return failed();
    const ChartDataStore& store = chart->dataStore;
    if (sourceColumn == 0) {
        if (targetColumn != 0) return 1;
        for (int32_t row = 1; row <= store.rows; ++row)
            if (!setCellText(table, row, 0, store.rowNames ? store.rowNames[row] : nullptr, 1)) return failed();
        return 1;
    }
    if (header && !setCellText(table, 0, targetColumn, header, 1)) return failed();
    // A code outside the role indexes gives the column no role.
    if (role > 0 && role < ColumnRole::indexCount && !giveColumnRole(table, targetColumn, role)) return failed();
    if (store.rows > 0 && (!store.cells || sourceColumn < 0 || sourceColumn > store.columns)) return failed();
    for (int32_t row = 1; row <= store.rows; ++row)
        if (!setCellValue(table, axis, row, targetColumn, store.cells[row][sourceColumn], comma, forceExponent))
            return failed();
    return 1;
}

// The kinds whose categories are the columns of the chart's data store.
#include "chart/model/columnclasses.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "chart/model/chart.h"
#include "table/tabledocument.h"

namespace {

// Moves the Y columns of a chart's data store to the front, for chart kinds that draw columns as
// categories. The new order is worked out from the type codes in row 0, applied to cells, names
// and column info alike, and then inverted to correct the column numbers held by the curves.
constexpr int16_t kSpecialKind = 6;
constexpr int16_t kRightY = ColumnRole::y + 7; // the role index of a Y column on the right axis

// Needs store.cells; columns count from 1.
bool isValueColumn(const ChartDataStore& store, int32_t column) {
    const double code = store.cells[0][column];
    if (!std::isfinite(code)) return false;
    const auto role = static_cast<int32_t>(std::lround(code));
    return role == ColumnRole::y || role == kRightY;
}

template <typename T>
void reorder(T* items, const std::vector<int32_t>& order, int32_t base) {
    std::vector<T> moved;
    moved.reserve(order.size());
    // base is 1 for arrays with an extra entry at index 0, which stays put, and 0 for columnInfo.
    for (int32_t from : order) moved.push_back(items[from - 1 + base]);
    for (size_t i = 0; i < moved.size(); ++i) items[i + base] = moved[i];
}

void renumber(int32_t& column, const std::vector<int32_t>& place) {
    // Numbers outside 1 to the column count, such as 0, are kept.
    if (column >= 1 && column < static_cast<int32_t>(place.size())) column = place[static_cast<size_t>(column)];
}

void renumberCurve(ChartCurve& curve, const std::vector<int32_t>& place) {
    for (int32_t* column :
         {&curve.yColumn, &curve.xColumn, &curve.zColumn, &curve.devColumn, &curve.devMinusColumn, &curve.devXColumn})
        renumber(*column, place);
}

} // namespace

bool drawsColumnsAsCategories(const Chart* chart) {
    const int16_t s = chart->subtype;
    return chart->kind == kSpecialKind && (s == 4 || s == 5 || s == 6 || s == 11);
}

void putValueColumnsFirst(Chart* chart) {
    ChartDataStore& store = chart->dataStore;
    const int32_t columns = store.columns;
    if (!store.cells || columns < 2) return;
    // order[i]: the column that comes to stand at i + 1.
    std::vector<int32_t> order;
    order.reserve(static_cast<size_t>(columns));
    for (int32_t c = 1; c <= columns; ++c)
        if (isValueColumn(store, c)) order.push_back(c);
    if (order.empty()) return;
    // The second pass keeps the other columns in their old sequence.
    for (int32_t c = 1; c <= columns; ++c)
        if (!isValueColumn(store, c)) order.push_back(c);
    bool moved = false;
    for (int32_t i = 0; i < columns; ++i) moved = moved || order[static_cast<size_t>(i)] != i + 1;
    if (!moved) return;
    for (int32_t row = 0; row <= store.rows; ++row) {
        reorder(store.cells[row], order, 1);
        if (store.textCells) reorder(store.textCells[row], order, 1);
    }
    if (store.columnNames) reorder(store.columnNames, order, 1);
    if (store.columnInfo) reorder(store.columnInfo, order, 0);
    // place[c]: where column c now stands.
    std::vector<int32_t> place(static_cast<size_t>(columns) + 1, 0);
    // Inverts the order: with order 2, 3, 1 the old column 2 is now 1, column 3 is 2 and column 1
    // is 3.
    for (int32_t i = 0; i < columns; ++i) place[static_cast<size_t>(order[static_cast<size_t>(i)])] = i + 1;
    renumberCurve(chart->templateCurve, place);
    for (ChartCurve& slot : chart->slots) renumberCurve(slot, place);
}

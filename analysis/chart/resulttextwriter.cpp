/*
 * Collects the lines of a result text in one growing block and writes its numbers to table cells
 * placed relative to the curve's first column. Failed appends and cell writes are thrown as
 * ResultTextFailure, so callers can chain calls without testing each one. The block belongs to the
 * writer and is freed with it, so its text must be passed on before the writer goes out of scope.
 */
#include "analysis/chart/resulttextwriter.h"

#include <algorithm>

#include "analysis/resultlines.h"
#include "chart/layout/axisdatetext.h"
#include "chart/layout/markupbuild.h"
#include "chart/model/chart.h"
#include "framework/base/memory.h"
#include "framework/base/numbers.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"

namespace analysis {

// A copied writer would hold the same block pointer and free it twice; keep one writer per block.
ResultTextWriter::~ResultTextWriter() { freeMem(block); }

void ResultTextWriter::line(const std::string& text) {
    if (!appendResultLine(&block, text.c_str())) throw ResultTextFailure{};
}

void ResultTextWriter::cell(int32_t row, int32_t offset, const std::string& text) {
    if (table && !setCellText(table, row, column + offset, text.c_str(), 0)) throw ResultTextFailure{};
}

std::string ResultTextWriter::resultNumber(double value) const {
    char text[kNumberMarkupSize];
    formatResultNumber(text, value, format, format.exponentMarkup);
    return text;
}

std::string ResultTextWriter::plainNumber(double value, int16_t decimals) const {
    char text[kNumberTextSize];
    // The flag selects the decimal comma and is set only when the format's decimal character is
    // one.
    formatDouble(text, value, decimals, format.decimalChar[0] == ',' ? 1 : 0, format.forceExponent);
    return text;
}

std::string ResultTextWriter::rangeNumber(double value) const {
    // The result format writes 0 in exponent form ("0E+00"); an end of the
    // range at 0 reads as the number it is.
    if (value == 0) return "0";
    return resultNumber(value);
}

std::string ResultTextWriter::fitRangeLine(const ChartCurve& curve, const ChartAxis* xAxis) const {
    constexpr int kFitFrom = 6, kFitTo = 7; // ChartCurve::shapeValues
    // The ends may be stored in either order: 10 and 2 give "2 <= x <= 10".
    const double from = std::min(curve.shapeValues[kFitFrom], curve.shapeValues[kFitTo]);
    const double to = std::max(curve.shapeValues[kFitFrom], curve.shapeValues[kFitTo]);
    if (isDateAxis(xAxis)) return formatAxisDate(xAxis, from) + " <= x\n<= " + formatAxisDate(xAxis, to);
    return rangeNumber(from) + " <= x <= " + rangeNumber(to);
}

std::string resultColumnName(const Chart* chart, int32_t column) {
    const ChartDataStore& s = chart->dataStore;
    // Index `columns` itself is accepted, so the valid range is 0..columns.
    if (!s.columnNames || column < 0 || column > s.columns || !s.columnNames[column]) return "";
    return s.columnNames[column];
}

std::string styledResultPrefix(const Chart* chart) {
    char* styled = nullptr;
    // The call allocates the string; it is copied and then released here.
    if (!makeStyledText(&styled, "", chart->legendStyle.charStyle)) throw ResultTextFailure{};
    std::string prefix = styled;
    freeMem(styled);
    return prefix + "/sn/u0 ";
}

} // namespace analysis

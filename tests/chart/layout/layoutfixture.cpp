/*
 * Builds and releases what the layout tests work on, and turns formatted number text back into
 * values they can compare. The table fixture pairs a fresh document with every test, while a chart
 * carries its own deleter, so a test that ends early still frees it. The format helpers start from
 * zeroed structures and fill in just the fields the tests vary.
 */
#include "layoutfixture.h"

#include <cstdlib>
#include <cstring>

#include "chart/layout/emitstate.h"
#include "chart/model/chartcopy.h"
#include "chart/model/datastore.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"
#include "framework/base/ownedstring.h"
#include "framework/resources/reslib.h"
#include "table/tablecells.h"
#include "table/tableprefs.h"

void ResultTableTest::SetUp() {
    // A function-local static is initialised once per process, so later tests check the stored
    // result without opening the library again.
    static const int16_t libraryOpen = openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB");
    ASSERT_EQ(libraryOpen, 1) << "the resource library QAVO.LIB is built with the tests";
    // Preferences outlive a test, so they go back to defaults before the new document is made.
    tablePreferences = TablePreferences{};
    doc = newTableDocument();
    ASSERT_NE(doc, nullptr);
}

void ResultTableTest::TearDown() { deleteTableDocument(doc); }

std::string ResultTableTest::cell(int32_t line, int32_t column) const { return getCellText(doc, line, column); }

void ChartDeleter::operator()(Chart* chart) const {
    endChartOutput(chart);
    freeDataStore(&chart->dataStore, 0, storeparts::all);
    freeValueMatrix(&chart->valueMatrix, 0);
    freeMem(chart->workPointer2);
    // Goes last, because the calls above reach their buffers through the chart's own fields.
    delete chart;
}

ChartPtr makeChart(int32_t rows, int32_t columns) {
    ChartPtr chart(new Chart{});
    ChartDataStore& store = chart->dataStore;
    store.rows = rows;
    store.columns = columns;
    // Rows and columns count from 1, hence the extra one of each: 3 rows by 4 columns allocates 4
    // by 5, with row 0 for the column types.
    store.cells = static_cast<double**>(allocMatrix(rows + 1, columns + 1, sizeof(double)));
    store.rowNames = static_cast<char**>(allocMem(static_cast<int32_t>((rows + 1) * sizeof(char*))));
    for (int32_t r = 1; r <= rows; ++r) setString(&store.rowNames[r], ("r" + std::to_string(r)).c_str());
    for (int32_t c = 1; c <= columns; ++c) store.cells[0][c] = 1.0;
    return chart;
}

ShortNumberFormat shortFormat(int16_t decimals, int16_t exponentLimit, char groupChar) {
    ShortNumberFormat f{};
    f.decimals = decimals;
    f.exponentLimit = exponentLimit;
    f.decimalChar[0] = '.';
    f.groupChar[0] = groupChar;
    return f;
}

NumberLabelFormat labelFormat(int16_t decimals, int16_t digits, char groupChar) {
    NumberLabelFormat f{};
    f.decimals = decimals;
    f.digits = digits;
    f.decimalSeparator = '.';
    f.thousandsSeparator = groupChar;
    return f;
}

double readNumberBack(const std::string& text, char decimalChar, char groupChar, int* exponent) {
    std::string plain;
    *exponent = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == kPlusMinusSign) continue;
        if (c == kMultiplicationDot) {
            // "·10/su<n>/sn"
            const size_t start = text.find("/su", i);
            const size_t stop = text.find("/sn", i);
            *exponent = std::atoi(text.substr(start + 3, stop - start - 3).c_str());
            // With ',' as decimal character, "2,5·10/su-3/sn" becomes "2.5E-3", giving 0.0025 and
            // exponent -3.
            plain += "E" + std::to_string(*exponent);
            break;
        }
        if (groupChar == '/' && c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            ++i;
            continue;
        }
        // Group characters must go before the conversion: "1.234,5" with '.' groups becomes
        // "1234.5", whereas a kept '.' would end the number early.
        if (groupChar != '\0' && c == groupChar) continue;
        if (c == decimalChar) {
            plain += '.';
            continue;
        }
        // The E and its digits are still copied, so "1.5E+03" sets the exponent to 3 and returns
        // 1500.
        if (c == 'E') {
            *exponent = std::atoi(text.c_str() + i + 1);
        }
        plain += c;
    }
    return std::strtod(plain.c_str(), nullptr);
}

// The chart's own copy of its data (ChartDataStore) and the cache of derived
// values (ValueMatrix), with the release of their parts.
#pragma once
#include <cstdint>

// Descriptor of data column k+1 of a store.
struct ChartColumnInfo {
    int32_t sourceColumn;   // column in the source table window
    int16_t columnKind;     // the source column's hasFormat word
    int16_t curveGroup;     // ordinal of the column among the columns of its role
    int16_t dataSet;        // index of the column's DataLink
    char displayFormat[38]; // the source column's display format text
    int16_t flags;          // bit 0 switched off by the curve switch; bit 1 role search
};

// One data set: the linked table file and the copied line range.
struct DataLink {
    char* fileName;    // owned
    int32_t firstLine; // -1: no line range
    int32_t lastLine;
};

// A chart's data. Owned by the chart. The matrices have rows+1 rows and
// columns+1 columns; row 0 of the numeric cells holds each column's
// ColumnType; an empty numeric cell holds kMissingValue. A store holds numeric
// cells or text cells (text tables), never both.
struct ChartDataStore {
    char** rowNames;    // rows+1 owned texts, or null
    char** columnNames; // columns+1 owned texts, or null
    int32_t rows;
    int32_t columns;
    ChartColumnInfo* columnInfo; // columns entries, or null
    DataLink* links;             // linkCount entries, or null
    int16_t linkCount;
    double** cells;    // allocMatrix block, or null
    char*** textCells; // allocMatrix block of owned texts, or null
};

// Values derived from the data (gridded values of 3-D and contour kinds).
struct ValueMatrix {
    double** cells; // allocMatrix block of rows+1 by columns+1, or null
    int32_t rows;
    int32_t columns;
    char* xTitle; // owned
    char* yTitle;
    char* zTitle;
};

// Parts of a store selected by freeDataStore's mask.
namespace storeparts {
constexpr int rowNames = 0x01;
constexpr int columnNames = 0x02;
constexpr int cells = 0x04;
constexpr int descriptors = 0x08; // column descriptors and links
constexpr int all = 0xFF;
} // namespace storeparts

// The column of the table window that store column `column` was copied
// from, as the user numbers it in messages; the store's own number where the
// store keeps no descriptor or the descriptor names no column.
int32_t tableColumnOf(const ChartDataStore& store, int32_t column);
// Releases `count` owned texts of an array and the array itself; null is ignored.
void freeStringArray(char** array, int32_t count);
// Releases the parts of a store that the mask selects (storeparts). With
// textCells set the text matrix and its texts are the cells, else the numeric
// matrix. Released pointers become null; releasing the links sets the link
// count to 0. Rows and columns are kept.
void freeDataStore(ChartDataStore* store, int textCells, int mask);

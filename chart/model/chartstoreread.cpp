// Reading the data store and the value matrix of chart records, with the
// layouts of records before 55 and the column types of records before 46.
// Every count taken from the record is held against the bytes it needs
// before anything is allocated.
#include "chart/model/chartalert.h"
#include "chart/model/chartcopy.h"
#include "chart/model/chartfileio.h"
#include "chart/model/chartstoreio.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"

namespace {

// Smallest stored size of a column descriptor, a link and a cell.
constexpr int64_t kDescriptorBytes = 7;
// A text of at least 4 bytes and two line numbers of 4 bytes each: 4 + 4 + 4.
constexpr int64_t kLinkBytes = 12;

// Cells of (rows + 1) x (columns + 1), each of at least cellBytes bytes,
// must fit in what is left of the record; negative sizes are damage.
void requireCells(ChartFileContext& ctx, int32_t rows, int32_t columns, int64_t cellBytes) {
    if (rows < 0 || columns < 0) throw ChartFileError{kChartDamaged};
    // Row 0 and column 0 are stored too, so 3 rows and 2 columns make 4 x 3 = 12 cells, 96 bytes
    // as doubles. The product is formed in 64 bits because two large 32-bit counts would overflow.
    const int64_t cells = (static_cast<int64_t>(rows) + 1) * (static_cast<int64_t>(columns) + 1);
    requireBytes(ctx, cells, cellBytes);
    // With a negative bytesLeft the cell count is capped here instead: INT32_MAX rows and 0
    // columns make 2^31 cells and are refused.
    if (ctx.bytesLeft < 0 && cells > INT32_MAX) throw ChartFileError{kChartDamaged};
}

// Indices run from 0 to rows and columns inclusive, hence the + 1 on both. It is added in 32 bits,
// so requireCells has to pass the sizes first.
void* allocCells(ChartFileContext& ctx, int32_t rows, int32_t columns, int32_t elementSize) {
    void* block = allocMatrix(rows + 1, columns + 1, elementSize);
    if (!block) {
        ctx.outOfMemory = 1;
        throw ChartFileError{kChartNoMemory};
    }
    return block;
}

// The order of the reads is the record layout. The 7 bytes of kDescriptorBytes are the oldest
// form: 4 for sourceColumn, 2 for columnKind and 1 for an empty format text; version 54 adds 4
// more and version 56 another 2.
void readDescriptors(ChartFileContext& ctx, ChartDataStore& store) {
    const int16_t v = ctx.version;
    for (int32_t c = 0; c < store.columns; ++c) {
        ChartColumnInfo& info = store.columnInfo[c];
        info.sourceColumn = getLe32(ctx);
        info.columnKind = getLe16(ctx);
        if (v >= 54) {
            info.curveGroup = getLe16(ctx);
            info.dataSet = getLe16(ctx);
        }
        info.flags = v >= 56 ? getLe16(ctx) : 0;
        getZstr(ctx, info.displayFormat, sizeof info.displayFormat);
    }
}

void readLinks(ChartFileContext& ctx, ChartDataStore& store) {
    // These layouts store no link count: exactly one link follows, and only version 54 adds file
    // names to it.
    if (ctx.version < 55) {
        store.links = static_cast<DataLink*>(allocRecordBlock(ctx, sizeof(DataLink)));
        store.linkCount = 1;
        store.links[0].firstLine = getLe32(ctx);
        store.links[0].lastLine = getLe32(ctx);
        if (ctx.version == 54) {
            // Each name replaces the one before; the last one stays.
            const int16_t names = getLe16(ctx);
            requireBytes(ctx, names, 4);
            for (int16_t i = 0; i < names; ++i) getCstr(ctx, &store.links[0].fileName);
        }
        return;
    }
    const int16_t count = getLe16(ctx);
    requireBytes(ctx, count, kLinkBytes);
    if (count == 0) return;
    store.links = static_cast<DataLink*>(allocRecordBlock(ctx, count * int64_t{sizeof(DataLink)}));
    // Set before the texts are read, so the count already matches the block if a read throws and
    // readDataStore frees the store.
    store.linkCount = count;
    for (int16_t i = 0; i < count; ++i) {
        getCstr(ctx, &store.links[i].fileName);
        store.links[i].firstLine = getLe32(ctx);
        store.links[i].lastLine = getLe32(ctx);
    }
}

// Column type 7 (deviation of X) came in with version 46.
void shiftOldColumnTypes(ChartDataStore& store, bool textCells) {
    for (int32_t c = 0; c < store.columns; ++c)
        if (store.columnInfo[c].columnKind >= 7) ++store.columnInfo[c].columnKind;
    // Row 0 of a numeric store repeats the column types as numbers and needs the same shift: 6
    // stays, 7 becomes 8. A text store has no numeric cells to shift.
    if (textCells) return;
    for (int32_t c = 0; c <= store.columns; ++c)
        if (store.cells[0][c] > 6) store.cells[0][c] += 1;
}

// The block is hung on the store before the first name is read, so a throw halfway leaves it
// reachable for freeDataStore.
void readNames(ChartFileContext& ctx, char*** names, int32_t count) {
    *names = static_cast<char**>(allocRecordBlock(ctx, count * int64_t{sizeof(char*)}));
    for (int32_t i = 0; i < count; ++i) getCstr(ctx, &(*names)[i], true);
}

void readStoreBody(ChartFileContext& ctx, ChartDataStore& store, bool textCells) {
    const int32_t rows = getLe32(ctx);
    const int32_t columns = getLe32(ctx);
    requireCells(ctx, rows, columns, textCells ? 4 : 8);
    requireBytes(ctx, columns, kDescriptorBytes);
    // The old contents go before the reset, which would otherwise overwrite the pointers to them.
    releaseDataStore(&store, 0);
    store = ChartDataStore{};
    store.rows = rows;
    store.columns = columns;
    if (columns > 0)
        store.columnInfo =
            static_cast<ChartColumnInfo*>(allocRecordBlock(ctx, columns * int64_t{sizeof(ChartColumnInfo)}));
    readDescriptors(ctx, store);
    readLinks(ctx, store);
    // Checked a second time because the descriptors and links have used up bytes since the first
    // check, and the cells must fit in what is left now.
    requireCells(ctx, rows, columns, textCells ? 4 : 8);
    if (textCells) {
        store.textCells = static_cast<char***>(allocCells(ctx, rows, columns, sizeof(char*)));
        for (int32_t r = 0; r <= rows; ++r)
            for (int32_t c = 0; c <= columns; ++c) getCstr(ctx, &store.textCells[r][c], true);
    } else {
        store.cells = static_cast<double**>(allocCells(ctx, rows, columns, sizeof(double)));
        for (int32_t r = 0; r <= rows; ++r)
            for (int32_t c = 0; c <= columns; ++c) store.cells[r][c] = getF64(ctx);
    }
    // Has to wait for both the descriptors and the cells, since it changes the types in each.
    if (ctx.version < 46) shiftOldColumnTypes(store, textCells);
    // rows + 1 row names and columns + 1 column names, at least 4 bytes each: 3 rows and 2 columns
    // need 7 names, 28 bytes.
    requireBytes(ctx, static_cast<int64_t>(rows) + columns + 2, 4);
    readNames(ctx, &store.rowNames, rows + 1);
    readNames(ctx, &store.columnNames, columns + 1);
}

} // namespace

// A ChartFileError from any depth of the body ends here and becomes 0, after the parts read so far
// are freed.
int readDataStore(ChartFileContext& ctx, ChartDataStore& store, bool textCells) {
    try {
        readStoreBody(ctx, store, textCells);
        return 1;
    } catch (const ChartFileError& error) {
        freeDataStore(&store, textCells ? 1 : 0, storeparts::cells);
        if (error.code == kChartNoMemory) {
            alertChartOutOfMemory();
            // The shortage has been reported by the alert above, so the flag does not travel on to
            // the caller.
            ctx.outOfMemory = 0;
        }
        return 0;
    }
}

int readValueMatrix(ChartFileContext& ctx, ValueMatrix& matrix) {
    try {
        const int32_t rows = getLe32(ctx);
        const int32_t columns = getLe32(ctx);
        // Tested here as well as in requireCells, because the exit for an empty matrix comes
        // before that call.
        if (rows < 0 || columns < 0) throw ChartFileError{kChartDamaged};
        freeValueMatrix(&matrix, 0);
        matrix = ValueMatrix{};
        matrix.rows = rows;
        matrix.columns = columns;
        // An empty matrix is valid and ends the read: no cells and no titles are taken from the
        // record, and the sizes stay as read, for example 0 rows and 5 columns.
        if (rows == 0 || columns == 0) return 1;
        requireCells(ctx, rows, columns, 8);
        matrix.cells = static_cast<double**>(allocCells(ctx, rows, columns, sizeof(double)));
        for (int32_t r = 0; r <= rows; ++r)
            for (int32_t c = 0; c <= columns; ++c) matrix.cells[r][c] = getF64(ctx);
        getCstr(ctx, &matrix.xTitle);
        getCstr(ctx, &matrix.yTitle);
        getCstr(ctx, &matrix.zTitle);
        return 1;
    } catch (const ChartFileError& error) {
        freeValueMatrix(&matrix, 0);
        matrix = ValueMatrix{};
        if (error.code == kChartNoMemory) {
            alertChartOutOfMemory();
            ctx.outOfMemory = 0;
        }
        return 0;
    }
}

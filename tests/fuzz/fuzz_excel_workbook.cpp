// Excel workbooks (BIFF8, bare or in their container) read into a table and
// into the sheet chooser's preview: every index is checked against the
// file's own lists, every record is read within its length, and no pass
// over the worksheets reads more records than the stream holds, twice.
#include <cstdint>
#include <cstdlib>

#include "framework/resources/reslib.h"
#include "io/table/excelreader.h"
#include "table/importoptions.h"
#include "tests/fuzz/fuzz_worksheet_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (fuzz::silenceAlerts(), openResLib(QAVO_LIBRARY) == 1) || (std::abort(), false);
    (void)ready;
    if (size > 65536) return 0;
    const char* path = fuzz::writeScratchFile("import.xls", data, size);
    TableDocument* doc = fuzz::newImportTable();
    ImportOptions options;
    options.kind = ImportKind::excel;
    options.options = (size & 1) ? excelopt::useFonts | excelopt::useFontSizes : 0;
    options.skipLines = static_cast<int32_t>(size % 3);
    importExcelFile(doc, path, nullptr, &options, 0, 1, 0);
    // Cells lie in 16-bit rows and columns, sheets side by side.
    fuzz::checkImportedTable(doc, 1 + 65536, 1 << 20);
    deleteTableDocument(doc);

    doc = fuzz::newImportTable();
    ExcelReader reader;
    if (openExcelReader(&reader, doc, path) && readExcelWorkbook(&reader) && !reader.sheets.empty()) {
        readExcelPreview(&reader, 0, 9, 5, 12);
        fuzz::check(reader.preview.size() == 9, "a preview of other than 9 rows");
        for (const std::string& row : reader.preview)
            fuzz::check(row.size() == 5 * 13, "a preview row of another width");
    }
    closeExcelReader(&reader);
    deleteTableDocument(doc);
    return 0;
}

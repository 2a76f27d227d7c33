// Older Excel sheets (BIFF2 to BIFF4) read into a table: every record is
// taken by its length; a text is cut to 255 characters (each '/' then
// doubled); rows and columns stay within 16 bits.
#include <cstdint>

#include "io/table/excelreader.h"
#include "tests/fuzz/fuzz_worksheet_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    const char* path = fuzz::writeScratchFile("import.xls", data, size);
    TableDocument* doc = fuzz::newImportTable();
    importOldExcelFile(doc, path, nullptr, 0, 1, 0);
    fuzz::checkImportedTable(doc, 1 + 65536, 2 * 255);
    fuzz::check(usedColumnCount(doc) <= 1 + 65536, "a column beyond 16 bits");
    deleteTableDocument(doc);
    return 0;
}

// KPTS worksheets read into a table: records shorter than their head or
// their fields are refused, so the reading always ends; cells land at their
// own 16-bit line and column.
#include <cstdint>

#include "io/table/importreaders.h"
#include "tests/fuzz/fuzz_worksheet_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    const char* path = fuzz::writeScratchFile("import.lss", data, size);
    TableDocument* doc = fuzz::newImportTable();
    readKptsFile(doc, path, 0, 1, 0);
    fuzz::checkImportedTable(doc, 65536, 2 * 65535);
    fuzz::check(usedColumnCount(doc) <= 65536, "a column beyond 16 bits");
    deleteTableDocument(doc);
    return 0;
}

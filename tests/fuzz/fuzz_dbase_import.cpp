// dBASE III tables read into a table: whatever the header claims, the reader
// stores no more lines than the file holds records, and no cell longer than
// its field (each '/' doubled, a date two characters longer).
#include <cstdint>

#include "io/table/importreaders.h"
#include "tests/fuzz/fuzz_worksheet_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    const char* path = fuzz::writeScratchFile("import.dbf", data, size);
    TableDocument* doc = fuzz::newImportTable();
    readDbaseFile(doc, path, nullptr, 0, 1, 0);
    // Titles in line 0, one line per record (of at least a byte) from line 1.
    fuzz::checkImportedTable(doc, static_cast<int64_t>(size) + 2, 2 * 255 + 2);
    deleteTableDocument(doc);
    return 0;
}

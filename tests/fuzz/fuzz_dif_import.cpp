// DIF files read into a table: headers claiming any number of vectors and
// tuples grow the table only as far as the file can fill it, and every cell
// comes from one line of the file (each '/' doubled).
#include <cstdint>

#include "io/table/importedcells.h"
#include "io/table/importreaders.h"
#include "table/importoptions.h"
#include "tests/fuzz/fuzz_worksheet_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 65536) return 0;
    // The last byte (also part of the file) chooses sampling (step 2 or 3)
    // and min/max.
    const uint8_t choice = data[size - 1];
    ImportOptions options;
    if (choice & 1) options.options |= importopt::everyNthLine;
    if (choice & 2) options.options |= importopt::blockMinMax;
    options.lineStep = static_cast<int16_t>(2 + ((choice >> 2) & 1));
    const char* path = fuzz::writeScratchFile("import.dif", data, size);
    TableDocument* doc = fuzz::newImportTable();
    readDifFile(doc, path, &options, 0, 1, 0);
    fuzz::check(doc->lineCount <= static_cast<int32_t>(size) + 2, "the header grew the table beyond the file");
    fuzz::check(doc->columnCount <= static_cast<int32_t>(size) + 2, "the header grew the table beyond the file");
    fuzz::checkImportedTable(doc, static_cast<int64_t>(size) + 2, 2 * size + 2);
    deleteTableDocument(doc);
    return 0;
}

// Dispatch to the import formats, with the defaults of empty slots.
#include "table/importformatops.h"

namespace {
// Global: the seam's one table, set at start-up by setImportFormatOps.
const ImportFormatOps* installed = nullptr;

const ImportFormatOps& ops() {
    static constexpr ImportFormatOps none{};
    return installed ? *installed : none;
}

bool isRow(int16_t row) { return row >= 0 && row < countImportFormats(); }
} // namespace

void setImportFormatOps(const ImportFormatOps* o) { installed = o; }

int16_t countImportFormats() {
    const int16_t n = ops().countFormats ? ops().countFormats() : 0;
    return n > 0 ? n : 0;
}

StringId importFormatName(int16_t row) { return isRow(row) && ops().formatName ? ops().formatName(row) : 0; }

int16_t importFormatAccepts(int16_t row, const char* path) {
    return isRow(row) && ops().acceptsFile && ops().acceptsFile(row, path) ? 1 : 0;
}

int16_t anyImportFormatAccepts(const char* path) {
    const int16_t n = countImportFormats();
    for (int16_t row = 0; row < n; ++row)
        if (importFormatAccepts(row, path)) return 1;
    return 0;
}

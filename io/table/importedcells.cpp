// What the worksheet readers share when they write into the table.
#include "io/table/importedcells.h"

#include <algorithm>
#include <vector>

#include "framework/base/alert.h"
#include "framework/base/numbers.h"
#include "graphics/charset.h"
#include "io/table/fieldtext.h"
#include "io/table/importfinish.h"
#include "io/table/importhost.h"
#include "resources/stringids.h"
#include "table/tablecells.h"
#include "table/tablerecorders.h"
#include "table/tabledocument.h"

std::string importWindowsText(const std::string& text) {
    std::string out;
    appendMarkupEscaped(&out, text.data(), text.size(), false);
    // The conversion runs to the first NUL; a NUL inside ends the text.
    convertAnsiToCp850(out.data());
    // The conversion works in place through a bare pointer and cannot change the string's size, so
    // the size is cut here to the first NUL.
    out.resize(std::char_traits<char>::length(out.c_str()));
    return out;
}

std::string formatImportedNumber(double value) {
    char text[kNumberTextSize];
    formatNumberAuto(text, value, 0, 0);
    return text;
}

bool ImportedCells::recordSize() {
    if (sizeRecorded) return true;
    // Set before the work, so the fitting scope is begun and the size recorded at most once per
    // import.
    sizeRecorded = true;
    fitting.begin(doc);
    if (recordTableSize(doc)) return true;
    alertMessage(ids::graph::outOfMemory);
    return false;
}

bool ImportedCells::store(int64_t line, int64_t column, const std::string& text) {
    // Comes before setCellText because storing a cell can grow the table, and undo needs the size
    // from before that.
    if (!recordSize()) return false;
    const bool inside = line >= 0 && column >= 0 && line < kMaxTableLines && column < kMaxTableColumns;
    if (!inside || !setCellText(doc, static_cast<int32_t>(line), static_cast<int32_t>(column), text.c_str(), 0)) {
        alertMessage(ids::table::cellNotStored);
        return false;
    }
    // Only stored cells widen the range. From the initial 0x7FFFFFFF and -1, a first cell in
    // column 3 gives 3 and 3.
    firstColumn = std::min(firstColumn, static_cast<int32_t>(column));
    lastColumn = std::max(lastColumn, static_cast<int32_t>(column));
    return true;
}

int32_t importLine(const TableDocument* doc) { return std::min(doc->selLine1, doc->selLine2); }

int32_t importColumn(const TableDocument* doc) { return std::min(doc->selColumn1, doc->selColumn2); }

void finishWorksheetImport(TableDocument* doc, const char* path, const ImportedCells& cells, int16_t redraw,
                           int16_t label, int16_t clipboard) {
    // Runs while the fitting scope is still open, so that titles changed here are sized along with
    // the imported cells.
    if (label) finishTableImport(doc, path, cells.firstColumn, cells.lastColumn, clipboard);
    cells.fitting.end(0);
    fitImportWindow(doc);
    if (redraw) repaintImportWindow(doc);
    doc->flags |= tableflag::modified;
}

// The export settings, the export format table with its file-name tests,
// and the area of a table that an export writes.
#include <algorithm>
#include <cctype>
#include <initializer_list>

#include "framework/files/filetype.h"
#include "framework/files/paths.h"
#include "io/table/tableexport.h"
#include "resources/stringids.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"

namespace {

constexpr FileType kCsvType = 9, kDifType = 10;

// The extension of a name, compared without case: the same name is the
// same file whatever case the user types it in.
bool sameWithoutCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b))) return false;
    return *a == *b;
}

bool hasExtension(const char* path, std::initializer_list<const char*> extensions) {
    char ext[kMaxPath];
    getFileExtension(path, ext);
    for (const char* e : extensions)
        if (sameWithoutCase(ext, e)) return true;
    return false;
}

int16_t acceptsText(const char* path) { return hasExtension(path, {"TXT", "ASC", "PRN"}) ? 1 : 0; }
int16_t acceptsCsv(const char* path) { return getFileType(path) == kCsvType ? 1 : 0; }
int16_t acceptsDif(const char* path) { return getFileType(path) == kDifType ? 1 : 0; }
int16_t acceptsLatex(const char* path) { return hasExtension(path, {"TEX"}) ? 1 : 0; }

// The lines or columns from `first` to `last` of the data, preceded by the
// title line or label column 0 unless it is left out.
std::vector<int32_t> indexRange(bool withTitle, int32_t first, int32_t last) {
    std::vector<int32_t> out;
    out.reserve(static_cast<size_t>(std::max(0, last - first + 1)) + 1);
    if (withTitle) out.push_back(0);
    for (int32_t i = first; i <= last; ++i) out.push_back(i);
    return out;
}

} // namespace

ExportOptions& exportOptions() {
    static ExportOptions options;
    return options;
}

int16_t& lastExportFormatRow() {
    static int16_t row = 0;
    return row;
}

const ExportFormat kExportFormats[kExportFormatCount] = {
    {ids::table::textFormat, ExportKind::tabText, acceptsText},
    {ids::table::csvListSeparatorFormat, ExportKind::csv, acceptsCsv},
    {ids::table::difFormat, ExportKind::dif, acceptsDif},
    {ids::table::latexFormat, ExportKind::latex, acceptsLatex},
};

int16_t exportFileFilter(const char* name, int16_t filterIndex) {
    if (!name) return 0;
    if (filterIndex == 0) {
        for (const ExportFormat& f : kExportFormats)
            if (f.acceptsFile(name)) return 1;
        return 0;
    }
    if (filterIndex == 1) return 1;
    if (filterIndex >= 2 && filterIndex < 2 + kExportFormatCount)
        return kExportFormats[filterIndex - 2].acceptsFile(name);
    return 0;
}

ExportArea exportedArea(const TableDocument* doc, const ExportOptions& options) {
    // Counted, never stored: the export leaves the table's size as it is.
    const int32_t lastLine = usedLineCount(doc) - 1, lastColumn = usedColumnCount(doc) - 1;
    int32_t firstLine = 1, toLine = lastLine, firstColumn = 1, toColumn = lastColumn;
    if (options.selectionOnly) {
        firstLine = std::max(firstLine, std::min(doc->selLine1, doc->selLine2));
        toLine = std::min(toLine, std::max(doc->selLine1, doc->selLine2));
        firstColumn = std::max(firstColumn, std::min(doc->selColumn1, doc->selColumn2));
        toColumn = std::min(toColumn, std::max(doc->selColumn1, doc->selColumn2));
    }
    const bool titles = !options.withoutTitles;
    ExportArea area;
    area.dataLines = std::max(0, toLine - firstLine + 1);
    area.dataColumns = std::max(0, toColumn - firstColumn + 1);
    // A table without any used cell has no title line to write either.
    const bool empty = lastLine < 0 || lastColumn < 0;
    area.lines = indexRange(titles && !empty, firstLine, toLine);
    area.columns = indexRange(titles && !empty, firstColumn, toColumn);
    return area;
}

// The finish every table reader shares: titles from the file name, the cursor
// behind the imported columns, their roles.
#include "io/table/importfinish.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "framework/resources/reslib.h"
#include "resources/stringids.h"
#include "table/cellfitting.h"
#include "table/rolepatterns.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/window/roleoptionsdialog.h"

namespace {

// The file's name without directory and without the part from its last '.'.
std::string columnLabelOf(const char* path) {
    // A null path gives an empty label, which labelImportedColumns takes as nothing to do.
    if (!path) return {};
    const char* name = path;
    for (const char* c = path; *c; ++c)
        if (*c == '/') name = c + 1;
    std::string label(name);
    // Only the last extension goes: "data/sales.north.csv" gives "sales.north". The directory is
    // already gone, so a dot in it has no effect. A name such as ".csv" becomes empty.
    if (const size_t dot = label.rfind('.'); dot != std::string::npos) label.erase(dot);
    return label;
}

// Changes only a to z; other characters, accented letters included, must match exactly.
char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool beginsWith(const std::string& title, const std::string& label, bool ignoreCase) {
    // Keeps the index below within the title, which may be shorter than the label.
    if (title.size() < label.size()) return false;
    for (size_t i = 0; i < label.size(); ++i) {
        const char a = title[i], b = label[i];
        if (ignoreCase ? upperAscii(a) != upperAscii(b) : a != b) return false;
    }
    return true;
}

// The labelled title, or the title itself when it keeps it.
std::string labelledTitle(const std::string& label, const std::string& title, int32_t column) {
    if (title.empty()) {
        // Label "sales" and column 2 give "sales", a line feed and "Column 2" with the English
        // word. The number is the table's column index, unchanged.
        const char* word = getResString(ids::table::columnWord);
        return label + "\n" + (word ? word : "") + " " + std::to_string(column);
    }
    // Keeps a repeated import of the same file from stacking its name. A prefix is enough: with
    // label "sales", the title "Salesman" stays as it is.
    if (beginsWith(title, label, false) || beginsWith(title, label, true)) return title;
    return label + "\n" + title;
}

// Collapses the selection onto its first corner, so callers set selColumn1 beforehand.
void selectAnchorCell(TableDocument* doc) {
    doc->selLine2 = doc->selLine1;
    doc->selColumn2 = doc->selColumn1;
}

} // namespace

int16_t labelImportedColumns(TableDocument* doc, const char* path, int32_t titleLine, int32_t firstColumn,
                             int32_t endColumn, int16_t clipboard) {
    const std::string label = columnLabelOf(path);
    if (clipboard || label.empty()) return 1;
    // Each title widens its column: the columns are fitted together.
    CellFittingScope fitting(doc);
    // The end is exclusive, so an end at or before the start leaves the titles untouched and the
    // result is 1.
    for (int32_t column = firstColumn < 0 ? 0 : firstColumn; column < endColumn; ++column) {
        const std::string title = getCellText(doc, titleLine, column);
        const std::string labelled = labelledTitle(label, title, column);
        // An unchanged title is not written again, which spares a needless undo record.
        if (labelled == title) continue;
        if (!setCellText(doc, titleLine, column, labelled.c_str(), 0)) return 0;
    }
    return 1;
}

int16_t finishTableImport(TableDocument* doc, const char* path, int32_t firstColumn, int32_t lastColumn,
                          int16_t clipboard) {
    // The initial range of ImportedCells, 0x7FFFFFFF and -1, fails both tests.
    const bool imported = firstColumn <= kNoImportedColumn && lastColumn >= 0;
    if (imported && (doc->roleOptions & roleoption::titlesFromTable)) {
        // A failure returns before the cursor has moved or roles are assigned.
        if (!labelImportedColumns(doc, path, 0, firstColumn, lastColumn + 1, clipboard)) return 0;
    }
    // Columns 2 to 4 imported put the cursor in column 5.
    doc->selColumn1 = imported ? lastColumn + 1 : usedColumnCount(doc);
    selectAnchorCell(doc);
    if (imported) assignImportedColumnRoles(doc, firstColumn, usedColumnCount(doc));
    return 1;
}

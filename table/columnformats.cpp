// Display formats of columns: the column menu's list, the shared format of a
// range and giving a range a format.
#include "table/columnformats.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "framework/base/rect.h"
#include "framework/resources/reslib.h"
#include "resources/stringids.h"
#include "table/cellmeasure.h"
#include "table/tablecolumns.h"
#include "table/tabledocument.h"
#include "table/tablegeometry.h"
#include "table/tableprefs.h"
#include "table/tablerecorders.h"
#include "table/tableundo.h"
#include "table/tablewindowops.h"

namespace {

// The columns from a to b in either order that can carry a format: column 0
// left out, cut to the table.
void formatColumns(const TableDocument* doc, int32_t a, int32_t b, int32_t* first, int32_t* last) {
    *first = std::max(std::min(a, b), 1);
    *last = std::min(std::max(a, b), doc->columnCount - 1);
}

const char* formatOf(const ColumnRecord& r) { return r.hasFormat ? r.displayFormat : ""; }

void addChoice(std::vector<std::string>* list, const char* name) {
    if (!*name || static_cast<int32_t>(list->size()) >= kMaxFormatChoices) return;
    if (std::find(list->begin(), list->end(), name) == list->end()) list->emplace_back(name);
}

// The width the column's format band needs: its format, or the "none" word.
int32_t headerWidth(const TableDocument* doc, const ColumnRecord& r) {
    const char* shown = r.hasFormat ? r.displayFormat : getResString(ids::table::noneWord);
    return plainTextWidth(doc, shown) + 9;
}

// Widens the columns from first to last whose header needs more room, moving
// the later edges in one pass (recorded as one run of edges). 1, or 0 when
// the edges cannot be recorded or would overflow (nothing widened then).
int16_t widenForHeaders(TableDocument* doc, int32_t first, int32_t last) {
    // The widths are all measured before any edge moves.
    std::vector<int32_t> more;
    int32_t firstWider = -1;
    int64_t total = 0;
    for (int32_t c = first; c <= last; ++c) {
        const int32_t m = std::max(headerWidth(doc, doc->columnRecords[c]) - columnWidth(doc, c), 0);
        if (m > 0 && firstWider < 0) firstWider = c;
        if (firstWider >= 0) more.push_back(m);
        total += m;
    }
    if (firstWider < 0) return 1;
    if (int64_t(doc->columnRecords[doc->columnCount - 1].rightEdge) + total > INT32_MAX) return 0;
    if (!recordColumnEdges(doc, firstWider, doc->columnCount - 1)) return 0;
    int32_t shift = 0;
    for (int32_t c = firstWider; c < doc->columnCount; ++c) {
        if (c <= last) shift += more[static_cast<size_t>(c - firstWider)];
        doc->columnRecords[c].rightEdge += shift;
    }
    requestScrollRangeUpdate(doc);
    return 1;
}

} // namespace

std::vector<std::string> listFormatChoices(const TableDocument* doc) {
    std::vector<std::string> list;
    for (const char* name : tablePreferences.menuFormats) addChoice(&list, name);
    for (int32_t c = 1; c < doc->columnCount && static_cast<int32_t>(list.size()) < kMaxFormatChoices; ++c)
        addChoice(&list, formatOf(doc->columnRecords[c]));
    return list;
}

int16_t commonColumnFormat(const TableDocument* doc, int32_t first, int32_t last, std::string* format) {
    formatColumns(doc, first, last, &first, &last);
    if (first > last) return 0;
    const char* shared = formatOf(doc->columnRecords[first]);
    for (int32_t c = first + 1; c <= last; ++c)
        if (std::strcmp(formatOf(doc->columnRecords[c]), shared) != 0) return 0;
    *format = shared;
    return 1;
}

int16_t applyColumnFormat(TableDocument* doc, int32_t first, int32_t last, const char* format) {
    formatColumns(doc, first, last, &first, &last);
    if (first > last) return 1;
    ColumnRecord wanted;
    if (format && *format) {
        wanted.hasFormat = 1;
        std::snprintf(wanted.displayFormat, sizeof wanted.displayFormat, "%s", format);
    }
    beginTableEdit(doc);
    int16_t ok = 1;
    int32_t firstChanged = -1;
    for (int32_t c = last; ok && c >= first; --c) {
        const ColumnRecord& old = doc->columnRecords[c];
        if (old.hasFormat == wanted.hasFormat && std::strcmp(old.displayFormat, wanted.displayFormat) == 0) continue;
        ColumnRecord record = old;
        record.hasFormat = wanted.hasFormat;
        std::memcpy(record.displayFormat, wanted.displayFormat, sizeof record.displayFormat);
        ok = setColumnRecord(doc, c, record);
        if (ok) firstChanged = c;
    }
    if (ok && firstChanged >= 0) ok = widenForHeaders(doc, firstChanged, last);
    endTableEdit(doc, ids::table::displayFormat);
    if (firstChanged >= 0) {
        doc->flags |= tableflag::modified;
        Rect r;
        invalidateTableArea(doc, tableAreaRect(doc, TableArea::columnsFrom, 0, firstChanged, &r) ? &r : nullptr);
    }
    return ok;
}

// The sort command and its dialog: order, comparison and column.
#include <memory>

#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "resources/stringids.h"
#include "table/tablecommands.h"
#include "table/tabledocument.h"
#include "table/tablesort.h"
#include "table/window/dialogentries.h"
#include "table/window/tablecommanddialogs.h"

namespace {

namespace sortitem {
constexpr int16_t ascending = 4;
constexpr int16_t descending = 5;
constexpr int16_t byNumber = 7;
constexpr int16_t byText = 8;
constexpr int16_t column = 9;
constexpr int16_t ok = 10;
} // namespace sortitem

constexpr int kSortTemplate = 8;
constexpr int16_t kSortHelp = 21205;
constexpr int16_t kSortFormFlags = 5; // titled, centred

struct SortEdit {
    QplForm form{};
    int32_t columnCount;
    int32_t column; // read when OK is pressed
};

// OK with a column that the table does not have is refused; the form stays.
int16_t sortCallback(QplForm* form, int16_t item) {
    auto* e = static_cast<SortEdit*>(form->userData);
    if (item != sortitem::ok) return item;
    int32_t column = -1;
    if (!readEntryCount(form, sortitem::column, kMaxTableColumns, &column) || column >= e->columnCount)
        return refuseEntry(form, sortitem::column, ids::table::sortColumnOutside);
    e->column = column;
    return item;
}

// The dialog on the remembered choices; 1 with the column chosen, 0 when it
// ends otherwise than with OK.
int16_t editSortOptions(TableDocument* doc, int32_t* column) {
    auto e = std::make_unique<SortEdit>();
    e->form.userData = e.get();
    e->columnCount = doc->columnCount;
    e->column = doc->selColumn1;
    if (!openForm(&e->form, "RSCPANEL", kSortTemplate, sortCallback, kSortFormFlags)) return 0;
    e->form.helpId = kSortHelp;
    const TableCommandSettings& s = tableCommandSettings;
    setFormItemChecked(&e->form, s.sortAscending ? sortitem::ascending : sortitem::descending, 1);
    setFormItemChecked(&e->form, s.sortByNumber ? sortitem::byNumber : sortitem::byText, 1);
    setFormItemInt(&e->form, sortitem::column, doc->selColumn1);
    const int16_t result = runForm(&e->form, sortitem::column);
    if (result == sortitem::ok) {
        tableCommandSettings.sortAscending = isFormItemChecked(&e->form, sortitem::ascending) ? 1 : 0;
        tableCommandSettings.sortByNumber = isFormItemChecked(&e->form, sortitem::byNumber) ? 1 : 0;
        *column = e->column;
    }
    closeForm(&e->form);
    return result == sortitem::ok ? 1 : 0;
}

} // namespace

int16_t sortTableByColumn(TableDocument* doc) {
    int32_t column = 0;
    if (!editSortOptions(doc, &column)) return 0;
    const TableCommandSettings& s = tableCommandSettings;
    return sortTableByColumnWith(doc, s.sortAscending, s.sortByNumber, column);
}

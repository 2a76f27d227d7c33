// The table window's Export command: the export options dialog ("RSCTABLE"
// template 2), the file dialog with its read-only and overwrite checks, and
// the writer of the chosen kind.
#include "io/table/exportcommand.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "framework/base/alert.h"
#include "framework/files/files.h"
#include "framework/files/chosenpath.h"
#include "framework/files/paths.h"
#include "framework/files/targetname.h"
#include "framework/resources/reslib.h"
#include "views/fileselect.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "framework/windows/listcontrol.h"
#include "framework/windows/window.h"
#include "io/table/tableexport.h"
#include "resources/stringids.h"
#include "table/tabledocument.h"
#include "table/window/tablehostops.h"
#include "table/window/tablewindowframe.h"

namespace {

namespace exportitem {
// Asks for the export options and a target file, then hands both to writeTableExport. The command
// edits a copy of the shared options and stores it once the options dialog is confirmed, so
// cancelling the file dialog afterwards still keeps the new settings. The file dialog comes back
// until its target passes the length and write checks. While the options dialog is open, its form
// and format list live in one ExportEdit, which the callback reaches through the form's userData.
constexpr int16_t verticalRules = 3, decimalAlignment = 4, centredHeadings = 5, horizontalRules = 6, frame = 7,
                  centredColumns = 8, formats = 9, selectionOnly = 11, withoutTitles = 12, decimalPoint = 13,
                  lineFeedOnly = 14, ok = 15;
} // namespace exportitem

constexpr int kExportTemplate = 2;
constexpr int16_t kExportHelp = 22103;
constexpr int16_t kFormFlags = 5; // titled, centred
// The one answer of showMessage that lets an existing file be replaced; every other result counts
// as a refusal.
constexpr int16_t kReplaceButton = 1;

// The check boxes and the option each stands for.
struct CheckItem {
    int16_t item;
    // A member pointer, so that the same table serves to fill the check boxes and to read them
    // back.
    int16_t ExportOptions::*field;
};
// A new check box needs a row here to be loaded and stored, and one in kLatexItems as well if it
// applies to LaTeX only.
constexpr CheckItem kCheckItems[] = {
    {exportitem::selectionOnly, &ExportOptions::selectionOnly},
    {exportitem::withoutTitles, &ExportOptions::withoutTitles},
    {exportitem::decimalPoint, &ExportOptions::decimalPoint},
    {exportitem::lineFeedOnly, &ExportOptions::lineFeedOnly},
    {exportitem::frame, &ExportOptions::frame},
    {exportitem::verticalRules, &ExportOptions::verticalRules},
    {exportitem::horizontalRules, &ExportOptions::horizontalRules},
    {exportitem::decimalAlignment, &ExportOptions::decimalAlignment},
    {exportitem::centredHeadings, &ExportOptions::centredHeadings},
    {exportitem::centredColumns, &ExportOptions::centredColumns},
};
// The items of the LaTeX options, enabled only for the LaTeX row.
constexpr int16_t kLatexItems[] = {exportitem::frame,
                                   exportitem::verticalRules,
                                   exportitem::horizontalRules,
                                   exportitem::decimalAlignment,
                                   exportitem::centredHeadings,
                                   exportitem::centredColumns,
                                   -1};

// The form's userData points at this object, so it has to stay at its address until the form is
// closed.
struct ExportEdit {
    QplForm form{};
    ListBoxBlock formats{};
};

// Turns a missing or out-of-range selection into -1; any other result can index kExportFormats.
int16_t chosenRow(ExportEdit* e) {
    const int32_t row = getListBoxSelection(&e->formats);
    return row >= 0 && row < kExportFormatCount ? static_cast<int16_t>(row) : -1;
}

// Without a chosen row the LaTeX items are disabled too.
void enableLatexItems(ExportEdit* e) {
    const int16_t row = chosenRow(e);
    const bool latex = row >= 0 && kExportFormats[row].kind == ExportKind::latex;
    enableFormItems(&e->form, kLatexItems, latex ? 1 : 0);
}

// Only a change in the format list needs work here; the item is passed back unchanged in every
// case.
int16_t exportDialogCallback(QplForm* form, int16_t item) {
    auto* e = static_cast<ExportEdit*>(form->userData);
    if (item == exportitem::formats) enableLatexItems(e);
    return item;
}

// The name the file dialog starts with: the table's file name with the
// extension of CSV and DIF exports, else none.
void initialName(const TableDocument* doc, int16_t kind, char* out) {
    // Emptied first, so a table without a file leaves a valid empty name. Text and LaTeX exports
    // keep the name as splitPath gives it.
    out[0] = '\0';
    if (!(doc->flags & tableflag::hasFile) || !doc->path[0]) return;
    splitPath(doc->path, nullptr, out);
    if (kind == ExportKind::csv) setFormatExtension(out, "CSV");
    if (kind == ExportKind::dif) setFormatExtension(out, "DIF");
}

// Whether the target may be written: a read-only file or directory is
// refused, an existing file replaced only when the user says so.
bool mayWrite(const char* target) {
    char dir[kMaxPath];
    splitPath(target, dir, nullptr);
    // A target without a directory part is checked against the current directory.
    if (isReadOnlyFile(target) || checkFileAccess(dir[0] ? dir : ".", 'w') != 0) {
        showMessage(ids::graph::fileReadOnly, 1, target);
        return false;
    }
    // The question is asked only when the file exists, and after the read-only check, so nobody
    // confirms a replacement that would then be refused.
    if (fileExists(target) && showMessage(ids::graph::replaceFileAsk, 0, target) != kReplaceButton) return false;
    return true;
}

} // namespace

// The options are written only on confirmation; when cancelled, or when the form cannot be opened,
// they stay as they were.
int16_t exportOptionsDialog(ExportOptions* options) {
    auto e = std::make_unique<ExportEdit>();
    // Has to be set before openForm, which is given the callback that reads it.
    e->form.userData = e.get();
    if (!openForm(&e->form, "RSCTABLE", kExportTemplate, exportDialogCallback, kFormFlags)) return 0;
    e->form.helpId = kExportHelp;
    QplForm* f = &e->form;
    attachListBox(&e->formats, f, exportitem::formats);
    for (int16_t row = 0; row < kExportFormatCount; ++row)
        insertListBoxItem(&e->formats, row, getResString(kExportFormats[row].name));
    // A reference to the remembered row, so assigning to it is what stores the choice for the next
    // dialog. A value out of range, below 0 as well as too large, becomes the last row.
    int16_t& lastRow = lastExportFormatRow();
    if (lastRow < 0 || lastRow >= kExportFormatCount) lastRow = kExportFormatCount - 1;
    selectListBoxItem(&e->formats, lastRow, 1);
    for (const CheckItem& c : kCheckItems) setFormItemChecked(f, c.item, options->*c.field ? 1 : 0);
    // Comes after the selection, because it reads the selected row to decide.
    enableLatexItems(e.get());
    const int16_t result = runForm(f, exportitem::formats);
    const int16_t row = chosenRow(e.get());
    // OK without a chosen format counts as a cancel, since there would be no kind to store.
    const bool confirmed = result == exportitem::ok && row >= 0;
    if (confirmed) {
        lastRow = row;
        options->kind = kExportFormats[row].kind;
        for (const CheckItem& c : kCheckItems) options->*c.field = isFormItemChecked(f, c.item) ? 1 : 0;
    }
    // Closed only after the list and check boxes have been read, and on both the confirmed and the
    // cancelled path.
    closeForm(f);
    return confirmed ? 1 : 0;
}

int16_t cmdExportTable(QplWindow* window) {
    TableDocument* doc = tableDocumentOf(window);
    if (!doc) return 0;
    // A copy, so that a cancelled dialog leaves the shared options alone.
    ExportOptions options = exportOptions();
    if (!exportOptionsDialog(&options)) return 0;
    exportOptions() = options;
    // The order is what exportFileFilter expects: 0 for all exportable files, 1 for all files,
    // then 2 + row for each format. Filter 3 is therefore row 1, CSV.
    const char* filters[2 + kExportFormatCount] = {getResString(ids::table::exportableFilesFilter),
                                                   getResString(ids::table::allFilesFilter)};
    for (int16_t row = 0; row < kExportFormatCount; ++row) filters[2 + row] = getResString(kExportFormats[row].name);
    FileRequest request;
    initFileRequest(&request);
    request.saveMode = 1;
    request.title = getResString(ids::table::exportFileTitle);
    request.filterCount = 2 + kExportFormatCount;
    request.filterTexts = filters;
    request.acceptFile = exportFileFilter;
    char dir[kMaxPath] = "";
    if (doc->flags & tableflag::hasFile) splitPath(doc->path, dir, nullptr);
    // A table without a file, or whose path has no directory, starts in the table directory.
    if (!dir[0]) getTableDirectory(dir);
    char name[kMaxPath];
    initialName(doc, options.kind, name);
    // The directory and name buffers are kept between rounds, so the dialog reopens with them
    // after a refused target.
    for (;;) {
        if (!selectFile(&request, dir, kMaxPath, name, kMaxPath)) return 0;
        char target[kMaxPath];
        joinChosenPath(target, dir, name);
        // Leaves room for an extension: the longest accepted path has kMaxPath - 6 characters, and
        // with ".CSV" added kMaxPath - 2, so the terminating zero still fits. A longer one brings
        // the dialog back.
        if (std::strlen(target) >= static_cast<size_t>(kMaxPath) - 5) continue;
        // The extension is set before mayWrite, so that the read-only and replace checks look at
        // the file that will really be written.
        if (options.kind == ExportKind::csv) setFormatExtension(target, "CSV");
        if (options.kind == ExportKind::dif) setFormatExtension(target, "DIF");
        if (!mayWrite(target)) continue;
        return writeTableExport(doc, target, options);
    }
}

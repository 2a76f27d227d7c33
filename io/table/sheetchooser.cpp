// The sheet chooser of Excel workbooks ("RSCTABLE" template 6): the
// workbook's worksheets, a preview grid of the chosen one, and the settings
// of the Excel import.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "framework/base/alert.h"
#include "framework/resources/reslib.h"
#include "framework/windows/formitems.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "graphics/fontman.h"
#include "graphics/textout.h"
#include "graphics/vgc.h"
#include "io/table/excelreader.h"
#include "io/table/importdialog.h"
#include "io/table/tableimport.h"
#include "resources/stringids.h"
#include "table/filepreview.h"
#include "table/tabledocument.h"

namespace {

namespace sheetitem {
// These are the item numbers of the form template below, so they have to change together with the
// resource.
constexpr int16_t preview = 2, detectTitles = 7, noTitles = 8, skip = 9, link = 11, roles = 12, sheetName = 13,
                  fonts = 15, rowHeights = 16, allSheets = 17, sheets = 18, ok = 20;
} // namespace sheetitem

constexpr int kSheetTemplate = 6;
constexpr int16_t kSheetHelp = 22202;
constexpr int16_t kSheetChooserFormFlags = 5; // titled, centred

bool checkedSheetChooser(QplForm* f, int16_t id) { return isFormItemChecked(f, id) != 0; }

void setSheetChooserBit(uint32_t* options, uint32_t bit, bool on) { *options = on ? *options | bit : *options & ~bit; }

// Reads the preview of the chosen sheet, or takes the reader's report in
// its place, and shows it.
void fillPreview(SheetChooserEdit* c) {
    c->shown.clear();
    // The outcome is kept beyond the painting: runSheetChooser consults it after OK and starts no
    // import for a sheet whose preview failed.
    c->previewRead =
        c->readPreview(c->reader, c->sheet, kSheetPreviewRows, kSheetPreviewColumns, kSheetPreviewWidth) != 0;
    if (c->previewRead) {
        c->shown = c->reader->preview;
    } else {
        const std::string report = reportExcelProblems(c->reader);
        size_t at = 0;
        // Splits the report at '|' into one preview row per part. Empty parts are dropped, so
        // "a||b" gives the rows a and b; a report without a bar becomes a single row.
        while (at < report.size()) {
            size_t bar = report.find('|', at);
            if (bar == std::string::npos) bar = report.size();
            if (bar > at) c->shown.push_back(report.substr(at, bar - at));
            at = bar + 1;
        }
    }
    // The sheet must be a valid index here. runSheetChooser refuses an empty list first, and the
    // callback checks the range before it changes the sheet.
    const std::string& name = c->reader->sheets[static_cast<size_t>(c->sheet)].name;
    setFormItemText(&c->form, sheetitem::sheetName, name.c_str());
    // The painter draws from c->shown, so the redraw has to follow the filling.
    redrawFormItem(&c->form, sheetitem::preview);
}

// Brings the items in line with each other: choosing all sheets needs at least two, the list is
// off while all are chosen, and linking needs a skip count of 0, as in the import itself. It reads
// the current item states, so it runs after they are set or changed.
void enableSheetChooserItems(SheetChooserEdit* c) {
    QplForm* f = &c->form;
    const bool several = c->reader->sheets.size() >= 2;
    enableFormItem(f, sheetitem::allSheets, several ? 1 : 0);
    enableFormItem(f, sheetitem::sheets, several && !checkedSheetChooser(f, sheetitem::allSheets) ? 1 : 0);
    enableFormItem(f, sheetitem::link, getFormItemInt(f, sheetitem::skip) == 0 ? 1 : 0);
}

int16_t sheetChooserCallback(QplForm* form, int16_t id) {
    auto* c = static_cast<SheetChooserEdit*>(form->userData);
    // The roles are edited in the chooser's own copies, which reach the document only after OK.
    if (id == sheetitem::roles) {
        editImportRoles(c->doc, c->rolePattern, &c->roleOptions);
        return -1;
    }
    if (id == sheetitem::sheets) {
        const int32_t chosen = getListBoxSelection(&c->sheets);
        // Selecting the sheet already shown does not read its preview again; a negative selection
        // or one past the list is ignored.
        if (chosen >= 0 && chosen != c->sheet && chosen < static_cast<int32_t>(c->reader->sheets.size())) {
            c->sheet = chosen;
            fillPreview(c);
        }
    }
    enableSheetChooserItems(c);
    return id;
}

// The grid, one row per ninth of the item, in the program's generic font at
// 10 points.
int paintSheetPreview(Vgc* vgc, QplFormItem* it, int32_t x, int32_t y, void* userData, Rect*) {
    const auto* c = static_cast<const SheetChooserEdit*>(userData);
    beginPreviewBox(vgc, Rect{x, y, it->w, it->h});
    const int32_t rowHeight = it->h / kSheetPreviewRows;
    // Rows beyond the grid are not drawn. Each text is placed a quarter row above the lower edge
    // of its row: with rows 20 high, the first is at y + 15 and the second at y + 35.
    for (size_t i = 0; i < c->shown.size() && i < static_cast<size_t>(kSheetPreviewRows); ++i)
        drawText(vgc, x + 2, y + static_cast<int32_t>(i + 1) * rowHeight - rowHeight / 4, c->shown[i].c_str());
    endPreviewBox(vgc);
    return 1;
}

} // namespace

// Works on copies of the last options and the document's roles, and stores them back only after
// OK. Cancelling answers 1, as does an empty workbook; 0 means that the form or its list could not
// be set up, or comes from the import.
int16_t runSheetChooser(TableDocument* doc, ExcelReader* reader, const char* path, const char* sheetName, int16_t edit,
                        int16_t titlesAllowed, int16_t label, SheetPreviewFn preview) {
    if (reader->sheets.empty()) return 1;
    auto c = std::make_unique<SheetChooserEdit>();
    c->doc = doc;
    c->reader = reader;
    c->readPreview = preview;
    ImportOptions options = lastImportOptions();
    options.kind = ImportKind::excel;
    // The open reader travels in the options, so importTableFile takes the workbook as it stands
    // instead of testing the file's version again.
    options.excelState = reader;
    options.quote2 = 0;
    std::memcpy(c->rolePattern, doc->rolePattern, sizeof c->rolePattern);
    c->roleOptions = doc->roleOptions;
    QplForm* f = &c->form;
    // Has to be set before the form runs, since sheetChooserCallback finds the chooser through it.
    f->userData = c.get();
    if (!openForm(f, "RSCTABLE", kSheetTemplate, sheetChooserCallback, kSheetChooserFormFlags)) return 0;
    f->helpId = kSheetHelp;
    attachListBox(&c->sheets, f, sheetitem::sheets);
    for (size_t i = 0; i < reader->sheets.size(); ++i) {
        // Items go in at the index of their sheet, because the callback uses the list selection
        // directly as an index into reader->sheets.
        if (!insertListBoxItem(&c->sheets, static_cast<int>(i), reader->sheets[i].name.c_str())) {
            showMessage(ids::graph::listEntryFailed, 1);
            closeForm(f);
            return 0;
        }
    }
    const bool all = sheetName && sheetName[0] == '*';
    // A name that is not found gives a negative index, which becomes the first sheet. The same
    // sheet is previewed when '*' asks for all of them.
    c->sheet = std::max(0, all ? 0 : findExcelSheet(reader, sheetName));
    selectListBoxItem(&c->sheets, static_cast<int16_t>(c->sheet), 1);
    setFormItemChecked(f, sheetitem::allSheets, all ? 1 : 0);
    setFormItemInt(f, sheetitem::skip, options.skipLines);
    const bool titlesOn = titlesAllowed && doc->selLine1 <= 1 && doc->selColumn1 <= 1;
    enableFormItem(f, sheetitem::detectTitles, titlesOn ? 1 : 0);
    setFormItemChecked(f, sheetitem::detectTitles, titlesOn ? 1 : 0);
    setFormItemChecked(f, sheetitem::noTitles, titlesOn ? 0 : 1);
    setSheetChooserBit(&options.options, importopt::detectTitles, titlesOn);
    setFormItemChecked(f, sheetitem::fonts, (options.options & excelopt::useFonts) ? 1 : 0);
    setFormItemChecked(f, sheetitem::rowHeights, (options.options & excelopt::useFontSizes) ? 1 : 0);
    setFormItemChecked(f, sheetitem::link, (options.options & importopt::linkFormulas) ? 1 : 0);
    setFormItemCallbacks(f, sheetitem::preview, paintSheetPreview, nullptr, c.get());
    // Comes after the sheet is chosen and the painter installed; the enabling after it reads the
    // check boxes and the skip count set above.
    fillPreview(c.get());
    enableSheetChooserItems(c.get());
    const int16_t result = runForm(f, sheetitem::sheets);
    // Item states are read while the form is still open.
    const bool allSheets = checkedSheetChooser(f, sheetitem::allSheets);
    if (result == sheetitem::ok) {
        options.skipLines = std::max(0, getFormItemInt(f, sheetitem::skip));
        setSheetChooserBit(&options.options, importopt::detectTitles, checkedSheetChooser(f, sheetitem::detectTitles));
        setSheetChooserBit(&options.options, excelopt::useFonts, checkedSheetChooser(f, sheetitem::fonts));
        setSheetChooserBit(&options.options, excelopt::useFontSizes, checkedSheetChooser(f, sheetitem::rowHeights));
        // With lines skipped the link item is disabled, so the earlier link setting is kept for
        // the next time rather than overwritten. A negative entry has already become 0 above.
        if (options.skipLines == 0)
            setSheetChooserBit(&options.options, importopt::linkFormulas, checkedSheetChooser(f, sheetitem::link));
    }
    closeForm(f);
    if (result != sheetitem::ok) return 1;
    std::memcpy(doc->rolePattern, c->rolePattern, sizeof doc->rolePattern);
    doc->roleOptions = c->roleOptions;
    lastImportOptions() = options;
    // The remembered options outlive the reader, which chooseExcelSheet closes on return. The
    // local copy keeps its pointer for the import below.
    lastImportOptions().excelState = nullptr;
    // A sheet that could not be previewed cannot be read either.
    if (!c->previewRead) return 1;
    const std::string chosen = allSheets ? "*" : reader->sheets[static_cast<size_t>(c->sheet)].name;
    return importTableFile(doc, path, chosen.c_str(), &options, 1, edit, label, 0);
}

// Owns the reader for the whole dialog and import. A workbook without sheets has its problems
// reported and answers 1; one that cannot be read answers 0.
int16_t chooseExcelSheet(TableDocument* doc, const char* path, const char* sheetName, int16_t edit,
                         int16_t titlesAllowed, int16_t label) {
    auto reader = std::make_unique<ExcelReader>();
    if (!openExcelReader(reader.get(), doc, path)) return 0;
    int16_t result = 0;
    if (readExcelWorkbook(reader.get())) {
        if (reader->sheets.empty()) {
            reportExcelProblems(reader.get());
            result = 1;
        } else {
            result = runSheetChooser(doc, reader.get(), path, sheetName, edit, titlesAllowed, label, readExcelPreview);
        }
    }
    // Must wait until runSheetChooser has returned, because both the previews and the import it
    // starts read through this reader.
    closeExcelReader(reader.get());
    return result;
}

// The import options dialog ("RSCTABLE" template 1) with the preview of the
// file, and the Import command's file dialog in front of it.
#include "io/table/importdialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "framework/base/alert.h"
#include "framework/base/national.h"
#include "framework/files/filetype.h"
#include "framework/files/paths.h"
#include "framework/resources/reslib.h"
#include "views/fileselect.h"
#include "framework/windows/formitems.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "graphics/fontman.h"
#include "graphics/textout.h"
#include "graphics/vgc.h"
#include "io/table/importformats.h"
#include "io/table/importhost.h"
#include "io/table/tableimport.h"
#include "resources/stringids.h"
#include "table/filepreview.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/window/tablehostops.h"
#include "table/window/tablewindowframe.h"

namespace {

namespace item {
// Asks the user how a file is to be imported and hands the answer to importTableFile. A path comes
// from the file box of cmdImportIntoTable or straight from a caller, and importTableDialog either
// passes an Excel file of version 8 on to chooseExcelSheet or opens the options form. The form
// works on an ImportDialogEdit holding copies of the last options and the document's roles:
// showOptions fills the items, the callback keeps their enabled states in step, and readOptions
// collects the values while the form is still open. Only a confirmed form changes the document's
// roles and the remembered options.
constexpr int16_t formats = 2, sampling = 4, minMax = 5, step = 6, comma = 7, ok = 8, tab = 12, space = 13,
                  otherChar = 14, other = 15, fixedColumns = 16, whiteSpace = 17, preview = 18, detectTitles = 19,
                  noTitles = 20, roles = 21, skip = 22, ownNumbers = 26, thousandsLabel = 27, decimalLabel = 28,
                  thousands = 29, decimal = 30, stepLabel = 32, link = 33, everySeparator = 34, quoting = 35,
                  quoteChar = 36, quoteLabel = 37;
} // namespace item

constexpr int kImportTemplate = 1;
constexpr int16_t kImportHelp = 22102;
constexpr int16_t kImportDialogFormFlags = 5; // titled, centred
constexpr int32_t kPreviewLines = 5, kPreviewWidth = 96;
constexpr FileType kImportDialogCsvType = 9, kDifType = 10, kWksType = 16, kWk1Type = 17, kDbfType = 18, kWk3Type = 19,
                   kXlsType = 20, kWg2Type = 36;
// Role option bits that the dialog passes as fixed to the role options.
constexpr uint16_t kFixedRoleBits = 0x3100, kSingleCellRoleBits = 0x0880, kPatternRoleBit = 0x0200;

// The separator radio items and the separators they stand for.
struct SeparatorItem {
    int16_t item;
    int16_t separator;
};
// Read in both directions: showOptions looks up the item for a separator and chosenSeparator the
// separator for an item. The item called other has no entry, since it stands for whatever is not
// listed here.
constexpr SeparatorItem kSeparatorItems[] = {
    {item::fixedColumns, kFixedColumnsSeparator},
    {item::comma, ','},
    {item::tab, '\t'},
    {item::space, ' '},
    {item::whiteSpace, 0},
};

bool checked(QplForm* f, int16_t id) { return isFormItemChecked(f, id) != 0; }

void setBit(uint32_t* options, uint32_t bit, bool on) { *options = on ? *options | bit : *options & ~bit; }

// The first character of an entry field, 0 when it is empty.
int16_t fieldChar(QplForm* f, int16_t id) {
    // The character is widened as unsigned, so one above 0x7F gives a positive code such as 160
    // instead of a negative number.
    char text[8] = {};
    getFormItemText(f, id, text, sizeof text);
    return static_cast<unsigned char>(text[0]);
}

// A c of 0 makes the field empty, which fieldChar reads back as 0.
void setFieldChar(QplForm* f, int16_t id, int16_t c) {
    const char text[2] = {static_cast<char>(c), '\0'};
    setFormItemText(f, id, text);
}

// Gives -1 when no valid row is selected; callers have to test for that before they use it as an
// index.
int16_t chosenImportDialogRow(ImportDialogEdit* e) {
    const int32_t row = getListBoxSelection(&e->formats);
    return row >= 0 && row < kImportFormatCount ? static_cast<int16_t>(row) : -1;
}

void enable(QplForm* f, int16_t id, bool on) { enableFormItem(f, id, on ? 1 : 0); }

// The enabled state of every item for the chosen row and the items' values.
void enableItems(ImportDialogEdit* e) {
    // Works from the items' current check marks and numbers, so it has to run after they are set.
    // It changes only enabled states, never values.
    QplForm* f = &e->form;
    const int16_t row = chosenImportDialogRow(e);
    const ImportFormat* format = importFormatAt(row);
    const bool textRow = row == 0 || row == 1;
    // Quoting means nothing with fixed columns, where the fields are cut by character position.
    const bool quotingOn = textRow && !checked(f, item::fixedColumns);
    enable(f, item::everySeparator, quotingOn);
    enable(f, item::quoting, quotingOn);
    enable(f, item::quoteLabel, quotingOn && checked(f, item::quoting));
    enable(f, item::quoteChar, quotingOn && checked(f, item::quoting));
    // format is null when no row is chosen, and the separator and sampling items are then all
    // disabled.
    const bool separators = format && format->separatorChoice;
    for (int16_t id : {item::fixedColumns, item::comma, item::tab, item::other, item::space, item::whiteSpace})
        enable(f, id, separators);
    enable(f, item::otherChar, separators && checked(f, item::other));
    const bool sampling = format && format->textOptions;
    enable(f, item::sampling, sampling);
    for (int16_t id : {item::stepLabel, item::minMax, item::step})
        enable(f, id, sampling && checked(f, item::sampling));
    const bool ownNumbers = row >= 0 && row <= 5;
    enable(f, item::ownNumbers, ownNumbers);
    for (int16_t id : {item::thousandsLabel, item::thousands, item::decimalLabel, item::decimal})
        enable(f, id, ownNumbers && checked(f, item::ownNumbers));
    // Linking is offered only while no lines are skipped, and only for rows 0 to 5 and 9.
    enable(f, item::link, getFormItemInt(f, item::skip) == 0 && ((row >= 0 && row <= 5) || row == 9));
}

int16_t importDialogCallback(QplForm* form, int16_t id) {
    auto* e = static_cast<ImportDialogEdit*>(form->userData);
    // The roles are edited in the copies held by e, so cancelling the import afterwards leaves the
    // document's own roles alone. No other item changes, so the enabled states need no update.
    if (id == item::roles) {
        editImportRoles(e->doc, e->rolePattern, &e->roleOptions);
        return -1;
    }
    enableItems(e);
    return id;
}

// The preview: one line per fifth of the item, the base line a quarter line
// up, in the program's generic font at 10 points.
int paintPreview(Vgc* vgc, QplFormItem* it, int32_t x, int32_t y, void* userData, Rect*) {
    const auto* e = static_cast<const ImportDialogEdit*>(userData);
    beginPreviewBox(vgc, Rect{x, y, it->w, it->h});
    // For an item 100 high each line gets 20, and the first base line lies at y + 15.
    const int32_t lineHeight = it->h / kPreviewLines;
    // Stops at the lines actually read, so a short file leaves the rest of the box empty.
    for (int32_t i = 0; i < e->previewCount && i < kPreviewLines; ++i)
        drawText(vgc, x + 2, y + (i + 1) * lineHeight - lineHeight / 4, e->preview[static_cast<size_t>(i)].c_str());
    endPreviewBox(vgc);
    return 1;
}

void showOptions(ImportDialogEdit* e, int16_t firstRow, int16_t titlesOn) {
    QplForm* f = &e->form;
    const ImportOptions& o = e->options;
    // The list is filled and a row selected before anything else, because enableItems at the end
    // takes the chosen row from it.
    attachListBox(&e->formats, f, item::formats);
    for (int16_t row = 0; row < kImportFormatCount; ++row)
        insertListBoxItem(&e->formats, row, getResString(kImportFormats[row].name));
    selectListBoxItem(&e->formats, firstRow, 1);
    // A form keeps the states of its last run: every item is set.
    for (int16_t id : {item::fixedColumns, item::comma, item::tab, item::other, item::space, item::whiteSpace})
        setFormItemChecked(f, id, 0);
    // A tab, a blank or a code from 0x7F up cannot be shown usefully in the entry field, so a
    // semicolon is offered in its place.
    const bool printable = o.separator > ' ' && o.separator < 0x7F;
    setFieldChar(f, item::otherChar, printable ? o.separator : ';');
    // Only row 0 starts with a separator item on. A separator that is not in the table, such as
    // '|', falls to the item other, whose field has just been given that character.
    if (firstRow == 0) {
        int16_t radio = item::other;
        for (const SeparatorItem& s : kSeparatorItems)
            if (s.separator == o.separator) radio = s.item;
        setFormItemChecked(f, radio, 1);
    }
    setFormItemChecked(f, item::sampling, (o.options & importopt::everyNthLine) ? 1 : 0);
    setFormItemChecked(f, item::minMax, (o.options & importopt::blockMinMax) ? 1 : 0);
    setFormItemInt(f, item::step, o.lineStep);
    setFormItemInt(f, item::skip, o.skipLines);
    setFormItemChecked(f, item::link, (o.options & importopt::linkFormulas) ? 1 : 0);
    setFormItemChecked(f, item::everySeparator, (o.options & importopt::everySeparator) ? 1 : 0);
    setFormItemChecked(f, item::quoting, (o.options & importopt::quoted) ? 1 : 0);
    // An unset quote character is shown as the double quote, so switching quoting on gives a
    // usable setting at once.
    setFieldChar(f, item::quoteChar, o.quote1 ? o.quote1 : '"');
    setFormItemChecked(f, item::ownNumbers, (o.options & importopt::ownNumberChars) ? 1 : 0);
    char national[2] = {};
    queryNationalSeparator(national::thousandsSeparator, national);
    setFieldChar(f, item::thousands, o.thousandsChar ? o.thousandsChar : national[0]);
    // Emptied again so that the thousands character cannot appear as the decimal one if the query
    // leaves the buffer untouched.
    national[0] = '\0';
    queryNationalSeparator(national::decimalSeparator, national);
    setFieldChar(f, item::decimal, o.decimalChar ? o.decimalChar : national[0]);
    // Without titlesOn the detecting choice is disabled, so its counterpart has to be the one that
    // is checked.
    enable(f, item::detectTitles, titlesOn != 0);
    setFormItemChecked(f, item::detectTitles, titlesOn ? 1 : 0);
    setFormItemChecked(f, item::noTitles, titlesOn ? 0 : 1);
    // Comes last, since it reads the check marks and the skip count set above.
    enableItems(e);
}

// The separator of the radio items: 0 when none is on.
int16_t chosenSeparator(QplForm* f) {
    // The white space item answers 0 as well, so a caller cannot tell it from no item being on.
    for (const SeparatorItem& s : kSeparatorItems)
        if (checked(f, s.item)) return s.separator;
    if (checked(f, item::other)) return fieldChar(f, item::otherChar);
    return 0;
}

// The confirmed settings of the dialog's items for `row`.
void readOptions(ImportDialogEdit* e, int16_t row) {
    // The form must still be open here. row is used as an index without a test, so the caller has
    // to rule out -1 first.
    QplForm* f = &e->form;
    ImportOptions& o = e->options;
    o.kind = kImportFormats[row].kind;
    setBit(&o.options, importopt::everyNthLine, checked(f, item::sampling));
    setBit(&o.options, importopt::blockMinMax, checked(f, item::minMax));
    const int32_t step = getFormItemInt(f, item::step);
    // lineStep is a 16 bit number and serves as a divisor when lines are sampled. An entry of 0 or
    // 40000 is therefore ignored and the earlier step stays.
    if (step > 0 && step <= 32767) o.lineStep = static_cast<int16_t>(step);
    o.skipLines = std::max(0, getFormItemInt(f, item::skip));
    setBit(&o.options, importopt::ownNumberChars, checked(f, item::ownNumbers));
    // For rows that do not offer linking the bit is left as it was, so the user's earlier choice
    // survives an import of another kind.
    if ((row >= 0 && row <= 5) || row == 9) setBit(&o.options, importopt::linkFormulas, checked(f, item::link));
    setBit(&o.options, importopt::everySeparator, checked(f, item::everySeparator));
    // The two characters are taken over only when they are in use; otherwise the earlier ones stay
    // and are shown again next time. An empty field gives 0, which stands for no such character.
    if (row <= 5 && (o.options & importopt::ownNumberChars)) {
        o.thousandsChar = fieldChar(f, item::thousands);
        o.decimalChar = fieldChar(f, item::decimal);
    }
    o.separator = chosenSeparator(f);
    // The CSV rows fix quoting, the quote character and the separator themselves, overriding what
    // was just read from the items.
    if (row >= kCsvCommaRow && row <= kCsvListSeparatorRow) {
        setBit(&o.options, importopt::quoted, true);
        setBit(&o.options, importopt::everySeparator, true);
        o.quote1 = '"';
        if (row == kCsvCommaRow) o.separator = ',';
        if (row == kCsvSemicolonRow) o.separator = ';';
        if (row == kCsvListSeparatorRow) {
            char list[2] = {};
            queryNationalSeparator(national::listSeparator, list);
            // An empty national list separator falls back to the comma.
            o.separator = static_cast<unsigned char>(list[0] ? list[0] : ',');
        }
    } else {
        setBit(&o.options, importopt::quoted, checked(f, item::quoting));
        o.quote1 = fieldChar(f, item::quoteChar);
    }
    // Has to follow the branch above, which for this kind has just set the quoting from the items.
    if (o.kind == ImportKind::dif) {
        setBit(&o.options, importopt::quoted, true);
        o.quote1 = '"';
    }
    // When titles are not allowed, the bit stays off as importTableDialog set it before opening
    // the form.
    if (e->titlesAllowed) setBit(&o.options, importopt::detectTitles, checked(f, item::detectTitles));
}

} // namespace

// Edits the caller's pattern and options in place; the document only serves to decide which option
// bits are passed as fixed.
void editImportRoles(const TableDocument* doc, char* pattern, uint16_t* options) {
    uint16_t fixed = kFixedRoleBits;
    // A table of one used cell at most, or the cursor in column 1: there are
    // no columns before the import whose roles could be repeated or kept.
    const bool oneCell = usedLineCount(doc) <= 2 && usedColumnCount(doc) <= 2;
    if (oneCell || doc->selColumn1 == 1) {
        fixed |= kSingleCellRoleBits;
        // Bits about to become fixed must not stay chosen, so they are exchanged for the pattern
        // bit: 0x0181 contains 0x0080 and becomes 0x0301.
        if (*options & kSingleCellRoleBits)
            *options = static_cast<uint16_t>((*options & ~kSingleCellRoleBits) | kPatternRoleBit);
    }
    askImportRoleOptions(pattern, options, fixed);
}

// Returns a reference to one object that lives as long as the program. importTableDialog works on
// a copy, so that a cancelled form leaves it unchanged.
ImportOptions& lastImportOptions() {
    static ImportOptions options;
    return options;
}

// The index follows the order in which cmdImportIntoTable lists its filters: 0 for all importable
// files, 1 for all files, then one per import format. Index 7 thus asks the format of row 5.
int16_t importFileFilter(const char* name, int16_t filterIndex) {
    if (!name) return 0;
    if (filterIndex == 0) {
        for (const ImportFormat& f : kImportFormats)
            if (f.acceptsFile(name)) return 1;
        return 0;
    }
    if (filterIndex == 1) return 1;
    const ImportFormat* format = importFormatAt(static_cast<int16_t>(filterIndex - 2));
    return filterIndex >= 2 && format ? format->acceptsFile(name) : 0;
}

// The numbers are rows of kImportFormats, the order in which showOptions fills the list, so moving
// a row there means changing them here. An unknown type starts at row 0, the one row for which
// showOptions presets a separator.
int16_t firstImportRow(const char* path) {
    switch (getFileType(path)) {
        case kImportDialogCsvType: return kCsvListSeparatorRow;
        case kDifType: return 5;
        case kWksType:
        case kWk1Type:
        case kWk3Type:
        case kWg2Type: return 6;
        case kDbfType: return 8;
        case kXlsType: return 9;
        default: return 0;
    }
}

std::string importDialogTitle(StringId text, const char* path) {
    char name[kMaxPath];
    splitPath(path, nullptr, name);
    std::string shown = name;
    // A name of 40 bytes is shown whole; from 41 on, 37 bytes and three dots make 40 again.
    if (shown.size() > 40) shown = shown.substr(0, 37) + "...";
    const char* lead = getResString(text);
    return std::string(lead ? lead : "") + shown;
}

int16_t importTableDialog(TableDocument* doc, const char* path, const char* sheetName, int16_t edit,
                          int16_t titlesAllowed, int16_t label) {
    if (!doc || !path) return 0;
    // Excel files are examined first, because version 8 has its own dialog for choosing a sheet
    // and never reaches the form below.
    if (getFileType(path) == kXlsType) {
        const int16_t version = sniffExcelVersion(doc, path);
        if (version == 0) return 0; // reported: the file cannot be opened
        if (version == 8) return chooseExcelSheet(doc, path, sheetName, edit, titlesAllowed, label);
    }
    auto e = std::make_unique<ImportDialogEdit>();
    e->doc = doc;
    e->titlesAllowed = titlesAllowed;
    e->options = lastImportOptions();
    // The second quote character and the Excel state belong to a single import, so neither is
    // taken over from the last one.
    e->options.quote2 = 0;
    e->options.excelState = nullptr;
    int32_t last = -1;
    if (!readFilePreview(path, &e->preview, kPreviewLines, kPreviewWidth, &last)) return 0;
    // last is an index, so 4 means five lines, and the initial -1 means none.
    e->previewCount = std::min<int32_t>(last + 1, static_cast<int32_t>(e->preview.size()));
    std::memcpy(e->rolePattern, doc->rolePattern, sizeof e->rolePattern);
    e->roleOptions = doc->roleOptions;
    // Title detection is proposed only when the import starts in the first line and column of the
    // table at most.
    const bool titlesOn = titlesAllowed && doc->selLine1 <= 1 && doc->selColumn1 <= 1;
    setBit(&e->options.options, importopt::detectTitles, titlesOn);
    QplForm* f = &e->form;
    // Set before the form is opened, because the callback reaches the edit state through it. The
    // state must stay at this address until the form is closed.
    f->userData = e.get();
    if (!openForm(f, "RSCTABLE", kImportTemplate, importDialogCallback, kImportDialogFormFlags)) return 0;
    f->helpId = kImportHelp;
    setFormTitle(f, importDialogTitle(ids::table::importOptionsTitle, path).c_str());
    setFormItemCallbacks(f, item::preview, paintPreview, nullptr, e.get());
    showOptions(e.get(), firstImportRow(path), titlesOn ? 1 : 0);
    const int16_t result = runForm(f, item::formats);
    // The chosen row and the options are read before closeForm, as both come from the form's
    // items.
    const int16_t row = chosenImportDialogRow(e.get());
    const bool confirmed = result == item::ok && row >= 0;
    if (confirmed) readOptions(e.get(), row);
    closeForm(f);
    if (!confirmed) return 0;
    // From here on the import is confirmed, so the edited roles may replace the document's.
    std::memcpy(doc->rolePattern, e->rolePattern, sizeof doc->rolePattern);
    doc->roleOptions = e->roleOptions;
    // The options are remembered before the progress bit is added below, so this call does not
    // pass that bit on to the next import. Clearing the Excel state keeps the long-lived copy free
    // of a pointer into one import.
    lastImportOptions() = e->options;
    lastImportOptions().excelState = nullptr;
    // The user's import shows the progress of a large file.
    e->options.options |= importopt::progressBox;
    return importTableFile(doc, path, sheetName, &e->options, 1, edit, label, 0);
}

int16_t cmdImportIntoTable(QplWindow* window, const char* sheetName, int16_t edit) {
    TableDocument* doc = tableDocumentOf(window);
    if (!doc) return 0;
    // The two general filters must stay in front, as importFileFilter counts the formats from
    // index 2.
    const char* filters[2 + kImportFormatCount] = {getResString(ids::table::importableFilesFilter),
                                                   getResString(ids::table::allFilesFilter)};
    for (int16_t row = 0; row < kImportFormatCount; ++row) filters[2 + row] = getResString(kImportFormats[row].name);
    FileRequest request;
    initFileRequest(&request);
    request.title = getResString(ids::table::importFileTitle);
    request.filterCount = 2 + kImportFormatCount;
    // The request keeps only a pointer to this array, which therefore has to exist until
    // selectFile returns.
    request.filterTexts = filters;
    request.acceptFile = importFileFilter;
    char dir[kMaxPath] = "";
    getTableDirectory(dir);
    char name[kMaxPath] = "";
    // Leaving the file box without a choice ends the command before any import option is touched.
    if (!selectFile(&request, dir, kMaxPath, name, kMaxPath)) return 0;
    char path[kMaxPath];
    joinPath(path, dir, name);
    return importTableDialog(doc, path, sheetName, edit, 1, 1);
}

int16_t importIntoTableAtCursor(QplWindow* window) { return cmdImportIntoTable(window, nullptr, 1); }

// Enters the same dialog with a path that is already known, without the file box. A window without
// a table document and a null path both give 0.
int16_t importFileThroughDialog(QplWindow* window, const char* path) {
    TableDocument* doc = tableDocumentOf(window);
    return doc && path ? importTableDialog(doc, path, nullptr, 1, 1, 1) : 0;
}

// The dialogs in front of a table import: the Import command's file
// dialog, the import options dialog with a preview of the file ("RSCTABLE"
// template 1) and the sheet chooser of Excel workbooks with a preview of the
// chosen sheet (template 6). Both dialogs end in importTableFile with the
// settings the user confirmed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "framework/base/stringid.h"
#include "framework/windows/form.h"
#include "framework/windows/listcontrol.h"
#include "table/importoptions.h"

struct QplWindow;
struct TableDocument;

// The settings last confirmed in either dialog, for the program run; never
// holds an open workbook.
ImportOptions& lastImportOptions();

// The file dialog's filter: 0 a file any import format reads, 1 every
// file, 2 to 12 the format of row index - 2; other indices nothing.
int16_t importFileFilter(const char* name, int16_t filterIndex);

// The row of the import format table chosen first for a file: CSV 4, DIF 5,
// Lotus worksheets 6, dBASE 8, Excel 9, anything else 0.
int16_t firstImportRow(const char* path);

// The Import command: the file dialog, then importTableDialog on the chosen
// file at the window's cursor. Its result; 0 when cancelled.
int16_t cmdImportIntoTable(QplWindow* window, const char* sheetName, int16_t edit);

// The table window's hooks (table/window/tablecommandops.h): the Import
// command at the cursor, and a foreign file dropped on or opened in the
// window, both as one undoable edit through the import options dialog.
int16_t importIntoTableAtCursor(QplWindow* window);
int16_t importFileThroughDialog(QplWindow* window, const char* path);

// The import options dialog for `path` into the table at its cursor. A file
// with extension XLS whose version test gives 8 goes to chooseExcelSheet
// instead. On confirmation the settings go to lastImportOptions and the
// table's role options, and the result is that of importTableFile; 0 when
// cancelled or when the file's preview cannot be read (reported).
int16_t importTableDialog(TableDocument* doc, const char* path, const char* sheetName, int16_t edit,
                          int16_t titlesAllowed, int16_t label);

// The sheet chooser of an Excel workbook (BIFF8). On confirmation the
// chosen sheet ("*" for all) is imported and the result is that of
// importTableFile; 1 with nothing imported when cancelled, when the
// workbook has no worksheet or when the chosen sheet could not be
// previewed; 0 when the workbook cannot be opened or a sheet name cannot be
// listed (reported).
int16_t chooseExcelSheet(TableDocument* doc, const char* path, const char* sheetName, int16_t edit,
                         int16_t titlesAllowed, int16_t label);

// The role options button of both dialogs: the role options question on a
// copy of the table's pattern and options, with the bits 0x3100 fixed, and
// 0x880 too when the table has one used data cell at most or the cursor
// is in column 1 (a set 0x880 then becomes the pattern bit 0x200).
void editImportRoles(const TableDocument* doc, char* pattern, uint16_t* options);

// The dialog title: the text and the file name without directory, a name
// of more than 40 characters cut to 37 and "...".
std::string importDialogTitle(StringId text, const char* path);

// The running import options dialog, the form's userData.
struct ImportDialogEdit {
    QplForm form{};
    ListBoxBlock formats{};
    TableDocument* doc = nullptr;
    std::vector<std::string> preview; // up to 5 lines of at most 95 characters
    int32_t previewCount = 0;         // lines filled
    ImportOptions options;
    int16_t titlesAllowed = 0;
    char rolePattern[257] = {};
    uint16_t roleOptions = 0;
};

struct ExcelReader;
// The sheet chooser on an open workbook whose sheets are listed; the
// preview of a sheet is read by `preview` (readExcelPreview). The result as
// chooseExcelSheet's; the reader stays open.
using SheetPreviewFn = int16_t (*)(ExcelReader* reader, int32_t sheet, int16_t rows, int16_t columns,
                                   int16_t cellWidth);
int16_t runSheetChooser(TableDocument* doc, ExcelReader* reader, const char* path, const char* sheetName, int16_t edit,
                        int16_t titlesAllowed, int16_t label, SheetPreviewFn preview);

// The preview of the sheet chooser: 9 rows of 5 cells, each cell padded to
// 15 characters and closed by '|'.
constexpr int32_t kSheetPreviewRows = 9, kSheetPreviewColumns = 5, kSheetPreviewWidth = 15;

// The running sheet chooser, the form's userData.
struct SheetChooserEdit {
    QplForm form{};
    ListBoxBlock sheets{};
    TableDocument* doc = nullptr;
    ExcelReader* reader = nullptr;
    SheetPreviewFn readPreview = nullptr;
    int32_t sheet = 0;              // the sheet shown
    bool previewRead = false;       // false: the reader's report stands in its place
    std::vector<std::string> shown; // the preview rows, or the report's lines
    char rolePattern[257] = {};
    uint16_t roleOptions = 0;
};

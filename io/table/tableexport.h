// The table export: a table, or its selection, written as tab-separated
// text, CSV, DIF or a LaTeX tabular environment. The options live for the
// program run; the Export command of the table window asks for them and for
// the file (io/table/exportcommand.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "framework/base/stringid.h"

struct TableDocument;

namespace ExportKind {
constexpr int16_t tabText = 0;
constexpr int16_t dif = 1;
constexpr int16_t csv = 2;
constexpr int16_t latex = 3;
} // namespace ExportKind

// The export settings, one record for the program run (exportOptions()).
struct ExportOptions {
    int16_t kind = ExportKind::tabText;
    int16_t selectionOnly = 0;    // only the selected lines and columns
    int16_t withoutTitles = 0;    // leave out the title line 0 and the label column 0
    int16_t decimalPoint = 0;     // tab text: keep '.' in numbers; LaTeX: ',' becomes '.'
    int16_t lineFeedOnly = 0;     // lines end with LF, else CR LF
    int16_t progress = 1;         // a progress box for tables of more than 1000 cells
    int16_t frame = 1;            // LaTeX: outer rules
    int16_t verticalRules = 1;    // LaTeX: rules between the columns
    int16_t horizontalRules = 1;  // LaTeX: a rule before every data line
    int16_t decimalAlignment = 1; // LaTeX: numbers split at the decimal separator
    int16_t centredHeadings = 1;  // LaTeX: headings centred, else right-aligned
    int16_t centredColumns = 0;   // LaTeX: data centred (no decimal alignment)
    int16_t quoteChar = '"';      // doubled inside quoted CSV and DIF texts
};

// The program's export settings and the format row chosen last.
ExportOptions& exportOptions();
int16_t& lastExportFormatRow();

// One row of the export format table: its name in lists and filters, its
// kind and its file-name test.
struct ExportFormat {
    StringId name;
    int16_t kind;
    int16_t (*acceptsFile)(const char* path);
};
constexpr int16_t kExportFormatCount = 4;
extern const ExportFormat kExportFormats[kExportFormatCount];

// The file dialog's filter: index 0 any row's test, 1 every file, 2 to 5 the
// test of row index - 2; other indices accept nothing.
int16_t exportFileFilter(const char* name, int16_t filterIndex);

// The lines and columns an export writes, in order: the title line 0 and
// the label column 0 first unless the options leave them out, then the data
// lines 1 to the last used line and the data columns 1 to the last used
// column, or with selectionOnly the selected ones among them.
struct ExportArea {
    std::vector<int32_t> lines;
    std::vector<int32_t> columns;
    int32_t dataLines = 0;   // lines other than the title line
    int32_t dataColumns = 0; // columns other than the label column
};
ExportArea exportedArea(const TableDocument* doc, const ExportOptions& options);

// The progress box of an export, over the document's window. The program
// installs the window library's box (kWindowExportProgress); without the
// table the export shows none.
struct ExportProgressOps {
    // Opens the box; null for none.
    void* (*open)(TableDocument* doc);
    // Shows the percentage; 0 once the user cancelled.
    int16_t (*update)(void* box, int16_t percent);
    void (*close)(void* box);
};
// Installs the operations (kept, not copied); null removes them.
void setExportProgressOps(const ExportProgressOps* ops);
extern const ExportProgressOps kWindowExportProgress;

// The writers. Each writes the whole file beside the target and puts it in
// the target's place only when it is complete; a failed write or a cancel
// in the progress box leaves the target as it was and no file of its own.
// 1 written, 0 otherwise (lack of memory is reported; nothing else).
// The table itself is never changed. Tab text, CSV and DIF are written in
// UTF-8 without a byte order mark, as the system's text files are.
int16_t writeDelimitedText(TableDocument* doc, const char* path, const ExportOptions& options, int16_t csv);
int16_t writeDifFile(TableDocument* doc, const char* path, const ExportOptions& options);
// Writes nothing (0) when the area has no data line or no data column.
int16_t writeLatexTable(TableDocument* doc, const char* path, const ExportOptions& options);
// The writer of the options' kind.
int16_t writeTableExport(TableDocument* doc, const char* path, const ExportOptions& options);

// A plain code page 850 text as LaTeX source: the umlauts and the sharp s
// as LaTeX accents, LaTeX's special characters escaped, the multiplication
// sign as \texttimes, line breaks as blanks, box drawing characters as '?',
// every other character of code page 850 in UTF-8.
std::string latexCellText(const std::string& plain);

// The import format table and its file-name tests.
#include "io/table/importformats.h"

#include <cstring>
#include <initializer_list>

#include "framework/files/filetype.h"
#include "framework/files/paths.h"
#include "resources/stringids.h"
#include "table/importformatops.h"
#include "table/importoptions.h"

namespace {

namespace filetype {
// These numbers are compared with the result of getFileType and must stay equal to its values;
// none stands for an extension it does not know.
constexpr FileType none = 0, csv = 9, dif = 10, text = 14, wks = 16, wk1 = 17, dbf = 18, wk3 = 19, xls = 20, prn = 34;
} // namespace filetype

// Looks the type up once from the path, then compares it with each listed type.
bool typeIsAnyOf(const char* path, std::initializer_list<FileType> types) {
    const FileType type = getFileType(path);
    for (FileType t : types)
        if (t == type) return true;
    return false;
}

// Text: TXT, ASC, DAT, PRN, or an extension the file-type table does not know.
int16_t acceptsImportFormatsText(const char* path) {
    using namespace filetype;
    return typeIsAnyOf(path, {text, prn, none});
}
int16_t acceptsImportFormatsCsv(const char* path) { return typeIsAnyOf(path, {filetype::csv}); }
int16_t acceptsImportFormatsDif(const char* path) { return typeIsAnyOf(path, {filetype::dif}); }
int16_t acceptsLotus(const char* path) {
    using namespace filetype;
    // Takes wk3 as well, which acceptsOlderLotus leaves out, so a file of that type passes the
    // filter of the first Lotus row only.
    return typeIsAnyOf(path, {wks, wk1, wk3});
}
int16_t acceptsOlderLotus(const char* path) {
    using namespace filetype;
    return typeIsAnyOf(path, {wks, wk1});
}
int16_t acceptsDbase(const char* path) { return typeIsAnyOf(path, {filetype::dbf}); }
int16_t acceptsExcel(const char* path) { return typeIsAnyOf(path, {filetype::xls}); }
// KPTS: no extension, or one that begins with "LSS" in exactly that case.
int16_t acceptsKpts(const char* path) {
    char ext[kMaxPath];
    getFileExtension(path, ext);
    // An extension shorter than three characters, such as "LS", fails at its closing NUL, so the
    // empty one needs its own test.
    return ext[0] == 0 || std::strncmp(ext, "LSS", 3) == 0;
}

int16_t countFormats() { return kImportFormatCount; }

StringId formatName(int16_t row) {
    // A row outside the table gives the name 0 instead of reading past the array.
    const ImportFormat* format = importFormatAt(row);
    return format ? format->name : 0;
}

int16_t formatAccepts(int16_t row, const char* path) {
    const ImportFormat* format = importFormatAt(row);
    // The row and the path are tested before the row's own test is called, so a bad row or a null
    // path counts as not accepted.
    return format && path && format->acceptsFile(path) ? 1 : 0;
}

} // namespace

// The order of the rows is part of the interface: kCsvCommaRow and its neighbours, the results of
// firstImportRow and the file dialog's filter index minus 2 all point into it. Inserting or moving
// a row means changing those too. kImportFormatCount must grow with the table; a count larger than
// the list would leave rows with a null acceptsFile, which formatAccepts would call. Rows that
// share a kind and a test, like the first two, differ only in name here, so the row number has to
// tell them apart.
const ImportFormat kImportFormats[kImportFormatCount] = {
    {ids::table::textFormat, ImportKind::text, 1, 1, acceptsImportFormatsText},
    {ids::table::columnTextFormat, ImportKind::text, 1, 1, acceptsImportFormatsText},
    {ids::table::csvCommaFormat, ImportKind::text, 1, 0, acceptsImportFormatsCsv},
    {ids::table::csvSemicolonFormat, ImportKind::text, 1, 0, acceptsImportFormatsCsv},
    {ids::table::csvListSeparatorFormat, ImportKind::text, 1, 0, acceptsImportFormatsCsv},
    {ids::table::difFormat, ImportKind::dif, 1, 0, acceptsImportFormatsDif},
    {ids::table::lotusFormat, ImportKind::lotus, 0, 0, acceptsLotus},
    {ids::table::lotusOlderFormat, ImportKind::lotus, 0, 0, acceptsOlderLotus},
    {ids::table::dbaseFormat, ImportKind::dbase, 0, 0, acceptsDbase},
    {ids::table::excelFormat, ImportKind::excel, 0, 0, acceptsExcel},
    {ids::table::kptsFormat, ImportKind::kpts, 0, 0, acceptsKpts},
};

const ImportFormat* importFormatAt(int16_t row) {
    // With 11 rows, 10 is the last valid index; negative rows and 11 give null, which callers must
    // check.
    return row >= 0 && row < kImportFormatCount ? &kImportFormats[row] : nullptr;
}

const ImportFormatOps kImportFormatOps{
    .countFormats = countFormats,
    .formatName = formatName,
    .acceptsFile = formatAccepts,
};

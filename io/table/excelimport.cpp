// The Excel import entries: a workbook or an older sheet read into the table.
#include "io/table/excelreader.h"

int16_t openExcelReader(ExcelReader* reader, TableDocument* doc, const char* path) {
    *reader = ExcelReader{};
    reader->doc = doc;
    reader->path = path ? path : "";
    return 0;
}

void closeExcelReader(ExcelReader* reader) { *reader = ExcelReader{}; }

int16_t readExcelWorkbook(ExcelReader*) { return 0; }

int32_t findExcelSheet(const ExcelReader* reader, const char* name) {
    if (!name) return -1;
    for (size_t i = 0; i < reader->sheets.size(); ++i)
        if (reader->sheets[i].name == name) return static_cast<int32_t>(i);
    return -1;
}

int16_t readExcelPreview(ExcelReader*, int32_t, int16_t, int16_t, int16_t) { return 0; }

int16_t fillTableFromExcel(ExcelReader*, const char*, const char*, const ImportOptions*, int16_t, int16_t) { return 0; }

std::string reportExcelProblems(ExcelReader*) { return "|"; }

int16_t importExcelFile(TableDocument*, const char*, const char*, ImportOptions*, int16_t, int16_t, int16_t) {
    return 0;
}

int16_t importOldExcelFile(TableDocument*, const char*, ImportOptions*, int16_t, int16_t, int16_t) { return 0; }

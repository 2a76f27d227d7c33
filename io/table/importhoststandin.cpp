// Until the import host lands: what the readers ask of the window.
#include "framework/base/alert.h"
#include "io/table/importreaders.h"
#include "resources/stringids.h"
#include "table/tabledocument.h"

// Answers the import readers' questions without opening a window. The insertion point is the
// smaller of the two selected lines and columns, so a selection made backwards gives the same
// corner. Progress calls do nothing and let the import go on, and finishing only sets a document
// flag.
int32_t importLine(const TableDocument* doc) { return doc->selLine1 < doc->selLine2 ? doc->selLine1 : doc->selLine2; }
int32_t importColumn(const TableDocument* doc) {
    return doc->selColumn1 < doc->selColumn2 ? doc->selColumn1 : doc->selColumn2;
}
int16_t askLongLabels(const char* path) { return showMessage(ids::table::labelTooLongAsk, 0, path); }
void finishImportReader(TableDocument* doc, const char*, int16_t, int16_t, int32_t, int32_t) { doc->flags |= 0x4; }
ImportProgress::ImportProgress(TableDocument*, const char*, bool) {}
ImportProgress::~ImportProgress() = default;
bool ImportProgress::update(int64_t) { return true; }

// The link button of the formula editor: a file chosen among the import
// formats and the table documents becomes a LINK call at the formula's end.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/files/directories.h"
#include "framework/files/filetype.h"
#include "framework/files/paths.h"
#include "framework/resources/reslib.h"
#include "views/fileselect.h"
#include "resources/stringids.h"
#include "table/importformatops.h"
#include "table/window/formulaeditor.h"

namespace {

// Table documents, old table files and backup copies of table documents.
constexpr FileType kQtfType = 5, kOldTableType = 6, kQtfBackupType = 42;
// The filters before the import formats: importable files, every file,
// table documents.
constexpr int16_t kFixedFilters = 3;
// What " LINK(\"\",1)" adds to the path, with room to spare.
constexpr size_t kLinkCallExtra = 15;

bool isTableDocument(const char* path) {
    const FileType type = getFileType(path);
    return type == kQtfType || type == kOldTableType || type == kQtfBackupType;
}

struct FreeMem {
    void operator()(void* block) const { freeMem(block); }
};

// The chosen name as a path: a name typed with its directory stands alone.
void chosenPath(char* path, const char* directory, const char* name) {
    if (name[0] == '/')
        std::snprintf(path, kMaxPath, "%s", name);
    else
        joinPath(path, directory, name);
}

const char* filterText(StringId id) {
    const char* text = getResString(id);
    return text ? text : "";
}

} // namespace

int16_t linkFileFilter(const char* path, int16_t filter) {
    switch (filter) {
        case 0: return isTableDocument(path) || anyImportFormatAccepts(path) ? 1 : 0;
        case 1: return 1;
        case 2: return isTableDocument(path) ? 1 : 0;
        default: return filter > 2 ? importFormatAccepts(static_cast<int16_t>(filter - kFixedFilters), path) : 0;
    }
}

int16_t insertLinkCall(char* text) {
    const int16_t formats = countImportFormats();
    const int32_t count = kFixedFilters + formats;
    std::unique_ptr<const char*[], FreeMem> filters(
        static_cast<const char**>(allocMem(static_cast<int32_t>(sizeof(const char*)) * count)));
    if (!filters) {
        alertMessage(ids::graph::outOfMemory);
        return 0;
    }
    filters[0] = filterText(ids::table::importableFilesFilter);
    filters[1] = filterText(ids::table::allFilesFilter);
    filters[2] = filterText(ids::table::tableDocumentsFilter);
    for (int16_t row = 0; row < formats; ++row) filters[kFixedFilters + row] = filterText(importFormatName(row));

    FileRequest request;
    initFileRequest(&request);
    request.title = filterText(ids::graph::openTitle);
    request.filterCount = static_cast<int16_t>(count);
    request.filterTexts = filters.get();
    request.acceptFile = linkFileFilter;
    char directory[kMaxPath] = "";
    char name[kMaxPath] = "";
    if (getCurrentDir(directory) != 0) directory[0] = '\0';
    if (!selectFile(&request, directory, kMaxPath, name, kMaxPath)) return 0;
    char path[kMaxPath];
    chosenPath(path, directory, name);

    // A text of the formula language ends at the next double quote: a path
    // that holds one cannot be written into a formula.
    if (std::strchr(path, '"')) {
        showMessage(ids::table::linkPathHasQuote, 1, path);
        return 0;
    }
    const size_t length = std::strlen(text);
    if (length + std::strlen(path) + kLinkCallExtra > static_cast<size_t>(kFormulaEditLimit)) {
        showMessage(ids::table::linkCallTooLong, 1, path);
        return 0;
    }
    const std::string call = std::string(" LINK(\"") + path + "\",1)";
    std::memcpy(text + length, call.c_str(), call.size() + 1);
    return 1;
}

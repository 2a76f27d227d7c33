// Linked tables of LINK() formulas: the look-up of open tables, the opening
// of linked files for one recalculation, cell reads and whole-column copies.
#include "table/formulalink.h"

#include <cstring>
#include <string>

#include "framework/base/alert.h"
#include "framework/base/dynarray.h"
#include "framework/files/filetype.h"
#include "framework/files/paths.h"
#include "platform/os/file.h"
#include "resources/stringids.h"
#include "table/formulaeval.h"
#include "table/importoptions.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tablefile.h"
#include "table/tablewindowops.h"

namespace {

constexpr FileType kExcelFileType = 20;
constexpr FileType kTableFileType = 5;
constexpr FileType kOldTableFileType = 6;
constexpr FileType kTableBackupFileType = 42;
constexpr int16_t kOpenHidden = 2;

// Only the letters a to z change; other bytes, such as accented letters, stay as they are. A null
// text gives an empty string, so paths and options can be passed unchecked.
std::string upperText(const char* text) {
    std::string out = text ? text : "";
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// The length test comes first, so a text shorter than the start fails. An empty start matches,
// which leaves a title without a prefix when the file name has no stem.
bool beginsWithNoCase(const std::string& text, const std::string& start) {
    return text.size() >= start.size() && upperText(text.substr(0, start.size()).c_str()) == upperText(start.c_str());
}

// Only regular files are linked: a FIFO or a device would block the reader.
bool isLinkableFile(const char* path) {
    os::PathInfo info;
    return path && *path && os::statPath(path, info) && info.isRegular;
}

bool isExcelFile(const char* path) { return getFileType(path) == kExcelFileType; }
bool hasOptions(const char* options) { return options && *options; }
bool hasFile(const TableDocument* t) { return t && (t->flags & tableflag::hasFile); }

// The file of the link's name in the document's directory, or "".
std::string alternativePath(const TableDocument* doc, const char* path) {
    // A document without a file has no directory to look in, and the empty result switches off the
    // second path in isWantedTable and choosePathToOpen. Otherwise a link to /old/b.txt in a
    // document stored in /data gives /data/b.txt.
    if (!hasFile(doc)) return std::string();
    char dir[kMaxPath] = {}, name[kMaxPath] = {}, joined[kMaxPath] = {};
    splitPath(doc->path, dir, nullptr);
    splitPath(path, nullptr, name);
    joinPath(joined, dir, name);
    return joined;
}

// The index in the document's own list, or -1 for a table that this document did not open for a
// link and so must not destroy.
int32_t findLinkedIndex(const TableDocument* doc, const TableDocument* t) {
    for (int32_t i = 0; i < doc->linkedTables.count; ++i)
        if (getArrayPtr(&doc->linkedTables, i) == t) return i;
    return -1;
}

// Compares whole paths in upper case; both arguments must already be upper-cased. A table open on
// the file beside the document counts too, so it is used without the question that
// choosePathToOpen asks.
bool isWantedTable(const TableDocument* t, const std::string& upperPath, const std::string& upperAlternative) {
    if (!hasFile(t)) return false;
    const std::string own = upperText(t->path);
    return own == upperPath || (!upperAlternative.empty() && own == upperAlternative);
}

// A table already open on the path: the cache's, an open window's, or one
// opened for a link earlier in this recalculation.
TableDocument* findOpenTable(TableDocument* doc, LinkCache* cache, const char* path, const char* options,
                             const std::string& upperPath, const std::string& upperAlternative) {
    // Options decide only for an Excel link that gives some; for other links the path alone is
    // enough. The window is tested first because fileName may be left over from an earlier table.
    if (cache->window && cache->fileName == upperPath &&
        (!isExcelFile(path) || !hasOptions(options) || cache->options == options))
        return cache->window;
    for (TableDocument* t = nextOpenTable(nullptr); t; t = nextOpenTable(t))
        if (isWantedTable(t, upperPath, upperAlternative)) return t;
    for (int32_t i = 0; i < doc->linkedTables.count; ++i) {
        auto* t = static_cast<TableDocument*>(getArrayPtr(&doc->linkedTables, i));
        if (isWantedTable(t, upperPath, upperAlternative)) return t;
    }
    return nullptr;
}

// The path to open: the link's own, or the file beside the document after
// the user agreed. Empty when the link gives up.
std::string choosePathToOpen(TableDocument* doc, const char* path, const std::string& alternative, int32_t column) {
    // The link's own path wins whenever it is a regular file, so the file beside the document
    // matters only when that fails.
    if (isLinkableFile(path)) return path;
    const bool owned = isTableRemotelyOwned(doc) != 0;
    if (!alternative.empty() && isLinkableFile(alternative.c_str())) {
        if (owned) return std::string();
        // Answer 1 gives the link up, and the message about a missing file is then not shown as
        // well.
        if (showMessage(ids::table::linkFileMoved, 0, column, alternative.c_str()) == 1) return std::string();
        return alternative;
    }
    if (!owned) showMessage(ids::table::linkFileMissing, 0, column, path);
    return std::string();
}

// Destroys a linked table that has no file once its text was taken, as the
// cache does not hold it.
void dropUnkeptTable(TableDocument* doc, LinkCache* cache, TableDocument* t) {
    if (hasFile(t) || cache->window) return;
    const int32_t index = findLinkedIndex(doc, t);
    if (index < 0) return; // open before the recalculation: it stays
    deleteArrayItem(&doc->linkedTables, index);
    destroyOpenedTable(t);
}

// Cuts at the first dot, not the last: "run.2.txt" gives "run".
std::string fileNameStem(const char* path) {
    char name[kMaxPath] = {};
    splitPath(path, nullptr, name);
    std::string stem = name;
    const size_t dot = stem.find('.');
    if (dot != std::string::npos) stem.resize(dot);
    return stem;
}

} // namespace

// Only forgets the table and does not destroy it: tables opened for links belong to the document's
// linkedTables list.
void resetLinkCache(LinkCache* cache) {
    cache->fileName.clear();
    cache->window = nullptr;
    cache->options.clear();
}

TableDocument* openHiddenTable(const char* path, const char* options) {
    if (!isLinkableFile(path)) return nullptr;
    TableDocument* t = newTableDocument();
    if (!t) return nullptr;
    const FileType type = getFileType(path);
    int16_t ok = 0;
    if (type == kTableFileType || type == kTableBackupFileType)
        ok = readTableFile(t, path);
    else if (type == kOldTableFileType)
        ok = readOldTableFile(t, path);
    else
        ok = importWithOptions(t, path, options ? options : "");
    // A failed read leaves nothing behind, so the caller has no document to free.
    if (!ok) {
        deleteTableDocument(t);
        return nullptr;
    }
    // Path and flag together let isWantedTable find this table for later links to the same file.
    std::strncpy(t->path, path, sizeof t->path - 1);
    t->flags |= tableflag::hasFile;
    return t;
}

TableDocument* findLinkedTable(TableDocument* doc, LinkCache* cache, const char* path, const char* options,
                               int32_t column) {
    if (!path) return nullptr;
    const std::string alternative = alternativePath(doc, path);
    const std::string upperPath = upperText(path);
    const std::string upperAlternative = upperText(alternative.c_str());
    if (TableDocument* t = findOpenTable(doc, cache, path, options, upperPath, upperAlternative)) return t;
    // Cleared before the opening, so that a link that fails from here on leaves no table in the
    // cache.
    cache->window = nullptr;
    const std::string chosen = choosePathToOpen(doc, path, alternative, column);
    if (chosen.empty()) return nullptr;
    TableDocument* t = openTableForLink(chosen.c_str(), options, kOpenHidden);
    if (!t) return nullptr;
    // The list takes ownership here. If it cannot grow, the table is destroyed at once, before the
    // cache could point to it.
    if (!appendArrayItem(&doc->linkedTables, &t)) {
        alertMessage(ids::graph::outOfMemory);
        destroyOpenedTable(t);
        return nullptr;
    }
    cache->window = t;
    // The key is the path as the link gives it, even when the file beside the document was opened.
    // The next line with the same link then hits the cache and the user is not asked again.
    cache->fileName = upperPath;
    cache->options = isExcelFile(path) && hasOptions(options) ? options : "";
    return t;
}

int16_t readLinkedCell(TableDocument* doc, LinkCache* cache, const char* path, const char* options, int32_t line,
                       int32_t column, std::string* out) {
    TableDocument* t = findLinkedTable(doc, cache, path, options, column);
    if (!t) return 0;
    *out = getCellText(t, line, column);
    // Comes after the copy to out, since it may destroy the table that holds the text.
    dropUnkeptTable(doc, cache, t);
    return 1;
}

int16_t copyLinkedColumn(FormulaEvalContext* context, LinkCache* cache, const char* path, const char* options,
                         int32_t column) {
    TableDocument* doc = context->doc;
    TableDocument* t = findLinkedTable(doc, cache, path, options, column);
    if (!t) return 0;
    const std::string name = fileNameStem(path);
    const bool textLink = hasOptions(options) && !isExcelFile(path) && std::strstr(options, "Q7LINK");
    const int32_t dataStart = textLink ? 2 : 1;
    std::string title = textLink ? getCellText(t, 1, column) : getCellText(doc, 0, context->column);
    // The column's present title is reused for links other than text links, so the test for the
    // prefix keeps a repeated recalculation from adding the file name again. Text links compare
    // with case, the others without.
    if (doc->roleOptions & 0x01) {
        const bool prefixed = textLink ? title.compare(0, name.size(), name) == 0 : beginsWithNoCase(title, name);
        if (!prefixed) title = name + "\n" + title;
    }
    const int32_t first = context->firstLine < 0 ? 0 : context->firstLine;
    const int64_t end = static_cast<int64_t>(first) + t->lineCount;
    if (end > doc->lineCount - 1) {
        if (end + 1 > kMaxTableLines || !resizeTableWindow(doc, static_cast<int32_t>(end + 1), doc->columnCount))
            return 0;
    }
    // The title line takes the title whatever the first line of the range,
    // so that a text link names its column also for a range from line 1.
    int16_t stored = 1;
    if (title != getCellText(doc, 0, context->column)) stored = setCellText(doc, 0, context->column, title.c_str(), 0);
    int32_t source = dataStart;
    for (int32_t line = first; stored && line < doc->lineCount; ++line) {
        if (line == 0) continue;
        // Lines beyond end get an empty text, which clears results left from a longer earlier
        // copy.
        const char* text = line <= end ? getCellText(t, source++, column) : "";
        // Cells that are empty and stay empty need no store.
        if (*text || *getCellText(doc, line, context->column))
            stored = setCellText(doc, line, context->column, text, 0);
    }
    if (!stored) {
        alertMessage(ids::graph::outOfMemory);
        return 0;
    }
    dropUnkeptTable(doc, cache, t);
    return 1;
}

// Caches are not reset here and may still point to a destroyed table, so a cache must not be used
// for another look-up afterwards without resetLinkCache.
void closeLinkedTables(TableDocument* doc) {
    for (int32_t i = doc->linkedTables.count - 1; i >= 0; --i)
        destroyOpenedTable(static_cast<TableDocument*>(getArrayPtr(&doc->linkedTables, i)));
    // The emptied list makes a second call harmless; recalcAllColumns closes the tables before its
    // report and again through finishRecalculation.
    freeArray(&doc->linkedTables);
}

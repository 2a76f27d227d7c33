// Expansion of the "#DATE", "#TIME" and "#CELLTEXT" macros of chart texts.
#include "chart/layout/textmacros.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <string>

#include "chart/model/chart.h"
#include "framework/base/alert.h"
#include "framework/base/date.h"
#include "framework/base/memory.h"
#include "framework/base/ownedstring.h"
#include "framework/files/filetype.h"
#include "framework/resources/reslib.h"
#include "graph/editor/systemtexts.h"
#include "platform/os/file.h"
#include "platform/os/savefile.h"
#include "resources/stringids.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tablewindowops.h"
#include "text/markuptag.h"

namespace {

constexpr FileType kTableFileType = 5;
constexpr int16_t kOpenHidden = 2;
// Tags removed from a cell text: size, colour, line spacing, spacing,
// indents and alignment.
constexpr int32_t kCellTextStrip = 252;
constexpr size_t kCellKeywordLength = 8; // "#CELLTEX"
constexpr size_t kCellArgumentOffset = 10;

// The table that "#CELLTEXT" reads, found or opened once per expansion and
// closed at its end when it was opened for it.
class CellTable {
public:
    explicit CellTable(const Chart* chart) : chart_(chart) {}
    CellTable(const CellTable&) = delete;
    CellTable& operator=(const CellTable&) = delete;
    ~CellTable() {
        if (opened_) destroyOpenedTable(table_);
    }
    // The table, or null when the chart names none that can be read.
    const TableDocument* get() {
        if (!looked_) find();
        return table_;
    }

private:
    void find() {
        looked_ = true;
        const ChartDataStore& store = chart_->dataStore;
        if (store.linkCount < 1 || !store.links || !store.links[0].fileName) return;
        const char* path = store.links[0].fileName;
        if (!*path || isUnsavedName(path)) return;
        for (TableDocument* t = nextOpenTable(nullptr); t; t = nextOpenTable(t))
            if ((t->flags & tableflag::hasFile) && std::strcmp(t->path, path) == 0) {
                table_ = t;
                return;
            }
        // Only a regular table file is opened: never a device, a pipe or a
        // foreign file that an import would run on.
        os::PathInfo info;
        if (getFileType(path) != kTableFileType || !os::statPath(path, info) || !info.isRegular) return;
        table_ = openTableForLink(path, nullptr, kOpenHidden);
        opened_ = table_ != nullptr;
    }
    static bool isUnsavedName(const char* path) {
        const char* a = findResString(ids::graph::placeholderNameA);
        const char* b = findResString(ids::graph::placeholderNameB);
        return (a && std::strcmp(path, a) == 0) || (b && std::strcmp(path, b) == 0);
    }

    const Chart* chart_;
    TableDocument* table_ = nullptr;
    bool looked_ = false;
    bool opened_ = false;
};

bool startsWith(const std::string& text, size_t at, const char* word) {
    return text.compare(at, std::strlen(word), word) == 0;
}

// A number of decimal digits at text[at..end); false without a digit. The
// value saturates instead of overflowing.
bool readNumber(const std::string& text, size_t* at, size_t end, int32_t* value) {
    size_t p = *at;
    int64_t v = 0;
    while (p < end && std::isdigit(static_cast<unsigned char>(text[p]))) {
        if (v < 100000000) v = v * 10 + (text[p] - '0');
        ++p;
    }
    if (p == *at) return false;
    *value = static_cast<int32_t>(v);
    *at = p;
    return true;
}

// The row and column of the macro text[at..close]: the row 10 characters
// after the '#', the column one character after the row's digits.
bool readCellAddress(const std::string& text, size_t at, size_t close, int32_t* row, int32_t* column) {
    size_t p = at + kCellArgumentOffset;
    if (p >= close || !readNumber(text, &p, close, row)) return false;
    ++p;
    return p < close && readNumber(text, &p, close, column);
}

// The replacement text of a "#CELLTEXT" macro into *out; false when the
// cell cannot be read (the macro stays).
bool resolveCellText(CellTable& cells, int32_t row, int32_t column, std::string* out) {
    const TableDocument* table = cells.get();
    if (!table || row >= table->lineCount || column >= table->columnCount) return false;
    const char* text = getCellText(table, row, column);
    char* stripped = stripMarkup(text, kCellTextStrip);
    out->assign(stripped ? stripped : "");
    if (stripped && stripped != text) freeMem(stripped);
    return true;
}

} // namespace

int16_t expandTextMacrosAt(Chart* chart, char** text, const DateParts& now, const char* defaultTableName,
                           const char* placeholderName) {
    if (!text || !*text) return 1;
    char date[16], time[16];
    formatSystemDate(defaultTableName, placeholderName, now.year, now.month, now.day, date);
    std::snprintf(time, sizeof time, "%02i:%02i:%02i", now.hour % 100, now.minute % 100, now.second % 100);

    // Finished text goes to `done`; `rest` is what is still to scan. A
    // cell text takes the macro's place at the front of `rest`, so that its
    // own macros are expanded too; what lies before holds no macro that a
    // replacement behind it could complete. Every other step moves on, so
    // the work stays linear in the length of the text.
    CellTable cells(chart);
    std::string done, rest = *text;
    int32_t cellReplacements = 0;
    bool changed = false;
    try {
        size_t at = 0;
        while (at < rest.size()) {
            const size_t hash = rest.find('#', at);
            if (hash == std::string::npos) break;
            done.append(rest, at, hash - at);
            at = hash;
            const char* fixed = nullptr;
            if (startsWith(rest, at, "#DATE") || startsWith(rest, at, "#date"))
                fixed = date;
            else if (startsWith(rest, at, "#TIME") || startsWith(rest, at, "#time"))
                fixed = time;
            if (fixed) {
                done += fixed;
                at += 5;
                changed = true;
                continue;
            }
            if ((startsWith(rest, at, "#CELLTEX") || startsWith(rest, at, "#celltex")) &&
                cellReplacements < kMaxCellTextReplacements) {
                const size_t close = rest.find('#', at + kCellKeywordLength);
                int32_t row = 0, column = 0;
                std::string cell;
                if (close != std::string::npos && readCellAddress(rest, at, close, &row, &column) &&
                    resolveCellText(cells, row, column, &cell)) {
                    rest = cell + rest.substr(close + 1);
                    at = 0;
                    ++cellReplacements;
                    changed = true;
                    continue;
                }
            }
            done += '#';
            ++at;
        }
        if (at < rest.size()) done.append(rest, at, std::string::npos);
    } catch (const std::bad_alloc&) {
        alertMessage(ids::graph::outOfMemory);
        return 0;
    }
    if (!changed) return 1;
    if (!setString(text, done.c_str())) {
        alertMessage(ids::graph::outOfMemory);
        return 0;
    }
    return 1;
}

int16_t expandTextMacros(Chart* chart, char** text) {
    if (!text || !*text || !std::strchr(*text, '#')) return 1;
    const os::LocalTime t = os::toLocalTime(os::currentTime());
    DateParts now{};
    now.year = static_cast<int16_t>(t.year);
    now.month = static_cast<int16_t>(t.month);
    now.day = static_cast<int16_t>(t.day);
    now.hour = static_cast<int16_t>(t.hour);
    now.minute = static_cast<int16_t>(t.minute);
    now.second = static_cast<int16_t>(t.second);
    return expandTextMacrosAt(chart, text, now, findResString(ids::graph::defaultTableName),
                              findResString(ids::graph::placeholderNameA));
}

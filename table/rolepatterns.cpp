// Reading column-role patterns and giving their roles to columns.
#include "table/rolepatterns.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/base/alert.h"
#include "resources/stringids.h"
#include "table/columnroles.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tableundo.h"
#include "table/tablewindowops.h"

namespace {

// Turns pattern texts into role indices and lays them along a range of columns.
// parseColumnRolePattern fills roles, count and repeatStart, and applyColumnRolePattern expands
// these into a plan of column and role pairs that setColumnRoles receives in one call. Imports
// choose between a pattern, a copy of the earlier columns' roles and plain clearing by the bits of
// roleOptions; the other two entry points take a pattern from the caller or from the user. Columns
// are counted from 1 here, as column 0 gets no role.
constexpr uint16_t kRepeatRoles = 0x80;
constexpr uint16_t kUsePattern = 0x200;
constexpr uint16_t kPatternFromLeft = 0x400;
constexpr uint16_t kCopyUnassigned = 0x800;

char upperRolePatterns(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

void skipRolePatternsBlanks(const char*& p) {
    while (*p == ' ') ++p;
}

// The keyword at p (advanced past it); false when none matches.
bool matchWord(const char*& p, const char* word) {
    const size_t n = std::strlen(word);
    // This compares a prefix, so "DEVX" matches DEV and leaves the X to readItem, while "NONEX"
    // matches NONE and fails later for want of a separator.
    if (std::strncmp(p, word, n) != 0) return false;
    p += n;
    return true;
}

// Reads one item's role kind; -1 for an unknown item.
int16_t readItem(const char*& p) {
    // The letters are compared in upper case, which parseColumnRolePattern sees to beforehand.
    if (*p == 'Y') return ++p, ColumnRole::y;
    if (*p == 'X') return ++p, ColumnRole::x;
    if (*p == 'Z') return ++p, ColumnRole::z;
    if (matchWord(p, "NONE") || matchWord(p, "KEINE")) return ColumnRole::none;
    if (matchWord(p, "DEV") || matchWord(p, "ABW")) {
        // The sign must follow directly: in "DEV +" the blank ends the item and the plus is then
        // refused as a separator.
        if (*p == '+') return ++p, ColumnRole::deviationPlus;
        if (*p == '-') return ++p, ColumnRole::deviationMinus;
        if (*p == 'X') return ++p, ColumnRole::deviationX;
        return ColumnRole::deviation;
    }
    return -1;
}

// A single selected cell does not count as a range, so the pattern then goes to the caller's
// columns.
bool isRangeSelected(const TableDocument* doc) {
    return doc->selLine1 != doc->selLine2 || doc->selColumn1 != doc->selColumn2;
}

} // namespace

// Alternates between an optional axis letter, an item and a separator until the text ends. A null
// pattern is valid and gives no items.
int16_t parseColumnRolePattern(int16_t* roles, int16_t* count, int16_t* repeatStart, char* pattern) {
    *count = 0;
    *repeatStart = 0;
    if (!pattern) return 1;
    const size_t length = std::strlen(pattern);
    if (length > static_cast<size_t>(kMaxRolePatternLength)) return 0;
    for (size_t i = 0; i < length; ++i) pattern[i] = upperRolePatterns(pattern[i]);
    const char* p = pattern;
    for (;;) {
        skipRolePatternsBlanks(p);
        // The text may end here after a separator, so "X," is valid and holds one item.
        if (*p == 0) return 1;
        int16_t axis = 0;
        // No item starts with one of these four letters, so an axis letter cannot be mistaken for
        // an item.
        if (*p == 'L' || *p == 'U' || *p == 'R' || *p == 'O') {
            axis = (*p == 'R' || *p == 'O') ? 7 : 0;
            ++p;
            skipRolePatternsBlanks(p);
            if (*p == 0) return 1;
        }
        const int16_t kind = readItem(p);
        // The count is checked before the store below, which keeps the index inside roles.
        if (kind < 0 || *count >= kMaxRolePatternItems) return 0;
        skipRolePatternsBlanks(p);
        // The current item is not counted yet, hence the + 1: in "X,Y/Z" count is 1 at the slash
        // and repeatStart becomes 2, the index of Z. Later slashes act as plain separators.
        if (*p == '/' && *repeatStart == 0) *repeatStart = static_cast<int16_t>(*count + 1);
        // No role stays no role on either axis.
        roles[(*count)++] = kind == ColumnRole::none ? kind : static_cast<int16_t>(kind + axis);
        if (*p == 0) return 1;
        if (*p != ',' && *p != '/') return 0;
        ++p;
    }
}

// Works with positions counted from the starting side, which place turns into columns. "X/Y,DEV"
// from the left on columns 1 to 6 puts X on 1, Y on 2 and 4, DEV on 3 and 5; column 6 is left over
// because a whole copy no longer fits. From the right, X goes to 6 and column 1 is left over.
int32_t applyColumnRolePattern(TableDocument* doc, const int16_t* roles, int16_t count, int16_t repeatStart,
                               int32_t firstColumn, int32_t endColumn, int16_t fromLeft, int16_t useSelection,
                               int16_t redraw) {
    int32_t first = firstColumn, last = endColumn - 1;
    if (useSelection && isRangeSelected(doc)) {
        // The selection's ends may come in either order, and both are raised to at least column 1.
        first = std::max(std::min(doc->selColumn1, doc->selColumn2), 1);
        last = std::max(std::max(doc->selColumn1, doc->selColumn2), 1);
    }
    last = std::min(last, doc->columnCount - 1);
    const int32_t columns = last >= first ? last - first + 1 : 0;
    std::vector<ColumnRoleAssignment> plan;
    auto place = [&](int32_t position, int16_t role) {
        plan.push_back({fromLeft ? first + position : last - position, role});
    };
    int32_t position = 0;
    for (; position < columns && position < repeatStart && position < count; ++position)
        place(position, roles[position]);
    const int16_t from = repeatStart;
    const int32_t copy = count - from;
    // Without this test an empty repeating part, as in "X/", would keep the loop below running
    // forever.
    if (copy > 0) {
        while (columns - position >= copy) {
            for (int32_t k = 0; k < copy; ++k) place(position + k, roles[from + k]);
            position += copy;
        }
    }
    // The range passed is the caller's, not the selected one, and the call is made for an empty
    // plan too.
    setColumnRoles(doc, firstColumn, endColumn, plan.data(), static_cast<int32_t>(plan.size()), redraw);
    return columns;
}

int16_t assignImportedColumnRoles(TableDocument* doc, int32_t firstNewColumn, int32_t endColumn) {
    const uint16_t options = doc->roleOptions;
    endColumn = std::min(endColumn, doc->columnCount);
    if (!(options & (kRepeatRoles | kUsePattern | kCopyUnassigned))) {
        setColumnRoles(doc, firstNewColumn, endColumn, nullptr, 0, 0);
        return 1;
    }
    // The pattern takes precedence over both copying options.
    if (options & kUsePattern) {
        char pattern[sizeof doc->rolePattern];
        // The parser upper-cases its text in place, so it works on a copy and the table's own
        // pattern keeps its spelling.
        std::memcpy(pattern, doc->rolePattern, sizeof pattern);
        pattern[sizeof pattern - 1] = 0;
        int16_t roles[kMaxRolePatternItems], count = 0, repeatStart = 0;
        if (!parseColumnRolePattern(roles, &count, &repeatStart, pattern)) alertMessage(ids::table::invalidRolePattern);
        applyColumnRolePattern(doc, roles, count, repeatStart, firstNewColumn, endColumn,
                               (options & kPatternFromLeft) ? 1 : 0, 0, 0);
        return 1;
    }
    std::vector<ColumnRoleAssignment> plan;
    int32_t target = firstNewColumn;
    // The target moves on when a role is passed on, so skipped columns leave no gap. With roles X,
    // none, Y in columns 1 to 3 and new columns from 4, X and Y go to 4 and 5; with
    // kCopyUnassigned, Y goes to 6. The earlier columns are gone through once, without repeating.
    for (int32_t c = 1; c < firstNewColumn && c < doc->columnCount && target < endColumn; ++c) {
        const uint8_t kind = doc->columnRecords[c].roleKind;
        if (kind == 0 && !(options & kCopyUnassigned)) continue;
        plan.push_back({target++, kind});
    }
    setColumnRoles(doc, firstNewColumn, endColumn, plan.data(), static_cast<int32_t>(plan.size()), 0);
    return 1;
}

int16_t applyRolePatternText(TableDocument* doc, const char* pattern, int16_t fromLeft, int16_t useSelection,
                             int16_t asEdit) {
    // The zero fill ends the copied text, which has room for the longest allowed pattern.
    char text[kMaxRolePatternLength + 2] = {};
    const size_t length = std::strlen(pattern);
    int16_t roles[kMaxRolePatternItems], count = 0, repeatStart = 0;
    const bool fits = length <= static_cast<size_t>(kMaxRolePatternLength);
    if (fits) std::memcpy(text, pattern, length);
    // Parsing comes before beginTableEdit, so an invalid text returns without an open edit.
    if (!fits || !parseColumnRolePattern(roles, &count, &repeatStart, text)) {
        alertMessage(ids::table::invalidRolePattern);
        return 0;
    }
    if (asEdit) beginTableEdit(doc);
    applyColumnRolePattern(doc, roles, count, repeatStart, 1, usedColumnCount(doc), fromLeft, useSelection);
    if (asEdit) endTableEdit(doc, ids::table::columnRoles);
    return 1;
}

// Offers the table's pattern and direction as starting values; cancelling returns before anything
// is applied.
int16_t applyRolePatternToTable(TableDocument* doc, int16_t asEdit) {
    char pattern[sizeof doc->rolePattern];
    std::memcpy(pattern, doc->rolePattern, sizeof pattern);
    pattern[sizeof pattern - 1] = 0;
    int16_t fromLeft = (doc->roleOptions & kPatternFromLeft) ? 1 : 0, useSelection = 0;
    if (!askTableRolePattern(doc, pattern, &fromLeft, &useSelection)) return 0;
    // The text may have been changed by the question, so its end is set again before it is
    // measured.
    pattern[sizeof pattern - 1] = 0;
    return applyRolePatternText(doc, pattern, fromLeft, useSelection, asEdit);
}

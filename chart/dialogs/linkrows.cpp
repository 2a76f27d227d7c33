// The rows of the links dialog, the role changes of its columns and the
// axes a changed use of sides resets.
#include "chart/dialogs/linkrows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "chart/layout/axischain.h"
#include "chart/model/chart.h"
#include "chart/model/linkset.h"
#include "framework/base/alert.h"
#include "framework/resources/reslib.h"
#include "resources/stringids.h"

namespace {

// Turns the merged columns of a link set into list text and moves columns between roles while
// keeping their group numbers in step. A Y column's group stands for a curve and runs on across
// the data sets; the other columns of a data set belong to the curve whose group they share.
// changeColumnRole works on the set alone, and formatLinkListRow also notes each column's axis
// side there. Only adjustAxesAfterLinks alters the chart, by comparing the sides in use now with
// those collected before the edits.
constexpr int16_t kRoleY = 1;
constexpr int16_t kRoleDeviation = 4;
constexpr int16_t kRoleDeviationPlus = 5;
constexpr int16_t kRoleDeviationMinus = 6;
constexpr int16_t kNoYGroup = 32000;

std::string text(StringId id) {
    const char* s = getResString(id);
    return s ? s : "";
}

// How a role reads in the list: the axis word, the role's own part and the
// side the role lies on.
struct RoleText {
    StringId axis;
    char letter;   // 0: the word below instead
    StringId word; // 0: none
    char suffix;   // '+' or '-', 0: none
    int16_t side;
};
// Roles above 7 repeat the base roles on the second side. Role 11 has base 4, so it reads as a
// deviation on the right axis with side 2; role 9 has base 2 and gives the upper axis with side 4.
// Role 0 has neither an axis word nor a side, which callers use as the test for no role.
RoleText roleText(int16_t role) {
    const bool second = role > 7;
    const int16_t base = baseRole(role);
    const StringId y = second ? ids::table::rightAxisText : ids::table::leftAxisText;
    const StringId x = second ? ids::table::upperAxisText : ids::table::lowerAxisText;
    const int16_t ySide = second ? 2 : 1;
    const int16_t xSide = second ? 4 : 3;
    switch (base) {
        case 1: return {y, 'Y', 0, 0, ySide};
        case 2: return {x, 'X', 0, 0, xSide};
        case 3: return {y, 'Z', 0, 0, ySide};
        case 4: return {y, 0, ids::table::deviationWord, 0, ySide};
        case 5: return {y, 0, ids::table::deviationWord, '+', ySide};
        case 6: return {y, 0, ids::table::deviationWord, '-', ySide};
        case 7: return {x, 0, ids::table::xDeviationWord, 0, xSide};
        default: return {0, 0, 0, 0, 0};
    }
}

bool isY(int16_t role) { return baseRole(role) == kRoleY; }

// Gives 0 when the data set has no column of this base role, so that adding one yields 1 as the
// first group.
int16_t highestGroup(const LinkSet* set, int16_t dataSet, int16_t base) {
    int16_t h = 0;
    for (const LinkColumn& c : set->merged)
        if (c.dataSet == dataSet && c.role && baseRole(c.role) == base) h = std::max(h, c.group);
    return h;
}

bool hasRole(const LinkSet* set, int16_t dataSet, int16_t base) {
    for (const LinkColumn& c : set->merged)
        if (c.dataSet == dataSet && c.role && baseRole(c.role) == base) return true;
    return false;
}

// Closes the gap a column of base role `base` in group g leaves in its
// data set.
void closeGap(LinkSet* set, int16_t dataSet, int16_t base, int16_t g) {
    for (LinkColumn& c : set->merged)
        if (c.dataSet == dataSet && c.role && baseRole(c.role) == base && c.group > g) --c.group;
}

// The group of a deviation plus or minus column: one above the data set's
// deviations when it has any; else -1.
int16_t deviationGroup(const LinkSet* set, int16_t dataSet, int16_t role) {
    const int16_t base = baseRole(role);
    if (base != kRoleDeviationPlus && base != kRoleDeviationMinus) return -1;
    if (!hasRole(set, dataSet, kRoleDeviation)) return -1;
    return static_cast<int16_t>(highestGroup(set, dataSet, kRoleDeviation) + 1);
}

// Whether the data set could hold the column with role n: no non-Y base
// role with more columns than Y.
bool fitsDataSet(const LinkSet* set, int32_t index, int16_t n) {
    // Counts as if the change were already made, with n in place of the column's present role.
    // With one Y and one X, turning a free column into X gives two X against one Y and is refused;
    // so is turning the only Y into X, since no Y would remain.
    const LinkColumn& column = set->merged[static_cast<size_t>(index)];
    int counts[8] = {};
    for (size_t i = 0; i < set->merged.size(); ++i) {
        const LinkColumn& c = set->merged[i];
        if (c.dataSet != column.dataSet) continue;
        const int16_t role = static_cast<int32_t>(i) == index ? n : c.role;
        if (role) ++counts[baseRole(role)];
    }
    for (int b = 2; b <= 7; ++b)
        if (counts[b] > counts[kRoleY]) return false;
    return true;
}

} // namespace

// Roles 8 to 14 are folded onto 1 to 7, so 9 gives 2. A number outside 0 to 14 gives 0, the same
// as no role.
int16_t baseRole(int16_t role) {
    if (role >= 8 && role <= 14) return static_cast<int16_t>(role - 7);
    if (role >= 1 && role <= 7) return role;
    return 0;
}

std::string formatLinkListRow(const Chart* chart, LinkSet* set, int32_t index) {
    LinkColumn& column = set->merged[static_cast<size_t>(index)];
    const ChartDataStore& store = chart->dataStore;
    std::string source;
    if (column.dataSet >= 0 && column.dataSet < store.linkCount && store.links[column.dataSet].fileName)
        source = store.links[column.dataSet].fileName;
    const bool hasWindow = column.dataSet >= 0 && static_cast<size_t>(column.dataSet) < set->sources.size() &&
                           set->sources[static_cast<size_t>(column.dataSet)].window;
    // A source with an open window is listed by its bare name: "/data/run.tab" becomes "run". The
    // path goes first, so a dot in a directory name cannot cut the text short.
    if (hasWindow) {
        const size_t slash = source.find_last_of('/');
        if (slash != std::string::npos) source.erase(0, slash + 1);
        const size_t dot = source.find_last_of('.');
        if (dot != std::string::npos) source.erase(dot);
    }
    std::string role;
    const RoleText r = roleText(column.role);
    if (r.axis) {
        role = text(r.axis) + " ";
        if (r.letter) {
            role += r.letter;
        } else {
            role += text(r.word);
            if (r.suffix) role += r.suffix;
        }
        // Written only for a column that has a role; a column without one keeps its earlier side.
        // The links dialog sets its side radios from this field, so the row has to be formatted
        // before they are refreshed.
        column.side = r.side;
        if (role.size() > 1 && column.group > 0) role += std::to_string(column.group);
    }
    char row[160];
    // The precisions cut long texts, which bounds the row at 30 + 1 + 30 + 1 + 7 = 69 characters
    // and keeps the following mark in a fixed column.
    std::snprintf(row, sizeof row, "%-30.30s %-30.30s %-7.7s", source.c_str(), column.header, role.c_str());
    std::string out = row;
    if ((column.flags & 1) && column.role) {
        char hidden[16];
        std::snprintf(hidden, sizeof hidden, " %-10.10s", text(ids::analysis::linkColumnHidden).c_str());
        out += hidden;
    }
    return out;
}

int16_t changeColumnRole(LinkSet* set, int32_t index, int16_t n) {
    if (!set || index < 0 || static_cast<size_t>(index) >= set->merged.size()) return 0;
    LinkColumn& column = set->merged[static_cast<size_t>(index)];
    const int16_t o = column.role;
    const int16_t g = column.group;
    const int16_t ds = column.dataSet;
    if (baseRole(o) == baseRole(n)) return 1;
    // Checked before anything is written, so a refusal leaves the set as it was.
    if (n != 0 && !isY(n) && !fitsDataSet(set, index, n)) {
        showMessage(ids::analysis::roleMoreThanY, 1);
        return 0;
    }
    // The column is taken out first, so that the searches for a highest group and the closing of
    // gaps below do not count it.
    column.role = 0;
    column.group = 0;
    // Dropping a Y column removes a whole curve. With Y columns in groups 1, 2 and 3 and
    // deviations in 2 and 3, dropping Y 2 clears the deviation in group 2 and moves both the Y and
    // the deviation of group 3 down to 2. Higher groups move down in every data set, while members
    // are cleared only in the column's own.
    if (isY(o)) {
        for (size_t i = 0; i < set->merged.size(); ++i) {
            LinkColumn& c = set->merged[i];
            if (static_cast<int32_t>(i) == index || !c.role) continue;
            if (isY(c.role)) {
                if (c.group > g) --c.group;
            } else if (c.dataSet == ds && c.group == g) {
                c.role = 0; // the members of the dropped curve
                c.group = 0;
            } else if (c.group > g) {
                --c.group;
            }
        }
        if (n == 0) {
            column.flags = static_cast<int16_t>(column.flags & ~1);
            return 1;
        }
        const int16_t deviation = deviationGroup(set, ds, n);
        column.group = deviation > 0 ? deviation : static_cast<int16_t>(highestGroup(set, ds, baseRole(n)) + 1);
        column.role = n;
        return 1;
    }
    if (n == 0) {
        column.flags = static_cast<int16_t>(column.flags & ~1);
        if (o) closeGap(set, ds, baseRole(o), g);
        return 1;
    }
    if (o) closeGap(set, ds, baseRole(o), g);
    if (isY(n)) {
        // A new Y goes behind the last Y of its own and the earlier data sets. If data set 0 has Y
        // 1 and 2 and data set 1 has Y 3 with X 3, a Y added to data set 0 finds h = 2, pushes
        // both 3s to 4 and takes group 3.
        int16_t h = 0;
        for (const LinkColumn& c : set->merged)
            if (c.dataSet <= ds && c.role && isY(c.role)) h = std::max(h, c.group);
        for (LinkColumn& c : set->merged)
            if (c.role && c.group > h) ++c.group;
        column.group = static_cast<int16_t>(h + 1);
        column.role = n;
        return 1;
    }
    const int16_t deviation = deviationGroup(set, ds, n);
    if (!hasRole(set, ds, baseRole(n))) {
        if (deviation > 0) {
            column.group = deviation;
        } else {
            // The first column of a role joins the lowest curve of its data set. fitsDataSet has
            // already made sure that a Y column exists there, so the large starting value is
            // replaced.
            int16_t smallest = kNoYGroup;
            for (const LinkColumn& c : set->merged)
                if (c.dataSet == ds && c.role && isY(c.role)) smallest = std::min(smallest, c.group);
            column.group = smallest;
        }
    } else {
        column.group = deviation > 0 ? deviation : static_cast<int16_t>(highestGroup(set, ds, baseRole(n)) + 1);
    }
    column.role = n;
    return 1;
}

// Works from the roles and not from the stored side, so it does not depend on the list having been
// formatted. Roles on the left and lower axes give bits 1 and 3, that is 0x0A.
int16_t collectUsedSides(const LinkSet* set) {
    int16_t sides = 0;
    for (const LinkColumn& c : set->merged) {
        const RoleText r = roleText(c.role);
        if (r.side) sides = static_cast<int16_t>(sides | (1 << r.side));
    }
    return sides;
}

void adjustAxesAfterLinks(Chart* chart, const LinkSet* set, int16_t sidesBefore) {
    const int16_t now = collectUsedSides(set);
    // The exclusive or marks sides that came into use as well as sides that fell out of it. From
    // left and lower (0x0A) to right and lower (0x0C) it gives 0x06: axes 4 and 5 are reset and
    // the X pair is left alone.
    const int16_t changed = static_cast<int16_t>(now ^ sidesBefore);
    struct Pair {
        int16_t first, second; // AxisNumbers
        int16_t firstSide, secondSide;
    };
    constexpr Pair kPairs[] = {{1, 2, 3, 4}, {4, 5, 1, 2}};
    for (const Pair& p : kPairs) {
        ChartAxis* axes = chart->axes;
        // Measured for both axes before either is reset, so the two resets of a pair work with the
        // same length.
        const double offset =
            std::max(getAxisChainOffset(axes, &axes[p.first - 1]), getAxisChainOffset(axes, &axes[p.second - 1]));
        const int16_t numbers[2] = {p.first, p.second};
        const int16_t sides[2] = {p.firstSide, p.secondSide};
        for (int k = 0; k < 2; ++k) {
            if (!(changed & (1 << sides[k]))) continue;
            ChartAxis* axis = &axes[numbers[k] - 1];
            resetMarkedAxes(chart, axis);
            if (offset > 0) axis->length = offset;
        }
    }
}

// The role label and axis text of a column in the role line of its header.
#include <cstdio>

#include "framework/resources/reslib.h"
#include "resources/stringids.h"
#include "table/tabledocument.h"
#include "table/window/tableview.h"

namespace {

// Global: the role words and axis texts are looked up in the resource library
// once and kept for every table window; a text not found yet is asked again.
struct RoleTexts {
    std::string deviation, xDeviation, left, right, upper, lower;
};
RoleTexts roleTexts;

const std::string& keptText(std::string& kept, StringId id) {
    if (kept.empty()) {
        const char* text = findResString(id);
        if (text) kept = text;
    }
    return kept;
}

std::string roleWord(uint8_t kind) {
    switch (kind) {
        case ColumnRole::y: return "Y";
        case ColumnRole::x: return "X";
        case ColumnRole::z: return "Z";
        case ColumnRole::deviation: return keptText(roleTexts.deviation, ids::table::deviationWord);
        case ColumnRole::deviationPlus: return keptText(roleTexts.deviation, ids::table::deviationWord) + "+";
        case ColumnRole::deviationMinus: return keptText(roleTexts.deviation, ids::table::deviationWord) + "-";
        case ColumnRole::deviationX: return keptText(roleTexts.xDeviation, ids::table::xDeviationWord);
        default: return {};
    }
}

} // namespace

RoleLabels columnRoleLabels(const TableDocument* doc, int32_t column) {
    if (!doc || column < 0 || column >= doc->columnCount) return {};
    const ColumnRecord& record = doc->columnRecords[static_cast<size_t>(column)];
    const std::string word = roleWord(record.roleKind);
    if (word.empty()) return {};
    char number[24];
    std::snprintf(number, sizeof number, " %li", static_cast<long>(record.roleOrdinal));
    const bool right = (record.roleFlags & kRightAxisFlag) != 0;
    const bool horizontal = ColumnRole::isHorizontalKind(record.roleKind);
    const std::string& axis = right ? (horizontal ? keptText(roleTexts.upper, ids::table::upperAxisText)
                                                  : keptText(roleTexts.right, ids::table::rightAxisText))
                                    : (horizontal ? keptText(roleTexts.lower, ids::table::lowerAxisText)
                                                  : keptText(roleTexts.left, ids::table::leftAxisText));
    return {word + number, axis};
}

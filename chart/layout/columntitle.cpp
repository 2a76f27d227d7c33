// Axis titles from column names.
#include "chart/layout/columntitle.h"

#include "chart/layout/markupbuild.h"
#include "chart/model/chart.h"
#include "framework/base/memory.h"
#include "framework/base/ownedstring.h"
#include "text/markuptag.h"

namespace {

// Turns a column name into an axis title whose leftover markup does not compete with the title's
// own style. The count of font tags settles the font override bit first, because the override bits
// then choose which tags are stripped.
constexpr int16_t kOverrideFont = 0x20; // ChartTextStyle::flags
constexpr int16_t kOverrideSize = 0x40;
constexpr int16_t kOverrideColour = 0x80;

} // namespace

void setAxisTitleFromColumn(Chart* chart, const char* columnName, ChartAxis* axis) {
    if (!columnName || !(axis->flags & kAxisTitleFromColumns) || !(chart->stateFlags & chartstate::namesFromColumns))
        return;
    int16_t& flags = axis->titleStyle.flags;
    if (countFontTags(columnName) <= 1)
        flags = static_cast<int16_t>(flags | kOverrideFont);
    else
        flags = static_cast<int16_t>(flags & ~kOverrideFont);
    int32_t mask = kStripLineSpacing | kStripSpacing | kStripIndents | kStripAlignment;
    if (flags & kOverrideFont) mask |= kStripFont;
    if (flags & kOverrideSize) mask |= kStripSize;
    if (flags & kOverrideColour) mask |= kStripColour;
    char* stripped = stripMarkup(columnName, mask);
    if (!stripped) {
        chart->stateFlags |= chartstate::error;
        return;
    }
    if (!setString(&axis->titleText, stripped)) chart->stateFlags |= chartstate::error;
    // The result can be the very pointer passed in, which is the caller's, so it is freed only
    // when it is a different block.
    if (stripped != columnName) freeMem(stripped);
}

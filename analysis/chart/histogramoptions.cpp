// The options form of the histogram of a table selection.
#include "analysis/chart/histogramoptions.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "framework/base/numbers.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"

namespace analysis {

namespace {

constexpr int kTemplate = 6;
constexpr int16_t kHelpPanel = 21209;
constexpr int16_t kFormFlags = 5; // titled, centred
constexpr int16_t kCentreItem = 3;
constexpr int16_t kWidthItem = 5;
constexpr int16_t kCountItem = 7;
constexpr int16_t kOkItem = 8;

std::string fieldText(QplForm* form, int16_t item) {
    char text[64] = "";
    getFormItemText(form, item, text, sizeof text);
    return text;
}

// The number of a field; 0 when it holds none or one outside the doubles.
double readNumber(QplForm* form, int16_t item) {
    char text[64] = "";
    getFormItemText(form, item, text, sizeof text);
    double value = 0;
    if (!parseNumber(text, &value) || !std::isfinite(value)) return 0;
    return value;
}

// The class count as typed, cut to the range of the count; 0 without one.
int32_t readCount(QplForm* form) {
    const double value = std::trunc(readNumber(form, kCountItem));
    if (value <= 0) return 0;
    if (value >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

void showNumber(QplForm* form, int16_t item, double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    setFormItemText(form, item, text);
}

} // namespace

int16_t histogramOptions(double* firstCentre, double* classWidth, int32_t* classCount) {
    QplForm form{};
    if (!openForm(&form, "RSCPANEL", kTemplate, nullptr, kFormFlags)) return 0;
    form.helpId = kHelpPanel;
    showNumber(&form, kCentreItem, *firstCentre);
    showNumber(&form, kWidthItem, *classWidth);
    setFormItemInt(&form, kCountItem, *classCount);
    // A field left as shown keeps its exact value, not the six digits of
    // "%g".
    const std::string shownCentre = fieldText(&form, kCentreItem), shownWidth = fieldText(&form, kWidthItem);
    const int16_t confirmed = runForm(&form, kWidthItem) == kOkItem ? 1 : 0;
    if (confirmed) {
        if (fieldText(&form, kCentreItem) != shownCentre) *firstCentre = readNumber(&form, kCentreItem);
        if (fieldText(&form, kWidthItem) != shownWidth) *classWidth = readNumber(&form, kWidthItem);
        *classCount = readCount(&form);
    }
    closeForm(&form);
    return confirmed;
}

} // namespace analysis

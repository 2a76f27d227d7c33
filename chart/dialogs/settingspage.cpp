// What the settings pages of the chart families share.
#include "chart/dialogs/settingspage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "chart/dialogs/panelcaption.h"
#include "chart/layout/dialognumber.h"
#include "chart/model/chart.h"
#include "framework/base/date.h"
#include "framework/base/missingvalue.h"
#include "framework/windows/formitems.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/units.h"
#include "graph/model/graphdocument.h"

namespace {

// Gives the settings pages common helpers for opening a page, filling its fields and reading them
// back. Lengths pass through the document's current unit, and axis values are read as numbers or
// dates depending on the axis. A page can keep the texts it showed and later read only the fields
// whose text differs, so stored values survive an untouched field. Item lists passed by pointer
// end with a negative number.
constexpr const char* kSettingsPageResource = "RSCSPEC";
constexpr int16_t kSettingsPageFormFlags = 5; // titled, centred

constexpr int16_t kSettingsPageDateAxis = 0x1; // ChartAxis::dateFlags
constexpr int16_t kAngleUnits = 0x1FE;
constexpr int16_t kUnitBits[] = {0x2, 0x8, 0x10}; // degrees, radians, grads

const GraphDocument* documentOfSettingsPage(QplWindow* window) { return window ? graphDocumentOf(window) : nullptr; }

// The axis's format as a token list ended by 0.
void axisTokens(const ChartAxis& axis, DateToken* tokens, size_t size) {
    // Leaves room for the closing 0, so a longer format is cut; `size` must be at least 1.
    const size_t n = std::min(size - 1, sizeof axis.dateTokens / sizeof axis.dateTokens[0]);
    for (size_t i = 0; i < n; ++i) tokens[i] = axis.dateTokens[i];
    tokens[n] = 0;
}

// Whether the text is a date of the calendar (no 31 February) in the
// format that the date fields of the axis show.
bool isCalendarText(const DateToken* axisTokens, const char* text) {
    // A format with neither month nor year names no calendar day to check.
    if (!hasMonthOrYearToken(axisTokens)) return true;
    DateParts p{0, 1, 1, 0, 0, 0, 0};
    // The axis's own format first, as the field shows it.
    if (!isWholeDateFormat(axisTokens) || !parseDateFields(axisTokens, text, p)) {
        // When the axis's own format is not a whole date or does not fit the text, the column date
        // pattern made from it is tried instead.
        std::string pattern;
        getColumnDatePattern(axisTokens, pattern);
        std::vector<DateToken> tokens(pattern.size() + 1);
        parseDateFormat(tokens.data(), pattern.c_str());
        // Starts from the defaults again, so nothing from a failed first attempt is carried over.
        p = DateParts{0, 1, 1, 0, 0, 0, 0};
        if (!parseDateFields(tokens.data(), text, p)) return false;
    }
    static constexpr int16_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (p.month < 1 || p.month > 12) return false;
    // February gets 28 + 1 = 29 days in a leap year, so 29 February passes there and fails in
    // other years.
    const int16_t days = static_cast<int16_t>(kDays[p.month - 1] + (p.month == 2 && isLeapYear(p.year) ? 1 : 0));
    return p.day >= 1 && p.day <= days && p.hour < 24 && p.minute < 60 && p.second < 60;
}

} // namespace

int16_t openSettingsPage(QplForm* form, int index, QplFormCallback callback, int16_t helpId, StringId caption,
                         const Chart* chart, const ChartCurve* curve, int32_t nameColumn, int16_t curveIndex) {
    if (!openForm(form, kSettingsPageResource, index, callback, kSettingsPageFormFlags)) return 0;
    form->helpId = helpId;
    const ChartDataStore& store = chart->dataStore;
    const char* column = nullptr;
    // The name stays null when there are no column names or the index is out of range, and
    // getCurveDisplayName gets it that way.
    if (store.columnNames && nameColumn >= 0 && nameColumn <= store.columns) column = store.columnNames[nameColumn];
    const char* name = nullptr;
    getCurveDisplayName(chart, &name, column, curve, curveIndex);
    setFormTitle(form, makePanelCaption(caption, name, curveIndex).c_str());
    return 1;
}

// Index 0 already stands for all curves, so the box is then checked and locked; for a single curve
// it starts clear and can be changed.
void showAllCurvesBox(QplForm* form, int16_t item, int16_t curveIndex) {
    setFormItemChecked(form, item, curveIndex == 0 ? 1 : 0);
    enableFormItem(form, item, curveIndex == 0 ? 0 : 1);
}

void showUnitNames(QplForm* form, QplWindow* window, const int16_t* items) {
    char unit[64] = "";
    // Without a window or document the unit stays empty, and the items are cleared.
    if (const GraphDocument* d = documentOfSettingsPage(window)) getCurrentUnitName(d, unit);
    for (; *items >= 0; ++items) setFormItemText(form, *items, unit);
}

// Without a document the length is shown in centimetres as it is; readLength makes the same
// choice, so both directions agree.
void showLength(QplForm* form, int16_t item, const char* format, QplWindow* window, double cm) {
    const GraphDocument* d = documentOfSettingsPage(window);
    setFormItemNumber(form, item, format, d ? cmToCurrentUnit(d, cm) : cm);
}

double readLength(QplForm* form, int16_t item, QplWindow* window) {
    const GraphDocument* d = documentOfSettingsPage(window);
    const double value = getFormItemNumber(form, item);
    return d ? currentUnitToCm(d, value) : value;
}

// The fallback replaces only infinities and NaN; zero and negative numbers are returned as read.
double readFiniteNumber(QplForm* form, int16_t item, double fallback) {
    const double value = getFormItemNumber(form, item);
    return std::isfinite(value) ? value : fallback;
}

double readFiniteLength(QplForm* form, int16_t item, QplWindow* window, double fallback) {
    const double value = readLength(form, item, window);
    return std::isfinite(value) ? value : fallback;
}

// The buffer is emptied first, so it is a valid string even if nothing gets written to it.
void readItemText(QplForm* form, int16_t item, char* text, int size) {
    text[0] = '\0';
    getFormItemText(form, item, text, size);
}

void enableItems(QplForm* form, const int16_t* items, bool on) {
    for (; *items >= 0; ++items) enableFormItem(form, *items, on ? 1 : 0);
}

bool isDateAxis(const ChartAxis& axis) { return (axis.dateFlags & kSettingsPageDateAxis) != 0; }

void showAxisValue(QplForm* form, int16_t item, const char* format, const ChartAxis& axis, double value) {
    DateToken tokens[40];
    axisTokens(axis, tokens, std::size(tokens));
    setDialogNumber(form, item, format, tokens, value, isDateAxis(axis));
}

// On false, `value` is left as it was, so the caller can keep its old one.
bool readAxisValue(QplForm* form, int16_t item, const ChartAxis& axis, double* value) {
    if (!isDateAxis(axis)) {
        const double v = getFormItemNumber(form, item);
        if (!std::isfinite(v)) return false;
        *value = v;
        return true;
    }
    DateToken tokens[40];
    axisTokens(axis, tokens, std::size(tokens));
    char text[80];
    readItemText(form, item, text, sizeof text);
    const double v = getDialogNumber(form, item, tokens, true);
    // The number alone is not enough for a date: the text is checked as well, so that 31 February
    // is refused.
    if (isMissingValue(v) || !isCalendarText(tokens, text)) return false;
    *value = v;
    return true;
}

void keepShownText(QplForm* form, int16_t item, ShownText* shown) {
    readItemText(form, item, shown->text, sizeof shown->text);
}

// Compares texts, not numbers: 1.50 typed over 1.5 counts as changed.
bool isTextChanged(QplForm* form, int16_t item, const ShownText& shown) {
    char text[sizeof shown.text];
    readItemText(form, item, text, sizeof text);
    return std::strcmp(text, shown.text) != 0;
}

// Stops at the end of the list or when kMost entries are full. Call it after the fields are
// filled, as it records what they show at that moment.
void keepShownFields(QplForm* form, const int16_t* items, ShownFields* shown) {
    shown->count = 0;
    for (; *items >= 0 && shown->count < ShownFields::kMost; ++items, ++shown->count) {
        shown->items[shown->count] = *items;
        keepShownText(form, *items, &shown->texts[shown->count]);
    }
}

bool isFieldChanged(QplForm* form, const ShownFields& shown, int16_t item) {
    for (int16_t k = 0; k < shown.count; ++k)
        if (shown.items[k] == item) return isTextChanged(form, item, shown.texts[k]);
    // An item that was not recorded counts as changed, so its field is read.
    return true;
}

// Keeps digits the field cannot show: a stored 1.23456 shown as 1.23 stays 1.23456 unless the text
// is edited. An edited text that gives no finite number also leaves the stored value.
double readChangedNumber(QplForm* form, const ShownFields& shown, int16_t item, double stored) {
    return isFieldChanged(form, shown, item) ? readFiniteNumber(form, item, stored) : stored;
}

double readChangedLength(QplForm* form, const ShownFields& shown, int16_t item, QplWindow* window, double stored) {
    return isFieldChanged(form, shown, item) ? readFiniteLength(form, item, window, stored) : stored;
}

int32_t readChangedInt(QplForm* form, const ShownFields& shown, int16_t item, int32_t stored) {
    return isFieldChanged(form, shown, item) ? getFormItemInt(form, item) : stored;
}

int16_t tenthsOfDegree(double degrees) {
    // Cuts toward zero, then limits to the 16-bit range: 12.39 gives 123, and 4000 degrees give
    // 32767.
    return static_cast<int16_t>(std::clamp(std::trunc(degrees * 10), -32768.0, 32767.0));
}

// Swaps the flag with the bit, so a second call undoes the first. With word 0x5, bit 0x4 and flag
// 0, the word becomes 0x1 and the flag 1; calling again restores 0x5 and 0.
void exchangeFlagBit(int16_t* flag, uint32_t* word, uint32_t bit) {
    const int16_t was = (*word & bit) != 0 ? 1 : 0;
    *word = *flag != 0 ? (*word | bit) : (*word & ~bit);
    *flag = was;
}

// The items must be in the order of kUnitBits: degrees, radians, grads. A word with none of these
// bits checks nothing.
void showAngleUnit(QplForm* form, const int16_t items[3], int16_t word) {
    for (int k = 0; k < 3; ++k)
        if (word & kUnitBits[k]) setFormItemChecked(form, items[k], 1);
}

// The first checked item wins; with none checked the word stays unchanged.
void readAngleUnit(QplForm* form, const int16_t items[3], int16_t* word) {
    for (int k = 0; k < 3; ++k)
        if (isFormItemChecked(form, items[k])) {
            *word = static_cast<int16_t>((*word & ~kAngleUnits) | kUnitBits[k]);
            return;
        }
}

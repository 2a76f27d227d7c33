// What the settings pages of the chart families share: opening the page's
// form with its caption, the names of the current unit, lengths in that
// unit, and the all-curves box.
#pragma once
#include <cstdint>

#include "framework/base/stringid.h"
#include "framework/windows/form.h"

struct Chart;
struct ChartAxis;
struct ChartCurve;
struct GraphDocument;
struct QplWindow;

// Opens template `index` of the pages' resource with the callback (or
// none), sets the help panel and the caption from `caption`, the curve's
// display name (its legend text, else the name of data-store column
// `nameColumn`) and its number. 1, or 0 when the form cannot open.
int16_t openSettingsPage(QplForm* form, int index, QplFormCallback callback, int16_t helpId, StringId caption,
                         const Chart* chart, const ChartCurve* curve, int32_t nameColumn, int16_t curveIndex);

// The all-curves box: checked and disabled for the template (index 0),
// unchecked and enabled for a curve.
void showAllCurvesBox(QplForm* form, int16_t item, int16_t curveIndex);

// Writes the name of the window's current unit into each item of the list
// (ended by a negative id).
void showUnitNames(QplForm* form, QplWindow* window, const int16_t* items);

// A length in centimetres shown in the current unit by the printf format,
// and read back into centimetres.
void showLength(QplForm* form, int16_t item, const char* format, QplWindow* window, double cm);
double readLength(QplForm* form, int16_t item, QplWindow* window);

// An item's number, or `fallback` when its text gives no finite number;
// a length read into centimetres likewise.
double readFiniteNumber(QplForm* form, int16_t item, double fallback);
double readFiniteLength(QplForm* form, int16_t item, QplWindow* window, double fallback);

// An item's whole text.
void readItemText(QplForm* form, int16_t item, char* text, int size);

// Enables or disables each item of the list (ended by a negative id).
void enableItems(QplForm* form, const int16_t* items, bool on);

// A value of an axis in an item: on a date axis as a date or time in the
// axis's value format, else as a number by the printf format.
bool isDateAxis(const ChartAxis& axis);
void showAxisValue(QplForm* form, int16_t item, const char* format, const ChartAxis& axis, double value);
// Reads such a value into *value: false, *value untouched, when a date
// axis's item holds no date of the calendar (31 February is none) or a
// number axis's item no finite number.
bool readAxisValue(QplForm* form, int16_t item, const ChartAxis& axis, double* value);

// Tenths of a degree from a number of degrees, truncated, within int16.
int16_t tenthsOfDegree(double degrees);
// Exchanges a record's flag (0 or 1) with a bit of a word.
void exchangeFlagBit(int16_t* flag, uint32_t* word, uint32_t bit);

// The angle unit of a mode word (bit 0x2 degrees, 0x8 radians, 0x10 grads)
// in its three radio items, and back: the first checked item clears the
// unit bits 0x1FE and sets its own, the other bits stay; with none checked
// the word stays as it was.
void showAngleUnit(QplForm* form, const int16_t items[3], int16_t word);
void readAngleUnit(QplForm* form, const int16_t items[3], int16_t* word);

// The text an item showed when the page opened. A value shown rounded is
// read back only when the user changed its text, so that OK alone keeps
// the stored value.
struct ShownText {
    char text[64];
};
void keepShownText(QplForm* form, int16_t item, ShownText* shown);
bool isTextChanged(QplForm* form, int16_t item, const ShownText& shown);

// The texts of a page's value fields as they showed when it opened, kept
// for a list of items. Every page reads its values through the readers
// below: a field whose text the user did not change gives back the stored
// value, so that OK alone keeps every value as it was (1013.25 shown as
// "1013.2", 1 cm shown in inches, a date shown without its time of day).
struct ShownFields {
    static constexpr int kMost = 16;
    int16_t count;
    int16_t items[kMost];
    ShownText texts[kMost];
};
// Keeps the texts of the items of the list (ended by a negative id); items
// past kMost are not kept.
void keepShownFields(QplForm* form, const int16_t* items, ShownFields* shown);
// Whether the item's text differs from the one kept; an item not kept
// counts as changed.
bool isFieldChanged(QplForm* form, const ShownFields& shown, int16_t item);
// The stored value unless the item's text changed; then readFiniteNumber,
// readFiniteLength or getFormItemInt of the item.
double readChangedNumber(QplForm* form, const ShownFields& shown, int16_t item, double stored);
double readChangedLength(QplForm* form, const ShownFields& shown, int16_t item, QplWindow* window, double stored);
int32_t readChangedInt(QplForm* form, const ShownFields& shown, int16_t item, int32_t stored);

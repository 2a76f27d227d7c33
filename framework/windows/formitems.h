// Operations on single items of a form, by form and item id (the item's
// index in the template). Each keeps the item's flag and state words in the
// template in step with its control, so that values set before the form is
// shown, or read after it was hidden, stay right. Results are 1/0 unless
// stated. GUI thread.
#pragma once
#include <cstdint>

#include "framework/base/colourrecord.h"
#include "framework/windows/form.h"
#include "framework/base/rect.h"

int32_t sendFormControl(QplForm* form, int16_t id, int16_t code, intptr_t mp1, intptr_t mp2);
int16_t invalidateFormItem(QplForm* form, int16_t id, const Rect16* area);
int16_t redrawFormItem(QplForm* form, int16_t id);
int16_t updateFormItem(QplForm* form, int16_t id);
// Redraws the item at once (a progress box between its long steps).
void repaintFormItem(QplForm* form, int16_t id);
// Updates every item of the form at once.
void updateAllFormItems(QplForm* form);
int16_t setFormDefaultButton(QplForm* form, int16_t id);
int16_t setFormFocus(QplForm* form, int16_t id);
int16_t focusFormItem(QplForm* form, int16_t id, int16_t first, int16_t last);
int16_t isFormItemChecked(QplForm* form, int16_t id);
int16_t getFormItemScaleFlag(QplForm* form, int16_t id);
int16_t showFormItem(QplForm* form, int16_t id, int16_t visible);
int16_t enableFormItem(QplForm* form, int16_t id, int16_t enabled);
// For each id up to the first negative one.
void enableFormItems(QplForm* form, const int16_t* ids, int16_t enabled);
// Checking a radio item unchecks its radio siblings first.
int16_t setFormItemChecked(QplForm* form, int16_t id, int16_t checked);
// 0, 1, or -1 for undetermined.
int16_t setFormItemTriState(QplForm* form, int16_t id, int16_t value);
int16_t getFormItemTriState(QplForm* form, int16_t id);
void setFormTitle(QplForm* form, const char* text);

// Texts. Static and button texts are fixed-width: the text is written into
// the template's own string, cut or padded with blanks to its length.
int16_t setFormItemText(QplForm* form, int16_t id, const char* text);
int16_t setControlText(QplForm* form, int16_t id, const char* text, const void* format);
int16_t setFormItemLimit(QplForm* form, int16_t id, int32_t limit);
int32_t getFormItemTextLength(QplForm* form, int16_t id);
int32_t getControlTextLength(QplForm* form, int16_t id, intptr_t extra);
// Copies at most size - 1 characters (size < 0: 80); the length copied.
int32_t getFormItemText(QplForm* form, int16_t id, char* buffer, int size);
int16_t getControlTextAlloc(QplForm* form, int16_t id, char** owned, intptr_t extra);
int16_t fetchControlText(QplForm* form, int16_t id, char** owned);

// Numbers: read with the national settings, written with a printf format.
double getFormItemNumber(QplForm* form, int16_t id);
int16_t setFormItemNumber(QplForm* form, int16_t id, const char* format, double value);
// Spin buttons clamp into their range; other items read and write decimal text.
int32_t getFormItemInt(QplForm* form, int16_t id);
int16_t setFormItemInt(QplForm* form, int16_t id, int32_t value);
int16_t setFormSpinRange(QplForm* form, int16_t id, int16_t minimum, int16_t maximum);
// A whole number typed into an entry field that must lie in
// minimum..maximum: 1 with the value in `value`. Otherwise (outside the range,
// or not a whole number) a message names the range, the focus goes back into
// the field with its whole text selected, `value` is untouched and the
// result is 0; a form's callback then answers the field, not the exit item,
// so that the form stays open.
int16_t readFormItemInRange(QplForm* form, int16_t id, int32_t minimum, int32_t maximum, int32_t* value);

// Image items: foreground, and a background or none (transparent).
int16_t setFormImage(QplForm* form, int16_t id, const ColourRecord& foreground, const ColourRecord* background);
// User-drawn items: paint and mouse call-backs and their data.
int16_t setFormItemCallbacks(QplForm* form, int16_t id, QplUserPaint paint, QplUserMouse mouse, void* userData);

// Reading the entry fields of the table command dialogs.
#include "table/window/dialogentries.h"

#include <cmath>

#include "framework/base/alert.h"
#include "framework/base/numbers.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"

// Reads dialog entries as checked numbers. readEntryCount builds on readEntryNumber, and a form
// handler that gets false can return refuseEntry's result to stay open.
bool readEntryNumber(QplForm* form, int16_t item, double* value) {
    char text[81] = "";
    getFormItemText(form, item, text, sizeof text);
    return scanNumber(text, 1, value) && std::isfinite(*value);
}

bool readEntryCount(QplForm* form, int16_t item, int32_t most, int32_t* value) {
    double number = 0.0;
    // 3.0 passes and 2.5 or -1 fails. The limit is applied to the double before the cast, so 1e12
    // with most 20 gives 20 instead of overflowing.
    if (!readEntryNumber(form, item, &number) || number < 0.0 || number != std::floor(number)) return false;
    *value = number > most ? most : static_cast<int32_t>(number);
    return true;
}

int16_t refuseEntry(QplForm* form, int16_t item, StringId messageId) {
    alertMessage(messageId);
    setFormFocus(form, item);
    return -1;
}

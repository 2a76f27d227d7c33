// The exchange options dialog ("RSCPREF" template 10).
#include "shell/exchangeoptions.h"

#include <cstring>

#include "framework/windows/form.h"
#include "framework/windows/formitems.h"

namespace {

namespace exitem {
// Lets the user edit an ImportOptions record in a form: the record is spread over the items, and
// the items are read back only when OK ends the form. While it runs, each item change goes through
// one callback that enables the fields whose check is on. Characters travel as codes from 0 to
// 255, with 0 for an empty field.
constexpr int16_t tab = 4, space = 5, whiteSpace = 6, character = 7, characterText = 8;
constexpr int16_t ownNumbers = 9, numbersFirst = 10, thousands = 11, decimal = 12, numbersLast = 13;
constexpr int16_t ok = 14, namesRow = 17, quoting = 18, quoteChar = 19, quoteLabel = 20;
} // namespace exitem

constexpr int kExchangeTemplate = 10;
constexpr int16_t kExchangeHelp = 11215;
constexpr int16_t kExchangeOptionsFormFlags = 5;
constexpr uint32_t kOwnNumbers = 0x20, kNamesRow = 0x1, kQuoting = 0x200;

void enableByChecks(QplForm* form) {
    enableFormItem(form, exitem::characterText, isFormItemChecked(form, exitem::character));
    const int16_t own = isFormItemChecked(form, exitem::ownNumbers);
    // Relies on the item numbers 10 to 13 being consecutive; the thousands and decimal fields lie
    // inside that range.
    for (int16_t i = exitem::numbersFirst; i <= exitem::numbersLast; ++i) enableFormItem(form, i, own);
    const int16_t quoting = isFormItemChecked(form, exitem::quoting);
    enableFormItem(form, exitem::quoteChar, quoting);
    enableFormItem(form, exitem::quoteLabel, quoting);
}

int16_t exchangeOptionsItemChanged(QplForm* form, int16_t item) {
    enableByChecks(form);
    return item;
}

// Codes outside 1 to 255 show as an empty field: 59 gives ";", while 0, -1 or 300 give nothing.
void setCharText(QplForm* form, int16_t item, int16_t c) {
    const char text[2] = {c > 0 && c < 256 ? static_cast<char>(c) : '\0', '\0'};
    setFormItemText(form, item, text);
}

// The first character of a one-character field; 0 when it is empty.
int16_t readCharText(QplForm* form, int16_t item) {
    char text[4] = {};
    getFormItemText(form, item, text, sizeof text);
    // The step through unsigned char keeps codes above 127 positive: 200 comes back as 200, not as
    // -56 where char is signed.
    return static_cast<int16_t>(static_cast<unsigned char>(text[0]));
}

void showOptions(QplForm* form, const ImportOptions& o) {
    // A separator other than 9, 32 or 0 counts as a character of the user's own.
    int16_t choice = exitem::character;
    if (o.separator == 9) choice = exitem::tab;
    if (o.separator == 32) choice = exitem::space;
    if (o.separator == 0) choice = exitem::whiteSpace;
    setFormItemChecked(form, choice, 1);
    // A separator of -1 is shown as ";", so OK without further changes stores 59 in its place.
    setCharText(form, exitem::characterText, choice != exitem::character ? 0 : (o.separator == -1 ? ';' : o.separator));
    setFormItemChecked(form, exitem::ownNumbers, (o.options & kOwnNumbers) ? 1 : 0);
    setCharText(form, exitem::thousands, o.thousandsChar);
    setCharText(form, exitem::decimal, o.decimalChar);
    setFormItemChecked(form, exitem::namesRow, (o.options & kNamesRow) ? 1 : 0);
    setFormItemChecked(form, exitem::quoting, (o.options & kQuoting) ? 1 : 0);
    setCharText(form, exitem::quoteChar, o.quote1);
    // Has to come last, since it reads the checks set above.
    enableByChecks(form);
}

// Changes only the given bit, so options the form does not show survive: 0x221 with 0x20 switched
// off becomes 0x201.
void setExchangeOptionsBit(uint32_t& flags, uint32_t bit, bool on) { flags = on ? flags | bit : flags & ~bit; }

void storeOptions(QplForm* form, ImportOptions* o) {
    if (isFormItemChecked(form, exitem::tab))
        o->separator = 9;
    else if (isFormItemChecked(form, exitem::space))
        o->separator = 32;
    else if (isFormItemChecked(form, exitem::whiteSpace))
        o->separator = 0;
    else {
        // A typed character with code 9 or 32 is stored like the tab or space choice, and is shown
        // as that choice next time.
        o->separator = readCharText(form, exitem::characterText);
    }
    setExchangeOptionsBit(o->options, kOwnNumbers, isFormItemChecked(form, exitem::ownNumbers));
    // The number characters are stored even while their check is off, so they are still there when
    // it is switched on again.
    o->thousandsChar = readCharText(form, exitem::thousands);
    o->decimalChar = readCharText(form, exitem::decimal);
    setExchangeOptionsBit(o->options, kNamesRow, isFormItemChecked(form, exitem::namesRow));
    setExchangeOptionsBit(o->options, kQuoting, isFormItemChecked(form, exitem::quoting));
    o->quote1 = readCharText(form, exitem::quoteChar);
    // The form has a single quote field, so OK leaves just one quote character in the record.
    o->quote2 = 0;
}

} // namespace

int16_t editExchangeOptions(ImportOptions* options) {
    QplForm form{};
    // When the form cannot be opened the record stays unchanged and the result is still 1.
    if (!openForm(&form, "RSCPREF", kExchangeTemplate, exchangeOptionsItemChanged, kExchangeOptionsFormFlags)) return 1;
    form.helpId = kExchangeHelp;
    showOptions(&form, *options);
    // The items are read before closeForm, while the form still holds them.
    if (runForm(&form, 0) == exitem::ok) storeOptions(&form, options);
    closeForm(&form);
    return 1;
}

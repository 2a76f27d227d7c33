// The short and the long number format forms.
#include "chart/dialogs/numberforms.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "chart/layout/markupbuild.h"
#include "chart/layout/numbertext.h"
#include "chart/model/chartparts.h"
#include "chart/model/labelformat.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "text/textformat.h"

namespace {

// Fills a form from a private copy of a number format, lets the form's handler carry each edit
// into that copy, and writes the copy back to the caller's record on OK. Both forms follow this
// path and share the helpers for integers, single characters and sign radios. The copy hangs on
// the form's user data, which has to be set before the form runs because the handlers cast it
// without a check. After OK the items are read once more by the same item reader the handler uses.
// The long form also redraws a sample number and owns texts that must be freed on each way out.
constexpr const char* kNumberFormsResource = "RSCSPEC";
constexpr int kShortTemplate = 29;
constexpr int kLongTemplate = 14;
constexpr int16_t kNumberFormsHelpPanel = 26400;
constexpr int16_t kNumberFormsFormFlags = 5; // titled, centred
constexpr int32_t kPreviewSize = 1024;

// An integer item as an int16; below `least` gives `least`.
int16_t readInt(QplForm* form, int16_t item, int32_t least) {
    // Clamping to the int16 range comes first so that the cast cannot wrap: 40000 gives 32767, and
    // -3 with a least of 0 gives 0.
    const int32_t v = std::clamp<int32_t>(getFormItemInt(form, item), INT16_MIN, INT16_MAX);
    return static_cast<int16_t>(std::max(v, least));
}

// The first character of a one-character item; an empty item gives 0.
char readChar(QplForm* form, int16_t item) {
    char text[8] = "";
    getFormItemText(form, item, text, sizeof text);
    return text[0];
}

void showChar(QplForm* form, int16_t item, char c) {
    const char text[2] = {c, 0};
    setFormItemText(form, item, text);
}

// The sign radio items of a form: (always, negative only, never).
struct SignItems {
    int16_t always, negative, never;
};

// Gives 1 for always, 2 for never and 0 for negative only; 0 is also the answer when none of the
// three is checked.
uint16_t readSignMode(QplForm* form, SignItems items) {
    if (isFormItemChecked(form, items.always)) return 1;
    if (isFormItemChecked(form, items.never)) return 2;
    return 0;
}

void showSignMode(QplForm* form, SignItems items, uint16_t mode) {
    // Bit 0 is tested before bit 1, so a stored 3 shows as always and is read back as 1.
    const int16_t on = (mode & 0x1) ? items.always : (mode & 0x2) ? items.never : items.negative;
    setFormItemChecked(form, on, 1);
}

// ---- The short form ----

namespace sf = shortformitem;
constexpr SignItems kShortSigns{sf::signAlways, sf::signNegative, sf::signNever};

// Copies one item into the format and ignores items without a case, such as the sign radios. The
// handler calls it for the item just reported, the confirm step for the whole set.
void readShortItem(QplForm* form, ShortNumberFormat& f, int16_t item) {
    switch (item) {
        case sf::decimals: f.decimals = readInt(form, item, 0); break;
        case sf::exponentLimit: f.exponentLimit = readInt(form, item, 0); break;
        case sf::forceExponent: {
            const int16_t on = isFormItemChecked(form, item) ? 1 : 0;
            // Only the change from off to on resets the zeros choice. A later reading with the
            // exponent already on leaves alone a keep-zeros box the user has checked again since.
            if (on && !f.forceExponent) {
                f.stripZeros = 1;
                setFormItemChecked(form, sf::keepZeros, 0);
            }
            f.forceExponent = on;
            enableFormItem(form, sf::exponentMarkup, on);
            break;
        }
        case sf::exponentMarkup: f.exponentMarkup = isFormItemChecked(form, item) ? 1 : 0; break;
        case sf::keepZeros: f.stripZeros = isFormItemChecked(form, item) ? 0 : 1; break;
        case sf::decimalChar:
            // An empty item keeps the previous decimal character, so the format cannot end up
            // without one; an empty grouping item below does store 0.
            if (const char c = readChar(form, item)) f.decimalChar[0] = c;
            break;
        case sf::groupChar: f.groupChar[0] = readChar(form, item); break;
        default: break;
    }
}

int16_t shortFormHandler(QplForm* form, int16_t item) {
    auto& f = *static_cast<ShortNumberFormat*>(form->userData);
    readShortItem(form, f, item);
    // Radio items have no case in the item reader, so the sign mode is read afresh on each event,
    // whichever item caused it.
    f.signMode = readSignMode(form, kShortSigns);
    return item;
}

// ---- The long form ----

namespace lf = longformitem;
constexpr SignItems kLongSigns{lf::signAlways, lf::signNegative, lf::signNever};
constexpr int16_t kPreviewItems[] = {lf::forceExponent, lf::keepZeros,   lf::exponentLimit, lf::decimals,
                                     lf::exponentShift, lf::decimalChar, lf::groupChar,     lf::prefix,
                                     lf::suffix,        lf::signAlways,  lf::signNever,     lf::signNegative};

// State of one run of the long form, reached by the handler through the form's user data. The copy
// owns its prefix and suffix, so it has to be released with freeTextStyle.
struct LongForm {
    NumberLabelFormat copy;
    TextFormat previewFormat;
    TextFormat affixFormat; // the prefix and suffix are shown and read in it
    bool textsFailed;       // a text could not be read back for lack of memory
};

// The sample value written in the working style into item 23; nothing when
// memory runs out.
void showPreview(QplForm* form, LongForm& d) {
    std::vector<char> text;
    try {
        // The buffer holds at least 1024 characters and grows when the style asks for more: a
        // needed size of 3000 gives 3000, one of 200 still gives 1024.
        text.assign(static_cast<size_t>(std::max(kPreviewSize, getLabelTextSize(d.copy))), '\0');
    } catch (const std::bad_alloc&) {
        return;
    }
    formatLabelNumber(text.data(), static_cast<int32_t>(text.size()), kPreviewSample, d.copy, nullptr);
    setControlText(form, lf::preview, text.data(), &d.previewFormat);
    redrawFormItem(form, lf::preview);
}

void readLongItem(QplForm* form, LongForm& d, int16_t item) {
    NumberLabelFormat& f = d.copy;
    switch (item) {
        case lf::decimals: f.decimals = readInt(form, item, 0); break;
        case lf::exponentLimit: f.digits = readInt(form, item, 0); break;
        case lf::forceExponent: {
            const int16_t on = isFormItemChecked(form, item) ? 1 : 0;
            if (on && !f.exponentForm) {
                // Here value is the flag for dropping trailing zeros, the opposite of the
                // keep-zeros box: 1 goes with an unchecked box. As in the short form, only
                // switching the exponent on resets it.
                f.value = 1;
                setFormItemChecked(form, lf::keepZeros, 0);
            }
            f.exponentForm = on;
            enableFormItem(form, lf::exponentShift, on);
            enableFormItem(form, lf::exponentShiftLabel, on);
            break;
        }
        // The lowest int16 as the limit lets negative shifts through, so -3 stays -3, while the
        // decimals and the exponent limit stop at 0.
        case lf::exponentShift: f.exponent = readInt(form, item, INT16_MIN); break;
        case lf::keepZeros: f.value = isFormItemChecked(form, item) ? 0 : 1; break;
        case lf::decimalChar:
            if (const char c = readChar(form, item)) f.decimalSeparator = c;
            break;
        case lf::groupChar: f.thousandsSeparator = readChar(form, item); break;
        case lf::prefix:
        case lf::suffix: {
            // The call gets the address of a local copy, so the shared affix format stays as it
            // was for the next reading.
            TextFormat start = d.affixFormat;
            char** text = item == lf::prefix ? &f.prefix : &f.suffix;
            // A failure is remembered for the rest of the run. Editing can go on, but OK then
            // stores nothing and the caller gets 0.
            if (!getControlTextAlloc(form, item, text, reinterpret_cast<intptr_t>(&start))) d.textsFailed = true;
            break;
        }
        default: break;
    }
}

int16_t longFormHandler(QplForm* form, int16_t item) {
    auto& d = *static_cast<LongForm*>(form->userData);
    readLongItem(form, d, item);
    // The sign mode is stored in kept, with the same 0, 1 and 2 as in the short form. It is set
    // before the preview is drawn so that the sample shows the new sign choice.
    d.copy.kept = static_cast<int16_t>(readSignMode(form, kLongSigns));
    if (std::find(std::begin(kPreviewItems), std::end(kPreviewItems), item) != std::end(kPreviewItems))
        showPreview(form, d);
    return item;
}

// The form's texts in the format of the style's characters.
void showAffix(QplForm* form, int16_t item, const char* text, const TextFormat& format) {
    setControlText(form, item, text ? text : "", &format);
}

} // namespace

int16_t editShortNumberFormat(ShortNumberFormat* format) {
    if (!format) return 0;
    ShortNumberFormat copy = *format;
    QplForm form{};
    if (!openForm(&form, kNumberFormsResource, kShortTemplate, shortFormHandler, kNumberFormsFormFlags)) return 0;
    form.helpId = kNumberFormsHelpPanel;
    form.userData = &copy;
    setFormItemInt(&form, sf::decimals, copy.decimals);
    setFormItemInt(&form, sf::exponentLimit, copy.exponentLimit);
    setFormItemChecked(&form, sf::forceExponent, copy.forceExponent ? 1 : 0);
    setFormItemChecked(&form, sf::exponentMarkup, copy.exponentMarkup ? 1 : 0);
    enableFormItem(&form, sf::exponentMarkup, copy.forceExponent ? 1 : 0);
    setFormItemChecked(&form, sf::keepZeros, copy.stripZeros ? 0 : 1);
    for (int16_t item : {sf::decimalChar, sf::groupChar}) setFormItemLimit(&form, item, 1);
    showChar(&form, sf::decimalChar, copy.decimalChar[0]);
    showChar(&form, sf::groupChar, copy.groupChar[0]);
    showSignMode(&form, kShortSigns, copy.signMode);
    const int16_t result = runForm(&form, form.defaultItem > 0 ? form.defaultItem : sf::ok);
    if (result == sf::ok) {
        // Reading all items again makes the result independent of which edits the handler was told
        // about. The exponent box comes before the zeros box because reading it may uncheck that
        // one.
        for (int16_t item : {sf::decimals, sf::exponentLimit, sf::forceExponent, sf::exponentMarkup, sf::keepZeros,
                             sf::decimalChar, sf::groupChar})
            readShortItem(&form, copy, item);
        copy.signMode = readSignMode(&form, kShortSigns);
        // Both characters are kept as one-character strings, so the second place is closed with 0;
        // an empty grouping item leaves an empty string.
        copy.decimalChar[1] = copy.groupChar[1] = 0;
        *format = copy;
    }
    closeForm(&form);
    return result == sf::ok ? 1 : 0;
}

int16_t editChartTextStyle(NumberLabelFormat* style) {
    if (!style) return 0;
    LongForm d{};
    charStyleToFormat(&d.previewFormat, &style->style.charStyle);
    d.previewFormat.alignment = kAlignCentre;
    // The copy is made before the form opens. If it fails, the function leaves with the style
    // untouched and no form to close.
    if (!initTextStyleCopy(&d.copy, style)) return 0;
    QplForm form{};
    if (!openForm(&form, kNumberFormsResource, kLongTemplate, longFormHandler, kNumberFormsFormFlags)) {
        // From here on the copy exists, so this early return has to release it as the normal end
        // does.
        freeTextStyle(&d.copy);
        return 0;
    }
    form.helpId = kNumberFormsHelpPanel;
    form.userData = &d;
    const NumberLabelFormat& f = d.copy;
    setFormItemInt(&form, lf::decimals, f.decimals);
    setFormItemInt(&form, lf::exponentLimit, f.digits);
    setFormItemChecked(&form, lf::forceExponent, f.exponentForm ? 1 : 0);
    setFormItemInt(&form, lf::exponentShift, f.exponent);
    enableFormItem(&form, lf::exponentShift, f.exponentForm ? 1 : 0);
    enableFormItem(&form, lf::exponentShiftLabel, f.exponentForm ? 1 : 0);
    setFormItemChecked(&form, lf::keepZeros, f.value ? 0 : 1);
    for (int16_t item : {lf::decimalChar, lf::groupChar}) setFormItemLimit(&form, item, 1);
    showChar(&form, lf::decimalChar, f.decimalSeparator);
    showChar(&form, lf::groupChar, f.thousandsSeparator);
    charStyleToFormat(&d.affixFormat, &style->style.charStyle);
    showAffix(&form, lf::prefix, f.prefix, d.affixFormat);
    showAffix(&form, lf::suffix, f.suffix, d.affixFormat);
    showSignMode(&form, kLongSigns, static_cast<uint16_t>(f.kept));
    // The first sample is drawn by hand, since the handler redraws it only after an item has been
    // reported.
    showPreview(&form, d);
    const int16_t result = runForm(&form, lf::decimals);
    int16_t stored = 0;
    if (result == lf::ok) {
        for (int16_t item : {lf::decimals, lf::exponentLimit, lf::forceExponent, lf::exponentShift, lf::keepZeros,
                             lf::decimalChar, lf::groupChar, lf::prefix, lf::suffix})
            readLongItem(&form, d, item);
        d.copy.kept = static_cast<int16_t>(readSignMode(&form, kLongSigns));
        // The style is written only when all texts were read, and the result is 1 only if copying
        // back succeeded as well.
        if (!d.textsFailed && copyTextStyle(style, &d.copy)) stored = 1;
    }
    closeForm(&form);
    freeTextStyle(&d.copy);
    return stored;
}

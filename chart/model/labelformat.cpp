// Copy and release of number label formats.
#include "chart/model/labelformat.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "chart/model/copycount.h"
#include "framework/base/memory.h"
#include "framework/base/ownedstring.h"

namespace {

// Duplicates both texts of `source` into `prefix` and `suffix`; on failure
// neither is left allocated.
int duplicateTexts(const NumberLabelFormat* source, char** prefix, char** suffix) {
    *prefix = nullptr;
    *suffix = nullptr;
    if (setString(prefix, source->prefix) && setString(suffix, source->suffix)) return 1;
    setString(prefix, nullptr);
    return 0;
}

} // namespace

int initTextStyleCopy(NumberLabelFormat* destination, const NumberLabelFormat* source) {
    if (destination == source) return 1;
    char* prefix;
    char* suffix;
    int ok = duplicateTexts(source, &prefix, &suffix);
    copyRecord(destination, source);
    destination->prefix = prefix;
    destination->suffix = suffix;
    return ok;
}

int copyTextStyle(NumberLabelFormat* target, const NumberLabelFormat* source) {
    if (target == source) return 1;
    char* prefix;
    char* suffix;
    if (!duplicateTexts(source, &prefix, &suffix)) return 0;
    freeTextStyle(target);
    copyRecord(target, source);
    target->prefix = prefix;
    target->suffix = suffix;
    return 1;
}

void freeTextStyle(NumberLabelFormat* format) {
    freeMem(format->prefix);
    freeMem(format->suffix);
    format->prefix = nullptr;
    format->suffix = nullptr;
}

int copyNumberFormat(NumberLabelFormat* destination, const NumberLabelFormat* source) {
    if (destination == source) return 1;
    destination->decimals = source->decimals;
    destination->digits = source->digits;
    destination->exponentForm = source->exponentForm;
    destination->exponent = source->exponent;
    destination->decimalSeparator = source->decimalSeparator;
    destination->spare1 = source->spare1;
    destination->value = source->value;
    destination->thousandsSeparator = source->thousandsSeparator;
    destination->spare2 = source->spare2;
    return 1;
}

int16_t countDecimals(double x) {
    if (!std::isfinite(x) || x == std::trunc(x)) return 0;
    char text[64];
    std::snprintf(text, sizeof text, "%.12f", std::fabs(std::fmod(x, 1.0)));
    if (text[0] != '0') return 0; // the fraction printed as 1.000000000000
    size_t n = std::strlen(text);
    while (n > 2 && text[n - 1] == '0') --n;
    return static_cast<int16_t>(n - 2);
}

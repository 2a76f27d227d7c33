// National settings from prf::, cached until they are re-read.
#include "framework/base/national.h"

#include <cstring>
#include <mutex>

#include "platform/prf/national.h"

namespace {

struct NationalValues {
    char separators[5]; // settings 3 to 7
    int16_t digits;
    bool operator==(const NationalValues&) const = default;
};

constexpr char kDefaultSeparators[5] = {',', '.', ':', '.', ','};
constexpr int16_t kDefaultDigits = 2;

// Global: the national settings are the process's own (its locale), read once and
// refreshed on a change; any thread may ask, hence the lock.
std::mutex valuesLock;
bool valuesRead = false;
NationalValues values;
// Global: the seam's one table, set at start-up by setNationalOps.
const NationalOps* nationalOps = nullptr;

NationalValues readValues() {
    prf::NationalSettings s = prf::queryNationalSettings();
    const char fromLocale[5] = {s.thousandsSeparator, s.decimalSeparator, s.dateSeparator, s.timeSeparator,
                                s.listSeparator};
    NationalValues v{};
    for (int k = 0; k < 5; ++k) v.separators[k] = fromLocale[k] ? fromLocale[k] : kDefaultSeparators[k];
    v.digits = s.digits >= 0 ? static_cast<int16_t>(s.digits) : kDefaultDigits;
    return v;
}

NationalValues currentValues() {
    std::lock_guard lock(valuesLock);
    if (!valuesRead) {
        values = readValues();
        valuesRead = true;
    }
    return values;
}

} // namespace

int16_t getNationalSetting(int16_t number, char* out) {
    switch (number) {
        case national::datePattern: std::strcpy(out, "DD.MM.YYYY"); return 1;
        case national::timePattern: std::strcpy(out, "hh:mm:ss:cc"); return 1;
        default: return queryNationalSeparator(number, out);
    }
}

int16_t queryNationalSeparator(int16_t number, char* out) {
    if (number < national::thousandsSeparator || number > national::listSeparator) return 0;
    out[0] = currentValues().separators[number - national::thousandsSeparator];
    out[1] = '\0';
    return 1;
}

int16_t getNationalDigits() { return currentValues().digits; }

void refreshNationalSettings() {
    NationalValues fresh = readValues();
    const NationalOps* ops;
    bool changed;
    {
        std::lock_guard lock(valuesLock);
        changed = valuesRead && !(fresh == values);
        values = fresh;
        valuesRead = true;
        ops = nationalOps;
    }
    if (changed && ops && ops->announceChange) ops->announceChange(kNationalChangeMessage);
}

void setNationalOps(const NationalOps* ops) {
    std::lock_guard lock(valuesLock);
    nationalOps = ops;
}

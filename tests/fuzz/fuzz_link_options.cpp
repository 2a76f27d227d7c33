// Import option strings and LINK() formulas on any bytes. The first byte
// chooses the file type; the rest is the text. Options read from a string
// stay within their fields; a formula whose upgrade fails stays as it was;
// default option texts cut to any buffer stay inside it and are the start of
// the whole text.
#include <cstdint>
#include <cstring>
#include <string>

#include "table/importoptions.h"
#include "table/linkoptions.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool isByte(int32_t v) { return v >= 0 && v <= 255; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (fuzz::silenceAlerts(), true);
    (void)ready;
    if (size == 0) return 0;
    const int32_t fileType = data[0] % 40;
    const std::string text(reinterpret_cast<const char*>(data + 1),
                           strnlen(reinterpret_cast<const char*>(data + 1), size - 1));

    for (const char* path : {"data.txt", "data.csv", "data.dif", "data.prn", "book.xls"}) {
        ImportOptions options;
        parseImportOptions(path, text.c_str(), &options);
        fuzz::check(isByte(options.separator) && isByte(options.quote1) && isByte(options.quote2) &&
                        isByte(options.thousandsChar) && isByte(options.decimalChar),
                    "an option read from a string is no character");
        fuzz::check(options.lineStep > 0 && options.skipLines >= 0, "an option string set a step or skip below 1");
    }

    std::string completed = text;
    fuzz::check(completeLinkOptions(fileType, completed) == 1, "completing a LINK() option text failed");
    fuzz::check(!text.empty() || completed.empty(), "an empty option text was completed");

    std::string formula = text;
    int16_t changed = -1;
    if (!upgradeLinkFormula(formula, &changed)) fuzz::check(formula == text, "a failed upgrade changed the formula");
    fuzz::check(changed == 0 || changed == 1, "the upgrade tells no change state");

    const std::string whole = defaultLinkOptions(fileType);
    char cut[64];
    const size_t room = 1 + (size > 1 ? data[1] % sizeof cut : 0);
    std::memset(cut, 'x', sizeof cut);
    buildDefaultLinkOptions(fileType, cut, room);
    const size_t length = strnlen(cut, room);
    fuzz::check(length < room, "default options overran their buffer");
    fuzz::check(whole.compare(0, length, cut, length) == 0, "cut default options are not the start of the whole");
    return 0;
}

// Chart titles from table titles and from the preferences.
#include "chart/model/charttitles.h"

#include <cstring>
#include <string>
#include <string_view>

#include "chart/model/chart.h"
#include "chart/model/chartpreferences.h"
#include "framework/base/ownedstring.h"
#include "table/tabledocument.h"

namespace {

// Fills owned text slots with text in which each "/" is doubled, so "km/h" is stored as "km//h".
// Both entry points go through this helper, and a 0 from it ends the title loop with the earlier
// titles already replaced.
int16_t storeEscaped(char** slot, std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size() * 2);
    for (char c : text) {
        escaped += c;
        if (c == '/') escaped += '/';
    }
    return setString(slot, escaped.c_str());
}

} // namespace

int16_t setEscapedText(char** slot, const char* text) { return storeEscaped(slot, text ? text : ""); }

int16_t takeTableTitlesEscaped(Chart* chart, const TableDocument* table) {
    if (!(chart->stateFlags & chartstate::takeTableTitles)) return 1;
    for (int i = 0; i < 3; ++i) {
        // strnlen keeps the view inside the array when a title fills it without a terminator; with
        // no table the preferences' text applies.
        const std::string_view own =
            table ? std::string_view(table->titles[i], strnlen(table->titles[i], sizeof table->titles[i])) : "";
        if (!storeEscaped(&chart->titles[i].text, own.empty() ? chartPreferences.titleTexts[i] : own)) return 0;
    }
    return 1;
}

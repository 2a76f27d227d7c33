// The user symbols of a chart: element lists used as point symbols.
#include "chart/model/chart.h"
#include "chart/model/chartalert.h"

int16_t countUserSymbols(const Chart* chart) { return static_cast<int16_t>(chart->userSymbols.count); }

UserSymbol* getUserSymbol(const Chart* chart, int16_t i) {
    if (i < 0 || i >= chart->userSymbols.count) return nullptr;
    return static_cast<UserSymbol*>(getArrayPtr(&chart->userSymbols, i));
}

int addUserSymbol(Chart* chart, UserSymbol* symbol) {
    // An element size of 0 marks an array not yet set up, so the first symbol added prepares it
    // for pointers.
    if (chart->userSymbols.elementSize == 0) initArray(&chart->userSymbols, sizeof(UserSymbol*));
    // The cap keeps each index within the int16_t that getUserSymbol takes.
    if (chart->userSymbols.count < INT16_MAX && appendArrayItem(&chart->userSymbols, &symbol)) return 1;
    alertChartOutOfMemory();
    return 0;
}

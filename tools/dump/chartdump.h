// Text dump of a chart: every field that a chart record stores, one per line
// as "name = value", in record order. Texts are quoted with bytes outside
// printable ASCII as \xNN, so that two dumps compare line by line.
#pragma once
#include <string>

#include "chart/model/chart.h"

// Appends the dump of `chart` to `out`.
void dumpChart(const Chart* chart, std::string& out);
// A text in double quotes, '"' and '\\' escaped, bytes outside printable
// ASCII as \xNN; "null" for a null text.
std::string chartDumpQuote(const char* text);

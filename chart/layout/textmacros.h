// The text macros of chart texts: "#DATE" and "#TIME" give the local date
// and time, "#CELLTEXT(row,column)#" the text of a cell of the table file
// the chart's data came from.
#pragma once
#include <cstdint>

struct Chart;
struct DateParts;

// Expands the macros of the owned text in place, with the local date and
// time taken once. 1 when done (also for a null text), 0 when memory ran
// out (after the out-of-memory box; the text keeps the replacements made
// so far). A table file opened for "#CELLTEXT" is closed again.
int16_t expandTextMacros(Chart* chart, char** text);

// The same at a given moment. The date is written "yyyy-mm-dd" when the
// two names differ, else "dd.mm.yyyy" (the program passes the texts of the
// default table name and of the first name of an unsaved table, which tell
// its language).
int16_t expandTextMacrosAt(Chart* chart, char** text, const DateParts& now, const char* defaultTableName,
                           const char* placeholderName);

// At most this many "#CELLTEXT" macros are replaced in one text: a cell
// whose text names itself would otherwise be expanded for ever.
inline constexpr int32_t kMaxCellTextReplacements = 100;

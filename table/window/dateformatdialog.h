// The date format dialog: the program's list of date and time display
// formats (QDFORMAT.TXT), optionally headed by the word for no format.
#pragma once
#include <cstdint>

// Longest format the dialog returns, without the NUL.
constexpr int32_t kMaxChosenDateFormat = 36;

// Runs the dialog on format (in/out, at least 37 bytes); withNone offers the
// program's word for no format as the first choice. OK refuses a blank
// format with the warning tone and stays; a format that is neither that
// word nor in the list is offered for adding. When confirmed, format holds
// the field and a list changed in the dialog is written back. 1 when
// confirmed, 0 otherwise (format unchanged).
int16_t chooseDateFormat(char* format, int16_t withNone);

// The role options dialog of tables as the preferences' column roles
// buttons open it, on the role pattern and option word of new tables or of
// new charts.
#pragma once
#include <cstdint>

// pattern holds at most `limit` bytes with its end; a longer pattern from
// the dialog is cut to fit. 1 when confirmed.
int16_t editPreferenceColumnRoles(char* pattern, uint16_t* flags, int32_t limit);

// The options with which tables are exchanged over the clipboard: column
// separator, own number characters, the names row and quoting.
#pragma once
#include <cstdint>

#include "table/importoptions.h"

// Runs the dialog on `options`; OK stores the values shown, any other way
// out keeps the record as it was. 1.
int16_t editExchangeOptions(ImportOptions* options);

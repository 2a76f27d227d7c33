#include "table/window/tablemenus.h"

void chooseColumnDateFormat(QplWindow* /*window*/, int32_t /*column*/) {}

void editColumnFormula(QplWindow* /*window*/, int32_t /*column*/) {}

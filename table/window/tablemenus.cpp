#include "table/window/tablemenus.h"

void editColumnFormula(QplWindow* /*window*/, int32_t /*column*/) {}

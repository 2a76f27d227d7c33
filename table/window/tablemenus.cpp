#include "table/window/tablemenus.h"

void runTableContextMenu(QplWindow* /*window*/, TableContextMenu /*menu*/, const QplMouseEvent* /*event*/) {}

void editColumnFormula(QplWindow* /*window*/, int32_t /*column*/) {}

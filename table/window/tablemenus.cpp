#include "table/window/tablemenus.h"

void runTableContextMenu(QplWindow* /*window*/, TableContextMenu /*menu*/, const QplMouseEvent* /*event*/) {}

void chooseColumnDateFormat(QplWindow* /*window*/, int32_t /*column*/) {}

#include "table/window/tablemenus.h"

int32_t tableWindowCommand(QplWindow* /*window*/, int16_t /*command*/, intptr_t /*parameter*/) { return 0; }

int32_t getTableCommandState(QplWindow* /*window*/, int16_t /*command*/) { return 0; }

void runTableContextMenu(QplWindow* /*window*/, TableContextMenu /*menu*/, const QplMouseEvent* /*event*/) {}

void chooseColumnDateFormat(QplWindow* /*window*/, int32_t /*column*/) {}

void editColumnFormula(QplWindow* /*window*/, int32_t /*column*/) {}

// The view's slots of the table model's window operations.
#include "table/window/tableviewops.h"

#include "table/tablewindowops.h"

void fillTableViewOps(TableWindowOps*) {}

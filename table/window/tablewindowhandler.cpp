#include "table/window/tablewindowhandler.h"

// Answers every message with the framework's default for now.
int32_t tableWindowHandler(QplWindow* /*window*/, int32_t /*msg*/, intptr_t /*mp1*/, intptr_t /*mp2*/) { return 0; }

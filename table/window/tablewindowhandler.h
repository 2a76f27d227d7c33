// The handler of a table window: the framework's messages turned into table
// operations (painting, commands, mouse, keys, in-cell editing, drops, undo).
#pragma once
#include <cstdint>

struct QplWindow;

int32_t tableWindowHandler(QplWindow* window, int32_t msg, intptr_t mp1, intptr_t mp2);

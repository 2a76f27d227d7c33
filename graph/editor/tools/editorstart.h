// The start of the graph editor: the element kinds built so far and the
// table through which they reach the editor.
#pragma once
#include <cstdint>

// Installs the element kinds and the editor's table; 1.
int16_t initGraphEditor();

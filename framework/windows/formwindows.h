// The form library's start and end inside the window library's.
#pragma once
#include <cstdint>

// Connects forms to the window library and registers the form and small
// control classes; 1, or 0 when a class cannot be registered.
int16_t initFormLibrary();
// Frees the modal stack and disconnects forms from the window library.
void termFormLibrary();

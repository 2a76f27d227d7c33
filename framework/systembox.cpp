// The plain system message box. Until the window system shows boxes, the text
// goes to standard error, as the headless presenter logs its boxes.
#include "framework/systembox.h"

#include <cstdio>

void showSystemMessage(const char* text) { std::fprintf(stderr, "qavo: %s\n", text ? text : ""); }

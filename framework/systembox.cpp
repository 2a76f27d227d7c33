// The plain system message box: the window system's own box, which needs no
// resources (on the headless presenter its text goes to standard error).
#include "framework/systembox.h"

#include "platform/win/msgbox.h"

void showSystemMessage(const char* text) {
    win::messageBox(0, text ? text : "", "Error", win::mb::ok | win::mb::iconError);
}

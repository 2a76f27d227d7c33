// The plain system message box: the window system's own box, which needs no
// resources (on the headless presenter its text goes to standard error).
#include "framework/windows/systembox.h"

#include <cstdio>

#include "platform/win/msgbox.h"

void showSystemBox(const char* text) {
    win::messageBox(0, text ? text : "", "Error", win::mb::ok | win::mb::iconError);
}

void showTitledBox(const char* title, const char* text) {
    win::messageBox(0, text ? text : "", title ? title : "", win::mb::ok);
}

void reportInitError(const char* message) {
    char text[201];
    std::snprintf(text, sizeof text, "System initialization error:\r%s\r\rPlease contact Morvik customer support.",
                  message ? message : "");
    win::messageBox(0, text, "", win::mb::cancel | win::mb::iconError);
}

void showCriticalError(const char* text) { win::messageBox(0, text ? text : "", "Critical Error:", win::mb::ok); }

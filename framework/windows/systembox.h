// The plain system message box, for reports made when the resource library's
// texts may be unavailable (start-up, the library reader itself, malformed
// message texts). Without a display the text goes to standard error.
#pragma once

// Shows text in a box with an error icon and an OK button, without owner.
void showSystemBox(const char* text);
// Shows text in a box titled `title` with an OK button, without owner.
void showTitledBox(const char* title, const char* text);
// A start-up failure: "System initialization error:", the message and the
// support line, with an error icon and a Cancel button, without owner.
void reportInitError(const char* message);
// The box of a malformed message text: titled "Critical Error:", with an OK
// button, without owner.
void showCriticalError(const char* text);

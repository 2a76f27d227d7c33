// The plain system message box, for reports made when the resource library's
// texts may be unavailable (start-up, the library reader itself).
#pragma once

// Shows text in a box with an error icon and an OK button, without owner.
void showSystemMessage(const char* text);

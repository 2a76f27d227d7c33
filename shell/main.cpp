// Entry point of the main program.
#include "framework/windows/window.h"
#include "shell/startup.h"

int main() {
    if (!startProgram()) return 1;
    // The loop runs while document windows are open; it ends when the last one closes.
    if (countWindows(qpltype::document, -1, 1) > 0) runMessageLoop();
    endProgram();
    return 0;
}

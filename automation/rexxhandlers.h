// The 23 REXX functions of the main program ("QR_..."): tables opened,
// filled, read, selected and saved, graphs opened, printed, recalculated and
// saved, by a macro that runs inside the program.
#pragma once
#include <cstdint>

#include "automation/rexxfunctions.h"

struct QplWindow;

// What the functions need of the program above them. Every slot may be
// empty: its function then fails with error 40.
struct RexxHostOps {
    // Prints the graph frame's document on the default printer; 1 on success.
    int16_t (*printGraph)(QplWindow* frame);
};
void setRexxHostOps(const RexxHostOps* ops);

// The owner tag of the windows a running macro opens.
inline constexpr int32_t kMacroOwner = -1;

// The table of the 23 functions, their windows looked up among the pipe
// server's window handles.
const RexxFunctionTable& qavoRexxFunctions();
// The main window's message 24: registers the table while a macro runs.
void registerRexxFunctions();

// The window the running macro was started for (null: none). QR_CLOSEWINDOW
// refuses it: its caller still works on it when the macro returns.
void setMacroStartWindow(QplWindow* window);

// QR_ENDPROG asks for the program's end once the running macro returns:
// taken (and cleared) by the macro host.
bool takeProgramEndRequest();

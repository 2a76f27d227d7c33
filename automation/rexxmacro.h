// The REXX macro host: a macro file run in the main thread by Regina, with
// the program's functions registered while it runs and its terminal output
// and input through the system exit "QAVO_EXIT".
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "automation/rexxapi.h"

struct QplWindow;

// Where the macro's boxes go. Empty slot, or no table: a plain box of the
// window system with the title (on the headless presenter its text goes to
// standard error).
struct RexxTerminalOps {
    void (*showText)(const char* title, const char* text);
};
void setRexxTerminalOps(const RexxTerminalOps* ops);
// Shows a text of the macro in a box with the title.
void showRexxText(const char* title, const char* text);

// Runs the macro file for `window` (null: none; its handle is the macro's
// one argument). 1 when the interpreter ran the macro, else 0 (a missing
// file after box 0x07B40007, a macro already running, a macro the
// interpreter rejected). Windows the macro opened carry owner tag -1 while
// it runs and 0 afterwards; QR_ENDPROG closes the program after it.
int16_t runRexxMacro(QplWindow* window, const char* path);
// Whether a macro is running.
bool isRexxMacroRunning();

// The system exit: SAY in a box titled "REXX SAY:", trace and error output
// in boxes titled "REXX ERROR:", PULL through the input form ("RSCQPL" 4);
// a call of a function that is neither built in, nor the macro's own, nor
// registered is "routine not found" (error 43) instead of a shell command;
// 0 handled, 1 not handled (every other exit and subfunction).
// How many error texts the exit has shown since the program started.
size_t countRexxErrorTexts();
// In the error texts shown from now on, `fileName` reads as `shownName`
// (both empty: no change).
void setRexxErrorName(const std::string& fileName, const std::string& shownName);
LONG APIENTRY handleRexxExit(LONG exitFunction, LONG subfunction, PEXIT parameters);

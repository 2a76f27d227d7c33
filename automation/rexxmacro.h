// The REXX macro host: a macro file run by Regina, with the program's
// functions registered while it runs and its terminal output and input
// through the system exit "QAVO_EXIT". The interpreter runs in a thread of
// its own while the GUI thread keeps the windows painted; every call of the
// macro into the program runs in the GUI thread (rexxcarry.h).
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
// it runs and 0 afterwards; QR_ENDPROG closes the program after it. GUI
// thread: it returns when the macro has ended, having served meanwhile the
// paints, timers and the calls of other threads, but no input. A close of
// the main window meanwhile (the window manager's) halts the macro as
// haltRexxMacro does and closes the program after it.
int16_t runRexxMacro(QplWindow* window, const char* path);
// Whether a macro is running.
bool isRexxMacroRunning();
// Halts the running macro at its next clause (REXX's halt condition, error
// 4 unless the macro traps it), from any thread; after the macro the
// program says that it was stopped. False when no macro runs or the
// interpreter cannot be reached yet. On an X display a running macro offers
// this in a box of its own after half a second (Cancel, Escape, Ctrl+Break),
// and the destruction of the program's window halts it as well.
bool haltRexxMacro();
// The program ends while a macro runs (its window went, the session
// ends): halts the macro as haltRexxMacro does, and nothing the macro says
// or returns is shown any more (standard error instead). Any thread.
bool abandonRexxMacro();
bool isRexxMacroAbandoned();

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

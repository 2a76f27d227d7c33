// The command line: the files named on it opened by their type, and the two
// switches other programs start the program with ("-b" from the desktop
// classes, "/P" for printing graph files in batch). It also serves the files
// handed to the running program.
#pragma once
#include <cstdint>

struct QplWindow;

// What the command line needs of the modules above the shell's start.
// Every slot may be empty; the comment says what happens then.
struct CommandLineOps {
    // Opens a table file, or imports another format, into a new shown table
    // window; 1 when a window opened. Empty: the user is told that the file
    // cannot be opened by this program yet.
    int16_t (*openTableWindow)(const char* path);
    // Opens a graphics library file. Empty: as openTableWindow.
    int16_t (*openGraphicsLibrary)(const char* path);
    // Runs a macro file to its end, for `window` (null: for no window).
    // Empty: as openTableWindow.
    int16_t (*runRexxMacro)(QplWindow* window, const char* path);
    // Prints the document of a loaded, hidden graph window; 1 on success.
    // Empty: batch printing says on standard error that it is not
    // available, and the program ends with status 1.
    int16_t (*printGraphFiles)(QplWindow* frame);
    // Enters a file in the recent-file list. Empty: nothing.
    void (*addRecentFile)(const char* path);
    // Whether a new empty graph window is opened beside the files that are
    // loaded (the recalculate-after-loading option). Empty: never.
    int16_t (*recalculateAfterLoading)();
    // The main window's commands use the same table for what they open.
    // Imports a drawing of another format into the (busy) graph window's
    // document: 1 read; 0 its graphics reader failed on it (reported: the
    // file goes nowhere else); -1 no graphics reader takes it (the tables
    // may). Empty: the file is offered to the tables.
    int16_t (*importFileIntoGraph)(QplWindow* frame, const char* path, int32_t fileType);
    // The copy tool of the File menu. Empty: the command does nothing.
    void (*copyGraphFilesTool)();
    // The REXX functions of the main program, registered when a macro
    // starts. Empty: nothing.
    void (*registerRexxFunctions)();
    // A request of a pipe session; its result. Empty: -1 (not served).
    int32_t (*runPipeCommand)(intptr_t mp1, intptr_t mp2);
};
void setCommandLineOps(const CommandLineOps* ops);
// The table installed (a table of empty slots when none is).
const CommandLineOps& getCommandLineOps();

// Opens the files of the argument vector (argument 0, the program name, is
// never looked at) or prints them in batch. Relative paths are taken from
// the directory that was current when the program started. A file that does
// not exist is skipped with one line on standard error. 0 when the program
// is to end after the call (batch printing done, or an unknown "/" switch),
// otherwise 1.
int16_t processCommandLine(int argc, const char* const* argv);
// Whether the argument vector asks for batch printing ("/P" or "/p" and at
// least one more argument), which processCommandLine will do.
bool asksForBatchPrint(int argc, const char* const* argv);

// 1 when the last command line started the program for the desktop classes
// ("-b") or for batch printing.
int16_t isBatchMode();
// The exit status the command line asks for: 1 after a batch print that
// failed or was not available, else 0.
int commandLineExitStatus();

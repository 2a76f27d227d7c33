// The program's entry: the command line, the start, the default document,
// the message loop and the end, as `main` runs them.
#pragma once

// Points at which a caller other than `main` (a test) looks in. Either may
// be empty.
struct ProgramHooks {
    // After the start, before the command line is processed.
    void (*afterStart)();
    // After the default document, just before the message loop runs.
    void (*beforeLoop)();
};

// Runs the program on the argument vector and returns the process's exit
// status: 0, or 1 when the start failed or a batch print failed or was not
// available. "--help" and "-h" print the usage before anything starts.
int runProgram(int argc, char** argv, const ProgramHooks* hooks = nullptr);

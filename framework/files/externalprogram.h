// Starting external programs. This system waits for none: the operations
// answer as after a finished program, and the graphics export goes on as after
// a finished conversion. Only a detached start really starts a program.
#pragma once
#include <cstdint>

namespace externalmode {
// The program runs in its own session and process group, outlives this
// process and is never waited for (the desktop launcher starts the main
// program so).
constexpr int16_t detached = 4;
} // namespace externalmode

// Mode externalmode::detached: starts the command line (split at blanks; "..."
// keeps blanks inside one argument, where \" \` \$ and \\ stand for the
// character) and gives its process id in both ids; 0, or -1 and ids 0 when it
// could not be started. Any other mode starts nothing; 0.
int32_t startExternalProgram(int32_t* programId, int32_t* processId, const char* commandLine, int16_t mode,
                             int32_t flags);
// Waits for nothing; 0.
int32_t waitExternalProgram(int32_t programId, int32_t flags, int32_t timeoutMs);
// Ends nothing; the program id.
int32_t endExternalProgram(int32_t programId, int32_t processId);

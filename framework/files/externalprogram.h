// Starting external programs. This system starts none: the operations answer
// as after a finished program, and the graphics export goes on as after a
// finished conversion.
#pragma once
#include <cstdint>

// Starts nothing; 0.
int32_t startExternalProgram(int32_t* programId, int32_t* processId, const char* commandLine, int16_t mode,
                             int32_t flags);
// Waits for nothing; 0.
int32_t waitExternalProgram(int32_t programId, int32_t flags, int32_t timeoutMs);
// Ends nothing; the program id.
int32_t endExternalProgram(int32_t programId, int32_t processId);

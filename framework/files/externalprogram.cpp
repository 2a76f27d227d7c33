// External programs: empty operations (see the header).
#include "framework/files/externalprogram.h"

int32_t startExternalProgram(int32_t* programId, int32_t* processId, const char*, int16_t, int32_t) {
    if (programId) *programId = 0;
    if (processId) *processId = 0;
    return 0;
}

int32_t waitExternalProgram(int32_t, int32_t, int32_t) { return 0; }

int32_t endExternalProgram(int32_t programId, int32_t) { return programId; }

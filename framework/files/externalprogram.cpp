// External programs: the detached start, and empty operations (see the header).
#include "framework/files/externalprogram.h"

#include <string>
#include <vector>

#include "platform/os/process.h"

namespace {

// Quotes group and are dropped; `have` keeps an empty "" as an argument of its own. The line prog
// "a \"b\"" "" gives prog, then a "b", then an empty argument.
std::vector<std::string> splitCommandLine(const char* line) {
    std::vector<std::string> args;
    std::string current;
    bool inQuotes = false, have = false;
    for (const char* c = line ? line : ""; *c; ++c) {
        if (*c == '"') {
            inQuotes = !inQuotes;
            have = true;
        } else if (inQuotes && *c == '\\' && c[1] && std::string("\"`$\\").find(c[1]) != std::string::npos) {
            // Steps over the backslash and takes the character after it, so an escaped quote does
            // not end the quoted part. Before other characters, and outside quotes, a backslash
            // stands for itself.
            current += *++c;
        } else if ((*c == ' ' || *c == '\t') && !inQuotes) {
            if (have) args.push_back(current);
            current.clear();
            have = false;
        } else {
            current += *c;
            have = true;
        }
    }
    if (have) args.push_back(current);
    return args;
}

} // namespace

int32_t startExternalProgram(int32_t* programId, int32_t* processId, const char* commandLine, int16_t mode, int32_t) {
    int32_t id = 0;
    // The other modes leave id at 0, yet the result below is 0 for them: only a detached start can
    // fail. Either id pointer may be null.
    if (mode == externalmode::detached) id = os::startDetachedProgram(splitCommandLine(commandLine));
    if (programId) *programId = id;
    if (processId) *processId = id;
    return mode == externalmode::detached && id == 0 ? -1 : 0;
}

int32_t waitExternalProgram(int32_t, int32_t, int32_t) { return 0; }

int32_t endExternalProgram(int32_t programId, int32_t) { return programId; }

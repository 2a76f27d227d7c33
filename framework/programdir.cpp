// The program directory, stored once at start-up.
#include "framework/programdir.h"

#include <cstring>
#include <string>

#include "framework/directories.h"
#include "framework/streamfile.h"

namespace {
// Keeps the program directory for the whole run; storeProgramDir has to come first, or
// getProgramDir copies an empty string.
std::string programDir;
}

void storeProgramDir() {
    char dir[maxPath];
    queryModuleDir(dir);
    programDir = dir;
}

void getProgramDir(char* out) {
    std::strcpy(out, programDir.c_str());
}

// The program directory, stored once at start-up.
#include "framework/files/programdir.h"

#include <cstring>
#include <string>

#include "framework/files/directories.h"
#include "framework/files/streamfile.h"

namespace {
// Global: the directory of the running program, found once.
std::string programDir;
} // namespace

void storeProgramDir() {
    char dir[kMaxPath];
    queryModuleDir(dir);
    programDir = dir;
}

void getProgramDir(char* out) { std::strcpy(out, programDir.c_str()); }

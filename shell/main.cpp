// Entry point of the main program.
#include <string>

#include "framework/programdir.h"
#include "framework/reslib.h"
#include "framework/streamfile.h"

int main() {
    // The resource library lies beside the program and is loaded whole; a
    // missing or damaged library ends the program (the reader has said why).
    storeProgramDir();
    char dir[maxPath];
    getProgramDir(dir);
    std::string path = std::string(dir) + "/QAVO.LIB";
    if (!openResLib(path.c_str())) return 1;
    closeResLib();
    return 0;
}

// Entry point of the main program.
#include "shell/libraries/librarystartup.h"
#include "shell/programentry.h"

int main(int argc, char** argv) {
    installLibraryWindows();
    return runProgram(argc, argv);
}

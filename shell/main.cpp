// Entry point of the main program.
#include "shell/programentry.h"

int main(int argc, char** argv) { return runProgram(argc, argv); }

// Installing the library windows into the shell.
#include "shell/libraries/librarystartup.h"

void installLibraryWindows() {}

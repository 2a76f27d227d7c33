// Installing the library windows into the shell.
#include "shell/libraries/librarystartup.h"

#include "shell/libraries/graphicslibrarywindow.h"

void installLibraryWindows() { installGraphicsLibraryWindows(); }

// The path a file dialog's answer names.
#include "framework/files/chosenpath.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "framework/files/paths.h"

void joinChosenPath(char* out, const char* dir, const char* name) {
    if (name && name[0] == '/')
        copyPathOut(out, name);
    else
        joinPath(out, dir, name);
}

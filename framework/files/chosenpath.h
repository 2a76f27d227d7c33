// The path a file dialog's answer names, as the user typed it.
#pragma once

// The path a file dialog's answer names (out holds kMaxPath bytes): a name
// typed as an absolute path is taken as it is, any other is joined to the
// dialog's directory.
void joinChosenPath(char* out, const char* dir, const char* name);

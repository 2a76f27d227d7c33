// The path a file dialog's answer names, as the user typed it.
#pragma once

// Appends '.' + ext when the name part of `path` (kMaxPath bytes) has no
// extension; a name that has lower-case letters and no capitals gets the
// extension in lower case. A name the user gave keeps its own extension and
// its case.
void addDefaultExtension(char* path, const char* ext);
// The path a file dialog's answer names (out holds kMaxPath bytes): a name
// typed as an absolute path is taken as it is, any other is joined to the
// dialog's directory.
void joinChosenPath(char* out, const char* dir, const char* name);

// The program directory: where the executable and its shipped files lie.
#pragma once

// Stores the program directory (the executable's directory, as queryModuleDir
// gives it) once at start-up, before the resource library is opened.
void storeProgramDir();
// Copies the stored program directory (no trailing '/') into `out` (kMaxPath
// bytes); "" before storeProgramDir ran.
void getProgramDir(char* out);

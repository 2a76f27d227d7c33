// Well-known places: the work-file directory, the settings directory, the
// start directory and the system places.
#pragma once
#include <cstdint>

// The directory for work files: $QAVOTMP, else $TMPDIR, else /tmp (no
// trailing '/'). out holds kMaxPath bytes.
void getTempDir(char* out);
// The settings directory, where the program writes its files:
// $XDG_CONFIG_HOME/qavo, else $HOME/.config/qavo. 0 (and "") when neither
// variable gives an absolute path.
int16_t getSettingsDir(char* out);
// Creates the settings directory (mode 0700) with any missing parents. 1/0.
int16_t makeSettingsDir();
// The path of a file the program reads: the settings directory's copy when
// there is one, else the program directory's. 1 when the file exists; 0 with
// the program directory's path in out otherwise.
int16_t findProgramFile(const char* name, char* out);
// The path under which the program writes a file of its own: the settings
// directory joined with the name. 0 when there is no settings directory.
int16_t getSettingsFilePath(const char* name, char* out);

// Remembers the current directory as the start directory; the window
// library's start-up calls it before it makes the program directory current.
void storeStartDirectory();
// The directory that was current when the program started ("" before
// storeStartDirectory). out holds kMaxPath bytes.
void getStartDirectory(char* out);
// The root of the one drive: "/". Result 1.
int16_t getBootDriveRoot(char* out);
// The system's library directory. Result 1.
int16_t getSystemDllDir(char* out);

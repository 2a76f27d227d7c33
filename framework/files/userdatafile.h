// The files the desktop integration keeps in the user's data directory
// ($XDG_DATA_HOME, else ~/.local/share): the MIME packages, the desktop
// entries of objects and of the installed program, icons and the
// thumbnailer. One writer for all of them, so that they are made alike.
#pragma once
#include <string>

// The user's data directory, or empty when neither XDG_DATA_HOME nor HOME
// names an absolute one.
std::string getUserDataHome();
// The user's directory named by `variable` (an absolute path), else HOME
// with `fallback` appended; empty when neither is absolute.
std::string getUserHomeDir(const char* variable, const char* fallback);
// Makes every missing folder of the absolute path `dir`. False when one
// cannot be made.
bool makeUserDataDirs(const std::string& dir);
// Writes `bytes` as the whole file at the absolute `path`, its folders made
// first, through a safe save: on failure the old file stays as it was. True
// when written.
bool writeUserDataFile(const std::string& path, const std::string& bytes);

// FONTLIST.TXT: the installed fonts in the order the program looks names up,
// written on request from the preferences for users who edit font names.
#pragma once
#include <cstdint>
#include <string>

constexpr const char* kFontListFileName = "FONTLIST.TXT";

// The file's text: the explanatory header, then one line per outline font of
// the font table, its face name and ';' padded with blanks to 32 characters;
// every line ends with CR LF.
std::string formatFontList();
// Writes the list as `directory`/FONTLIST.TXT; a read-only file is refused
// and a file that cannot be created is reported, each with its path. 1 or 0.
int16_t writeFontListFile(const char* directory);

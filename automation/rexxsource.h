// The text of a macro file in the program's code page. Macro files are
// written in code page 850 or, by today's editors, in UTF-8; the interpreter
// takes the bytes it is given, so a UTF-8 file is converted before it runs.
#pragma once
#include <string>

// Reads the macro file at `path` (a program path). True when the file is
// well-formed UTF-8 with bytes beyond ASCII: `source` is then its text in
// code page 850, a leading byte order mark dropped and each character the
// code page lacks made '?'. False for a file of ASCII or code page 850 (the
// interpreter reads it as it is) and for a file that cannot be read
// (`source` empty).
bool readUtf8MacroSource(const char* path, std::string& source);

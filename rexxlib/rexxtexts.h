// The texts that pass between a script and the program. A script on this
// system is a UTF-8 file, and the interpreter hands its texts on as they
// stand; the program holds its texts in code page 850. The library is where
// the two meet: a text argument in UTF-8 goes on the pipe in code page 850,
// and a text the program answers with comes back to the script in UTF-8, so
// that a name read back equals the script's own literal.
#pragma once
#include <string>
#include <string_view>

// The argument as the program takes it, in `out`. Well-formed UTF-8 with a
// byte beyond ASCII is converted to code page 850; anything else (ASCII, a
// script written in code page 850) goes as it stands. False when the text
// holds a character that code page 850 lacks: no name the program could
// give it would be the script's.
bool convertArgumentText(std::string_view text, std::string& out);
// A text of the program's reply (code page 850) as the script reads it, in
// UTF-8. ASCII, and so every number, stays as it is.
std::string convertReplyText(std::string_view text);

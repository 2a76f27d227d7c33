// Code page 850 <-> Unicode, for the boundaries where text leaves or enters
// the program's single-byte world (UTF-8 sources, terminals, glyph lookup).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The Unicode code point of a code page 850 byte (bytes below 0x80 are ASCII).
char32_t cp850ToUnicode(uint8_t c);
// The code page 850 byte of a code point, or -1 when the code page lacks it.
int unicodeToCp850(char32_t u);
// Code page 850 text to UTF-8.
std::string cp850ToUtf8(std::string_view text);
// UTF-8 text to code page 850. False (out unspecified) on malformed UTF-8 or a
// character that code page 850 lacks.
bool utf8ToCp850(std::string_view text, std::string& out);

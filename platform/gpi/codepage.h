// Code page 850, the program's text encoding, and UTF-8 at the boundaries
// (glyph lookup, keyboard input from the display).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace gpi {

std::string cp850ToUtf8(std::string_view text);
// The code page 850 byte of a Unicode code point; 0 when it has none.
uint8_t unicodeToCp850(char32_t cp);
char32_t cp850ToUnicode(uint8_t c);

} // namespace gpi

// Code page 850, the program's single-byte text encoding, and Unicode. Texts
// inside the program and its files stay code page 850; they are converted
// only where they meet the outside: glyph lookup, keyboard and clipboard,
// file names, terminal output, UTF-8 sources.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace os {

// What a character that code page 850 lacks becomes, and each byte of a
// malformed UTF-8 sequence.
constexpr char kCp850Substitute = '?';

// The Unicode code point of a code page 850 byte (bytes below 0x80 are ASCII).
char32_t cp850ToUnicode(uint8_t c);
// The code page 850 byte of a code point, or -1 when the code page lacks it.
int unicodeToCp850(char32_t u);
// Code page 850 text to UTF-8; every byte has a character, so this never fails.
std::string cp850ToUtf8(std::string_view text);
// Code page 850 text to UTF-8 as the screen shows it: the control bytes 1 to
// 31 other than tab, line feed and carriage return are the small pictures the
// screen fonts of the code page draw for them (0x07 a bullet, 0x18 to 0x1B
// arrows), which dialogs use as marks in lists.
std::string cp850ToScreenUtf8(std::string_view text);
// UTF-8 text to code page 850 in `out`. A character outside code page 850 and
// each byte of a malformed sequence become kCp850Substitute; the result is
// false when that happened, true when the conversion is exact.
bool utf8ToCp850(std::string_view text, std::string& out);
// Whether the bytes are well-formed UTF-8 throughout: no cut or overlong
// sequence, no surrogate, nothing beyond U+10FFFF. Characters that code page
// 850 lacks are well-formed all the same.
bool isWellFormedUtf8(std::string_view text);

} // namespace os

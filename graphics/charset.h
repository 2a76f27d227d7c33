// Conversion of single-byte text between code page 850 (the program's own
// character set) and the Windows character set (code page 1252).
#pragma once
#include <cstdint>

// Converts every byte of 0x80 or more of the NUL-terminated text in place from
// the Windows character set to code page 850; returns the terminating NUL.
char* convertAnsiToCp850(char* text);
// Converts the NUL-terminated text in place from code page 850 to the Windows
// character set.
void convertTextToAnsi(char* text);
// Single characters: code page 850 to Windows, and Windows to code page 850.
// Bytes below 0x80 pass unchanged.
uint8_t convertCharToAnsi(uint8_t c);
uint8_t convertCharFromAnsi(uint8_t c);

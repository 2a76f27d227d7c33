// The texts of a dBASE table in the program's characters: the language
// driver byte of the head names the code page the file's texts are in.
#pragma once
#include <cstdint>
#include <string>

// The code pages of dBASE texts that the reader converts from.
enum class DbaseCodePage : uint8_t {
    windows,  // code page 1252, the Windows character set
    unstated, // none named: UTF-8 where a text is well-formed UTF-8 with a
              // character beyond ASCII (the attribute tables of shape files
              // written today), else code page 1252
    cp437,    // the US code page of DOS
    cp850,    // the program's own code page
};

// The code page of a language driver byte: 0x01 code page 437, 0x02 code
// page 850, 0 none named; every other value (0x03 code page 1252, 0x57 the
// system's Windows code page among them) the Windows character set.
DbaseCodePage dbaseCodePage(uint8_t languageDriver);

// A field's bytes as cell text: up to the first NUL, without line feeds,
// every '/' doubled (cell texts are markup), in code page 850. A character
// that code page 850 lacks (the Greek letters and most box drawing of code
// page 437) becomes '?' and sets `*replaced`.
std::string importDbaseText(const std::string& bytes, DbaseCodePage page, bool* replaced);

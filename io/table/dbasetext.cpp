// dBASE texts from their code page into code page 850.
#include "io/table/dbasetext.h"

#include <algorithm>
#include <string_view>

#include "io/table/fieldtext.h"
#include "io/table/importedcells.h"
#include "platform/os/cp850.h"

namespace {

// The characters of code page 437 from 0x80 on.
constexpr char16_t kCp437Upper[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0, // F8
};

} // namespace

DbaseCodePage dbaseCodePage(uint8_t languageDriver) {
    switch (languageDriver) {
        case 0x01: return DbaseCodePage::cp437;
        case 0x02: return DbaseCodePage::cp850;
        case 0x00: return DbaseCodePage::unstated;
        default: return DbaseCodePage::windows;
    }
}

// Code page 850 bytes need only the markup escaping, code page 437 bytes are also mapped one by
// one, and the other two pages go through importWindowsText or the UTF-8 conversion. `*replaced`
// is set but never cleared here, so a caller can pass one flag for many texts.
std::string importDbaseText(const std::string& bytes, DbaseCodePage page, bool* replaced) {
    const size_t end = bytes.find('\0');
    if (page == DbaseCodePage::unstated) {
        // Cut at the NUL, so that leftover bytes behind it have no say in the UTF-8 test.
        const std::string_view text(bytes.data(), end == std::string::npos ? bytes.size() : end);
        const bool beyondAscii =
            std::any_of(text.begin(), text.end(), [](char c) { return static_cast<uint8_t>(c) >= 0x80; });
        // Decided for each text by itself: the bytes C3 A4 are well-formed UTF-8 for one letter,
        // while a lone E4 is not and is taken as Windows text. Pure ASCII reads the same either
        // way.
        if (!beyondAscii || !os::isWellFormedUtf8(text)) return importWindowsText(bytes);
        std::string converted;
        if (!os::utf8ToCp850(text, converted)) *replaced = true;
        std::string out;
        appendMarkupEscaped(&out, converted.data(), converted.size(), false);
        return out;
    }
    if (page == DbaseCodePage::windows) return importWindowsText(bytes);
    std::string out;
    // Escaping may come before the mapping below because '/' and the line feed lie under 0x80,
    // which the mapping leaves alone.
    appendMarkupEscaped(&out, bytes.data(), end == std::string::npos ? bytes.size() : end, false);
    if (page == DbaseCodePage::cp437) {
        for (char& c : out) {
            const auto b = static_cast<uint8_t>(c);
            if (b < 0x80) continue;
            // Byte 0x9B takes entry 0x1B, U+00A2 (the cent sign), which is 0xBD in code page 850.
            // Each byte gives exactly one byte, so the text is changed in place.
            const int mapped = os::unicodeToCp850(kCp437Upper[b - 0x80]);
            if (mapped < 0) *replaced = true;
            c = mapped < 0 ? os::kCp850Substitute : static_cast<char>(mapped);
        }
    }
    return out;
}

// The character table: the user picks up to 15 characters of a font for
// insertion into a text. Modal; GUI thread.
#pragma once
#include <cstdint>

// Items of "RSCQPL" template 2.
namespace charitem {
constexpr int16_t table = 3, fontLabel = 5, ok = 8, chosen = 10, families = 11, styles = 12, option = 15, note1 = 16,
                  note2 = 17;
} // namespace charitem

constexpr int kMaxPickedCharacters = 15;

// `text` holds at least 16 bytes. 1 when confirmed (text, font and option
// handed back), -1 otherwise.
int16_t pickSpecialCharacters(char* text, int16_t* fontId, int16_t* option);

// The character under a point of the table of width w and height h, 0 for
// none (outside the grid).
uint8_t characterAtPoint(int32_t w, int32_t h, int32_t px, int32_t py);

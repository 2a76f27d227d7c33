// The preferences that new tables start from. The shell copies the user's
// preferences in here when it reads or changes them; until then the values
// are the program's built-in defaults.
#pragma once
#include <cstdint>

struct TablePreferences {
    int16_t fontId = 0;       // 0: the generic font
    int32_t fontSize = 12000; // thousandths of a point
    int16_t formulaLine = 1;  // first extra header line shown
    int16_t formatLine = 1;   // second extra header line shown
    int16_t viewOption = 1;
    int16_t undoOn = 1;
    int16_t autoNaming = 1; // automatic names of lines and columns
    int16_t missingEnabled = 0;
    int16_t missingNumeric = 0;
    char missingMarker[40] = {};
    char rolePattern[257] = "X/Y";
    uint16_t roleOptions = 0x2601;
    int16_t colorModel = 3;
    int16_t makeBackups = 1; // saving over a file keeps the old one as NAME.EX~
    // The two display formats that head the column menu's format list (an
    // empty text is left out of the list).
    char menuFormats[2][40] = {"DD.MM.YYYY", "hh:mm:ss"};
};

// The program-wide preferences of tables (main thread only).
extern TablePreferences tablePreferences;

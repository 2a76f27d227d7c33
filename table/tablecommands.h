// The table commands that change many cells at once, without their dialogs:
// filling a column with a series, reformatting number texts and transposing
// the table, and the choices the dialogs remember between uses.
#pragma once
#include <cstdint>

struct TableDocument;

// What the dialogs of the table commands remember for the program run.
struct TableCommandSettings {
    int16_t reformatDecimals = 2;
    int16_t reformatRound = 1; // round, else cut
    int16_t reformatPad = 1;   // pad with zeros
    int16_t reformatComma = 0; // decimal comma
    int16_t sortAscending = 1;
    int16_t sortByNumber = 1; // by number, else by text
    int16_t fillNumbers = 0;  // a number series, else the month names
    double fillStart = 0.0, fillEnd = 10.0, fillStep = 1.0;
    int16_t fillDecimals = 0;
    int16_t fillDecimalPoint = 0; // decimal point, else comma
};
// Global: the remembered choices, shared by every table window of the run.
extern TableCommandSettings tableCommandSettings;

// Most decimals of reformatted numbers.
constexpr int16_t kMaxReformatDecimals = 20;

// Fills the column of the selection's first corner from line 1 down: with
// `numbers` the series start, start + step, ... up to end (step 0 counts as
// 1; its sign follows from start and end), printed with the decimals, in
// exponent form when |log10 |x|| exceeds 10, with a decimal comma unless
// decimalPoint; else the twelve month names. One table edit ("Fill
// series"). A series whose value stops changing or that would pass the
// table's 1,000,000 lines is refused with the table's too-large alert. 1, or
// 0 (refused, or a failure alerted; the edit is closed either way).
int16_t fillSeriesWith(TableDocument* doc, int16_t numbers, double start, double end, double step, int16_t decimals,
                       int16_t decimalPoint);
// The number of values of that series (its lines), or -1 when it never ends
// within a table: its value stops changing, or it has more values than a
// table has lines after line 0.
int32_t countSeriesValues(double start, double end, double step);

// Rewrites the number texts of the selection (of the whole data area, lines
// and columns from 1, when one cell is selected) with the decimals (at most
// 20), rounded or cut, padded with zeros or not, with a decimal comma or
// point. Columns with a display format and cells that do not start with a
// number are left alone. One table edit ("Reformat numbers"). 1, or 0.
int16_t reformatNumbersWith(TableDocument* doc, int16_t decimals, int16_t round, int16_t pad, int16_t comma);

// Exchanges lines and columns: the text of line i, column j goes to line j,
// column i (names included) and the table becomes columns x lines; line and
// column records stay with their places. One table edit, undone exactly. 1,
// or 0 after an alert (lack of memory, or new places whose edges would pass
// 32 bits) with the table, its selection and its undo list as they were.
int16_t transposeTable(TableDocument* doc);

// The reader of text in fixed columns: the columns are the runs of
// character positions at which some line has a character other than a
// blank.
#pragma once
#include <cstdint>
#include <vector>

struct ImportOptions;
struct TableDocument;
struct TextImport;
struct ImportProgress;

// A column of the text: character positions first..last.
struct TextColumnSpan {
    int32_t first;
    int32_t last;
};

// The first pass: reads every line (blanks kept) and gives the columns, the
// number of lines and the longest line's length. false when the user
// cancelled in the progress box.
bool scanFixedColumns(TextImport* run, ImportProgress* progress, std::vector<TextColumnSpan>* columns,
                      int32_t* lineCount);

// Reads the file at the cursor of the table as readDelimitedText does, with
// the fields cut at the columns that scanFixedColumns finds. 1 when read
// (also when stopped early after a message), 0 when the file cannot be
// opened or the user cancelled the first pass.
int16_t readFixedColumnText(TableDocument* doc, const char* path, ImportOptions* options, int16_t redraw, int16_t label,
                            int16_t clipboard);

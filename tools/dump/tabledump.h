// The dump of a QTF table file: its records one by one as text, every field
// by name, texts with their bytes outside printable ASCII as \xNN.
#pragma once
#include <cstdint>
#include <string>

// Appends the dump of the file at path to out. 1 when the whole file was
// read; 0 when it cannot be opened, has no table magic or a record is cut
// short or damaged (the dump then ends with a line "error: ...").
int16_t dumpTableFile(const char* path, std::string* out);

// Appends the cells of the table file at path after every formula column was
// recalculated: a line "recalculated PATH", then "cell LINE COLUMN TEXT" for
// every filled cell, column by column. 1, or 0 when the file cannot be read.
int16_t dumpRecalculatedTable(const char* path, std::string* out);

// Table documents in QTF files, and the older single-block table files whose
// magic is "TB3" or "TB2".
#pragma once
#include <cstdint>

struct TableDocument;

// Reads a QTF file (either revision) into the document, which the caller
// made for it. 1, or 0 after one message (cannot open, not a table file,
// data before the size record, damaged or cut short: a file in this
// program's record order without its last record, or cells records for only
// some of the columns, or lack of memory);
// after a failure the document holds no cells, which the caller discards
// with its window. An older-revision file has its LINK() formulas upgraded.
int16_t readTableFile(TableDocument* doc, const char* path);
// Writes the document as a QTF file at path: to a new work file beside it,
// which replaces the target only after a complete write; with backups on
// (table preferences) the old file stays as the path with its last
// character replaced by '~'. A column is written up to its last filled
// cell. 1, or 0 after a message (read-only target, not enough room on the
// target's file system, before the save or when it filled up, failed write
// or rename); the target and any backup are then unchanged.
int16_t writeTableFile(TableDocument* doc, const char* path);
// Writes the document as a QTF file at path as writeTableFile does, but as
// a copy: no backup, no message, no recent-file entry, and the document
// keeps its path and its modified mark. 1, or 0 with the target unchanged.
int16_t writeTableCopy(TableDocument* doc, const char* path);
// Reads a "TB3" or "TB2" file into the document: cells, then titles and
// column formulas as far as the file holds them. 1, or 0 after a message.
int16_t readOldTableFile(TableDocument* doc, const char* path);

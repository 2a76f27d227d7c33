// The model library "QFORMULA.TXT": the user's own fit formulas, one per
// CR LF line, each optionally followed by "#", a name, "#" and stored
// values ("xS=...;xE=...;a=...;b=...;"). Read from the settings directory
// first, then from beside the program; written to the settings directory
// only, and only when it changed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "table/tabletextlists.h" // isBlankText

constexpr const char* kModelLibraryName = "QFORMULA.TXT";
// The most stored parameter values of a library entry (a to l).
constexpr int kMostStoredValues = 12;

// The entries in file order, each once. Owned by the dialog that reads it.
struct ModelLibrary {
    std::vector<std::string> entries;
    bool changed = false; // an entry was added or deleted since the read
};

// Appends the lines of the file at `path`: each cut at its first CR and at
// its first LF, read whole however long; lines of blanks only and lines
// equal to an entry already read are skipped. 1 when the file was read, 0
// when there is none (the library stays as it was).
int16_t loadModelLibrary(ModelLibrary* list, const char* path);
// Writes every entry followed by CR LF to a new file beside `path`, which
// replaces the old file only after a complete write. 1, or 0 after the
// message 0x1537000D (a read-only file) or 0x15370006 (not written) with the
// path; the old file then stays as it was.
int16_t saveModelLibrary(const ModelLibrary& list, const char* path);
// The library the program reads: the settings directory's copy, else the
// shipped one. A library without file stays empty.
void readProgramModelLibrary(ModelLibrary* list);
// Writes the library into the settings directory when it changed; 1 when
// nothing needed writing or the write succeeded.
int16_t writeProgramModelLibrary(const ModelLibrary& list);
// The index of the entry equal to `text`, -1 when there is none.
int32_t findLibraryEntry(const ModelLibrary& list, const char* text);

// The stored values of a model text: 1 when the text has fewer than two
// "#" or nothing but blanks after the second (no stored values); after the second "#" the range "xS=" number ";"
// "xE=" number ";" goes to *xStart, *xEnd and then the values "a=" number
// ";", "b=" ... (at most 12) to values[1..] with their number in *count:
// 0. A missing part, a number out of range or a value not followed by ";"
// shows message 0x0EA10130 with a beep and gives -1.
int16_t parseStoredModelValues(const char* text, double* xStart, double* xEnd, int16_t* count, double* values);

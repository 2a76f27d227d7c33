// The formula editor of a table column and the box that shows a formula that
// does not compile. The editor checks the formula by compiling it before it
// lets it go, appends LINK calls to files the user chooses, and answers
// whether the formula is only to be stored or stored and computed. GUI
// thread.
#pragma once
#include <cstdint>

// The formula text buffer of the editor: at most 1024 characters are typed
// (a longer formula read from a file keeps its length), with room for the
// closing NUL.
constexpr int32_t kFormulaEditLimit = 1024;
constexpr int32_t kFormulaBufferSize = 1026;

// What the editor answers.
namespace formularesult {
constexpr int16_t cancelled = 0; // also when the dialog cannot be built
constexpr int16_t store = 1;
constexpr int16_t compute = 2;
} // namespace formularesult

// Runs the editor on the formula `text` (kFormulaBufferSize bytes, edited in
// place) of `column`, with the decimals of its results (at most 14) and the
// first and last line of its range (last 0: to the end of the data). On
// store or compute the fields are written back; the formula compiles then,
// or is empty. Cancel leaves them alone.
int16_t editFormulaDialog(char* text, int16_t* decimals, int32_t column, int32_t* firstLine, int32_t* lastLine);

// Lets the user choose a file and appends ` LINK("<path>",1)` to the formula
// `text` (kFormulaBufferSize bytes). 1 when appended; 0 when cancelled, or
// refused with a message: a path with a double quote (a formula text cannot
// hold one), or a formula that has no room for the call.
int16_t insertLinkCall(char* text);

// The filter test of the link's file choice, by the file type of the path's
// extension: 0 files of the import formats and table documents, 1 every
// file, 2 table documents, 3 on the import format (filter - 3).
int16_t linkFileFilter(const char* path, int16_t filter);

// The formula error box: the formula with the caret at `position` and the
// message of the compile error; runs until the user closes it. Nothing is
// shown when the box cannot be built. The slot showFormulaError of the table
// model's window operations.
void runFormulaErrorBox(const char* text, int32_t position, int16_t errorCode);

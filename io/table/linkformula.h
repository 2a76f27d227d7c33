// The LINK() formula that ties an imported column to its file, and the
// option text it carries, which importWithOptions reads back.
#pragma once
#include <cstdint>
#include <string>

struct ImportOptions;
struct TableDocument;

// Longest file name a LINK() formula takes (the formula text is limited to
// 1024 characters, 60 of them kept for the rest of the call).
constexpr size_t kMaxLinkFileName = 963;

// The option text of a text import: quote part, separator part, number
// part, as in QUOTE=DQ SEP=; REP1000=. REPDEC=,
std::string buildLinkOptionText(const ImportOptions* options);
// The whole formula for the file column (counted from 0); empty when none
// can be written (a name too long, or holding a double quote, which would
// end the formula's text early).
std::string buildLinkFormula(const ImportOptions* options, const char* fileName, int32_t fileColumn);

// Writes the LINK() formula of an imported column unless the column has a
// formula already or the file name cannot be written into one; the formula
// applies from startLine on. 0 only when the column record cannot be stored.
int16_t setLINKinFormula(TableDocument* doc, const ImportOptions* options, const char* fileName, int32_t startLine,
                         int32_t fileColumn, int32_t tableColumn);

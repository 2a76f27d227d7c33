// Option texts of LINK() formulas: the defaults by file type, the completion
// of a user's option text, and the rewriting of LINK() calls of tables saved
// by the older file revision.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The default option text of a file type, ready to go between the file name
// and the column of a LINK() call: for CSV "\"Q7LINK SEP=;", for text files
// "\"Q7LINK SEP=ALLALL", for others nothing, then directly
// "REP1000=<thousands> REPDEC=<decimal>\"," (the digit 0 for a character
// the system does not give). Cut to size; 1.
int16_t buildDefaultLinkOptions(int32_t fileType, char* out, size_t size);
std::string defaultLinkOptions(int32_t fileType);

// Rewrites a user's option text (the quoted second LINK() argument) into a
// full option text in place; an empty text stays empty. 1.
int16_t completeLinkOptions(int32_t fileType, std::string& text);

// Rewrites the LINK() calls of a formula read from a table of the older
// revision in place: old calls without options get the default options (an
// Excel call instead has its column numbered from 1), new calls have their
// options completed and their column renumbered. `changed` tells whether an
// old Excel call was renumbered. 1, or 0 for a call without the closing
// parenthesis behind its column (the formula then stays as it was).
int16_t upgradeLinkFormula(std::string& formula, int16_t* changed);

// out = the first `position` characters of text, then insert, then the rest
// of text from position + removeCount; the position behind the insert.
size_t spliceText(const std::string& text, size_t position, size_t removeCount, const std::string& insert,
                  std::string* out);
// The characters from `from` up to (not including) `to`.
std::string copySubstring(const std::string& text, size_t from, size_t to);

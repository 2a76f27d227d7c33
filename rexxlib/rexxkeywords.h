// The keyword tables of the REXX functions: a keyword gives the code at its
// place in its table. Tables of the first kind compare the argument as it
// is, and an unknown keyword makes the call invalid; tables of the second
// kind compare it upper-cased and give their default for anything unknown.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

struct RexxKeyword {
    std::string_view word;
    int32_t code;
};

struct RexxKeywordTable {
    const RexxKeyword* words;
    int32_t count;
    int32_t emptyDefault; // the code of an empty argument
    bool upperCased;      // compared upper-cased; unknown words give the default
    bool emptyAllowed;    // an empty argument is a valid call
};

extern const RexxKeywordTable kCountModes;
extern const RexxKeywordTable kColumnTypes;
extern const RexxKeywordTable kExportFormatWords;
extern const RexxKeywordTable kImportFormatWords;
extern const RexxKeywordTable kColourDepths;
extern const RexxKeywordTable kPaperFormats;
extern const RexxKeywordTable kOrientations;
extern const RexxKeywordTable kEndStyles;
extern const RexxKeywordTable kLineTypes;
extern const RexxKeywordTable kFillStyles;
extern const RexxKeywordTable kStyleKinds;
extern const RexxKeywordTable kAnchors;
extern const RexxKeywordTable kProportions;
extern const RexxKeywordTable kChangeModes;

// The code of a keyword; nothing when the call is invalid.
std::optional<int32_t> lookUpKeyword(const RexxKeywordTable& table, std::string_view argument);
// The keyword of a column type code; empty for a code without keyword.
std::string_view columnTypeKeyword(int32_t code);

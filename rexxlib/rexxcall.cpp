// The steps of every function that acts on a session.
#include "rexxlib/rexxcall.h"

#include <cstring>
#include <string>

#include "rexxlib/rexxarguments.h"
#include "rexxlib/rexxkeywords.h"
#include "rexxlib/rexxsessions.h"
#include "rexxlib/rexxtexts.h"
#include "rpcclient/qavorpc.h"

namespace {

constexpr APIRET kInvalidCall = 40;
// The result of a call with a text that code page 850 cannot hold: the
// program's own answer to an argument out of range. Nothing is sent.
constexpr int32_t kTextOutsideCodePage = -4;

// A text argument as the program takes it; a text it cannot take is marked
// on the call.
void takeText(std::string_view text, int i, RexxCallValues& v) {
    if (!convertArgumentText(text, v.t[i])) v.textOutsideCodePage = true;
}

const RexxKeywordTable* keywordTableOf(char letter) {
    switch (letter) {
        case 'c': return &kCountModes;
        case 'y': return &kColumnTypes;
        case 'x': return &kExportFormatWords;
        case 'i': return &kImportFormatWords;
        case 'd': return &kColourDepths;
        case 'p': return &kPaperFormats;
        case 'O': return &kOrientations;
        case 'E': return &kEndStyles;
        case 'L': return &kLineTypes;
        case 'F': return &kFillStyles;
        case 'K': return &kStyleKinds;
        case 'A': return &kAnchors;
        case 'P': return &kProportions;
        case 'M': return &kChangeModes;
        default: return nullptr;
    }
}

// Reads argument i by its letter; false when the call is invalid.
bool readArgument(char letter, const RXSTRING* arg, int i, RexxCallValues& v) {
    const bool present = arg && isRexxArgumentPresent(*arg);
    const std::string_view text = present ? rexxArgumentText(*arg) : std::string_view();
    if (letter == 'o') {
        takeText(text, i, v);
        return true;
    }
    if (const RexxKeywordTable* table = keywordTableOf(letter)) {
        if (!present) return false;
        const auto code = lookUpKeyword(*table, text);
        if (!code) return false;
        v.n[i] = *code;
        return true;
    }
    if (!present || (text.empty() && letter != 'e')) return false;
    switch (letter) {
        case 'n': {
            const auto value = parseRexxWholeNumber(text);
            if (!value) return false;
            v.n[i] = *value;
            return true;
        }
        case 'r': v.r[i] = parseRexxReal(text); return true;
        case 't':
        case 'e':
            // A text is sent up to its first NUL.
            takeText(text.substr(0, text.find('\0')), i, v);
            return true;
        case 's': v.t[i].assign(text.substr(0, text.find('\0'))); return true;
        default: return false;
    }
}

bool readArguments(const char* letters, ULONG argc, PRXSTRING argv, RexxCallValues& v) {
    if (std::strcmp(letters, "*") == 0) return true;
    const size_t count = std::strlen(letters);
    // A last text that may be omitted may also be left out of the count.
    const bool lastOptional = count > 0 && letters[count - 1] == 'o';
    if (argc != count + 1 && !(lastOptional && argc == count)) return false;
    for (size_t i = 0; i < count; ++i)
        if (!readArgument(letters[i], i + 1 < argc ? &argv[i + 1] : nullptr, static_cast<int>(i + 1), v)) return false;
    return true;
}

// The live session of the handle argument, or null ("-2", no error).
PipeClientSession* checkSession(ULONG argc, PRXSTRING argv, int32_t* handle) {
    if (argc < 1 || !isRexxArgumentPresent(argv[0])) return nullptr;
    const auto number = parseRexxWholeNumber(rexxArgumentText(argv[0]));
    if (!number || *number == 0) return nullptr;
    *handle = *number;
    return findRexxSession(*number);
}

APIRET endInvalidCall(int32_t handle) {
    if (PipeClientSession* s = takeRexxSession(handle)) QS_ENDSESSION(s, 0);
    return kInvalidCall;
}

} // namespace

bool setRexxNumberResult(PRXSTRING result, int32_t value) { return setRexxResult(result, std::to_string(value)); }

APIRET runRexxSessionCall(const RexxSessionFunction& f, ULONG argc, PRXSTRING argv, PRXSTRING result) {
    int32_t handle = 0;
    RexxCallValues v;
    v.session = checkSession(argc, argv, &handle);
    if (!v.session) return setRexxNumberResult(result, -2) ? 0 : kInvalidCall;
    if (!readArguments(f.arguments, argc, argv, v)) return endInvalidCall(handle);
    if (v.textOutsideCodePage) return setRexxNumberResult(result, kTextOutsideCodePage) ? 0 : kInvalidCall;
    const int32_t value = f.call(v);
    if (v.invalid) return endInvalidCall(handle);
    const bool set = v.hasResult ? setRexxResult(result, v.result) : setRexxNumberResult(result, value);
    return set ? 0 : kInvalidCall;
}

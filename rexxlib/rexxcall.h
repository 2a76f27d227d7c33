// One call of a REXX function that acts on a session: the session checked,
// the arguments checked against the function's list and read, the client
// called. An invalid call ends the session and gives REXX error 40.
#pragma once
#include <cstdint>
#include <string>

#include "rexxlib/rexxinterpreter.h"

struct PipeClientSession;

// The values of a call's arguments by their position (0 is the handle).
struct RexxCallValues {
    PipeClientSession* session = nullptr;
    int32_t n[8] = {};  // whole numbers and keyword codes
    double r[8] = {};   // real numbers
    std::string t[8];   // texts
    std::string result; // a result other than the client's value
    bool hasResult = false;
    bool invalid = false; // the call turned out invalid while it ran
    // A text argument has a character that code page 850 lacks: the call
    // answers -4 and sends nothing.
    bool textOutsideCodePage = false;
};

// A function's arguments after the handle, one letter each: n whole number,
// r real number, t text (not empty), e text that may be empty, o text that
// may be empty or omitted (texts go to the program in its code page, see
// rexxtexts.h), s the name of one of the script's variables (not empty,
// kept as the script wrote it),
// and keywords: c count mode, y column type, x export format, i import
// format, d colour depth, p paper format, O orientation, E end style,
// L line type, F fill style, K style kind, A anchor, P proportion,
// M change mode. "*" takes any arguments after the handle and reads none.
struct RexxSessionFunction {
    const char* arguments;
    int32_t (*call)(RexxCallValues& v);
};

APIRET runRexxSessionCall(const RexxSessionFunction& f, ULONG argc, PRXSTRING argv, PRXSTRING result);
// The result of a call: the decimal value.
bool setRexxNumberResult(PRXSTRING result, int32_t value);

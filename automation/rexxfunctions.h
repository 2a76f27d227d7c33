// The REXX functions of the main program as the interpreter sees them: one
// table of rows, one dispatcher registered under every row's name while a
// macro runs, and the reading of the arguments that every row shares.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "automation/rexxapi.h"

struct QplWindow;

// Bits of a row's flags.
namespace rexxflag {
constexpr uint16_t window = 0x1; // argument 1 is a window handle, taken before the handler runs
constexpr uint16_t result = 0x2; // the handler writes the result, else it is "0"
} // namespace rexxflag

// The most arguments a call block carries, and the longest argument taken:
// a longer one fails the call before any handler sees it.
inline constexpr int16_t kMaxRexxArguments = 20;
inline constexpr size_t kMaxRexxArgumentLength = 4096;
inline constexpr size_t kRexxResultLength = 256;

// `RexxCallBlock`: one call of a function, built by the dispatcher.
struct RexxCallBlock {
    QplWindow* window = nullptr;      // the window of argument 1, when the row takes one
    char result[kRexxResultLength]{}; // the handler's result, empty at the start
    const RXSTRING* args = nullptr;   // the arguments after the window
    int16_t count = 0;                // their number
};

using RexxRowHandler = int16_t (*)(RexxCallBlock& call);

// `RexxFunctionEntry`: one row of the function table.
struct RexxFunctionEntry {
    uint16_t flags;
    uint16_t minArgs; // the window argument included
    uint16_t maxArgs;
    const char* name;
    RexxRowHandler handler; // 1 success, 0 failure (error 40)
    // For the reference of the README (tools/macroreference.py): the
    // arguments in their order ("[...]" optional), and what it returns.
    const char* arguments = "";
    const char* returns = "";
};

// The window of a handle written as "%ld", looked up in the program's one
// registry of window handles; null when no open window has it.
using RexxWindowLookup = QplWindow* (*)(int32_t handle);

// A table of functions with the lookup of its window arguments.
struct RexxFunctionTable {
    const RexxFunctionEntry* rows = nullptr;
    int16_t count = 0;
    RexxWindowLookup findWindow = nullptr;
};

// Keeps the table and registers every row's name with the interpreter, all
// pointing at dispatchRexxFunction (a name registered twice stays one
// registration). 1, or 0 when a name could not be registered (the others
// are deregistered again). The interpreter keeps the registrations of each
// thread apart: these are the calling thread's.
int16_t registerRexxFunctionTable(const RexxFunctionTable& table);
// Deregisters every name of the kept table and forgets it.
void deregisterRexxFunctionTable();
// The names of the kept table registered, and deregistered again, for the
// calling thread (the one that runs the macro's interpreter); the table
// stays kept. 1, or 0 when a name could not be registered.
int16_t registerRexxFunctionNames();
void deregisterRexxFunctionNames();
// The first row of that name in the kept table, or null.
const RexxFunctionEntry* findRexxFunction(const char* name);

// The interpreter's entry point of every function: 0, or 40 after a box
// naming the function. The handler runs in the GUI thread (rexxcarry.h).
APIRET APIENTRY dispatchRexxFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ queueName, PRXSTRING result);
// The same call on a given table, without the interpreter: the result text
// goes to `result`. 0 or 40.
int32_t dispatchRexxCall(const RexxFunctionTable& table, const char* name, unsigned long argc, const RXSTRING* argv,
                         std::string& result);

// Arguments of a call block, 0-based after the window.
bool hasRexxArg(const RexxCallBlock& call, int16_t index);
// The argument's text (empty when omitted or absent).
std::string_view rexxArg(const RexxCallBlock& call, int16_t index);
// The argument in upper case, for keywords.
std::string rexxKeyword(const RexxCallBlock& call, int16_t index);
// Reads the argument as a decimal integer: an optional sign and digits
// within 32 bits, nothing else (no blanks, no exponent, no empty text).
// False for an omitted argument or anything else.
bool readRexxNumber(const RexxCallBlock& call, int16_t index, int32_t* out);
bool parseRexxNumber(std::string_view text, int32_t* out);
// Writes the result text (cut to 255 characters).
void setRexxResult(RexxCallBlock& call, std::string_view text);
void setRexxResultNumber(RexxCallBlock& call, int64_t value);

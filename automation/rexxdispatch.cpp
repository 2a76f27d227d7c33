// The one dispatcher of the REXX functions: finds the row, checks the
// argument count and the window, runs the handler and writes the result.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>

#include "automation/rexxcarry.h"
#include "automation/rexxfunctions.h"
#include "framework/base/alert.h"
#include "resources/stringids.h"

namespace {

// Global: the table registered while a macro runs (none otherwise).
RexxFunctionTable registered;

// Returned for every failed call. The interpreter takes any non-zero return of a function as an
// error in the macro; 40 is REXX's number for an incorrect call to a routine.
constexpr int32_t kRexxError = 40;

// Shows the message and returns the error code, so that a failing check can report and leave in
// one statement.
int32_t failCall(StringId id, const char* name) {
    showMessage(id, 1, name);
    return kRexxError;
}

// Finds out whether an earlier row has the same name. In a table with the names A, B, A the third
// row is passed over, which agrees with the lookups: they take the first matching row.
bool isRegisteredBefore(const RexxFunctionTable& table, int16_t row) {
    for (int16_t i = 0; i < row; ++i)
        if (std::strcmp(table.rows[i].name, table.rows[row].name) == 0) return true;
    return false;
}

// The interpreter keeps the functions of each thread that calls it apart:
// the names go to the thread that runs the macro.
bool registerNames(const RexxFunctionTable& table) {
    for (int16_t i = 0; i < table.count; ++i) {
        if (isRegisteredBefore(table, i)) continue;
        // All names lead to the same entry point, which finds the row again by the name the
        // interpreter passes.
        const APIRET rc = RexxRegisterFunctionExe(table.rows[i].name, dispatchRexxFunction);
        // A name that is already defined is no failure, so registering twice does no harm. On a
        // real failure the names done so far stay; registerRexxFunctionTable then removes them.
        if (rc != RXFUNC_OK && rc != RXFUNC_DEFINED) return false;
    }
    return true;
}

void deregisterNames(const RexxFunctionTable& table) {
    for (int16_t i = 0; i < table.count; ++i)
        if (!isRegisteredBefore(table, i)) RexxDeregisterFunction(table.rows[i].name);
}

} // namespace

// The old names must go first, since they are found through the stored table. The new table is
// stored before its names are registered, so that the clean-up after a failure can find them.
int16_t registerRexxFunctionTable(const RexxFunctionTable& table) {
    deregisterRexxFunctionTable();
    registered = table;
    if (registerNames(registered)) return 1;
    deregisterRexxFunctionTable();
    return 0;
}

// The names are taken off while the table still lists them; only then is it emptied.
void deregisterRexxFunctionTable() {
    deregisterNames(registered);
    registered = RexxFunctionTable{};
}

// Registers the names for the calling thread only and leaves the stored table alone.
int16_t registerRexxFunctionNames() { return registerNames(registered) ? 1 : 0; }

void deregisterRexxFunctionNames() { deregisterNames(registered); }

// Compares names exactly, including case; a null name finds nothing.
const RexxFunctionEntry* findRexxFunction(const char* name) {
    for (int16_t i = 0; name && i < registered.count; ++i)
        if (std::strcmp(registered.rows[i].name, name) == 0) return &registered.rows[i];
    return nullptr;
}

// Runs one call against the given table and returns 0 or the error code. The checks go from the
// row to the arguments to the window, so a handler never sees a call that failed one of them.
int32_t dispatchRexxCall(const RexxFunctionTable& table, const char* name, unsigned long argc, const RXSTRING* argv,
                         std::string& result) {
    result.clear();
    const RexxFunctionEntry* row = nullptr;
    for (int16_t i = 0; name && i < table.count && !row; ++i)
        if (std::strcmp(table.rows[i].name, name) == 0) row = &table.rows[i];
    if (!row) return failCall(ids::framework::unknownRexxFunction, name ? name : "");
    // The row's limits include the window handle, which is removed from the arguments only later.
    // The common limit is checked as well, before the count is narrowed to 16 bits.
    if (argc < row->minArgs || argc > row->maxArgs || argc > static_cast<unsigned long>(kMaxRexxArguments))
        return failCall(ids::framework::rexxFunctionFailed, row->name);
    if (argc > 0 && !argv) return failCall(ids::framework::rexxFunctionFailed, row->name);
    for (unsigned long i = 0; i < argc; ++i)
        if (RXSTRLEN(argv[i]) > kMaxRexxArgumentLength) return failCall(ids::framework::rexxFunctionFailed, row->name);
    RexxCallBlock call;
    call.args = argv;
    call.count = static_cast<int16_t>(argc);
    if (row->flags & rexxflag::window) {
        int32_t handle = 0;
        // An omitted argument has a null pointer; it is read as empty text, which parseRexxNumber
        // refuses.
        if (argc == 0 ||
            !parseRexxNumber(std::string_view(RXSTRPTR(argv[0]) ? RXSTRPTR(argv[0]) : "", RXSTRLEN(argv[0])), &handle))
            return failCall(ids::framework::rexxFunctionFailed, row->name);
        call.window = table.findWindow ? table.findWindow(handle) : nullptr;
        if (!call.window) return failCall(ids::framework::rexxFunctionFailed, row->name);
        // The handler's indexes start after the handle: of three arguments it sees two, and its
        // index 0 is the macro's second argument.
        call.args = argv + 1;
        call.count = static_cast<int16_t>(argc - 1);
    }
    if (!row->handler || !row->handler(call)) return failCall(ids::framework::rexxFunctionFailed, row->name);
    // The search for the end stops at the size of the buffer. A function without a result of its
    // own gives the macro "0".
    result = (row->flags & rexxflag::result) ? std::string(call.result, strnlen(call.result, sizeof call.result))
                                             : std::string("0");
    return 0;
}

namespace {

// One call of a function, carried to the GUI thread, where the handlers run.
struct CarriedCall {
    // These pointers belong to the interpreter and are not copied; they stay valid because its
    // thread waits until the call has run.
    PCSZ name;
    ULONG argc;
    PRXSTRING argv;
    std::string text;
    int32_t rc = kRexxError;
};

void runCarriedCall(void* context) {
    auto* call = static_cast<CarriedCall*>(context);
    call->rc = dispatchRexxCall(registered, call->name, call->argc, call->argv, call->text);
}

} // namespace

// Entry point called by the interpreter. The call record can live on the stack because
// carryToGuiThread returns only after the work ran, or reports that it was not taken.
APIRET APIENTRY dispatchRexxFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
    CarriedCall call{name, argc, argv, {}};
    if (!carryToGuiThread(runCarriedCall, &call)) return static_cast<APIRET>(kRexxError);
    if (call.rc != 0) return static_cast<APIRET>(call.rc);
    const std::string& text = call.text;
    if (!result) return 0;
    // The interpreter's own buffer is used when the text fits. Otherwise the memory must come from
    // RexxAllocateMemory, because the interpreter releases it itself.
    if (!result->strptr || result->strlength < text.size()) {
        char* memory = static_cast<char*>(RexxAllocateMemory(text.size() + 1));
        if (!memory) return static_cast<APIRET>(kRexxError);
        result->strptr = memory;
    }
    std::memcpy(result->strptr, text.data(), text.size());
    result->strlength = text.size();
    return 0;
}

// Tells an omitted argument from an empty one: in F(1,,3) index 1 has a null pointer, while "" has
// a valid pointer and length 0.
bool hasRexxArg(const RexxCallBlock& call, int16_t index) {
    return index >= 0 && index < call.count && RXSTRPTR(call.args[index]) != nullptr;
}

// The view points into the interpreter's memory, so a handler must copy whatever it keeps after
// the call.
std::string_view rexxArg(const RexxCallBlock& call, int16_t index) {
    if (!hasRexxArg(call, index)) return {};
    return std::string_view(RXSTRPTR(call.args[index]), RXSTRLEN(call.args[index]));
}

std::string rexxKeyword(const RexxCallBlock& call, int16_t index) {
    std::string word(rexxArg(call, index));
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // bytes above 127 can be.
    for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return word;
}

// Accepts an optional sign and decimal digits, nothing else: no blanks, point or exponent. The
// output is written only on success.
bool parseRexxNumber(std::string_view text, int32_t* out) {
    size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    if (at == text.size()) return false;
    int64_t value = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
        // Allows one more than the largest value so that "-2147483648" gets through; the check
        // after the sign then refuses a plain "2147483648". Stopping here also keeps long digit
        // strings from overflowing the 64-bit value.
        if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) return false;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min()) return false;
    *out = static_cast<int32_t>(value);
    return true;
}

// False for an omitted argument as well as for a malformed one; the output then keeps its value,
// so a caller can set a default beforehand.
bool readRexxNumber(const RexxCallBlock& call, int16_t index, int32_t* out) {
    return hasRexxArg(call, index) && parseRexxNumber(rexxArg(call, index), out);
}

void setRexxResult(RexxCallBlock& call, std::string_view text) {
    // Longer text is cut to leave room for the final zero, by which dispatchRexxCall finds the
    // end.
    const size_t n = std::min(text.size(), sizeof call.result - 1);
    std::memcpy(call.result, text.data(), n);
    call.result[n] = '\0';
}

void setRexxResultNumber(RexxCallBlock& call, int64_t value) {
    std::snprintf(call.result, sizeof call.result, "%lld", static_cast<long long>(value));
}

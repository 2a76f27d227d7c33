// The exports of the REXX function library: scripts in other processes
// register them with RxFuncAdd and QrLoadFuncs and drive the program over
// its pipe. Each function but the four without a session runs the steps of
// runRexxSessionCall with its argument list and its client call.
#include <chrono>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "rexxlib/rexxarguments.h"
#include "rexxlib/rexxcall.h"
#include "rexxlib/rexxfunctiontable.h"
#include "rexxlib/rexxkeywords.h"
#include "rexxlib/rexxsessions.h"
#include "rexxlib/rexxtexts.h"
#include "rexxlib/rexxwholereplies.h"
#include "rpcclient/qavorpc.h"

// The interpreter's signature for an external function; the two unnamed parameters, the function's
// name and the queue's, are not used. The extern "C" keeps each symbol as written, so that it can
// be found by that name in the library. The return value is only the call's status: what the
// script sees as the function's value goes through the RXSTRING.
#define QR_FUNCTION(name) extern "C" APIRET APIENTRY name(PCSZ, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result)

namespace {

// A nonzero status makes the interpreter raise error 40, incorrect call to routine, in the script.
// Failures that a script is meant to test come back with status 0 and a negative number as the
// result.
constexpr APIRET kInvalidCall = 40;
// Regina finds libqavorexx.so by this name.
constexpr const char* kModuleName = "qavorexx";

// The status is 0 also for a session number that is not in the table: the script then gets "-2".
// Bad arguments cost more: the session is taken out of the table and ended before 40 is returned,
// so a script that traps the error has to begin a new one.
APIRET run(const RexxSessionFunction& f, ULONG argc, PRXSTRING argv, PRXSTRING result) {
    return runRexxSessionCall(f, argc, argv, result);
}

// Keeps the low 16 bits for the narrower parameters of the client calls, without a range check:
// 65537 becomes 1 and -1 becomes 65535.
uint16_t u16(int32_t v) { return static_cast<uint16_t>(v); }
// Colour parts wrap instead of being clamped: 300 becomes 44 and -1 becomes 255.
uint8_t low8(int32_t v) { return static_cast<uint8_t>(v & 0xFF); }

// The style is a copy of its own, so its address holds until the client call returns. Each caller
// fills one group of fields and sets the matching bit of fieldMask: 1 for the colour, 2 for the
// width, 4 for both ends, 8 for the line type.
int32_t lineStyle(RexxCallValues& v, RemoteLineStyle style) { return QG_LINESTYLE(v.session, &style); }
// Works like lineStyle with bits of its own: 1 for the first colour, 2 for the second, 4 for
// fillStyle, 8 for fillType.
int32_t fillStyle(RexxCallValues& v, RemoteFillStyle style) { return QG_FILLSTYLE(v.session, &style); }

// The stem's values through the interpreter's variable pool: the code of
// a failed fetch ("-4" no such variable or a bad name, "-3" no memory,
// "-1" any other), or 0.
int32_t fetchStemValue(const std::string& name, std::string& value) {
    SHVBLOCK block{};
    block.shvnext = nullptr;
    // The block wants a pointer to non-const text, but a fetch only reads the name.
    block.shvname.strptr = const_cast<char*>(name.c_str());
    block.shvname.strlength = name.size();
    block.shvnamelen = static_cast<ULONG>(name.size());
    // A null value pointer asks the interpreter to allocate the value itself, so no length has to
    // be guessed here. That memory then belongs to this function.
    block.shvvalue.strptr = nullptr;
    block.shvvalue.strlength = 0;
    // This fetch takes the name as it stands, without the upper-casing of the symbolic one, so the
    // caller has to pass it in the form the pool uses, such as "PTS.1".
    block.shvcode = RXSHV_FETCH;
    const APIRET rc = RexxVariablePool(&block);
    int32_t code = 0;
    // RXSHV_NOAVL is a code of its own and not a flag, so it is compared whole and before the
    // masks. The other values are flags that can come together; the first branch that matches
    // decides.
    if (rc == RXSHV_NOAVL || (rc & RXSHV_BADF))
        code = -1;
    else if (rc & (RXSHV_NEWV | RXSHV_BADN))
        code = -4;
    else if (rc & RXSHV_MEMFL)
        code = -3;
    else if (rc & ~static_cast<APIRET>(RXSHV_TRUNC))
        code = -1;
    // Freed on the failure paths too, whenever the interpreter supplied memory. The caller's text
    // is replaced only when the fetch succeeded.
    if (block.shvvalue.strptr) {
        if (code == 0) value.assign(block.shvvalue.strptr, block.shvvalue.strlength);
        RexxFreeMemory(block.shvvalue.strptr);
    }
    return code;
}

// Runs as the client call of QRGPOLYGON, so the session and the arguments are already checked. It
// reads the count from element 0 of the stem, then the elements from 1 on, and sends them as one
// array of doubles.
int32_t polygonFromStem(RexxCallValues& v) {
    // The stem's name must come with its dot, because the element number is appended directly:
    // "pts." leads to PTS.0, PTS.1 and so on.
    std::string stem = v.t[2];
    // The pool holds names in upper case and the direct fetch does not fold them. Only a to z are
    // changed; other bytes stay as the script passed them.
    for (char& c : stem)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // With invalid set, runRexxSessionCall ends the session and returns 40, whatever else the call
    // left in v. Each failure below returns through here before anything is sent to the program.
    auto failWith = [&](int32_t code) {
        v.invalid = true;
        v.hasResult = true;
        v.result = std::to_string(code);
        return code;
    };
    std::string value;
    if (const int32_t code = fetchStemValue(stem + "0", value)) return failWith(code);
    // The count must be plain digits: "6.0" or " 6" gives no number and fails the call.
    const auto m = parseRexxWholeNumber(value);
    if (!m) return failWith(-4);
    // One point takes two values, so a smaller count, zero and negative ones included, holds no
    // point.
    if (*m < 2) return failWith(-4);
    // The array grows with the values found, so a count that the stem does
    // not hold costs nothing before its first missing value.
    std::vector<double> points;
    // An odd last value has no partner and is dropped: a count of 7 reads elements 1 to 6 and
    // sends 3 points.
    const int32_t used = *m - *m % 2;
    for (int32_t i = 1; i <= used; ++i) {
        if (const int32_t code = fetchStemValue(stem + std::to_string(i), value)) return failWith(code);
        // A value that is not a number does not fail the call; it goes into the array as 0, which
        // keeps the pairs after it in step.
        points.push_back(parseRexxReal(value));
    }
    // The count sent is that of the points, half the number of doubles in the array.
    return QG_POLYGON(v.session, v.n[1], static_cast<uint32_t>(used / 2), points.data());
}

// Result: the column's role as its keyword (NONE, Y, X, Z, DEVIATION, DEVPLUS, DEVMINUS, Y2 ... DEVMINUS2), else the
// code as a number.
int32_t columnTypeResult(RexxCallValues& v) {
    // Keywords and error numbers share one result, so a script has to be ready for both, for
    // instance NONE or "-2".
    const int32_t code = QT_GETCOLTYPE(v.session, v.n[1], v.n[2]);
    // Codes without keyword (7 and 14) and error replies come back as numbers.
    const std::string_view word = columnTypeKeyword(code);
    v.hasResult = true;
    v.result = word.empty() ? std::to_string(code) : std::string(word);
    return code;
}

// Result: the cell's whole text in the script's UTF-8, or an error code.
int32_t cellResult(RexxCallValues& v) {
    std::string text;
    // The text is used only with code 0. Any other code becomes the result as a number and
    // whatever is in the text is dropped.
    const int32_t code = readWholeCell(v.session, v.n[1], v.n[2], v.n[3], text);
    v.hasResult = true;
    v.result = code == 0 ? convertReplyText(text) : std::to_string(code);
    return code;
}

// Result: the whole name of the element the user picked in the script's
// UTF-8, or an error code.
int32_t pollResult(RexxCallValues& v) {
    std::string name;
    const int32_t code = pollWholeName(v.session, name);
    v.hasResult = true;
    // Here success is a code above 0, unlike in cellResult: 0 is returned as "0" and carries no
    // name.
    v.result = code > 0 ? convertReplyText(name) : std::to_string(code);
    return code;
}

bool hasNoArguments(ULONG argc) { return argc == 0; }

} // namespace

// ---------------------------------------------------------------- without a session

// Arguments: none.
// Result: an empty text; every function of the library is registered.
QR_FUNCTION(QRLOADFUNCS) {
    (void)argv;
    // A wrong count is refused before any function is registered.
    if (!hasNoArguments(argc)) return kInvalidCall;
    for (const RexxFunctionEntry& f : rexxFunctionTable()) {
        const std::string n(f.name);
        // The table's name serves both as the name scripts call and as the entry point to look up.
        // The return codes are not read, so a function that is registered already does not stop
        // the loop.
        RexxRegisterFunctionDll(n.c_str(), kModuleName, n.c_str());
    }
    return setRexxResult(result, "") ? 0 : kInvalidCall;
}

// Arguments: none.
// Result: an empty text; every function of the library is dropped.
QR_FUNCTION(QRDROPFUNCS) {
    (void)argv;
    if (!hasNoArguments(argc)) return kInvalidCall;
    // The temporary string gives the C call a terminated name and lives until that call has
    // returned. As in QRLOADFUNCS, a function that is not registered does not stop the loop.
    for (const RexxFunctionEntry& f : rexxFunctionTable()) RexxDeregisterFunction(std::string(f.name).c_str());
    return setRexxResult(result, "") ? 0 : kInvalidCall;
}

// Arguments: any one value.
// Result: the session number, or 0 when no program serves the pipe.
QR_FUNCTION(QRBEGINSESSION) {
    (void)argv;
    // The argument has to be counted but its value is never read; it may even be omitted between
    // commas.
    if (argc != 1) return kInvalidCall;
    PipeClientSession* s = QS_BEGINSESSION();
    // 0 can stand for failure because checkSession refuses it as a session number: a script that
    // goes on with it gets "-2" from its next call.
    return setRexxNumberResult(result, s ? addRexxSession(s) : 0) ? 0 : kInvalidCall;
}

// Arguments: milliseconds.
// Result: 0 after the wait.
QR_FUNCTION(QRSLEEP) {
    if (argc != 1 || !isRexxArgumentPresent(argv[0])) return kInvalidCall;
    // Takes at most 9 digits, so the longest wait is 999999999 ms, about 11 and a half days.
    // Fractions such as "1.5" are an invalid call.
    const auto ms = parseRexxWholeNumber(rexxArgumentText(argv[0]));
    if (!ms) return kInvalidCall;
    // A negative time is accepted and returns at once, as 0 does. The wait blocks the calling
    // thread.
    if (*ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(*ms));
    return setRexxResult(result, "0") ? 0 : kInvalidCall;
}

// QrEndSession takes the session out of the table before it ends it, so
// that its number is dead from now on.
// Arguments: session, flag.
// Result: 0.
QR_FUNCTION(QRENDSESSION) {
    // The call itself does nothing: run is used here to check the session and the flag and to set
    // the result "0" while the session is still in the table.
    static constexpr RexxSessionFunction f{"n", [](RexxCallValues&) { return 0; }};
    const APIRET rc = run(f, argc, argv, result);
    // An unknown session also comes back with status 0, and that before the arguments are counted.
    // The test of argc therefore has to stand before argv[1] is read.
    if (rc != 0 || argc != 2) return rc;
    const auto handle = parseRexxWholeNumber(rexxArgumentText(argv[0]));
    const auto flag = parseRexxWholeNumber(rexxArgumentText(argv[1]));
    // Taking the session out of the table yields the pointer to end, or null for a number that is
    // not live, so a second QrEndSession on the same number ends nothing.
    if (handle && flag)
        if (PipeClientSession* s = takeRexxSession(*handle)) QS_ENDSESSION(s, u16(*flag));
    return rc;
}

// ---------------------------------------------------------------- tables

QR_FUNCTION(QRTOPEN) {
    // One letter per argument after the session, and letter k fills index k of the array for its
    // kind. "nen" thus gives n[1], t[2] and n[3]; the indexes in the lambda must follow the
    // letters.
    static constexpr RexxSessionFunction f{
        "nen", [](RexxCallValues& v) { return QT_OPEN(v.session, u16(v.n[1]), v.t[2].c_str(), u16(v.n[3])); }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRTCLOSE) {
    static constexpr RexxSessionFunction f{"n", [](RexxCallValues& v) { return QT_CLOSE(v.session, v.n[1]); }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRTSAVE) {
    static constexpr RexxSessionFunction f{
        "nt", [](RexxCallValues& v) { return QT_SAVE(v.session, v.n[1], v.t[2].c_str()); }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRTWRITECELL) {
    // The last letter is "e" and not "t", so a given but empty text is accepted here. Leaving it
    // out is still an invalid call.
    static constexpr RexxSessionFunction f{
        "nnne", [](RexxCallValues& v) { return QT_WRITECELL(v.session, v.n[1], v.n[2], v.n[3], v.t[4].c_str()); }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRTSETTITLES) {
    // All three texts must be given and not empty; an empty one ends the session instead of
    // clearing a title.
    static constexpr RexxSessionFunction f{"nttt", [](RexxCallValues& v) {
                                               return QT_SETTITLES(v.session, v.n[1], v.t[2].c_str(), v.t[3].c_str(),
                                                                   v.t[4].c_str());
                                           }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRTUSESTYLESHEET) {
    static constexpr RexxSessionFunction f{"ntnn", [](RexxCallValues& v) {
                                               return QT_USESTYLESHEET(v.session, v.n[1], v.t[2].c_str(), u16(v.n[3]),
                                                                       u16(v.n[4]));
                                           }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRTUSESTYLESHEETEXTD) {
    // The arguments of QRTUSESTYLESHEET in the same order, followed by two more numbers.
    static constexpr RexxSessionFunction f{"ntnnnn", [](RexxCallValues& v) {
                                               return QT_USESTYLESHEETEXTD(v.session, v.n[1], v.t[2].c_str(),
                                                                           u16(v.n[3]), u16(v.n[4]), u16(v.n[5]),
                                                                           u16(v.n[6]));
                                           }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRTSWAPMATRIX) {
    static constexpr RexxSessionFunction f{"n", [](RexxCallValues& v) { return QT_SWAPMATRIX(v.session, v.n[1]); }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRTSTATISTICS) {
    static constexpr RexxSessionFunction f{"n", [](RexxCallValues& v) { return QT_STATISTICS(v.session, v.n[1]); }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRTHISTOGRAM) {
    static constexpr RexxSessionFunction f{"n", [](RexxCallValues& v) { return QT_HISTOGRAM(v.session, v.n[1]); }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRTNUMOFLINES) {
    // The letter "c" looks the word up in kCountModes and leaves its code in n[2]. The reply
    // becomes the result as a number, since the lambda sets no result of its own.
    static constexpr RexxSessionFunction f{
        "nc", [](RexxCallValues& v) { return QT_NUMOFLINES(v.session, v.n[1], u16(v.n[2])); }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRTNUMOFCOLUMNS) {
    static constexpr RexxSessionFunction f{
        "nc", [](RexxCallValues& v) { return QT_NUMOFCOLUMNS(v.session, v.n[1], u16(v.n[2])); }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRTSETCOLTYPE) {
    // The role is given as a keyword from kColumnTypes, not as a number; a word that is not in the
    // table is an invalid call.
    static constexpr RexxSessionFunction f{
        "nny", [](RexxCallValues& v) { return QT_SETCOLTYPE(v.session, v.n[1], v.n[2], v.n[3]); }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRTGETCOLTYPE) {
    static constexpr RexxSessionFunction f{"nn", columnTypeResult};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRTSELECTALL) {
    static constexpr RexxSessionFunction f{
        "nn", [](RexxCallValues& v) { return QT_SELECTALL(v.session, v.n[1], u16(v.n[2])); }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRTSELECTRECT) {
    static constexpr RexxSessionFunction f{
        "nnnnn", [](RexxCallValues& v) { return QT_SELECTRECT(v.session, v.n[1], v.n[2], v.n[3], v.n[4], v.n[5]); }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRTREADCELL) {
    // cellResult sets the result text itself, so its return value is not what the script sees.
    static constexpr RexxSessionFunction f{"nnn", cellResult};
    return run(f, argc, argv, result);
}

// ---------------------------------------------------------------- graphs

QR_FUNCTION(QRGOPEN) {
    static constexpr RexxSessionFunction f{
        "ne", [](RexxCallValues& v) { return QG_OPEN(v.session, u16(v.n[1]), v.t[2].c_str()); }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRGOPENEXTD) {
    static constexpr RexxSessionFunction f{"nnne", [](RexxCallValues& v) {
                                               return QG_OPENEXTD(v.session, u16(v.n[1]), u16(v.n[2]), u16(v.n[3]),
                                                                  v.t[4].c_str());
                                           }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRGCLOSE) {
    static constexpr RexxSessionFunction f{"n", [](RexxCallValues& v) { return QG_CLOSE(v.session, v.n[1]); }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRGSAVE) {
    static constexpr RexxSessionFunction f{
        "nt", [](RexxCallValues& v) { return QG_SAVE(v.session, v.n[1], v.t[2].c_str()); }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRGPRINT) {
    // The letter "o" counts only as the last one: the text may be left out or omitted, and then
    // reads as empty. The session and one number are enough.
    static constexpr RexxSessionFunction f{
        "no", [](RexxCallValues& v) { return QG_PRINT(v.session, v.n[1], v.t[2].c_str()); }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRGRECALC) {
    static constexpr RexxSessionFunction f{"n", [](RexxCallValues& v) { return QG_RECALC(v.session, v.n[1]); }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRGOPTZOOMGRAPHWINDOW) {
    static constexpr RexxSessionFunction f{"n",
                                           [](RexxCallValues& v) { return QG_OPTZOOMGRAPHWINDOW(v.session, v.n[1]); }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRGCENTEROBJECTS) {
    static constexpr RexxSessionFunction f{"n", [](RexxCallValues& v) { return QG_CENTEROBJECTS(v.session, v.n[1]); }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRGEXPORT) {
    // Both the format and the colour depth are keywords, with a plain number between them. Only
    // the last two of the three codes are cut to 16 bits.
    static constexpr RexxSessionFunction f{"nxndt", [](RexxCallValues& v) {
                                               return QG_EXPORT(v.session, v.n[1], v.n[2], u16(v.n[3]), u16(v.n[4]),
                                                                v.t[5].c_str());
                                           }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRGIMPORT) {
    // A coordinate that cannot be read as a number is sent as 0, whereas a bad whole number or an
    // unknown format word ends the session.
    static constexpr RexxSessionFunction f{"nirrrrt", [](RexxCallValues& v) {
                                               return QG_IMPORT(v.session, v.n[1], v.n[2], v.r[3], v.r[4], v.r[5],
                                                                v.r[6], v.t[7].c_str());
                                           }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRGSETFORMAT) {
    // The letters are case-sensitive: "p" is a paper format and "P" a proportion, "O" an
    // orientation and "o" a text that may be missing.
    static constexpr RexxSessionFunction f{
        "npO", [](RexxCallValues& v) { return QG_SETFORMAT(v.session, v.n[1], u16(v.n[2]), u16(v.n[3])); }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRGCHGLINK) {
    static constexpr RexxSessionFunction f{
        "nnnt",
        [](RexxCallValues& v) { return QG_CHGLINK(v.session, v.n[1], u16(v.n[2]), u16(v.n[3]), v.t[4].c_str()); }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRGLINE) {
    static constexpr RexxSessionFunction f{
        "nrrrr", [](RexxCallValues& v) { return QG_LINE(v.session, v.n[1], v.r[2], v.r[3], v.r[4], v.r[5]); }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRGBAR) {
    static constexpr RexxSessionFunction f{
        "nrrrr", [](RexxCallValues& v) { return QG_BAR(v.session, v.n[1], v.r[2], v.r[3], v.r[4], v.r[5]); }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRGRFBOX) {
    static constexpr RexxSessionFunction f{
        "nrrrrr",
        [](RexxCallValues& v) { return QG_RFBOX(v.session, v.n[1], v.r[2], v.r[3], v.r[4], v.r[5], v.r[6]); }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRGELLPIE) {
    // The numbers keep their argument position whatever their kind: r[2] and r[3], then n[4] and
    // n[5], then r[6] and r[7].
    static constexpr RexxSessionFunction f{"nrrnnrr", [](RexxCallValues& v) {
                                               return QG_ELLPIE(v.session, v.n[1], v.r[2], v.r[3], u16(v.n[4]),
                                                                u16(v.n[5]), v.r[6], v.r[7]);
                                           }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRGTEXTBOX) {
    static constexpr RexxSessionFunction f{"nrrrrnt", [](RexxCallValues& v) {
                                               return QG_TEXTBOX(v.session, v.n[1], v.r[2], v.r[3], v.r[4], v.r[5],
                                                                 u16(v.n[6]), v.t[7].c_str());
                                           }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRGPOLYGON) {
    // The letter "s" passes the stem's name on without the code page conversion that "t" makes,
    // because the name goes back to the interpreter and not to the program.
    static constexpr RexxSessionFunction f{"ns", polygonFromStem};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRGLCOLOR) {
    // The three numbers are the colour parts; no graph number is passed, as the style goes out
    // with the session alone. The same holds for the other line and fill style functions.
    static constexpr RexxSessionFunction f{
        "nnn", [](RexxCallValues& v) {
            return lineStyle(
                v, RemoteLineStyle{.red = low8(v.n[1]), .green = low8(v.n[2]), .blue = low8(v.n[3]), .fieldMask = 1});
        }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRGLWIDTH) {
    static constexpr RexxSessionFunction f{
        "r", [](RexxCallValues& v) { return lineStyle(v, RemoteLineStyle{.width = v.r[1], .fieldMask = 2}); }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRGLENDSTYLE) {
    static constexpr RexxSessionFunction f{
        "EE", [](RexxCallValues& v) {
            int32_t start = v.n[1];
            int32_t end = v.n[2];
            // Square and round ends are not mixed on one line: the
            // start's style goes to both ends.
            if ((start == 0 && end == 2) || (start == 2 && end == 0)) end = start;
            // After the rule above, start 0 with end 2 is sent as 0 and 0, and start 2 with end 0
            // as 2 and 2. Any other pair goes out as given.
            return lineStyle(v, RemoteLineStyle{.startEnd = u16(start), .endEnd = u16(end), .fieldMask = 4});
        }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRGLTYPE) {
    static constexpr RexxSessionFunction f{
        "L", [](RexxCallValues& v) { return lineStyle(v, RemoteLineStyle{.lineType = u16(v.n[1]), .fieldMask = 8}); }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRGFCOLOR) {
    static constexpr RexxSessionFunction f{"nnn", [](RexxCallValues& v) {
                                               return fillStyle(v, RemoteFillStyle{.red1 = low8(v.n[1]),
                                                                                   .green1 = low8(v.n[2]),
                                                                                   .blue1 = low8(v.n[3]),
                                                                                   .fieldMask = 1});
                                           }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRGF2COLOR) {
    // Differs from QRGFCOLOR only in the fields and the mask: the second colour has its own bit,
    // so the two must not be swapped apart.
    static constexpr RexxSessionFunction f{"nnn", [](RexxCallValues& v) {
                                               return fillStyle(v, RemoteFillStyle{.red2 = low8(v.n[1]),
                                                                                   .green2 = low8(v.n[2]),
                                                                                   .blue2 = low8(v.n[3]),
                                                                                   .fieldMask = 2});
                                           }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRGFSTYLE) {
    static constexpr RexxSessionFunction f{
        "F", [](RexxCallValues& v) { return fillStyle(v, RemoteFillStyle{.fillStyle = u16(v.n[1]), .fieldMask = 4}); }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRGFTYPE) {
    // This one takes the bare number, without the keyword lookup that QRGFSTYLE has, and does not
    // check its range.
    static constexpr RexxSessionFunction f{
        "n", [](RexxCallValues& v) { return fillStyle(v, RemoteFillStyle{.fillType = u16(v.n[1]), .fieldMask = 8}); }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRGCHGOBJSTYLE) {
    static constexpr RexxSessionFunction f{
        "nKt", [](RexxCallValues& v) { return QG_CHGOBJSTYLE(v.session, v.n[1], u16(v.n[2]), v.t[3].c_str()); }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRGCHGOBJSTYLETO) {
    static constexpr RexxSessionFunction f{"nKtt", [](RexxCallValues& v) {
                                               return QG_CHGOBJSTYLETO(v.session, v.n[1], u16(v.n[2]), v.t[3].c_str(),
                                                                       v.t[4].c_str());
                                           }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRGCHGOBJTEXT) {
    static constexpr RexxSessionFunction f{
        "ntt", [](RexxCallValues& v) { return QG_CHGOBJTEXT(v.session, v.n[1], v.t[2].c_str(), v.t[3].c_str()); }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRGCHGOBJTEXTCOLOR) {
    // The three numbers after the first go out whole, without the cut to 8 bits that the line and
    // fill colours get.
    static constexpr RexxSessionFunction f{"nnnnt", [](RexxCallValues& v) {
                                               return QG_CHGOBJTEXTCOLOR(v.session, v.n[1], v.n[2], v.n[3], v.n[4],
                                                                         v.t[5].c_str());
                                           }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRGMOVEOBJ) {
    static constexpr RexxSessionFunction f{"nrrAMt", [](RexxCallValues& v) {
                                               return QG_MOVEOBJ(v.session, v.n[1], v.r[2], v.r[3], u16(v.n[4]),
                                                                 u16(v.n[5]), v.t[6].c_str());
                                           }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRGMOVEOBJTO) {
    static constexpr RexxSessionFunction f{
        "nAtt",
        [](RexxCallValues& v) { return QG_MOVEOBJTO(v.session, v.n[1], u16(v.n[2]), v.t[3].c_str(), v.t[4].c_str()); }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRGSIZEOBJ) {
    // Three keywords in a row, each with its own table: anchor, proportion, change mode. A word in
    // the wrong place is looked up in the wrong table and normally fails the call.
    static constexpr RexxSessionFunction f{"nrrAPMt", [](RexxCallValues& v) {
                                               return QG_SIZEOBJ(v.session, v.n[1], v.r[2], v.r[3], u16(v.n[4]),
                                                                 u16(v.n[5]), u16(v.n[6]), v.t[7].c_str());
                                           }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRGSIZEOBJTO) {
    static constexpr RexxSessionFunction f{"nAPtt", [](RexxCallValues& v) {
                                               return QG_SIZEOBJTO(v.session, v.n[1], u16(v.n[2]), u16(v.n[3]),
                                                                   v.t[4].c_str(), v.t[5].c_str());
                                           }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRGROTATEOBJ) {
    // The number in n[3] goes out as 16 unsigned bits: -90 is sent as 65446.
    static constexpr RexxSessionFunction f{
        "nAnt",
        [](RexxCallValues& v) { return QG_ROTATEOBJ(v.session, v.n[1], u16(v.n[2]), u16(v.n[3]), v.t[4].c_str()); }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRGCOPYOBJ) {
    static constexpr RexxSessionFunction f{
        "nt", [](RexxCallValues& v) { return QG_COPYOBJ(v.session, v.n[1], v.t[2].c_str()); }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRGDELETEOBJ) {
    static constexpr RexxSessionFunction f{
        "nt", [](RexxCallValues& v) { return QG_DELETEOBJ(v.session, v.n[1], v.t[2].c_str()); }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRGHIDEOBJ) {
    static constexpr RexxSessionFunction f{
        "nnt", [](RexxCallValues& v) { return QG_HIDEOBJ(v.session, v.n[1], u16(v.n[2]), v.t[3].c_str()); }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRGOBJNAME) {
    static constexpr RexxSessionFunction f{"t",
                                           [](RexxCallValues& v) { return QG_OBJNAME(v.session, v.t[1].c_str()); }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRGUPDATE) {
    static constexpr RexxSessionFunction f{"nn",
                                           [](RexxCallValues& v) { return QG_UPDATE(v.session, v.n[1], u16(v.n[2])); }};
    return run(f, argc, argv, result);
}
QR_FUNCTION(QRGPOLLOBJ) {
    // With "*" the arguments after the session are neither counted nor read.
    static constexpr RexxSessionFunction f{"*", pollResult};
    return run(f, argc, argv, result);
}

// ---------------------------------------------------------------- registration

static constexpr RexxFunctionEntry kFunctions[] = {
    {"QrDropFuncs", QRDROPFUNCS},
    {"QrLoadFuncs", QRLOADFUNCS},
    {"QrBeginSession", QRBEGINSESSION},
    {"QrEndSession", QRENDSESSION},
    {"QrTOpen", QRTOPEN},
    {"QrTClose", QRTCLOSE},
    {"QrTSave", QRTSAVE},
    {"QrTWriteCell", QRTWRITECELL},
    {"QrTSetTitles", QRTSETTITLES},
    {"QrTUseStylesheet", QRTUSESTYLESHEET},
    {"QrTSwapMatrix", QRTSWAPMATRIX},
    {"QrTStatistics", QRTSTATISTICS},
    {"QrTHistogram", QRTHISTOGRAM},
    {"QrTNumOfLines", QRTNUMOFLINES},
    {"QrTNumOfColumns", QRTNUMOFCOLUMNS},
    {"QrTSetColType", QRTSETCOLTYPE},
    {"QrTGetColType", QRTGETCOLTYPE},
    {"QrTSelectAll", QRTSELECTALL},
    {"QrTSelectRect", QRTSELECTRECT},
    {"QrTReadCell", QRTREADCELL},
    {"QrGOpen", QRGOPEN},
    {"QrGClose", QRGCLOSE},
    {"QrGSave", QRGSAVE},
    {"QrGPrint", QRGPRINT},
    {"QrGRecalc", QRGRECALC},
    {"QrGExport", QRGEXPORT},
    {"QrGImport", QRGIMPORT},
    {"QrGSetFormat", QRGSETFORMAT},
    {"QrGChgLink", QRGCHGLINK},
    {"QrGLine", QRGLINE},
    {"QrGBar", QRGBAR},
    {"QrGRfbox", QRGRFBOX},
    {"QrGEllpie", QRGELLPIE},
    {"QrGTextBox", QRGTEXTBOX},
    {"QrGPolygon", QRGPOLYGON},
    {"QrGLColor", QRGLCOLOR},
    {"QrGLWidth", QRGLWIDTH},
    {"QrGLEndStyle", QRGLENDSTYLE},
    {"QrGLType", QRGLTYPE},
    {"QrGFColor", QRGFCOLOR},
    {"QrGF2Color", QRGF2COLOR},
    {"QrGFStyle", QRGFSTYLE},
    {"QrGFType", QRGFTYPE},
    {"QrGChgObjStyle", QRGCHGOBJSTYLE},
    {"QrGChgObjStyleTo", QRGCHGOBJSTYLETO},
    {"QrGChgObjText", QRGCHGOBJTEXT},
    {"QrGMoveObj", QRGMOVEOBJ},
    {"QrGMoveObjTo", QRGMOVEOBJTO},
    {"QrGSizeObj", QRGSIZEOBJ},
    {"QrGSizeObjTo", QRGSIZEOBJTO},
    {"QrGRotateObj", QRGROTATEOBJ},
    {"QrGCopyObj", QRGCOPYOBJ},
    {"QrGHideObj", QRGHIDEOBJ},
    {"QrGDeleteObj", QRGDELETEOBJ},
    {"QrGObjName", QRGOBJNAME},
    {"QrGUpdate", QRGUPDATE},
    {"QrGPollObj", QRGPOLLOBJ},
    {"QrSleep", QRSLEEP},
    {"QrGOpenExtd", QRGOPENEXTD},
    {"QrGoptZoomGraphWindow", QRGOPTZOOMGRAPHWINDOW},
    {"QrTUseStylesheetExtd", QRTUSESTYLESHEETEXTD},
    {"QrGCenterObjects", QRGCENTEROBJECTS},
    {"QrGChgObjTextColor", QRGCHGOBJTEXTCOLOR},
};
// Ties the number of rows to a fixed count, so adding or removing a function means changing both.
// A function without a row is neither registered nor dropped by the library.
static_assert(std::size(kFunctions) == 63);

// The array has static storage, so the span stays valid as long as the library is loaded.
std::span<const RexxFunctionEntry> rexxFunctionTable() { return kFunctions; }

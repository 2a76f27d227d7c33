// The column evaluator and the model evaluator: compiled formulas run as
// postfix programs on a value stack.
#include "table/formulaeval.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <forward_list>
#include <vector>

#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "framework/base/numbers.h"
#include "framework/base/numfunc.h"
#include "framework/base/random.h"
#include "resources/stringids.h"
#include "table/formulacode.h"
#include "table/formulalink.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "text/markuptag.h"

namespace {

// Global: the one seed of the formula random numbers, as the program has one
// generator; formulas run in the main thread only.
int32_t gRandomSeed = -1;

// The longest cell text, in bytes, that readFormulaCell hands out in text mode. A cell of 38 bytes
// fails there instead of being cut.
constexpr int32_t kMaxCellTextForText = 37;

// Ends the evaluation of a line with an error id (0: no result).
struct LineFailure {
    // applyLink uses -1 after it has shown its own message, so a caller can tell a failure already
    // reported from an id still to be shown.
    int32_t errorId;
};

// Unwinds from any depth of the helpers below. It may only be reached under evaluateFormula or
// applyModelFunction, which catch LineFailure and turn it into a return code.
[[noreturn]] void failLine(int32_t errorId) { throw LineFailure{errorId}; }

// A missing cell travels through the evaluator as this one ordinary number, compared exactly.
// Arithmetic on it would turn it into a plausible but wrong value, so each operation has to test
// for it first.
bool isMissing(double v) { return v == kMissingValue; }

// A double truncated toward zero into int32, held at the ends of the range.
int32_t truncateToInt(double v) {
    // NaN fails both range tests below and would reach the cast, which is undefined for it.
    // Otherwise 3.9 gives 3, -3.9 gives -3 and 1e10 gives INT32_MAX.
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

struct FormulaValue {
    int16_t kind = 1; // 1 number, 2 text
    double number = 0;
    // Points into a string token of the code or into ValueStack::ownTexts, so a value must not
    // outlive the evaluation of its line.
    const char* text = nullptr; // not owned
};

// The stack of one line, with the texts the evaluator made itself.
struct ValueStack {
    FormulaValue values[kFormulaStackDepth];
    int32_t top = 0;
    // Values hold c_str() pointers into these strings. Short strings keep their characters inside
    // the string object itself, so a container that moves its elements would leave those pointers
    // dangling. Texts stay here until the line is done, even after their value is popped.
    std::forward_list<std::string> ownTexts; // nodes never move

    void push(const FormulaValue& v) {
        // A full stack ends the line with no result and no message, as an empty one does in pop.
        if (top >= kFormulaStackDepth) failLine(0);
        values[top++] = v;
    }
    void pushNumber(double n) { push(FormulaValue{1, n, nullptr}); }
    void pushText(const char* t) { push(FormulaValue{2, 0, t}); }
    void pushOwnText(std::string t) {
        ownTexts.push_front(std::move(t));
        pushText(ownTexts.front().c_str());
    }
    FormulaValue pop() {
        if (top <= 0) failLine(0);
        return values[--top];
    }
    // A text operand is converted by numberFromText, so a string literal or the result of LINK can
    // take part in arithmetic. popText is strict and does not turn a number into text.
    double popNumber() {
        const FormulaValue v = pop();
        return v.kind == 2 ? numberFromText(v.text) : v.number;
    }
    const char* popText() {
        const FormulaValue v = pop();
        if (v.kind != 2) failLine(0);
        return v.text;
    }
};

// With a numeric marker the values are compared, so a cell "-99.0" matches a marker "-99"; if
// either side does not parse, there is no match. A formatted column, or a marker that is not
// numeric, needs the exact same characters.
bool matchesMissingMarker(const TableDocument* doc, int32_t column, const char* text) {
    if (!doc->missingEnabled) return false;
    // A column without an entry in columnRecords counts as unformatted; the size test also guards
    // the indexing.
    const bool formatted = column >= 0 && column < static_cast<int32_t>(doc->columnRecords.size()) &&
                           doc->columnRecords[column].hasFormat == 1;
    if (doc->missingNumeric && !formatted) {
        double a = 0, b = 0;
        return parseNumber(text, &a) && parseNumber(doc->missingMarker, &b) && a == b;
    }
    return std::strcmp(text, doc->missingMarker) == 0;
}

// A missing cell comes back as kMissingValue and the line goes on; only text that is no number
// ends the line.
double readNumberCell(const TableDocument* doc, int32_t line, int32_t column) {
    double value = 0;
    int32_t errorId = 0;
    if (!readFormulaCell(doc, line, column, &value, nullptr, &errorId)) failLine(errorId);
    return value;
}

// a op b with the rules of empty cells.
double applyBinary(int16_t op, double a, double b) {
    const bool am = isMissing(a), bm = isMissing(b);
    switch (op) {
        case FormulaOpcode::add:
            if (am && bm) return kMissingValue;
            // A missing operand counts as nothing to add: missing + 5 is 5. In the same way
            // missing - 5 is -5 and 5 - missing is 5.
            return am ? b : bm ? a : a + b;
        case FormulaOpcode::subtract:
            if (am && bm) return kMissingValue;
            return am ? -b : bm ? a : a - b;
        case FormulaOpcode::multiply: return am || bm ? kMissingValue : a * b;
        case FormulaOpcode::divide:
            // Tested before the missing dividend, so missing / 0 is an error and not a missing
            // result.
            if (b == 0) failLine(ids::table::divisionByZero);
            if (am) return kMissingValue;
            // Dividing by a missing cell leaves the dividend, whereas multiplying by one gives a
            // missing result.
            return bm ? a : a / b;
        default: // power
            if (am) return kMissingValue;
            if (bm) return a;
            // Rejects what has no real result: (-8)^0.5 fails, while (-2)^3 passes and gives -8.
            // 0^0 is refused too, although std::pow would return 1.
            if ((a == 0 && b <= 0) || (a < 0 && b != std::trunc(b))) failLine(ids::table::invalidPower);
            return std::pow(a, b);
    }
}

// The functions of one argument; v is not missing.
double applyFunction(int16_t function, double v) {
    switch (function) {
        case FormulaFunction::sin: return std::sin(v);
        case FormulaFunction::asin: return std::asin(v);
        case FormulaFunction::cos: return std::cos(v);
        case FormulaFunction::acos: return std::acos(v);
        case FormulaFunction::tan: return std::tan(v);
        case FormulaFunction::atan: return std::atan(v);
        case FormulaFunction::sinh: return std::sinh(v);
        case FormulaFunction::cosh: return std::cosh(v);
        case FormulaFunction::tanh: return std::tanh(v);
        case FormulaFunction::asinh: return std::asinh(v);
        case FormulaFunction::acosh: {
            // arcosh, like artanh below, reports an argument outside its domain by returning the
            // missing value, which must become an error here or the cell would silently stay
            // empty.
            const double r = arcosh(v);
            if (isMissing(r)) failLine(ids::table::acoshOutOfRange);
            return r;
        }
        case FormulaFunction::atanh: {
            const double r = artanh(v);
            if (isMissing(r)) failLine(ids::table::atanhOutOfRange);
            return r;
        }
        case FormulaFunction::exp:
            // Keeps std::exp below the overflow of a double, which comes shortly above 709. The
            // limit holds for both signs, so -701 is an error too and not a result near zero.
            if (std::fabs(v) > 700) failLine(ids::table::exponentTooLarge);
            return std::exp(v);
        case FormulaFunction::log:
            if (v <= 0) failLine(ids::table::logOfNonPositive);
            return std::log10(v);
        case FormulaFunction::ln:
            if (v <= 0) failLine(ids::table::logOfNonPositive);
            return std::log(v);
        case FormulaFunction::sqrt:
            if (v < 0) failLine(ids::table::sqrtOfNegative);
            return std::sqrt(v);
        case FormulaFunction::abs: return v < 0 ? v * -1 : v;
        case FormulaFunction::fac: {
            const int32_t n = truncateToInt(v);
            // The clamp comes before the narrowing to int16_t, which would otherwise wrap 70000 to
            // 4464. Every value below -1 is passed on as -1, and a fraction is dropped: 5.7 gives
            // the factorial of 5.
            return factorial(static_cast<int16_t>(n > 32767 ? 32767 : n < -1 ? -1 : n));
        }
        case FormulaFunction::deg: return radToDeg(v);
        case FormulaFunction::rad: return degToRad(v);
        // The argument has no effect on the number drawn, but applyCall has popped it, and a
        // missing one gives a missing result without a draw. RANDOM and RANDOMGAUSS share one
        // seed.
        case FormulaFunction::random: return randomUniform(&gRandomSeed);
        case FormulaFunction::randomGauss: return randomGauss(&gRandomSeed);
        default: failLine(0);
    }
}

// The sample standard deviation of values (at least two). Two passes: the
// mean first, then the squared deviations from it, with the sum of the
// deviations taking out what the rounding of the mean left (the corrected
// two-pass sum). The one-pass sum of squares cancels to nothing for values
// far from zero (dates, large counts) and is never used.
double sampleDeviation(const std::vector<double>& values) {
    // For 1, 2, 3, 4 the mean is 2.5, the squares add up to 5 and the deviations to 0, so the
    // variance is 5 / 3 and the result about 1.291.
    const double n = static_cast<double>(values.size());
    double sum = 0;
    for (const double v : values) sum += v;
    const double mean = sum / n;
    double deviations = 0, squares = 0;
    for (const double v : values) {
        const double d = v - mean;
        deviations += d;
        squares += d * d;
    }
    double variance = (squares - deviations * deviations / n) / (n - 1);
    // Written as a negated test so that a NaN also becomes 0, along with a tiny negative value
    // from rounding.
    if (!(variance > 0)) variance = 0;
    return std::sqrt(variance);
}

// SUM, MEAN, STABW, STERR, MIN and MAX over the columns a to b of the line.
double applyRange(const FormulaEvalContext* context, int32_t line, int16_t function, ValueStack& stack) {
    // The arguments were pushed in order, so the last column lies on top and is popped first.
    const int32_t b = truncateToInt(stack.popNumber());
    const int32_t a = truncateToInt(stack.popNumber());
    const TableDocument* doc = context->doc;
    // The range needs at least two columns and cannot start at column 0, so 3 to 3 gives no
    // result. The test also keeps every column read below inside the table.
    if (!(0 < a && a < b && b < doc->columnCount)) failLine(0);
    const bool spread = function == FormulaFunction::stabw || function == FormulaFunction::sterr;
    std::vector<double> values;
    int32_t n = 0;
    double sum = 0, low = 0, high = 0;
    for (int32_t column = a; column <= b; ++column) {
        const double v = readNumberCell(doc, line, column);
        // Missing cells are left out of n as well, so MEAN divides by the values present. A cell
        // that cannot be read has already ended the line in readNumberCell.
        if (isMissing(v)) continue;
        if (n == 0 || v < low) low = v;
        if (n == 0 || v > high) high = v;
        sum += v;
        if (spread) values.push_back(v);
        ++n;
    }
    // With all cells missing even SUM gives no result, not 0.
    if (n == 0) failLine(0);
    switch (function) {
        case FormulaFunction::sum: return sum;
        case FormulaFunction::mean: return sum / n;
        case FormulaFunction::min: return low;
        case FormulaFunction::max: return high;
        default: {
            // The deviation divides by n - 1, so a single value has none.
            if (n < 2) failLine(0);
            const double deviation = sampleDeviation(values);
            return function == FormulaFunction::stabw ? deviation : deviation / std::sqrt(static_cast<double>(n));
        }
    }
}

// The nearest value above `line` in the formula's own column, not above the
// first line; missing when there is none. Lines already looked through are
// remembered, so a column computed from the top costs one look per line.
double previousColumnValue(FormulaEvalContext* context, int32_t line) {
    const int32_t first = context->firstLine < 0 ? 0 : context->firstLine;
    int32_t found = -1;
    bool failed = false;
    int32_t k = line - 1;
    for (; k >= first; --k) {
        if (k == context->scanUpTo && context->scanUpTo < line) {
            found = context->scanFound;
            failed = context->scanFailed;
            break;
        }
        double v = 0;
        int32_t errorId = 0;
        if (!readFormulaCell(context->doc, k, context->column, &v, nullptr, &errorId)) {
            // An unreadable cell stops the search like a value does. It is remembered as a
            // failure, so later lines fail too until a nearer value lies in between.
            found = k;
            failed = true;
            break;
        }
        if (!isMissing(v)) {
            found = k;
            break;
        }
    }
    // Stored before the failure is thrown, so that the next line profits from this search even
    // when the current one gives no result.
    if (line - 1 >= first) {
        context->scanUpTo = line - 1;
        context->scanFound = found;
        context->scanFailed = failed;
    }
    if (failed) failLine(0);
    // Only the line number is remembered; the value is read afresh from the cell.
    return found < 0 ? kMissingValue : readNumberCell(context->doc, found, context->column);
}

void parseContextFormat(FormulaEvalContext* context, const char* format) {
    context->dateFormat.assign(std::strlen(format) + 1, 0);
    parseDateFormat(context->dateFormat.data(), format);
    // A format with day or time parts but no month or year describes a length of time, which is
    // parsed and printed by other rules than a calendar date.
    context->isDuration =
        !hasMonthOrYearToken(context->dateFormat.data()) && hasDayOrTimeToken(context->dateFormat.data());
    context->formatParsed = 1;
}

// The column lies on top of the format text. The cell is read as text, so an empty, missing or
// overlong one ends the line, whereas text that does not match the format gives a missing value.
void applyDateToNumber(FormulaEvalContext* context, int32_t line, ValueStack& stack) {
    const int32_t column = truncateToInt(stack.popNumber());
    const char* format = stack.popText();
    std::string text;
    int32_t errorId = 0;
    if (!readFormulaCell(context->doc, line, column, nullptr, &text, &errorId)) failLine(errorId);
    if (!context->formatParsed) parseContextFormat(context, format);
    DateValue value = 0;
    if (!parseDateText(context->dateFormat.data(), text.c_str(), value, context->isDuration)) value = kMissingValue;
    stack.pushNumber(value);
}

void applyNumberToDate(FormulaEvalContext* context, int32_t line, ValueStack& stack) {
    const int32_t column = truncateToInt(stack.popNumber());
    const char* format = stack.popText();
    const double value = readNumberCell(context->doc, line, column);
    // A missing cell gives an empty text as a valid result, so the line does not fail.
    if (isMissing(value)) return stack.pushOwnText("");
    parseContextFormat(context, format);
    std::string out;
    if (context->isDuration)
        formatDurationValue(context->dateFormat.data(), value, out, 1);
    else
        formatCalendarValue(context->dateFormat.data(), value, out, 1);
    stack.pushOwnText(std::move(out));
}

void applyLink(FormulaEvalContext* context, LinkCache* cache, int32_t line, ValueStack& stack) {
    const double columnValue = stack.popNumber();
    const char* last = stack.popText();
    const char* path = last;
    const char* options = nullptr;
    // The call token does not carry its argument count, so the stack tells the two forms apart: a
    // second text below the one just popped means that one was the options and this one is the
    // path.
    if (stack.top > 0 && stack.values[stack.top - 1].kind == 2) {
        options = last;
        path = stack.popText();
    }
    // Rounded, unlike the column arguments of the range and date functions, which are truncated.
    const int32_t column = roundToInt(columnValue);
    std::string text;
    if (!readLinkedCell(context->doc, cache, path, options, line, column, &text)) {
        showMessage(ids::table::linkTableMissing, 0, path);
        failLine(-1);
    }
    stack.pushOwnText(std::move(text));
}

void applyCall(FormulaEvalContext* context, LinkCache* cache, int32_t line, int16_t function, ValueStack& stack) {
    switch (function) {
        case FormulaFunction::line: return stack.pushNumber(line);
        case FormulaFunction::link: return applyLink(context, cache, line, stack);
        case FormulaFunction::mean:
        case FormulaFunction::sum:
        case FormulaFunction::stabw:
        case FormulaFunction::sterr:
        case FormulaFunction::min:
        case FormulaFunction::max: return stack.pushNumber(applyRange(context, line, function, stack));
        case FormulaFunction::cum:
        case FormulaFunction::dif: {
            const double v = stack.popNumber();
            // The previous value is read from the formula's own column, so the result of each line
            // must be stored before the next is evaluated. With the inputs 2, missing, 3, CUM
            // gives 2, 2, 5. DIF is the previous value minus the current one: 10 above and 4 here
            // give 6.
            const double p = line == context->firstLine ? kMissingValue : previousColumnValue(context, line);
            if (isMissing(v)) return stack.pushNumber(p);
            if (isMissing(p)) return stack.pushNumber(v);
            return stack.pushNumber(function == FormulaFunction::cum ? v + p : p - v);
        }
        case FormulaFunction::dateToNumber: return applyDateToNumber(context, line, stack);
        case FormulaFunction::numberToDate: return applyNumberToDate(context, line, stack);
        default: {
            const double v = stack.popNumber();
            // Keeps the promise applyFunction relies on, that its argument is not missing.
            stack.pushNumber(isMissing(v) ? kMissingValue : applyFunction(function, v));
        }
    }
}

// Prints the value with the column's decimals, reads the print back and
// prints that again.
std::string formatResult(double value, int32_t decimals) {
    const double magnitude = std::fabs(value);
    // Missing becomes an empty cell text and must be caught before printing, or the marker number
    // itself would appear in the table.
    if (magnitude == kMissingValue) return std::string();
    const bool exponent = magnitude > 1e14 || (magnitude > 0 && magnitude < 1e-14);
    const int precision = decimals < 0 ? 0 : decimals > 14 ? 14 : decimals;
    // Fixed notation is used only up to 1e14 and with at most 14 decimals, so the text stays far
    // below this size.
    char text[400];
    std::snprintf(text, sizeof text, exponent ? "%1.*E" : "%.*f", precision, value);
    double back = 0;
    parseNumber(text, &back);
    std::snprintf(text, sizeof text, exponent ? "%1.*E" : "%.*f", precision, back);
    return text;
}

} // namespace

// With text null the cell is read as a number, and a missing cell succeeds with kMissingValue.
// With text given the cell is copied as text, and a missing cell fails with an empty string.
int16_t readFormulaCell(const TableDocument* doc, int32_t line, int32_t column, double* number, std::string* text,
                        int32_t* errorId) {
    *errorId = 0;
    const char* stored = getCellText(doc, line, column);
    // Markup contains a '/', so cells without one skip the conversion. A converted text is a new
    // block that this function must free; the stored text is not its own, which is why the release
    // below compares the pointers.
    char* plain = std::strchr(stored, '/') ? markupToPlainText(stored) : const_cast<char*>(stored);
    const bool missing = !*plain || matchesMissingMarker(doc, column, plain);
    int16_t ok = 1;
    if (!text) {
        if (missing)
            *number = kMissingValue;
        else
            ok = parseNumber(plain, number);
    } else if (missing || std::strlen(plain) > kMaxCellTextForText) {
        text->clear();
        ok = 0;
    } else {
        *text = plain;
    }
    if (plain != stored) freeMem(plain);
    return ok;
}

// Operands are pushed and each operation replaces its own by the result: the code 2 3 4 multiply
// add goes from 2, 3, 4 to 2, 12 and ends with 14. resultText is written only on success.
int16_t evaluateFormula(FormulaEvalContext* context, LinkCache* linkCache, int32_t line, const FormulaCode* code,
                        std::string* resultText, int32_t* errorId) {
    *errorId = 0;
    ValueStack stack;
    try {
        for (int16_t i = 0; i < code->count; ++i) {
            const FormulaToken& token = code->tokens[i];
            switch (token.opcode) {
                case FormulaOpcode::number: stack.pushNumber(token.number); break;
                case FormulaOpcode::string: stack.pushText(token.text); break;
                case FormulaOpcode::reference:
                    // Here column 0 is valid. The test is made per line against the table as it is
                    // now, since the compiled code holds only a column number.
                    if (token.operand < 0 || token.operand >= context->doc->columnCount) failLine(0);
                    stack.pushNumber(readNumberCell(context->doc, line, token.operand));
                    break;
                case FormulaOpcode::negate: {
                    const double v = stack.popNumber();
                    // Missing must pass unchanged: with its sign turned, isMissing would no longer
                    // recognise it.
                    stack.pushNumber(isMissing(v) ? v : v * -1);
                    break;
                }
                case FormulaOpcode::call: applyCall(context, linkCache, line, token.operand, stack); break;
                default: {
                    // The right operand was pushed last and comes off first; the order matters for
                    // subtract, divide and power.
                    const double b = stack.popNumber();
                    const double a = stack.popNumber();
                    stack.pushNumber(applyBinary(token.opcode, a, b));
                }
            }
        }
        const FormulaValue result = stack.pop();
        *resultText = result.kind == 2 ? std::string(result.text) : formatResult(result.number, context->decimals);
        return 1;
    } catch (const LineFailure& failure) {
        *errorId = failure.errorId;
        return 0;
    }
}

// In a model there are no cells or lines to work on, so these calls leave the top of the stack as
// it is: CUM of v is just v. MEAN is not listed because evaluateCompiledFormula handles it before
// asking.
bool modelLeavesArgument(int16_t function) {
    switch (function) {
        case FormulaFunction::line:
        case FormulaFunction::link:
        case FormulaFunction::sum:
        case FormulaFunction::stabw:
        case FormulaFunction::sterr:
        case FormulaFunction::min:
        case FormulaFunction::max:
        case FormulaFunction::cum:
        case FormulaFunction::dif:
        case FormulaFunction::dateToNumber:
        case FormulaFunction::numberToDate: return true;
        default: return false;
    }
}

// Turns the exception of applyFunction into a return code, as evaluateCompiledFormula has no
// handler of its own. On failure result keeps its old value.
int16_t applyModelFunction(int16_t function, double v, double* result, int32_t* errorId) {
    try {
        *result = applyFunction(function, v);
        return 1;
    } catch (const LineFailure& failure) {
        *errorId = failure.errorId;
        return 0;
    }
}

// Works on plain doubles without the rules for missing values. parameters is indexed from 1 to 10
// as in the tokens; element 0 is not read, because operand 0 means x.
int16_t evaluateCompiledFormula(const FormulaCode* code, const double* parameters, double x, double* result,
                                int32_t* errorId) {
    *errorId = 0;
    // Only what this evaluation leaves in errno counts: a value left by any
    // earlier call (a failed file lookup, say) must not fail the formula.
    errno = 0;
    double stack[kModelStackDepth];
    int32_t top = 0;
    for (int16_t i = 0; i < code->count; ++i) {
        const FormulaToken& token = code->tokens[i];
        // Strings push nothing, as the functions that would pop them do nothing in a model.
        if (token.opcode == FormulaOpcode::string) continue;
        // Every token but a string needs room for its result.
        if (top >= kModelStackDepth) return 0;
        switch (token.opcode) {
            case FormulaOpcode::number: stack[top++] = token.number; break;
            case FormulaOpcode::reference:
                if (token.operand < 0 || token.operand > 10) return 0;
                stack[top++] = token.operand == 0 ? x : parameters[token.operand];
                break;
            case FormulaOpcode::negate:
                if (top < 1) return 0;
                stack[top - 1] = -stack[top - 1];
                break;
            case FormulaOpcode::call: {
                const int16_t f = token.operand;
                if (f == FormulaFunction::mean) {
                    // MEAN takes no argument off the stack; it pushes the value set in the code
                    // beforehand.
                    stack[top++] = code->meanValue;
                    break;
                }
                if (top < 1) return 0;
                double& v = stack[top - 1];
                if (f == FormulaFunction::exp) {
                    // Bypasses the limit of 700 in applyFunction, so a large exponent raises no
                    // table error here.
                    v = modelExp(v);
                    break;
                }
                // v is passed by value and is also the target, so the result replaces the argument
                // in its stack slot.
                if (!modelLeavesArgument(f) && !applyModelFunction(f, v, &v, errorId)) return 0;
                break;
            }
            default: {
                if (top < 2) return 0;
                const double b = stack[--top];
                // The left operand is changed in place, so its slot becomes the result and the
                // stack shrinks by one.
                double& a = stack[top - 1];
                switch (token.opcode) {
                    case FormulaOpcode::add: a += b; break;
                    case FormulaOpcode::subtract: a -= b; break;
                    case FormulaOpcode::multiply: a *= b; break;
                    case FormulaOpcode::divide:
                        if (b == 0) {
                            *errorId = static_cast<int32_t>(ids::table::divisionByZero);
                            return 0;
                        }
                        a /= b;
                        break;
                    default:
                        if ((a == 0 && b <= 0) || (a < 0 && b != std::trunc(b))) {
                            errno = 1;
                            *errorId = static_cast<int32_t>(ids::table::invalidPower);
                            return 0;
                        }
                        a = modelPower(a, b);
                }
            }
        }
    }
    // Empty code, or code of strings only, leaves nothing to return.
    if (top < 1) return 0;
    *result = stack[top - 1];
    // Catches what the math functions report only through errno or the value, such as the arcsine
    // of 2. ERANGE alone is accepted, so an underflow to nearly 0 passes while an overflow fails
    // as not finite. errorId stays 0 in these cases, though *result has been written.
    if (errno == 1 || errno == 2 || errno == EDOM || !std::isfinite(*result)) return 0;
    return 1;
}

int32_t* formulaRandomSeed() { return &gRandomSeed; }

// Gives a seed from -1 down to -32768, negative like the initial one. It comes from std::rand, so
// without a call of std::srand each program run gets the same series of seeds.
void reseedFormulaRandom() { gRandomSeed = -1 - (std::rand() & 0x7FFF); }

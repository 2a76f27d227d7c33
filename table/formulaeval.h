// The two evaluators of compiled formulas: the column evaluator, which
// computes one line of a formula column (numbers, texts and empty cells),
// and the model evaluator of the fits, on doubles.
#pragma once
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/resources/dateformat.h"

struct TableDocument;
struct FormulaCode;
struct LinkCache;

// Depth of the column evaluator's value stack: what nested LINK calls with
// two texts need in a code of 100 tokens. A code that needs more fails its
// line without a message.
constexpr int32_t kFormulaStackDepth = 67;
// Depth of the model evaluator's stack (strings are skipped there).
constexpr int32_t kModelStackDepth = 50;

// The state of one column computation, set up by the recalculation and
// passed to every line.
struct FormulaEvalContext {
    TableDocument* doc = nullptr;
    int32_t firstLine = 0;
    int32_t lastLine = 0;
    int32_t column = 0;
    int32_t decimals = 2;              // 0 to 14
    std::vector<DateToken> dateFormat; // DATETONUMBER's parsed format
    int16_t formatParsed = 0;
    int16_t isDuration = 0; // the format has no month or year but a day or time
    // CUM and DIF look up the column for the nearest value above a line; the
    // answer for the lines up to scanUpTo is kept, so that a column computed
    // from the top costs one look per line.
    int32_t scanUpTo = -1;
    int32_t scanFound = -1;  // the line found, -1 for none
    bool scanFailed = false; // a cell in the way is not a number
};

// Computes one line. 1 with *resultText the cell's text, or 0 with *errorId:
// 0 (no result, nothing shown), an evaluation error's StringId for the caller
// to show, or -1 (a message was shown; the computation must stop).
int16_t evaluateFormula(FormulaEvalContext* context, LinkCache* linkCache, int32_t line, const FormulaCode* code,
                        std::string* resultText, int32_t* errorId);

// Computes a model for one x: parameters[k] is parameter k (1 to 10). The
// caller clears errno before a series of evaluations; the evaluation fails
// when errno is then 1, 2 or EDOM or the value is not finite, and sets errno
// to 1 on a power error. 1 with *result, or 0 with *errorId (0 or a StringId).
int16_t evaluateCompiledFormula(const FormulaCode* code, const double* parameters, double x, double* result,
                                int32_t* errorId);
// a^b in a model, a and b in the power's domain; the square is the product
// a·a, correctly rounded and several times faster than pow.
inline double modelPower(double a, double b) { return b == 2 ? a * a : std::pow(a, b); }
// EXP in a model: held at 1e300 and 1e-300 beyond an argument of 700.
inline double modelExp(double v) { return v > 700 ? 1e300 : v < -700 ? 1e-300 : std::exp(v); }
// Whether a function of ranges or texts, which leaves its argument in a
// model.
bool modelLeavesArgument(int16_t function);
// A function of one argument of the model evaluator at v (not EXP, MEAN or
// the functions of ranges, which it treats itself): 1 with *result, or 0
// with *errorId (0 or a StringId) when the function fails there.
int16_t applyModelFunction(int16_t function, double v, double* result, int32_t* errorId);

// Reads a cell as the column evaluator does: the text without its markup;
// empty, or equal to the table's missing-value marker when that is on, is
// missing. With text null: *number gets the value (kMissingValue for a
// missing cell); a text that does not begin with a number fails. With text:
// the cell's text is copied there; a missing cell or a text longer than 37
// characters fails (text emptied). 1, or 0 with *errorId 0.
int16_t readFormulaCell(const TableDocument* doc, int32_t line, int32_t column, double* number, std::string* text,
                        int32_t* errorId);

// The seed of RANDOM and RANDOMGAUSS, one for the program.
int32_t* formulaRandomSeed();
// Seeds the generator anew, as every recalculation does: -1 - r, r the next
// value (0 to 32767) of the standard library's generator.
void reseedFormulaRandom();

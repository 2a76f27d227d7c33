// The formula language of column formulas and fit models: its tokens, the
// compiled postfix code and the compiler that makes it.
#pragma once
#include <cstdint>

#include "framework/base/stringid.h"

// Token kinds of the tokenizer, which are also the operations of the code.
namespace FormulaOpcode {
constexpr int16_t end = -1;      // NUL or '#' (the rest is a comment)
constexpr int16_t number = 0;    // push the value
constexpr int16_t reference = 1; // push the column's cell, the parameter or x
constexpr int16_t add = 2;
constexpr int16_t subtract = 3;
constexpr int16_t multiply = 4;
constexpr int16_t divide = 5;
constexpr int16_t power = 6;
constexpr int16_t open = 7;
constexpr int16_t close = 8;
constexpr int16_t negate = 9;
constexpr int16_t call = 10; // operand: the FormulaFunction
constexpr int16_t comma = 11;
constexpr int16_t string = 12; // push the text
constexpr int16_t colon = 13;
} // namespace FormulaOpcode

// The functions of the language; the id is the operand of a call.
namespace FormulaFunction {
constexpr int16_t sin = 0, asin = 1, cos = 2, acos = 3, tan = 4, atan = 5, log = 6, ln = 7, line = 8, sqrt = 9,
                  deg = 10, rad = 11, exp = 12, mean = 13, fac = 14, link = 15, abs = 16, sinh = 17, asinh = 18,
                  cosh = 19, acosh = 20, tanh = 21, atanh = 22, sum = 23, stabw = 24, sterr = 25, min = 26, max = 27,
                  cum = 28, dif = 29, dateToNumber = 30, numberToDate = 31, random = 32, randomGauss = 33;
constexpr int16_t count = 34;
// The name of a function id ("SIN" ... "RANDOMGAUSS"), or null.
const char* name(int16_t id);
} // namespace FormulaFunction

// Compile error codes (see formulaErrorText for their messages).
namespace FormulaError {
constexpr int16_t none = 0;
constexpr int16_t badCharacter = 1;
constexpr int16_t unknownName = 2; // also a column number above 32767
constexpr int16_t syntax = 3;
constexpr int16_t tooManyTokens = 4;
constexpr int16_t closeExpected = 5;
constexpr int16_t openExpected = 6;
constexpr int16_t textAfterEnd = 7;
constexpr int16_t parameterGap = 8;
constexpr int16_t lineInModel = 9;
constexpr int16_t noStringMemory = 11;
constexpr int16_t stringOrReferenceExpected = 12;
constexpr int16_t commaExpected = 13;
constexpr int16_t colonExpected = 14;
constexpr int16_t numberToDateNotWhole = 16;
constexpr int16_t count = 17;
} // namespace FormulaError

// The message of a compile error code 0 to 16 (the formula dialogs and the
// fit show it); 0 outside.
StringId formulaErrorText(int16_t code);

// One token, also an element of the compiled code. A string token owns its
// text (a block of allocMem) until freeFormulaCode.
struct FormulaToken {
    int16_t opcode = FormulaOpcode::end;
    // reference: the column (column mode) or the parameter, 0 being x and 1
    // to 10 the parameters a to j; call: the FormulaFunction; else 0.
    int16_t operand = 0;
    double number = 0;    // number token
    char* text = nullptr; // string token
};

constexpr int16_t kMaxFormulaTokens = 100;
constexpr double kFormulaPi = 3.141592653589793;
constexpr double kFormulaE = 2.718281828459045;

// A compiled formula and the compiler's state. A local of whoever compiles
// and runs it; the string literals of its tokens belong to it and go with
// freeFormulaCode, after a failed compilation as well.
struct FormulaCode {
    FormulaToken tokens[kMaxFormulaTokens];
    int16_t count = 0;
    FormulaToken current;       // the lookahead
    bool currentOwned = false;  // current holds a text not yet in the code
    const char* text = nullptr; // not owned
    int32_t pos = 0;            // next character to read; after a failure the caret
    int16_t paramCount = 0;     // parameter mode: the parameters used, 1 to paramCount
    int16_t paramMode = 0;      // 0 column mode, 1 parameter mode
    double meanValue = 0;       // what MEAN gives in a model
};

// Compiles a NUL-terminated formula in column mode (0) or parameter mode (1).
// 1 with *errorCode 0, or 0 with *errorCode a FormulaError and code->pos the
// index of the last character read (the caret). Shows nothing. The literals
// stored so far stay in the code until freeFormulaCode.
int16_t compileFormula(const char* text, FormulaCode* code, int16_t* errorCode, int16_t paramMode);
// Releases the text of every string token; the token count.
int16_t freeFormulaCode(FormulaCode* code);

// Frees the code's literals when it goes out of scope.
struct FormulaCodeHolder {
    FormulaCode code;
    FormulaCodeHolder() = default;
    FormulaCodeHolder(const FormulaCodeHolder&) = delete;
    FormulaCodeHolder& operator=(const FormulaCodeHolder&) = delete;
    ~FormulaCodeHolder() { freeFormulaCode(&code); }
};

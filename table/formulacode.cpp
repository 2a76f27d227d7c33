// The formula compiler: a tokenizer with one token of lookahead and a
// recursive descent that emits postfix code. Every error leaves through one
// exception, caught in compileFormula.
#include "table/formulacode.h"

#include <cstring>
#include <string>

#include "framework/base/memory.h"
#include "framework/base/numbers.h"
#include "resources/stringids.h"

namespace {

// Turns formula text into a flat list of tokens in evaluation order: 2+3*x becomes 2, 3, x,
// multiply, add. compileFormula reads one token ahead and starts parseExpression, which descends
// through parseTerm and parsePower to parsePrimary and parseCall; operands are emitted as they are
// met and operators after their operands. All steps share the FormulaCode, where current is the
// token not yet consumed and pos lies just behind it. String texts are allocated while reading and
// pass from current to the token list when emitted, so a finished or failed code has to go through
// freeFormulaCode. Checks over the whole list follow once parsing has succeeded.
constexpr const char* kFunctionNames[FormulaFunction::count] = {
    "SIN",   "ASIN", "COS",   "ACOS",         "TAN",          "ATAN",   "LOG",        "LN",    "LINE",
    "SQRT",  "DEG",  "RAD",   "EXP",          "MEAN",         "FAC",    "LINK",       "ABS",   "SINH",
    "ASINH", "COSH", "ACOSH", "TANH",         "ATANH",        "SUM",    "STABW",      "STERR", "MIN",
    "MAX",   "CUM",  "DIF",   "DATETONUMBER", "NUMBERTODATE", "RANDOM", "RANDOMGAUSS"};

struct FormulaConstant {
    const char* name;
    double value;
};
constexpr FormulaConstant kConstants[] = {{"PI", kFormulaPi}, {"E", kFormulaE}};

// Indexed by error code, so the order has to follow the FormulaError values.
constexpr StringId kErrorTexts[FormulaError::count] = {
    ids::table::formulaNoError,           ids::table::formulaBadCharacter,
    ids::table::formulaUnknownName,       ids::table::formulaSyntax,
    ids::table::formulaTooLong,           ids::table::formulaCloseExpected,
    ids::table::formulaOpenExpected,      ids::table::formulaTextAfterEnd,
    ids::table::formulaParameterGap,      ids::table::formulaLineInModel,
    ids::table::formulaError10,           ids::table::formulaNoStringMemory,
    ids::table::formulaStringOrReference, ids::table::formulaCommaExpected,
    ids::table::formulaColonExpected,     ids::table::formulaError15,
    ids::table::formulaNumberToDateAlone};

// The largest value an int16_t operand can hold; readColumnReference rejects anything higher
// before it narrows the number.
constexpr int32_t kMaxColumnReference = 32767;

// The one way out of a failed compilation.
struct FormulaCompileError {
    int16_t code;
};

// Being noreturn, it lets functions with a result, and switch branches, end in fail without a
// return after it.
[[noreturn]] void fail(int16_t code) { throw FormulaCompileError{code}; }

// Plain ASCII ranges, independent of the locale: an accented letter is no letter here and ends up
// as a bad character.
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

char peekChar(const FormulaCode* code) { return code->text[code->pos]; }
// Moves on without testing for the end of the text, so callers look with peekChar first; stepping
// over the closing NUL would let the next read leave the text.
char takeChar(FormulaCode* code) { return code->text[code->pos++]; }

// Drops a literal that was read but never stored in the code.
void dropCurrentText(FormulaCode* code) {
    // currentOwned tells who frees the text: while it is set the string belongs to current, after
    // emitCurrent it belongs to the token list and must not be freed here.
    if (code->currentOwned) freeMem(code->current.text);
    code->currentOwned = false;
    code->current.text = nullptr;
}

void setCurrent(FormulaCode* code, int16_t opcode, int16_t operand = 0, double number = 0) {
    // The old literal has to go before current is overwritten, or a string that was read but not
    // emitted would be lost.
    dropCurrentText(code);
    code->current.opcode = opcode;
    code->current.operand = operand;
    code->current.number = number;
}

// Entered with pos behind the opening quote. There is no escape for a quote inside the string, and
// a string without a closing quote runs to the end of the text and is accepted.
void readString(FormulaCode* code) {
    const int32_t start = code->pos;
    while (peekChar(code) && peekChar(code) != '"') ++code->pos;
    const int32_t length = code->pos - start;
    if (peekChar(code) == '"') ++code->pos;
    // Set before the allocation, so that a failure leaves current without a text and nothing to
    // free.
    setCurrent(code, FormulaOpcode::string);
    char* copy = static_cast<char*>(allocMem(length + 1));
    if (!copy) fail(FormulaError::noStringMemory);
    std::memcpy(copy, code->text + start, static_cast<size_t>(length));
    code->current.text = copy;
    code->currentOwned = true;
}

void readNumber(FormulaCode* code) {
    std::string digits;
    while (isDigit(peekChar(code))) digits += takeChar(code);
    // A comma directly after the digits is a decimal comma: 1,5 is read as 1.5. This does not
    // collide with argument commas, since those the parser expects all follow a string.
    if (peekChar(code) == '.' || peekChar(code) == ',') {
        ++code->pos;
        digits += '.';
        while (isDigit(peekChar(code))) digits += takeChar(code);
    }
    if (peekChar(code) == 'E' || peekChar(code) == 'e') {
        digits += takeChar(code);
        if (peekChar(code) == '+' || peekChar(code) == '-') digits += takeChar(code);
        while (isDigit(peekChar(code))) digits += takeChar(code);
    }
    double value = 0;
    parseNumber(digits.c_str(), &value); // no digits at all: 0
    setCurrent(code, FormulaOpcode::number, 0, value);
}

bool readParameter(FormulaCode* code, char c) {
    // A letter followed by another letter starts a name, so in a model "a" is parameter 1 while
    // "abs" is left to readName. A lone e is therefore parameter 5 in a model, and the constant E
    // is reached only in column formulas.
    if (isLetter(code->text[code->pos + 1])) return false;
    int16_t operand = -1;
    if (c >= 'a' && c <= 'j')
        operand = static_cast<int16_t>(c - 'a' + 1);
    else if (c >= 'A' && c <= 'J')
        operand = static_cast<int16_t>(c - 'A' + 1);
    else if (c == 'x' || c == 'X')
        operand = 0;
    // Other single letters, such as k, go on to readName, which rejects them as unknown.
    if (operand < 0) return false;
    ++code->pos;
    setCurrent(code, FormulaOpcode::reference, operand);
    return true;
}

bool readColumnReference(FormulaCode* code, char c) {
    if (c != 'S' && c != 's' && c != 'C' && c != 'c') return false;
    // Without a digit behind it the letter belongs to a name such as SIN or COS, so pos must stay
    // untouched for readName.
    if (!isDigit(code->text[code->pos + 1])) return false;
    ++code->pos;
    int32_t column = 0;
    while (isDigit(peekChar(code))) {
        column = column * 10 + (takeChar(code) - '0');
        // Testing after each digit keeps the sum far from int32_t overflow, however many digits
        // follow. The rest of the number is passed over first, so that the reported position is
        // its last digit.
        if (column > kMaxColumnReference) {
            while (isDigit(peekChar(code))) ++code->pos;
            fail(FormulaError::unknownName);
        }
    }
    setCurrent(code, FormulaOpcode::reference, static_cast<int16_t>(column));
    return true;
}

void readName(FormulaCode* code) {
    std::string name;
    while (isLetter(peekChar(code))) name += upper(takeChar(code));
    // The index of the name is the function id put into the token, so the table's order has to
    // match the ids in FormulaFunction. Names are compared in upper case, which makes "sin" and
    // "SIN" equal.
    for (int16_t id = 0; id < FormulaFunction::count; ++id)
        if (name == kFunctionNames[id]) return setCurrent(code, FormulaOpcode::call, id);
    for (const FormulaConstant& constant : kConstants)
        if (name == constant.name) return setCurrent(code, FormulaOpcode::number, 0, constant.value);
    fail(FormulaError::unknownName);
}

// Reads the next token into code->current.
void readFormulaToken(FormulaCode* code) {
    while (peekChar(code) == ' ') ++code->pos;
    const char c = peekChar(code);
    // '#' ends the formula and what follows it is ignored. NUL has to be caught before the strchr
    // below, which would find the terminator of kSingles and give index 9, one past the nine
    // opcodes. pos stays on the NUL, so reading again gives the end again.
    if (c == '\0' || c == '#') {
        if (c) ++code->pos;
        return setCurrent(code, FormulaOpcode::end);
    }
    constexpr const char* kSingles = "+-*/^(),:";
    constexpr int16_t kSingleOpcodes[] = {FormulaOpcode::add,    FormulaOpcode::subtract, FormulaOpcode::multiply,
                                          FormulaOpcode::divide, FormulaOpcode::power,    FormulaOpcode::open,
                                          FormulaOpcode::close,  FormulaOpcode::comma,    FormulaOpcode::colon};
    if (const char* single = std::strchr(kSingles, c)) {
        ++code->pos;
        return setCurrent(code, kSingleOpcodes[single - kSingles]);
    }
    if (c == '"') {
        ++code->pos;
        return readString(code);
    }
    if (isDigit(c) || c == '.') return readNumber(code);
    if (isLetter(c)) {
        if (code->paramMode ? readParameter(code, c) : readColumnReference(code, c)) return;
        return readName(code);
    }
    // Stepping over the character first makes the step back in compileFormula land exactly on it.
    ++code->pos;
    fail(FormulaError::badCharacter);
}

void emit(FormulaCode* code, const FormulaToken& token) {
    if (code->count >= kMaxFormulaTokens) fail(FormulaError::tooManyTokens);
    code->tokens[code->count++] = token;
}

void emitOperator(FormulaCode* code, int16_t opcode) {
    FormulaToken token;
    token.opcode = opcode;
    emit(code, token);
}

void emitNumber(FormulaCode* code, double value) {
    FormulaToken token;
    token.opcode = FormulaOpcode::number;
    token.number = value;
    emit(code, token);
}

void emitCall(FormulaCode* code, int16_t function) {
    FormulaToken token;
    token.opcode = FormulaOpcode::call;
    token.operand = function;
    emit(code, token);
}

// Emits the current token (a string's text passes to the code).
void emitCurrent(FormulaCode* code) {
    // Ownership is given up only after emit has stored the token; if the list is full, emit throws
    // and compileFormula still frees the text.
    emit(code, code->current);
    code->currentOwned = false;
}

// Checks the current token and then reads the next one, so on success current is already the token
// behind the expected one.
void expect(FormulaCode* code, int16_t opcode, int16_t error) {
    if (code->current.opcode != opcode) fail(error);
    readFormulaToken(code);
}

void parseExpression(FormulaCode* code);

void parseStringArgument(FormulaCode* code) {
    if (code->current.opcode != FormulaOpcode::string) fail(FormulaError::stringOrReferenceExpected);
    emitCurrent(code);
    readFormulaToken(code);
}

// A reference argument of the range and date forms, emitted as its number.
void parseColumnNumberArgument(FormulaCode* code) {
    if (code->current.opcode != FormulaOpcode::reference) fail(FormulaError::stringOrReferenceExpected);
    // MEAN(S2:S5) becomes the numbers 2 and 5 followed by the call: the evaluator gets the column
    // numbers, not the values in those columns.
    emitNumber(code, code->current.operand);
    readFormulaToken(code);
}

void parseCall(FormulaCode* code) {
    // Kept in a local because reading the arguments overwrites current.
    const int16_t function = code->current.operand;
    // LINE stands without parentheses, so its call is emitted before any '(' is looked for.
    if (function == FormulaFunction::line) {
        if (code->paramMode) fail(FormulaError::lineInModel);
        emitCall(code, function);
        return readFormulaToken(code);
    }
    readFormulaToken(code);
    expect(code, FormulaOpcode::open, FormulaError::openExpected);
    switch (function) {
        case FormulaFunction::link:
            parseStringArgument(code);
            expect(code, FormulaOpcode::comma, FormulaError::commaExpected);
            // The second string is optional: LINK takes a string and an expression, or two strings
            // and an expression.
            if (code->current.opcode == FormulaOpcode::string) {
                emitCurrent(code);
                readFormulaToken(code);
                expect(code, FormulaOpcode::comma, FormulaError::commaExpected);
            }
            parseExpression(code);
            break;
        case FormulaFunction::dateToNumber:
        case FormulaFunction::numberToDate:
            parseStringArgument(code);
            expect(code, FormulaOpcode::comma, FormulaError::commaExpected);
            parseColumnNumberArgument(code);
            break;
        case FormulaFunction::mean:
        case FormulaFunction::sum:
        case FormulaFunction::stabw:
        case FormulaFunction::sterr:
        case FormulaFunction::min:
        case FormulaFunction::max:
            parseColumnNumberArgument(code);
            expect(code, FormulaOpcode::colon, FormulaError::colonExpected);
            parseColumnNumberArgument(code);
            break;
        // Every other function takes exactly one expression.
        default: parseExpression(code); break;
    }
    if (code->current.opcode != FormulaOpcode::close) fail(FormulaError::closeExpected);
    emitCall(code, function);
    readFormulaToken(code);
}

void parsePrimary(FormulaCode* code) {
    switch (code->current.opcode) {
        case FormulaOpcode::number:
        case FormulaOpcode::reference: emitCurrent(code); return readFormulaToken(code);
        case FormulaOpcode::open:
            // Parentheses emit nothing themselves; they only decide the order in which their
            // contents are emitted.
            readFormulaToken(code);
            parseExpression(code);
            if (code->current.opcode != FormulaOpcode::close) fail(FormulaError::closeExpected);
            return readFormulaToken(code);
        case FormulaOpcode::call: return parseCall(code);
        // A sign is not accepted here, so 2*-3 and 2^-1 are syntax errors, while 2^(-1) works
        // because the parentheses start a new expression.
        default: fail(FormulaError::syntax);
    }
}

// One '^' at most: a^b^c leaves the second '^' to the caller.
void parsePower(FormulaCode* code) {
    parsePrimary(code);
    // As no caller accepts another '^' either, a^b^c ends as text after the end, or as a missing
    // ')' inside parentheses.
    if (code->current.opcode != FormulaOpcode::power) return;
    readFormulaToken(code);
    parsePrimary(code);
    emitOperator(code, FormulaOpcode::power);
}

void parseTerm(FormulaCode* code) {
    parsePower(code);
    while (code->current.opcode == FormulaOpcode::multiply || code->current.opcode == FormulaOpcode::divide) {
        // Saved before the next token replaces it. Emitting inside the loop groups from the left:
        // 8/4/2 gives 8, 4, divide, 2, divide, which is 1.
        const int16_t op = code->current.opcode;
        readFormulaToken(code);
        parsePower(code);
        emitOperator(code, op);
    }
}

// A leading '-' negates the whole first term: -2^2 is -4.
void parseExpression(FormulaCode* code) {
    bool negate = false;
    if (code->current.opcode == FormulaOpcode::add) {
        readFormulaToken(code);
    } else if (code->current.opcode == FormulaOpcode::subtract) {
        negate = true;
        readFormulaToken(code);
    }
    parseTerm(code);
    // Emitted before the further terms are read, so -2+5 becomes 2, negate, 5, add and gives 3.
    if (negate) emitOperator(code, FormulaOpcode::negate);
    while (code->current.opcode == FormulaOpcode::add || code->current.opcode == FormulaOpcode::subtract) {
        const int16_t op = code->current.opcode;
        readFormulaToken(code);
        parseTerm(code);
        emitOperator(code, op);
    }
}

// NUMBERTODATE("format", Sn) must be the whole formula: the call third, a
// format of two characters or more first and the column number second.
void checkNumberToDate(const FormulaCode* code) {
    // The only accepted list is string, number, call at positions 0, 1 and 2. A trailing +1 makes
    // count 5 and a leading minus makes it 4, and both fail; a format of one character leaves
    // lastString at -1 and fails too.
    int32_t callAt = -1, lastString = -1, lastNumber = -1;
    for (int32_t i = 0; i < code->count; ++i) {
        const FormulaToken& token = code->tokens[i];
        if (token.opcode == FormulaOpcode::call && token.operand == FormulaFunction::numberToDate) {
            if (callAt >= 0 || i != 2) fail(FormulaError::numberToDateNotWhole);
            callAt = i;
        }
        if (token.opcode == FormulaOpcode::string && std::strlen(token.text) >= 2) lastString = i;
        if (token.opcode == FormulaOpcode::number) lastNumber = i;
    }
    if (callAt < 0) return;
    if (lastString != 0 || lastNumber != 1 || code->count != 3) fail(FormulaError::numberToDateNotWhole);
}

// The parameters used must be a, b, c ... without a gap.
void countParameters(FormulaCode* code) {
    // Slots 1 to 10 stand for a to j; slot 0 stays unused because operand 0 is x.
    bool used[11] = {};
    for (int32_t i = 0; i < code->count; ++i)
        if (code->tokens[i].opcode == FormulaOpcode::reference && code->tokens[i].operand >= 1 &&
            code->tokens[i].operand <= 10)
            used[code->tokens[i].operand] = true;
    int16_t n = 0;
    for (int k = 1; k <= 10; ++k) n = static_cast<int16_t>(n + used[k]);
    // With n different parameters in use, the first n must be the used ones. For a and c, n is 2
    // but slot 2 is empty, so the gap is reported.
    for (int k = 1; k <= n; ++k)
        if (!used[k]) fail(FormulaError::parameterGap);
    code->paramCount = n;
}

} // namespace

const char* FormulaFunction::name(int16_t id) { return id >= 0 && id < count ? kFunctionNames[id] : nullptr; }

// A code outside the table gives 0 instead of a text.
StringId formulaErrorText(int16_t code) { return code >= 0 && code < FormulaError::count ? kErrorTexts[code] : 0; }

int16_t compileFormula(const char* text, FormulaCode* code, int16_t* errorCode, int16_t paramMode) {
    // count and currentOwned are reset without freeing anything, so a code that still holds
    // strings has to go through freeFormulaCode before it is compiled again.
    code->count = 0;
    code->pos = 0;
    code->paramCount = 0;
    code->paramMode = paramMode ? 1 : 0;
    code->meanValue = 0;
    // Only the pointer is kept, so the text has to stay alive while it is being compiled; a null
    // text is read as an empty formula, which is a syntax error.
    code->text = text ? text : "";
    code->current = FormulaToken{};
    code->currentOwned = false;
    try {
        readFormulaToken(code);
        parseExpression(code);
        // The parser simply stops at a token it cannot use, so this test is what rejects "2 3".
        if (code->current.opcode != FormulaOpcode::end) fail(FormulaError::textAfterEnd);
        checkNumberToDate(code);
        // For column formulas paramCount stays 0, since their references are column numbers.
        if (code->paramMode) countParameters(code);
    } catch (const FormulaCompileError& error) {
        // Frees only a literal not yet emitted; strings already in the token list stay there for
        // freeFormulaCode.
        dropCurrentText(code);
        *errorCode = error.code;
        // pos lies behind the last token read, so one step back points at its last character: in
        // "2+?" it goes from 3 to 2, the question mark.
        if (code->pos > 0) --code->pos;
        return 0;
    }
    *errorCode = FormulaError::none;
    return 1;
}

int16_t freeFormulaCode(FormulaCode* code) {
    for (int16_t i = 0; i < code->count; ++i) {
        // Only string tokens own a text. count is left as it is and returned.
        if (code->tokens[i].opcode != FormulaOpcode::string) continue;
        freeMem(code->tokens[i].text);
        code->tokens[i].text = nullptr;
    }
    if (code->currentOwned) {
        freeMem(code->current.text);
        code->currentOwned = false;
    }
    code->current.text = nullptr;
    return code->count;
}

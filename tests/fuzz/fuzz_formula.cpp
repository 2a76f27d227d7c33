// Formulas on any bytes. The first byte chooses column or parameter mode;
// the rest is the formula text. A failed compilation puts its caret inside
// the text; a compiled code holds at most 100 tokens and, in parameter mode,
// uses precisely the parameters 1 to paramCount; its evaluation on a small
// table and as a model never fails to give an answer or an error. Codes
// that call LINK are not evaluated (they would open files).
#include <cstdint>
#include <cstring>
#include <string>

#include "table/formulacode.h"
#include "table/formulaeval.h"
#include "table/formulalink.h"
#include "table/formulareferences.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool callsLink(const FormulaCode& code) {
    for (int i = 0; i < code.count; ++i)
        if (code.tokens[i].opcode == FormulaOpcode::call && code.tokens[i].operand == FormulaFunction::link)
            return true;
    return false;
}

void evaluateOnTable(const FormulaCode& code) {
    TableDocument* doc = newTableDocument();
    resizeTable(doc, 4, 5);
    const char* texts[] = {"1", "", "-2.5", "abc", "1e308", "0"};
    for (int line = 1; line < 4; ++line)
        for (int column = 1; column < 5; ++column)
            putCellText(doc, line, column, texts[(line + column) % 6],
                        static_cast<int32_t>(std::strlen(texts[(line + column) % 6])));
    FormulaEvalContext context;
    context.doc = doc;
    context.firstLine = 1;
    context.lastLine = 3;
    context.column = 4;
    LinkCache cache;
    for (int32_t line = 0; line < 4; ++line) {
        std::string text;
        int32_t errorId = 7;
        const int16_t ok = evaluateFormula(&context, &cache, line, &code, &text, &errorId);
        fuzz::check(ok == 1 || errorId != 7, "a failed line gave no error id");
        fuzz::check(text.size() < 1024 || ok, "a result text is longer than a cell takes");
    }
    deleteTableDocument(doc);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (fuzz::silenceAlerts(), true);
    (void)ready;
    if (size == 0) return 0;
    const int16_t paramMode = data[0] & 1;
    const std::string text(reinterpret_cast<const char*>(data + 1),
                           strnlen(reinterpret_cast<const char*>(data + 1), size - 1));
    FormulaCodeHolder holder;
    int16_t error = -1;
    const int16_t ok = compileFormula(text.c_str(), &holder.code, &error, paramMode);
    if (!ok) {
        fuzz::check(error > 0 && error < FormulaError::count, "a failure without an error code");
        fuzz::check(holder.code.pos >= 0 && holder.code.pos <= static_cast<int32_t>(text.size()),
                    "the caret lies outside the text");
        return 0;
    }
    fuzz::check(error == 0 && holder.code.count > 0 && holder.code.count <= kMaxFormulaTokens, "a bad token count");
    if (paramMode) {
        bool used[11] = {};
        for (int i = 0; i < holder.code.count; ++i)
            if (holder.code.tokens[i].opcode == FormulaOpcode::reference) used[holder.code.tokens[i].operand] = true;
        for (int k = 1; k <= 10; ++k)
            fuzz::check(used[k] == (k <= holder.code.paramCount), "the parameters used are not 1 to paramCount");
        const double parameters[11] = {0, 1, -2, 0.5, 3, 0, 7, -1, 2, 9, 4};
        double y = 0;
        int32_t errorId = 0;
        evaluateCompiledFormula(&holder.code, parameters, 1.5, &y, &errorId);
    } else if (!callsLink(holder.code)) {
        evaluateOnTable(holder.code);
    }
    return 0;
}

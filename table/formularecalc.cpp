// Recalculation of formula columns: the lines of one column, the order of
// all columns, the floating-point check and the table edit around it.
#include "table/formularecalc.h"

#include <cerrno>
#include <cfenv>
#include <string>
#include <vector>

#include "framework/base/alert.h"
#include "framework/base/dynarray.h"
#include "framework/base/numfunc.h"
#include "resources/stringids.h"
#include "table/cellfitting.h"
#include "table/cellstore.h"
#include "table/formulacode.h"
#include "table/formulaeval.h"
#include "table/formulalink.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tableundo.h"
#include "table/tablewindowops.h"

namespace {

constexpr int kTrappedFlags = FE_OVERFLOW | FE_INVALID | FE_DIVBYZERO;

// A line raised a floating-point overflow, invalid operation or division by
// zero: the recalculation stops.
struct FormulaFloatTrap {};

void setDoneMark(TableDocument* doc, int32_t column, bool done) {
    uint8_t& marks = doc->columnRecords[column].formulaMarks;
    marks = static_cast<uint8_t>(done ? marks | kFormulaMark : marks & ~kFormulaMark);
}

bool isDone(const TableDocument* doc, int32_t column) {
    return (doc->columnRecords[column].formulaMarks & kFormulaMark) != 0;
}

// The first line from `from` on that holds no used cell in any column (the
// line count when all are used), in one walk over the filled cells.
int32_t firstUnusedLine(const TableDocument* doc, int32_t from) {
    if (from >= doc->lineCount) return from;
    std::vector<char> used(static_cast<size_t>(doc->lineCount - from), 0);
    for (const CellColumn& column : doc->cells) {
        int32_t line = from;
        for (const char* text = nextFilledCell(column, &line); text && line < doc->lineCount;
             ++line, text = nextFilledCell(column, &line))
            if (isTextUsed(text)) used[static_cast<size_t>(line - from)] = 1;
    }
    for (int32_t line = from; line < doc->lineCount; ++line)
        if (!used[static_cast<size_t>(line - from)]) return line;
    return doc->lineCount;
}

// A whole-column link: LINK("file"[, "options"], n) and nothing else.
bool isWholeColumnLink(const FormulaCode* code) {
    if (code->count != 3 && code->count != 4) return false;
    const FormulaToken& call = code->tokens[code->count - 1];
    if (call.opcode != FormulaOpcode::call || call.operand != FormulaFunction::link) return false;
    if (code->tokens[code->count - 2].opcode != FormulaOpcode::number) return false;
    for (int16_t i = 0; i < code->count - 2; ++i)
        if (code->tokens[i].opcode != FormulaOpcode::string) return false;
    return true;
}

int16_t runWholeColumnLink(FormulaEvalContext* context, LinkCache* cache, const FormulaCode* code) {
    const char* path = code->tokens[0].text;
    const char* options = code->count == 4 ? code->tokens[1].text : nullptr;
    const int32_t column = roundToInt(code->tokens[code->count - 2].number);
    copyLinkedColumn(context, cache, path, options, column);
    return 1;
}

// Evaluates one line with the floating-point flags cleared first; a flag
// the line raised stops the recalculation.
int16_t evaluateCheckedLine(FormulaEvalContext* context, LinkCache* cache, int32_t line, const FormulaCode* code,
                            std::string* text, int32_t* errorId) {
    std::feclearexcept(FE_ALL_EXCEPT);
    const int16_t ok = evaluateFormula(context, cache, line, code, text, errorId);
    if (std::fetestexcept(kTrappedFlags)) {
        errno = 2;
        throw FormulaFloatTrap{};
    }
    return ok;
}

// The columns a compiled formula refers to, or false when it does not compile.
bool collectReferences(const std::string& formula, std::vector<int32_t>* references) {
    FormulaCodeHolder holder;
    int16_t error = 0;
    if (!compileFormula(formula.c_str(), &holder.code, &error, 0)) return false;
    for (int16_t i = 0; i < holder.code.count; ++i)
        if (holder.code.tokens[i].opcode == FormulaOpcode::reference)
            references->push_back(holder.code.tokens[i].operand);
    return true;
}

constexpr int32_t kNeverDone = 0;

// The pass in which each column is done (1 on), kNeverDone for columns that
// never are. A column is done in the pass of its latest reference, one pass
// later when that reference lies to its right (the pass reaches it after
// the column); columns without formula are done in the first pass.
std::vector<int32_t> computePasses(const TableDocument* doc) {
    const int32_t count = doc->columnCount;
    std::vector<int32_t> pass(static_cast<size_t>(count), kNeverDone);
    std::vector<std::vector<int32_t>> references(static_cast<size_t>(count));
    std::vector<char> state(static_cast<size_t>(count), 0); // 0 new, 1 on the path, 2 resolved
    std::vector<char> compiles(static_cast<size_t>(count), 1);
    for (int32_t c = 0; c < count; ++c) {
        const std::string& formula = doc->columnRecords[c].formula;
        if (formula.empty()) {
            pass[c] = 1;
            state[c] = 2;
        } else {
            compiles[c] = collectReferences(formula, &references[c]);
        }
    }
    struct Frame {
        int32_t column;
        size_t next;
        int32_t pass;
    };
    std::vector<Frame> path;
    for (int32_t root = 0; root < count; ++root) {
        if (state[root]) continue;
        state[root] = 1;
        path.push_back({root, 0, compiles[root] ? 1 : kNeverDone});
        while (!path.empty()) {
            Frame& frame = path.back();
            const std::vector<int32_t>& refs = references[frame.column];
            if (frame.pass != kNeverDone && frame.next < refs.size()) {
                const int32_t d = refs[frame.next++];
                if (d <= 0 || d >= count || state[d] == 1) {
                    frame.pass = kNeverDone;
                } else if (state[d] == 0) {
                    state[d] = 1;
                    path.push_back({d, 0, compiles[d] ? 1 : kNeverDone});
                } else if (pass[d] == kNeverDone) {
                    frame.pass = kNeverDone;
                } else {
                    const int32_t p = d < frame.column ? pass[d] : pass[d] + 1;
                    if (p > frame.pass) frame.pass = p;
                }
                continue;
            }
            const Frame done = frame;
            path.pop_back();
            pass[done.column] = done.pass;
            state[done.column] = 2;
            if (path.empty()) break;
            Frame& parent = path.back();
            if (done.pass == kNeverDone) {
                parent.pass = kNeverDone;
            } else if (parent.pass != kNeverDone) {
                const int32_t p = done.column < parent.column ? done.pass : done.pass + 1;
                if (p > parent.pass) parent.pass = p;
            }
        }
    }
    return pass;
}

// Computes the columns pass by pass; false when a column failed.
bool computeInPasses(TableDocument* doc, LinkCache* cache) {
    const std::vector<int32_t> pass = computePasses(doc);
    std::vector<std::vector<int32_t>> byPass;
    for (int32_t c = 0; c < doc->columnCount; ++c) {
        if (doc->columnRecords[c].formula.empty()) {
            setDoneMark(doc, c, true);
            continue;
        }
        if (pass[c] == kNeverDone) continue;
        if (byPass.size() < static_cast<size_t>(pass[c])) byPass.resize(static_cast<size_t>(pass[c]));
        byPass[static_cast<size_t>(pass[c] - 1)].push_back(c);
    }
    for (const std::vector<int32_t>& columns : byPass)
        for (int32_t c : columns) {
            if (!recalcColumn(doc, c, cache)) return false;
            setDoneMark(doc, c, true);
        }
    return true;
}

void selectTitleCell(TableDocument* doc, int32_t column) {
    doc->selLine1 = doc->selLine2 = 0;
    doc->selColumn1 = doc->selColumn2 = column;
}

void showSelectionAnchor(TableDocument* doc) {
    doc->selLine2 = doc->selLine1;
    doc->selColumn2 = doc->selColumn1;
}

// The end of every recalculation: linked tables closed, the edit closed as
// one undo step, the window redrawn.
void finishRecalculation(TableDocument* doc) {
    closeLinkedTables(doc);
    showSelectionAnchor(doc);
    endTableEdit(doc, static_cast<int32_t>(ids::table::recalculation));
    invalidateTableArea(doc, nullptr);
    setTablePointer(0);
}

} // namespace

int16_t recalcColumn(TableDocument* doc, int32_t column, LinkCache* linkCache) {
    if (column < 0 || column >= doc->columnCount) return 0;
    const ColumnRecord& record = doc->columnRecords[column];
    FormulaEvalContext context;
    context.doc = doc;
    context.firstLine = record.formulaFirstLine;
    context.lastLine = record.formulaLastLine;
    context.column = column;
    context.decimals = record.formulaDecimals;
    if (context.lastLine < 2) context.lastLine = firstUnusedLine(doc, 2) - 1;
    const std::string formula = record.formula;
    FormulaCodeHolder holder;
    int16_t error = 0;
    if (!compileFormula(formula.c_str(), &holder.code, &error, 0)) {
        showFormulaError(formula.c_str(), holder.code.pos, error);
        return 0;
    }
    if (isWholeColumnLink(&holder.code)) return runWholeColumnLink(&context, linkCache, &holder.code);
    std::string text;
    // The column is fitted to its results once.
    CellFittingScope fitting(doc);
    for (int32_t line = context.firstLine < 0 ? 0 : context.firstLine; line <= context.lastLine; ++line) {
        int32_t errorId = 0;
        if (!evaluateCheckedLine(&context, linkCache, line, &holder.code, &text, &errorId)) {
            if (errorId == -1) return 0;
            if (errorId != 0 && showMessage(static_cast<StringId>(errorId), 1, column, line) == 0) return 0;
            text.assign(1, ' ');
        }
        if (!setCellText(doc, line, column, text.c_str(), 0)) {
            alertMessage(ids::graph::outOfMemory);
            return 0;
        }
    }
    return 1;
}

void recalcAllColumns(TableDocument* doc, LinkCache* linkCache) {
    setTablePointer(1);
    for (int32_t c = 0; c < doc->columnCount; ++c) setDoneMark(doc, c, false);
    beginTableEdit(doc);
    freeArray(&doc->linkedTables);
    bool completed = false;
    try {
        completed = computeInPasses(doc, linkCache);
    } catch (const FormulaFloatTrap&) {
        showPlainMessage(ids::table::floatingPointError);
    }
    closeLinkedTables(doc);
    // A column that failed or a floating-point error ends the work without
    // the report of columns left over.
    if (completed) {
        for (int32_t c = 0; c < doc->columnCount; ++c) {
            if (isDone(doc, c)) continue;
            selectTitleCell(doc, c);
            invalidateTableArea(doc, nullptr);
            showPlainMessage(ids::table::circularReference);
            break;
        }
    }
    finishRecalculation(doc);
}

void recalcColumns(TableDocument* doc, int32_t column) {
    if (!doc) return;
    reseedFormulaRandom();
    LinkCache cache;
    if (column < 0) return recalcAllColumns(doc, &cache);
    if (column >= doc->columnCount) return;
    setTablePointer(1);
    setDoneMark(doc, column, false);
    beginTableEdit(doc);
    freeArray(&doc->linkedTables);
    try {
        if (recalcColumn(doc, column, &cache)) setDoneMark(doc, column, true);
    } catch (const FormulaFloatTrap&) {
        showPlainMessage(ids::table::floatingPointError);
    }
    finishRecalculation(doc);
}

// The formula editor of a table column (the column formula command and the
// formula band of a column's header).
#include "table/window/formulaeditor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "framework/base/alert.h"
#include "framework/resources/reslib.h"
#include "framework/windows/dragdrop.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "resources/stringids.h"
#include "table/formulacode.h"
#include "table/formularecalc.h"
#include "table/tablecolumns.h"
#include "table/tabledocument.h"
#include "table/tablerecorders.h"
#include "table/tableundo.h"
#include "table/tablewindowops.h"
#include "table/window/tablemenus.h"
#include "table/window/tablewindowframe.h"

namespace {

namespace formulaitem {
constexpr int16_t label = 2;
constexpr int16_t formula = 13;
constexpr int16_t message = 14;
constexpr int16_t decimals = 16;
constexpr int16_t compute = 17;
constexpr int16_t store = 18;
constexpr int16_t firstLine = 22;
constexpr int16_t lastLine = 23;
constexpr int16_t link = 25;
} // namespace formulaitem

constexpr const char* kFormulaResource = "RSCEDFOR";
constexpr int kEditorTemplate = 0;
constexpr int16_t kFormulaHelp = 21231;
constexpr int16_t kFormulaEditorFormFlags = 5; // titled, centred
constexpr int16_t kMaxDecimals = 14;
// The message line shows the first 59 characters of a message of at most 80.
constexpr int kMessageRead = 81;
constexpr int kMessageShown = 59;
// The label "S<column> =" shows its first 7 characters.
constexpr int kLabelShown = 7;

// Compiles the formula of a pressed store or compute button. A formula that
// compiles, and an empty one, close the dialog with the button; one that
// does not shows its error in the message line, puts the caret at the error
// and keeps the dialog open.
int16_t checkFormula(QplForm* form, int16_t item) {
    char text[kFormulaBufferSize] = "";
    getFormItemText(form, formulaitem::formula, text, sizeof text);
    if (!text[0]) return item;
    FormulaCodeHolder holder;
    int16_t error = 0;
    if (compileFormula(text, &holder.code, &error, 0)) return item;
    beep();
    char message[kMessageRead] = "";
    copyResString(formulaErrorText(error), message, sizeof message);
    message[kMessageShown] = '\0';
    setFormItemText(form, formulaitem::message, message);
    showFormItem(form, formulaitem::message, 1);
    const auto caret = static_cast<int16_t>(std::clamp<int32_t>(holder.code.pos, 0, kFormulaBufferSize));
    focusFormItem(form, formulaitem::formula, caret, caret);
    return -1;
}

int16_t formulaDialogHandler(QplForm* form, int16_t item) {
    switch (item) {
        case formulaitem::compute:
        case formulaitem::store: return checkFormula(form, item);
        case formulaitem::link: {
            char text[kFormulaBufferSize] = "";
            getFormItemText(form, formulaitem::formula, text, sizeof text);
            if (insertLinkCall(text)) setFormItemText(form, formulaitem::formula, text);
            setFormFocus(form, formulaitem::formula);
            return -1;
        }
        default: return item;
    }
}

void fillFormulaDialog(QplForm* form, const char* text, int16_t decimals, int32_t column, int32_t firstLine,
                       int32_t lastLine) {
    char label[64] = "";
    const char* word = getResString(ids::table::formulaLabel);
    std::snprintf(label, sizeof label, "%.40s%li =", word ? word : "", static_cast<long>(column));
    label[kLabelShown] = '\0';
    setFormItemText(form, formulaitem::label, label);
    // A formula read from a file may be one character longer than the
    // editor types; it is shown whole, so that storing it loses nothing.
    const auto length = static_cast<int32_t>(std::strlen(text));
    setFormItemLimit(form, formulaitem::formula, std::max(kFormulaEditLimit, length));
    setFormItemText(form, formulaitem::formula, text);
    setFormItemInt(form, formulaitem::decimals, decimals);
    setFormItemInt(form, formulaitem::firstLine, firstLine);
    setFormItemInt(form, formulaitem::lastLine, lastLine);
    setFormItemText(form, formulaitem::message, "");
    showFormItem(form, formulaitem::message, 0);
}

// A range beyond the table grows it to the last line, keeping its columns,
// in the open edit: undo shrinks it again. A line beyond the table's limits
// is refused with a message.
bool growToLine(TableDocument* doc, int32_t lastLine) {
    if (lastLine >= kMaxTableLines) {
        alertMessage(ids::table::tableTooLarge);
        return false;
    }
    return recordTableSize(doc) && resizeTableWindow(doc, lastLine + 1, doc->columnCount);
}

// A line number of the range: negative numbers count as 0.
int32_t readLineItem(QplForm* form, int16_t item) { return std::max(getFormItemInt(form, item), 0); }

} // namespace

int16_t editFormulaDialog(char* text, int16_t* decimals, int32_t column, int32_t* firstLine, int32_t* lastLine) {
    QplForm form{};
    if (!openForm(&form, kFormulaResource, kEditorTemplate, formulaDialogHandler, kFormulaEditorFormFlags)) return 0;
    form.helpId = kFormulaHelp;
    fillFormulaDialog(&form, text, *decimals, column, *firstLine, *lastLine);
    const int16_t pressed = runForm(&form, formulaitem::formula);
    int16_t result = formularesult::cancelled;
    if (pressed == formulaitem::compute || pressed == formulaitem::store) {
        getFormItemText(&form, formulaitem::formula, text, kFormulaBufferSize);
        *decimals =
            static_cast<int16_t>(std::clamp<int32_t>(getFormItemInt(&form, formulaitem::decimals), 0, kMaxDecimals));
        *firstLine = readLineItem(&form, formulaitem::firstLine);
        *lastLine = readLineItem(&form, formulaitem::lastLine);
        result = pressed == formulaitem::compute ? formularesult::compute : formularesult::store;
    }
    closeForm(&form);
    return result;
}

void editColumnFormula(QplWindow* window, int32_t column) {
    TableDocument* doc = tableDocumentOf(window);
    if (!doc || doc->selColumn1 < 0) return;
    ColumnRecord record;
    if (!getColumnRecord(doc, column, &record)) return;
    int16_t decimals = record.formulaDecimals;
    int32_t firstLine = 1, lastLine = 0;
    if (!record.formula.empty()) {
        firstLine = record.formulaFirstLine;
        lastLine = record.formulaLastLine;
    }
    auto text = std::make_unique<char[]>(kFormulaBufferSize);
    std::snprintf(text.get(), kFormulaBufferSize, "%s", record.formula.c_str());
    const int16_t result = editFormulaDialog(text.get(), &decimals, column, &firstLine, &lastLine);
    if (result == formularesult::cancelled) return;
    beginTableEdit(doc);
    record.formula = text.get();
    record.formulaDecimals = static_cast<uint8_t>(decimals);
    record.formulaFirstLine = firstLine;
    record.formulaLastLine = lastLine;
    const bool fits = lastLine < doc->lineCount || growToLine(doc, lastLine);
    if (fits && setColumnRecord(doc, column, record)) {
        doc->flags |= tableflag::modified;
        if (result == formularesult::compute)
            recalcColumns(doc, column);
        else
            invalidateTableArea(doc, nullptr);
    }
    endTableEdit(doc, static_cast<int32_t>(ids::table::columnFormula));
}

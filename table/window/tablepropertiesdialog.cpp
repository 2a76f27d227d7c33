// The table properties dialog.
#include "table/window/tablepropertiesdialog.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/base/alert.h"
#include "framework/base/messageformat.h"
#include "framework/base/numbers.h"
#include "framework/resources/reslib.h"
#include "views/colourdialog.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "graph/editor/colourmodeldialog.h"
#include "resources/stringids.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tablewindowops.h"
#include "table/window/tableview.h"
#include "text/textformatdialog.h"

namespace {

namespace propertyitem {
// Shows a table's properties in a form and writes them back to the document when the user
// confirms. Font and colour model have dialogs of their own, so their choices gather in a
// PropertiesEdit that the form's callback reaches through userData, while the comment, marker and
// switches stay in the form's fields until they are read. The document changes only after OK: the
// fields and colour model are stored while the form is still open, and a new font is applied once
// it is closed.
constexpr int16_t size = 2;
constexpr int16_t limits = 3;
constexpr int16_t comment = 5;
constexpr int16_t missingEnabled = 7;
constexpr int16_t marker = 9;
constexpr int16_t ok = 10;
constexpr int16_t font = 12;
constexpr int16_t missingNumeric = 14;
constexpr int16_t colourModel = 15;
} // namespace propertyitem

constexpr int kPropertiesTemplate = 0;
constexpr int16_t kPropertiesHelp = 22100;
constexpr int16_t kFormFlags = 5; // titled, centred
// One byte of the marker's buffer is kept for the terminating zero.
constexpr int32_t kMarkerLimit = static_cast<int32_t>(sizeof TableDocument{}.missingMarker) - 1;

// Working copies for one run of the dialog. The document is borrowed, and cancelling drops the
// copies without touching it.
struct PropertiesEdit {
    QplForm form{};
    TableDocument* doc = nullptr;
    int16_t fontId = 0;
    int32_t fontSize = 0;
    int16_t colourModel = 0;
};

// Both dialogs get pointers to the working copies, not to the document, so cancelling the form
// also drops what was chosen in them.
int16_t propertiesCallback(QplForm* form, int16_t item) {
    auto* e = static_cast<PropertiesEdit*>(form->userData);
    if (item == propertyitem::font) {
        ColourModelPair model{e->colourModel, e->doc->cmykAllowed};
        chooseFont(&model, &e->fontId, &e->fontSize);
    } else if (item == propertyitem::colourModel) {
        editColorModel(&e->colourModel, e->doc->cmykAllowed);
    }
    return item;
}

// A null resource string counts as an empty format, so formatMessageText is not handed a null
// pointer.
std::string formatted(StringId id, std::span<const MessageArg> args) {
    std::string out;
    const char* format = getResString(id);
    formatMessageText(format ? format : "", args, out);
    return out;
}

// The columns up to the last one that is used or has a formula, column 0
// counted, and the used lines, each with its word.
std::string sizeText(const TableDocument* doc) {
    int32_t columns = usedColumnCount(doc);
    // Searching from the right, the first formula past the used columns settles the count: with 3
    // used columns and a formula at index 6, columns becomes 7. Formulas inside the used columns
    // cannot change it.
    for (int32_t c = doc->columnCount - 1; c >= columns; --c) {
        if (!doc->columnRecords[static_cast<size_t>(c)].formula.empty()) {
            columns = c + 1;
            break;
        }
    }
    const int32_t lines = usedLineCount(doc);
    // Only a count of exactly one takes the singular word; zero takes the plural.
    const char* columnWord = getResString(columns == 1 ? ids::table::oneColumnWord : ids::table::previewColumns);
    const char* lineWord = getResString(lines == 1 ? ids::table::oneLineWord : ids::table::previewLines);
    const MessageArg args[] = {makeMessageArg(columns), makeMessageArg(columnWord ? columnWord : ""),
                               makeMessageArg(lines), makeMessageArg(lineWord ? lineWord : "")};
    return formatted(ids::table::propertiesUsedSize, args);
}

void showProperties(PropertiesEdit* e) {
    QplForm* f = &e->form;
    const TableDocument* doc = e->doc;
    setFormItemText(f, propertyitem::size, sizeText(doc).c_str());
    const MessageArg limits[] = {makeMessageArg(kMaxTableDataLines), makeMessageArg(kMaxTableColumns)};
    setFormItemText(f, propertyitem::limits, formatted(ids::table::propertiesLimits, limits).c_str());
    setFormItemLimit(f, propertyitem::marker, kMarkerLimit);
    setFormItemText(f, propertyitem::marker, doc->missingMarker);
    setFormItemChecked(f, propertyitem::missingEnabled, doc->missingEnabled ? 1 : 0);
    setFormItemChecked(f, propertyitem::missingNumeric, doc->missingNumeric ? 1 : 0);
    // The count includes the terminating zero, as storeComment writes it, so a count of 1 means an
    // empty comment.
    const bool hasComment = doc->comment.count > 1 && doc->comment.data;
    setFormItemText(f, propertyitem::comment, hasComment ? static_cast<const char*>(doc->comment.data) : "");
}

// The comment takes the field's text; lack of memory keeps the old one.
void storeComment(PropertiesEdit* e) {
    const int32_t length = getFormItemTextLength(&e->form, propertyitem::comment);
    std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
    getFormItemText(&e->form, propertyitem::comment, text.data(), length + 1);
    // The stored size follows the text actually received, up to its first zero byte, not the
    // length the field reported.
    const size_t used = std::strlen(text.data());
    if (!resizeArray(&e->doc->comment, static_cast<int32_t>(used) + 1)) {
        alertMessage(ids::graph::outOfMemory);
        return;
    }
    std::memcpy(e->doc->comment.data, text.data(), used + 1);
}

void storeProperties(PropertiesEdit* e) {
    QplForm* f = &e->form;
    TableDocument* doc = e->doc;
    storeComment(e);
    // Clearing the whole buffer leaves no remains of a longer old marker behind a shorter new one.
    std::memset(doc->missingMarker, 0, sizeof doc->missingMarker);
    getFormItemText(f, propertyitem::marker, doc->missingMarker, sizeof doc->missingMarker);
    doc->missingEnabled = isFormItemChecked(f, propertyitem::missingEnabled) ? 1 : 0;
    doc->missingNumeric = isFormItemChecked(f, propertyitem::missingNumeric) ? 1 : 0;
    // Has to come after both the marker and the switch are read, because it overrides the tick the
    // user set.
    if (!startsWithNumber(doc->missingMarker)) doc->missingNumeric = 0;
    doc->colorModel = e->colourModel;
    publishColourModel(doc->colorModel);
    doc->flags |= tableflag::modified;
}

} // namespace

int16_t editTableProperties(QplWindow* window) {
    TableDocument* doc = tableDocumentOf(window);
    if (!doc) return 0;
    auto e = std::make_unique<PropertiesEdit>();
    // Needed before openForm, because propertiesCallback uses userData without testing it.
    e->form.userData = e.get();
    e->doc = doc;
    e->fontId = doc->fontId;
    e->fontSize = doc->fontSize;
    e->colourModel = doc->colorModel;
    if (!openForm(&e->form, "RSCTABLE", kPropertiesTemplate, propertiesCallback, kFormFlags)) return 0;
    e->form.helpId = kPropertiesHelp;
    showProperties(e.get());
    const int16_t result = runForm(&e->form, propertyitem::comment);
    if (result == propertyitem::ok) storeProperties(e.get());
    closeForm(&e->form);
    if (result != propertyitem::ok) return 0;
    // storeProperties leaves the font alone, so the document still holds the old values to compare
    // with here.
    if (e->fontId != doc->fontId || e->fontSize != doc->fontSize) changeTableFont(window, e->fontId, e->fontSize);
    return 1;
}

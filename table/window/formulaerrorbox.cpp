// The box that shows a formula that does not compile: the formula with the
// caret where the compiler stopped, and the message of the error. The column
// recalculation and the fits of models show their compile errors in it.
#include <algorithm>
#include <cstring>

#include "framework/resources/reslib.h"
#include "framework/windows/dragdrop.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "table/formulacode.h"
#include "table/window/formulaeditor.h"

namespace {

namespace erroritem {
constexpr int16_t formula = 3;
constexpr int16_t message = 5;
} // namespace erroritem

constexpr const char* kErrorBoxResource = "RSCEDFOR";
constexpr int kErrorTemplate = 1;
constexpr int16_t kErrorBoxHelp = 21231;
constexpr int16_t kErrorBoxFormFlags = 5; // titled, centred
constexpr int16_t kMessageSize = 81;

} // namespace

void runFormulaErrorBox(const char* text, int32_t position, int16_t errorCode) {
    QplForm form{};
    if (!openForm(&form, kErrorBoxResource, kErrorTemplate, nullptr, kErrorBoxFormFlags)) return;
    form.helpId = kErrorBoxHelp;
    beep();
    if (!text) text = "";
    const auto length = static_cast<int32_t>(std::strlen(text));
    setFormItemLimit(&form, erroritem::formula, std::max(length, kFormulaEditLimit));
    setFormItemText(&form, erroritem::formula, text);
    char message[kMessageSize] = "";
    copyResString(formulaErrorText(errorCode), message, sizeof message);
    setFormItemText(&form, erroritem::message, message);
    // The caret goes in once the box is shown: taking the focus selects the
    // whole text first.
    if (showForm(&form)) {
        const auto caret = static_cast<int16_t>(std::clamp<int32_t>(position, 0, length));
        focusFormItem(&form, erroritem::formula, caret, caret);
        runFormLoop(&form);
        hideForm(&form);
    }
    closeForm(&form);
}

// The paste-format dialog: the caller's formats that the clipboard holds, by
// their shown names, one to choose.
#include <cstring>
#include <vector>

#include "framework/base/alert.h"
#include "framework/windows/clipboard.h"
#include "framework/windows/form.h"
#include "framework/windows/listcontrol.h"
#include "framework/windows/windowhelp.h"
#include "resources/stringids.h"

namespace {

// Runs a modal dialog listing those of the caller's formats that the clipboard holds, and returns
// the caller's index of the chosen one or -1. The caller's list function gives the count when
// called with a null name pointer, and otherwise the name for an index. Once the form is open,
// every way out closes it and clears the control block.
constexpr const char* kPasteResource = "RSCQPL";
constexpr int kPasteTemplate = 3;
constexpr int16_t kPasteFormFlags = 5;
constexpr int16_t kListItem = 1;
constexpr int16_t kOkItem = 3;
constexpr int16_t kMaxFormats = 100;

// The name the list shows for a format.
const char* shownName(const char* name) {
    // Only these three names are replaced for display; the clipboard check uses the caller's
    // original name.
    if (std::strcmp(name, kClipText) == 0) return "Text";
    if (std::strcmp(name, kClipMetafile) == 0) return "OS/2 Metafile";
    if (std::strcmp(name, kClipBitmap) == 0) return "BITMAP";
    return name;
}

} // namespace

int16_t choosePasteFormat(PasteFormatList list) {
    QplForm form{};
    if (!list || !openForm(&form, kPasteResource, kPasteTemplate, nullptr, kPasteFormFlags)) return -1;
    form.helpId = static_cast<int16_t>(getLibraryHelpId(libhelp::kPasteFormat));
    ControlBlock control{};
    clearControlBlock(&control);
    attachListControl(&control, &form, kListItem);
    // Updating stays off while the rows go in and comes back on before the form runs.
    enableListUpdate(&control, 0);
    int16_t count = list(0, nullptr);
    if (count > kMaxFormats) count = kMaxFormats;
    std::vector<int16_t> rows; // the format index of each row
    for (int16_t i = 0; i < count; ++i) {
        const char* name = nullptr;
        if (!list(i, &name) || !name || !isClipboardFormatAvailable(name)) continue;
        if (!insertListControlItem(&control, static_cast<int32_t>(rows.size()), shownName(name))) {
            showMessage(ids::framework::systemFailed, 1);
            closeForm(&form);
            clearListControl(&control);
            return -1;
        }
        // Skipped formats make rows and format indexes differ. If format 1 of 0 to 3 is missing,
        // rows holds 0, 2, 3, and choosing row 1 returns format 2.
        rows.push_back(i);
    }
    enableListUpdate(&control, 1);
    int16_t result = -1;
    if (runForm(&form, kListItem) == kOkItem) {
        int32_t row = getListControlSelection(&control);
        // With no valid selection the result stays -1, as it does when the form ends by an item
        // other than OK.
        if (row >= 0 && row < static_cast<int32_t>(rows.size())) result = rows[static_cast<size_t>(row)];
    }
    closeForm(&form);
    clearListControl(&control);
    return result;
}

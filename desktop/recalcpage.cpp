// The settings form of a graph file's recalculate-before-printing flag.
#include "desktop/recalcpage.h"

#include "desktop/recalcflags.h"
#include "framework/base/alert.h"
#include "framework/resources/reslib.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "framework/windows/window.h"
#include "graphics/drivers/drivers.h"
#include "graphics/vgcdriver.h"
#include "resources/stringids.h"

namespace {

namespace ri = recalcpageitem;

// Runs a form whose state is a RecalcPage on the stack of runRecalcPage, reached by the item
// handler through the form's userData. The three items it handles go through storeFlag, which
// writes the state file at once, so closing the form has nothing left to save. showRecalcSettings
// puts the start and end of the window system and the resource library around it.
constexpr const char* kResource = "RSCDESK";
constexpr int kTemplate = 0;
constexpr int16_t kFormFlags = 5; // titled, centred

struct RecalcPage {
    std::string file;
    int16_t flag;
    int16_t undo; // the flag before the last change
};

// Stores the flag; when it cannot be stored, says so and keeps the one the
// file has. The check box shows the flag kept.
void storeFlag(QplForm* form, RecalcPage& page, int16_t flag) {
    if (setRecalcFlag(page.file, flag))
        page.flag = flag;
    else
        showMessage(ids::framework::fileNotWritten, 1, "desktop-recalc");
    setFormItemChecked(form, ri::recalculate, page.flag);
}

int16_t onRecalcItem(QplForm* form, int16_t item) {
    auto& page = *static_cast<RecalcPage*>(form->userData);
    switch (item) {
        case ri::recalculate:
            page.undo = page.flag;
            storeFlag(form, page, isFormItemChecked(form, ri::recalculate) ? 1 : 0);
            return 0;
        // Undo leaves page.undo alone, so it does not toggle: from 0 a click stores 1, Undo stores
        // 0, and a second Undo stores 0 again.
        case ri::undo: storeFlag(form, page, page.undo); return 0;
        case ri::standard:
            page.undo = page.flag;
            storeFlag(form, page, 0);
            return 0;
        default: return item;
    }
}

} // namespace

int16_t runRecalcPage(const std::string& file) {
    RecalcPage page{file, queryRecalcFlag(file), 0};
    page.undo = page.flag;
    QplForm form{};
    if (!openForm(&form, kResource, kTemplate, onRecalcItem, kFormFlags)) return 0;
    // The handler uses this pointer without a check, so it must be set before runForm.
    form.userData = &page;
    const size_t slash = file.rfind('/');
    // Only the last part of the path is shown: "/a/b.qgf" gives "b.qgf", and a name without a
    // slash is taken whole.
    const std::string title = "Recalculate before printing: " + file.substr(slash == std::string::npos ? 0 : slash + 1);
    setFormTitle(&form, title.c_str());
    setFormItemChecked(&form, ri::recalculate, page.flag);
    runForm(&form, ri::recalculate);
    closeForm(&form);
    return 1;
}

int16_t showRecalcSettings(const std::string& file, const std::string& library) {
    if (!initWindowLibrary("qavo-launch")) return 0;
    installScreenDriver();
    initVgcDrivers();
    int16_t result = 0;
    // A library that does not open leaves the result 0 but still passes through the two shutdown
    // calls below.
    if (openResLib(library.c_str())) {
        result = runRecalcPage(file);
        closeResLib();
    }
    termWindowLibrary();
    shutdownVgcDrivers();
    return result;
}

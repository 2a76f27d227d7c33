// The form of the copy tool ("RSCPANEL" index 24, main window command 41):
// the list of graph files, the two target directories, copy and move.
#include <cstdio>
#include <memory>

#include "framework/base/alert.h"
#include "framework/files/paths.h"
#include "framework/files/streamfile.h"
#include "framework/resources/reslib.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "io/graphics/copytool.h"
#include "io/graphics/outputhost.h"
#include "resources/stringids.h"

namespace {

namespace toolitem {
constexpr int16_t close = 2, fileList = 4, copy = 5, move = 6, tableTarget = 7, chooseTable = 9, graphTarget = 12,
                  chooseGraph = 13, count = 15, current = 18, result = 19, working = 21, copied = 23, stop = 24;
} // namespace toolitem

constexpr int kToolTemplate = 24;
constexpr int16_t kToolHelp = 22222;
constexpr int16_t kCopyToolFormFormFlags = 5; // titled, centred
constexpr int16_t kNotifyShow = 2, kNotifyInit = 3;

// Global: the stop-on-ambiguous-names switch, remembered from one use of
// the tool to the next during the run of the program.
int16_t rememberedStop = 1;

// One use of the tool. The form's userData points back at the whole struct, which is how
// toolCallback gets from a form to the state; it must therefore outlive the form.
struct CopyTool {
    QplForm form{};
    CopyToolState state{};
    int16_t ranOnce = 0;
};

// A target directory typed into the form: a valid path is taken.
void readTarget(QplForm* form, int16_t item, char* target, const char* complaint) {
    char text[kMaxPath] = "";
    getFormItemText(form, item, text, sizeof text);
    // An emptied field is no complaint: the target keeps its last value, as it does after an
    // invalid path.
    if (!text[0]) return;
    if (isValidPath(text))
        std::snprintf(target, kMaxPath, "%s", text);
    else
        debugMessage("%s", complaint);
}

// Runs after every callback and once before the form is run, so the switch in the state follows
// the check box. With three files listed, copy and move are enabled and the count shows 3; with
// none, both are disabled.
void refreshButtons(QplForm* form, CopyTool* t) {
    t->state.stopOnAmbiguous = isFormItemChecked(form, toolitem::stop) ? 1 : 0;
    const int16_t listed = t->state.files.empty() ? 0 : 1;
    enableFormItem(form, toolitem::copy, listed);
    enableFormItem(form, toolitem::move, listed);
    setFormItemInt(form, toolitem::count, static_cast<int32_t>(t->state.files.size()));
}

void startRun(QplForm* form, CopyTool* t, int16_t move) {
    setFormItemText(form, toolitem::working,
                    getResString(move ? ids::analysis::copyToolMoving : ids::analysis::copyToolCopying));
    setFormItemText(form, toolitem::result, "");
    // Close and the items that change the list, the targets or the switch are disabled while the
    // run uses the state, and enabled again however it ends.
    enableFormItem(form, toolitem::close, 0);
    static constexpr int16_t kEditItems[] = {toolitem::fileList,    toolitem::tableTarget, toolitem::chooseTable,
                                             toolitem::graphTarget, toolitem::chooseGraph, toolitem::stop};
    for (int16_t id : kEditItems) enableFormItem(form, id, 0);
    // A return of 0 leaves the result text blank, as cleared above. Once a run has copied
    // something, ranOnce stays set, even if a later run copies nothing.
    if (runCopyTool(&t->state, move)) {
        if (t->state.copiedCount > 0) t->ranOnce = 1;
        setFormItemText(
            form, toolitem::result,
            getResString(t->state.error ? ids::analysis::copyToolFinishedWithErrors : ids::analysis::copyToolFinished));
    }
    for (int16_t id : kEditItems) enableFormItem(form, id, 1);
    setFormItemText(form, toolitem::working, "");
    enableFormItem(form, toolitem::close, 1);
}

int16_t toolCallback(QplForm* form, int16_t item) {
    auto* t = static_cast<CopyTool*>(form->userData);
    CopyToolState& s = t->state;
    // Typed paths are taken before the item is handled, so a run started straight after typing
    // uses them. The two notifications are left out; close shares the number 2 with kNotifyShow,
    // so it doesn't read the fields either.
    if (item != kNotifyShow && item != kNotifyInit) {
        readTarget(form, toolitem::graphTarget, s.graphTarget, "No valid pathname for graph-path!");
        readTarget(form, toolitem::tableTarget, s.tableTarget, "No valid pathname for table-path!");
    }
    // Items handled in the switch answer -1, all others their own number.
    int16_t answer = -1;
    switch (item) {
        case toolitem::fileList:
            // Answer 0 empties the old list before editing; any other answer edits the list as it
            // stands.
            if (!s.files.empty() && askMessage(ids::analysis::emptyFileListAsk) == 0) s.files.clear();
            editGraphFileList(nullptr, &s.files, graphListDirectory());
            break;
        case toolitem::copy:
        case toolitem::move: startRun(form, t, item == toolitem::move ? 1 : 0); break;
        case toolitem::chooseGraph:
        case toolitem::chooseTable: {
            char* target = item == toolitem::chooseGraph ? s.graphTarget : s.tableTarget;
            // The chosen directory goes straight into the state. The field must show it too, or
            // the next readTarget would put the old text back over it.
            if (selectGraphDirectory(nullptr, ids::graph::chooseDirectoryTitle, "", target))
                setFormItemText(form, item == toolitem::chooseGraph ? toolitem::graphTarget : toolitem::tableTarget,
                                target);
            break;
        }
        default: answer = item;
    }
    refreshButtons(form, t);
    return answer;
}

} // namespace

void copyGraphFilesTool() {
    auto t = std::make_unique<CopyTool>();
    // Set before openForm, since toolCallback dereferences userData on every call, notifications
    // included.
    t->form.userData = t.get();
    t->state.current = -1;
    const char* exportDir = graphExportDirectory();
    std::snprintf(t->state.graphTarget, sizeof t->state.graphTarget, "%s", exportDir);
    std::snprintf(t->state.tableTarget, sizeof t->state.tableTarget, "%s", exportDir);
    if (!openForm(&t->form, "RSCPANEL", kToolTemplate, toolCallback, kCopyToolFormFormFlags)) return;
    QplForm* form = &t->form;
    form->helpId = kToolHelp;
    t->state.form = form;
    setFormItemChecked(form, toolitem::stop, rememberedStop);
    // One less than kMaxPath leaves room for the terminating null in readTarget's buffer.
    for (int16_t id : {toolitem::graphTarget, toolitem::tableTarget}) setFormItemLimit(form, id, kMaxPath - 1);
    setFormItemText(form, toolitem::graphTarget, t->state.graphTarget);
    setFormItemText(form, toolitem::tableTarget, t->state.tableTarget);
    for (int16_t id : {toolitem::current, toolitem::result, toolitem::working, toolitem::copied})
        setFormItemText(form, id, "");
    refreshButtons(form, t.get());
    runForm(form, toolitem::fileList);
    // The check box has to be read before closeForm.
    rememberedStop = isFormItemChecked(form, toolitem::stop) ? 1 : 0;
    closeForm(form);
    // After a run that copied files, the graph target as it stands at closing becomes the export
    // directory, and so the starting value of both targets next time.
    if (t->ranOnce) std::snprintf(graphExportDirectory(), kMaxPath, "%s", t->state.graphTarget);
}

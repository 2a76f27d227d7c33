// The option panel of charts that show a graph file (kind 13): the file,
// chosen in the file dialog with the graph-file preview, and its placement.
// Every ending but Cancel takes the values, as long as a new chart has its
// file and the file is not the one the chosen window shows.
#include <cstring>
#include <string>

#include "chart/dialogs/kindpanelflow.h"
#include "chart/dialogs/kindpanels.h"
#include "framework/base/alert.h"
#include "framework/files/filetype.h"
#include "framework/files/paths.h"
#include "framework/resources/reslib.h"
#include "framework/windows/formitems.h"
#include "framework/windows/window.h"
#include "graph/editor/graphfileops.h"
#include "graph/editor/graphfilepreview.h"
#include "resources/stringids.h"
#include "views/fileselect.h"

namespace {

constexpr KindPanelFrame kObjectOptionsPanelFrame{.resource = "RSCNOBJ",
                                                  .templateIndex = 0,
                                                  .help = 21641,
                                                  .linkItem = 6,
                                                  .targetList = 5,
                                                  .confirm = 0,
                                                  .cancel = 2,
                                                  .focus = 0};
constexpr int16_t kCancel = 2, kOk = 3, kHelpText = 4, kFileName = 10, kChooseFile = 13;
constexpr RadioChoice kPlacements[] = {{11, 1}, {12, 2}, {8, 3}, {9, 4}, {16, 5}, {17, 6}};
constexpr int16_t kPlacementLabels[] = {14, 15};
// Graph documents and style templates.
constexpr FileType kGraphFile = 1, kStyleTemplate = 2;

struct ObjectState {
    char* path;
    int16_t chosen; // a file was chosen since the panel opened
    int16_t newChart;
    int16_t placementOffered;
    TargetWindowList* targets;
};

int16_t acceptGraphFile(const char* name, int16_t) {
    const FileType type = getFileType(name);
    return type == kGraphFile || type == kStyleTemplate;
}

// The file dialog: 1 and the full path in `path` when a graph file was
// chosen; a file of another type is named in a message.
int16_t chooseObjectFile(char* path) {
    const char* filter = getResString(ids::grapheditor::importGraphFilter);
    const char* const filters[] = {filter ? filter : ""};
    FileRequest request;
    initFileRequest(&request);
    request.title = getResString(ids::graph::openTitle);
    request.filterCount = 1;
    request.filterTexts = filters;
    request.acceptFile = acceptGraphFile;
    request.previewPainter = drawGraphFilePreview;
    char directory[kMaxPath] = "";
    getSaveStartDirectory(nullptr, 0, directory);
    char name[kMaxPath] = "";
    if (!selectFile(&request, directory, sizeof directory, name, sizeof name)) return 0;
    std::string full = name[0] == '/' ? std::string(name) : std::string(directory) + "/" + name;
    if (!acceptGraphFile(full.c_str(), 0) || full.size() >= static_cast<size_t>(kObjectPathSize)) {
        showMessage(ids::graph::fileCannotOpen, 1, full.c_str());
        return 0;
    }
    std::memcpy(path, full.c_str(), full.size() + 1);
    return 1;
}

bool hasFile(const ObjectState& s) { return s.chosen && s.path[0] != '\0'; }

void showFileName(QplForm* form, const char* path) {
    char directory[kMaxPath];
    char name[kMaxPath];
    splitPath(path, directory, name);
    setFormItemText(form, kFileName, name);
}

void updateObjectItems(QplForm* form, const ObjectState& s) {
    const int16_t on = hasFile(s) ? 1 : 0;
    const auto* context = static_cast<const KindPanelContext*>(form->userData);
    enableFormItem(form, kObjectOptionsPanelFrame.linkItem,
                   (on && context && context->linkShown == kLinkOffered) ? 1 : 0);
    enableFormItem(form, kObjectOptionsPanelFrame.targetList, on);
    const int16_t placement = (on && s.placementOffered && s.newChart) ? 1 : 0;
    for (const RadioChoice& r : kPlacements) enableFormItem(form, r.item, placement);
    for (int16_t item : kPlacementLabels) enableFormItem(form, item, placement);
}

// Whether the graph window chosen in the target list shows the chosen file.
bool targetShowsFile(const ObjectState& s) {
    const int32_t selected = getListBoxSelection(&s.targets->box);
    if (selected < 1 || selected > s.targets->windows.count) return false;
    const auto* w = *static_cast<QplWindow**>(getArrayItem(&s.targets->windows, selected - 1));
    return w && s.path[0] != '\0' && std::strcmp(w->title, s.path) == 0;
}

// What OK, and any other ending than Cancel, must not pass: a new chart
// without its file, a file shown by the chosen window. 0 with the message
// shown when refused.
int16_t checkObjectChoice(const ObjectState& s) {
    if (s.newChart && !hasFile(s)) {
        alertMessage(ids::analysis::objectFileMissing);
        return 0;
    }
    if (targetShowsFile(s)) {
        alertMessage(ids::analysis::objectFileShownThere);
        return 0;
    }
    return 1;
}

int16_t objectItemChanged(QplForm* form, int16_t item) {
    if (checkTableLinkItem(form, item)) return item;
    auto* context = static_cast<KindPanelContext*>(form->userData);
    if (!context) return item;
    auto* state = static_cast<ObjectState*>(context->values);
    if (item == kChooseFile && chooseObjectFile(state->path)) {
        state->chosen = 1;
        showFileName(form, state->path);
    }
    updateObjectItems(form, *state);
    if (item == kCancel || item == kHelpText) return item;
    if (item == kOk) return checkObjectChoice(*state) ? item : -1;
    if (targetShowsFile(*state)) {
        alertMessage(ids::analysis::objectFileShownThere);
        return -1;
    }
    return item;
}

} // namespace

int16_t editObjectOptions(QplWindow** window, QplWindow* table, int16_t* link, char* path, int16_t* subtype,
                          int16_t newChart) {
    // The panel works on a copy of the path, which goes back on confirmation.
    char working[kObjectPathSize];
    std::memcpy(working, path, sizeof working);
    working[kObjectPathSize - 1] = '\0';
    KindPanelSession s{};
    ObjectState state{working, 0, newChart, subtype != nullptr, &s.targets};
    if (!openKindPanel(&s, &kObjectOptionsPanelFrame, objectItemChanged, table, subtype ? *subtype : 0, &state,
                       linkShownFor(link, newChart)))
        return 0;
    QplForm* form = &s.form;
    if (subtype) checkRadioOfValue(form, kPlacements, *subtype);
    enableFormItem(form, kChooseFile, newChart ? 1 : 0);
    showFileName(form, working);
    if (!fillKindPanelTargets(&s, newChart)) return 0;
    updateObjectItems(form, state);
    // Esc takes the values as well, but not past the checks of OK.
    if (runKindPanelForm(&s) && s.form.result != kOk && !checkObjectChoice(state)) s.confirmed = 0;
    if (s.confirmed) {
        std::memcpy(path, working, sizeof working);
        if (subtype) *subtype = checkedRadioValue(form, kPlacements, *subtype);
    }
    const int16_t confirmed = s.confirmed;
    endKindPanel(&s, window, link, newChart);
    return confirmed;
}

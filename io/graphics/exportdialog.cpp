// The export dialog ("RSCOPT" template 1), its target dialogs and the batch
// export of a file list ("RSCFLIST" template 0).
#include "io/graphics/exportdialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "chart/dialogs/filelistdialog.h"
#include "framework/base/alert.h"
#include "framework/base/dynarray.h"
#include "framework/base/memory.h"
#include "framework/base/rect.h"
#include "framework/files/files.h"
#include "framework/files/chosenpath.h"
#include "framework/files/targetname.h"
#include "framework/files/paths.h"
#include "framework/files/streamfile.h"
#include "framework/resources/reslib.h"
#include "views/fileselect.h"
#include "framework/windows/formitems.h"
#include "framework/windows/listcontrol.h"
#include "framework/windows/pointers.h"
#include "framework/windows/window.h"
#include "graph/editor/graphfilepreview.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/element.h"
#include "graph/model/elementlist.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "io/graphics/exportformats.h"
#include "resources/stringids.h"

namespace {

namespace item = exportitem;

// Lets the user choose an export format with its options, then exports either the open document or
// a list of graph files. exportDialog prepares one ExportEdit record, which the form carries as
// its user data; runExportDialog fills and runs the form while handleExportDialog reacts to its
// items. The choices gather in the record's own copy of the options, and exportDocument or
// exportList writes that copy to the program's options once a target has been confirmed.
// exportList then hands over to runBatchExport, which goes through the files one by one under a
// box that can be stopped.
constexpr const char* kOptionsResource = "RSCOPT";
constexpr int kOptionsTemplate = 1;
constexpr int16_t kOptionsHelp = 22104;
constexpr const char* kBatchResource = "RSCFLIST";
constexpr int kExportDialogBatchTemplate = 0;
constexpr int16_t kExportDialogFormFlags = 5; // titled, centred
constexpr FileType kGraphFileType = 1;
constexpr size_t kCountTextWidth = 25;
constexpr int kMessagesBetweenFiles = 16;
constexpr uint8_t kSkippedElement = 0x20 | 0x40; // 0x40: members of a group

namespace batchitemExportDialog {
constexpr int16_t number = 4, count = 5, title = 7, name = 8, stop = 10;
} // namespace batchitemExportDialog

// enableFormItems is given no count; the -1 ends a group, so a new item goes in front of it.
constexpr int16_t kBitmapGroup[] = {
    item::sizeLine, item::depthLabel, item::depths, item::resolutionLabel, item::resolution, item::bitmapOptions, -1};
constexpr int16_t kVectorGroup[] = {item::preview, item::embedFonts, item::standardDriver, -1};

// The dialog's record: the form's user data.
struct ExportEdit {
    QplForm form{};
    ListBoxBlock vectors{}, bitmaps{}, depths{};
    // current and the results of formatAt are indices into this list, so its order must hold while
    // the dialog runs.
    std::vector<ExportFormat> formats;
    GraphExportOptions options;
    int current = -1; // the chosen format, -1 none
    // Points at the local array of exportDialog, which frees it and its strings; the record does
    // not own it.
    DynArray* files = nullptr;
    bool forDocument = false;
    bool haveSize = false;
    int32_t width = 0, height = 0;
    std::vector<int16_t> offered; // the depth codes of the depth list, in its order
    int filling = 0;              // lists filled by the program: their notifications are not the user's
    // A working copy for the file list dialog, so that the caller's export directory stays as it
    // was until a target is chosen.
    char listDir[kMaxPath]{};
};

ExportEdit* editOf(QplForm* form) { return static_cast<ExportEdit*>(form->userData); }

bool isBitmap(const ExportFormat& f) { return (f.flags & formatflag::bitmap) != 0; }
bool extensionIs(const ExportFormat& f, const char* ext) { return std::strcmp(f.extension, ext) == 0; }

// The format at a position of the vector or the bitmap list.
int formatAt(const ExportEdit* e, bool bitmap, int32_t position) {
    // Positions are counted separately in the two lists, so the bitmap flag has to match as well:
    // position 0 is the EPS row among the vectors and the TIF row among the bitmaps.
    for (size_t k = 0; k < e->formats.size(); ++k)
        if (isBitmap(e->formats[k]) == bitmap && e->formats[k].position == position) return static_cast<int>(k);
    return -1;
}

// The union of the bounds, line widths included, of the document's
// top-level elements.
bool drawingSize(GraphDocument* d, int32_t* width, int32_t* height) {
    // Records are numbered from 1, hence the loop from 1 to n inclusive.
    const int32_t n = countRecords(d->elements, 1);
    Rect all{};
    bool any = false;
    for (int32_t p = 1; p <= n; ++p) {
        auto* element = static_cast<GraphElement*>(getRecord(d->elements, p));
        if (!element || isRecordDeleted(element) || (element->flags & kSkippedElement)) continue;
        Rect r{};
        getElementBounds(element, &r);
        // The first bounds are copied, so that the zeroed start rectangle takes no part in the
        // union.
        if (any)
            unionRect(&all, all, r);
        else
            all = r;
        any = true;
    }
    *width = any ? all.w : 0;
    *height = any ? all.h : 0;
    // An empty drawing also counts as having a size, 0 by 0; with the two pixels the exports add,
    // the size line then reads 2 by 2.
    return true;
}

int32_t resolutionShown(ExportEdit* e) { return getFormItemInt(&e->form, item::resolution); }

// Shows the size for a document alone. Once the file list has entries the line is blanked, because
// one size cannot stand for several drawings. It reads the resolution from the form, so that item
// must be filled before the first call.
void checkBitmapSize(ExportEdit* e) {
    const bool shown = e->haveSize && e->files->count == 0;
    const std::string text =
        shown ? bitmapSizeText(e->width, e->height, resolutionShown(e), e->options.depthCode) : std::string();
    setFormItemText(&e->form, item::sizeLine, text.c_str());
}

// Blanks the count when the list is empty, which tells the user that the document itself will be
// exported.
void showExportDialogFileCount(ExportEdit* e) {
    std::string text;
    if (e->files->count > 0) {
        const char* label = getResString(ids::analysis::exportFileCount);
        text = std::string(label ? label : "") + std::to_string(e->files->count);
        if (text.size() > kCountTextWidth) text.resize(kCountTextWidth);
    }
    setFormItemText(&e->form, item::fileCount, text.c_str());
}

// The depth list of the bitmap format, with the current code's entry (or
// the highest offered) selected.
void fillDepths(ExportEdit* e, const ExportFormat& f) {
    // Raised while the program changes a list, so that handleExportDialog ignores the
    // notifications this causes. A rise without its matching drop would leave the lists deaf to
    // the user.
    ++e->filling;
    clearListBox(&e->depths);
    e->offered.clear();
    const uint32_t codes = offeredDepthCodes(f.extension);
    int16_t selected = -1;
    for (int16_t code = 0; code < 5; ++code) {
        if (!(codes & (1u << code))) continue;
        // The new entry's position is the size of offered before the code is added. Leaving the
        // loop before push_back when the insert fails keeps list and offered in step, and filling
        // is still lowered below.
        if (!insertListBoxItem(&e->depths, static_cast<int>(e->offered.size()),
                               getResString(ids::analysis::exportDepth1 + code)))
            break;
        if (code == e->options.depthCode) selected = static_cast<int16_t>(e->offered.size());
        e->offered.push_back(code);
    }
    // The stored code is left alone when the format lacks it. With code 4 stored and PCX offering
    // codes 0 and 2, entry 1 is selected, yet going back to a format with 24 bits selects code 4
    // again.
    if (selected < 0 && !e->offered.empty()) selected = static_cast<int16_t>(e->offered.size() - 1);
    if (selected >= 0) selectListBoxItem(&e->depths, selected, 1);
    --e->filling;
}

// The depth code an export of the chosen bitmap format writes: the stored
// one when the format offers it, else the one the list shows.
int16_t exportedDepth(const ExportEdit* e) {
    // Must agree with the selection fillDepths makes: with code 4 stored and codes 0 and 2
    // offered, both arrive at code 2.
    if (std::find(e->offered.begin(), e->offered.end(), e->options.depthCode) != e->offered.end())
        return e->options.depthCode;
    // The codes are added in rising order, so the last one is the highest. With no depth offered
    // the stored code is kept.
    return e->offered.empty() ? e->options.depthCode : e->offered.back();
}

// Works out the state of the items afresh from the chosen format, so it can be called after any
// change without knowing what changed.
void enableExportDialogItems(ExportEdit* e) {
    QplForm* f = &e->form;
    // Without a format there is nothing to confirm, so ok is disabled along with the options.
    if (e->current < 0) {
        enableFormItems(f, kBitmapGroup, 0);
        enableFormItems(f, kVectorGroup, 0);
        enableFormItem(f, item::fileList, 0);
        enableFormItem(f, item::ok, 0);
        return;
    }
    const ExportFormat& chosen = e->formats[static_cast<size_t>(e->current)];
    const bool bitmap = isBitmap(chosen);
    enableFormItems(f, kBitmapGroup, bitmap ? 1 : 0);
    const bool postScript = extensionIs(chosen, "PS") || extensionIs(chosen, "EPS");
    enableFormItem(f, item::embedFonts, !bitmap && postScript ? 1 : 0);
    enableFormItem(f, item::standardDriver, !bitmap && (postScript || extensionIs(chosen, "WMF")) ? 1 : 0);
    enableFormItem(f, item::preview, extensionIs(chosen, "EPS") ? 1 : 0);
    enableFormItem(f, item::ok, 1);
    // The list can be edited only when the dialog was opened for a document; a list handed in by
    // the caller is exported as it came.
    enableFormItem(f, item::fileList, e->forDocument ? 1 : 0);
    // Has to come after kBitmapGroup is enabled, because that group contains this item and would
    // switch it on for a bitmap format.
    enableFormItem(f, item::bitmapOptions, 0);
}

// Makes the format at `index` the chosen one; its list's selection is the
// caller's, the other list loses its own.
void chooseFormat(ExportEdit* e, int index) {
    // The index must be valid, since the format is looked up without a check.
    e->current = index;
    const ExportFormat& f = e->formats[static_cast<size_t>(index)];
    ++e->filling;
    ListBoxBlock* other = isBitmap(f) ? &e->vectors : &e->bitmaps;
    // The two lists act as one choice, so the selection in the other list is taken away; filling
    // keeps that from being read as a choice by the user.
    const int32_t selected = getListBoxSelection(other);
    if (selected >= 0) selectListBoxItem(other, static_cast<int16_t>(selected), 0);
    --e->filling;
    // A vector format leaves the depth list and offered as the last bitmap format filled them;
    // storeOptions does not read them then.
    if (isBitmap(f)) fillDepths(e, f);
}

// Brings the resolution item into range and into plain decimal form. handleExportDialog leaves
// this out for notifications of the item itself, as a number being typed can be out of range until
// its last digit.
void clampResolution(ExportEdit* e) {
    const int32_t shown = resolutionShown(e);
    const int32_t kept = std::clamp<int32_t>(shown, kMinExportResolution, kMaxExportResolution);
    char text[16] = {}, wanted[16];
    getFormItemText(&e->form, item::resolution, text, sizeof text);
    std::snprintf(wanted, sizeof wanted, "%d", kept);
    // The texts are compared rather than the numbers, so a 0300 is rewritten as 300 although its
    // value is in range.
    if (std::strcmp(text, wanted) != 0) setFormItemText(&e->form, item::resolution, wanted);
}

// Reads the form's items, so it must run before closeForm, and it needs a chosen format. It
// changes the record's copy alone; a target dialog cancelled later leaves the program's options as
// they were.
void storeOptions(ExportEdit* e) {
    QplForm* f = &e->form;
    const ExportFormat& chosen = e->formats[static_cast<size_t>(e->current)];
    GraphExportOptions& o = e->options;
    o.resolution =
        static_cast<int16_t>(std::clamp<int32_t>(resolutionShown(e), kMinExportResolution, kMaxExportResolution));
    std::snprintf(o.extension, sizeof o.extension, "%s", chosen.extension);
    // Changes one bit and keeps the others, so flags this dialog does not show survive.
    auto setFlag = [&o](uint32_t bit, bool on) { o.flags = on ? (o.flags | bit) : (o.flags & ~bit); };
    // The preview and standard driver boxes are stored inverted: a checked box clears its flag.
    // runExportDialog inverts them again when it fills the form.
    setFlag(exportflag::noEpsPreview, !isFormItemChecked(f, item::preview));
    setFlag(exportflag::embedFonts, isFormItemChecked(f, item::embedFonts) != 0);
    setFlag(exportflag::alternativeDriver, !isFormItemChecked(f, item::standardDriver));
    // Both GEM rows have the same file type and extension, as have both BMP rows, so the label is
    // what tells them apart. exportByExtension relies on these two flags to pick the variant.
    setFlag(exportflag::gemVariant3, chosen.label == ids::analysis::exportFormatGem3);
    setFlag(exportflag::os2Bmp, chosen.label == ids::analysis::exportFormatOs2Bmp);
    if (isBitmap(chosen)) o.depthCode = exportedDepth(e);
}

// Answers with the item's id, or with -1 for ok while no format is chosen, so that runExportDialog
// does not take it for a confirmation.
int16_t handleExportDialog(QplForm* form, int16_t id) {
    ExportEdit* e = editOf(form);
    if (id != item::resolution) clampResolution(e);
    int16_t answer = id;
    switch (id) {
        case item::vectorFormats:
        case item::bitmapFormats: {
            if (e->filling) break;
            const bool bitmap = id == item::bitmapFormats;
            const int32_t position = getListBoxSelection(bitmap ? &e->bitmaps : &e->vectors);
            // Without a selection the index is -1 and the format chosen before stays.
            const int index = position >= 0 ? formatAt(e, bitmap, position) : -1;
            if (index >= 0) chooseFormat(e, index);
            break;
        }
        case item::depths: {
            if (e->filling) break;
            const int32_t position = getListBoxSelection(&e->depths);
            if (position >= 0 && position < static_cast<int32_t>(e->offered.size()))
                e->options.depthCode = e->offered[static_cast<size_t>(position)];
            break;
        }
        case item::fileList:
            // Edits the record's list in place. Adding files here turns the export of the document
            // into one of the list, as exportDialog looks at the count after the dialog has
            // closed.
            editFileList(e->listDir, e->files, kGraphFileType, 0, 0, nullptr);
            showExportDialogFileCount(e);
            break;
        case item::ok:
            if (e->current < 0) answer = -1;
            break;
        default: break;
    }
    // Done for each id, because the format, the depth, the resolution and the file list all bear
    // on the size line or on the enabled items.
    checkBitmapSize(e);
    enableExportDialogItems(e);
    return answer;
}

// The format list, the options shown and the chosen entry; 1 when the user
// confirms (the options stored into the record's copy).
int16_t runExportDialog(ExportEdit* e) {
    QplForm* f = &e->form;
    // Set before the form opens, so that handleExportDialog finds the record from its first call
    // on.
    f->userData = e;
    // A form that fails to open gives the same result as a cancelled one.
    if (!openForm(f, kOptionsResource, kOptionsTemplate, handleExportDialog, kExportDialogFormFlags)) return 0;
    f->helpId = kOptionsHelp;
    ++e->filling;
    attachListBox(&e->vectors, f, item::vectorFormats);
    attachListBox(&e->bitmaps, f, item::bitmapFormats);
    attachListBox(&e->depths, f, item::depths);
    int chosen = -1;
    for (size_t k = 0; k < e->formats.size(); ++k) {
        const ExportFormat& format = e->formats[k];
        insertListBoxItem(isBitmap(format) ? &e->bitmaps : &e->vectors, format.position, format.text.c_str());
        // Of two entries of one extension the later one.
        if (std::strcmp(format.extension, e->options.extension) == 0) chosen = static_cast<int>(k);
    }
    // An extension found in no format falls back to the first vector format. exportDialog has
    // already turned away an empty format list.
    if (chosen < 0) chosen = formatAt(e, false, 0);
    const ExportFormat& format = e->formats[static_cast<size_t>(chosen)];
    selectListBoxItem(isBitmap(format) ? &e->bitmaps : &e->vectors, format.position, 1);
    --e->filling;
    // The selection above was made with notifications ignored, so the format has to be chosen
    // explicitly; this also fills the depth list for a bitmap format.
    chooseFormat(e, chosen);
    showExportDialogFileCount(e);
    setFormItemInt(f, item::resolution, e->options.resolution);
    const uint32_t flags = e->options.flags;
    setFormItemChecked(f, item::embedFonts, (flags & exportflag::embedFonts) ? 1 : 0);
    setFormItemChecked(f, item::standardDriver, (flags & exportflag::alternativeDriver) ? 0 : 1);
    setFormItemChecked(f, item::preview, (flags & exportflag::noEpsPreview) ? 0 : 1);
    checkBitmapSize(e);
    enableExportDialogItems(e);
    const int16_t result = runForm(f, isBitmap(format) ? item::bitmapFormats : item::vectorFormats);
    const bool confirmed = result == item::ok && e->current >= 0;
    if (confirmed) storeOptions(e);
    clearListBox(&e->vectors);
    clearListBox(&e->bitmaps);
    clearListBox(&e->depths);
    closeForm(f);
    return confirmed ? 1 : 0;
}

// Global: the file type the third filter of the target dialog lists while it
// runs (the acceptance callback takes no user data).
FileType chosenTargetType = 0;

// The filter numbers follow the order of the filters array in exportDocument: exportable graphics,
// all files, the chosen format. Changing one order means changing the other.
int16_t acceptTargetFile(const char* name, int16_t filter) {
    const FileType type = getFileType(name);
    switch (filter) {
        case 0: return isExportFileType(type) ? 1 : 0;
        case 1: return 1;
        default: return type == chosenTargetType ? 1 : 0;
    }
}

void exportDocument(ExportEdit* e, GraphDocument* d, char* exportDir) {
    const ExportFormat& chosen = e->formats[static_cast<size_t>(e->current)];
    const char* filters[] = {getResString(ids::grapheditor::exportableGraphicsFilter),
                             getResString(ids::table::allFilesFilter), chosen.text.c_str()};
    FileRequest request;
    initFileRequest(&request);
    request.saveMode = 1;
    request.title = getResString(ids::grapheditor::exportFileTitle);
    request.filterCount = 3;
    request.filterTexts = filters;
    request.acceptFile = acceptTargetFile;
    request.previewPainter = drawGraphFilePreview;
    // Must be set before selectFile runs, as acceptTargetFile compares against it for the third
    // filter.
    chosenTargetType = chosen.type;
    // The document's own name with the format's extension, in its folder;
    // a document without file starts in the export directory.
    char name[kMaxPath] = "";
    char dir[kMaxPath];
    if (!proposeTargetName(d->fileName, chosen.extension, dir, name) || !dir[0])
        std::snprintf(dir, sizeof dir, "%s", exportDir);
    const int16_t confirmed = selectFile(&request, dir, kMaxPath, name, kMaxPath);
    chosenTargetType = 0;
    // Cancelling here leaves both the export directory and the program's options untouched.
    if (!confirmed) return;
    char target[kMaxPath];
    joinChosenPath(target, dir, name);
    // The directory remembered is that of the joined target, not simply the one the dialog handed
    // back.
    splitPath(target, dir, nullptr);
    std::snprintf(exportDir, kMaxPath, "%s", dir);
    graphExportOptions() = e->options;
    exportByExtension(d->frameWindow, target, e->options);
}

void exportList(ExportEdit* e, char* exportDir) {
    char dir[kMaxPath];
    // The directory dialog works on a copy, so cancelling it does not change the caller's
    // directory.
    std::snprintf(dir, sizeof dir, "%s", exportDir);
    if (!selectDirectoryOnly(getResString(ids::graph::chooseDirectoryTitle), getResString(ids::graph::directoryFilter),
                             dir))
        return;
    std::snprintf(exportDir, kMaxPath, "%s", dir);
    graphExportOptions() = e->options;
    runBatchExport(e->files, exportDir, e->options, getResString(ids::grapheditor::batchExportTitle));
}

// The batch box's record.
struct BatchBox {
    QplForm form{};
    // Set by handleBatchExport while messages are pumped and tested between files.
    bool cancelled = false;
};

int16_t handleBatchExport(QplForm* form, int16_t id) {
    if (id == batchitemExportDialog::stop) static_cast<BatchBox*>(form->userData)->cancelled = true;
    return id;
}

// Lets the box take its input (the stop button) between two files; a few
// messages at a time, as the window system may keep painting.
void pumpBatchBox(QplForm* form) {
    for (int i = 0; i < kMessagesBetweenFiles && pumpFormMessage(form); ++i) {}
}

// Uses the window the file is already open in and leaves it open; a window opened here is
// destroyed at the end, even when it has no document.
void exportOneFile(const char* path, const char* exportDir, const GraphExportOptions& options) {
    QplWindow* window = findGraphWindow(path);
    QplWindow* opened = nullptr;
    if (!window) window = opened = openGraphWindow(path, 0, 0, 0, 0, 0, 0);
    GraphDocument* d = window ? graphDocumentOf(window) : nullptr;
    if (d) {
        char name[kMaxPath], target[kMaxPath];
        // The name keeps its old extension at this point; exportByExtension puts the format's
        // extension in its place.
        splitPath(d->fileName[0] ? d->fileName : path, nullptr, name);
        joinPath(target, exportDir, name);
        exportByExtension(window, target, options);
    }
    if (opened) destroyWindow(opened);
}

} // namespace

int16_t runBatchExport(const DynArray* fileList, const char* exportDir, const GraphExportOptions& options,
                       const char* title) {
    auto box = std::make_unique<BatchBox>();
    box->form.userData = box.get();
    if (!openForm(&box->form, kBatchResource, kExportDialogBatchTemplate, handleBatchExport, kExportDialogFormFlags))
        return -1;
    QplForm* f = &box->form;
    setFormItemText(f, batchitemExportDialog::title, title ? title : "");
    setFormItemInt(f, batchitemExportDialog::count, fileList->count);
    if (!showForm(f)) {
        closeForm(f);
        return -1;
    }
    for (int32_t i = 0; i < fileList->count; ++i) {
        // Messages are taken before each file, so a stop lets the export in progress finish and
        // takes effect before the next one.
        pumpBatchBox(f);
        if (box->cancelled) break;
        // The array holds pointers, so getArrayItem gives the address of one. The string still
        // belongs to the list and is not freed here.
        const char* path = *static_cast<char**>(getArrayItem(fileList, i));
        if (!path || !fileExists(path)) {
            showMessage(ids::graph::fileCannotOpen, 1, path ? path : "");
            continue;
        }
        setPointer(pointershape::wait);
        char name[kMaxPath];
        splitPath(path, nullptr, name);
        setFormItemText(f, batchitemExportDialog::name, name);
        setFormItemInt(f, batchitemExportDialog::number, i + 1);
        // Updated right away, because the box takes no more messages until exportOneFile has
        // returned.
        updateFormItem(f, batchitemExportDialog::name);
        updateFormItem(f, batchitemExportDialog::number);
        exportOneFile(path, exportDir, options);
        restorePointer();
    }
    // A stop pressed during the last file is picked up here, and the result is then 0 although the
    // whole list was gone through.
    pumpBatchBox(f);
    const bool cancelled = box->cancelled;
    closeForm(f);
    // 1 means the end of the list was reached; files that were missing or failed to export do not
    // change it.
    return cancelled ? 0 : 1;
}

void exportDialog(GraphDocument* document, DynArray* fileList, char* exportDir) {
    auto e = std::make_unique<ExportEdit>();
    e->formats = buildExportFormats();
    if (e->formats.empty()) return;
    DynArray files{};
    initArrayStep(&files, sizeof(char*), 64);
    e->files = &files;
    // Frees the strings and the array on each way out from here on, including cancelled dialogs
    // and the out of memory return.
    struct FreeFiles {
        DynArray* list;
        ~FreeFiles() {
            clearFileList(list);
            freeArray(list);
        }
    } freeFiles{&files};
    // A list with entries takes precedence over the document.
    if (fileList && fileList->count > 0) {
        // The strings are taken over.
        if (!resizeArray(&files, fileList->count)) {
            alertMessage(ids::graph::outOfMemory);
            return;
        }
        // Copies the pointers, not the strings. Emptying the caller's array straight afterwards
        // leaves each string with one owner; without that it could be freed twice.
        std::memcpy(getArrayItem(&files, 0), getArrayItem(fileList, 0),
                    sizeof(char*) * static_cast<size_t>(fileList->count));
        resizeArray(fileList, 0);
    } else if (document) {
        e->forDocument = true;
        e->haveSize = drawingSize(document, &e->width, &e->height);
    } else {
        return;
    }
    std::snprintf(e->listDir, sizeof e->listDir, "%s", exportDir);
    // The dialog works on a copy of the program's options, so cancelling loses nothing.
    e->options = graphExportOptions();
    if (!runExportDialog(e.get())) return;
    if (files.count == 0) {
        if (document) exportDocument(e.get(), document, exportDir);
    } else {
        exportList(e.get(), exportDir);
    }
}

// The batch print of a list of graph files with the batch form ("RSCFLIST"
// index 0): each file is printed from its graph window, or from a hidden
// window opened for it and destroyed afterwards; the stop button ends the
// batch after the current file.
#include <cstdio>

#include "framework/base/alert.h"
#include "framework/files/files.h"
#include "framework/files/paths.h"
#include "framework/files/streamfile.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "framework/windows/pointers.h"
#include "framework/windows/window.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/graphdocument.h"
#include "io/graphics/graphprint.h"
#include "resources/stringids.h"

namespace {

namespace batchitem {
constexpr int16_t number = 4, count = 5, title = 7, name = 8, stop = 10;
} // namespace batchitem

constexpr int kBatchTemplate = 0;
constexpr int16_t kFormFlags = 5; // titled, centred
// The owner tag of windows opened for the batch.
constexpr int32_t kBatchOwner = -1;

struct BatchPrint {
    QplForm form{};
    int16_t cancelled = 0;
};

int16_t handleBatchPrint(QplForm* form, int16_t item) {
    if (item != batchitem::stop) return item;
    static_cast<BatchPrint*>(form->userData)->cancelled = 1;
    return -1;
}

// Prints one existing file; false when it could not be printed.
bool printOneFile(GraphPrintRequest* r, const std::string& path, int16_t printerOrientation) {
    QplWindow* frame = findGraphWindow(path.c_str());
    const bool opened = frame == nullptr;
    if (opened) frame = openGraphWindow(path.c_str(), 0, 0, 0, kBatchOwner, 0, 0);
    GraphDocument* d = frame ? graphDocumentOf(frame) : nullptr;
    bool ok = false;
    if (d) {
        r->job.device.orientation = d->orientation;
        r->job.device.rotate = d->orientation != printerOrientation ? 1 : 0;
        ok = printGraphCopies(r, d) == 1;
    }
    if (opened && frame) {
        frame->ownerTag = 0;
        destroyWindow(frame);
    }
    return ok;
}

} // namespace

int16_t runBatchPrint(GraphPrintRequest* r, const char* title) {
    BatchPrint b;
    b.form.userData = &b;
    if (!openForm(&b.form, "RSCFLIST", kBatchTemplate, handleBatchPrint, kFormFlags)) {
        closeForm(&b.form);
        return -1;
    }
    QplForm* form = &b.form;
    setFormItemText(form, batchitem::title, title);
    setFormItemInt(form, batchitem::count, static_cast<int32_t>(r->files.size()));
    showForm(form);
    // The printer's orientation, as the check before the dialog stored it.
    const int16_t printerOrientation = r->job.device.orientation;
    for (size_t i = 0; i < r->files.size() && !b.cancelled; ++i) {
        const std::string& path = r->files[i];
        if (!fileExists(path.c_str())) {
            showMessage(ids::graph::fileCannotOpen, 1, path.c_str());
            continue;
        }
        setPointer(pointershape::wait);
        char dir[kMaxPath], name[kMaxPath];
        splitPath(path.c_str(), dir, name);
        setFormItemText(form, batchitem::name, name);
        setFormItemInt(form, batchitem::number, static_cast<int32_t>(i + 1));
        repaintFormItem(form, batchitem::name);
        repaintFormItem(form, batchitem::number);
        pumpFormMessage(form);
        const bool printed = printOneFile(r, path, printerOrientation);
        setPointer(pointershape::arrow);
        if (!printed) showMessage(ids::graph::fileCannotOpen, 1, path.c_str());
        pumpFormMessage(form);
    }
    r->job.device.orientation = printerOrientation;
    hideForm(form);
    closeForm(form);
    return b.cancelled ? 0 : 1;
}

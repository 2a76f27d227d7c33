// The print dialog ("RSCPRINT" index 0): printer, copies, scale, printing
// into files in the export directory, and the list of files of a batch.
// The print-to-file switch starts from the preferences and may be changed
// here: nothing else in the program sets it.
// The two print-to-file options (items 17 and 18) have no meaning in our
// PostScript printer driver: they stay disabled and keep what the settings
// hold.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "framework/base/alert.h"
#include "framework/files/streamfile.h"
#include "framework/resources/reslib.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "graph/model/graphprefs.h"
#include "graphics/drivers/printerqueues.h"
#include "graphics/vgc.h"
#include "io/graphics/graphprint.h"
#include "io/graphics/outputhost.h"
#include "resources/stringids.h"

namespace {

namespace printitem {
constexpr int16_t scale = 5, copies = 8, ok = 9, setup = 12, printer = 13, toFile = 14, fileList = 15, fileCount = 16,
                  optionA = 17, optionB = 18, outputName = 20, exportDir = 21, chooseDir = 22;
} // namespace printitem

constexpr int kPrintTemplate = 0;
constexpr int16_t kPrintHelp = 11009;
constexpr int16_t kPrintDialogFormFlags = 5; // titled, centred
constexpr size_t kShownDirectory = 48;
constexpr int32_t kMaxCopies = 999;

struct PrintDialog {
    QplForm form{};
    GraphPrintRequest* request = nullptr;
};

// The export directory as the dialog shows it: at most 48 characters, the
// end kept.
void showExportDirectory(QplForm* form, const std::string& dir) {
    std::string shown = dir;
    if (shown.size() > kShownDirectory) shown = "..." + shown.substr(shown.size() - (kShownDirectory - 3));
    setFormItemText(form, printitem::exportDir, shown.c_str());
}

void showFileCount(QplForm* form, const GraphPrintRequest* r) {
    char text[120] = "";
    if (!r->files.empty())
        std::snprintf(text, sizeof text, "%s%d", getResString(ids::analysis::listedFilesLabel),
                      static_cast<int>(r->files.size()));
    setFormItemText(form, printitem::fileCount, text);
}

void showPrinterName(QplForm* form, GraphPrintRequest* r) {
    char name[32] = "";
    getDefaultPrinterName(name);
    r->printerName = printerState().currentQueue;
    setFormItemText(form, printitem::printer, name);
}

// Items that only make sense while printing into files.
void enableFileItems(QplForm* form, int16_t toFile) {
    static constexpr int16_t kFileItems[] = {printitem::outputName, printitem::exportDir, printitem::chooseDir};
    for (int16_t id : kFileItems) enableFormItem(form, id, toFile);
    // Not offered: our printer driver has no use for them.
    enableFormItem(form, printitem::optionA, 0);
    enableFormItem(form, printitem::optionB, 0);
}

// The set-up button: the user's queue becomes current; the dialog stays
// only when a printer can be opened on it.
int16_t runSetup(PrintDialog* p) {
    GraphPrintRequest* r = p->request;
    if (!printerSetupDialog(r->owner, &r->job.device)) return -1;
    r->job.queueName = printerState().currentQueue;
    showPrinterName(&p->form, r);
    PrinterOpenBlock check = r->job.device;
    check.queue = r->job.queueName.c_str();
    check.outputPath = nullptr;
    Vgc* vgc = openVgc(kDevicePrinter, 0, nullptr, &check);
    if (!vgc) return 10; // leaves the dialog as cancelled
    closeVgc(vgc);
    return -1;
}

int16_t printCallback(QplForm* form, int16_t item) {
    auto* p = static_cast<PrintDialog*>(form->userData);
    GraphPrintRequest* r = p->request;
    switch (item) {
        case printitem::setup: return runSetup(p);
        case printitem::toFile: enableFileItems(form, isFormItemChecked(form, printitem::toFile)); return -1;
        case printitem::fileList:
            editGraphFileList(r->owner, &r->files, graphListDirectory());
            showFileCount(form, r);
            return -1;
        case printitem::chooseDir: {
            char dir[kMaxPath];
            std::snprintf(dir, sizeof dir, "%s", r->job.exportDirectory.c_str());
            if (selectGraphDirectory(r->owner, ids::graph::directoryFilter,
                                     getResString(ids::grapheditor::exportDirectoryLabel), dir)) {
                r->job.exportDirectory = dir;
                showExportDirectory(form, dir);
            }
            return -1;
        }
        default: return item;
    }
}

int32_t clampScale(double value) {
    if (!std::isfinite(value)) return 100;
    return static_cast<int32_t>(
        std::clamp(std::lround(value), static_cast<long>(kMinPrintScale), static_cast<long>(kMaxPrintScale)));
}

int16_t clampCopies(double value) {
    if (!std::isfinite(value) || value < 1) return 1;
    return static_cast<int16_t>(std::min(std::lround(value), static_cast<long>(kMaxCopies)));
}

// OK: the request and the preferences take the dialog's values.
void storeDialog(QplForm* form, GraphPrintRequest* r) {
    r->scale = clampScale(getFormItemNumber(form, printitem::scale));
    r->job.device.copies = clampCopies(getFormItemNumber(form, printitem::copies));
    r->job.printToFile = isFormItemChecked(form, printitem::toFile) ? 1 : 0;
    r->job.fileOptions[0] = isFormItemChecked(form, printitem::optionA) ? 1 : 0;
    r->job.fileOptions[1] = isFormItemChecked(form, printitem::optionB) ? 1 : 0;
    int32_t& flags = graphPreferences().preferenceFlags;
    flags &= ~(printflag::toFile | printflag::optionA | printflag::optionB);
    if (r->job.printToFile) flags |= printflag::toFile;
    if (r->job.fileOptions[0]) flags |= printflag::optionA;
    if (r->job.fileOptions[1]) flags |= printflag::optionB;
    getFormItemText(form, printitem::outputName, r->job.outputName, sizeof r->job.outputName);
    std::snprintf(graphExportDirectory(), kMaxPath, "%s", r->job.exportDirectory.c_str());
    if (!r->printerName.empty()) {
        r->job.queueName = r->printerName;
        if (const spl::Queue* q = currentQueueRecord(); !q || q->name != r->printerName) {
            for (const spl::Queue& queue : printerState().queues)
                if (queue.name == r->printerName) storeJobProperties(queue);
        }
    }
}

} // namespace

int16_t runPrintDialog(GraphPrintRequest* r) {
    if (!loadQueueList()) return 0;
    PrintDialog p;
    p.request = r;
    p.form.userData = &p;
    if (!openForm(&p.form, "RSCPRINT", kPrintTemplate, printCallback, kPrintDialogFormFlags)) return 0;
    p.form.helpId = kPrintHelp;
    QplForm* form = &p.form;
    showPrinterName(form, r);
    if (!r->job.queueName.empty()) r->printerName = r->job.queueName;
    setFormItemNumber(form, printitem::copies, "%.0f", r->job.device.copies > 0 ? r->job.device.copies : 1);
    setFormItemNumber(form, printitem::scale, "%.0f", r->scale);
    setFormItemChecked(form, printitem::toFile, r->job.printToFile);
    setFormItemChecked(form, printitem::optionA, r->job.fileOptions[0]);
    setFormItemChecked(form, printitem::optionB, r->job.fileOptions[1]);
    setFormItemLimit(form, printitem::outputName, static_cast<int32_t>(sizeof r->job.outputName) - 1);
    setFormItemText(form, printitem::outputName, r->job.outputName);
    showExportDirectory(form, r->job.exportDirectory);
    showFileCount(form, r);
    enableFileItems(form, r->job.printToFile);
    enableFormItem(form, printitem::fileList, r->noFileList);
    const int16_t result = runForm(form, printitem::copies);
    if (result == printitem::ok) storeDialog(form, r);
    closeForm(form);
    return result == printitem::ok ? 1 : 0;
}

// Printing graph documents: the job of a printout, the passes that draw the
// document once per copy (or once when the printer makes the copies), the
// list of files printed in a batch and the printer set-up command.
#include "io/graphics/graphprint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "framework/base/alert.h"
#include "framework/base/dynarray.h"
#include "framework/files/files.h"
#include "framework/files/paths.h"
#include "framework/files/streamfile.h"
#include "framework/files/targetname.h"
#include "framework/resources/reslib.h"
#include "framework/windows/canvas.h"
#include "framework/windows/pointers.h"
#include "framework/windows/progressbox.h"
#include "framework/windows/window.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphprefs.h"
#include "graph/model/recordlist.h"
#include "graphics/drivers/printerqueues.h"
#include "graphics/transform.h"
#include "graphics/vgc.h"
#include "io/graphics/outputhost.h"
#include "io/graphics/rendertodevice.h"
#include "resources/stringids.h"

namespace {

// Documents with at least this many elements print with a progress box.
constexpr int32_t kPrintBoxThreshold = 100;
constexpr int32_t kDrawSteps = 100;

// Whether a window belongs to a pipe session: such windows print without
// progress boxes.
bool isSessionWindow(const GraphDocument* d) { return d && d->frameWindow && d->frameWindow->ownerTag > 0; }

// The queue of a printout: the job's, else the current printer.
std::string queueOf(const PrintJob& job) {
    if (!job.queueName.empty()) return job.queueName;
    return printerState().currentQueue;
}

// The progress box of one pass, or null below the threshold (the wait
// pointer instead).
ProgressBox* openPassBox(GraphPrintRequest* r, GraphDocument* d, int32_t pass) {
    if (countRecords(d->elements, 1) < kPrintBoxThreshold) {
        setPointer(pointershape::wait);
        return nullptr;
    }
    char title[kMaxPath + 100];
    if (pass == 0) {
        copyResString(ids::grapheditor::printingTitle, title, sizeof title);
    } else {
        char format[100];
        copyResString(ids::graph::printCopyTitle, format, sizeof format);
        std::snprintf(title, sizeof title, format, d->fileName);
    }
    return openProgressBox(r->owner, title, 0);
}

void closePassBox(ProgressBox* box) {
    if (box)
        closeProgressBox(box);
    else
        setPointer(pointershape::arrow);
}

// Makes the job's print file known before a printout: the path goes into
// the driver's block, and a file that did not exist is remembered, so that
// only files of this run are removed when they stay empty.
void preparePrintFile(GraphPrintRequest* r, const char* documentPath, std::string* path) {
    r->job.device.outputPath = nullptr;
    if (!r->job.printToFile) return;
    *path = printFilePath(r->job, documentPath);
    if (!fileExists(path->c_str())) r->madeFiles.push_back(*path);
    r->job.device.outputPath = path->c_str();
}

// The job asks for the document's paper (micrometres to hundredths of a
// millimetre).
void setJobPaper(PrinterOpenBlock* job, const GraphDocument* d) {
    job->paperWidth = d ? d->pageWidth / 10 : 0;
    job->paperLength = d ? d->pageHeight / 10 : 0;
}

// Where the queue lacks the document's paper, the factor that fits the page
// into the printable area of the queue's own medium (the page's shape kept),
// with a note to the user that does not wait for an answer in an unattended
// run; 1 where the paper was found.
double fitToQueuePaper(Vgc* vgc, const GraphDocument* d, const PrinterOpenBlock& job, const std::string& queue) {
    if (job.paperMatched || d->pageWidth <= 0 || d->pageHeight <= 0) return 1;
    const auto* area = reinterpret_cast<const PrinterPageInfo*>(queryVgcValue(vgc, kQueryPageBlock));
    if (!area || area->width <= 0 || area->height <= 0) return 1;
    constexpr double kMicrometresPerCm = 10000;
    const double fit =
        std::min(area->width * kMicrometresPerCm / d->pageWidth, area->height * kMicrometresPerCm / d->pageHeight);
    char size[40], percent[20];
    std::snprintf(size, sizeof size, "%.4g x %.4g", d->pageWidth / kMicrometresPerCm,
                  d->pageHeight / kMicrometresPerCm);
    std::snprintf(percent, sizeof percent, "%.0f", fit * 100);
    showMessage(ids::graph::printScaledToFit, 0, queue.c_str(), size, percent);
    return fit;
}

// Opens and closes a printer device once with the job: checks the printer
// and stores its orientation in the job.
bool checkPrinter(PrintJob* job) {
    const std::string queue = queueOf(*job);
    job->device.queue = queue.c_str();
    job->device.outputPath = nullptr;
    Vgc* vgc = openVgc(kDevicePrinter, 0, nullptr, &job->device);
    job->device.queue = nullptr;
    if (!vgc) return false;
    return closeVgc(vgc) != 0;
}

// Takes the malloc'd strings of a file list over.
bool takeFileList(DynArray* list, std::vector<std::string>* files) {
    bool ok = true;
    for (int32_t i = 0; i < list->count; ++i) {
        char* name = *static_cast<char**>(getArrayItem(list, i));
        if (name && ok) {
            try {
                files->emplace_back(name);
            } catch (const std::bad_alloc&) {
                ok = false;
            }
        }
        std::free(name);
    }
    freeArray(list);
    return ok;
}

} // namespace

std::string printFilePath(const PrintJob& job, const char* documentPath) {
    char path[kMaxPath];
    if (job.outputName[0]) {
        if (job.outputName[0] == '/')
            std::snprintf(path, sizeof path, "%s", job.outputName);
        else
            joinPath(path, job.exportDirectory.c_str(), job.outputName);
        addDefaultExtension(path, "PS");
        return path;
    }
    char dir[kMaxPath], name[kMaxPath];
    splitPath(documentPath ? documentPath : "", dir, name);
    if (!name[0]) std::snprintf(name, sizeof name, "%s", "PRINT");
    setFileExtension(name, "ps");
    joinPath(path, job.exportDirectory.c_str(), name);
    return path;
}

void removeEmptyPrintFiles(GraphPrintRequest* r) {
    for (const std::string& path : r->madeFiles) {
        int32_t size = -1;
        if (getFileSize(path.c_str(), &size) && size == 0) deleteFile(path.c_str());
    }
    r->madeFiles.clear();
}

int16_t printDocumentPasses(GraphPrintRequest* r, GraphDocument* d, int16_t boxes) {
    if (isSessionWindow(d)) boxes = 0;
    const std::string queue = queueOf(r->job);
    std::string printFile;
    preparePrintFile(r, d->fileName, &printFile);
    r->job.device.queue = queue.c_str();
    setJobPaper(&r->job.device, d);
    r->job.device.paperMatched = 1; // a driver that knows no papers prints as asked
    Vgc* vgc = openVgc(kDevicePrinter, 0, nullptr, &r->job.device);
    r->job.device.queue = nullptr;
    if (!vgc) return 0;
    setVgcMapping(vgc, -d->pageX, -d->pageY, 25400, 25400);
    setVgcRounding(vgc, 1);
    const double s = r->scale / 100.0 * fitToQueuePaper(vgc, d, r->job.device, queue);
    const double scale[6] = {s, 0, 0, s, 0, 0};
    setVgcMatrix(vgc, scale);
    const int32_t copies = r->job.device.copies > 0 ? r->job.device.copies : 1;
    const int32_t passes = queryVgcValue(vgc, kQueryPrintsCopies) ? 1 : copies;
    if (passes > 1) setVgcValue(vgc, kSetCopies, 1);
    int16_t result = 1;
    for (int32_t pass = 0; pass < passes && result == 1; ++pass) {
        ProgressBox* box = boxes ? openPassBox(r, d, pass) : nullptr;
        if (!sendVgcEscape(vgc, kEscapeStartJob, reinterpret_cast<intptr_t>(r->job.documentName.c_str()))) {
            result = 0;
        } else if (renderToDevice(d, box, d->fileName, d->elements, vgc, kDrawSteps) != 1 || vgc->abort) {
            sendVgcEscape(vgc, kEscapeAbortJob, 0);
            result = 0;
        } else if (!sendVgcEscape(vgc, kEscapeEndJob, 0)) {
            result = 0;
        }
        if (boxes) closePassBox(box);
    }
    if (!closeVgc(vgc)) result = 0;
    r->job.device.outputPath = nullptr;
    return result;
}

int16_t printGraphCopies(GraphPrintRequest* r, GraphDocument* d) {
    char dir[kMaxPath], name[kMaxPath];
    splitPath(d->fileName, dir, name);
    r->job.documentName = name;
    return printDocumentPasses(r, d, 0);
}

int16_t printFileList(GraphDocument* d, DynArray* fileList, const char* queueName, int16_t noDialog) {
    GraphPrintRequest r{};
    const int32_t flags = graphPreferences().preferenceFlags;
    r.job.device.orientation = d ? d->orientation : 0;
    r.job.device.copies = 1;
    r.job.documentName = d ? d->fileName : "";
    r.job.queueName = queueName && *queueName ? queueName : printerState().currentQueue;
    r.job.printToFile = (flags & printflag::toFile) ? 1 : 0;
    r.job.fileOptions[0] = (flags & printflag::optionA) ? 1 : 0;
    r.job.fileOptions[1] = (flags & printflag::optionB) ? 1 : 0;
    r.job.exportDirectory = graphExportDirectory();
    r.owner = d ? d->frameWindow : nullptr;
    r.scale = 100;
    r.noFileList = fileList ? 0 : 1;
    const int16_t documentOrientation = r.job.device.orientation;
    setJobPaper(&r.job.device, d);
    if (!checkPrinter(&r.job)) {
        if (fileList) takeFileList(fileList, &r.files);
        return 0;
    }
    if (fileList && !takeFileList(fileList, &r.files)) {
        alertMessage(ids::graph::outOfMemory);
        return 0;
    }
    r.job.device.rotate = 0;
    if (!noDialog) {
        if (!runPrintDialog(&r)) return 1;
        if (!r.files.empty()) {
            char title[100];
            copyResString(ids::grapheditor::printingTitle, title, sizeof title);
            const int16_t started = runBatchPrint(&r, title);
            removeEmptyPrintFiles(&r);
            return started < 0 ? 0 : 1;
        }
        if (!d) return 1;
        if (r.job.device.orientation != documentOrientation && askMessage(ids::grapheditor::turnForPrinterAsk) == 0)
            r.job.device.rotate = 1;
    } else {
        if (!d) return 0;
        if (r.job.device.orientation != documentOrientation) r.job.device.rotate = 1;
    }
    const int16_t printerOrientation = r.job.device.orientation;
    r.job.device.orientation = documentOrientation;
    const int16_t result = printDocumentPasses(&r, d, 1);
    r.job.device.orientation = printerOrientation;
    removeEmptyPrintFiles(&r);
    return result;
}

void cmdPrinterSetup(GraphDocument* d) {
    if (!d) return;
    PrintJob job{};
    job.device.orientation = d->orientation;
    job.device.copies = 1;
    if (!printerSetupDialog(d->frameWindow, &job.device)) return;
    job.device.orientation = d->orientation;
    Vgc* vgc = openVgc(kDevicePrinter, 0, nullptr, &job.device);
    if (!vgc) return;
    const auto* area = reinterpret_cast<const PrinterPageInfo*>(queryVgcValue(vgc, kQueryPageBlock));
    const double values[4] = {area->left, area->top, area->width, area->height};
    const auto resolution = static_cast<int16_t>(queryVgcValue(vgc, kQueryResolutionX));
    closeVgc(vgc);
    bool changed = false;
    for (int i = 0; i < 4; ++i)
        if (std::fabs(values[i] - d->printArea[i]) > 1e-9) changed = true;
    if (!changed) return;
    for (int i = 0; i < 4; ++i) d->printArea[i] = values[i];
    d->printerResolution = resolution;
    if (d->viewWindow) invalidateWindow(d->viewWindow, nullptr);
}

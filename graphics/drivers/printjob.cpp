// A printout of one page, and the background job that hands its work file
// to the spooler.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "framework/base/alert.h"
#include "framework/base/threads.h"
#include "framework/resources/reslib.h"
#include "framework/windows/jobs.h"
#include "graphics/drivers/printer.h"
#include "graphics/drivers/printerqueues.h"
#include "graphics/transform.h"
#include "graphics/vgc.h"
#include "resources/stringids.h"

namespace {

// Prints one page through a printer context and hands finished print files to the spooler in the
// background. printGraph works in a fixed order: optional set-up, opening the context, mapping,
// start escape, drawing, end or abort escape, closing. spoolPrintFile copies its arguments into a
// SpoolWork and starts runSpoolJob, which from then on owns both that record and the file.
constexpr int32_t kSpoolStack = 65536;

// Owned by the spool job from its start.
struct SpoolWork {
    std::string queue;
    std::string path;
    std::string title;
    std::vector<spl::Option> options;
};

void runSpoolJob(void* argument) {
    auto* work = static_cast<SpoolWork*>(argument);
    std::string error;
    const int32_t id = spl::submitJob(work->queue, work->path, work->title, work->options, &error);
    // The file goes whether or not the spooler took the job. The record has to stay until after
    // the message, which reads its strings.
    std::remove(work->path.c_str());
    if (!id) showMessage(ids::framework::printJobNotSent, 1, work->title.c_str(), work->queue.c_str(), error.c_str());
    delete work;
    endJob(getThreadId());
}

} // namespace

int16_t spoolPrintFile(const std::string& queue, const std::string& path, const std::string& title,
                       const std::vector<spl::Option>& options) {
    auto* work = new (std::nothrow) SpoolWork{queue, path, title, options};
    if (!work) {
        std::remove(path.c_str());
        alertMessage(ids::framework::outOfMemory);
        return 0;
    }
    char format[128];
    copyResString(ids::framework::printJobName, format, sizeof format);
    // Room for the format and the title together, which is enough as long as the format inserts
    // the title once.
    std::vector<char> name(sizeof format + title.size());
    std::snprintf(name.data(), name.size(), format, title.c_str());
    // Ownership passes to the job only when it starts; otherwise file and record are released
    // here.
    if (!startJob(name.data(), runSpoolJob, kSpoolStack, work, jobflag::mustFinish)) {
        std::remove(path.c_str()); // startJob reported why
        delete work;
        return 0;
    }
    return 1;
}

int16_t printGraph(PrintRequest* request, const VectorPage& page) {
    if (request->askSetup && !printerSetupDialog(nullptr, &request->job)) return -1;
    getDefaultPrinterName(request->printerName);
    Vgc* vgc = openVgc(kDevicePrinter, 0, nullptr, &request->job);
    if (!vgc) return 0;
    // The query's value is used as the address of a PrinterPageInfo, copied out here while the
    // context is open.
    request->area = *reinterpret_cast<const PrinterPageInfo*>(queryVgcValue(vgc, kQueryPageBlock));
    request->resolution = static_cast<int32_t>(queryVgcValue(vgc, kQueryResolutionX));
    setVgcMapping(vgc, page.origin.x, page.origin.y, page.unitsPerInch, page.unitsPerInch);
    setVgcRounding(vgc, 1);
    if (!sendVgcEscape(vgc, kEscapeStartJob, reinterpret_cast<intptr_t>(request->documentName))) {
        closeVgc(vgc);
        return 0;
    }
    if (page.draw) page.draw(vgc, page.user);
    int16_t result = 1;
    // The flag is read once drawing has returned, and decides which escape ends the job.
    if (vgc->abort) {
        sendVgcEscape(vgc, kEscapeAbortJob, 0);
        result = -1;
    } else if (!sendVgcEscape(vgc, kEscapeEndJob, 0)) {
        result = 0;
    }
    closeVgc(vgc);
    return result;
}

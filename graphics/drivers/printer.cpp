// The printer driver (kind 2): the GPI renderer on a printer device context
// of the current queue. The page and its margins come from the queue's
// medium; the page matrix puts the document's top-left corner where the
// orientation and the rotate flag ask; the end of a document hands the work
// file to the spooler, an abort drops it.
#include "graphics/drivers/printer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "framework/base/alert.h"
#include "framework/base/rect.h"
#include "framework/files/files.h"
#include "framework/files/places.h"
#include "framework/files/paths.h"
#include "graphics/drivers/drivers.h"
#include "graphics/drivers/printerqueues.h"
#include "graphics/drivers/renderer.h"
#include "graphics/transform.h"
#include "graphics/vgc.h"
#include "platform/gpi/printer.h"
#include "platform/gpi/ps.h"
#include "platform/os/savefile.h"
#include "resources/stringids.h"

namespace {

constexpr int16_t kInitialResolution = 300;
constexpr const char* kDefaultDocumentName = "Print Job";

// Owned by the context (drvOpen to drvClose). The renderer's state comes
// first: the drawing slots take it from the context.
struct PrinterDriverState {
    RendererState renderer{};
    gpi::PrinterDc* dc = nullptr; // null between documents
    // Paper and printable area in pels; margins in pels.
    int32_t paperWidth = 0;
    int32_t paperHeight = 0;
    int32_t marginLeft = 0;
    int32_t marginBottom = 0;
    int32_t marginRight = 0;
    int32_t marginTop = 0;
    // Left and top margin, printable width and height, in centimetres.
    PrinterPageInfo page{};
    PrinterPageInfo arranged{}; // query 23
    int16_t rotate = 0;
    int16_t orientation = 0;
    int16_t copies = 1;
    int16_t resolution[2] = {kInitialResolution, kInitialResolution};
    std::string queue;
    std::string document;
    std::string outputPath; // print to file; empty: spooled
    std::vector<spl::Option> options;
};

PrinterDriverState* stateOfPrinter(Vgc* vgc) { return static_cast<PrinterDriverState*>(vgc->driverState); }

int32_t pels(int32_t hundredthsOfMm, int16_t dpi) {
    return static_cast<int32_t>(std::lround(static_cast<double>(hundredthsOfMm) * dpi / 2540.0));
}

bool isLandscapeRequest(const std::vector<spl::Option>& options) {
    const char* o = spl::findOption(options, "orientation-requested");
    return o && (std::string(o) == "4" || std::string(o) == "5");
}

// Reads the page of the current queue with the stored job properties: a
// landscape request turns the medium.
void readPage(PrinterDriverState* s) {
    spl::PageSize p = spl::queryPage(s->queue, s->options);
    if (isLandscapeRequest(s->options)) {
        std::swap(p.width, p.length);
        p = {p.width, p.length, p.bottom, p.right, p.top, p.left, p.dotsPerInchY, p.dotsPerInchX};
    }
    s->resolution[0] = p.dotsPerInchX;
    s->resolution[1] = p.dotsPerInchY;
    s->paperWidth = pels(p.width, p.dotsPerInchX);
    s->paperHeight = pels(p.length, p.dotsPerInchY);
    s->marginLeft = pels(p.left, p.dotsPerInchX);
    s->marginRight = pels(p.right, p.dotsPerInchX);
    s->marginBottom = pels(p.bottom, p.dotsPerInchY);
    s->marginTop = pels(p.top, p.dotsPerInchY);
    s->renderer.width = std::max(1, s->paperWidth - s->marginLeft - s->marginRight);
    s->renderer.height = std::max(1, s->paperHeight - s->marginTop - s->marginBottom);
    s->page.left = p.left / 1000.0;
    s->page.top = p.top / 1000.0;
    s->page.width = s->renderer.width * 2.54 / s->resolution[0];
    s->page.height = s->renderer.height * 2.54 / s->resolution[1];
}

// Query 23: the page information, exchanged when the page's shape and the
// orientation disagree.
void arrangePage(PrinterDriverState* s) {
    const PrinterPageInfo& p = s->page;
    const bool exchange = (p.width > p.height && s->orientation == 1) || (p.width < p.height && s->orientation == 0);
    s->arranged = exchange ? PrinterPageInfo{p.top, p.left, p.height, p.width} : p;
}

// The page matrix of the orientation and rotate flag.
void setPageMatrix(PrinterDriverState* s) {
    const double w = s->paperWidth, h = s->paperHeight;
    double* m = s->renderer.matrix;
    if (s->rotate) {
        const double r[6] = {0, -1, -1, 0, w - 1 - s->marginRight, h - 1 - s->marginBottom};
        std::copy(r, r + 6, m);
    } else if (s->orientation == 1) {
        const double r[6] = {1, 0, 0, -1, static_cast<double>(-s->marginLeft), h - 1 - s->marginBottom};
        std::copy(r, r + 6, m);
    } else {
        const double r[6] = {-1, 0, 0, 1, w - 1 - s->marginRight, static_cast<double>(-s->marginTop)};
        std::copy(r, r + 6, m);
    }
}

void setIdentity(PrinterDriverState* s) {
    const double identity[6] = {1, 0, 0, 1, 0, 0};
    std::copy(identity, identity + 6, s->renderer.matrix);
}

void releasePrinterSpace(PrinterDriverState* s) {
    if (s->renderer.ps) gpi::closePresSpace(s->renderer.ps);
    s->renderer.ps = nullptr;
}

// A new work file and a space on its printable area; false when the work
// file cannot be made (reported). Printing to a file makes the work file
// beside the target, so that a complete document only needs to be renamed.
bool openDocumentSpace(Vgc* vgc, PrinterDriverState* s) {
    char dir[kMaxPath];
    if (s->outputPath.empty()) {
        getTempDir(dir);
    } else {
        char name[kMaxPath];
        splitPath(s->outputPath.c_str(), dir, name);
        if (!dir[0]) std::snprintf(dir, sizeof dir, "%s", ".");
    }
    s->dc = gpi::openPrinterDc(dir, s->paperWidth, s->paperHeight, s->resolution[0], s->resolution[1]);
    if (!s->dc && !s->outputPath.empty()) {
        showMessage(ids::graph::fileReadOnly, 1, s->outputPath.c_str());
        return false;
    }
    if (!s->dc) {
        showMessage(ids::framework::fileNotWritten, 1, dir);
        return false;
    }
    const gpi::Bounds area{0, 0, s->renderer.width, s->renderer.height};
    s->renderer.ps =
        gpi::openPresSpace(gpi::printerSurface(s->dc), {s->marginLeft, s->marginBottom}, gpi::Region(area));
    vgc->device = reinterpret_cast<uintptr_t>(s->renderer.ps);
    invalidateRendererCaches(&s->renderer);
    return true;
}

void dropDocument(PrinterDriverState* s) {
    releasePrinterSpace(s);
    gpi::closePrinterDc(s->dc);
    s->dc = nullptr;
}

void freeState(PrinterDriverState* s) {
    dropDocument(s);
    freeRendererState(&s->renderer);
    delete s;
}

int16_t printerOpen(Vgc* vgc, int16_t, void*, void* parameter) {
    auto* block = static_cast<PrinterOpenBlock*>(parameter);
    auto* s = new (std::nothrow) PrinterDriverState;
    if (!s) {
        alertMessage(ids::framework::outOfMemory);
        return 0;
    }
    if (block) {
        s->copies = block->copies > 0 ? block->copies : 1;
        s->orientation = block->orientation ? 1 : 0;
        s->rotate = block->rotate ? 1 : 0;
        if (block->outputPath) s->outputPath = block->outputPath;
    }
    initRendererState(&s->renderer, nullptr, nullptr, 1, 15);
    setIdentity(s);
    if (!loadQueueList()) {
        freeState(s);
        return 0;
    }
    s->queue = printerState().currentQueue;
    s->options = printerState().jobProperties;
    if (block && block->queue && *block->queue && s->queue != block->queue) {
        // Another queue than the current one: its own defaults, not the
        // current queue's stored job properties.
        s->queue = block->queue;
        s->options.clear();
    }
    if (block) block->paperMatched = 0;
    if (block && block->paperWidth > 0 && block->paperLength > 0) {
        const std::string media = spl::chooseMedia(spl::listMedia(s->queue), block->paperWidth, block->paperLength);
        if (!media.empty()) spl::setOption(s->options, "media", media);
        block->paperMatched = media.empty() ? 0 : 1;
    }
    readPage(s);
    vgc->driverState = s;
    vgc->driver = &kPrinterDriver;
    if (!openDocumentSpace(vgc, s)) {
        vgc->driverState = nullptr;
        freeState(s);
        return 0;
    }
    if (block) block->orientation = s->page.width < s->page.height ? 1 : 0;
    return 1;
}

int16_t printerClose(Vgc* vgc) {
    PrinterDriverState* s = stateOfPrinter(vgc);
    if (!s) return 1;
    freeState(s); // a document not ended is dropped: nothing is sent
    vgc->driverState = nullptr;
    return 1;
}

void printerShutdown() { freePrinterState(); }

intptr_t printerQueryKind(int16_t code) {
    switch (code) {
        case 5:
        case 6: return kInitialResolution;
        default: return 0;
    }
}

intptr_t printerQuery(Vgc* vgc, int16_t code) {
    PrinterDriverState* s = stateOfPrinter(vgc);
    switch (code) {
        case 5: return s->resolution[0];
        case 6: return s->resolution[1];
        case 12: return 1;
        case 23: arrangePage(s); return reinterpret_cast<intptr_t>(&s->arranged);
        default: return queryRendererValue(&s->renderer, code);
    }
}

int16_t printerSet(Vgc* vgc, int16_t code, int32_t value) {
    if (code == kSetCopies && value > 0) stateOfPrinter(vgc)->copies = static_cast<int16_t>(value);
    return 0;
}

int16_t startDocument(Vgc* vgc, const char* name) {
    PrinterDriverState* s = stateOfPrinter(vgc);
    if (!s->dc && !openDocumentSpace(vgc, s)) return 0;
    s->document = name && *name ? name : kDefaultDocumentName;
    setPageMatrix(s);
    updateVgcTransform(vgc);
    invalidateRendererCaches(&s->renderer);
    return 1;
}

// Print to file: the finished work file, made beside the target, takes the
// target's place; a read-only target is refused and the work file removed.
int16_t placePrintFile(const std::string& workPath, const std::string& target) {
    if (isReadOnlyFile(target.c_str())) {
        std::remove(workPath.c_str());
        showMessage(ids::graph::fileReadOnly, 1, target.c_str());
        return 0;
    }
    if (!os::commitWorkFile(workPath.c_str(), target.c_str())) {
        std::remove(workPath.c_str());
        showMessage(ids::graph::fileNotSaved, 1, target.c_str());
        return 0;
    }
    return 1;
}

int16_t endDocument(Vgc* vgc) {
    PrinterDriverState* s = stateOfPrinter(vgc);
    if (!s->dc) return 0;
    releasePrinterSpace(s);
    std::string path;
    const bool written = gpi::endPrinterDoc(s->dc, &path);
    gpi::closePrinterDc(s->dc);
    s->dc = nullptr;
    if (!written && !s->outputPath.empty()) {
        showMessage(ids::graph::fileNotSaved, 1, s->outputPath.c_str());
        return 0;
    }
    if (!written) {
        showMessage(ids::framework::fileNotWritten, 1, s->document.c_str());
        return 0;
    }
    if (!s->outputPath.empty()) return placePrintFile(path, s->outputPath);
    // Copies asked for by the printout win over the job properties' own.
    std::vector<spl::Option> options = s->options;
    if (s->copies > 1 || !spl::findOption(options, "copies"))
        spl::setOption(options, "copies", std::to_string(s->copies));
    return spoolPrintFile(s->queue, path, s->document, options);
}

int16_t printerEscape(Vgc* vgc, int32_t code, intptr_t parameter) {
    switch (code) {
        case kEscapeStartJob: return startDocument(vgc, reinterpret_cast<const char*>(parameter));
        case kEscapeAbortJob: // its work file goes, nothing is sent
            dropDocument(stateOfPrinter(vgc));
            return 1;
        case kEscapeEndJob: return endDocument(vgc);
        default: return 0;
    }
}

} // namespace

// The renderer draws everything but arcs (which become paths) and handles.
constinit const VgcDriver kPrinterDriver = addRendererSlots({
    .capBase = 1,
    .capLineWidth = 1,
    .capWideLines = 1,
    .drvOpen = printerOpen,
    .drvClose = printerClose,
    .drvShutdown = printerShutdown,
    .drvQueryKind = printerQueryKind,
    .drvQuery = printerQuery,
    .drvSet = printerSet,
    .drvEscape = printerEscape,
});

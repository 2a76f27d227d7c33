// The graph commands of the pipe server on whole documents: opening graph
// files, exporting, importing, the page format, printing, the charts, the
// automatic redraw, the zoom to the elements and their centring on the page.
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "automation/pipecommands.h"
#include "automation/pipeserver.h"
#include "chart/model/chart.h"
#include "chart/model/chartcollect.h"
#include "chart/model/chartcommands.h"
#include "framework/base/dynarray.h"
#include "framework/base/ownedstring.h"
#include "framework/files/paths.h"
#include "framework/windows/canvas.h"
#include "framework/windows/window.h"
#include "graph/editor/graphexportoptions.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/namedelements.h"
#include "graph/editor/pageformat.h"
#include "graph/editor/units.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/element.h"
#include "graph/model/elementlist.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphprefs.h"
#include "graph/model/recordlist.h"
#include "graphics/geometry.h"
#include "graphics/vgc.h"
#include "io/graphics/exportformats.h"
#include "io/graphics/graphicsimport.h"
#include "io/graphics/graphprint.h"
#include "io/graphics/importplacement.h"
#include "platform/spl/spl.h"
#include "platform/win/unattended.h"

namespace {

constexpr int16_t kRecalculateCharts = 137;
constexpr int16_t kMinPipeResolution = 30;
constexpr int16_t kMaxPipeResolution = 2000;
constexpr int16_t kDepthCodes = 5;
constexpr int32_t kAllWindowOptions = 0x7F;
constexpr int32_t kFillScreen = 0x80;
constexpr uint16_t kLinkBits = 0x7F;

// An export code: the extension it writes and the option bit it sets or
// clears.
struct ExportCode {
    const char* extension;
    uint32_t bit;
    bool set;
};
constexpr std::array<ExportCode, 14> kExportCodes{{
    {"PS", 0, false},
    {"EPS", exportflag::noEpsPreview, true},
    {"EPS", exportflag::noEpsPreview, false},
    {"GEM", exportflag::gemVariant3, false},
    {"GEM", exportflag::gemVariant3, true},
    {"PLT", 0, false},
    {"WMF", 0, false},
    {"AI", 0, false},
    {"AI", 0, false},
    {"MET", 0, false},
    {"BMP", exportflag::os2Bmp, true},
    {"BMP", exportflag::os2Bmp, false},
    {"TIF", 0, false},
    {"PCX", 0, false},
}};
constexpr int32_t kFirstBitmapCode = 10;

// The import file type of each row of the format table; -1 where the row's
// format cannot be imported.
constexpr std::array<FileType, 16> kImportTypes{-1, -1, -1, 3, 3, -1, 4, -1, -1, 22, 27, 27, 28, -1, 5, 14};

bool sameText(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b))) return false;
    return *a == *b;
}

bool isVectorExtension(const char* ext) {
    for (const char* vector : {"PS", "EPS", "GEM", "PLT", "WMF", "CLP", "AI", "MET"})
        if (sameText(ext, vector)) return true;
    return false;
}

// Whether the program has a reader for files of the type: a file of a type
// without reader would be "imported" without a single element.
bool hasGraphicsReader(FileType type) {
    const GraphImportRoutes& r = kGraphImportRoutes;
    switch (type) {
        case 3: return r.gemMetafile != nullptr;
        case 4: return r.windowsMetafile != nullptr;
        case 14: return r.plainText != nullptr;
        case 22: return r.os2Metafile != nullptr;
        case 27: return r.bitmap != nullptr;
        case 28: return r.tiff != nullptr;
        default: return false;
    }
}

// Whether the spooler has a queue of the name.
bool isKnownQueue(const std::string& name) {
    for (const spl::Queue& queue : spl::listQueues())
        if (queue.name == name) return true;
    return false;
}

// The union of the boxes of the document's elements; empty for none.
Rect elementsBox(GraphDocument* d) {
    Rect all{0, 0, 0, 0};
    const int32_t n = countRecords(d->elements, 1);
    for (int32_t i = 1; i <= n; ++i) {
        const auto* e = static_cast<const GraphElement*>(getRecord(d->elements, i));
        if (!e || isRecordDeleted(e)) continue;
        Rect box;
        getElementBounds(e, &box);
        extendRect(&all, box);
    }
    return all;
}

// Opens the graph file for the session (QG_OPEN and QG_OPENEXTD); the window
// or null when there is none for the session.
QplWindow* openForSession(PipeCommandCall& call, const std::string& name, uint16_t mode, int32_t options) {
    QplWindow* w = openGraphWindow(name.c_str(), 0, name.empty() ? 1 : 0, mode == 0 ? 1 : 0, call.sessionId, 0,
                                   options & kAllWindowOptions);
    // A window of another owner is not the session's to take.
    return w && w->ownerTag == call.sessionId ? w : nullptr;
}

// With "recalculate charts after loading" on, an empty untitled graph window
// of the program's own (owner -1) stands open, shown, while the file loads;
// it goes after the reply, also when the open failed.
QplWindow* openLoadingWindow() {
    if (!graphPreferences().recalculateAfterLoad) return nullptr;
    return openGraphWindow("", 0, 1, 1, -1, 0, 0);
}

void closeLoadingWindow(QplWindow* w) {
    if (!w) return;
    // While sessions are connected, the last document window going does not
    // end the program under them.
    if (isAnySessionConnected() && w->visible) {
        if (countWindows(qpltype::document, -1, 1) == 1) deferProgramEnd();
        hideWindow(w);
    }
    destroyWindow(w);
}

void replyGraphWindow(PipeCommandCall& call, QplWindow* w, int32_t options) {
    if (!w) {
        replyPipe(call, pipereply::failed);
        return;
    }
    if (options & graphflag::noMenu) {
        w->ownerTag = call.sessionId;
        replyPipe(call, handleOfWindow(w));
    } else {
        replyPipe(call, giveWindowToSession(w, call.sessionId));
    }
    if (options & kFillScreen) {
        int16_t width = 0, height = 0;
        getWindowSize(getMainWindow(), &width, &height);
        const Rect frame{0, 0, width, height};
        Rect client{};
        calcFrameRect(w, &frame, &client, 1);
        setWindowRect(w, &client);
    }
}

} // namespace

bool isPipeCentimetres(double value) { return std::isfinite(value) && std::fabs(value) <= kMaxPipeCentimetres; }

PipeServerSession* sessionForDrawing(PipeCommandCall& call) {
    PipeServerSession* s = findPipeSession(call.sessionId);
    if (s && !s->stylesTaken) {
        s->lineStyle = graphPreferences().defaultLine;
        s->fillStyle = graphPreferences().defaultFill;
        s->stylesTaken = true;
    }
    return s;
}

bool takeGraphTarget(PipeCommandCall& call, PipeGraphTarget* target) {
    if (!checkPipeSession(call)) return false;
    QplWindow* w = takeSessionWindow(call, kGraphWindowKind);
    if (!w) return false;
    GraphDocument* d = graphDocumentOf(w);
    PipeServerSession* s = sessionForDrawing(call);
    if (!d || !s) {
        replyPipe(call, pipereply::badArgument);
        return false;
    }
    *target = PipeGraphTarget{w, d, s};
    return true;
}

void flushSessionUpdate(QplWindow* window, PipeServerSession* s) {
    if (!s || s->pending.w == 0 || !s->autoRedraw) return;
    if (GraphDocument* d = window ? graphDocumentOf(window) : nullptr) invalidateDocRect(d, s->pending);
    s->pending = Rect{0, 0, 0, 0};
}

void finishElementChange(PipeCommandCall& call, PipeGraphTarget& t, const Rect& before) {
    const Rect& now = t.session->pending;
    if (now.x != before.x || now.y != before.y || now.w != before.w || now.h != before.h) t.document->modified = 1;
    flushSessionUpdate(t.window, t.session);
    replyPipe(call, pipereply::ok);
}

void serveQG_OPEN(PipeCommandCall& call) {
    if (!checkPipeSession(call)) return;
    const uint16_t mode = readPayloadU16(call.payload);
    const std::string name = readPayloadText(call.payload);
    if (!checkPayloadComplete(call)) return;
    QplWindow* loading = openLoadingWindow();
    replyGraphWindow(call, openForSession(call, name, mode, 0), 0);
    closeLoadingWindow(loading);
}

void serveQG_OPENEXTD(PipeCommandCall& call) {
    if (!checkPipeSession(call)) return;
    const uint16_t mode = readPayloadU16(call.payload);
    const uint16_t fillScreen = readPayloadU16(call.payload);
    const uint16_t openOption = readPayloadU16(call.payload);
    const std::string name = readPayloadText(call.payload);
    if (!checkPayloadComplete(call)) return;
    const int32_t options = (openOption ? kAllWindowOptions : 0) | (fillScreen ? kFillScreen : 0);
    QplWindow* loading = openLoadingWindow();
    replyGraphWindow(call, openForSession(call, name, mode, options), options);
    closeLoadingWindow(loading);
}

void serveQG_EXPORT(PipeCommandCall& call) {
    PipeGraphTarget t{};
    if (!takeGraphTarget(call, &t)) return;
    const int32_t code = readPayloadI32(call.payload);
    const uint16_t resolution = readPayloadU16(call.payload);
    const uint16_t depth = readPayloadU16(call.payload);
    const std::string name = readPayloadText(call.payload);
    if (!checkPayloadComplete(call)) return;
    GraphExportOptions options = graphExportOptions();
    char ext[kMaxPath];
    getFileExtension(name.c_str(), ext);
    // "name.*", or a name without extension: the code names the format, and
    // the file gets its extension.
    if (std::strcmp(ext, "*") == 0 || ext[0] == '\0') {
        if (code < 0 || code >= static_cast<int32_t>(kExportCodes.size())) {
            replyPipe(call, pipereply::badArgument);
            return;
        }
        const ExportCode& row = kExportCodes[static_cast<size_t>(code)];
        std::strcpy(ext, row.extension);
        if (row.set)
            options.flags |= row.bit;
        else
            options.flags &= ~row.bit;
    }
    if (std::strlen(ext) >= sizeof options.extension) {
        replyPipe(call, pipereply::failed);
        return;
    }
    // A bitmap: a depth the format offers, at a resolution that keeps the
    // bitmap within reason.
    if (!isVectorExtension(ext)) {
        const bool depthOffered = depth < kDepthCodes && (offeredDepthCodes(ext) >> depth & 1u);
        if (!depthOffered || resolution < kMinPipeResolution || resolution > kMaxPipeResolution) {
            replyPipe(call, pipereply::badArgument);
            return;
        }
        options.depthCode = static_cast<int16_t>(depth);
        options.resolution = static_cast<int16_t>(resolution);
    }
    std::strcpy(options.extension, ext);
    replyPipe(call, exportByExtension(t.window, name.c_str(), options) ? pipereply::ok : pipereply::failed);
}

void serveQG_IMPORT(PipeCommandCall& call) {
    PipeGraphTarget t{};
    if (!takeGraphTarget(call, &t)) return;
    const int32_t index = readPayloadI32(call.payload);
    double box[4];
    for (double& v : box) v = readPayloadF64(call.payload);
    const std::string name = readPayloadText(call.payload);
    if (!checkPayloadComplete(call)) return;
    const bool inTable = index >= 0 && index < static_cast<int32_t>(kImportTypes.size());
    const FileType type = inTable ? kImportTypes[static_cast<size_t>(index)] : -1;
    bool placeable = type >= 0;
    for (double v : box) placeable = placeable && isPipeCentimetres(v);
    if (!placeable || box[2] < 0 || box[3] < 0) {
        replyPipe(call, pipereply::badArgument);
        return;
    }
    if (!hasGraphicsReader(type)) {
        replyPipe(call, pipereply::failed);
        return;
    }
    const Rect before = t.session->pending;
    if (!importFileAt(t.window, name.c_str(), type, box[0], box[1], box[2], box[3])) {
        replyPipe(call, pipereply::failed);
        return;
    }
    t.document->modified = 1;
    finishElementChange(call, t, before);
}

void serveQG_SETFORMAT(PipeCommandCall& call) {
    PipeGraphTarget t{};
    if (!takeGraphTarget(call, &t)) return;
    const uint16_t paper = readPayloadU16(call.payload);
    const uint16_t orientation = readPayloadU16(call.payload);
    if (!checkPayloadComplete(call)) return;
    if (paper >= kPaperFormats || orientation > 1) {
        replyPipe(call, pipereply::badArgument);
        return;
    }
    setPaperFormat(t.document, static_cast<int16_t>(paper), static_cast<int16_t>(orientation));
    t.document->modified = 1;
    if (t.document->viewWindow) invalidateWindow(t.document->viewWindow, nullptr);
    replyPipe(call, pipereply::ok);
}

// For the length of a print a program asked for, boxes answer at once and
// their texts go to standard error (the note of a page scaled to the
// queue's paper, a printer's error): nobody at the screen waits on them, and
// a box would hold the request. The switch is put back as it was, so that a
// program started unattended stays so.
struct UnattendedPrint {
    const bool before = win::areBoxesUnattended();
    UnattendedPrint() { win::setUnattendedBoxes(true); }
    ~UnattendedPrint() { win::setUnattendedBoxes(before); }
    UnattendedPrint(const UnattendedPrint&) = delete;
    UnattendedPrint& operator=(const UnattendedPrint&) = delete;
};

void serveQG_PRINT(PipeCommandCall& call) {
    PipeGraphTarget t{};
    if (!takeGraphTarget(call, &t)) return;
    const std::string printer = readPayloadText(call.payload);
    if (!checkPayloadComplete(call)) return;
    // A queue the spooler does not have would take the job nowhere.
    const UnattendedPrint unattended;
    const bool printed =
        (printer.empty() || isKnownQueue(printer)) && printFileList(t.document, nullptr, printer.c_str(), 1) == 1;
    replyPipe(call, printed ? pipereply::ok : pipereply::failed);
}

void serveQG_RECALC(PipeCommandCall& call) {
    PipeGraphTarget t{};
    if (!takeGraphTarget(call, &t)) return;
    // The answer is 0 also when a chart fails: the chart shows its error.
    if (t.document->viewWindow) runChartCommand(t.document->viewWindow, kRecalculateCharts);
    replyPipe(call, pipereply::ok);
}

void serveQG_CHGLINK(PipeCommandCall& call) {
    PipeGraphTarget t{};
    if (!takeGraphTarget(call, &t)) return;
    const uint16_t index = readPayloadU16(call.payload);
    const uint16_t bits = readPayloadU16(call.payload);
    const std::string name = readPayloadText(call.payload);
    if (!checkPayloadComplete(call)) return;
    DynArray charts;
    initArray(&charts, sizeof(Chart*));
    Chart* chart = nullptr;
    if (collectCharts(t.document, &charts) && index < charts.count)
        chart = *static_cast<Chart**>(getArrayItem(&charts, index));
    freeArray(&charts);
    if (!chart || !chart->dataStore.links || chart->dataStore.linkCount < 1) {
        replyPipe(call, pipereply::failed);
        return;
    }
    // The name first: when it cannot be stored nothing has changed.
    if (!setString(&chart->dataStore.links[0].fileName, name.c_str())) {
        replyPipe(call, pipereply::noMemory);
        return;
    }
    chart->creationOptions = static_cast<uint16_t>((chart->creationOptions & ~kLinkBits) | (bits & kLinkBits));
    t.document->modified = 1;
    replyPipe(call, pipereply::ok);
}

void serveQG_UPDATE(PipeCommandCall& call) {
    PipeGraphTarget t{};
    if (!takeGraphTarget(call, &t)) return;
    const uint16_t flag = readPayloadU16(call.payload);
    if (!checkPayloadComplete(call)) return;
    t.session->autoRedraw = flag ? 1 : 0;
    flushSessionUpdate(t.window, t.session);
    replyPipe(call, pipereply::ok);
}

void serveQG_OPTZOOMGRAPHWINDOW(PipeCommandCall& call) {
    PipeGraphTarget t{};
    if (!takeGraphTarget(call, &t)) return;
    GraphDocument* d = t.document;
    const Rect box = elementsBox(d);
    if (box.w == 0 && box.h == 0) {
        replyPipe(call, pipereply::ok);
        return;
    }
    const Rect before = t.session->pending;
    if (d->viewWindow) setZoom(d->viewWindow, zoomkind::rectangle, box, 0);
    // The elements' box moves to the page corner.
    const auto dx = static_cast<int32_t>(int64_t{d->pageX} - box.x);
    const auto dy = static_cast<int32_t>(int64_t{d->pageY} - box.y);
    moveAllElements(d, dx, dy, &t.session->pending);
    if (d->viewWindow && t.session->autoRedraw) invalidateWindow(d->viewWindow, nullptr);
    finishElementChange(call, t, before);
}

void serveQG_CENTEROBJECTS(PipeCommandCall& call) {
    PipeGraphTarget t{};
    if (!takeGraphTarget(call, &t)) return;
    GraphDocument* d = t.document;
    const Rect box = elementsBox(d);
    if (box.w == 0 && box.h == 0) {
        replyPipe(call, pipereply::ok);
        return;
    }
    // Centred along each side of the page that is longer than the box.
    const int64_t dx = d->pageWidth > box.w ? (int64_t{d->pageWidth} - box.w) / 2 - (int64_t{box.x} - d->pageX) : 0;
    const int64_t dy = d->pageHeight > box.h ? (int64_t{d->pageHeight} - box.h) / 2 - (int64_t{box.y} - d->pageY) : 0;
    const Rect before = t.session->pending;
    moveAllElements(d, static_cast<int32_t>(dx), static_cast<int32_t>(dy), &t.session->pending);
    finishElementChange(call, t, before);
}

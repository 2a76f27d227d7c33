// The statistics text of a chart shown in a graph window of its own.
#include "chart/3d/statisticswindow.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "chart/layout/fitresultbox.h"
#include "chart/layout/legendlayout.h"
#include "chart/model/chart.h"
#include "framework/base/memory.h"
#include "framework/resources/reslib.h"
#include "framework/windows/window.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/textplacement.h"
#include "graph/model/graphdocument.h"
#include "resources/stringids.h"
#include "text/editormarkup.h"

namespace {

// A graph window name is "<title> <number>".
constexpr int32_t kMaxStatisticsNumber = 32767;

GraphDocument* openGraphDocument(const QplWindow* w) {
    return w && w->kindCode == kGraphWindowKind ? graphDocumentOf(w) : nullptr;
}

bool isOpenGraphWindow(const void* window) {
    for (int16_t i = 0; QplWindow* w = getWindowAt(i); ++i)
        if (w == window && openGraphDocument(w)) return true;
    return false;
}

const char* statisticsTitle() {
    const char* title = findResString(ids::grapheditor::statisticsTitle);
    return title ? title : "Statistics";
}

// The statistics number a window carries: n when its document is named
// "<title> n", else 0.
int32_t statisticsNumberOf(const GraphDocument* d, const std::string& title) {
    const size_t length = title.size();
    if (std::strncmp(d->fileName, title.c_str(), length) != 0 || d->fileName[length] != ' ') return 0;
    const char* digits = d->fileName + length + 1;
    char* end = nullptr;
    const long n = std::strtol(digits, &end, 10);
    return end != digits && *end == 0 && n > 0 && n <= kMaxStatisticsNumber ? static_cast<int32_t>(n) : 0;
}

// The smallest number from 1 that no open graph window carries.
int32_t freeStatisticsNumber(const QplWindow* except) {
    const std::string title = statisticsTitle();
    for (int32_t n = 1; n < kMaxStatisticsNumber; ++n) {
        bool taken = false;
        for (int16_t i = 0; QplWindow* w = getWindowAt(i); ++i) {
            const GraphDocument* d = w == except ? nullptr : openGraphDocument(w);
            if (d && statisticsNumberOf(d, title) == n) {
                taken = true;
                break;
            }
        }
        if (!taken) return n;
    }
    return kMaxStatisticsNumber;
}

// The style as the format of a statistics text.
TextFormat statisticsFormat(const GraphDocument* d, const CharStyle& style) {
    TextFormat f{};
    // A style without font or size takes the document's text font.
    f.font = style.font ? style.font : d->defaultText.fontId;
    f.size = style.size > 0 ? style.size : d->defaultText.size;
    f.charFlags = style.charFlags;
    f.colour = style.colour;
    f.alignment = kAlignLeft;
    f.lineSpacing = style.lineSpacing > 0 ? style.lineSpacing : 1000;
    return f;
}

} // namespace

int16_t showStatisticsText(Chart* chart) {
    if (chart->statisticsWindow && !isOpenGraphWindow(chart->statisticsWindow)) chart->statisticsWindow = nullptr;
    if (!chart->statisticsWindow) {
        QplWindow* frame = openGraphWindow("", 0, 1, 1, 0, 0, 0);
        if (!frame) return 1;
        char name[1024];
        std::snprintf(name, sizeof name, "%s %i", statisticsTitle(), static_cast<int>(freeStatisticsNumber(frame)));
        setGraphFileName(frame, name);
        chart->statisticsWindow = frame;
    }
    GraphDocument* d = openGraphDocument(static_cast<QplWindow*>(chart->statisticsWindow));
    if (!d) return 1;
    char* text = nullptr;
    DrawingBox none{};
    if (!buildFitResultBox(chart, &text, none, &none, 0, 0) || !text) {
        freeMem(text);
        return 0;
    }
    // Below the texts shown before, on the page (grown when full), in view,
    // as one undo step.
    const int16_t inserted =
        insertStatisticsText(static_cast<QplWindow*>(chart->statisticsWindow), text, chart->legendStyle.charStyle);
    freeMem(text);
    if (!inserted) {
        chart->stateFlags |= chartstate::error;
        return 0;
    }
    return 1;
}

int16_t insertStatisticsText(QplWindow* graphFrame, const char* text, const CharStyle& style) {
    GraphDocument* d = openGraphDocument(graphFrame);
    if (!d || !text) return 0;
    return appendTextToPage(graphFrame, text, statisticsFormat(d, style));
}

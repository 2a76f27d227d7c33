// The job window on a list view: one row a job, its name drawn on white with
// dotted row lines. The list holds copies of the job rows, each one block
// with its name behind it, freed when the window goes.
#include "views/jobwindow.h"

#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/resources/reslib.h"
#include "framework/windows/canvas.h"
#include "framework/windows/windowhelp.h"
#include "framework/windows/window.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "graphics/fontman.h"
#include "graphics/textout.h"
#include "graphics/vgc.h"
#include "resources/stringids.h"

namespace {

// Shows a snapshot of the jobs: refreshJobWindow throws the old copies away and puts fresh ones in
// the list. showJobWindow creates the window, sets up font and call-backs, fills the list and only
// then shows it. The call-backs reach the shared state through the global jobWindow, which is null
// while no window is open, so the painting and refreshing code tests it first. Moving or sizing
// records the frame, from which the next opening takes its place.
constexpr int16_t kJobWindowKind = 7623;
// Title bar, sizing border, vertical scroll bar.
constexpr uint32_t kJobWindowStyle = 0x59;
// The item font: the first face for "*" of generic kind 4 with style flags 2.
constexpr int16_t kItemFontFlags = 2;
constexpr int16_t kItemFontKind = 4;
constexpr int32_t kItemFontSize = 12000;
// Binary 0101 repeated: every other bit is set.
constexpr uint16_t kDottedLine = 0x5555;
constexpr int16_t kOwnDashStyle = 7;

// Lives while the job window is open.
struct JobWindow {
    QplListView* list;
    TextAttr itemText;
    int32_t ascent; // lower-case ascent of the item font
};
// Global: the program shows at most one job window, and remembers where it
// stood between openings.
JobWindow* jobWindow = nullptr;
// A width below 1 means that no place is known yet.
Rect rememberedFrame{0, 0, 0, 0};

// Stores the outer frame, not the client; showJobWindow converts it back with the opposite last
// argument.
void rememberFrame(QplWindow* w) {
    Rect frame;
    calcFrameRect(w, &w->client, &frame, 0);
    rememberedFrame = frame;
}

void freeItemCopies(QplListView* list) {
    for (int32_t i = getListViewCount(list) - 1; i >= 0; --i) {
        // The copy is freed while the list still holds its pointer; deleting the entry first would
        // lose it.
        freeMem(getListViewItem(list, i));
        deleteListViewItem(list, i);
    }
}

void paintJobBackground(QplListView* list, const Rect*) {
    Vgc* vgc = list->vgc;
    const QplWindow* w = list->window;
    vgc->drawMode = 1;
    FillAttr white = kDefaultFillAttr;
    white.kind = kFillSolid;
    white.colour = {255, 255, 255, 0};
    setFillAttr(vgc, white);
    drawRect(vgc, w->view);
    LineAttr dotted = kDefaultLineAttr;
    dotted.colour = {0, 0, 0, 0};
    dotted.width = 0;
    dotted.style = kOwnDashStyle;
    dotted.dashMask = kDottedLine;
    setLineAttr(vgc, dotted);
    const int32_t h = list->cellHeight;
    // Guards the divisions below; the white background is already painted by then.
    if (h <= 0) return;
    const int32_t first = w->scrollY / h;
    for (int32_t r = first; r <= first + w->view.h / h + 1; ++r) {
        // The last pixel line of row r: with h 20, scrollY 50 and view.y 0, row 2 gets its line at
        // 40 - 50 + 20 - 1 = 9. The number of jobs plays no part, so the lines continue below the
        // last one.
        const int32_t y = r * h - w->scrollY + h + w->view.y - 1;
        const Point line[2] = {{w->view.x, y}, {w->view.x + w->view.w, y}};
        drawPolyline(vgc, 2, line);
    }
}

// Sets the font for the items, as paintJob draws with whatever attributes the context has.
void setItemText(QplListView* list) {
    if (jobWindow) setTextAttr(list->vgc, jobWindow->itemText);
}

void paintJob(QplListView* list, int32_t, int16_t x, int16_t y, int16_t, void* item) {
    if (!jobWindow || !item) return;
    list->vgc->drawMode = 2;
    // For y 40 and an ascent of 9 the text is drawn at 51, matching the spare height given to the
    // cells in showJobWindow.
    drawText(list->vgc, x + 2, y + jobWindow->ascent + 2, static_cast<JobEntry*>(item)->name);
    list->vgc->drawMode = 1;
}

int16_t jobWindowEvent(QplListView* list, int32_t msg, intptr_t mp1, intptr_t mp2) {
    switch (msg) {
        case qplmsg::size:
            // A size with a zero side is not recorded, so the last usable frame is kept.
            if (mp1 != 0 && mp2 != 0) rememberFrame(list->window);
            return 0;
        case qplmsg::moved: rememberFrame(list->window); return 0;
        case qplmsg::help: showHelpPanel(list->window->helpPanel); return 1;
        case qplmsg::destroy:
            // The list view frees its array after this; only the copies are ours.
            for (int32_t i = 0; i < getListViewCount(list); ++i) freeMem(getListViewItem(list, i));
            // Clearing the global lets showJobWindow create a new window next time instead of
            // raising this one.
            if (jobWindow && jobWindow->list == list) {
                freeMem(jobWindow);
                jobWindow = nullptr;
            }
            return 0;
        default: return 0;
    }
}

Rect initialFrame() {
    if (rememberedFrame.w >= 1) return rememberedFrame;
    int16_t screenWidth, screenHeight;
    getWindowSize(getMainWindow(), &screenWidth, &screenHeight);
    // A frame of 300 x 100 kept 8 from the right and bottom edges: a main window of 1024 x 768
    // gives (716, 660).
    return Rect{screenWidth - 308, screenHeight - 108, 300, 100};
}

} // namespace

void showJobWindow() {
    if (jobWindow) {
        raiseWindow(jobWindow->list->window);
        return;
    }
    auto* jw = static_cast<JobWindow*>(allocMem(sizeof(JobWindow)));
    if (!jw) {
        showMessage(ids::framework::outOfMemory, 1);
        return;
    }
    QplListView* list = createListView(nullptr, kJobWindowStyle, kJobWindowKind, jw);
    if (!list) {
        freeMem(jw);
        return;
    }
    jw->list = list;
    // Must be set before the call-backs are installed and the list is filled, since
    // refreshJobWindow does nothing without it.
    jobWindow = jw;
    QplWindow* w = list->window;
    w->helpPanel = static_cast<int16_t>(getLibraryHelpId(libhelp::kJobWindow));
    char title[256];
    copyResString(ids::framework::jobWindowTitle, title, sizeof title);
    setWindowTitle(w, title);
    jw->itemText = kDefaultTextAttr;
    jw->itemText.colour = {0, 0, 0, 0};
    jw->itemText.size = kItemFontSize;
    jw->itemText.fontId = getFontIdByName(kItemFontFlags, kItemFontKind, "*", 0, 0);
    setTextAttr(list->vgc, jw->itemText);
    TextMetrics metrics{};
    // Measures the font set just above, so setTextAttr has to come first.
    getFontMetrics(list->vgc, &metrics);
    jw->ascent = metrics.lowerCaseAscent;
    list->afterBackground = setItemText;
    list->paintItem = paintJob;
    list->paintBackground = paintJobBackground;
    list->eventCallback = jobWindowEvent;
    // Ascender 11 and descender 3 give a cell height of 17, whose last line takes the dots.
    setListViewCellSize(list, -1, static_cast<int16_t>(metrics.maxAscender + metrics.maxDescender + 3));
    const Rect frame = initialFrame();
    Rect client;
    calcFrameRect(w, &frame, &client, 1);
    // Filled without a redraw, because the window is not shown yet.
    refreshJobWindow(0);
    showWindow(w, &client);
}

void refreshJobWindow(int16_t redraw) {
    if (!jobWindow) return;
    QplListView* list = jobWindow->list;
    setListViewRedraw(list, 0);
    freeItemCopies(list);
    DynArray copies;
    initArrayStep(&copies, sizeof(JobEntry*), 8);
    // On 0 the rows copied so far are still listed; the message follows below.
    bool complete = copyJobRows(&copies) != 0;
    int32_t i = 0;
    for (; i < copies.count; ++i)
        if (!appendListViewItem(list, getArrayPtr(&copies, i))) break; // reported by the list view
    // Skipped when appending stopped early, so that one failure does not raise two messages.
    if (i == copies.count && !complete) showMessage(ids::framework::outOfMemory, 1);
    // Copies from the failed one on never reached the list and are still ours: if index 3 of 5
    // fails, 3 and 4 are freed here while 0 to 2 belong to the list.
    for (; i < copies.count; ++i) freeMem(getArrayPtr(&copies, i));
    freeArray(&copies);
    setListViewRedraw(list, 1);
    if (redraw) refreshListView(list);
}

// Affects the next opening only; a window already open is not moved.
void saveJobWindowPos(const Rect* frame) { rememberedFrame = *frame; }

// The frame is written even when no window is open, with width 0 if none was ever recorded; the
// answer only tells whether one is open.
int16_t getJobWindowPos(Rect* frame) {
    *frame = rememberedFrame;
    return jobWindow ? 1 : 0;
}

QplListView* getJobWindowList() { return jobWindow ? jobWindow->list : nullptr; }

const JobWindowOps kJobWindowOps{
    .showJobWindow = showJobWindow,
};

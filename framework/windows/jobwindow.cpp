// The job window: a document window that lists copies of the job rows, so
// that showing it needs no lock. Its frame rectangle is remembered across
// openings. The items are drawn by the list view that will show them.
#include <cstring>

#include "framework/windows/canvas.h"
#include "framework/windows/jobs.h"
#include "framework/base/memory.h"
#include "framework/base/alert.h"
#include "framework/resources/reslib.h"
#include "framework/base/stringid.h"
#include "framework/windows/window.h"
#include "resources/stringids.h"

namespace {

constexpr int16_t kJobWindowKind = 7623;
// Title bar, sizing border, vertical scroll bar.
constexpr uint32_t kJobWindowStyle = 0x59;

// Lives while the job window is open.
struct JobWindow {
    QplWindow* window;
    DynArray items; // JobEntry* copies, each one block with its name
};
// Global: the program shows at most one job window, and remembers where it
// stood between openings.
JobWindow* jobWindow = nullptr;
Rect rememberedFrame{0, 0, 0, 0};

void freeItems(JobWindow* jw) {
    for (int32_t i = 0; i < jw->items.count; ++i) freeMem(getArrayPtr(&jw->items, i));
    freeArray(&jw->items);
}

void rememberFrame(QplWindow* w) {
    Rect frame;
    calcFrameRect(w, &w->client, &frame, 0);
    rememberedFrame = frame;
}

int32_t jobWindowHandler(QplWindow* w, int32_t msg, intptr_t mp1, intptr_t mp2) {
    switch (msg) {
    case qplmsg::size:
        if (mp1 != 0 && mp2 != 0) rememberFrame(w);
        return 0;
    case qplmsg::moved:
        rememberFrame(w);
        return 0;
    case qplmsg::help:
        // The help panel set for the job window comes with the help manager.
        return 1;
    case qplmsg::destroy:
        if (jobWindow && jobWindow->window == w) {
            freeItems(jobWindow);
            freeMem(jobWindow);
            jobWindow = nullptr;
        }
        return 0;
    case qplmsg::command:      // no commands of its own
    case qplmsg::commandState:
        return 0;
    default:
        return 1;
    }
}

} // namespace

void showJobWindow() {
    if (jobWindow) {
        raiseWindow(jobWindow->window);
        return;
    }
    auto* jw = static_cast<JobWindow*>(allocMem(sizeof(JobWindow)));
    if (!jw) {
        showMessage(ids::framework::outOfMemory, 1);
        return;
    }
    initArrayStep(&jw->items, sizeof(JobEntry*), 8);
    char title[256];
    copyResString(ids::framework::jobWindowTitle, title, sizeof title);
    jobWindow = jw;
    jw->window = createWindow(nullptr, kJobWindowStyle, qpltype::document, kJobWindowKind, title, jobWindowHandler,
                              jw, 0);
    if (!jw->window) {
        jobWindow = nullptr;
        freeMem(jw);
        return;
    }
    Rect frame = rememberedFrame;
    if (frame.w < 1) {
        int16_t screenWidth, screenHeight;
        getWindowSize(getMainWindow(), &screenWidth, &screenHeight);
        frame = Rect{screenWidth - 308, screenHeight - 108, 300, 100};
    }
    Rect client;
    calcFrameRect(jw->window, &frame, &client, 1);
    refreshJobWindow(0);
    showWindow(jw->window, &client);
}

void refreshJobWindow(int16_t redraw) {
    if (!jobWindow) return;
    for (int32_t i = jobWindow->items.count - 1; i >= 0; --i) {
        freeMem(getArrayPtr(&jobWindow->items, i));
        deleteArrayItem(&jobWindow->items, i);
    }
    if (!copyJobRows(&jobWindow->items)) showMessage(ids::framework::outOfMemory, 1);
    if (redraw) invalidateWindow(jobWindow->window, nullptr);
}

void saveJobWindowPos(const Rect* frame) { rememberedFrame = *frame; }

int16_t getJobWindowPos(Rect* frame) {
    *frame = rememberedFrame;
    return jobWindow ? 1 : 0;
}

const DynArray* getJobWindowItems() { return jobWindow ? &jobWindow->items : nullptr; }

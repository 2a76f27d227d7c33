// Mouse, keys and tool requests of the graph view.
#include "graph/editor/graphinput.h"

#include "framework/base/memory.h"
#include "framework/windows/pointers.h"
#include "framework/windows/window.h"
#include "framework/windows/windowhelp.h"
#include "framework/windows/windowlist.h"
#include "framework/windows/windowmessages.h"
#include "graph/editor/clicklogic.h"
#include "graph/editor/graphkeys.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/hittest.h"
#include "graph/editor/toolselect.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/graphdocument.h"

namespace {

// A document without a frame window counts as not owned.
bool isOwned(const GraphDocument* d) { return d->frameWindow && d->frameWindow->ownerTag != 0; }

void refreshMenus(GraphDocument* d) {
    if (d->frameWindow) updateWindowMenus(d->frameWindow);
}

int32_t mouseButton(QplWindow* view, GraphDocument* d, const QplMouseEvent* e) {
    if (view->busy || !e) return 1;
    if (isOwned(d)) {
        // Only the press is reported; the release is taken without effect.
        if (e->down) notifyClickedElement(d, e->x, e->y);
        return 1;
    }
    refreshViewMapping(d);
    graphMouseEvent(view, e);
    // The event may have closed the document, so d is used again only if the view still has one.
    // replayedMouse and key follow the same rule.
    if (graphDocumentOf(view)) refreshMenus(d);
    return 1;
}

// A mouse event that a tool posts again for the current tool.
int32_t replayedMouse(QplWindow* view, GraphDocument* d, QplMouseEvent* e) {
    if (!view->busy && e) {
        refreshViewMapping(d);
        graphMouseEvent(view, e);
        if (graphDocumentOf(view)) refreshMenus(d);
    }
    // The event is freed here even when a busy view ignored it, so the poster must not use it
    // after sending. mouseButton, by contrast, leaves its event alone.
    freeMem(e);
    return 1;
}

int32_t pointerMove(QplWindow* view, GraphDocument* d, const QplMouseEvent* e) {
    // Busy is tested before ownership, so the wait pointer wins over the arrow in an owned window.
    if (view->busy) {
        setPointer(pointershape::wait);
        return 1;
    }
    if (isOwned(d) || !e) {
        setPointer(pointershape::arrow);
        return 1;
    }
    graphPointerMove(view, e);
    return 1;
}

int32_t key(QplWindow* view, GraphDocument* d, const QplKeyEvent* k) {
    // 0 reports the key as not taken, unlike the mouse functions, which answer 1 for an owned
    // window.
    if (isOwned(d)) return 0;
    refreshViewMapping(d);
    // The answer is kept until the menus are refreshed, since the key may change what they offer.
    const int32_t result = graphKeyEvent(view, k);
    if (graphDocumentOf(view)) refreshMenus(d);
    return result;
}

// Help panels of the tools 1 to 11; 0: the view's own.
constexpr int16_t kToolHelpPanels[graphtool::count + 1] = {0,     10622, 10623, 0,     10614, 10615,
                                                           10616, 10617, 10618, 10620, 10621, 10619};

} // namespace

int16_t toolHelpPanel(int16_t tool, int16_t viewPanel) {
    // The range test guards the table index. Tool 2 gives 10623; tool 3 has a 0 entry and falls
    // back to viewPanel, as does a tool below 1 or above the count.
    const int16_t panel = tool >= 1 && tool <= graphtool::count ? kToolHelpPanels[tool] : 0;
    return panel ? panel : viewPanel;
}

// Has to list the same messages as the switch in graphInputMessage. graphViewHandler returns that
// function's answer directly, so a message named here without a case there would end with 0 and
// never reach the view's own switch.
bool isGraphInputMessage(int32_t msg) {
    return msg == qplmsg::mouseButton || msg == qplmsg::mouseMove || msg == qplmsg::key || msg == kToolRequestMessage ||
           msg == kReplayedMouseMessage || msg == qplmsg::help;
}

int32_t graphInputMessage(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2) {
    GraphDocument* d = graphDocumentOf(view);
    if (!d) return 0;
    switch (msg) {
        case qplmsg::mouseButton: return mouseButton(view, d, reinterpret_cast<const QplMouseEvent*>(mp1));
        case qplmsg::mouseMove: return pointerMove(view, d, reinterpret_cast<const QplMouseEvent*>(mp1));
        case qplmsg::key: return key(view, d, reinterpret_cast<const QplKeyEvent*>(mp1));
        case kReplayedMouseMessage: return replayedMouse(view, d, reinterpret_cast<QplMouseEvent*>(mp1));
        // Answers 0 although the panel is shown.
        case qplmsg::help: showHelpPanel(toolHelpPanel(d->tool, view->helpPanel)); return 0;
        case kToolRequestMessage:
            // Without a tool palette the request is dropped but still counts as handled.
            if (!(d->windowFlags & graphflag::noToolPalette))
                selectTool(view, static_cast<int16_t>(mp1), static_cast<int16_t>(mp2));
            return 1;
        default: return 0;
    }
}

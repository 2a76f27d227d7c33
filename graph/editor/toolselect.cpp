// Tool switching of graph windows, the tool palette's fly-outs and the
// object palette's switches.
#include "graph/editor/toolselect.h"

#include <algorithm>
#include <vector>

#include "framework/resources/formitem.h"
#include "framework/resources/reslib.h"
#include "views/toolpalette.h"
#include "framework/windows/canvas.h"
#include "framework/windows/crossthread.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "framework/windows/pointers.h"
#include "framework/windows/window.h"
#include "framework/windows/windowbusy.h"
#include "framework/windows/windowlist.h"
#include "graph/editor/graphpalettes.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/selection.h"
#include "graph/editor/snapping.h"
#include "graph/editor/viewgeometry.h"
#include "graph/editor/viewmapping.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphprefs.h"
#include "graphics/vgc.h"
#include "platform/win/messages.h"
#include "platform/win/window.h"

// Switches the tool of a graph window and keeps the document, the tool palette's pressed button,
// the pointer and the menus in step. A press on a palette button runs the palette's callback,
// which may open a fly-out for a sub-tool and then sends a request to the view. The select
// functions write the tool and sub-tool into the document, and some tools start at once through a
// table that must be installed beforehand. The object palette's callback sets display and snapping
// switches, some per document and some shared by all windows.
int16_t immediateRecalculation = 0;

namespace {

// The smallest side of a fly-out button in pixels.
constexpr int32_t kFlyoutButtonSize = 24;

// Global: the table of the tools built later, installed by their modules.
const ToolStartOps* toolStartOps = nullptr;

// The objects of tree 2 of "RSCGTOOL" for the fly-out buttons of each tool,
// button 0 first; 0 ends a row.
struct FlyoutRow {
    int16_t tool;
    int16_t objects[6];
};
// The position in a row is the sub-tool number, so reordering a row changes what its buttons do.
// In the zoom row, for example, object 16 stands at position 3 and reaches swapZoom, while object
// 1 at position 4 matches no case in zoomFromFlyout and leaves the zoom tool selected.
constexpr FlyoutRow kFlyouts[] = {
    {graphtool::pointer, {4, 3, 5, 0}},        {graphtool::zoom, {2, 22, 10, 16, 1, 0}},
    {graphtool::rectangle, {6, 9, 7, 8, 0}},   {graphtool::arc, {11, 12, 17, 0}},
    {graphtool::line, {13, 14, 15, 0}},        {graphtool::text, {24, 23, 25, 0}},
    {graphtool::pipette, {18, 19, 20, 21, 0}},
};

const FlyoutRow* flyoutOf(int16_t tool) {
    for (const FlyoutRow& row : kFlyouts)
        if (row.tool == tool) return &row;
    return nullptr;
}

bool hasToolPalette(const GraphDocument* d) { return d && d->toolPalette && d->toolPalette->items; }

void refreshMenus(GraphDocument* d) {
    if (d->frameWindow) updateWindowMenus(d->frameWindow);
}

void startLaterTool(GraphDocument* d, void (*start)(GraphDocument*)) {
    if (start) start(d);
}

const ToolStartOps& laterTools() {
    // An empty table stands in until one is installed, so callers can read its entries without a
    // null test; startLaterTool then skips the null entries.
    static constexpr ToolStartOps kNone{};
    return toolStartOps ? *toolStartOps : kNone;
}

// Distort and rotate start at once on a selection; an empty one leaves them
// waiting for a click on an element.
void startSelectionTool(GraphDocument* d, void (*start)(GraphDocument*)) {
    if (d->selectedCount <= 0) return;
    // The marks are drawn before the start function runs, because that function may take over the
    // view.
    drawToolSelectionMarks(d, 0);
    startLaterTool(d, start);
}

void zoomFromFlyout(GraphDocument* d, QplWindow* view, int16_t subTool) {
    switch (subTool) {
        case 0: zoomToAllElements(view); break;
        case 1: zoomGraph(view, zoomkind::actual, 1); break;
        case 2: zoomGraph(view, zoomkind::fitPage, 1); break;
        case 3: swapZoom(view); break;
        default: return;
    }
    // Sub-tools 0 to 3 are single commands, so the pointer tool comes back right after them. Other
    // values, such as -1, return above and keep the zoom tool waiting for a click or drag.
    selectPointerTool(d->frameWindow ? d->frameWindow : view);
}

void releaseTracking(QplWindow* view) {
    setWindowCapture(view, 0);
    // The override handler is removed altogether; one that a nested tracking had saved is not put
    // back.
    setOverrideHandler(view, nullptr);
}

// Global: the procedure of the palette's buttons before hookToolPaletteButtons
// replaced it (the same for every push button).
win::WindowProc buttonProcedure = nullptr;

// A press on a tool button chooses at once, so that the fly-out can open
// while the button is held; the release then finds the button idle.
win::MsgResult toolButtonProc(win::Hwnd h, uint32_t msg, win::MsgParam mp1, win::MsgParam mp2) {
    // The second of two quick presses arrives as a double click, so it has to count as a press as
    // well.
    if (msg == win::msg::button1Down || msg == win::msg::button1DblClk) {
        QplForm* form = formOfClient(win::parentOf(h));
        const auto item = static_cast<int16_t>(win::windowId(h));
        // A disabled button, or a form without a callback, falls through to the button's former
        // procedure.
        if (form && form->callback && win::isWindowEnabled(h)) {
            form->callback(form, item);
            // The press is not passed on, so the button's own procedure does not begin tracking
            // the mouse for it.
            return 1;
        }
    }
    return win::callWindowProc(buttonProcedure, h, msg, mp1, mp2);
}

} // namespace

void setToolStartOps(const ToolStartOps* ops) { toolStartOps = ops; }
const ToolStartOps* getToolStartOps() { return toolStartOps; }

void pressToolButton(GraphDocument* d, int16_t tool) {
    if (!hasToolPalette(d)) return;
    // Tool numbers double as item numbers of the palette, starting at 1. At most one button ends
    // up pressed, and a tool number outside the range releases them all.
    for (int16_t item = 1; item <= graphtool::count; ++item) {
        QplFormItem& it = d->toolPalette->items[item];
        const uint16_t before = it.state;
        if (item == tool)
            it.state |= itemstate::pressed;
        else
            it.state &= static_cast<uint16_t>(~itemstate::pressed);
        // Only buttons whose state changed are redrawn, and only while the palette is open; a
        // closed one just keeps the new state.
        if (it.state != before && d->toolPalette->open) redrawFormItem(d->toolPalette, item);
    }
}

void selectTool(QplWindow* window, int16_t tool, int16_t subTool) {
    GraphDocument* d = graphDocumentOf(window);
    if (!d) return;
    QplWindow* view = d->viewWindow;
    if (view) setVisibleArea(d, view->view);
    if (tool == 0) tool = graphtool::pointer;
    // Tool and sub-tool are stored before anything starts, so that start functions and the zoom
    // commands find the new values and may replace them. After a zoom command, for instance, the
    // document is back on the pointer tool when this function returns.
    d->tool = tool;
    d->subTool = subTool;
    const ToolStartOps& later = laterTools();
    switch (tool) {
        case graphtool::distort: startSelectionTool(d, later.startDistortTool); break;
        case graphtool::rotate: startSelectionTool(d, later.startRotateTool); break;
        case graphtool::pointer:
            if (subTool == 1 || subTool == 2) {
                // Snap move and digitizer are started once rather than kept as a sub-tool, so the
                // document is put on the plain pointer before the start function runs.
                d->subTool = -1;
                startLaterTool(d, subTool == 1 ? later.startSnapMoveTool : later.startDigitizerTool);
            }
            break;
        case graphtool::zoom:
            if (view) zoomFromFlyout(d, view, subTool);
            break;
        default: break;
    }
    refreshMenus(d);
}

void selectPointerTool(QplWindow* window) {
    GraphDocument* d = graphDocumentOf(window);
    // Windows flagged to have no tool palette keep their current tool, and callers that end a
    // tracking get no pointer tool there.
    if (!d || (d->windowFlags & graphflag::noToolPalette)) return;
    d->tool = graphtool::pointer;
    d->subTool = -1;
    // Another tool may have installed its own selection marks, so the pointer's are put back here.
    setSelectionMarkOps(d, &kPointerSelectionMarks);
    pressToolButton(d, graphtool::pointer);
    setPointer(pointershape::arrow);
    refreshMenus(d);
}

void selectShapeEditTool(GraphDocument* d) {
    // Just records the tool and shows its button; nothing is started and the menus are left alone.
    d->tool = graphtool::nodeEdit;
    d->subTool = -1;
    pressToolButton(d, graphtool::nodeEdit);
}

void selectTextTool(GraphDocument* d) {
    d->tool = graphtool::text;
    d->subTool = -1;
    pressToolButton(d, graphtool::text);
}

void endToolTracking(QplWindow* view, int16_t toPointer) {
    GraphDocument* d = graphDocumentOf(view);
    if (!d) return;
    if (d->viewWindow) releaseTracking(d->viewWindow);
    // Distort and rotate go back to the pointer whatever the preference says. Other tools stay
    // selected for another use unless the caller or the preference asks for the pointer.
    if (toPointer || graphPreferences().returnToPointer || d->tool == graphtool::distort ||
        d->tool == graphtool::rotate)
        selectPointerTool(d->frameWindow ? d->frameWindow : view);
    refreshMenus(d);
}

void endTrackingAndSelectTool(QplWindow* view, int16_t tool, int16_t subTool) {
    GraphDocument* d = graphDocumentOf(view);
    if (!d) return;
    // Released first, because selectTool may start a tool that installs its own handler and
    // capture, which a later release would take away again.
    if (d->viewWindow) releaseTracking(d->viewWindow);
    selectTool(view, tool, subTool);
    refreshMenus(d);
}

int16_t toolPointerShape(const GraphDocument* d) {
    switch (d->tool) {
        case graphtool::pointer: return d->subTool >= 0 ? 9 : 0;
        case graphtool::nodeEdit:
        case graphtool::distort:
        case graphtool::rotate: return 0;
        case graphtool::zoom: return 10;
        // Sub-tool -1 means that no variant was chosen: text then shows 12, against 2 for sub-tool
        // 0 and 11 for 1 or 2.
        case graphtool::text: return d->subTool == 0 ? 2 : (d->subTool == 1 || d->subTool == 2) ? 11 : 12;
        case graphtool::pipette: return d->subTool >= 0 && d->subTool <= 3 ? 17 : 16;
        default: return 9;
    }
}

int16_t toolHelpPanel(const GraphDocument* d) {
    // Indexed by the tool number, with entry 0 for no tool. A 0 means there is no panel, which is
    // also the answer for a number out of range.
    static constexpr int16_t kPanels[graphtool::count + 1] = {0,     10622, 10623, 0,     10614, 10615,
                                                              10616, 10617, 10618, 10620, 10621, 10619};
    return d->tool >= 0 && d->tool <= graphtool::count ? kPanels[d->tool] : 0;
}

// Answers the chosen button's number or a negative value. Failure to load or build the fly-out
// gives -1, which toolPaletteCallback treats just like a dismissed fly-out.
int16_t runToolFlyout(QplWindow* frame, QplForm* form, int16_t tool) {
    const FlyoutRow* row = flyoutOf(tool);
    if (!row || !frame || !form || !form->items) return -1;
    // The images read below belong to this copy, so each way out after loading has to free it, and
    // not before the palette is gone.
    ResLibEntry copy{};
    if (!loadResourceCopy(copy, kToolResourceName)) return -1;
    QplFormItem* images = getResourceTree(copy, 2);
    ToolPalette* palette = images ? createToolPalette(frame, toollayout::row) : nullptr;
    if (!palette) {
        freeResourceCopy(copy);
        return -1;
    }
    // The pictures as bytes, left pel in the high bit; kept until the
    // palette is freed.
    std::vector<uint8_t> bytes[6];
    ToolImage pictures[6]{};
    int32_t width = 0, height = 0;
    // Stops at the row's closing 0 or after six buttons, the size of the arrays.
    for (int16_t i = 0; i < 6 && row->objects[i] != 0; ++i) {
        const auto* data = static_cast<const QplImageData*>(images[row->objects[i]].data);
        int32_t w = kFlyoutButtonSize, h = kFlyoutButtonSize;
        if (data && data->bits && data->widthBytes > 0 && data->height > 0) {
            const size_t count = static_cast<size_t>(data->widthBytes) * static_cast<size_t>(data->height);
            for (size_t b = 0; b < count; ++b) {
                const uint16_t word = data->bits[b / 2];
                // The high byte comes first: the word 0x1234 becomes 0x12, then 0x34. An odd byte
                // count leaves the low half of the last word unused.
                bytes[i].push_back(static_cast<uint8_t>(b % 2 == 0 ? word >> 8 : word & 0xFF));
            }
            pictures[i] = ToolImage{bytes[i].data(), data->widthBytes, data->height};
            // Each byte holds 8 pels and 8 more are added for the margin. A picture 4 bytes wide
            // and 12 high gives a button 40 wide, while its height of 20 is raised to the minimum
            // of 24.
            w = std::max(w, data->widthBytes * 8 + 8);
            h = std::max(h, data->height + 8);
        }
        if (!addToolButton(palette, i, data ? &pictures[i] : nullptr, w, h)) {
            freeToolPalette(palette);
            freeResourceCopy(copy);
            return -1;
        }
        // Buttons stand side by side, so widths add up, while the tallest button sets the height.
        width += w;
        height = std::max(height, h);
    }
    // Centred on the pressed button, in the frame's client (top-down).
    win::Point centre{0, 0};
    const win::Hwnd button = formItemWindow(form, tool);
    if (button && frame->clientHwnd) {
        const win::Bounds b = win::windowRect(button);
        win::Point p{(b.left + b.right) / 2, (b.bottom + b.top) / 2};
        win::mapWindowPoints(button, frame->clientHwnd, std::span<win::Point>(&p, 1));
        const win::Bounds client = win::windowRect(frame->clientHwnd);
        // Mirrors y within the client height: with client.top at 600, y 0 becomes 599 and y 599
        // becomes 0. Without a button window the centre stays at 0, 0 and the row opens in the
        // corner.
        centre = {p.x, client.top - 1 - p.y};
    }
    // The row stays inside the frame, which clips it.
    const int32_t x = std::max(0, centre.x - (width + 2) / 2), y = std::max(0, centre.y - (height + 2) / 2);
    const int16_t chosen = runToolPalette(palette, x, y);
    // The palette goes first, while the picture bytes it was given still exist.
    freeToolPalette(palette);
    freeResourceCopy(copy);
    return chosen;
}

int16_t toolPaletteCallback(QplForm* form, int16_t item) {
    if (!form || item < 1 || item > graphtool::count) return -1;
    QplWindow* frame = form->parentWindow;
    GraphDocument* d = graphDocumentOf(frame);
    if (!d || !d->viewWindow) return -1;
    int16_t subTool = -1;
    if (flyoutOf(item)) {
        subTool = runToolFlyout(frame, form, item);
        // The window may have lost its document while the fly-out was open, so it is looked up
        // again before anything is changed.
        if (!graphDocumentOf(frame)) return -1;
        if (subTool == -1) {
            selectPointerTool(frame);
            return -1;
        }
        // -1 from the fly-out cancels and returns to the pointer, whereas -2 chooses the tool
        // itself without a variant and becomes the usual sub-tool -1.
        if (subTool == -2) subTool = -1;
    }
    pressToolButton(d, item);
    // The tool is not set here; the view receives the request with the tool and sub-tool and has
    // to carry it out.
    sendWindowMessage(d->viewWindow, kToolRequestMessage, item, subTool);
    // The plain pointer is not remembered, so the saved pair keeps the last other choice. A
    // pointer variant such as sub-tool 1 is saved.
    if (!(item == graphtool::pointer && subTool == -1)) {
        d->savedTool = item;
        d->savedSubTool = subTool;
    }
    return -1;
}

int16_t objectPaletteCallback(QplForm* form, int16_t item) {
    if (!form) return -1;
    GraphDocument* d = graphDocumentOf(form->parentWindow);
    if (!d) return -1;
    const int16_t on = isFormItemChecked(form, item) ? 1 : 0;
    switch (item) {
        case objectitem::showGrid:
            d->gridShown = on;
            if (d->viewWindow) invalidateWindow(d->viewWindow, nullptr);
            break;
        // This switch and object snapping are globals that affect all graph windows, while the
        // grid and outline switches belong to the document or its view.
        case objectitem::recalculate: immediateRecalculation = on; break;
        case objectitem::outlineView:
            if (d->viewVgc) d->viewVgc->outlineView = on;
            if (d->viewWindow) invalidateWindow(d->viewWindow, nullptr);
            break;
        case objectitem::objectSnap: objectSnapping = on; break;
        default: return -1;
    }
    // The click gave the palette the focus, so it is handed back to the view for the keyboard.
    if (d->viewWindow) focusWindow(d->viewWindow);
    return -1;
}

void refreshPaletteSwitches(QplWindow* window) {
    GraphDocument* d = graphDocumentOf(window);
    if (!d || !d->objectPalette || !d->objectPalette->open) return;
    QplForm* form = d->objectPalette;
    setFormItemChecked(form, objectitem::objectSnap, objectSnapping ? 1 : 0);
    setFormItemChecked(form, objectitem::showGrid, d->gridShown ? 1 : 0);
    setFormItemChecked(form, objectitem::recalculate, immediateRecalculation ? 1 : 0);
    setFormItemChecked(form, objectitem::outlineView, d->viewVgc && d->viewVgc->outlineView ? 1 : 0);
    // While the frame is busy the whole range of switches is disabled. The object snap line below
    // the loop comes last, so its own rule overrides whatever the loop set.
    const int16_t enabled = d->frameWindow && isWindowBusy(d->frameWindow) ? 0 : 1;
    for (int16_t item = objectitem::showGrid; item <= objectitem::status; ++item) enableFormItem(form, item, enabled);
    // Turned off, object snapping comes back through the preferences only.
    enableFormItem(form, objectitem::objectSnap, objectSnapping ? 1 : 0);
}

void hookToolPaletteButtons(GraphDocument* d) {
    if (!hasToolPalette(d)) return;
    for (int16_t item = 1; item <= graphtool::count; ++item) {
        const win::Hwnd h = formItemWindow(d->toolPalette, item);
        // Skipping buttons already hooked lets this run repeatedly; hooking one twice would report
        // toolButtonProc itself as the former procedure.
        if (!h || win::windowProcOf(h) == toolButtonProc) continue;
        win::WindowProc before = win::subclassWindow(h, toolButtonProc);
        if (!buttonProcedure) buttonProcedure = before;
    }
}

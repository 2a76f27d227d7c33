// The element menu and the background menu of the graph view.
#include "graph/editor/contextmenu.h"

#include <cstring>
#include <map>
#include <string>

#include "framework/resources/reslib.h"
#include "framework/windows/clipboard.h"
#include "framework/windows/menus.h"
#include "framework/windows/window.h"
#include "graph/editor/deletion.h"
#include "graph/editor/elementattributes.h"
#include "graph/editor/elementnames.h"
#include "graph/editor/graphhandlers.h"
#include "graph/editor/grouping.h"
#include "graph/editor/hittest.h"
#include "graph/editor/pastespecial.h"
#include "graph/editor/selection.h"
#include "graph/editor/snapping.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/contextmenuspec.h"
#include "graph/model/elementclass.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "platform/win/menu.h"
#include "platform/win/sysvalues.h"
#include "platform/win/window.h"
#include "resources/stringids.h"

namespace {

namespace menu = ids::grapheditor;

constexpr int32_t kArrangeSubmenu = 1000;
// Disabled entries carry their string id negated, so runContextMenu takes -1 as a separator and
// anything below it as a disabled entry. A string id of 1 could therefore not be shown disabled.
constexpr int32_t kSeparator = -1;
constexpr int32_t kMenuOffset = 20;
// The flags the element menu's attributes dialog changes: hidden, not printed, locked.
constexpr int16_t kAttributesMask = elementflag::hidden | elementflag::notPrinted | elementflag::locked;

// The sign carries the state: id 120 stays 120 when enabled and becomes -120 when disabled. The
// menu handlers ignore ids of 0 or less.
int32_t enabledIf(bool on, int32_t id) { return on ? id : -id; }

void setNameLine(ContextMenuSpec* spec, StringId prefix, const std::string& name) {
    const std::string line = std::string(getResString(prefix)) + name;
    // A name too long for the buffer is cut to fit. Passing the line as an argument keeps percent
    // signs in a name from being read as formats.
    std::snprintf(spec->nameLine, sizeof spec->nameLine, "%s", line.c_str());
}

void clearMenuSelection(GraphDocument* d) {
    drawSelectionMarks(d, 0);
    deselectAll(d);
}

// Also true for a member selected inside its group, not only for an element selected by itself.
bool isAnySelected(const GraphElement* e) {
    return (e->flags & (elementflag::selected | elementflag::memberSelected)) != 0;
}

// Section 1: the line, fill and font entries that the selected classes fill.
void addAttributeEntries(GraphDocument* d, GraphElement* member, GraphElement* e, ContextMenuSpec* spec) {
    // Reserves the first three places of the section with id 0, so the line, fill and font entries
    // keep fixed positions whichever classes fill them.
    for (int i = 0; i < 3; ++i) appendMenuEntry(spec, 1, 0, 0);
    if (member) addElementMenuEntries(d, member, spec, 1);
    if (!(e->flags & elementflag::locked)) addElementMenuEntries(d, e, spec, 1);
    bool first = true;
    uint8_t previousType = 0;
    int previousResult = 0;
    const int32_t n = countRecords(d->elements, 1);
    for (int32_t i = 1; i <= n; ++i) {
        auto* x = static_cast<GraphElement*>(getRecord(d->elements, i));
        if (!x || isRecordDeleted(x) || !isSelectedUnlocked(*x)) continue;
        // Spares repeated calls for a run of one type whose last call returned 0. With types A, A,
        // B, A and results of 0, the second A is skipped but the last is asked again, because only
        // the previous type is remembered.
        if (!first && x->type == previousType && previousResult == 0) continue;
        previousResult = addElementMenuEntries(d, x, spec, 0);
        previousType = x->type;
        first = false;
    }
    static constexpr StringId kReserved[3] = {menu::menuLineStyle, menu::menuFillPattern, menu::menuFont};
    // Places that no class filled become disabled entries instead of vanishing, so the menu keeps
    // its shape.
    for (int i = 0; i < 3; ++i)
        if (spec->sections[0][i].id == 0) spec->sections[0][i].id = -static_cast<int32_t>(kReserved[i]);
}

void addArrangeEntries(GraphDocument* d, GraphElement* e, ContextMenuSpec* spec) {
    if (d->selectedCount > 1) appendMenuEntry(spec, 4, 0, menu::menuGroup);
    // A negative value opens submenu 1000 and the same positive value puts an entry into it. The
    // opener has to be appended first, because runContextMenu drops entries whose submenu it has
    // not met yet.
    appendMenuEntry(spec, 4, -kArrangeSubmenu, menu::menuArrange);
    if (!(e->flags & elementflag::locked)) {
        appendMenuEntry(spec, 4, kArrangeSubmenu, menu::menuPositionSize);
        appendMenuEntry(spec, 4, kArrangeSubmenu, menu::menuAlign);
        // Changing the stacking order needs a second element to move past.
        if (countRecords(d->elements, 1) > 1) {
            for (StringId id : {menu::menuToFront, menu::menuToBack, menu::menuForward, menu::menuBackward})
                appendMenuEntry(spec, 4, kArrangeSubmenu, id);
        }
    }
    // Added for locked elements too, so the submenu is not empty and the locked flag can still be
    // changed through the attributes dialog.
    appendMenuEntry(spec, 4, kArrangeSubmenu, menu::menuElementInfo);
}

// The graph commands behind entries whose operations the command table runs.
int16_t commandOfEntry(int32_t id) {
    struct Row {
        StringId id;
        int16_t command;
    };
    static constexpr Row kRows[] = {
        {menu::menuCut, 54},           {menu::menuCopy, 55},       {menu::menuPaste, 56},
        {menu::menuFont, 124},         {menu::menuLineStyle, 125}, {menu::menuFillPattern, 126},
        {menu::menuMarker, 127},       {menu::menuToFront, 104},   {menu::menuToBack, 105},
        {menu::menuForward, 106},      {menu::menuBackward, 107},  {menu::menuAlign, 112},
        {menu::menuPositionSize, 113},
    };
    for (const Row& row : kRows)
        if (static_cast<int32_t>(row.id) == id) return row.command;
    // 0 marks an id without a command, which runSharedEntry passes on as "not a shared entry", so
    // no row may use command 0.
    return 0;
}

// Runs a chosen entry that both menus share; 1 when it was one of them.
int16_t runSharedEntry(GraphDocument* d, int32_t id) {
    QplWindow* view = d->viewWindow;
    if (id == static_cast<int32_t>(menu::menuDelete)) {
        deleteSelection(d);
        return 1;
    }
    if (id == static_cast<int32_t>(menu::menuGroup)) {
        groupSelection(d);
        return 1;
    }
    if (id == static_cast<int32_t>(menu::menuUngroup)) {
        ungroupSelection(d);
        return 1;
    }
    if (id == static_cast<int32_t>(menu::menuElementInfo)) {
        elementAttributesCommand(d, kAttributesMask);
        return 1;
    }
    const int16_t command = commandOfEntry(id);
    if (!command) return 0;
    // Without a view the command is not run, but the entry still counts as handled and is not
    // offered to the element's class.
    if (view) runGraphCommand(view, command);
    return 1;
}

int32_t chosenId(const ContextMenuSpec& spec, int16_t index) {
    // An index of -1, for a dismissed menu or one that could not be created, gives 0, which
    // callers treat as no choice.
    return index >= 0 && index < spec.mainCount ? spec.main[index].id : 0;
}

} // namespace

int16_t canPasteFromClipboard() {
    const char* name = nullptr;
    // pasteFormatName ends the list by returning 0; one available format is enough.
    for (int16_t i = 0; pasteFormatName(i, &name); ++i)
        if (isClipboardFormatAvailable(name)) return 1;
    return 0;
}

int16_t runContextMenu(QplWindow* window, ContextMenuSpec* spec, int32_t x, int32_t y, int16_t keepPosition) {
    // Flattens the sections behind the main entries, with a separator before each non-empty one.
    // With 4 main entries and 3 in the first section, the separator takes index 4 and the section
    // indexes 5 to 7. Entries beyond kContextMenuEntries are left out.
    for (int16_t s = 0; s < kContextMenuSections; ++s) {
        if (spec->sectionCounts[s] == 0) continue;
        if (spec->mainCount > 0 && spec->mainCount < kContextMenuEntries) appendMenuEntry(spec, 0, 0, kSeparator);
        for (int16_t i = 0; i < spec->sectionCounts[s] && spec->mainCount < kContextMenuEntries; ++i)
            appendMenuEntry(spec, 0, spec->sections[s][i].value, spec->sections[s][i].id);
    }
    PopupMenu* popup = createPopupMenu();
    if (!popup) return -1;
    // Item ids are the entry's index + 1; submenus by their number.
    std::map<int32_t, int16_t> openers;
    for (int16_t i = 0; i < spec->mainCount; ++i) {
        const ContextMenuEntry& entry = spec->main[i];
        int16_t parent = 0;
        // A positive value names a submenu, and parent 0 is the top level. An entry whose opener
        // has not been added is skipped, but its index stays used, so item ids still match
        // spec->main.
        if (entry.value > 0) {
            const auto found = openers.find(entry.value);
            if (found == openers.end()) continue;
            parent = found->second;
        }
        const auto itemId = static_cast<int16_t>(i + 1);
        if (entry.id == kSeparator) {
            addPopupMenuItem(popup, parent, "-", itemId, 1);
            continue;
        }
        // Separators were dealt with above, so a negative id here is a negated string id and is
        // turned positive to fetch the text.
        const bool disabled = entry.id < kSeparator;
        const char* text = getResString(static_cast<StringId>(disabled ? -entry.id : entry.id));
        uint8_t flags = disabled ? 0 : 1;
        if (entry.value < 0) {
            flags = static_cast<uint8_t>(flags | 4);
            openers[-entry.value] = itemId;
        }
        addPopupMenuItem(popup, parent, text ? text : "", itemId, flags);
    }
    if (spec->nameLine[0]) {
        // The name line and its separator get ids beyond mainCount, so they can't be mistaken for
        // an entry when the result is translated back.
        addPopupMenuItem(popup, 0, "-", static_cast<int16_t>(spec->mainCount + 1), 1);
        addPopupMenuItem(popup, 0, spec->nameLine, static_cast<int16_t>(spec->mainCount + 2), 0);
    }
    int32_t px = x, py = y;
    if (!keepPosition && window && window->clientHwnd) {
        // The y passed in counts up from the bottom of the client area, the window system's down
        // from the top. In a client area 400 high, y 0 becomes 399. After mapping to the screen, y
        // is turned back: 300 on a screen 1080 high gives 780. With keepPosition, x and y are used
        // as they came.
        win::Point p{x + kMenuOffset, window->client.h - 1 - y};
        win::mapWindowPoints(window->clientHwnd, 0, std::span<win::Point>(&p, 1));
        px = p.x;
        py = win::querySysValue(win::SysValue::screenHeight) - p.y;
    }
    const int32_t chosen = runPopupMenu(popup, static_cast<int16_t>(px), static_cast<int16_t>(py));
    destroyPopupMenu(popup);
    // Item ids are turned back into indexes, so item 3 gives index 2. Results outside the entries
    // give -1.
    return chosen >= 1 && chosen <= spec->mainCount ? static_cast<int16_t>(chosen - 1) : -1;
}

int16_t buildElementMenu(GraphDocument* d, GraphElement* e, int32_t deviceX, int32_t deviceY, ContextMenuSpec* spec) {
    *spec = ContextMenuSpec{};
    GraphElement* member = nullptr;
    if (e->groupNumber != 0) {
        // From here e is the outermost container and member the element clicked. The lock test,
        // the selection and the arrange entries below all go by the container.
        member = e;
        e = outermostGroup(d, e, 1);
        if (sendElementMessage(e->type, d, elementmsg::hasOwnMenu, nullptr, 0)) {
            // The container's class shows its menu for the member clicked.
            int32_t point[2] = {deviceX, deviceY};
            sendElementMessage(e->type, d, elementmsg::showOwnMenu, member, reinterpret_cast<intptr_t>(point));
            // The class has already shown its menu, so 0 tells the caller to stop without running
            // another one.
            return 0;
        }
        const std::string groupName = readElementName(e);
        const std::string memberName = readElementName(member);
        // The group's name takes precedence over the member's. If neither has one, the line stays
        // empty and runContextMenu leaves it out.
        if (!groupName.empty())
            setNameLine(spec, menu::menuGroupNameLine, groupName);
        else if (!memberName.empty())
            setNameLine(spec, menu::menuNameLine, memberName);
    } else {
        const std::string name = readElementName(e);
        if (!name.empty()) setNameLine(spec, menu::menuNameLine, name);
    }
    const bool locked = (e->flags & elementflag::locked) != 0;
    if (!locked) appendMenuEntry(spec, 0, 0, menu::menuCut);
    appendMenuEntry(spec, 0, 0, menu::menuCopy);
    appendMenuEntry(spec, 0, 0, enabledIf(canPasteFromClipboard(), menu::menuPaste));
    if (!locked) appendMenuEntry(spec, 0, 0, menu::menuDelete);
    // A click on an unselected element replaces the selection, while one on a selected element
    // keeps it, so the commands then act on the whole selection. This must precede the calls
    // below, which go through the selected elements and read selectedCount.
    if (!isAnySelected(e)) {
        clearMenuSelection(d);
        selectElement(d, outermostGroup(d, e, 0), 1);
    }
    addAttributeEntries(d, member, e, spec);
    addArrangeEntries(d, e, spec);
    return 1;
}

void buildBackgroundMenu(GraphDocument* d, ContextMenuSpec* spec) {
    *spec = ContextMenuSpec{};
    const bool selected = d->selectedCount > 0;
    appendMenuEntry(spec, 0, 0, enabledIf(selected, menu::menuCut));
    appendMenuEntry(spec, 0, 0, enabledIf(selected, menu::menuCopy));
    appendMenuEntry(spec, 0, 0, enabledIf(selected, menu::menuDelete));
    appendMenuEntry(spec, 0, 0, enabledIf(canPasteFromClipboard(), menu::menuPaste));
    // Placed in section 1, so that runContextMenu sets the zoom entries off with a separator.
    for (StringId id : {menu::menuFitPage, menu::menuActualSize, menu::menuDoubleSize, menu::menuPreviousZoom})
        appendMenuEntry(spec, 1, 0, id);
}

int16_t elementContextMenu(GraphDocument* d, GraphElement* e, int32_t deviceX, int32_t deviceY) {
    ContextMenuSpec spec{};
    if (!buildElementMenu(d, e, deviceX, deviceY, &spec)) return 1;
    // The point an entry works at: on an element's snap point when one is near.
    Point at{};
    // The point is worked out before the menu opens and is used only by the properties entry.
    deviceToDocPoint(d, deviceX, deviceY, &at.x, &at.y);
    SnapState snap{};
    snap.mode = 3;
    snapToElement(d, &at, &snap);
    snapToElement(d, nullptr, &snap);
    // buildElementMenu changed only its own copy of the pointer, so the container has to be looked
    // up again here.
    GraphElement* top = e->groupNumber != 0 ? outermostGroup(d, e, 1) : e;
    const int32_t id = chosenId(spec, runContextMenu(d->viewWindow, &spec, deviceX, deviceY, 0));
    if (id <= 0) return 1;
    if (id == static_cast<int32_t>(menu::menuProperties)) {
        clearMenuSelection(d);
        // The element is looked up again at the snapped point, so the one edited need not be the
        // one clicked, and nothing is edited when none lies there.
        GraphElement* under = hitTestTopLevel(d, at.x, at.y, 1);
        if (under) editElementProperties(d, under, 0);
        return 1;
    }
    // Shared entries work on the selection and must run before it is cleared. What remains belongs
    // to the element's class, which receives the top element itself instead of the selection.
    if (runSharedEntry(d, id)) return 1;
    clearMenuSelection(d);
    sendElementMessage(top->type, d, elementmsg::menuCommand, top, id);
    return 1;
}

int16_t backgroundContextMenu(GraphDocument* d, int32_t deviceX, int32_t deviceY) {
    ContextMenuSpec spec{};
    buildBackgroundMenu(d, &spec);
    const int32_t id = chosenId(spec, runContextMenu(d->viewWindow, &spec, deviceX, deviceY, 0));
    QplWindow* view = d->viewWindow;
    // Covers a dismissed menu and disabled entries alike; the click counts as handled either way.
    if (id <= 0 || !view) return 1;
    if (id == static_cast<int32_t>(menu::menuFitPage))
        zoomGraph(view, zoomkind::fitPage, 1);
    else if (id == static_cast<int32_t>(menu::menuActualSize))
        zoomGraph(view, zoomkind::actual, 1);
    else if (id == static_cast<int32_t>(menu::menuDoubleSize))
        zoomGraph(view, zoomkind::twice, 1);
    else if (id == static_cast<int32_t>(menu::menuPreviousZoom))
        swapZoom(view);
    else
        runSharedEntry(d, id);
    // The answer of runSharedEntry is not needed: with no class to ask for the background, an
    // unknown id simply does nothing.
    return 1;
}

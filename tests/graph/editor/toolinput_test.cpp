// The graph view's input end to end on the headless window system: the tool
// palette with its fly-outs, tool switching, the keys, the click logic, the
// context menus, the status field and windows owned by a pipe session.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editing_fixture.h"
#include "framework/windows/clipboard.h"
#include "framework/windows/crossthread.h"
#include "framework/windows/formitems.h"
#include "framework/windows/pointers.h"
#include "framework/windows/windowhelp.h"
#include "framework/base/memory.h"
#include "graph/editor/clicklogic.h"
#include "graph/editor/contextmenu.h"
#include "graph/editor/dragging.h"
#include "graph/editor/graphpalettes.h"
#include "graph/editor/rubberband.h"
#include "graph/editor/snapping.h"
#include "graph/editor/statustext.h"
#include "graph/editor/toolselect.h"
#include "graph/editor/units.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/contextmenuspec.h"
#include "graph/model/elementfactory.h"
#include "graph/model/elements/chartpartclassops.h"
#include "graph/model/elements/chartpartelement.h"
#include "graph/model/elements/elementparams.h"
#include "graph/model/elements/groupelement.h"
#include "platform/win/timer.h"
#include "platform/win/window.h"
#include "tests/support/timerscript.h"
#include "resources/stringids.h"

namespace {

// The program's services of the palettes, as the shell installs them.
constexpr GraphServiceOps kToolServices{.toolPaletteCallback = toolPaletteCallback,
                                        .objectPaletteCallback = objectPaletteCallback,
                                        .selectPointerTool = selectPointerTool,
                                        .refreshPaletteSwitches = refreshPaletteSwitches};

// The steps of the script window, run inside the fly-out's loop.
using timerscript::nextStep;
using timerscript::script;
using timerscript::scriptProc;

win::Bounds desktopBounds(win::Hwnd hwnd) {
    const win::Bounds b = win::windowRect(hwnd);
    const win::Point low = win::test::toDesktop(hwnd, {b.left, b.bottom});
    return {low.x, low.y, low.x + gpi::widthOf(b), low.y + gpi::heightOf(b)};
}

// Element dialogs opened by a double click.
int propertiesOpened = 0;
int recordProperties(GraphDocument*, GraphElement*, int32_t) {
    ++propertiesOpened;
    return 1;
}

class ToolInputTest : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        // A window as the program opens it: palettes with their callbacks.
        // It opens before the first goes, so that the program keeps running.
        setGraphServiceOps(&kToolServices);
        QplWindow* first = frame;
        frame = openNew();
        ASSERT_NE(frame, nullptr);
        destroyWindow(first);
        win::test::processPending();
        d = doc(frame);
        v = view(frame);
        d->undoEnabled = 1;
        enableUndo(frame, 1);
        setUndoLimits(frame, 0, 1 << 30);
        objectSnapping = 0;
        d->gridShown = 0;
        graphPreferences().returnToPointer = 1;
        script.clear();
        nextStep = 0;
        win::registerClass("toolScript", scriptProc, 0, 0);
        scripter = win::createWindow({.className = "toolScript"});
        propertiesOpened = 0;
        pixel = viewLength(d, 1);
        focusWindow(v);
        win::test::processPending();
    }
    void TearDown() override {
        win::destroyWindow(scripter);
        objectSnapping = 1;
        graphPreferences().returnToPointer = 1;
        setPickNotifyOps(nullptr);
        EditingTest::TearDown();
    }
    win::Point buttonCentre(int16_t tool) {
        const win::Bounds b = desktopBounds(formItemWindow(d->toolPalette, tool));
        return {(b.left + b.right) / 2, (b.bottom + b.top) / 2};
    }
    // A click on a palette button released at once: no fly-out shows.
    void quickClick(int16_t tool) {
        win::test::queueClick(buttonCentre(tool));
        win::test::processPending();
    }
    // Holds a palette button until its fly-out shows, then releases over
    // the fly-out's button `index` (24 pixels wide each, after a border).
    void chooseFromFlyout(int16_t tool, int32_t index) {
        const win::Point at = buttonCentre(tool);
        const win::Hwnd button = formItemWindow(d->toolPalette, tool);
        auto target = std::make_shared<win::Point>();
        script = {
            [=] {
                const win::Hwnd shown = win::windowFromPoint(0, at, true);
                if (shown == button) return false;
                const win::Bounds b = desktopBounds(shown);
                *target = {b.left + 1 + 24 * index + 12, (b.bottom + b.top) / 2};
                return true;
            },
            [=] {
                win::test::queueMove(*target);
                return true;
            },
            [=] {
                win::test::queueRelease(*target);
                return true;
            },
        };
        nextStep = 0;
        win::startTimer(scripter, 1, 60);
        win::test::pressButton(at);
        win::test::processPending();
    }
    void dragOnView(Point from, Point to, int button = 1) {
        win::test::drag(onDesktop(from.x, from.y), onDesktop(to.x, to.y), button);
        win::test::processPending();
    }
    void clickOnView(Point at, int button = 1) {
        win::test::click(onDesktop(at.x, at.y), button);
        win::test::processPending();
    }
    RectElement* rectAround(Point c, int32_t halfW, int32_t halfH, const char* name = nullptr) {
        RectElement* r =
            addRect(c.x - halfW * pixel, c.y - halfH * pixel, c.x + halfW * pixel, c.y + halfH * pixel, true, 0, name);
        repaint(v);
        return r;
    }
    std::string statusText() {
        std::string text = win::windowText(formItemWindow(d->objectPalette, objectitem::status));
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
    static bool isSelected(const RectElement* r) { return (r->header.flags & elementflag::selected) != 0; }
    win::Hwnd scripter = 0;
    int32_t pixel = 1;
};

} // namespace

TEST_F(ToolInputTest, ThePaletteRectangleButtonAndADragCreateARectangleWithUndo) {
    ASSERT_EQ(d->tool, graphtool::pointer);
    quickClick(graphtool::rectangle);
    // Released before the fly-out showed: the tool without sub-tool.
    EXPECT_EQ(d->tool, graphtool::rectangle);
    EXPECT_EQ(d->subTool, -1);
    EXPECT_EQ(d->savedTool, graphtool::rectangle);
    EXPECT_EQ(d->savedSubTool, -1);
    EXPECT_TRUE(d->toolPalette->items[graphtool::rectangle].state & itemstate::pressed);
    EXPECT_FALSE(d->toolPalette->items[graphtool::pointer].state & itemstate::pressed);
    const Point c = centre();
    const Point from{c.x - 40 * pixel, c.y - 20 * pixel}, to{c.x + 60 * pixel, c.y + 10 * pixel};
    dragOnView(from, to);
    ASSERT_EQ(count(), 1);
    const Rect b = at(1)->bounds;
    // Not a square: the tool without sub-tool draws the rectangle dragged.
    EXPECT_NEAR(b.w, 100 * pixel, 2 * pixel);
    EXPECT_NEAR(b.h, 30 * pixel, 2 * pixel);
    EXPECT_NEAR(b.x, from.x, 2 * pixel);
    EXPECT_TRUE(at(1)->flags & elementflag::selected);
    // The finished tool hands back to the pointer.
    EXPECT_EQ(d->tool, graphtool::pointer);
    EXPECT_TRUE(d->toolPalette->items[graphtool::pointer].state & itemstate::pressed);
    undoStep(frame);
    win::test::processPending();
    EXPECT_EQ(count(), 0) << "undone";
}

TEST_F(ToolInputTest, WithoutReturnToThePointerAFinishedToolStaysCurrent) {
    graphPreferences().returnToPointer = 0;
    quickClick(graphtool::rectangle);
    const Point c = centre();
    dragOnView({c.x - 40 * pixel, c.y - 40 * pixel}, {c.x - 10 * pixel, c.y - 10 * pixel});
    EXPECT_EQ(d->tool, graphtool::rectangle);
    dragOnView({c.x + 10 * pixel, c.y + 10 * pixel}, {c.x + 40 * pixel, c.y + 40 * pixel});
    EXPECT_EQ(count(), 2) << "the second drag creates again";
    // Distort and rotate return whatever the preference says.
    d->tool = graphtool::distort;
    endToolTracking(v, 0);
    EXPECT_EQ(d->tool, graphtool::pointer);
}

TEST_F(ToolInputTest, ZoomFlyoutButtonTwoFitsThePageAndReturnsToThePointer) {
    zoomGraph(v, zoomkind::twice, 1);
    win::test::processPending();
    chooseFromFlyout(graphtool::zoom, 2);
    EXPECT_EQ(d->tool, graphtool::pointer);
    EXPECT_EQ(currentPointerShape(), pointershape::arrow);
    const double chosen = d->zoom;
    EXPECT_NE(chosen, 2.0);
    zoomGraph(v, zoomkind::actual, 1);
    zoomGraph(v, zoomkind::fitPage, 1);
    EXPECT_DOUBLE_EQ(chosen, d->zoom);
}

TEST_F(ToolInputTest, PointerFlyoutButtonZeroMakesOnlyTheNextPressARubberBand) {
    const Point c = centre();
    RectElement* r = rectAround(c, 30, 20);
    const Rect before = r->header.bounds;
    chooseFromFlyout(graphtool::pointer, 0);
    EXPECT_EQ(d->tool, graphtool::pointer);
    EXPECT_EQ(d->subTool, 0);
    // A press on the rectangle opens a band instead of moving it.
    dragOnView(c, {c.x + 50 * pixel, c.y + 50 * pixel});
    EXPECT_EQ(d->subTool, -1);
    EXPECT_FALSE(isSelected(r));
    EXPECT_EQ(r->header.bounds.x, before.x);
    // The next press (away from the first, which would make a double click)
    // selects it as usual, and the drag button moves it.
    clickOnView({c.x + 5 * pixel, c.y});
    EXPECT_TRUE(isSelected(r));
    EXPECT_EQ(r->header.bounds.x, before.x);
    dragOnView({c.x, c.y + 5 * pixel}, {c.x + 50 * pixel, c.y + 55 * pixel}, 2);
    EXPECT_NEAR(r->header.bounds.x, before.x + 50 * pixel, 2 * pixel);
}

TEST_F(ToolInputTest, ToolNineWithNothingSelectedShowsNoHandlesUntilAClickSelects) {
    const Point c = centre();
    RectElement* r = rectAround(c, 30, 20);
    const Point corner = toDevice(r->header.bounds.x, r->header.bounds.y);
    // Just outside the corner: where a handle shows and the rectangle does not.
    const int32_t hx = corner.x - 3, hy = corner.y - 3;
    const gpi::Colour blank = viewPixel(v, hx, hy);
    quickClick(graphtool::distort);
    EXPECT_EQ(d->tool, graphtool::distort);
    EXPECT_EQ(viewPixel(v, hx, hy), blank) << "no handles";
    clickOnView(c);
    EXPECT_TRUE(isSelected(r));
    EXPECT_NE(viewPixel(v, hx, hy), blank) << "handles";
}

TEST_F(ToolInputTest, TheStatusFieldShowsZerosAndTheUnitAtThePageOrigin) {
    // A pointer move over the page corner, as the view's handler gets it.
    refreshViewMapping(d);
    const Point origin = toDevice(d->pageX, d->pageY);
    QplMouseEvent move{0, 0, 0, static_cast<int16_t>(origin.x), static_cast<int16_t>(origin.y), 0};
    sendWindowMessage(v, qplmsg::mouseMove, reinterpret_cast<intptr_t>(&move), 0);
    char unit[64] = "";
    getCurrentUnitName(d, unit);
    EXPECT_EQ(statusText(), std::string("x=0.000  y=0.000 ") + unit);
    // A window without object palette keeps quiet.
    QplWindow* bare = openGraphWindow("", 0, 1, 1, 0, 0, graphflag::noObjectPalette);
    ASSERT_NE(bare, nullptr);
    showPointerPosition(doc(bare), 0, 0, 1);
    destroyWindow(bare);
}

TEST_F(ToolInputTest, ToolLettersSpaceAndEsc) {
    // From the rectangle tool: z, then space returns to it.
    quickClick(graphtool::rectangle);
    win::test::pressCharKey('z');
    EXPECT_EQ(d->tool, graphtool::zoom);
    EXPECT_TRUE(d->toolPalette->items[graphtool::zoom].state & itemstate::pressed);
    win::test::pressCharKey(' ');
    EXPECT_EQ(d->tool, graphtool::rectangle);
    // From the plain pointer the pointer is not remembered: space goes back
    // to the zoom tool that was left last.
    win::test::pressKey(win::vk::esc);
    EXPECT_EQ(d->tool, graphtool::pointer);
    win::test::pressCharKey('Q');
    EXPECT_EQ(d->tool, graphtool::rectangle);
    EXPECT_EQ(d->subTool, 0);
    win::test::pressKey(win::vk::esc);
    win::test::pressCharKey('z');
    win::test::pressCharKey(' ');
    EXPECT_EQ(d->tool, graphtool::rectangle) << "not the pointer";
    EXPECT_EQ(d->subTool, 0);
    // Letters by table.
    struct Case {
        char letter;
        int16_t tool, subTool;
    };
    const Case cases[] = {{'b', 4, -1}, {'c', 5, 0},  {'a', 5, 2},   {'l', 6, -1}, {'v', 6, 0},  {'h', 6, 1},
                          {'p', 7, -1}, {'t', 8, -1}, {'e', 11, -1}, {'F', 11, 0}, {'r', 10, -1}};
    for (const Case& k : cases) {
        win::test::pressCharKey(k.letter);
        EXPECT_EQ(d->tool, k.tool) << k.letter;
        EXPECT_EQ(d->subTool, k.subTool) << k.letter;
    }
    // Other characters change nothing.
    win::test::pressCharKey('x');
    EXPECT_EQ(d->tool, graphtool::rotate);
    // Esc with the plain pointer deselects.
    win::test::pressKey(win::vk::esc);
    RectElement* r = rectAround(centre(), 20, 20);
    selectElement(d, &r->header, 1);
    win::test::pressKey(win::vk::esc);
    EXPECT_EQ(d->tool, graphtool::pointer);
    EXPECT_FALSE(isSelected(r));
    EXPECT_EQ(d->selectedCount, 0);
}

TEST_F(ToolInputTest, ArrowsMoveByTheGridOrByPixelsAndCtrlSelectsTheNeighbour) {
    const Point c = centre();
    RectElement* r = rectAround(c, 20, 20);
    selectElement(d, &r->header, 1);
    d->snapToGrid = 1;
    struct Case {
        int16_t grid;
        uint16_t key, shift;
        int32_t steps; // grid steps, or pixels without grid
        bool horizontal;
    };
    const Case cases[] = {
        {1, win::vk::right, 0, 1, true},
        {1, win::vk::right, win::kc::shift, 5, true},
        {1, win::vk::up, win::kc::shift, -5, false},
        {0, win::vk::left, 0, -1, true},
        {0, win::vk::left, win::kc::shift, -10, true},
        {0, win::vk::down, win::kc::shift, 10, false},
    };
    for (const Case& k : cases) {
        d->gridShown = k.grid;
        int32_t step = 0;
        int16_t fromStart = 0;
        getSnapGrid(d, &step, &fromStart);
        if (!k.grid) step = pixel;
        ASSERT_GT(step, 0);
        const Rect before = r->header.bounds;
        win::test::pressKey(k.key, k.shift);
        const int32_t dx = r->header.bounds.x - before.x, dy = r->header.bounds.y - before.y;
        EXPECT_EQ(k.horizontal ? dx : dy, k.steps * step) << "key " << k.key << " grid " << k.grid;
        EXPECT_EQ(k.horizontal ? dy : dx, 0);
    }
    // Ctrl+arrow: the element before it in the list.
    RectElement* other = rectAround({c.x + 60 * pixel, c.y}, 10, 10);
    deselectAll(d);
    selectElement(d, &other->header, 1);
    win::test::pressKey(win::vk::left, win::kc::ctrl);
    EXPECT_TRUE(isSelected(r));
    EXPECT_FALSE(isSelected(other));
}

TEST_F(ToolInputTest, ClickLogicTable) {
    // Double clicks open the class's dialog through a rectangle row that has one.
    const ElementClass* original = getElementClass(elementtype::rectangle);
    static ElementClass row;
    row = *original;
    row.editProperties = recordProperties;
    installElementClass(elementtype::rectangle, &row);
    const Point c = centre();
    RectElement* a = rectAround({c.x - 40 * pixel, c.y}, 20, 20);
    RectElement* b = rectAround({c.x + 40 * pixel, c.y}, 20, 20);
    const Point onA{c.x - 40 * pixel, c.y}, empty{c.x, c.y + 100 * pixel};

    // A double click on a locked element opens nothing; unlocked it opens.
    a->header.flags |= elementflag::locked;
    win::test::doubleClick(onDesktop(onA.x, onA.y));
    win::test::processPending();
    EXPECT_EQ(propertiesOpened, 0);
    a->header.flags &= static_cast<uint8_t>(~elementflag::locked);
    deselectAll(d);
    repaint(v);
    win::test::doubleClick(onDesktop(onA.x, onA.y));
    win::test::processPending();
    EXPECT_EQ(propertiesOpened, 1);

    // The selection button on a selected element away from its handles
    // changes nothing.
    deselectAll(d);
    selectElement(d, &a->header, 1);
    selectElement(d, &b->header, 1);
    repaint(v);
    clickOnView(onA);
    EXPECT_TRUE(isSelected(a));
    EXPECT_TRUE(isSelected(b));
    EXPECT_EQ(d->selectedCount, 2);

    // The drag button on it moves the whole selection, and its release ends
    // the drag.
    const Rect a0 = a->header.bounds, b0 = b->header.bounds;
    dragOnView(onA, {onA.x, onA.y + 30 * pixel}, 2);
    EXPECT_EQ(isDragActive(), 0);
    EXPECT_NEAR(a->header.bounds.y - a0.y, 30 * pixel, 2 * pixel);
    EXPECT_EQ(b->header.bounds.y - b0.y, a->header.bounds.y - a0.y);
    EXPECT_EQ(a->header.bounds.x, a0.x);

    // The drag button on empty space does nothing.
    const auto kept = snapshot();
    win::test::pressButton(onDesktop(empty.x, empty.y), 2);
    EXPECT_EQ(isRubberBandActive(), 0);
    EXPECT_EQ(isDragActive(), 0);
    win::test::releaseButton(onDesktop(empty.x + 3, empty.y + 3), 2);
    // The release is the context gesture; the headless menu answers nothing.
    win::test::processPending();
    EXPECT_EQ(snapshot(), kept);
    EXPECT_EQ(d->selectedCount, 2);

    // The selection button on a handle (the right one) of one of two
    // selected elements deselects the other and resizes that one.
    const Rect bb = b->header.bounds;
    const Point handle{bb.x + bb.w - 1, bb.y + bb.h / 2};
    const Rect aBefore = a->header.bounds;
    dragOnView(handle, {handle.x + 20 * pixel, handle.y + 10 * pixel});
    EXPECT_FALSE(isSelected(a));
    EXPECT_TRUE(isSelected(b));
    EXPECT_EQ(d->selectedCount, 1);
    EXPECT_NEAR(b->header.bounds.w, bb.w + 20 * pixel, 2 * pixel);
    EXPECT_EQ(b->header.bounds.h, bb.h);
    EXPECT_EQ(a->header.bounds.w, aBefore.w);

    // The selection button on empty space deselects; Ctrl toggles.
    clickOnView(empty);
    const Point midA{a->header.bounds.x + a->header.bounds.w / 2, a->header.bounds.y + a->header.bounds.h / 2};
    const Point midB{b->header.bounds.x + b->header.bounds.w / 2, b->header.bounds.y + b->header.bounds.h / 2};
    EXPECT_EQ(d->selectedCount, 0);
    win::test::click(onDesktop(midA.x, midA.y), 1, win::kc::ctrl);
    win::test::click(onDesktop(midB.x, midB.y), 1, win::kc::ctrl);
    EXPECT_TRUE(isSelected(a));
    EXPECT_TRUE(isSelected(b));
    EXPECT_EQ(d->selectedCount, 2);
    win::test::click(onDesktop(midA.x, midA.y + 3 * pixel), 1, win::kc::ctrl);
    EXPECT_FALSE(isSelected(a));
    installElementClass(elementtype::rectangle, original);
}

TEST_F(ToolInputTest, MenusShowPasteDisabledWithoutAFormatAndNameTheElement) {
    const Point c = centre();
    RectElement* a = rectAround({c.x - 40 * pixel, c.y}, 20, 20, "K\x84se");
    RectElement* b = rectAround({c.x + 40 * pixel, c.y}, 20, 20);
    const int32_t paste = static_cast<int32_t>(ids::grapheditor::menuPaste);
    const int32_t del = static_cast<int32_t>(ids::grapheditor::menuDelete);
    auto hasEntry = [](const ContextMenuSpec& spec, int32_t id) {
        for (int16_t i = 0; i < spec.mainCount; ++i)
            if (spec.main[i].id == id) return true;
        return false;
    };
    ContextMenuSpec spec{};
    // An empty clipboard: paste shown disabled in both menus.
    registerClipboardFormats();
    ASSERT_EQ(canPasteFromClipboard(), 0);
    buildBackgroundMenu(d, &spec);
    EXPECT_TRUE(hasEntry(spec, -paste));
    EXPECT_TRUE(hasEntry(spec, -del)) << "nothing selected";
    const Point da = toDevice(c.x - 40 * pixel, c.y);
    ASSERT_EQ(buildElementMenu(d, &a->header, da.x, da.y, &spec), 1);
    EXPECT_TRUE(hasEntry(spec, -paste));
    EXPECT_TRUE(hasEntry(spec, del));
    EXPECT_STREQ(spec.nameLine, "Name: K\x84se");
    EXPECT_TRUE(isSelected(a)) << "the element menu selects its element";
    // Text on the clipboard: paste enabled.
    ASSERT_EQ(putClipboardData("QPLPlainText", 0, "x", 2), 1);
    buildBackgroundMenu(d, &spec);
    EXPECT_TRUE(hasEntry(spec, paste));
    EXPECT_TRUE(hasEntry(spec, del)) << "something selected";
    // A member of a named group shows the group's name; a locked element
    // offers no delete.
    GroupElement* g = groupTwo(&a->header, &b->header);
    ASSERT_NE(setElementProperty(d, &g->header, propertycode::name, "Gruppe"), nullptr);
    a = rectAt(1);
    ASSERT_EQ(buildElementMenu(d, &a->header, da.x, da.y, &spec), 1);
    EXPECT_STREQ(spec.nameLine, "Group: Gruppe");
    at(count())->flags |= elementflag::locked;
    ASSERT_EQ(buildElementMenu(d, &a->header, da.x, da.y, &spec), 1);
    EXPECT_FALSE(hasEntry(spec, del));
    EXPECT_FALSE(hasEntry(spec, static_cast<int32_t>(ids::grapheditor::menuCut)));
    unregisterClipboardFormats();
}

// What the chart-part class was asked to show: its own menu for a member.
struct OwnMenuCall {
    GraphElement* member;
    int32_t x, y;
};
std::vector<OwnMenuCall> ownMenus;
constexpr ChartPartClassOps kOwnMenuOps{
    .showPartMenu = [](GraphDocument*, GraphElement* member, const int32_t* pointer) -> int16_t {
        ownMenus.push_back({member, pointer[0], pointer[1]});
        return 1;
    }};

TEST_F(ToolInputTest, AMemberOfAChartPartGetsTheMenuOfTheChartPartClass) {
    ownMenus.clear();
    setChartPartClassOps(&kOwnMenuOps);
    const Point c = centre();
    RectElement* r = rectAround(c, 20, 20);
    // As the chart output makes them: the member under -partId, the part,
    // then the relinking.
    r->header.groupNumber = -20000;
    ElementParams p{};
    p.chartPart = ChartPartParams{7, 0, 20000, 0, -20000, nullptr};
    ASSERT_NE(createGraphObject(d, elementtype::chartPart, &p, 0, 0), nullptr);
    fixGroupsAfterLoad(d);
    r = rectAt(1);
    ASSERT_GT(r->header.groupNumber, 0);
    const Point device = toDevice(c.x, c.y);
    ContextMenuSpec spec{};
    EXPECT_EQ(buildElementMenu(d, &r->header, device.x, device.y, &spec), 0) << "no menu of the editor's own";
    ASSERT_EQ(ownMenus.size(), 1u);
    EXPECT_EQ(ownMenus[0].member, &r->header);
    EXPECT_EQ(ownMenus[0].x, device.x);
    EXPECT_EQ(ownMenus[0].y, device.y);
    setChartPartClassOps(nullptr);
}

TEST_F(ToolInputTest, TheBackgroundMenusDeleteDeletesTheSelectionWhenChosen) {
    const Point c = centre();
    RectElement* r = rectAround(c, 20, 20);
    selectElement(d, &r->header, 1);
    const Point empty{c.x, c.y + 100 * pixel};
    // A right click on the background, then Delete: the third entry.
    win::test::queueClick(onDesktop(empty.x, empty.y), 2);
    for (int i = 0; i < 3; ++i) win::test::queueKey(win::vk::down);
    win::test::queueKey(win::vk::enter);
    win::test::processPending();
    EXPECT_EQ(count(), 0);
    undoStep(frame);
    win::test::processPending();
    EXPECT_EQ(count(), 1) << "an undoable delete";
}

TEST_F(ToolInputTest, AClickInAWindowOfAPipeSessionReportsTheNameInsteadOfSelecting) {
    static std::string sentName;
    sentName.clear();
    static const PickNotifyOps kOps{.sendPickedObjectName = [](GraphDocument*, const char* name) -> int16_t {
        sentName = name;
        return 1;
    }};
    setPickNotifyOps(&kOps);
    const Point c = centre();
    RectElement* r = rectAround(c, 20, 20, "Probe");
    frame->ownerTag = 4;
    clickOnView(c);
    EXPECT_EQ(sentName, "Probe");
    EXPECT_FALSE(isSelected(r));
    // Keys do nothing there either.
    win::test::pressCharKey('z');
    EXPECT_EQ(d->tool, graphtool::pointer);
    frame->ownerTag = 0;
    sentName.clear();
    clickOnView({c.x + 10 * pixel, c.y + 10 * pixel});
    EXPECT_TRUE(isSelected(r));
    EXPECT_EQ(sentName, "");
}

namespace {

// What the program was told of the colour model.
std::vector<int16_t> publishedModels;
void recordColourModel(int16_t model) { publishedModels.push_back(model); }

} // namespace

// A press that a tool posts again reaches the current tool as a press; the
// view frees the copy, also while it is busy.
TEST_F(ToolInputTest, AReplayedPressIsHandledByTheCurrentTool) {
    const Point c = centre();
    RectElement* r = rectAround(c, 30, 20);
    const Point at = toDevice(c.x, c.y);
    auto replay = [&] {
        auto* e = static_cast<QplMouseEvent*>(allocMem(sizeof(QplMouseEvent)));
        *e = QplMouseEvent{1, 1, 1, static_cast<int16_t>(at.x), static_cast<int16_t>(at.y), 0};
        postWindowMessage(v, kReplayedMouseMessage, reinterpret_cast<intptr_t>(e), 0);
        win::test::processPending();
    };
    v->busy = 1;
    replay();
    EXPECT_FALSE(isSelected(r));
    v->busy = 0;
    replay();
    EXPECT_TRUE(isSelected(r));
}

TEST_F(ToolInputTest, HelpShowsTheCurrentToolsPanel) {
    const std::string helpFile = std::string(QAVO_BINARY_DIR) + "/shell/ZOZORO2.HLP";
    ASSERT_EQ(initHelp(main, "Qavo Help", helpFile.c_str()), 1);
    const struct {
        int16_t tool;
        int32_t panel;
    } cases[] = {{graphtool::pointer, 10622},   {graphtool::nodeEdit, 10623}, {graphtool::zoom, 10006},
                 {graphtool::rectangle, 10614}, {graphtool::arc, 10615},      {graphtool::line, 10616},
                 {graphtool::polyline, 10617},  {graphtool::text, 10618},     {graphtool::distort, 10620},
                 {graphtool::rotate, 10621},    {graphtool::pipette, 10619}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        d->tool = c.tool;
        // The help key reaches the frame, which hands it to the view.
        EXPECT_EQ(sendWindowMessage(frame, qplmsg::help, 0, 0), 0);
        const help::HelpView shown = help::queryHelpView(getHelpInstance());
        EXPECT_EQ(shown.page, help::HelpPage::panel);
        EXPECT_EQ(shown.panel, c.panel);
    }
    d->tool = graphtool::pointer;
    termHelp(main);
}

TEST_F(ToolInputTest, TheViewPublishesItsContextsColourModel) {
    static constexpr GraphServiceOps kServices{.toolPaletteCallback = toolPaletteCallback,
                                               .objectPaletteCallback = objectPaletteCallback,
                                               .selectPointerTool = selectPointerTool,
                                               .refreshPaletteSwitches = refreshPaletteSwitches,
                                               .setCurrentColourModel = recordColourModel};
    setGraphServiceOps(&kServices);
    publishedModels.clear();
    d->viewVgc->colorModel = 1;
    sendWindowMessage(v, qplmsg::commandState, 90, 0);
    ASSERT_FALSE(publishedModels.empty());
    EXPECT_EQ(publishedModels.back(), 1);
    d->viewVgc->colorModel = 2;
    win::test::movePointer(onDesktop(centre().x, centre().y));
    win::test::processPending();
    EXPECT_EQ(publishedModels.back(), 2);
    setGraphServiceOps(&kToolServices);
}

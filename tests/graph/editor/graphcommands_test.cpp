// The graph window's commands as its menu meets them: which are enabled for
// a selection, a clipboard, a window owned by a pipe session or a busy
// window, which are checked, and what choosing them does.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "framework/windows/clipboard.h"
#include "framework/windows/crossthread.h"
#include "graph/editor/deletion.h"
#include "graph/editor/graphcommandops.h"
#include "graph/editor/graphhandlers.h"
#include "graph/editor/internalclipboard.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/elementlist.h"
#include "graph/model/file/graphclipboard.h"
#include "editing_fixture.h"

namespace {

std::vector<std::string> ran;

void symbolLibraries(QplWindow*) { ran.push_back("symbol libraries"); }
void digitizer(QplWindow*) { ran.push_back("digitizer"); }
// Answers 7, a value none of the other commands in these tests gives, so run(145) returning 7
// proves that the operation's own answer travels back through the view and the frame.
int32_t chartCommand(QplWindow*, int16_t command) {
    ran.push_back("chart " + std::to_string(command));
    return 7;
}
void reopen(QplWindow*) { ran.push_back("reopen"); }
// Refuses 153 alone, which leaves one chart command without an offer while 145 still reaches
// chartCommand.
bool noTitleDialog(int16_t command) { return command != 153; }
constexpr GraphCommandOps kStandIns{.startDigitizer = digitizer,
                                    .manageSymbolLibraries = symbolLibraries,
                                    .toggleReopenAtStart = reopen,
                                    .runChartCommand = chartCommand,
                                    .offersChartCommand = noTitleDialog};

// The tests need an owner to be registered, not what it is told, so the handler ignores its
// message and answers 0.
int32_t keepClipboard(int16_t, void*) { return 0; }

constexpr int32_t E = cmdstate::enabled;
constexpr int32_t C = cmdstate::checked;
constexpr int32_t U = cmdstate::unchecked;
// Not the same as 0: 0 means the graph window knows the command and has it disabled, this value
// means the command is not its own. Command 200 stands for such a foreign command.
constexpr int32_t kNotOurs = cmdstate::askMain;

class GraphCommandsTest : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        setGraphCommandOps(&kStandIns);
        ran.clear();
        ASSERT_EQ(initInternalClipboard(), 1);
        ASSERT_EQ(setClipboardOwner(keepClipboard, 0), 1); // empties the clipboard
    }
    // Undoes SetUp in reverse order, and all of it before the base class takes its part down.
    void TearDown() override {
        setClipboardOwner(nullptr, 0);
        freeInternalClipboard();
        setGraphCommandOps(nullptr);
        EditingTest::TearDown();
    }
    // As the menu asks: through the frame.
    int32_t state(int16_t command) { return sendWindowMessage(frame, qplmsg::commandState, command, 0); }
    // Sends the command the way the menu does and then works off the pending messages, so that the
    // document has settled before a test looks at it. The answer is the one given by the frame
    // itself.
    int32_t run(int16_t command) {
        const int32_t answer = sendWindowMessage(frame, qplmsg::command, command, 0);
        win::test::processPending();
        return answer;
    }
};

} // namespace

// Each case changes the plain state, asks for every command in the list and compares with the base
// table overlaid by the case's own pairs. The end of the loop restores the plain state, so a case
// must undo there whatever new thing it sets.
TEST_F(GraphCommandsTest, EnablingFollowsSelectionClipboardOwnerAndBusyState) {
    GraphElement* a = &addRect(-30000, -20000, -10000, -5000)->header;
    GraphElement* b = &addRect(0, 0, 20000, 10000)->header;
    addRect(25000, 0, 40000, 10000);
    addRect(25000, 20000, 40000, 30000);
    // Takes the two rectangles on the right and leaves a and b ungrouped, so the cases can select
    // single elements and a group separately.
    GroupElement* g = groupTwo(at(3), at(4));
    deselectAll(d);
    d->selectedCount = 0;
    // Command 51 is enabled by a step to undo. Steps left over from building the elements would
    // contradict its 0 in the base table.
    clearUndoList(frame);
    // Each id here needs a pair in base; without one the expected answer stays -1 and the check
    // fails.
    const std::vector<int16_t> commands = {26, 27, 28, 29, 31, 49, 51,  54,  55,  56,  57,  58,  60,  62,  64,
                                           65, 90, 94, 96, 97, 98, 109, 110, 113, 130, 133, 121, 102, 161, 200};
    struct Case {
        const char* what;
        std::function<void()> setup;
        std::vector<std::pair<int16_t, int32_t>> expected; // the others answer as in the first case
        bool busy = false;                                 // every answer 0
    };
    const std::vector<std::pair<int16_t, int32_t>> base = {
        {26, E},  {27, 0},  {28, E},     {29, 0},     {31, 0},     {49, kNotOurs},  {51, 0},  {54, 0},
        {55, 0},  {56, 0},  {57, 0},     {58, 0},     {60, 0},     {62, 0},         {64, E},  {65, 0},
        {90, E},  {94, E},  {96, E | U}, {97, E | C}, {98, E | C}, {109, 0},        {110, 0}, {113, 0},
        {130, 0}, {133, 0}, {121, E},    {102, E},    {161, 0},    {200, kNotOurs},
    };
    const Case cases[] = {
        {"nothing selected, nothing on the clipboards", [] {}, {}},
        {"one selected with the pointer: position and size, join and merge need two",
         [&] {
             select(a);
             // This is the only case with the pointer tool, and the only one expecting 113. With
             // two elements selected but the tool at -1, 113 stays 0.
             d->tool = 1;
         },
         {{54, E}, {55, E}, {58, E}, {60, E}, {65, E}, {109, E}, {113, E}}},
        {"two selected: join and merge",
         [&] {
             select(a);
             // The second selected element is what enables 130 and 133; with a alone both answer
             // 0.
             select(b);
         },
         {{54, E}, {55, E}, {58, E}, {60, E}, {65, E}, {109, E}, {130, E}, {133, E}}},
        {"a group selected",
         [&] { select(&g->header); },
         {{54, E}, {55, E}, {58, E}, {60, E}, {65, E}, {109, E}, {110, E}}},
        {"a locked group selected",
         [&] {
             select(&g->header);
             // The lock takes away only 110, dissolving the group. Deleting with 58 and grouping
             // with 109 are still offered.
             g->header.flags |= elementflag::locked;
         },
         {{54, E}, {55, E}, {58, E}, {60, E}, {65, E}, {109, E}}},
        {"plain text on the clipboard",
         [] {
             const char text[] = "Größe";
             putClipboardData(kClipText, kClipText0, text, sizeof text - 1);
         },
         {{56, E}, {57, E}}},
        {"elements on the graph clipboard alone",
         [&] { ASSERT_NE(transferElement(d, d->elements, clipboardElements, 1, 0, -1), nullptr); },
         {{56, E}}},
        {"the graph clipboard and a selection: replace",
         [&] {
             transferElement(d, d->elements, clipboardElements, 1, 0, -1);
             // The clipboard alone gives 56 and the selection alone gives 54 to 65; 62 needs both
             // together.
             select(b);
         },
         {{54, E}, {55, E}, {56, E}, {58, E}, {60, E}, {62, E}, {65, E}, {109, E}}},
        {"owned by a pipe session, with a selection and text on the clipboard",
         [&] {
             // Ownership outweighs selection and clipboard: 54, 56 or 58 are not listed, so they
             // are expected at their base answer 0. Command 49 is now enabled, 90 and 94 stay
             // enabled, and even the foreign 200 is answered with 0.
             frame->ownerTag = 4;
             select(a);
             select(b);
             const char text[] = "x";
             // The length leaves out the terminating zero: sizeof text is 2 for "x", so one byte
             // is handed over.
             putClipboardData(kClipText, kClipText0, text, sizeof text - 1);
         },
         {{26, 0}, {28, 0}, {49, E}, {64, 0}, {96, 0}, {97, 0}, {98, 0}, {121, 0}, {102, 0}, {200, 0}}},
        {"busy, with a selection: the menu hears nothing enabled",
         [&] {
             v->busy = 1;
             select(a);
         },
         {},
         true},
        // Last: its group step leaves a new group behind.
        {"a file, hidden bitmaps, rulers shown and a step to undo",
         [&] {
             d->hasFile = 1;
             d->showBitmaps = 0;
             // The rulers start hidden, as the unchecked 96 in base shows, so one toggle shows
             // them and 96 becomes checked.
             toggleRulers(v);
             select(a);
             select(b);
             // Grouping records the step that enables 51. The new group is selected afterwards,
             // which is why 110 is expected too.
             ASSERT_EQ(groupSelection(d), 1);
         },
         {{27, E}, {51, E}, {96, E | C}, {97, E | U}, {54, E}, {55, E}, {58, E}, {60, E}, {65, E}, {109, E}, {110, E}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.setup();
        for (const int16_t command : commands) {
            int32_t expected = -1;
            // The later source wins: first the base answer, then the case's own pair, and a busy
            // window overrides both with 0.
            for (const auto& [id, answer] : base)
                if (id == command) expected = answer;
            for (const auto& [id, answer] : c.expected)
                if (id == command) expected = answer;
            if (c.busy) expected = 0;
            EXPECT_EQ(state(command), expected) << "command " << command;
        }
        if (c.busy) {
            // Asked directly, a busy window keeps the check marks but enables nothing.
            EXPECT_EQ(queryGraphCommand(v, 96), U);
            EXPECT_EQ(queryGraphCommand(v, 98), C);
            EXPECT_EQ(queryGraphCommand(v, 58), 0);
            EXPECT_EQ(queryGraphCommand(v, 26), 0);
            // The view still disowns 200 while busy, although the frame answered 0 for it in the
            // loop above.
            EXPECT_EQ(queryGraphCommand(v, 200), kNotOurs);
        }
        // Back to the plain state.
        v->busy = 0;
        frame->ownerTag = 0;
        d->tool = -1;
        d->hasFile = 0;
        d->showBitmaps = 1;
        // toggleRulers flips the state, so it may be called only while the rulers are shown;
        // otherwise it would show them for the next case.
        if (d->rulersShown) toggleRulers(v);
        g->header.flags &= static_cast<uint8_t>(~elementflag::locked);
        clearUndoList(frame);
        deselectAll(d);
        d->selectedCount = 0;
        // Registering the owner again empties the clipboard, as in SetUp; text left there would
        // enable 56 and 57 in the next case.
        setClipboardOwner(keepClipboard, 0);
        freeElementList(clipboardElements);
        // The freed list must be replaced at once, because later cases copy into clipboardElements
        // and TearDown frees the internal clipboard again.
        clipboardElements = newRecordList();
    }
}

// One chain of commands on three rectangles. Each step starts from what the one before left, so
// the order of the calls matters.
TEST_F(GraphCommandsTest, MenuCommandsRunTheirOperations) {
    GraphElement* a = &addRect(-30000, -20000, -10000, -5000)->header;
    GraphElement* b = &addRect(0, 0, 20000, 10000)->header;
    addRect(25000, 0, 40000, 10000);
    deselectAll(d);
    d->selectedCount = 0;
    EXPECT_EQ(run(64), 1);
    EXPECT_EQ(d->selectedCount, 3);
    for (int32_t i = 1; i <= 3; ++i) EXPECT_TRUE(at(i)->flags & elementflag::selected);
    EXPECT_EQ(run(65), 1);
    EXPECT_EQ(d->selectedCount, 0);
    for (int32_t i = 1; i <= 3; ++i) EXPECT_FALSE(at(i)->flags & elementflag::selected);
    // Group and dissolve, delete and take it back.
    select(a);
    select(b);
    EXPECT_EQ(run(109), 1);
    // Grouping keeps the three rectangles in the list and appends the group as the fourth record.
    ASSERT_EQ(count(), 4);
    EXPECT_TRUE(isGroupType(at(4)->type));
    EXPECT_EQ(run(110), 1);
    EXPECT_EQ(snapshot().size(), 3u);
    // Clears the selection so that the delete below takes only the first element: 3 becomes 2.
    EXPECT_EQ(run(65), 1);
    select(at(1));
    const auto before = snapshot();
    EXPECT_EQ(run(58), 1);
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(run(51), 1);
    EXPECT_EQ(snapshot().size(), before.size());
    EXPECT_EQ(run(60), 1); // duplicate of the restored selection
    // Three restored elements and one copy. Had the undo step brought the element back unselected,
    // there would have been nothing to duplicate.
    EXPECT_EQ(count(), 4);
    // Commands of the modules above go to their operations.
    d->subTool = 2;
    EXPECT_EQ(run(121), 1);
    EXPECT_EQ(run(102), 1);
    // The tool set to 2 above has been ended by running these commands.
    EXPECT_EQ(d->subTool, -1);
    EXPECT_EQ(run(145), 7);
    EXPECT_EQ(ran, (std::vector<std::string>{"symbol libraries", "digitizer", "chart 145"}));
    // Without an operation a command is not run (and is disabled).
    EXPECT_EQ(runGraphCommand(v, 31), 0);
    // Command 51 worked above because it went through the frame; the view by itself does not run
    // the undo step.
    EXPECT_EQ(runGraphCommand(v, 51), 0);
    EXPECT_EQ(runGraphCommand(v, 300), 0);
    setGraphCommandOps(nullptr);
    EXPECT_EQ(runGraphCommand(v, 121), 0);
    EXPECT_EQ(state(121), 0);
}

// Open at start: enabled for a document with a graph file, and it runs the
// operation; a document without one, or without the operation, has it
// disabled.
TEST_F(GraphCommandsTest, ReopenAtStartRunsForADocumentWithAFile) {
    d->fileName[0] = 0;
    EXPECT_EQ(state(161), 0);
    // The command follows the file name and not hasFile: the table of the first test sets hasFile
    // and still expects 0 for 161.
    std::snprintf(d->fileName, sizeof d->fileName, "%s", "/tmp/kurve.qgf");
    EXPECT_EQ(state(161), E);
    EXPECT_EQ(run(161), 1);
    EXPECT_EQ(ran, (std::vector<std::string>{"reopen"}));
    // A copy that differs in one entry, so the disabled state can only come from the absent
    // operation.
    GraphCommandOps without = kStandIns;
    without.toggleReopenAtStart = nullptr;
    setGraphCommandOps(&without);
    EXPECT_EQ(state(161), 0);
    EXPECT_EQ(runGraphCommand(v, 161), 0);
    EXPECT_EQ(ran.size(), 1u);
    d->fileName[0] = 0;
}

// A chart command whose operation is not offered is disabled and not run.
TEST_F(GraphCommandsTest, ChartCommandsFollowTheirOffer) {
    // The refused offer stops the command before runChartCommand, so nothing is recorded.
    EXPECT_EQ(runGraphCommand(v, 153), 0);
    EXPECT_EQ(state(153), 0);
    EXPECT_TRUE(ran.empty());
}

TEST_F(GraphCommandsTest, AWindowWithoutMenuAnswersQueriesWithoutRunningThem) {
    // Such windows come from the template opening of charts; the frame hands
    // queries to the view, which enables only what the frame would run: the
    // undo and redo steps. A query never runs the step.
    QplWindow* bare = openGraphWindow("", 0, 1, 1, 0, 0, 0x07);
    ASSERT_NE(bare, nullptr);
    GraphDocument* bd = doc(bare);
    bd->undoEnabled = 1;
    // Undo has to be on before the delete, or there would be no step for 51 to offer.
    enableUndo(bare, 1);
    const ElementLineAttr line{};
    const ElementFillAttr fill{};
    const RectParams p{0, 0, 1000, 1000, &line, &fill, nullptr};
    ASSERT_NE(createElement(elementtype::rectangle, bd, &p), nullptr);
    setElementSelected(bd, static_cast<GraphElement*>(getRecord(bd->elements, 1)), 1);
    deleteSelection(bd);
    // With the list empty, a later count of 1 can only come from the undo step having run.
    ASSERT_EQ(countRecords(bd->elements, 1), 0);
    const auto ask = [&](int16_t command) { return sendWindowMessage(bare, qplmsg::commandState, command, 0); };
    EXPECT_EQ(ask(51), E);
    // Nothing has been undone yet, so there is no step to redo.
    EXPECT_EQ(ask(52), 0);
    EXPECT_EQ(countRecords(bd->elements, 1), 0) << "the query ran the undo step";
    // In a window with a menu, 26, 64, 90 and 121 are enabled even without a selection.
    for (const int16_t command : {26, 58, 64, 90, 121}) EXPECT_EQ(ask(command), 0) << command;
    EXPECT_EQ(ask(200), kNotOurs);
    // Commands other than the undo steps are not served there.
    EXPECT_EQ(sendWindowMessage(bare, qplmsg::command, 64, 0), 0);
    EXPECT_EQ(sendWindowMessage(bare, qplmsg::command, 51, 0), 1);
    EXPECT_EQ(countRecords(bd->elements, 1), 1);
    bd->modified = 0;
    destroyWindow(bare);
}

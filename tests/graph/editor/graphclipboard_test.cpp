// Cut, copy and paste through the graph clipboard: what the system
// clipboard announces and renders, where pasted elements land, the
// replacement of the selection by fitted copies and its undo, and tiles.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "editing_fixture.h"
#include "framework/files/streamfile.h"
#include "framework/windows/clipboard.h"
#include "graph/editor/arrange.h"
#include "graph/editor/chartpartops.h"
#include "graph/editor/deletion.h"
#include "graph/editor/graphclipboard.h"
#include "graph/editor/templatereplace.h"
#include "graph/editor/internalclipboard.h"
#include "graph/editor/pageformat.h"
#include "graph/model/elementlist.h"
#include "graph/model/file/graphclipboard.h"
#include "graph/model/file/graphfile.h"
#include "platform/gpi/bitmap.h"
#include "platform/win/clipboard.h"
#include "resources/stringids.h"
#include "tests/framework/scratch_dir.h"

namespace {

ClipboardRendering testRendering;
// Runs on across tests and is never reset, so a test has to compare it with a value it noted
// earlier.
int renderingAsked = 0;
void getTestRendering(ClipboardRendering* out) {
    ++renderingAsked;
    *out = testRendering;
}
constexpr GraphClipboardOps kTestClipboardOps{.getRendering = getTestRendering};

// One chart, half selected; its copies are counted.
int chartA = 0, chartCopy = 0;
int partsSelected = 0, chartsCopied = 0;
// With nothing selected it succeeds and leaves the array empty. Otherwise it appends the address
// of chartA; the array stores pointers, so the address of the local variable is passed.
int16_t collectHalfChart(GraphDocument* d, DynArray* charts) {
    if (d->selectedCount == 0) return 1;
    void* chart = &chartA;
    return appendArrayItem(charts, &chart);
}
// Whole once its parts were selected.
int16_t notWhole(GraphDocument*, const DynArray*) { return partsSelected > 0 ? 1 : 0; }
int16_t selectParts(GraphDocument*, const DynArray*) {
    ++partsSelected;
    return 1;
}
// Hands back a different address than it was given, so a test can see that the clipboard holds the
// copy and not the document's chart. An unknown chart gives null.
Chart* copyAside(const Chart* chart) {
    ++chartsCopied;
    return chart == reinterpret_cast<const Chart*>(&chartA) ? reinterpret_cast<Chart*>(&chartCopy) : nullptr;
}
constexpr ChartPartOps kHalfChartOps{
    .collectMarkedCharts = collectHalfChart, .areChartsFullySelected = notWhole, .selectChartParts = selectParts};
constexpr GraphClipboardOps kChartCopyOps{.getRendering = getTestRendering, .copyChartAside = copyAside};

} // namespace

class GraphClipboardTest : public EditingTest {
protected:
    // QAVOTMP is pointed at the scratch directory before anything is copied, so exchange files
    // land where a test can list them. The rendering preferences are reset because they are shared
    // by all tests of this fixture.
    void SetUp() override {
        EditingTest::SetUp();
        // The memory bitmap and the metafile, as the program's start registers them.
        registerGpiDrivers();
        ::setenv("QAVOTMP", scratch.path.c_str(), 1);
        testRendering = ClipboardRendering{};
        setGraphClipboardOps(&kTestClipboardOps);
        ASSERT_EQ(initInternalClipboard(), 1);
    }
    // Ownership of the system clipboard is given up first, so that no later request reaches an
    // internal clipboard that has been freed. The clipboard operations stay installed until the
    // elements are released.
    void TearDown() override {
        setClipboardOwner(nullptr, 0);
        freeInternalClipboard();
        setGraphClipboardOps(nullptr);
        ::unsetenv("QAVOTMP");
        EditingTest::TearDown();
    }
    // Selects exactly the given elements.
    void selectOnly(std::initializer_list<GraphElement*> elements) {
        deselectAll(d);
        for (GraphElement* e : elements) select(e);
    }
    // Collects the boxes from a 1-based position to the end of the list, so boxes(5) skips the
    // first four elements.
    std::vector<Rect> boxes(int32_t from = 1) {
        std::vector<Rect> out;
        for (int32_t i = from; i <= count(); ++i) out.push_back(at(i)->bounds);
        return out;
    }
    std::set<uint32_t> formats() {
        const auto f = win::clipboardFormats();
        return {f.begin(), f.end()};
    }
    ScratchDir scratch;
};

static bool sameRect(const Rect& a, const Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

TEST_F(GraphClipboardTest, CopyMarksTheDocumentModifiedAndAnnouncesTheFormatsOfThePreferences) {
    const struct {
        const char* name;
        int16_t metafile, bitmap;
    } cases[] = {{"both", 1, 1}, {"metafile only", 1, 0}, {"bitmap only", 0, 1}, {"neither", 0, 0}};
    RectElement* a = addRect(0, 0, 1000, 1000);
    addRect(5000, 0, 6000, 1000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testRendering.renderMetafile = c.metafile;
        testRendering.renderBitmap = c.bitmap;
        // Each round selects and copies afresh, because the formats are announced at the moment of
        // copying from the preferences then in force.
        selectOnly({&a->header});
        d->modified = 0;
        ASSERT_EQ(copySelection(d, 0), 1);
        EXPECT_EQ(d->modified, 1);
        // Copying must leave the document's own list alone although it marks the document as
        // modified.
        EXPECT_EQ(count(), 2);
        ASSERT_EQ(countClipboardElements(), 1);
        EXPECT_TRUE(sameRect(static_cast<GraphElement*>(getRecord(clipboardElements, 1))->bounds, a->header.bounds));
        // The graph format is announced in every case. The preferences only decide on the metafile
        // and the bitmap, so with "neither" it stands alone.
        std::set<uint32_t> expected{getClipboardFormat(kGraphClipboardFormat)};
        if (c.metafile) expected.insert(win::cf::metafile);
        if (c.bitmap) expected.insert(win::cf::bitmap);
        EXPECT_EQ(formats(), expected);
        EXPECT_EQ(isClipboardFormatAvailable(kClipText), 0);
    }
}

// Answer 0 widens the selection to the whole chart and answer 1 goes on with the selected parts
// alone. In the first case notWhole gives 0, the question is asked, selectParts runs once, and the
// chart is then copied aside once. In the second the chart stays partial and no chart is copied.
TEST_F(GraphClipboardTest, AHalfSelectedChartIsCopiedWholeOrItsPartsAlone) {
    const struct {
        int16_t cut, answer;
        StringId asked;
        int selected, charts;
    } cases[] = {{0, 0, ids::grapheditor::duplicateWholeCharts, 1, 1},
                 {0, 1, ids::grapheditor::duplicateWholeCharts, 0, 0},
                 {1, 0, ids::grapheditor::cutWholeCharts, 1, 1}};
    setChartPartOps(&kHalfChartOps);
    setGraphClipboardOps(&kChartCopyOps);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cut << c.answer);
        RectElement* r = addRect(0, 0, 1000, 1000);
        selectOnly({&r->header});
        // Setting partsSelected to 0 also makes notWhole report a partial chart again. Without it
        // the later rounds would not ask.
        partsSelected = chartsCopied = 0;
        clearShownMessages();
        setMessageAnswer(c.answer);
        ASSERT_EQ(copySelection(d, c.cut), 1);
        setMessageAnswer(0);
        ASSERT_FALSE(shownMessageIds().empty());
        EXPECT_EQ(shownMessageIds()[0], c.asked);
        EXPECT_EQ(partsSelected, c.selected);
        EXPECT_EQ(chartsCopied, c.charts);
        ASSERT_EQ(clipboardCharts.count, c.charts);
        if (c.charts) {
            EXPECT_EQ(getArrayPtr(&clipboardCharts, 0), &chartCopy);
        }
        // The selected element itself is copied in each case; the answer decides only whether the
        // chart goes along.
        EXPECT_EQ(countClipboardElements(), 1);
    }
    // TearDown resets the clipboard operations but not these, so they are taken out here.
    setChartPartOps(nullptr);
}

// Undo brings the element back from the document's own undo record and does not take it from the
// clipboard, whose count stays at 1.
TEST_F(GraphClipboardTest, CutDeletesTheSelectionAsItsOwnUndoStep) {
    RectElement* a = addRect(0, 0, 1000, 1000);
    addRect(5000, 0, 6000, 1000);
    selectOnly({&a->header});
    ASSERT_EQ(copySelection(d, 1), 1);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(countClipboardElements(), 1);
    undoStep(frame);
    EXPECT_EQ(count(), 2);
    // The clipboard keeps its copy.
    EXPECT_EQ(countClipboardElements(), 1);
}

TEST_F(GraphClipboardTest, TheNextCopyOrAnotherProgramsCopyReleasesTheElements) {
    RectElement* a = addRect(0, 0, 1000, 1000);
    RectElement* b = addRect(5000, 0, 6000, 1000);
    selectOnly({&a->header, &b->header});
    ASSERT_EQ(copySelection(d, 0), 1);
    ASSERT_EQ(countClipboardElements(), 2);
    selectOnly({&b->header});
    ASSERT_EQ(copySelection(d, 0), 1);
    EXPECT_EQ(countClipboardElements(), 1);
    // Somebody else takes the clipboard.
    ASSERT_TRUE(win::openClipboard(0));
    // Emptying the clipboard notifies its previous owner, and that notification is what releases
    // the elements held internally.
    win::emptyClipboard();
    win::closeClipboard();
    EXPECT_EQ(countClipboardElements(), 0);
}

// The document starts with four elements: two rectangles, their group and a single rectangle. Each
// paste adds four, so the first set takes positions 5 to 8 and the second 9 to 12.
TEST_F(GraphClipboardTest, PastingTwiceGivesTwoIndependentSetsEachUndoneAlone) {
    RectElement* a = addRect(0, 0, 1000, 1000);
    RectElement* b = addRect(3000, 0, 4000, 1000);
    GroupElement* g = groupTwo(&a->header, &b->header);
    RectElement* c = addRect(0, 3000, 1000, 4000);
    selectOnly({&g->header, &c->header});
    ASSERT_EQ(copySelection(d, 0), 1);
    const auto original = snapshot();
    ASSERT_EQ(pasteElements(d, nullptr), 1);
    ASSERT_EQ(pasteElements(d, nullptr), 1);
    ASSERT_EQ(count(), 12);
    EXPECT_EQ(countGroups(d->elements), 3);
    // The second set alone is selected: two top-level elements.
    EXPECT_EQ(d->selectedCount, 2);
    const auto firstSet = boxes(5);
    // Moving the second set leaves the first and the original where they are.
    shiftSelection(d, 500, 700);
    EXPECT_TRUE(std::equal(firstSet.begin(), firstSet.begin() + 4, boxes(5).begin(), sameRect));
    // The shift of 500 is measured against the first set, because both pastes land on the same
    // place when no point is given.
    EXPECT_EQ(at(9)->bounds.x, firstSet[0].x + 500);
    // The group of each set is its own.
    const int16_t firstGroup = at(5)->groupNumber, secondGroup = at(9)->groupNumber;
    EXPECT_NE(firstGroup, 0);
    EXPECT_NE(secondGroup, 0);
    EXPECT_NE(firstGroup, secondGroup);
    EXPECT_NE(firstGroup, a->header.groupNumber);
    // This first undo already removes the whole second set, from 12 elements to 8, so the shift
    // does not stand as a step of its own.
    undoStep(frame);
    EXPECT_EQ(count(), 8);
    undoStep(frame);
    EXPECT_EQ(count(), 4);
    EXPECT_EQ(snapshot().size(), original.size());
}

// A set that fits is moved by the least distance that brings it inside. On the right, a box
// starting at p.x + p.w - 1000 with width 2000 sticks out by 1000 and moves left to p.x + p.w -
// 2000. A box below the area at p.y - 9000 moves up to p.y and keeps its x.
TEST_F(GraphClipboardTest, PasteWithoutAPointPullsASmallSetInsideThePrintableArea) {
    Rect p{};
    getPrintAreaUnits(d, &p);
    ASSERT_GT(p.w, 0);
    const struct {
        const char* name;
        Rect at;       // where the set was copied
        Rect expected; // where the paste puts it
    } cases[] = {
        {"inside stays", {p.x + 1000, p.y + 1000, 2000, 2000}, {p.x + 1000, p.y + 1000, 2000, 2000}},
        {"out on the left", {p.x - 500, p.y + 1000, 2000, 2000}, {p.x, p.y + 1000, 2000, 2000}},
        {"out on the right and top",
         {p.x + p.w - 1000, p.y + p.h - 300, 2000, 2000},
         {p.x + p.w - 2000, p.y + p.h - 2000, 2000, 2000}},
        {"out below", {p.x + 10, p.y - 9000, 2000, 2000}, {p.x + 10, p.y, 2000, 2000}},
        // Wider than the area: it stays where it was copied, even outside.
        {"too wide stays", {p.x - 3000, p.y + 100, p.w + 10, 2000}, {p.x - 3000, p.y + 100, p.w + 10, 2000}},
        {"too high stays", {p.x + 100, p.y - 50, 2000, p.h + 100}, {p.x + 100, p.y - 50, 2000, p.h + 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // addRect takes the last covered coordinate, so a width of 2000 needs x + 2000 - 1 as the
        // second corner. The check on the next line confirms that the box is the one the case asks
        // for.
        RectElement* r = addRect(c.at.x, c.at.y, c.at.x + c.at.w - 1, c.at.y + c.at.h - 1);
        ASSERT_TRUE(sameRect(r->header.bounds, c.at));
        selectOnly({&r->header});
        ASSERT_EQ(copySelection(d, 0), 1);
        d->modified = 0;
        ASSERT_EQ(pasteElements(d, nullptr), 1);
        EXPECT_EQ(d->modified, 1);
        // Pasted elements go to the end of the list. Earlier rounds leave theirs in place, so the
        // last position is the one to look at.
        const Rect got = at(count())->bounds;
        EXPECT_TRUE(sameRect(got, c.expected)) << got.x << "," << got.y << " " << got.w << "x" << got.h;
    }
}

// The whole set is shifted by one distance. Its corner (0, 0) goes to (-20000, 30000), so the
// second element moves from (3000, 2000) to (-17000, 32000). The line width of 200 would push the
// result off if it counted towards the box.
TEST_F(GraphClipboardTest, PasteAtAPointPutsTheCornerOfThePastedBoxThere) {
    RectElement* a = addRect(0, 0, 999, 999, false, 200);
    RectElement* b = addRect(3000, 2000, 3999, 4999);
    selectOnly({&a->header, &b->header});
    ASSERT_EQ(copySelection(d, 0), 1);
    const Point point{-20000, 30000};
    ASSERT_EQ(pasteElements(d, &point), 1);
    ASSERT_EQ(count(), 4);
    // The box without line widths: its corner is the point, sizes are kept.
    EXPECT_TRUE(sameRect(at(3)->bounds, Rect{-20000, 30000, 1000, 1000}));
    EXPECT_TRUE(sameRect(at(4)->bounds, Rect{-17000, 32000, 1000, 3000}));
    EXPECT_EQ(rectAt(3)->line.width, 200);
}

// The limit lies between 500 and 501 elements: up to 500 they are kept without a question. Above
// that, answer 1 releases them and gives up ownership, while answer 0 keeps both.
TEST_F(GraphClipboardTest, GivingUpALargeClipboardAsksWhetherToKeepIt) {
    const struct {
        int32_t elements;
        int16_t answer;
        bool asks, released;
    } cases[] = {{500, 1, false, false}, {501, 0, true, false}, {501, 1, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elements);
        selectAll(d, 1);
        // The elements of the previous round are deleted with undo off, so large deletions do not
        // pile up as undo steps.
        d->undoEnabled = 0;
        deleteSelection(d);
        for (int32_t i = 0; i < c.elements; ++i) addRect(i * 10, 0, i * 10 + 5, 5);
        selectAll(d, 1);
        ASSERT_EQ(copySelection(d, 0), 1);
        clearShownMessages();
        setMessageAnswer(c.answer);
        // The program closing relays the request to the owner.
        renderClipboard(kClipboardClosing, nullptr);
        setMessageAnswer(0);
        // Compares the complete list of messages, so a case that must not ask also fails if the
        // expected question is shown.
        EXPECT_EQ(shownMessageIds() == std::vector<StringId>{ids::graph::keepClipboardBlock}, c.asks);
        EXPECT_EQ(countClipboardElements(), c.released ? 0 : c.elements);
        EXPECT_EQ(win::clipboardOwner() == 0, c.released);
    }
}

TEST_F(GraphClipboardTest, TheGraphStreamComesThroughAnExchangeFileAndReadsBackElementForElement) {
    RectElement* a = addRect(0, 0, 1000, 1000, true, 100);
    RectElement* b = addRect(3000, 0, 4000, 1000);
    GroupElement* g = groupTwo(&a->header, &b->header);
    // The literal is split because a hexadecimal escape takes in all hex digits that follow, and
    // the "e" after it would be read as part of the number.
    addRect(-7000, 2000, -6000, 9000, false, 0,
            "Gr\x94\xe1"
            "e");
    selectAll(d, 1);
    (void)g;
    ASSERT_EQ(copySelection(d, 0), 1);
    ASSERT_EQ(openClipboard(), 1);
    char path[kMaxPath];
    // Reading renders the announced format on request.
    ASSERT_EQ(getClipboardData(path, kGraphClipboardFormat, kClipFile | kClipLengthPrefix), 1);
    closeClipboard();
    // The renderer's own file is gone: the only file is the one just read out.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path)) left.push_back(entry.path().string());
    EXPECT_EQ(left, std::vector<std::string>{path});

    // Read into a second window, it is the copy element for element.
    QplWindow* second = openNew();
    ASSERT_NE(second, nullptr);
    GraphDocument* d2 = doc(second);
    StreamFile stream{};
    ASSERT_EQ(openStream(&stream, path, 'r'), 1);
    ASSERT_EQ(readGraphFile(d2, &stream, path, 3), 1);
    closeStream(&stream);
    std::filesystem::remove(path);
    // The groups are put in order after reading and before the comparison, which relies on the
    // group numbers.
    fixGroupsAfterLoad(d2);
    // The reader gathers a pasted stream's top-level elements in one group
    // of their own, which comes last.
    ASSERT_EQ(countRecords(d2->elements, 1), count() + 1);
    auto* pasted = static_cast<GraphElement*>(getRecord(d2->elements, count() + 1));
    EXPECT_EQ(pasted->type, elementtype::group);
    for (int32_t i = 1; i <= count(); ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d2->elements, i));
        EXPECT_TRUE(sameRect(e->bounds, at(i)->bounds)) << i;
        EXPECT_EQ(e->type, at(i)->type) << i;
        // Even elements that had no group in the source are in one here, since the gathering group
        // takes in the top-level ones.
        EXPECT_NE(e->groupNumber, 0) << i;
        EXPECT_EQ(e->nameLength, at(i)->nameLength) << i;
    }
    doc(second)->modified = 0;
    destroyWindow(second);
}

// Unlike reading the stream, a direct paste adds no gathering group, so the element counts are
// equal and positions can be compared one to one.
TEST_F(GraphClipboardTest, ACopyPastedIntoASecondWindowIsEqualElementForElement) {
    RectElement* a = addRect(0, 0, 1000, 1000, true, 100);
    RectElement* b = addRect(3000, 0, 4000, 1000);
    groupTwo(&a->header, &b->header);
    addRect(-7000, 2000, -6000, 9000);
    selectAll(d, 1);
    ASSERT_EQ(copySelection(d, 0), 1);
    QplWindow* second = openNew();
    ASSERT_NE(second, nullptr);
    GraphDocument* d2 = doc(second);
    ASSERT_EQ(pasteElements(d2, nullptr), 1);
    ASSERT_EQ(countRecords(d2->elements, 1), count());
    for (int32_t i = 1; i <= count(); ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d2->elements, i));
        EXPECT_TRUE(sameRect(e->bounds, at(i)->bounds)) << i;
        EXPECT_EQ(e->type, at(i)->type) << i;
        // Pasting selects the new elements, so both selection flags are masked out on either side
        // before comparing.
        EXPECT_EQ(e->flags & ~elementflag::selected & ~elementflag::memberSelected,
                  at(i)->flags & ~elementflag::selected & ~elementflag::memberSelected)
            << i;
        // Group numbers are assigned per document and may differ, so only being in a group or not
        // is compared.
        EXPECT_EQ(e->groupNumber != 0, at(i)->groupNumber != 0) << i;
        EXPECT_EQ(getRecordSize(d2->elements, i), getRecordSize(d->elements, i)) << i;
    }
    d2->modified = 0;
    destroyWindow(second);
}

// The two squares span 50800 + 2540 = 53340 units, which is 2.1 inches at 25400 units each. At 100
// dots per inch that makes about 210 by 100 pixels and at 50 about 105 by 50; the tolerance of one
// pixel allows for rounding.
TEST_F(GraphClipboardTest, TheBitmapIsTheElementsAtThePreferredResolutionAndDepth) {
    // A filled square of 1 inch with a hole of white beside it.
    RectElement* r = addRect(0, 0, 25400, 25400, true);
    addRect(50800, 0, 50800 + 2540, 2540);
    selectAll(d, 1);
    (void)r;
    const struct { int16_t mode, depth, dpi; } cases[] = {{4, 24, 100}, {2, 8, 50}, {0, 1, 72}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        testRendering.bitmapMode = c.mode;
        testRendering.resolution = c.dpi;
        ASSERT_EQ(copySelection(d, 0), 1);
        ASSERT_TRUE(win::openClipboard(0));
        win::ClipboardData data;
        ASSERT_TRUE(win::queryClipboardData(win::cf::bitmap, &data));
        ASSERT_NE(data.bitmap, nullptr);
        const gpi::Bitmap& b = *data.bitmap;
        // Two inches and a tenth wide, an inch high.
        EXPECT_EQ(b.bitsPerPixel, c.depth);
        EXPECT_NEAR(b.width, 2.1 * c.dpi, 1.0);
        EXPECT_NEAR(b.height, c.dpi, 1.0);
        // The filled square is not white; the gap between them is.
        const gpi::Colour inside = gpi::bitmapPixel(b, c.dpi / 2, c.dpi / 2) & 0xFFFFFF;
        const gpi::Colour gap = gpi::bitmapPixel(b, c.dpi * 3 / 2, c.dpi / 2) & 0xFFFFFF;
        EXPECT_NE(inside, 0xFFFFFFu);
        EXPECT_EQ(gap, 0xFFFFFFu);
        win::ClipboardData meta;
        EXPECT_TRUE(win::queryClipboardData(win::cf::metafile, &meta));
        EXPECT_NE(meta.metafile, nullptr);
        win::closeClipboard();
    }
}

TEST_F(GraphClipboardTest, ARenderRequestByNameRendersThatFormatAlone) {
    addRect(0, 0, 1000, 1000, true);
    selectAll(d, 1);
    ASSERT_EQ(copySelection(d, 0), 1);
    const uint32_t graph = getClipboardFormat(kGraphClipboardFormat);
    // Noted after the copy, because announcing the formats already reads the preferences and would
    // raise the counter.
    const int asked = renderingAsked;
    ASSERT_TRUE(win::openClipboard(0));
    win::ClipboardData data;
    ASSERT_TRUE(win::queryClipboardData(graph, &data));
    ASSERT_NE(data.bytes, nullptr);
    // The length prefix counts the stream that follows.
    ASSERT_GE(data.bytes->size(), 4u);
    // Puts the four prefix bytes together with the lowest byte first. The prefix does not count
    // itself, hence n + 4 for the total size.
    const uint32_t n = uint32_t((*data.bytes)[0]) | uint32_t((*data.bytes)[1]) << 8 | uint32_t((*data.bytes)[2]) << 16 |
                       uint32_t((*data.bytes)[3]) << 24;
    EXPECT_EQ(n + 4, data.bytes->size());
    win::closeClipboard();
    // Neither the bitmap nor the metafile was rendered for it.
    EXPECT_EQ(renderingAsked, asked);
    // A name that is not one of the clipboard's formats is refused with 0.
    EXPECT_EQ(renderGraphClipboardRequest(cliprequest::render, "Unknown", nullptr), 0);
}

TEST_F(GraphClipboardTest, ReplacingTwoSelectedElementsGivesTwoFittedCopiesUndoneAsOneStep) {
    // The template: a group of two squares side by side, 2 : 1.
    RectElement* t1 = addRect(0, 0, 1000, 1000);
    RectElement* t2 = addRect(1000, 0, 2000, 1000);
    GroupElement* tg = groupTwo(&t1->header, &t2->header);
    selectOnly({&tg->header});
    ASSERT_EQ(copySelection(d, 0), 1);
    selectAll(d, 1);
    // The template's originals are deleted with undo off and undo is switched on again before the
    // replacement, so the first undoStep below meets the replacement and not the deletion.
    d->undoEnabled = 0;
    deleteSelection(d);
    d->undoEnabled = 1;

    // Both targets have the template's proportion of about 2 : 1, the second at twice the size of
    // the first. Each copy must therefore fill its box exactly.
    RectElement* a = addRect(10000, 10000, 14000, 12000);
    RectElement* keep = addRect(20000, 20000, 21000, 21000);
    RectElement* c = addRect(30000, 30000, 38000, 34000);
    const auto before = snapshot();
    selectOnly({&a->header, &c->header});
    TemplateReplaceParams params;
    params.fitKind = templatefit::stretch;
    ASSERT_EQ(replaceSelectionWithTemplate(d, params), 1);
    // [copy in a's box: 2 squares + group] keep [copy in c's box].
    ASSERT_EQ(count(), 7);
    EXPECT_EQ(at(1)->type, elementtype::rectangle);
    EXPECT_EQ(at(3)->type, elementtype::group);
    EXPECT_TRUE(sameRect(at(4)->bounds, before[1].bounds));
    EXPECT_EQ(at(7)->type, elementtype::group);
    EXPECT_EQ(at(1)->groupNumber, reinterpret_cast<GroupElement*>(at(3))->ownGroupNumber);
    EXPECT_EQ(at(5)->groupNumber, reinterpret_cast<GroupElement*>(at(7))->ownGroupNumber);
    // Each copy gets a new group number; sharing one would join the members of both copies into a
    // single group.
    EXPECT_NE(at(1)->groupNumber, at(5)->groupNumber);
    EXPECT_TRUE(sameRect(at(3)->bounds, before[0].bounds));
    EXPECT_TRUE(sameRect(at(7)->bounds, before[2].bounds));
    // Half the width of the first target, which addRect makes 4001 wide. The tolerance allows for
    // rounding in the scaling.
    EXPECT_NEAR(at(1)->bounds.w, 2000, 2);
    EXPECT_EQ(d->selectedCount, 0);
    const auto replaced = snapshot();
    undoStep(frame);
    // Snapshots are compared in list order, so undo has to restore the positions of the elements
    // as well as their contents.
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(countGroups(d->elements), 0);
    redoStep(frame);
    EXPECT_EQ(snapshot(), replaced);
    undoStep(frame);
    EXPECT_EQ(snapshot(), before);
    (void)keep;
}

TEST_F(GraphClipboardTest, ASelectedGroupIsReplacedAtItsFirstMembersPlace) {
    RectElement* t = addRect(0, 0, 1000, 1000);
    selectOnly({&t->header});
    ASSERT_EQ(copySelection(d, 0), 1);
    RectElement* first = addRect(10000, 10000, 11000, 11000);
    RectElement* a = addRect(20000, 20000, 22000, 22000);
    RectElement* b = addRect(24000, 20000, 26000, 22000);
    GroupElement* g = groupTwo(&a->header, &b->header);
    // Taken by value, since the group's record is gone once the replacement has run.
    const Rect groupBox = g->header.bounds;
    selectOnly({&g->header});
    TemplateReplaceParams params;
    params.fitKind = templatefit::noScaling;
    // Before the call the list is t, first, a, b, group. The copy takes the place of a at position
    // 3, and b and the group disappear, which leaves three elements.
    ASSERT_EQ(replaceSelectionWithTemplate(d, params), 1);
    // [t, first, copy]: the group and its members gave way to one copy,
    // centred in the group's box at its size.
    ASSERT_EQ(count(), 3);
    EXPECT_TRUE(sameRect(at(1)->bounds, t->header.bounds));
    EXPECT_TRUE(sameRect(at(2)->bounds, first->header.bounds));
    EXPECT_EQ(at(3)->bounds.w, t->header.bounds.w);
    // Without scaling only the position depends on the target. Halving odd widths in integers
    // loses a fraction on each side, hence the tolerance of 2.
    EXPECT_NEAR(at(3)->bounds.x + at(3)->bounds.w / 2, groupBox.x + groupBox.w / 2, 2);
    EXPECT_EQ(countGroups(d->elements), 0);
    undoStep(frame);
    ASSERT_EQ(count(), 5);
    EXPECT_EQ(countGroups(d->elements), 1);
    EXPECT_EQ(at(5)->type, elementtype::group);
}

TEST(TemplateTiles, TilesFollowTheStepAndTheirDirection) {
    const Rect square{0, 0, 1000, 1000};
    // The last parameter is the step in percent of a tile: at 50 the tiles start 500 apart, and
    // the fourth, from 1500 to 2500, reaches past the box end at 2000. At 100 a length of 2500
    // leaves 500 over, so the last tile shrinks to 500 by 500 and sits (1000 - 500) / 2 = 250 up.
    // With whole tiles only the length changes, to 625. In the column y grows upwards, so the top
    // tile comes first at 2000.
    const struct {
        const char* name;
        Rect box;
        TemplateReplaceParams p;
        std::vector<Rect> tiles;
    } cases[] = {
        {"edge to edge",
         {0, 0, 3000, 1000},
         {16, 0, 0, 0, 100},
         {{0, 0, 1000, 1000}, {1000, 0, 1000, 1000}, {2000, 0, 1000, 1000}}},
        {"overlapping by half",
         {0, 0, 2000, 1000},
         {16, 0, 0, 0, 50},
         {{0, 0, 1000, 1000}, {500, 0, 1000, 1000}, {1000, 0, 1000, 1000}, {1500, 0, 1000, 1000}}},
        {"a smaller last tile, centred across",
         {0, 0, 2500, 1000},
         {16, 0, 0, 0, 100},
         {{0, 0, 1000, 1000}, {1000, 0, 1000, 1000}, {2000, 250, 500, 500}}},
        {"no remainder", {0, 0, 2500, 1000}, {16, 0, 1, 0, 100}, {{0, 0, 1000, 1000}, {1000, 0, 1000, 1000}}},
        {"a whole number of tiles",
         {0, 0, 2500, 1000},
         {16, 0, 0, 1, 100},
         {{0, 0, 625, 1000}, {625, 0, 625, 1000}, {1250, 0, 625, 1000}, {1875, 0, 625, 1000}}},
        {"a column from the top down",
         {0, 0, 1000, 3000},
         {16, 1, 0, 0, 100},
         {{0, 2000, 1000, 1000}, {0, 1000, 1000, 1000}, {0, 0, 1000, 1000}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Rect> boxes{c.box};
        std::vector<int32_t> counts;
        // The vector is input and output at once: the boxes to fill go in, and the tiles for all
        // of them come out in their place. The counts tell which tiles belong to which box, so
        // each case starts from a new vector.
        ASSERT_EQ(layoutTiles(&boxes, &counts, square, c.p), 1);
        ASSERT_EQ(boxes.size(), c.tiles.size());
        EXPECT_EQ(counts, std::vector<int32_t>{int32_t(c.tiles.size())});
        for (size_t i = 0; i < boxes.size(); ++i)
            EXPECT_TRUE(sameRect(boxes[i], c.tiles[i]))
                << i << ": " << boxes[i].x << "," << boxes[i].y << " " << boxes[i].w << "x" << boxes[i].h;
    }
}

TEST(TemplateTiles, EachBoxCountsItsOwnTilesAndAnEmptyTemplateGivesNone) {
    std::vector<Rect> boxes{{0, 0, 2000, 1000}, {5000, 0, 1000, 1000}};
    std::vector<int32_t> counts;
    TemplateReplaceParams p;
    p.fitKind = 16;
    p.direction = 0;
    ASSERT_EQ(layoutTiles(&boxes, &counts, Rect{0, 0, 500, 500}, p), 1);
    // The square template grows until it fills the box across, here 1000 high. The box 2000 wide
    // thus takes two tiles and the one 1000 wide takes one, three in all.
    EXPECT_EQ(counts, (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(boxes.size(), 3u);
    std::vector<Rect> again{{0, 0, 2000, 1000}};
    // A template with no width can fill nothing, yet the call succeeds: the box is removed and its
    // count is 0. The counts vector still holds {2, 1} from the call before, so this also checks
    // that old counts are dropped.
    ASSERT_EQ(layoutTiles(&again, &counts, Rect{0, 0, 0, 500}, p), 1);
    EXPECT_TRUE(again.empty());
    EXPECT_EQ(counts, std::vector<int32_t>{0});
}

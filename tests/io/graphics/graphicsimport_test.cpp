// The graphics import dispatcher and the placements of what it reads, on a
// shown graph window: files without a reader, missing files, readers that
// fail in each way, the rectangle of importFileAt, dropped files, texts, and
// the waiting elements of the Import command.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "chart/model/chartneighbourops.h"
#include "framework/files/streamfile.h"
#include "framework/windows/undolist.h"
#include "graph/editor/graphdrop.h"
#include "graph/editor/graphfileops.h"
#include "graph/editor/hittest.h"
#include "graph/editor/rubberband.h"
#include "graph/editor/snapping.h"
#include "graph/editor/textplacement.h"
#include "graph/editor/viewgeometry.h"
#include "graph/editor/units.h"
#include "graph/model/elementfactory.h"
#include "graph/model/elementlist.h"
#include "graph/model/elements/bitmapelement.h"
#include "graph/model/elements/elementparams.h"
#include "graph/model/elements/textelement.h"
#include "graph/model/recordlist.h"
#include "io/graphics/graphicsimport.h"
#include "io/graphics/importplacement.h"
#include "resources/stringids.h"
#include "tests/framework/scratch_dir.h"
#include "tests/graph/editor/editing_fixture.h"
#include "tests/support/allocfail.h"
#include "platform/win/controls.h"
#include "platform/win/queue.h"
#include "platform/win/messages.h"
#include "tests/support/filedialogscript.h"
#include "tests/support/messagebox_double.h"

namespace graphicsimport_test {

std::string fixture(const std::string& name) {
    return (std::filesystem::path(QAVO_FIXTURES) / "io" / "graphics" / name).string();
}

// Stand-in readers with a chosen answer; the one answering 1 makes one
// rectangle unless told to make none.
int16_t standInAnswer = 1;
bool standInMakes = true;
int16_t standInReader(GraphDocument* d, StreamFile*, const char*, int16_t) {
    if (standInAnswer == 1 && !standInMakes) return 1;
    ElementLineAttr line{};
    ElementFillAttr fill{};
    const RectParams p{0, 0, 20000, 10000, &line, &fill, nullptr};
    createElement(elementtype::rectangle, d, &p); // made also when failing: the caller drops it
    return standInAnswer;
}
constexpr GraphImportRoutes kStandInRoutes{.bitmap = standInReader};

class GraphicsImportTest : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        clearShownMessages();
        standInAnswer = 1;
        standInMakes = true;
    }
    void TearDown() override {
        clearShownMessages();
        setGraphFileOps(nullptr);
        EditingTest::TearDown();
    }
    // What must hold after any failed import: the same list, nothing added,
    // no undo step.
    void expectUnchanged(RecordList* list, int32_t elements, int32_t steps) {
        EXPECT_EQ(d->elements, list);
        EXPECT_EQ(count(), elements);
        EXPECT_EQ(countUndoSteps(frame), steps);
    }
    ScratchDir dir;
};

TEST_F(GraphicsImportTest, FailedImportsLeaveTheGraphAsItWas) {
    addRect(0, 0, 1000, 1000);
    RecordList* own = d->elements;
    const int32_t steps = countUndoSteps(frame);
    const std::string pcx = dir.write("picture.pcx", "not read");
    const std::string missing = dir.file("missing.bmp");

    // A file without a reader opens, reads nothing, and is no error.
    EXPECT_EQ(importGraphicsIntoDocument(d, pcx.c_str(), getFileType(pcx.c_str()), importflag::intoWindow), 1);
    EXPECT_EQ(importFileAt(frame, pcx.c_str(), getFileType(pcx.c_str()), 1, 1, 0, 0), 0);
    EXPECT_TRUE(shownMessages().empty());
    expectUnchanged(own, 1, steps);

    // A missing file: one message naming it.
    EXPECT_EQ(importFileAt(frame, missing.c_str(), 27, 1, 1, 0, 0), 0);
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0].id, ids::graph::fileCannotOpen);
    EXPECT_EQ(shownMessages()[0].args, std::vector<std::string>{missing});
    expectUnchanged(own, 1, steps);
}

TEST_F(GraphicsImportTest, ReaderAnswersBecomeOneMessageAtMost) {
    const std::string path = dir.write("p.bmp", "BM");
    struct Case {
        int16_t answer;
        int16_t outcome;
        std::vector<StringId> messages;
    };
    const Case cases[] = {
        {1, 1, {}},
        {0, 0, {}},
        {-1, 0, {ids::graph::fileDamaged}},
        {-2, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        clearShownMessages();
        standInAnswer = c.answer;
        EXPECT_EQ(importFileWithRoutes(kStandInRoutes, d, path.c_str(), 27, importflag::intoWindow), c.outcome);
        EXPECT_EQ(shownMessageIds(), c.messages);
        if (c.answer == -1) EXPECT_EQ(shownMessages()[0].args, std::vector<std::string>{path});
    }
}

// The answer the Open command and the command line act on: only a file no
// graphics reader takes may go to the tables; one whose reader failed on it
// in any way (damaged, refused, cancelled) is refused.
TEST_F(GraphicsImportTest, AnswersTellRefusedFilesFromFilesNoReaderTakes) {
    const std::string bmp = dir.write("p.bmp", "BM");
    const std::string tif = dir.write("p.tif", "II");
    constexpr GraphImportRoutes kBoth{.bitmap = standInReader, .tiff = standInReader};
    struct Case {
        const std::string* path;
        FileType type;
        int16_t reader;
        int16_t answer;
    };
    using namespace importanswer;
    const Case cases[] = {
        {&bmp, 27, 1, imported}, {&bmp, 27, -1, refused},
        {&bmp, 27, -2, refused}, {&bmp, 27, 0, notTaken}, // the BMP reader's "no bitmap file at all"
        {&tif, 28, 1, imported}, {&tif, 28, 0, refused},
        {&tif, 28, -1, refused}, {&tif, 28, -2, refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.reader));
        standInAnswer = c.reader;
        EXPECT_EQ(answerImportWithRoutes(kBoth, d, c.path->c_str(), c.type, importflag::newDocument), c.answer);
    }
    // No reader for the type; a file that cannot be opened (reported).
    EXPECT_EQ(answerImportWithRoutes(kStandInRoutes, d, tif.c_str(), 28, importflag::newDocument), notTaken);
    clearShownMessages();
    EXPECT_EQ(answerImportWithRoutes(kBoth, d, dir.file("gone.tif").c_str(), 28, importflag::newDocument), refused);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::fileCannotOpen});
    // The program's routes read TIFF files.
    ASSERT_NE(kGraphImportRoutes.tiff, nullptr);
    const std::string tiff =
        (std::filesystem::path(QAVO_FIXTURES) / "io" / "graphics" / "tiff" / "rgb_lzw_be.tif").string();
    const int32_t before = count();
    EXPECT_EQ(answerGraphicsImport(d, tiff.c_str(), 28, importflag::intoWindow), imported);
    EXPECT_EQ(count(), before + 1);
}

TEST_F(GraphicsImportTest, PlacedImportsKeepOrFitTheirSize) {
    refreshViewMapping(d);
    const std::string bmp = fixture("im_rgb24.bmp"); // 13 x 7 pixels at 92 dpi
    const int32_t w = (13 * 25400 + 46) / 92, h = (7 * 25400 + 46) / 92;
    int32_t x = 0, y = 0;
    cmPointToUnits(d->viewVgc, 2, 3, &x, &y);

    ASSERT_EQ(importFileAt(frame, bmp.c_str(), 27, 2, 3, 0, 0), 1);
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(at(1)->type, elementtype::bitmap);
    EXPECT_EQ(at(1)->bounds.x, x);
    EXPECT_EQ(at(1)->bounds.y, y);
    EXPECT_NEAR(at(1)->bounds.w, w, 1);
    EXPECT_NEAR(at(1)->bounds.h, h, 1);
    EXPECT_EQ(countUndoSteps(frame), 1);
    EXPECT_TRUE(shownMessages().empty());

    ASSERT_EQ(importFileAt(frame, bmp.c_str(), 27, 2, 3, 4, 2), 1);
    ASSERT_EQ(count(), 2);
    EXPECT_NEAR(at(2)->bounds.w, cmToUnits(4), 40);
    EXPECT_NEAR(at(2)->bounds.h, cmToUnits(2), 40);
}

// Under every injected allocation failure an import either inserts the
// picture as one undo step and answers 1, or answers 0 with the graph as it
// was: the pipe's import replies -1 only when nothing arrived.
TEST_F(GraphicsImportTest, AllocationFailuresAnswerZeroWithTheGraphAsItWas) {
    const std::string bmp = fixture("im_pal8.bmp");
    // A full element list: the insertion itself must grow it.
    while (d->elements->count < d->elements->capacity) addRect(0, 0, 100, 100);
    for (int32_t n = 1;; ++n) {
        SCOPED_TRACE(n);
        RecordList* own = d->elements;
        const int32_t elements = count(), steps = countUndoSteps(frame);
        failAllocation(n);
        const int16_t result = importFileAt(frame, bmp.c_str(), 27, 1, 1, 0, 0);
        const bool failed = allocationFailed();
        failAllocation(0);
        if (result == 1) {
            EXPECT_EQ(count(), elements + 1);
        } else {
            expectUnchanged(own, elements, steps);
        }
        if (!failed) {
            EXPECT_EQ(result, 1);
            break;
        }
    }
}

TEST_F(GraphicsImportTest, TextFilesBecomeOneSquareTextElement) {
    const std::string text = dir.write("note.txt", "first line\nsecond line\n");
    ASSERT_EQ(importGraphicsIntoDocument(d, text.c_str(), 14, importflag::intoWindow), 1);
    ASSERT_EQ(count(), 1);
    ASSERT_EQ(at(1)->type, elementtype::text);
    const auto* t = reinterpret_cast<const TextElement*>(at(1));
    EXPECT_GT(t->editor.length, 0);
    EXPECT_EQ(at(1)->bounds.w, 64000);
    EXPECT_EQ(at(1)->bounds.h, 64000);

    // A text that cannot be loaded leaves its element empty: -1 from the reader.
    std::filesystem::create_directory(dir.file("folder.txt"));
    StreamFile stream{};
    ASSERT_EQ(openStream(&stream, text.c_str(), 'r'), 1);
    EXPECT_EQ(kGraphImportRoutes.plainText(d, &stream, dir.file("folder.txt").c_str(), 0), -1);
    closeStream(&stream);
    ASSERT_EQ(count(), 2);
    EXPECT_EQ(reinterpret_cast<const TextElement*>(at(2))->editor.length, 0);
}

TEST_F(GraphicsImportTest, DroppedPictureIsCentredOnTheDropPoint) {
    static constexpr GraphFileOps kImport{.importGraphicsFile = importGraphicsIntoDocument};
    setGraphFileOps(&kImport);
    refreshViewMapping(d);
    const Point c = centre();
    const Point device = toDevice(c.x, c.y);
    const int32_t point = (device.x << 16) | (device.y & 0xFFFF);
    ASSERT_EQ(importDroppedFile(v, fixture("im_rgb24.bmp").c_str(), point), 1);
    ASSERT_EQ(count(), 1);
    const Rect& b = at(1)->bounds;
    // The drop point as the view gives it, in device pixels.
    Point dropped{};
    d->viewVgc->fromLogical.point(&d->viewVgc->fromLogical, device.x, device.y, &dropped.x, &dropped.y);
    int32_t sx = dropped.x - b.w / 2, sy = dropped.y - b.h / 2;
    snapToGrid(d, &sx, &sy, 0, 0);
    EXPECT_NEAR(b.x, sx, 1);
    EXPECT_NEAR(b.y, sy, 1);
    EXPECT_EQ(countUndoSteps(frame), 1);
    EXPECT_TRUE(shownMessages().empty());
}

TEST_F(GraphicsImportTest, ChartCodeReachesTheImport) {
    installGraphicsImport();
    const GraphicsImportOps* ops = getGraphicsImportOps();
    ASSERT_NE(ops, nullptr);
    ASSERT_NE(ops->importFileAt, nullptr);
    ASSERT_NE(ops->importFileIntoGraph, nullptr);
    EXPECT_EQ(ops->importFileAt(frame, fixture("im_pal8.bmp").c_str(), 27, 1, 1, 0, 0), 1);
    EXPECT_EQ(count(), 1);
    removeGraphicsImport();
    EXPECT_EQ(getGraphicsImportOps(), nullptr);
}

// Texts inserted beside the last element: below it when the visible page has
// room there, else to its right, else at the point given; or waiting for the
// user's rectangle.
class TextInsertTest : public GraphicsImportTest {
protected:
    TextFormat format() {
        TextFormat f{};
        f.font = d->defaultText.fontId;
        f.size = 12000;
        f.colour = ColourRecord{0, 0, 0, 255};
        f.lineSpacing = 5000;
        return f;
    }
    // Inserts the text at `point` (not picked); its element's bounds.
    Rect insertAt(const Point& point) {
        int32_t w = 0, h = 0;
        EXPECT_EQ(insertTextElement(frame, point.x, point.y, &w, &h, "Mean 4.25", format(), 0), 1);
        EXPECT_GT(w, 0);
        EXPECT_GT(h, 0);
        return count() ? at(count())->bounds : Rect{};
    }
};

TEST_F(TextInsertTest, GoesBelowBesideOrAtThePoint) {
    refreshViewMapping(d);
    // Page units grow upwards: the visible area's top is y + h.
    const Rect visible = visibleDoc();
    const Point corner{visible.x + 5000, visible.y + visible.h - 20000};
    // No element: at the point.
    Rect first = insertAt(corner);
    EXPECT_EQ(first.x, corner.x);
    EXPECT_EQ(first.y, corner.y);
    EXPECT_EQ(countUndoSteps(frame), 1);
    // Room below the last element: directly under its bottom edge.
    Rect second = insertAt(corner);
    EXPECT_EQ(second.x, first.x);
    EXPECT_EQ(second.y + second.h, first.y);
    // The last element at the bottom of the view: to its right.
    addRect(visible.x + 1000, visible.y + 1000, visible.x + 3000, visible.y + 2000);
    const Rect bottom = at(count())->bounds;
    Rect third = insertAt(corner);
    EXPECT_EQ(third.x, bottom.x + bottom.w);
    EXPECT_EQ(third.y, bottom.y);
    // At the bottom right corner: at the point.
    addRect(visible.x + visible.w - 3000, visible.y + 1000, visible.x + visible.w - 1000, visible.y + 2000);
    Rect fourth = insertAt(corner);
    EXPECT_EQ(fourth.x, corner.x);
    EXPECT_EQ(fourth.y, corner.y);
    EXPECT_EQ(countUndoSteps(frame), 4);
}

// The first text of an empty document sets its page afresh from its paper
// format and shows the whole page; a document with elements keeps its page
// and zoom.
TEST_F(TextInsertTest, AnEmptyDocumentGetsItsPageAndTheWholePageZoom) {
    zoomGraph(v, zoomkind::fitPage, 0);
    const double wholePage = d->zoom;
    zoomGraph(v, zoomkind::twice, 0);
    ASSERT_NE(d->zoom, wholePage);
    d->gridStepX = 3.0;
    d->modified = 0;
    refreshViewMapping(d);
    insertAt(Point{visibleDoc().x + 5000, visibleDoc().y + 5000});
    EXPECT_EQ(count(), 1);
    EXPECT_DOUBLE_EQ(d->zoom, wholePage);
    EXPECT_NE(d->gridStepX, 3.0);
    EXPECT_EQ(d->modified, 1);

    zoomGraph(v, zoomkind::twice, 0);
    const double twice = d->zoom;
    d->gridStepX = 3.0;
    refreshViewMapping(d);
    insertAt(Point{visibleDoc().x + 5000, visibleDoc().y + 5000});
    EXPECT_EQ(count(), 2);
    EXPECT_DOUBLE_EQ(d->zoom, twice);
    EXPECT_EQ(d->gridStepX, 3.0);
}

TEST_F(TextInsertTest, PickedTextWaitsForTheBand) {
    installGraphicsImport();
    int32_t w = 0, h = 0;
    EXPECT_EQ(insertTextElement(frame, 0, 0, &w, &h, "Mean 4.25", format(), 1), 1);
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(isImportPending(v), 1);
    EXPECT_EQ(countUndoSteps(frame), 0);
    handleImportPlacement(v, qplmsg::hideQuery, 0, 0);
    EXPECT_EQ(isImportPending(v), 0);
    removeGraphicsImport();
}

std::vector<std::string> listedTexts(QplForm* form, int16_t id) {
    std::vector<std::string> out;
    win::Hwnd h = formItemWindow(form, id);
    const auto n = static_cast<int32_t>(win::sendMessage(h, win::lm::queryItemCount, 0, 0));
    for (int32_t i = 0; i < n; ++i) {
        char text[300];
        win::sendMessage(h, win::lm::queryItemText, win::makeParam(static_cast<int16_t>(i), sizeof text),
                         reinterpret_cast<win::MsgParam>(text));
        out.emplace_back(text);
    }
    return out;
}

bool lists(const std::vector<std::string>& rows, const std::string& name) {
    for (const std::string& row : rows)
        if (row.find(name) != std::string::npos) return true;
    return false;
}

class ImportCommandTest : public GraphicsImportTest {
protected:
    void SetUp() override {
        GraphicsImportTest::SetUp();
        std::filesystem::copy_file(fixture("im_rgb24.bmp"), dir.file("pic.bmp"));
        dir.write("drawing.dxf", "0\nEOF\n");
        dir.write("picture.met", "not a metafile");
        dir.write("notes.txt", "text");
        std::snprintf(directory, sizeof directory, "%s", dir.path.c_str());
    }
    void TearDown() override {
        if (v && isImportPending(v)) handleImportPlacement(v, qplmsg::hideQuery, 0, 0);
        GraphicsImportTest::TearDown();
    }
    // Runs the command with the name typed into its dialog; what it answered.
    int16_t importChosen(const std::string& name) {
        int16_t result = -1;
        const int dialogs = runWithFileDialogs([&] { result = cmdImportGraphics(v, directory); }, {[&](QplForm* f) {
                                                   filters = listedTexts(f, fileitem::filters);
                                                   files = listedTexts(f, fileitem::files);
                                                   typeFileName(name)(f);
                                               }});
        EXPECT_EQ(dialogs, 1);
        return result;
    }
    int32_t sendMouse(int32_t msg, int16_t button, int16_t down, const Point& device) {
        QplMouseEvent ev{button, down, 1, static_cast<int16_t>(device.x), static_cast<int16_t>(device.y), 0};
        return v->overrideHandler(v, msg, reinterpret_cast<intptr_t>(&ev), 0);
    }
    char directory[kMaxPath] = "";
    std::vector<std::string> filters, files;
};

TEST_F(ImportCommandTest, ElementsWaitAndEscLeavesNoTrace) {
    ASSERT_EQ(importChosen("pic.bmp"), 1);
    EXPECT_EQ(filters.size(), 10u);
    EXPECT_TRUE(lists(files, "pic.bmp"));
    EXPECT_TRUE(lists(files, "drawing.dxf")); // DXF under the first filter only
    EXPECT_TRUE(lists(files, "notes.txt"));
    EXPECT_EQ(isImportPending(v), 1);
    EXPECT_EQ(v->overrideHandler, handleImportPlacement);
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(countUndoSteps(frame), 0);

    QplKeyEvent esc{qplkey::esc, qplkey::named, 0, 0};
    EXPECT_EQ(handleImportPlacement(v, qplmsg::key, reinterpret_cast<intptr_t>(&esc), 0), 1);
    EXPECT_EQ(isImportPending(v), 0);
    EXPECT_EQ(v->overrideHandler, nullptr);
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(countUndoSteps(frame), 0);
    EXPECT_TRUE(shownMessages().empty());
}

TEST_F(ImportCommandTest, TheBandSetsTheSizeWithTheAspectKept) {
    ASSERT_EQ(importChosen("pic.bmp"), 1);
    const Point start = toDevice(centre().x - 30000, centre().y - 20000);
    EXPECT_EQ(sendMouse(qplmsg::mouseButton, 1, 1, start), 1);
    EXPECT_EQ(isImportPending(v), 0);
    ASSERT_EQ(isRubberBandActive(), 1);
    const Point end = toDevice(centre().x + 30000, centre().y + 30000);
    sendMouse(qplmsg::mouseMove, 0, 0, end);
    sendMouse(qplmsg::mouseButton, 1, 0, end);
    EXPECT_EQ(isRubberBandActive(), 0);
    ASSERT_EQ(count(), 1);
    const Rect& b = at(1)->bounds;
    EXPECT_GT(b.w, 40000); // the picture alone is 3.6 mm wide
    EXPECT_NEAR(double(b.w) / b.h, 13.0 / 7.0, 0.02);
    EXPECT_EQ(countUndoSteps(frame), 1);
    undoStep(frame);
    EXPECT_EQ(count(), 0);
}

// A click, the pointer moving a pixel or two meanwhile, places the waiting
// elements at their own size with their corner at the click, as a band
// too small for a handle draws nothing the user could see.
TEST_F(ImportCommandTest, AClickPlacesTheElementsAtTheirOwnSize) {
    // The picture's own size, as an import without a size keeps it.
    ASSERT_EQ(importFileAt(frame, dir.file("pic.bmp").c_str(), 27, 1, 1, 0, 0), 1);
    const Rect own = at(1)->bounds;
    removeElement(d, at(1));
    for (int32_t moved : {0, 2, 5}) {
        SCOPED_TRACE(moved);
        ASSERT_EQ(importChosen("pic.bmp"), 1);
        const Point start = toDevice(centre().x, centre().y);
        const Point end{start.x + moved, start.y + moved};
        sendMouse(qplmsg::mouseButton, 1, 1, start);
        if (moved) sendMouse(qplmsg::mouseMove, 0, 0, end);
        sendMouse(qplmsg::mouseButton, 1, 0, end);
        ASSERT_EQ(count(), 1);
        const Rect& b = at(1)->bounds;
        EXPECT_EQ(b.w, own.w);
        EXPECT_EQ(b.h, own.h);
        EXPECT_NEAR(b.x, centre().x, handleSize(d));
        EXPECT_NEAR(b.y, centre().y, handleSize(d));
        removeElement(d, at(1));
    }
}

TEST_F(ImportCommandTest, HidingTheWindowDisposesOfWaitingElements) {
    ASSERT_EQ(importChosen("pic.bmp"), 1);
    handleImportPlacement(v, qplmsg::hideQuery, 0, 0);
    EXPECT_EQ(isImportPending(v), 0);
    EXPECT_EQ(count(), 0);
    // A file that reads nothing leaves nothing waiting.
    ASSERT_EQ(importChosen("picture.met"), 0);
    EXPECT_EQ(isImportPending(v), 0);
    EXPECT_EQ(v->overrideHandler, nullptr);
}

} // namespace graphicsimport_test

// Pasting the system clipboard into a graph window: the best format wins,
// texts from other programs become text elements, the pasted set lands in
// the visible part of the page as one undoable insertion, and a paste that
// cannot be had leaves the document and the temporary directory as they were.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "framework/files/streamfile.h"
#include "framework/windows/clipboard.h"
#include "framework/windows/crossthread.h"
#include "framework/windows/undolist.h"
#include "graph/editor/clipboardpaste.h"
#include "graph/editor/graphclipboard.h"
#include "graph/editor/graphcommandops.h"
#include "graph/editor/internalclipboard.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/elementlist.h"
#include "graph/model/elements/textelement.h"
#include "graph/model/file/graphclipboard.h"
#include "graph/model/file/graphfile.h"
#include "platform/gpi/bitmap.h"
#include "platform/gpi/metafile.h"
#include "resources/stringids.h"
#include "tests/views/dialog_fixture.h"
#include "editing_fixture.h"

namespace fs = std::filesystem;

namespace {

// Clipboard owner procedure that answers 0 to whatever it is asked. emptyClipboard() installs it
// so that the fixture owns the clipboard in place of the graph clipboard.
int32_t keepClipboard(int16_t, void*) { return 0; }

// What the picture import stand-in heard, and what it answers.
struct PictureImport {
    // One entry for each call, so comparing it with a one-element vector also proves that the
    // import ran exactly once.
    std::vector<std::string> formats;
    // Has to be noted during the call: the exchange file is deleted by the time
    // pasteFromClipboard() returns, so the test could not look for it afterwards.
    bool fileThere = false;
    // Positive draws a rectangle, 0 stands for a cancelled import and a negative value for a
    // picture that cannot be read.
    int16_t answer = 1;
};
// Global because the import is a plain function pointer without a context argument. SetUp() resets
// it for each test, and the picture test again for each case.
PictureImport pictures;

// Notes format and file before looking at the answer, so refused and cancelled imports are
// recorded too. An answer of 0 or less is returned unchanged and creates nothing; otherwise one
// rectangle is added to the document.
int16_t importPicture(GraphDocument* d, const char* format, const char* path) {
    pictures.formats.emplace_back(format);
    // The existence test comes first because this form of file_size throws for a missing file.
    pictures.fileThere = fs::exists(path) && fs::file_size(path) > 0;
    if (pictures.answer <= 0) return pictures.answer;
    ElementLineAttr line{};
    ElementFillAttr fill{};
    const RectParams p{0, 0, 30000, 20000, &line, &fill, nullptr};
    return createElement(elementtype::rectangle, d, &p) ? 1 : 0;
}
// Installed by the picture test alone. The other tests run without a picture import, which is what
// their pictureNotPasted cases depend on.
constexpr GraphCommandOps kPictureImport{.importClipboardPicture = importPicture};

// Gives each test its own temporary directory, an emptied clipboard and an empty internal
// clipboard, plus helpers that fill the clipboard the way other programs or a copy would.
class ClipboardPasteTest : public EditingTest {
public:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's
        // directories; otherwise filesInTemp() could count foreign files.
        temp = fs::temp_directory_path() / ("qavo-paste-" + std::to_string(::getpid()));
        // An aborted run with the same process id may have left files here, which would upset the
        // checks for an empty directory.
        fs::remove_all(temp);
        fs::create_directories(temp);
        ::setenv("QAVOTMP", temp.c_str(), 1);
        EditingTest::SetUp();
        ASSERT_EQ(registerClipboardFormats(), 1);
        ASSERT_NE(addClipboardFormat(kGraphClipboardFormat), 0u);
        ASSERT_EQ(initInternalClipboard(), 1);
        emptyClipboard();
        pictures = PictureImport{};
    }
    void TearDown() override {
        // The owner procedure and the import table are process-wide, so both are taken back here;
        // a later test would otherwise inherit them.
        setClipboardOwner(nullptr, 0);
        setGraphCommandOps(nullptr);
        freeInternalClipboard();
        EditingTest::TearDown();
        ::unsetenv("QAVOTMP");
        fs::remove_all(temp);
    }
    // Taking ownership is what empties the clipboard; the case "an empty clipboard" uses nothing
    // else. The ASSERT needs a void function and leaves only this helper, not the calling test.
    static void emptyClipboard() { ASSERT_EQ(setClipboardOwner(keepClipboard, 0), 1); }
    // The size is passed explicitly, so zero bytes inside the data are kept. Callers whose data
    // contains zeros on purpose pass flags 0 instead of the default.
    static void putText(const char* name, const std::string& bytes, int16_t flags = kClipText0) {
        ASSERT_EQ(putClipboardData(name, flags, bytes.data(), static_cast<int32_t>(bytes.size())), 1) << name;
    }
    // The rectangles as a graph stream on the clipboard, written through the
    // internal clipboard as a copy does.
    void putGraphStream(const std::vector<Rect>& rects) {
        for (const Rect& r : rects) {
            ElementLineAttr line{};
            ElementFillAttr fill{};
            // RectParams wants two corners, not a size: {30000, 5000, 10000, 10000} becomes 30000,
            // 5000, 40000, 15000.
            const RectParams p{r.x, r.y, r.x + r.w, r.y + r.h, &line, &fill, nullptr};
            // createElement() adds to the list the document points at, so the internal clipboard's
            // list is swapped in for the call. The document's own list must be back before
            // anything else uses d.
            RecordList* own = d->elements;
            d->elements = clipboardElements;
            createElement(elementtype::rectangle, d, &p);
            d->elements = own;
        }
        StreamFile stream{};
        char path[kMaxPath];
        ASSERT_EQ(createClipboardFile(&stream, path), 1);
        ASSERT_EQ(writeGraphStream(&stream, path), 1);
        // Closed before the path is handed over, so that the file is complete when the clipboard
        // takes it.
        ASSERT_EQ(closeStream(&stream), 1);
        // With kClipFile the data argument is a path and not the bytes themselves, hence the
        // length 0.
        ASSERT_EQ(putClipboardData(kGraphClipboardFormat, kClipLengthPrefix | kClipFile, path, 0), 1);
        // Without this the rectangles would also remain in the internal clipboard, and the test
        // could not tell whether the paste had read the stream.
        emptyInternalClipboard();
    }
    // A small bitmap or an empty metafile on the clipboard.
    static void putPicture(const char* format) {
        // The clipboard is opened here, so the put calls below carry kClipIsOpen. The picture goes
        // over as a handle and is not freed by this helper.
        ASSERT_EQ(openClipboard(), 1);
        if (std::string(format) == kClipBitmap) {
            auto* bitmap = new gpi::Bitmap(gpi::makeBitmap(4, 4, 24));
            ASSERT_EQ(putClipboardData(kClipBitmap, kClipHandle | kClipIsOpen, bitmap, 0), 1);
        } else {
            gpi::Metafile* m = gpi::createMetafile(100, 100);
            ASSERT_NE(m, nullptr);
            ASSERT_EQ(putClipboardData(kClipMetafile, kClipHandle | kClipIsOpen, m, 0), 1);
        }
        closeClipboard();
    }
    // The caller must pass a text element, as the cast is unchecked. The length comes from the
    // editor and not from a terminating zero.
    static std::string textOf(const GraphElement* e) {
        const auto* t = reinterpret_cast<const TextElement*>(e);
        return std::string(t->editor.text ? t->editor.text : "", static_cast<size_t>(t->editor.length));
    }
    // Returns the character size in thousandths of a point: 24 pt reads as 24000.
    int32_t sizeAt(const GraphElement* e, int32_t offset) {
        TextFormat f{};
        getFormatAt(&reinterpret_cast<const TextElement*>(e)->editor, offset, &f);
        return f.size;
    }
    // Counts the entries directly inside the directory, without descending into subdirectories.
    size_t filesInTemp() { return static_cast<size_t>(std::distance(fs::directory_iterator(temp), {})); }
    fs::path temp;
};

} // namespace

// Each case puts weaker formats beside the expected one, apart from the first, which has plain
// text alone. A paste of the wrong format then shows in the element types or the text.
TEST_F(ClipboardPasteTest, TheBestFormatOnTheClipboardIsPasted) {
    struct Case {
        const char* what;
        // Takes the fixture because putGraphStream() needs its document; the static helpers do
        // without it.
        std::function<void(ClipboardPasteTest*)> fill;
        std::vector<uint8_t> types; // of the pasted elements, in order
        int32_t topLevel;           // how many of them are not inside a group
        std::string text;           // of the first, for a text
        // The default -1 skips the size checks.
        int32_t bigAt = -1;         // an offset whose characters are 24 pt
    } cases[] = {
        {"plain text in code page 850",
         [](ClipboardPasteTest*) {
             // The literals are split because a hex escape swallows every hex digit that follows:
             // "\xE1e" would be read as one escape. The CR LF pair is expected back as a single
             // LF.
             putText(kClipText, "Gr\x94\xE1"
                                "e \xF1"
                                "5 \xE6m\r\nzwei");
         },
         {elementtype::text},
         1,
         "Gr\x94\xE1"
         "e \xF1"
         "5 \xE6m\nzwei"},
        {"rich text before plain text, read up to its terminating zero",
         [](ClipboardPasteTest*) {
             putText(kClipText, "plain");
             // \fs counts half points, so \fs48 makes the B 24 pt while the A keeps the default
             // size. The zero is added as a character, since a literal holding it would be cut
             // there on conversion to std::string.
             putText(kClipRtf, std::string("{\\rtf1\\ansi A{\\fs48 B}}") + '\0' + "junk", 0);
         },
         {elementtype::text},
         1,
         "AB",
         1},
        {"the graph format before rich and plain text, gathered into a group",
         [](ClipboardPasteTest* t) {
             putText(kClipText, "plain");
             putText(kClipRtf, "{\\rtf1 rich}");
             // Two rectangles arrive as three elements, the new group last. Only the group is top
             // level, so the selection count is 1.
             t->putGraphStream({{0, 0, 20000, 10000}, {30000, 5000, 10000, 10000}});
         },
         {elementtype::rectangle, elementtype::rectangle, elementtype::group},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t before = count();
        // Starting from an empty undo list lets the end of the loop prove that the paste added
        // exactly one step: after one undo nothing is left to undo.
        clearUndoList(frame);
        d->modified = 0;
        emptyClipboard();
        c.fill(this);
        ASSERT_EQ(pasteFromClipboard(d), 1);
        ASSERT_EQ(count(), before + static_cast<int32_t>(c.types.size()));
        for (size_t i = 0; i < c.types.size(); ++i) {
            // Positions start at 1 and new elements are appended, so with 3 elements before, the
            // first pasted one is at 4.
            GraphElement* e = at(before + 1 + static_cast<int32_t>(i));
            EXPECT_EQ(e->type, c.types[i]);
            EXPECT_TRUE(e->flags & (elementflag::selected | elementflag::memberSelected))
                << "pasted elements are the selection";
        }
        EXPECT_EQ(d->selectedCount, c.topLevel);
        if (!c.text.empty()) {
            EXPECT_EQ(textOf(at(before + 1)), c.text);
        }
        if (c.bigAt >= 0) {
            EXPECT_EQ(sizeAt(at(before + 1), c.bigAt), 24000) << "the rich text keeps its formats";
            EXPECT_EQ(sizeAt(at(before + 1), 0), graphPreferences().textSize) << "over the default format";
        }
        EXPECT_EQ(d->modified, 1);
        EXPECT_EQ(filesInTemp(), 0u) << "the exchange files are gone";
        // One step takes the whole paste back.
        ASSERT_TRUE(canUndoRedo(frame, 1));
        ASSERT_EQ(sendWindowMessage(frame, qplmsg::command, 51, 0), 1);
        EXPECT_EQ(count(), before);
        EXPECT_FALSE(canUndoRedo(frame, 1));
    }
}

// Lengths are in units of 10000 to the centimetre, so the 6.4 cm box is 64000 wide. In a view
// 100000 wide starting at 0 it would begin at (100000 - 64000) / 2 = 18000.
TEST_F(ClipboardPasteTest, PastedSetsAreCentredInTheViewOrOneCentimetreInWhenLarger) {
    // Pasted texts are boxes of 6.4 cm; the second time the view shows 4 cm.
    for (bool small : {false, true}) {
        SCOPED_TRACE(small ? "view smaller than the text" : "view larger than the text");
        if (small) setZoom(v, 6, Rect{-20000, -20000, 40000, 40000}, 1);
        emptyClipboard();
        putText(kClipText, "centred");
        const Rect visible = visibleDoc();
        // Makes sure the zoom really produced the situation the case is named after; otherwise the
        // wrong placement rule would be checked below.
        ASSERT_EQ(visible.w < 64000, small);
        ASSERT_EQ(pasteFromClipboard(d), 1);
        // The first pass leaves its text in the document, so the newest element is looked up by
        // the current count.
        const auto* t = reinterpret_cast<const TextElement*>(at(count()));
        EXPECT_EQ(t->box.w, 64000);
        EXPECT_EQ(t->box.h, 64000);
        if (small) {
            EXPECT_NEAR(t->box.x, visible.x + 10000, 2);
            EXPECT_NEAR(t->box.y, visible.y + 10000, 2);
        } else {
            EXPECT_NEAR(t->box.x + t->box.w / 2, visible.x + visible.w / 2, 2);
            EXPECT_NEAR(t->box.y + t->box.h / 2, visible.y + visible.h / 2, 2);
        }
    }
}

TEST_F(ClipboardPasteTest, APasteThatCannotBeHadChangesNothing) {
    struct Case {
        const char* what;
        std::function<void(ClipboardPasteTest*)> fill;
        std::vector<StringId> messages;
    } cases[] = {
        {"an empty clipboard", [](ClipboardPasteTest*) {}, {}},
        {"a format the graph does not paste", [](ClipboardPasteTest*) { putText(kClipMarkup, "x", 1); }, {}},
        {"an empty plain text", [](ClipboardPasteTest*) { putText(kClipText, ""); }, {}},
        {"a rich text without characters", [](ClipboardPasteTest*) { putText(kClipRtf, "{\\rtf1\\ansi }"); }, {}},
        {"a damaged graph stream",
         [](ClipboardPasteTest*) {
             // The four bytes in front are the length, low byte first: 0x1E is 30, the number of
             // characters in junk. The prefix is therefore right and the refusal comes from the
             // content.
             const std::string junk = "this is no graph stream at all";
             putText(kGraphClipboardFormat, std::string("\x1E\0\0\0", 4) + junk, 0);
         },
         {ids::grapheditor::notGraphFile}},
        {"a bitmap without picture import",
         [](ClipboardPasteTest*) { putPicture(kClipBitmap); },
         {ids::grapheditor::pictureNotPasted}},
    };
    // This rectangle is the document's whole content, so a count of 1 after each case means
    // nothing was added or lost.
    RectElement* r = addRect(0, 0, 10000, 10000);
    select(&r->header);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearUndoList(frame);
        clearShownMessages();
        d->modified = 0;
        emptyClipboard();
        c.fill(this);
        EXPECT_EQ(pasteFromClipboard(d), 0);
        EXPECT_EQ(count(), 1);
        EXPECT_FALSE(canUndoRedo(frame, 1));
        EXPECT_EQ(d->modified, 0);
        EXPECT_EQ(shownMessageIds(), c.messages);
        EXPECT_EQ(filesInTemp(), 0u) << "no exchange file is left behind";
    }
}

TEST_F(ClipboardPasteTest, PicturesGoThroughThePictureImport) {
    setGraphCommandOps(&kPictureImport);
    struct Case {
        const char* what;
        const char* format;
        int16_t answer;
        int32_t pasted;
        std::vector<StringId> messages;
    } cases[] = {
        {"a bitmap read", kClipBitmap, 1, 1, {}},
        {"a metafile the import cannot read", kClipMetafile, -1, 0, {ids::graph::fileDamaged}},
        {"a cancelled import", kClipBitmap, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t before = count();
        clearShownMessages();
        emptyClipboard();
        // Clears the previous case's record; a leftover fileThere would let the next check pass
        // even if the import were not called.
        pictures = PictureImport{};
        pictures.answer = c.answer;
        putPicture(c.format);
        // A cancelled and an unreadable picture both make the paste return 0; they differ in the
        // message, which only the unreadable one shows.
        EXPECT_EQ(pasteFromClipboard(d), c.pasted);
        EXPECT_EQ(pictures.formats, std::vector<std::string>{c.format});
        EXPECT_TRUE(pictures.fileThere) << "the import reads the exchange file";
        EXPECT_EQ(count(), before + c.pasted);
        EXPECT_EQ(shownMessageIds(), c.messages);
        EXPECT_EQ(filesInTemp(), 0u);
    }
}

// Paste special lists the formats on the clipboard in its own order under
// their shown names; the chosen one is pasted, a cancel pastes nothing.
TEST_F(ClipboardPasteTest, PasteSpecialListsTheFiveFormatsAndPastesTheChosenOne) {
    // The formats are put in a different order from the one the dialog is expected to list, so the
    // list cannot simply be following the clipboard. Refilled for each case.
    const auto fillAll = [this] {
        emptyClipboard();
        putGraphStream({{0, 0, 20000, 10000}});
        putPicture(kClipMetafile);
        putPicture(kClipBitmap);
        putText(kClipText, "Gr\x94\xE1"
                           "e");
        putText(kClipRtf, "{\\rtf1\\ansi {\\fs48 rich}}");
    };
    std::vector<std::string> listed;
    // Builds the step that runScripted() runs on the open dialog: read all rows into listed,
    // select one, click a button. Row and button are captured by value because choose() has
    // returned by then; listed outlives the call and is captured by reference.
    const auto choose = [&listed](int16_t row, int16_t button) -> std::function<void(QplForm*)> {
        return [&listed, row, button](QplForm* form) {
            const win::Hwnd list = formItemWindow(form, 1);
            listed.clear();
            const auto n = static_cast<int32_t>(win::sendMessage(list, win::lm::queryItemCount, 0, 0));
            for (int32_t i = 0; i < n; ++i) {
                char name[100];
                // The first parameter packs the row index with the buffer size, which limits what
                // is copied into name.
                win::sendMessage(list, win::lm::queryItemText, win::makeParam(static_cast<int16_t>(i), sizeof name),
                                 reinterpret_cast<win::MsgParam>(name));
                listed.emplace_back(name);
            }
            win::sendMessage(list, win::lm::selectItem, row, 1);
            win::sendMessage(formItemWindow(form, button), win::bm::click, 0, 0);
        };
    };
    constexpr int16_t kOk = 3, kCancel = 4;
    struct Case {
        const char* what;
        // The row counts from 0 in the dialog's order: 0 is the metafile, 2 the plain text, 4 the
        // graph format.
        int16_t row, button;
        std::vector<uint8_t> pasted;
        std::string text; // of a pasted text
        std::vector<StringId> messages;
    } cases[] = {
        {"plain text, though rich text is there",
         2,
         kOk,
         {elementtype::text},
         "Gr\x94\xE1"
         "e",
         {}},
        {"rich text", 3, kOk, {elementtype::text}, "rich", {}},
        {"the graph format", 4, kOk, {elementtype::rectangle, elementtype::group}, "", {}},
        {"a bitmap, which the graph cannot take", 1, kOk, {}, "", {ids::grapheditor::pictureNotPasted}},
        {"a metafile, likewise", 0, kOk, {}, "", {ids::grapheditor::pictureNotPasted}},
        {"cancelled", 2, kCancel, {}, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fillAll();
        // Comes after fillAll(), so any step found at the end of the case stems from the dialog's
        // paste and not from the preparation.
        clearUndoList(frame);
        clearShownMessages();
        const int32_t before = count();
        EXPECT_EQ(
            runScripted({choose(c.row, c.button)}, [&] { return sendWindowMessage(frame, qplmsg::command, 57, 0); }),
            1);
        win::test::processPending();
        EXPECT_EQ(listed, (std::vector<std::string>{"OS/2 Metafile", "BITMAP", "Text", "Rich Text Format",
                                                    kGraphClipboardFormat}));
        ASSERT_EQ(count(), before + static_cast<int32_t>(c.pasted.size()));
        for (size_t i = 0; i < c.pasted.size(); ++i) EXPECT_EQ(at(before + 1 + int32_t(i))->type, c.pasted[i]);
        if (!c.text.empty()) {
            EXPECT_EQ(textOf(at(before + 1)), c.text);
        }
        EXPECT_EQ(canUndoRedo(frame, 1), !c.pasted.empty()) << "a paste is one step, nothing else is one";
        EXPECT_EQ(shownMessageIds(), c.messages);
        EXPECT_EQ(filesInTemp(), 0u);
    }
}

// Ctrl+Insert copies, Shift+Delete cuts and Shift+Insert pastes, as the menu
// commands do; without a selection or anything to paste the keys do nothing.
TEST_F(ClipboardPasteTest, TheClipboardKeysRunCutCopyAndPaste) {
    // Looks into the internal clipboard itself, whereas count() tells about the document.
    const auto graphClipboardCount = [] { return countRecords(clipboardElements, 1); };
    // Handles the pending messages before returning, so the command behind the key has run when
    // the checks follow.
    const auto press = [](uint16_t key, uint16_t shift) {
        win::test::pressKey(key, shift);
        win::test::processPending();
    };
    // Nothing selected, nothing to paste: nothing happens.
    RectElement* a = addRect(0, 0, 10000, 10000);
    deselectAll(d);
    press(win::vk::insert, win::kc::ctrl);
    press(win::vk::del, win::kc::shift);
    press(win::vk::insert, win::kc::shift);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(graphClipboardCount(), 0);
    EXPECT_EQ(d->modified, 0);

    select(&a->header);
    press(win::vk::insert, win::kc::ctrl);
    EXPECT_EQ(graphClipboardCount(), 1) << "Ctrl+Insert copies";
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(d->modified, 1);
    press(win::vk::insert, win::kc::shift);
    ASSERT_EQ(count(), 2) << "Shift+Insert pastes the graph clipboard's elements";
    EXPECT_EQ(at(2)->type, elementtype::rectangle);
    // The paste moves the selection from the original to the new rectangle, so the Shift+Delete
    // below removes the pasted one. Unlike a paste from the stream, no group is put around it.
    EXPECT_EQ(d->selectedCount, 1);
    EXPECT_TRUE(at(2)->flags & elementflag::selected);
    press(win::vk::del, win::kc::shift);
    EXPECT_EQ(count(), 1) << "Shift+Delete cuts the selection";
    // The cut replaces what the earlier copy had stored; if it added to it, there would be 2.
    EXPECT_EQ(graphClipboardCount(), 1);
    // Text of another program once the graph clipboard is given up.
    emptyClipboard();
    // Losing ownership empties the graph clipboard. Its element would otherwise still be there to
    // paste, and the text below might not be reached.
    EXPECT_EQ(graphClipboardCount(), 0);
    putText(kClipText, "typed elsewhere");
    press(win::vk::insert, win::kc::shift);
    ASSERT_EQ(count(), 2);
    EXPECT_EQ(textOf(at(2)), "typed elsewhere");
}

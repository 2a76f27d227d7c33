// The editor commands with the program's clipboard: copy and paste between
// two texts in each format, the order of preference when pasting, line ends,
// copies of an empty selection, cuts, the format commands on a word, text
// files, and one labelled undo step per command.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "framework/base/alert.h"
#include "framework/windows/clipboard.h"
#include "framework/windows/window.h"
#include "platform/win/clipboard.h"
#include "resources/stringids.h"
#include "tests/support/messagebox_double.h"
#include "tests/text/text_fixture.h"
#include "text/editorcommands.h"
#include "text/editormarkup.h"

namespace fs = std::filesystem;

namespace {

int32_t mainHandler(QplWindow*, int32_t, intptr_t, intptr_t) { return 1; }

// "Größe ±5 µm" in code page 850.
const std::string kGroesse = "Gr\x94\xe1"
                             "e \xf1"
                             "5 \xe6m";

// Fixture that adds the window library, a main window and a private temporary directory to the
// text fixture, so that the commands run against the program's real clipboard calls.
class EditorCommandsTest : public TextEditorTest {
protected:
    // The order matters: the directory and its variable exist before the library starts, and the
    // clipboard formats are registered once the library and window are there. If an assertion here
    // fails, the test body is skipped but TearDown still runs.
    void SetUp() override {
        TextEditorTest::SetUp();
        ::unsetenv("DISPLAY");
        // The process id keeps test programs that run side by side out of each other's files. A
        // directory left behind by an earlier process with the same id is removed first, because
        // some tests expect it to be empty.
        dir = fs::temp_directory_path() / ("qavo-edcmd-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        ::setenv("QAVOTMP", dir.c_str(), 1);
        ASSERT_EQ(initWindowLibrary("qavo-test"), 1);
        installMessageRecorder();
        clearShownMessages();
        ASSERT_NE(createWindow(nullptr, 0, qpltype::main, 0, "main", mainHandler, nullptr, 1), nullptr);
        registerClipboardFormats();
    }
    // Takes things down in reverse: the library ends first, while its temporary directory is still
    // there, and the base fixture goes last.
    void TearDown() override {
        termWindowLibrary();
        installMessageRecorder();
        ::unsetenv("QAVOTMP");
        fs::remove_all(dir);
        TextEditorTest::TearDown();
    }
    static void selectAll(TextEditor* e) {
        const TextPos a{0, 0}, c{e->length, 0};
        setEditorSelection(e, &a, &c, 0, 0);
    }
    // An empty selection is one whose anchor and cursor are the same position, so the one point is
    // passed for both.
    static void caretAt(TextEditor* e, int32_t offset) {
        const TextPos p{offset, 0};
        setEditorSelection(e, &p, &p, 0, 0);
    }
    // Returns the raw bytes of one clipboard format, terminating zeros included. An absent format
    // gives an empty string, and a clipboard that cannot be opened gives "<busy>", so the two
    // failures look different in a message. The bytes are copied before the clipboard is closed.
    static std::string block(const char* name) {
        std::string out;
        if (!openClipboard()) return "<busy>";
        ClipboardBlock b{};
        if (getClipboardData(&b, name, 0)) out.assign(reinterpret_cast<const char*>(b.data), b.size);
        closeClipboard();
        return out;
    }
    std::string writeFile(const std::string& name, const std::string& bytes) {
        std::string path = (dir / name).string();
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a caller opens the path. Binary mode keeps CR LF pairs as given.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::vector<StringId> labels() const {
        std::vector<StringId> out;
        for (const HostUndoEntry& u : host.undo) out.push_back(u.label);
        return out;
    }
    fs::path dir;
};

// A file that cannot be opened reads as an empty string, so a test that cares about a missing file
// has to ask fs::exists.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST_F(EditorCommandsTest, CopyAndPasteBetweenTwoTextsInEachFormat) {
    // A clipboard format to copy and paste with, and whether the size of the source text should
    // survive the trip.
    struct Case {
        int32_t formats;
        bool keepsFormats;
    };
    for (const Case c : {Case{kCopyPlainText, false}, Case{kCopyMarkup, true}, Case{kCopyRtf, true}}) {
        TextEditor* a = makeEditor(kSans, 12000);
        // The bytes above 0x7F check that characters outside ASCII survive in each of the three
        // formats, and the newline checks the conversion of line ends.
        append(a, kGroesse + "\n");
        const TextFormat big = format(kSans, 20000);
        append(a, "second", &big);
        selectAll(a);
        ASSERT_EQ(copyEditorToClipboard(a, c.formats), 1) << c.formats;
        TextEditor* b = makeEditor(kSans, 12000);
        append(b, "[]");
        caretAt(b, 1);
        host.clearUndo();
        ASSERT_EQ(pasteIntoEditor(b, c.formats), 1) << c.formats;
        EXPECT_EQ(textOf(b), "[" + kGroesse + "\nsecond]") << c.formats;
        TextFormat pasted;
        // kGroesse has 11 bytes, so the offset is 1 + 11 + 2 = 14: past the bracket, the line and
        // its newline, on the "e" of "second". That character was 20000 at the source, while plain
        // text takes the 12000 of its new surroundings.
        getFormatAt(b, 1 + static_cast<int32_t>(kGroesse.size()) + 2, &pasted);
        EXPECT_EQ(pasted.size, c.keepsFormats ? 20000 : 12000) << c.formats;
        EXPECT_EQ(labels(), std::vector<StringId>{ids::framework::inserting}) << c.formats;
        // Nothing was left in the temporary directory.
        EXPECT_TRUE(fs::is_empty(dir)) << c.formats;
    }
}

TEST_F(EditorCommandsTest, PastePrefersRtfOverMarkupOverPlainText) {
    ASSERT_EQ(setClipboardOwner([](int16_t, void*) -> int32_t { return 0; }, 0), 1);
    const char rtf[] = "{\\rtf1\\ansi from rtf}";
    const char markup[] = "from markup";
    const char plain[] = "from plain";
    // The three blocks hold different words, so the pasted text tells which format was read.
    // sizeof - 1 leaves out the zero that ends the literal.
    ASSERT_EQ(putClipboardData(kClipRtf, kClipText0, rtf, sizeof rtf - 1), 1);
    ASSERT_EQ(putClipboardData(kClipMarkup, kClipLengthPrefix, markup, sizeof markup - 1), 1);
    ASSERT_EQ(putClipboardData(kClipText, kClipText0, plain, sizeof plain - 1), 1);
    struct Case {
        int32_t formats;
        const char* text;
    };
    // With RTF on the clipboard throughout, the second and third rows show that a format not asked
    // for is passed over, even if it is preferred. The last row skips markup and still takes RTF
    // before plain text.
    const Case cases[] = {{kCopyAll, "from rtf"},
                          {kCopyMarkup | kCopyPlainText, "from markup"},
                          {kCopyPlainText, "from plain"},
                          {kCopyRtf | kCopyPlainText, "from rtf"}};
    for (const Case& c : cases) {
        TextEditor* e = makeEditor();
        ASSERT_EQ(pasteIntoEditor(e, c.formats), 1) << c.formats;
        EXPECT_EQ(textOf(e), c.text) << c.formats;
    }
    // A markup block whose count runs past its end is not pasted.
    ASSERT_EQ(openClipboard(), 1);
    // The first four bytes are the count, lowest byte first: 255, with three bytes behind it. The
    // length 7 is given because the string would otherwise end at the first zero. It is stored
    // with setClipboardBytes so that no correct prefix is added.
    const std::string bad("\xff\0\0\0abc", 7);
    ASSERT_TRUE(win::setClipboardBytes(getClipboardFormat(kClipMarkup), {bad.begin(), bad.end()}));
    closeClipboard();
    TextEditor* e = makeEditor();
    EXPECT_EQ(pasteIntoEditor(e, kCopyMarkup), 0);
    EXPECT_EQ(textOf(e), "");
}

TEST_F(EditorCommandsTest, CarriageReturnAndLineFeedPairsBecomeOneNewline) {
    ASSERT_EQ(setClipboardOwner([](int16_t, void*) -> int32_t { return 0; }, 0), 1);
    const char plain[] = "a\r\nb\r\n\r\nc\r\n";
    ASSERT_EQ(putClipboardData(kClipText, kClipText0, plain, sizeof plain - 1), 1);
    TextEditor* e = makeEditor();
    ASSERT_EQ(pasteIntoEditor(e, kCopyAll), 1);
    EXPECT_EQ(textOf(e), "a\nb\n\nc\n");
    // And back: each paragraph ends with CR LF, the last line without.
    selectAll(e);
    ASSERT_EQ(copyEditorToClipboard(e, kCopyPlainText), 1);
    // Eleven bytes of text and line ends and two zeros make 13. The length has to be spelled out,
    // or the expected string would lose the zeros.
    EXPECT_EQ(block(kClipText), std::string("a\r\nb\r\n\r\nc\r\n\0\0", 13));
}

TEST_F(EditorCommandsTest, ACopyOfAnEmptySelectionPutsTheWholePlainTextNoMarkupAndAnEmptyRtf) {
    TextEditor* e = makeEditor();
    append(e, "whole text");
    caretAt(e, 3);
    ASSERT_EQ(copyEditorToClipboard(e, kCopyAll), 1);
    // Ten characters and the two closing zeros. The caret at 3 has no influence on how much plain
    // text is copied.
    EXPECT_EQ(block(kClipText), std::string("whole text\0\0", 12));
    EXPECT_EQ(isClipboardFormatAvailable(kClipMarkup), 0);
    ASSERT_EQ(isClipboardFormatAvailable(kClipRtf), 1);
    std::string rtf = block(kClipRtf);
    // rfind with position 0 looks at the start of the string alone, so this checks a prefix. The
    // header and font table are there, but no text of the editor.
    EXPECT_EQ(rtf.rfind("{\\rtf", 0), 0u) << rtf;
    EXPECT_NE(rtf.find("\\fonttbl"), std::string::npos) << rtf;
    EXPECT_EQ(rtf.find("whole"), std::string::npos) << rtf;
}

TEST_F(EditorCommandsTest, ACutWhoseCopyFailsDeletesNothing) {
    TextEditor* e = makeEditor();
    append(e, "keep this");
    host.clearUndo();
    const TextPos a{0, 0}, c{4, 0};
    setEditorSelection(e, &a, &c, 0, 0);
    // Another user holds the clipboard open: the copy cannot take it.
    ASSERT_EQ(openClipboard(), 1);
    // The test itself holds the clipboard open, so the copy fails and the cut must stop before it
    // deletes. Closing it below is what lets the second cut succeed.
    EXPECT_EQ(cutEditorSelection(e, kCopyAll), 0);
    closeClipboard();
    EXPECT_EQ(textOf(e), "keep this");
    EXPECT_TRUE(host.undo.empty());
    EXPECT_TRUE(fs::is_empty(dir));
    // A cut that copies deletes, as one step labelled as a cut.
    EXPECT_EQ(cutEditorSelection(e, kCopyAll), 1);
    EXPECT_EQ(textOf(e), " this");
    EXPECT_EQ(labels(), std::vector<StringId>{ids::framework::cutting});
    EXPECT_EQ(block(kClipText), std::string("keep\0\0", 6));
    // What is left, " this", is deleted without a copy. It gets an entry of its own, labelled as a
    // deletion, after the one for the cut.
    selectAll(e);
    EXPECT_EQ(deleteSelectionAsChange(e), 1);
    EXPECT_EQ(labels(), (std::vector<StringId>{ids::framework::cutting, ids::framework::deleting}));
}

TEST_F(EditorCommandsTest, AScriptCommandOnAnEmptySelectionInsideAWordChangesThatWord) {
    TextEditor* e = makeEditor();
    append(e, "alpha beta gamma");
    host.clearUndo();
    // Offset 8 is between "be" and "ta". The word covers offsets 6 to 9, and the spaces at 5 and
    // 10 must stay unchanged.
    caretAt(e, 8);
    ASSERT_EQ(setSelectionScript(e, kScriptSuperscript), 1);
    for (int32_t i = 0; i < e->length; ++i) {
        TextFormat f;
        getFormatAt(e, i, &f);
        const bool inWord = i >= 6 && i < 10;
        EXPECT_EQ((f.charFlags & kCharSuperscript) != 0, inWord) << i;
        EXPECT_EQ(f.charFlags & kCharSubscript, 0) << i;
    }
    EXPECT_EQ(labels(), std::vector<StringId>{ids::framework::formatting});
    int32_t start = 0, length = 0;
    getCommandRange(e, &start, &length, 0);
    EXPECT_EQ(start, 6);
    EXPECT_EQ(length, 4);
    // Subscript clears superscript; at a word's edge nothing is extended.
    ASSERT_EQ(setSelectionScript(e, kScriptSubscript), 1);
    TextFormat f;
    getFormatAt(e, 7, &f);
    // Both bits are masked and compared with one, so the check fails if superscript stays set
    // beside subscript.
    EXPECT_EQ(f.charFlags & (kCharSuperscript | kCharSubscript), kCharSubscript);
    caretAt(e, 5);
    getCommandRange(e, &start, &length, 1);
    EXPECT_EQ(length, 0);
}

TEST_F(EditorCommandsTest, TextFilesGoInAndOut) {
    TextEditor* e = makeEditor();
    append(e, "one\ntwo");
    host.clearUndo();
    caretAt(e, 3);
    // The file holds a byte above 0x7F and a CR LF pair, which has to become a single newline in
    // the text.
    std::string in = writeFile("in.txt", "\xe1\r\nx");
    ASSERT_EQ(insertTextFile(e, in.c_str()), 1);
    EXPECT_EQ(textOf(e), "one\xe1\nx\ntwo");
    EXPECT_EQ(labels(), std::vector<StringId>{ids::framework::inserting});

    clearShownMessages();
    std::string empty = writeFile("empty.txt", "");
    EXPECT_EQ(insertTextFile(e, empty.c_str()), 0);
    EXPECT_EQ(insertTextFile(e, (dir / "missing.txt").c_str()), 0);
    // An empty file is reported just like a missing one, and neither changes the text.
    EXPECT_EQ(shownMessageIds(), (std::vector<StringId>{ids::framework::fileNotOpened, ids::framework::fileNotOpened}));

    const fs::path out = dir / "out.txt";
    ASSERT_EQ(writeEditorTextFile(e, out.c_str(), 0), 1);
    EXPECT_EQ(readFile(out), "one\xe1\r\nx\r\ntwo");
    const TextPos a{0, 0}, c{3, 0};
    setEditorSelection(e, &a, &c, 0, 0);
    // The last argument 1 writes the selection instead of the whole text. The file already exists
    // with longer contents, so reading back "one" also shows that the old contents were replaced.
    ASSERT_EQ(writeEditorTextFile(e, out.c_str(), 1), 1);
    EXPECT_EQ(readFile(out), "one");
    TextEditor* blank = makeEditor();
    const fs::path none = dir / "none.txt";
    ASSERT_EQ(writeEditorTextFile(blank, none.c_str(), 0), 1);
    // Writing an empty text reports success but creates no file, so a caller must not take the
    // result 1 as proof that the file exists.
    EXPECT_FALSE(fs::exists(none));
}

// The started program's clipboard under a virtual X server, with xclip as
// the other program: a text control's copy read as UTF-8, another
// program's text pasted into a text control in code page 850, and bitmaps
// both ways through the clipboard layer's bitmap files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "framework/files/files.h"
#include "framework/windows/clipboard.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "framework/windows/window.h"
#include "platform/gpi/bitmap.h"
#include "shell/startup.h"
#include "text/editorcommands.h"
#include "text/textcontrol.h"
#include "text/textedit.h"
#include "text/textformatdialog.h"

// Last: Xlib defines macros that clash with names above.
#include "tests/support/x11_pump.h"

namespace fs = std::filesystem;

namespace {

using x11test::runPumping;

// These tests put the started program and xclip on opposite ends of the X clipboard. The fixture
// starts the program, opens a form and keeps its sample text control. Each test then has one side
// copy and the other read, and compares bytes or picture data. An X selection's owner has to
// answer each request itself, so the shell commands go through runPumping, which keeps the
// program's events moving while a command waits. The renderer, a plain function, reports through
// the static list in reasons().
class ProgramClipboardX11 : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        ASSERT_TRUE(display && *display) << "run under a virtual X server (tests/support/own_xvfb.sh)";
        ASSERT_EQ(std::system("command -v xclip >/dev/null"), 0) << "xclip is missing (./setup installs it)";
        dir = fs::temp_directory_path() / ("qavo-x11prog-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        ::setenv("QAVOTMP", dir.c_str(), 1);
        // QAVOTMP is set before the start and removed only after endProgram, so the program has
        // the same folder throughout its run.
        ASSERT_EQ(startProgram(), 1);
        ASSERT_EQ(openForm(&form, "RSCTEXT", 0, nullptr, 5), 1);
        ASSERT_EQ(showForm(&form), 1);
        control = textControlOf(windowFromHwnd(formItemWindow(&form, textitem::sample)));
        ASSERT_NE(control, nullptr);
    }
    void TearDown() override {
        // TearDown also runs after a failed assertion in SetUp, when the form may not have been
        // opened.
        if (form.open) {
            hideForm(&form);
            closeForm(&form);
        }
        endProgram();
        ::unsetenv("QAVOTMP");
        fs::remove_all(dir);
    }
    void xclipSets(const std::string& path, const char* type = nullptr) {
        std::string cmd = "xclip -selection clipboard -i";
        if (type) cmd += std::string(" -t ") + type;
        // xclip stays in the background to serve the selection. Without the redirection it would
        // hold the output pipe open, and a reader would not see its end.
        cmd += " '" + path + "' >/dev/null 2>&1";
        ASSERT_EQ(runPumping(cmd), "");
        x11test::pumpFor(std::chrono::milliseconds(100));
    }
    std::string text() const { return std::string(control->editor->text, control->editor->length); }
    QplForm form{};
    TextControl* control = nullptr;
    fs::path dir;
};

// The list outlives a single test, so a test that uses it clears it first.
std::vector<int16_t>& reasons() {
    static std::vector<int16_t> r;
    return r;
}

// Renders the plain text when asked.
int32_t textRenderer(int16_t reason, void*) {
    reasons().push_back(reason);
    if (reason == kClipboardRender) {
        // \x84 is ä in code page 850. The length passed is 10, without the terminating zero.
        const char text[] = "rendered \x84";
        putClipboardData(kClipText, kClipText0 | kClipIsOpen, text, sizeof text - 1);
    }
    return 0;
}

} // namespace

TEST_F(ProgramClipboardX11, TheRendererHearsReadsOfOtherProgramsAndTheirCopies) {
    reasons().clear();
    ASSERT_EQ(setClipboardOwner(textRenderer, kAnnounceText), 1);
    x11test::pumpFor(std::chrono::milliseconds(100));
    // Announcing a format must not render it; the text is made only when xclip asks for it below.
    EXPECT_TRUE(reasons().empty());
    EXPECT_EQ(runPumping("xclip -selection clipboard -o"), "rendered ä");
    EXPECT_EQ(reasons(), std::vector<int16_t>{kClipboardRender});
    const std::string in = (dir / "in.txt").string();
    std::ofstream(in, std::ios::binary) << "theirs";
    xclipSets(in);
    // The server tells of the new owner when it gets to it.
    x11test::pumpUntil([] { return reasons().size() >= 2; });
    EXPECT_EQ(reasons(), (std::vector<int16_t>{kClipboardRender, kClipboardEmptied}));
}

// The literal is split where a hex digit follows an escape: "\xe1e" would be read as one escape.
// The text is 11 bytes in the control and 15 in UTF-8, since ö, ß, ± and µ take two bytes each
// there.
TEST_F(ProgramClipboardX11, ATextControlsCopyIsReadAsUtf8AndAnotherProgramsTextPastesInCodePage850) {
    // "Größe ±5 µm" in code page 850.
    ASSERT_EQ(setControlText(&form, textitem::sample,
                             "Gr\x94\xe1"
                             "e \xf1"
                             "5 \xe6m",
                             nullptr),
              1);
    const TextPos a{0, 0}, c{control->editor->length, 0};
    setEditorSelection(control->editor, &a, &c, 0, 0);
    ASSERT_EQ(copyEditorToClipboard(control->editor, kCopyAll), 1);
    EXPECT_EQ(runPumping("xclip -selection clipboard -o"), "Größe ±5 µm");

    // Another program's text: the euro sign is not in code page 850.
    const std::string in = (dir / "in.txt").string();
    std::ofstream(in, std::ios::binary) << "5 € für\nzwei";
    xclipSets(in);
    EXPECT_EQ(isClipboardFormatAvailable(kClipMarkup), 0);
    EXPECT_EQ(isClipboardFormatAvailable(kClipText), 1);
    const TextPos end{control->editor->length, 0};
    // The whole old text is selected, so the paste replaces it and the comparison sees only the
    // pasted text.
    setEditorSelection(control->editor, &a, &end, 0, 0);
    ASSERT_EQ(pasteIntoEditor(control->editor, kCopyAll), 1);
    // The euro sign becomes a question mark, ü becomes \x81, and the line feed stays as it is.
    EXPECT_EQ(text(), "5 ? f\x81r\nzwei");
}

TEST_F(ProgramClipboardX11, BitmapsGoOutAsPngAndComeInAsBitmapFiles) {
    ASSERT_EQ(setClipboardOwner([](int16_t, void*) -> int32_t { return 0; }, 0), 1);
    ASSERT_EQ(putClipboardData(kClipBitmap, kClipHandle, new gpi::Bitmap(gpi::makeBitmap(23, 7, 8)), 0), 0)
        << "a handle needs the clipboard open";
    ASSERT_EQ(openClipboard(), 1);
    ASSERT_EQ(putClipboardData(kClipBitmap, kClipHandle | kClipIsOpen, new gpi::Bitmap(gpi::makeBitmap(23, 7, 8)), 0),
              1);
    closeClipboard();
    const std::string png = (dir / "out.png").string();
    EXPECT_EQ(runPumping("xclip -selection clipboard -o -t image/png > '" + png + "'"), "");
    EXPECT_EQ(runPumping("identify -format '%w %h' '" + png + "'"), "23 7");

    const std::string in = (dir / "in.png").string();
    ASSERT_EQ(runPumping("convert -size 9x4 xc:'rgb(10,200,30)' '" + in + "'"), "");
    xclipSets(in, "image/png");
    EXPECT_EQ(isClipboardFormatAvailable(kClipBitmap), 1);
    ASSERT_EQ(openClipboard(), 1);
    char path[kMaxPath];
    // A bitmap is handed over as the name of a file, which has to outlive closeClipboard because
    // the commands below still read it.
    ASSERT_EQ(getClipboardData(path, kClipBitmap, 0), 1);
    closeClipboard();
    EXPECT_EQ(runPumping(std::string("identify -format '%w %h' '") + path + "'"), "9 4");
    // One pixel from inside the 9 by 4 picture is dumped as hex: 10, 200, 30 gives 0a, c8, 1e.
    EXPECT_EQ(
        runPumping(std::string("convert '") + path + "' -crop 1x1+4+2 -depth 8 rgb:- | od -An -tx1 | tr -d ' \\n'"),
        "0ac81e");
    deleteFile(path);
}

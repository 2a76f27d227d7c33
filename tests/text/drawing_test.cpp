// Drawing laid-out texts into a pixel context: a golden image, exact
// inversion of selection and caret, the positions of super- and subscript.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <filesystem>
#include <random>
#include <string>

#include "platform/gpi/region.h"
#include "platform/gpi/surface.h"
#include "tests/text/pixel_driver.h"
#include "tests/text/text_fixture.h"

namespace {

// Draws editors into a 420 by 300 bitmap and judges the result by a stored picture, by whole
// snapshots of the pixels, or by the driver's record of text and clip calls. pixelEditor sets up
// the editor, fillSample gives it varied paragraphs and pixelsNow takes the snapshots. Tests that
// compare pixels switch updating on and repaint once before they take a first picture. The call
// records are shared between tests, so they are cleared before the drawing that is to be counted.
class DrawingTest : public TextEditorTest {
protected:
    void SetUp() override {
        TextEditorTest::SetUp();
        pixels = openPixelVgc(420, 300);
        ASSERT_NE(pixels, nullptr);
        drawnTexts().clear();
    }
    void TearDown() override {
        // The base class cleans up while the context is still open, because the editors were set
        // up on it.
        TextEditorTest::TearDown();
        closeVgc(pixels);
    }
    // An editor on the pixel context (96 drawing units per inch).
    TextEditor* pixelEditor() {
        auto* e = new TextEditor;
        editors.push_back(e);
        Rect box{10, 10, 400, 280};
        EXPECT_EQ(initTextEditor(e, pixels, &box), 1);
        attachTestHost(e, &host);
        e->baseFormat = format(kSans, 12000);
        e->typingFormat = e->baseFormat;
        e->flags |= kEditorWrap | kEditorWordWrap;
        // The width comes from the text rectangle that initTextEditor set up, and the layout runs
        // last so that it sees the format, flags and width.
        e->wrapWidth = e->textRect.w;
        layoutEditorText(e);
        return e;
    }
    std::vector<uint32_t> pixelsNow() {
        int32_t stride = 0;
        const uint8_t* rows = gpi::surfaceRows(pixelSurface(pixels), &stride);
        int32_t h = gpi::surfaceHeight(pixelSurface(pixels));
        // The stride is in bytes and a pixel takes four: a stride of 1680 and 300 rows give 126000
        // values. Whole rows are copied, including any padding.
        std::vector<uint32_t> out(size_t(stride / 4 * h));
        std::memcpy(out.data(), rows, out.size() * 4);
        return out;
    }
    Vgc* pixels = nullptr;
};

// A paragraph of each kind with mixed formats.
void fillSample(TextEditor* e, TextEditorTest* t, const std::function<TextFormat(int16_t, int32_t)>& make) {
    TextFormat plain = make(kSans, 12000);
    TextFormat bold = make(kSansBold, 14000);
    TextFormat red = make(kRoman, 12000);
    red.colour = ColourRecord{200, 0, 0, 0};
    TextFormat under = make(kRoman, 12000);
    under.charFlags = kCharUnderline;
    TextFormat super = make(kSans, 12000);
    super.charFlags = kCharSuperscript;
    TextFormat sub = make(kSans, 12000);
    sub.charFlags = kCharSubscript;
    TextFormat mono = make(kMono, 10000);
    auto add = [&](const char* s, const TextFormat& f) {
        // Insertion happens at the caret, so it is moved to the end before each piece.
        setEditorCaret(e, e->length, 1, 0);
        insertEditorChars(e, s, int32_t(std::strlen(s)), &f);
    };
    (void)t;
    add("Plain, ", plain);
    add("bold", bold);
    add(", red, ", red);
    add("underlined", under);
    add(" and x", plain);
    add("2", super);
    add(" + H", plain);
    add("2", sub);
    add("O.\n", plain);
    TextFormat centred = plain;
    centred.alignment = kAlignCentre;
    add("A centred line\n", centred);
    TextFormat right = plain;
    right.alignment = kAlignRight;
    add("A line on the right\n", right);
    TextFormat justified = plain;
    justified.alignment = kAlignJustify;
    justified.leftIndent = 1270;
    justified.firstIndent = 2540;
    justified.spaceBefore = 1270;
    add("Justified text spreads the spare width of every line but its last over the spaces between its words.\n",
        justified);
    TextFormat tabs = mono;
    // The count has to cover the entries filled below. The decimal stop lines up the points of
    // 3.25 and 12.5.
    tabs.tabCount = 3;
    tabs.tabs[0] = TabStop{25400, kTabLeft, 0};
    tabs.tabs[1] = TabStop{63500, kTabRight, 0};
    tabs.tabs[2] = TabStop{88900, kTabDecimal, '.'};
    add("name\tright\t3.25\nlonger\tend\t12.5", tabs);
}

TEST_F(DrawingTest, LaidOutTextMatchesTheGoldenImage) {
    TextEditor* e = pixelEditor();
    fillSample(e, this, [this](int16_t f, int32_t s) { return format(f, s); });
    // Starts inside "bold" and ends inside " and x", so the picture also shows a selection across
    // several formats.
    TextPos a{8, 0}, c{30, 0};
    setEditorSelection(e, &a, &c, 1, 0);
    setEditorUpdate(e, 1);
    repaintEditor(e);
    namespace fs = std::filesystem;
    // The random number keeps runs at the same time from sharing a file.
    fs::path out = fs::temp_directory_path() / ("qavo_text_" + std::to_string(std::random_device{}()) + ".png");
    ASSERT_TRUE(savePixelPng(pixels, out.string()));
    fs::path golden = fs::path(QAVO_FIXTURES) / "text" / "editor_golden.png";
    // With the variable set, the new picture replaces the golden one first, so the comparison
    // below is of a picture with its own copy.
    if (std::getenv("QAVO_UPDATE_GOLDEN")) fs::copy_file(out, golden, fs::copy_options::overwrite_existing);
    ASSERT_TRUE(fs::exists("/usr/bin/compare")) << "ImageMagick's compare is missing (run ./setup)";
    // compare prints the number of differing pixels on its error output, which 2>&1 brings into
    // the pipe. The fuzz lets close colours count as equal, and null: drops the difference
    // picture.
    std::string command =
        "/usr/bin/compare -metric AE -fuzz 20% '" + golden.string() + "' '" + out.string() + "' null: 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[256] = {};
    // One byte is left free, so the buffer stays zero-terminated.
    size_t n = fread(buffer, 1, sizeof buffer - 1, pipe);
    int status = pclose(pipe);
    std::string answer(buffer, n);
    double differing = std::atof(answer.c_str());
    // compare exits with 0 for alike and 1 for different. pclose returns the exit code in the
    // second byte, so 1 arrives as 256; other values mean that the comparison itself failed.
    EXPECT_TRUE(status == 0 || status == 256) << answer;
    // Integer arithmetic: at most 252 of the 126000 pixels may differ.
    EXPECT_LE(differing, 420 * 300 / 500) << "pixels differing from the golden image: " << answer;
    fs::remove(out);
}

TEST_F(DrawingTest, SelectionAndCaretInvertExactly) {
    TextEditor* e = pixelEditor();
    fillSample(e, this, [this](int16_t f, int32_t s) { return format(f, s); });
    setEditorCaret(e, 0, 1, 0);
    setEditorUpdate(e, 1);
    repaintEditor(e);
    std::vector<uint32_t> plain = pixelsNow();
    // From the first paragraph into the justified one, which starts at offset 78, so lines of
    // different alignment are inverted.
    TextPos a{5, 0}, c{120, 0};
    setEditorSelection(e, &a, &c, 1, 0);
    EXPECT_NE(pixelsNow(), plain);
    // Setting the caret drops the selection, and inverting a second time has to bring back each
    // pixel.
    setEditorCaret(e, 0, 1, 0);
    EXPECT_EQ(pixelsNow(), plain);
    showEditorCaret(e, 1);
    EXPECT_NE(pixelsNow(), plain);
    showEditorCaret(e, 0);
    EXPECT_EQ(pixelsNow(), plain);
}

TEST_F(DrawingTest, IncrementalRedrawAfterTypingEqualsAFullRepaint) {
    TextEditor* e = pixelEditor();
    fillSample(e, this, [this](int16_t f, int32_t s) { return format(f, s); });
    setEditorUpdate(e, 1);
    repaintEditor(e);
    setEditorCaret(e, 30, 1, 0);
    // Each character redraws only what it changes; the full repaint afterwards is the reference
    // for the sum of these steps.
    for (char ch : std::string("typed words that wrap the paragraph ")) typeEditorChar(e, ch);
    std::vector<uint32_t> incremental = pixelsNow();
    repaintEditor(e);
    EXPECT_EQ(pixelsNow(), incremental);
}

TEST_F(DrawingTest, LinesBelowAnEditAreMovedNotRepainted) {
    gpi::Surface* surface = pixelSurface(pixels);
    int32_t h = gpi::surfaceHeight(surface);
    host.scrollRegion = [&](const Rect& r, int32_t dy) {
        // Surface rows count from the bottom, so the rectangle is turned over and dy changes sign.
        // With h 300, a rectangle at y 50 and 100 high covers rows 150 to 250.
        gpi::Bounds area{r.x, h - (r.y + r.h), r.x + r.w, h - r.y};
        gpi::scrollSurfaceArea(surface, area, 0, -dy, gpi::Region(area));
    };
    TextEditor* e = pixelEditor();
    fillSample(e, this, [this](int16_t f, int32_t s) { return format(f, s); });
    setEditorUpdate(e, 1);
    repaintEditor(e);
    setEditorCaret(e, 12, 1, 0);
    typeEditorChar(e, '\n'); // one line more: everything below moves down
    EXPECT_EQ(host.scrolledRegions, 1);
    // The snapshot holds moved pixels, and a full repaint must not change any of them.
    std::vector<uint32_t> moved = pixelsNow();
    repaintEditor(e);
    EXPECT_EQ(pixelsNow(), moved);
    handleEditorKey(e, 11, 2, 0); // Backspace: the lines move back up
    EXPECT_EQ(host.scrolledRegions, 2);
    moved = pixelsNow();
    repaintEditor(e);
    EXPECT_EQ(pixelsNow(), moved);
}

TEST_F(DrawingTest, ScriptsMoveTheBaseline) {
    TextEditor* e = pixelEditor();
    TextFormat plain = format(kSans, 12000), super = plain, sub = plain;
    super.charFlags = kCharSuperscript;
    sub.charFlags = kCharSubscript;
    append(e, "a", &plain);
    append(e, "b", &super);
    append(e, "c", &sub);
    // Appending may have drawn already; only the calls of the next line count.
    drawnTexts().clear();
    drawEditorLine(e, 0, 0, 0);
    ASSERT_EQ(drawnTexts().size(), 3u);
    int32_t size = 12000 * 96 / 72000; // 16 drawing units
    const DrawnText& a = drawnTexts()[0];
    EXPECT_EQ(a.chars, "a");
    // In whole units, the superscript goes up by 16 / 3 = 5 and the subscript down by 16 / 4 = 4.
    EXPECT_EQ(drawnTexts()[1].y, a.y - size / 3);
    EXPECT_EQ(drawnTexts()[1].size, 8000); // two thirds
    EXPECT_EQ(drawnTexts()[2].y, a.y + size / 4);
    // The baseline lies three quarters down the line.
    EXPECT_EQ(a.y, getEditorLine(e, 0)->height * 3 / 4);
}

TEST_F(DrawingTest, OnePositionedCallPerFormatAndLineWithoutBlanks) {
    TextEditor* e = pixelEditor();
    TextFormat plain = format(kSans, 12000), bold = format(kSansBold, 12000);
    append(e, "ab cd\t", &plain);
    append(e, "XY", &bold);
    append(e, " ef", &plain);
    drawnTexts().clear();
    drawEditorLine(e, 0, 0, 0);
    ASSERT_EQ(drawnTexts().size(), 2u);
    // Both plain stretches go out in one call although "XY" stands between them; blanks and the
    // tab are left out.
    EXPECT_EQ(drawnTexts()[0].chars, "abcdef");
    EXPECT_EQ(drawnTexts()[1].chars, "XY");
}

TEST_F(DrawingTest, PaintingAnAreaLeavesNoClipBehind) {
    TextEditor* e = pixelEditor();
    append(e, "some text");
    setEditorUpdate(e, 1);
    pixelClipCalls().clear();
    Rect area{20, 12, 30, 10};
    paintEditorRect(e, &area);
    // Must hold before back() is used below, which needs a list that isn't empty.
    ASSERT_FALSE(pixelClipCalls().empty());
    EXPECT_NE(std::find(pixelClipCalls().begin(), pixelClipCalls().end(), true), pixelClipCalls().end())
        << "the lines are drawn clipped to the area";
    EXPECT_FALSE(pixelClipCalls().back()); // and the clip is cleared afterwards
}

TEST_F(DrawingTest, EpsAndMetafileVariantGetStretchesWithBlanks) {
    TextEditor* e = pixelEditor();
    TextFormat plain = format(kSans, 12000), bold = format(kSansBold, 12000);
    append(e, "ab cd", &plain);
    append(e, "XY", &bold);
    append(e, " ef\tgh", &plain);
    for (DeviceKind kind : {kDeviceEps, kDeviceWmf2}) {
        pixels->kind = kind;
        drawnTexts().clear();
        drawEditorLine(e, 0, 0, 0);
        // Here a change of format or a tab ends a stretch. Blanks stay in the text, the tab does
        // not, and " ef" is no longer joined with "ab cd".
        ASSERT_EQ(drawnTexts().size(), 4u) << kind;
        EXPECT_EQ(drawnTexts()[0].chars, "ab cd");
        EXPECT_EQ(drawnTexts()[1].chars, "XY");
        EXPECT_EQ(drawnTexts()[2].chars, " ef");
        EXPECT_EQ(drawnTexts()[3].chars, "gh");
    }
    // The kind was changed on the shared context itself, so it is set back before TearDown closes
    // it.
    pixels->kind = kDeviceMemoryBitmap;
}

} // namespace

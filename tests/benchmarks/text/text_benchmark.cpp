// Lays out and draws a rich text of 100,000 characters in 1,000 format runs:
// once with the test fonts into the pixel test context, once the program's
// way (screen-font metrics through the desktop context, drawn into a memory
// bitmap in micrometres); and reads 1 MB of RTF into an editor the program's
// way. Not run by ctest.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "graphics/drivers/drivers.h"
#include "graphics/fontman.h"
#include "graphics/transform.h"
#include "platform/gpi/ps.h"
#include "platform/gpi/surface.h"
#include "tests/text/pixel_driver.h"
#include "tests/text/text_fixture.h"
#include "text/editorrtf.h"
#include "text/textmeasure.h"
#include "text/textruns.h"

namespace {

TextFormat makeFormat(int i, const int16_t fonts[4]) {
    TextFormat f{};
    f.font = fonts[i % 4];
    f.size = 9000 + 1000 * (i % 7);
    f.charFlags = i % 5 == 0 ? kCharUnderline : 0;
    f.colour = ColourRecord{int16_t(i % 3 == 0 ? 180 : 0), 0, int16_t(i % 3 == 1 ? 180 : 0), 255};
    f.alignment = i % 11 == 0 ? kAlignJustify : kAlignLeft;
    f.lineSpacing = f.size * 1270 / 2880;
    return f;
}

struct Sample {
    Vgc* vgc = nullptr;
    TextEditor editor{};
};

// Fills the editor: 1,000 runs of 100 characters, words of 3 to 9 letters,
// a paragraph every 10 runs.
void fillSample(TextEditor* editor, const int16_t fonts[4]) {
    editor->flags |= kEditorWrap | kEditorWordWrap;
    editor->wrapWidth = editor->textRect.w;
    for (int i = 0; i < 1000; ++i) {
        std::string piece;
        int word = 0;
        while (int(piece.size()) < 99) {
            piece += char('a' + (i + word) % 26);
            if (++word % (3 + (i + int(piece.size())) % 7) == 0) piece += ' ';
        }
        piece.resize(99);
        piece += i % 10 == 9 ? '\n' : ' ';
        TextFormat f = makeFormat(i, fonts);
        setEditorCaret(editor, editor->length, 0, 0);
        insertEditorChars(editor, piece.data(), int32_t(piece.size()), &f);
    }
    std::printf("characters %d, runs %d, formats %d, lines %d\n", editor->length, editor->runs.count,
                editor->formats.count, editor->lines.count);
}

// The test fonts and the pixel test context (96 units per inch).
Sample& sample() {
    static Sample s;
    installTestFonts();
    setTextMeasureOps(testTextMeasure());
    if (s.vgc) return s;
    s.vgc = openPixelVgc(800, 1000);
    Rect box{0, 0, 800, 1000};
    initTextEditor(&s.editor, s.vgc, &box);
    const int16_t fonts[4] = {kSans, kRoman, kMono, kSansBold};
    fillSample(&s.editor, fonts);
    return s;
}

// The program's way: the desktop context measures, a memory bitmap of
// 800 x 1000 pixels at 96 dots per inch is drawn in micrometres.
struct ProgramSample : Sample {
    gpi::Surface* surface = nullptr;
    gpi::PresSpace* ps = nullptr;
    Vgc* screen = nullptr;
};

ProgramSample& programSample() {
    static ProgramSample s;
    setTextMeasureOps(&kContextTextMeasure);
    if (s.vgc) return s;
    installScreenDriver();
    initVgcDrivers();
    registerGpiDrivers();
    s.surface = gpi::createSurface(800, 1000);
    s.ps = gpi::openPresSpace(s.surface, {0, 0}, gpi::Region(gpi::Bounds{0, 0, 800, 1000}));
    s.screen = openVgc(kDeviceScreen, static_cast<int16_t>(kScreenOnPresSpace | 4), s.ps, nullptr);
    setVgcMapping(s.screen, 0, 0, 25400, 25400);
    BitmapDescription d{24, 96, 96, 800, 1000};
    s.vgc = openVgc(kDeviceMemoryBitmap, 0, nullptr, &d);
    setVgcMapping(s.vgc, 0, 0, 25400, 25400);
    Rect box{0, 0, 800 * 25400 / 96, 1000 * 25400 / 96};
    initTextEditor(&s.editor, s.vgc, &box);
    const int16_t fonts[4] = {getFontIdByName(0, 0, "Nimbus Sans", 0, 0), getFontIdByName(0, 0, "Nimbus Roman", 0, 0),
                              getFontIdByName(0, 0, "Nimbus Mono PS Regular", 0, 0),
                              getFontIdByName(0, 0, "Nimbus Sans Bold", 0, 0)};
    fillSample(&s.editor, fonts);
    return s;
}

void drawAllPages(TextEditor& editor) {
    setEditorUpdate(&editor, 1);
    int32_t width, height;
    getEditorExtent(&editor, &width, &height);
    for (int32_t y = 0; y < height; y += editor.textRect.h) {
        setEditorOrigin(&editor, 0, y);
        paintEditorRect(&editor, &editor.frameRect);
    }
    setEditorOrigin(&editor, 0, 0);
}

void layoutRichText(benchmark::State& state) {
    TextEditor& editor = sample().editor;
    for (auto _ : state) layoutEditorText(&editor);
}

// Every page of the text painted into an 800 x 1000 pixel context.
void drawRichText(benchmark::State& state) {
    TextEditor& editor = sample().editor;
    for (auto _ : state) drawAllPages(editor);
}

void layoutRichTextProgram(benchmark::State& state) {
    TextEditor& editor = programSample().editor;
    for (auto _ : state) layoutEditorText(&editor);
}

void drawRichTextProgram(benchmark::State& state) {
    TextEditor& editor = programSample().editor;
    for (auto _ : state) drawAllPages(editor);
}

// About 1 MB of RTF as a word processor writes it: runs of one to three words
// that change font, size, bold and colour, in the given number of
// paragraphs. *characters and *runs receive what an editor must hold after
// reading it.
std::string megabyteRtf(int paragraphs, int32_t* characters, int32_t* runs) {
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Nimbus Sans;}"
                      "{\\f1\\froman\\fcharset0 Nimbus Roman;}{\\f2\\fmodern\\fcharset0 Nimbus Mono PS;}}\r\n"
                      "{\\colortbl ;\\red192\\green0\\blue0;\\red0\\green0\\blue160;}\r\n\\pard\\sa120\\sl276 ";
    *characters = 0;
    *runs = 0;
    const int32_t total = 1 << 20;
    const int32_t runCount = 120000;
    for (int32_t i = 0; i < runCount && static_cast<int32_t>(rtf.size()) < total; ++i) {
        rtf += "\\f" + std::to_string(i % 3) + "\\fs" + std::to_string(18 + 2 * (i % 5)) + (i % 4 ? "\\b0" : "\\b") +
               "\\cf" + std::to_string(i % 3) + " ";
        std::string words = "w" + std::to_string(i) + (i % 2 ? " caf\\'e9 " : " ");
        if (i % 7 == 0) words += "and more ";
        rtf += words;
        *characters += static_cast<int32_t>(words.size()) - (i % 2 ? 3 : 0);
        ++*runs;
        if (paragraphs > 1 && i % (runCount / paragraphs) == runCount / paragraphs - 1) {
            rtf += "\\par\r\n";
            ++*characters;
        }
    }
    return rtf + "}";
}

// Reads the RTF into a new editor wrapping at the page width, and checks
// the text and runs it got.
void readRtfIntoEditor(benchmark::State& state) {
    ProgramSample& p = programSample();
    int32_t characters = 0, runs = 0;
    const std::string rtf = megabyteRtf(static_cast<int>(state.range(0)), &characters, &runs);
    for (auto _ : state) {
        TextEditor editor{};
        Rect box{0, 0, 800 * 25400 / 96, 1000 * 25400 / 96};
        initTextEditor(&editor, p.vgc, &box);
        editor.flags |= kEditorWrap | kEditorWordWrap;
        editor.wrapWidth = box.w;
        const int16_t ok = loadEditorRtf(&editor, rtf.data(), static_cast<int32_t>(rtf.size()), nullptr);
        const bool right =
            ok && editor.length == characters && editor.runs.count == runs && editor.lines.count > characters / 200;
        state.counters["lines"] = editor.lines.count;
        freeTextEditor(&editor);
        if (!right) {
            state.SkipWithError("the editor did not get the document's text and runs");
            break;
        }
    }
    state.counters["bytes"] = static_cast<double>(rtf.size());
    state.counters["runs"] = runs;
}

} // namespace

BENCHMARK(readRtfIntoEditor)->Arg(1)->Arg(200)->ArgName("paragraphs")->Unit(benchmark::kMillisecond);
BENCHMARK(layoutRichText)->Unit(benchmark::kMillisecond);
BENCHMARK(drawRichText)->Unit(benchmark::kMillisecond);
BENCHMARK(layoutRichTextProgram)->Unit(benchmark::kMillisecond);
BENCHMARK(drawRichTextProgram)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Sample& s = sample();
    freeTextEditor(&s.editor);
    closeVgc(s.vgc);
    ProgramSample& p = programSample();
    freeTextEditor(&p.editor);
    closeVgc(p.vgc);
    closeVgc(p.screen);
    shutdownVgcDrivers();
    gpi::closePresSpace(p.ps);
    gpi::destroySurface(p.surface);
    return 0;
}

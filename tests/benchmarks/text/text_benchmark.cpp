// Lays out and draws a rich text of 100,000 characters in 1,000 format runs:
// layout with the installed fonts, then every page painted into a pixel
// context; prints the times. Not run by ctest.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/text/pixel_driver.h"
#include "tests/text/text_fixture.h"
#include "text/textruns.h"

namespace {

TextFormat makeFormat(int i) {
    TextFormat f{};
    const int16_t fonts[] = {kSans, kRoman, kMono, kSansBold};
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

// The text, built once: 1,000 runs of 100 characters, words of 3 to 9
// letters, a paragraph every 10 runs.
Sample& sample() {
    static Sample s;
    if (s.vgc) return s;
    if (!installTestFonts()) {
        std::fprintf(stderr, "the URW base 35 fonts are missing (run ./setup)\n");
        std::exit(1);
    }
    s.vgc = openPixelVgc(800, 1000);
    Rect box{0, 0, 800, 1000};
    initTextEditor(&s.editor, s.vgc, &box);
    s.editor.flags |= kEditorWrap | kEditorWordWrap;
    s.editor.wrapWidth = s.editor.textRect.w;
    std::string text;
    for (int i = 0; i < 1000; ++i) {
        std::string piece;
        int word = 0;
        while (int(piece.size()) < 99) {
            piece += char('a' + (i + word) % 26);
            if (++word % (3 + (i + int(piece.size())) % 7) == 0) piece += ' ';
        }
        piece.resize(99);
        piece += i % 10 == 9 ? '\n' : ' ';
        TextFormat f = makeFormat(i);
        setEditorCaret(&s.editor, s.editor.length, 0, 0);
        insertEditorChars(&s.editor, piece.data(), int32_t(piece.size()), &f);
    }
    std::printf("characters %d, runs %d, formats %d, lines %d\n", s.editor.length, s.editor.runs.count,
                s.editor.formats.count, s.editor.lines.count);
    return s;
}

void layoutRichText(benchmark::State& state) {
    TextEditor& editor = sample().editor;
    for (auto _ : state) layoutEditorText(&editor);
}

// Every page of the text painted into an 800 x 1000 pixel context.
void drawRichText(benchmark::State& state) {
    TextEditor& editor = sample().editor;
    setEditorUpdate(&editor, 1);
    int32_t width, height;
    getEditorExtent(&editor, &width, &height);
    for (auto _ : state) {
        for (int32_t y = 0; y < height; y += editor.textRect.h) {
            setEditorOrigin(&editor, 0, y);
            paintEditorRect(&editor, &editor.frameRect);
        }
    }
    setEditorOrigin(&editor, 0, 0);
}

} // namespace

BENCHMARK(layoutRichText)->Unit(benchmark::kMillisecond);
BENCHMARK(drawRichText)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Sample& s = sample();
    freeTextEditor(&s.editor);
    closeVgc(s.vgc);
    return 0;
}

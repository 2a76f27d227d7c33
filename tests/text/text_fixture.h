// Test support of the text engine: installed fonts measured through the
// platform's outline fonts, a host that keeps an undo list, and editors on a
// measuring context of 25400 units per inch.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "graphics/vgc.h"
#include "text/textedit.h"
#include "text/texteditor.h"
#include "text/textlayout.h"
#include "text/textundo.h"

// Font ids of the tests (index into the test font list).
inline constexpr int16_t kMono = 0;  // Nimbus Mono PS: every character 0.6 em
inline constexpr int16_t kSans = 1;  // Nimbus Sans
inline constexpr int16_t kRoman = 2; // Nimbus Roman
inline constexpr int16_t kSansBold = 3;

// Installs the test measuring table (once); false when a font is missing.
bool installTestFonts();
// The measuring table of the test fonts (installTestFonts makes it current).
const struct TextMeasureOps* testTextMeasure();
// Outline font match number of a test font id.
int32_t testFontMatch(int16_t font);

// One positioned text call of the engine.
struct DrawnText {
    int32_t x, y;
    std::string chars;
    int32_t size; // thousandths of a point, as the context had it
    int16_t font;
    std::vector<int32_t> offsets;
};
// Every text the engine drew since the list was last cleared.
std::vector<DrawnText>& drawnTexts();

// One entry of the host's undo list.
struct HostUndoEntry {
    DynArray* steps;
    int32_t size;
    StringId label;
};

// The host of a test editor: an undo list and the notifications.
struct TestHost {
    std::vector<HostUndoEntry> undo;
    int merged = 0;
    std::vector<int32_t> notes;
    std::vector<int16_t> captures;
    std::vector<int32_t> timers;
    std::vector<std::pair<int32_t, int32_t>> scrolls; // (dy, dx)
    bool refusePush = false;
    std::vector<Rect> resized;                              // resizeBox boxes
    std::function<void(const Rect&, int32_t)> scrollRegion; // set: the host moves pixels
    int scrolledRegions = 0;
    // Frees and forgets every entry of the undo list.
    void clearUndo();
    ~TestHost();
};

void attachTestHost(TextEditor* editor, TestHost* host);

class TextEditorTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A new editor with the base format in `font` at `size`, wrapping at
    // `wrap` page units (0: no wrapping), with undo recording on.
    TextEditor* makeEditor(int16_t font = kMono, int32_t size = 12000, int32_t wrap = 254000);
    // Appends text in a format through insertEditorChars at the end.
    void append(TextEditor* editor, const std::string& text, const TextFormat* format = nullptr);
    std::string textOf(const TextEditor* editor) const;
    TextFormat format(int16_t font, int32_t size) const;
    // Undoes the host's newest entry the way a window does: the entry's list
    // is replayed and then freed; the inverse goes on the list.
    void undoLast(TextEditor* editor);

    Vgc vgc{};
    TestHost host;
    std::vector<TextEditor*> editors;
};

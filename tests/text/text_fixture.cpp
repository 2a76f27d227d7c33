// Test support of the text engine.
#include "tests/text/text_fixture.h"

#include <map>

#include "framework/base/memory.h"
#include "platform/gpi/font.h"
#include "tests/text/pixel_driver.h"
#include "text/textmeasure.h"

namespace {

// Indexed by the font ids of the tests and filled by installTestFonts. A value of -1 means no
// installed font has been matched to that id.
int32_t matches[4] = {-1, -1, -1, -1};

// Gives the em in page units: the size is in thousandths of a point and an inch has 72 points,
// hence 72000. At 25400 units per inch a size of 12000 gives 12000 * 25400 / 72000, about 4233.3.
// A resolution of zero or less falls back to 25400.
double emOf(const Vgc* vgc) {
    int32_t upi = vgc->unitsPerInch[1] > 0 ? vgc->unitsPerInch[1] : 25400;
    return vgc->text.size * double(upi) / 72000.0;
}

// Measurements per font and size, as the program's metric cache keeps them.
struct MeasuredFont {
    gpi::CharBox chars[256];
    bool measured[256] = {};
    gpi::OutlineMetrics metrics;
    bool hasMetrics = false;
};

// The key is the match number, not the font id, so ids outside 0 to 3 share the entry of font 0.
// The first use of a key creates an empty entry, and the returned reference stays valid because a
// std::map does not move its elements when it grows.
MeasuredFont& measuredFont(const Vgc* vgc) {
    static std::map<std::pair<int32_t, double>, MeasuredFont> fonts;
    return fonts[{testFontMatch(vgc->text.fontId), emOf(vgc)}];
}

void testCharWidths(Vgc* vgc, uint8_t c, int32_t* advance, int32_t* leading, int32_t* trailing) {
    MeasuredFont& font = measuredFont(vgc);
    if (!font.measured[c]) {
        // A failed measurement is kept as a zero box and marked as measured, so it is not tried
        // again and the character has no width.
        if (!gpi::measureOutlineChar(testFontMatch(vgc->text.fontId), emOf(vgc), c, &font.chars[c]))
            font.chars[c] = gpi::CharBox{};
        font.measured[c] = true;
    }
    const gpi::CharBox& box = font.chars[c];
    *advance = box.advance;
    // The caller may pass null for leading and trailing, but not for advance.
    if (leading) *leading = box.leading;
    if (trailing) *trailing = box.trailing;
}

void testFontMetrics(Vgc* vgc, TextMetrics* out) {
    MeasuredFont& font = measuredFont(vgc);
    if (!font.hasMetrics) {
        if (!gpi::measureOutlineFont(testFontMatch(vgc->text.fontId), emOf(vgc), &font.metrics))
            font.metrics = gpi::OutlineMetrics{};
        font.hasMetrics = true;
    }
    const gpi::OutlineMetrics& m = font.metrics;
    *out = TextMetrics{m.lowerCaseAscent, m.lowerCaseDescent, m.maxAscender, m.maxDescender, m.slope};
}

// Logs the call before drawing it, with the size and font the context has at that moment. The text
// needs no terminator, since n gives its length; offsets must hold n values.
void testDrawPositioned(Vgc* vgc, int32_t x, int32_t y, int32_t n, const char* chars, const int32_t* offsets) {
    drawnTexts().push_back(DrawnText{x, y, std::string(chars, size_t(n)), vgc->text.size, vgc->text.fontId,
                                     std::vector<int32_t>(offsets, offsets + n)});
    drawPixelText(vgc, x, y, n, chars, offsets);
}

constexpr TextMeasureOps kTestMeasure = {
    .getCharWidths = testCharWidths,
    .getFontMetrics = testFontMetrics,
    .drawTextPositioned = testDrawPositioned,
};

TestHost* hostOf(TextEditor* editor) { return static_cast<TestHost*>(editor->host); }

// On success the host takes over the step list, which clearUndo or undoLast later frees. A refused
// push returns 0 and keeps no pointer to it.
int16_t pushUndo(TextEditor* editor, DynArray* steps, int32_t size, StringId label, int16_t) {
    TestHost* host = hostOf(editor);
    if (host->refusePush) return 0;
    host->undo.push_back(HostUndoEntry{steps, size, label});
    return 1;
}

// The entry stays on the list, so the host still owns the steps it hands out here.
DynArray* lastUndo(TextEditor* editor, int32_t) {
    TestHost* host = hostOf(editor);
    return host->undo.empty() ? nullptr : host->undo.back().steps;
}

// Needs an earlier successful push, because back() requires a non-empty list. The newest entry's
// size grows by one.
void undoMerged(TextEditor* editor, int32_t) {
    TestHost* host = hostOf(editor);
    ++host->merged;
    host->undo.back().size += 1;
}

int32_t notify(TextEditor* editor, int32_t what, void*) {
    hostOf(editor)->notes.push_back(what);
    return 0;
}

void setCapture(TextEditor* editor, int16_t on) { hostOf(editor)->captures.push_back(on); }
void setTimer(TextEditor* editor, int32_t ms) { hostOf(editor)->timers.push_back(ms); }
void scrollBy(TextEditor* editor, int32_t dy, int32_t dx) { hostOf(editor)->scrolls.emplace_back(dy, dx); }

void resizeBox(TextEditor* editor, Rect* box) { hostOf(editor)->resized.push_back(*box); }

// Calls the std::function without testing it; attachTestHost installs this operation only when the
// function is set, as calling an empty one would throw.
void scrollRegion(TextEditor* editor, Rect* region, int32_t, int32_t dy) {
    TestHost* host = hostOf(editor);
    ++host->scrolledRegions;
    host->scrollRegion(*region, dy);
}

// A host that repaints the lines below an edit, and one that moves them.
constexpr EditorHost kTestHostOps{
    .scrollBy = scrollBy,
    .setCapture = setCapture,
    .setTimer = setTimer,
    .resizeBox = resizeBox,
    .pushUndo = pushUndo,
    .lastUndo = lastUndo,
    .undoMerged = undoMerged,
    .notify = notify,
};
constexpr EditorHost kScrollingTestHostOps{
    .scrollBy = scrollBy,
    .setCapture = setCapture,
    .setTimer = setTimer,
    .resizeBox = resizeBox,
    .pushUndo = pushUndo,
    .lastUndo = lastUndo,
    .undoMerged = undoMerged,
    .scrollRegion = scrollRegion,
    .notify = notify,
};

} // namespace

// One list for the whole process, which the fixture does not empty between tests. A test that
// counts entries has to clear it first.
std::vector<DrawnText>& drawnTexts() {
    static std::vector<DrawnText> texts;
    return texts;
}

const TextMeasureOps* testTextMeasure() { return &kTestMeasure; }

int32_t testFontMatch(int16_t font) { return font >= 0 && font < 4 ? matches[font] : matches[0]; }

bool installTestFonts() {
    static bool done = false, ok = false;
    // The first outcome is kept, a failure included, so later calls do not scan the fonts again.
    if (done) return ok;
    done = true;
    // The order must follow the font ids kMono, kSans, kRoman and kSansBold, because the position
    // here becomes the index into matches.
    const char* names[4] = {"NimbusMonoPS-Regular", "NimbusSans-Regular", "NimbusRoman-Regular", "NimbusSans-Bold"};
    const auto& fonts = gpi::outlineFonts();
    ok = true;
    for (int i = 0; i < 4; ++i) {
        for (size_t f = 0; f < fonts.size(); ++f)
            if (fonts[f].postScriptName == names[i]) matches[i] = int32_t(f);
        if (matches[i] < 0) ok = false;
    }
    setTextMeasureOps(&kTestMeasure);
    return ok;
}

void TestHost::clearUndo() {
    // The entries hold plain pointers, so clearing the vector alone would leak the step lists.
    for (auto& entry : undo) freeUndoBlock(entry.steps);
    undo.clear();
}

TestHost::~TestHost() { clearUndo(); }

void attachTestHost(TextEditor* editor, TestHost* host) {
    editor->host = host;
    // The table is chosen at this moment, so scrollRegion must be set on the host before
    // attaching. The editor keeps a plain pointer, so the host must outlive its use.
    setEditorHost(editor, host->scrollRegion ? &kScrollingTestHostOps : &kTestHostOps);
}

void TextEditorTest::SetUp() {
    ASSERT_TRUE(installTestFonts()) << "the URW base 35 fonts are not installed (run ./setup)";
    vgc.unitsPerInch[0] = 25400;
    vgc.unitsPerInch[1] = 25400;
    vgc.text.size = 12000;
}

void TextEditorTest::TearDown() {
    for (TextEditor* editor : editors) {
        freeTextEditor(editor);
        delete editor;
    }
}

TextFormat TextEditorTest::format(int16_t font, int32_t size) const {
    TextFormat f{};
    f.font = font;
    f.size = size;
    f.colour = ColourRecord{0, 0, 0, 255};
    f.alignment = kAlignLeft;
    // Line spacing is 1.25 em in page units at 25400 units per inch: size 12000 gives 12000 * 1270
    // / 2880 = 5291, rounded down.
    f.lineSpacing = size * 1270 / 2880;
    return f;
}

TextEditor* TextEditorTest::makeEditor(int16_t font, int32_t size, int32_t wrap) {
    auto* editor = new TextEditor;
    // Registered before initialisation, so TearDown frees the editor even if a later expectation
    // fails.
    editors.push_back(editor);
    Rect box{0, 0, 254000, 254000};
    EXPECT_EQ(initTextEditor(editor, &vgc, &box), 1);
    attachTestHost(editor, &host);
    editor->baseFormat = format(font, size);
    editor->typingFormat = editor->baseFormat;
    if (wrap > 0) {
        editor->wrapWidth = wrap;
        editor->flags |= kEditorWrap | kEditorWordWrap;
    } else {
        editor->flags &= ~(kEditorWrap | kEditorWordWrap);
        editor->wrapWidth = 0;
    }
    editor->state |= kStateUndoOn;
    // Laid out last, so that the layout sees the format and wrap settings made above.
    layoutEditorText(editor);
    return editor;
}

void TextEditorTest::append(TextEditor* editor, const std::string& text, const TextFormat* f) {
    setEditorCaret(editor, editor->length, 1, 0);
    ASSERT_EQ(insertEditorChars(editor, text.data(), int32_t(text.size()), f), 1);
}

std::string TextEditorTest::textOf(const TextEditor* editor) const {
    return std::string(editor->text ? editor->text : "", size_t(editor->length));
}

void TextEditorTest::undoLast(TextEditor* editor) {
    ASSERT_FALSE(host.undo.empty());
    // Copied and popped before the replay, because the replay pushes the inverse onto this same
    // list; popping afterwards would remove the inverse instead. Once off the list, the old steps
    // have to be freed here.
    HostUndoEntry entry = host.undo.back();
    host.undo.pop_back();
    undoEditorSteps(editor, entry.steps, entry.label);
    freeUndoBlock(entry.steps);
}

// The hints panel: the first click into a plain graph window acts as any
// other and the panel shows once it is done, once; bare windows never show
// it.
#include <string>
#include <vector>

#include "graph/model/graphprefs.h"
#include "graphwindow_fixture.h"
#include "tests/views/dialog_fixture.h"

namespace {

class GraphHintsTest : public GraphWindowTest {
protected:
    void SetUp() override {
        GraphWindowTest::SetUp();
        graphPreferences().preferenceFlags &= ~kHintsShown;
    }
    void TearDown() override {
        freeModalStack();
        GraphWindowTest::TearDown();
    }
    // Clicks into the view while a script closes every panel that opens;
    // the panels seen, by their first text line.
    std::vector<std::string> clickAndClosePanels(QplWindow* frame) {
        std::vector<std::string> seen;
        if (!win::classProc("qavo-test-script")) win::registerClass("qavo-test-script", scriptTickProc, 0, 0);
        DialogScript script;
        for (int i = 0; i < 3; ++i)
            script.steps.push_back([&seen](QplForm* form) {
                char text[80] = "";
                getFormItemText(form, 2, text, sizeof text);
                seen.push_back(std::string(text) + " help " + std::to_string(form->helpId));
                win::sendMessage(formItemWindow(form, 7), win::bm::click, 0, 0);
            });
        script.ticker = win::createWindow({.className = "qavo-test-script"});
        currentScript() = &script;
        win::startTimer(script.ticker, 1, 2);
        QplWindow* v = view(frame);
        // A click, then a move of the pointer: the hints come once the click is done.
        const int32_t x = v->client.w / 2, y = v->client.h / 2;
        win::test::click(onView(v, x, y));
        win::test::processPending();
        win::test::movePointer(onView(v, x + 5, y));
        win::test::processPending();
        win::stopTimer(script.ticker, 1);
        win::destroyWindow(script.ticker);
        currentScript() = nullptr;
        return seen;
    }
};

} // namespace

TEST_F(GraphHintsTest, TheFirstClickActsAndTheHintsFollowOnceAndBareWindowsNever) {
    QplWindow* frame = openNew();
    ASSERT_NE(frame, nullptr);
    // A bare window (no palettes, no menu) neither shows them nor uses up the once.
    QplWindow* bare = openGraphWindow("", 0, 1, 1, 0, 0, 0x07);
    ASSERT_NE(bare, nullptr);
    win::test::processPending();
    EXPECT_TRUE(clickAndClosePanels(bare).empty());
    EXPECT_EQ(graphPreferences().preferenceFlags & kHintsShown, 0);
    destroyWindow(bare);
    win::test::processPending();

    const std::vector<std::string> first = clickAndClosePanels(frame);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0], "Pick a tool in the palette on the left, or press its letter. help 10006");
    EXPECT_NE(graphPreferences().preferenceFlags & kHintsShown, 0);
    EXPECT_TRUE(clickAndClosePanels(frame).empty());
    // Cleared again (as a settings file without the bit), they come back.
    graphPreferences().preferenceFlags &= ~kHintsShown;
    EXPECT_EQ(clickAndClosePanels(frame).size(), 1u);
}

// The hints of a new user: the first click into a plain graph window acts as
// any other, and the hints then show as a note beside the work that takes
// none of the input: the next drag draws, the next key acts. Shown once; bare
// windows never show them.
#include "framework/windows/form.h"
#include "framework/windows/hintnote.h"
#include "graph/editor/toolselect.h"
#include "graph/model/graphprefs.h"
#include "platform/win/controls.h"
#include "platform/win/input.h"
#include "tool_fixture.h"

namespace {

constexpr int16_t kNoteOkItem = 7;

class GraphHintsTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        graphPreferences().preferenceFlags &= ~kHintsShown;
    }
    void TearDown() override {
        closeHintNote();
        freeModalStack();
        ToolTest::TearDown();
    }
    // A click on an empty part of the page, then a move of the pointer.
    void clickAndMove(QplWindow* view, int32_t x, int32_t y) {
        win::test::movePointer(onView(view, x, y));
        win::test::click(onView(view, x, y));
        win::test::processPending();
        win::test::movePointer(onView(view, x + 5, y));
        win::test::processPending();
    }
};

} // namespace

TEST_F(GraphHintsTest, TheHintsShowBesideTheWorkAndTakeNoneOfTheInput) {
    // The pointer tool, and a box selected.
    selectPointerTool(frame);
    RectElement* box = addRect(px(-40, -30).x, px(-40, -30).y, px(40, 30).x, px(40, 30).y, true);
    selectElement(d, &box->header, 1);
    win::test::processPending();
    ASSERT_TRUE(box->header.flags & elementflag::selected);

    // The first Pick click on an empty part of the page deselects; the note
    // comes at the next move, not modal, and the view keeps the focus.
    clickAndMove(v, v->client.w / 2 + 100, v->client.h / 2 + 80);
    EXPECT_FALSE(box->header.flags & elementflag::selected) << "the first click deselected";
    QplForm* note = shownHintNote();
    ASSERT_NE(note, nullptr) << "the hints show";
    EXPECT_EQ(note->helpId, 10006);
    char text[80] = "";
    getFormItemText(note, 2, text, sizeof text);
    EXPECT_STREQ(text, "Pick a tool in the palette on the left, or press its letter.");
    EXPECT_EQ(modalDepth(), 0) << "the note is no modal dialog";
    EXPECT_NE(graphPreferences().preferenceFlags & kHintsShown, 0);
    EXPECT_TRUE(win::isWindowEnabled(frame->frameHwnd));
    EXPECT_FALSE(win::isDescendant(win::queryFocus(), note->frame)) << "the note took the focus";
    EXPECT_NE(win::queryActiveWindow(), note->frame) << "the note took the activation";

    // With the note on show, the first box drag draws and a key acts.
    selectTool(frame, graphtool::rectangle, 0);
    dragFrom(px(60, 20), px(120, 70));
    ASSERT_EQ(count(), 2) << "the first drag drew a box";
    // Esc during the next drag reaches the view: no box.
    selectTool(frame, graphtool::rectangle, 0);
    const Point a = px(-120, -70), b = px(-60, -20);
    win::test::movePointer(onDesktop(a.x, a.y));
    win::test::pressButton(onDesktop(a.x, a.y));
    win::test::movePointer(onDesktop(b.x, b.y));
    win::test::processPending();
    key(win::vk::esc);
    win::test::releaseButton(onDesktop(b.x, b.y));
    win::test::processPending();
    EXPECT_EQ(count(), 2) << "Esc did not reach the drag";
    EXPECT_NE(shownHintNote(), nullptr) << "the note stays until put away";

    // Its OK puts it away; the hints do not come again.
    win::sendMessage(formItemWindow(note, kNoteOkItem), win::bm::click, 0, 0);
    win::test::processPending();
    EXPECT_EQ(shownHintNote(), nullptr);
    clickAndMove(v, v->client.w / 2 + 100, v->client.h / 2 + 80);
    EXPECT_EQ(shownHintNote(), nullptr) << "once";
    // Cleared again (as a settings file without the bit), they come back.
    graphPreferences().preferenceFlags &= ~kHintsShown;
    clickAndMove(v, v->client.w / 2 + 100, v->client.h / 2 + 80);
    EXPECT_NE(shownHintNote(), nullptr);
}

TEST_F(GraphHintsTest, ABareWindowNeitherShowsThemNorUsesUpTheOnce) {
    QplWindow* bare = openGraphWindow("", 0, 1, 1, 0, 0, 0x07);
    ASSERT_NE(bare, nullptr);
    win::test::processPending();
    QplWindow* bareView = view(bare);
    clickAndMove(bareView, bareView->client.w / 2, bareView->client.h / 2);
    EXPECT_EQ(shownHintNote(), nullptr);
    EXPECT_EQ(graphPreferences().preferenceFlags & kHintsShown, 0);
    destroyWindow(bare);
    win::test::processPending();
}

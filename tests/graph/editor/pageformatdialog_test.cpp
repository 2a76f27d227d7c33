// The page format dialog run by the page format command of a graph window,
// played by a script: a new format or orientation fits the page, a new unit
// alone keeps zoom and scroll, cancel changes nothing; and the printable area
// without a printer.
#include "graph/editor/graphhandlers.h"
#include "graph/editor/pageformat.h"
#include "graph/editor/printarea.h"
#include "graph/editor/viewgeometry.h"
#include "graphwindow_fixture.h"
#include "tests/views/dialog_fixture.h"

namespace {

constexpr int16_t kPaperList = 3, kWidth = 4, kUnitName = 7, kUnitList = 9, kLandscapeRadio = 12, kOk = 13,
                  kCancel = 14;

class PageFormatDialogTest : public GraphWindowTest {
protected:
    void SetUp() override {
        GraphWindowTest::SetUp();
        // The script's timer class, registered anew with every window system.
        win::registerClass("qavo-test-script", scriptTickProc, 0, 0);
        graphPreferences().paperFormat = 1;
        graphPreferences().unit = 1;
        frame = openNew();
        ASSERT_NE(frame, nullptr);
        v = view(frame);
        d = doc(frame);
        // A zoomed and scrolled view, to see what the dialog keeps.
        zoomGraph(v, zoomkind::twice, 0);
        v->scrollX = 200;
        v->scrollY = 300;
        refreshViewMapping(d);
    }
    void TearDown() override {
        freeModalStack();
        GraphWindowTest::TearDown();
    }
    static void select(QplForm* form, int16_t item, int16_t index) {
        win::sendMessage(formItemWindow(form, item), win::lm::selectItem, index, 1);
    }
    // A click on a button or radio, as its window gets it.
    static void press(QplForm* form, int16_t item) {
        win::sendMessage(formItemWindow(form, item), win::bm::click, 0, 0);
    }
    void command() {
        runScripted(steps, [&] { return runGraphCommand(v, 87); });
    }
    std::vector<std::function<void(QplForm*)>> steps;
    QplWindow* frame = nullptr;
    QplWindow* v = nullptr;
    GraphDocument* d = nullptr;
};

std::string formText(QplForm* form, int16_t item) {
    char text[64] = "";
    getFormItemText(form, item, text, sizeof text);
    std::string s = text;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

} // namespace

TEST_F(PageFormatDialogTest, ANewFormatFitsThePageToTheView) {
    std::string shownWidth;
    steps = {[&](QplForm* f) {
                 EXPECT_EQ(listTexts(f, kPaperList).size(), 10u);
                 EXPECT_EQ(formText(f, kUnitName), "cm");
                 EXPECT_EQ(formText(f, kWidth), "  21.00");
                 select(f, kPaperList, 2); // A3
             },
             [&](QplForm* f) {
                 shownWidth = formText(f, kWidth);
                 press(f, kOk);
             }};
    command();
    EXPECT_EQ(shownWidth, "  29.70");
    EXPECT_EQ(d->paperFormat, 2);
    EXPECT_EQ(d->pageWidth, 297000);
    EXPECT_EQ(d->modified, 1);
    // Fitted: the whole page in the view.
    EXPECT_LE(v->canvasWidth, v->view.w);
    EXPECT_LE(v->canvasHeight, v->view.h);
    EXPECT_EQ(v->scrollX, 0);
    EXPECT_EQ(v->scrollY, 0);
}

TEST_F(PageFormatDialogTest, ANewOrientationFitsThePageToTheView) {
    steps = {[&](QplForm* f) { press(f, kLandscapeRadio); }, [&](QplForm* f) { press(f, kOk); }};
    command();
    EXPECT_EQ(d->orientation, 0);
    EXPECT_EQ(d->pageWidth, 297000);
    EXPECT_EQ(d->pageHeight, 210000);
    EXPECT_LE(v->canvasHeight, v->view.h);
    EXPECT_LT(d->zoom, 2.0);
}

TEST_F(PageFormatDialogTest, ANewUnitAloneKeepsZoomAndScroll) {
    std::string unitShown;
    steps = {[&](QplForm* f) { select(f, kUnitList, 2); },
             [&](QplForm* f) {
                 unitShown = formText(f, kUnitName);
                 press(f, kOk);
             }};
    command();
    EXPECT_EQ(unitShown, "in");
    EXPECT_EQ(d->unit, 2);
    EXPECT_DOUBLE_EQ(d->zoom, 2.0);
    EXPECT_EQ(v->scrollX, 200);
    EXPECT_EQ(v->scrollY, 300);
    EXPECT_EQ(d->paperFormat, 1);
}

TEST_F(PageFormatDialogTest, CancelChangesNothing) {
    steps = {[&](QplForm* f) { select(f, kPaperList, 0); }, [&](QplForm* f) { press(f, kLandscapeRadio); },
             [&](QplForm* f) { press(f, kCancel); }};
    command();
    EXPECT_EQ(d->paperFormat, 1);
    EXPECT_EQ(d->orientation, 1);
    EXPECT_EQ(d->unit, 1);
    EXPECT_DOUBLE_EQ(d->zoom, 2.0);
    EXPECT_EQ(v->scrollX, 200);
    EXPECT_EQ(d->modified, 0);
}

TEST_F(PageFormatDialogTest, WithoutAPrinterThePrintableAreaIsThePageLessOneCentimetre) {
    updatePrintArea(d);
    EXPECT_DOUBLE_EQ(d->printArea[0], 1.0);
    EXPECT_DOUBLE_EQ(d->printArea[1], 1.0);
    EXPECT_DOUBLE_EQ(d->printArea[2], 19.0);
    EXPECT_DOUBLE_EQ(d->printArea[3], 27.7);
    EXPECT_EQ(d->printerResolution, 0);
}

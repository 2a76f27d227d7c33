// The statistics text of a chart shown in a graph window of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart/3d/statisticswindow.h"
#include "chart/model/chart.h"
#include "framework/base/memory.h"
#include "framework/base/ownedstring.h"
#include "framework/windows/undolist.h"
#include "graph/editor/tools/editorstart.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/element.h"
#include "graph/model/elementclass.h"
#include "graph/model/grapheditorops.h"
#include "graph/model/elements/textelement.h"
#include "graph/model/recordlist.h"
#include "tests/graph/editor/graphwindow_fixture.h"

namespace {

class StatisticsWindowTest : public GraphWindowTest {
protected:
    void SetUp() override {
        GraphWindowTest::SetUp();
        initGraphEditor();
    }
    void TearDown() override {
        freeMem(chart.statisticsText);
        // Every graph window closed without the question about its changes.
        std::vector<QplWindow*> frames;
        for (int16_t i = 0; QplWindow* w = getWindowAt(i); ++i)
            if (graphDocumentOf(w)) frames.push_back(w);
        for (QplWindow* w : frames) {
            doc(w)->modified = 0;
            destroyWindow(w);
        }
        win::test::processPending();
        setGraphEditorOps(nullptr);
        clearElementClasses();
        GraphWindowTest::TearDown();
        // The other tests of the program keep the library open.
        openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB");
    }
    // The texts of the document's text elements, in drawing order.
    static std::vector<std::string> textsOf(QplWindow* frame) {
        std::vector<std::string> out;
        RecordList* list = doc(frame)->elements;
        for (int32_t i = 1; i <= countRecords(list, 0); ++i) {
            auto* e = static_cast<GraphElement*>(getRecord(list, i));
            if (!e || isRecordDeleted(e) || e->type != elementtype::text) continue;
            const auto* t = reinterpret_cast<const TextElement*>(e);
            out.emplace_back(t->editor.text ? t->editor.text : "", static_cast<size_t>(t->editor.length));
        }
        return out;
    }
    // The bounds of the document's text elements, in drawing order.
    static std::vector<Rect> textBoundsOf(QplWindow* frame) {
        std::vector<Rect> out;
        RecordList* list = doc(frame)->elements;
        for (int32_t i = 1; i <= countRecords(list, 0); ++i) {
            auto* e = static_cast<GraphElement*>(getRecord(list, i));
            if (e && !isRecordDeleted(e) && e->type == elementtype::text) out.push_back(e->bounds);
        }
        return out;
    }
    QplWindow* statisticsFrame() const { return static_cast<QplWindow*>(chart.statisticsWindow); }

    Chart chart{};
};

TEST_F(StatisticsWindowTest, ANewWindowTakesTheSmallestFreeNumber) {
    QplWindow* first = openNew();
    QplWindow* third = openNew();
    setGraphFileName(first, "Statistics 1");
    setGraphFileName(third, "Statistics 3");
    setString(&chart.statisticsText, "@1r = 0.99");
    ASSERT_EQ(showStatisticsText(&chart), 1);
    QplWindow* frame = statisticsFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_NE(frame, first);
    EXPECT_NE(frame, third);
    EXPECT_STREQ(doc(frame)->fileName, "Statistics 2");
    EXPECT_EQ(textsOf(frame), (std::vector<std::string>{"r = 0.99"}));
}

TEST_F(StatisticsWindowTest, TheRememberedWindowIsUsedWhileItIsOpen) {
    setString(&chart.statisticsText, "@1first");
    ASSERT_EQ(showStatisticsText(&chart), 1);
    QplWindow* frame = statisticsFrame();
    EXPECT_STREQ(doc(frame)->fileName, "Statistics 1");
    setString(&chart.statisticsText, "@1second");
    ASSERT_EQ(showStatisticsText(&chart), 1);
    EXPECT_EQ(statisticsFrame(), frame);
    EXPECT_EQ(textsOf(frame), (std::vector<std::string>{"first", "second"}));

    // Closed by the user: forgotten, and a new window shows the text.
    doc(frame)->modified = 0;
    destroyWindow(frame);
    win::test::processPending();
    ASSERT_EQ(showStatisticsText(&chart), 1);
    ASSERT_NE(statisticsFrame(), nullptr);
    EXPECT_EQ(textsOf(statisticsFrame()), (std::vector<std::string>{"second"}));
}

// Each text goes in as one undo step: the first at the top-left corner of
// the empty page, 1 cm inside its edges, the next directly under it.
TEST_F(StatisticsWindowTest, TextsGoBelowEachOtherAsUndoSteps) {
    setString(&chart.statisticsText, "@1n = 12");
    ASSERT_EQ(showStatisticsText(&chart), 1);
    QplWindow* frame = statisticsFrame();
    ASSERT_NE(frame, nullptr);
    std::vector<Rect> boxes = textBoundsOf(frame);
    ASSERT_EQ(boxes.size(), 1u);
    const GraphDocument* d = doc(frame);
    EXPECT_EQ(boxes[0].x, d->pageX + 10000);
    EXPECT_EQ(boxes[0].y, d->pageY + 10000); // the view shows y growing downwards
    EXPECT_GT(boxes[0].w, 0);
    EXPECT_GT(boxes[0].h, 0);
    EXPECT_EQ(countUndoSteps(frame), 1);

    setString(&chart.statisticsText, "@1mean = 4.5");
    ASSERT_EQ(showStatisticsText(&chart), 1);
    boxes = textBoundsOf(frame);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].x, boxes[0].x);
    EXPECT_EQ(boxes[1].y, boxes[0].y + boxes[0].h);
    EXPECT_EQ(countUndoSteps(frame), 2);
    EXPECT_EQ(textsOf(frame), (std::vector<std::string>{"n = 12", "mean = 4.5"}));
}

// Whether the box lies wholly inside the rectangle.
bool holds(const Rect& outer, const Rect& box) {
    return box.x >= outer.x && box.y >= outer.y && box.x + box.w <= outer.x + outer.w &&
           box.y + box.h <= outer.y + outer.h;
}

// Fit after fit on the page of the preferences: every new text stands below
// the last one on the page, which grows to a larger paper format of its
// orientation when full, and the view shows it; a report wider than the page
// widens it.
TEST_F(StatisticsWindowTest, EveryNewTextIsOnThePageAndInView) {
    std::string block = "@1Fitted model (N = 101)";
    for (int i = 0; i < 14; ++i) block += "\nb = 5.0503845  " + std::string(1, static_cast<char>(0xF1)) + " 0.0652593";
    setString(&chart.statisticsText, block.c_str());
    ASSERT_EQ(showStatisticsText(&chart), 1);
    QplWindow* frame = statisticsFrame();
    ASSERT_NE(frame, nullptr);
    GraphDocument* d = doc(frame);
    const int32_t firstHeight = d->pageHeight, firstWidth = d->pageWidth;
    const int16_t orientation = d->orientation;
    // Six texts of 14 lines: the page grows from the preferences' A5 to A0.
    for (int fit = 1; fit <= 6; ++fit) {
        if (fit > 1) {
            setString(&chart.statisticsText, (block + "\nFIT NUMBER " + std::to_string(fit)).c_str());
            ASSERT_EQ(showStatisticsText(&chart), 1) << fit;
        }
        const std::vector<Rect> boxes = textBoundsOf(frame);
        ASSERT_EQ(boxes.size(), static_cast<size_t>(fit));
        const Rect& box = boxes.back();
        const Rect page{d->pageX, d->pageY, d->pageWidth, d->pageHeight};
        for (const Rect& b : boxes) EXPECT_TRUE(holds(page, b)) << "fit " << fit;
        Rect visible{};
        ASSERT_EQ(getVisibleDocRect(d, &visible), 1);
        EXPECT_TRUE(holds(visible, box)) << "fit " << fit << ": " << box.x << " " << box.y << " " << box.w << " "
                                         << box.h << " not in " << visible.x << " " << visible.y << " " << visible.w
                                         << " " << visible.h;
        if (fit > 1) EXPECT_EQ(box.y, boxes[boxes.size() - 2].y + boxes[boxes.size() - 2].h) << fit;
    }
    EXPECT_GT(d->pageHeight, firstHeight) << "the page grew";
    EXPECT_EQ(d->orientation, orientation);

    // A report wider than the page, in a new window: the page widens to
    // hold it.
    chart.statisticsWindow = nullptr;
    setString(&chart.statisticsText, ("@1" + std::string(120, 'm')).c_str());
    ASSERT_EQ(showStatisticsText(&chart), 1);
    GraphDocument* wide = doc(statisticsFrame());
    ASSERT_NE(wide, d);
    const Rect page{wide->pageX, wide->pageY, wide->pageWidth, wide->pageHeight};
    ASSERT_EQ(textBoundsOf(statisticsFrame()).size(), 1u);
    EXPECT_GT(textBoundsOf(statisticsFrame())[0].w, firstWidth) << "wider than the first page";
    EXPECT_TRUE(holds(page, textBoundsOf(statisticsFrame())[0]));
}

} // namespace

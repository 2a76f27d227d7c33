// The legend dialog played in a graph window that keeps undo: what the
// pages store, the automatic layout, the legend turned back on, the colour
// scale page, undo and Cancel, undo switched off, the page it reopens on,
// the templates, and memory running out on OK.
#include "chart/dialogs/legenddialog.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "chart/dialogs/numberforms.h"
#include "chart/layout/colourscale.h"
#include "chart/layout/numbertext.h"
#include "chart/model/chartcopy.h"
#include "framework/windows/notebookpages.h"
#include "resources/stringids.h"
#include "tests/chart/dialogs/chartundo_fixture.h"
#include "tests/chart/dialogs/dialogrule.h"
#include "tests/support/allocfail.h"
#include "tests/table/window/formsteps.h"
#include "tests/views/dialog_fixture.h"

namespace legenddialog_test {
namespace {

using Step = std::function<void(QplForm*)>;
namespace bi = legendbookitem;
namespace li = legendboxitem;
namespace pi = legendplaceitem;
namespace ci = colourscaleitem;
namespace lb = legendbit;

constexpr int16_t kBoxPage = 0, kPlacePage = 1, kScalePage = 2;
constexpr int16_t kAutoLayout = 0x04;        // Chart::groupSwitches
constexpr uint32_t kColourMarkers = 0x20000; // Chart::kindFlags

QplForm* page(int16_t order) { return getLegendDialogPage(order); }
void turnTo(int16_t order) { turnNotebookPage(getLegendDialogForm(), bi::notebook, order); }

Step type(int16_t order, int16_t item, const std::string& text) {
    return [=](QplForm*) {
        turnTo(order);
        formsteps::typeInto(page(order), item, text);
    };
}
Step press(int16_t order, int16_t item) {
    return [=](QplForm*) {
        turnTo(order);
        formsteps::click(page(order), item);
    };
}
Step look(std::function<void()> check) {
    return [check](QplForm*) { check(); };
}
Step ok() {
    return [](QplForm*) { formsteps::click(getLegendDialogForm(), bi::ok); };
}
Step cancel() {
    return [](QplForm*) { formsteps::click(getLegendDialogForm(), bi::cancel); };
}
// Esc pressed where the focus is: in a page's entry field after typing.
Step esc() {
    return [](QplForm*) { win::test::queueKey(win::vk::esc); };
}

class LegendDialog : public ChartUndoTest {
protected:
    void SetUp() override {
        ChartUndoTest::SetUp();
        if (HasFatalFailure()) return;
        d->unit = 1; // cm
        resetLegendPageShown();
        prepare();
    }
    void TearDown() override {
        failAllocation(0);
        resetLegendPageShown();
        ChartUndoTest::TearDown();
    }
    // The legend as these tests start from: laid out whole, below the
    // chart in rows, boxed, a fit text present; three placed entries.
    void prepare() {
        chart->groupSwitches = kAutoLayout;
        ChartValueBox& box = legendBox();
        box.value1 = static_cast<int32_t>(lb::below | lb::rows | lb::boxed | lb::fitTexts);
        box.values2[0] = 100;
        box.values2[1] = 30;
        box.option2 = 140;
        box.workWord = 0;
        box.mode = 1;
        setEntries(3);
    }
    void setEntries(int16_t count) {
        freeMem(chart->places);
        chart->places = static_cast<ChartPlace*>(allocMem(sizeof(ChartPlace) * static_cast<size_t>(count)));
        ASSERT_NE(chart->places, nullptr);
        for (int16_t i = 0; i < count; ++i) chart->places[i] = ChartPlace{1.0 + i, 2.0, {0, 0}, 1};
        chart->placeCount = count;
    }
    void fresh() {
        restart();
        prepare();
    }
    ChartValueBox& legendBox() { return chart->valueBoxes[0]; }
    uint32_t flags() { return static_cast<uint32_t>(legendBox().value1); }
    // Runs the dialog with the steps played into it.
    // A dialog still open after the last step fails the test and is
    // cancelled, so that a key the dialog ignores cannot hang the run.
    int16_t run(std::vector<Step> steps) {
        const size_t count = steps.size();
        steps.push_back([](QplForm*) {
            ADD_FAILURE() << "the legend dialog stayed open";
            formsteps::click(getLegendDialogForm(), bi::cancel);
        });
        if (!win::classProc("qavo-test-script")) win::registerClass("qavo-test-script", scriptTickProc, 0, 0);
        DialogScript script;
        script.steps = std::move(steps);
        script.ticker = win::createWindow({.className = "qavo-test-script"});
        currentScript() = &script;
        win::startTimer(script.ticker, 1, 2);
        const int16_t result = editChartLettering(frame, chart);
        win::stopTimer(script.ticker, 1);
        win::destroyWindow(script.ticker);
        currentScript() = nullptr;
        EXPECT_GE(script.next, count) << "steps left when the dialog ended";
        return result;
    }
};

// What typed values and clicks store.
TEST_F(LegendDialog, PagesStoreWhatIsTyped) {
    struct Case {
        const char* name;
        uint32_t flags; // set in the legend's flags before
        std::vector<Step> steps;
        std::function<void(const Chart*)> expect;
    };
    const Case cases[] = {
        {"spacing below -100",
         0,
         {type(kPlacePage, pi::columnGap, "-250"), type(kPlacePage, pi::rowGap, "12.5")},
         [](const Chart* c) {
             EXPECT_EQ(c->valueBoxes[0].values2[0], -100.0);
             EXPECT_EQ(c->valueBoxes[0].values2[1], 12.5);
         }},
        {"line spacing above 500",
         lb::besideSectors,
         {type(kPlacePage, pi::lineSpacing, "600")},
         [](const Chart* c) { EXPECT_EQ(c->valueBoxes[0].option2, 500); }},
        {"line spacing below 110",
         lb::insideSectors,
         {type(kPlacePage, pi::lineSpacing, "50")},
         [](const Chart* c) { EXPECT_EQ(c->valueBoxes[0].option2, 110); }},
        {"frame and margin",
         0,
         {press(kBoxPage, li::shadowedFrame), type(kBoxPage, li::margin, "0.25")},
         [](const Chart* c) {
             EXPECT_EQ(c->valueBoxes[0].option, 2);
             EXPECT_EQ(c->valueBoxes[0].value2, 2500);
             EXPECT_EQ(c->valueBoxes[0].workWord, 1) << "a frame where there was none lays the legend out";
         }},
        {"texts only in coloured boxes of the curve colour",
         0,
         {press(kBoxPage, li::textsOnly), press(kBoxPage, li::colouredBoxes), press(kBoxPage, li::curveColour)},
         [](const Chart* c) {
             const uint32_t f = static_cast<uint32_t>(c->valueBoxes[0].value1);
             EXPECT_EQ(f & (lb::textsOnly | lb::colouredBoxes | lb::curveColour),
                       lb::textsOnly | lb::colouredBoxes | lb::curveColour);
             EXPECT_EQ(c->legendStyle.background.kind, 1) << "the entries' boxes are filled";
         }},
        {"legend off",
         0,
         {press(kBoxPage, li::off)},
         [](const Chart* c) { EXPECT_NE(static_cast<uint32_t>(c->valueBoxes[0].value1) & lb::off, 0u); }},
        {"reversed order",
         0,
         {press(kPlacePage, pi::reversed)},
         [](const Chart* c) { EXPECT_NE(static_cast<uint32_t>(c->valueBoxes[0].value1) & lb::reversed, 0u); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        legendBox().option = 0;
        legendBox().value1 = static_cast<int32_t>(flags() | c.flags);
        std::vector<Step> steps = c.steps;
        steps.push_back(ok());
        ASSERT_EQ(run(steps), 1);
        c.expect(chart);
        EXPECT_EQ(undoEntries(), 1);
        EXPECT_EQ(frontText(), ids::grapheditor::undoLegend);
    }
}

// From the arrangement right of the chart to below it: the legend is
// placed anew, in rows, not reversed, its texts not of equal width, after a
// note that says so.
TEST_F(LegendDialog, ANewArrangementPlacesTheLegendAnew) {
    legendBox().value1 = static_cast<int32_t>(lb::right | lb::columns | lb::reversed | lb::boxed);
    chart->legendStyle.flags |= 0x0001;
    clearShownMessages();
    ASSERT_EQ(run({press(kPlacePage, pi::below), ok()}), 1);
    EXPECT_EQ(flags() & (lb::below | lb::right | lb::rows | lb::columns | lb::reversed), lb::below | lb::rows);
    EXPECT_EQ(legendBox().mode, 0);
    EXPECT_EQ(legendBox().workWord, 1);
    EXPECT_EQ(chart->legendStyle.flags & 0x0001, 0);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::analysis::legendPlacedAnew});

    // An untouched dialog says nothing and keeps every digit of the gaps.
    fresh();
    legendBox().values2[0] = 33.333;
    clearShownMessages();
    ASSERT_EQ(run({ok()}), 1);
    EXPECT_TRUE(shownMessageIds().empty());
    EXPECT_EQ(legendBox().values2[0], 33.333);
    EXPECT_EQ(legendBox().mode, 1) << "the place the user gave stays";
}

// Without the automatic layout the arrangement, spacing and order are not
// applied; the line spacing, the result texts of all curves and their
// number format are.
TEST_F(LegendDialog, WithoutAutomaticLayoutOnlyTheTextSettingsApply) {
    for (int16_t switches : {int16_t{0}, kAutoLayout}) {
        SCOPED_TRACE(switches);
        fresh();
        chart->groupSwitches = switches;
        legendBox().value1 = static_cast<int32_t>(flags() | lb::besideSectors); // the line spacing is offered
        const uint32_t before = flags();
        ASSERT_EQ(run({press(kPlacePage, pi::right), press(kPlacePage, pi::columns), press(kPlacePage, pi::reversed),
                       type(kPlacePage, pi::columnGap, "55"), type(kPlacePage, pi::lineSpacing, "200"),
                       press(kPlacePage, pi::allResults), press(kPlacePage, pi::numberFormat),
                       [](QplForm* f) { formsteps::typeInto(f, shortformitem::decimals, "3"); },
                       [](QplForm* f) { formsteps::click(f, shortformitem::ok); }, ok()}),
                  1);
        EXPECT_EQ(legendBox().option2, 200);
        EXPECT_NE(flags() & lb::allResults, 0u);
        EXPECT_EQ(readResultNumberFormat(legendBox()).decimals, 3);
        const uint32_t arrangement = lb::below | lb::right | lb::rows | lb::columns | lb::reversed;
        if (switches) {
            EXPECT_EQ(flags() & arrangement, lb::right | lb::columns) << "a new arrangement drops the reversed order";
            EXPECT_EQ(legendBox().values2[0], 55.0);
        } else {
            EXPECT_EQ(flags() & arrangement, before & arrangement);
            EXPECT_EQ(legendBox().values2[0], 100.0);
        }
    }
}

// Turning the legend back on clears every entry's placement mark and lays
// the legend out anew.
TEST_F(LegendDialog, TurningTheLegendOnPlacesEveryEntryAnew) {
    legendBox().value1 = static_cast<int32_t>(flags() | lb::off);
    ASSERT_EQ(run({press(kBoxPage, li::off), ok()}), 1);
    EXPECT_EQ(flags() & lb::off, 0u);
    EXPECT_EQ(legendBox().workWord, 1);
    for (int16_t i = 0; i < chart->placeCount; ++i) EXPECT_EQ(chart->places[i].flags, 0) << i;

    // Left off, the entries keep their places.
    fresh();
    ASSERT_EQ(run({press(kBoxPage, li::textsOnly), ok()}), 1);
    for (int16_t i = 0; i < chart->placeCount; ++i) EXPECT_EQ(chart->places[i].flags, 1) << i;
}

// OK is one step that undo and redo take back and give again byte for
// byte (box, font, number format, colour scale box, axis 21 and the
// entries together); Cancel changes nothing.
TEST_F(LegendDialog, OneUndoStepAndNothingOnCancel) {
    chart->kindFlags |= kColourMarkers;
    chart->legendFlags = static_cast<int32_t>(colourscale::below);
    ChartAxis& scale = chart->axes[20];
    scale.originY = 2.0;
    scale.values[3] = 2.5;
    const std::vector<Step> edits = {press(kBoxPage, li::off),           press(kBoxPage, li::plainFrame),
                                     type(kPlacePage, pi::rowGap, "44"), press(kPlacePage, pi::allResults),
                                     press(kScalePage, ci::right),       type(kScalePage, ci::width, "0.75")};
    for (const Step& leave : {cancel(), esc()}) {
        std::vector<Step> cancelled = edits, confirmed = edits;
        cancelled.push_back(leave);
        confirmed.push_back(ok());
        expectDialogRule(
            frame, chart, [&] { return run(cancelled); }, [&] { return run(confirmed); });
    }
    // The undo steps of the rule computed the chart; the count starts here.
    chartUndoComputed = 0;
    const Bytes before = bytes();
    ASSERT_EQ(run({press(kBoxPage, li::off), press(kScalePage, ci::right), type(kScalePage, ci::width, "0.75"),
                   press(kScalePage, ci::shown), ok()}),
              1);
    const Bytes after = bytes();
    EXPECT_EQ(static_cast<uint32_t>(chart->legendFlags) &
                  (colourscale::below | colourscale::right | colourscale::hidden),
              colourscale::right | colourscale::hidden);
    EXPECT_EQ(chart->legendOption, 1) << "a moved scale is placed anew";
    EXPECT_DOUBLE_EQ(scale.originY, 1.75) << "the width counts from the corner on the side the scale had";
    EXPECT_EQ(chartUndoComputed, 0);
    undoStep(frame);
    EXPECT_EQ(firstDifference(bytes(), before), -1);
    redoStep(frame);
    EXPECT_EQ(firstDifference(bytes(), after), -1);
}

// OK alone leaves the chart byte for byte and Undo offers nothing new.
TEST_F(LegendDialog, OkAloneRecordsNothing) {
    const Bytes before = bytes();
    const int32_t entries = undoEntries();
    ASSERT_EQ(run({ok()}), 1);
    EXPECT_EQ(firstDifference(bytes(), before), -1);
    EXPECT_EQ(undoEntries(), entries) << "Undo offers a step that changes nothing";
}

// With undo off OK writes the chart and leaves the undo list alone.
TEST_F(LegendDialog, WithoutUndoOkAppliesAndRecordsNothing) {
    d->undoEnabled = 0;
    ASSERT_EQ(run({type(kPlacePage, pi::rowGap, "44"), ok()}), 1);
    EXPECT_EQ(legendBox().values2[1], 44.0);
    EXPECT_EQ(undoEntries(), 0);
    EXPECT_EQ(undoBytes(), 0);
    d->undoEnabled = 1;
}

// Charts older than version 43 have no legend dialog; the colour scale
// page is there only for markers coloured by value; the dialog opens on
// the page last shown, after OK or Cancel.
TEST_F(LegendDialog, VersionsPagesAndThePageLastShown) {
    chart->version = 42;
    const Bytes before = bytes();
    EXPECT_EQ(editChartLettering(frame, chart), 1) << "no dialog for version 42";
    EXPECT_EQ(firstDifference(bytes(), before), -1);
    chart->version = 43;
    bool scalePage = true;
    EXPECT_EQ(run({look([&] { scalePage = page(kScalePage) != nullptr; }), press(kPlacePage, pi::reversed), cancel()}),
              0);
    EXPECT_FALSE(scalePage);
    EXPECT_EQ(legendPageShown(), kPlacePage);
    int16_t shown = -1;
    chart->kindFlags |= kColourMarkers;
    EXPECT_EQ(run({look([&] {
                       shown = getNotebookPage(getLegendDialogForm(), bi::notebook);
                       scalePage = page(kScalePage) != nullptr;
                   }),
                   press(kScalePage, ci::below), ok()}),
              1);
    EXPECT_EQ(shown, kPlacePage);
    EXPECT_TRUE(scalePage);
    EXPECT_EQ(legendPageShown(), kScalePage);
}

// Undo writes back no more entries than its snapshot holds: the chart may
// have gained entries since (a computation sizes them anew).
TEST_F(LegendDialog, UndoWritesNoMoreEntriesThanItsSnapshotHolds) {
    setEntries(2);
    int32_t counter = 0;
    void* state = ::snapshotLegend(nullptr, chart, &counter, 1);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(counter, static_cast<int32_t>(sizeof(::LegendState) + 2 * sizeof(ChartPlace)));
    EXPECT_EQ(::snapshotLegend(nullptr, chart, &counter, 0), nullptr) << "flag 0 makes nothing";
    setEntries(4);
    for (int16_t i = 0; i < 4; ++i) chart->places[i].flags = 7;
    EXPECT_EQ(::applyLegend(chart, state), 1);
    EXPECT_EQ(chart->places[0].flags, 1);
    EXPECT_EQ(chart->places[1].flags, 1);
    EXPECT_EQ(chart->places[2].flags, 7);
    EXPECT_EQ(chart->places[3].flags, 7);
    ::freeLegendState(state, 0); // flag 0 frees nothing
    ::freeLegendState(state, 1);
}

// Memory running out anywhere on the way of OK: nothing changed and a
// message shown, or the change made; nothing leaks either way (the
// sanitizer's leak check).
TEST_F(LegendDialog, MemoryRunningOutOnOkChangesNothing) {
    for (int16_t undo : {1, 0}) {
        bool dropped = false;
        for (int32_t k = 1; k <= 12; ++k) {
            SCOPED_TRACE(testing::Message() << "undo " << undo << ", allocation " << k);
            fresh();
            d->undoEnabled = undo;
            clearShownMessages();
            const Bytes before = bytes();
            const int16_t result = run({type(kPlacePage, pi::rowGap, "44"), [k](QplForm* f) {
                                            failAllocation(k);
                                            ok()(f);
                                        }});
            const bool reached = allocationFailed();
            failAllocation(0);
            if (result == 0) {
                EXPECT_TRUE(reached);
                EXPECT_FALSE(shownMessageIds().empty()) << "dropped without a word";
                EXPECT_EQ(firstDifference(bytes(), before), -1) << "a failed OK changed the chart";
                EXPECT_EQ(undoEntries(), 0);
                dropped = true;
            } else {
                EXPECT_EQ(legendBox().values2[1], 44.0);
                EXPECT_EQ(undoEntries(), undo) << "a change that stands is undoable";
            }
        }
        EXPECT_TRUE(dropped) << "no failure reached the snapshot";
    }
    d->undoEnabled = 1;
}

// The legend and the result box parts open the dialog from the chart's
// dialog table, which the program fills; command 154 too.
TEST_F(LegendDialog, TheLetteringSlotOpensTheDialog) {
    std::string resource;
    const ChartDialogOps ops{.editChartLettering = editChartLettering};
    setChartDialogOps(&ops);
    ASSERT_NE(getChartDialogOps()->editChartLettering, nullptr);
    runScripted({[&](QplForm*) {
                    resource = getLegendDialogForm()->resourceName;
                    formsteps::click(getLegendDialogForm(), bi::cancel);
                }},
                [&] { return getChartDialogOps()->editChartLettering(frame, chart); });
    EXPECT_EQ(resource, "RSCLETT");
    setChartDialogOps(nullptr);
}

} // namespace
} // namespace legenddialog_test

namespace legenddialog_test {
namespace {

// The templates, item by item: what the code takes an item for is what
// the template holds there.
TEST_F(LegendDialog, TheTemplatesHoldTheItemsThePagesUse) {
    enum Kind { check, radio, entry, list, button, text, notebook };
    struct Page {
        int templateIndex;
        int16_t lastItem;
        std::vector<std::pair<int16_t, Kind>> items;
    };
    const Page pages[] = {
        {1, 4, {{bi::notebook, notebook}, {bi::ok, button}, {bi::cancel, button}}},
        {2,
         26,
         {{li::off, check},         {li::boxed, check},        {li::besideSectors, check}, {li::insideSectors, check},
          {li::textsOnly, check},   {li::noFrame, radio},      {li::plainFrame, radio},    {li::shadowedFrame, radio},
          {li::marginLabel, text},  {li::margin, entry},       {li::marginUnit, text},     {li::boxOutline, button},
          {li::boxFill, button},    {li::textOutline, button}, {li::textFill, button},     {li::textSize, button},
          {li::font, button},       {li::alignment, list},     {li::alignmentLabel, text}, {li::colouredBoxes, check},
          {li::colouredNote, text}, {li::curveColour, check}}},
        {3,
         22,
         {{pi::placeLabel, text},
          {pi::below, radio},
          {pi::right, radio},
          {pi::rows, radio},
          {pi::columns, radio},
          {pi::reversed, check},
          {pi::entriesLabel, text},
          {pi::columnGapLabel, text},
          {pi::rowGap, entry},
          {pi::columnGap, entry},
          {pi::rowGapLabel, text},
          {pi::lineSpacingLabel, text},
          {pi::lineSpacingUnit, text},
          {pi::lineSpacing, entry},
          {pi::gapUnit, text},
          {pi::allResults, check},
          {pi::numberFormat, button}}},
        {5,
         8,
         {{ci::shown, check},
          {ci::widthLabel, text},
          {ci::width, entry},
          {ci::widthUnit, text},
          {ci::below, radio},
          {ci::right, radio}}},
    };
    for (const Page& p : pages) {
        SCOPED_TRACE(p.templateIndex);
        QplForm form{};
        ASSERT_EQ(openForm(&form, "RSCLETT", p.templateIndex, nullptr, 0), 1);
        EXPECT_EQ(form.lastItem, p.lastItem);
        for (const auto& [id, kind] : p.items) {
            SCOPED_TRACE(id);
            const QplFormItem& it = form.items[id];
            const bool touch = (it.flags & itemflag::touchExit) != 0;
            switch (kind) {
                case check:
                    EXPECT_EQ(itemKind(it), 18);
                    EXPECT_EQ(it.flags & itemflag::radio, 0);
                    EXPECT_TRUE(touch) << "the page hears every click";
                    break;
                case radio:
                    EXPECT_EQ(itemKind(it), 18);
                    EXPECT_NE(it.flags & itemflag::radio, 0);
                    EXPECT_TRUE(touch);
                    break;
                case entry:
                    EXPECT_EQ(itemSubkind(it), itemEntry);
                    EXPECT_NE(it.flags & itemflag::editable, 0);
                    break;
                case list: EXPECT_EQ(itemKind(it), 36); break;
                case button:
                    EXPECT_EQ(itemSubkind(it), itemButton);
                    EXPECT_NE(itemKind(it), 18);
                    EXPECT_NE(it.flags & itemflag::exit, 0);
                    break;
                case text: EXPECT_EQ(itemSubkind(it), itemString); break;
                case notebook: EXPECT_EQ(itemKind(it), itemKindNotebook); break;
            }
        }
        closeForm(&form);
    }
    // The two pairs of the arrangement page exclude within their pair only.
    QplForm form{};
    ASSERT_EQ(openForm(&form, "RSCLETT", 3, nullptr, 0), 1);
    setFormItemChecked(&form, pi::below, 1);
    setFormItemChecked(&form, pi::columns, 1);
    setFormItemChecked(&form, pi::rows, 1);
    EXPECT_TRUE(isFormItemChecked(&form, pi::below));
    EXPECT_FALSE(isFormItemChecked(&form, pi::columns));
    closeForm(&form);
}

} // namespace
} // namespace legenddialog_test

// The option panels of the chart kinds, each run through the set-up of its
// kind on the headless window system as the user meets it: the subtype
// shown and handed back, the items that depend on each other, Esc and
// Cancel, the target window list and the table link, the graph file of an
// object chart, and the options of charts from a template.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "chart/dialogs/kindpanels.h"
#include "chart/model/chart.h"
#include "chart/model/chartdatacopy.h"
#include "chart/model/chartdefaults.h"
#include "chart/model/charttemplates.h"
#include "chart/model/chartrecalc.h"
#include "chart/model/kindsetup.h"
#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/resources/reslib.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "graph/model/graphprefs.h"
#include "resources/stringids.h"
#include "table/tabledocument.h"
#include "table/window/tableopen.h"
#include "table/window/tablewindowframe.h"
#include "tests/graph/editor/graphwindow_fixture.h"
#include "tests/support/allocfail.h"
#include "tests/table/window/formsteps.h"
#include "tests/views/dialog_fixture.h"
#include "views/fileselect.h"

namespace kindpanels_test {
namespace {

using Step = std::function<void(QplForm*)>;

// The item number is captured by value, since the step runs later, from the script, when this
// function has long returned. A click on a check box toggles it, so a test has to know how the box
// stands before it presses it.
Step press(int16_t item) {
    return [item](QplForm* f) { formsteps::click(f, item); };
}
// The key is queued rather than handed to the form, so it reaches the panel after this step has
// returned, by the same path as a key the user presses. That is why the form argument goes unused.
Step esc() {
    return [](QplForm*) { win::test::queueKey(win::vk::esc); };
}
// The text is copied into the step. The parameter is a reference, often to a temporary built from
// a literal, which is gone by the time the script plays the step.
Step type(int16_t item, const std::string& text) {
    return [item, text](QplForm* f) { formsteps::typeInto(f, item, text); };
}
bool checked(QplForm* f, int16_t item) { return isFormItemChecked(f, item) != 0; }

// Each panel's confirming and cancelling items and its lists.
namespace line {
// These numbers are item positions in the first form of RSCLINE and have to agree with the first
// row of the layout table in the template test: 27 and 28 are its exits, 26 its list, and 30
// stands among its check boxes. The same holds for the constants of the other panels.
constexpr int16_t ok = 27, cancel = 28, list = 26, link = 30;
}
namespace pie {
constexpr int16_t ok = 10, list = 14;
}
namespace line3d {
constexpr int16_t ok = 12, list = 17;
}
namespace area {
constexpr int16_t ok = 23;
}
namespace bar {
constexpr int16_t ok = 40;
}
namespace special {
constexpr int16_t ok = 38;
}
namespace table {
constexpr int16_t ok = 12;
}
namespace object {
// Here the cancelling item comes before the confirming one, the reverse of the other panels. The
// layout table lists the exits of this form as {3, 2}, confirm first, for that reason.
constexpr int16_t cancel = 2, ok = 3, list = 5;
}
namespace lineA {
constexpr int16_t ok = 15, list = 14;
}

// Fixture for the panel tests. It owns one chart, which a test may send through several set-ups in
// a row, so a later run starts from what the earlier ones left in the chart, in the stored choices
// and in link and path.
class KindPanels : public GraphWindowTest {
protected:
    void SetUp() override {
        GraphWindowTest::SetUp();
        // The stored choices outlive a panel and feed the next one of the same kind. They are
        // reset before and after a test, so that what one test confirmed does not become the
        // starting state of another.
        resetKindChoices();
        // setupChartKind reaches the panels through this table, so it has to be in place before
        // the first create or change. TearDown takes it out again.
        setKindPanelOps(&kKindPanels);
        chart = static_cast<Chart*>(allocMem(sizeof(Chart)));
        ASSERT_NE(chart, nullptr);
        initChart(chart);
    }
    void TearDown() override {
        // TearDown also runs when the assertion on the allocation fails in SetUp, and chart is
        // then still null.
        if (chart) freeChartParts(nullptr, chart, chartparts::unplaced);
        setKindPanelOps(nullptr);
        resetKindChoices();
        GraphWindowTest::TearDown();
    }
    // The set-up of a new chart of the kind with the panel played by the
    // steps; the set-up's result.
    int16_t create(int16_t kind, std::vector<Step> steps, QplWindow* table = nullptr) {
        // The 1 marks a new chart: the set-up may hand back a link state and a path, and the
        // target list is offered. The steps are taken by value and moved on, so a caller can build
        // one vector and use it for several runs.
        return runScripted(std::move(steps), [&] { return setupChartKind(kind, chart, table, 1, &link, path); });
    }
    // The same for a change of the chart's kind.
    int16_t change(int16_t kind, std::vector<Step> steps) {
        // The 0 marks a chart that already exists. It keeps its window and its data links, so
        // there is nowhere to return a link or a path and both pointers are null.
        return runScripted(std::move(steps), [&] { return setupChartKind(kind, chart, nullptr, 0, nullptr, nullptr); });
    }
    Chart* chart = nullptr;
    // It starts at -1, which is neither of the answers 0 and 1 that the panels give. A test can
    // thus tell a link box that was confirmed as unchecked from a set-up that wrote nothing at
    // all.
    int16_t link = -1;
    // Receives the file chosen in the object panel. An empty string means no file yet, and the
    // object panel refuses to confirm in that state, so a test that runs the panel repeatedly must
    // empty it between runs.
    char path[kObjectPathSize] = "";
};

// Every panel's template holds its items where the panel looks for them:
// the radio items of each choice in one group, the check boxes, the target
// list, the entries and the buttons that end the panel.
TEST_F(KindPanels, EveryTemplateHoldsItsItemsAsThePanelUsesThem) {
    // What one form must contain. resource and index name the form, since one resource file can
    // hold several: RSCLINE has the line panel at 0 and its two variants at 1 and 2. The vectors
    // hold item numbers within that form.
    struct Layout {
        const char* resource;
        int index;
        std::vector<std::vector<int16_t>> radioGroups;
        std::vector<int16_t> checks;
        int16_t list;
        std::vector<int16_t> entries;
        std::vector<int16_t> exits; // confirm and cancel
    };
    // The order inside a radio group is not sorted by item number. In most rows it follows the
    // subtypes: in the third RSCLINE form {5, 3, 4} stand for 1, 2 and 3. The last row is the form
    // of the template options, which has no radio group and confirms with item 2.
    const Layout layouts[] = {
        {"RSCLINE", 0, {{3, 4, 5, 21, 7, 22, 20, 6, 13, 14}, {32, 31}}, {23, 24, 33, 36, 34, 35, 30}, 26, {}, {27, 28}},
        {"RSCLINE", 1, {{3, 6, 7, 8}, {12, 11}}, {19, 18}, 14, {}, {15, 16}},
        {"RSCLINE", 2, {{5, 3, 4}}, {9, 16, 15}, 11, {}, {12, 13}},
        {"RSC3DLIN", 0, {{3, 4, 5, 6, 19, 20, 21, 22}}, {28, 26, 15, 27, 18}, 17, {}, {12, 13}},
        {"RSCFLAEC",
         0,
         {{3, 4, 5, 6, 7, 8, 9, 10, 19, 18, 17, 11}},
         {20, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 26},
         22,
         {},
         {23, 24}},
        {"RSCPROF", 0, {{3, 4, 5, 6}, {12, 11}}, {21, 20, 13, 19}, 18, {}, {14, 15}},
        {"RSCBALK",
         0,
         {{3, 4, 5, 6, 15, 16, 17, 18, 7, 19, 8, 20, 27, 28, 29, 30}, {36, 35}},
         {37, 44, 43},
         39,
         {},
         {40, 41}},
        {"RSCTORT", 0, {{3, 4, 5, 6, 7, 8}}, {9, 15}, 14, {}, {10, 11}},
        {"RSCTAB", 0, {{3, 4, 5, 6}}, {7, 8, 19, 18, 23, 17}, 16, {10, 20}, {12, 13}},
        {"RSCSPTYP",
         0,
         {{3, 4, 5, 13, 14, 16, 6, 7, 17, 25, 15, 23, 29, 31, 30, 42}, {34, 35}},
         {41, 33},
         37,
         {},
         {38, 39}},
        {"RSCPOLAR", 0, {{3, 4, 5}, {10, 11, 12}}, {15, 18, 25, 24}, 23, {14}, {19, 20}},
        {"RSCNOBJ", 0, {{11, 12, 8, 9, 16, 17}}, {6}, 5, {}, {3, 2}},
        {"RSCSPEC", 8, {}, {5, 6, 7, 12, 13, 8}, 9, {}, {2, 3}},
    };
    for (const Layout& l : layouts) {
        // The rows share the same expectations below, so the trace is what tells which resource
        // and form a failure belongs to.
        SCOPED_TRACE(testing::Message() << l.resource << " " << l.index);
        QplForm form{};
        ASSERT_TRUE(openForm(&form, l.resource, l.index, nullptr, 5));
        // An item number past the end of the form gives -1, which matches none of the expected
        // kinds. A form that has lost items therefore fails with the number of the item instead of
        // reading beyond the array.
        auto kindOf = [&](int16_t id) { return id <= form.lastItem ? itemKind(form.items[id]) : -1; };
        auto flagsOf = [&](int16_t id) { return id <= form.lastItem ? form.items[id].flags : uint16_t{0}; };
        for (const auto& group : l.radioGroups) {
            // The parent of the first radio item is the reference for its group. In the first
            // RSCLINE form, for instance, 4 to 14 must share the parent of 3, and 31 must share
            // the parent of 32. A radio item under another parent would not belong to the same
            // choice.
            const int16_t parent = parentFormItem(form.items, group[0]);
            for (int16_t id : group) {
                EXPECT_EQ(kindOf(id), 18) << id;
                EXPECT_NE(flagsOf(id) & itemflag::radio, 0) << id;
                EXPECT_EQ(parentFormItem(form.items, id), parent) << id << " in the group of " << group[0];
            }
        }
        for (int16_t id : l.checks) {
            EXPECT_EQ(kindOf(id), 18) << id;
            // Check boxes and radio items have the same kind, 18, and differ only in their flags.
            // The exit flag must be absent too, because an item that carries it ends the panel
            // when it is clicked.
            EXPECT_EQ(flagsOf(id) & (itemflag::radio | itemflag::exit), 0) << id;
        }
        EXPECT_EQ(kindOf(l.list), 36);
        for (int16_t id : l.entries) EXPECT_EQ(itemSubkind(form.items[id]), itemEntry) << id;
        for (int16_t id : l.exits) {
            EXPECT_EQ(itemSubkind(form.items[id]), itemButton) << id;
            EXPECT_NE(flagsOf(id) & itemflag::exit, 0) << id;
        }
        closeForm(&form);
    }
}

// Runs the line panel once for each case, starting from a stored subtype, and compares what
// reaches the chart after the clicks.
TEST_F(KindPanels, LineSubtypesComeBackAsTheRadiosAndVariantsSay) {
    struct Case {
        const char* name;
        int16_t stored;
        std::vector<int16_t> clicks;
        int16_t result;
    };
    // A subtype can carry variants on top of its radio item: box 34 adds 10 and box 35 adds 20.
    // Stored 8 with both clicked gives 8 + 10 + 20 = 38, and 29 = 9 + 20 loses its 20 when 35 is
    // clicked off. A value that no radio item stands for, such as 11, must come back unchanged as
    // long as nothing is chosen.
    const Case cases[] = {
        // "Lines by rows" keeps its own subtype: its curves are the rows
        // (as subtype 1 it drew the lines of the columns).
        {"radio 7 stands for subtype 5", 2, {7}, 5},
        {"radio 4", 1, {4}, 2},
        {"radio 14", 1, {14}, 10},
        {"18 untouched", 18, {}, 18},
        {"38 untouched", 38, {}, 38},
        {"8 with both variants", 8, {34, 35}, 38},
        {"29 without its variant", 29, {35}, 9},
        {"an unknown subtype untouched", 11, {}, 11},
    };
    for (const Case& c : cases) {
        // The panel reads its starting subtype from here when it opens, so the value has to be set
        // before each run. Otherwise a case would start from the result confirmed by the case
        // before it.
        kindChoices(1)->subtype = c.stored;
        std::vector<Step> steps;
        for (int16_t item : c.clicks) steps.push_back(press(item));
        // The confirming item has to be the last step. Nothing reaches the chart before it, and
        // the set-up returns only when the panel has ended.
        steps.push_back(press(line::ok));
        EXPECT_EQ(create(1, steps), 1) << c.name;
        EXPECT_EQ(chart->kind, 1) << c.name;
        EXPECT_EQ(chart->subtype, c.result) << c.name;
    }
}

TEST_F(KindPanels, LinePanelShowsTheVariantsAndKeepsSwitchBToItsSubtypes) {
    // 38 is 8 with both variants, so radio item 6, which stands for 8, and both variant boxes must
    // show as checked. The presses then move to subtype 3 through item 5 and to subtype 1 through
    // item 3.
    kindChoices(1)->subtype = 38;
    kindChoices(1)->percent = 1;
    // These start false and are expected true, so a step that never runs fails the test instead of
    // passing unnoticed.
    bool plusTen = false, plusTwenty = false, radio = false, switchB = false, switchBOnThree = false;
    bool bAfterEight = true, variantsOff = true;
    create(1,
           {[&](QplForm* f) {
                radio = checked(f, 6);
                plusTen = checked(f, 34);
                plusTwenty = checked(f, 35);
                switchB = formsteps::enabled(f, 24) && checked(f, 24);
            },
            press(5),
            [&](QplForm* f) {
                switchBOnThree = formsteps::enabled(f, 24);
                variantsOff = !formsteps::enabled(f, 34) && !formsteps::enabled(f, 35);
            },
            press(3), [&](QplForm* f) { bAfterEight = formsteps::enabled(f, 24) || checked(f, 24); }, press(line::ok)});
    EXPECT_TRUE(radio);
    EXPECT_TRUE(plusTen);
    EXPECT_TRUE(plusTwenty);
    EXPECT_TRUE(switchB) << "38 has its +20 variant: the percent switch stays";
    EXPECT_TRUE(switchBOnThree);
    EXPECT_TRUE(variantsOff);
    EXPECT_FALSE(bAfterEight) << "subtype 1 disables and unchecks the percent switch";
    EXPECT_EQ(chart->subtype, 1);
    // The stored percent was 1, yet the chart does not get the bit: going to subtype 1 unchecked
    // the switch, and the confirmed panel hands on the state of the box, not the stored value.
    EXPECT_EQ(chart->stateFlags & 0x4u, 0u);
}

TEST_F(KindPanels, LineEscChangesNothingAndOpensNoWindow) {
    // The window gives the target list an entry 1 to choose. Without it the check below that the
    // chart has no owner would hold whether or not Esc dropped the choice.
    QplWindow* graph = openNew();
    ASSERT_NE(graph, nullptr);
    KindChoices* c = kindChoices(1);
    c->subtype = 3;
    // Copied as a value, because c points at the stored choices themselves and would show any
    // change made by the panel on both sides of the comparison.
    const KindChoices before = *c;
    const int16_t result = create(
        1, {press(22), press(32), press(33), [](QplForm* f) { formsteps::clickEntry(f, line::list, 1); }, esc()});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(c->subtype, before.subtype);
    EXPECT_EQ(c->turned, before.turned);
    EXPECT_EQ(c->walls, before.walls);
    EXPECT_EQ(chart->owner, nullptr);
    // Still the starting value of the fixture: on Esc the set-up does not write the link state at
    // all, not even as 0.
    EXPECT_EQ(link, -1);
}

// Subtypes above 6 share the six radio items: 9 shows as 9 - 6 = 3, which is item 5. If the user
// chooses nothing, 9 goes back, while a press of item 8 gives the plain 6. Box 9 sets bit 0x4 of
// the state flags.
TEST_F(KindPanels, PieShowsStoredSubtypesAboveSixLower) {
    kindChoices(3)->subtype = 9;
    bool radioFive = false;
    EXPECT_EQ(create(3, {[&](QplForm* f) { radioFive = checked(f, 5); }, press(pie::ok)}), 1);
    EXPECT_TRUE(radioFive);
    EXPECT_EQ(chart->subtype, 9) << "an untouched subtype goes back as it came";
    EXPECT_EQ(create(3, {press(8), press(9), press(pie::ok)}), 1);
    EXPECT_EQ(chart->subtype, 6);
    EXPECT_NE(chart->stateFlags & 0x4u, 0u);
}

// Unlike in the line panel, Esc confirms here and the set-up returns 1; item 20 is the way out
// that keeps the values. A test that counts on Esc giving 0 cannot use this kind.
TEST_F(KindPanels, PolarEscTakesTheValuesAsConfirmed) {
    KindChoices* c = kindChoices(10);
    // The low digit holds the choice among items 10, 11 and 12: 2 shows as item 10 and 8 comes
    // from item 11. The rest of the word belongs to other settings, so the panel may replace just
    // that part, and 0x0202 becomes 0x0208.
    c->layoutMode = 0x0202;
    // The angle is stored in tenths of a degree: 900 shows as 90, and a typed 45 is stored as 450.
    // The second option holds a sign, which box 15 turns from 1 to -1.
    c->renderOption = 900;
    c->renderOption2 = 1;
    std::string angle;
    bool grid = false;
    const int16_t result = create(10, {[&](QplForm* f) {
                                           angle = formsteps::fieldText(f, 14);
                                           grid = checked(f, 10);
                                       },
                                       press(5), press(11), type(14, "45"), press(15), esc()});
    EXPECT_EQ(angle, "90");
    EXPECT_TRUE(grid);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(chart->kind, 10);
    EXPECT_EQ(chart->subtype, 3);
    EXPECT_EQ(chart->renderOption, 450);
    EXPECT_EQ(chart->renderOption2, -1);
    EXPECT_EQ(chart->layoutMode, 0x0208) << "0x200 kept, the grid bit replaced";
    // Its Cancel item changes nothing.
    c->renderOption = 900;
    // A confirmed 10 would have been stored as 100, so the unchanged 900 shows that the typed text
    // was dropped.
    EXPECT_EQ(create(10, {type(14, "10"), press(20)}), 0);
    EXPECT_EQ(c->renderOption, 900);
}

// This panel offers two kinds of chart. Its first radio items leave the kind at 8, while item 19
// turns the chart into kind 4 with subtype 5. That is why the stored choices of kind 8 hold a kind
// of their own, which the test has to set as well.
TEST_F(KindPanels, Line3DVariantAndSurfaces) {
    KindChoices* c = kindChoices(8);
    c->kind = 8;
    c->subtype = 19;
    bool radioSix = false, plusTen = false;
    EXPECT_EQ(create(8, {[&](QplForm* f) {
                             radioSix = checked(f, 6);
                             plusTen = checked(f, 28);
                         },
                         press(line3d::ok)}),
              1);
    EXPECT_TRUE(radioSix);
    EXPECT_TRUE(plusTen);
    EXPECT_EQ(chart->kind, 8);
    EXPECT_EQ(chart->subtype, 19);

    // Set to 0 so that the forced sorting can be seen: a surface needs sorted rows, so box 15 must
    // show checked and disabled although the stored value says otherwise, and the confirmed panel
    // must then store 1.
    c->curveMark = 0;
    bool sortedChecked = false, sortedEnabled = true, viewEnabled = false;
    EXPECT_EQ(create(8, {press(19),
                         [&](QplForm* f) {
                             sortedChecked = checked(f, 15);
                             sortedEnabled = formsteps::enabled(f, 15);
                             viewEnabled = formsteps::enabled(f, 26);
                         },
                         press(line3d::ok)}),
              1);
    EXPECT_TRUE(sortedChecked);
    EXPECT_FALSE(sortedEnabled);
    EXPECT_TRUE(viewEnabled);
    EXPECT_EQ(chart->kind, 4);
    EXPECT_EQ(chart->subtype, 5);
    EXPECT_EQ(c->curveMark, 1) << "rows sorted";
}

// The stored subtypes leave a gap, so values above it are shown 4 lower: 12 - 4 = 8, which is
// radio item 10. On the way back, item 8 is shown value 6 and gives 10, item 17 is shown value 11
// and gives 15, and item 5 is value 3, below the gap, and stays 3.
TEST_F(KindPanels, AreaShowsHighSubtypesFourLowerAndReturnsThemAsStored) {
    kindChoices(4)->subtype = 12;
    bool radioTen = false;
    EXPECT_EQ(create(4, {[&](QplForm* f) { radioTen = checked(f, 10); }, press(area::ok)}), 1);
    EXPECT_TRUE(radioTen) << "12 shows as 8";
    EXPECT_EQ(chart->subtype, 12);
    // Chosen anew, shown values above 4 go back 4 higher.
    EXPECT_EQ(create(4, {press(8), press(area::ok)}), 1);
    EXPECT_EQ(chart->subtype, 10);
    EXPECT_EQ(create(4, {press(17), press(area::ok)}), 1);
    EXPECT_EQ(chart->subtype, 15);
    EXPECT_EQ(create(4, {press(5), press(area::ok)}), 1);
    EXPECT_EQ(chart->subtype, 3);
}

// Takes each of the four boxes in turn, checks the other three first and then the box itself.
// Whatever was on before, that box must be the one left checked.
TEST_F(KindPanels, AreaGridBandsAndLevelOptionsExcludeEachOther) {
    kindChoices(4)->subtype = 2;
    constexpr int16_t kGroup[] = {20, 32, 35, 36};
    for (int16_t item : kGroup) {
        // Collects every box of the group that is still checked at the end, the pressed one
        // included, so the expected content is exactly that one item.
        std::vector<int16_t> others;
        bool allEnabled = true;
        std::vector<Step> steps;
        // Every other one checked first, then the item itself.
        for (int16_t other : kGroup)
            if (other != item) {
                // The click is made only if the box is off, because a second click would turn it
                // off again, and the round before may have left it checked. Checking one box can
                // uncheck another, so this state has to be read when the step runs, not when the
                // list of steps is built.
                steps.push_back([other](QplForm* f) {
                    if (!checked(f, other)) formsteps::click(f, other);
                });
            }
        // The item is captured by value and the results by reference. The references are good
        // because create plays all steps before it returns, within the same round of the loop. The
        // boxes must stay enabled while they exclude each other, so that the user can change over
        // with one click.
        steps.push_back([&, item](QplForm* f) {
            for (int16_t i : kGroup) allEnabled = allEnabled && formsteps::enabled(f, i);
            if (!checked(f, item)) formsteps::click(f, item);
        });
        steps.push_back([&](QplForm* f) {
            for (int16_t i : kGroup)
                if (checked(f, i)) others.push_back(i);
        });
        steps.push_back(press(area::ok));
        EXPECT_EQ(create(4, steps), 1) << item;
        EXPECT_TRUE(allEnabled) << item;
        EXPECT_EQ(others, std::vector<int16_t>{item});
    }
    // Item 20 was last unchecked: the grid is on; 36 checked last sets option F.
    EXPECT_EQ(kindChoices(4)->colourRamps, 1);
    EXPECT_EQ(kindChoices(4)->kindFlagSurface, 1);
    EXPECT_NE(chart->kindFlags & 0x10000000u, 0u);
}

// Checks that a subtype overrides stored settings it cannot use. Subtype 8 stands upright although
// turned was stored as 1, and subtype 4 takes no percent although percent was stored as 1.
TEST_F(KindPanels, BarSubtypesForceTheirOrientationAndPercent) {
    KindChoices* c = kindChoices(2);
    c->subtype = 8;
    c->turned = 1;
    bool upright = false, turnedEnabled = true;
    EXPECT_EQ(create(2, {[&](QplForm* f) {
                             upright = checked(f, 35);
                             turnedEnabled = formsteps::enabled(f, 36);
                         },
                         press(bar::ok)}),
              1);
    EXPECT_TRUE(upright);
    EXPECT_FALSE(turnedEnabled);
    EXPECT_EQ(chart->subtype, 8);
    EXPECT_EQ(chart->stateFlags & 0x8000u, 0u);

    c->subtype = 4;
    c->percent = 1;
    bool percentEnabled = true, percentChecked = true, onSeven = false;
    std::string text4, text7;
    // Three subtypes in one run: it opens on 4, where percent is off limits, goes to 7 through
    // item 17, where the box is free again, and ends on 2 through item 4. Box 44 changes its text
    // between the first two.
    EXPECT_EQ(create(2, {[&](QplForm* f) {
                             percentEnabled = formsteps::enabled(f, 37);
                             percentChecked = checked(f, 37);
                             text4 = trimmedItemText(f, 44);
                         },
                         press(17),
                         [&](QplForm* f) {
                             onSeven = formsteps::enabled(f, 37);
                             text7 = trimmedItemText(f, 44);
                         },
                         press(4), press(bar::ok)}),
              1);
    EXPECT_FALSE(percentEnabled);
    EXPECT_FALSE(percentChecked);
    EXPECT_TRUE(onSeven);
    // The button shows its mnemonic marker as '~'.
    const auto asShown = [](StringId id) {
        std::string s = getResString(id);
        s[s.find('[')] = '~';
        return s;
    };
    EXPECT_EQ(text4, asShown(ids::analysis::switchTextFrame));
    EXPECT_EQ(text7, asShown(ids::analysis::switchTextWalls));
    EXPECT_EQ(chart->subtype, 2);
    // The stored value was 1. Subtype 4 unchecked the box, and enabling it again for subtype 7 did
    // not check it, so the confirmed panel stores 0.
    EXPECT_EQ(c->percent, 0);
}

// Item 17 gives subtype 9, which rules out both the frame and the turned position, although both
// were stored as 1. Bit 0x8000 of the state flags tells whether the chart is turned. The second
// run shows that the restriction goes away with the subtype.
TEST_F(KindPanels, SpecialHistogramTakesNoFrameAndStandsUpright) {
    KindChoices* c = kindChoices(6);
    c->subtype = 4;
    c->turned = 1;
    c->walls = 1;
    bool frameEnabled = true, upright = false, turnEnabled = true, turnBack = false;
    EXPECT_EQ(create(6, {press(17),
                         [&](QplForm* f) {
                             frameEnabled = formsteps::enabled(f, 41);
                             upright = checked(f, 35);
                             turnEnabled = formsteps::enabled(f, 34);
                         },
                         press(special::ok)}),
              1);
    EXPECT_FALSE(frameEnabled);
    EXPECT_TRUE(upright);
    EXPECT_FALSE(turnEnabled);
    EXPECT_EQ(chart->subtype, 9);
    EXPECT_EQ(chart->stateFlags & 0x8000u, 0u);
    // A box plot may be turned again.
    EXPECT_EQ(create(6, {press(13), [&](QplForm* f) { turnBack = formsteps::enabled(f, 34); }, press(34),
                         press(special::ok)}),
              1);
    EXPECT_TRUE(turnBack);
    EXPECT_EQ(chart->subtype, 4);
    EXPECT_NE(chart->stateFlags & 0x8000u, 0u);
}

TEST_F(KindPanels, LineVariantsAndProfilesKeepTheirSwitchesToTheirSubtypes) {
    // The second line variant: the percent switch belongs to subtype 3.
    kindChoices(12)->subtype = 3;
    kindChoices(12)->percent = 1;
    bool radio = false, onThree = false, offOnOne = true;
    // In this form the radio items are out of order: item 4 stands for subtype 3 and item 5 for
    // subtype 1. Item 12 is the confirming button here, while in the panel of kind 11 further down
    // the same number is the radio item for turned.
    EXPECT_EQ(
        create(12, {[&](QplForm* f) {
                        radio = checked(f, 4);
                        onThree = formsteps::enabled(f, 9) && checked(f, 9);
                    },
                    press(5), [&](QplForm* f) { offOnOne = formsteps::enabled(f, 9) || checked(f, 9); }, press(12)}),
        1);
    EXPECT_TRUE(radio);
    EXPECT_TRUE(onThree);
    EXPECT_FALSE(offOnOne);
    EXPECT_EQ(chart->kind, 12);
    EXPECT_EQ(chart->subtype, 1);
    EXPECT_EQ(chart->stateFlags & 0x4u, 0u);

    // The first variant: the switch's text follows the subtype.
    kindChoices(11)->subtype = 1;
    std::string before, after;
    EXPECT_EQ(create(11, {[&](QplForm* f) { before = trimmedItemText(f, 19); }, press(8),
                          [&](QplForm* f) { after = trimmedItemText(f, 19); }, press(12), press(lineA::ok)}),
              1);
    EXPECT_NE(before, after);
    EXPECT_EQ(chart->subtype, 4);
    EXPECT_NE(chart->stateFlags & 0x8000u, 0u) << "turned";

    // Profiles: 15 is subtype 5 with its variant; only subtypes 1 and 2 may
    // leave their rows unsorted.
    kindChoices(7)->subtype = 15;
    kindChoices(7)->curveMark = 0;
    bool five = false, variant = false, sortedForced = false, sortedFree = false, variantOff = true;
    EXPECT_EQ(create(7, {[&](QplForm* f) {
                             five = checked(f, 6);
                             variant = checked(f, 21);
                             sortedForced = checked(f, 13) && !formsteps::enabled(f, 13);
                         },
                         press(3),
                         [&](QplForm* f) {
                             sortedFree = formsteps::enabled(f, 13);
                             variantOff = !formsteps::enabled(f, 21);
                         },
                         press(14)}),
              1);
    EXPECT_TRUE(five);
    EXPECT_TRUE(variant);
    EXPECT_TRUE(sortedForced);
    EXPECT_TRUE(sortedFree);
    EXPECT_TRUE(variantOff);
    EXPECT_EQ(chart->kind, 7);
    EXPECT_EQ(chart->subtype, 1);
    // Set again because the run above confirmed subtype 1. This time nothing is clicked, and the
    // variant must survive the way through the panel.
    kindChoices(7)->subtype = 15;
    EXPECT_EQ(create(7, {press(14)}), 1);
    EXPECT_EQ(chart->subtype, 15) << "untouched";
}

TEST_F(KindPanels, TableLengthsTypedInMillimetresComeBackInCentimetres) {
    // The unit changes what the fields show and accept, not what is stored. The stored 0.2 cm
    // shows as 2, and a typed 7.5 mm is stored as 0.75 cm.
    graphPreferences().unit = 0; // mm
    KindChoices* c = kindChoices(5);
    c->tableValues[0] = 0.2;
    c->tableValues[1] = 0.3;
    std::string shown1, shown2, unit;
    EXPECT_EQ(create(5, {[&](QplForm* f) {
                             shown1 = formsteps::fieldText(f, 10);
                             shown2 = formsteps::fieldText(f, 20);
                             unit = trimmedItemText(f, 11);
                         },
                         type(10, "7.5"), type(20, "12"), press(5), press(19), press(table::ok)}),
              1);
    EXPECT_EQ(shown1, "2");
    EXPECT_EQ(shown2, "3");
    EXPECT_EQ(unit, "mm");
    EXPECT_DOUBLE_EQ(chart->tableLayout.values[0], 0.75);
    EXPECT_DOUBLE_EQ(chart->tableLayout.values[1], 1.2);
    EXPECT_EQ(chart->subtype, 3);
    EXPECT_EQ(c->tableSwitches[2], 0) << "item 19 checked turns the switch off";
}

// Each switch of the table panel names what it changes in the drawn table:
// the frame and background of the whole table, equal column widths, the
// row names and the column titles (left out while their box is checked),
// equal row heights. They stood as "Title row", "Row names", "No ruling of
// the header", "No outer frame" and "Totals", none of which their bits do.
TEST_F(KindPanels, TableSwitchesNameWhatTheTableShows) {
    ASSERT_EQ(create(5, {press(table::ok)}), 1);
    // The flags of a panel confirmed untouched are the reference. Each round below starts from the
    // same reset choices and clicks one box, so its flags differ from these just by what that box
    // does.
    const int32_t plain = chart->tableLayout.flags;
    int32_t checkedSwitches = 0;
    for (const int16_t item : {7, 8, 19, 18, 23}) {
        SCOPED_TRACE("item " + std::to_string(item));
        resetKindChoices();
        std::string label;
        bool boxChecked = false;
        ASSERT_EQ(create(5, {[&](QplForm* f) {
                                 label = trimmedItemText(f, item);
                                 // Read before the click and inverted, because the panel is
                                 // confirmed right after it and the box can no longer be asked.
                                 boxChecked = !checked(f, item); // as the click leaves it
                                 formsteps::click(f, item);
                             },
                             press(table::ok)}),
                  1);
        // The mnemonic marker can stand inside a word and would keep the searches below from
        // finding it.
        std::erase_if(label, [](char ch) { return ch == '[' || ch == '~'; });
        const auto says = [&label](const char* words) { return label.find(words) != std::string::npos; };
        // The exclusive or leaves the bits that the click changed, whether it set or cleared them.
        // If a box changed two bits, the result would equal none of the single values below.
        const int32_t bit = chart->tableLayout.flags ^ plain;
        // Each comparison works in both directions: the label must have the words if the box
        // changes that bit, and must not have them if it changes another. The search leaves out
        // the first letter so that it finds the word with a capital or a small one.
        EXPECT_EQ(says("rame"), bit == 0x1) << label << std::hex << " toggles 0x" << bit;
        EXPECT_EQ(says("column widths"), bit == 0x8) << label << std::hex << " toggles 0x" << bit;
        EXPECT_EQ(says("row names"), bit == 0x10) << label << std::hex << " toggles 0x" << bit;
        EXPECT_EQ(says("column titles"), bit == 0x20) << label << std::hex << " toggles 0x" << bit;
        EXPECT_EQ(says("row heights"), bit == 0x20000) << label << std::hex << " toggles 0x" << bit;
        // A box that says "No" leaves its part out while checked.
        EXPECT_EQ(says("No "), boxChecked == ((chart->tableLayout.flags & bit) == 0)) << label;
        ++checkedSwitches;
    }
    EXPECT_EQ(checkedSwitches, 5);
}

TEST_F(KindPanels, TargetListOffersTheGraphWindowsForANewChartOnly) {
    // No graph window: the list holds its first entry and the chart goes to
    // a new window.
    std::vector<std::string> entries;
    EXPECT_EQ(create(1, {[&](QplForm* f) { entries = listTexts(f, line::list); }, press(line::ok)}), 1);
    // Entry 0 stands for a new window and bears the title of an untitled one. Choosing it leaves
    // the owner null; the open graph windows follow from entry 1 on.
    EXPECT_EQ(entries, std::vector<std::string>{getResString(ids::grapheditor::untitledTitle)});
    EXPECT_EQ(chart->owner, nullptr);

    QplWindow* first = openNew();
    QplWindow* second = openNew();
    ASSERT_TRUE(first && second);
    // With two windows open the list has three entries, and entry 2 is the window opened last.
    EXPECT_EQ(create(1, {[&](QplForm* f) { entries = listTexts(f, line::list); },
                         [](QplForm* f) { formsteps::clickEntry(f, line::list, 2); }, press(line::ok)}),
              1);
    EXPECT_EQ(entries.size(), 3u);
    EXPECT_EQ(chart->owner, second);

    // A changed chart keeps its window: every panel, the first line variant
    // and the 3-D line panel among them, offers the list to a new chart and
    // disables it for a changed one (those two left it enabled, and the
    // window chosen there was dropped).
    struct Case {
        int16_t kind;
        int16_t list;
        int16_t ok;
    };
    // Kind 10 is not among the cases: its panel confirms on Esc, and the run for a new chart below
    // expects Esc to give 0.
    const Case cases[] = {{1, line::list, line::ok},
                          {2, 39, bar::ok},
                          {3, pie::list, pie::ok},
                          {4, 22, area::ok},
                          {5, 16, table::ok},
                          {6, 37, special::ok},
                          {7, 18, 14},
                          {8, line3d::list, line3d::ok},
                          {11, lineA::list, lineA::ok},
                          {12, 11, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        bool enabled = false;
        EXPECT_EQ(create(c.kind, {[&](QplForm* f) { enabled = formsteps::enabled(f, c.list); }, esc()}), 0);
        EXPECT_TRUE(enabled) << "offered to a new chart";
        // The chart needs a window before its kind is changed. It is the first one, while the step
        // below clicks entry 2, the second, so a choice wrongly taken from the disabled list would
        // show in the owner.
        chart->owner = first;
        // Set to the wrong answer before the run, so that the step has to read the list for the
        // check to pass.
        enabled = true;
        change(c.kind, {[&](QplForm* f) { enabled = formsteps::enabled(f, c.list); },
                        [&](QplForm* f) { formsteps::clickEntry(f, c.list, 2); }, press(c.ok)});
        EXPECT_FALSE(enabled) << "offered to a changed chart";
        EXPECT_EQ(chart->owner, first);
        EXPECT_EQ(chart->kind, c.kind);
    }
}

// The link box is offered where its state is taken: for a new chart, whose
// data copy it links to the table file. A change of kind leaves the chart's
// links as they are, so there the box stands disabled and shows whether the
// chart reads its data from a table file (it was enabled, checked whatever
// the chart had, and what the user made of it was dropped).
TEST_F(KindPanels, TheLinkBoxIsOfferedForANewChartAndShowsAnExistingChartsLink) {
    struct Case {
        int16_t kind;
        int16_t link; // the panel's link box
        const char* panel;
    };
    const Case cases[] = {
        {1, line::link, "line"}, {2, 43, "bar"},     {3, 15, "pie"},     {4, 26, "area"},
        {5, 17, "table"},        {6, 33, "special"}, {7, 19, "profile"}, {8, 18, "3-D line"},
        {10, 24, "polar"},       {11, 18, "line A"}, {12, 15, "line B"},
    };
    // The data set's table: none (the name of a data set without table), or
    // a file.
    struct Existing {
        const char* table;
        bool linked;
    };
    // The name of a data set without table is a text like a path, but it must count as no link.
    // The file name is written in pieces because a hexadecimal escape takes in every hex digit
    // that follows: the f of the second piece and the b of the last would otherwise become part of
    // the character before them.
    const Existing charts[] = {{nullptr, false},
                               {getResString(ids::graph::defaultTableName), false},
                               {"/home/messung/Kr\xC3\xA4"
                                "fte \xC3\x9C"
                                "bersicht.QTF",
                                true}};
    for (const Case& c : cases) {
        for (const Existing& existing : charts) {
            for (const bool creating : {true, false}) {
                SCOPED_TRACE(std::string(c.panel) + (creating ? ", new chart" : ", changed kind") + ", table " +
                             (existing.table ? existing.table : "none"));
                // The chart is the same in all rounds, so its data link is set anew for each one.
                // It is set for new charts too, to show that their box does not depend on it.
                ASSERT_EQ(setSingleDataLink(&chart->dataStore, 1, 5, existing.table), 1);
                // enabled starts with the wrong answer. panelSeen tells on its own whether the
                // step ran, since the other two values could otherwise be left over from here.
                bool enabled = !creating, shownChecked = !existing.linked, panelSeen = false;
                // The result of these runs is not checked, because Esc gives 1 for kind 10 and 0
                // for the others. What counts is how the box stands when the panel opens.
                const std::vector<Step> steps = {[&](QplForm* f) {
                                                     panelSeen = true;
                                                     enabled = formsteps::enabled(f, c.link);
                                                     shownChecked = checked(f, c.link);
                                                 },
                                                 esc()};
                link = -1;
                if (creating)
                    create(c.kind, steps);
                else
                    change(c.kind, steps);
                ASSERT_TRUE(panelSeen);
                EXPECT_EQ(enabled, creating);
                EXPECT_EQ(shownChecked, creating || existing.linked);
            }
        }
    }
    // What the box says for a new chart is what the set-up receives.
    EXPECT_EQ(create(2, {press(43), press(bar::ok)}), 1);
    EXPECT_EQ(link, 0);
    // The box starts checked again although the run before confirmed it unchecked: the answer
    // holds for one chart and is not kept among the stored choices.
    EXPECT_EQ(create(2, {press(bar::ok)}), 1);
    EXPECT_EQ(link, 1);
}

TEST_F(KindPanels, NeverSavedTableAsksBeforeTheLinkStays) {
    QplWindow* table = openTableWindow("", "", 0, tableopen::hidden);
    ASSERT_NE(table, nullptr);
    clearShownMessages();
    // The answer stays set for the questions that follow, so the second run below gets No as well.
    setMessageAnswer(0); // No
    bool linkChecked = true;
    // The question comes while the panel opens, before the first step: that step already finds the
    // box unchecked.
    EXPECT_EQ(create(1, {[&](QplForm* f) { linkChecked = checked(f, line::link); }, press(line::ok)}, table), 1);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::analysis::tableLinkUnsaved});
    EXPECT_FALSE(linkChecked);
    EXPECT_EQ(link, 0);

    // Checked again by the user: asked again, and refused again.
    clearShownMessages();
    EXPECT_EQ(create(1, {press(line::link), press(line::ok)}, table), 1);
    // One question from opening the panel and one from the click that checks the box again. Both
    // are refused, so the link is 0 in the end.
    EXPECT_EQ(shownMessageIds().size(), 2u);
    EXPECT_EQ(link, 0);

    // A table with a file keeps the link without a question.
    const std::string file = (std::filesystem::temp_directory_path() / "kindpanels_linked.qtf").string();
    // A table counts as saved through its path together with the flag set next. Nothing is written
    // to that path, so no file has to be cleaned up.
    setTablePath(table, file.c_str());
    tableDocumentOf(table)->flags |= tableflag::hasFile;
    clearShownMessages();
    EXPECT_EQ(create(1, {press(line::ok)}, table), 1);
    EXPECT_TRUE(shownMessageIds().empty());
    EXPECT_EQ(link, 1);
}

// Whatever allocation fails in a panel's run, the panel either runs as
// usual or reports and returns 0 with every value as it was; a failed fill
// of the target list reports lack of memory and shows no form.
TEST_F(KindPanels, AFailedTargetListChangesNothing) {
    // An open window makes the target list hold more than its first entry, so filling it has
    // something to allocate for.
    ASSERT_NE(openNew(), nullptr);
    KindChoices* c = kindChoices(2);
    c->subtype = 5;
    bool listFailureSeen = false;
    // Round n lets the n-th allocation of the set-up fail. The rounds go on until one ends without
    // a failure, which means that n is past the last allocation; the limit of 400 keeps the loop
    // finite.
    for (int32_t n = 1; n < 400; ++n) {
        clearShownMessages();
        bool ran = false;
        if (!win::classProc("qavo-test-script")) win::registerClass("qavo-test-script", scriptTickProc, 0, 0);
        // The script is put together by hand instead of through runScripted, so that its own
        // allocations come before failAllocation and are not counted among those of the panel.
        DialogScript script;
        script.steps = {[&](QplForm*) {
            ran = true;
            win::test::queueKey(win::vk::esc);
        }};
        script.ticker = win::createWindow({.className = "qavo-test-script"});
        // A shared pointer to a local object, read by the timer procedure. It has to be cleared
        // before the script goes out of scope at the end of the round.
        currentScript() = &script;
        win::startTimer(script.ticker, 1, 2);
        failAllocation(n);
        const int16_t result = setupChartKind(2, chart, nullptr, 1, &link, path);
        // Asked before the next line ends the failing, and that line comes before the clean-up, so
        // that stopping the timer and destroying the window cannot meet the failure.
        const bool failed = allocationFailed();
        failAllocation(0);
        win::stopTimer(script.ticker, 1);
        win::destroyWindow(script.ticker);
        currentScript() = nullptr;
        // 0 is right in both outcomes: either the panel ran and its step queued Esc, or a failure
        // kept it from opening.
        EXPECT_EQ(result, 0) << n;
        EXPECT_EQ(c->subtype, 5) << n;
        // A failed fill of the list is recognised by two signs together: no step ran, so no form
        // was shown, and lack of memory is the one message. At least one round must look like
        // this, or the case was never reached.
        if (!ran && shownMessageIds() == std::vector<StringId>{ids::graph::outOfMemory}) listFailureSeen = true;
        if (!failed) break;
    }
    EXPECT_TRUE(listFailureSeen);
}

TEST_F(KindPanels, ObjectPanelWantsAGraphFileOfItsOwn) {
    // A new chart without a file is refused, and the panel stays.
    clearShownMessages();
    bool stayed = false;
    // The step after the refused confirmation can run only if the panel is still open. The first
    // of the two messages comes with the opening of the panel, the second with the refusal.
    EXPECT_EQ(create(13, {press(object::ok), [&](QplForm*) { stayed = true; }, press(object::cancel)}), 0);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(shownMessageIds(),
              (std::vector<StringId>{ids::analysis::objectChartInfo, ids::analysis::objectFileMissing}));
    // Esc does not pass that check either.
    clearShownMessages();
    EXPECT_EQ(create(13, {esc()}), 0);
    EXPECT_EQ(shownMessageIds(),
              (std::vector<StringId>{ids::analysis::objectChartInfo, ids::analysis::objectFileMissing}));
}

// Adds a directory of its own with two files for the tests that choose a graph file. The current
// directory belongs to the whole process, so it is changed for the length of a test and moved away
// again afterwards.
class ObjectFiles : public KindPanels {
protected:
    void SetUp() override {
        KindPanels::SetUp();
        // The process number keeps test programs that run at the same time out of each other's
        // directory.
        dir = std::filesystem::temp_directory_path() / ("kindpanels_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        // The dialog starts in the graph-file directory: the current one here.
        std::filesystem::current_path(dir);
        const char graph[] = "Q9G3";
        // Both files have the same content, so when one is taken and the other refused, the name
        // makes the difference. Each stream is a temporary and closes at the end of its statement,
        // which puts the content on disk before the panel looks for it.
        for (const char* name : {"picture.qgf", "notes.txt"}) std::ofstream(dir / name) << graph;
    }
    void TearDown() override {
        // The process has to leave the directory before it is removed; otherwise it would stand in
        // one that no longer exists, and some systems refuse the removal.
        std::filesystem::current_path(std::filesystem::temp_directory_path());
        std::filesystem::remove_all(dir);
        KindPanels::TearDown();
    }
    // Steps that choose the file by its name in the file dialog.
    static std::vector<Step> chooseFile(const std::string& name) {
        // Item 13 of the object panel opens the file dialog. The next two steps then act on that
        // dialog, and the steps a test adds afterwards act on the panel again.
        return {press(13), type(fileitem::name, name), press(fileitem::ok)};
    }
    std::filesystem::path dir;
};

TEST_F(ObjectFiles, AFileOfAnotherTypeIsNamedAndNotTaken) {
    clearShownMessages();
    std::vector<Step> steps = chooseFile("notes.txt");
    bool listEnabled = true;
    steps.push_back([&](QplForm* f) { listEnabled = formsteps::enabled(f, object::list); });
    steps.push_back(press(object::ok));
    steps.push_back(press(object::cancel));
    EXPECT_EQ(create(13, steps), 0);
    const std::vector<ShownMessage> shown = shownMessages();
    // The three are the notice on opening, the file that cannot be opened, with its full path as
    // argument, and the missing file when the panel is confirmed without one. The count is
    // asserted first because the entries are read by index.
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[1].id, ids::graph::fileCannotOpen);
    EXPECT_EQ(shown[1].args, std::vector<std::string>{(dir / "notes.txt").string()});
    EXPECT_EQ(shown[2].id, ids::analysis::objectFileMissing);
    // As long as no file has been taken there is nothing to place, so the target list stays
    // disabled.
    EXPECT_FALSE(listEnabled);
    EXPECT_EQ(std::string(path), "");
}

TEST_F(ObjectFiles, AGraphFileGoesIntoItsWindowUnlessThatWindowShowsIt) {
    QplWindow* graph = openNew();
    ASSERT_NE(graph, nullptr);
    const std::string file = (dir / "picture.qgf").string();
    // The title is what tells the panel which file a window shows, so writing the path there makes
    // the window count as showing the file without loading it.
    std::snprintf(graph->title, sizeof graph->title, "%s", file.c_str());
    clearShownMessages();
    std::vector<Step> steps = chooseFile("picture.qgf");
    // The first attempt sends the file to the window that already shows it and must be refused
    // with the panel left open. The second chooses entry 0, a new window, and item 12, the second
    // choice, which gives subtype 2.
    steps.push_back([](QplForm* f) { formsteps::clickEntry(f, object::list, 1); });
    bool stayed = false;
    steps.push_back(press(object::ok));
    steps.push_back([&](QplForm*) { stayed = true; });
    steps.push_back([](QplForm* f) { formsteps::clickEntry(f, object::list, 0); });
    steps.push_back(press(12));
    steps.push_back(press(object::ok));
    EXPECT_EQ(create(13, steps), 1);
    EXPECT_TRUE(stayed);
    std::vector<StringId> ids;
    for (const ShownMessage& m : shownMessages()) ids.push_back(m.id);
    // The first and the last message are checked by position, and those between them, if any, are
    // left open.
    ASSERT_GE(ids.size(), 2u);
    EXPECT_EQ(ids[0], ids::analysis::objectChartInfo);
    EXPECT_EQ(ids.back(), ids::analysis::objectFileShownThere);
    EXPECT_EQ(std::string(path), file);
    EXPECT_EQ(chart->owner, nullptr) << "the first entry: a new window";
    EXPECT_EQ(chart->kind, 13);
    EXPECT_EQ(chart->subtype, 2);
}

// The object panel's choices name how the map shows its classes of values,
// which is what the subtype chosen gives the map's shapes: outlines graded
// in colour or in width, fills in a colour ramp, or hatching made denser or
// thicker. They stood as the place and the scale of a picture ("Top left",
// "Own size"), which the chart does not choose.
TEST_F(ObjectFiles, TheChoicesNameHowTheClassesAreShown) {
    constexpr uint32_t kOutlineColours = 0x100000, kOutlineWidths = 0x8000, kRamp = 0x200, kSingleHatch = 0x200000,
                       kHorizontalHatch = 0x2;
    // The mask keeps the bits that tell the six choices apart, so that other options of the curve
    // do not disturb the comparison with 0 below.
    constexpr uint32_t kSchemes = kOutlineColours | kOutlineWidths | kRamp | kSingleHatch | kHorizontalHatch;
    int32_t checked = 0;
    for (const int16_t radio : {11, 12, 8, 9, 16, 17}) {
        SCOPED_TRACE("radio " + std::to_string(radio));
        resetKindChoices();
        // The chosen file would otherwise carry over from the round before. Emptied, each round
        // has to choose it anew like a new chart.
        path[0] = '\0';
        std::string label;
        std::vector<Step> steps = chooseFile("picture.qgf");
        steps.push_back([&](QplForm* f) {
            label = trimmedItemText(f, radio);
            formsteps::click(f, radio);
        });
        steps.push_back(press(object::ok));
        ASSERT_EQ(create(13, steps), 1);
        std::erase_if(label, [](char ch) { return ch == '[' || ch == '~'; });
        const auto says = [&label](const char* word) { return label.find(word) != std::string::npos; };
        ASSERT_EQ(chart->kind, 13);
        // The set-up stores the subtype; this call turns it into the option bits of the curve, so
        // it must run before they are read.
        deriveKindFlags(chart);
        const uint32_t o = chart->templateCurve.options & kSchemes;
        EXPECT_EQ(says("Outline"), (o & kOutlineColours) != 0) << label << std::hex << " options 0x" << o;
        EXPECT_EQ(says("widths"), (o & kOutlineWidths) != 0) << label << std::hex << " options 0x" << o;
        EXPECT_EQ(says("ramp"), (o & kRamp) != 0) << label << std::hex << " options 0x" << o;
        // This choice has no bit of its own. It is recognised by the absence of the other five, so
        // its label must appear exactly when none of them is set.
        EXPECT_EQ(says("Cross"), o == 0) << label << std::hex << " options 0x" << o;
        EXPECT_EQ(says("Single"), (o & kSingleHatch) != 0) << label << std::hex << " options 0x" << o;
        EXPECT_EQ(says("Horizontal"), (o & kHorizontalHatch) != 0) << label << std::hex << " options 0x" << o;
        ++checked;
    }
    EXPECT_EQ(checked, 6);
}

TEST_F(KindPanels, TemplateOptionsRebuildTheWordWithTheLink) {
    const std::string file = (std::filesystem::temp_directory_path() / "kindpanels_template.qtf").string();
    QplWindow* table = openTableWindow("", "", 0, tableopen::hidden);
    ASSERT_NE(table, nullptr);
    setTablePath(table, file.c_str());
    tableDocumentOf(table)->flags |= tableflag::hasFile;
    QplWindow* graph = openNew();
    ASSERT_NE(graph, nullptr);
    struct Case {
        int16_t in;
        std::vector<int16_t> clicks;
        int16_t out;
    };
    // Bit 0x8 belongs to the link, box 8, which starts checked here whatever the word says: 0
    // gains it without a click, and so does 0x04. Bit 0x4 has no box and is dropped, so an
    // untouched 0x7F comes back as 0x7B. In the third case the three clicks take 0x1, 0x20 and 0x8
    // out of 0x7B and leave 0x52.
    const Case cases[] = {
        {0, {5, 6, 7, 12, 13}, 0x1 | 0x2 | 0x8 | 0x10 | 0x20 | 0x40},
        {0x7F, {}, 0x7B},
        {0x7F, {5, 12, 8}, 0x2 | 0x10 | 0x40},
        {0x04, {6}, 0x2 | 0x8},
    };
    for (const Case& c : cases) {
        int16_t options = c.in;
        // A window is passed in on purpose: the list starts on its first entry all the same, so
        // confirming without a choice must replace it by null.
        QplWindow* chosen = graph;
        std::vector<Step> steps;
        for (int16_t item : c.clicks) steps.push_back(press(item));
        steps.push_back(press(2));
        EXPECT_EQ(runScripted(steps, [&] { return editTemplateOptions(&chosen, table, &options); }), 1);
        EXPECT_EQ(options, c.out) << c.in;
        EXPECT_EQ(chosen, nullptr) << "the first entry";
    }
    // The window chosen is taken; Cancel keeps the word and the window.
    int16_t options = 0x3;
    QplWindow* chosen = nullptr;
    EXPECT_EQ(runScripted({[](QplForm* f) { formsteps::clickEntry(f, 9, 1); }, press(2)},
                          [&] { return editTemplateOptions(&chosen, table, &options); }),
              1);
    EXPECT_EQ(chosen, graph);
    chosen = nullptr;
    EXPECT_EQ(runScripted({press(5), [](QplForm* f) { formsteps::clickEntry(f, 9, 1); }, press(3)},
                          [&] { return editTemplateOptions(&chosen, table, &options); }),
              0);
    // 0xB is what the confirmed run before made of 0x3, with 0x8 added for the link. The click on
    // box 5 in the cancelled run would have changed it, and the window chosen there is dropped in
    // the same way.
    EXPECT_EQ(options, 0xB);
    EXPECT_EQ(chosen, nullptr);
}

} // namespace
} // namespace kindpanels_test

// The set-up of chart kinds: remembered choices, what a panel starts from,
// and what the confirmed choices write into the chart.
#include "chart/model/kindsetup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "chart/model/chart.h"
#include "chart/model/chartcomputeops.h"
#include "chart/model/chartdatacopy.h"
#include "chart/model/datastore.h"
#include "framework/base/ownedstring.h"
#include "resources/stringids.h"
#include "tests/chart/model/chartfixture.h"
#include "tests/support/messagebox_double.h"

namespace {

// The panel double: records what each panel was shown, then lets the test
// change the choices and confirm or cancel.
struct PanelScript {
    std::vector<KindChoices> shown;
    std::vector<std::string> resources;
    std::function<void(KindPanelRequest*)> edit;
    int16_t answer = 1;
};
PanelScript* gScript = nullptr;

int16_t runPanelDouble(KindPanelRequest* request) {
    gScript->shown.push_back(*request->choices);
    gScript->resources.emplace_back(request->resource);
    if (gScript->edit) gScript->edit(request);
    return gScript->answer;
}
constexpr KindPanelOps kPanelDouble{.runKindPanel = runPanelDouble};

int16_t gColumnAnswer = 1;
int16_t checkColumnsDouble(Chart*, ColumnTypeCounts*) { return gColumnAnswer; }
constexpr ChartComputeOps kComputeDouble{.checkColumns = checkColumnsDouble};

class KindSetup : public ::testing::Test {
protected:
    void SetUp() override {
        resetKindChoices();
        gScript = &script;
        setKindPanelOps(&kPanelDouble);
        setChartComputeOps(&kComputeDouble);
        gColumnAnswer = 1;
        clearShownMessages();
    }
    void TearDown() override {
        setKindPanelOps(nullptr);
        setChartComputeOps(nullptr);
        gScript = nullptr;
        for (Chart* c : charts) destroyChart(c);
    }
    Chart* chart() {
        charts.push_back(newDefaultChart());
        return charts.back();
    }
    int16_t create(Chart* c, int16_t kind) { return setupChartKind(kind, c, nullptr, 1, nullptr, nullptr); }
    int16_t edit(Chart* c, int16_t kind) { return setupChartKind(kind, c, nullptr, 0, nullptr, nullptr); }

    PanelScript script;
    std::vector<Chart*> charts;
};

TEST_F(KindSetup, SecondLineChartStartsFromTheFirstOnesChoices) {
    script.edit = [](KindPanelRequest* r) {
        r->choices->subtype = 5;
        r->choices->percent = 1;
        r->choices->curveMark = 0;
    };
    Chart* first = chart();
    ASSERT_EQ(create(first, 1), 1);
    EXPECT_EQ(first->kind, 1);
    EXPECT_EQ(first->subtype, 5);
    EXPECT_TRUE(first->stateFlags & 0x4);
    EXPECT_EQ(first->slots[32].options5 & 0x100000, 0u);

    script.edit = nullptr;
    Chart* second = chart();
    ASSERT_EQ(create(second, 1), 1);
    ASSERT_EQ(script.shown.size(), 2u);
    EXPECT_EQ(script.shown[1].subtype, 5);
    EXPECT_EQ(script.shown[1].percent, 1);
    EXPECT_EQ(script.shown[1].curveMark, 0);
    EXPECT_EQ(second->subtype, 5);
    EXPECT_EQ(script.resources[0], "RSCLINE");
}

TEST_F(KindSetup, BarTurnedIntoPieShowsTheLastPieChoices) {
    script.edit = [](KindPanelRequest* r) { r->choices->subtype = 4; };
    Chart* pie = chart();
    ASSERT_EQ(create(pie, 3), 1);

    Chart* bar = chart();
    script.edit = [](KindPanelRequest* r) { r->choices->subtype = 7; };
    ASSERT_EQ(create(bar, 2), 1);
    ASSERT_EQ(bar->subtype, 7);

    script.edit = nullptr;
    ASSERT_EQ(edit(bar, 3), 1);
    EXPECT_EQ(script.resources.back(), "RSCTORT");
    EXPECT_EQ(script.shown.back().subtype, 4); // not the bar chart's 7
    EXPECT_EQ(bar->kind, 3);
    EXPECT_EQ(bar->subtype, 4);
}

TEST_F(KindSetup, PolarSubtypeThirteenOpensAtThreeWithPlusTen) {
    Chart* polar = chart();
    polar->kind = 10;
    polar->subtype = 13;
    ASSERT_EQ(edit(polar, 10), 1);
    ASSERT_EQ(script.shown.size(), 1u);
    EXPECT_EQ(script.shown[0].subtype, 3);
    EXPECT_EQ(script.shown[0].plusTen, 1);
    EXPECT_EQ(polar->subtype, 13);

    // Clearing the flag in the panel stores the low subtype.
    script.edit = [](KindPanelRequest* r) { r->choices->plusTen = 0; };
    ASSERT_EQ(edit(polar, 10), 1);
    EXPECT_EQ(polar->subtype, 3);
}

// The two roses of the special panel: the axial rose counts every
// direction for its opposite as well, the rose of directions does not;
// the switch shares its field with a pie's total angle (3600), which a pie
// turned into a rose of directions must not leave behind as "axial".
TEST_F(KindSetup, TheAxialRoseAndTheRoseOfDirectionsSetTheirDataSwitch) {
    struct Case {
        int16_t before; // the field as the chart had it
        int16_t subtype;
        int16_t axial;
    };
    for (const Case& k : {Case{0, 10, 1}, Case{3600, 12, 0}, Case{1, 12, 0}, Case{0, 12, 0}, Case{3600, 4, 3600}}) {
        SCOPED_TRACE(std::to_string(k.before) + " subtype " + std::to_string(k.subtype));
        script.edit = [&k](KindPanelRequest* r) { r->choices->subtype = k.subtype; };
        Chart* c = chart();
        c->sectorOption = k.before;
        ASSERT_EQ(create(c, 6), 1);
        EXPECT_EQ(c->subtype, k.subtype);
        EXPECT_EQ(c->sectorOption, k.axial);
    }
}

TEST_F(KindSetup, NewAreaChartIsFlatOnlyForSubtypesOneAndThree) {
    for (int16_t subtype = 1; subtype <= 8; ++subtype) {
        SCOPED_TRACE(subtype);
        script.edit = [subtype](KindPanelRequest* r) { r->choices->subtype = subtype; };
        Chart* c = chart();
        ASSERT_EQ(create(c, 4), 1);
        EXPECT_EQ(c->kind, 4);
        const bool flat = subtype == 1 || subtype == 3;
        EXPECT_EQ((c->stateFlags & 0x1) == 0, flat);
        EXPECT_TRUE(c->stateFlags & 0x20);
        // Every slot takes the template's options, with the curve mark.
        EXPECT_EQ(c->slots[17].options5, c->templateCurve.options5);
        EXPECT_TRUE(c->templateCurve.options5 & 0x100000);
    }
}

TEST_F(KindSetup, AreaRegridReleasesTheValueMatrix) {
    Chart* c = chart();
    c->kind = 4;
    c->stateFlags |= 0x2000;
    c->valueMatrix.rows = 2;
    c->valueMatrix.columns = 2;
    script.edit = [](KindPanelRequest* r) { r->choices->regridRequested = 1; };
    ASSERT_EQ(edit(c, 4), 1);
    EXPECT_EQ(c->stateFlags & 0x2000, 0u);
    EXPECT_EQ(c->stateFlags & 0x80000000u, 0x80000000u);
    EXPECT_EQ(c->stateFlags & (0x100 | 0x80000 | 0x100000), 0x100u | 0x80000u | 0x100000u);
    EXPECT_EQ(c->valueMatrix.rows, 0);
    EXPECT_EQ(c->valueMatrix.columns, 0);
}

TEST_F(KindSetup, TableChartFormsSetTheirLayoutBits) {
    struct Case {
        int16_t form;
        int32_t bits;
    };
    const Case cases[] = {{0, 0}, {1, 0x4}, {2, 0x2}, {3, 0x6}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.form);
        script.edit = [&k](KindPanelRequest* r) { r->choices->tableForm = k.form; };
        Chart* c = chart();
        c->tableLayout.flags = 0x3F | 0x20000 | 0x10000;
        ASSERT_EQ(create(c, 5), 1);
        EXPECT_EQ(c->subtype, k.form + 1);
        EXPECT_EQ(c->tableLayout.flags & 0x6, k.bits);
        // Switches as shipped: 0x1, 0x10 and 0x20 on; other bits kept.
        EXPECT_EQ(c->tableLayout.flags & (0x1 | 0x8 | 0x10 | 0x20 | 0x20000), 0x1 | 0x10 | 0x20);
        EXPECT_TRUE(c->tableLayout.flags & 0x10000);
        EXPECT_DOUBLE_EQ(c->tableLayout.values[0], 0.2);
    }
}

TEST_F(KindSetup, CancelledPanelLeavesTheChoicesWrittenNowhere) {
    Chart* c = chart();
    c->kind = 2;
    c->subtype = 3;
    c->stateFlags = 0x8000;
    c->kindFlags = 0x44;
    script.answer = 0;
    script.edit = [](KindPanelRequest* r) { r->choices->subtype = 6; };
    EXPECT_EQ(edit(c, 2), 0);
    EXPECT_EQ(c->subtype, 3);
    EXPECT_EQ(c->stateFlags, 0x8000u);
    EXPECT_EQ(c->kindFlags, 0u); // cleared on entry
}

TEST_F(KindSetup, EditingTakesTheColumnCheckAsResult) {
    Chart* c = chart();
    c->kind = 1;
    gColumnAnswer = 0;
    EXPECT_EQ(edit(c, 2), 0);
    EXPECT_EQ(c->kind, 2);
    gColumnAnswer = 1;
    EXPECT_EQ(edit(c, 1), 1);
}

TEST_F(KindSetup, TurnedAndWallsComeFromAnyEditedChart) {
    Chart* c = chart();
    c->kind = 3;
    c->stateFlags = 0x8000; // turned, no walls
    ASSERT_EQ(edit(c, 6), 1);
    EXPECT_EQ(script.shown[0].turned, 1);
    EXPECT_EQ(script.shown[0].walls, 0);
}

TEST_F(KindSetup, ThreeDLinePanelMayChooseTheAreaForm) {
    script.edit = [](KindPanelRequest* r) {
        r->choices->kind = 4;
        r->choices->subtype = 6;
    };
    Chart* c = chart();
    ASSERT_EQ(create(c, 8), 1);
    EXPECT_EQ(script.resources[0], "RSC3DLIN");
    EXPECT_EQ(c->kind, 4);
    EXPECT_EQ(c->layoutMode & 0x200, 0x200);

    // Editing that chart as kind 8 loads its own settings (kind 4 above 4).
    script.edit = nullptr;
    c->layoutMode = 0;
    ASSERT_EQ(edit(c, 8), 1);
    EXPECT_EQ(script.shown[1].kind, 4);
    EXPECT_EQ(script.shown[1].axes2021, 0);
}

TEST_F(KindSetup, ObjectChartInformsEveryTimeAndKeepsItsSubtype) {
    char path[1026] = "";
    script.edit = [](KindPanelRequest* r) {
        r->choices->subtype = 9; // outside 1 to 6: not stored
        std::snprintf(r->objectPath, 1026, "%s", "/tmp/picture.bmp");
    };
    Chart* c = chart();
    c->subtype = 2;
    ASSERT_EQ(setupChartKind(13, c, nullptr, 1, nullptr, path), 1);
    EXPECT_EQ(c->kind, 13);
    EXPECT_EQ(c->subtype, 2);
    EXPECT_STREQ(path, "/tmp/picture.bmp");
    EXPECT_EQ(c->stateFlags & 0x60, 0x60u);
    script.answer = 0;
    EXPECT_EQ(setupChartKind(13, c, nullptr, 1, nullptr, path), 0);
    const std::vector<StringId> ids = shownMessageIds();
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], ids::analysis::objectChartInfo);
    EXPECT_EQ(ids[1], ids::analysis::objectChartInfo);
}

TEST_F(KindSetup, KindsWithoutSetupAndWithoutPanels) {
    Chart* c = chart();
    EXPECT_EQ(setupChartKind(9, c, nullptr, 1, nullptr, nullptr), -1);
    EXPECT_EQ(kindChoices(9), nullptr);
    setKindPanelOps(nullptr);
    EXPECT_EQ(create(c, 1), 0); // no panel: cancelled
}

TEST(CurveOptions, ResetAndMarkReachTemplateAndEverySlot) {
    Chart* c = newDefaultChart();
    c->slots[0].options5 = 0x1;
    c->slots[32].options5 = 0x2;
    resetCurveOptions(c);
    EXPECT_EQ(c->templateCurve.options5, 0x300000u);
    EXPECT_EQ(c->slots[0].options5, 0x300000u);
    EXPECT_EQ(c->slots[32].options5, 0x300000u);
    setCurveMark(c, 0);
    EXPECT_EQ(c->templateCurve.options5, 0x200000u);
    EXPECT_EQ(c->slots[32].options5, 0x200000u);
    setCurveMark(c, 1);
    EXPECT_EQ(c->slots[16].options5, 0x300000u);
    destroyChart(c);
}

} // namespace

// A chart of other roles given a box plot by its panel has its value columns
// (Y on either side) as the first columns of its store, the others after
// them, each column whole: its role, title, values and source, and the
// curves refer to their columns where they now stand. A box plot confirmed
// without a change keeps its columns as they stand.
TEST_F(KindSetup, ABoxPlotGivenToAChartOfOtherRolesHasItsValueColumnsFirst) {
    struct Column {
        double role;
        const char* name;
    };
    const Column columns[] = {{2, "Zeit s"}, {1, "Länge µm"}, {4, "± Länge"}, {8, "Δ Höhe"}};
    constexpr int32_t kColumns = 4, kRowsOfStore = 3;
    Chart* c = chart();
    ChartDataStore& store = c->dataStore;
    freeDataStore(&store, 0, storeparts::all);
    ASSERT_EQ(allocChartDataStore(&store, kRowsOfStore, kColumns, false), 1);
    store.columnNames[0] = nullptr;
    for (int32_t k = 1; k <= kColumns; ++k) {
        store.columnNames[k] = nullptr;
        ASSERT_EQ(setString(&store.columnNames[k], columns[k - 1].name), 1);
        store.columnInfo[k - 1] = ChartColumnInfo{};
        store.columnInfo[k - 1].sourceColumn = 10 + k;
        store.cells[0][k] = columns[k - 1].role;
        for (int32_t r = 1; r <= kRowsOfStore; ++r) store.cells[r][k] = 100 * k + r;
    }
    c->kind = 1;
    c->subtype = 1;
    c->curveCount = 2;
    c->slots[1].xColumn = 1;
    c->slots[1].yColumn = 2;
    c->slots[1].devColumn = 3;
    c->slots[2].xColumn = 1;
    c->slots[2].yColumn = 4;
    script.edit = [](KindPanelRequest* r) { r->choices->subtype = 4; };
    ASSERT_EQ(edit(c, 6), 1);
    ASSERT_EQ(c->subtype, 4);
    const int32_t order[] = {2, 4, 1, 3}; // the columns where they now stand
    for (int32_t k = 1; k <= kColumns; ++k) {
        const int32_t was = order[k - 1];
        SCOPED_TRACE("column " + std::to_string(k));
        EXPECT_STREQ(store.columnNames[k], columns[was - 1].name);
        EXPECT_EQ(store.cells[0][k], columns[was - 1].role);
        EXPECT_EQ(store.columnInfo[k - 1].sourceColumn, 10 + was);
        for (int32_t r = 1; r <= kRowsOfStore; ++r) EXPECT_EQ(store.cells[r][k], 100 * was + r);
    }
    EXPECT_EQ(c->slots[1].yColumn, 1);
    EXPECT_EQ(c->slots[1].xColumn, 3);
    EXPECT_EQ(c->slots[1].devColumn, 4);
    EXPECT_EQ(c->slots[2].yColumn, 2);
    // The box plot put back with its X column first (as a stored chart may
    // have it) and confirmed without a change: nothing moves.
    std::swap(store.columnNames[1], store.columnNames[3]);
    for (int32_t r = 0; r <= kRowsOfStore; ++r) std::swap(store.cells[r][1], store.cells[r][3]);
    script.edit = nullptr;
    ASSERT_EQ(edit(c, 6), 1);
    EXPECT_STREQ(store.columnNames[1], "Zeit s");
    EXPECT_EQ(store.cells[0][1], 2);
}

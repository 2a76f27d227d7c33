// The shape file reader on the fixtures of tests/fixtures/io/graphics/shape
// (written and read back by makeshapes.py there): polygons with holes,
// lines of several parts and of more points than an element holds, points,
// names from the attribute table, the folder mode, companions in any case,
// damaged files, and the panel played on its real form.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framework/files/streamfile.h"
#include "framework/windows/formitems.h"
#include "graph/model/elementgeometry.h"
#include "graph/model/elementlist.h"
#include "graph/model/elements/elementparams.h"
#include "io/graphics/graphicsimport.h"
#include "io/graphics/shapeimport.h"
#include "resources/stringids.h"
#include "tests/graph/editor/editing_fixture.h"
#include "tests/support/allocfail.h"
#include "tests/support/messagebox_double.h"
#include "tests/views/dialog_fixture.h"

namespace shapeimport_test {

namespace item {
constexpr int16_t cancel = 2, ok = 3, largest = 11, units = 13, stepLabel = 17, step = 19, unitName = 20, keep = 21,
                  typeName = 22, parts = 24, column = 28, loops = 29, spikes = 31, noNames = 32, threshold = 39,
                  minimum = 41, minSize = 42;
} // namespace item

std::string fixture(const std::string& name) {
    return (std::filesystem::path(QAVO_FIXTURES) / "io" / "graphics" / "shape" / name).string();
}

void press(QplForm* form, int16_t id) { win::sendMessage(formItemWindow(form, id), win::bm::click, 0, 0); }
bool enabled(QplForm* form, int16_t id) { return win::isWindowEnabled(formItemWindow(form, id)); }
bool checked(QplForm* form, int16_t id) { return isFormItemChecked(form, id) != 0; }

using Steps = std::vector<std::function<void(QplForm*)>>;

// Names from the attribute column: none ("poly" names), the column typed.
Steps namesFrom(const char* column) {
    return {[column](QplForm* f) {
        if (column) {
            if (checked(f, item::noNames)) press(f, item::noNames);
            setFormItemText(f, item::column, column);
        } else if (!checked(f, item::noNames)) {
            press(f, item::noNames);
        }
        press(f, item::ok);
    }};
}

class ShapeImportTest : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        clearShownMessages();
        setRememberedShapeColumn(-1);
        d->unit = 1; // cm
    }
    void TearDown() override {
        failAllocation(0);
        setMessageAnswer(0);
        setRememberedShapeColumn(-1);
        clearShownMessages();
        EditingTest::TearDown();
    }
    void clear() {
        while (count() > 0) removeElement(d, at(count()));
    }
    // The import as the dispatcher runs it; `allFiles` answers the question.
    int16_t import(const std::string& name, Steps steps, bool allFiles = false) {
        clear();
        clearShownMessages();
        setMessageAnswer(allFiles ? 0 : 1);
        const int16_t result = runScripted(std::move(steps), [&] {
            return importGraphicsIntoDocument(d, fixture(name).c_str(), 45, importflag::intoWindow);
        });
        setMessageAnswer(0);
        return result;
    }
    std::vector<uint8_t> types() {
        std::vector<uint8_t> out;
        for (int32_t i = 1; i <= count(); ++i) out.push_back(at(i)->type);
        return out;
    }
    std::string nameOf(int32_t i) {
        GraphElement* e = at(i);
        switch (e->type) {
            case elementtype::openPolyline: return openPolylineName(reinterpret_cast<OpenPolylineElement*>(e));
            case elementtype::polyline: return polylineName(reinterpret_cast<PolylineElement*>(e));
            case elementtype::marker: return markerName(reinterpret_cast<MarkerElement*>(e));
            default: return "?";
        }
    }
    // The points of a line or area element.
    std::vector<std::pair<int32_t, int32_t>> ringOf(int32_t i) {
        GraphElement* e = at(i);
        std::vector<std::pair<int32_t, int32_t>> out;
        const Point* p = e->type == elementtype::openPolyline
                             ? openPolylinePoints(reinterpret_cast<OpenPolylineElement*>(e))
                             : polylinePoints(reinterpret_cast<PolylineElement*>(e));
        for (int32_t k = 0; k < pointsOf(i); ++k) out.emplace_back(p[k].x, p[k].y);
        return out;
    }
    int32_t pointsOf(int32_t i) {
        GraphElement* e = at(i);
        if (e->type == elementtype::openPolyline) return reinterpret_cast<OpenPolylineElement*>(e)->pointCount;
        if (e->type == elementtype::polyline) return reinterpret_cast<PolylineElement*>(e)->pointCount;
        return 0;
    }
};

constexpr uint8_t kFree = elementtype::openPolyline, kRings = elementtype::polyline, kMarker = elementtype::marker,
                  kGroup = elementtype::group;

TEST_F(ShapeImportTest, PolygonsKeepEveryRingAndJoinHolesInOneElement) {
    ASSERT_EQ(import("polygons.shp", namesFrom(nullptr)), 1);
    // The square, the triangle, the holed square as rings, the last square,
    // the group.
    ASSERT_EQ(types(), (std::vector<uint8_t>{kFree, kFree, kRings, kFree, kGroup}));
    EXPECT_EQ(pointsOf(1), 5); // 4 points and the closing one
    EXPECT_EQ(pointsOf(2), 4); // 3 points and the closing one
    ASSERT_EQ(pointsOf(3), 10);
    auto* rings = reinterpret_cast<PolylineElement*>(at(3));
    const uint8_t* flags = polylineFlags(rings);
    EXPECT_EQ(flags[5], 2) << "the hole starts a new ring";
    for (int k : {0, 1, 2, 3, 4, 6, 7, 8, 9}) EXPECT_EQ(flags[k] & 2, 0) << k;
    // Each ring is closed by its first point.
    const Point* p = polylinePoints(rings);
    EXPECT_EQ(p[4].x, p[0].x);
    EXPECT_EQ(p[9].y, p[5].y);
    // Without a column: the values and the record's points.
    EXPECT_EQ(nameOf(1), "poly 10 esri 5");
    EXPECT_EQ(nameOf(2), "poly 8 esri 4");
    EXPECT_EQ(nameOf(3), "poly 20 esri 10");
    // Every element belongs to the closing group.
    for (int32_t i = 1; i < count(); ++i) EXPECT_NE(at(i)->groupNumber, 0) << i;
    EXPECT_TRUE(shownMessageIds() == std::vector<StringId>{ids::grapheditor::shapeAllFilesAsk});
}

TEST_F(ShapeImportTest, ElementNamesComeFromTheChosenColumn) {
    struct Case {
        const char* column; // null: no names
        std::vector<std::string> names;
    } cases[] = {
        {"1", {"Square", "A/B holed", "nnamed"}}, // the markup's doubled slash undone
        {nullptr, {"poly 10 esri 5", "poly 20 esri 10", "poly 10 esri 5"}},
        {"0", {"", "", ""}},
        {"2", {"     1", "     3", "     4"}}, // the record's own line; leading blanks stay
        {"9", {"", "", ""}},                   // beyond the table
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column ? c.column : "none");
        ASSERT_EQ(import("polygons.shp", namesFrom(c.column)), 1);
        ASSERT_EQ(count(), 5);
        EXPECT_EQ((std::vector<std::string>{nameOf(1), nameOf(3), nameOf(4)}), c.names);
    }
    // The last column chosen is offered next time.
    std::string offered;
    ASSERT_EQ(import("points.shp", {[&](QplForm* f) {
                         offered = trimmedItemText(f, item::column);
                         EXPECT_FALSE(checked(f, item::noNames));
                         press(f, item::ok);
                     }}),
              1);
    EXPECT_EQ(offered, "9");
}

using Ring = std::vector<std::pair<int32_t, int32_t>>;

// pyshp's files of rings of 3, 4 and 5 vertices, with holes and of two
// parts (makeshapes.py): every ring draws, closed by its first vertex, in
// the writer's shape (the sides of each element keep the proportions of
// the drawing).
TEST_F(ShapeImportTest, EveryRingOfThreeOrMoreVerticesDraws) {
    struct Case {
        const char* file;
        std::vector<uint8_t> types;
        std::vector<int32_t> points;
        std::vector<std::string> names;
    } cases[] = {
        {"squaretriangle.shp", {kFree, kFree, kGroup}, {5, 4}, {"Square", "Triangle"}},
        {"threerings.shp", {kFree, kFree, kFree, kGroup}, {5, 5, 4}, {"Square", "Quadrilateral", "Triangle"}},
        {"rings.shp",
         {kFree, kFree, kFree, kRings, kRings, kGroup},
         {4, 5, 6, 9, 8},
         {"Triangle", "Quadrilateral", "Pentagon", "Holed", "Two parts"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_EQ(import(c.file, namesFrom("1")), 1);
        ASSERT_EQ(types(), c.types);
        for (size_t i = 0; i < c.points.size(); ++i) {
            EXPECT_EQ(pointsOf(static_cast<int32_t>(i) + 1), c.points[i]) << i;
            EXPECT_EQ(nameOf(static_cast<int32_t>(i) + 1), c.names[i]) << i;
        }
    }
    // rings.shp's triangle (0,0) (50,100) (100,0) and its closing vertex,
    // y turned downward on the page.
    ASSERT_EQ(import("rings.shp", namesFrom("1")), 1);
    const Ring t = ringOf(1);
    ASSERT_EQ(t.size(), 4u);
    const int32_t unit = t[2].first - t[0].first; // 100 drawing units
    EXPECT_GT(unit, 0);
    EXPECT_NEAR(t[1].first - t[0].first, unit / 2, 1);
    EXPECT_NEAR(t[1].second - t[0].second, -unit, 1);
    EXPECT_EQ(t[2].second, t[0].second);
    EXPECT_EQ(t[3], t[0]);
}

// The same rings with Z values, and with M values, as pyshp writes them:
// their X and Y make the same elements as the plain file; a file of points
// with Z values makes the markers of its points.
TEST_F(ShapeImportTest, ShapesWithZOrMValuesImportTheirXAndY) {
    ASSERT_EQ(import("rings.shp", namesFrom("1")), 1);
    std::vector<Ring> plain;
    for (int32_t i = 1; i < count(); ++i) plain.push_back(ringOf(i));
    for (const char* file : {"ringsz.shp", "ringsm.shp"}) {
        SCOPED_TRACE(file);
        std::string typeName;
        ASSERT_EQ(import(file, {[&](QplForm* f) {
                             typeName = trimmedItemText(f, item::typeName);
                             press(f, item::ok);
                         }}),
                  1);
        EXPECT_EQ(typeName, "Polygons");
        ASSERT_EQ(count(), static_cast<int32_t>(plain.size()) + 1);
        for (int32_t i = 1; i < count(); ++i) EXPECT_EQ(ringOf(i), plain[static_cast<size_t>(i) - 1]) << i;
        EXPECT_EQ(shownMessageIds(), (std::vector<StringId>{ids::grapheditor::shapeAllFilesAsk}));
    }
    ASSERT_EQ(import("pointsz.shp", namesFrom("1")), 1);
    ASSERT_EQ(types(), (std::vector<uint8_t>{kMarker, kMarker, kGroup}));
    EXPECT_EQ(nameOf(2), "Second");
}

TEST_F(ShapeImportTest, MultiPatchShapesAreRefusedByName) {
    EXPECT_EQ(import("patch.shp", {}), 0);
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(shownMessageIds(),
              (std::vector<StringId>{ids::grapheditor::shapeAllFilesAsk, ids::grapheditor::shapeMultiPatchRefused}));
}

TEST_F(ShapeImportTest, LinesOfSeveralPartsAreOneElementAndLongLinesAreSplit) {
    ASSERT_EQ(import("lines.shp", namesFrom(nullptr)), 1);
    ASSERT_EQ(types(), (std::vector<uint8_t>{kFree, kFree, kFree, kGroup}));
    EXPECT_EQ(pointsOf(1), 5); // 2 + 3 points through both parts
    EXPECT_EQ(pointsOf(2), 7500);
    EXPECT_EQ(pointsOf(3), 500);
    // Lines are not filled.
    EXPECT_EQ(reinterpret_cast<OpenPolylineElement*>(at(1))->fill.kind, 0);
}

TEST_F(ShapeImportTest, PointsAndMultipointsBecomeNamedMarkers) {
    ASSERT_EQ(import("points.shp", namesFrom("1")), 1);
    ASSERT_EQ(types(), (std::vector<uint8_t>{kMarker, kMarker, kGroup}));
    EXPECT_EQ(nameOf(1), "First");
    EXPECT_EQ(nameOf(2), "Second");
    ASSERT_EQ(import("multipoints.shp", namesFrom("1")), 1);
    ASSERT_EQ(types(), (std::vector<uint8_t>{kMarker, kMarker, kMarker, kGroup}));
    EXPECT_EQ(nameOf(3), "Three");
    auto* a = reinterpret_cast<MarkerElement*>(at(1));
    auto* b = reinterpret_cast<MarkerElement*>(at(2));
    // (1, 2) to (3, 4): equal steps right and up (y runs down on the page).
    EXPECT_GT(b->x, a->x);
    EXPECT_EQ(b->x - a->x, a->y - b->y);
}

TEST_F(ShapeImportTest, AnAreaOfMoreValuesThanAnElementHoldsFailsTheImport) {
    // Records of more than 7500 points start quantised; kept coordinates
    // leave the ring of 8000 points too long for one element.
    bool keptAtFirst = true;
    EXPECT_EQ(import("bigring.shp", {[&](QplForm* f) {
                         keptAtFirst = checked(f, item::keep);
                         EXPECT_TRUE(checked(f, item::spikes));
                         EXPECT_TRUE(checked(f, item::loops));
                         press(f, item::keep);
                         press(f, item::ok);
                     }}),
              0);
    EXPECT_FALSE(keptAtFirst);
    ASSERT_EQ(shownMessageIds(),
              (std::vector<StringId>{ids::grapheditor::shapeAllFilesAsk, ids::grapheditor::importTooManyPoints}));
    EXPECT_EQ(shownMessages()[1].args, (std::vector<std::string>{"1"}));
    // Quantised to the step of 0.05 cm the ring fits.
    ASSERT_EQ(import("bigring.shp", {[](QplForm* f) { press(f, item::ok); }}), 1);
    ASSERT_EQ(types(), (std::vector<uint8_t>{kFree, kFree, kGroup}));
    EXPECT_LT(pointsOf(1), 7500);
}

TEST_F(ShapeImportTest, WithoutSimplificationEveryDistinctPointStays) {
    ASSERT_EQ(import("distinct.shp", namesFrom(nullptr)), 1);
    ASSERT_EQ(count(), 2);
    EXPECT_EQ(pointsOf(1), 41);
    // Quantised to a 3 cm step the 40 points fall into fewer cells.
    ASSERT_EQ(import("distinct.shp", {[](QplForm* f) {
                         press(f, item::keep);
                         setFormItemText(f, item::step, "3");
                         press(f, item::ok);
                     }}),
              1);
    ASSERT_EQ(count(), 2);
    EXPECT_LT(pointsOf(1), 41);
    EXPECT_GE(pointsOf(1), 5);
}

TEST_F(ShapeImportTest, AllFilesOfTheFolderInTheOrderAreasLinesPoints) {
    d->defaultFill.kind = 1; // areas take it, lines do not
    ASSERT_EQ(import("folder/spots.shp", namesFrom("1"), true), 1);
    ASSERT_EQ(types(), (std::vector<uint8_t>{kFree, kFree, kMarker, kGroup}));
    EXPECT_EQ(nameOf(1), "Area");
    EXPECT_EQ(nameOf(2), "Line");
    EXPECT_EQ(nameOf(3), "Spot");
    EXPECT_NE(reinterpret_cast<OpenPolylineElement*>(at(1))->fill.kind, 0);
    EXPECT_EQ(reinterpret_cast<OpenPolylineElement*>(at(2))->fill.kind, 0);
}

// A folder as pyshp writes it today, names in UTF-8 beyond ASCII: an area
// of one ring is a filled open polyline that ends on its first point; an
// area of several rings (a hole, a second island) is one filled polyline
// path whose rings each start a figure and end on their first point; roads
// stay open and unfilled; towns are markers; every name comes over in the
// program's code page.
TEST_F(ShapeImportTest, AreasComeInClosedWithTheirHolesAndIslandsLinesStayOpen) {
    d->defaultFill.kind = 1;
    ASSERT_EQ(import("places/areas.shp", namesFrom("1"), true), 1);
    ASSERT_EQ(types(), (std::vector<uint8_t>{kFree, kRings, kRings, kFree, kFree, kMarker, kMarker, kGroup}));
    const std::vector<std::string> names = {"Gen\x8Ave",
                                            "Z\x81richsee",
                                            "\x8Fland",
                                            "Hauptstra\xE1"
                                            "e",
                                            "Rue de l'\x90glise",
                                            "M\xA0laga",
                                            "Krak\xA2w"};
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(nameOf(static_cast<int32_t>(i) + 1), names[i]) << i;
    // The area of one ring: a square and its closing point, filled.
    {
        auto* area = reinterpret_cast<OpenPolylineElement*>(at(1));
        EXPECT_EQ(area->fill.kind, 1);
        ASSERT_EQ(area->pointCount, 5);
        const Point* p = openPolylinePoints(area);
        EXPECT_EQ(p[4], p[0]);
    }
    // The areas of two rings each: every ring closed by its first point.
    for (int32_t i = 2; i <= 3; ++i) {
        SCOPED_TRACE(i);
        auto* area = reinterpret_cast<PolylineElement*>(at(i));
        EXPECT_EQ(area->fill.kind, 1);
        const uint8_t* flags = polylineFlags(area);
        const Point* p = polylinePoints(area);
        std::vector<int32_t> starts = {0};
        for (int32_t k = 1; k < area->pointCount; ++k) {
            EXPECT_EQ(flags[k] & pointflag::bezier, 0);
            if (flags[k] & pointflag::newFigure) starts.push_back(k);
        }
        ASSERT_EQ(starts.size(), 2u);
        starts.push_back(area->pointCount);
        for (size_t r = 0; r + 1 < starts.size(); ++r) {
            EXPECT_EQ(starts[r + 1] - starts[r], 5) << "a square and its closing point";
            EXPECT_EQ(p[starts[r + 1] - 1], p[starts[r]]) << r;
        }
    }
    // The hole lies inside the lake, the islands side by side.
    const Rect& lake = at(2)->bounds;
    const Point* lakePoints = polylinePoints(reinterpret_cast<PolylineElement*>(at(2)));
    EXPECT_GT(lakePoints[5].x, lake.x);
    EXPECT_LT(lakePoints[5].x, lake.x + lake.w);
    EXPECT_NEAR(double(at(3)->bounds.w) / at(3)->bounds.h, 250.0 / 150.0, 0.01);
    // The roads: open, unfilled, the second through both its parts.
    for (int32_t i = 4; i <= 5; ++i) {
        auto* road = reinterpret_cast<OpenPolylineElement*>(at(i));
        EXPECT_EQ(road->fill.kind, 0) << i;
        const Point* p = openPolylinePoints(road);
        EXPECT_NE(p[0], p[road->pointCount - 1]) << i;
    }
    EXPECT_EQ(pointsOf(4), 3);
    EXPECT_EQ(pointsOf(5), 4);
    EXPECT_EQ(shownMessageIds(), (std::vector<StringId>{ids::grapheditor::shapeAllFilesAsk}));
}

TEST_F(ShapeImportTest, AnIndexWithoutItsMainFileFailsTheFolder) {
    EXPECT_EQ(import("orphan/areas.shp", {}, true), 0);
    EXPECT_EQ(count(), 0);
    ASSERT_EQ(shownMessageIds(),
              (std::vector<StringId>{ids::grapheditor::shapeAllFilesAsk, ids::grapheditor::shapeCompanionMissing}));
    EXPECT_NE(shownMessages()[1].args.at(0).find("lost.shp"), std::string::npos);
    // The chosen file alone is read.
    EXPECT_EQ(import("orphan/areas.shp", namesFrom(nullptr)), 1);
    EXPECT_EQ(count(), 2);
}

TEST_F(ShapeImportTest, CompanionsAreFoundInAnyCaseOfTheirExtension) {
    ASSERT_EQ(import("mixed.shp", namesFrom("1")), 1);
    ASSERT_EQ(count(), 2);
    EXPECT_EQ(nameOf(1), "Mixed case");
}

TEST_F(ShapeImportTest, DamagedFilesAreReportedAndAddNothing) {
    // Headers and index entries are read before the panel opens; records after.
    struct Case {
        const char* name;
        bool panel;
    } cases[] = {{"badcode.shp", false},        {"badversion.shp", false},    {"badindexcode.shp", false},
                 {"offsetpastfile.shp", false}, {"hugeparts.shp", true},      {"hugepoints.shp", true},
                 {"partpastpoints.shp", true},  {"numbermismatch.shp", true}, {"nan.shp", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Steps steps;
        if (c.panel) steps.push_back([](QplForm* f) { press(f, item::ok); });
        EXPECT_EQ(import(c.name, steps), 0);
        EXPECT_EQ(count(), 0);
        EXPECT_EQ(shownMessageIds(),
                  (std::vector<StringId>{ids::grapheditor::shapeAllFilesAsk, ids::graph::fileDamaged}));
    }
}

TEST_F(ShapeImportTest, NoMemoryForTheBuffersIsReportedAndImportsNothing) {
    for (int32_t n : {1, 2}) {
        SCOPED_TRACE(n);
        // Armed once the panel is done with: the buffers come next.
        EXPECT_EQ(import("polygons.shp", {[n](QplForm* f) {
                             press(f, item::ok);
                             failAllocation(n);
                         }}),
                  0);
        EXPECT_TRUE(allocationFailed());
        failAllocation(0);
        EXPECT_EQ(count(), 0);
        EXPECT_EQ(shownMessageIds(),
                  (std::vector<StringId>{ids::grapheditor::shapeAllFilesAsk, ids::graph::outOfMemory}));
    }
}

TEST_F(ShapeImportTest, CancellingThePanelImportsNothing) {
    EXPECT_EQ(import("polygons.shp", {[](QplForm* f) { press(f, item::cancel); }}), 0);
    EXPECT_EQ(count(), 0);
}

// Return (or the keypad's Enter) typed in the drawing-units field presses
// OK, the panel's default button, and the import takes the units typed: in
// the panel of one file as in the panel of a whole folder. Twice the units
// per centimetre draw the first element half as wide.
TEST_F(ShapeImportTest, ReturnInTheUnitsFieldPressesOkWithTheTypedUnits) {
    struct Case {
        const char* what;
        const char* file;
        bool allFiles;
        uint16_t key;
    };
    const Case cases[] = {
        {"one file, Return", "polygons.shp", false, win::vk::newline},
        {"one file, keypad Enter", "polygons.shp", false, win::vk::enter},
        {"a folder, Return", "folder/spots.shp", true, win::vk::newline},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t widths[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
            const char* units = k == 0 ? "2" : "4";
            int16_t result = -2;
            ASSERT_EQ(import(c.file, {[&](QplForm* f) {
                                 win::setFocus(formItemWindow(f, item::units));
                                 setFormItemText(f, item::units, units);
                                 win::test::pressKey(c.key);
                                 result = f->result;
                                 // A key that did nothing leaves the panel open: end it.
                                 if (result != item::ok) press(f, item::cancel);
                             }},
                             c.allFiles),
                      1);
            EXPECT_EQ(result, item::ok);
            ASSERT_GT(count(), 0);
            widths[k] = at(1)->bounds.w;
        }
        EXPECT_GT(widths[1], 0);
        EXPECT_NEAR(widths[0], 2 * widths[1], 2 + widths[0] / 100) << "the units typed were taken";
    }
}

TEST_F(ShapeImportTest, ThePanelShowsTheFilesAndKeepsItsSwitchesConsistent) {
    ASSERT_EQ(import("polygons.shp",
                     {[](QplForm* f) {
                          EXPECT_EQ(trimmedItemText(f, item::typeName), "Polygons");
                          EXPECT_EQ(trimmedItemText(f, item::largest), "10");
                          EXPECT_EQ(trimmedItemText(f, item::parts), "5");
                          EXPECT_EQ(trimmedItemText(f, item::unitName), "cm");
                          EXPECT_EQ(trimmedItemText(f, item::step), "0.050");
                          // Coordinates kept: nothing to simplify.
                          EXPECT_TRUE(enabled(f, item::keep));
                          EXPECT_TRUE(checked(f, item::keep));
                          for (int16_t id : {item::minimum, item::loops, item::spikes, item::stepLabel, item::step})
                              EXPECT_FALSE(enabled(f, id)) << id;
                          for (int16_t id : {item::minimum, item::loops, item::spikes})
                              EXPECT_FALSE(checked(f, id)) << id;
                          EXPECT_FALSE(enabled(f, item::column)) << "no names";
                          press(f, item::keep);
                      },
                      [](QplForm* f) {
                          for (int16_t id : {item::minimum, item::loops, item::spikes, item::step})
                              EXPECT_TRUE(enabled(f, id)) << id;
                          EXPECT_FALSE(enabled(f, item::threshold));
                          press(f, item::minimum);
                      },
                      [](QplForm* f) {
                          EXPECT_TRUE(enabled(f, item::minSize));
                          press(f, item::loops); // clears the minimum size
                      },
                      [](QplForm* f) {
                          EXPECT_FALSE(checked(f, item::minimum));
                          EXPECT_FALSE(enabled(f, item::minimum));
                          EXPECT_FALSE(enabled(f, item::minSize));
                          EXPECT_TRUE(enabled(f, item::threshold));
                          press(f, item::spikes);
                          press(f, item::keep); // clears every simplification
                      },
                      [](QplForm* f) {
                          for (int16_t id : {item::minimum, item::loops, item::spikes}) {
                              EXPECT_FALSE(checked(f, id)) << id;
                              EXPECT_FALSE(enabled(f, id)) << id;
                          }
                          EXPECT_FALSE(enabled(f, item::threshold));
                          press(f, item::noNames);
                          EXPECT_TRUE(enabled(f, item::column));
                          // Units per cm below 1e-6 are replaced at the next notification.
                          setFormItemText(f, item::units, "0");
                          press(f, item::noNames);
                          EXPECT_EQ(trimmedItemText(f, item::units), "0.000001");
                          setFormItemText(f, item::units, "-0.0000000001");
                          press(f, item::noNames);
                          EXPECT_EQ(trimmedItemText(f, item::units), "-0.000001");
                          press(f, item::cancel);
                      }}),
              0);
    // Item 21 is offered for polygon files only.
    bool keepEnabled = true;
    ASSERT_EQ(import("lines.shp", {[&](QplForm* f) {
                         keepEnabled = enabled(f, item::keep);
                         EXPECT_EQ(trimmedItemText(f, item::typeName), "Polylines");
                         press(f, item::cancel);
                     }}),
              0);
    EXPECT_FALSE(keepEnabled);
}

} // namespace shapeimport_test

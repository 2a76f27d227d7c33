// The DXF reader on the fixtures of tests/fixtures/io/graphics/dxf (written
// by makedxf.py there): polylines fitted into the page and quantised, the
// counts it reports, other entities, the step panel, files of other
// writers' habits and damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framework/files/streamfile.h"
#include "framework/windows/formitems.h"
#include "graph/editor/units.h"
#include "graph/model/elementlist.h"
#include "graph/model/elements/elementparams.h"
#include "io/graphics/dxfimport.h"
#include "io/graphics/graphicsimport.h"
#include "resources/stringids.h"
#include "tests/framework/scratch_dir.h"
#include "tests/graph/editor/editing_fixture.h"
#include "tests/support/allocfail.h"
#include "tests/support/messagebox_double.h"
#include "tests/views/dialog_fixture.h"

namespace dxfimport_test {

std::string fixture(const std::string& name) {
    return (std::filesystem::path(QAVO_FIXTURES) / "io" / "graphics" / "dxf" / name).string();
}

void press(QplForm* form, int16_t item) { win::sendMessage(formItemWindow(form, item), win::bm::click, 0, 0); }

using Points = std::vector<std::pair<int32_t, int32_t>>;

class DxfImportTest : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        clearShownMessages();
    }
    void TearDown() override {
        failAllocation(0);
        clearShownMessages();
        EditingTest::TearDown();
    }
    void clear() {
        while (count() > 0) removeElement(d, at(count()));
    }
    int16_t read(const std::string& name, int32_t step) { return readPath(fixture(name), step); }
    int16_t readPath(const std::string& path, int32_t step) {
        clear();
        clearShownMessages();
        StreamFile stream{};
        if (!openStream(&stream, path.c_str(), 'r')) return -99;
        const int16_t result = readDxfDrawing(d, &stream, step);
        closeStream(&stream);
        return result;
    }
    // The import as the dispatcher runs it, the panel played by `steps`.
    int16_t importWithPanel(const std::string& name, std::vector<std::function<void(QplForm*)>> steps) {
        clear();
        clearShownMessages();
        return runScripted(std::move(steps), [&] {
            return importGraphicsIntoDocument(d, fixture(name).c_str(), 44, importflag::intoWindow);
        });
    }
    Points pointsOf(int32_t i) {
        GraphElement* e = i <= count() ? at(i) : nullptr;
        EXPECT_TRUE(e && e->type == elementtype::openPolyline) << "element " << i;
        if (!e || e->type != elementtype::openPolyline) return {};
        auto* p = reinterpret_cast<OpenPolylineElement*>(e);
        Points out;
        for (int32_t k = 0; k < p->pointCount; ++k)
            out.emplace_back(openPolylinePoints(p)[k].x, openPolylinePoints(p)[k].y);
        return out;
    }
    // The page scale that fits extents of dx by dy into the page less 1 cm.
    double pageScale(double dx, double dy) {
        return std::min((d->pageWidth - 10000.0) / dx, (d->pageHeight - 10000.0) / dy);
    }
};

int32_t cell(double value, double scale) { return static_cast<int32_t>(std::round(value * scale)); }

// Drawing points as the reader places them with `step`.
Points expected(const std::vector<std::pair<double, double>>& drawing, double pageScale, int32_t step) {
    Points out;
    for (auto [x, y] : drawing) out.emplace_back(step * cell(x, pageScale / step), -(step * cell(y, pageScale / step)));
    return out;
}

std::vector<std::string> argsOf(StringId id) {
    for (const ShownMessage& m : shownMessages())
        if (m.id == id) return m.args;
    return {};
}

TEST_F(DxfImportTest, PolylinesOfFourPointsAreMadeAndShorterOnesCountedAsLeftOut) {
    ASSERT_EQ(read("counts.dxf", 1000), 1);
    // The 3-vertex polyline is left out; LINE, CIRCLE and TEXT make nothing.
    ASSERT_EQ(count(), 2);
    const double s = pageScale(100, 50);
    EXPECT_EQ(pointsOf(1), expected({{0, 0}, {100, 0}, {100, 50}, {0, 50}}, s, 1000));
    // The second and third vertex share a step cell: stored once.
    EXPECT_EQ(pointsOf(2), expected({{20, 20}, {40, 20}, {40, 40}, {20, 40}}, s, 1000));
    EXPECT_EQ(shownMessageIds(),
              (std::vector<StringId>{ids::grapheditor::dxfPolylinesRead, ids::grapheditor::dxfLeftOut}));
    EXPECT_EQ(argsOf(ids::grapheditor::dxfPolylinesRead), (std::vector<std::string>{"3", "2"}));
    EXPECT_EQ(argsOf(ids::grapheditor::dxfLeftOut),
              (std::vector<std::string>{"1 LINE, 1 CIRCLE and 1 TEXT entities are not imported; 1 polyline of fewer "
                                        "than 4 points was left out"}));
}

// ezdxf's files as it writes them by default: $EXTMIN and $EXTMAX left at
// 1e20 and -1e20, in R12 and R2010 and with the HEADER section taken out.
// The extents come from the vertices (0..200 by 0..100), the closed square
// gets its last side, and every entity left out is counted by kind.
TEST_F(DxfImportTest, EzdxfDrawingsWithUnknownExtentsOrNoHeaderAreReadAndWhatIsLeftOutIsCounted) {
    const std::string others = "3 LINE, 1 CIRCLE, 1 ARC, 1 TEXT and 1 INSERT";
    struct Case {
        const char* name;
        std::string leftOut;
    } cases[] = {
        {"ezdxf_r12.dxf", others},
        {"ezdxf_noheader.dxf", others},
        {"ezdxf_r2010.dxf", "3 LINE, 1 CIRCLE, 1 ARC, 1 TEXT, 1 INSERT and 1 LWPOLYLINE"},
    };
    const double s = pageScale(200, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(read(c.name, 100), 1);
        ASSERT_EQ(count(), 2);
        EXPECT_EQ(pointsOf(1), expected({{0, 0}, {200, 0}, {200, 100}, {0, 100}}, s, 100));
        EXPECT_EQ(pointsOf(2), expected({{50, 25}, {150, 25}, {150, 75}, {50, 75}, {50, 25}}, s, 100));
        EXPECT_EQ(argsOf(ids::grapheditor::dxfPolylinesRead), (std::vector<std::string>{"4", "2"}));
        EXPECT_EQ(argsOf(ids::grapheditor::dxfLeftOut),
                  (std::vector<std::string>{
                      c.leftOut + " entities are not imported; 2 polylines of fewer than 4 points were left out"}));
    }
}

TEST_F(DxfImportTest, ExtentsMissingOrOfNoSizeAreMeasuredFromTheVertices) {
    for (const char* name : {"noextmin.dxf", "zeroextents.dxf"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(read(name, 1000), 1);
        ASSERT_EQ(count(), 1);
        EXPECT_EQ(pointsOf(1), expected({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, pageScale(10, 10), 1000));
        EXPECT_EQ(shownMessageIds(), (std::vector<StringId>{ids::grapheditor::dxfPolylinesRead}));
    }
}

TEST_F(DxfImportTest, TheDrawingFillsThePageLessOneCentimetreWithItsAspectKept) {
    ASSERT_EQ(read("counts.dxf", 100), 1);
    const Points frame = pointsOf(1);
    ASSERT_EQ(frame.size(), 4u);
    const int32_t width = frame[1].first - frame[0].first, height = frame[0].second - frame[2].second;
    // 2:1 extents on a portrait page: the width is the page's less 1 cm,
    // the height half of it, both to a step.
    EXPECT_NEAR(width, std::min(d->pageWidth - 10000, 2 * (d->pageHeight - 10000)), 100);
    EXPECT_NEAR(2.0 * height, width, 200);
    EXPECT_LE(width, d->pageWidth - 10000);
    EXPECT_LE(height, d->pageHeight - 10000);
}

TEST_F(DxfImportTest, UnpaddedCodesPaddedValuesAndExtmaxFirstAreRead) {
    // ezdxf's own files give $EXTMIN first (read above); this one gives
    // $EXTMAX first, codes without blanks, "     0" as values and CRLF.
    ASSERT_EQ(read("unpadded.dxf", 1000), 1);
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(pointsOf(1), expected({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, pageScale(10, 10), 1000));
}

TEST_F(DxfImportTest, ExtentsOfZeroHeightTakeTheScaleOfTheWidth) {
    ASSERT_EQ(read("flat.dxf", 1000), 1);
    ASSERT_EQ(count(), 1);
    const double s = (d->pageWidth - 10000.0) / 100;
    EXPECT_EQ(pointsOf(1), expected({{0, 0}, {25, 0}, {50, 0}, {100, 0}}, s, 1000));
}

// A drawing of one zigzag polyline of n distinct vertices, extents n by 10.
std::string zigzagDrawing(int32_t n) {
    std::string s = "  0\nSECTION\n  2\nHEADER\n  9\n$EXTMIN\n 10\n0\n 20\n0\n  9\n$EXTMAX\n 10\n" + std::to_string(n) +
                    "\n 20\n10\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n  0\nPOLYLINE\n  8\n0\n";
    for (int32_t i = 0; i < n; ++i)
        s += "  0\nVERTEX\n 10\n" + std::to_string(i) + "\n 20\n" + (i % 2 ? "10" : "0") + "\n";
    return s + "  0\nSEQEND\n  0\nENDSEC\n  0\nEOF\n";
}

TEST_F(DxfImportTest, APolylineOfMoreThan7500PointsStopsTheImport) {
    ScratchDir dir;
    ASSERT_EQ(readPath(dir.write("limit7500.dxf", zigzagDrawing(7500)), 100), 1);
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(reinterpret_cast<OpenPolylineElement*>(at(1))->pointCount, 7500);
    ASSERT_EQ(readPath(dir.write("limit7501.dxf", zigzagDrawing(7501)), 100), -1);
    EXPECT_EQ(shownMessageIds(), (std::vector<StringId>{ids::grapheditor::importTooManyPoints}));
    EXPECT_EQ(argsOf(ids::grapheditor::importTooManyPoints), (std::vector<std::string>{"0"}));
}

TEST_F(DxfImportTest, DamagedFilesAreFormatErrors) {
    for (const char* name :
         {"noentities.dxf", "badnumber.dxf", "badcode.dxf", "endsinpolyline.dxf", "novertex.dxf", "longline.dxf"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(read(name, 1000), -1);
        EXPECT_EQ(count(), 0);
        EXPECT_TRUE(shownMessageIds().empty());
    }
    // A line of 510 characters is the longest read.
    EXPECT_EQ(read("longest.dxf", 1000), 1);
    EXPECT_EQ(count(), 1);
}

TEST_F(DxfImportTest, NoMemoryForTheBuffersIsReportedAndFails) {
    for (int32_t n : {1, 2}) {
        SCOPED_TRACE(n);
        failAllocation(n);
        EXPECT_EQ(read("counts.dxf", 1000), -1);
        EXPECT_TRUE(allocationFailed());
        failAllocation(0);
        EXPECT_EQ(count(), 0);
        EXPECT_EQ(shownMessageIds(), (std::vector<StringId>{ids::graph::outOfMemory}));
    }
}

TEST_F(DxfImportTest, TheDispatcherReportsAFormatErrorOnceAndKeepsNothing) {
    const int16_t result = importWithPanel("badnumber.dxf", {[](QplForm* f) { press(f, 4); }});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(shownMessageIds(), (std::vector<StringId>{ids::graph::fileDamaged}));
}

TEST_F(DxfImportTest, ThePanelStepIsTakenInTheCurrentUnitAndRaisedTo100Units) {
    struct Case {
        int16_t unit;
        const char* typed;
        int32_t step;
    } cases[] = {{1, "0.001", 100}, {1, "0.5", 5000}, {0, "2", 2000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        d->unit = c.unit;
        std::string shown, unit;
        const int16_t result = importWithPanel("unpadded.dxf", {[&](QplForm* f) {
                                                   shown = trimmedItemText(f, 2);
                                                   unit = trimmedItemText(f, 6);
                                                   setFormItemText(f, 2, c.typed);
                                                   press(f, 4);
                                               }});
        EXPECT_EQ(result, 1);
        EXPECT_EQ(shown, c.unit == 1 ? "0.100" : "1.000");
        EXPECT_EQ(unit, c.unit == 1 ? "cm" : "mm");
        ASSERT_EQ(count(), 1);
        EXPECT_EQ(pointsOf(1), expected({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, pageScale(10, 10), c.step));
    }
}

TEST_F(DxfImportTest, CancellingThePanelImportsNothingAndSaysNothing) {
    EXPECT_EQ(importWithPanel("counts.dxf", {[](QplForm* f) { press(f, 5); }}), 1);
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(shownMessageIds().empty());
}

} // namespace dxfimport_test

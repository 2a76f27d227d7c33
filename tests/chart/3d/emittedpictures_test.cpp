// Charts inserted into a graph document through the real emission and painted
// from the document into a memory bitmap, compared with golden images
// (golden_picture.h): a flat line chart with legend and title, a 3-D
// block turned by 30 degrees, and a 3-D pie of five sectors seen from above
// and from below, whose sectors are painted back to front as wholes.
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "chart/3d/chartemission.h"
#include "chart/layout/chartprimitive.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/scene3dview.h"
#include "chart/layout/viewprojection.h"
#include "conversion_fixture.h"
#include "framework/base/memory.h"
#include "golden_picture.h"
#include "graph/editor/graphcharts.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/elements/chartpartelement.h"
#include "graph/model/recordlist.h"
#include "chart/model/chartcopy.h"
#include "graphics/drivers/drivers.h"
#include "graphics/fontman.h"
#include "text/textformat.h"
#include "graphics/geometry.h"
#include "tests/graphics/membitmap_context.h"

namespace emittedpictures_test {

namespace {

using namespace drawflag;

constexpr int32_t kWidth = 480, kHeight = 360; // pixels at 96 dpi
constexpr GraphServiceOps kEmittingServices{.chartOutputToElements = emitChartOutput};

class EmittedPictureTest : public ConversionTest {
protected:
    void SetUp() override {
        ConversionTest::SetUp();
        setGraphServiceOps(&kEmittingServices);
        registerGpiDrivers();
        ASSERT_TRUE(context.open(kWidth, kHeight));
    }
    void TearDown() override {
        releaseOutput();
        context.close();
        ConversionTest::TearDown();
    }
    void releaseOutput() {
        if (chart->primitives) freeRecordList(chart->primitives);
        chart->primitives = nullptr;
        freeMem(chart->registry);
        chart->registry = nullptr;
        chart->registryCount = 0;
    }
    // A fresh output list and a registry of the given part ids (top level).
    void beginOutput(const std::vector<int16_t>& ids) {
        releaseOutput();
        chart->primitives = newRecordList();
        ASSERT_NE(chart->primitives, nullptr);
        const auto n = static_cast<int32_t>(ids.size());
        chart->registry = static_cast<ElementRegistryEntry*>(allocMem((n + 1) * int32_t(sizeof(ElementRegistryEntry))));
        ASSERT_NE(chart->registry, nullptr);
        for (int32_t i = 0; i < n; ++i) chart->registry[i + 1] = ElementRegistryEntry{0, ids[size_t(i)], 0, 0};
        chart->registryCount = static_cast<int16_t>(n);
        chart->stateFlags = 0;
    }
    // Appends a copy of a primitive made by the fixture to the output list.
    void append(uint32_t kind, uint16_t flags, const std::vector<ChartPoint>& points, int16_t id,
                const FillStyleEntry* fillStyle, int32_t level = 255) {
        const ChartPrimitive* made = make(kind, flags, points);
        const int32_t size = kPrimitiveHeaderSize + static_cast<int32_t>(points.size() * sizeof(ChartPoint));
        auto* p = static_cast<ChartPrimitive*>(appendRecord(chart->primitives, size));
        ASSERT_NE(p, nullptr);
        std::memcpy(p, made, static_cast<size_t>(size));
        p->elementId = id;
        p->attrData = fillStyle;
        p->level = level;
    }
    // A text primitive of one line at (x, y), left-aligned, black on no box.
    void appendText(const char* text, int32_t x, int32_t y, int16_t id, int16_t font) {
        const int32_t w = static_cast<int32_t>(std::strlen(text)) * 2600, h = 4000;
        const std::vector<ChartPoint> points = {{x, y, 0, 0},
                                                {x + w, y, 0, 0},
                                                {x + w, y + h, 0, 0},
                                                {x, y + h, 0, 0},
                                                {w, h, 0, 0},
                                                {font, 10000, 0, 0},
                                                {kAlignLeft, 10000 * 1270 / 2880, 0, 0},
                                                {0, 0, 0, 0},
                                                {255, 255, 255, 0},
                                                {255, 255, 255, 0},
                                                {0, 0, 0, 0}};
        const auto length = static_cast<int32_t>(std::strlen(text));
        const int32_t size = kPrimitiveHeaderSize + static_cast<int32_t>(points.size() * sizeof(ChartPoint)) + length +
                             1 + static_cast<int32_t>(sizeof(ColourRecord));
        const ChartPrimitive* made = make(primkind::text, 0, points);
        auto* p = static_cast<ChartPrimitive*>(appendRecord(chart->primitives, size));
        ASSERT_NE(p, nullptr);
        std::memcpy(p, made, kPrimitiveHeaderSize + points.size() * sizeof(ChartPoint));
        p->elementId = id;
        p->attrRecord = &noLine; // no frame around the text
        p->attrData = nullptr;
        p->level = length;
        char* out = const_cast<char*>(primitiveText(p));
        std::memcpy(out, text, static_cast<size_t>(length) + 1);
        const ColourRecord black{0, 0, 0, 0};
        std::memcpy(out + length + 1, &black, sizeof black);
    }
    // A turned, shaded scene without perspective, lit from the upper left.
    void setScene(uint32_t kindFlags, double angleX, double angleY) {
        chart->kindFlags = kindFlags;
        ChartView& v = chart->view;
        v = ChartView{};
        sceneOn(v) = 1;
        shadingOn(v) = 1;
        sceneProjection(v) = projectionkind::none;
        v.angles[0] = angleX;
        v.angles[1] = angleY;
        lightPosition(v)[0] = -300000;
        lightPosition(v)[1] = 500000;
        lightPosition(v)[2] = 800000;
        shadingPercent(v) = 60;
        eyeDistance(v) = 100000;
    }
    int16_t insert() { return insertChartOutput(frame, chart.get(), -1, 0); }

    // Five sectors of a pie of radius 30000 and height 8000 lying in the x-z
    // plane, each pulled out a little: an outline of its whole rim (depth
    // range), top and bottom faces, two sides and the rim as quads, all
    // facing outwards (counter-clockwise seen from outside).
    void emitPie(double angleX, int32_t originX) {
        constexpr double kShares[5] = {0.3, 0.25, 0.2, 0.15, 0.1};
        constexpr int32_t kRadius = 30000, kHeight3D = 8000, kPull = 1500;
        beginOutput({22, 23, 24, 25, 26});
        // The list holds the sectors' pieces by kind (all outlines, all
        // bottoms, ...), so that the list order itself splits every sector.
        struct Piece {
            uint32_t kind;
            uint16_t flags;
            std::vector<ChartPoint> points;
            int16_t id;
            int sector;
            int32_t level;
        };
        std::vector<std::vector<Piece>> phases(5);
        const uint16_t face = outline | filled | cullBackFaces;
        double start = 0.3;
        for (int s = 0; s < 5; ++s) {
            const int16_t id = static_cast<int16_t>(22 + s);
            const double end = start + kShares[s] * 2 * M_PI;
            const double middle = (start + end) / 2;
            const int32_t cx = static_cast<int32_t>(std::lround(kPull * std::cos(middle)));
            const int32_t cz = static_cast<int32_t>(std::lround(kPull * std::sin(middle)));
            const int steps = std::max(6, static_cast<int>(std::ceil((end - start) / (M_PI / 18))));
            auto rim = [&](int k, int32_t y) {
                const double t = start + (end - start) * k / steps;
                return ChartPoint{cx + static_cast<int32_t>(std::lround(kRadius * std::cos(t))), y,
                                  cz + static_cast<int32_t>(std::lround(kRadius * std::sin(t))), 0};
            };
            const ChartPoint bottomCentre{cx, 0, cz, 0}, topCentre{cx, kHeight3D, cz, 0};
            std::vector<ChartPoint> outlinePoints{bottomCentre, topCentre};
            for (int k = 0; k <= steps; ++k) outlinePoints.push_back(rim(k, kHeight3D));
            for (int k = steps; k >= 0; --k) outlinePoints.push_back(rim(k, 0));
            phases[0].push_back({primkind::polygon, filled, outlinePoints, id, s, -1});
            std::vector<ChartPoint> top{topCentre}, bottom{bottomCentre};
            for (int k = steps; k >= 0; --k) top.push_back(rim(k, kHeight3D));
            for (int k = 0; k <= steps; ++k) bottom.push_back(rim(k, 0));
            phases[1].push_back({primkind::polygon, face, bottom, id, s, 255});
            phases[2].push_back(
                {primkind::quad, face, {bottomCentre, topCentre, rim(0, kHeight3D), rim(0, 0)}, id, s, 255});
            phases[2].push_back(
                {primkind::quad, face, {bottomCentre, rim(steps, 0), rim(steps, kHeight3D), topCentre}, id, s, 255});
            for (int k = 0; k < steps; ++k)
                phases[3].push_back({primkind::quad,
                                     face,
                                     {rim(k, 0), rim(k, kHeight3D), rim(k + 1, kHeight3D), rim(k + 1, 0)},
                                     id,
                                     s,
                                     255});
            phases[4].push_back({primkind::polygon, face, top, id, s, 255});
            start = end;
        }
        for (const auto& phase : phases)
            for (const Piece& piece : phase)
                append(piece.kind, piece.flags, piece.points, piece.id, &sectorFills[piece.sector], piece.level);
        setScene(scenekind::view3D | scenekind::pie, angleX, 0.0);
        chart->originX = originX;
        chart->originY = 48000;
        ASSERT_EQ(insert(), 1);
    }

    // The members of each chart part, by list position; a part whose members
    // are not one unbroken run of the list has been split by another part.
    void expectSectorsWhole() {
        std::map<int16_t, std::vector<int32_t>> members;
        std::map<int16_t, int16_t> partIds;
        for (int32_t i = 1; i <= count(); ++i) {
            if (const ChartPartElement* part = asChartPart(at(i))) {
                partIds[part->group.ownGroupNumber] = part->partId;
                continue;
            }
            members[at(i)->groupNumber].push_back(i);
        }
        int32_t sectors = 0;
        for (const auto& [number, positions] : members) {
            ASSERT_TRUE(partIds.count(number)) << "element outside the chart's parts";
            const int16_t id = partIds[number];
            if (id < 22 || id > 26) continue;
            ++sectors;
            for (size_t k = 1; k < positions.size(); ++k)
                for (int32_t between = positions[k - 1] + 1; between < positions[k]; ++between)
                    EXPECT_TRUE(asChartPart(at(between)) || at(between)->groupNumber == number)
                        << "sector " << id << " split by the element at " << between << " (group "
                        << at(between)->groupNumber << ")";
        }
        EXPECT_EQ(sectors % 5, 0);
        EXPECT_GT(sectors, 0);
    }

    MemoryBitmapContext context;
    FillStyleEntry sectorFills[5] = {};
    FillStyleEntry legendFill{};
    LineStyleEntry curveLine{};
    const LineStyleEntry noLine{};
};

TEST_F(EmittedPictureTest, APieOfFiveSectorsSeenFromAboveAndFromBelow) {
    const ColourRecord colours[5] = {
        {220, 60, 60, 0}, {60, 160, 60, 0}, {60, 90, 220, 0}, {230, 180, 40, 0}, {150, 70, 190, 0}};
    for (int s = 0; s < 5; ++s) {
        sectorFills[s].kind = 1;
        sectorFills[s].colour = colours[s];
    }
    line = LineStyleEntry{{0, 0, 0, 0}, 100, linebits::pack(0, 0, 1, 1)};
    emitPie(0.5, -32000);
    emitPie(-0.5, -95000);
    expectSectorsWhole();
    expectGoldenPicture(d, context.bitmap, kWidth, kHeight, "emitted_pie.png");
}

TEST_F(EmittedPictureTest, ABlockTurnedByThirtyDegrees) {
    const int32_t x0 = -12000, x1 = 12000, y0 = -10000, y1 = 25000, z0 = -8000, z1 = 8000;
    const auto faces = blockFaces(x0, x1, y0, y1, z0, z1);
    beginOutput({22});
    fill.colour = ColourRecord{40, 90, 200, 0};
    line = LineStyleEntry{{0, 0, 0, 0}, 200, linebits::pack(0, 0, 1, 1)};
    for (const auto& face : faces)
        append(primkind::quad, outline | filled | cullBackFaces, std::vector<ChartPoint>(face.begin(), face.end()), 22,
               &fill);
    setScene(scenekind::view3D, 0.35, 30 * M_PI / 180);
    chart->originX = -63000;
    chart->originY = 48000;
    ASSERT_EQ(insert(), 1);
    // Three faces turn to the viewer; they are one chart part.
    int32_t faces3D = 0;
    for (int32_t i = 1; i <= count(); ++i) faces3D += asChartPart(at(i)) ? 0 : 1;
    EXPECT_EQ(faces3D, 3);
    expectGoldenPicture(d, context.bitmap, kWidth, kHeight, "emitted_block.png");
}

TEST_F(EmittedPictureTest, AFlatLineChartWithLegendAndTitle) {
    const int16_t font = getFontIdByName(0, 0, "Nimbus Sans", 0, 0);
    ASSERT_GT(font, 0);
    beginOutput({30104, 30604, 22, 22000, 10022});
    line = LineStyleEntry{{0, 0, 0, 0}, 150, linebits::pack(0, 0, 1, 1)};
    curveLine = LineStyleEntry{{200, 40, 40, 0}, 500, linebits::pack(0, 0, 1, 1)};
    const int32_t left = 15000, right = 85000, bottom = 12000, top = 72000;
    const auto pt = [](int32_t x, int32_t y) { return ChartPoint{x, y, 0, 0}; };
    // The plot frame and the ticks with their labels.
    append(primkind::line, outline, {pt(left, bottom), pt(right, bottom)}, 30104, &fill);
    append(primkind::line, outline, {pt(left, bottom), pt(left, top)}, 30104, &fill);
    for (int k = 0; k <= 4; ++k) {
        const int32_t y = bottom + k * (top - bottom) / 4;
        append(primkind::line, outline, {pt(left - 1500, y), pt(left, y)}, 30604, &fill);
        appendText(std::to_string(k * 25).c_str(), left - 9000, y - 2000, 30604, font);
    }
    // The curve.
    std::vector<ChartPoint> curve;
    const int32_t values[7] = {20, 45, 38, 70, 62, 85, 80};
    for (int k = 0; k < 7; ++k)
        curve.push_back(pt(left + 5000 + k * (right - left - 10000) / 6, bottom + values[k] * (top - bottom) / 100));
    append(primkind::polyline, outline, curve, 22, &fill);
    const int32_t curveIndex = countRecords(chart->primitives, 0);
    static_cast<ChartPrimitive*>(getRecord(chart->primitives, curveIndex))->attrRecord = &curveLine;
    // The legend: a framed box with the curve's line and name.
    legendFill.kind = 1;
    legendFill.colour = ColourRecord{255, 250, 220, 0};
    append(
        primkind::quad, outline | filled,
        {pt(right + 4000, top - 12000), pt(right + 4000, top), pt(right + 34000, top), pt(right + 34000, top - 12000)},
        22000, &legendFill);
    append(primkind::line, outline, {pt(right + 6000, top - 6000), pt(right + 14000, top - 6000)}, 10022, &fill);
    static_cast<ChartPrimitive*>(getRecord(chart->primitives, countRecords(chart->primitives, 0)))->attrRecord =
        &curveLine;
    appendText("Measured", right + 16000, top - 8500, 10022, font);
    // The title above the axis items.
    ASSERT_EQ(cloneString(&chart->titles[0].text, "Line chart", nullptr), 1);
    chart->titles[0].style.flags = 2;
    chart->titles[0].style.charStyle = CharStyle{font, 16000, 0, ColourRecord{0, 0, 0, 0}, 1, 0};
    chart->plotExtent = ExtentBox{left, bottom, 0, right, top, 0};
    chart->textExtent = ExtentBox{left - 9000, bottom - 3000, 0, right + 34000, top, 0};
    chart->kindFlags = 0;
    chart->view = ChartView{};
    chart->originX = -2000;
    chart->originY = kHeight * 25400 / 96 - 2000;
    ASSERT_EQ(insert(), 1);
    freeMem(chart->titles[0].text);
    chart->titles[0].text = nullptr;
    // Every part is an element of its own with its members.
    std::set<int16_t> parts;
    for (int32_t i = 1; i <= count(); ++i)
        if (const ChartPartElement* part = asChartPart(at(i))) parts.insert(part->partId);
    EXPECT_EQ(parts, (std::set<int16_t>{22, 10022, 22000, 30104, 30604, chartpartid::firstTitle}));
    expectGoldenPicture(d, context.bitmap, kWidth, kHeight, "emitted_line.png");
}

// An axis title in its box: the text takes the title style's frame line and
// background as its attributes (as the axis layout emits it), and the text
// element made from it draws the framed, filled box behind the title.
TEST_F(EmittedPictureTest, AnAxisTitleInItsFramedAndFilledBox) {
    const int16_t font = getFontIdByName(0, 0, "Nimbus Sans", 0, 0);
    ASSERT_GT(font, 0);
    beginOutput({30004});
    ChartTextStyle title{};
    title.frame = LineStyleEntry{{0, 0, 160, 0}, 300, linebits::pack(0, 0, 1, 1)};
    title.background.kind = 1;
    title.background.colour = ColourRecord{255, 240, 160, 0};
    appendText("Voltage", 30000, 40000, 30004, font);
    auto* p = static_cast<ChartPrimitive*>(getRecord(chart->primitives, countRecords(chart->primitives, 0)));
    p->attrRecord = &title.frame;
    p->attrData = &title.background;
    const_cast<ChartPoint*>(primitivePoints(p))[7].x = -100000; // no box fill of its own
    chart->kindFlags = 0;
    chart->view = ChartView{};
    chart->originX = -2000;
    chart->originY = kHeight * 25400 / 96 - 2000;
    ASSERT_EQ(insert(), 1);
    expectGoldenPicture(d, context.bitmap, kWidth, kHeight, "emitted_axis_title_box.png");
}

} // namespace

} // namespace emittedpictures_test

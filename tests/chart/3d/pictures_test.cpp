// Fixture scenes converted into elements and painted into a memory bitmap,
// compared with golden images (golden_picture.h): a block in two views,
// shaded and flat; a symbol tiled on bars; turned texts.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "chart/3d/primitiveemit.h"
#include "chart/3d/bartiles.h"
#include "chart/layout/primitives3d.h"
#include "chart/layout/scene3d.h"
#include "chart/layout/scene3dbox.h"
#include "chart/layout/scene3dkinds.h"
#include "chart/layout/scene3dview.h"
#include "chart/layout/viewprojection.h"
#include "graph/model/elements/openpolyline.h"
#include "graph/model/recordlist.h"
#include "conversion_fixture.h"
#include "golden_picture.h"
#include "framework/base/memory.h"
#include "graph/model/elements/arcelement.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "graphics/drivers/drivers.h"
#include "graphics/fontman.h"
#include "platform/gpi/surface.h"
#include "tests/graphics/membitmap_context.h"
#include "text/textformat.h"

namespace {

using namespace drawflag;

constexpr int32_t kWidth = 480, kHeight = 360; // pixels at 96 dpi
constexpr int32_t kPageHeight = kHeight * 25400 / 96;

class PictureTest : public ConversionTest {
protected:
    void SetUp() override {
        ConversionTest::SetUp();
        chart->originY = kPageHeight; // drawing y 0 at the bottom of the picture
        registerGpiDrivers();
        ASSERT_TRUE(context.open(kWidth, kHeight));
        bitmap = context.bitmap;
    }
    void TearDown() override {
        context.close();
        ConversionTest::TearDown();
    }
    void emit(ChartPrimitive* p) { ASSERT_EQ(emitPrimitive(chart.get(), p), 1); }

    // Paints every element of the document on white and compares the
    // picture with the golden image `name`.
    void expectGolden(const std::string& name) {
        expectGoldenPicture(d, bitmap, kWidth, kHeight, name);
        // Something was painted: the picture is not blank.
        EXPECT_GT(count(), 0);
    }

    // A block of six outward faces (counter-clockwise seen from outside),
    // farthest first, filled, back faces dropped when shaded, through the chart's 3-D scene: measured,
    // centred, turned by (angleX, angleY), shaded or flat, then moved back
    // to its centre plus (shiftX, shiftY) as the emission does, and made
    // into elements.
    void emitSceneBlock(double angleX, double angleY, bool shaded, int32_t shiftX, int32_t shiftY) {
        const int32_t x0 = 0, x1 = 24000, y0 = 0, y1 = 20000, z0 = 0, z1 = 16000;
        const auto faces = blockFaces(x0, x1, y0, y1, z0, z1);
        chart->primitives = newRecordList();
        ASSERT_NE(chart->primitives, nullptr);
        for (const auto& face : faces) {
            const std::vector<ChartPoint> points(face.begin(), face.end());
            const ChartPrimitive* made = make(primkind::quad, outline | filled | cullBackFaces, points);
            const int32_t size = kPrimitiveHeaderSize + 4 * static_cast<int32_t>(sizeof(ChartPoint));
            void* record = appendRecord(chart->primitives, size);
            ASSERT_NE(record, nullptr);
            std::memcpy(record, made, static_cast<size_t>(size));
        }
        chart->kindFlags = scenekind::view3D;
        clearExtentBox(&sceneBox(chart.get()));
        ChartView& v = chart->view;
        sceneOn(v) = 1;
        shadingOn(v) = shaded ? 1 : 0;
        sceneProjection(v) = projectionkind::none;
        v.angles[0] = angleX;
        v.angles[1] = angleY;
        v.angles[2] = 0;
        lightPosition(v)[0] = -300000;
        lightPosition(v)[1] = 500000;
        lightPosition(v)[2] = 800000;
        shadingPercent(v) = 60;
        eyeDistance(v) = 100000;
        prepareScene3D(chart.get());
        rotatePrimitives3D(chart.get(), 1, 6);
        int32_t front = 0;
        for (int32_t i = 1; i <= 6; ++i) {
            auto* p = static_cast<ChartPrimitive*>(getRecord(chart->primitives, i));
            projectPrimitive3D(chart.get(), p);
            if (primitiveKind(p) == primkind::none) continue;
            ++front;
            for (int k = 0; k < 4; ++k) {
                primitivePoints(p)[k].x += sceneCentre(chart.get())[0] + shiftX;
                primitivePoints(p)[k].y += sceneCentre(chart.get())[1] + shiftY;
            }
            emit(p);
        }
        EXPECT_EQ(front, shaded ? 3 : 6); // shaded: front, right side and top
        EXPECT_EQ(chart->stateFlags & chartstate::overflow, 0u);
        freeRecordList(chart->primitives);
        chart->primitives = nullptr;
    }
    static ChartPoint pt(int32_t x, int32_t y) { return ChartPoint{x, y, 0, 0}; }

    MemoryBitmapContext context;
    Vgc* bitmap = nullptr;
};

TEST_F(PictureTest, ABlockInTwoViewsShadedAndFlat) {
    line = LineStyleEntry{{0, 0, 0, 0}, 300, linebits::pack(0, 0, 1, 1)};
    fill.colour = ColourRecord{40, 90, 200, 0};
    emitSceneBlock(0.35, -0.55, true, 18000, 52000);
    emitSceneBlock(0.7, -0.25, true, 78000, 52000);
    emitSceneBlock(0.35, -0.55, false, 18000, 10000);
    emitSceneBlock(0.7, -0.25, false, 78000, 10000);
    // Turned faces are freehand lines; the shaded ones are lighter than the
    // fill and differ from each other, the flat ones keep the fill.
    ASSERT_EQ(count(), 18);
    const auto redOf = [&](int32_t i) { return elementAt<OpenPolylineElement>(i)->fill.colour.red; };
    for (int32_t i = 1; i <= 18; ++i) ASSERT_EQ(at(i)->type, elementtype::openPolyline) << i;
    EXPECT_TRUE(redOf(1) != redOf(2) || redOf(2) != redOf(3));
    for (int32_t i = 1; i <= 3; ++i) EXPECT_GT(redOf(i), 40) << i;
    for (int32_t i = 7; i <= 18; ++i) EXPECT_EQ(redOf(i), 40) << i;
    expectGolden("block.png");
}

TEST_F(PictureTest, ASymbolTiledOnBars) {
    // The symbol: a red disc in a thin square.
    auto* symbol = static_cast<UserSymbol*>(allocMem(sizeof(UserSymbol)));
    *symbol = UserSymbol{};
    symbol->elements = newRecordList();
    RecordList* own = d->elements;
    d->elements = symbol->elements;
    addRect(0, 0, 3999, 3999, false, 100)->header.flags = elementflag::selected;
    ElementLineAttr none{};
    ElementFillAttr red{};
    red.kind = 1;
    red.colour = ColourRecord{220, 30, 30, 0};
    const ArcParams disc{2000, 2000, 1600, 1600, 0, 3600, 0, &none, &red, ""};
    GraphElement* arc = createElement(elementtype::ellipse, d, &disc);
    d->elements = own;
    ASSERT_NE(arc, nullptr);
    arc->flags = elementflag::selected;
    symbol->count = 2;
    symbol->bounds = Rect{0, 0, 4000, 4000};
    ASSERT_EQ(addUserSymbol(chart.get(), symbol), 1);

    fill.colour = ColourRecord{200, 200, 200, 0};
    const uint16_t flags[3] = {dropflag::stack, dropflag::stack | dropflag::wholeCopiesOnly,
                               dropflag::stack | dropflag::equalShares};
    for (int i = 0; i < 3; ++i) {
        ChartCurve& curve = chart->slots[i + 1];
        curve.shapeWords[0] = static_cast<int16_t>(flags[i]);
        curve.shapeWords[1] = i == 2 ? 100 : 120;
        curve.shapeWords[2] = 1;
        const int32_t x = 10000 + i * 40000, top = 30000 + i * 25000;
        ChartPrimitive* bar = make(primkind::quad, outline | filled | swapPicture,
                                   {pt(x, 5000), pt(x, top), pt(x + 15000, top), pt(x + 15000, 5000)});
        bar->elementId = static_cast<int16_t>(22 + i);
        emit(bar);
    }
    expectGolden("tiled_bars.png");
}

TEST_F(PictureTest, TurnedTexts) {
    const int16_t font = getFontIdByName(0, 0, "Nimbus Sans", 0, 0);
    ASSERT_GT(font, 0);
    line = LineStyleEntry{{0, 0, 160, 0}, 100, linebits::pack(0, 0, 1, 1)};
    const struct {
        int32_t x, y;
        int16_t angle;
        const char* text;
    } texts[] = {{8000, 80000, 0, "Upright"},
                 {40000, 30000, 300, "Turned 30"},
                 {110000, 20000, 900, "Up 90"},
                 {90000, 85000, 1800, "Upside down"}};
    for (const auto& t : texts) {
        const int32_t w = 36000, h = 7000;
        const double a = t.angle / 10.0 * M_PI / 180.0;
        std::vector<ChartPoint> points(11, ChartPoint{});
        points[0] = pt(t.x, t.y);
        points[1] = pt(t.x + static_cast<int32_t>(std::lround(w * std::cos(a))),
                       t.y + static_cast<int32_t>(std::lround(w * std::sin(a))));
        points[2] = points[1];
        points[3] = points[0];
        points[4] = ChartPoint{w, h, 0, 0};
        points[5] = ChartPoint{font, 16000, 0, 0};
        points[6] = ChartPoint{kAlignLeft, 16000 * 1270 / 2880, t.angle, 0};
        points[7] = ChartPoint{0, 1, 0, 0}; // a solid box fill
        points[8] = ChartPoint{255, 245, 200, 0};
        points[9] = ChartPoint{255, 255, 255, 0};
        points[10] = ChartPoint{0, 0, 0, 0};
        ChartPrimitive* p = make(primkind::text, 0, points, 11);
        p->elementId = 30201;
        p->attrData = nullptr;
        p->level = static_cast<int32_t>(std::strlen(t.text));
        char* text = const_cast<char*>(primitiveText(p));
        std::strcpy(text, t.text);
        const ColourRecord green{0, 120, 0, 0}; // the text colour follows the text
        std::memcpy(text + p->level + 1, &green, sizeof green);
        emit(p);
    }
    expectGolden("turned_texts.png");
}

} // namespace

// Tick labels lined up and turned after the axis emitted them: equal
// widths, the alignment of labels on either side, the turn about the tick
// and the extent reported to the title.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "chart/layout/elementregistry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/emitters.h"
#include "chart/layout/labelalign.h"
#include "chart/layout/textprimitive.h"
#include "chart/model/chart.h"
#include "outputfixture.h"
#include "textfixture.h"

namespace {

constexpr int16_t kLabelId = 30604;

class LabelAlignTest : public ChartTextTest {
protected:
    ChartPtr chart = makeOutputChart();
    ChartAxis axis{};
    NumberLabelFormat labels{};
    CharStyle style{};

    void SetUp() override {
        ChartTextTest::SetUp();
        axis.placement = axisLeftY;
        labels.style.flags = 0x02;
        style.alignment = 1;
    }
    // Labels of the given widths (height 100) ending at x = 1000, one every
    // 1000 units up the axis, and a line of another part between them.
    void emitLabels(const std::vector<int32_t>& widths) {
        int32_t y = 0;
        for (const int32_t w : widths) {
            setElementId(chart.get(), 4, 9);
            emitText(chart.get(), 1000 - w, y, 0, w, 100, "label", &style, 0, 0, nullptr);
            setElementId(chart.get(), 4, 0);
            setAttributeRecord(chart.get(), &kTestLine);
            emitLine(chart.get(), 0, y, 0, 10, y, 0);
            y += 1000;
        }
    }
    std::vector<const ChartPrimitive*> texts() {
        std::vector<const ChartPrimitive*> out;
        for (int32_t i = 1; i <= countPrimitives(chart.get()); ++i)
            if (primitiveKind(getPrimitive(chart.get(), i)) == primkind::text)
                out.push_back(getPrimitive(chart.get(), i));
        return out;
    }
    int32_t alignY() {
        int32_t extent = -1;
        EXPECT_EQ(
            alignLabelsAlongY(chart.get(), &axis, labels, kLabelId, 1, countPrimitives(chart.get()), 1000, &extent), 1);
        return extent;
    }
};

TEST_F(LabelAlignTest, EqualWidthsOnAVerticalAxis) {
    emitLabels({300, 500, 400});
    labels.style.flags = 0x03;
    EXPECT_EQ(alignY(), 507);
    for (const ChartPrimitive* p : texts()) {
        EXPECT_EQ(primitivePoints(p)[4].x, 507);
        EXPECT_EQ(primitivePoints(p)[1].x, 1007) << "the far end stays at the axis";
    }
}

TEST_F(LabelAlignTest, AlignmentShiftsWithoutEqualWidths) {
    emitLabels({300, 500, 400});
    EXPECT_EQ(alignY(), 507);
    // Alignment 1 lines the labels up at the start of the widest.
    for (const ChartPrimitive* p : texts()) EXPECT_EQ(primitivePoints(p)[0].x, 500) << primitivePoints(p)[4].x;
}

TEST_F(LabelAlignTest, PositiveSideExchangesTheAlignment) {
    emitLabels({300, 500});
    axis.flags = 0x00800000;
    alignY();
    // Codes 1 and 4 exchanged; a label of code 4 is not moved.
    for (const ChartPrimitive* p : texts()) {
        EXPECT_EQ(primitivePoints(p)[6].x, 4);
        EXPECT_EQ(primitivePoints(p)[1].x, 1007);
    }
}

TEST_F(LabelAlignTest, NothingWhileMeasuringOrWithLabelsOff) {
    emitLabels({300, 500});
    labels.style.flags = 0x01;
    EXPECT_EQ(alignY(), -1);
    labels.style.flags = 0x03;
    chart->stateFlags |= chartstate::measuring;
    EXPECT_EQ(alignY(), -1);
    chart->stateFlags &= ~chartstate::measuring;
    EXPECT_EQ(primitivePoints(texts()[0])[4].x, 307);
}

TEST_F(LabelAlignTest, TurnedLabelsStayCentredOnTheirTick) {
    emitLabels({300, 500});
    labels.style.flags = 0x03; // equal widths: every label ends at the axis
    labels.style.angle = 900;
    alignY();
    const auto t = texts();
    ASSERT_EQ(t.size(), 2u);
    for (size_t k = 0; k < t.size(); ++k) {
        int32_t minY = 1 << 30, maxY = -(1 << 30);
        for (int i = 0; i < 4; ++i) {
            minY = std::min(minY, primitivePoints(t[k])[i].y);
            maxY = std::max(maxY, primitivePoints(t[k])[i].y);
        }
        const int32_t centre = static_cast<int32_t>(k) * 1000 + 53;
        EXPECT_NEAR((minY + maxY) / 2, centre, 8) << k; // within the box padding
        EXPECT_EQ(primitivePoints(t[k])[6].z, 900) << "the stored angle";
    }
}

TEST_F(LabelAlignTest, ExtentOfAHorizontalAxis) {
    axis.placement = axisBottomX;
    emitLabels({300, 500});
    int32_t extent = -1;
    alignLabelsAlongX(chart.get(), &axis, labels, kLabelId, 1, 4, 0, &extent);
    EXPECT_EQ(extent, 107) << "unturned: the largest height";
    labels.style.angle = 450;
    alignLabelsAlongX(chart.get(), &axis, labels, kLabelId, 1, 4, 0, &extent);
    EXPECT_EQ(extent, 507) << "turned: the widest width";
    EXPECT_NEAR(primitivePoints(texts()[0])[6].z, 450, 1) << "the angle of the turned corners";
}

} // namespace

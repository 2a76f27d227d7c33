// Layout and emission of the chart titles.
#include "chart/3d/charttitles.h"

#include <algorithm>
#include <cstring>

#include "chart/3d/chartpartemit.h"
#include "chart/3d/emittarget.h"
#include "chart/3d/textconversion.h"
#include "chart/layout/textextent.h"
#include "chart/layout/textmacros.h"
#include "chart/model/chart.h"
#include "chart/model/drawingcoord.h"
#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/base/ownedstring.h"
#include "resources/stringids.h"

namespace {

constexpr int16_t kTitleBit = 0x02;
// Tested in the flags of a title's fixed place, not in its style flags, where kTitleBit is tested.
constexpr int16_t kUserPlaced = 0x01;
constexpr int32_t kPageMargin = 10000;
constexpr int32_t kTitleGap = 5000;
// Titles 1 to 3 get the part ids 20001 to 20003.
constexpr int16_t kTitleBase = 20000;
constexpr int32_t kTitlePartFlags = 1024;
constexpr uint32_t kFramedTexts = 0x200;      // kindFlags
constexpr uint32_t kFrameOfItems = 0x1000000; // kindFlags: titles around the axis items

double toCm(int32_t units) { return units / 10000.0; }

bool isPresent(const ChartTitle& t) { return t.text && *t.text && (t.style.flags & kTitleBit); }

// An owned block freed on every path.
struct OwnedText {
    // prepareTitleText passes on the address of this pointer, so the destructor frees whatever
    // block it holds in the end. Copying the struct would free the same block twice.
    char* text = nullptr;
    ~OwnedText() { freeMem(text); }
};

// The title's text through the chart's text macros; false after the box.
bool prepareTitleText(Chart* chart, const ChartTitle& title, OwnedText* out) {
    // The macros are expanded in a copy, so the title itself keeps its unexpanded text for the
    // next emission.
    if (!setString(&out->text, title.text)) {
        alertMessage(ids::graph::outOfMemory);
        return false;
    }
    // The macros show the box themselves when memory runs out.
    return expandTextMacros(chart, &out->text) == 1;
}

int16_t emitTitle(Chart* chart, int16_t title, const char* text, const TitleBox& box) {
    const ChartTitle& t = chart->titles[title - 1];
    const auto id = static_cast<int16_t>(kTitleBase + title);
    ChartTextRequest r{};
    r.id = id;
    // Page y grows downward, so adding the height to the top gives the lower left corner, which is
    // the one the request takes.
    r.corner = PagePoint{box.topLeft.x, box.topLeft.y + box.height};
    r.width = box.width;
    r.height = box.height;
    r.marginX = r.marginY = t.style.margin;
    r.line = t.style.frame;
    r.fill = t.style.background;
    r.text = text;
    r.length = static_cast<int32_t>(std::strlen(text));
    r.style = t.style.charStyle;
    r.secondOption = (chart->kindFlags & kFramedTexts) ? 0 : 1;
    // The text element must be made under the group number -id, because the chart part created
    // next links to exactly that group: title 2 uses -20002 for both. The number is still set when
    // this function returns.
    setEmitGroupNumber(chart, static_cast<int16_t>(-id));
    if (!createTextElement(chart, r)) return 0;
    return emitChartPart(chart, id, 0, kTitlePartFlags, 0);
}

} // namespace

TitleBox placeTitleBox(Chart* chart, int16_t title, int32_t left, int32_t top, int32_t width, int32_t height) {
    FixedPlace& place = chart->fixedPlaces[title - 1];
    left = std::max(left, kPageMargin);
    // For a user-placed title the computed left and top are ignored; only the measured size can
    // still change the box.
    if (place.flags & kUserPlaced) {
        const int32_t storedWidth = toDrawingCoordQuiet(chart, place.values[2]);
        const int32_t storedHeight = toDrawingCoordQuiet(chart, place.values[3]);
        // The larger size wins in each direction. With a stored width of 50000 units, a measured
        // 62000 is written back as 6.2 cm and used, while a measured 40000 leaves the 50000 in
        // force.
        if (width > storedWidth)
            place.values[2] = toCm(width);
        else
            width = storedWidth;
        if (height > storedHeight)
            place.values[3] = toCm(height);
        else
            height = storedHeight;
        return TitleBox{
            PagePoint{toDrawingCoordQuiet(chart, place.values[0]), toDrawingCoordQuiet(chart, place.values[1])}, width,
            height};
    }
    // The layout works in drawing units with y upward, but the stored place is a page position, so
    // the corner is converted before it is written back.
    const PagePoint corner = toPagePoint(chart, left, top);
    place.values[0] = toCm(corner.x);
    place.values[1] = toCm(corner.y);
    place.values[2] = toCm(width);
    place.values[3] = toCm(height);
    return TitleBox{corner, width, height};
}

// Both corners belong to the box, so a single point, with equal minimum and maximum, is not empty.
bool isEmptyExtent(const ExtentBox& box) { return box.maxX < box.minX || box.maxY < box.minY; }

int16_t placeChartTitles(Chart* chart, const ExtentBox& givenFrame) {
    // A chart that drew no axis items, or nothing at all, has an empty
    // extent: its titles then stand at the page margin.
    constexpr ExtentBox kMarginCorner{kPageMargin, kPageMargin, 0, kPageMargin, kPageMargin, 0};
    // The kind flag selects the extent around the axis items; if that is empty the caller's frame
    // is used, and if that is empty too, the margin corner.
    const ExtentBox* chosen = (chart->kindFlags & kFrameOfItems) ? &chart->textExtent : &givenFrame;
    if (isEmptyExtent(*chosen)) chosen = &givenFrame;
    if (isEmptyExtent(*chosen)) chosen = &kMarginCorner;
    const ExtentBox& frame = *chosen;
    // Both edges count, hence the 1: from 10000 to 159999 the width is 150000. The 64-bit step
    // keeps the subtraction itself from overflowing.
    const auto frameWidth = static_cast<int32_t>(int64_t{frame.maxX} - frame.minX + 1);
    const auto top = static_cast<int32_t>(std::min<int64_t>(int64_t{frame.maxY} + kPageMargin, kMaxDrawingCoord));
    int32_t secondHeight = 0;
    // Title 2 must come before title 1, whose position needs its height. With a frame top at
    // 100000, title 2 starts at 110000; if it is 8000 high, title 1 starts at 110000 + 8000 + 5000
    // = 123000. Without title 2 the height stays 0.
    for (const int16_t title : {int16_t{2}, int16_t{1}, int16_t{3}}) {
        const ChartTitle& t = chart->titles[title - 1];
        if (!isPresent(t)) continue;
        OwnedText text;
        if (!prepareTitleText(chart, t, &text)) return 0;
        int32_t w = 0, h = 0;
        // A failed measurement does not stop the emission: the title goes on with size 0, which
        // the frame width or a stored size may still enlarge.
        if (!measureTextExtent(chart, text.text, &t.style, &w, &h, 1)) w = h = 0;
        const bool userPlaced = (chart->fixedPlaces[title - 1].flags & kUserPlaced) != 0;
        // A user-placed title is left out here, because placeTitleBox would otherwise widen its
        // stored box to the frame width and write that back.
        if (!userPlaced) w = std::max(w, frameWidth);
        int32_t y = top;
        if (title == 2) secondHeight = h;
        if (title == 1)
            y = static_cast<int32_t>(std::min<int64_t>(int64_t{top} + secondHeight + kTitleGap, kMaxDrawingCoord));
        // Title 3 starts two of its own heights below the frame: with a lower edge at 50000 and a
        // height of 8000 it starts at 34000. The page margin is the lowest start.
        if (title == 3) y = static_cast<int32_t>(std::max<int64_t>(int64_t{frame.minY} - 2 * int64_t{h}, kPageMargin));
        const TitleBox box = placeTitleBox(chart, title, frame.minX, y, w, h);
        if (!emitTitle(chart, title, text.text, box)) return 0;
    }
    return 1;
}

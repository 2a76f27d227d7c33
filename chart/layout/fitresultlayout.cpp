// The setting of the fit-result text in columns and sizes, and the free
// place on the page that holds its box.
#include "chart/layout/fitresultlayout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "chart/layout/legendlayout.h"
#include "chart/layout/scene3dwork.h"
#include "chart/layout/textextent.h"
#include "chart/layout/textprimitive.h"
#include "chart/model/chart.h"

namespace {

constexpr int32_t kBoxGap = 10000;                    // 1 cm between the box and the chart
constexpr int32_t kFitResultLayoutPageMargin = 10000; // and between the box and the edge of the page
constexpr int kSizeSteps = 6;                         // the legend's size and 90 % down to 50 %
// What the box's element reaches past the box as drawn, beside the width of
// its outline: the room it keeps from the edge of what a printer prints and
// of the frame a chart is kept in.
constexpr int32_t kDrawnRoom = 400;

bool isBreak(char c) { return c == '\n' || c == '\r'; }

// The character size of step 0 (the legend's own) to kSizeSteps - 1, never
// below the least size unless the legend's own is.
int32_t sizeOfStep(int32_t own, int step) {
    if (step == 0) return own;
    const auto size = static_cast<int32_t>(static_cast<int64_t>(own) * (10 - step) / 10);
    return std::max(size, std::min(own, kFitResultLeastSize));
}

// Splits the lines of text[0..length) into `columns` runs of about equal
// line counts; blank lines at a run's ends are left out. false when a run
// would be empty.
bool splitColumns(const char* text, int32_t length, int16_t columns, FitResultSetting* s) {
    int32_t lines = 1;
    for (int32_t i = 0; i < length; ++i)
        if (text[i] == '\n') ++lines;
    if (lines < columns) return false;
    const int32_t perColumn = (lines + columns - 1) / columns;
    int32_t line = 0, start = 0;
    for (int32_t i = 0; i <= length; ++i) {
        if (i < length && text[i] != '\n') continue;
        const int32_t column = line / perColumn;
        if (line % perColumn == 0) s->starts[column] = start;
        s->ends[column] = i;
        ++line;
        start = i + 1;
    }
    for (int16_t k = 0; k < columns; ++k) {
        if (k > 0 && line <= k * perColumn) return false;
        while (s->starts[k] < s->ends[k] && isBreak(text[s->starts[k]])) ++s->starts[k];
        while (s->ends[k] > s->starts[k] && isBreak(text[s->ends[k] - 1])) --s->ends[k];
        if (s->starts[k] >= s->ends[k]) return false;
    }
    return true;
}

// The legend's text style at another size: the size tags of the text give
// way to it.
ChartTextStyle styleAtSize(const ChartTextStyle& legend, int32_t size, uint16_t* flags) {
    ChartTextStyle style = legend;
    *flags = static_cast<uint16_t>(legend.flags);
    if (size == legend.charStyle.size || legend.charStyle.size <= 0) return style;
    style.charStyle.lineSpacing =
        static_cast<int32_t>(static_cast<int64_t>(legend.charStyle.lineSpacing) * size / legend.charStyle.size);
    style.charStyle.size = size;
    *flags |= 0x40;
    style.flags = static_cast<int16_t>(*flags);
    return style;
}

// Runs `use` on text[start..end) as a terminated text of its own.
template <typename Use>
auto withRun(char* text, int32_t start, int32_t end, Use use) {
    const char kept = text[end];
    text[end] = '\0';
    const auto result = use(text + start);
    text[end] = kept;
    return result;
}

// What the box as drawn reaches past its edges: its outline and the room
// of its element.
int32_t drawnRoomOf(const Chart* chart) {
    const ChartValueBox& fit = chart->valueBoxes[1];
    return (fit.option > 0 ? std::max<int32_t>(fit.frame.width, 0) : 0) + kDrawnRoom;
}

// The page and the chart on it, in drawing units.
struct PageRoom {
    int32_t left, bottom, right, top;
    int32_t lowest, highest; // the chart's bottom and top, its legend included
    int32_t plotLeft;
    int32_t besideX, besideTop;
};

PageRoom roomOf(const Chart* chart, const DrawingBox& legendBox, bool legendShown, bool legendBelow,
                const DrawingBox& beside, int32_t margin) {
    double page[4] = {0, 0, 0, 0};
    getChartPageRectCm(chart, page);
    PageRoom r{};
    r.left = static_cast<int32_t>(std::ceil(page[0] * 10000.0));
    r.bottom = static_cast<int32_t>(std::ceil(page[1] * 10000.0));
    r.right = static_cast<int32_t>(std::floor((page[0] + page[2]) * 10000.0));
    r.top = static_cast<int32_t>(std::floor((page[1] + page[3]) * 10000.0));
    if (r.right - r.left > 4 * margin && r.top - r.bottom > 4 * margin) {
        r.left += margin;
        r.right -= margin;
        r.bottom += margin;
        r.top -= margin;
    }
    // Inside what a printer prints, the box's outline included.
    double print[4] = {0, 0, 0, 0};
    getChartPrintAreaCm(chart, print);
    const int32_t inset = drawnRoomOf(chart);
    r.left = std::max(r.left, static_cast<int32_t>(std::ceil(print[0] * 10000.0)) + inset);
    r.bottom = std::max(r.bottom, static_cast<int32_t>(std::ceil(print[1] * 10000.0)) + inset);
    r.right = std::min(r.right, static_cast<int32_t>(std::floor((print[0] + print[2]) * 10000.0)) - inset);
    r.top = std::min(r.top, static_cast<int32_t>(std::floor((print[1] + print[3]) * 10000.0)) - inset);
    r.lowest = std::min(chart->textExtent.minY, chart->plotExtent.minY);
    r.highest = std::max(chart->textExtent.maxY, chart->plotExtent.maxY);
    if (legendShown) {
        if (legendBelow) r.lowest = std::min(r.lowest, legendBox.y - legendBox.height);
        r.highest = std::max(r.highest, legendBox.y);
    }
    r.plotLeft = chart->plotExtent.minX;
    r.besideX = beside.x;
    r.besideTop = beside.y;
    return r;
}

enum class Place { beside, below, above };

// The box's left edge below or above the chart: the plot's left, moved left
// as far as the page's right edge needs.
int32_t leftBelowOrAbove(const PageRoom& r, int32_t width) {
    return std::max(r.left, std::min(r.plotLeft, r.right - width));
}

bool placeIn(const PageRoom& r, Place place, int32_t width, int32_t height, DrawingBox* box) {
    int32_t x = r.besideX, y = r.besideTop;
    switch (place) {
        case Place::beside:
            if (static_cast<int64_t>(x) + width > r.right) return false;
            y = std::min(y, r.top);
            if (static_cast<int64_t>(y) - height < r.bottom) y = r.bottom + height;
            break;
        case Place::below:
            x = leftBelowOrAbove(r, width);
            y = r.lowest - kBoxGap;
            if (static_cast<int64_t>(y) - height < r.bottom) return false;
            break;
        case Place::above:
            x = leftBelowOrAbove(r, width);
            y = r.highest + kBoxGap + height;
            break;
    }
    if (y > r.top || static_cast<int64_t>(x) + width > r.right || x < r.left) return false;
    box->x = x;
    box->y = y;
    box->width = width;
    box->height = height;
    return true;
}

// Whether setting a makes a better last resort than b within `width`:
// the narrower when neither keeps within it, else the lower.
bool betterLastResort(const FitResultSetting& a, const FitResultSetting& b, int32_t width) {
    if (b.columns == 0) return true;
    if (a.size != b.size) return a.size < b.size;
    const bool aWithin = a.width <= width, bWithin = b.width <= width;
    if (aWithin != bWithin) return aWithin;
    return aWithin ? a.height < b.height : a.width < b.width;
}

// Walks the settings from the largest size and fewest columns on; `take`
// answers whether a setting will do. 1 with *setting the one taken or the
// last resort (*taken tells which), 0 when measuring failed.
template <typename Take>
int16_t walkSettings(const Chart* chart, char* text, int32_t margin, int32_t width, Take take, bool* taken,
                     FitResultSetting* setting) {
    *taken = false;
    FitResultSetting last{};
    int32_t previous = -1;
    for (int step = 0; step < kSizeSteps; ++step) {
        const int32_t size = sizeOfStep(chart->legendStyle.charStyle.size, step);
        if (size == previous) continue;
        previous = size;
        for (int16_t columns = 1; columns <= kFitResultColumnsMost; ++columns) {
            FitResultSetting s{};
            const int16_t measured = measureFitResultSetting(chart, text, size, columns, margin, &s);
            if (measured == 0) return 0;
            if (measured < 0) continue;
            if (take(s)) {
                *setting = s;
                *taken = true;
                return 1;
            }
            if (betterLastResort(s, last, width)) last = s;
        }
    }
    *setting = last;
    return 1;
}

// The chart as the box finds it (its legend included) and the size of the
// frame it is kept in, in drawing units.
struct FrameRoom {
    int32_t left, bottom, right, top;
    int32_t plotLeft;
    int32_t besideX, besideTop;
    int64_t width, height;
};

FrameRoom frameRoomOf(const Chart* chart, const DrawingBox& legendBox, bool legendShown, const DrawingBox& beside,
                      int32_t frameWidth, int32_t frameHeight) {
    FrameRoom r{};
    r.left = std::min(chart->textExtent.minX, chart->plotExtent.minX);
    r.right = std::max(chart->textExtent.maxX, chart->plotExtent.maxX);
    r.bottom = std::min(chart->textExtent.minY, chart->plotExtent.minY);
    r.top = std::max(chart->textExtent.maxY, chart->plotExtent.maxY);
    if (legendShown) {
        r.left = std::min(r.left, legendBox.x);
        r.right = static_cast<int32_t>(std::max<int64_t>(r.right, int64_t{legendBox.x} + legendBox.width));
        r.bottom = static_cast<int32_t>(std::min<int64_t>(r.bottom, int64_t{legendBox.y} - legendBox.height));
        r.top = std::max(r.top, legendBox.y);
    }
    r.plotLeft = chart->plotExtent.minX;
    r.besideX = beside.x;
    r.besideTop = beside.y;
    // The frame holds the box as it was drawn, its outline included.
    r.width = frameWidth;
    r.height = frameHeight;
    return r;
}

// The box of a setting beside, below or above the chart kept in a frame:
// placed with the chart, wherever it stands, where the chart and the box
// together are no larger than the frame; the chart is then moved into the
// frame as a whole. Below and above, the box starts at the plot's left, or
// further left as far as the frame's width needs.
bool placeInFrame(const FrameRoom& r, Place place, int32_t width, int32_t height, DrawingBox* box) {
    int64_t x = r.besideX, y = r.besideTop;
    if (place == Place::beside) {
        y = std::max<int64_t>(y, int64_t{r.bottom} + height);
    } else {
        x = std::max<int64_t>(r.left, std::min<int64_t>(r.plotLeft, r.left + r.width - width));
        y = place == Place::below ? int64_t{r.bottom} - kBoxGap : int64_t{r.top} + kBoxGap + height;
    }
    const int64_t left = std::min<int64_t>(r.left, x), right = std::max<int64_t>(r.right, x + width);
    const int64_t bottom = std::min<int64_t>(r.bottom, y - height), top = std::max<int64_t>(r.top, y);
    if (right - left > r.width || top - bottom > r.height) return false;
    *box = DrawingBox{static_cast<int32_t>(x), static_cast<int32_t>(y), width, height};
    return true;
}

// The box of a chart kept in a frame (turned in its 3-D view): on the
// side where it stood before the turn, else beside, below or above it, in
// the first setting that the frame holds with the chart. Where none does,
// the smallest stands above the chart, past the frame, and the chart kept
// in the frame is drawn smaller until the box finds its room. 1, 0 when
// measuring failed.
int16_t placeKeptInFrame(const Chart* chart, char* text, const FrameRoom& room, const FitResultShape& kept,
                         int32_t margin, DrawingBox* box, FitResultSetting* setting) {
    Place places[] = {Place::beside, Place::below, Place::above};
    if (kept.place > 0 && kept.place < 3) std::swap(places[0], places[kept.place]);
    if (kept.place == 2) std::swap(places[1], places[2]); // beside before below
    // No larger than before: the chart, not its fit results, keeps the room
    // of the frame.
    const auto larger = [&](const FitResultSetting& s) {
        return kept.size > 0 && (s.size > kept.size || (s.size == kept.size && s.columns < kept.columns));
    };
    bool taken = false;
    const auto take = [&](const FitResultSetting& s) {
        if (larger(s)) return false;
        for (Place p : places)
            if (placeInFrame(room, p, s.width, s.height, box)) return true;
        return false;
    };
    const auto width = static_cast<int32_t>(std::clamp<int64_t>(room.width, 0, INT32_MAX));
    if (!walkSettings(chart, text, margin, width, take, &taken, setting)) return 0;
    if (taken) return 1;
    box->width = setting->width;
    box->height = setting->height;
    box->x = static_cast<int32_t>(
        std::max<int64_t>(room.left, std::min<int64_t>(room.plotLeft, room.left + room.width - setting->width)));
    box->y = static_cast<int32_t>(std::min<int64_t>(int64_t{room.top} + kBoxGap + setting->height, INT32_MAX));
    return 1;
}

} // namespace

int16_t measureFitResultSetting(const Chart* chart, char* text, int32_t size, int16_t columns, int32_t margin,
                                FitResultSetting* setting) {
    FitResultSetting s{};
    s.size = size;
    s.columns = columns;
    s.scaled = size != chart->legendStyle.charStyle.size ? 1 : 0;
    const auto length = static_cast<int32_t>(std::strlen(text));
    if (columns == 1) {
        s.ends[0] = length;
    } else if (!splitColumns(text, length, columns, &s)) {
        return -1;
    }
    uint16_t flags = 0;
    const ChartTextStyle style = styleAtSize(chart->legendStyle, size, &flags);
    int32_t widths = 0, height = 0;
    for (int16_t k = 0; k < columns; ++k) {
        int32_t w = 0, h = 0;
        const int16_t ok = withRun(text, s.starts[k], s.ends[k],
                                   [&](const char* run) { return measureTextExtent(chart, run, &style, &w, &h, 1); });
        if (!ok) return 0;
        s.widths[k] = w;
        widths += w;
        height = std::max(height, h);
    }
    s.width = widths + (columns - 1) * kFitResultColumnGap + 2 * margin;
    s.height = height + 2 * margin;
    *setting = s;
    return 1;
}

int16_t placeFitResultBox(const Chart* chart, char* text, const DrawingBox& legendBox, bool legendShown,
                          bool legendBelow, int32_t margin, DrawingBox* box, FitResultSetting* setting,
                          int32_t* pagePlace) {
    int32_t width = 0, height = 0;
    FitResultShape kept{};
    if (findViewFrameRoom(chart, &width, &height, &kept))
        return placeKeptInFrame(chart, text, frameRoomOf(chart, legendBox, legendShown, *box, width, height), kept,
                                margin, box, setting);
    // The text in one column at the legend's size beside the chart, where
    // the page holds it; elsewhere the box keeps a margin from the page's
    // edges; always inside what a printer prints.
    FitResultSetting whole{};
    const int16_t measured = measureFitResultSetting(chart, text, chart->legendStyle.charStyle.size, 1, margin, &whole);
    if (measured == 0) return 0;
    const PageRoom page = roomOf(chart, legendBox, legendShown, legendBelow, *box, 0);
    if (measured > 0 && placeIn(page, Place::beside, whole.width, whole.height, box)) {
        *setting = whole;
        *pagePlace = static_cast<int32_t>(Place::beside);
        return 1;
    }
    const PageRoom room = roomOf(chart, legendBox, legendShown, legendBelow, *box, kFitResultLayoutPageMargin);
    const Place places[] = {Place::beside, Place::below, Place::above};
    bool taken = false;
    const int32_t pageWidth = room.right - room.left;
    const auto take = [&](const FitResultSetting& s) {
        for (Place p : places)
            if (placeIn(room, p, s.width, s.height, box)) {
                *pagePlace = static_cast<int32_t>(p);
                return true;
            }
        return false;
    };
    if (!walkSettings(chart, text, margin, pageWidth, take, &taken, setting)) return 0;
    if (taken) return 1;
    // No free place holds even the smallest setting: it stays on the page,
    // on the side of the chart with more room, and covers the least of it.
    box->width = setting->width;
    box->height = setting->height;
    box->x = leftBelowOrAbove(room, setting->width);
    const int64_t roomAbove = static_cast<int64_t>(room.top) - room.highest;
    const int64_t roomBelow = static_cast<int64_t>(room.lowest) - room.bottom;
    const bool tallerThanPage = static_cast<int64_t>(setting->height) > static_cast<int64_t>(room.top) - room.bottom;
    const bool above = roomAbove >= roomBelow || tallerThanPage;
    box->y = above ? room.top : room.bottom + setting->height;
    *pagePlace = static_cast<int32_t>(above ? Place::above : Place::below);
    return 1;
}

int16_t chooseFitResultSetting(const Chart* chart, char* text, const DrawingBox& box, int32_t margin,
                               FitResultSetting* setting) {
    bool taken = false;
    // A box made for the text on another device may measure a little
    // smaller: a twentieth more still holds it.
    const auto within = [](int32_t need, int32_t room) {
        return static_cast<int64_t>(need) <= static_cast<int64_t>(room) + room / 20;
    };
    const auto take = [&](const FitResultSetting& s) {
        return within(s.width, box.width) && within(s.height, box.height);
    };
    return walkSettings(chart, text, margin, box.width, take, &taken, setting);
}

int16_t emitFitResultColumns(Chart* chart, char* text, const DrawingBox& box, int32_t margin,
                             const FitResultSetting& setting) {
    uint16_t flags = 0;
    const ChartTextStyle style = styleAtSize(chart->legendStyle, setting.size, &flags);
    int32_t x = box.x + margin;
    const int32_t bottom = box.y - box.height + margin;
    const int32_t height = box.height - 2 * margin;
    for (int16_t k = 0; k < setting.columns; ++k) {
        const int32_t width = setting.columns == 1 ? box.width - 2 * margin : setting.widths[k];
        const int ok = withRun(text, setting.starts[k], setting.ends[k], [&](const char* run) {
            return emitText(chart, x, bottom, 0, width, height, run, &style.charStyle, flags, 0, nullptr);
        });
        if (!ok) return 0;
        x += setting.widths[k] + kFitResultColumnGap;
    }
    return 1;
}

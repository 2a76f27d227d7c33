// The segment page of the axis notebook: an axis broken into two segments
// drawn one after the other with a gap and a break mark, each with its own
// range on the same scale; the gap, the share of the length, the mark and
// its size; and the join of the segments back into one axis.
#include <cmath>

#include "chart/dialogs/axisjoin.h"
#include "chart/dialogs/axisnotebook.h"
#include "chart/dialogs/axisnotebookstate.h"
#include "chart/layout/axischain.h"
#include "chart/layout/axisscale.h"
#include "chart/layout/scaletransform.h"
#include "framework/base/alert.h"
#include "framework/base/ownedstring.h"
#include "framework/windows/formitems.h"
#include "graph/editor/styles/stylepaint.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "resources/stringids.h"

namespace {

// Shortest length either segment may have. A first split and later changes of gap or share are
// checked against it before a length is written.
constexpr double kShortestSegment = 0.25; // cm
// The gap's limit as a fraction of the length. On a split axis a larger gap is refused and the
// stored one kept; on a first split it is cut down to the limit.
constexpr double kLargestGapShare = 0.8;
constexpr double kDefaultShare = 50.0; // percent

constexpr int16_t kGroupItems[] = {segmentitem::gapText, segmentitem::percentText, segmentitem::share,
                                   segmentitem::shareText, segmentitem::gap};
constexpr int16_t kMarkItems[] = {segmentitem::gapUnit,  segmentitem::titleCarried, segmentitem::markText,
                                  segmentitem::markSize, segmentitem::markUnit,     segmentitem::zigzag,
                                  segmentitem::strokes,  segmentitem::noMark};
constexpr int16_t kPictures[] = {segmentitem::zigzag, segmentitem::strokes, segmentitem::noMark};

QplForm* segmentPage(AxisNotebook* n) { return pageOf(n, axispage::segments); }
// Axis numbers count from one, so axis n lives at axes[n - 1]. Zero, -1 and numbers past the last
// axis mean "no segment" and must not be used as an index.
bool isAxisSegmentPageAxisNumber(int16_t n) { return n >= 1 && n <= kChartAxisCount; }
bool hasPrevious(const ChartAxis& a) { return isAxisSegmentPageAxisNumber(a.chainPrevious); }

void enableAxisSegmentPageItems(QplForm* form, const int16_t* items, size_t count, bool on) {
    for (size_t k = 0; k < count; ++k) enableItem(form, items[k], on);
}

// The mark's frame: a filled box whose left and right edges show whether
// the mark is chosen and whether the page offers it.
void paintMarkFrame(Vgc* vgc, const QplFormItem* item, int32_t x, int32_t y, bool selected, bool disabled) {
    // The frame looks pressed in when chosen, with a thick dark left and top edge and a light
    // right and bottom one. Otherwise the colours change places and it looks raised.
    paintDialogBackground(vgc, x, y, x + item->w - 1, y + item->h - 1);
    const ColourRecord dark = disabled ? ColourRecord{128, 128, 128, 0} : ColourRecord{0, 0, 0, 255};
    const ColourRecord light{255, 255, 255, 0};
    LineAttr line = kDefaultLineAttr;
    line.width = selected ? 2 : 1;
    line.colour = selected ? dark : light;
    setLineAttr(vgc, line);
    const Point left[3] = {{x, y + item->h - 1}, {x, y}, {x + item->w - 1, y}};
    drawPolyline(vgc, 3, left);
    line.colour = selected ? light : dark;
    setLineAttr(vgc, line);
    const Point right[3] = {{x + 1, y + item->h - 1}, {x + item->w - 1, y + item->h - 1}, {x + item->w - 1, y + 1}};
    drawPolyline(vgc, 3, right);
    // The symbol's line.
    line.width = 1;
    // This line setting stays on the canvas when the function returns. The zigzag and the strokes
    // are drawn with it and set no colour or width themselves.
    line.colour = dark;
    setLineAttr(vgc, line);
}

// The area the symbols are measured in, smaller than the item so that they stay inside the frame.
// An item 28 wide and 31 high gives w = 24 and h = 24.
struct PictureFrame {
    int32_t x, y, w, h; // left edge + 1, top, width - 4, height - 7
};

PictureFrame paintPicture(Vgc* vgc, QplFormItem* item, int32_t x, int32_t y, void* userData) {
    auto* n = static_cast<AxisNotebook*>(userData);
    // Grey or black follows the page's split box, not the item's own state, so the pictures have
    // to be redrawn whenever that box changes.
    const bool disabled = !isChecked(segmentPage(n), segmentitem::split);
    paintMarkFrame(vgc, item, x, y, (item->state & itemstate::checked) != 0, disabled);
    return {x + 1, y, item->w - 4, item->h - 7};
}

int paintZigzag(Vgc* vgc, QplFormItem* item, int32_t x, int32_t y, void* userData, Rect*) {
    const PictureFrame f = paintPicture(vgc, item, x, y, userData);
    // Runs from the top middle to the bottom middle by way of a left and a right corner. With w =
    // h = 24 the points lie at (12,2), (8,10), (16,18) and (12,26) from the frame's corner.
    const Point zigzag[4] = {{f.x + f.w / 2, f.y + 2},
                             {f.x + f.w / 3, f.y + f.h / 3 + 2},
                             {f.x + 2 * f.w / 3, f.y + 2 * f.h / 3 + 2},
                             {f.x + f.w / 2, f.y + f.h + 2}};
    drawPolyline(vgc, 4, zigzag);
    return 1;
}

int paintStrokes(Vgc* vgc, QplFormItem* item, int32_t x, int32_t y, void* userData, Rect*) {
    const PictureFrame f = paintPicture(vgc, item, x, y, userData);
    // An upright line with its middle third left out and a slanted stroke through each loose end.
    // With h = 24 the upright stops at 8 + 2 and resumes at 16 + 2, the heights at which the two
    // slants cross the middle.
    const Point strokes[4][2] = {
        {{f.x + f.w / 2, f.y + 2}, {f.x + f.w / 2, f.y + f.h / 3 + 2}},
        {{f.x + f.w / 6, f.y + 2 * f.h / 3 + 2}, {f.x + 5 * f.w / 6, f.y + 2}},
        {{f.x + f.w / 2, f.y + 2 * f.h / 3 + 2}, {f.x + f.w / 2, f.y + f.h + 2}},
        {{f.x + f.w / 6, f.y + f.h + 2}, {f.x + 5 * f.w / 6, f.y + f.h / 3 + 2}},
    };
    for (const auto& stroke : strokes) drawPolyline(vgc, 2, stroke);
    return 1;
}

int paintNoMark(Vgc* vgc, QplFormItem* item, int32_t x, int32_t y, void* userData, Rect*) {
    paintPicture(vgc, item, x, y, userData);
    return 1;
}

double shownGapCm(AxisNotebook* n, QplForm* form) { return shownToCm(n, getFormItemNumber(form, segmentitem::gap)); }

// The share of item 7 as a fraction, limited to 1 % .. 99 %.
double typedShare(QplForm* form) {
    double percent = getFormItemNumber(form, segmentitem::share);
    // Written as a negated test so that a value that is not a number also becomes 1.
    if (!(percent >= 1)) percent = 1;
    if (percent > 99) percent = 99;
    return percent / 100;
}

// Reads the length from the range page's field, not from the stored axis, so a length typed there
// already counts.
double rangeLengthCm(AxisNotebook* n) {
    return shownToCm(n, getFormItemNumber(pageOf(n, axispage::range), axisrangeitem::length));
}

// Whether a first split of an axis `length` cm long at `share` with `gap`
// leaves both segments their least length: the first is length x share -
// gap, the second the rest of the length after the gap.
bool segmentsFit(double length, double share, double gap) {
    // With 10 cm, a share of 0.5 and a gap of 0.4 cm the segments get 4.6 and 5 cm. At a share of
    // 0.03 the first would get -0.1 cm, so the answer is false.
    return length * share - gap >= kShortestSegment && length * (1 - share) >= kShortestSegment;
}

// Joins the segment after t back into t: one axis of the combined length
// that ends with that segment's maximum; the segment leaves the chain (its
// neighbours linked to each other) and is free again.
void joinSegmentsBack(ChartAxis* axes, ChartAxis* t) {
    // The caller must have checked that t has a valid segment here, since the number is used as an
    // index at once. The segment's length and maximum are taken over before it is removed. Lengths
    // of 4.6 and 5 cm with a gap of 0.4 cm give 10 cm again.
    const int16_t pn = t->chainPrevious;
    const ChartAxis& p = axes[pn - 1];
    t->length += t->chainGap + p.length;
    t->maximum = p.maximum;
    if (!removeAxisFromChain(axes, pn, 1)) {
        // Links that cannot be walked: the segment is let go all the same.
        t->chainPrevious = -1;
        resetLinkedAxis(axes, pn, 1);
    }
}

} // namespace

void setUpSegmentPage(AxisNotebook* n) {
    QplForm* form = segmentPage(n);
    const ChartAxis& w = n->working;
    // The second segment hangs on chainPrevious, so a valid number there is what makes an axis
    // count as split.
    const bool split = hasPrevious(w);
    setChecked(form, segmentitem::split, split);
    showUnitName(n, form, segmentitem::gapUnit);
    showUnitName(n, form, segmentitem::markUnit);
    setItemNumber(form, segmentitem::gap, "%-.5g", cmToShown(n, w.chainGap));
    // The size of the break mark is kept in halfTickLength.
    showMicrometres(n, form, segmentitem::markSize, "%-.5g", w.halfTickLength);
    // chainOffset holds the share as a fraction: 0.5 is shown as 50.0.
    setItemNumber(form, segmentitem::share, "%-.1f", w.chainOffset * 100);
    enableAxisSegmentPageItems(form, kGroupItems, std::size(kGroupItems), split);
    // If both mark bits are set the zigzag wins, so exactly one of the three pictures starts out
    // chosen.
    const bool zigzag = (w.flags & axisopt::zigzagBreak) != 0;
    const bool strokes = !zigzag && (w.flags & axisopt::strokeBreak) != 0;
    setChecked(form, segmentitem::zigzag, zigzag);
    setChecked(form, segmentitem::strokes, strokes);
    setChecked(form, segmentitem::noMark, !zigzag && !strokes);
    setChecked(form, segmentitem::titleCarried, (w.flags2 & axisstate::titleCarried) != 0);
}

void bindSegmentPictures(AxisNotebook* n) {
    QplForm* form = segmentPage(n);
    setFormItemCallbacks(form, segmentitem::zigzag, paintZigzag, nullptr, n);
    setFormItemCallbacks(form, segmentitem::strokes, paintStrokes, nullptr, n);
    setFormItemCallbacks(form, segmentitem::noMark, paintNoMark, nullptr, n);
}

int16_t handleSegmentPage(QplForm* form, int16_t item) {
    AxisNotebook* n = notebookOf(form);
    if (!n || n->settingUp) return item;
    const bool wasSplit = hasPrevious(n->working);
    // Turning the switch off on an axis that is not split yet drops the typed share, and the next
    // attempt starts from the middle.
    if (item == segmentitem::split && !isChecked(form, segmentitem::split) && !wasSplit)
        setItemNumber(form, segmentitem::share, "%-.1f", kDefaultShare);
    // The three pictures act as one choice: the one clicked is set and the others cleared, but
    // only while the split is on.
    if ((item == segmentitem::zigzag || item == segmentitem::strokes || item == segmentitem::noMark) &&
        isChecked(form, segmentitem::split))
        for (int16_t k : kPictures) setChecked(form, k, k == item);
    bool split = isChecked(form, segmentitem::split);
    // A new split needs a free extra axis; an axis split already has its
    // second segment.
    if (split && !wasSplit && countFreeExtraAxes(n->chart->axes) < 1) {
        showMessage(ids::analysis::noFreeExtraAxis, 1);
        setChecked(form, segmentitem::split, false);
        split = false;
    }
    // A share outside 0 to 100, or one that is not a number, goes back to 50. A value such as 0.5
    // stays in the field, and typedShare later raises it to 1.
    const double percent = getFormItemNumber(form, segmentitem::share);
    if (!(percent >= 0 && percent <= 100)) setItemNumber(form, segmentitem::share, "%-.1f", kDefaultShare);
    enableAxisSegmentPageItems(form, kGroupItems, std::size(kGroupItems), split);
    // A minus sign typed before the gap is dropped: -0.3 becomes 0.3.
    if (split && getFormItemNumber(form, segmentitem::gap) < 0)
        setItemNumber(form, segmentitem::gap, "%-.5g", std::fabs(getFormItemNumber(form, segmentitem::gap)));
    enableAxisSegmentPageItems(form, kMarkItems, std::size(kMarkItems), split);
    for (int16_t k : kPictures) redrawFormItem(form, k);
    return item;
}

// Cuts the axis down to its first segment and moves its maximum so that the scale per centimetre
// stays the same. The share marks where the second segment starts, which is why the gap is taken
// off the first.
void shortenAxisSegment(ChartAxis* axis, double share, double gap) {
    const double old = axis->length;
    const auto t = static_cast<uint8_t>(axis->scaleTransform & 0xFF);
    axis->chainGap = gap;
    axis->length = old * share - gap;
    axis->chainOffset = share;
    // The new maximum is interpolated on the transformed scale, which keeps it right for scales
    // that are not linear. On a linear axis from 0 to 100, 10 cm long and cut to 4.6 cm, it is 0 +
    // 4.6 x 100 / 10 = 46.
    const double low = transformScale(t, axis->minimum);
    const double high = transformScale(t, axis->maximum);
    const double maximum = inverseTransformScale(t, low + axis->length * (high - low) / old);
    // An infinite or undefined result, as from an old length of zero, leaves the maximum as it
    // was.
    if (std::isfinite(maximum)) axis->maximum = maximum;
}

// Needs the first segment already shortened, because its new length and maximum are read here.
// With 4.6 cm left of 10 and a gap of 0.4 cm, the second starts 5 cm from the first's origin, is 5
// cm long and begins at the first's maximum.
void placeNextSegment(ChartAxis* segment, const ChartAxis* split, double oldLength, double gap, bool yAxis) {
    const double start = (yAxis ? split->originY : split->originX) + split->length + gap;
    (yAxis ? segment->originY : segment->originX) = start;
    segment->length = oldLength - (split->length + gap);
    segment->minimum = split->maximum;
}

// Makes the second segment in a free extra axis and links the two both ways: the new one's
// chainNext names the axis, the axis's chainPrevious names the new one. Answers 0 when no extra
// axis is free, before the axis is shortened.
int16_t splitAxisSegment(AxisNotebook* n, ChartAxis* axes, int16_t number, double share, double gap) {
    ChartAxis* t = &axes[number - 1];
    int16_t g = -1;
    if (!allocateExtraAxis(axes, t, &g, 1)) return 0;
    ChartAxis* segment = &axes[g - 1];
    segment->chainNext = number;
    if (!isChecked(segmentPage(n), segmentitem::titleCarried)) {
        setString(&segment->titleText, "");
        segment->flags2 &= ~axisstate::titleCarried;
    } else {
        segment->flags2 |= axisstate::titleCarried;
    }
    // The full length is kept first, since shortening overwrites it and the second segment's
    // length is worked out from it.
    const double old = t->length;
    shortenAxisSegment(t, share, gap);
    t->chainPrevious = g;
    placeNextSegment(segment, t, old, gap, n->isYAxis != 0);
    return 1;
}

// Writes the page into axis `number` of `axes`: changes, joins or makes the split as the switch
// and the present chain require. Answers 1 when something changed, 0 when nothing did and -1 when
// no extra axis was free for a new split.
int16_t applySegmentPage(AxisNotebook* n, ChartAxis* axes, int16_t number) {
    QplForm* form = segmentPage(n);
    ChartAxis* t = &axes[number - 1];
    const bool yAxis = n->isYAxis != 0;
    double gap = shownGapCm(n, form);
    double share = typedShare(form);
    const double total = getChainEndOffset(axes, number);
    const double shown = rangeLengthCm(n);
    // A shown length that is zero, negative or not a number gives a ratio of 1 and avoids the
    // division.
    const double ratio = shown > 0 ? total / shown : 1.0;
    const bool split = isChecked(form, segmentitem::split);

    // The new flags are gathered in locals and stored only at the end, so the early return of -1
    // leaves the axis's flags as they were.
    uint32_t flags = t->flags & ~(axisopt::zigzagBreak | axisopt::strokeBreak);
    if (isChecked(form, segmentitem::zigzag)) flags |= axisopt::zigzagBreak;
    if (isChecked(form, segmentitem::strokes)) flags |= axisopt::strokeBreak;
    if (isChecked(form, segmentitem::noMark)) flags &= ~(axisopt::zigzagBreak | axisopt::strokeBreak);
    uint32_t state = t->flags2 & ~axisstate::titleCarried;
    if (isChecked(form, segmentitem::titleCarried)) state |= axisstate::titleCarried;
    bool changed = flags != t->flags || state != t->flags2;
    // An unsplit axis keeps its halfTickLength, because the mark's size is read only while the
    // split is on.
    if (split) {
        const int32_t size = readMicrometres(n, form, segmentitem::markSize);
        changed = changed || size != t->halfTickLength;
        t->halfTickLength = size;
    }

    if (hasPrevious(*t) && isAxisSegmentPageAxisNumber(t->chainPrevious)) {
        ChartAxis* p = &axes[t->chainPrevious - 1];
        if (split) {
            double whole = t->length + p->length + t->chainGap;
            if (gap > kLargestGapShare * whole) {
                showMessage(ids::analysis::segmentGapRefused, 1);
                gap = t->chainGap;
            }
            if (gap != t->chainGap) {
                if (p->length * ratio < kShortestSegment || t->length * ratio - gap < kShortestSegment) {
                    showMessage(ids::analysis::segmentGapRefused, 1);
                    gap = t->chainGap;
                } else {
                    // A new gap is paid for by the first segment alone; the second keeps its place
                    // and length. With 4.6 + 0.4 + 5 cm, a gap of 1 cm leaves the first 4 cm.
                    t->length = whole - p->length - gap;
                    t->chainGap = gap;
                    changed = true;
                }
            }
            if (share != t->chainOffset) {
                // Taken again because the step above may have changed the first length and the
                // gap; their sum is the same. A refused share does not undo a gap accepted there.
                whole = t->length + p->length + gap;
                if (whole * ratio * share - gap < kShortestSegment || whole * ratio * (1 - share) < kShortestSegment) {
                    showMessage(ids::analysis::segmentShareRefused, 1);
                } else {
                    t->chainGap = gap;
                    // Moves the break within the unchanged whole. For 10 cm, a gap of 0.4 and a
                    // share of 0.7 the first segment gets 6.6 cm, and the second starts at 7 cm
                    // and gets 3 cm.
                    t->length = whole * share - gap;
                    t->chainOffset = share;
                    (yAxis ? p->originY : p->originX) = (yAxis ? t->originY : t->originX) + t->length + gap;
                    p->length = whole - (t->length + gap);
                    changed = true;
                }
            }
        } else {
            joinSegmentsBack(axes, t);
            changed = true;
        }
    } else if (split) {
        // Here the gap is cut, not refused: 9 cm on a 10 cm axis becomes 8 cm. The fit test still
        // follows, and a share of 0.9 would then leave 1 cm on each side.
        if (gap > kLargestGapShare * t->length) {
            showMessage(ids::analysis::segmentGapRefused, 1);
            gap = kLargestGapShare * t->length;
        }
        // A share that leaves a segment too short takes the middle; a gap
        // that leaves one too short even there splits nothing.
        const double length = rangeLengthCm(n);
        bool fits = segmentsFit(length, share, gap);
        // For 10 cm, a share of 0.02 and a gap of 0.4 cm the first segment would be -0.2 cm long,
        // while the middle gives 4.6 and 5 cm, so the split is made there.
        if (!fits && segmentsFit(length, kDefaultShare / 100, gap)) {
            showMessage(ids::analysis::segmentShareRefused, 1);
            share = kDefaultShare / 100;
            fits = true;
        } else if (!fits) {
            showMessage(ids::analysis::segmentGapRefused, 1);
        }
        if (fits) {
            if (!splitAxisSegment(n, axes, number, share, gap)) {
                showMessage(ids::analysis::noFreeExtraAxis, 1);
                return -1;
            }
            changed = true;
        }
    }
    t->flags = flags;
    t->flags2 = state;
    if (t->flags2 & axisstate::joined)
        setAxisChainFlags(axes, t, axisstate::joinedRange, (t->flags2 & axisstate::joinedRange) ? 1 : 0);
    // Hands the axis's own offsetValue to its chain once the segments are final, whether they were
    // split, joined or left alone.
    setAxisChainShift(axes, t, t->offsetValue);
    return changed ? 1 : 0;
}

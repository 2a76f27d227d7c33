// The steps that bring a chart record of versions 12 to 21 to the shape of
// version 37 (option flags, the old-record conversion, the template's items
// spread over the curves), and the fix-up of the bottom axis of every record
// before version 33.
#include <algorithm>
#include <cmath>
#include <utility>

#include "chart/model/legacyreader.h"
#include "framework/base/alert.h"
#include "framework/base/colour.h"
#include "resources/stringids.h"
#include "text/editormarkup.h"
#include "text/textformat.h"

namespace {

// Divisor that takes stored place offsets and measured title sizes to the units of the axis
// positions and fixed places.
constexpr double kOldUnit = 9212.598425;

// An empty subtype list stands for every subtype of the kind: the loop finds nothing and the size
// test then returns true. With a list given, only the subtypes in it match.
bool isKind(const LegacyChart& c, int16_t kind, std::initializer_list<int16_t> subtypes) {
    if (c.h[28] != kind) return false;
    for (int16_t s : subtypes)
        if (c.h[29] == s) return true;
    return subtypes.size() == 0;
}

// The template's option flags under construction.
struct FlagBuilder {
    LegacyChart& c;
    int16_t* flags;

    // Sets flag k; flag 0 follows H5, the flags 1 to 9 and 10 to 18 exclude each other.
    void set(int k) {
        flags[k] = 1;
        // Flag 0 copies h[5] as it is at this moment, so h5() has to run before set(0); the other
        // order would take over the value stored in the record.
        if (k == 0) flags[0] = c.h[5] != 0 ? 1 : 0;
        // The later call wins between the two groups, while flags within one group can stand
        // together: {5, 1, 19} leaves 5 and 1 both set, and 19 belongs to neither group.
        if (k >= 1 && k <= 9)
            for (int i = 10; i <= 18; ++i) flags[i] = 0;
        if (k >= 10 && k <= 18)
            for (int i = 1; i <= 9; ++i) flags[i] = 0;
    }
    void set(std::initializer_list<int> ks) {
        for (int k : ks) set(k);
    }
    void h5(int16_t v) { c.h[5] = v; }
};

// Expects flags 0 to 37 cleared by the caller and raises only those the kind and subtype need; an
// unlisted kind raises none. Flags 38 and 41 lie outside the cleared range, so a branch that does
// not assign them, such as kind 2, keeps what the record brought. Many branches also overwrite
// h[5].
void applyKindFlags(FlagBuilder& b, int16_t kind, int16_t subtype) {
    int16_t* f = b.flags;
    switch (kind) {
        case 1:
            f[41] = 0;
            switch (subtype) {
                case 1: b.h5(0), b.set({1, 20, 19}); break;
                case 2: b.h5(0), b.set({1, 20}), f[41] = 1; break;
                case 3: b.h5(0), b.set(2), f[41] = 1; break;
                case 4: b.h5(1), b.set(0), f[41] = 1, b.set(2); break;
                case 6: b.h5(1), b.set({0, 1}); break;
                case 7: b.h5(1), b.set({0, 1}), f[41] = 1; break;
                case 8: b.h5(0), b.set({4, 19}); break;
                case 9: b.h5(0), b.set(4), f[41] = 1; break;
                case 10: b.h5(0), b.set({5, 1, 19}); break;
            }
            break;
        case 2:
            switch (subtype) {
                case 1:
                case 4: b.h5(0), b.set({17, 20, 19}); break;
                case 2: b.h5(0), b.set({18, 20, 19}); break;
                case 3: b.h5(0), b.set({15, 19}); break;
                case 5: b.h5(1), b.set({0, 17, 19}); break;
                case 6: b.h5(1), b.set({0, 18, 19}); break;
                case 7: b.h5(1), b.set({0, 15, 19}); break;
                case 8: b.h5(1), b.set({0, 14, 19}); break;
                case 9: b.h5(0), b.set({10, 19}); break;
                case 10: b.h5(1), b.set({0, 10, 19}); break;
                case 11: b.h5(0), b.set({11, 19}); break;
                case 12: b.h5(1), b.set({0, 11, 19}); break;
            }
            break;
        case 3:
            b.set(22);
            if (subtype == 1 || subtype == 2 || subtype == 4 || subtype == 5) b.h5(0);
            if (subtype == 3 || subtype == 6) b.h5(1), b.set(0);
            break;
        case 4:
            // h[5] becomes 1 for the whole kind, but flag 0 is raised for subtypes 1 to 4 only, so
            // flag 0 can't be derived from h[5] alone.
            b.h5(1);
            if (subtype >= 1 && subtype <= 4) b.set({0, 23});
            if (subtype == 5 || subtype == 6) b.set({37, 19});
            if (subtype == 7 || subtype == 8) b.set({37, 20, 19});
            break;
        case 5: b.h5(0), b.set(34); break;
        case 6:
            b.h5(0);
            switch (subtype) {
                case 1: b.set({32, 1}), f[41] = 0; break;
                case 2: b.set({32, 1}), f[41] = 1; break;
                case 3: b.set({33, 19}); break;
                case 4: b.set(25); break;
                case 5: b.set(27); break;
                case 6: b.set(28); break;
                case 7: b.set(29), f[38] = 0; break;
                case 8: b.set(29), f[38] = 1; break;
                case 9: b.set({30, 19}); break;
                case 10: b.set(31); break;
                case 11: b.set(26); break;
                case 12: b.set({12, 19}); break;
                case 13: b.set({13, 19}); break;
                case 14: b.h5(1), b.set({12, 19, 0}); break;
                case 15: b.h5(1), b.set({13, 19, 0}); break;
            }
            break;
        case 7:
            b.h5(0), f[41] = 0, b.set(35);
            switch (subtype) {
                case 1: b.set({1, 20, 19}); break;
                case 2: b.set({1, 20}); break;
                case 3: b.set({1, 20}), f[41] = 1; break;
                case 4: b.set({4, 19}); break;
                case 5: b.set(4), f[41] = 1; break;
            }
            break;
        case 8:
            b.h5(1);
            switch (subtype) {
                case 1: b.set({1, 20, 19}), f[41] = 0; break;
                case 2: b.set({1, 20}), f[41] = 1; break;
                case 8: b.set({4, 19}), f[41] = 0; break;
                case 9: b.set(4), f[41] = 1; break;
            }
            break;
        case 9:
            // Flag 24 does not depend on h[5], so it may come first. Subtypes 3 and 4 take h[5]
            // back to 0 and leave flag 0 clear.
            b.set(24), b.h5(1);
            switch (subtype) {
                case 1: b.set(0), f[41] = 1; break;
                case 2: b.set(0), f[41] = 0; break;
                case 3: b.h5(0), f[41] = 1; break;
                case 4: b.h5(0), f[41] = 0; break;
            }
            break;
        case 10:
            b.h5(0), f[41] = 0;
            if (subtype == 1 || subtype == 3) b.set({1, 20, 19}), f[38] = 1;
            if (subtype == 2) b.set(3), f[38] = 2;
            break;
        case 11:
            f[41] = 0, f[38] = 0;
            switch (subtype) {
                case 1: b.h5(0), b.set(6); break;
                case 2: b.h5(0), b.set(7); break;
                case 3: b.h5(1), b.set({0, 6}); break;
                case 4: b.h5(1), b.set({0, 7}); break;
            }
            break;
    }
}

// Width and height of a title's markup in its text attribute, in drawing
// units of the context; false when it could not be measured.
bool measureTitle(Vgc* vgc, const LegacyTitle& title, int32_t* width, int32_t* height) {
    // The caller fetches a context only if some title has text; a null one here ends the
    // conversion with 0. The text itself is dereferenced below unchecked, so callers must skip
    // titles without text.
    if (!vgc) return false;
    CharStyle style{};
    style.font = title.attr.font;
    style.size = title.attr.size;
    style.charFlags = title.attr.styleFlags;
    unpackColour(&style.colour, title.attr.colour);
    style.alignment = title.attr.alignment;
    style.lineSpacing = title.attr.lineSpacing;
    TextFormat format{};
    charStyleToFormat(&format, &style);
    *width = 0;
    return measureMarkup(vgc, title.text->c_str(), &format, width, height, 0) != 0;
}

// Curves of the kinds whose deviations are drawn take the marker, line and
// colour of their deviation columns.
void copyDeviationColours(LegacyChart& c) {
    if (!(isKind(c, 1, {1, 2}) || isKind(c, 10, {}) || isKind(c, 2, {1, 2, 4}) || isKind(c, 4, {7, 8}) ||
          isKind(c, 7, {1, 2, 3}) || isKind(c, 8, {1, 2})))
        return;
    const int32_t count = countColumnType(c, 7) + countColumnType(c, 1);
    const int32_t plain = countColumnType(c, 10) + countColumnType(c, 4);
    const int32_t second = countColumnType(c, 11) + countColumnType(c, 5);
    const int32_t third = countColumnType(c, 12) + countColumnType(c, 6);
    if (plain == 0 && second == 0 && third == 0) return;
    for (int32_t i = 1; i <= count; ++i) {
        int32_t m = -1;
        // The deviation entries follow the curves' own in blocks of count. With 3 curves, curve 1
        // takes entry 4, or entry 7 when columns of type 12 or 6 exist, as the next line overrides
        // this one. Indexes wrap at 32, and a result of 0 is skipped, as for curve 16 of 16.
        if (plain != 0 || second != 0) m = (count + i) % 32;
        if (third != 0) m = (i + 2 * count) % 32;
        if (m <= 0) continue;
        const int32_t j = i % 32;
        c.arrays[5][j] = c.arrays[3][m];
        c.arrays[4][j] = c.arrays[2][m];
        std::copy_n(c.colours[1][m], 4, c.colours[0][j]);
    }
}

} // namespace

// The type codes sit at the start of the cell array, in entries 1 to columns; entry 0 is passed
// over. A block without cells counts as 0, otherwise it must hold at least columns + 1 entries.
int32_t countColumnType(const LegacyChart& c, int n) {
    const LegacyDataBlock& d = c.data;
    if (d.cells.empty()) return 0;
    int32_t count = 0;
    for (int32_t i = 1; i <= d.columns; ++i)
        if (d.cells[static_cast<size_t>(i)] == n) ++count;
    return count;
}

void rebuildOptionFlags(LegacyChart& c) {
    LegacyCurve& t = c.templateCurve;
    // h[30] and h[31] must match the present kind and subtype for the flags to count as built.
    // They are not updated here, so a record that fails this test is rebuilt on each call.
    const bool built = c.h[30] == c.h[28] && c.h[31] == c.h[29] && c.version == 37;
    if (built) return;
    for (int k = 0; k <= 37; ++k) t.flags[k] = 0;
    // Starts at 1, so slot 0 keeps its own w[41], although the flags below go to every slot.
    for (int i = 1; i < kChartSlotCount; ++i) c.slots[i].w[41] = 1;
    FlagBuilder builder{c, t.flags};
    applyKindFlags(builder, c.h[28], c.h[29]);
    for (LegacyCurve& slot : c.slots) {
        for (int k = 0; k <= 37; ++k) slot.flags[k] = t.flags[k];
        slot.flags[38] = t.flags[38];
        slot.flags[41] = t.flags[41];
    }
}

// Must run only once on a record: offsets and box bits are added and axis limits swapped, so a
// second pass would shift them again. A result of 0 means a title could not be measured; the
// changes made up to then remain in the record.
int convertOldRecord(Chart* chart, LegacyChart& c, int16_t) {
    LegacyCurve& t = c.templateCurve;
    int32_t& boxWord = c.boxes[0].l[6];
    const int16_t kind = c.h[28];
    c.h[32] = 0;
    if (kind == 5) {
        LegacyAxis& y = c.axes[3];
        y.d[1] += c.placeOffsets[0] / kOldUnit;
        y.d[2] += c.placeOffsets[1] / kOldUnit;
        for (int i = 29; i <= 34; ++i) y.l[i] = 0;
        for (LegacyPlace& place : c.places) place.flags = 0;
    }
    if (isKind(c, 6, {7, 8})) c.axes[19].d[4] = c.hd[56];
    if (isKind(c, 6, {3})) {
        // Value 1 replaces the whole box word, while 0 and 2 add to it; any other value leaves
        // both words alone.
        if (c.h[64] == 0) {
            t.w[29] = 0x141;
            boxWord += 0x800;
        } else if (c.h[64] == 1) {
            t.w[29] &= ~0x1;
            boxWord = 0x102;
        } else if (c.h[64] == 2) {
            boxWord += 0x800;
            t.w[29] &= ~0x1;
        }
    }
    if (t.flags[44] || t.flags[45]) {
        boxWord |= 0x100000;
        const int32_t g = countColumnType(c, 7) + countColumnType(c, 1);
        if (g >= 2 && (isKind(c, 1, {1, 10}) || isKind(c, 7, {1, 2}) || isKind(c, 10, {1, 3}))) boxWord &= ~0x200000;
    }
    if (c.h[5] != 0)
        for (int i = 1; i < kChartSlotCount; ++i) c.fills[i].kind = 1;
    if (c.h[13] != 0 &&
        (kind == 2 || kind == 6 || (kind == 7 && countColumnType(c, 2) == 0 && countColumnType(c, 8) == 0)))
        c.axes[0].d[11] = 0.0;
    if (kind == 7) {
        if (c.h[13] != 0) {
            // Swapping the limits turns the axis round; fixBefore33 accepts limits in either
            // order.
            std::swap(c.axes[0].d[5], c.axes[0].d[6]);
            c.axes[0].w[38] = 2;
        }
        showMessage(ids::analysis::oldChartKindConverted, 1);
    }
    if (isKind(c, 1, {10})) showMessage(ids::analysis::oldChartSubtypeConverted, 1);
    if (t.w[28] != 0 && t.w[24] > 6) t.w[28] = 0;
    copyDeviationColours(c);

    Vgc* vgc = nullptr;
    // One context serves all titles and is fetched only when a title has text, so a chart without
    // titles converts without one.
    for (LegacyTitle& title : c.titles)
        if (title.text && !title.text->empty() && !vgc) vgc = getChartViewContext(chart);
    for (int n = 0; n < 3; ++n) {
        const LegacyTitle& title = c.titles[n];
        FixedPlace& place = c.fixedPlaces[n];
        if (!title.text || title.text->empty()) {
            place.flags = 0;
            continue;
        }
        int32_t width = 0, height = 0;
        if (!measureTitle(vgc, title, &width, &height)) return 0;
        // One drawing unit is added to the measured size before scaling.
        place.values[2] = (width + 1) / kOldUnit;
        place.values[3] = (height + 1) / kOldUnit;
        place.flags = 1;
    }
    return 1;
}

void fixBefore33(LegacyChart& c, int16_t version) {
    const int16_t kind = c.h[28];
    const int16_t subtype = c.h[29];
    LegacyAxis& x = c.axes[0];
    // Any of bits 1 to 8 in h[45] leaves the axis untouched.
    if (c.h[45] & 0x1FE) return;
    if (kind == 1 && (countColumnType(c, 2) != 0 || countColumnType(c, 8) != 0)) return;
    if ((kind == 7 || kind == 8) && countColumnType(c, 2) != 0) return;
    if (kind == 3 || kind == 4 || kind == 5 || kind == 9) return;
    if (kind == 6 && subtype < 5) return;
    if (x.w[13] == 0) return;
    if (version < 22) {
        // The oldest records counted the categories between the limits; a
        // single category (equal limits) has no width to share out.
        const double d = std::fabs(std::trunc(x.d[6]) - std::trunc(x.d[5]));
        if (d > 0) {
            const double e = x.d[4] / d;
            x.d[4] += e;
            if (kind == 2) {
                int32_t f = 1;
                if (subtype != 3 && subtype != 7 && subtype != 8) {
                    f = countColumnType(c, 7) + countColumnType(c, 1);
                    if (subtype == 9 || subtype == 10) f /= 2;
                }
                // No curves, or a single one halved for subtypes 9 and 10, would give 0 and a
                // division by zero below.
                if (f < 1) f = 1;
                const double w = c.templateCurve.d[18] / 100;
                // With e = 2, w = 0.5 and two curves, the start moves back by (1 + 0.5) / 2 =
                // 0.75; with f = 1 it is always e / 2. Other kinds move by the whole e.
                x.d[1] -= ((1 - w) * e + w * e / f) / 2;
            } else {
                x.d[1] -= e;
            }
        }
        // Axis 3 takes the same start so that the two stay together, even when equal limits left
        // it unmoved.
        c.axes[3].d[1] = x.d[1];
        if (c.h[13] != 0) x.d[42] -= x.labelAttr.size * 0.0351 / 1000 / 3;
    }
    // Half a category is added at both ends in the axis's own direction: 1 to 5 becomes 0.5 to
    // 5.5, 5 to 1 becomes 5.5 to 0.5, and equal limits 3 and 3 become 2.5 to 3.5.
    if (x.d[5] <= x.d[6]) {
        x.d[5] -= 0.5;
        x.d[6] += 0.5;
    } else {
        x.d[5] += 0.5;
        x.d[6] -= 0.5;
    }
    x.w[38] = 2;
}

int spreadTemplateCurve(LegacyChart& c) {
    const LegacyCurve& t = c.templateCurve;
    for (LegacyCurve& slot : c.slots) {
        for (int i : {2, 3, 4, 23, 24, 26, 28, 29, 30, 34, 35, 37}) slot.w[i] = t.w[i];
        // Flags 0 to 37 are left alone here; rebuildOptionFlags hands those out.
        for (int k = 38; k <= 46; ++k) slot.flags[k] = t.flags[k];
        slot.c14 = t.c14;
        for (int i : {15, 16, 17, 18, 19, 20, 21, 22, 25, 27}) slot.d[i] = t.d[i];
        slot.labelAttr = t.labelAttr;
        slot.name = t.name;
        // Flag 45 was copied just above, so this tests the template's setting; when it is clear
        // the slot keeps its own fit.
        if (slot.flags[45]) slot.fit = t.fit;
    }
    return 1;
}

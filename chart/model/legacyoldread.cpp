// The header, axis blocks and curve count of chart records of versions 12 to
// 21. These records keep the per-curve attributes in parallel arrays of the
// header, lengths in an older unit and no title sizes; the reader fills the
// same items that later versions store, with the start values the older
// records imply.
#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

#include "chart/model/chartpreferences.h"
#include "chart/model/legacyreader.h"
#include "framework/base/alert.h"
#include "framework/base/colour.h"
#include "resources/stringids.h"

namespace {

constexpr ColourRecord kOldBlack{0, 0, 0, 255};
constexpr ColourRecord kOldWhite{255, 255, 255, 0};
// Factor for lengths stored as doubles, such as the extents in readOldView. Lengths stored as
// 16-bit words go through convertOldLength instead, so one value must not pass through both.
constexpr double kOldReadUnit = 9212.598425;

void setColour(uint8_t (&bytes)[4], const ColourRecord& colour) { packColour(bytes, colour); }

// A fill of one colour over white.
void setPlainFill(LegacyFill& fill, int16_t kind) {
    setColour(fill.colour2, kOldWhite);
    fill.flag = 1;
    fill.kind = kind;
}

void startValueBox(LegacyValueBox& b, int32_t f6) {
    // Clears the whole box, so this has to run before setOldTemplateStyles adds bits to l[6] and
    // readOldView stores w[18].
    b = LegacyValueBox{};
    // 0.2 * 9212.598425 is 1842.52, which rounds to 1843.
    b.l[7] = static_cast<int32_t>(std::lround(0.2 * kOldReadUnit));
    b.w[8] = 100;
    b.w[9] = 30;
    setColour(b.colour, kOldBlack);
    b.w[19] = 1;
    b.w[20] = 3;
    b.w[14] = 11;
    for (LegacyFill* fill : {&b.background, &b.border}) {
        setColour(fill->colour1, kOldWhite);
        setColour(fill->colour2, kOldWhite);
        fill->flag = 1;
    }
    b.l[6] = f6;
}

int16_t alignmentCode(int16_t v) {
    switch (v) {
        case 0: return 1;
        case 1: return 2;
        case 2: return 4;
        default: return 0;
    }
}

// Tests H28 and H29 as they are at the moment of the call. The answer can therefore change once
// convertOldestKinds or setOldTemplateStyles has rewritten them.
bool isOldKind(const LegacyChart& c, int16_t kind, std::initializer_list<int16_t> subtypes) {
    if (c.h[28] != kind) return false;
    for (int16_t s : subtypes)
        if (c.h[29] == s) return true;
    // Reached when no subtype matched. An empty list stands for every subtype of the kind, so it
    // gives true; a list with entries gives false.
    return subtypes.size() == 0;
}

// The chart kinds and subtypes whose curves 1 to 32 start black with the
// first marker and line (kind 1 subtype 10 only blackens curve 1).
bool takesBlackCurves(const LegacyChart& c) {
    return isOldKind(c, 1, {2, 3, 4, 6, 7, 9}) || isOldKind(c, 2, {}) || isOldKind(c, 3, {}) || isOldKind(c, 5, {}) ||
           isOldKind(c, 4, {1, 2, 3, 4}) || isOldKind(c, 6, {2, 3, 4, 5, 11, 12, 13, 14, 15}) ||
           isOldKind(c, 7, {3, 5}) || isOldKind(c, 8, {2, 9}) || isOldKind(c, 9, {1, 3}) || isOldKind(c, 11, {3, 4});
}

// The kinds whose plot area is not filled.
bool hasEmptyPlotArea(const LegacyChart& c) {
    return isOldKind(c, 1, {1, 2, 3, 8, 9, 10}) || isOldKind(c, 2, {1, 2, 3, 4, 9}) || isOldKind(c, 5, {}) ||
           isOldKind(c, 7, {}) || isOldKind(c, 6, {3, 4, 5, 6, 7, 8}) || isOldKind(c, 9, {3, 4});
}

// The place arrays of n places. A failed allocation is reported at once and
// then fails the read like a damaged record.
void allocatePlaces(LegacyChart& c, int16_t n) {
    try {
        c.places.resize(static_cast<size_t>(n));
        c.placeOffsets.resize(2 * static_cast<size_t>(n));
    } catch (const std::bad_alloc&) {
        alertMessage(ids::graph::outOfMemory);
        throw LegacyReadError{false};
    }
}

// What the steps of readOldHeader share: the reader and the chart being
// filled, and the words read early that later steps need. Lives on the
// reader's stack for one header.
struct OldHeaderRead {
    LegacyReader& r;
    LegacyChart& c;
    int16_t v;      // the record's version
    int last;       // the last stored curve entry
    int16_t valueA; // the axis word that kind 6 subtype 3 keeps in H14
    int16_t valueB; // the line and marker style of the template
    int16_t valueC; // where a pie's value box goes
    // 0 until readOldHeader sets it after convertOldestKinds. Steps before that have to look at
    // H28 itself.
    int16_t kind;   // H28 once the oldest versions' kinds are converted
    int16_t labelFont;
    int32_t labelSize;
};

// 1: flags and words
void readOldFlagsAndWords(OldHeaderRead& s) {
    LegacyReader& r = s.r;
    int16_t* h = s.c.h;
    LegacyCurve& t = s.c.templateCurve;
    t.flags[38] = r.be16();
    t.flags[39] = r.be16();
    t.flags[40] = r.be16() == 1 ? 1 : 0;
    t.flags[41] = r.be16();
    s.valueA = r.be16();
    t.flags[42] = r.be16();
    // Words that are not kept still have to be read: the fields follow each other without markers,
    // and a skipped read would shift the values after it.
    r.be16();
    h[6] = r.be16();
    r.be16();
    r.be16();
    h[7] = r.be16();
    if (h[7] > 0) h[7] = 1;
    h[8] = r.be16();
    if (s.v >= 15) r.be16();
    s.valueB = r.be16();
    t.w[34] = r.be16();
    h[75] = r.be16();
    h[13] = r.be16();
    s.valueC = r.be16();
}

// 2, 3, 4: value boxes, flags, view angles
void readOldBoxesAndAngles(OldHeaderRead& s) {
    LegacyReader& r = s.r;
    LegacyChart& c = s.c;
    LegacyCurve& t = c.templateCurve;
    startValueBox(c.boxes[0], 274);
    startValueBox(c.boxes[1], 768);
    t.flags[43] = r.be16();
    t.flags[44] = r.be16();
    t.flags[46] = r.be16();
    // Whole degrees become radians: 90 gives 1.5708.
    for (int i = 0; i < 3; ++i) c.angles[i] = r.be16() * std::numbers::pi / 180;
}

// 5 to 10: fills, colours and the per-curve arrays
void readOldCurveArrays(OldHeaderRead& s) {
    LegacyReader& r = s.r;
    LegacyChart& c = s.c;
    const int last = s.last;
    r.colour(c.plotFill.colour1);
    setPlainFill(c.plotFill, 1);
    r.colour(c.secondFill.colour1);
    setPlainFill(c.secondFill, 1);
    for (int i = 0; i <= last; ++i) r.colour(c.colours[1][i]);
    // Before version 16 the record has no fill data for the curves, so each fill takes the colour
    // of its curve. Later versions store colours and patterns after the arrays, and the block
    // further down reads them.
    if (s.v < 16)
        for (int i = 0; i <= last; ++i) {
            std::copy_n(c.colours[1][i], 4, c.fills[i].colour1);
            setPlainFill(c.fills[i], 1);
        }
    for (int a = 0; a < 3; ++a)
        for (int i = 0; i <= last; ++i) c.arrays[a][i] = r.be16();
    // Integer division drops the remainder: 14 gives 2, and 5 gives 0.
    for (int i = 0; i <= last; ++i) c.arrays[3][i] = static_cast<int16_t>(r.be16() / 6);
    // Arrays 4 and 5 and the first colour set have no data of their own in these records, so they
    // copy arrays 2 and 3 and the second colour set. The copy has to follow the division, or array
    // 5 would hold undivided values.
    for (int i = 0; i <= last; ++i) {
        c.arrays[4][i] = c.arrays[2][i];
        c.arrays[5][i] = c.arrays[3][i];
        std::copy_n(c.colours[1][i], 4, c.colours[0][i]);
    }
    for (int i = 0; i <= last; ++i) r.font();
    for (int i = 0; i <= last; ++i) r.be16();
    if (s.v >= 16) {
        for (int i = 0; i <= last; ++i) {
            r.colour(c.fills[i].colour1);
            setColour(c.fills[i].colour2, kOldWhite);
            c.fills[i].flag = 1;
        }
        for (int i = 0; i <= last; ++i) {
            const int16_t pattern = r.be16();
            // A negative pattern means a plain fill and leaves preset untouched. For example, -1
            // gives kind 1, while 4 gives kind 3 with preset 4.
            c.fills[i].kind = pattern < 0 ? 1 : 3;
            if (pattern >= 0) c.fills[i].preset = pattern;
        }
    }
}

// 11 to 13: kind, subtype and the patterns
void readOldKindAndPatterns(OldHeaderRead& s) {
    LegacyReader& r = s.r;
    LegacyChart& c = s.c;
    int16_t* h = c.h;
    c.templateCurve.c14 = r.be16();
    for (int32_t& margin : c.margins) margin = convertOldLength(r.be16());
    h[28] = r.be16();
    h[29] = r.be16();
    if (h[28] == 5) {
        for (LegacyFill& fill : c.fills) fill.kind = 0;
        c.plotFill.kind = 0;
    }
    const int16_t pattern = h[13] != 0 ? 0 : 90;
    for (LegacyFill& fill : c.fills) fill.pattern = pattern;
    c.plotFill.pattern = pattern;
    c.secondFill.pattern = pattern;
    h[21] = 0;
    h[23] = 0;
    h[22] = 2;
    h[24] = 2;
}

// 14: kinds and subtypes of the oldest versions
void convertOldestKinds(OldHeaderRead& s) {
    LegacyChart& c = s.c;
    int16_t* h = c.h;
    if (s.v > 14) return;
    // The result runs on into the next test, so kind 1 subtype 10 becomes 6/3 and then leaves as
    // 6/2.
    if (h[28] == 1 && h[29] == 10) {
        h[28] = 6;
        h[29] = 3;
    }
    // Stored subtype 1 stays 1 but clears array 1 and sets flag 38. Subtypes 2 and 3 move down to
    // 1 and 2, so no record up to version 14 leaves here with kind 6 subtype 3.
    if (h[28] == 6 && h[29] <= 3) {
        if (h[29] == 1) {
            for (int i = 0; i <= s.last; ++i) c.arrays[1][i] = 0;
            c.templateCurve.flags[38] = 1;
        } else if (h[29] >= 2) {
            --h[29];
        }
    }
}

// 15 to 18: the template's words, the value box's place, the plot area
void setOldTemplateStyles(OldHeaderRead& s) {
    LegacyChart& c = s.c;
    int16_t* h = c.h;
    LegacyCurve& t = c.templateCurve;
    const int16_t kind = s.kind;
    const int16_t valueB = s.valueB;
    const int16_t valueC = s.valueC;
    t.w[2] = 18;
    t.w[3] = 100;
    t.w[4] = 0;
    // The bits added below are not yet set in 0x281 or 0x301, so adding works like OR. Kind 3 with
    // valueB 1 gives 0x281 + 0x400 + 0x10 = 0x691. Kind 6 drops these bits and uses 5.
    int16_t styles = valueB == 1 ? 0x281 : valueB == 2 ? 0x301 : 0;
    if (kind == 3 && valueB % 2 != 0) styles += 0x400;
    if (kind == 1)
        styles += h[29] == 3 || h[29] == 4 ? 0x40 : 0x10;
    else if (kind == 2)
        styles += h[29] == 3 || h[29] == 7 ? 0x40 : 0x08;
    else if (kind == 6)
        styles = 5;
    else if (kind == 4 && h[29] >= 5)
        styles += 0x20;
    else
        styles += 0x10;
    t.w[29] = styles;
    t.w[32] = 0;
    t.w[33] = 0;
    // Box 0 starts with 0x112 in l[6]. Kinds other than 3 make it 0x312; a kind 3 chart with
    // valueC 4 makes it 0x1112, and a valueC outside 0 to 4 adds no bit.
    if (kind != 3) {
        c.boxes[0].l[6] |= 0x200;
    } else if (valueC == 0 || valueC == 1) {
        c.boxes[0].l[6] |= 0x200;
    } else if (valueC == 2 || valueC == 3) {
        c.boxes[0].l[6] |= 0x2000;
    } else if (valueC == 4) {
        c.boxes[0].l[6] |= 0x1000;
    }
    // These subtypes fold to 1 before the plot area is tested. Kind 1 subtype 5 is therefore seen
    // as 1/1 and loses its plot fill, which 1/5 would not.
    if (isOldKind(c, 1, {5}) || isOldKind(c, 8, {3}) || isOldKind(c, 7, {2}) || isOldKind(c, 10, {3})) h[29] = 1;
    if (hasEmptyPlotArea(c)) c.plotFill.kind = 0;
}

// 19 to 22: built-for kind, curve doubles, the 3-D view
void readOldView(OldHeaderRead& s) {
    LegacyReader& r = s.r;
    LegacyChart& c = s.c;
    int16_t* h = c.h;
    LegacyCurve& t = c.templateCurve;
    h[30] = r.be16();
    h[31] = r.be16();
    const double valueD = r.f64();
    if (s.kind == 3) {
        // A share in percent; a damaged value that is no word gives 0.
        const double share = std::trunc(((valueD - 1) / 2 + 1) * 100);
        // The range is checked on the double because converting an out-of-range value to an
        // integer is undefined; a NaN fails the comparison and gives 0. A valueD of 1.5 gives 125,
        // and 1 gives 100.
        c.boxes[0].w[18] = share > INT16_MIN - 1.0 && share < INT16_MAX + 1.0 ? static_cast<int16_t>(share) : 0;
    } else
        t.d[15] = valueD;
    t.d[16] = r.f64();
    t.d[17] = r.f64();
    r.f64();
    if (s.v >= 17) {
        t.d[18] = r.f64();
        t.d[19] = r.f64();
    } else {
        t.d[18] = 75.0;
        t.d[19] = 75.0;
    }
    t.d[20] = r.f64();
    // Values 0 to 2 are the extents and 4 to 6 the first part of set1, both scaled. Value 3 is
    // read but not kept, and value 7 goes into set1 unscaled.
    double view[8];
    for (double& value : view) value = r.f64();
    for (int i = 0; i < 3; ++i) c.extents[i] = view[i] * kOldReadUnit;
    for (int i = 0; i < 3; ++i) c.set1[i] = view[4 + i] * kOldReadUnit;
    c.set1[3] = view[7];
}

// 23 to 25: places
void readOldPlaces(OldHeaderRead& s) {
    LegacyReader& r = s.r;
    LegacyChart& c = s.c;
    c.h[42] = r.be16();
    const int16_t n = c.h[42];
    // Each place stores x, y and a word (H62) and two words of offsets (H44).
    r.require(n, 22);
    // A count of 0 fails the read here, with the memory message first and the damaged-record
    // message from readChartData after it.
    if (n == 0) {
        // The records of the places would be allocated with a size of 0.
        alertMessage(ids::graph::outOfMemory);
        throw LegacyReadError{false};
    }
    allocatePlaces(c, n);
    for (LegacyPlace& place : c.places) {
        place.x = r.f64();
        place.y = r.f64();
        r.be16();
        place.flags = 1;
    }
    for (FixedPlace& fixed : c.fixedPlaces) {
        fixed.values[0] = r.f64();
        fixed.values[1] = r.f64();
        fixed.flags = r.be16();
    }
    for (int32_t& value : c.placeOffsets) value = convertOldLength(r.be16());
}

// 26 to 31: words, doubles, fonts and sizes
void readOldFontsAndSizes(OldHeaderRead& s) {
    LegacyReader& r = s.r;
    LegacyChart& c = s.c;
    int16_t* h = c.h;
    LegacyCurve& t = c.templateCurve;
    t.d[27] = r.f64();
    c.hd[10] = r.f64();
    h[45] = remapLayoutCode(r.be16());
    h[47] = r.be16();
    s.labelFont = r.font();
    s.labelSize = r.size();
    c.hd[50] = r.f64();
    for (int i = 51; i <= 53; ++i) h[i] = r.be16();
    if (s.v == 12) r.f64();
    c.hd[54] = r.f64();
    if (s.v == 12) r.f64();
    h[55] = r.be16();
    c.hd[56] = r.f64();
    c.hd[57] = r.f64();
    h[58] = r.be16();
    if (s.kind == 3) h[58] = 3600;
    h[59] = r.be16();
    h[64] = r.be16();
    r.be16();
    h[65] = r.be16();
    h[66] = r.be16();
    for (LegacyTitle& title : c.titles) {
        title.attr.font = r.font();
        title.attr.size = r.size();
    }
    h[67] = r.font();
    c.defaultSize = r.size();
    t.labelAttr = LegacyTextAttr{};
    // Kind 9 labels use the font and size read further up; the other kinds use the default ones,
    // so H67 and defaultSize have to be read first.
    t.labelAttr.font = s.kind == 9 ? s.labelFont : h[67];
    t.labelAttr.size = s.kind == 9 ? s.labelSize : c.defaultSize;
    t.labelAttr.alignment = 2;
    setColour(t.labelAttr.colour, kOldBlack);
    t.w[37] = 0;
}

// 32 to 37: titles, the template's remaining items
void readOldTitlesAndTemplate(OldHeaderRead& s) {
    LegacyReader& r = s.r;
    LegacyChart& c = s.c;
    int16_t* h = c.h;
    LegacyCurve& t = c.templateCurve;
    for (LegacyTitle& title : c.titles) title.text = convertOldText(r.zstr(159));
    const int16_t upper = alignmentCode(r.be16());
    c.titles[0].attr.alignment = upper;
    c.titles[1].attr.alignment = upper;
    c.titles[2].attr.alignment = alignmentCode(r.be16());
    t.d[21] = r.f64();
    t.d[22] = r.f64();
    h[12] = r.be16();
    t.w[35] = r.be16();
    h[14] = r.be16();
    // Replaces the word just read with the one saved in the first step. Only records from version
    // 15 on get here with 6/3, as convertOldestKinds shifts that subtype in earlier ones.
    if (s.kind == 6 && h[29] == 3) h[14] = s.valueA;
    t.w[26] = r.be16();
    t.w[23] = r.be16();
    t.w[24] = r.be16();
    h[9] = r.be16();
    h[11] = r.be16();
    t.flags[45] = r.be16();
    t.name = r.zstr(161);
    // The fit block is in the record only when flag 45 is not 0. Reading it by any other rule
    // would put w[28] and everything after it at the wrong position.
    if (t.flags[45]) {
        t.fit.model = r.be32();
        t.fit.termCount = r.be16();
        for (int i = 0; i < 8; ++i) {
            t.fit.coefficients[i] = r.f64();
            t.fit.errors[i] = r.f64();
            r.f64();
        }
    }
    t.w[28] = r.be16();
}

// 38: curve colours of the kinds drawn in black
void blackenOldCurves(LegacyChart& c) {
    if (isOldKind(c, 1, {10})) {
        setColour(c.colours[1][1], kOldBlack);
    } else if (takesBlackCurves(c)) {
        // Starts at 1, so entry 0 keeps its stored colours. The loop covers the other slots up to
        // the last, also those version 12 does not store.
        for (int i = 1; i < kChartSlotCount; ++i) {
            setColour(c.colours[1][i], kOldBlack);
            setColour(c.colours[0][i], kOldBlack);
            c.arrays[3][i] = 1;
            c.arrays[2][i] = 1;
        }
    }
}

// 39, 40: title and legend colours, the legend's text attribute
void readOldTitleColours(OldHeaderRead& s) {
    LegacyReader& r = s.r;
    LegacyChart& c = s.c;
    uint8_t legendColour[4] = {};
    if (s.v >= 18) {
        for (LegacyTitle& title : c.titles) r.colour(title.attr.colour);
        r.font();
        r.size();
        r.colour(legendColour);
    } else {
        for (LegacyTitle& title : c.titles) setColour(title.attr.colour, kOldBlack);
    }
    c.legendAttr = LegacyTextAttr{};
    c.legendAttr.font = c.h[67];
    c.legendAttr.size = c.defaultSize;
    c.legendAttr.alignment = 1;
    std::copy_n(legendColour, 4, c.legendAttr.colour);
}

// Runs the steps in the order of the record, since each read continues where the one before
// stopped. setOldTemplateStyles and blackenOldCurves read nothing, but they need the kind and
// subtype after conversion, and the black curves must come after the stored colours are in.
void readOldHeader(LegacyReader& r, LegacyChart& c) {
    OldHeaderRead s{.r = r,
                    .c = c,
                    .v = r.version,
                    .last = r.version == 12 ? 16 : 32,
                    .valueA = 0,
                    .valueB = 0,
                    .valueC = 0,
                    .kind = 0,
                    .labelFont = 0,
                    .labelSize = 0};
    c.h[2] = 2;
    readOldFlagsAndWords(s);
    readOldBoxesAndAngles(s);
    readOldCurveArrays(s);
    readOldKindAndPatterns(s);
    convertOldestKinds(s);
    s.kind = c.h[28];
    setOldTemplateStyles(s);
    readOldView(s);
    readOldPlaces(s);
    readOldFontsAndSizes(s);
    readOldTitlesAndTemplate(s);
    blackenOldCurves(c);
    readOldTitleColours(s);
}

// Fills the same numbered items as readAxis, but in the order of the old record: d[36] comes after
// the title text here, for example. readChartData refuses version 17, so the tests for 17 take
// effect from 18 on.
void readOldAxis(LegacyReader& r, LegacyAxis& a) {
    const int16_t v = r.version;
    for (int i = 1; i <= 11; ++i) a.d[i] = r.f64();
    a.w[13] = r.be16();
    if (v >= 21) {
        a.d[12] = r.f64();
    } else {
        r.be16();
        a.d[12] = a.d[5];
    }
    a.w[14] = r.be16();
    a.w[16] = r.be16();
    a.w[17] = v >= 17 ? r.be16() : 1;
    a.w[15] = r.be16();
    a.w[19] = r.be16();
    if (v >= 20) {
        // Versions 20 and 21 need the division by 6, so a stored 12 becomes 2. Earlier ones keep
        // the word, but a d[11] of 0 clears it.
        a.w[16] = static_cast<int16_t>(a.w[16] / 6);
    } else {
        if (a.d[11] == 0.0) a.w[16] = 0;
        if (a.w[19] < 2) a.w[19] = 1;
    }
    a.w[20] = r.be16();
    for (int i = 22; i <= 28; ++i) a.w[i] = r.be16();
    for (int i = 29; i <= 34; ++i) a.l[i] = convertOldLength(r.be16());
    a.w[35] = r.be16();
    a.labelAttr = LegacyTextAttr{};
    a.labelAttr.font = r.font();
    a.labelAttr.size = r.size();
    a.w[38] = r.be16();
    a.titleAttr = LegacyTextAttr{};
    if (v >= 17) {
        a.titleAttr.font = r.font();
        a.titleAttr.size = r.size();
        a.w[41] = r.be16();
    } else {
        a.titleAttr.font = chartPreferences.textFont;
        a.titleAttr.size = chartPreferences.textSize;
        a.w[41] = 0;
        // Swaps 0 and 2 and leaves other values alone. The else matters: with two separate tests a
        // 2 would become 0 and then 2 again.
        if (a.w[38] == 2)
            a.w[38] = 0;
        else if (a.w[38] == 0)
            a.w[38] = 2;
    }
    a.d[42] = r.f64();
    a.w[43] = r.be16();
    r.f64();
    if (v >= 17) r.f64();
    r.be16();
    r.f64();
    r.f64();
    r.be16();
    r.be16();
    a.title = convertOldText(r.zstr(257));
    a.d[45] = r.f64();
    for (int i = 46; i <= 48; ++i) a.w[i] = r.be16();
    a.d[36] = r.f64();
    r.be16();
    a.w[49] = r.be16();
    a.w[50] = r.be16();
    a.w[51] = remapLayoutCode(r.be16());
    if (v >= 18) {
        r.colour(a.lineColour);
        r.colour(a.labelAttr.colour);
        r.colour(a.titleAttr.colour);
        r.colour(a.gridColour);
    } else {
        for (uint8_t* colour : {a.lineColour, a.labelAttr.colour, a.titleAttr.colour, a.gridColour})
            packColour(colour, kOldBlack);
    }
    for (LegacyTextAttr* attr : {&a.labelAttr, &a.titleAttr}) {
        attr->alignment = 1;
        attr->styleFlags = 0;
        attr->lineSpacing = 0;
    }
    a.w[55] = 0;
    a.w[57] = 0;
    a.w[60] = -1;
    a.w[61] = -1;
    a.w[58] = 1;
    a.w[62] = 0;
    // 1 when d[5] is greater than d[6], the rule readAxis uses before version 33: 10 and 0 give 1,
    // equal values give 0.
    a.w[59] = a.d[5] > a.d[6] ? 1 : 0;
    // The negated test also catches a NaN in d[10], which a plain <= would let through. The block
    // replaces d[12] even when version 21 has stored it.
    if (a.w[13] >= 3 && !(a.d[10] > 1e-300)) {
        a.w[28] = 1;
        a.d[12] = a.d[5];
        a.d[10] = 10.0;
    }
}

} // namespace

void readOldRecordBody(LegacyReader& r, LegacyChart& c) {
    readOldHeader(r, c);
    c.curveCount = 32;
    c.h[46] = c.h[45];
    c.h[15] = c.h[13];
    for (LegacyAxis& axis : c.axes) readOldAxis(r, axis);
    // Needs the fourth axis, so it has to follow the loop over the axes.
    if (c.h[28] == 9) c.templateCurve.suffix = c.axes[3].title;
}

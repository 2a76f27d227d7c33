// The HP-GL plotter driver (kind 4): polylines, rectangles, arcs, wedges and
// labels in plotter units, colours and widths turned into pen numbers, fills
// into the plotter's fill types.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/files/files.h"
#include "graphics/attributes.h"
#include "graphics/drivers/driveroutput.h"
#include "graphics/drivers/filedevice.h"
#include "graphics/drivers/vectorfile.h"
#include "graphics/geometry.h"
#include "resources/stringids.h"

namespace {

constexpr int16_t kHpglResolution = 1016;

// Fill types by hatch pattern row (0..11).
constexpr const char* kFillTypes[12] = {"3,40,90", "3,40,0", "3,40,-45", "3,40,45", "4,40,0", "4,40,45",
                                        "3,20,90", "3,20,0", "3,20,-45", "3,20,45", "4,20,0", "4,20,45"};

// Allocated by hpglOpen, freed by hpglClose; owns the output file.
struct HpglDriverState {
    char fileName[kMaxPath];
    VectorFile out;
    int16_t wedge; // a filled wedge was drawn: its outline is left out until the group ends
    double matrix[6];
};

HpglDriverState* stateOfHpgl(Vgc* vgc) { return static_cast<HpglDriverState*>(vgc->driverState); }

int32_t roundHalfAway(double v) { return static_cast<int32_t>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

// "SP;PT" of the pen that draws a colour at a width.
void selectPen(HpglDriverState* s, const ColourRecord& c, int32_t width) {
    const int32_t r = std::max<int32_t>(c.red, 0), g = std::max<int32_t>(c.green, 0), b = std::max<int32_t>(c.blue, 0);
    int32_t pen;
    double thickness = 0.3;
    if (r == g && g == b) {
        pen = std::clamp(roundHalfAway(width * 0.125 + 0.5), 1, 5);
        thickness = (2 * pen - 1) / 10.0;
    } else if (r >= g && r >= b) {
        pen = 6;
    } else if (g >= r && g >= b) {
        pen = 7;
    } else {
        pen = 8;
    }
    putFormat(&s->out, "SP%d;PT %.1f;\r\n", pen, thickness);
}

void writeHpglLineAttributes(Vgc* vgc, HpglDriverState* s) {
    selectPen(s, vgc->line.colour, vgc->deviceLineWidth);
    static constexpr int kTypes[7] = {0, 0, 3, 1, 4, 2, 6};
    const int16_t style = vgc->line.style;
    const int type = style >= 1 && style <= 6 ? kTypes[style] : 0;
    if (type == 0)
        putText(&s->out, "LT;");
    else
        putFormat(&s->out, "LT %d,%.1f;", type, 2.0);
}

// The pen and fill type of an area; false when the area is not drawn.
bool writeHpglFillAttributes(Vgc* vgc, HpglDriverState* s) {
    const FillAttr& f = vgc->fill;
    selectPen(s, f.colour, vgc->deviceLineWidth);
    const bool grey = f.colour.red == f.colour.green && f.colour.green == f.colour.blue;
    if (f.kind == kFillSolid && grey && f.colour.red != 0) {
        const int32_t g = f.colour.red;
        if (g > 240) return false;
        selectPen(s, f.colour, 12);
        putFormat(&s->out, "FT 4,%d,45;\r\n", 3060 / (255 - g));
        return true;
    }
    if (f.kind == kFillSolid) {
        putFormat(&s->out, "FT %s;\r\n", kFillTypes[0]);
        return true;
    }
    if (f.kind == kFillHatch) {
        const int16_t row = getFillPatternIndex(f);
        putFormat(&s->out, "FT %s;\r\n", kFillTypes[row >= 0 && row < 12 ? row : 0]);
        return true;
    }
    return false;
}

int32_t arrowLength(Vgc* vgc, int16_t cap) { return cap == 1 ? 3 * vgc->deviceLineWidth + 80 : 0; }

// Moves p toward q by d along their unit vector.
Point moveToward(Point p, Point q, int32_t d) {
    double ux, uy;
    unitVector(p.x, p.y, q.x, q.y, &ux, &uy);
    return {p.x + roundHalfAway(ux * d), p.y + roundHalfAway(uy * d)};
}

// Shortens the segment a-b at its start by `head` and at its end by `tail`;
// a segment shorter than both loses half its length at each end.
void shortenSegment(Point* a, Point* b, int32_t head, int32_t tail) {
    const double l = pointDistance(a->x, a->y, b->x, b->y);
    if (l <= 0) return;
    if (l < head + tail) {
        const int32_t half = roundHalfAway(l / 2.0);
        head = head ? half : 0;
        tail = tail ? half : 0;
    }
    const Point start = *a, end = *b;
    if (head) *a = moveToward(start, end, head);
    if (tail) *b = moveToward(end, start, tail);
}

// An outlined arrowhead whose base lies at p and whose tip lies `length`
// back from p, against the direction from the line's end `from` to its
// neighbour `toward` (taken before shortening: a short line's two shortened
// ends meet, and the direction between them is lost).
void writeArrowHead(Vgc* vgc, HpglDriverState* s, Point p, Point from, Point toward) {
    double ux, uy;
    unitVector(from.x, from.y, toward.x, toward.y, &ux, &uy);
    const int32_t length = 3 * vgc->deviceLineWidth + 80, width = vgc->deviceLineWidth + 20;
    const Point a{p.x - roundHalfAway(uy * width), p.y + roundHalfAway(ux * width)};
    const Point b{p.x + roundHalfAway(uy * width), p.y - roundHalfAway(ux * width)};
    const Point tip{p.x - roundHalfAway(ux * length), p.y - roundHalfAway(uy * length)};
    putFormat(&s->out, "PA %d,%d;PD %d,%d,%d,%d,%d,%d;PU;\r\n", a.x, a.y, b.x, b.y, tip.x, tip.y, a.x, a.y);
}

int16_t hpglPolyline(Vgc* vgc, int32_t n, const Point* points) {
    HpglDriverState* s = stateOfHpgl(vgc);
    if (n < 2 || s->wedge) return 0;
    writeHpglLineAttributes(vgc, s);
    // The shortened ends are this call's own; the caller's points stay.
    std::vector<Point> p(points, points + n);
    const int32_t head = arrowLength(vgc, vgc->line.lineEnd), tail = arrowLength(vgc, vgc->line.lineJoin);
    if (n == 2) {
        shortenSegment(&p[0], &p[1], head, tail);
    } else {
        shortenSegment(&p[0], &p[1], head, 0);
        shortenSegment(&p[static_cast<size_t>(n - 2)], &p[static_cast<size_t>(n - 1)], 0, tail);
    }
    putText(&s->out, "PA ");
    putInteger(&s->out, p[0].x);
    putText(&s->out, ",");
    putInteger(&s->out, p[0].y);
    putText(&s->out, ";\r\nPD ");
    for (int32_t i = 1; i < n; ++i) {
        putInteger(&s->out, p[static_cast<size_t>(i)].x);
        putText(&s->out, ",");
        putInteger(&s->out, p[static_cast<size_t>(i)].y);
        putText(&s->out, i + 1 < n ? "," : ";PU;\r\n");
    }
    if (head) writeArrowHead(vgc, s, p[0], points[0], points[1]);
    if (tail) writeArrowHead(vgc, s, p[static_cast<size_t>(n - 1)], points[n - 1], points[n - 2]);
    return 1;
}

int16_t hpglBox(Vgc* vgc, Point a, Point b) {
    HpglDriverState* s = stateOfHpgl(vgc);
    if (!writeHpglFillAttributes(vgc, s)) return 1;
    putFormat(&s->out, "PA %d,%d;RA %d,%d;PU;\r\n", a.x, a.y, b.x, b.y);
    return 1;
}

int16_t hpglArc(Vgc* vgc, int16_t filled, Point centre, int32_t rx, int32_t ry, int16_t start, int16_t end, int16_t) {
    HpglDriverState* s = stateOfHpgl(vgc);
    const bool wide = rx > ry;
    const double ratio = wide ? (rx ? static_cast<double>(ry) / rx : 1.0) : (ry ? static_cast<double>(rx) / ry : 1.0);
    const int32_t radius = wide ? ry : rx;
    auto scaled = [&](Point p) {
        return wide ? Point{static_cast<int32_t>(p.x * ratio), p.y} : Point{p.x, static_cast<int32_t>(p.y * ratio)};
    };
    auto writeScaling = [&] {
        if (wide)
            putFormat(&s->out, "SC %d,%.1f,%d,%.1f;\r\n", 0, 4000 * ratio, 0, 4000.0);
        else
            putFormat(&s->out, "SC %d,%.1f,%d,%.1f;\r\n", 0, 4000.0, 0, 4000 * ratio);
    };
    const int32_t sweep = start < end ? end - start : end - start + 3600;
    const Point c = scaled(centre);
    if (filled) {
        writeHpglFillAttributes(vgc, s);
        writeScaling();
        putFormat(&s->out, "PA %d,%d;", c.x, c.y);
        putFormat(&s->out, "%s %d,%.1f,%.1f,1;PU;\r\n", "WG", radius, start / 10.0, sweep / 10.0);
        putFormat(&s->out, "SC %d,%d,%d,%d;\r\n", 0, 4000, 0, 4000);
        s->wedge = 1;
        return 1;
    }
    writeHpglLineAttributes(vgc, s);
    const double a = start / 10.0 * M_PI / 180.0;
    const Point from = scaled({centre.x + roundHalfAway(rx * std::cos(a)), centre.y + roundHalfAway(ry * std::sin(a))});
    writeScaling();
    putFormat(&s->out, "PA %d,%d;", from.x, from.y);
    putFormat(&s->out, "PD;AA %d,%d,%.1f,1;PU;\r\n", c.x, c.y, sweep / 10.0);
    putFormat(&s->out, "SC %d,%d,%d,%d;\r\n", 0, 4000, 0, 4000);
    return 1;
}

int16_t hpglText(Vgc* vgc, int32_t x, int32_t y, const char* text) {
    HpglDriverState* s = stateOfHpgl(vgc);
    if (!text || !text[0]) return 0;
    const TextAttr& t = vgc->text;
    putText(&s->out, t.textOptions & 4 ? "SL 0.4;\r\n" : "SL 0.0;\r\n");
    selectPen(s, t.colour, t.textOptions & 1 ? 20 : 12);
    const double d = t.size * 0.0351 / 1000.0;
    const double h = d - d / 3.0, w = h / 2.0;
    const double a = vgc->deviceTextAngle / 10.0 * M_PI / 180.0;
    putFormat(&s->out, "SI %.2f,%.2f;DI %.2f,%.2f;\r\n", w, h, std::cos(a), std::sin(a));
    putFormat(&s->out, "PA %d,%d;LB%c\x03\r\n", x, y, text[0]);
    return 1;
}

int16_t hpglEscape(Vgc* vgc, int32_t code, intptr_t) {
    if (code == kEscapeEndGroup) stateOfHpgl(vgc)->wedge = 0;
    return 0;
}

int16_t hpglOpen(Vgc* vgc, int16_t, void*, void* parameter) {
    const auto* p = static_cast<const FileDeviceParams*>(parameter);
    auto* s = static_cast<HpglDriverState*>(allocMem(sizeof(HpglDriverState)));
    if (!s) {
        alertMessage(ids::framework::outOfMemory);
        return 0;
    }
    setUprightPageMatrix(s->matrix, p ? p->pageHeight : 0);
    if (!createDriverOutput(&s->out, s->fileName, sizeof s->fileName, p ? p->fileName : nullptr)) {
        freeMem(s);
        return 0;
    }
    vgc->driverState = s;
    vgc->driver = &kHpglDriver;
    putText(&s->out, "IN;SP2;CS 33;SS;");
    putFormat(&s->out, "IP %d,%d,%d,%d;", 0, 0, 4000, 4000);
    putFormat(&s->out, "SC %d,%d,%d,%d;\r\n", 0, 4000, 0, 4000);
    return s->out.error ? 0 : 1;
}

int16_t hpglClose(Vgc* vgc) {
    HpglDriverState* s = stateOfHpgl(vgc);
    if (!s) return 1;
    const int16_t ok = closeDriverOutput(&s->out, s->fileName, "PU;SP;\r\n");
    freeMem(s);
    vgc->driverState = nullptr;
    return ok;
}

intptr_t hpglQueryKind(int16_t code) { return code == 5 || code == 6 ? kHpglResolution : 0; }

intptr_t hpglQuery(Vgc* vgc, int16_t code) { return answerPageQuery(code, kHpglResolution, stateOfHpgl(vgc)->matrix); }

} // namespace

// Paths, polygons and images are drawn by the graphics layer in software
// through boxes and polylines; images not at all.
constinit const VgcDriver kHpglDriver = {
    .capBase = 1,
    .capLineWidth = 1,
    .capWideLines = 1,
    .capWideDashed = 1,
    .capRoundEnds = 1,
    .drvOpen = hpglOpen,
    .drvClose = hpglClose,
    .drvPolyline = hpglPolyline,
    .drvBox = hpglBox,
    .drvArc = hpglArc,
    .drvText = hpglText,
    .drvQueryKind = hpglQueryKind,
    .drvQuery = hpglQuery,
    .drvEscape = hpglEscape,
};
